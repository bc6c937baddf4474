/*
 * Shows a date as three fields, edits one field at a time in place and opens a pop-up calendar.
 * The picker's year, month and day are the shared state: a committed edit or a calendar selection
 * writes them, asks for a repaint and sends the parent a change message. Create must come first,
 * since it makes the window, the font and the mark list. The marks belong to the picker and are
 * handed to each calendar it opens.
 */
#include "ctrl/DatePicker.h"
#include "win/TextField.h"

#include "ctrl/CtrlMessages.h"
#include "ctrl/Image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

BEGIN_MESSAGE_MAP(CDatePicker, CGenericWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_SETFOCUS()
ON_WM_ENABLE()
ON_MESSAGE(WM_CTRL_EXTBUTTON, OnEBTMsg)
ON_MESSAGE(WM_CTRL_CALENDAR, OnCalenderMsg)
ON_MESSAGE(WM_CTRL_DATEEDIT, OnDPEMsg)
END_MESSAGE_MAP()

CDatePicker::CDatePicker() = default;

CDatePicker::~CDatePicker()
{
    Destroy();
}

// Can be called again, because Destroy first clears the previous window and its objects. The date
// starts as today's local date. Style, separator and font are set before the window is made, since
// OnCreate measures the fields with them.
BOOL CDatePicker::Create(const tagDPSTRUCT* pInfo, const RECT* pRect, CString today,
                         CString weekDays, CString separator, const tagDPBUTTON* pButton,
                         const tagBTNSKININFO* pBackground, COLORREF textColour, CWnd* pParent)
{
    Destroy();
    if (!pInfo || !pButton)
        return FALSE;
    SYSTEMTIME st{};
    ::GetLocalTime(&st);
    m_nYear = st.wYear;
    m_nMonth = st.wMonth;
    m_nDay = st.wDay;
    m_info = *pInfo;
    // Ends the face name inside its array even if the caller filled every byte.
    m_info.font.szFaceName[sizeof m_info.font.szFaceName - 1] = 0;
    m_pMarks = new CDateMark;
    m_pMarks->Create(MARK_GROWTH);
    m_strToday = today;
    m_strWeekDays = weekDays;
    m_strSeparator = separator;
    m_clrText = textColour;
    m_font.CreateFont(m_info.font.nHeight, m_info.font.nWidth, 0, 0,
                      m_info.font.bBold ? FW_BOLD : FW_NORMAL, BYTE(m_info.font.bItalic != 0),
                      BYTE(m_info.font.bUnderline != 0), 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DRAFT_QUALITY, DEFAULT_PITCH, m_info.font.szFaceName);
    m_bBackground = pBackground != nullptr;
    if (pBackground)
    {
        m_nBgWidth = pBackground->nWidth;
        m_nBgHeight = pBackground->nHeight;
        m_nBgX = pBackground->nX;
        m_nBgY = pBackground->nY;
    }
    m_pImage = pButton->pImage;
    m_bEnableEdit = TRUE;
    RECT rc = pRect ? *pRect : RECT{0, 0, 0, 0};
    if (!CGenericWnd::Create("DatePicker", "DATEPICKER", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0,
                             ::GetSysColor(COLOR_WINDOW), &rc, pParent))
    {
        Destroy();
        return FALSE;
    }
    // The calendar opens through the picker's owner; the button stays hidden.
    m_pButton = new CExtButton;
    tagBTNSKININFO skin = pButton->skin;
    m_pButton->CreateImageButton(WS_VISIBLE, 5, m_pImage, &skin, "Show Calender", &m_info.font, 0,
                                 0, nullptr, this, this);
    m_pButton->Resize();
    m_pButton->SetToolTip("Show Calendar");
    CRect client, button;
    GetClientRect(&client);
    m_pButton->GetWindowRect(&button);
    // A left button sits at 0, otherwise its right edge meets the client edge: a client 120 wide
    // and a button 20 wide give x = 100.
    const int x = (m_info.dwStyle & DPS_BUTTONLEFT) ? 0 : client.Width() - button.Width();
    m_pButton->MoveWindow(x, 0, button.Width(), button.Height());
    m_pButton->ShowWindow(SW_HIDE);
    return TRUE;
}

// Closes the editor while its parent window still exists, then removes the window and the objects
// it used. Clearing each pointer lets this run again, as it does from Create and the destructor.
void CDatePicker::Destroy()
{
    CloseEdit();
    CGenericWnd::Destroy();
    delete m_pButton;
    m_pButton = nullptr;
    delete m_pCalender;
    m_pCalender = nullptr;
    delete m_pMarks;
    m_pMarks = nullptr;
    m_font.DeleteObject();
}

int CDatePicker::OnCreate(LPCREATESTRUCT cs)
{
    // Base creation has to succeed before the fields are measured; -1 makes Windows abandon the
    // window.
    if (Default() == -1)
        return -1;
    SetDatePos();
    return 0;
}

// Sets the left edge of each field, without the space for a left button. Widths come from zeros,
// so the layout stays put when the date changes. With a year 28 wide, two digits 14 and a
// separator of 4, sep is 6: year-first order gives year 3, month 37, day 57, and the other order
// gives month 3, day 23, year 43.
void CDatePicker::SetDatePos()
{
    CClientDC dc(this);
    CFont* pOld = dc.SelectObject(&m_font);
    const int sep = dc.GetTextExtent(m_strSeparator).cx + 2;
    m_nYearWidth = dc.GetTextExtent("0000").cx;
    m_nMonthWidth = m_nDayWidth = dc.GetTextExtent("00").cx;
    dc.SelectObject(pOld);
    if (m_info.dwStyle & DPS_YMD)
    {
        m_nYearX = 3;
        m_nMonthX = m_nYearWidth + sep + 3;
        m_nDayX = m_nYearWidth + sep + m_nMonthWidth + sep + 3;
    }
    else
    {
        m_nMonthX = 3;
        m_nDayX = m_nMonthWidth + sep + 3;
        m_nYearX = m_nMonthWidth + sep + m_nDayWidth + sep + 3;
    }
}

int CDatePicker::GetPartX(int nPart) const
{
    return nPart == CDatePickerEdit::PART_YEAR    ? m_nYearX
           : nPart == CDatePickerEdit::PART_MONTH ? m_nMonthX
                                                  : m_nDayX;
}

// A hidden button still takes up its width here, because only its handle is checked. Painting and
// editing both add this value to the field positions.
int CDatePicker::ButtonOffset() const
{
    if (!(m_info.dwStyle & DPS_BUTTONLEFT) || !m_pButton || !m_pButton->m_hWnd)
        return 0;
    CRect rc;
    m_pButton->GetClientRect(&rc);
    return rc.Width();
}

// GDI accepts a negative height to mean character height, so the sign is dropped before it is used
// for layout.
int CDatePicker::FontHeight() const
{
    return std::abs(int(m_info.font.nHeight));
}

void CDatePicker::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const int a = ButtonOffset();
    if (m_bBackground && m_pImage)
    {
        m_pImage->Draw(a, 0, m_nBgX, m_nBgY, m_nBgWidth, m_nBgHeight, &dc);
        dc.SetBkMode(TRANSPARENT);
    }
    else
    {
        dc.FillSolidRect(&client, ::GetSysColor(COLOR_WINDOW));
        dc.SetBkMode(TRANSPARENT);
    }
    CFont* pOld = dc.SelectObject(&m_font);
    dc.SetTextColor(m_clrText);
    CString year, month, day;
    year.Format("%04d", m_nYear);
    month.Format("%02d", m_nMonth);
    day.Format("%02d", m_nDay);
    const int y = (client.Height() - dc.GetTextExtent(year).cy) / 2;
    dc.TextOut(a + m_nYearX, y, year);
    dc.TextOut(a + m_nMonthX, y, month);
    dc.TextOut(a + m_nDayX, y, day);
    const int w = dc.GetTextExtent(m_strSeparator).cx;
    const BOOL ymd = (m_info.dwStyle & DPS_YMD) != 0;
    // Each separator goes before the second and third field, with one pixel free on both sides. In
    // the year-first example above, the year ends at 31, the separator starts at 37 - 4 - 1 = 32
    // and the month starts at 37.
    for (int x : {ymd ? m_nMonthX : m_nDayX, ymd ? m_nDayX : m_nYearX})
        dc.TextOut(a + x - w - 1, y, m_strSeparator);
    dc.SelectObject(pOld);
}

