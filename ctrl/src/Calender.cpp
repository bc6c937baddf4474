/*
 * Shows one month as a grid of seven columns and six week rows, with a title, weekday names and
 * buttons for today, the previous and the next month. Create copies the settings and makes the
 * objects, OnCreate builds fonts, sizes and button windows from them, and SetDate then chooses the
 * month that painting and hit testing work on. A press or drag moves the selection and the release
 * reports it. Reports go to the notify window as WM_CTRL_CALENDAR, either posted or sent, with the
 * calendar's window as lParam.
 */
#include "ctrl/Calender.h"
#include "win/TextField.h"

#include "ctrl/CtrlMessages.h"

#include <algorithm>
#include <cstring>

BEGIN_MESSAGE_MAP(CCalender, CGenericWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_ENABLE()
ON_WM_LBUTTONDOWN()
ON_WM_SETCURSOR()
ON_WM_MOUSEMOVE()
ON_WM_ACTIVATE()
ON_WM_KILLFOCUS()
ON_WM_LBUTTONUP()
ON_MESSAGE(WM_CTRL_EXTBUTTON, OnEBTMsg)
END_MESSAGE_MAP()

CCalender::CCalender() = default;

CCalender::~CCalender()
{
    Destroy();
}

// Any earlier calendar is destroyed before the arguments are checked, so a refused call also ends
// it. The record is accepted only when its dwSize equals INFO_SIZE.
BOOL CCalender::Create(DWORD style, DWORD exStyle, const tagCALENDERINFO* pInfo, HICON hCursor,
                       CWnd* pParent, CWnd* pNotify)
{
    Destroy();
    if (!pParent || !pInfo || pInfo->dwSize != INFO_SIZE)
        return FALSE;
    m_info = *pInfo;
    // The record's texts come from the owner: keep them terminated.
    m_info.szWeekDay[sizeof m_info.szWeekDay - 1] = 0;
    m_info.szToday[sizeof m_info.szToday - 1] = 0;
    m_info.szFaceName[sizeof m_info.szFaceName - 1] = 0;
    m_hCursor = hCursor;
    m_pNotify = pNotify ? pNotify : pParent;
    m_nYear = m_nMonth = m_nSelDay = m_nFirstWeekDay = m_nMonthDays = 0;
    m_nPressDay = 0;
    // The button objects must exist before the window does, because OnCreate runs inside
    // CGenericWnd::Create and makes their windows.
    m_pTodayButton = new CExtButton;
    m_pPrevButton = new CExtButton;
    m_pNextButton = new CExtButton;
    m_pMarks = new CDateMark;
    m_pMarks->Create(MARK_GROWTH);
    // The rectangle can be empty since OnCreate works out the real size from the record.
    CRect empty(0, 0, 0, 0);
    if (!CGenericWnd::Create("Calender", "CALENDER", style, exStyle, m_info.clrBackground, &empty,
                             pParent))
    {
        Destroy();
        return FALSE;
    }
    return TRUE;
}

// The window goes before the objects its handlers use. The pointers are cleared so that later
// calls such as SetToday or AddMark return 0; the marks are lost, while the shadow setting stays.
void CCalender::Destroy()
{
    CGenericWnd::Destroy();
    delete m_pTodayButton;
    delete m_pPrevButton;
    delete m_pNextButton;
    m_pTodayButton = m_pPrevButton = m_pNextButton = nullptr;
    delete m_pMarks;
    m_pMarks = nullptr;
    m_hCursor = nullptr;
    m_bOverDay = FALSE;
    m_fontDay.DeleteObject();
    m_fontWeek.DeleteObject();
    m_fontTitle.DeleteObject();
    m_fontBoldDay.DeleteObject();
    m_bMarkSelectOnly = FALSE;
    m_pNotify = nullptr;
}

// The button is created first and sized to its caption, and only then placed, because its width
// and height are needed for the anchor. Right-aligned at x = 200, a button 40 wide starts at 160.
void CCalender::CreateButton(CExtButton* pButton, const char* caption, int x, int y,
                             BOOL bAlignRight, BOOL bAlignBottom)
{
    tagFONTSTRUCT font{};
    win::SetTextField(font.szFaceName, sizeof font.szFaceName, m_info.szFaceName);
    font.nHeight = m_info.wDayFontHeight;
    font.bBold = 1;
    pButton->CreateTextButton(WS_VISIBLE, 1, m_info.clrBackground, m_info.clrTodayShadow,
                              m_info.clrToday, caption, &font, m_hCursor, this, this);
    pButton->Resize();
    CRect rc;
    pButton->GetWindowRect(&rc);
    // The anchor is the button's right or bottom edge where asked.
    pButton->MoveWindow(bAlignRight ? x - rc.Width() : x, bAlignBottom ? y - rc.Height() : y,
                        rc.Width(), rc.Height());
}

int CCalender::OnCreate(LPCREATESTRUCT cs)
{
    if (Default() == -1)
        return -1;
    // Text is UTF-8 throughout, so every face takes the default character set.
    auto makeFont = [this](CFont& font, int height, int weight)
    {
        font.CreateFont(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DRAFT_QUALITY, DEFAULT_PITCH,
                        m_info.szFaceName);
    };
    makeFont(m_fontDay, m_info.wDayFontHeight, FW_NORMAL);
    makeFont(m_fontBoldDay, m_info.wDayFontHeight, FW_BOLD);
    makeFont(m_fontWeek, m_info.wWeekFontHeight, FW_NORMAL);
    makeFont(m_fontTitle, m_info.wTitleFontHeight, FW_BOLD);

    // A name is taken only with its line feed; the names after a missing one stay empty.
    const char* p = m_info.szWeekDay;
    for (CString& name : m_strWeekDay)
        name.Empty();
    for (int i = 0; i < 7; ++i)
    {
        const char* end = std::strchr(p, '\n');
        if (!end)
            break;
        // The length leaves out the line feed, and the next name starts one past it:
        // \"Su\\nMo\\n\" fills two names and leaves five empty.
        m_strWeekDay[i] = CString(p, int(end - p));
        p = end + 1;
    }

    // Today is read once here; painting, GetTodayDate and the today button all use these stored
    // values.
    SYSTEMTIME st{};
    ::GetLocalTime(&st);
    m_nTodayYear = st.wYear;
    m_nTodayMonth = st.wMonth;
    m_nTodayDay = st.wDay;

    // Six week rows are reserved whatever the month, since a month can touch six weeks. With cells
    // 20 wide and a margin of 5 the window is 150 wide.
    const int width = 7 * m_info.wCellWidth + 2 * m_info.wMarginX;
    const int height =
        m_info.wTitleHeight + m_info.wWeekHeight + 6 * m_info.wCellHeight + 2 * m_info.wMarginY;
    ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, width, height, SWP_NOMOVE);

    // The today button sits in the bottom right corner inside the margins; the other two stand
    // with their bottom edge on the lower edge of the title.
    CreateButton(m_pTodayButton, m_info.szToday, width - m_info.wMarginX, height - m_info.wMarginY,
                 TRUE, TRUE);
    CreateButton(m_pPrevButton, "  <<", m_info.wMarginX, m_info.wMarginY + m_info.wTitleHeight,
                 FALSE, TRUE);
    CreateButton(m_pNextButton, ">>  ", width - m_info.wMarginX,
                 m_info.wMarginY + m_info.wTitleHeight, TRUE, TRUE);
    return 0;
}

