// CRectTracker: a rectangle the user moves and resizes with the mouse, drawn with a border,
// resize handles and an optional hatch.
#pragma once

#include "afx/Wnd.h"

class CRectTracker
{
public:
    enum StyleFlags
    {
        solidLine = 1,
        dottedLine = 2,
        hatchedBorder = 4,
        resizeInside = 8,
        resizeOutside = 16,
        hatchInside = 32,
    };
    enum TrackerHit
    {
        hitNothing = -1,
        hitTopLeft = 0,
        hitTopRight = 1,
        hitBottomRight = 2,
        hitBottomLeft = 3,
        hitTop = 4,
        hitRight = 5,
        hitBottom = 6,
        hitLeft = 7,
        hitMiddle = 8
    };

    CRectTracker();
    CRectTracker(LPCRECT lpSrcRect, UINT nStyle);
    virtual ~CRectTracker() = default;

    CRect m_rect;
    CSize m_sizeMin;
    UINT m_nStyle = 0;
    int m_nHandleSize = 8;

    void Draw(CDC* pDC) const;
    void GetTrueRect(LPRECT lpTrueRect) const;
    BOOL SetCursor(CWnd* pWnd, UINT nHitTest) const;
    // Follows the mouse (captured by pWnd) from point until the button is released: TRUE when
    // the rectangle changed, FALSE when it did not or the user pressed Escape. The rectangle
    // moves with every pointer move and pWnd repaints where it was and where it is (the window
    // draws its trackers in its own painting). User-interface thread.
    BOOL Track(CWnd* pWnd, CPoint point, BOOL bAllowInvert = FALSE, CWnd* pWndClipTo = nullptr);
    BOOL TrackRubberBand(CWnd* pWnd, CPoint point, BOOL bAllowInvert = TRUE);
    int HitTest(CPoint point) const;
    int NormalizeHit(int nHandle) const;

    virtual void AdjustRect(int nHandle, LPRECT lpRect);
    virtual void OnChangedRect(const CRect& rectOld);

protected:
    UINT GetHandleMask() const;
    int GetHandleSize() const;
    void GetHandleRect(int nHandle, CRect* pHandleRect) const;
    BOOL TrackHandle(int nHandle, CWnd* pWnd, CPoint point, CWnd* pWndClipTo, BOOL bAllowInvert);
    // Paints the window again where the rectangle was and where it is now, at once.
    void ShowMove(CWnd* pWnd, const CRect& rectOld);
};
