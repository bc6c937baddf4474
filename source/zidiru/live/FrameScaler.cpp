#include "live/FrameScaler.h"

#include "ffload/FFmpegLoader.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// Plane rows start on this many bytes, as libswscale's vector code reads them best.
constexpr int kPlaneAlign = 32;
// The bytes of a converted pixel (RGB32).
constexpr size_t kRgbBytes = 4;
// libswscale's output code writes rows in blocks of this many pixels (two of its vectors of
// RGB32 pixels: twice what it was seen to write, so a wider vector is covered too).
constexpr int kWriteBlockPixels = 16;

int AlignedPitch(int n)
{
    return (n + kPlaneAlign - 1) / kPlaneAlign * kPlaneAlign;
}

#if defined(__SSE2__)
constexpr int kBlockPairs = 8; // pixel pairs split per step: 32 bytes of each row
#endif

// Splits two YUY2 rows of `pairs` pixel pairs into their luma rows and the upper row's chroma.
// Returns false when the lower row's chroma differs from the upper's (a 4:2:2 picture).
bool SplitRowPair(const BYTE* __restrict r0, const BYTE* __restrict r1, BYTE* __restrict y0,
                  BYTE* __restrict y1, BYTE* __restrict u, BYTE* __restrict v, int pairs)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i low = _mm_set1_epi16(0x00FF);
    __m128i differ = _mm_setzero_si128();
    for (; i + kBlockPairs <= pairs; i += kBlockPairs)
    {
        const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + 4 * i));
        const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + 4 * i + 16));
        const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + 4 * i));
        const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + 4 * i + 16));
        differ = _mm_or_si128(differ, _mm_andnot_si128(low, _mm_xor_si128(a0, a1)));
        differ = _mm_or_si128(differ, _mm_andnot_si128(low, _mm_xor_si128(b0, b1)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(y0 + 2 * i),
                         _mm_packus_epi16(_mm_and_si128(a0, low), _mm_and_si128(b0, low)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(y1 + 2 * i),
                         _mm_packus_epi16(_mm_and_si128(a1, low), _mm_and_si128(b1, low)));
        const __m128i uv = _mm_packus_epi16(_mm_srli_epi16(a0, 8), _mm_srli_epi16(b0, 8));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(u + i),
                         _mm_packus_epi16(_mm_and_si128(uv, low), _mm_setzero_si128()));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(v + i),
                         _mm_packus_epi16(_mm_srli_epi16(uv, 8), _mm_setzero_si128()));
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(differ, _mm_setzero_si128())) != 0xFFFF)
        return false;
#endif
    for (; i < pairs; ++i)
    {
        if (r0[4 * i + 1] != r1[4 * i + 1] || r0[4 * i + 3] != r1[4 * i + 3])
            return false;
        y0[2 * i] = r0[4 * i];
        y0[2 * i + 1] = r0[4 * i + 2];
        y1[2 * i] = r1[4 * i];
        y1[2 * i + 1] = r1[4 * i + 2];
        u[i] = r0[4 * i + 1];
        v[i] = r0[4 * i + 3];
    }
    return true;
}
// Copies column w - 1 of each of the h rows of 32-bit pixels into column w.
void RepeatLastColumn(BYTE* pDest, int nPitch, int w, int h)
{
    for (int y = 0; y < h; ++y)
    {
        BYTE* row = pDest + size_t(y) * nPitch + size_t(w - 1) * kRgbBytes;
        std::memcpy(row + kRgbBytes, row, kRgbBytes);
    }
}
} // namespace

CFrameScaler::~CFrameScaler()
{
    Reset();
}

void CFrameScaler::Reset()
{
    for (Entry& e : m_entries)
    {
        // A context was made, so FFmpeg is loaded.
        if (e.pContext)
            LoadFFmpeg()->sws_freeContext(e.pContext);
        e = Entry{};
    }
}

int CFrameScaler::GetContextCount() const
{
    int n = 0;
    for (const Entry& e : m_entries)
        n += e.pContext ? 1 : 0;
    return n;
}

