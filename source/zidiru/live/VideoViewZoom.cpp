// The video view's geometry of the enlarged tile: the view rectangle (full screen and back), the
// steps of an enlarged live picture's size and the zoom rectangle of an enlarged played picture.
#include "live/VideoViewDlg.h"

#include "afx/SingleLock.h"
#include "live/DDrawRenderer.h"
#include "session/SessionConsole.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// Pictures wider than this are full-width: the vertical zoom steps halve.
constexpr int kNarrowPicture = 320;
// Wider than this and no taller than kFieldHeight: a field picture, shown at double height.
constexpr int kFieldWidth = 384;
constexpr int kFieldHeight = 288;
// A right click grows the enlarged live picture by this much on each side.
constexpr int kGrowX = 40;
constexpr int kGrowY = 30;
constexpr int kGrowSteps = 6;
constexpr int kTitleFontGrid = 10;
constexpr int kTitleFontWhole = 18;
// A drag shorter than this in both directions moves nothing.
constexpr int kDragMinX = 5;
constexpr int kDragMinY = 4;

struct ZoomStep
{
    int h, v;
};

// The steps by the zoom rectangle's width; {0, 0}: no step at this width.
ZoomStep StepsFor(int width, int f, bool zoomIn)
{
    // Zooming in stops one band higher than zooming out stops.
    const int shift = zoomIn ? 1 : 0;
    if (width >= 320 + shift)
        return {32, 24 / f};
    if (width >= 160 + shift)
        return {16, 12 / f};
    if (width >= 80 + shift)
        return {8, 6 / f};
    if (width >= (zoomIn ? 57 : 48))
        return {f == 2 ? 8 : 4, 3};
    return {0, 0};
}

// Moves the rectangle back inside the picture without changing its size.
void ShiftInside(RECT* z, SIZE picture)
{
    if (z->left < 0)
    {
        z->right -= z->left;
        z->left = 0;
    }
    if (z->right > picture.cx)
    {
        z->left -= z->right - picture.cx;
        z->right = picture.cx;
    }
    if (z->top < 0)
    {
        z->bottom -= z->top;
        z->top = 0;
    }
    if (z->bottom > picture.cy)
    {
        z->top -= z->bottom - picture.cy;
        z->bottom = picture.cy;
    }
}
} // namespace

BOOL CVideoViewDlg::StepZoomRect(const RECT& rcView, SIZE picture, RECT* pZoom, POINT pt,
                                 POINT lastDrag, int nStepId)
{
    if (!pZoom)
        return FALSE;
    const int VW = rcView.right - rcView.left, VH = rcView.bottom - rcView.top;
    if (VW <= 0 || VH <= 0)
        return FALSE;
    RECT& z = *pZoom;
    const int ZW = z.right - z.left, ZH = z.bottom - z.top;
    const int f = picture.cx > kNarrowPicture ? 2 : 1;
    switch (nStepId)
    {
        case ZOOM_IN:
        {
            const ZoomStep s = StepsFor(ZW, f, true);
            if (s.h == 0)
                return FALSE;
            const int dx = VW / 2 - pt.x, dy = VH / 2 - pt.y;
            const int sx = std::min(std::abs(dx * ZW / VW), s.h);
            const int sy = std::min(std::abs(dy * ZH / VH), s.v);
            z.left += dx <= 0 ? s.h + sx : s.h - sx;
            z.right -= dx <= 0 ? s.h - sx : s.h + sx;
            z.top += dy <= 0 ? s.v + sy : s.v - sy;
            z.bottom -= dy <= 0 ? s.v - sy : s.v + sy;
            return TRUE;
        }
        case ZOOM_OUT:
        {
            if (ZW >= picture.cx || ZH >= picture.cy)
                return FALSE;
            const ZoomStep s = StepsFor(ZW, f, false);
            if (s.h == 0)
                return FALSE;
            z.left -= s.h;
            z.right += s.h;
            z.top -= s.v;
            z.bottom += s.v;
            ShiftInside(&z, picture);
            return TRUE;
        }
        case ZOOM_DRAG:
        {
            const int ddx = lastDrag.x - pt.x, ddy = lastDrag.y - pt.y;
            if (std::abs(ddx) < kDragMinX && std::abs(ddy) < kDragMinY)
                return FALSE;
            const int mx = ddx * ZW / VW, my = ddy * ZH / VH;
            z.left += mx;
            z.right += mx;
            z.top += my;
            z.bottom += my;
            ShiftInside(&z, picture);
            return TRUE;
        }
        default:
            return FALSE;
    }
}