// Sends the parent no message, unlike a change made through the editor or the calendar, and leaves
// an open calendar on its own date.
int CDatePicker::SetDate(UINT nYear, UINT nMonth, UINT nDay, BOOL bRepaint)
{
    m_nYear = nYear;
    m_nMonth = nMonth;
    m_nDay = nDay;
    if (bRepaint && m_hWnd)
        Invalidate(TRUE);
    return 1;
}

tagCALDATE CDatePicker::GetDate() const
{
    return MakeCalDate(m_nYear, m_nMonth, m_nDay);
}

// While the calendar is open its own date is returned, which can differ from the picker's until a
// selection is copied back.
tagCALDATE CDatePicker::GetCurrentCalenderDate() const
{
    if (m_pCalender && m_pCalender->m_hWnd)
    {
        UINT y, m, d;
        m_pCalender->GetDate(y, m, d);
        return MakeCalDate(y, m, d);
    }
    return GetDate();
}

void CDatePicker::FillCalenderInfo(tagCALENDERINFO& info) const
{
    // Clears the whole structure first, so a field not set below is zero.
    std::memset(&info, 0, sizeof info);
    info.dwSize = CCalender::INFO_SIZE;
    win::SetTextField(info.szWeekDay, sizeof info.szWeekDay, m_strWeekDays);
    win::SetTextField(info.szToday, sizeof info.szToday, m_strToday);
    win::SetTextField(info.szFaceName, sizeof info.szFaceName, m_info.font.szFaceName);
    info.wCellWidth = 18;
    info.wCellHeight = 15;
    info.wTitleHeight = 20;
    info.wWeekHeight = 20;
    info.wMarginX = 2;
    info.wMarginY = 2;
    info.wWeekFontHeight = 12;
    info.wDayFontHeight = 12;
    info.wTitleFontHeight = 18;
    // Format 1 needs the month-first style without the year-first one; if both bits are set,
    // year-first wins.
    info.nTitleFormat = (m_info.dwStyle & DPS_YMD) ? 0 : (m_info.dwStyle & DPS_MDY) ? 1 : 0;
    // COLORREF holds blue in the high byte and red in the low one, so 0x1E1EC8 is a red for
    // Sundays and 0xC81E1E a blue for Saturdays.
    info.clrDay = 0x1E1E1E;
    info.clrSunday = 0x1E1EC8;
    info.clrSaturday = 0xC81E1E;
    info.clrToday = 0x787878;
    info.clrSelected = 0xFF00AA;
    info.clrStrongDay = 0x000000;
    info.clrStrongSunday = 0x0000FA;
    info.clrStrongSaturday = 0xFA0000;
    info.clrTitle = 0x64C800;
    info.clrDayShadow = 0x7F7F7F;
    info.clrSundayShadow = 0x000096;
    info.clrSaturdayShadow = 0x960000;
    info.clrTodayShadow = 0xAAAAAA;
    info.clrSelectedShadow = 0xFF00AA;
    info.clrTitleShadow = 0x326400;
    info.clrBackground = 0xFFFFFF;
}

