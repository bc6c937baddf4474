// Windows made by a user-interface thread of its own: they are painted on that thread, and calls
// from the UI thread reach them through it.
#include "afx/AfxQt.h"
#include "afx/AfxWin.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <atomic>

namespace
{

class PaintedWnd : public CWnd
{
public:
    std::atomic<COLORREF> colour{RGB(0, 0, 200)};
    std::atomic<DWORD> paintThread{0};

protected:
    void OnPaint()
    {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        CRect rc;
        GetClientRect(&rc);
        HBRUSH brush = ::CreateSolidBrush(colour);
        ::FillRect(dc, &rc, brush);
        ::DeleteObject(brush);
        ::EndPaint(m_hWnd, &ps);
        paintThread = ::GetCurrentThreadId();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PaintedWnd, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

// Makes its window as its main window and runs until that window is gone.
class WindowThread : public CWinThread
{
public:
    PaintedWnd wnd;
    CEvent ready;

    BOOL InitInstance() override
    {
        wnd.CreateEx(0, AfxRegisterWndClass(0), "painted", WS_POPUP | WS_VISIBLE, 5, 6, 40, 30,
                     nullptr, nullptr);
        m_pMainWnd = &wnd;
        ready.SetEvent();
        return TRUE;
    }
};

QImage PictureWhen(HWND hwnd, QRgb at00)
{
    QImage picture;
    for (int i = 0; i < 1000; ++i)
    {
        picture = AfxGrabWindow(hwnd);
        if (!picture.isNull() && picture.pixel(0, 0) == at00)
            break;
        ::Sleep(5);
    }
    return picture;
}

TEST(ThreadWindow, PaintsOnItsThreadAndIsReachedThroughIt)
{
    AfxEnsureApplication();
    WindowThread thread;
    thread.m_bAutoDelete = FALSE;
    ASSERT_TRUE(thread.CreateThread());
    ASSERT_TRUE(thread.ready.Lock(5000));
    const HWND hwnd = thread.wnd.m_hWnd;
    ASSERT_TRUE(::IsWindow(hwnd));

    QImage picture = PictureWhen(hwnd, qRgb(0, 0, 200));
    EXPECT_EQ(picture.size(), QSize(40, 30));
    EXPECT_EQ(picture.pixel(39, 29), qRgb(0, 0, 200));
    EXPECT_EQ(thread.wnd.paintThread, thread.m_nThreadID);

    // Calls from this thread are carried to the window's thread, which paints again.
    thread.wnd.colour = RGB(10, 200, 20);
    ::InvalidateRect(hwnd, nullptr, FALSE);
    EXPECT_EQ(PictureWhen(hwnd, qRgb(10, 200, 20)).pixel(20, 15), qRgb(10, 200, 20));
    ::SetWindowPos(hwnd, HWND_TOPMOST, 50, 60, 0, 0, SWP_NOSIZE);
    ::SetWindowTextA(hwnd, "renamed");
    CRect rc;
    ::GetWindowRect(hwnd, &rc);
    EXPECT_EQ(rc, CRect(50, 60, 90, 90));
    char text[32] = {};
    ::GetWindowTextA(hwnd, text, sizeof text);
    EXPECT_STREQ(text, "renamed");
    EXPECT_TRUE(::IsWindowVisible(hwnd));

    // The screen shows it once this thread runs its loop.
    QWidget* shown = nullptr;
    for (int i = 0; i < 200 && !shown; ++i)
    {
        QApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == "renamed")
                shown = w;
    }
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->geometry(), QRect(50, 60, 40, 30));
    EXPECT_TRUE(shown->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(shown->grab().toImage().pixel(5, 5), qRgb(10, 200, 20));

    // WM_CLOSE destroys it by default; the end of the main window ends the thread.
    ::PostMessage(hwnd, WM_CLOSE, 0, 0);
    ASSERT_EQ(::WaitForSingleObject(thread.m_hThread, 5000), WAIT_OBJECT_0);
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(thread.m_pMainWnd, nullptr);
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && w->windowTitle() == "renamed");
}

} // namespace
