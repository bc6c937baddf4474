#include "ControlFixture.h"

#include "ctrl/TabCtrlEx.h"

namespace
{

class TabCtrlExTest : public ControlTest
{
protected:
    void MakeTabs(int count)
    {
        ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 380, 100), &parent, 5));
        const char* names[] = {"Zero", "One", "Two", "Three", "Four"};
        for (int i = 0; i < count; ++i)
            tabs.InsertItem(i, names[i]);
        ASSERT_TRUE(tabs.Install(&tabs));
        EXPECT_TRUE(tabs.GetStyle() & TCS_OWNERDRAWFIXED);
    }
    void ClickTab(int index)
    {
        CRect rc;
        ASSERT_TRUE(tabs.GetItemRect(index, &rc));
        ::SendMessage(tabs.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON,
                      Point(rc.CenterPoint().x, rc.CenterPoint().y));
        ::SendMessage(tabs.m_hWnd, WM_LBUTTONUP, 0, Point(rc.CenterPoint().x, rc.CenterPoint().y));
    }
    void Key(UINT vk) { ::SendMessage(tabs.m_hWnd, WM_KEYDOWN, vk, 0); }

    CTabCtrlEx tabs;
};

TEST_F(TabCtrlExTest, KeysSkipDisabledTabs)
{
    MakeTabs(5);
    ASSERT_TRUE(tabs.EnableItem(2, FALSE));
    tabs.SetCurrentTab(1);
    Key(VK_RIGHT);
    EXPECT_EQ(tabs.GetCurSel(), 3);
    Key(VK_LEFT);
    EXPECT_EQ(tabs.GetCurSel(), 1);

    ASSERT_TRUE(tabs.EnableItem(2, TRUE));
    ASSERT_TRUE(tabs.EnableItem(0, FALSE));
    tabs.SetCurrentTab(4);
    Key(VK_RIGHT); // past the last tab: round to the first enabled one
    EXPECT_EQ(tabs.GetCurSel(), 1);
    Key(VK_UP);
    EXPECT_EQ(tabs.GetCurSel(), 4);
    // A request for a disabled tab that is no neighbour, and not tab 0, is refused.
    ASSERT_TRUE(tabs.EnableItem(3, FALSE));
    tabs.SetCurrentTab(1);
    EXPECT_EQ(tabs.SendMessage(TCM_SETCURSEL, 3), LRESULT(-1));
    EXPECT_EQ(tabs.GetCurSel(), 1);
    // A request for tab 0 from anywhere goes on to the next enabled tab.
    tabs.SetCurrentTab(4);
    EXPECT_EQ(tabs.SendMessage(TCM_SETCURSEL, 0), 0);
    EXPECT_EQ(tabs.GetCurSel(), 1);
}

TEST_F(TabCtrlExTest, ClicksOnDisabledTabsAreRefused)
{
    MakeTabs(4);
    ASSERT_TRUE(tabs.EnableItem(2, FALSE));
    ClickTab(2);
    EXPECT_EQ(tabs.GetCurSel(), 0);
    ClickTab(3);
    EXPECT_EQ(tabs.GetCurSel(), 3);
    ::SendMessage(tabs.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, Point(370, 10)); // beside the tabs
    EXPECT_EQ(tabs.GetCurSel(), 3);
    // Disabling the current tab moves to the next enabled one.
    ASSERT_TRUE(tabs.EnableItem(3, FALSE));
    EXPECT_EQ(tabs.GetCurSel(), 0);
    int position = -1;
    EXPECT_FALSE(tabs.IsItemEnabled(3, &position));
    EXPECT_EQ(position, 1);
    EXPECT_FALSE(tabs.IsItemEnabled(4));
    EXPECT_FALSE(tabs.EnableItem(4, FALSE));
}

TEST_F(TabCtrlExTest, TheOnlyEnabledTabStaysEnabled)
{
    MakeTabs(2);
    ASSERT_TRUE(tabs.EnableItem(1, FALSE));
    EXPECT_FALSE(tabs.EnableItem(0, FALSE));
    EXPECT_TRUE(tabs.IsItemEnabled(0));
    EXPECT_EQ(tabs.GetCurSel(), 0);
    EXPECT_EQ(tabs.FindNextEnabled(1, TRUE), 0);
    EXPECT_EQ(tabs.FindNextEnabled(1, FALSE), 0);
}

TEST_F(TabCtrlExTest, DisabledTabIsDrawnGreyed)
{
    MakeTabs(3);
    ASSERT_TRUE(tabs.EnableItem(1, FALSE));
    const QImage shot = Shot(tabs.m_hWnd, "tabctrlex-disabled-tab");
    auto count = [&](int index, COLORREF colour)
    {
        CRect rc;
        tabs.GetItemRect(index, &rc);
        rc.DeflateRect(3, 3); // the tab's own edges aside
        int n = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
                n += shot.pixel(x, y) == Rgb(colour);
        return n;
    };
    EXPECT_GT(count(1, GetSysColor(COLOR_GRAYTEXT)), 5);
    EXPECT_GT(count(1, GetSysColor(COLOR_BTNHIGHLIGHT)), 5);
    EXPECT_EQ(count(2, GetSysColor(COLOR_GRAYTEXT)), 0);
    EXPECT_GT(count(2, GetSysColor(COLOR_BTNTEXT)), 5);
}

} // namespace