// Expects m_pCalender to be allocated already. On failure it deletes the object, because a null
// pointer is what tells OnEBTMsg that a calendar may be opened.
BOOL CDatePicker::CreateCalenderWindow(const tagCALENDERINFO& info)
{
    if (!m_pCalender->Create(WS_POPUP | WS_BORDER, 0, &info, nullptr, this, this))
    {
        delete m_pCalender;
        m_pCalender = nullptr;
        return FALSE;
    }
    m_pCalender->SetDate(m_nYear, m_nMonth, m_nDay, TRUE);
    m_pCalender->SetMarkSelectOnly(TRUE);
    m_pCalender->SetMark(m_pMarks, FALSE);
    m_pCalender->ShowShadow(FALSE, TRUE);
    return TRUE;
}

int CDatePicker::ShowCalender(BOOL bShow)
{
    if (!m_hWnd)
        return 0;
    CloseEdit();
    if (m_pButton && m_pButton->m_hWnd)
        m_pButton->ShowWindow(SW_HIDE);
    // A disabled picker treats a request to show as a request to close, and closing counts as
    // success.
    if (!bShow || !IsWindowEnabled())
    {
        delete m_pCalender;
        m_pCalender = nullptr;
        return 1;
    }
    // An existing calendar object is reused, but its window is torn down and built again from the
    // current settings and date.
    if (m_pCalender)
        m_pCalender->Destroy();
    else
        m_pCalender = new CCalender;
    tagCALENDERINFO info;
    FillCalenderInfo(info);
    if (!CreateCalenderWindow(info))
        return 0;
    ::SetWindowPos(m_pCalender->m_hWnd, HWND_TOP, POPUP_X, POPUP_Y, 0, 0,
                   SWP_SHOWWINDOW | SWP_NOSIZE);
    return 1;
}

