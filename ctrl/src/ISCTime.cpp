/*
 * Child window for choosing a date and a time: a date picker on the left, then a down and an up
 * button around the hour and another pair around the minute. The digits are not windows; they are
 * painted straight onto this one from m_nHour and m_nMinute. Create stores the skin and then makes
 * the window, and OnCreate builds the children from that stored skin. Messages from the picker and
 * the buttons come back here, and the parent hears of them through WM_CTRL_ISEARCH.
 */
#include "ctrl/ISCTime.h"

#include "ctrl/CtrlMessages.h"
#include "ctrl/Image.h"

BEGIN_MESSAGE_MAP(ISCTime, CGenericWnd)
ON_WM_PAINT()
ON_WM_CREATE()
ON_MESSAGE(WM_CTRL_DATEPICKER, OnDPMsg)
ON_MESSAGE(WM_CTRL_EXTBUTTON, OnEBTMsg)
END_MESSAGE_MAP()

ISCTime::ISCTime() = default;

ISCTime::~ISCTime()
{
    Destroy();
}

// Create runs this first, so a second Create replaces the earlier window. The font goes last
// because painting selects it while the window lives.
void ISCTime::Destroy()
{
    m_picker.Destroy();
    m_btnHourDown.Destroy();
    m_btnHourUp.Destroy();
    m_btnMinuteDown.Destroy();
    m_btnMinuteUp.Destroy();
    CGenericWnd::Destroy();
    m_font.DeleteObject();
}

BOOL ISCTime::Create(const tagISCTIMESKIN* pSkin, CImage* pSkinImage, CImage* pButtonImage,
                     const TIME_ZONE_INFORMATION* pZone, CWnd* pParent)
{
    Destroy();
    if (!pSkin || !pParent)
        return FALSE;
    // The skin and images are stored before the window is made, because WM_CREATE arrives inside
    // CGenericWnd::Create and OnCreate reads them. The images and the zone are kept as pointers,
    // so the caller must keep them alive as long as this window.
    m_skin = *pSkin;
    m_skin.szToday[sizeof m_skin.szToday - 1] = 0;
    m_skin.szWeekDay[sizeof m_skin.szWeekDay - 1] = 0;
    m_skin.dp.font.szFaceName[sizeof m_skin.dp.font.szFaceName - 1] = 0;
    m_pSkinImage = pSkinImage;
    m_pButtonImage = pButtonImage;
    m_pZone = pZone;
    const tagFONTSTRUCT& f = m_skin.dp.font;
    m_font.CreateFont(f.nHeight, f.nWidth, 0, 0, f.bBold ? FW_BOLD : FW_NORMAL,
                      BYTE(f.bItalic != 0), BYTE(f.bUnderline != 0), 0, DEFAULT_CHARSET,
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS,
                      f.szFaceName);
    m_nHour = m_nMinute = 0;
    return CGenericWnd::Create("ISCTIME", "ISCTime", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0,
                               ::GetSysColor(COLOR_ACTIVEBORDER), &m_skin.rcPlace, pParent);
}

int ISCTime::OnCreate(LPCREATESTRUCT cs)
{
    if (Default() == -1)
        return -1;
    const int height = m_skin.rcPlace.bottom - m_skin.rcPlace.top;
    const RECT rcPicker{0, 0, m_skin.nDatePickerWidth, height};
    const tagDPBUTTON button{m_pButtonImage, m_skin.calendarButton};
    m_picker.Create(&m_skin.dp, &rcPicker, m_skin.szToday, m_skin.szWeekDay, ".", &button,
                    &m_skin.background, m_skin.clrText, this);

    int x = m_skin.nDatePickerWidth + m_skin.nGap1;
    // Places one button at x, then moves x past it and the field or gap that follows. With a
    // picker 100 wide, nGap1 5, buttons 12 wide, nHourWidth 20, nGap2 4 and nMinuteWidth 20, the
    // buttons stand at 105, 137, 153 and 185.
    auto make = [&](CExtButton& b, tagBTNSKININFO skin, int widthAfter)
    {
        b.CreateImageButton(WS_CHILD | WS_VISIBLE, 0x441, m_pButtonImage, &skin, "", nullptr, 0, 0,
                            nullptr, this, this);
        b.Resize();
        CRect rc;
        b.GetWindowRect(&rc);
        b.MoveWindow(x, 0, rc.Width(), rc.Height());
        b.SetKeepDownDelay(KEEP_DOWN_DELAY);
        x += rc.Width() + widthAfter;
    };
    make(m_btnHourDown, m_skin.downButton, m_skin.nHourWidth);
    make(m_btnHourUp, m_skin.upButton, m_skin.nGap2);
    make(m_btnMinuteDown, m_skin.downButton, m_skin.nMinuteWidth);
    make(m_btnMinuteUp, m_skin.upButton, 0);
    return 0;
}

// Left edge of the hour field, worked out from the skin and not from the button windows. It fits
// the layout of OnCreate as long as the buttons are as wide as the skin says: with the numbers
// used there, 105 + 12 = 117, and MinuteX gives 165.
int ISCTime::HourX() const
{
    return m_skin.nDatePickerWidth + m_skin.nGap1 + m_skin.downButton.nWidth;
}

int ISCTime::MinuteX() const
{
    return HourX() + m_skin.nHourWidth + m_skin.upButton.nWidth + m_skin.nGap2 +
           m_skin.downButton.nWidth;
}

int ISCTime::SetDate(UINT nYear, UINT nMonth, UINT nDay)
{
    if (!m_hWnd)
        return 0;
    m_picker.SetDate(nYear, nMonth, nDay, TRUE);
    return 1;
}

