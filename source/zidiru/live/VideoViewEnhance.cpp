// The video view's image enhancement of an enlarged tile and its brightness levels.
#include "image/ColorConversion.h"
#include "image/ImageFilter.h"
#include "image/StillImageExporter.h"
#include "live/DDrawRenderer.h"
#include "live/VideoViewDlg.h"
#include "afx/SingleLock.h"

#include <algorithm>
#include <cstring>

namespace
{
// Operation ids the search window sends.
enum : int
{
    ENH_RESTORE = CVideoViewDlg::ENHANCE_RESTORE,
    ENH_BRIGHT_UP = 1011,
    ENH_BRIGHT_DOWN = 1012,
    ENH_CONTRAST_UP = 1014,
    ENH_CONTRAST_DOWN = 1015,
    ENH_NOISE_UP = 1017,
    ENH_NOISE_DOWN = 1018,
    ENH_TOWARDS_SMOOTH = 1020,
    ENH_REAPPLY_1 = 1021,
    ENH_TOWARDS_SHARP = 1023,
    ENH_REAPPLY_2 = 1024,
    ENH_GAMMA_UP = 1026,
    ENH_GAMMA_DOWN = 1027,
    ENH_DESKEW_DOWN = 1029,
    ENH_DESKEW_UP = 1030,
    ENH_ROTATE_UP = 1032,
    ENH_ROTATE_DOWN = 1033,
};

struct Range
{
    int initial, minimum, maximum, step;
};
constexpr Range kBrightness{0, -100, 100, 2};
constexpr Range kContrast{0, -100, 100, 2};
constexpr Range kNoise{0, 0, 4, 1};
constexpr Range kSmooth{0, 0, 6, 1};
constexpr Range kSharp{0, 0, 6, 1};
constexpr Range kDeSkew{0, -450, 450, 10};
constexpr Range kRotation{0, 1, 7, 1};
constexpr float kGammaInitial = 1.0f;
constexpr float kGammaMin = 0.1f;
constexpr float kGammaMax = 10.0f;
constexpr float kGammaStep = 0.125f;
constexpr float kGammaFineStep = 0.0125f;
// Each brightness level moves every luma byte this much.
constexpr int kLumaPerLevel = 40;
constexpr int kRgbBytes = 3;

void Up(int& v, const Range& r)
{
    v = std::min(v + r.step, r.maximum);
}
void Down(int& v, const Range& r)
{
    v = std::max(v - r.step, r.minimum);
}
// Smoothing, sharpness and rotation fall back to their initial value below the minimum.
void DownToInitial(int& v, const Range& r)
{
    v -= r.step;
    if (v < r.minimum)
        v = r.initial;
}

// Brightens or darkens the luma of a YUV 4:2:2 picture by the level; the chroma is copied.
void AdjustBrightness(const BYTE* src, BYTE* dst, int w, int h, int level)
{
    const size_t n = size_t(w) * h * 2;
    for (size_t i = 0; i < n; i += 2)
    {
        dst[i] = BYTE(std::clamp(src[i] + level * kLumaPerLevel, 0, 255));
        dst[i + 1] = src[i + 1];
    }
}

// The work buffers of an odd rotation of a wide picture, kept from one operation to the next.
std::vector<BYTE> g_rotateIn, g_rotateOut;
} // namespace