// A month outside 1 to 12 returns 0 and changes nothing. A day past the end is cut to the last
// one, so 31 in April selects 30; day 0 leaves no day selected.
int CCalender::SetDate(UINT nYear, UINT nMonth, UINT nDay, BOOL bRepaint)
{
    if (nMonth == 0 || nMonth > 12)
        return 0;
    m_nYear = int(nYear);
    m_nMonth = int(nMonth);
    m_nFirstWeekDay = GetWeekDay(m_nYear, m_nMonth, 1);
    m_nMonthDays = GetMonthDay(m_nYear, m_nMonth);
    m_nSelDay = int(std::min<UINT>(nDay, UINT(m_nMonthDays)));
    if (bRepaint && m_hWnd)
        Invalidate(TRUE);
    return 1;
}

int CCalender::GetDate(UINT& nYear, UINT& nMonth, UINT& nDay) const
{
    nYear = UINT(m_nYear);
    nMonth = UINT(m_nMonth);
    nDay = UINT(m_nSelDay);
    return 1;
}

int CCalender::GetTodayDate(UINT& nYear, UINT& nMonth, UINT& nDay) const
{
    nYear = UINT(m_nTodayYear);
    nMonth = UINT(m_nTodayMonth);
    nDay = UINT(m_nTodayDay);
    return 1;
}

