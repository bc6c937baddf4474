#include "ddraw/DDraw.h"

#include "afx/AfxQt.h"
#include "afx/WinGdi.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace
{
// The screen of a machine the station was made for: a 24-bit desktop of at least 1024 pixels.
constexpr int kDefaultScreenWidth = 1920;
constexpr int kDefaultScreenHeight = 1200;
// A card of the period with room for the largest surface set (two 1920 x 1440 surfaces).
constexpr DWORD kDefaultVideoMemory = 64u << 20;
constexpr int kBytesPerPixel = 4;
// What a surface pixel holds of a colour value: the X byte of X8R8G8B8 is kept at 0xFF so the
// surface is also a valid opaque image for the window that shows it.
constexpr DWORD kOpaque = 0xFF000000u;
constexpr DWORD kColourMask = 0x00FFFFFFu;
// Surfaces larger than this side are refused (a bad request, not a card limit).
constexpr DWORD kMaxSide = 8192;

struct Globals
{
    std::mutex lock;
    int screenWidth = kDefaultScreenWidth;
    int screenHeight = kDefaultScreenHeight;
    DWORD videoTotal = kDefaultVideoMemory;
    DWORD videoUsed = 0;
    // Held shared while the presenter runs and exclusively to replace it, so a presenter that
    // was replaced (its window gone) is never called afterwards.
    std::shared_mutex presenterLock;
    std::function<void(const RECT&)> presenter;
    class MemSurface* primary = nullptr;
};

Globals& G()
{
    static Globals g;
    return g;
}

bool Intersect(RECT& r, const RECT& with)
{
    r.left = std::max(r.left, with.left);
    r.top = std::max(r.top, with.top);
    r.right = std::min(r.right, with.right);
    r.bottom = std::min(r.bottom, with.bottom);
    return r.left < r.right && r.top < r.bottom;
}

bool Clip(RECT& r, LONG w, LONG h)
{
    return Intersect(r, RECT{0, 0, w, h});
}

class MemSurface final : public IDirectDrawSurface
{
public:
    MemSurface(DWORD w, DWORD h, DWORD caps, DWORD videoBytes)
        : m_w(w), m_h(h), m_caps(caps), m_videoBytes(videoBytes)
    {
        void* bits = nullptr;
        m_hBitmap = MakeSection(&bits);
        m_pBits = static_cast<BYTE*>(bits);
        m_pitch = LONG(w) * kBytesPerPixel;
    }
    ~MemSurface() override
    {
        {
            std::lock_guard<std::mutex> guard(G().lock);
            G().videoUsed -= m_videoBytes;
        }
        if (m_hBitmap)
            DeleteObject(m_hBitmap);
        if (m_hShadow)
            DeleteObject(m_hShadow);
    }
    bool Valid() const { return m_pBits != nullptr; }
    // A new surface is opaque black. Its pixels are written at their first use (under
    // m_pixels), so a surface made and dropped unused, as a size probe does, costs no memory.
    void Materialize()
    {
        if (!m_bBlank)
            return;
        m_bBlank = false;
        FillRaw(nullptr, 0);
    }

    void AddRef() { ++m_refs; }
    ULONG Release() override
    {
        ULONG left;
        if (m_caps & DDSCAPS_PRIMARYSURFACE)
        {
            // Under the look-up's lock, so no reader takes a reference to a dying primary.
            std::lock_guard<std::mutex> guard(G().lock);
            left = --m_refs;
            if (left == 0 && G().primary == this)
                G().primary = nullptr;
        }
        else
            left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT Lock(RECT* pRect, DDSURFACEDESC* pDesc, DWORD dwFlags, HANDLE) override
    {
        if (!pDesc || pRect)
            return DDERR_INVALIDPARAMS;
        if (dwFlags & DDLOCK_DONOTWAIT)
        {
            if (!m_pixels.try_lock())
                return DDERR_SURFACEBUSY;
        }
        else
            m_pixels.lock();
        Materialize();
        Describe(pDesc);
        pDesc->lpSurface = m_pBits;
        return DD_OK;
    }
    HRESULT Unlock(void*) override
    {
        Rescan(); // written through the pointer: anything may have changed
        m_pixels.unlock();
        return DD_OK;
    }
    HRESULT GetSurfaceDesc(DDSURFACEDESC* pDesc) override
    {
        if (!pDesc)
            return DDERR_INVALIDPARAMS;
        Describe(pDesc);
        pDesc->lpSurface = nullptr;
        return DD_OK;
    }
    HRESULT SetColorKey(DWORD dwFlags, DDCOLORKEY* pKey) override
    {
        if (!(dwFlags & DDCKEY_SRCBLT))
            return DDERR_INVALIDPARAMS;
        std::lock_guard<std::mutex> guard(m_pixels);
        m_hasKey = pKey != nullptr;
        if (pKey)
            m_key = pKey->dwColorSpaceLowValue & kColourMask;
        if (m_bBlank && m_hasKey)
        {
            // Still black all over: the spans follow without writing a pixel, so a size probe
            // stays free.
            m_spans.assign(m_h, m_key == 0 ? Span{LONG(m_w), 0} : Span{0, LONG(m_w)});
        }
        else
            Rescan();
        return DD_OK;
    }
    HRESULT Blt(RECT* pDest, IDirectDrawSurface* pSrcIf, RECT* pSrcRect, DWORD dwFlags,
                DDBLTFX* pFx) override
    {
        return BltClipped(pDest, pSrcIf, pSrcRect, dwFlags, pFx, nullptr);
    }
    // Blt writing only the destination pixels inside pClip (null: all).
    HRESULT BltClipped(RECT* pDest, IDirectDrawSurface* pSrcIf, RECT* pSrcRect, DWORD dwFlags,
                       DDBLTFX* pFx, const RECT* pClip)
    {
        RECT changed{};
        {
            if (dwFlags & DDBLT_COLORFILL)
            {
                if (!pFx)
                    return DDERR_INVALIDPARAMS;
                LockPair locks(this, this, (dwFlags & DDBLT_DONOTWAIT) != 0);
                if (!locks.Held())
                    return DDERR_SURFACEBUSY;
                Materialize();
                RECT r = pDest ? *pDest : RECT{0, 0, LONG(m_w), LONG(m_h)};
                if (pClip && !Intersect(r, *pClip))
                    return DD_OK;
                if (!FillRaw(&r, pFx->dwFillColor, &changed))
                    return DD_OK;
            }
            else
            {
                auto* pSrc = static_cast<MemSurface*>(pSrcIf);
                if (!pSrc)
                    return DDERR_INVALIDPARAMS;
                RECT d = pDest ? *pDest : RECT{0, 0, LONG(m_w), LONG(m_h)};
                RECT s = pSrcRect ? *pSrcRect : RECT{0, 0, LONG(pSrc->m_w), LONG(pSrc->m_h)};
                if (d.right <= d.left || d.bottom <= d.top || s.right <= s.left ||
                    s.bottom <= s.top)
                    return DDERR_INVALIDPARAMS;
                LockPair locks(this, pSrc, (dwFlags & DDBLT_DONOTWAIT) != 0);
                if (!locks.Held())
                    return DDERR_SURFACEBUSY;
                Materialize();
                pSrc->Materialize();
                StretchRaw(d, *pSrc, s, pClip, &changed);
            }
        }
        Presented(changed);
        return DD_OK;
    }
    HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface* pSrcIf, RECT* pSrcRect,
                    DWORD dwTrans) override
    {
        auto* pSrc = static_cast<MemSurface*>(pSrcIf);
        if (!pSrc)
            return DDERR_INVALIDPARAMS;
        RECT s = pSrcRect ? *pSrcRect : RECT{0, 0, LONG(pSrc->m_w), LONG(pSrc->m_h)};
        if (!Clip(s, LONG(pSrc->m_w), LONG(pSrc->m_h)))
            return DD_OK;
        RECT changed{};
        {
            LockPair locks(this, pSrc, (dwTrans & DDBLTFAST_DONOTWAIT) != 0);
            if (!locks.Held())
                return DDERR_SURFACEBUSY;
            Materialize();
            pSrc->Materialize();
            const bool keyed = (dwTrans & DDBLTFAST_SRCCOLORKEY) && pSrc->m_hasKey;
            CopyRaw(LONG(x), LONG(y), *pSrc, s, keyed, &changed);
        }
        Presented(changed);
        return DD_OK;
    }
    // The context draws on a copy of the pixels, taken here and written back by ReleaseDC,
    // so text drawing never holds the surface from the threads that blit it.
    HRESULT GetDC(HDC* phDC) override
    {
        if (!phDC)
            return DDERR_INVALIDPARAMS;
        std::lock_guard<std::mutex> dcGuard(m_dcLock);
        if (m_hDC)
            return DDERR_SURFACEBUSY;
        if (!m_hShadow)
        {
            void* bits = nullptr;
            m_hShadow = MakeSection(&bits);
            m_pShadow = static_cast<BYTE*>(bits);
            if (!m_hShadow)
                return DDERR_NODC;
        }
        {
            std::lock_guard<std::mutex> guard(m_pixels);
            Materialize();
            std::memcpy(m_pShadow, m_pBits, size_t(m_pitch) * m_h);
        }
        HDC hdc = CreateCompatibleDC(nullptr);
        if (!hdc)
            return DDERR_NODC;
        m_hOldBitmap = SelectObject(hdc, m_hShadow);
        m_hDC = hdc;
        *phDC = hdc;
        return DD_OK;
    }
    HRESULT ReleaseDC(HDC hDC) override
    {
        std::lock_guard<std::mutex> dcGuard(m_dcLock);
        if (!hDC || hDC != m_hDC)
            return DDERR_NOTFOUND;
        SelectObject(hDC, m_hOldBitmap);
        DeleteDC(hDC); // ends the painter: the copy holds the drawing
        m_hDC = nullptr;
        std::lock_guard<std::mutex> guard(m_pixels);
        Materialize();
        std::memcpy(m_pBits, m_pShadow, size_t(m_pitch) * m_h);
        Rescan();
        return DD_OK;
    }
    HRESULT UpdateOverlay(RECT*, IDirectDrawSurface*, RECT*, DWORD, DDOVERLAYFX*) override
    {
        return DDERR_NOOVERLAYHW;
    }

    void PaintLocked(HDC hdc, int x, int y, const RECT& screen)
    {
        RECT r = screen;
        if (!Clip(r, LONG(m_w), LONG(m_h)))
            return;
        x += r.left - screen.left;
        y += r.top - screen.top;
        std::lock_guard<std::mutex> guard(m_pixels);
        Materialize();
        HDC mem = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(mem, m_hBitmap);
        BitBlt(hdc, x, y, r.right - r.left, r.bottom - r.top, mem, r.left, r.top, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
    }
    // The part of the client region that shows this surface, painted with the client's point
    // (0, 0) at the surface's `origin`; the image wraps the pixels, it copies nothing.
    QRegion PaintDirect(QPainter& painter, const QRegion& client, POINT origin)
    {
        const QRegion shown = client.intersected(QRect(-origin.x, -origin.y, int(m_w), int(m_h)));
        std::lock_guard<std::mutex> guard(m_pixels);
        Materialize();
        const QImage pixels(m_pBits, int(m_w), int(m_h), m_pitch, QImage::Format_RGB32);
        for (const QRect& r : shown)
            painter.drawImage(r, pixels, r.translated(origin.x, origin.y));
        return shown;
    }
    void ReadLocked(const std::function<void(const BYTE*, LONG, int, int)>& fn)
    {
        std::lock_guard<std::mutex> guard(m_pixels);
        Materialize();
        fn(m_pBits, m_pitch, int(m_w), int(m_h));
    }

private:
    // Locks two surfaces in one order whatever the call's direction, so two blits between the
    // same surfaces in opposite directions cannot hold one lock each.
    class LockPair
    {
    public:
        LockPair(MemSurface* a, MemSurface* b, bool tryOnly = false) : m_a(a), m_b(b)
        {
            if (m_a == m_b)
                m_b = nullptr;
            if (tryOnly)
            {
                m_held = m_b ? std::try_lock(m_a->m_pixels, m_b->m_pixels) == -1
                             : m_a->m_pixels.try_lock();
            }
            else
            {
                if (m_b)
                    std::lock(m_a->m_pixels, m_b->m_pixels);
                else
                    m_a->m_pixels.lock();
                m_held = true;
            }
        }
        ~LockPair()
        {
            if (!m_held)
                return;
            m_a->m_pixels.unlock();
            if (m_b)
                m_b->m_pixels.unlock();
        }
        bool Held() const { return m_held; }

    private:
        MemSurface* m_a;
        MemSurface* m_b;
        bool m_held = false;
    };

    HBITMAP MakeSection(void** ppBits) const
    {
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = LONG(m_w);
        bmi.bmiHeader.biHeight = -LONG(m_h); // top-down, like a locked surface
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biCompression = BI_RGB;
        return CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, ppBits, nullptr, 0);
    }
    void Describe(DDSURFACEDESC* p) const
    {
        std::memset(p, 0, sizeof(*p));
        p->dwSize = sizeof(*p);
        p->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
        p->dwWidth = m_w;
        p->dwHeight = m_h;
        p->lPitch = m_pitch;
        p->ddsCaps.dwCaps = m_caps;
        if (m_hasKey)
        {
            p->dwFlags |= DDSD_CKSRCBLT;
            p->ddckCKSrcBlt = {m_key, m_key};
        }
        p->ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
        p->ddpfPixelFormat.dwFlags = DDPF_RGB;
        p->ddpfPixelFormat.dwRGBBitCount = 32;
        p->ddpfPixelFormat.dwRBitMask = 0x00FF0000;
        p->ddpfPixelFormat.dwGBitMask = 0x0000FF00;
        p->ddpfPixelFormat.dwBBitMask = 0x000000FF;
    }
    DWORD* Row(LONG y) const { return reinterpret_cast<DWORD*>(m_pBits + size_t(y) * m_pitch); }

    bool FillRaw(const RECT* pRect, DWORD colour, RECT* pChanged = nullptr)
    {
        RECT r = pRect ? *pRect : RECT{0, 0, LONG(m_w), LONG(m_h)};
        if (!Clip(r, LONG(m_w), LONG(m_h)))
            return false;
        const DWORD v = kOpaque | (colour & kColourMask);
        for (LONG y = r.top; y < r.bottom; ++y)
            std::fill(Row(y) + r.left, Row(y) + r.right, v);
        if (m_hasKey && (colour & kColourMask) == m_key)
        {
            if (r.left == 0 && r.right == LONG(m_w))
                for (LONG y = r.top; y < r.bottom; ++y)
                    m_spans[size_t(y)] = Span{LONG(m_w), 0};
        }
        else
            Widen(r);
        if (pChanged)
            *pChanged = r;
        return true;
    }
    // Rows of a keyed surface hold pixels other than the key only inside their span, so a keyed
    // blit from it looks at those alone (a text surface is mostly key colour).
    struct Span
    {
        LONG left;
        LONG right;
    };
    void Widen(const RECT& r)
    {
        if (!m_hasKey)
            return;
        for (LONG y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, LONG(m_h)); ++y)
        {
            Span& span = m_spans[size_t(y)];
            span.left = std::min(span.left, r.left);
            span.right = std::max(span.right, r.right);
        }
    }
    void Rescan()
    {
        if (!m_hasKey)
            return;
        m_spans.assign(m_h, Span{LONG(m_w), 0});
        RescanRows(0, LONG(m_h));
    }
    // The spans of the rows [top, bottom) found from their pixels.
    void RescanRows(LONG top, LONG bottom)
    {
        for (LONG y = top; y < bottom; ++y)
        {
            const DWORD* row = Row(y);
            LONG left = 0, right = LONG(m_w);
            while (left < right && (row[left] & kColourMask) == m_key)
                ++left;
            while (right > left && (row[right - 1] & kColourMask) == m_key)
                --right;
            m_spans[size_t(y)] = left < right ? Span{left, right} : Span{LONG(m_w), 0};
        }
    }
    void CopyRaw(LONG x, LONG y, const MemSurface& src, RECT s, bool keyed, RECT* pChanged)
    {
        // Clip the destination, moving the source with it.
        if (x < 0)
        {
            s.left -= x;
            x = 0;
        }
        if (y < 0)
        {
            s.top -= y;
            y = 0;
        }
        const LONG w = std::min<LONG>(s.right - s.left, LONG(m_w) - x);
        const LONG h = std::min<LONG>(s.bottom - s.top, LONG(m_h) - y);
        if (w <= 0 || h <= 0)
            return;
        for (LONG r = 0; r < h; ++r)
        {
            const DWORD* in = src.Row(s.top + r) + s.left;
            DWORD* out = Row(y + r) + x;
            if (!keyed)
            {
                std::memcpy(out, in, size_t(w) * kBytesPerPixel);
                continue;
            }
            const Span& span = src.m_spans[size_t(s.top + r)];
            const LONG from = std::max<LONG>(0, span.left - s.left);
            const LONG to = std::min<LONG>(w, span.right - s.left);
            for (LONG c = from; c < to; ++c)
                if ((in[c] & kColourMask) != src.m_key)
                    out[c] = in[c];
        }
        *pChanged = RECT{x, y, x + w, y + h};
        Widen(*pChanged);
    }
    // One destination row from source columns known to lie inside the row (a present scales
    // the whole picture surface this way, so the loop carries no test).
    static void GatherRow(DWORD* __restrict out, const DWORD* __restrict in,
                          const LONG* __restrict columns, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            out[i] = in[columns[i]];
    }
    void StretchRaw(RECT d, const MemSurface& src, RECT s, const RECT* pClip, RECT* pChanged)
    {
        const LONG dw = d.right - d.left, dh = d.bottom - d.top;
        const LONG sw = s.right - s.left, sh = s.bottom - s.top;
        RECT clipped = d;
        if (!Clip(clipped, LONG(m_w), LONG(m_h)) || (pClip && !Intersect(clipped, *pClip)))
            return;
        // The source column of every destination column, worked out once per blit (kept per
        // thread, so a blit allocates nothing once it has run at that width).
        thread_local std::vector<LONG> columns;
        columns.resize(size_t(clipped.right - clipped.left));
        bool inside = true;
        for (LONG x = clipped.left; x < clipped.right; ++x)
        {
            const LONG sx = s.left + LONG((long long)(x - d.left) * sw / dw);
            columns[size_t(x - clipped.left)] = sx;
            inside = inside && sx >= 0 && sx < LONG(src.m_w);
        }
        const bool same = inside && sw == dw;
        for (LONG y = clipped.top; y < clipped.bottom; ++y)
        {
            const LONG sy = s.top + LONG((long long)(y - d.top) * sh / dh);
            if (sy < 0 || sy >= LONG(src.m_h))
                continue;
            const DWORD* in = src.Row(sy);
            DWORD* out = Row(y) + clipped.left;
            if (same)
            {
                std::memcpy(out, in + columns[0], columns.size() * kBytesPerPixel);
                continue;
            }
            if (inside)
                GatherRow(out, in, columns.data(), columns.size());
            else
                for (size_t i = 0; i < columns.size(); ++i)
                {
                    const LONG sx = columns[i];
                    if (sx >= 0 && sx < LONG(src.m_w))
                        out[i] = in[sx];
                }
        }
        *pChanged = clipped;
        // A keyed surface stretched from another (texts brought to another scale) keeps spans as
        // tight as its pixels, so keyed copies from it still look at the texts alone.
        if (m_hasKey)
            RescanRows(clipped.top, clipped.bottom);
    }
    void Presented(const RECT& changed)
    {
        if (!(m_caps & DDSCAPS_PRIMARYSURFACE) || changed.right <= changed.left)
            return;
        std::shared_lock<std::shared_mutex> guard(G().presenterLock);
        if (G().presenter)
            G().presenter(changed);
    }

    std::atomic<ULONG> m_refs{1};
    const DWORD m_w;
    const DWORD m_h;
    const DWORD m_caps;
    const DWORD m_videoBytes;
    HBITMAP m_hBitmap = nullptr;
    BYTE* m_pBits = nullptr;
    LONG m_pitch = 0;
    bool m_hasKey = false;
    bool m_bBlank = true;      // not written yet: opaque black once used
    std::vector<Span> m_spans; // per row, while the surface has a key
    DWORD m_key = 0;
    std::mutex m_pixels;
    std::mutex m_dcLock;
    HBITMAP m_hShadow = nullptr;
    BYTE* m_pShadow = nullptr;
    HDC m_hDC = nullptr;
    HGDIOBJ m_hOldBitmap = nullptr;
};