BOOL CVideoViewDlg::EnhanceImage(BYTE* P, int id, SIZE size)
{
    const int w = size.cx, h = size.cy;
    if (!P || w <= 0 || h <= 0)
        return FALSE;
    const size_t bytes = size_t(w) * h * 2;
    // A saved copy of another size belongs to a picture that is gone (the tile got a picture of
    // a new size, or another tile was enlarged): it is neither put back nor started from, and
    // its bytes never fill a buffer of another size.
    if (m_pSaved && (m_savedSize.cx != w || m_savedSize.cy != h))
        DropSavedPicture();
    if (id == ENH_RESTORE)
    {
        if (m_pSaved)
        {
            std::memcpy(P, m_pSaved.get(), bytes);
            DropSavedPicture();
        }
        return TRUE;
    }
    if (!m_pSaved)
    {
        m_pSaved.reset(new BYTE[bytes]);
        std::memcpy(m_pSaved.get(), P, bytes);
        m_savedSize = SIZE{w, h};
        m_enhance = Enhancement{};
    }
    // Every operation starts again from the unenhanced picture with all parameters.
    std::memcpy(P, m_pSaved.get(), bytes);
    Enhancement& e = m_enhance;
    switch (id)
    {
        case ENH_BRIGHT_UP:
            Up(e.nBrightness, kBrightness);
            break;
        case ENH_BRIGHT_DOWN:
            Down(e.nBrightness, kBrightness);
            break;
        case ENH_CONTRAST_UP:
            Up(e.nContrast, kContrast);
            break;
        case ENH_CONTRAST_DOWN:
            Down(e.nContrast, kContrast);
            break;
        case ENH_NOISE_UP:
            Up(e.nNoise, kNoise);
            break;
        case ENH_NOISE_DOWN:
            Down(e.nNoise, kNoise);
            break;
        case ENH_TOWARDS_SMOOTH:
            if (e.nSharp > 0)
                DownToInitial(e.nSharp, kSharp);
            else
                Up(e.nSmooth, kSmooth);
            break;
        case ENH_TOWARDS_SHARP:
            if (e.nSmooth > 0)
                DownToInitial(e.nSmooth, kSmooth);
            else
                Up(e.nSharp, kSharp);
            break;
        case ENH_REAPPLY_1:
        case ENH_REAPPLY_2:
            break;
        case ENH_GAMMA_UP:
            e.fGamma += e.fGamma < kGammaInitial ? kGammaFineStep : kGammaStep;
            e.fGamma = std::min(e.fGamma, kGammaMax);
            break;
        case ENH_GAMMA_DOWN:
            e.fGamma -= e.fGamma <= kGammaInitial ? kGammaFineStep : kGammaStep;
            e.fGamma = std::max(e.fGamma, kGammaMin);
            break;
        case ENH_DESKEW_DOWN:
            Down(e.nDeSkew, kDeSkew);
            break;
        case ENH_DESKEW_UP:
            Up(e.nDeSkew, kDeSkew);
            break;
        case ENH_ROTATE_UP:
            Up(e.nRotation, kRotation);
            break;
        case ENH_ROTATE_DOWN:
            DownToInitial(e.nRotation, kRotation);
            break;
        default:
            // Refused: the picture goes back to how it was.
            EnhanceImage(P, ENH_RESTORE, size);
            return FALSE;
    }

    const size_t rgb = size_t(w) * h * kRgbBytes;
    std::vector<BYTE> A(rgb), B(rgb);
    CColorConversion::YUV422_to_RGB24(P, A.data(), w, h);
    // Each filter writes B, which then becomes A: exactly the picture's size, never more.
    auto keep = [&] { std::memcpy(A.data(), B.data(), rgb); };
    m_imageClean.CleanBrightContrastGamma(A.data(), w, h, 0, B.data(), e.nBrightness, e.nContrast,
                                          e.fGamma);
    keep();
    if (e.nNoise != 0)
    {
        m_imageClean.CleanNoiseReduction(A.data(), w, h, e.nNoise, B.data());
        keep();
    }
    if (e.nSmooth != 0)
    {
        CImageFilter::Smooth(A.data(), B.data(), w, h, e.nSmooth - 1);
        keep();
    }
    if (e.nSharp != 0)
    {
        CImageFilter::Sharp(A.data(), B.data(), w, h, e.nSharp - 1);
        keep();
    }
    if (e.nDeSkew != 0)
    {
        m_imageClean.CleanDeSkew(A.data(), w, h, e.nDeSkew, B.data());
        keep();
    }
    if (e.nRotation != 0)
    {
        if (e.nRotation % 2 == 1 && w > CELL_WIDTH)
        {
            // A field picture is turned at its shown proportions: stretched to double height,
            // turned, and every second row taken back. A stretch that finds no memory leaves
            // the picture unturned rather than turning whatever the buffer held.
            const size_t doubled = rgb * 2;
            if (g_rotateIn.size() < doubled)
                g_rotateIn.resize(doubled);
            if (g_rotateOut.size() < doubled)
                g_rotateOut.resize(doubled);
            const size_t row = size_t(w) * kRgbBytes;
            if (CStillImageExporter::Resize(A.data(), g_rotateIn.data(), w, h, w, 2 * h))
            {
                m_imageClean.CleanRotate(g_rotateIn.data(), w, 2 * h, e.nRotation,
                                         g_rotateOut.data());
                for (int y = 0; y < h; ++y)
                    std::memcpy(&A[y * row], &g_rotateOut[2 * y * row], row);
            }
        }
        else
        {
            m_imageClean.CleanRotate(A.data(), w, h, e.nRotation, B.data());
            keep();
        }
    }
    CColorConversion::RGB24_to_YUV422(A.data(), P, w, h);
    return TRUE;
}

void CVideoViewDlg::DropSavedPicture()
{
    m_pSaved.reset();
    m_savedSize = SIZE{0, 0};
    m_nSavedTile = -1;
}

const BYTE* CVideoViewDlg::BrightenedLocked(Tile& t, int nLevel)
{
    const BYTE* picture = PackedLocked(t);
    if (!picture || nLevel == 0 || !t.adjusted)
        return picture;
    AdjustBrightness(picture, t.adjusted.get(), t.size.cx, t.size.cy, nLevel);
    return t.adjusted.get();
}

void CVideoViewDlg::DropStaleSavedLocked(int nTile)
{
    if (m_pSaved && (m_nSavedTile != nTile || m_tiles[nTile].stored != m_nSavedStored))
        DropSavedPicture();
}

void CVideoViewDlg::RestoreLeftTile(int nTile)
{
    if (nTile < 0 || nTile >= TILES)
        return;
    CSingleLock lock(&m_csTiles, TRUE);
    Tile& tile = m_tiles[nTile];
    DropStaleSavedLocked(nTile);
    if (!m_pSaved)
        return;
    if (PackedLocked(tile))
        EnhanceImage(tile.picture.get(), ENH_RESTORE, tile.size);
    DropSavedPicture();
}

