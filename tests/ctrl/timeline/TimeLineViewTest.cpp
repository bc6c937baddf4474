/*
 * Drives a time line view in a real frame window and checks where it places recordings and the
 * cursor, which notices it sends and what it paints. Make builds the windows; mouse and timer
 * messages then go straight to the view, and its notices collect in the parent's list. Take
 * empties that list, so a comparison covers the steps since the last one. Time is a counter moved
 * by hand, which makes the view's 50 ms limit exact. Expected numbers follow from the scale: at
 * 720 pixels mode 1 gives half a pixel per minute, mode 2 gives one and mode 3 six.
 */
#include "ctrl/CtrlMessages.h"
#include "ctrl/NSCMinuteData.h"
#include "ctrl/NSCView.h"

#include "../ControlFixture.h"

namespace
{

constexpr COLORREF kKinds[6] = {RGB(0, 160, 0),  RGB(230, 200, 0), RGB(220, 0, 0),
                                RGB(0, 90, 230), RGB(90, 90, 90),  RGB(90, 90, 90)};
constexpr COLORREF kBackground = RGB(20, 20, 30);
constexpr COLORREF kSelected = RGB(50, 50, 80);

// Carries over from one test to the next without a reset, so only the difference between two
// readings means anything.
DWORD g_tick = 1000;
DWORD FakeTick()
{
    return g_tick;
}

class TimeLineViewTest : public ControlTest
{
protected:
    // Must run before a test uses the view. The frame is 16 rows tall, and bit n of enable gives
    // camera n a row. A failing ASSERT leaves only this helper; the calling test goes on.
    void Make(int mode, int frameWidth = 720, DWORD enable = 0xFFFF, int rowHeight = 13)
    {
        CRect rc(0, 0, frameWidth, 16 * rowHeight);
        ASSERT_TRUE(frame.Create("Main View", "NSCBORDER", WS_CHILD | WS_VISIBLE, 0, 0x7F7F7F, &rc,
                                 &parent));
        ASSERT_TRUE(view.Create(16, kKinds, kBackground, kSelected, RGB(70, 70, 70),
                                RGB(255, 255, 255), rowHeight, &store, mode, 15, &frame, &parent,
                                enable));
        view.SetTickSource(&FakeTick);
        store.SetSelectMasks(~0u, ~0u, ~0u, ~0u, ~0u, ~0u);
    }
    LPARAM At(int x) { return Point(x, 5); }
    std::vector<Notice> Take()
    {
        std::vector<Notice> v;
        v.swap(parent.notices);
        return v;
    }

    CGenericWnd frame;
    NSCMinuteData store;
    NSCView view;
};

Notice N(WPARAM code, LPARAM value)
{
    return {WM_CTRL_NICESEARCH, code, value};
}

} // namespace

TEST_F(TimeLineViewTest, BandOffsetsFollowTheRowHeight)
{
    // The expected offsets fit thirds of the row: height 20 gives 20 / 3 = 6 and 40 / 3 = 13 for
    // the band, 20 / 2 = 10 and the pixel below it for the dark lines, and top + 1 = 7 for the
    // light one.
    struct
    {
        int h, top, bottom, dark1, dark2, light;
    } cases[] = {{13, 4, 8, 6, 7, 5}, {20, 6, 13, 10, 11, 7}};
    for (auto c : cases)
    {
        // The first pass destroys windows that were never created, so both calls must bear that.
        view.Destroy();
        frame.Destroy();
        Make(2, 720, 0xFFFF, c.h);
        int top, bottom, d1, d2, light;
        view.GetBand(top, bottom, d1, d2, light);
        EXPECT_EQ(top, c.top);
        EXPECT_EQ(bottom, c.bottom);
        EXPECT_EQ(d1, c.dark1);
        EXPECT_EQ(d2, c.dark2);
        EXPECT_EQ(light, c.light);
    }
}

TEST_F(TimeLineViewTest, CursorMinuteIsExactInEveryMode)
{
    // 720 pixels for a day: less than a pixel per minute.
    Make(1, 720);
    for (int minute : {0, 1, 2, 599, 600, 721, 1439})
    {
        ASSERT_TRUE(view.SetCursorMinute(minute, FALSE));
        // A pixel covers two minutes here, so an odd minute such as 599 may come back as its
        // neighbour. Minute 600 sits exactly on pixel 300 and must come back unchanged.
        EXPECT_NEAR(view.GetCursorMinute(), minute, 1) << minute;
    }
    ASSERT_TRUE(view.SetCursorMinute(600, FALSE));
    EXPECT_EQ(view.GetCursorMinute(), 600);
    EXPECT_FALSE(view.SetCursorMinute(-1, FALSE));
    EXPECT_FALSE(view.SetCursorMinute(1440, FALSE));
    EXPECT_EQ(view.GetCursorMinute(), 600);

    // The mode keeps the cursor's minute; a 25-hour day takes minute 1499.
    for (int mode : {2, 3, 1})
    {
        view.SetViewMode(mode, 0);
        EXPECT_EQ(view.GetCursorMinute(), 600) << mode;
    }
    view.SetHours(2);
    view.SetViewMode(2, 0);
    EXPECT_TRUE(view.SetCursorMinute(1499, FALSE));
    EXPECT_EQ(view.GetCursorMinute(), 1499);
    view.SetHours(1);
    // A 23-hour day ends at minute 23 x 60 - 1 = 1379, so 1380 is the first one refused.
    EXPECT_FALSE(view.SetCursorMinute(1380, FALSE));
    view.SetHours(-1); // unknown: the hours stay
    EXPECT_EQ(view.GetHours(), 23);
}

