/*
 * Checks a tab control whose tabs can be disabled singly: arrow keys skip such a tab, clicks on it
 * are refused, and its text and picture are painted greyed. MakeTabs creates the control, adds the
 * items and installs it on itself; ClickTab and Key then reach it through window messages. The
 * last test installs the same member on a property sheet instead, where it takes over the sheet's
 * own tab control. There a page's OnKillActive has the last word on whether tab and page change.
 */
#include "ControlFixture.h"

#include "ctrl/TabCtrlEx.h"

#include "afx/PropertySheet.h"

namespace
{

class TabCtrlExTest : public ControlTest
{
protected:
    void MakeTabs(int count)
    {
        ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 380, 100), &parent, 5));
        // Five names, so count must not be above 5.
        const char* names[] = {"Zero", "One", "Two", "Three", "Four"};
        for (int i = 0; i < count; ++i)
            tabs.InsertItem(i, names[i]);
        // The control passes itself when it stands alone; Install is also what switches it to
        // owner drawing, checked next.
        ASSERT_TRUE(tabs.Install(&tabs));
        EXPECT_TRUE(tabs.GetStyle() & TCS_OWNERDRAWFIXED);
    }
    void ClickTab(int index)
    {
        CRect rc;
        // The rectangle is asked for at each click, as tab places depend on the items and their
        // images.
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
    // From 1 the next tab is 2, which is disabled, so the key lands on 3; the left key goes back
    // over 2 in the same way.
    Key(VK_RIGHT);
    EXPECT_EQ(tabs.GetCurSel(), 3);
    Key(VK_LEFT);
    EXPECT_EQ(tabs.GetCurSel(), 1);

    ASSERT_TRUE(tabs.EnableItem(2, TRUE));
    ASSERT_TRUE(tabs.EnableItem(0, FALSE));
    tabs.SetCurrentTab(4);
    Key(VK_RIGHT); // past the last tab: round to the first enabled one
    EXPECT_EQ(tabs.GetCurSel(), 1);
    // VK_UP moves backwards like VK_LEFT: from 1 over the disabled 0 and round to 4.
    Key(VK_UP);
    EXPECT_EQ(tabs.GetCurSel(), 4);
    // A request for a disabled tab that is no neighbour, and not tab 0, is refused.
    ASSERT_TRUE(tabs.EnableItem(3, FALSE));
    tabs.SetCurrentTab(1);
    // Tab 1 has 0 and 2 as neighbours, so a request for 3 is not taken as a step that could move
    // on to 4.
    EXPECT_EQ(tabs.SendMessage(TCM_SETCURSEL, 3), LRESULT(-1));
    EXPECT_EQ(tabs.GetCurSel(), 1);
    // A request for tab 0 from anywhere goes on to the next enabled tab.
    tabs.SetCurrentTab(4);
    // The call returns 0, although tab 1 is the one that becomes current.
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
    // Tab 3 is the last and 2 is disabled too, so the search goes round the end to 0.
    EXPECT_EQ(tabs.GetCurSel(), 0);
    int position = -1;
    EXPECT_FALSE(tabs.IsItemEnabled(3, &position));
    // Tabs 2 and 3 were disabled in that order, and 3 is at position 1 when counting from 0.
    EXPECT_EQ(position, 1);
    // There are four tabs, 0 to 3. An index past the end counts as not enabled and cannot be
    // changed either.
    EXPECT_FALSE(tabs.IsItemEnabled(4));
    EXPECT_FALSE(tabs.EnableItem(4, FALSE));
}

TEST_F(TabCtrlExTest, TheOnlyEnabledTabStaysEnabled)
{
    MakeTabs(2);
    ASSERT_TRUE(tabs.EnableItem(1, FALSE));
    // Tab 0 is current and no other enabled tab is left to move to, so the call is refused and
    // nothing changes.
    EXPECT_FALSE(tabs.EnableItem(0, FALSE));
    EXPECT_TRUE(tabs.IsItemEnabled(0));
    EXPECT_EQ(tabs.GetCurSel(), 0);
    // With two tabs, both directions lead from 1 to 0, forwards by going round the end.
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
    // Tab 2 is the control sample: enabled and, like tab 1, not the current one, so it differs in
    // its text colours alone.
    EXPECT_EQ(count(2, GetSysColor(COLOR_GRAYTEXT)), 0);
    EXPECT_GT(count(2, GetSysColor(COLOR_BTNTEXT)), 5);
}

