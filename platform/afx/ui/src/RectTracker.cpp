/*
 * Draws a selection rectangle with its resize handles, finds which part a point touches, and lets
 * the mouse move or resize it. m_rect is the shared state and may have negative width or height
 * after an inverted drag, so drawing and hit testing work on normalised copies. Handle numbers
 * serve as mask bits and as indexes into the flip and cursor tables, so their order must not
 * change. Track and TrackRubberBand both end in TrackHandle, which runs a nested event loop until
 * the drag is finished or cancelled.
 */
#include "afx/RectTracker.h"

#include "afx/AfxQt.h"
#include "WindowInternal.h"

#include <QEventLoop>

#include <algorithm>

CRectTracker::CRectTracker() : m_sizeMin(16, 16) {}

CRectTracker::CRectTracker(LPCRECT lpSrcRect, UINT nStyle)
    : m_rect(lpSrcRect), m_sizeMin(16, 16), m_nStyle(nStyle)
{
}

UINT CRectTracker::GetHandleMask() const
{
    // Middle handles only where the rectangle is big enough to show them apart.
    UINT mask = 0x0F;
    CRect r = m_rect;
    r.NormalizeRect();
    // Bits 4 and 6 are the top and bottom handles, which need width; bits 5 and 7 below are right
    // and left, which need height. With a handle size of 6, a width of 18 shows corners only and
    // 19 adds the middles.
    if (r.Width() > 3 * m_nHandleSize || (m_nStyle & resizeOutside))
        mask |= 0x50;
    if (r.Height() > 3 * m_nHandleSize || (m_nStyle & resizeOutside))
        mask |= 0xA0;
    return mask;
}

int CRectTracker::GetHandleSize() const
{
    // Handles inside a small rectangle shrink, so that its four corners stay apart.
    if (m_nStyle & resizeOutside)
        return m_nHandleSize;
    // m_rect may be flipped, hence the absolute values. A 10 by 40 rectangle with handle size 6
    // gets min(6, 5) = 5.
    const int shortest = std::min(std::abs(m_rect.Width()), std::abs(m_rect.Height()));
    return std::min(m_nHandleSize, shortest / 2);
}

void CRectTracker::GetHandleRect(int nHandle, CRect* pHandleRect) const
{
    CRect r = m_rect;
    r.NormalizeRect();
    const int s = GetHandleSize();
    if (m_nStyle & (solidLine | dottedLine))
        r.InflateRect(1, 1); // the border line is part of what the handles sit on
    // One pixel less than the handle, so outside handles still overlap the edge by a pixel: with s
    // = 6, no border line and a left edge at 100, the handle covers 95 to 100.
    if (m_nStyle & resizeOutside)
        r.InflateRect(s - 1, s - 1);
    const int cx = r.left + (r.Width() - s) / 2;
    const int cy = r.top + (r.Height() - s) / 2;
    int x = r.left, y = r.top;
    switch (nHandle)
    {
        case hitTopLeft:
            break;
        case hitTopRight:
            x = r.right - s;
            break;
        case hitBottomRight:
            x = r.right - s;
            y = r.bottom - s;
            break;
        case hitBottomLeft:
            y = r.bottom - s;
            break;
        case hitTop:
            x = cx;
            break;
        case hitRight:
            x = r.right - s;
            y = cy;
            break;
        case hitBottom:
            x = cx;
            y = r.bottom - s;
            break;
        case hitLeft:
            y = cy;
            break;
        default:
            break;
    }
    pHandleRect->SetRect(x, y, x + s, y + s);
}

// The full area the tracker paints, including outside handles and border. It has to grow in step
// with GetHandleRect, because HitTest and ShowMove rely on it: handle size 6 with a solid line
// adds 5 + 1 = 6 on each side.
void CRectTracker::GetTrueRect(LPRECT lpTrueRect) const
{
    CRect r = m_rect;
    r.NormalizeRect();
    int outside = m_nStyle & (resizeOutside | hatchedBorder) ? m_nHandleSize - 1 : 0;
    if (m_nStyle & (solidLine | dottedLine))
        ++outside; // the border line
    r.InflateRect(outside, outside);
    *lpTrueRect = r;
}

