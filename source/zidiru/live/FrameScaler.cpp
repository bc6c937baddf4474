#include "live/FrameScaler.h"

#include "ffload/FFmpegLoader.h"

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

SwsContext* CFrameScaler::Find(int w, int h, int dw, int dh)
{
    Entry* pOldest = &m_entries[0];
    for (Entry& e : m_entries)
    {
        if (e.pContext && e.sw == w && e.sh == h && e.dw == dw && e.dh == dh)
        {
            e.uUsed = ++m_uClock;
            return e.pContext;
        }
        if (!e.pContext || (pOldest->pContext && e.uUsed < pOldest->uUsed))
            pOldest = &e;
    }
    // A new pair takes a free entry or the least recently used one.
    const FFmpegApi* ff = LoadFFmpeg();
    if (!ff)
        return nullptr;
    pOldest->pContext =
        ff->sws_getCachedContext(pOldest->pContext, w, h, AV_PIX_FMT_YUYV422, dw, dh,
                                 AV_PIX_FMT_RGB32, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    if (!pOldest->pContext)
    {
        *pOldest = Entry{};
        return nullptr;
    }
    pOldest->sw = w;
    pOldest->sh = h;
    pOldest->dw = dw;
    pOldest->dh = dh;
    pOldest->uUsed = ++m_uClock;
    return pOldest->pContext;
}

BOOL CFrameScaler::Scale(const BYTE* pSrc, int w, int h, BYTE* pDest, int nDestPitch, int dw,
                         int dh)
{
    if (!pSrc || !pDest || w <= 0 || h <= 0 || dw <= 0 || dh <= 0)
        return FALSE;
    SwsContext* pContext = Find(w, h, dw, dh);
    if (!pContext)
        return FALSE;
    const uint8_t* const srcPlanes[4] = {pSrc, nullptr, nullptr, nullptr};
    const int srcStrides[4] = {w * 2, 0, 0, 0};
    uint8_t* const dstPlanes[4] = {pDest, nullptr, nullptr, nullptr};
    const int dstStrides[4] = {nDestPitch, 0, 0, 0};
    LoadFFmpeg()->sws_scale(pContext, srcPlanes, srcStrides, 0, h, dstPlanes, dstStrides);
    return TRUE;
}
