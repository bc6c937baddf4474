/*
 * Draws a horizontal scale of hours with ticks and labels that can be shifted sideways. Slot i
 * starts at m_nOffset + i * PixelsPerHour(), and both painting and the change of view mode work
 * from this. m_dst supplies the number of slots in the day and the hour and colour of each label.
 * Clicks are not handled here but reported to the panel.
 */
#include "ctrl/NSCTime.h"

#include "ctrl/CtrlMessages.h"
#include "ctrl/Image.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(NSCTime, CGenericWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_CREATE()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

NSCTime::NSCTime() = default;

NSCTime::~NSCTime()
{
    Destroy();
}

void NSCTime::DeleteGdi()
{
    m_fontLarge.DeleteObject();
    m_fontSmall.DeleteObject();
    m_penLight.DeleteObject();
    m_penDark.DeleteObject();
}

void NSCTime::Destroy()
{
    // The window goes before the pens and fonts that its painting selects.
    CGenericWnd::Destroy();
    DeleteGdi();
}

BOOL NSCTime::Create(const tagBTNSKININFO& cell, const tagFONTSTRUCT& font, COLORREF standard,
                     COLORREF daylight, COLORREF tick, CImage* pSkin, int nViewMode, CWnd* pParent,
                     CWnd* pPanel)
{
    // The members are filled in before the window is created, because OnCreate already takes its
    // size from m_cell.
    Destroy();
    m_pSkin = pSkin;
    m_cell = cell;
    m_clrStandard = standard;
    m_clrDaylight = daylight;
    m_nViewMode = nViewMode;
    m_pPanel = pPanel;
    m_nOffset = 0;
    // Bright text gets a dark shadow and dark text a middle grey one: 255 gives 127 - 85 = 42 and
    // 0 gives 127.
    auto shadow = [](int c) { return 127 - c / 3; };
    m_clrShadow =
        RGB(shadow(GetRValue(standard)), shadow(GetGValue(standard)), shadow(GetBValue(standard)));
    m_dst.SetDefault();
    m_dst.SetTextColor(standard, daylight);
    char face[sizeof font.szFaceName];
    // font is const, so its face name is copied to set the last byte to 0; the name may fill the
    // array without a terminator.
    std::copy(font.szFaceName, font.szFaceName + sizeof face, face);
    face[sizeof face - 1] = 0;
    const int weight = font.bBold ? FW_BOLD : FW_NORMAL;
    m_fontLarge.CreateFont(font.nHeight, font.nWidth, 0, 0, weight, BYTE(font.bItalic != 0),
                           BYTE(font.bUnderline != 0), 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DRAFT_QUALITY, DEFAULT_PITCH, face);
    m_fontSmall.CreateFont(font.nHeight - 1, 0, 0, 0, weight, BYTE(font.bItalic != 0),
                           BYTE(font.bUnderline != 0), 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DRAFT_QUALITY, DEFAULT_PITCH, face);
    // The light pen goes three quarters of the way to 255 and the dark one keeps about a quarter:
    // 100 becomes 100 + 465 / 4 = 216 and 100 - 300 / 4 = 25.
    auto light = [](int c) { return c + (765 - 3 * c) / 4; };
    auto dark = [](int c) { return c - (3 * c) / 4; };
    m_penLight.CreatePen(
        PS_SOLID, 1, RGB(light(GetRValue(tick)), light(GetGValue(tick)), light(GetBValue(tick))));
    m_penDark.CreatePen(PS_SOLID, 1,
                        RGB(dark(GetRValue(tick)), dark(GetGValue(tick)), dark(GetBValue(tick))));
    return CGenericWnd::Create("NSCTime", "NSCTIME", WS_CHILD | WS_VISIBLE, 0,
                               ::GetSysColor(COLOR_WINDOW), nullptr, pParent);
}

int NSCTime::OnCreate(LPCREATESTRUCT cs)
{
    if (Default() == -1)
        return -1;
    // Create passes no rectangle, so the window gets its size here.
    SetWindowPos(nullptr, 0, 0, m_cell.nWidth, m_cell.nHeight, SWP_NOMOVE | SWP_NOZORDER);
    return 0;
}

int NSCTime::PixelsPerHour() const
{
    if (m_nViewMode == 2)
        return 60;
    if (m_nViewMode == 3)
        return 360;
    const int hours = m_dst.GetHours();
    if (hours <= 0 || !m_hWnd)
        return 0;
    CRect rc;
    GetClientRect(&rc);
    // Whole pixels only: 1000 pixels for 24 hours give 41 each, and the 16 pixels left over stay
    // empty at the right.
    return rc.Width() / hours;
}

// x is where slot 0 starts in client pixels: a scale scrolled 300 pixels to the left has the
// offset -300.
BOOL NSCTime::SetOffset(int x)
{
    if (!m_hWnd)
        return FALSE;
    if (x != m_nOffset)
    {
        m_nOffset = x;
        Invalidate(FALSE);
    }
    return TRUE;
}

