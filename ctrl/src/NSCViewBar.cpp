/*
 * Paints a bar that a view uses as its cursor, in a colour given at creation and, in view mode 3,
 * with edge lines in two shades worked out from it. Presses are handled by default or, while the
 * bar is disabled, handed to the view in the view's own coordinates.
 */
#include "ctrl/NSCViewBar.h"

#include "ctrl/NSCView.h"

BEGIN_MESSAGE_MAP(NSCViewBar, CGenericWnd)
ON_WM_LBUTTONDOWN()
ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL NSCViewBar::Create(COLORREF colour, NSCView* pView)
{
    m_pView = pView;
    // dark halves a channel, rounding up (201 gives 101); light goes two thirds of the way to 255
    // (100 gives 203), so neither leaves 0 to 255.
    auto dark = [](int c) { return c - c / 2; };
    auto light = [](int c) { return c + (510 - 2 * c) / 3; };
    const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    m_clrDark = RGB(dark(r), dark(g), dark(b));
    m_clrLight = RGB(light(r), light(g), light(b));
    return CGenericWnd::Create("NSCViewBar", "NSCVIEWBAR", WS_CHILD | WS_VISIBLE, 0, colour,
                               nullptr, pView);
}

void NSCViewBar::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    dc.FillRect(&rc, CBrush::FromHandle(GetBackgroundBrush()));
    if (!m_pView || m_pView->GetViewMode() != 3)
        return;
    CPen light(PS_SOLID, 1, m_clrLight), dark(PS_SOLID, 1, m_clrDark);
    CPen* pOld = dc.SelectObject(&light);
    for (int x : {1, 2})
    {
        dc.MoveTo(x, rc.top);
        dc.LineTo(x, rc.bottom - 1);
    }
    dc.SelectObject(&dark);
    dc.MoveTo(rc.Width() - 1, rc.top);
    dc.LineTo(rc.Width() - 1, rc.bottom - 1);
    // The old pen must be back before the two local pens are destroyed, as GDI does not delete a
    // selected pen.
    dc.SelectObject(pOld);
}

void NSCViewBar::OnLButtonDown(UINT nFlags, CPoint point)
{
    // While the view is unlocked the cursor takes no input of its own: the press is the view's.
    if (!IsWindowEnabled() && m_pView)
    {
        CRect rc;
        GetWindowRect(&rc);
        m_pView->ScreenToClient(&rc);
        m_pView->OnBarPressed(CPoint(rc.left + point.x, rc.top + point.y));
        return;
    }
    Default();
}