TEST_F(TimeLineViewTest, CursorMinuteRoundTripsWhateverTheFrameWidthAndDayLength)
{
    // Mode 1 fits whole hours into the frame: the view may be narrower than the frame, and the
    // cursor must be placed and read by the same width.
    struct
    {
        int frameWidth, dstState, hours;
    } cases[] = {{720, 0, 24}, {730, 0, 24}, {720, 2, 25}, {730, 2, 25}};
    for (auto c : cases)
    {
        view.Destroy();
        frame.Destroy();
        Make(1, c.frameWidth);
        view.SetHours(c.dstState);
        view.SetViewMode(1, 0);
        ASSERT_EQ(view.GetHours(), c.hours);
        CRect rc;
        view.GetClientRect(&rc);
        // The division drops the remainder: 730 / 25 = 29 pixels an hour makes a view of 725
        // pixels in a frame of 730. Scaling by the frame's width would put the cursor further off
        // the later the minute.
        const int pixelsPerHour = c.frameWidth / c.hours;
        ASSERT_EQ(rc.Width(), pixelsPerHour * c.hours);
        // Half a pixel either way, in minutes, plus the rounding to a whole minute.
        const double slack = 30.0 / pixelsPerHour + 0.5;
        for (int minute = 0; minute < c.hours * 60; ++minute)
        {
            ASSERT_TRUE(view.SetCursorMinute(minute, FALSE));
            CRect bar;
            view.GetCursorBar()->GetWindowRect(&bar);
            view.ScreenToClient(&bar);
            // At 30 pixels an hour minute 1439 lies at 719.5; rounded up to 720, the bar would
            // stand just outside the view.
            ASSERT_LT(bar.left, rc.Width()) << c.frameWidth << " " << minute;
            ASSERT_NEAR(view.GetCursorMinute(), minute, slack) << c.frameWidth << " " << minute;
        }
        ASSERT_TRUE(view.SetCursorMinute(720, FALSE));
        EXPECT_EQ(view.GetCursorMinute(), 720) << c.frameWidth << " " << c.hours;
    }
}

TEST_F(TimeLineViewTest, RunsAreCutAt201MinutesAndNeverVanish)
{
    Make(1, 720, 0b101); // cameras 0 and 2 shown, camera 1 not
    EXPECT_EQ(view.GetDisplayRow(2), 1);
    EXPECT_EQ(view.GetDisplayRow(1), -1);
    for (int m = 100; m < 400; ++m)
        store.AddNormal(2, m);
    store.AddSensor(0, 700, 1); // one minute at half a pixel per minute
    CRect rects[8];
    int kinds[8];
    // The 300 minutes split after 201 of them. Edges are minutes halved and rounded down, the
    // right one taken from the minute after the last: 301 / 2 = 150 both ends the first bar and
    // starts the second, so no gap appears.
    ASSERT_EQ(view.CollectBars(2, 0, 1439, rects, kinds, 8), 2);
    EXPECT_EQ(rects[0], CRect(50, 13 + 4, 150, 13 + 8));  // minutes 100..300
    EXPECT_EQ(rects[1], CRect(150, 13 + 4, 200, 13 + 8)); // minutes 301..399
    EXPECT_EQ(kinds[0], NSCMinuteData::KIND_NORMAL);
    ASSERT_EQ(view.CollectBars(0, 0, 1439, rects, kinds, 8), 1);
    // Minute 700 alone would reach from 700 / 2 = 350 to 701 / 2 = 350 and have no width, so it is
    // widened to one pixel.
    EXPECT_EQ(rects[0].Width(), 1);
    EXPECT_EQ(kinds[0], NSCMinuteData::KIND_SENSOR);
    EXPECT_EQ(view.CollectBars(1, 0, 1439, rects, kinds, 8), 0);
    // A range that ends in the middle of a run still draws it to the range's end.
    ASSERT_EQ(view.CollectBars(2, 0, 150, rects, kinds, 8), 1);
    EXPECT_EQ(rects[0].right, 75);
}

