/*
 * Drives a progress window that lives on a thread of its own and checks it through its picture and
 * its window handle. A derived class exposes the thread and the window, and the fixture polls
 * grabbed pictures until a wanted bar width or text colour appears, because a change made from the
 * test thread reaches the picture some time later. The bar's width is position * 350 / maximum in
 * whole pixels, so each expected width also tells which position and range the window holds. The
 * window class is registered before the first window is made, with a procedure that can refuse
 * creation while a shared flag is set.
 */
#include "ctrl/GProgress.h"
#include "ctrl/GProgressThread.h"

#include "afx/AfxQt.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <filesystem>
#include <functional>
#include <string>

namespace
{

// The window's layout with the built-in sizes (client 390 x 45).
constexpr int kBarLeft = 20;
// The bar covers x 20 to 369; the lines of the well around it lie outside that span, at x 19 and x
// 371.
constexpr int kBarWidth = 350;
constexpr int kBarRow = 30; // inside the bar, clear of its light and dark lines
// QRect takes a width and a height here, so the area runs from x 20 to 370 and from y 4 to 24.
constexpr QRect kTextArea(20, 4, 351, 21);

const QRgb kBackground = qRgb(58, 110, 165);
const QRgb kLight = qRgb(123, 158, 195);
const QRgb kDark = qRgb(39, 74, 110);
const QRgb kText = qRgb(255, 255, 200);
const QRgb kTextShadow = qRgb(128, 128, 100);
const QRgb kBar = qRgb(190, 65, 33);
const QRgb kBarLight = qRgb(233, 191, 181);
const QRgb kBarDark = qRgb(95, 33, 17);

// Refuses to make progress windows while set, to stand for a window that cannot be created.
std::atomic<bool> g_refuseWindow{false};

// Runs on the thread that creates the window, which is the progress thread and not the test's, so
// the flag it reads is atomic. Returning FALSE for WM_NCCREATE makes CreateWindowEx fail and give
// a null handle; other messages take the normal path.
LRESULT CALLBACK ProgressClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE && g_refuseWindow)
        return FALSE;
    return CWnd::AfxWndProc(hwnd, message, wParam, lParam);
}

// Sees the progress thread and its window.
class ProbedProgress : public CGProgress
{
public:
    CGProgressThread* Thread() const { return m_pThread; }
    // Gives null both when there is no thread and when the thread has no window object, so a test
    // can ask at any stage.
    HWND Window() const
    {
        return m_pThread && m_pThread->m_pWnd ? m_pThread->m_pWnd->GetSafeHwnd() : nullptr;
    }
};

class GProgressTest : public ::testing::Test
{
protected:
    // Runs once, before the first test of the suite. A class name can be registered only once per
    // process, so a class that is already there is left as it is.
    static void SetUpTestSuite()
    {
        // The window class as the window would register it, with a procedure that can refuse.
        WNDCLASSEX wc{};
        if (::GetClassInfoEx(nullptr, "GPROGRESS", &wc))
            return;
        wc.cbSize = sizeof wc;
        wc.style = CS_HREDRAW | CS_DBLCLKS;
        wc.lpfnWndProc = &ProgressClassProc;
        wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
        // A COLORREF holds its bytes as blue, green, red: 0xA5 is 165, 0x6E is 110 and 0x3A is 58,
        // the same colour as kBackground. The system owns the brush once the class is registered,
        // so it is not deleted here.
        wc.hbrBackground = ::CreateSolidBrush(0xA56E3A);
        wc.lpszClassName = "GPROGRESS";
        ASSERT_TRUE(::RegisterClassEx(&wc));
    }

    // Reads the window's picture until `done` holds (or 5 s pass) without running the UI
    // thread's event loop: this thread stays busy the whole time.
    static QImage PictureWhen(HWND hwnd, const std::function<bool(const QImage&)>& done)
    {
        QImage picture;
        for (int i = 0; i < 1000; ++i)
        {
            picture = AfxGrabWindow(hwnd);
            if (!picture.isNull() && done(picture))
                break;
            ::Sleep(5);
        }
        return picture;
    }