class MemDirectDraw final : public IDirectDraw2
{
public:
    ULONG Release() override
    {
        delete this;
        return 0;
    }
    HRESULT SetCooperativeLevel(HWND, DWORD) override { return DD_OK; }
    HRESULT CreateSurface(DDSURFACEDESC* pDesc, IDirectDrawSurface** ppSurface, void*) override
    {
        if (!ppSurface || !pDesc || !(pDesc->dwFlags & DDSD_CAPS))
            return DDERR_INVALIDPARAMS;
        *ppSurface = nullptr;
        DWORD caps = pDesc->ddsCaps.dwCaps;
        if (caps & DDSCAPS_OVERLAY)
            return DDERR_NOOVERLAYHW;
        DWORD w, h;
        if (caps & DDSCAPS_PRIMARYSURFACE)
        {
            const SIZE screen = DDrawGetScreenSize();
            w = DWORD(screen.cx);
            h = DWORD(screen.cy);
        }
        else
        {
            if (!(pDesc->dwFlags & DDSD_WIDTH) || !(pDesc->dwFlags & DDSD_HEIGHT))
                return DDERR_INVALIDPARAMS;
            w = pDesc->dwWidth;
            h = pDesc->dwHeight;
        }
        if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide)
            return DDERR_INVALIDPARAMS;
        const DWORD bytes = w * h * kBytesPerPixel;
        DWORD videoBytes = 0;
        if (!(caps & DDSCAPS_SYSTEMMEMORY) && !(caps & DDSCAPS_PRIMARYSURFACE))
        {
            caps |= DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;
            std::lock_guard<std::mutex> guard(G().lock);
            if (G().videoTotal - G().videoUsed < bytes)
                return DDERR_OUTOFVIDEOMEMORY;
            G().videoUsed += bytes;
            videoBytes = bytes;
        }
        auto* s = new MemSurface(w, h, caps, videoBytes);
        if (!s->Valid())
        {
            s->Release();
            return DDERR_GENERIC;
        }
        if (caps & DDSCAPS_PRIMARYSURFACE)
        {
            std::lock_guard<std::mutex> guard(G().lock);
            G().primary = s;
        }
        *ppSurface = s;
        return DD_OK;
    }
    HRESULT GetCaps(DDCAPS* pDriverCaps, DDCAPS* pHelCaps) override
    {
        for (DDCAPS* p : {pDriverCaps, pHelCaps})
        {
            if (!p)
                continue;
            std::memset(p, 0, sizeof(*p));
            p->dwSize = sizeof(*p);
            std::lock_guard<std::mutex> guard(G().lock);
            p->dwVidMemTotal = G().videoTotal;
            p->dwVidMemFree = G().videoTotal - G().videoUsed;
        }
        return DD_OK;
    }
    HRESULT GetAvailableVidMem(DDSCAPS*, DWORD* pdwTotal, DWORD* pdwFree) override
    {
        std::lock_guard<std::mutex> guard(G().lock);
        if (pdwTotal)
            *pdwTotal = G().videoTotal;
        if (pdwFree)
            *pdwFree = G().videoTotal - G().videoUsed;
        return DD_OK;
    }
};
} // namespace