void CRectTracker::Draw(CDC* pDC) const
{
    CRect r = m_rect;
    r.NormalizeRect();
    const int saved = pDC->SaveDC();
    if (m_nStyle & (solidLine | dottedLine))
    {
        CPen pen(m_nStyle & dottedLine ? PS_DOT : PS_SOLID, 1, RGB(0, 0, 0));
        pDC->SelectObject(&pen);
        pDC->SelectStockObject(NULL_BRUSH);
        pDC->SetBkMode(TRANSPARENT);
        pDC->Rectangle(r.left, r.top, r.right, r.bottom);
        // Takes the local pen out of the device context before its destructor deletes it.
        pDC->SelectStockObject(BLACK_PEN);
    }
    if (m_nStyle & (hatchInside | hatchedBorder))
    {
        CBrush hatch(HS_BDIAGONAL, RGB(0, 0, 0));
        pDC->SetBkMode(TRANSPARENT);
        // If both hatch styles are set, the inside one wins and the border is not hatched.
        if (m_nStyle & hatchInside)
        {
            CRect inner = r;
            inner.DeflateRect(1, 1);
            pDC->FillRect(&inner, &hatch);
        }
        else
        {
            CRect outer;
            GetTrueRect(&outer);
            CRgn a, b;
            a.CreateRectRgnIndirect(&outer);
            b.CreateRectRgnIndirect(&r);
            // Leaves only the ring between the true rectangle and m_rect, so the content inside is
            // not painted over.
            a.CombineRgn(&a, &b, RGN_DIFF);
            pDC->FillRgn(&a, &hatch);
        }
    }
    if (m_nStyle & (resizeInside | resizeOutside))
    {
        const UINT mask = GetHandleMask();
        for (int i = 0; i < 8; ++i)
            if (mask & (1u << i))
            {
                CRect h;
                GetHandleRect(i, &h);
                pDC->FillSolidRect(&h, RGB(0, 0, 0));
            }
    }
    pDC->RestoreDC(saved);
}

// Handles are tried before the body, since they lie within the true rectangle and would otherwise
// count as hitMiddle. Where handles overlap the lower number wins, so corners go before middles.
int CRectTracker::HitTest(CPoint point) const
{
    if (m_nStyle & (resizeInside | resizeOutside))
    {
        const UINT mask = GetHandleMask();
        for (int i = 0; i < 8; ++i)
        {
            CRect h;
            GetHandleRect(i, &h);
            if ((mask & (1u << i)) && h.PtInRect(point))
                return NormalizeHit(i);
        }
    }
    CRect r;
    GetTrueRect(&r);
    return r.PtInRect(point) ? hitMiddle : hitNothing;
}

// Translates the handle seen on screen into the edge of m_rect that it moves. With a negative
// width, the handle at the screen's top left (0) becomes 1, top right, because m_rect.right is
// then the left edge on screen. With both negative, 0 becomes 1 and then 2.
int CRectTracker::NormalizeHit(int nHandle) const
{
    // A flipped rectangle swaps its handles.
    if (nHandle == hitMiddle || nHandle == hitNothing)
        return nHandle;
    static const int flipX[8] = {1, 0, 3, 2, 4, 7, 6, 5};
    static const int flipY[8] = {3, 2, 1, 0, 6, 5, 4, 7};
    if (m_rect.Width() < 0)
        nHandle = flipX[nHandle];
    if (m_rect.Height() < 0)
        nHandle = flipY[nHandle];
    return nHandle;
}

BOOL CRectTracker::SetCursor(CWnd* pWnd, UINT nHitTest) const
{
    if (nHitTest != HTCLIENT || !pWnd)
        return FALSE;
    CPoint p;
    ::GetCursorPos(&p);
    pWnd->ScreenToClient(&p);
    const int hit = HitTest(p);
    if (hit < 0)
        return FALSE;
    // Indexed by the hit code: 0 to 7 are the handles, 8 is hitMiddle.
    static LPCSTR const cursors[9] = {IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZENWSE,
                                      IDC_SIZENESW, IDC_SIZENS,   IDC_SIZEWE,
                                      IDC_SIZENS,   IDC_SIZEWE,   IDC_SIZEALL};
    ::SetCursor(::LoadCursor(nullptr, cursors[hit]));
    return TRUE;
}

// Override point for constraining a drag; it runs before the new rectangle is stored.
void CRectTracker::AdjustRect(int, LPRECT) {}

// Called with the previous rectangle when m_rect already holds the new one.
void CRectTracker::OnChangedRect(const CRect&) {}

BOOL CRectTracker::Track(CWnd* pWnd, CPoint point, BOOL bAllowInvert, CWnd* pWndClipTo)
{
    const int hit = HitTest(point);
    if (hit < 0)
        return FALSE;
    return TrackHandle(hit, pWnd, point, pWndClipTo, bAllowInvert);
}

// Starts from an empty rectangle at the point and drags its bottom right corner, so m_rect's
// former value is lost.
BOOL CRectTracker::TrackRubberBand(CWnd* pWnd, CPoint point, BOOL bAllowInvert)
{
    m_rect.SetRect(point.x, point.y, point.x, point.y);
    return TrackHandle(hitBottomRight, pWnd, point, nullptr, bAllowInvert);
}

