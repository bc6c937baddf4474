#include "ControlFixture.h"

#include "ctrl/CtrlMessages.h"
#include "ctrl/QGridSchedule.h"

#include <cstring>

namespace
{

constexpr int W = 80, H = 16;

class QGridScheduleTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        // Zeroed first, so the titles and faces copied below are terminated and unset fields are
        // 0.
        tagQGSCS record{};
        record.nCellWidth = W;
        record.nCellHeight = H;
        std::strcpy(record.szTitle[0], "Weekday");
        std::strcpy(record.szTitle[1], "Saturday");
        // A title that fills its whole slot, unterminated, is read up to the slot's end.
        std::memset(record.szTitle[2], 'H', sizeof record.szTitle[2]);
        std::strcpy(record.szFace[0], "Arial");
        std::strcpy(record.szFace[1], "Arial");
        record.size[0] = {0, 12};
        record.size[1] = {0, 12};
        ASSERT_TRUE(schedule.Create(&record, &parent));
        // Wide enough for the six columns of the expanded form, with 20 pixels to spare: 500 by
        // 420.
        parent.MoveWindow(0, 0, 6 * W + 20, 25 * H + 20);
    }
    CString Text(int grid, int col, int row)
    {
        CString text;
        // GetGrid is used unchecked here, so the grid must exist: 1 and 2 need the expanded form.
        schedule.GetGrid(grid)->GetItemText(col, row, text);
        return text;
    }
    // Presses and releases at the same pixel of a grid, with the queue pumped in between as the
    // window layer would.
    void Click(int grid, int x, int y)
    {
        HWND h = schedule.GetGrid(grid)->m_hWnd;
        ::SendMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, Point(x, y));
        win::DispatchPending();
        ::SendMessage(h, WM_LBUTTONUP, 0, Point(x, y));
        win::DispatchPending();
    }
    // Hands over the recorded notices and empties the list, so each call returns just what came
    // since the last one.
    std::vector<Notice> Notices()
    {
        std::vector<Notice> out = parent.notices;
        parent.notices.clear();
        return out;
    }

    CQGridSchedule schedule;
};

TEST_F(QGridScheduleTest, TimeTextsFollowTheSplitMinutes)
{
    CQGrid* main = schedule.GetGrid(0);
    ASSERT_NE(main, nullptr);
    // One time column plus three rows, by one title line plus 24 hours.
    EXPECT_EQ(main->GetSize(), CSize(4, 25));
    EXPECT_STREQ(Text(0, 0, 1), "00:00-01:00");
    EXPECT_STREQ(Text(0, 0, 24), "23:00-24:00");
    EXPECT_STREQ(Text(0, 1, 0), "Weekday");
    EXPECT_EQ(std::string(Text(0, 3, 0)), std::string(64, 'H'));
    for (int r = 0; r < 3; ++r)
        for (int h = 0; h < 24; ++h)
            ASSERT_EQ(schedule.GetTime(r, h), 60);
    CRect rc;
    schedule.GetWindowRect(&rc);
    EXPECT_EQ(rc.Width(), 4 * W + 2);

    EXPECT_TRUE(schedule.SetTime(0, 7, 40));
    EXPECT_STREQ(Text(0, 0, 8), "07:00-07:40");
    EXPECT_STREQ(Text(0, 0, 9), "07:40-09:00");
    EXPECT_TRUE(schedule.SetTime(0, 0, 15));
    EXPECT_STREQ(Text(0, 0, 1), "00:00-00:15");
    EXPECT_STREQ(Text(0, 0, 2), "00:15-02:00");

    // Rows 1 and 2 are only stored while collapsed, and shown once expanded.
    EXPECT_TRUE(schedule.SetTime(1, 5, 30));
    EXPECT_STREQ(Text(0, 0, 6), "05:00-06:00");
    ASSERT_TRUE(schedule.Expand(1));
    EXPECT_STREQ(Text(1, 0, 6), "05:00-05:30");
    EXPECT_STREQ(Text(1, 0, 7), "05:30-07:00");
    EXPECT_STREQ(Text(0, 0, 6), "05:00-06:00");

    const struct
    {
        // Hour 23 has no following hour to share a boundary with; the other pairs are out of
        // range.
        long row, hour;
    } refused[] = {{0, 23}, {3, 0}, {-1, 5}, {0, -1}};
    for (const auto& r : refused)
        EXPECT_FALSE(schedule.SetTime(r.row, r.hour, 20)) << r.row << "," << r.hour;
    EXPECT_EQ(schedule.GetTime(0, 23), 60);
    EXPECT_EQ(schedule.GetTime(3, 0), -1);
    EXPECT_EQ(schedule.GetTime(0, 24), -1);
    Shot(schedule.m_hWnd, "qgridschedule-expanded");
}