RECT CVideoViewDlg::EnlargedViewRect(int nViewMode, BOOL bFullScreen, const RECT& rcLive,
                                     const RECT& rcPlayback, const RECT& rcNow, SIZE picture)
{
    if (bFullScreen)
        return rcNow;
    if (nViewMode != 2)
        return rcLive;
    const int w = picture.cx, h = picture.cy;
    const int f = (w > kFieldWidth && h <= kFieldHeight) ? 2 : 1;
    const int W = rcPlayback.right - rcPlayback.left, H = rcPlayback.bottom - rcPlayback.top;
    const int left = rcPlayback.left + W / 2 - w / 2;
    const int top = rcPlayback.top + H / 2 - (h / 2) * f;
    return RECT{left, top, left + w, top + h * f};
}

void CVideoViewDlg::StepEnlargedLiveRect(const RECT& rcLiveArea, SIZE picture, RECT* pView,
                                         int* pnTitleFont)
{
    const int x = rcLiveArea.left, y = rcLiveArea.top;
    const int W = rcLiveArea.right - rcLiveArea.left, H = rcLiveArea.bottom - rcLiveArea.top;
    const int w = picture.cx, h = picture.cy;
    const int cx = x + W / 2 - w / 2, cy = y + H / 2 - h / 2;
    RECT& v = *pView;
    if (v.right - v.left < W)
    {
        v.left -= kGrowX;
        v.right += kGrowX;
        v.top -= kGrowY;
        v.bottom += kGrowY;
        for (int k = 1; k <= kGrowSteps; ++k)
            if (v.top == cy - kGrowY * k)
            {
                *pnTitleFont = kTitleFontGrid + k;
                break;
            }
        if (v.right - v.left >= W)
        {
            *pnTitleFont = kTitleFontWhole;
            v = rcLiveArea;
        }
        return;
    }
    const int f = (w > kFieldWidth && h <= kFieldHeight) ? 2 : 1;
    const int top = y + H / 2 - (h / 2) * f;
    v = RECT{cx, top, cx + w, top + h * f};
    *pnTitleFont = kTitleFontGrid;
}

BOOL CVideoViewDlg::SetViewRect(const RECT* pRect)
{
    if (!pRect)
        return FALSE;
    {
        CSingleLock lock(&m_csTiles, TRUE);
        m_rcView = *pRect;
        if (g_bSearchLayout)
            m_rcPlaybackArea = *pRect;
        else
            m_rcLiveArea = *pRect;
        ComputeTileRects();
        RECT source{};
        DDrawGetSourceRect(&source);
        if (source.left == 0 && source.top == 0)
            DDrawPresent(m_rcView.left, m_rcView.top, m_rcView.right, m_rcView.bottom, m_area.cx,
                         m_area.cy);
        else
            DDrawPresentRect(m_rcView.left, m_rcView.top, m_rcView.right, m_rcView.bottom,
                             m_area.cx, m_area.cy, m_rcZoom.left, m_rcZoom.top, m_rcZoom.right,
                             m_rcZoom.bottom);
        m_bPresented = true;
    }
    if (!g_bSearchLayout)
    {
        // The console's live video area follows the view (its skin repaints around it).
        if (m_pOwner)
            m_pOwner->SetLiveVideoArea(*pRect);
        PlaceEMapWindows();
    }
    if (m_hWnd)
    {
        MoveWindow(pRect);
        Invalidate(TRUE);
    }
    return TRUE;
}