    // Counts the pixels of one row that have exactly the bar's face colour. The row lies between
    // the bar's light lines (y 27 and 28) and dark lines (y 34 and 35), so a filled column counts
    // once.
    static int BarWidth(const QImage& picture)
    {
        int n = 0;
        for (int x = kBarLeft; x < kBarLeft + kBarWidth; ++x)
            n += picture.pixel(x, kBarRow) == kBar;
        return n;
    }

    // Waits for the exact width, but after the time limit it returns the last picture whatever it
    // shows. Callers therefore compare the width again.
    static QImage BarOf(HWND hwnd, int width)
    {
        return PictureWhen(hwnd, [width](const QImage& p) { return BarWidth(p) == width; });
    }

    // QRect's right() and bottom() are the last column and row inside the rectangle, hence the <=
    // in both loops.
    static int CountIn(const QImage& picture, const QRect& area, QRgb colour)
    {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += picture.pixel(x, y) == colour;
        return n;
    }

    static void Save(const QImage& picture, const std::string& name)
    {
        std::filesystem::create_directories("screenshots");
        EXPECT_TRUE(picture.save(QString::fromStdString("screenshots/" + name + ".png"), "PNG"));
    }
};

TEST_F(GProgressTest, OpensAtTwentyOfNinetyNineInItsColours)
{
    ProbedProgress progress;
    ASSERT_TRUE(progress.Create());
    const HWND hwnd = progress.Window();
    ASSERT_TRUE(::IsWindow(hwnd));
    // The window belongs to another thread, which is what lets it paint while the caller is busy.
    EXPECT_NE(::GetWindowThreadProcessId(hwnd, nullptr), ::GetCurrentThreadId());

    QImage picture = BarOf(hwnd, 70); // 20 * 350 / 99
    ASSERT_EQ(BarWidth(picture), 70);
    ASSERT_EQ(picture.size(), QSize(390, 45));
    // The window edge is raised, light at the left and top, and the bar's well is sunken, with the
    // two colours swapped. At 70 pixels the bar fills x 20 to 89, so x 50 samples the bar and x
    // 200 the empty part.
    struct
    {
        QPoint at;
        QRgb colour;
        const char* what;
    } pixels[] = {
        {{0, 20}, kLight, "window edge, left"},
        {{200, 0}, kLight, "window edge, top"},
        {{389, 20}, kDark, "window edge, right"},
        {{200, 44}, kDark, "window edge, bottom"},
        {{19, 30}, kDark, "bar well, left"},
        {{200, 24}, kDark, "bar well, top"},
        {{371, 30}, kLight, "bar well, right"},
        {{200, 36}, kLight, "bar well, bottom"},
        {{50, 27}, kBarLight, "bar light line"},
        {{50, 28}, kBarLight, "bar light line"},
        {{50, 34}, kBarDark, "bar dark line"},
        {{50, 35}, kBarDark, "bar dark line"},
        {{50, 30}, kBar, "bar"},
        {{200, 30}, kBackground, "empty part of the bar"},
        {{200, 40}, kBackground, "background"},
    };
    for (const auto& p : pixels)
        EXPECT_EQ(picture.pixel(p.at), p.colour) << p.what << " at " << p.at.x() << "," << p.at.y();

    progress.SetText("Copying 12 files");
    // The text colour occurs nowhere in the picture before SetText, so its first pixel marks the
    // repaint with the text.
    picture = PictureWhen(hwnd, [](const QImage& p) { return CountIn(p, kTextArea, kText) > 0; });
    EXPECT_GT(CountIn(picture, kTextArea, kText), 20);
    EXPECT_GT(CountIn(picture, kTextArea, kTextShadow), 20);
    Save(picture, "gprogress-open");

    // Centred on the screen.
    CRect rc;
    ::GetWindowRect(hwnd, &rc);
    EXPECT_EQ(rc.Width(), 390);
    EXPECT_EQ(rc.Height(), 45);
    EXPECT_EQ(rc.left, (::GetSystemMetrics(SM_CXSCREEN) - 390) / 2);
    EXPECT_EQ(rc.top, (::GetSystemMetrics(SM_CYSCREEN) - 45) / 2);

    progress.Destroy();
    // Checked without any waiting: the window must be gone by the time Destroy returns.
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(progress.Thread(), nullptr);
}