// Blocks in its own event loop while the mouse filter updates m_rect. Returns TRUE only if the
// drag was not cancelled and left a different rectangle.
BOOL CRectTracker::TrackHandle(int nHandle, CWnd* pWnd, CPoint point, CWnd* pWndClipTo,
                               BOOL bAllowInvert)
{
    if (!pWnd || !pWnd->m_hWnd)
        return FALSE;
    // Each move is worked out from this copy and the total offset, so stopping at the minimum size
    // on one move does not distort the next.
    const CRect original = m_rect;
    const CPoint start = point;
    bool cancelled = false;
    QEventLoop loop;
    pWnd->SetCapture();
    afxwin::SetMouseFilter(
        pWnd->m_hWnd,
        [&](UINT msg, POINT at, WPARAM key)
        {
            if (msg == WM_KEYDOWN)
            {
                if (key == VK_ESCAPE)
                {
                    cancelled = true;
                    loop.exit();
                }
                return;
            }
            if (msg == WM_RBUTTONDOWN)
            {
                cancelled = true;
                loop.exit();
                return;
            }
            // Moves and the button's release both come through here, so the release position is
            // applied before the loop ends.
            const int dx = at.x - start.x, dy = at.y - start.y;
            CRect r = original;
            if (nHandle == hitMiddle)
                r.OffsetRect(dx, dy);
            else
            {
                if (nHandle == hitTopLeft || nHandle == hitBottomLeft || nHandle == hitLeft)
                    r.left += dx;
                if (nHandle == hitTopRight || nHandle == hitBottomRight || nHandle == hitRight)
                    r.right += dx;
                if (nHandle == hitTopLeft || nHandle == hitTopRight || nHandle == hitTop)
                    r.top += dy;
                if (nHandle == hitBottomLeft || nHandle == hitBottomRight || nHandle == hitBottom)
                    r.bottom += dy;
                // Keep the minimum size; without inversion the moving edge stops at it.
                if (!bAllowInvert || std::abs(r.Width()) < m_sizeMin.cx)
                {
                    // For edges 100 and 150 and a minimum of 16, moving left by 45 gives 145,
                    // which is held at 134. With inversion allowed, moving it by 80 gives 180: the
                    // width is -30, large enough to stay flipped.
                    if (nHandle == hitTopLeft || nHandle == hitBottomLeft || nHandle == hitLeft)
                        r.left = std::min(r.left, r.right - int(m_sizeMin.cx));
                    else if (nHandle != hitTop && nHandle != hitBottom)
                        r.right = std::max(r.right, r.left + int(m_sizeMin.cx));
                }
                if (!bAllowInvert || std::abs(r.Height()) < m_sizeMin.cy)
                {
                    if (nHandle == hitTopLeft || nHandle == hitTopRight || nHandle == hitTop)
                        r.top = std::min(r.top, r.bottom - int(m_sizeMin.cy));
                    else if (nHandle != hitLeft && nHandle != hitRight)
                        r.bottom = std::max(r.bottom, r.top + int(m_sizeMin.cy));
                }
            }
            if (pWndClipTo)
            {
                // The clip window's client area is converted to pWnd's coordinates, in which r is
                // measured.
                CRect clip;
                pWndClipTo->GetClientRect(&clip);
                pWndClipTo->MapWindowPoints(pWnd, &clip);
                r.IntersectRect(&r, &clip);
            }
            // Runs after the size and clip limits, so an override has the last word.
            AdjustRect(nHandle, &r);
            const CRect old = m_rect;
            m_rect = r;
            if (old != m_rect)
            {
                OnChangedRect(old);
                ShowMove(pWnd, old);
            }
            if (msg == WM_LBUTTONUP)
                loop.exit();
        });
    loop.exec();
    // The filter refers to local variables of this call and must be gone before it returns.
    afxwin::SetMouseFilter(nullptr, nullptr);
    ::ReleaseCapture();
    if (cancelled)
    {
        // The dragged rectangle is passed on so that the place it occupied is repainted too.
        const CRect dragged = m_rect;
        m_rect = original;
        ShowMove(pWnd, dragged);
        return FALSE;
    }
    return m_rect != original;
}

void CRectTracker::ShowMove(CWnd* pWnd, const CRect& rectOld)
{
    // The window draws its trackers where their rectangles stand: the places the band left and
    // reached are painted again at once, so the band follows the pointer move by move.
    if (!pWnd || !pWnd->m_hWnd)
        return;
    CRect before, after;
    GetTrueRect(&after);
    // GetTrueRect reads m_rect, so the old rectangle is put there briefly. The current one must be
    // back before UpdateWindow, which paints at once.
    const CRect now = m_rect;
    m_rect = rectOld;
    GetTrueRect(&before);
    m_rect = now;
    CRect changed;
    changed.UnionRect(&before, &after);
    changed.InflateRect(1, 1); // the border's outer line
    pWnd->InvalidateRect(&changed, FALSE);
    pWnd->UpdateWindow();
}
