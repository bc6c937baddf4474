// The search face's month calendar: six rows of seven days from a Sunday, in the panel's free
// space under the clock. Days that hold recordings are lit, the play date is filled and today
// is framed; a click on a day is that day's calendar command.
#include "lang/LangManager.h"
#include "shell/CachedFontText.h"
#include "shell/MainSkinDlg.h"

namespace
{
// The calendar's place: the month line, then the day cells.
constexpr int kLeft = 907;
constexpr int kTop = 122;
constexpr int kCellWidth = 16;
constexpr int kCellHeight = 18;
constexpr int kDaysTop = kTop + 16;
constexpr int kColumns = 7;
constexpr int kTextHeight = 11;
constexpr COLORREF kOtherMonth = RGB(70, 78, 88);
constexpr COLORREF kNoRecording = RGB(150, 158, 168);
constexpr COLORREF kRecorded = RGB(80, 220, 120);
constexpr COLORREF kSelectedFill = RGB(40, 120, 200);
constexpr COLORREF kTodayFrame = RGB(230, 200, 60);
constexpr COLORREF kWhite = RGB(255, 255, 255);
// Right of the month line: the wait for the month's recorded days.
constexpr int kWaitLeft = kLeft + 50;
constexpr COLORREF kWaitText = RGB(230, 200, 60);

} // namespace

CRect CMainSkinDlg::CalendarCellRect(int i)
{
    const int x = kLeft + (i % kColumns) * kCellWidth;
    const int y = kDaysTop + (i / kColumns) * kCellHeight;
    return CRect(x, y, x + kCellWidth, y + kCellHeight);
}

CRect CMainSkinDlg::CalendarRect()
{
    return CRect(kLeft, kTop, kLeft + kColumns * kCellWidth,
                 kDaysTop + (CALENDAR_CELLS / kColumns) * kCellHeight);
}

int CMainSkinDlg::CalendarCellAt(CPoint pt)
{
    for (int i = 0; i < CALENDAR_CELLS; ++i)
        if (CalendarCellRect(i).PtInRect(pt))
            return i;
    return -1;
}

void CMainSkinDlg::DrawCalendar(CDC* pDC)
{
    TIME_ZONE_INFORMATION zone{};
    GetPlaySiteTimeZone(&zone);
    SYSTEMTIME play{};
    const CQTime playTime = GetPlayTime();
    if (playTime.IsNull() || !playTime.GetLocalSystemTime(&zone, &play, nullptr))
        return;
    CString month;
    month.Format("%04d-%02d", play.wYear, play.wMonth);
    DrawCachedFontText(pDC, kLeft + 2, kTop, month, kTextHeight, 0, FW_BOLD, kNoRecording, "Arial",
                       TRANSPARENT);
    if (IsMonthDaysWaiting())
        DrawCachedFontText(pDC, kWaitLeft, kTop, CLangManager::LoadString("_IDS_MSG_C_SYS_LOADING"),
                           kTextHeight, 0, FW_NORMAL, kWaitText, "Arial", TRANSPARENT);
    for (int i = 0; i < CALENDAR_CELLS; ++i)
    {
        const tagCALENDARDAY& day = m_aCalendarDays[i];
        const CRect cell = CalendarCellRect(i);
        COLORREF colour = !day.bInMonth ? kOtherMonth : day.bRecorded ? kRecorded : kNoRecording;
        if (day.bSelected)
        {
            pDC->FillSolidRect(cell.left + 1, cell.top + 1, cell.Width() - 2, cell.Height() - 2,
                               kSelectedFill);
            colour = kWhite;
        }
        if (day.bToday)
        {
            CBrush frame(kTodayFrame);
            pDC->FrameRect(&cell, &frame);
        }
        CString text;
        text.Format("%d", day.nDay);
        const int x = cell.left + (day.nDay < 10 ? 5 : 2);
        DrawCachedFontText(pDC, x, cell.top + 3, text, kTextHeight, 0,
                           day.bRecorded ? FW_BOLD : FW_NORMAL, colour, "Arial", TRANSPARENT);
    }
}

void CMainSkinDlg::InvalidatePlayFields()
{
    // The right-hand panel holds the calendar, the date and time fields, speed and delay: each
    // shown frame repaints only it.
    static const CRect kPanel(901, kTop, 1020, 660);
    if (m_hWnd)
        InvalidateRect(&kPanel, FALSE);
}

void CMainSkinDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_bSearchMode)
    {
        const int cell = CalendarCellAt(point);
        if (cell >= 0)
        {
            OnCalendarDay(IDC_CALENDAR_DAY_FIRST + UINT(cell));
            return;
        }
        if (OnSliderButtonDown(point))
            return;
    }
    CDialog::OnLButtonDown(nFlags, point);
}
