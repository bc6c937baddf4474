// The video view's painting: the presented pictures under the window, then the title and time
// of each tile and the PAN/TILT marks, in the renderer's text surface (off-screen mode) or on
// the window (overlay mode).
#include "afx/WinGdi.h"
#include "ddraw/DDraw.h"
#include "lang/LangManager.h"
#include "live/DDrawRenderer.h"
#include "live/PlayControl.h"
#include "live/VideoViewDlg.h"
#include "afx/SingleLock.h"
#include "session/SessionConsole.h"
#include "session/SessionPool.h"
#include "win/Time.h"

#include <algorithm>
#include <ctime>
#include <utility>
#include <vector>

namespace
{
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kMarkGreen = 0x00E100;
constexpr COLORREF kGreen = 0x00FF00;
constexpr COLORREF kPanoramaTitle = 0xC8FFFF;
constexpr COLORREF kOutline = 0;
// The grid font: smaller once more than 16 cameras share the view.
constexpr int kGridFont = 10;
constexpr int kCrowdedGridFont = 8;
constexpr int kCrowded = 17;
constexpr int kSearchTitleFont = 10;
// The sound mark's place: this far left of the tile's right edge (enlarged, grid) and above its
// bottom, at the grid's font; enlarged it takes the title's font this much smaller.
constexpr int kSoundMarkSingleRight = 20;
constexpr int kSoundMarkGridRight = 10;
constexpr int kSoundMarkUp = 15;
constexpr int kSoundMarkSmaller = 3;
// A view this narrow or less shows an enlarged tile's title and time on one line.
constexpr int kNarrowView = 160;
// Room kept between a tile's texts and its right edge (the outline and a pixel).
constexpr int kTextRightMargin = 3;
// Narrowing a text to its tile converges within a few measurements.
constexpr int kFitAttempts = 4;
// What the font face is when the language file names none.
constexpr const char* kDefaultFace = "Arial";

// The one font of the outlined texts, made again only when size, weight, face or quality change.
struct FontCache
{
    HFONT font = nullptr;
    int height = 0, width = 0, weight = 0;
    BYTE quality = 0;
    std::string face;
    HFONT Get(int h, int w, int wt, const std::string& f, BYTE q)
    {
        if (font && h == height && w == width && wt == weight && f == face && q == quality)
            return font;
        if (font)
            DeleteObject(font);
        font = CreateFontA(h, w, 0, 0, wt, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, q, DEFAULT_PITCH, f.c_str());
        height = h;
        width = w;
        weight = wt;
        face = f;
        quality = q;
        return font;
    }
};
FontCache g_fontCache;

// The watermark verdict's place from the tile's top right corner, and how much smaller than
// the title it is on an enlarged tile.
constexpr int kWaterMarkSingleLeft = 110;
constexpr int kWaterMarkSingleTop = 5;
constexpr int kWaterMarkGridLeft = 90;
constexpr int kWaterMarkGridTop = 2;
constexpr int kWaterMarkSmaller = 3;
// The play thread's verdicts (CQUtil's): the picture is the one its recorder marked, or not.
constexpr int kWaterMarkVerified = 0;
constexpr int kWaterMarkFailed = 1;
constexpr int kWaterMarkNone = 2;

std::string FontFace()
{
    const CString face = CLangManager::LoadString("_IDS_MSG_FONT");
    const std::string text(face);
    return text.empty() || text.rfind("_IDS", 0) == 0 ? kDefaultFace : text;
}

// The width of the widest of the texts at the font, and the font's average character width.
std::pair<int, int> Widest(CDC& dc, const std::vector<std::string>& texts, int nHeight, int nWidth,
                           int nWeight, bool bProof)
{
    HGDIOBJ old = SelectObject(dc.m_hDC, g_fontCache.Get(nHeight, nWidth, nWeight, FontFace(),
                                                         bProof ? PROOF_QUALITY : DRAFT_QUALITY));
    int most = 0, average = 0;
    for (const std::string& text : texts)
    {
        SIZE size{};
        if (GetTextExtentPoint32A(dc.m_hDC, text.c_str(), int(text.size()), &size))
            most = std::max(most, int(size.cx));
    }
    TEXTMETRICA metrics{};
    if (GetTextMetricsA(dc.m_hDC, &metrics))
        average = metrics.tmAveCharWidth;
    SelectObject(dc.m_hDC, old);
    return {most, average};
}

// Below this height the face's semibold capitals run into each other on the surface (the A of
// "PAN/TILT" into the P, reading "PłN"), and scaling the surface to the view cannot part them.
constexpr int kLegibleSurfaceFont = 13;

// The surface font size for the grid side (the texts are scaled with the pictures).
int SurfaceFont(int n, bool enlarged)
{
    int size = 10;
    if (!enlarged)
        switch (n)
        {
            case 3:
                size = 20;
                break;
            case 4:
                size = 25;
                break;
            case 6:
                size = 35;
                break;
            default:
                break;
        }
    return std::max(size, kLegibleSurfaceFont);
}
} // namespace