int CDatePicker::AddMark(const tagCALDATE* pDate)
{
    if (!m_pMarks)
        return 0;
    const int added = m_pMarks->AddGrowing(pDate, MARK_GROWTH);
    // Drawn at once: the marks of a month the calendar moved to come while it shows that month
    // (the owner asks its source for them), and its last paint had none.
    if (added && m_pCalender && m_pCalender->m_hWnd)
        m_pCalender->SetMark(m_pMarks, TRUE);
    return added;
}

int CDatePicker::AddMark(UINT nYear, UINT nMonth, UINT nDay)
{
    const tagCALDATE d = MakeCalDate(nYear, nMonth, nDay);
    return AddMark(&d);
}

int CDatePicker::SortMark()
{
    return m_pMarks ? m_pMarks->Sort() : 0;
}

int CDatePicker::ClearDateMark()
{
    if (!m_pMarks)
        return 0;
    // Recreating the array empties the list and reserves room again, while the list object itself
    // stays the same.
    m_pMarks->Create(MARK_GROWTH);
    // The open calendar loses the old marks too: a month marked again shows only its new ones.
    if (m_pCalender && m_pCalender->m_hWnd)
        m_pCalender->SetMark(m_pMarks, TRUE);
    return 1;
}

// Takes over only the marked dates; the date, style and windows of this picker stay as they are.
int CDatePicker::Copy(const CDatePicker* pOther)
{
    if (!pOther || !m_pMarks || !pOther->m_pMarks)
        return 0;
    return m_pMarks->Copy(pOther->m_pMarks);
}

// Affects later clicks: an editor already open stays open. An open calendar is enabled or disabled
// along with it.
int CDatePicker::EnableEdit(BOOL bOn)
{
    if (!m_hWnd)
        return 0;
    if (m_pCalender && m_pCalender->m_hWnd)
        m_pCalender->EnableWindow(bOn);
    m_bEnableEdit = bOn;
    return 1;
}

void CDatePicker::CloseEdit()
{
    if (!m_pEdit)
        return;
    // The local copy lets the member be cleared first. DestroyWindow can call back into OnDPEMsg,
    // which would otherwise close and delete the same editor a second time.
    CDatePickerEdit* pEdit = m_pEdit;
    m_pEdit = nullptr; // its cancel on losing the focus is then ignored
    pEdit->DestroyWindow();
    delete pEdit;
}