BOOL NSCTime::SetViewMode(int nMode, BOOL bKeep)
{
    if (!m_hWnd)
        return FALSE;
    POINT pt{};
    ::GetCursorPos(&pt);
    ScreenToClient(&pt);
    // The hour under the pointer has to be worked out before m_nViewMode changes, because
    // PixelsPerHour depends on it.
    const int oldP = PixelsPerHour();
    const int hour = oldP > 0 ? (pt.x - m_nOffset) / oldP : 0;
    m_nViewMode = nMode;
    if (bKeep)
    {
        const int p = nMode == 2 ? 60 : nMode == 3 ? 360 : 0;
        // Puts the start of that hour under the pointer. In mode 2, a pointer at 120 and an offset
        // of -300 give hour 420 / 60 = 7; mode 3 then gets the offset -2520 + 120 = -2400.
        m_nOffset = -(hour * p) + (nMode != 1 ? pt.x : 0);
        if (p != 0)
        {
            CRect rc;
            GetClientRect(&rc);
            // At this offset the last hour ends at the right edge of the client.
            const int lowest = rc.Width() - p * m_dst.GetHours();
            if (m_nOffset > 0)
                m_nOffset = 0;
            if (m_nOffset < lowest)
                m_nOffset = lowest;
        }
    }
    else
    {
        m_nOffset = 0;
    }
    Invalidate(FALSE);
    return TRUE;
}

BOOL NSCTime::SetDST(const tagDSTSTRUCT* pDST, BOOL bRepaint)
{
    // A null pDST is refused by Set, so the hours stay as they were.
    m_dst.Set(pDST);
    m_dst.SetTextColor(m_clrStandard, m_clrDaylight);
    if (bRepaint && m_hWnd)
        Invalidate(FALSE);
    return TRUE;
}

// Needs the TRANSPARENT background mode that OnPaint sets, or the second TextOut would wipe out
// part of the shadow.
void NSCTime::DrawLabel(CDC* pDC, int x, int y, const CString& text, COLORREF colour)
{
    pDC->SetTextColor(m_clrShadow);
    pDC->TextOut(x + 1, y + 1, text);
    pDC->SetTextColor(colour);
    pDC->TextOut(x, y, text);
}

void NSCTime::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const int h = m_cell.nHeight;
    if (m_pSkin)
        m_pSkin->Draw(0, 0, m_cell.nX, m_cell.nY, m_cell.nWidth, m_cell.nHeight, &dc);
    else
        dc.FillSolidRect(&client, ::GetSysColor(COLOR_WINDOW));
    const int p = PixelsPerHour();
    // Nothing is selected into the DC yet, so there is nothing to put back on this way out.
    if (p <= 0)
        return;
    dc.SetBkMode(TRANSPARENT);
    const int y34 = 3 * h / 4;
    // Mode 3 has a small tick every ten minutes, 360 / 6 = 60 pixels apart; the other modes have
    // none.
    const int minor = m_nViewMode == 3 ? p / 6 : 0;
    CPen* pOldPen = dc.SelectObject(&m_penDark);
    CFont* pOldFont = dc.SelectObject(&m_fontLarge);
    for (int i = 0; i < m_dst.GetHours(); ++i)
    {
        const int x = m_nOffset + i * p;
        if (x + p < 0 || x > client.right)
            continue;
        dc.SelectObject(&m_penDark);
        dc.MoveTo(x, y34 - 1);
        dc.LineTo(x, h);
        for (int k = 1; minor > 0 && k * minor < p; ++k)
        {
            dc.MoveTo(x + k * minor, y34 + 1);
            dc.LineTo(x + k * minor, h);
        }
        // A light line just right of each dark one makes the ticks look engraved.
        dc.SelectObject(&m_penLight);
        dc.MoveTo(x + 1, y34 - 1);
        dc.LineTo(x + 1, h);
        for (int k = 1; minor > 0 && k * minor < p; ++k)
        {
            dc.MoveTo(x + 1 + k * minor, y34);
            dc.LineTo(x + 1 + k * minor, h);
        }

        const int n = m_dst.GetOutHour(i);
        const COLORREF colour = m_dst.GetOutTextColor(i);
        CString label;
        if (m_nViewMode == 1)
        {
            dc.SelectObject(&m_fontSmall);
            label.Format("%02d", n);
        }
        else
        {
            // Selected for each hour anew, because in mode 3 the hour before has left the small
            // font in the DC.
            dc.SelectObject(&m_fontLarge);
            label.Format("%02d:00", n);
        }
        const CSize zero = dc.GetTextExtent("0");
        const int y = (h - zero.cy) / 2;
        DrawLabel(&dc, x + 2, y, label, colour);
        if (m_nViewMode == 3)
        {
            dc.SelectObject(&m_fontSmall);
            CString half;
            half.Format("%02d:30", n);
            const CSize small = dc.GetTextExtent(half);
            // The half hour starts in the middle of the slot; the difference in height puts the
            // bottoms of both labels level.
            DrawLabel(&dc, x + p / 2 + 2, y + zero.cy - small.cy, half, colour);
        }
    }
    // The DC must not keep the member font and pen selected, since a selected object cannot be
    // deleted properly.
    dc.SelectObject(pOldFont);
    dc.SelectObject(pOldPen);
}

void NSCTime::OnLButtonDown(UINT nFlags, CPoint point)
{
    // The window handle in lParam tells the panel which control was clicked.
    if (m_pPanel && m_pPanel->m_hWnd)
        m_pPanel->SendMessage(WM_CTRL_NICESEARCH, NTN_CLICK, reinterpret_cast<LPARAM>(m_hWnd));
    Default();
}
