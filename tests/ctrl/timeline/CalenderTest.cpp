/*
 * Checks a month calendar: its static date arithmetic, date changes by call, button and mouse, and
 * the pixels it draws. Info fills the record that gives a calendar its names, sizes and colours,
 * and the fixture creates one from it under a parent that records notices. Click and Mouse send a
 * message and then pump the queue, because some notices are posted and would not have arrived yet.
 * Codes returns the notice codes in order and empties the record, so a later call sees only new
 * ones.
 */
#include "ctrl/Calender.h"
#include "ctrl/CtrlMessages.h"

#include "../ControlFixture.h"

#include <cstring>

namespace
{

tagCALENDERINFO Info()
{
    tagCALENDERINFO info{};
    // Create compares this size; with 475 it refuses the record.
    info.dwSize = 476;
    // Sunday comes first, and each name ends with a line feed, the seventh too; without it that
    // name is not drawn.
    std::strcpy(info.szWeekDay, "Su\nMo\nTu\nWe\nTh\nFr\nSa\n");
    std::strcpy(info.szToday, "Today");
    info.wCellWidth = 24;
    info.wCellHeight = 18;
    info.wTitleHeight = 24;
    info.wWeekHeight = 20;
    info.wMarginX = 4;
    info.wMarginY = 4;
    info.wWeekFontHeight = 12;
    info.wDayFontHeight = 12;
    info.wTitleFontHeight = 16;
    std::strcpy(info.szFaceName, "Arial");
    // The drawing test recognises parts by exact colour, so the colours it looks for must stay
    // different from one another.
    info.clrDay = RGB(30, 30, 30);
    info.clrSunday = RGB(200, 30, 30);
    info.clrSaturday = RGB(30, 30, 200);
    info.clrToday = RGB(120, 120, 120);
    info.clrSelected = RGB(170, 0, 255);
    info.clrStrongDay = RGB(0, 0, 0);
    info.clrStrongSunday = RGB(250, 0, 0);
    info.clrStrongSaturday = RGB(0, 0, 250);
    info.clrTitle = RGB(0, 200, 100);
    info.clrDayShadow = RGB(127, 127, 127);
    info.clrSundayShadow = RGB(150, 0, 0);
    info.clrSaturdayShadow = RGB(0, 0, 150);
    info.clrTodayShadow = RGB(170, 170, 170);
    info.clrSelectedShadow = RGB(170, 0, 255);
    info.clrTitleShadow = RGB(0, 100, 50);
    info.clrBackground = RGB(255, 255, 255);
    return info;
}

class CalenderTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        info = Info();
        // No size is given here; the calendar works it out from the cells, titles and margins in
        // info.
        ASSERT_TRUE(cal.Create(WS_CHILD | WS_VISIBLE, 0, &info, nullptr, &parent, nullptr));
    }
    void Click(CExtButton* b)
    {
        // Stands in for the button's own notice to the calendar; the window handle in lParam tells
        // which button it was.
        cal.SendMessage(WM_CTRL_EXTBUTTON, 1, reinterpret_cast<LPARAM>(b->m_hWnd));
        Pump();
    }
    void Mouse(UINT msg, int day, UINT keys = MK_LBUTTON)
    {
        // The cell depends on the month shown, so SetDate has to come before Mouse.
        const CPoint c = cal.GetDayRect(day).CenterPoint();
        cal.SendMessage(msg, keys, Point(c.x, c.y));
        Pump();
    }
    std::vector<WPARAM> Codes()
    {
        std::vector<WPARAM> codes;
        for (const Notice& n : parent.notices)
        {
            EXPECT_EQ(n.message, WM_CTRL_CALENDAR);
            EXPECT_EQ(n.lParam, reinterpret_cast<LPARAM>(cal.m_hWnd));
            codes.push_back(n.wParam);
        }
        parent.notices.clear();
        return codes;
    }
    std::string Date()
    {
        UINT y, m, d;
        cal.GetDate(y, m, d);
        return std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(d);
    }

    tagCALENDERINFO info;
    CCalender cal;
};

} // namespace

