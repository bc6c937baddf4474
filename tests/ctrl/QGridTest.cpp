#include "ControlFixture.h"

#include "ctrl/CtrlMessages.h"
#include "ctrl/QGrid.h"

#include <string>

namespace
{

class QGridTest : public ControlTest
{
protected:
    void MakeGrid(int cols, int rows)
    {
        ASSERT_TRUE(grid.Create(WS_VISIBLE, 0, &parent));
        if (cols != 2 || rows != 2)
        {
            ASSERT_TRUE(grid.SetSize(cols, rows, TRUE));
        }
        ASSERT_TRUE(grid.Resize());
    }
    std::vector<WPARAM> Codes()
    {
        std::vector<WPARAM> codes;
        for (const auto& n : parent.notices)
        {
            EXPECT_EQ(n.message, WM_CTRL_GRID);
            EXPECT_EQ(n.lParam, reinterpret_cast<LPARAM>(grid.m_hWnd));
            codes.push_back(n.wParam);
        }
        parent.notices.clear();
        return codes;
    }
    void Mouse(UINT msg, int x, int y)
    {
        ::SendMessage(grid.m_hWnd, msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, Point(x, y));
    }
    // The selected cells as "c,r c,r ...", in the grid's own scan order.
    std::string Selection()
    {
        std::string s;
        int c = 0, r = 0;
        for (BOOL ok = grid.GetFirstSelectedItem(c, r); ok; ok = grid.GetNextSelectedItem(c, r))
            s += (s.empty() ? "" : " ") + std::to_string(c) + "," + std::to_string(r);
        return s;
    }