BOOL CVideoViewDlg::ApplyImageEnhancement(int nOperation, int)
{
    const int e = m_nEnlargedTile;
    if (e < 1 || e > TILES)
        return FALSE;
    const int t = e - 1;
    {
        CSingleLock lock(&m_csTiles, TRUE);
        Tile& tile = m_tiles[t];
        // The unenhanced copy is another picture than this one: this one starts afresh.
        DropStaleSavedLocked(t);
        if (PackedLocked(tile))
        {
            EnhanceImage(tile.picture.get(), nOperation, tile.size);
            m_nSavedTile = m_pSaved ? t : -1;
            m_nSavedStored = tile.stored;
            DDrawDrawTile(tile.picture.get(), t, tile.size.cx, tile.size.cy, TRUE);
            if (nOperation == ENH_RESTORE)
                m_rcZoom = CRect(0, 0, tile.size.cx, tile.size.cy);
            DDrawPresentRect(m_rcView.left, m_rcView.top, m_rcView.right, m_rcView.bottom,
                             m_area.cx, m_area.cy, m_rcZoom.left, m_rcZoom.top, m_rcZoom.right,
                             m_rcZoom.bottom);
        }
    }
    Invalidate(FALSE);
    return TRUE;
}

BOOL CVideoViewDlg::CommitImageEnhancement()
{
    const int e = m_nEnlargedTile;
    if (e < 1 || e > TILES)
        return FALSE;
    CSingleLock lock(&m_csTiles, TRUE);
    Tile& tile = m_tiles[e - 1];
    DropStaleSavedLocked(e - 1);
    if (!PackedLocked(tile) || !m_pSaved || m_savedSize.cx != tile.size.cx ||
        m_savedSize.cy != tile.size.cy)
        return FALSE;
    std::memcpy(m_pSaved.get(), tile.picture.get(), size_t(tile.size.cx) * tile.size.cy * 2);
    EnhanceImage(tile.picture.get(), ENH_RESTORE, tile.size);
    return TRUE;
}

void CVideoViewDlg::SetBrightness(int nValue)
{
    int level = 0;
    if (nValue < 90 || nValue == 90)
        level = -2;
    else if (nValue == 95)
        level = -1;
    else if (nValue == 105)
        level = 1;
    else if (nValue > 110 || nValue == 110)
        level = 2;
    m_nBrightness = level;
    const int e = m_nEnlargedTile;
    if (e < 1 || e > TILES)
        return;
    {
        CSingleLock lock(&m_csTiles, TRUE);
        Tile& tile = m_tiles[e - 1];
        if (PackedLocked(tile) && tile.adjusted)
        {
            AdjustBrightness(tile.picture.get(), tile.adjusted.get(), tile.size.cx, tile.size.cy,
                             level);
            DDrawDrawTile(tile.adjusted.get(), e - 1, tile.size.cx, tile.size.cy, TRUE);
            if (!m_bPresented)
            {
                DDrawPresent(m_rcView.left, m_rcView.top, m_rcView.right, m_rcView.bottom,
                             m_area.cx, m_area.cy);
                m_bPresented = true;
            }
        }
    }
}

BYTE* CVideoViewDlg::GetZoomedPicture(int t, SIZE* pZoom, SIZE* pScale, BOOL bApply)
{
    if (t < 0 || t >= TILES || !pZoom || !pScale)
        return nullptr;
    CSingleLock lock(&m_csTiles, TRUE);
    Tile& tile = m_tiles[t];
    // The zoom rectangle is kept inside the picture: a rectangle reaching past it would read
    // beyond the tile's buffer.
    CRect zoom = m_rcZoom;
    zoom.IntersectRect(zoom, CRect(0, 0, tile.size.cx, tile.size.cy));
    zoom.left &= ~1;
    zoom.right &= ~1;
    *pZoom = SIZE{std::max(0, zoom.Width()), std::max(0, zoom.Height())};
    tile.zoom.reset(new BYTE[std::max<size_t>(size_t(pZoom->cx) * pZoom->cy * 2, 1)]);
    const BYTE* src = PackedLocked(tile);
    if (src && bApply && m_nBrightness != 0 && tile.adjusted)
    {
        AdjustBrightness(src, tile.adjusted.get(), tile.size.cx, tile.size.cy, m_nBrightness);
        src = tile.adjusted.get();
    }
    if (src)
        for (int r = 0; r < pZoom->cy; ++r)
            std::memcpy(tile.zoom.get() + size_t(r) * pZoom->cx * 2,
                        src + (size_t(zoom.top + r) * tile.size.cx + zoom.left) * 2,
                        size_t(pZoom->cx) * 2);
    const SIZE display = m_keys[t].display;
    if (tile.size.cx > 0 && tile.size.cy > 0)
    {
        pScale->cx = pScale->cx * display.cx / tile.size.cx;
        pScale->cy = tile.size.cx <= 384 ? pScale->cy * display.cy / tile.size.cy
                                         : pScale->cy * display.cy / 2 / tile.size.cy;
    }
    return tile.zoom.get();
}