// Takes the same path as a click on the today button, with all its notifications, so it needs the
// window and the button.
int CCalender::SetToday()
{
    if (!m_hWnd || !m_pTodayButton)
        return 0;
    OnEBTClick(m_pTodayButton->m_hWnd);
    return 1;
}

int CCalender::DateSelect(int nDay, BOOL bRepaint)
{
    // The upper bound is at least 1 because clamp needs its bounds in order, and the month has 0
    // days until SetDate has run.
    m_nSelDay = std::clamp(nDay, 1, std::max(m_nMonthDays, 1));
    if (bRepaint && m_hWnd)
        Invalidate(TRUE);
    return 1;
}

int CCalender::ShowShadow(BOOL bOn, BOOL bRepaint)
{
    m_bShadow = bOn;
    if (bRepaint && m_hWnd)
        Invalidate(TRUE);
    return 1;
}

int CCalender::SetMark(const CDateMark* pMarks, BOOL bRepaint)
{
    if (!m_pMarks)
        return 0;
    m_pMarks->Copy(pMarks);
    if (bRepaint && m_hWnd)
        Invalidate(TRUE);
    return 1;
}

// Unlike SetMark this asks for no repaint, so a new mark shows at the next painting of its day.
int CCalender::AddMark(const tagCALDATE* pDate)
{
    if (!m_pMarks)
        return 0;
    return m_pMarks->AddGrowing(pDate, MARK_GROWTH);
}

int CCalender::AddMark(UINT nYear, UINT nMonth, UINT nDay)
{
    const tagCALDATE d = MakeCalDate(nYear, nMonth, nDay);
    return AddMark(&d);
}

int CCalender::SortDateMark()
{
    return m_pMarks ? m_pMarks->Sort() : 0;
}

BOOL CCalender::IsIntercalary(int nYear)
{
    return (nYear % 4 == 0 && nYear % 100 != 0) || nYear % 400 == 0;
}

int CCalender::GetMonthDay(int nYear, int nMonth)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (nMonth < 1 || nMonth > 12)
        return 0;
    return nMonth == 2 && IsIntercalary(nYear) ? 29 : kDays[nMonth - 1];
}

// Counts days with 1 January of year 0 as day 1. For 1 January 2000 that is 730000 plus 485 leap
// days (499 - 19 + 4 + 1) plus 1, giving 730486.
long CCalender::GetTotalDay(int nYear, int nMonth, int nDay)
{
    // Whole years 0 .. year - 1; year 0 is a leap year by the Gregorian rule.
    long total = 365L * nYear;
    if (nYear > 0)
    {
        const long y = nYear - 1;
        total += y / 4 - y / 100 + y / 400 + 1;
    }
    for (int m = 1; m < nMonth && m <= 12; ++m)
        total += GetMonthDay(nYear, m);
    return total + nDay;
}

// 0 is Sunday and 6 Saturday: 730486 + 5 leaves 6, so 1 January 2000 is a Saturday. The second
// remainder keeps the result in 0 to 6 for negative totals too.
int CCalender::GetWeekDay(int nYear, int nMonth, int nDay)
{
    return int(((GetTotalDay(nYear, nMonth, nDay) + 5) % 7 + 7) % 7);
}

