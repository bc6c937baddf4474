/*
 * Draws a progress bar whose text changes colour where the filled part ends. The setters store the
 * range, position or text; the range and position calls also invalidate an existing window, so the
 * drawing itself happens later in OnPaint. FilledWidth turns the position into pixels, and OnPaint
 * splits the client area there. Values set before Create are kept and appear with the first paint.
 */
#include "sites/TextProgressCtrl.h"

namespace
{
const char kClassName[] = "NorvaleTextProgress";

bool RegisterOnce()
{
    // The static runs the registration once, on the first Create; its result is kept, so a failure
    // is not tried again.
    static const bool registered = []
    {
        WNDCLASSEX wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = &CWnd::AfxWndProc;
        wc.lpszClassName = kClassName;
        return ::RegisterClassEx(&wc) != 0;
    }();
    return registered;
}
} // namespace

BEGIN_MESSAGE_MAP(CTextProgressCtrl, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CTextProgressCtrl::Create(DWORD dwExStyle, LPCTSTR lpszText, DWORD dwStyle, const RECT& rect,
                               CWnd* pParent, UINT nID)
{
    RegisterOnce();
    return CreateEx(dwExStyle, kClassName, lpszText, dwStyle, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top,
                    pParent ? pParent->GetSafeHwnd() : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)));
}

void CTextProgressCtrl::SetRange(int nMinimum, int nMaximum)
{
    m_nMin = nMinimum;
    m_nMax = nMaximum;
    if (m_hWnd)
        Invalidate(TRUE);
}

int CTextProgressCtrl::SetPos(int nPosition)
{
    const int old = m_nPos;
    m_nPos = nPosition;
    // OnPaint fills just the done part and leaves the rest to the erased background. Going back to
    // 0 therefore needs the erase to remove the old bar, while a forward step paints over what is
    // there without flicker.
    if (m_hWnd)
        Invalidate(nPosition == 0);
    return old;
}

void CTextProgressCtrl::StepIt()
{
    // With the range 0..10, ten steps from 0 reach 10 and the eleventh returns to 0.
    if (++m_nPos > m_nMax)
        m_nPos = m_nMin;
    if (m_hWnd)
        Invalidate(FALSE);
}

int CTextProgressCtrl::FilledWidth(int nClientWidth) const
{
    // An empty range has nothing to fill (and nothing to divide by).
    if (m_nMax == m_nMin)
        return 0;
    // The difference is taken as unsigned: in the range 0..10, position -1 becomes 4294967295 and
    // the width is capped at full. Position 5 over 200 pixels gives 100.
    const double done = double(static_cast<uint32_t>(m_nPos - m_nMin));
    const double fraction = done / (double(m_nMax) - double(m_nMin));
    const double width = nClientWidth * fraction;
    return width <= 0 ? 0 : width >= nClientWidth ? nClientWidth : int(width);
}

BOOL CTextProgressCtrl::OnEraseBkgnd(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    pDC->FillSolidRect(&rc, ::GetSysColor(COLOR_WINDOW));
    return TRUE;
}

void CTextProgressCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const int filled = FilledWidth(client.Width());
    CRect done(client.left, client.top, client.left + filled, client.bottom);
    CRect rest(client.left + filled, client.top, client.right, client.bottom);
    if (filled > 0)
        dc.FillSolidRect(&done, ::GetSysColor(COLOR_HIGHLIGHT));
    dc.SetBkMode(TRANSPARENT);
    if (CFont* font = GetParent() ? GetParent()->GetFont() : nullptr)
        dc.SelectObject(font);
    const struct
    {
        const CRect& clip;
        int colour;
    } parts[] = {{done, COLOR_HIGHLIGHTTEXT}, {rest, COLOR_BTNTEXT}};
    for (auto& part : parts)
    {
        if (part.clip.IsRectEmpty())
            continue;
        // Clipping can only be narrowed, and the two parts do not overlap: without the restore
        // below, the second pass would draw nothing.
        const int saved = dc.SaveDC();
        dc.IntersectClipRect(&part.clip);
        dc.SetTextColor(::GetSysColor(part.colour));
        // Both passes lay the text out in the whole client area, so a letter cut by the edge of
        // the bar lines up in its two colours.
        CRect text = client;
        dc.DrawText(m_strText, &text, DT_CENTER | DT_BOTTOM);
        dc.RestoreDC(saved);
    }
}