SwsContext* CFrameScaler::Find(int format, int w, int h, int dw, int dh)
{
    Entry* pOldest = &m_entries[0];
    for (Entry& e : m_entries)
    {
        if (e.pContext && e.format == format && e.sw == w && e.sh == h && e.dw == dw && e.dh == dh)
        {
            e.uUsed = ++m_uClock;
            return e.pContext;
        }
        if (!e.pContext || (pOldest->pContext && e.uUsed < pOldest->uUsed))
            pOldest = &e;
    }
    // A new pair takes a free entry or the least recently used one. libswscale asserts on a
    // format it does not know, so one is refused first.
    const FFmpegApi* ff = LoadFFmpeg();
    if (!ff || !ff->sws_isSupportedInput(AVPixelFormat(format)))
        return nullptr;
    pOldest->pContext =
        ff->sws_getCachedContext(pOldest->pContext, w, h, AVPixelFormat(format), dw, dh,
                                 AV_PIX_FMT_RGB32, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    if (!pOldest->pContext)
    {
        *pOldest = Entry{};
        return nullptr;
    }
    pOldest->format = format;
    pOldest->sw = w;
    pOldest->sh = h;
    pOldest->dw = dw;
    pOldest->dh = dh;
    pOldest->uUsed = ++m_uClock;
    return pOldest->pContext;
}

// A YUY2 picture packed from a decoder's 4:2:0 planes repeats each chroma row. libswscale scales
// those planes for less than the packed rows, whose chroma it would filter twice over, so they
// are split out again (one pass); the tile is then the picture a plain conversion of the
// decoder's planes makes. A picture whose chroma rows differ is scaled from the packed rows.
bool CFrameScaler::SplitQuarterChroma(const BYTE* pSrc, int w, int h)
{
    if (w % 2 != 0 || h % 2 != 0)
        return false;
    m_nLumaPitch = AlignedPitch(w);
    m_nChromaPitch = AlignedPitch(w / 2);
    const size_t luma = size_t(m_nLumaPitch) * h, chroma = size_t(m_nChromaPitch) * (h / 2);
    if (m_planes.size() < luma + 2 * chroma)
        m_planes.resize(luma + 2 * chroma);
    BYTE* pY = m_planes.data();
    BYTE* pU = pY + luma;
    BYTE* pV = pU + chroma;
    const size_t pitch = size_t(w) * 2;
    for (int y = 0; y < h; y += 2)
    {
        const BYTE* r0 = pSrc + size_t(y) * pitch;
        BYTE* y0 = pY + size_t(y) * m_nLumaPitch;
        const size_t c = size_t(y / 2) * m_nChromaPitch;
        if (!SplitRowPair(r0, r0 + pitch, y0, y0 + m_nLumaPitch, pU + c, pV + c, w / 2))
            return false;
    }
    return true;
}

BOOL CFrameScaler::Scale(const BYTE* pSrc, int w, int h, BYTE* pDest, int nDestPitch, int dw,
                         int dh)
{
    if (!pSrc || w <= 0 || h <= 0)
        return FALSE;
    QPICTUREPLANES src;
    src.nFormat = AV_PIX_FMT_YUYV422;
    src.apPlane[0] = pSrc;
    src.anPitch[0] = w * 2;
    if (SplitQuarterChroma(pSrc, w, h))
    {
        src.nFormat = AV_PIX_FMT_YUV420P;
        src.apPlane[0] = m_planes.data();
        src.apPlane[1] = src.apPlane[0] + size_t(m_nLumaPitch) * h;
        src.apPlane[2] = src.apPlane[1] + size_t(m_nChromaPitch) * (h / 2);
        src.anPitch[0] = m_nLumaPitch;
        src.anPitch[1] = src.anPitch[2] = m_nChromaPitch;
    }
    src.nWidth = w;
    src.nHeight = h;
    return ScalePlanes(src, w, h, pDest, nDestPitch, dw, dh);
}

BOOL CFrameScaler::ScalePlanes(const QPICTUREPLANES& src, int w, int h, BYTE* pDest, int nDestPitch,
                               int dw, int dh)
{
    if (!src.apPlane[0] || !pDest || w <= 0 || h <= 0 || w > src.nWidth || h > src.nHeight ||
        dw <= 0 || dh <= 0)
        return FALSE;
    // libswscale takes an odd RGB width through its full-chroma path, several times slower than
    // the picture it makes is better: the picture is scaled to the even width below and its
    // last column repeated (a tile on a screen that is no multiple of the grid has such widths).
    const int scaledWidth = dw > 1 ? dw & ~1 : dw;
    SwsContext* pContext = Find(src.nFormat, w, h, scaledWidth, dh);
    if (!pContext)
        return FALSE;
    const uint8_t* srcPlanes[4] = {src.apPlane[0], src.apPlane[1], src.apPlane[2], nullptr};
    const int srcStrides[4] = {src.anPitch[0], src.anPitch[1], src.anPitch[2], 0};
    uint8_t* const dstPlanes[4] = {pDest, nullptr, nullptr, nullptr};
    const int dstStrides[4] = {nDestPitch, 0, 0, 0};
    const int guard = GuardColumns(scaledWidth, nDestPitch);
    KeepColumns(pDest, nDestPitch, scaledWidth, guard, dh);
    LoadFFmpeg()->sws_scale(pContext, srcPlanes, srcStrides, 0, h, dstPlanes, dstStrides);
    RestoreColumns(pDest, nDestPitch, scaledWidth, guard, dh);
    if (scaledWidth != dw)
        RepeatLastColumn(pDest, nDestPitch, scaledWidth, dh);
    return TRUE;
}

// libswscale's vector code writes each row but its last two in whole blocks of pixels, past a
// width that is no multiple of the block: into the next tile of a surface. The pixels right of
// the picture, as far as they are not the picture's own next row, are kept and put back.
int CFrameScaler::GuardColumns(int w, int nPitch)
{
    if (w % kWriteBlockPixels == 0)
        return 0;
    return std::max(0, std::min(kWriteBlockPixels, nPitch / int(kRgbBytes) - w));
}

void CFrameScaler::KeepColumns(const BYTE* pDest, int nPitch, int w, int nGuard, int h)
{
    if (nGuard == 0 || h < 2)
        return;
    m_kept.resize(size_t(nGuard) * kRgbBytes * size_t(h - 1));
    // The last row is never written past (and what lies right of it may not be the caller's).
    for (int y = 0; y + 1 < h; ++y)
        std::memcpy(&m_kept[size_t(y) * nGuard * kRgbBytes],
                    pDest + size_t(y) * nPitch + size_t(w) * kRgbBytes, size_t(nGuard) * kRgbBytes);
}

void CFrameScaler::RestoreColumns(BYTE* pDest, int nPitch, int w, int nGuard, int h) const
{
    if (nGuard == 0 || h < 2)
        return;
    for (int y = 0; y + 1 < h; ++y)
        std::memcpy(pDest + size_t(y) * nPitch + size_t(w) * kRgbBytes,
                    &m_kept[size_t(y) * nGuard * kRgbBytes], size_t(nGuard) * kRgbBytes);
}
