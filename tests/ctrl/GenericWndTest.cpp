/*
 * Checks the life of a generic window and the things it shares or owns: the window class with its
 * background brush, the window handle and the font. The windows are created for real, and the
 * results are read back through the Win32 calls, a grabbed picture and a count of live font
 * objects. One object may be created, destroyed and created again, with at most one window at a
 * time.
 */
#include "ctrl/CtrlMessages.h"
#include "ctrl/GenericWnd.h"

#include "afx/AfxQt.h"

#include <gtest/gtest.h>

namespace
{

// Counts calls of the virtual DestroyWindow and passes them on, so a test can tell whether a close
// request went through the override.
class CountingWnd : public CGenericWnd
{
public:
    int destroys = 0;
    BOOL DestroyWindow() override
    {
        ++destroys;
        return CGenericWnd::DestroyWindow();
    }
};

// The background brush belongs to the window class, which is registered once per name. The second
// window asks for blue but finds the class already there, so it shows red as well.
TEST(GenericWnd, FirstWindowOfAClassFixesItsBackground)
{
    CGenericWnd a, b;
    CRect rc(0, 0, 20, 20);
    ASSERT_TRUE(a.Create("a", "GenericFirstColour", WS_POPUP | WS_VISIBLE, 0, RGB(255, 0, 0), &rc,
                         nullptr));
    ASSERT_TRUE(b.Create("b", "GenericFirstColour", WS_POPUP | WS_VISIBLE, 0, RGB(0, 0, 255), &rc,
                         nullptr));
    EXPECT_EQ(a.GetBackgroundBrush(), b.GetBackgroundBrush());
    EXPECT_EQ(AfxGrabWindow(a.m_hWnd).pixel(10, 10), qRgb(255, 0, 0));
    EXPECT_EQ(AfxGrabWindow(b.m_hWnd).pixel(10, 10), qRgb(255, 0, 0));
    WNDCLASSEX wc{};
    ASSERT_TRUE(GetClassInfoEx(nullptr, "GenericFirstColour", &wc));
    EXPECT_EQ(wc.style, UINT(CS_HREDRAW | CS_DBLCLKS));
}

TEST(GenericWnd, CreateReplacesAndNullRectIsEmptyAtOrigin)
{
    CGenericWnd parent, w;
    CRect big(0, 0, 100, 100);
    ASSERT_TRUE(parent.Create("p", "GenericParent", WS_POPUP, 0, RGB(1, 2, 3), &big, nullptr));
    ASSERT_TRUE(w.Create("", "GenericChild", WS_CHILD, 0, 0, nullptr, &parent));
    EXPECT_TRUE(w.GetStyle() & WS_CLIPSIBLINGS);
    CRect rc, prc;
    w.GetWindowRect(&rc);
    parent.GetWindowRect(&prc);
    EXPECT_EQ(rc.Width(), 0);
    EXPECT_EQ(rc.Height(), 0);
    // The parent is a popup without a border, so its client origin and its window corner are the
    // same point.
    EXPECT_EQ(rc.TopLeft(), prc.TopLeft());
    HWND first = w.m_hWnd;
    CRect small(1, 1, 5, 5);
    ASSERT_TRUE(w.Create("", "GenericChild", WS_CHILD, 0, 0, &small, &parent));
    // A second Create on a live object destroys the old window first and does not leave it
    // orphaned.
    EXPECT_FALSE(IsWindow(first));
    EXPECT_TRUE(IsWindow(w.m_hWnd));
    w.Destroy();
    EXPECT_EQ(w.m_hWnd, nullptr);
    w.Destroy(); // nothing to do
}

TEST(GenericWnd, CloseGoesThroughTheVirtualDestroy)
{
    CountingWnd w;
    CRect rc(0, 0, 10, 10);
    ASSERT_TRUE(w.Create("c", "GenericClose", WS_POPUP, 0, 0, &rc, nullptr));
    w.SendMessage(WM_CLOSE);
    EXPECT_EQ(w.destroys, 1);
    EXPECT_EQ(w.m_hWnd, nullptr);
    // The object survives and can be created again.
    ASSERT_TRUE(w.Create("c", "GenericClose", WS_POPUP, 0, 0, &rc, nullptr));
    EXPECT_NE(w.m_hWnd, nullptr);
}

TEST(GenericWnd, OneFontAlive)
{
    const int before = AfxGdiObjectCount(OBJ_FONT);
    {
        CGenericWnd w;
        w.SetFont("Arial", -12);
        EXPECT_EQ(AfxGdiObjectCount(OBJ_FONT), before + 1);
        w.SetFont("Tahoma", -14);
        EXPECT_NE(w.GetFontHandle(), nullptr);
        // Setting a second font frees the first: the count stays one above the start, and falls
        // back once the window object is gone.
        EXPECT_EQ(AfxGdiObjectCount(OBJ_FONT), before + 1);
        LOGFONTA lf{};
        GetObject(w.GetFontHandle(), sizeof lf, &lf);
        EXPECT_EQ(lf.lfHeight, -14);
        EXPECT_EQ(lf.lfWeight, FW_NORMAL);
        EXPECT_EQ(lf.lfPitchAndFamily, FF_SWISS);
        EXPECT_STREQ(lf.lfFaceName, "Tahoma");
    }
    EXPECT_EQ(AfxGdiObjectCount(OBJ_FONT), before);
}

TEST(GenericWnd, MessageNumbersAreTheLibrarys)
{
    static_assert(WM_CTRL_CALENDAR == 5025 && WM_CTRL_ISEARCH == 5036);
    static_assert(WM_CTRL_ISCONTROL == 5237 && WM_CTRL_ISCBUTTONARRAY == 5238);
    static_assert(WM_CTRL_GPROGRESS == 1364 && WM_CTRL_PROCESS_START == 5125);
    // Numbers from WM_USER (1024) upward are free for private messages.
    EXPECT_GT(WM_CTRL_CALENDAR, UINT(WM_USER));
}

} // namespace