// An unchanged time is not redrawn. The values are stored as given, since wrapping is done in Step
// alone, and the parent gets no message.
int ISCTime::SetTime(int nHour, int nMinute)
{
    if (!m_hWnd)
        return 0;
    if (nHour == m_nHour && nMinute == m_nMinute)
        return 1;
    m_nHour = nHour;
    m_nMinute = nMinute;
    RedrawNumbers();
    return 0;
}

tagCALDATE ISCTime::GetDate() const
{
    return m_picker.GetDate();
}

int ISCTime::CopyDateMark(const CDatePicker* pOther)
{
    if (!m_picker.m_hWnd)
        return 0;
    m_picker.Copy(pOther);
    return 1;
}

int ISCTime::AddDateMark(UINT nYear, UINT nMonth, UINT nDay)
{
    return m_picker.AddMark(nYear, nMonth, nDay);
}

int ISCTime::ClearDateMark()
{
    return m_picker.ClearDateMark();
}

// Changes only how the hour is shown: m_nHour keeps its value, and DrawNumbers asks m_dst for the
// hour and the colour to paint.
int ISCTime::SetDSTMode(const tagDSTSTRUCT* pDST)
{
    m_dst.Set(pDST);
    m_dst.SetTextColor(m_skin.clrText, m_skin.clrDaylight);
    if (m_hWnd)
        Invalidate(FALSE);
    return 1;
}

void ISCTime::DrawNumbers(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    CFont* pOld = pDC->SelectObject(&m_font);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(m_dst.GetOutTextColor(m_nHour));
    const struct
    {
        int value, x, width;
    } numbers[] = {{m_dst.GetOutHour(m_nHour), HourX(), m_skin.nHourWidth},
                   {m_nMinute, MinuteX(), m_skin.nMinuteWidth}};
    for (const auto& n : numbers)
    {
        CString text;
        text.Format("%02d", n.value);
        const CSize size = pDC->GetTextExtent(text);
        // Centres the text in its field: 14 pixels of text in a field of 20 start 3 pixels in.
        const int x = n.x + (n.width - size.cx) / 2;
        const int y = (client.Height() - size.cy) / 2;
        // The text has no background of its own, so a patch of the skin goes under it first;
        // otherwise RedrawNumbers would write new digits over the old ones.
        if (m_pButtonImage)
            m_pButtonImage->Draw(x, y, m_skin.background.nX, m_skin.background.nY, size.cx, size.cy,
                                 pDC);
        pDC->TextOut(x, y, text);
    }
    pDC->SelectObject(pOld);
}

void ISCTime::RedrawNumbers()
{
    CClientDC dc(this);
    DrawNumbers(&dc);
}

void ISCTime::OnPaint()
{
    CPaintDC dc(this);
    const int width = m_skin.rcPlace.right - m_skin.rcPlace.left;
    // A background without width would leave x standing still and the loop would not end.
    if (m_pButtonImage && m_skin.background.nWidth > 0)
        for (int x = 0; x < width; x += m_skin.background.nWidth)
            m_pButtonImage->Draw(x, 0, m_skin.background.nX, m_skin.background.nY,
                                 m_skin.background.nWidth, m_skin.background.nHeight, &dc);
    DrawNumbers(&dc);
}

void ISCTime::Notify(int nCode, LPARAM lParam)
{
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_CTRL_ISEARCH, WPARAM(nCode), lParam);
}

LRESULT ISCTime::OnDPMsg(WPARAM wParam, LPARAM lParam)
{
    switch (wParam)
    {
        case CDatePicker::DPN_DATECHANGED:
            Notify(ITN_DATECHANGED, reinterpret_cast<LPARAM>(m_hWnd));
            break;
        case CDatePicker::DPN_MONTHCHANGED:
        {
            const tagCALDATE d = m_picker.GetCurrentCalenderDate();
            Notify(ITN_CALENDARMONTH, PackCalMonth(d.wYear, d.byMonth));
            break;
        }
        case CDatePicker::DPN_CALENDARBUTTON:
        {
            const tagCALDATE d = m_picker.GetDate();
            Notify(ITN_CALENDARBUTTON, PackCalMonth(d.wYear, d.byMonth));
            break;
        }
        default:
            break;
    }
    return 0;
}

void ISCTime::Step(HWND hButton)
{
    if (hButton == m_btnHourDown.m_hWnd)
        --m_nHour;
    else if (hButton == m_btnHourUp.m_hWnd)
        ++m_nHour;
    else if (hButton == m_btnMinuteDown.m_hWnd)
        --m_nMinute;
    else if (hButton == m_btnMinuteUp.m_hWnd)
        ++m_nMinute;
    else
        return;
    // A step moves one value by one, so a single correction is enough. Minute down at 00:00 gives
    // minute -1, which becomes 59 and takes the hour to -1, then 23: the result is 23:59. The date
    // in the picker stays as it is.
    if (m_nMinute < 0)
    {
        m_nMinute = 59;
        --m_nHour;
    }
    else if (m_nMinute >= 60)
    {
        m_nMinute = 0;
        ++m_nHour;
    }
    if (m_nHour < 0)
        m_nHour += 24;
    else if (m_nHour > 23)
        m_nHour -= 24;
    RedrawNumbers();
    Notify(ITN_TIMECHANGING, m_nHour * 60 + m_nMinute);
}

LRESULT ISCTime::OnEBTMsg(WPARAM wParam, LPARAM lParam)
{
    // Code 2 steps the time and reports it as minutes of the day, so 13:30 is sent as 810. Code 1
    // sends ITN_TIMECHANGED without a value, and the receiver has to ask for the time.
    if (wParam == 2)
        Step(reinterpret_cast<HWND>(lParam));
    else if (wParam == 1)
        Notify(ITN_TIMECHANGED, 0);
    return 0;
}
