/*
 * Drives a four-row option pop-up with the messages its buttons and cell strips react to, and
 * checks the row masks, the notices its owner receives and the window's size and position. Skin
 * builds the record that lays out the rows. PopupOwner serves as both owner and anchor and keeps
 * the notices in order of arrival, so one comparison covers their number, order and contents.
 */
#include "ctrl/CtrlMessages.h"
#include "ctrl/ISControl.h"

#include "../ControlFixture.h"

#include <cstring>

namespace
{

class PopupOwner : public CGenericWnd
{
public:
    std::vector<Notice> notices;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Other messages are left out of the vector, since the test compares it as a whole.
        if (message == WM_CTRL_ISCONTROL)
            notices.push_back({message, wParam, lParam});
        return CGenericWnd::WindowProc(message, wParam, lParam);
    }
};

tagISCONTROLSKIN Skin()
{
    // Zeroing the record first gives each member that is not set below a defined value.
    tagISCONTROLSKIN s{};
    s.nRowsTop = 18;
    std::strcpy(s.szTitle, "Options");
    std::strcpy(s.szTitleFace, "Arial");
    s.nTitleHeight = 13;
    s.clrTitle = RGB(255, 255, 255);
    s.nRowCount = 4;
    s.nRowHeight = 22;
    s.nStripX = 60;
    const char* labels[] = {"Normal", "Pre-alarm", "Sensor", "Motion"};
    for (int i = 0; i < 4; ++i)
    {
        std::strcpy(s.aszLabel[i], labels[i]);
        s.aclrRow[i] = RGB(0, 0, 0);
        s.aclrSelected[i] = RGB(0, 0, 200);
        s.anCells[i] = i < 2 ? 16 : 8;
        s.aCell[i] = {14, 10, 0, 64}; // the spin arrows' cells serve as toggle cells
        s.aSelectAll[i] = skin::kButton;
        s.aClear[i] = skin::kButton;
    }
    s.anCells[3] = 99; // more than a row holds
    std::strcpy(s.szButtonFace, "Arial");
    std::strcpy(s.szSelectAll, "All");
    std::strcpy(s.szClear, "None");
    s.nButtonFontHeight = 11;
    s.further = skin::kButton;
    for (auto& piece : s.aFrame)
        piece = {6, 6, 0, 20}; // the slider track's dark grey
    return s;
}

} // namespace

TEST_F(ControlTest, OptionPopupRowsSelectClearHideAndReport)
{
    PopupOwner owner;
    CRect area(0, 200, 600, 300);
    ASSERT_TRUE(owner.Create("owner", "PopupOwner", WS_CHILD | WS_VISIBLE, 0, 0, &area, &parent));
    const tagISCONTROLSKIN skinRecord = Skin();
    ISControl popup;
    ASSERT_TRUE(popup.Create(&skinRecord, &skinImage, &skinImage, &owner, &owner));
    EXPECT_EQ(popup.GetRowCount(), 4);
    CRect before, anchor;
    popup.GetWindowRect(&before);
    owner.GetWindowRect(&anchor);
    // The pop-up sits on top of its anchor, its bottom edge on the owner's top edge.
    EXPECT_EQ(before.bottom, anchor.top);

    popup.SendMessage(WM_CTRL_EXTBUTTON, 1,
                      reinterpret_cast<LPARAM>(popup.GetSelectAll(2)->m_hWnd));
    // Select all sets the full 32 bits, although the row is laid out with 8 cells.
    EXPECT_EQ(popup.GetRowMask(2), 0xFFFFFFFFu);
    popup.SendMessage(WM_CTRL_EXTBUTTON, 1, reinterpret_cast<LPARAM>(popup.GetClear(2)->m_hWnd));
    EXPECT_EQ(popup.GetRowMask(2), 0u);
    // Cells are 14 pixels wide, so x = 14 * 2 + 3 = 31 falls in cell 2 and toggles bit 2.
    popup.GetStrip(1)->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(14 * 2 + 3, 3));
    EXPECT_EQ(popup.GetRowMask(1), 1u << 2);
    // The lParam names the row that changed: row 2 for both buttons, then row 1 for the strip.
    EXPECT_EQ(owner.notices, (std::vector<Notice>{{WM_CTRL_ISCONTROL, 1, 2},
                                                  {WM_CTRL_ISCONTROL, 1, 2},
                                                  {WM_CTRL_ISCONTROL, 1, 1}}));

    // Limits disable cells; a row index outside the rows is refused.
    popup.LimitRow(0, 0x0F);
    // The limit cuts the new mask: 0xFF & 0x0F = 0x0F.
    popup.SetRowMask(0, 0xFF);
    EXPECT_EQ(popup.GetRowMask(0), 0x0Fu);
    EXPECT_EQ(popup.SetRowMask(4, 1), 0);
    EXPECT_EQ(popup.ShowRow(-1, FALSE), 0);
    EXPECT_EQ(popup.EnableRow(10, FALSE), 0);

    popup.ShowWindow(SW_SHOW);
    Shot(popup.m_hWnd, "option-popup");
    // Hiding two rows shrinks the pop-up from the top; its bottom edge stays.
    popup.ShowRow(0, FALSE);
    popup.ShowRow(1, FALSE);
    popup.ApplyRowVisibility();
    CRect after;
    popup.GetWindowRect(&after);
    EXPECT_EQ(after.bottom, before.bottom);
    // Two hidden rows of 22 pixels take 44 off the height.
    EXPECT_EQ(after.Height(), before.Height() - 2 * 22);
    EXPECT_FALSE(popup.GetStrip(0)->IsWindowVisible());
    // WM_CLOSE must leave the window in existence.
    popup.SendMessage(WM_CLOSE);
    EXPECT_TRUE(IsWindow(popup.m_hWnd));
}