TEST_F(TimeLineViewTest, MouseGivesCursorCodesInOrderAndLockHoldsIt)
{
    Make(2, 720);
    view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(100));
    g_tick += 60;
    view.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(130));
    g_tick += 10; // within 50 ms: no step
    view.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(140));
    view.SendMessage(WM_LBUTTONUP, 0, At(140));
    // The release reports 130 and not 140: the move 10 ms after the last step was dropped, and
    // letting go does not take up the pointer's place.
    EXPECT_EQ(Take(), (std::vector<Notice>{N(5, 100), N(7, 130), N(6, 130)}));

    view.SetLock(TRUE);
    EXPECT_TRUE(view.GetCursorBar()->IsWindowEnabled());
    view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(300));
    view.SendMessage(WM_LBUTTONUP, 0, At(300));
    view.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, At(300));
    view.SendMessage(WM_RBUTTONUP, 0, At(320));
    // Under the lock the left button sends nothing, while the right one still reports, with the
    // cursor's minute instead of the pointer's.
    EXPECT_EQ(Take(), (std::vector<Notice>{N(12, 130), N(13, 130)}));
    EXPECT_EQ(view.GetCursorMinute(), 130);

    view.SetLock(FALSE);
    view.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, At(300));
    view.SendMessage(WM_RBUTTONUP, 0, At(320));
    EXPECT_EQ(Take(), (std::vector<Notice>{N(12, 300), N(13, 300)}));
}

TEST_F(TimeLineViewTest, DraggingPastTheLeftEdgeScrollsBySteps)
{
    Make(3, 720);
    // The panel has scrolled the view 600 pixels to the left.
    view.MoveWindow(-600, 0, 24 * 360, 16 * 13);
    // Mode 3 has 360 pixels an hour, so x 660 is minute 110, 60 pixels inside the visible part.
    view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(660));
    EXPECT_EQ(Take(), std::vector<Notice>{N(5, 110)});
    g_tick += 60;
    view.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(600 - 12)); // 12 pixels left of the view
    // Step (12 / 5 + 1) x 6 = 18 pixels; the cursor goes to the new left edge.
    EXPECT_EQ(Take(), (std::vector<Notice>{N(203, 582), N(7, 97)}));
    g_tick += 20;
    view.SendMessage(WM_TIMER, NSCView::DRAG_TIMER, 0);
    EXPECT_EQ(Take(), std::vector<Notice>{});
    g_tick += 100;
    view.SendMessage(WM_TIMER, NSCView::DRAG_TIMER, 0);
    // The tick 20 ms after the last step was too early. This one repeats the step of 18 without a
    // new mouse move: 582 - 18 = 564, which is minute 94.
    EXPECT_EQ(Take(), (std::vector<Notice>{N(203, 564), N(7, 94)}));
    view.SendMessage(WM_LBUTTONUP, 0, At(588));
    EXPECT_EQ(Take(), std::vector<Notice>{N(6, 94)});
    g_tick += 200;
    view.SendMessage(WM_TIMER, NSCView::DRAG_TIMER, 0); // no capture: nothing
    EXPECT_EQ(Take(), std::vector<Notice>{});
}

TEST_F(TimeLineViewTest, PaintsBarsSelectedRowsAndGrid)
{
    Make(1, 720);
    // Camera 0 gets every minute, camera c one in c + 1. The pixels read below at x 400 are minute
    // 800, where 800 % 97 = 24 and 800 % 300 = 200, so neither motion nor sensor hides the normal
    // colour.
    for (int c = 0; c < 16; ++c)
        for (int m = 0; m < 1440; m += 1 + c)
        {
            store.AddNormal(c, m);
            if (m % 97 < 10)
                store.AddMotion(c, m, 1);
            if (m % 300 < 5)
                store.AddSensor(c, m, 1);
        }
    view.SetSelection(0b100, TRUE);
    view.MarkCamera(5, TRUE, TRUE);
    view.SetCursorMinute(600, FALSE);
    const QImage shot = Shot(frame.m_hWnd, "timeline-view-busy-day");
    // Row 2 is selected, row 3 is not; camera 0 records the whole day in the normal colour.
    EXPECT_EQ(shot.pixel(400, 2 * 13 + 2), Rgb(kSelected));
    EXPECT_EQ(shot.pixel(400, 3 * 13 + 2), Rgb(kBackground));
    EXPECT_EQ(shot.pixel(400, 4), Rgb(kKinds[0]));          // band
    // The light line is the bar's colour moved 60 % towards white, 160 + 95 x 0.6 = 217; the dark
    // one is half the bar's colour, 160 / 2 = 80.
    EXPECT_EQ(shot.pixel(400, 5), Rgb(RGB(153, 217, 153))); // light line
    EXPECT_EQ(shot.pixel(400, 6), Rgb(RGB(0, 80, 0)));      // dark line
    EXPECT_EQ(view.GetSelection(), 0b100100u);
}