TEST_F(QGridScheduleTest, ExpandAndCollapseKeepTextsAndValues)
{
    for (int r = 0; r < 3; ++r)
        for (int h = 0; h < 24; h += 5)
        {
            schedule.SetItemText(r, h, ("r" + std::to_string(r) + "h" + std::to_string(h)).c_str());
            // In the collapsed grid, row r is column r + 1 and hour h is line h + 1. The value
            // names its cell: row 2, hour 10 gives 2010.
            schedule.GetGrid(0)->SetItemData(r + 1, h + 1, 1000 * r + h);
        }
    ASSERT_TRUE(schedule.Expand(1));
    CQGrid* sub = schedule.GetGrid(2);
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(schedule.Expand(1)); // already expanded: nothing built again
    EXPECT_EQ(schedule.GetGrid(2), sub);
    EXPECT_EQ(schedule.GetGrid(0)->GetSize(), CSize(2, 25));
    EXPECT_STREQ(Text(2, 1, 11), "r2h10");
    EXPECT_EQ(sub->GetItemData(1, 11), 2010);
    CRect rc;
    schedule.GetWindowRect(&rc);
    EXPECT_EQ(rc.Width(), 6 * W + 2);
    // Changed while expanded, to show below that collapsing carries over later edits and not just
    // the texts from before Expand.
    EXPECT_TRUE(schedule.SetItemText(1, 20, "late"));
    EXPECT_FALSE(schedule.SetItemText(3, 20, "none"));

    ASSERT_TRUE(schedule.Expand(0));
    // Grid pointers taken while expanded, such as sub, must not be used from here on.
    EXPECT_EQ(schedule.GetGrid(1), nullptr);
    EXPECT_STREQ(Text(0, 2, 21), "late");
    EXPECT_STREQ(Text(0, 3, 11), "r2h10");
    EXPECT_STREQ(Text(0, 1, 1), "r0h0");
    EXPECT_EQ(schedule.GetGrid(0)->GetItemData(3, 11), 2010);
    EXPECT_STREQ(Text(0, 2, 0), "Saturday");
    Shot(schedule.m_hWnd, "qgridschedule-collapsed");
}

