// The 24-hour schedule bar: bars painted at their minutes, shifted by the scroll position, and
// the scroll steps kept within the day.
#include "afx/AfxQt.h"
#include "playback/BScheduleView.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

namespace
{
// The first and one-past-last x of the blue run on a row of the window's picture.
std::pair<int, int> BlueRun(const QImage& shot, int y)
{
    int first = -1, last = -1;
    for (int x = 0; x < shot.width(); ++x)
        if (shot.pixel(x, y) == qRgb(0, 0, 255))
        {
            if (first < 0)
                first = x;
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
    EXPECT_FALSE(view.AddEntry(1, 0, 10, CBScheduleView::KINDS, TRUE)) << "kind 5";
    EXPECT_EQ(view.GetEntryCount(), 0);
    ASSERT_TRUE(view.AddEntry(1, 480, 1020, 0, TRUE)); // 08:00 to 17:00
    EXPECT_EQ(view.GetEntryCount(), 1);

    const int row = 60;
    const auto [start, end] = BlueRun(AfxGrabWindow(view.m_hWnd), row);
    ASSERT_GE(start, 480) << "the bar begins at minute 480 (plus the border)";
    EXPECT_LT(start, 480 + 8);
    EXPECT_EQ(end - start, 540);
    std::filesystem::create_directories("screenshots");
    EXPECT_TRUE(AfxSaveWindowPng(parent.m_hWnd, "screenshots/schedule-bar.png"));

    struct Step
    {
        UINT code;
        UINT thumb;
        int pos;
    };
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
    EXPECT_EQ(shifted, start - 340);
    EXPECT_EQ(shiftedEnd - shifted, 540);
}
