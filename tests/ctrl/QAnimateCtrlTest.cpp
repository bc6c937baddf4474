/*
 * Plays a small generated clip in an animation control that sits inside a frame window, and checks
 * the frame from its parent's side. SetUp writes a two-frame clip, red then blue, to the test
 * directory. Each test creates the frame under the fixture's parent, which records the notices it
 * receives. The inner control is looked up by the same id as the frame, so its style, size and
 * lifetime can be compared with the frame's.
 */
#include "ControlFixture.h"
#include "TestClip.h"

#include "ctrl/CtrlMessages.h"
#include "ctrl/QAnimateCtrl.h"

#include <QTest>
#include <QWindow>

namespace
{

constexpr UINT kId = 10980;
constexpr DWORD kConsoleStyle = 0x40000007; // WS_CHILD, centred, transparent, playing by itself

class QAnimateCtrlTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        clip = (dir / "backup.avi").string();
        ASSERT_TRUE(WriteTestClip(clip, 24, 16, 20, {{255, 0, 0}, {0, 0, 255}}));
    }

    // Gives 0 when there is no inner control, so a visibility check also fails if the child was
    // never made.
    DWORD innerStyle(CQAnimateCtrl& a)
    {
        CWnd* inner = a.GetDlgItem(int(kId));
        return inner ? DWORD(inner->GetStyle()) : 0;
    }

    std::string clip;
};

TEST_F(QAnimateCtrlTest, ClicksOnTheClipReachTheParent)
{
    CQAnimateCtrl a;
    ASSERT_TRUE(a.Create(kConsoleStyle, CRect(40, 30, 140, 90), &parent, kId));
    EXPECT_FALSE(a.IsWindowVisible()); // made hidden; the owner shows it
    CString name;
    a.GetWindowText(name);
    EXPECT_STREQ(name, "Q-Animate");
    ASSERT_TRUE(a.Open(clip.c_str()));
    EXPECT_FALSE(a.Open((dir / "missing.avi").string().c_str()));
    // Opened again so that the steps below don't depend on what the failed open left loaded.
    ASSERT_TRUE(a.Open(clip.c_str()));
    a.ShowWindow(SW_SHOW);
    EXPECT_TRUE(innerStyle(a) & WS_VISIBLE);
    CRect inner;
    a.GetDlgItem(int(kId))->GetClientRect(&inner);
    EXPECT_EQ(inner.Size(), CSize(100, 60)); // fills the frame

    QWindow* window = AfxWidgetOf(parent.m_hWnd)->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint onClip(90, 60);
    QTest::mouseClick(window, Qt::LeftButton, {}, onClip);
    EXPECT_EQ(parent.notices, (std::vector<Notice>{{WM_CTRL_ISEARCH, WM_LBUTTONDOWN, 0}}));
    parent.notices.clear();
    QTest::mouseDClick(window, Qt::LeftButton, {}, onClip);
    // The double click starts with an ordinary press notice. Its own notice has the control id in
    // wParam and the mouse message in lParam, unlike the single press.
    EXPECT_EQ(parent.notices, (std::vector<Notice>{{WM_CTRL_ISEARCH, WM_LBUTTONDOWN, 0},
                                                   {WM_CTRL_ISEARCH, kId, WM_LBUTTONDBLCLK}}));

    // The clip plays by itself, so it is stopped and put back to frame 0 first; otherwise the shot
    // could catch the blue frame.
    EXPECT_TRUE(a.Stop());
    EXPECT_TRUE(a.Seek(0));
    const QImage shot = Shot(parent.m_hWnd, "qanimate-first-frame");
    EXPECT_EQ(shot.pixel(90, 60), qRgb(255, 0, 0));
    EXPECT_TRUE(a.Play(0, 0xFFFF, 1));
    // Frame 5 lies past the end of the two-frame clip, while 0xFFFF above stands for its last
    // frame.
    EXPECT_FALSE(a.Play(0, 5, 1));
}

TEST_F(QAnimateCtrlTest, HidingTheFrameHidesTheControl)
{
    CQAnimateCtrl a;
    ASSERT_TRUE(a.Create(kConsoleStyle, CRect(0, 0, 50, 40), &parent, kId));
    a.ShowWindow(SW_SHOW);
    ASSERT_TRUE(innerStyle(a) & WS_VISIBLE);
    a.ShowWindow(SW_HIDE);
    EXPECT_FALSE(innerStyle(a) & WS_VISIBLE);
    EXPECT_FALSE(a.IsWindowVisible());
}

TEST_F(QAnimateCtrlTest, CloseTwiceAndCreateAgain)
{
    CQAnimateCtrl a;
    EXPECT_FALSE(a.Open(clip.c_str())); // no window yet
    EXPECT_FALSE(a.Stop());
    ASSERT_TRUE(a.Create(kConsoleStyle, CRect(0, 0, 50, 40), &parent, kId));
    ASSERT_TRUE(a.Open(clip.c_str()));
    // Both handles are kept before Close, which sets m_hWnd to null.
    HWND frame = a.m_hWnd;
    HWND inner = a.GetDlgItem(int(kId))->m_hWnd;
    EXPECT_TRUE(a.Close());
    EXPECT_FALSE(::IsWindow(frame));
    EXPECT_FALSE(::IsWindow(inner));
    EXPECT_EQ(a.m_hWnd, nullptr);
    EXPECT_FALSE(a.Close());
    EXPECT_EQ(a.m_hWnd, nullptr);

    ASSERT_TRUE(a.Create(kConsoleStyle, CRect(0, 0, 50, 40), &parent, kId));
    EXPECT_TRUE(a.Open(clip.c_str()));
}

} // namespace