TEST(CalenderArithmetic, WeekDaysMonthLengthsAndDayCounts)
{
    struct
    {
        // Weekdays count from Sunday as 0: 1 January 2024 was a Monday and gives 1.
        int y, m, d, weekday;
    } days[] = {{2024, 1, 1, 1}, {2000, 3, 1, 3},  {2026, 12, 14, 1}, {1900, 1, 1, 1},
                {2027, 1, 1, 5}, {2024, 2, 29, 4}, {1, 1, 1, 1},      {9999, 12, 31, 5}};
    for (auto c : days)
        EXPECT_EQ(CCalender::GetWeekDay(c.y, c.m, c.d), c.weekday) << c.y << "-" << c.m;

    struct
    {
        // 1900 divides by 100 but not by 400 and has 28 days in February, while 2000 has 29. A
        // month outside 1 to 12 has 0 days.
        int y, m, days;
    } months[] = {{1900, 2, 28}, {2000, 2, 29},  {2024, 2, 29}, {2023, 2, 28},
                  {2026, 4, 30}, {2026, 12, 31}, {2026, 13, 0}, {2026, 0, 0}};
    for (auto c : months)
        EXPECT_EQ(CCalender::GetMonthDay(c.y, c.m), c.days) << c.y << "-" << c.m;

    // Consecutive days count on across month and year ends.
    EXPECT_EQ(CCalender::GetTotalDay(2024, 1, 1) - CCalender::GetTotalDay(2023, 12, 31), 1);
    EXPECT_EQ(CCalender::GetTotalDay(2024, 3, 1) - CCalender::GetTotalDay(2024, 2, 29), 1);
    // 2024 is a leap year, so its first day and that of 2025 are 366 apart.
    EXPECT_EQ(CCalender::GetTotalDay(2025, 1, 1) - CCalender::GetTotalDay(2024, 1, 1), 366);
    // The count starts at 1, not 0, on the first day of year 0; that year's 366 days then give 367
    // for year 1.
    EXPECT_EQ(CCalender::GetTotalDay(0, 1, 1), 1);
    EXPECT_EQ(CCalender::GetTotalDay(1, 1, 1), 367); // year 0 is a leap year
}

TEST_F(CalenderTest, CreateRefusesABadRecordOrNoParent)
{
    CCalender other;
    tagCALENDERINFO bad = Info();
    bad.dwSize = 475;
    EXPECT_FALSE(other.Create(WS_CHILD, 0, &bad, nullptr, &parent, nullptr));
    EXPECT_FALSE(other.Create(WS_CHILD, 0, &info, nullptr, nullptr, nullptr));
    EXPECT_FALSE(other.Create(WS_CHILD, 0, nullptr, nullptr, &parent, nullptr));
    // None of the three refusals may leave a window behind.
    EXPECT_EQ(other.m_hWnd, nullptr);
    // Without a window these calls return 0 instead of failing.
    EXPECT_EQ(other.AddMark(2026, 1, 1), 0);
    EXPECT_EQ(other.SetToday(), 0);

    // The window takes the size of its grid.
    CRect rc;
    cal.GetClientRect(&rc);
    // Seven columns of 24 and a margin of 4 on both sides make 176.
    EXPECT_EQ(rc.Width(), 7 * 24 + 8);
    // Title, weekday row, six weeks of 18 and the margins: 24 + 20 + 108 + 8 = 160. Six rows are
    // kept whatever the month needs.
    EXPECT_EQ(rc.Height(), 24 + 20 + 6 * 18 + 8);
}

TEST_F(CalenderTest, SetDateClampsAndMonthButtonsCrossYearEnds)
{
    // A day past the end of the month is cut to its last day and counts as success; a bad month is
    // refused and the date stays.
    EXPECT_EQ(cal.SetDate(2023, 2, 31, TRUE), 1);
    EXPECT_EQ(Date(), "2023-2-28");
    EXPECT_EQ(cal.SetDate(2023, 13, 1, TRUE), 0);
    EXPECT_EQ(cal.SetDate(2023, 0, 1, TRUE), 0);
    EXPECT_EQ(Date(), "2023-2-28");

    cal.SetDate(2023, 12, 31, TRUE);
    Click(cal.GetNextButton());
    EXPECT_EQ(Date(), "2024-1-31");
    Click(cal.GetNextButton());
    EXPECT_EQ(Date(), "2024-2-29");
    Click(cal.GetPrevButton());
    Click(cal.GetPrevButton());
    // The day cut to 29 in February is not restored on the way back, so December shows 29 and not
    // 31.
    EXPECT_EQ(Date(), "2023-12-29");
    // 5 is the next button and 6 the previous one. The SetDate calls above add no codes.
    EXPECT_EQ(Codes(), (std::vector<WPARAM>{5, 5, 6, 6}));

    // DateSelect also cuts to the month: 40 becomes 31 and -3 becomes 1.
    cal.DateSelect(40, FALSE);
    EXPECT_EQ(Date(), "2023-12-31");
    cal.DateSelect(-3, FALSE);
    EXPECT_EQ(Date(), "2023-12-1");
}