// The steps run in order on one window, and each starts from the range and position the earlier
// ones left. For example, SetRange(50) meets the position 80 set just before, which is above the
// new maximum, so the bar becomes full.
TEST_F(GProgressTest, RangeAndPositionMoveTheBar)
{
    ProbedProgress progress;
    ASSERT_TRUE(progress.Create());
    const HWND hwnd = progress.Window();
    // Each step changes the picture, so waiting for its width also waits for the step.
    struct
    {
        std::function<void()> step;
        int width;
        const char* what;
    } steps[] = {
        {[&] { progress.SetPos(80); }, 282, "80 of 99"},
        {[&] { progress.SetRange(50); }, 350, "a maximum below the position takes it: full"},
        {[&] { progress.SetPos(-5); }, 0, "below 0: empty"},
        {[&] { progress.SetPos(500); }, 350, "above the maximum: full"},
        {[&] { progress.SetRange(0); }, 0, "maximum 0: empty, no division by zero"},
        {[&]
         {
             progress.SetRange(INT_MAX);
             progress.SetPos(INT_MAX);
         },
         350, "the largest range: full, no overflow"},
        {[&] { progress.SetPos(INT_MAX / 2); }, 174, "half of the largest range"},
    };
    for (const auto& s : steps)
    {
        s.step();
        EXPECT_EQ(BarWidth(BarOf(hwnd, s.width)), s.width) << s.what;
    }
    progress.Destroy();
}

TEST_F(GProgressTest, AShrinkingBarLeavesNoLineBehind)
{
    ProbedProgress progress;
    ASSERT_TRUE(progress.Create());
    const HWND hwnd = progress.Window();
    // 99 is the maximum a new window starts with, so this fills all 350 pixels.
    progress.SetPos(99);
    ASSERT_EQ(BarWidth(BarOf(hwnd, kBarWidth)), kBarWidth);
    progress.SetPos(0);
    const QImage empty = BarOf(hwnd, 0);
    ASSERT_EQ(BarWidth(empty), 0);
    // Every row of the bar down to the window's edge, its dark bottom lines included.
    const QRect below(kBarLeft, kBarRow, kBarWidth, empty.height() - kBarRow);
    // The area covers rows 30 to 44 and so includes the bar's dark lines at y 34 and 35. The lines
    // of the well and of the window edge use other colours and do not count.
    EXPECT_EQ(CountIn(empty, below, kBarDark), 0);
    EXPECT_EQ(CountIn(empty, below, kBarLight), 0);
    progress.Destroy();
}

// Calls made before Create succeed but leave no trace. Had 3 of 5 been kept, the new window would
// open with a bar of 3 * 350 / 5 = 210 pixels instead of the usual 70.
TEST_F(GProgressTest, NothingReachesAWindowBeforeCreate)
{
    ProbedProgress progress;
    progress.SetText("too early");
    EXPECT_TRUE(progress.SetRange(5));
    EXPECT_TRUE(progress.SetPos(3));
    progress.Destroy();
    EXPECT_EQ(progress.Thread(), nullptr);

    ASSERT_TRUE(progress.Create());
    const QImage picture = BarOf(progress.Window(), 70);
    EXPECT_EQ(BarWidth(picture), 70);
    EXPECT_EQ(CountIn(picture, kTextArea, kText), 0);
    EXPECT_EQ(CountIn(picture, kTextArea, kTextShadow), 0);
}