// The month's first day is shifted by its weekday. If the 1st is a Saturday (6), day 31 has index
// 36: column 1 of the sixth row. HitDay is the inverse and must change with it.
CRect CCalender::GetDayRect(int nDay) const
{
    const int i = m_nFirstWeekDay + nDay - 1;
    const int x = m_info.wMarginX + (i % 7) * m_info.wCellWidth;
    const int y =
        m_info.wMarginY + m_info.wTitleHeight + m_info.wWeekHeight + (i / 7) * m_info.wCellHeight;
    return CRect(x, y, x + m_info.wCellWidth, y + m_info.wCellHeight);
}

// A disabled calendar draws the text once, in the shadow colour. Otherwise the shadow goes one
// pixel right and down and must come first, so that the text lies on top.
void CCalender::DrawShadowText(CDC* pDC, int x, int y, const CString& text, COLORREF colour,
                               COLORREF shadow)
{
    if (!IsWindowEnabled())
    {
        pDC->SetTextColor(shadow);
        pDC->TextOut(x, y, text);
        return;
    }
    if (m_bShadow)
    {
        pDC->SetTextColor(shadow);
        pDC->TextOut(x + 1, y + 1, text);
    }
    pDC->SetTextColor(colour);
    pDC->TextOut(x, y, text);
}

// The selected day wins over today, and today over the weekday colours. While only marked days can
// be selected, an unmarked selected day is drawn like any other. Marks on ordinary days show as
// the strong colour and the bold font.
int CCalender::DrawDate(CDC* pDC, int nDay, BOOL bErase)
{
    const BOOL marked = m_pMarks && m_pMarks->Search(m_nYear, m_nMonth, nDay);
    if (nDay == m_nSelDay && (!m_bMarkSelectOnly || marked))
        return DrawDate(pDC, m_info.clrSelected, m_info.clrSelectedShadow, &m_fontBoldDay, nDay,
                        bErase);
    if (m_nYear == m_nTodayYear && m_nMonth == m_nTodayMonth && nDay == m_nTodayDay)
        return DrawDate(pDC, m_info.clrToday, m_info.clrTodayShadow, &m_fontBoldDay, nDay, bErase);
    const int w = (m_nFirstWeekDay + nDay - 1) % 7;
    COLORREF text, shadow;
    if (w == 0)
    {
        text = marked ? m_info.clrStrongSunday : m_info.clrSunday;
        shadow = m_info.clrSundayShadow;
    }
    else if (w == 6)
    {
        text = marked ? m_info.clrStrongSaturday : m_info.clrSaturday;
        shadow = m_info.clrSaturdayShadow;
    }
    else
    {
        text = marked ? m_info.clrStrongDay : m_info.clrDay;
        shadow = m_info.clrDayShadow;
    }
    return DrawDate(pDC, text, shadow, marked ? &m_fontBoldDay : &m_fontDay, nDay, bErase);
}

int CCalender::DrawDate(CDC* pDC, COLORREF text, COLORREF shadow, CFont* pFont, int nDay,
                        BOOL bErase)
{
    const CRect cell = GetDayRect(nDay);
    // A single redrawn day has no erased background under it; without the fill, bold digits would
    // show through the thinner ones that replace them.
    if (bErase)
        pDC->FillSolidRect(&cell, m_info.clrBackground);
    CFont* pOld = pDC->SelectObject(pFont);
    CString s;
    s.Format("%d", nDay);
    const CSize size = pDC->GetTextExtent(s);
    pDC->SetBkColor(m_info.clrBackground);
    // With a shadow the background must be transparent, or the box behind the text would cover the
    // shadow.
    pDC->SetBkMode(m_bShadow ? TRANSPARENT : OPAQUE);
    DrawShadowText(pDC, cell.left + (cell.Width() - size.cx) / 2,
                   cell.top + (cell.Height() - size.cy) / 2, s, text, shadow);
    pDC->SelectObject(pOld);
    return 1;
}

