// The 24-hour schedule bar: bars painted at their minutes, shifted by the scroll position, and
// the scroll steps kept within the day.
#include "afx/AfxQt.h"
#include "backupschedule/BScheduleView.h"
#include "setup/BackupSchedule.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <utility>

namespace
{
// The first and one-past-last x of the blue run on a row of the window's picture.
std::pair<int, int> BlueRun(const QImage& shot, int y)
{
    // With no blue pixel on the row both stay -1 and the result is {-1, 0}, so the callers'
    // lower-bound asserts fail.
    int first = -1, last = -1;
    for (int x = 0; x < shot.width(); ++x)
        if (shot.pixel(x, y) == qRgb(0, 0, 255))
        {
            if (first < 0)
                first = x;
            // Gaps are not noticed: several bars on one row come back as a single run from the
            // first bar's left edge to the last bar's right edge.
            last = x;
        }
    return {first, last + 1};
}
} // namespace

TEST(BScheduleView, BarsFollowTheirMinutesAndTheScroll)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_POPUP | WS_VISIBLE, 0, 0,
                                1200, 140, nullptr, nullptr));
    CBScheduleView view;
    ASSERT_TRUE(view.Create(&parent, CRect(0, 0, 1100, 120)));
    view.ShowWindow(SW_SHOW);
    // KINDS is one past the last valid kind, so the entry is refused and the count stays 0.
    EXPECT_FALSE(view.AddEntry(1, 0, 10, CBScheduleView::KINDS, TRUE)) << "kind 5";
    EXPECT_EQ(view.GetEntryCount(), 0);
    ASSERT_TRUE(view.AddEntry(1, 480, 1020, 0, TRUE)); // 08:00 to 17:00
    EXPECT_EQ(view.GetEntryCount(), 1);

    const int row = 60;
    const auto [start, end] = BlueRun(AfxGrabWindow(view.m_hWnd), row);
    ASSERT_GE(start, 480) << "the bar begins at minute 480 (plus the border)";
    EXPECT_LT(start, 480 + 8);
    // One pixel stands for one minute, 1020 - 480 = 540; the border shifts both ends alike and
    // drops out of the width.
    EXPECT_EQ(end - start, 540);
    std::filesystem::create_directories("screenshots");
    EXPECT_TRUE(AfxSaveWindowPng(parent.m_hWnd, "screenshots/schedule-bar.png"));

    struct Step
    {
        UINT code;
        UINT thumb;
        int pos;
    };
    // The steps build on each other, starting from 0. A line is 50 and a page is 1100, the view's
    // width; positions stay within 0 to 1440. So 1420 + 50 stops at 1440, a page up from there
    // gives 340, and the end of scrolling changes nothing.
    const Step steps[] = {{SB_LINEDOWN, 0, 50},        {SB_LINEUP, 0, 0},
                          {SB_LINEUP, 0, 0},           {SB_PAGEDOWN, 0, 1100},
                          {SB_THUMBTRACK, 1420, 1420}, {SB_LINEDOWN, 0, 1440},
                          {SB_PAGEUP, 0, 340},         {SB_ENDSCROLL, 0, 340}};
    for (const Step& s : steps)
    {
        view.SendMessage(WM_HSCROLL, MAKEWPARAM(s.code, s.thumb), 0);
        EXPECT_EQ(view.GetScrollPosition(), s.pos) << "code " << s.code;
    }
    const auto [shifted, shiftedEnd] = BlueRun(AfxGrabWindow(view.m_hWnd), row);
    // At position 340 the bar starts at 480 - 340 = 140 plus the border and ends near 680, so it
    // is still wholly in view and keeps its width.
    EXPECT_EQ(shifted, start - 340);
    EXPECT_EQ(shiftedEnd - shifted, 540);
}

// A site's schedules of one day, as bars from their start to their end minute in the site's
// time (a schedule running past midnight ends at the day's end).
TEST(BScheduleView, ShowsTheSchedulesOfADay)
{
    TIME_ZONE_INFORMATION zone{};
    // Bias is UTC minus local time in minutes, so the site's clock runs one hour ahead of UTC.
    zone.Bias = -60;
    auto at = [&](int day, int hour, int minute)
    {
        CQTime t;
        t.SetLocalTimeNDST(2026, 3, day, hour, minute, 0, 0, &zone, 1);
        return t;
    };
    CBackupSchedule schedule;
    schedule.Create(&zone);
    const struct
    {
        CQTime start, end;
    } kSchedules[] = {{at(2, 1, 0), at(2, 2, 0)},
                      {at(2, 8, 0), at(2, 17, 0)},
                      {at(2, 23, 0), at(3, 1, 0)},
                      {at(3, 5, 0), at(3, 6, 0)}};
    for (const auto& k : kSchedules)
    {
        BACKUP_SCHEDULE3 s{};
        k.start.GetTime(reinterpret_cast<LONG*>(&s.nStartDay),
                        reinterpret_cast<LONG*>(&s.nStartCSec));
        k.end.GetTime(reinterpret_cast<LONG*>(&s.nEndDay), reinterpret_cast<LONG*>(&s.nEndCSec));
        schedule.AddSchedule(s);
    }
    const CQTime dayStart = at(2, 0, 0);
    // The day runs from local midnight to the next; GetDateList below lists the schedules for this
    // range.
    schedule.SetDate(dayStart, at(3, 0, 0));

    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_POPUP | WS_VISIBLE, 0, 0,
                                1500, 140, nullptr, nullptr));
    CBScheduleView view;
    ASSERT_TRUE(view.Create(&parent, CRect(0, 0, 1460, 120)));
    view.ShowWindow(SW_SHOW);
    auto minuteOf = [&](const CQTime& t)
    {
        // 6000 hundredths of a second make a minute. The schedule from 23:00 to 01:00 gives 1380
        // and 1500, and the clamp cuts its end to 1440.
        const LONGLONG minutes = CQTime::GetDiffCSec(t, dayStart) / 6000;
        return int(std::clamp<LONGLONG>(minutes, 0, CBScheduleView::DAY_MINUTES));
    };
    for (const BACKUP_SCHEDULE3* s : schedule.GetDateList())
        view.AddEntry(s->nId, minuteOf(CQTime(s->nStartDay, s->nStartCSec)),
                      minuteOf(CQTime(s->nEndDay, s->nEndCSec)), 0, TRUE);
    EXPECT_EQ(view.GetEntryCount(), 3) << "the next day's schedule is not on this day";

    const QImage shot = AfxGrabWindow(view.m_hWnd);
    const int row = 60;
    // Without any bar this would be -1 - 60 = -61, and the assert stops the test before pixels are
    // read at wrong places.
    const int border = BlueRun(shot, row).first - 60; // the first bar begins at minute 60
    ASSERT_GE(border, 0);
    ASSERT_LT(border, 8);
    // The samples lie inside and outside the bars 60-120, 480-1020 and 1380-1440; 59 and 1019 test
    // the minutes right at an edge.
    const struct
    {
        int minute;
        bool bar;
    } kMinutes[] = {{59, false},  {90, true},    {130, false}, {500, true},
                    {1019, true}, {1100, false}, {1400, true}};
    for (const auto& m : kMinutes)
        EXPECT_EQ(shot.pixel(border + m.minute, row) == qRgb(0, 0, 255), m.bar)
            << "minute " << m.minute;
}