TEST_F(GProgressTest, TheUserCannotCloseIt)
{
    ProbedProgress progress;
    ASSERT_TRUE(progress.Create());
    const HWND hwnd = progress.Window();
    ::SendMessage(hwnd, WM_CLOSE, 0, 0);
    ::PostMessage(hwnd, WM_CLOSE, 0, 0);
    // A full bar afterwards shows that the window still takes new positions, and is not merely a
    // handle that has stayed valid.
    progress.SetPos(99);
    EXPECT_EQ(BarWidth(BarOf(hwnd, 350)), 350);
    EXPECT_TRUE(::IsWindow(hwnd));
    progress.Destroy();
    EXPECT_FALSE(::IsWindow(hwnd));
}

TEST_F(GProgressTest, KeepsPaintingWhileTheCallerIsBusy)
{
    ProbedProgress progress;
    ASSERT_TRUE(progress.Create());
    const HWND hwnd = progress.Window();
    // This thread is the UI thread; it neither returns to its event loop nor pumps messages
    // while it waits, yet the new position reaches the picture.
    progress.SetText("Busy");
    progress.SetPos(50);
    const QImage picture = BarOf(hwnd, 176); // 50 * 350 / 99
    ASSERT_EQ(BarWidth(picture), 176);
    Save(picture, "gprogress-busy");

    // Once the UI thread runs again, the window on the screen shows the same picture, on top.
    CRect rc;
    ::GetWindowRect(hwnd, &rc);
    QWidget* shown = nullptr;
    // The widget on the screen can appear only while the UI thread handles events, so this loop
    // runs them and looks for a visible top-level widget with the window's exact rectangle.
    for (int i = 0; i < 200 && !shown; ++i)
    {
        QApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->geometry() == QRect(rc.left, rc.top, rc.Width(), rc.Height()))
                shown = w;
    }
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->windowFlags() & Qt::WindowStaysOnTopHint);
    // Format_RGB32 reads back with full alpha, as qRgb builds its values, so BarWidth can compare
    // the colours directly.
    const QImage screen = shown->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(BarWidth(screen), 176);

    progress.Destroy();
    // The widget, too, goes away only when the UI thread handles its events, so give it some
    // rounds before looking for it.
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() &&
                     w->geometry() == QRect(rc.left, rc.top, rc.Width(), rc.Height()));
}

TEST_F(GProgressTest, TheThreadEndsWithItsWindow)
{
    ProbedProgress progress;
    ASSERT_TRUE(progress.Create());
    const HWND hwnd = progress.Window();
    // Take the handle while the thread is still running; it is what the wait below needs to see
    // the thread end.
    const HANDLE thread = progress.Thread()->m_hThread;
    ::SendMessage(hwnd, WM_COMMAND, ID_GPROGRESS_DESTROY, 0);
    EXPECT_EQ(::WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    EXPECT_FALSE(::IsWindow(hwnd));
    progress.Destroy(); // the thread is gone already
    EXPECT_EQ(progress.Thread(), nullptr);
}

TEST_F(GProgressTest, DestroyEndsAThreadWhoseWindowWasNeverMade)
{
    ProbedProgress progress;
    g_refuseWindow = true;
    const BOOL created = progress.Create();
    // Reset the flag before the assert, because a failing ASSERT_TRUE leaves the test at once and
    // would let the refusal reach later tests. Create must have made its attempt by the time it
    // returns, or the flag would be reset too early.
    g_refuseWindow = false;
    // Create reports the start of the thread, not of the window: it succeeds here although the
    // window is null.
    ASSERT_TRUE(created);
    EXPECT_EQ(progress.Window(), nullptr);
    EXPECT_TRUE(progress.SetPos(50));
    progress.SetText("no window");
    progress.Destroy();
    EXPECT_EQ(progress.Thread(), nullptr);
    // And a new window after that.
    ASSERT_TRUE(progress.Create());
    EXPECT_TRUE(::IsWindow(progress.Window()));
}

} // namespace