void CCalender::OnPaint()
{
    CPaintDC dc(this);
    dc.SetBkColor(m_info.clrBackground);
    dc.SetBkMode(m_bShadow ? TRANSPARENT : OPAQUE);
    CRect client;
    GetClientRect(&client);

    CString title;
    // Format 0 gives \"2024.03\", 1 gives \"03.2024\", and any other value leaves the title out.
    if (m_info.nTitleFormat == 0)
        title.Format("%04d.%02d", m_nYear, m_nMonth);
    else if (m_info.nTitleFormat == 1)
        title.Format("%02d.%04d", m_nMonth, m_nYear);
    CFont* pOld = dc.SelectObject(&m_fontTitle);
    if (!title.IsEmpty())
    {
        const CSize size = dc.GetTextExtent(title);
        DrawShadowText(&dc, (client.Width() - size.cx) / 2,
                       m_info.wMarginY + (m_info.wTitleHeight - size.cy) / 2, title,
                       m_info.clrTitle, m_info.clrTitleShadow);
    }

    dc.SelectObject(&m_fontWeek);
    for (int i = 0; i < 7; ++i)
    {
        const CSize size = dc.GetTextExtent(m_strWeekDay[i]);
        const COLORREF strong = i == 0   ? m_info.clrStrongSunday
                                : i == 6 ? m_info.clrStrongSaturday
                                         : m_info.clrStrongDay;
        const COLORREF shadow = i == 0   ? m_info.clrSundayShadow
                                : i == 6 ? m_info.clrSaturdayShadow
                                         : m_info.clrDayShadow;
        DrawShadowText(&dc,
                       m_info.wMarginX + i * m_info.wCellWidth + (m_info.wCellWidth - size.cx) / 2,
                       m_info.wMarginY + m_info.wTitleHeight + (m_info.wWeekHeight - size.cy) / 2,
                       m_strWeekDay[i], strong, shadow);
    }
    dc.SelectObject(pOld);

    // No erasing here, as OnEraseBkgnd has filled the window. Before the first SetDate the month
    // has 0 days and none is drawn.
    for (int d = 1; d <= m_nMonthDays; ++d)
        DrawDate(&dc, d, FALSE);
}

BOOL CCalender::OnEraseBkgnd(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, m_info.clrBackground);
    return TRUE;
}

void CCalender::OnEnable(BOOL bEnable)
{
    Default();
    // DrawShadowText picks its colours by the enabled state, so the whole window is painted again.
    Invalidate(TRUE);
}

// Returns 0 outside the grid and on cells without a day. Negative offsets are refused before
// dividing, since division rounds toward zero and would place them in the first row or column.
int CCalender::HitDay(CPoint point) const
{
    const int cw = m_info.wCellWidth, ch = m_info.wCellHeight;
    if (cw == 0 || ch == 0)
        return 0;
    const int x = point.x - m_info.wMarginX;
    const int y = point.y - (m_info.wMarginY + m_info.wTitleHeight + m_info.wWeekHeight);
    if (x < 0 || x >= 7 * cw || y < 0 || y >= 6 * ch)
        return 0;
    const int day = (y / ch) * 7 + x / cw - m_nFirstWeekDay + 1;
    return day >= 1 && day <= m_nMonthDays ? day : 0;
}

// Day 0, HitDay's answer for no day, can never be selected; with m_bMarkSelectOnly the day must
// carry a mark as well.
BOOL CCalender::MaySelect(int nDay) const
{
    return nDay > 0 &&
           (!m_bMarkSelectOnly || (m_pMarks && m_pMarks->Search(m_nYear, m_nMonth, nDay)));
}

void CCalender::RedrawDay(int nDay)
{
    // The old selection may be 0 when nothing was selected, and such a day has no cell.
    if (nDay < 1 || nDay > m_nMonthDays)
        return;
    CClientDC dc(this);
    DrawDate(&dc, nDay, TRUE);
}

void CCalender::OnLButtonDown(UINT nFlags, CPoint point)
{
    const int day = HitDay(point);
    if (!MaySelect(day))
        return;
    const int old = m_nSelDay;
    // The selection moves on the press already; m_nPressDay only remembers that a press on a day
    // is under way, for the move and the release.
    m_nSelDay = m_nPressDay = day;
    RedrawDay(old);
    RedrawDay(day);
}