// Takes a point with the left button's width already removed, matching the field positions. Any
// editor already open is closed without committing, even if the point then hits no field.
void CDatePicker::ShowEdit(CPoint point)
{
    CloseEdit();
    CRect client;
    GetClientRect(&client);
    const int top = (client.Height() - FontHeight()) / 2;
    if (point.y < top || point.y > top + FontHeight())
        return;
    // A part of 0 means no field was hit. In the year-first example, x = 33 lies between the
    // year's end at 31 and the month's start at 37, so no editor opens.
    int part = 0, lo = 0, hi = 0, value = 0, x = 0, width = 0;
    if (point.x >= m_nYearX && point.x < m_nYearX + m_nYearWidth)
    {
        part = CDatePickerEdit::PART_YEAR;
        lo = 0, hi = 9999, value = int(m_nYear), x = m_nYearX, width = m_nYearWidth;
    }
    else if (point.x >= m_nMonthX && point.x < m_nMonthX + m_nMonthWidth)
    {
        part = CDatePickerEdit::PART_MONTH;
        lo = 1, hi = 12, value = int(m_nMonth), x = m_nMonthX, width = m_nMonthWidth;
    }
    else if (point.x >= m_nDayX && point.x < m_nDayX + m_nDayWidth)
    {
        part = CDatePickerEdit::PART_DAY;
        // The day limit follows the current year and month; a result below 1 is raised to 1 so
        // that the range is not empty.
        lo = 1, hi = std::max(CCalender::GetMonthDay(int(m_nYear), int(m_nMonth)), 1);
        value = int(m_nDay), x = m_nDayX, width = m_nDayWidth;
    }
    if (!part)
        return;
    // The window position needs the real client coordinates, so the button width taken off by the
    // caller is added back.
    const int a = ButtonOffset();
    const CRect rc(x + a - 3, top, x + a + width, top + FontHeight() + 2);
    m_pEdit = new CDatePickerEdit(lo, hi, value, part);
    if (!m_pEdit->Create(rc, this, &m_font))
    {
        delete m_pEdit;
        m_pEdit = nullptr;
    }
}

void CDatePicker::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_bEnableEdit)
    {
        // Turns the click into the coordinates ShowEdit expects; a click at 60 beside a left
        // button 20 wide becomes 40.
        if ((m_info.dwStyle & DPS_BUTTONLEFT) && m_pButton && m_pButton->m_hWnd)
        {
            CRect rc;
            m_pButton->GetClientRect(&rc);
            point.x -= rc.Width();
        }
        ShowEdit(point);
    }
    Default();
}

// Stores one edited field, brings the calendar into line and only then tells the parent, so that a
// handler calling GetDate sees the finished date.
void CDatePicker::Commit(int nPart, int nValue)
{
    if (nPart == CDatePickerEdit::PART_YEAR)
        m_nYear = UINT(nValue);
    else if (nPart == CDatePickerEdit::PART_MONTH)
        m_nMonth = UINT(nValue);
    else
        m_nDay = UINT(nValue);
    // A new year or month can make the day too large: with day 31 and a month of 28 days, the day
    // drops to 28. A month length of 0 leaves the day alone.
    if (nPart != CDatePickerEdit::PART_DAY)
    {
        const UINT days = UINT(CCalender::GetMonthDay(int(m_nYear), int(m_nMonth)));
        if (days && m_nDay > days)
        {
            m_nDay = days;
            Invalidate(TRUE);
        }
    }
    if (m_pCalender && m_pCalender->m_hWnd)
        m_pCalender->SetDate(m_nYear, m_nMonth, m_nDay, TRUE);
    Invalidate(TRUE);
    OnDateSelect();
}

