// Windows that open take the pointer and the keys; windows that come into view are painted.
#include "afx/AfxQt.h"
#include "afx/AfxWin.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace
{

bool PumpUntil(const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// A button-like window that takes the capture while the pointer is over it, as the console's
// skinned buttons do, and hears when it loses it.
class Hovered : public CWnd
{
public:
    int captureLost = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CAPTURECHANGED)
            ++captureLost;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Paints blue, but only while it is visible (as skinned buttons do): a paint asked for while
// it or its parent is hidden draws nothing.
class VisibleOnlyPainter : public CWnd
{
protected:
    void OnPaint()
    {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        if (IsWindowVisible())
        {
            HBRUSH blue = CreateSolidBrush(RGB(0, 0, 200));
            ::FillRect(dc, &ps.rcPaint, blue);
            DeleteObject(blue);
        }
        ::EndPaint(m_hWnd, &ps);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(VisibleOnlyPainter, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

} // namespace

TEST(WindowOpening, AHoverCaptureTakesNoPointerGrabAndAWindowOpenedForUseEndsIt)
{
    Hovered button;
    ASSERT_TRUE(button.CreateEx(0, AfxRegisterWndClass(0), "console", WS_POPUP | WS_VISIBLE, 0, 0,
                                60, 30, nullptr, nullptr));
    button.SetCapture();
    EXPECT_EQ(::GetCapture(), button.m_hWnd);
    // No button is held: the pointer stays free for whatever window it moves to next.
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);

    struct Case
    {
        const char* name;
        int show;
        bool activates;
    };
    for (const Case c :
         {Case{"shown", SW_SHOW, true}, Case{"shown without activation", SW_SHOWNA, false}})
    {
        button.SetCapture();
        const int lost = button.captureLost;
        CWnd dialog;
        ASSERT_TRUE(dialog.CreateEx(0, AfxRegisterWndClass(0), "dialog", WS_POPUP | WS_CAPTION, 100,
                                    100, 200, 100, nullptr, nullptr));
        dialog.ShowWindow(c.show);
        // A window that opens in use is not left behind another window's capture; one shown
        // beside it (a tip) leaves the capture and the active window alone.
        EXPECT_EQ(::GetCapture(), c.activates ? nullptr : button.m_hWnd) << c.name;
        EXPECT_EQ(button.captureLost, lost + (c.activates ? 1 : 0)) << c.name;
        if (c.activates)
            EXPECT_TRUE(PumpUntil([&] { return ::GetActiveWindow() == dialog.m_hWnd; })) << c.name;
        else
            EXPECT_NE(::GetActiveWindow(), dialog.m_hWnd) << c.name;
        dialog.DestroyWindow();
    }
    button.DestroyWindow();
}

TEST(WindowOpening, AMessageBoxOpenedWhileAButtonHoldsTheCaptureIsActiveAndHasThePointer)
{
    Hovered button;
    ASSERT_TRUE(button.CreateEx(0, AfxRegisterWndClass(0), "console", WS_POPUP | WS_VISIBLE, 0, 0,
                                60, 30, nullptr, nullptr));
    button.SetCapture();
    bool checked = false;
    HWND capture = button.m_hWnd;
    QWidget* grabber = nullptr;
    bool boxActive = false;
    QTimer::singleShot(0,
                       [&]
                       {
                           QWidget* box = QApplication::activeModalWidget();
                           if (!box)
                               return;
                           PumpUntil([&] { return QApplication::activeWindow() == box; });
                           capture = ::GetCapture();
                           grabber = QWidget::mouseGrabber();
                           boxActive = QApplication::activeWindow() == box;
                           checked = true;
                           static_cast<QMessageBox*>(box)->done(QMessageBox::No);
                       });
    EXPECT_EQ(::MessageBoxA(button.m_hWnd, "Disconnect from the site?", "Disconnect", MB_YESNO),
              IDNO);
    ASSERT_TRUE(checked);
    EXPECT_EQ(capture, nullptr);
    EXPECT_EQ(grabber, nullptr);
    EXPECT_TRUE(boxActive);
    button.DestroyWindow();
}

TEST(WindowOpening, AChildThatSkippedPaintingWhileHiddenIsPaintedWholeWhenItComesIntoView)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP, 0, 0, 200, 100,
                                nullptr, nullptr));
    VisibleOnlyPainter child;
    ASSERT_TRUE(child.Create(AfxRegisterWndClass(0), "child", WS_CHILD | WS_VISIBLE,
                             CRect(10, 10, 50, 40), &parent, 1));
    // Asked to paint while its parent is hidden: the child draws nothing, and its update region
    // is spent.
    child.Invalidate(TRUE);
    child.UpdateWindow();
    parent.ShowWindow(SW_SHOW);
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            const QImage shot = AfxGrabWindow(child.m_hWnd).convertToFormat(QImage::Format_RGB32);
            return !shot.isNull() && shot.pixel(0, 0) == qRgb(0, 0, 200) &&
                   shot.pixel(shot.width() - 1, shot.height() - 1) == qRgb(0, 0, 200);
        }));
    parent.DestroyWindow();
}