void CVideoViewDlg::DrawOutlined(CDC& dc, int x, int y, const std::string& text, int nHeight,
                                 int nWidth, int nWeight, COLORREF outline, COLORREF colour,
                                 bool bProof)
{
    if (x <= 0 || y <= 0 || text.empty())
        return;
    HFONT font = g_fontCache.Get(nHeight, nWidth, nWeight, FontFace(),
                                 bProof ? PROOF_QUALITY : DRAFT_QUALITY);
    HGDIOBJ old = SelectObject(dc.m_hDC, font);
    const int mode = dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(outline);
    const int n = int(text.size());
    dc.TextOut(x - 1, y, text.c_str(), n);
    dc.TextOut(x + 1, y, text.c_str(), n);
    dc.TextOut(x, y - 1, text.c_str(), n);
    dc.TextOut(x, y + 1, text.c_str(), n);
    dc.SetTextColor(colour);
    dc.TextOut(x, y, text.c_str(), n);
    dc.SetBkMode(mode);
    SelectObject(dc.m_hDC, old);
}

std::string CVideoViewDlg::FormatTitleLocked(int nKey, BOOL bShort) const
{
    if (nKey < 0 || nKey >= TILES)
        return {};
    const bool liveLan = g_bLanMode && g_nVideoViewMode != 2;
    const int n = liveLan ? m_tiles[nKey].tag >> 8 : nKey;
    char number[16];
    snprintf(number, sizeof(number), "C%.2d", n + 1);
    const std::string& title = m_keys[nKey].title;
    if (!bShort && !title.empty())
        return number + ('[' + title + ']');
    return number;
}

std::string CVideoViewDlg::FormatTimeLocked(int nKey, BOOL bShort) const
{
    if (nKey < 0 || nKey >= TILES)
        return {};
    const time_t t = m_keys[nKey].time.GetTime();
    struct tm local
    {
    };
    localtime_r(&t, &local);
    char text[48];
    strftime(text, sizeof(text), bShort ? " %H:%M:%S" : " %Y/%m/%d-%H:%M:%S", &local);
    return text + m_keys[nKey].index;
}

CString CVideoViewDlg::FormatTileTitle(int nKey, BOOL bShort)
{
    CSingleLock lock(&m_csTiles, TRUE);
    return CString(FormatTitleLocked(nKey, bShort).c_str());
}

CString CVideoViewDlg::FormatTileTime(int nKey, BOOL bShort)
{
    CSingleLock lock(&m_csTiles, TRUE);
    return CString(FormatTimeLocked(nKey, bShort).c_str());
}

CString CVideoViewDlg::GetPanTiltMark(int nKey)
{
    if (nKey < 0 || nKey >= TILES)
        return CString();
    CSingleLock lock(&m_csTiles, TRUE);
    return CString(m_keys[nKey].panTilt.c_str());
}

void CVideoViewDlg::PaintPresented(CDC& dc, const RECT& rcUpdate)
{
    // The screen under the window is what the renderer presented to the primary surface; only
    // the part to be repainted is copied.
    const CRect view = GetViewRect();
    if (!DDrawIsOverlay())
    {
        // The window paints those pixels itself, straight from the surface: a copy here would be
        // one more whole copy of the view per repaint.
        const POINT origin{view.left, view.top};
        if (DDrawShowPrimaryIn(m_hWnd, &origin))
            return;
    }
    DDrawShowPrimaryIn(m_hWnd, nullptr);
    CRect part(rcUpdate);
    if (part.IsRectEmpty())
        part = CRect(0, 0, view.Width(), view.Height());
    CRect screen = part;
    screen.OffsetRect(view.left, view.top);
    DDrawPaintPrimary(dc.m_hDC, part.left, part.top, screen);
}