TEST_F(CalenderTest, TodayButtonReportsInOrder)
{
    UINT ty, tm, td;
    cal.GetTodayDate(ty, tm, td);
    SYSTEMTIME st{};
    GetLocalTime(&st);
    EXPECT_EQ(ty, st.wYear);
    // A year back on day 1 is never today, and day 1 exists in any month, so the button has a real
    // change to make.
    cal.SetDate(ty - 1, tm, 1, FALSE);
    Click(cal.GetTodayButton());
    EXPECT_EQ(Date(), std::to_string(ty) + "-" + std::to_string(tm) + "-" + std::to_string(td));
    // 8 is sent at once; the others are posted in their order around it.
    EXPECT_EQ(Codes(), (std::vector<WPARAM>{8, 7, 4, 1}));
    // SetToday alone gives the same codes without 8, which therefore belongs to the button. They
    // are posted, hence the Pump.
    EXPECT_EQ(cal.SetToday(), 1);
    Pump();
    EXPECT_EQ(Codes(), (std::vector<WPARAM>{7, 4, 1}));
}

TEST_F(CalenderTest, MouseSelectsAndReportsOnRelease)
{
    cal.SetDate(2026, 3, 1, TRUE); // 1 March 2026 is a Sunday
    // A Sunday stands in the first column, which begins right after the margin of 4.
    EXPECT_EQ(cal.GetDayRect(1).left, 4);
    Mouse(WM_LBUTTONDOWN, 10);
    EXPECT_EQ(Date(), "2026-3-10");
    Mouse(WM_MOUSEMOVE, 12);
    EXPECT_EQ(Date(), "2026-3-12");
    Mouse(WM_LBUTTONUP, 12, 0);
    // Press and drag change the date without a notice; only the release on the selected day
    // reports, once.
    EXPECT_EQ(Codes(), std::vector<WPARAM>{1});

    // Released elsewhere than on the selected day: nothing is reported.
    Mouse(WM_LBUTTONDOWN, 20);
    // (1, 1) lies in the margin. The selection made by the press stays all the same.
    cal.SendMessage(WM_LBUTTONUP, 0, Point(1, 1));
    Pump();
    EXPECT_EQ(Codes(), std::vector<WPARAM>{});
    EXPECT_EQ(Date(), "2026-3-20");
    // Cells before day 1 and after the last day are no days.
    cal.SetDate(2026, 4, 1, FALSE); // Wednesday
    // y is 50, and the first week begins at 4 + 24 + 20 = 48; x 6 is in the Sunday column. The 1st
    // is a Wednesday, so this cell is empty.
    cal.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Point(6, 4 + 24 + 20 + 2));
    EXPECT_EQ(Date(), "2026-4-1");
}

TEST_F(CalenderTest, MarkSelectOnlyKeepsToMarkedDays)
{
    cal.SetDate(2026, 3, 1, TRUE);
    cal.AddMark(2026, 3, 15);
    cal.AddMark(2026, 3, 5);
    // The marks were added as 15, then 5, so they are sorted before the calendar is used.
    cal.SortDateMark();
    cal.SetMarkSelectOnly(TRUE);
    // Day 9 has no mark, so press and release leave the date alone and report nothing.
    Mouse(WM_LBUTTONDOWN, 9);
    Mouse(WM_LBUTTONUP, 9, 0);
    EXPECT_EQ(Date(), "2026-3-1");
    EXPECT_EQ(Codes(), std::vector<WPARAM>{});
    Mouse(WM_LBUTTONDOWN, 15);
    Mouse(WM_LBUTTONUP, 15, 0);
    EXPECT_EQ(Date(), "2026-3-15");
    EXPECT_EQ(Codes(), std::vector<WPARAM>{1});

    // Marks grow past the first 100.
    for (int i = 0; i < 150; ++i)
        EXPECT_EQ(cal.AddMark(2027, 1 + i % 12, 1 + i % 28), 1);
    // Replacing the marks with an empty set must leave the calendar able to take new ones.
    CDateMark none;
    EXPECT_EQ(cal.SetMark(&none, FALSE), 1);
    EXPECT_EQ(cal.AddMark(2026, 3, 9), 1);
}