TEST_F(TabCtrlExTest, TabImagesFromResourcesAndIconsDisabledOnesGreyed)
{
    MakeTabs(3);
    const COLORREF green = RGB(0, 150, 0), red = RGB(210, 0, 0);
    // A green picture whose white top-left quarter is see-through (its own mask).
    QImage picture(12, 12, QImage::Format_RGB32);
    picture.fill(Rgb(green));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            picture.setPixel(x, y, qRgb(255, 255, 255));
    const std::string file = (dir / "tab.bmp").string();
    ASSERT_TRUE(picture.save(QString::fromStdString(file), "BMP"));
    AfxRegisterBitmapResource(9300, file.c_str());
    QImage redPicture(12, 12, QImage::Format_ARGB32);
    redPicture.fill(Rgb(red));
    HICON icon = AfxCreateIcon(redPicture);

    EXPECT_EQ(tabs.SetItemImage(0, 9300), -1); // no image list yet
    CImageList images;
    ASSERT_TRUE(images.Create(12, 12, ILC_COLOR32 | ILC_MASK, 2, 2));
    tabs.SetImageList(&images);
    // On success the result is the picture's index in the image list, 0 here and 1 for the icon.
    EXPECT_EQ(tabs.SetItemImage(2, 9300), 0);
    EXPECT_EQ(tabs.SetItemImage(1, icon), 1);
    EXPECT_EQ(tabs.SetItemImage(3, icon), -1);
    EXPECT_EQ(tabs.SetItemImage(0, 9399), -1); // no such bitmap
    // The bitmap 9300 exists but the mask 9399 does not; that alone makes the call fail.
    EXPECT_EQ(tabs.SetItemImage(0, 9300, 9399), -1);
    // Still two pictures: the refused calls must not leave one behind in the list.
    EXPECT_EQ(images.GetImageCount(), 2);
    // The icon goes before the tabs are painted, so the drawing below cannot depend on it.
    DestroyIcon(icon);
    ASSERT_TRUE(tabs.EnableItem(1, FALSE));

    const QImage shot = Shot(tabs.m_hWnd, "tabctrlex-disabled-icon");
    // Where the picture starts: the item's rectangle (inside the tab's edges) + (4, 2).
    auto origin = [&](int index)
    {
        CRect rc;
        tabs.GetItemRect(index, &rc);
        rc.DeflateRect(2, 2);
        return CPoint(rc.left + 4, rc.top + 2);
    };
    // Unlike in the text test the whole item rectangle is counted, edges included.
    auto count = [&](int index, COLORREF colour)
    {
        CRect rc;
        tabs.GetItemRect(index, &rc);
        int n = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
                n += shot.pixel(x, y) == Rgb(colour);
        return n;
    };
    // Disabled: no red, the shape in the shadow colour with the highlight one pixel down-right.
    const CPoint p1 = origin(1);
    EXPECT_EQ(count(1, red), 0);
    EXPECT_EQ(shot.pixel(p1.x, p1.y), Rgb(GetSysColor(COLOR_3DSHADOW)));
    EXPECT_EQ(shot.pixel(p1.x + 11, p1.y + 11), Rgb(GetSysColor(COLOR_3DSHADOW)));
    // The picture covers offsets 0 to 11, so 12 shows only the moved highlight copy. That copy
    // sticks out by 12 + 12 - 1 = 23 pixels, which is why a count above 12 * 2 + 5 = 29 needs
    // embossed text as well.
    EXPECT_EQ(shot.pixel(p1.x + 12, p1.y + 12), Rgb(GetSysColor(COLOR_3DHILIGHT)));
    // The embossed text begins after the picture.
    EXPECT_GT(count(1, GetSysColor(COLOR_BTNHIGHLIGHT)), 12 * 2 + 5);
    // Enabled: the picture itself, see-through where it was white.
    const CPoint p2 = origin(2);
    // 144 pixels less the see-through quarter of 36 leave 108 green ones.
    EXPECT_EQ(count(2, green), 12 * 12 - 6 * 6);
    EXPECT_EQ(shot.pixel(p2.x + 8, p2.y + 8), Rgb(green));
    // Offset (1, 1) lies in the white quarter, so the tab's background shows through.
    EXPECT_EQ(shot.pixel(p2.x + 1, p2.y + 1), Rgb(GetSysColor(COLOR_MENU)));
}