void CVideoViewDlg::OnPaint()
{
    CPaintDC dc(this);
    PaintPresented(dc, dc.m_ps.rcPaint);
    const bool overlay = DDrawIsOverlay();
    const DWORD now = DDrawTickCount();
    const DWORD since = now - m_dwLastTextPass;
    // A new layout left the text surface empty: its texts are not held back, or the pictures
    // would stand untitled until the interval is over.
    const bool wiped = m_bTextsWiped.exchange(false);
    if (!overlay && since <= TEXT_INTERVAL_MS && m_dwLastTextPass != 0 && !wiped)
    {
        // Held back, not dropped: the pass is made when the interval is over, so the texts of
        // the last picture (a step's) reach the screen.
        if (m_bActive && !m_bTextPassSet)
        {
            m_bTextPassSet = true;
            SetTimer(TIMER_TEXT_PASS, TEXT_INTERVAL_MS + 1 - since, nullptr);
        }
        return;
    }
    m_dwLastTextPass = now;
    if (overlay)
    {
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, DDRAW_OVERLAY_KEY);
    }
    if (!m_bActive)
        return;
    CRect source;
    HDC hOsd = nullptr;
    if (!overlay)
    {
        RECT src{};
        DDrawGetSourceRect(&src);
        source = CRect(src);
        if (source.IsRectEmpty() || !DDrawGetOsdDC(&hOsd))
            return;
    }
    // E-maps: made anew after a division change, else made once.
    if (m_pEMapSetting && (m_bEMapRecreate || m_nEMapDivision != m_nDivision))
    {
        m_bEMapRecreate = false;
        DestroyEMapWindows();
    }
    if (HostedEMapSetting())
        CreateEMapWindows();
    CDC osd;
    if (hOsd)
        osd.Attach(hOsd);
    CDC& target = hOsd ? osd : static_cast<CDC&>(dc);
    TileTexts tileTexts;
    std::string drawn = PaintTexts(target, overlay, source, &tileTexts);
    int shown;
    bool logos;
    {
        CSingleLock lock(&m_csTiles, TRUE);
        shown = m_shown.CountSet();
        logos = m_bLogoAllowed && m_nEnlargedTile == 0;
    }
    if (logos)
        DrawLogos(target, overlay, shown);
    if (hOsd)
    {
        osd.Detach();
        DDrawReleaseOsdDC(hOsd);
        // The texts reach the screen with a present: one is owed when they changed (a pass
        // that drew the same texts asks for none, so the repaint it brings ends there), or when a
        // new layout drew the pictures anew without them (the same cameras laid out again).
        drawn += logos ? "logos " + std::to_string(shown) : std::string();
        uint64_t retitled = 0;
        for (int i = 0; i < TILES; ++i)
            if (tileTexts[size_t(i)] != m_lastTileTexts[size_t(i)])
                retitled |= uint64_t(1) << i;
        m_lastTileTexts = std::move(tileTexts);
        const bool redrawn = RedrawTilesUnderTexts(retitled);
        if (drawn != m_strLastTexts || redrawn || wiped)
        {
            m_strLastTexts = std::move(drawn);
            DDrawOwePresent();
        }
    }
}

void CVideoViewDlg::DrawLogos(CDC& dc, bool bOverlay, int nShown)
{
    const int n = m_nLogoSide;
    if (n <= 1)
        return;
    const int cells = n * n;
    if (m_nLogoRead != n)
    {
        // The first of the makers' logos for this many cells that can be read.
        m_pLogo = std::make_unique<CDib>();
        for (const char* name : {"QD5Logo", "RM5Logo", "WTLogo"})
        {
            const std::string path = std::string("Image\\") + name + std::to_string(cells) + ".bmp";
            if (m_pLogo->ReadDib(path.c_str()))
                break;
        }
        m_nLogoRead = n;
    }
    // Every cell of an empty grid, else the cells after the cameras unless they fill the grid.
    if (m_pLogo->IsEmpty() || (nShown != 0 && nShown % cells == 0))
        return;
    for (int k = nShown; k < cells; ++k)
    {
        const CRect r = bOverlay ? GetTileRect(k) : GetSurfaceTileRect(k);
        m_pLogo->Draw(&dc, r.TopLeft(), r.Size(), SRCCOPY);
    }
}