TEST_F(CalenderTest, DrawsTitleMarksAndSelection)
{
    cal.MoveWindow(10, 10, 7 * 24 + 8, 24 + 20 + 6 * 18 + 8);
    cal.SetDate(2026, 3, 18, FALSE);
    cal.AddMark(2026, 3, 8);
    cal.SortDateMark();
    cal.ShowShadow(TRUE, TRUE);
    const QImage shot = Shot(cal.m_hWnd, "calendar-march-2026");
    // True as soon as one pixel matches exactly; blended edge pixels of the letters do not count.
    auto hasColour = [&](const CRect& r, COLORREF c)
    {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (shot.pixel(x, y) == Rgb(c))
                    return true;
        return false;
    };
    EXPECT_TRUE(hasColour(cal.GetDayRect(18), info.clrSelected));
    EXPECT_TRUE(hasColour(cal.GetDayRect(8), info.clrStrongSunday)); // a marked Sunday
    EXPECT_TRUE(hasColour(cal.GetDayRect(15), info.clrSunday));
    EXPECT_TRUE(hasColour(cal.GetDayRect(14), info.clrSaturday));
    // The title band runs from the margin at 4 down to 4 + 24 = 28.
    EXPECT_TRUE(hasColour(CRect(0, 4, 7 * 24 + 8, 28), info.clrTitle));
    // The selection colour must not spill from the 18th onto another Sunday cell.
    EXPECT_FALSE(hasColour(cal.GetDayRect(15), info.clrSelected));
}

TEST(CalenderNames, SeventhNameNeedsItsLineFeed)
{
    CGenericWnd parent;
    CRect rc(0, 0, 300, 300);
    ASSERT_TRUE(parent.Create("p", "CalNamesParent", WS_POPUP, 0, 0, &rc, nullptr));
    tagCALENDERINFO info = Info();
    // The last name has no line feed after it, unlike in Info.
    std::strcpy(info.szWeekDay, "A\nB\nC\nD\nE\nF\nG");
    CCalender cal;
    ASSERT_TRUE(cal.Create(WS_CHILD | WS_VISIBLE, 0, &info, nullptr, &parent, nullptr));
    const QImage shot = AfxGrabWindow(cal.m_hWnd);
    // The Saturday column of the weekday row stays blank.
    const int x0 = 4 + 6 * 24, y0 = 4 + 24;
    // x0 is 148 and y0 is 28, so the scan covers the 24 by 20 pixels of the seventh column's name.
    bool blank = true;
    for (int y = y0; y < y0 + 20; ++y)
        for (int x = x0; x < x0 + 24; ++x)
            blank = blank && shot.pixel(x, y) == qRgb(255, 255, 255);
    EXPECT_TRUE(blank);
    // The column before it must hold something, which rules out a row that is blank as a whole.
    bool fridayDrawn = false;
    for (int y = y0; y < y0 + 20; ++y)
        for (int x = x0 - 24; x < x0; ++x)
            fridayDrawn = fridayDrawn || shot.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_TRUE(fridayDrawn);
}

// The window class keeps the brush of the first calendar made; a later calendar of another
// colour still shows its own background.
TEST_F(CalenderTest, EachCalendarErasesWithItsOwnBackground)
{
    tagCALENDERINFO other = Info();
    other.clrBackground = RGB(0x14, 0x46, 0x66);
    CCalender second;
    // The fixture has already made cal with a white background, so second is the later calendar.
    ASSERT_TRUE(second.Create(WS_CHILD | WS_VISIBLE, 0, &other, nullptr, &parent, nullptr));
    for (auto [c, colour] : {std::pair{&cal, info.clrBackground}, {&second, other.clrBackground}})
    {
        const QImage shot = AfxGrabWindow(c->m_hWnd);
        // Two pixels above the bottom edge lie in the margin of 4 below the grid, where no day
        // number can be drawn.
        EXPECT_EQ(shot.pixel(shot.width() / 2, shot.height() - 2), Rgb(colour));
    }
}
