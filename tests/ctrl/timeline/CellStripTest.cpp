/*
 * Drives a strip of toggle cells with mouse messages and checks its selection mask, hover cell and
 * notices. The strip sits on a StripOwner, itself a child of the fixture's parent, which records
 * what the strip reports. The steps build on each other: the state of cells 3 and 5 carries
 * through to the later checks.
 */
#include "ctrl/CtrlMessages.h"
#include "ctrl/ISCButtonArray.h"

#include "../ControlFixture.h"

namespace
{
// Records the strip's notices, which lie outside the range the shared parent records.
class StripOwner : public CGenericWnd
{
public:
    std::vector<Notice> notices;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CTRL_ISCBUTTONARRAY)
            notices.push_back({message, wParam, lParam});
        // The message still goes on to the base class, so recording does not change how the window
        // behaves.
        return CGenericWnd::WindowProc(message, wParam, lParam);
    }
};
} // namespace

TEST_F(ControlTest, CellStripTogglesEnabledCellsAndReports)
{
    StripOwner owner;
    CRect area(0, 0, 400, 40);
    ASSERT_TRUE(
        owner.Create("owner", "CellStripOwner", WS_CHILD | WS_VISIBLE, 0, 0, &area, &parent));
    CFont font;
    font.CreateFont(11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FF_SWISS, "Arial");
    ISCButtonArray strip;
    // More cells than a row holds are cut to 32.
    ASSERT_TRUE(strip.Create(&owner, 0, 0, 12, 16, 0, 64, 40, RGB(0, 0, 0), RGB(0, 0, 200), &font,
                             &skinImage));
    CRect rc;
    strip.GetClientRect(&rc);
    EXPECT_EQ(rc.Width(), 32 * 12);

    const LPARAM self = reinterpret_cast<LPARAM>(strip.m_hWnd);
    // Cells are 12 pixels wide, so x 38 falls in cell 3.
    strip.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Point(12 * 3 + 2, 5));
    EXPECT_EQ(strip.GetMask(), 1u << 3);
    EXPECT_EQ(strip.GetHotCell(), 3);
    // Passing TRUE disables the cell: the click on cell 5 below leaves the mask as it was.
    EXPECT_EQ(strip.EnableCell(5, TRUE), 1);
    EXPECT_EQ(strip.EnableCell(32, TRUE), 0);
    strip.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Point(12 * 5 + 2, 5));
    EXPECT_EQ(strip.GetMask(), 1u << 3);
    strip.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Point(12 * 3 + 2, 5));
    EXPECT_EQ(strip.GetMask(), 0u);
    // Three presses give two notices, because the one on disabled cell 5 reports nothing.
    EXPECT_EQ(owner.notices, (std::vector<Notice>{{WM_CTRL_ISCBUTTONARRAY, 1, self},
                                                  {WM_CTRL_ISCBUTTONARRAY, 1, self}}));

    // A disabled cell keeps its selection out of the mask.
    strip.SetMask(0xFFFFFFFF);
    EXPECT_EQ(strip.GetMask(), ~(1u << 5));
    strip.EnableCell(5, FALSE);
    // The bit set by SetMask was kept while cell 5 was disabled, and shows again now.
    EXPECT_EQ(strip.GetMask(), 0xFFFFFFFFu);

    // Leaving the strip clears the hover.
    strip.SendMessage(WM_MOUSEMOVE, 0, Point(-5, 5));
    EXPECT_EQ(strip.GetHotCell(), -1);
    EXPECT_EQ(strip.GetCellState(3) & ISCButtonArray::CELL_HOT, 0);
    // The strip must outlive a close message; the shot below still needs its window.
    strip.SendMessage(WM_CLOSE);
    EXPECT_TRUE(IsWindow(strip.m_hWnd));
    Shot(strip.m_hWnd, "cell-strip");
}