void CCalender::OnMouseMove(UINT nFlags, CPoint point)
{
    const int day = HitDay(point);
    m_bOverDay = day != 0;
    // The flags must equal MK_LBUTTON exactly, so dragging with Shift or Ctrl held leaves the
    // selection alone.
    if (nFlags == MK_LBUTTON && m_nPressDay && MaySelect(day) && day != m_nSelDay)
    {
        const int old = m_nSelDay;
        m_nSelDay = m_nPressDay = day;
        RedrawDay(old);
        RedrawDay(day);
    }
}

void CCalender::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (!m_nPressDay)
        return;
    const int day = HitDay(point);
    // A release away from the selected day sends no CN_SELECT, though the selection stays where
    // the press or drag put it.
    if (MaySelect(day) && day == m_nSelDay)
        PostNotify(CN_SELECT);
    m_nPressDay = 0;
}

BOOL CCalender::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (m_bOverDay && m_hCursor)
    {
        ::SetCursor(m_hCursor);
        return TRUE;
    }
    return BOOL(Default());
}

void CCalender::OnActivate(UINT nState, CWnd* pOther, BOOL bMinimized)
{
    Default();
    if (nState == WA_INACTIVE)
        PostNotify(CN_INACTIVE);
    else if (nState == WA_ACTIVE)
        PostNotify(CN_ACTIVE);
}

LRESULT CCalender::OnEBTMsg(WPARAM wParam, LPARAM lParam)
{
    if (wParam == 1)
        OnEBTClick(reinterpret_cast<HWND>(lParam));
    return 0;
}

void CCalender::OnEBTClick(HWND hButton)
{
    if (!hButton)
        return;
    if (m_pTodayButton && hButton == m_pTodayButton->m_hWnd)
    {
        PostNotify(CN_TODAYPRESSED);
        // Compared before SetDate overwrites the shown month.
        const BOOL monthChanged = m_nTodayYear != m_nYear || m_nTodayMonth != m_nMonth;
        SetDate(m_nTodayYear, m_nTodayMonth, m_nTodayDay, TRUE);
        PostNotify(CN_TODAYSET);
        // This one is sent, so the owner handles it at once, usually ahead of the notifications
        // posted around it.
        if (monthChanged)
            SendNotify(CN_TODAYMONTH);
        PostNotify(CN_SELECT);
    }
    else if (m_pNextButton && hButton == m_pNextButton->m_hWnd)
    {
        if (++m_nMonth > 12)
        {
            m_nMonth = 1;
            ++m_nYear;
        }
        // The owner is told before SetDate runs: GetDate already gives the new month, still with
        // the old day, and marks set now are in place for the repaint.
        SendNotify(CN_NEXTMONTH);
        // The selected day is carried over and cut to the new month: 31 March becomes 30 April,
        // and going back then gives 30 March.
        SetDate(m_nYear, m_nMonth, m_nSelDay, TRUE);
    }
    else if (m_pPrevButton && hButton == m_pPrevButton->m_hWnd)
    {
        if (--m_nMonth < 1)
        {
            m_nMonth = 12;
            --m_nYear;
        }
        SendNotify(CN_PREVMONTH);
        SetDate(m_nYear, m_nMonth, m_nSelDay, TRUE);
    }
}

// Returns without waiting, so the owner reacts after the current handler has finished.
void CCalender::PostNotify(int nCode)
{
    if (m_pNotify && m_pNotify->m_hWnd)
        m_pNotify->PostMessage(WM_CTRL_CALENDAR, WPARAM(nCode), reinterpret_cast<LPARAM>(m_hWnd));
}

// Waits until the owner has handled the message; the month changes rely on this.
void CCalender::SendNotify(int nCode)
{
    if (m_pNotify && m_pNotify->m_hWnd)
        m_pNotify->SendMessage(WM_CTRL_CALENDAR, WPARAM(nCode), reinterpret_cast<LPARAM>(m_hWnd));
}