HRESULT DirectDrawCreate(GUID*, IDirectDraw2** ppDD, void*)
{
    if (!ppDD)
        return DDERR_INVALIDPARAMS;
    *ppDD = new MemDirectDraw;
    return DD_OK;
}

void DDrawSetScreenSize(int nWidth, int nHeight)
{
    std::lock_guard<std::mutex> guard(G().lock);
    G().screenWidth = nWidth;
    G().screenHeight = nHeight;
}

SIZE DDrawGetScreenSize()
{
    std::lock_guard<std::mutex> guard(G().lock);
    return SIZE{G().screenWidth, G().screenHeight};
}

void DDrawSetVideoMemory(DWORD dwTotal)
{
    std::lock_guard<std::mutex> guard(G().lock);
    G().videoTotal = dwTotal;
}

void DDrawSetPrimaryPresenter(std::function<void(const RECT&)> presenter)
{
    std::unique_lock<std::shared_mutex> guard(G().presenterLock);
    G().presenter = std::move(presenter);
}

namespace
{
// The primary with a reference of the caller's, so reading it holds no global lock.
MemSurface* TakePrimary()
{
    std::lock_guard<std::mutex> guard(G().lock);
    if (G().primary)
        G().primary->AddRef();
    return G().primary;
}
} // namespace

