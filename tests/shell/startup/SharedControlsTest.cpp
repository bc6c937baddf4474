// Small shared controls and the message-pumping wait.
#include "afx/AfxQt.h"
#include "afx/AfxWin.h"
#include "session/WaitWithMessagePump.h"
#include "sites/TextProgressCtrl.h"
#include "shell/WaitPopupDlg.h"

#include <gtest/gtest.h>

#include <QImage>

namespace
{

// Puts small shared controls on real windows and checks them by what they draw, by their state and
// by the messages that reach them. The progress bar is checked twice, by its computed width and by
// counting coloured pixels in a grabbed picture. The wait is checked by counting the paint and
// timer messages delivered while it runs, and the wait popup by its clip and by surviving the
// dialog commands.
class Parent : public CWnd
{
public:
    Parent()
    {
        CreateEx(0, nullptr, "Parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 60, nullptr, nullptr);
    }
};

// Counts the pixels of row y that have the system's highlight colour. The masks drop the alpha
// byte, so only red, green and blue are compared.
int FilledColumns(const QImage& shot, int y)
{
    const QRgb highlight =
        qRgb(GetRValue(GetSysColor(COLOR_HIGHLIGHT)), GetGValue(GetSysColor(COLOR_HIGHLIGHT)),
             GetBValue(GetSysColor(COLOR_HIGHLIGHT)));
    int n = 0;
    for (int x = 0; x < shot.width(); ++x)
        n += (shot.pixel(x, y) & 0xFFFFFF) == (highlight & 0xFFFFFF);
    return n;
}

TEST(TextProgressCtrlTest, DrawsTheFilledPartAndAnEmptyBarForAnEmptyRange)
{
    Parent parent;
    CTextProgressCtrl meter;
    ASSERT_TRUE(
        meter.Create(0, "Meter", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 20), &parent, 101));
    meter.SetText("Connecting");
    meter.SetRange(0, 4);
    meter.SetPos(1);
    // One step of four on 200 pixels: 200 * 1 / 4 = 50.
    EXPECT_EQ(meter.FilledWidth(200), 50);
    EXPECT_EQ(FilledColumns(AfxGrabWindow(meter.GetSafeHwnd()), 18), 50);
    // A range of nothing draws an empty bar instead of dividing by zero.
    meter.SetRange(7, 7);
    meter.SetPos(7);
    EXPECT_EQ(meter.FilledWidth(200), 0);
    EXPECT_EQ(FilledColumns(AfxGrabWindow(meter.GetSafeHwnd()), 18), 0);
    // Stepping past the maximum starts again at the minimum.
    meter.SetRange(0, 2);
    meter.SetPos(2);
    meter.StepIt();
    EXPECT_EQ(meter.GetPos(), 0);
}

TEST(WaitWithMessagePumpTest, WindowsKeepPaintingAndTimersRunWhileItWaits)
{
    struct Counter : CWnd
    {
        int paints = 0, timers = 0;
        BOOL OnWndMsg(UINT message, WPARAM w, LPARAM l, LRESULT* r) override
        {
            if (message == WM_PAINT)
                ++paints;
            if (message == WM_TIMER)
                ++timers;
            return CWnd::OnWndMsg(message, w, l, r);
        }
    } counter;
    ASSERT_TRUE(counter.CreateEx(0, nullptr, "Counter", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                                 nullptr, nullptr));
    // Lets the paints caused by creating the window arrive first, so that the count taken next can
    // grow only through later ones.
    WaitWithMessagePump(50);
    const int before = counter.paints;
    counter.Invalidate();
    counter.SetTimer(1, 10, nullptr);
    // A 10 ms timer has room for about twenty ticks here; the test asks for one, so a slow machine
    // does not fail it.
    WaitWithMessagePump(200);
    EXPECT_GT(counter.paints, before);
    EXPECT_GT(counter.timers, 0);
    counter.KillTimer(1);
}

} // namespace

namespace
{

TEST(WaitPopupTest, PlaysItsClipAtOnceAndIgnoresEnterAndEscape)
{
    Parent parent;
    CWaitPopupDlg popup(&parent);
    ASSERT_TRUE(popup.Create(&parent));
    popup.SetWindowText("Please wait");
    popup.SetAnimationFile(NORVALE_SKIN_DIR "/Data/findcomp.avi");
    EXPECT_TRUE(popup.m_animation.IsPlaying());
    EXPECT_TRUE(popup.m_animation.IsWindowVisible());
    // Enter and Escape reach a dialog as these two commands, whose usual handling would close it.
    popup.SendMessage(WM_COMMAND, IDOK);
    popup.SendMessage(WM_COMMAND, IDCANCEL);
    EXPECT_TRUE(::IsWindow(popup.GetSafeHwnd()));
    EXPECT_TRUE(AfxSaveWindowPng(popup.GetSafeHwnd(), "wait-popup.png"));
    popup.DestroyWindow();
    // The window handle is tested first, so a control without a window is not asked whether it
    // plays.
    EXPECT_FALSE(popup.m_animation.GetSafeHwnd() && popup.m_animation.IsPlaying());
}

} // namespace