bool CVideoViewDlg::InRotateMode() const
{
    return m_pOwner && m_pOwner->IsRotateMode();
}

int CVideoViewDlg::CellIndexLocked(int nTile) const
{
    // As the renderer's tiles are placed: the shown tiles in order, then the others.
    const bool shown = m_shown.IsSet(nTile) != FALSE;
    int position = shown ? 0 : m_shown.CountSet();
    for (int i = 0; i < nTile; ++i)
        position += (m_shown.IsSet(i) != FALSE) == shown ? 1 : 0;
    return position;
}

std::string CVideoViewDlg::PaintTexts(CDC& dc, bool bOverlay, const CRect& rcSource,
                                      TileTexts* pTileTexts)
{
    // Copied out under the lock and drawn after it, so the delivering thread never waits for
    // the drawing.
    std::vector<PaintTile> tiles;
    bool textAllowed, single = false;
    int f, enlarged = m_nEnlargedTile, limit;
    const bool live = g_nVideoViewMode == 1;
    const bool rotate = InRotateMode();
    {
        CSingleLock lock(&m_csTiles, TRUE);
        textAllowed = m_bTextAllowed;
        f = m_shown.CountSet() < kCrowded ? kGridFont : kCrowdedGridFont;
        limit = rotate ? TILES : m_nDivision.load();
        if (textAllowed && enlarged >= 1 && enlarged <= TILES)
        {
            const int i = enlarged - 1;
            single = true;
            tiles.push_back(
                PaintTile{i, bOverlay ? CRect(0, 0, m_rcView.Width(), m_rcView.Height()) : rcSource,
                          m_tiles[i].tag, FormatTitleLocked(i, FALSE), FormatTimeLocked(i, FALSE),
                          m_keys[i].panTilt});
        }
        else if (textAllowed)
        {
            int count = 0;
            for (int p = 0; p < TILES; ++p)
            {
                const bool take = m_nPanoramaMode ? m_tiles[p].hasPicture : m_pictured.IsSet(p);
                if (!take)
                    continue;
                // The texts stand in the cell the tile's picture is drawn in.
                const CRect rect = bOverlay
                                       ? CRect(m_tiles[p].rect)
                                       : (m_nPanoramaMode ? GetSurfaceTileRect(p)
                                                          : GetSurfaceTileRect(CellIndexLocked(p)));
                if (++count > limit && live && !m_nPanoramaMode)
                    break;
                tiles.push_back(PaintTile{p, rect, m_tiles[p].tag, FormatTitleLocked(p, FALSE),
                                          FormatTimeLocked(p, FALSE), m_keys[p].panTilt});
            }
        }
    }
    const bool search = g_bSearchLayout;
    const int current = g_nCurrentSite;
    const int heard = search ? HeardTile(single) : -1;
    if (search && !m_nPanoramaMode)
        for (PaintTile& t : tiles)
            t.waterMark = WaterMarkOf(t.tile);
    std::string drawn;
    for (const PaintTile& t : tiles)
    {
        const std::string texts = std::to_string(t.tile) + ' ' + std::to_string(t.rect.left) + ' ' +
                                  std::to_string(t.rect.top) + ' ' + std::to_string(t.rect.right) +
                                  ' ' + std::to_string(t.rect.bottom) + ' ' + t.title + '\n' +
                                  t.time + '\n' + t.panTilt + '\n' + std::to_string(t.waterMark) +
                                  '\n' + (t.tile == heard ? "A\n" : "");
        drawn += texts;
        if (pTileTexts && t.tile >= 0 && t.tile < TILES)
            (*pTileTexts)[size_t(t.tile)] += texts;
        const bool mine = (t.tag & 0xFF) == current && g_bCurrentScreenOn;
        if (single)
        {
            const int height = m_nTitleFontHeight;
            COLORREF colour = mine || search ? kRed : kWhite;
            DrawTileTexts(dc, t, TRUE, mine || !search ? height : kSearchTitleFont, colour,
                          FW_SEMIBOLD, bOverlay);
            if (!search)
                DrawPanTiltMark(dc, t, height, bOverlay);
            else
                DrawWaterMark(dc, t, true, bOverlay);
            if (t.tile == heard)
                DrawSoundMark(dc, t, true, bOverlay);
        }
        else if (m_nPanoramaMode)
            DrawTileTexts(dc, t, FALSE, f, kPanoramaTitle, FW_THIN, bOverlay);
        else
        {
            const COLORREF colour = mine || search ? kRed : kWhite;
            DrawTileTexts(dc, t, FALSE, mine && rotate ? kGridFont : f, colour, FW_SEMIBOLD,
                          bOverlay);
            if (!search)
                DrawPanTiltMark(dc, t, kGridFont, bOverlay);
            else
                DrawWaterMark(dc, t, false, bOverlay);
            if (t.tile == heard)
                DrawSoundMark(dc, t, false, bOverlay);
        }
    }
    return drawn;
}