bool DDrawReadPrimary(
    const std::function<void(const BYTE* pBits, LONG lPitch, int nWidth, int nHeight)>& fn)
{
    MemSurface* p = TakePrimary();
    if (!p)
        return false;
    p->ReadLocked(fn);
    p->Release();
    return true;
}

BOOL DDrawPaintPrimary(HDC hdc, int x, int y, const RECT& screen)
{
    MemSurface* p = hdc ? TakePrimary() : nullptr;
    if (!p)
        return FALSE;
    p->PaintLocked(hdc, x, y, screen);
    p->Release();
    return TRUE;
}

BOOL DDrawShowPrimaryIn(HWND hWnd, const POINT* pOrigin)
{
    if (!pOrigin)
        return AfxSetDirectPaint(hWnd, nullptr);
    const POINT origin = *pOrigin;
    return AfxSetDirectPaint(hWnd,
                             [origin](QPainter& painter, const QRegion& client)
                             {
                                 MemSurface* p = TakePrimary();
                                 if (!p)
                                     return QRegion();
                                 const QRegion shown = p->PaintDirect(painter, client, origin);
                                 p->Release();
                                 return shown;
                             });
}

HRESULT DDrawBltClipped(IDirectDrawSurface* pDest, RECT* pDestRect, IDirectDrawSurface* pSrc,
                        RECT* pSrcRect, const RECT& rcClip, DWORD dwFlags)
{
    if (!pDest)
        return DDERR_INVALIDPARAMS;
    return static_cast<MemSurface*>(pDest)->BltClipped(
        pDestRect, pSrc, pSrcRect, dwFlags & ~DWORD(DDBLT_COLORFILL), nullptr, &rcClip);
}
