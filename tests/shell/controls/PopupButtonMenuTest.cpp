// The popup of screen divisions: stacked image buttons, the chosen item reported to the owner.
#include "afx/AfxQt.h"
#include "afx/AfxWin.h"
#include "ctrl/CtrlMessages.h"
#include "ctrl/Image.h"
#include "live/PopupButtonMenu.h"

#include <gtest/gtest.h>

namespace
{

class Owner : public CWnd
{
public:
    // Starts at a value other than the 0 expected later, so that finding 0 proves the report
    // arrived.
    WPARAM m_value = 99;
    LPARAM m_item = 0;
    BOOL OnWndMsg(UINT message, WPARAM w, LPARAM l, LRESULT* r) override
    {
        if (message == WM_POPUP_MENU_ITEM)
        {
            m_value = w;
            m_item = l;
        }
        return CWnd::OnWndMsg(message, w, l, r);
    }
};

TEST(PopupButtonMenuTest, StacksItsButtonsReportsTheChoiceAndRefusesPastItsCapacity)
{
    Owner owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "Search", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, nullptr,
                               nullptr));
    CImage skin;
    skin.Open(NORVALE_SKIN_DIR "/image/QD5Btns.Bmp");
    CPopupButtonMenu menu(&owner);
    const CRect cell(0, 0, 40, 30);
    // The result tells the cases apart: 1 before Create, 0 for an added button, 2 once the two
    // places asked of Create are taken.
    EXPECT_EQ(menu.AddItem(&skin, cell, 0, 4), 1) << "not created yet";
    ASSERT_TRUE(menu.Create(2, 40, 30, &owner, 0, CPopupButtonMenu::kHideAfterChoice));
    EXPECT_EQ(menu.AddItem(&skin, cell, 0, 4), 0);
    EXPECT_EQ(menu.AddItem(&skin, cell, 0, 9), 0);
    EXPECT_EQ(menu.AddItem(&skin, cell, 0, 16), 2);
    EXPECT_EQ(menu.GetItemCount(), 2);

    menu.ShowAbove(100, 300, FALSE);
    CRect rect;
    menu.GetWindowRect(&rect);
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.bottom, 300);
    // Two cells of 30 stacked make 60, so y = 45 falls in the second one.
    EXPECT_EQ(rect.Height(), 60);
    EXPECT_TRUE(AfxSaveWindowPng(menu.GetSafeHwnd(), "popup-button-menu.png"));

    // The second button (item 9) sits below the first; a click on it reaches the owner.
    HWND second = ::ChildWindowFromPoint(menu.GetSafeHwnd(), POINT{5, 45});
    ASSERT_NE(second, nullptr);
    menu.SendMessage(WM_CTRL_EXTBUTTON, 2, reinterpret_cast<LPARAM>(second));
    EXPECT_EQ(owner.m_item, 0) << "a press is not a choice";
    menu.SendMessage(WM_CTRL_EXTBUTTON, 1, reinterpret_cast<LPARAM>(second));
    EXPECT_EQ(owner.m_value, 0u);
    EXPECT_EQ(owner.m_item, 9);
    EXPECT_FALSE(menu.IsWindowVisible());
}

} // namespace