constexpr UINT IDD_TAB_PAGE0 = 9310;
constexpr UINT IDD_TAB_PAGE1 = 9311;
constexpr UINT IDD_TAB_PAGE2 = 9312;
const AFX_DLGTEMPLATE g_page0 = {IDD_TAB_PAGE0, "Camera", 240, 100, WS_CHILD, 0, nullptr, 0, {}};
const AFX_DLGTEMPLATE g_page1 = {IDD_TAB_PAGE1, "Record", 240, 100, WS_CHILD, 0, nullptr, 0, {}};
const AFX_DLGTEMPLATE g_page2 = {IDD_TAB_PAGE2, "Network", 240, 100, WS_CHILD, 0, nullptr, 0, {}};
const AFX_DLGTEMPLATE_REGISTRAR g_p0(g_page0);
const AFX_DLGTEMPLATE_REGISTRAR g_p1(g_page1);
const AFX_DLGTEMPLATE_REGISTRAR g_p2(g_page2);

// A page that may refuse to be left.
class StayPage : public CPropertyPage
{
public:
    explicit StayPage(UINT id) : CPropertyPage(id) {}
    // While true, OnKillActive returns FALSE and the page stays.
    bool stay = false;
    int asked = 0;
    BOOL OnKillActive() override
    {
        // Counted before the answer, so refused attempts are included.
        ++asked;
        return !stay;
    }
};

TEST_F(TabCtrlExTest, InstalledOnAPropertySheetItsPagesFollowAndMayRefuse)
{
    // Declared before the sheet, so the pages outlive it.
    StayPage p0(IDD_TAB_PAGE0), p1(IDD_TAB_PAGE1), p2(IDD_TAB_PAGE2);
    CPropertySheet sheet("Setup");
    sheet.AddPage(&p0);
    sheet.AddPage(&p1);
    sheet.AddPage(&p2);
    ASSERT_TRUE(sheet.Create(nullptr, WS_POPUP | WS_VISIBLE));
    // The sheet must have been created first, since Install attaches to a tab control that already
    // exists. MakeTabs is not used here; the three items come from the sheet's pages.
    ASSERT_TRUE(tabs.Install(&sheet));
    EXPECT_EQ(HWND(sheet.SendMessage(PSM_GETTABCONTROL)), tabs.m_hWnd);
    EXPECT_TRUE(tabs.GetStyle() & TCS_OWNERDRAWFIXED);
    EXPECT_EQ(tabs.GetItemCount(), 3);
    ASSERT_TRUE(tabs.EnableItem(1, FALSE));

    Key(VK_RIGHT); // over the disabled page
    EXPECT_EQ(tabs.GetCurSel(), 2);
    EXPECT_EQ(sheet.GetActiveIndex(), 2);
    EXPECT_EQ(p0.asked, 1); // asked once, before the change
    // Tab 1 is disabled, so the click changes nothing.
    ClickTab(1);
    EXPECT_EQ(sheet.GetActiveIndex(), 2);

    // A page that will not be left keeps the tab and the page where they are.
    p2.stay = true;
    ClickTab(0);
    Key(VK_LEFT);
    EXPECT_EQ(tabs.GetCurSel(), 2);
    EXPECT_EQ(sheet.GetActiveIndex(), 2);
    // The click and the key each have to ask the page again.
    EXPECT_TRUE(p2.asked >= 2);
    p2.stay = false;
    ClickTab(0);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_TRUE(p0.IsWindowVisible());
    EXPECT_FALSE(p2.IsWindowVisible());
    Shot(sheet.m_hWnd, "tabctrlex-property-sheet");
    sheet.DestroyWindow();
}

} // namespace