TEST_F(QGridScheduleTest, SelectionStaysInOneGridAndReadsAsRowAndHour)
{
    // Collapsed: a rectangle over rows 1-2, hours 3-4, read by hour then row.
    HWND main = schedule.GetGrid(0)->m_hWnd;
    ::SendMessage(main, WM_LBUTTONDOWN, MK_LBUTTON, Point(2 * W + 5, 4 * H + 5));
    ::SendMessage(main, WM_MOUSEMOVE, MK_LBUTTON, Point(3 * W + 5, 5 * H + 5));
    ::SendMessage(main, WM_LBUTTONUP, 0, Point(3 * W + 5, 5 * H + 5));
    // Code 2 comes from the press and code 3 from the drag into another cell; the release adds
    // nothing.
    const std::vector<Notice> expected = {{WM_CTRL_GRIDSCHEDULE, 2, 0},
                                          {WM_CTRL_GRIDSCHEDULE, 3, 0}};
    EXPECT_EQ(Notices(), expected);
    std::vector<std::pair<int, int>> cells;
    int row = -1, hour = -1;
    // row and hour are both input and output: each call goes on from the cell the last one
    // returned.
    for (BOOL ok = schedule.GetFirstSelectedItem(row, hour); ok;
         ok = schedule.GetNextSelectedItem(row, hour))
        cells.emplace_back(row, hour);
    EXPECT_EQ(cells, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {1, 4}, {2, 4}}));

    // Expanded: a press in grid 2 clears grid 0 before the parent hears of it.
    ASSERT_TRUE(schedule.Expand(1));
    ::SendMessage(main, WM_LBUTTONDOWN, MK_LBUTTON, Point(W + 5, 2 * H + 5));
    ::SendMessage(main, WM_LBUTTONUP, 0, Point(W + 6, 2 * H + 5));
    // Grid 0 survives Expand, so its old handle still works. The release one pixel away leaves the
    // pressed cell selected.
    EXPECT_EQ(schedule.GetGrid(0)->GetSelectedCnt(), 1);
    HWND second = schedule.GetGrid(2)->m_hWnd;
    ::SendMessage(second, WM_LBUTTONDOWN, MK_LBUTTON, Point(W + 5, 8 * H + 5));
    ::SendMessage(second, WM_MOUSEMOVE, MK_LBUTTON, Point(W + 5, 9 * H + 5));
    ::SendMessage(second, WM_LBUTTONUP, 0, Point(W + 5, 9 * H + 5));
    EXPECT_EQ(schedule.GetGrid(0)->GetSelectedCnt(), 0);
    ASSERT_TRUE(schedule.GetFirstSelectedItem(row, hour));
    EXPECT_EQ(row, 2);
    EXPECT_EQ(hour, 7);
    ASSERT_TRUE(schedule.GetNextSelectedItem(row, hour));
    EXPECT_EQ(hour, 8);
    EXPECT_FALSE(schedule.GetNextSelectedItem(row, hour));
    // Row 5 is outside 0 to 2, so there is no cell to go on from.
    row = 5;
    EXPECT_FALSE(schedule.GetNextSelectedItem(row, hour));
}

TEST_F(QGridScheduleTest, TimeSliderMovesTheBoundaryAndReportsWhenItCloses)
{
    Click(0, 5, 24 * H + 5); // hour 23: no slider
    EXPECT_EQ(schedule.GetTimeSlider(), nullptr);
    Click(0, 5, 1 * H + 5); // hour 0
    CScheduleTimeSlider* slider = schedule.GetTimeSlider();
    ASSERT_NE(slider, nullptr);
    // An unsplit hour opens with the thumb at 60, its full length.
    EXPECT_EQ(slider->GetPos(), 60);
    EXPECT_EQ(::GetFocus(), slider->m_hWnd);
    // Drops the notices of the two clicks, so that the list checked at the end starts empty.
    Notices();

    // Dragging the thumb to the far left applies minute 1 at once.
    ::SendMessage(slider->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, Point(W - 5, H / 2));
    ::SendMessage(slider->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, Point(0, H / 2));
    EXPECT_EQ(schedule.GetTime(0, 0), 1);
    EXPECT_STREQ(Text(0, 0, 1), "00:00-00:01");
    ::SendMessage(slider->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, Point(W / 2, H / 2));
    ::SendMessage(slider->m_hWnd, WM_LBUTTONUP, 0, Point(W / 2, H / 2));
    const long middle = schedule.GetTime(0, 0);
    // Half of the width gives a minute near 30; the range is loose because the exact value depends
    // on the thumb's size.
    EXPECT_GT(middle, 20);
    EXPECT_LT(middle, 40);
    // The keyboard alone moves the thumb but does not apply it.
    ::SendMessage(slider->m_hWnd, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(schedule.GetTime(0, 0), middle);

    // A click on another time cell closes this slider first (code 4 with its own row and hour),
    // then opens the next.
    Click(0, 5, 6 * H + 5);
    // The new press is reported first, and the old slider's closing after it.
    const std::vector<Notice> closed = {{WM_CTRL_GRIDSCHEDULE, 2, 0},
                                        {WM_CTRL_GRIDSCHEDULE, 4, MAKELPARAM(0, 0)}};
    EXPECT_EQ(Notices(), closed);
    ASSERT_NE(schedule.GetTimeSlider(), nullptr);
    EXPECT_EQ(schedule.GetTimeSlider()->GetHour(), 5);
    Shot(schedule.m_hWnd, "qgridschedule-time-slider");
}

} // namespace