int CVideoViewDlg::FitFontWidth(CDC& dc, const std::vector<std::string>& texts, int nHeight,
                                int nWidth, int nWeight, bool bProof, int nRoom)
{
    // The widest text at the font as asked; when it is too wide, the characters are narrowed by
    // the share that makes it fit (the height, and so the font steps, stay as they are).
    const auto widest = [&](int w) { return Widest(dc, texts, nHeight, w, nWeight, bProof); };
    if (nRoom <= 0)
        return nWidth;
    auto [most, average] = widest(nWidth);
    if (most <= nRoom)
        return nWidth;
    int w = nWidth > 0 ? nWidth : average;
    for (int attempt = 0; attempt < kFitAttempts && most > nRoom && w > 1; ++attempt)
    {
        w = std::max(1, std::min(w - 1, int(long(w) * nRoom / std::max(most, 1))));
        most = widest(w).first;
    }
    return w;
}

void CVideoViewDlg::DrawPanTiltMark(CDC& dc, const PaintTile& t, int nHeight, bool bOverlay)
{
    int height = nHeight, width = 0;
    if (!bOverlay)
    {
        // The surface is scaled with the pictures: a window's font size there shrinks past
        // reading in the larger grids. The mark takes the titles' surface font height, in the
        // face's own proportions, narrowed only where its tile is too narrow.
        height = SurfaceFont(GetGridSide(), m_nEnlargedTile != 0);
        const int room = t.rect.right - (t.rect.left + 4) - kTextRightMargin;
        width = FitFontWidth(dc, {t.panTilt}, height, 0, FW_SEMIBOLD, true, room);
    }
    DrawOutlined(dc, t.rect.left + 4, t.rect.top + 2, t.panTilt, height, width, FW_SEMIBOLD,
                 kOutline, kMarkGreen, !bOverlay);
}

int CVideoViewDlg::HeardTile(bool bSingle) const
{
    CPlayControl* play = m_pPlay;
    // The mark is one of the played tiles' proof marks, shown with the watermark verdicts.
    if (!play || m_nPanoramaMode || !play->IsWaterMarkCheck() || !play->IsAudioPlaying())
        return -1;
    if (!bSingle && play->GetCurrPlayStatus() != STATUS_PLAY)
        return -1;
    return play->GetAudioPlayingCamera();
}

void CVideoViewDlg::DrawSoundMark(CDC& dc, const PaintTile& t, bool bSingle, bool bOverlay)
{
    // From the tile's bottom right, at the grid's font (the enlarged title's, a step smaller).
    const int dx = bSingle ? kSoundMarkSingleRight : kSoundMarkGridRight;
    int height = bSingle ? m_nTitleFontHeight - kSoundMarkSmaller : kGridFont;
    int scale = kGridFont;
    if (!bOverlay)
    {
        // The surface is scaled with the pictures: the mark and its place grow with the titles'
        // surface font.
        height = SurfaceFont(GetGridSide(), m_nEnlargedTile != 0);
        scale = height;
    }
    DrawOutlined(dc, t.rect.right - dx * scale / kGridFont,
                 t.rect.bottom - kSoundMarkUp * scale / kGridFont, "A", height, 0, FW_SEMIBOLD,
                 kOutline, kRed, !bOverlay);
}