LRESULT CDatePicker::OnDPEMsg(WPARAM wParam, LPARAM lParam)
{
    // Only the editor now open is heard; a late message from one being closed finds a null or
    // different handle.
    if (!m_pEdit || reinterpret_cast<HWND>(lParam) != m_pEdit->m_hWnd)
        return 0;
    // The value is read before CloseEdit deletes the editor. Any other code closes it and drops
    // the input.
    if (wParam == CDatePickerEdit::DPE_COMMIT)
        Commit(m_pEdit->GetPart(), m_pEdit->ReadValue());
    CloseEdit();
    return 0;
}

// Commits the field and moves the editor to the next one in display order. Returns TRUE when the
// key is used up, which includes Tab in the last field, where nothing is committed.
BOOL CDatePicker::OnTab()
{
    if (!m_pEdit)
        return FALSE;
    const int part = m_pEdit->GetPart();
    int next = 0;
    if (m_info.dwStyle & DPS_YMD)
        next = part == CDatePickerEdit::PART_YEAR    ? CDatePickerEdit::PART_MONTH
               : part == CDatePickerEdit::PART_MONTH ? CDatePickerEdit::PART_DAY
                                                     : 0;
    else if (m_info.dwStyle & DPS_MDY)
        next = part == CDatePickerEdit::PART_MONTH ? CDatePickerEdit::PART_DAY
               : part == CDatePickerEdit::PART_DAY ? CDatePickerEdit::PART_YEAR
                                                   : 0;
    if (!next)
        return TRUE; // taken, the editor stays
    Commit(part, m_pEdit->ReadValue());
    CRect client;
    GetClientRect(&client);
    // Aims at the left edge and middle height of the next field so that ShowEdit's own hit test
    // finds it: a client 20 high and a font of 12 accept y from 4 to 16, and this passes 10.
    ShowEdit(CPoint(GetPartX(next), client.Height() / 2));
    return TRUE;
}

BOOL CDatePicker::PreTranslateMessage(MSG* pMsg)
{
    // Tab is taken only while an editor is open; otherwise the base class handles it as usual.
    if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB && OnTab())
        return TRUE;
    return CGenericWnd::PreTranslateMessage(pMsg);
}

LRESULT CDatePicker::OnEBTMsg(WPARAM wParam, LPARAM lParam)
{
    // Ignored while a calendar object exists. SendMessage returns only after the parent has
    // handled it, so marks added there are in the list before the calendar opens.
    if (wParam == 1 && !m_pCalender)
    {
        if (CWnd* pParent = GetParent())
            pParent->SendMessage(WM_CTRL_DATEPICKER, DPN_CALENDARBUTTON,
                                 reinterpret_cast<LPARAM>(m_hWnd));
        ShowCalender(TRUE);
    }
    return 0;
}

LRESULT CDatePicker::OnCalenderMsg(WPARAM wParam, LPARAM lParam)
{
    switch (wParam)
    {
        case CCalender::CN_SELECT:
            OnCalenderSelect();
            break;
        // Changing the month leaves the picker's date untouched; the parent is told so that it can
        // supply marks for the month.
        case CCalender::CN_NEXTMONTH:
        case CCalender::CN_PREVMONTH:
        case CCalender::CN_TODAYMONTH:
            if (CWnd* pParent = GetParent())
                pParent->SendMessage(WM_CTRL_DATEPICKER, DPN_MONTHCHANGED,
                                     reinterpret_cast<LPARAM>(m_hWnd));
            break;
        default:
            break;
    }
    return 0;
}

void CDatePicker::OnCalenderSelect()
{
    if (!m_pCalender || !m_pCalender->m_hWnd)
        return;
    // Writes straight into the picker's own fields, so they hold the new date before the parent is
    // notified.
    m_pCalender->GetDate(m_nYear, m_nMonth, m_nDay);
    OnDateSelect();
    Invalidate(TRUE);
}

// The window handle in lParam lets a parent with several pickers tell which one changed.
void CDatePicker::OnDateSelect()
{
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_CTRL_DATEPICKER, DPN_DATECHANGED, reinterpret_cast<LPARAM>(m_hWnd));
}
