/*
 * A topmost popup, centred on the screen, shows one line of text above a progress bar. Initialize
 * sets the layout, colours and font and creates the window; the setters only store a value and
 * invalidate, and OnPaint draws everything from the stored fields. A close request is ignored, and
 * the window ends through the ID_GPROGRESS_DESTROY command.
 */
#include "ctrl/GProgressWnd.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(CGProgressWnd, CGenericWnd)
ON_WM_PAINT()
ON_WM_CLOSE()
ON_WM_CREATE()
ON_COMMAND(ID_GPROGRESS_DESTROY, OnDestroyCommand)
END_MESSAGE_MAP()

namespace
{

// Each channel x of c mapped by f.
template <typename F> COLORREF Shade(COLORREF c, F f)
{
    return RGB(f(GetRValue(c)), f(GetGValue(c)), f(GetBValue(c)));
}

} // namespace

CGProgressWnd::CGProgressWnd() = default;

CGProgressWnd::~CGProgressWnd() = default;

BOOL CGProgressWnd::Initialize(const RECT& rect, int nTextTopMargin, int nTextWidth,
                               int nTextHeight, int nBarWidth, int nBarHeight,
                               COLORREF clrBackground, COLORREF clrText, COLORREF clrBar)
{
    // The old window and font are released first, so Initialize can be called again on the same
    // object.
    Destroy();
    m_font.DeleteObject();
    m_nTextTopMargin = nTextTopMargin;
    m_nTextWidth = nTextWidth;
    m_nTextHeight = nTextHeight;
    m_nBarWidth = nBarWidth;
    m_nBarHeight = nBarHeight;
    m_clrBackground = clrBackground;
    m_clrText = clrText;
    m_clrBar = clrBar;

    // Integer shades that stay within 0 to 255. For a channel of 90, one third of the way to white
    // gives 145 and one third off gives 60; for the bar, two thirds of the way to white gives 200
    // and half gives 45.
    m_clrLight = Shade(clrBackground, [](int x) { return x + (255 - x) / 3; });
    m_clrDark = Shade(clrBackground, [](int x) { return x - x / 3; });
    m_clrTextShadow = Shade(clrText, [](int x) { return x - x / 2; });
    m_clrBarLight = Shade(clrBar, [](int x) { return x + (510 - 2 * x) / 3; });
    m_clrBarDark = Shade(clrBar, [](int x) { return x - x / 2; });

    m_font.CreateFont(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS,
                      "MS Sans Serif");
    m_nMin = 0;
    m_nMax = 99;
    m_nPos = 20;
    RECT rc = rect;
    return CGenericWnd::Create("GProgress", "GPROGRESS", WS_POPUP | WS_VISIBLE | WS_BORDER, 0,
                               clrBackground, &rc, nullptr);
}

void CGProgressWnd::SetRange(int nMax)
{
    m_nMax = nMax;
    // Lowering the maximum pulls the position down with it, but raising it again does not restore
    // the old position.
    if (nMax < m_nPos)
        m_nPos = nMax;
    Invalidate(FALSE);
}

void CGProgressWnd::SetPos(int nPos)
{
    if (nPos == m_nPos)
        return;
    // Written as comparisons because std::clamp needs the minimum not to exceed the maximum, and
    // SetRange accepts a maximum below 0.
    m_nPos = nPos < m_nMin ? m_nMin : nPos > m_nMax ? m_nMax : nPos;
    Invalidate(FALSE);
}

void CGProgressWnd::SetText(const CString& strText)
{
    m_strText = strText;
    Invalidate(FALSE);
}

int CGProgressWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CGenericWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    CRect rc;
    GetClientRect(&rc);
    // This replaces the position passed to Initialize, so only the size of its rectangle matters.
    // A client width of 388 on a 1920 pixel screen gives x = 766.
    const int x = (::GetSystemMetrics(SM_CXSCREEN) - rc.Width()) / 2;
    const int y = (::GetSystemMetrics(SM_CYSCREEN) - rc.Height()) / 2;
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE);
    return 0;
}

void CGProgressWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);

    CRect text;
    // Text and bar are each centred across the client area. With width 388 and m_nTextWidth 350
    // the text runs from 19 to 369. With a top margin of 2 and a height of 20 it spans 4 to 24,
    // and the bar starts at 25.
    text.left = (client.Width() - m_nTextWidth) / 2;
    text.right = text.left + m_nTextWidth;
    text.top = m_nTextTopMargin + 2;
    text.bottom = text.top + m_nTextHeight;
    CRect bar;
    bar.left = (client.Width() - m_nBarWidth) / 2;
    bar.right = bar.left + m_nBarWidth;
    bar.top = text.bottom + 1;
    bar.bottom = bar.top + m_nBarHeight;

    // Changes repaint without erasing: the old text and bar go first, or a shorter text or bar
    // would leave the longer one showing.
    dc.FillSolidRect(text.left, text.top, text.Width() + 1, text.Height() + 1, m_clrBackground);
    // The bar's dark bottom line is drawn on row bar.bottom: that row is cleared too.
    dc.FillSolidRect(bar.left, bar.top, bar.Width(), bar.Height() + 1, m_clrBackground);

    // Light top and left edges with dark right and bottom edges make the window look raised. Each
    // LineTo continues from the previous end point, so the order of the calls matters.
    CPen light(PS_SOLID, 1, m_clrLight);
    CPen dark(PS_SOLID, 1, m_clrDark);
    CPen* oldPen = dc.SelectObject(&light);
    dc.MoveTo(0, client.bottom - 1);
    dc.LineTo(0, 0);
    dc.LineTo(client.right - 1, 0);
    dc.SelectObject(&dark);
    dc.LineTo(client.right - 1, client.bottom - 1);
    dc.LineTo(0, client.bottom - 1);

    // The colours are swapped around the bar, which makes its frame look sunken.
    dc.SelectObject(&light);
    dc.MoveTo(bar.left - 1, bar.bottom + 1);
    dc.LineTo(bar.right + 1, bar.bottom + 1);
    dc.LineTo(bar.right + 1, bar.top - 1);
    dc.SelectObject(&dark);
    dc.LineTo(bar.left - 1, bar.top - 1);
    dc.LineTo(bar.left - 1, bar.bottom + 1);

    CFont* oldFont = dc.SelectObject(&m_font);
    dc.SetBkColor(m_clrBackground);
    dc.SetBkMode(OPAQUE);
    // The shadow is drawn first, one pixel down and right. The text follows in transparent mode,
    // since an opaque background would wipe out the shadow.
    dc.SetTextColor(m_clrTextShadow);
    CRect shadow = text;
    shadow.OffsetRect(1, 1);
    dc.DrawText(m_strText, &shadow, DT_VCENTER);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(m_clrText);
    dc.DrawText(m_strText, &text, DT_VCENTER);
    dc.SelectObject(oldFont);

    // An empty range (maximum 0 or below) has no fraction to show: the bar stays empty. The
    // product is taken in 64 bits so a large range cannot overflow.
    const long long range = static_cast<long long>(m_nMax) - m_nMin;
    long long filled = 0;
    // With position 50, range 99 and a bar width of 350, 17500 / 99 gives 176 filled pixels.
    if (range > 0)
        filled = std::clamp(static_cast<long long>(m_nPos) * m_nBarWidth / range, 0LL,
                            static_cast<long long>(m_nBarWidth));
    CRect done = bar;
    done.right = bar.left + static_cast<int>(filled);
    dc.FillSolidRect(&done, m_clrBar);

    CPen barLight(PS_SOLID, 1, m_clrBarLight);
    CPen barDark(PS_SOLID, 1, m_clrBarDark);
    // The shading lines stop at done.right, so they cover the filled part only; at zero fill they
    // have no length and draw nothing.
    dc.SelectObject(&barLight);
    dc.MoveTo(bar.left, bar.top + 2);
    dc.LineTo(done.right, bar.top + 2);
    dc.MoveTo(bar.left, bar.top + 3);
    dc.LineTo(done.right, bar.top + 3);
    dc.SelectObject(&barDark);
    dc.MoveTo(bar.left, bar.bottom - 1);
    dc.LineTo(done.right, bar.bottom - 1);
    dc.MoveTo(bar.left, bar.bottom);
    dc.LineTo(done.right, bar.bottom);
    // The original pen goes back before the local pens are destroyed, because GDI cannot delete a
    // pen that is still selected.
    dc.SelectObject(oldPen);
}

void CGProgressWnd::OnClose()
{
    // The user cannot close the window: only its owner ends it.
}

void CGProgressWnd::OnDestroyCommand()
{
    // A window can be destroyed only by the thread that created it, so an owner on another thread
    // posts the command instead of calling this directly.
    DestroyWindow();
}