    CQGrid grid;
};

TEST_F(QGridTest, NewGridClickOnItsOneCell)
{
    MakeGrid(2, 2);
    EXPECT_EQ(grid.GetSize(), CSize(2, 2));
    EXPECT_EQ(grid.GetCellSize(), CSize(70, 15));
    CRect rc;
    grid.GetClientRect(&rc);
    EXPECT_EQ(rc.Size(), CSize(140, 30));
    Mouse(WM_LBUTTONDOWN, 100, 20);
    EXPECT_EQ(::GetCapture(), grid.m_hWnd);
    Mouse(WM_LBUTTONUP, 100, 20);
    EXPECT_EQ(Codes(), (std::vector<WPARAM>{1, 4}));
    EXPECT_EQ(grid.GetLastClickPosition(), CPoint(1, 1));
    EXPECT_EQ(Selection(), "1,1");

    // A press and a release one pixel apart: no click, the press pixel is kept.
    Mouse(WM_LBUTTONDOWN, 100, 20);
    Mouse(WM_LBUTTONUP, 101, 20);
    EXPECT_EQ(Codes(), std::vector<WPARAM>{1});
    EXPECT_EQ(grid.GetLastClickPosition(), CPoint(100, 20));

    // Beside the grid: nothing selected, nothing sent.
    grid.ClearSelect();
    grid.MoveWindow(0, 0, 300, 100);
    Mouse(WM_LBUTTONDOWN, 200, 10);
    Mouse(WM_LBUTTONUP, 200, 10);
    EXPECT_TRUE(Codes().empty());
    EXPECT_EQ(grid.GetLastClickPosition(), CPoint(-1, -1));
    EXPECT_EQ(grid.GetSelectedCnt(), 0);
}

TEST_F(QGridTest, HeaderPressesSelectWholeColumnsRowsOrAll)
{
    MakeGrid(6, 4);
    // Header of column 3, dragged to column 5 and back over the fixed column.
    Mouse(WM_LBUTTONDOWN, 3 * 70 + 5, 5);
    EXPECT_EQ(Selection(), "3,1 3,2 3,3");
    Mouse(WM_MOUSEMOVE, 3 * 70 + 30, 5); // same cell: nothing
    Mouse(WM_MOUSEMOVE, 5 * 70 + 5, 40);
    EXPECT_EQ(Selection(), "3,1 4,1 5,1 3,2 4,2 5,2 3,3 4,3 5,3");
    Mouse(WM_MOUSEMOVE, -20, 5);
    EXPECT_EQ(Selection(), "1,1 2,1 3,1 1,2 2,2 3,2 1,3 2,3 3,3");
    Mouse(WM_LBUTTONUP, -20, 5);
    EXPECT_EQ(Codes(), (std::vector<WPARAM>{1, 2, 2}));

    // Row header: whole rows.
    Mouse(WM_LBUTTONDOWN, 5, 2 * 15 + 3);
    Mouse(WM_MOUSEMOVE, 5, 3 * 15 + 3);
    Mouse(WM_LBUTTONUP, 5, 3 * 15 + 3);
    EXPECT_EQ(grid.GetSelectedCnt(), 10);
    EXPECT_FALSE(grid.IsSelected(1, 1));
    EXPECT_EQ(Codes(), (std::vector<WPARAM>{1, 2}));

    // The corner: everything, and dragging afterwards changes nothing.
    Mouse(WM_LBUTTONDOWN, 3, 3);
    EXPECT_EQ(grid.GetSelectedCnt(), 15);
    Mouse(WM_MOUSEMOVE, 200, 40);
    Mouse(WM_LBUTTONUP, 200, 40);
    EXPECT_EQ(grid.GetSelectedCnt(), 15);
    EXPECT_EQ(Codes(), std::vector<WPARAM>{1});

    // A cell rectangle replaces the earlier selection.
    Mouse(WM_LBUTTONDOWN, 2 * 70 + 3, 2 * 15 + 3);
    Mouse(WM_MOUSEMOVE, 1 * 70 + 3, 1 * 15 + 3);
    EXPECT_EQ(Selection(), "1,1 2,1 1,2 2,2");
    Mouse(WM_LBUTTONUP, 1 * 70 + 3, 1 * 15 + 3);
    int c = -1, r = 0;
    EXPECT_FALSE(grid.GetNextSelectedItem(c, r));
}

TEST_F(QGridTest, NextSelectedItemFromAFixedCellScansTheFollowingRowsFromColumnOne)
{
    MakeGrid(6, 4);
    Mouse(WM_LBUTTONDOWN, 1 * 70 + 3, 1 * 15 + 3);
    Mouse(WM_MOUSEMOVE, 2 * 70 + 3, 2 * 15 + 3);
    Mouse(WM_LBUTTONUP, 2 * 70 + 3, 2 * 15 + 3);
    ASSERT_EQ(Selection(), "1,1 2,1 1,2 2,2");
    struct
    {
        int col, row;
        const char* next;
    } cases[] = {
        {0, 0, "1,1"}, {3, 0, "1,1"}, {5, 0, "1,1"}, // the header row: row 1 from column 1
        {0, 1, "1,1"}, {0, 2, "1,2"},                // the header column: the rest of the row
        {1, 1, "2,1"}, {2, 1, "1,2"}, {4, 1, "1,2"}, {2, 2, "none"},
    };
    for (auto c : cases)
    {
        int col = c.col, row = c.row;
        const std::string next = grid.GetNextSelectedItem(col, row)
                                     ? std::to_string(col) + "," + std::to_string(row)
                                     : "none";
        EXPECT_EQ(next, c.next) << c.col << "," << c.row;
    }
}

TEST_F(QGridTest, CellsKeepTextAndDataAcrossResizes)
{
    MakeGrid(4, 25);
    for (int c = 0; c < 4; ++c)
    {
        grid.SetItemText(c, 3, ("text " + std::to_string(c)).c_str(), TRUE);
        grid.SetItemData(c, 3, 100 + c);
    }
    Mouse(WM_LBUTTONDOWN, 3 * 70 + 3, 3 * 15 + 3);
    Mouse(WM_LBUTTONUP, 3 * 70 + 3, 3 * 15 + 3);
    ASSERT_TRUE(grid.SetSize(2, 25, TRUE));
    ASSERT_TRUE(grid.SetSize(4, 25, TRUE));
    CString text;
    EXPECT_TRUE(grid.GetItemText(1, 3, text));
    EXPECT_STREQ(text, "text 1");
    EXPECT_EQ(grid.GetItemData(1, 3), 101);
    EXPECT_TRUE(grid.GetItemText(3, 3, text));
    EXPECT_STREQ(text, "");
    EXPECT_EQ(grid.GetItemData(3, 3), 0);
    EXPECT_EQ(grid.GetSelectedCnt(), 0);

    // Outside the grid and bad sizes change nothing.
    EXPECT_FALSE(grid.SetItemText(4, 0, "x", TRUE));
    EXPECT_FALSE(grid.SetItemData(0, 25, 1));
    EXPECT_EQ(grid.GetItemData(-1, 0), 0);
    EXPECT_FALSE(grid.SetSize(0, 3, TRUE));
    EXPECT_FALSE(grid.SetCellSize(CSize(10, 0), TRUE));
    EXPECT_EQ(grid.GetSize(), CSize(4, 25));

    // A text longer than the cell's slot is cut on a character boundary.
    std::string longText(126, 'a');
    longText += "\xC3\xA9\xC3\xA9"; // two 2-byte characters: only the first fits
    ASSERT_TRUE(grid.SetItemText(1, 1, longText.c_str(), TRUE));
    grid.GetItemText(1, 1, text);
    EXPECT_EQ(std::string(text), std::string(126, 'a'));

    CQGrid empty;
    EXPECT_FALSE(empty.SetSize(3, 3, FALSE));
    EXPECT_FALSE(empty.GetItemText(0, 0, text));
    EXPECT_FALSE(empty.ClearSelect());
    EXPECT_EQ(empty.GetLastClickPosition(), CPoint(-1, -1));
}

TEST_F(QGridTest, ScreenshotShowsHeadersSelectionAndAlignedText)
{
    MakeGrid(3, 3);
    grid.SetItemText(1, 0, "Head", TRUE);
    grid.SetItemText(1, 1, "Mid", TRUE);
    grid.ModifyStyle(QGS_CENTER, 0, TRUE); // no alignment bit: text at the cell's left edge
    grid.SetItemText(2, 2, "Left", TRUE);
    Mouse(WM_LBUTTONDOWN, 2 * 70 + 5, 2 * 15 + 5);
    Mouse(WM_LBUTTONUP, 2 * 70 + 5, 2 * 15 + 5);
    const QImage shot = Shot(grid.m_hWnd, "qgrid");
    EXPECT_EQ(shot.pixel(35, 7), Rgb(GetSysColor(COLOR_ACTIVEBORDER)));
    EXPECT_EQ(shot.pixel(0, 7), Rgb(GetSysColor(COLOR_BTNHIGHLIGHT))); // raised edge
    EXPECT_EQ(shot.pixel(69, 7), Rgb(GetSysColor(COLOR_BTNSHADOW)));
    EXPECT_EQ(shot.pixel(139, 20), Rgb(GetSysColor(COLOR_GRAYTEXT)));  // grid line
    EXPECT_EQ(shot.pixel(205, 31), Rgb(GetSysColor(COLOR_HIGHLIGHT))); // selected cell
    EXPECT_EQ(shot.pixel(72, 17), Rgb(GetSysColor(COLOR_WINDOW)));
    // "Left" starts right at the cell's left edge.
    bool inkAtLeft = false;
    for (int y = 30; y < 44; ++y)
        for (int x = 140; x < 143; ++x)
            inkAtLeft = inkAtLeft || qGray(shot.pixel(x, y)) > 200; // light text on highlight
    EXPECT_TRUE(inkAtLeft);
}

} // namespace