void CVideoViewDlg::DrawTileTexts(CDC& dc, const PaintTile& t, BOOL bSingle, int b, COLORREF colour,
                                  int nWeight, bool bOverlay)
{
    const int n = GetGridSide();
    const bool enlarged = m_nEnlargedTile != 0;
    const int s = SurfaceFont(n, enlarged);
    const CRect& R = t.rect;
    const int x = R.left + 4;
    // The texts end inside the tile, their outline included.
    const int room = R.right - x - kTextRightMargin;
    auto text = [&](int y, const std::string& what, int h, int w)
    { DrawOutlined(dc, x, y, what, h, w, nWeight, kOutline, colour, !bOverlay); };
    // Title and time share one width, so that they line up.
    auto pair = [&](int yTitle, int yTime, int h, int w)
    {
        const int fit = FitFontWidth(dc, {t.title, t.time}, h, w, nWeight, !bOverlay, room);
        text(yTitle, t.title, h, fit);
        text(yTime, t.time, h, fit);
    };
    auto line = [&](int y, const std::string& what, int h, int w)
    { text(y, what, h, FitFontWidth(dc, {what}, h, w, nWeight, !bOverlay, room)); };
    if (bSingle)
    {
        const int viewWidth = GetViewRect().Width();
        if (viewWidth > kNarrowView)
        {
            if (bOverlay)
                pair(R.bottom - 2 * b - 6, R.bottom - b - 5, b, 0);
            else
                pair(R.bottom - 2 * s - 6, R.bottom - s - 5, s, s);
        }
        else
        {
            // The one-line form: the short title and the short time. Nothing in full screen, which
            // this view never is.
            const std::string shortLine = FormatTileTitle(t.tile, TRUE).GetString() +
                                          std::string(FormatTileTime(t.tile, TRUE).GetString());
            if (bOverlay)
                line(R.bottom - b - 5, shortLine, b - 1, 0);
            else
                line(R.bottom - s - 5, shortLine, s, s);
        }
        return;
    }
    if (m_nDivision < kCrowded)
    {
        if (bOverlay)
            pair(R.bottom - 26, R.bottom - 15, b, 0);
        else
        {
            // The grid's places, raised where the larger surface fonts would run into each other
            // or below the tile.
            const int time = std::min(R.bottom - (s + 10) / 10 - n - 15, R.bottom - s - 5);
            const int title = std::min(R.bottom - n - 2 * ((s + 10) / 10) - 26, time - s - 1);
            pair(title, time, s, s);
        }
        return;
    }
    const std::string shortLine = FormatTileTitle(t.tile, TRUE).GetString() +
                                  std::string(FormatTileTime(t.tile, TRUE).GetString());
    if (bOverlay)
        line(R.bottom - 15, shortLine, b, 0);
    else
        line(std::min(R.bottom - 35, R.bottom - s - 2), shortLine, s, s);
}

int CVideoViewDlg::WaterMarkOf(int nCamera) const
{
    CPlayControl* play = m_pPlay;
    return play ? play->GetWaterMarkStatus(nCamera) : kWaterMarkNone;
}

void CVideoViewDlg::DrawWaterMark(CDC& dc, const PaintTile& t, bool bSingle, bool bOverlay)
{
    if (t.waterMark != kWaterMarkVerified && t.waterMark != kWaterMarkFailed)
        return;
    const COLORREF colour = t.waterMark == kWaterMarkVerified ? kGreen : kRed;
    const std::string text(CLangManager::LoadString("_IDS_WATERMARKED").GetString());
    const CRect& R = t.rect;
    int x = R.right - (bSingle ? kWaterMarkSingleLeft : kWaterMarkGridLeft);
    const int y = R.top + (bSingle ? kWaterMarkSingleTop : kWaterMarkGridTop);
    int height = bSingle ? m_nTitleFontHeight - kWaterMarkSmaller : kGridFont;
    int width = 0;
    if (!bOverlay)
    {
        // On the surface the verdict takes the titles' surface font (it is scaled with the
        // pictures) and ends inside its tile, narrowed only where the tile is too narrow.
        height = SurfaceFont(GetGridSide(), m_nEnlargedTile != 0);
        const int room = R.right - (R.left + 4) - kTextRightMargin;
        width = FitFontWidth(dc, {text}, height, 0, FW_NORMAL, true, room);
        x = std::max(R.left + 4, R.right - kTextRightMargin -
                                     Widest(dc, {text}, height, width, FW_NORMAL, true).first);
    }
    DrawOutlined(dc, x, y, text, height, width, FW_NORMAL, kOutline, colour, !bOverlay);
}
