#include "afx/AfxQt.h"
#include "afx/AfxWin.h"
#include "win/Sync.h"

#include "RunEventsUntil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QListWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QMessageBox>
#include <QWidget>

#include <atomic>
#include <thread>
#include <string>
#include <vector>

namespace
{

constexpr UINT WM_PING = WM_USER + 7;
constexpr UINT ID_FIRST = 100;

// A window that records what reaches its map.
class Recorder : public CWnd
{
public:
    std::vector<std::string> log;
    int pings = 0;
    int timers = 0;
    int commands = 0;
    UINT rangeId = 0;
    int notifies = 0;

protected:
    int OnCreate(LPCREATESTRUCT cs)
    {
        log.push_back("create");
        return 0;
    }
    void OnPaint()
    {
        CPaintDCLite dc(this);
        CRect rc;
        GetClientRect(&rc);
        FillSolidRect(dc.hdc, rc, RGB(0, 0, 200));
        log.push_back("paint");
    }
    void OnSize(UINT, int cx, int cy)
    {
        log.push_back("size " + std::to_string(cx) + "x" + std::to_string(cy));
    }
    void OnTimer(UINT_PTR id)
    {
        ++timers;
        if (timers == 3)
            KillTimer(id);
    }
    LRESULT OnPing(WPARAM w, LPARAM l)
    {
        ++pings;
        return LRESULT(w + l);
    }
    void OnFirst() { ++commands; }
    void OnRange(UINT id) { rangeId = id; }
    void OnNotifyRange(UINT id, NMHDR*, LRESULT* r)
    {
        ++notifies;
        *r = 42;
    }
    void OnDestroy() { log.push_back("destroy"); }

    // A small paint helper, so this test does not depend on CPaintDC.
    struct CPaintDCLite
    {
        PAINTSTRUCT ps;
        HWND hwnd;
        HDC hdc;
        explicit CPaintDCLite(CWnd* w) : hwnd(w->m_hWnd) { hdc = ::BeginPaint(hwnd, &ps); }
        ~CPaintDCLite() { ::EndPaint(hwnd, &ps); }
    };
    static void FillSolidRect(HDC hdc, const RECT& rc, COLORREF c)
    {
        HBRUSH b = CreateSolidBrush(c);
        ::FillRect(hdc, &rc, b);
        DeleteObject(b);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Recorder, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_MESSAGE(WM_PING, OnPing)
ON_COMMAND(ID_FIRST, OnFirst)
ON_COMMAND_RANGE(ID_FIRST + 1, ID_FIRST + 9, OnRange)
ON_NOTIFY_RANGE(7, ID_FIRST, ID_FIRST + 9, OnNotifyRange)
END_MESSAGE_MAP()

// A control that handles its own notification by reflection.
class Reflector : public CButton
{
public:
    int clicks = 0;

protected:
    void OnReflectedClick() { ++clicks; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Reflector, CButton)
ON_CONTROL_REFLECT(BN_CLICKED, OnReflectedClick)
END_MESSAGE_MAP()

// Runs Qt's loop until the condition holds or five seconds pass.
bool pumpUntil(const std::function<bool()>& done)
{
    return RunEventsUntil(done, std::chrono::seconds(5));
}

// A button-like window that takes the capture while the pointer is over it, as the console's
// skinned buttons do, and hears when it loses it.
class Hovered : public CWnd
{
public:
    int captureLost = 0;
    bool OpenUnderThePointer()
    {
        if (!CreateEx(0, AfxRegisterWndClass(0), "console", WS_POPUP | WS_VISIBLE, 0, 0, 60, 30,
                      nullptr, nullptr))
            return false;
        SetCapture();
        return true;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CAPTURECHANGED)
            ++captureLost;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST(Window, CreateGeometryAndMessageMap)
{
    Recorder w;
    ASSERT_TRUE(w.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "main", WS_POPUP | WS_VISIBLE, 10,
                           20, 200, 100, nullptr, nullptr));
    ASSERT_FALSE(w.log.empty());
    EXPECT_EQ(w.log.front(), "create");
    EXPECT_EQ(CWnd::FromHandlePermanent(w.m_hWnd), &w);
    CRect rc;
    w.GetClientRect(&rc);
    EXPECT_EQ(rc, CRect(0, 0, 200, 100));
    EXPECT_TRUE(w.IsWindowVisible());
    CString title;
    w.GetWindowText(title);
    EXPECT_STREQ(title, "main");
    w.SetWindowText("renamed");
    w.GetWindowText(title);
    EXPECT_STREQ(title, "renamed");

    // A child with a client edge: its client area is 2 pixels in on each side.
    CWnd child;
    ASSERT_TRUE(child.CreateEx(WS_EX_CLIENTEDGE, AfxRegisterWndClass(0), nullptr,
                               WS_CHILD | WS_VISIBLE, CRect(5, 6, 45, 26), &w, 9));
    child.GetClientRect(&rc);
    EXPECT_EQ(rc, CRect(0, 0, 36, 16));
    CRect wr, pr;
    child.GetWindowRect(&wr);
    w.GetWindowRect(&pr);
    EXPECT_EQ(wr.left - pr.left, 5);
    EXPECT_EQ(wr.Width(), 40);
    EXPECT_EQ(w.GetDlgItem(9)->m_hWnd, child.m_hWnd);
    child.MoveWindow(0, 0, 50, 30);
    child.GetWindowRect(&wr);
    EXPECT_EQ(wr.Width(), 50);

    // Sent messages, commands, ranges and notifications reach their entries.
    EXPECT_EQ(w.SendMessage(WM_PING, 2, 3), 5);
    w.SendMessage(WM_COMMAND, MAKEWPARAM(ID_FIRST, 0), 0);
    EXPECT_EQ(w.commands, 1);
    w.SendMessage(WM_COMMAND, MAKEWPARAM(ID_FIRST + 4, 0), 0);
    EXPECT_EQ(w.rangeId, ID_FIRST + 4);
    NMHDR hdr{nullptr, ID_FIRST + 2, 7};
    EXPECT_EQ(w.SendMessage(WM_NOTIFY, ID_FIRST + 2, reinterpret_cast<LPARAM>(&hdr)), 42);
    hdr.code = 8;
    EXPECT_EQ(w.SendMessage(WM_NOTIFY, ID_FIRST + 2, reinterpret_cast<LPARAM>(&hdr)), 0);
    EXPECT_EQ(w.notifies, 1);

    // Painting goes through WM_PAINT into the window's pixels.
    QImage shot = AfxGrabWindow(w.m_hWnd);
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.pixel(150, 80), qRgb(0, 0, 200));

    w.DestroyWindow();
    EXPECT_EQ(w.m_hWnd, nullptr);
    EXPECT_EQ(w.log.back(), "destroy");
    EXPECT_EQ(child.m_hWnd, nullptr); // children go with their parent
}

// The screen a window is on: a window on the screen, its child, and one moved far off it (the
// nearest screen, or none when asked so); a screen's rectangles are its geometry.
TEST(Window, TheScreenAWindowIsOn)
{
    QScreen* primary = QGuiApplication::primaryScreen();
    ASSERT_NE(primary, nullptr);
    const QRect g = primary->geometry();
    CWnd w;
    ASSERT_TRUE(w.CreateEx(0, AfxRegisterWndClass(0), "on screen", WS_POPUP | WS_VISIBLE, 10, 20,
                           200, 100, nullptr, nullptr));
    CWnd child;
    ASSERT_TRUE(child.CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_CHILD | WS_VISIBLE,
                               CRect(5, 5, 50, 50), &w, 1));
    const HMONITOR screen = ::MonitorFromWindow(w.m_hWnd, MONITOR_DEFAULTTONULL);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(::MonitorFromWindow(child.m_hWnd, MONITOR_DEFAULTTONULL), screen);
    MONITORINFO info{};
    EXPECT_FALSE(::GetMonitorInfo(screen, &info)); // no size given
    info.cbSize = sizeof info;
    ASSERT_TRUE(::GetMonitorInfo(screen, &info));
    EXPECT_EQ(CRect(info.rcMonitor), CRect(g.left(), g.top(), g.right() + 1, g.bottom() + 1));
    EXPECT_EQ(info.dwFlags, DWORD(MONITORINFOF_PRIMARY));
    EXPECT_FALSE(::GetMonitorInfo(reinterpret_cast<HMONITOR>(&info), &info));

    w.MoveWindow(g.right() + 5000, g.bottom() + 5000, 200, 100);
    EXPECT_EQ(::MonitorFromWindow(w.m_hWnd, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(::MonitorFromWindow(w.m_hWnd, MONITOR_DEFAULTTONEAREST), screen);
    EXPECT_EQ(::MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), screen);
    w.DestroyWindow();
}

// Remembers the area each paint was asked for.
class PaintSpy : public CWnd
{
public:
    std::vector<CRect> painted;

protected:
    void OnPaint()
    {
        PAINTSTRUCT ps;
        ::BeginPaint(m_hWnd, &ps);
        painted.push_back(ps.rcPaint);
        ::EndPaint(m_hWnd, &ps);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PaintSpy, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(Window, MovingAChildPaintsThePartThatComesIntoView)
{
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, AfxRegisterWndClass(0), "frame", WS_POPUP | WS_VISIBLE, 0, 0, 100,
                               50, nullptr, nullptr));
    PaintSpy wide;
    ASSERT_TRUE(wide.CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_CHILD | WS_VISIBLE,
                              CRect(0, 0, 300, 50), &frame, 1));
    AfxGrabWindow(frame.m_hWnd);
    wide.painted.clear();

    // Each move shows a new part of the child; only that part is painted, and a move that
    // asks for no redraw paints nothing.
    struct
    {
        int x;
        BOOL repaint;
        std::vector<CRect> painted;
    } moves[] = {{-120, TRUE, {CRect(120, 0, 220, 50)}},
                 {-150, TRUE, {CRect(220, 0, 250, 50)}},
                 {-140, TRUE, {CRect(140, 0, 150, 50)}},
                 {-200, FALSE, {}}};
    for (const auto& m : moves)
    {
        wide.MoveWindow(m.x, 0, 300, 50, m.repaint);
        AfxGrabWindow(frame.m_hWnd);
        EXPECT_EQ(wide.painted, m.painted) << "move to " << m.x;
        wide.painted.clear();
    }
    frame.DestroyWindow();
}

// Paints its client blue and remembers the area each paint was asked for.
class BluePainter : public CWnd
{
public:
    std::vector<CRect> painted;
    // Paints only while visible, as skinned buttons do: a paint asked for while it or its
    // parent is hidden draws nothing.
    bool onlyWhileVisible = false;

protected:
    void OnPaint()
    {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        painted.push_back(ps.rcPaint);
        if (!onlyWhileVisible || IsWindowVisible())
        {
            HBRUSH blue = CreateSolidBrush(RGB(0, 0, 200));
            ::FillRect(dc, &ps.rcPaint, blue);
            DeleteObject(blue);
        }
        ::EndPaint(m_hWnd, &ps);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BluePainter, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(Window, AWindowSizedBeforeItIsFirstShownPaintsAllOfItsClient)
{
    // However often a hidden window was sized, from nothing or from another size, its first
    // paint covers the whole client: no part of it is left as never drawn.
    const std::vector<CSize> cases[] = {
        {{0, 0}, {120, 40}}, {{30, 10}, {60, 20}, {120, 40}}, {{200, 90}, {120, 40}}, {{120, 40}}};
    for (const auto& sizes : cases)
    {
        BluePainter w;
        ASSERT_TRUE(w.CreateEx(0, AfxRegisterWndClass(0), "sized", WS_POPUP, 0, 0, sizes[0].cx,
                               sizes[0].cy, nullptr, nullptr));
        for (const CSize& size : sizes)
            w.MoveWindow(0, 0, size.cx, size.cy, TRUE);
        w.ShowWindow(SW_SHOW);
        const QImage shot = AfxGrabWindow(w.m_hWnd).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shot.size(), QSize(120, 40)) << sizes[0].cx;
        const CRect client(0, 0, 120, 40);
        ASSERT_EQ(w.painted.size(), 1u) << sizes[0].cx;
        EXPECT_EQ(w.painted[0] & client, client) << sizes[0].cx;
        for (QPoint p : {QPoint(0, 0), QPoint(119, 0), QPoint(0, 39), QPoint(119, 39)})
            EXPECT_EQ(shot.pixel(p), qRgb(0, 0, 200))
                << sizes[0].cx << " at " << p.x() << "," << p.y();
        w.DestroyWindow();
    }
}

TEST(Window, AChildThatSkippedPaintingWhileHiddenIsPaintedWholeWhenItComesIntoView)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP, 0, 0, 200, 100,
                                nullptr, nullptr));
    BluePainter child;
    child.onlyWhileVisible = true;
    ASSERT_TRUE(child.Create(AfxRegisterWndClass(0), "child", WS_CHILD | WS_VISIBLE,
                             CRect(10, 10, 50, 40), &parent, 1));
    // Asked to paint while its parent is hidden: the child draws nothing, and its update region
    // is spent.
    child.Invalidate(TRUE);
    child.UpdateWindow();
    parent.ShowWindow(SW_SHOW);
    ASSERT_TRUE(pumpUntil(
        [&]
        {
            const QImage shot = AfxGrabWindow(child.m_hWnd).convertToFormat(QImage::Format_RGB32);
            return !shot.isNull() && shot.pixel(0, 0) == qRgb(0, 0, 200) &&
                   shot.pixel(shot.width() - 1, shot.height() - 1) == qRgb(0, 0, 200);
        }));
    parent.DestroyWindow();
}

TEST(WindowOpening, AHoverCaptureTakesNoPointerGrabAndAWindowOpenedForUseEndsIt)
{
    Hovered button;
    ASSERT_TRUE(button.OpenUnderThePointer());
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
            EXPECT_TRUE(pumpUntil([&] { return ::GetActiveWindow() == dialog.m_hWnd; })) << c.name;
        else
            EXPECT_NE(::GetActiveWindow(), dialog.m_hWnd) << c.name;
        dialog.DestroyWindow();
    }
    button.DestroyWindow();
}

TEST(WindowOpening, AMessageBoxOpenedWhileAButtonHoldsTheCaptureIsActiveAndHasThePointer)
{
    Hovered button;
    ASSERT_TRUE(button.OpenUnderThePointer());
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
                           pumpUntil([&] { return QApplication::activeWindow() == box; });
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

// A short question under a long caption: the box is wide enough for the whole caption in the
// title bar, beside the title bar's buttons.
TEST(WindowOpening, AMessageBoxIsAsWideAsItsCaption)
{
    const char kCaption[] = "Norvale Station Central Monitoring";
    int width = 0;
    int captionWidth = 0;
    QTimer::singleShot(0,
                       [&]
                       {
                           QWidget* box = QApplication::activeModalWidget();
                           if (!box)
                               return;
                           width = box->width();
                           QFont bold = box->font();
                           bold.setBold(true);
                           captionWidth = QFontMetrics(bold).horizontalAdvance(kCaption);
                           static_cast<QMessageBox*>(box)->done(QMessageBox::No);
                       });
    EXPECT_EQ(::MessageBoxA(nullptr, "Restart?", kCaption, MB_YESNO | MB_ICONQUESTION), IDNO);
    ASSERT_GT(captionWidth, 0);
    // The caption and room for the window's icon and three title-bar buttons.
    EXPECT_GE(width, captionWidth + 100);
}

TEST(Window, PostedMessagesAndTimersRunFromQtsLoop)
{
    Recorder w;
    ASSERT_TRUE(
        w.CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    for (int i = 0; i < 5; ++i)
        w.PostMessage(WM_PING, 0, 0);
    EXPECT_EQ(w.pings, 0);
    EXPECT_TRUE(pumpUntil([&] { return w.pings == 5; }));
    w.SetTimer(1, 10);
    EXPECT_TRUE(pumpUntil([&] { return w.timers == 3; }));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(w.timers, 3); // killed on the third
}

TEST(Window, ControlsNotifyTheirParentAndReflect)
{
    Recorder parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_POPUP, 0, 0, 300, 200,
                                nullptr, nullptr));
    CButton b;
    ASSERT_TRUE(b.Create("Go", BS_PUSHBUTTON | WS_VISIBLE, CRect(0, 0, 60, 24), &parent, ID_FIRST));
    b.SendMessage(BM_CLICK);
    EXPECT_EQ(parent.commands, 1);

    Reflector r;
    ASSERT_TRUE(
        r.Create("Me", BS_PUSHBUTTON | WS_VISIBLE, CRect(0, 30, 60, 54), &parent, ID_FIRST));
    r.SendMessage(BM_CLICK);
    EXPECT_EQ(r.clicks, 1);
    EXPECT_EQ(parent.commands, 1); // the child took it

    // Radio buttons of a group exclude each other; check boxes keep their state.
    CButton r1, r2, c1;
    r1.Create("A", BS_AUTORADIOBUTTON | WS_GROUP | WS_VISIBLE, CRect(0, 60, 60, 80), &parent, 201);
    r2.Create("B", BS_AUTORADIOBUTTON | WS_VISIBLE, CRect(0, 80, 60, 100), &parent, 202);
    c1.Create("C", BS_AUTOCHECKBOX | WS_GROUP | WS_VISIBLE, CRect(0, 100, 60, 120), &parent, 203);
    r1.SendMessage(BM_CLICK);
    r2.SendMessage(BM_CLICK);
    EXPECT_EQ(r1.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(r2.GetCheck(), BST_CHECKED);
    c1.SendMessage(BM_CLICK);
    EXPECT_EQ(c1.GetCheck(), BST_CHECKED);

    CComboBox combo;
    ASSERT_TRUE(combo.Create(CBS_DROPDOWNLIST | WS_VISIBLE, CRect(100, 0, 200, 150), &parent, 300));
    EXPECT_EQ(combo.AddString("one"), 0);
    EXPECT_EQ(combo.AddString("two"), 1);
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    combo.SetCurSel(1);
    CString text;
    combo.GetWindowText(text);
    EXPECT_STREQ(text, "two");
    combo.GetLBText(0, text);
    EXPECT_STREQ(text, "one");
    EXPECT_EQ(combo.FindStringExact(-1, "TWO"), 1);
    CRect closed, dropped;
    combo.GetWindowRect(&closed);
    combo.GetDroppedControlRect(&dropped);
    EXPECT_LT(closed.Height(), 40);
    EXPECT_EQ(dropped.Height(), 147);

    CListBox list;
    ASSERT_TRUE(
        list.Create(LBS_NOTIFY | LBS_SORT | WS_VISIBLE, CRect(100, 50, 200, 150), &parent, 301));
    list.AddString("pear");
    list.AddString("apple");
    list.GetText(0, text);
    EXPECT_STREQ(text, "apple");
    list.SetCurSel(1);
    EXPECT_EQ(list.GetCurSel(), 1);

    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE | WS_BORDER, CRect(0, 130, 90, 150), &parent, 302));
    edit.SetWindowText("hello");
    edit.GetWindowText(text);
    EXPECT_STREQ(text, "hello");
    EXPECT_EQ(parent.GetDlgItemInt(302), 0u);
}

// A control made without an object of its own (from a dialog template, say) is handed out as an
// object of its control's class, so code may use GetDlgItem's result as that class.
TEST(Window, ControlsWithoutAnObjectComeAsTheirOwnClass)
{
    Recorder parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_POPUP, 0, 0, 300, 200,
                                nullptr, nullptr));
    CButton registers; // the standard control classes exist once a control was made
    ASSERT_TRUE(registers.Create("x", BS_PUSHBUTTON, CRect(0, 0, 10, 10), &parent, 399));
    const HMENU comboId = reinterpret_cast<HMENU>(400);
    ASSERT_TRUE(::CreateWindowEx(0, "ComboBox", nullptr, WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 100,
                                 150, parent.m_hWnd, comboId, nullptr, nullptr));
    ASSERT_TRUE(::CreateWindowEx(0, "EDIT", nullptr, WS_CHILD, 0, 0, 100, 20, parent.m_hWnd,
                                 reinterpret_cast<HMENU>(401), nullptr, nullptr));
    ASSERT_TRUE(::CreateWindowEx(0, "LISTBOX", nullptr, WS_CHILD, 0, 0, 100, 20, parent.m_hWnd,
                                 reinterpret_cast<HMENU>(402), nullptr, nullptr));
    ASSERT_TRUE(::CreateWindowEx(0, AfxRegisterWndClass(0), nullptr, WS_CHILD, 0, 0, 10, 10,
                                 parent.m_hWnd, reinterpret_cast<HMENU>(403), nullptr, nullptr));

    auto* combo = dynamic_cast<CComboBox*>(parent.GetDlgItem(400));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->AddString("one"), 0);
    combo->SetCurSel(0);
    EXPECT_EQ(combo->GetCurSel(), 0);
    EXPECT_EQ(parent.GetDlgItem(400), combo); // the same object while the window lives
    EXPECT_NE(dynamic_cast<CEdit*>(parent.GetDlgItem(401)), nullptr);
    EXPECT_NE(dynamic_cast<CListBox*>(parent.GetDlgItem(402)), nullptr);
    CWnd* plain = parent.GetDlgItem(403);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(dynamic_cast<CComboBox*>(plain), nullptr);
    // A window with an object of its own is handed out as that object.
    EXPECT_EQ(parent.GetDlgItem(399), &registers);
}

TEST(Window, WindowsFromOtherThreadsAreReachedThroughTheirOwner)
{
    Recorder w;
    ASSERT_TRUE(
        w.CreateEx(0, AfxRegisterWndClass(0), "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    LRESULT answer = 0;
    std::atomic<bool> done = false;
    std::thread t(
        [&]
        {
            answer = ::SendMessage(w.m_hWnd, WM_PING, 20, 22);
            ::SetWindowTextA(w.m_hWnd, "from a worker");
            done = true;
        });
    EXPECT_TRUE(pumpUntil([&] { return done.load(); }));
    t.join();
    EXPECT_EQ(answer, 42);
    CString title;
    w.GetWindowText(title);
    EXPECT_STREQ(title, "from a worker");
}

} // namespace

TEST(Window, SystemCommandsRestoreMinimiseAndClose)
{
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "System commands", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100,
                             nullptr, nullptr));
    wnd.SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(wnd.IsIconic());
    wnd.SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(wnd.IsIconic());
    EXPECT_TRUE(wnd.IsWindowVisible());
    const HWND hwnd = wnd.GetSafeHwnd();
    wnd.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    MSG msg;
    while (::IsWindow(hwnd) && ::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessage(&msg);
    EXPECT_FALSE(::IsWindow(hwnd));
}

TEST(Window, DisablingAnOwnerLeavesTheWindowsItOwnsUsable)
{
    // A modal dialog disables its owner; the dialog it opens in turn must still take input.
    CWnd owner, owned, late;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "Owner", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                               nullptr));
    ASSERT_TRUE(owned.CreateEx(0, nullptr, "Owned", WS_POPUP | WS_VISIBLE, 10, 10, 100, 50,
                               owner.m_hWnd, nullptr));
    owner.EnableWindow(FALSE);
    EXPECT_FALSE(AfxWidgetOf(owner.m_hWnd)->isEnabled());
    EXPECT_TRUE(AfxWidgetOf(owned.m_hWnd)->isEnabled());
    EXPECT_TRUE(owned.IsWindowEnabled());

    ASSERT_TRUE(late.CreateEx(0, nullptr, "Opened later", WS_POPUP | WS_VISIBLE, 20, 20, 100, 50,
                              owner.m_hWnd, nullptr));
    EXPECT_TRUE(AfxWidgetOf(late.m_hWnd)->isEnabled());

    // A window disabled on its own stays disabled.
    late.EnableWindow(FALSE);
    owner.EnableWindow(TRUE);
    owner.EnableWindow(FALSE);
    EXPECT_FALSE(AfxWidgetOf(late.m_hWnd)->isEnabled());
    EXPECT_TRUE(AfxWidgetOf(owned.m_hWnd)->isEnabled());
}

namespace
{
// Counts the check-box notices of its children.
class CheckOwner : public CWnd
{
public:
    int changes = 0;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        if (message == WM_COMMAND && HIWORD(wParam) == CLBN_CHKCHANGE)
            ++changes;
        return CWnd::OnWndMsg(message, wParam, lParam, pResult);
    }
};
} // namespace

TEST(Window, CheckListBoxKeepsAStatePerItemAndTellsTheOperatorsChanges)
{
    CheckOwner parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_POPUP, 0, 0, 300, 200,
                                nullptr, nullptr));
    CCheckListBox list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | WS_VSCROLL, CRect(0, 0, 200, 150), &parent, 500));
    list.AddString("before");
    EXPECT_EQ(list.GetCheck(0), BST_UNCHECKED);
    list.SetCheck(0, BST_CHECKED); // no boxes yet: nothing to set
    EXPECT_EQ(list.GetCheck(0), BST_UNCHECKED);
    list.SetCheckStyle(BS_AUTOCHECKBOX);
    EXPECT_EQ(list.GetCheckStyle(), UINT(BS_AUTOCHECKBOX));
    list.AddString("after");
    list.SetCheck(0, BST_CHECKED);
    EXPECT_EQ(list.GetCheck(0), BST_CHECKED);
    EXPECT_EQ(list.GetCheck(1), BST_UNCHECKED);
    EXPECT_EQ(list.GetCheck(2), LB_ERR);
    list.InsertString(0, "first");
    EXPECT_EQ(list.GetCheck(0), BST_UNCHECKED);
    EXPECT_EQ(list.GetCheck(1), BST_CHECKED); // the state moves with its item
    list.DeleteString(0);
    EXPECT_EQ(list.GetCheck(0), BST_CHECKED);
    EXPECT_EQ(parent.changes, 0); // the program's own changes are not told

    // The operator ticks an item.
    QWidget* host = AfxWidgetOf(list.m_hWnd);
    auto* widget = qobject_cast<QListWidget*>(host);
    if (!widget && host)
        widget = host->findChild<QListWidget*>();
    ASSERT_NE(widget, nullptr);
    widget->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(parent.changes, 1);
    EXPECT_EQ(list.GetCheck(1), BST_CHECKED);
}

// A worker thread's message box is shown by the UI thread and answered there; one the worker
// gives up on (its cancel event) closes and answers Cancel.
TEST(WindowOpening, AMessageBoxOfAWorkerThreadShowsOnTheUiThread)
{
    AfxEnsureApplication();
    HANDLE hCancel = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::string shown;
    bool bCancel = false; // the box seen is given up on by its worker instead of answered
    // The box runs its own loop inside the pump: it is answered from a timer of that loop.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout,
                     [&]
                     {
                         auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                         if (!box || !shown.empty())
                             return;
                         shown = box->text().toStdString();
                         if (bCancel)
                             SetEvent(hCancel);
                         else
                             box->done(QMessageBox::Ok);
                     });
    poll.start();
    std::atomic<int> answer{0};
    std::thread worker([&] { answer = ::MessageBoxA(nullptr, "Copy failed", "Model", MB_OK); });
    EXPECT_TRUE(pumpUntil([&] { return answer != 0; }));
    worker.join();
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(shown, "Copy failed");

    shown.clear();
    bCancel = true;
    answer = 0;
    worker =
        std::thread([&] { answer = ::MessageBoxUntil(nullptr, "Again", "Model", MB_OK, hCancel); });
    EXPECT_TRUE(
        pumpUntil([&] { return answer != 0 && QApplication::activeModalWidget() == nullptr; }));
    worker.join();
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_EQ(shown, "Again");
    CloseHandle(hCancel);
}

// A worker's plain box takes the window active on the UI thread as its owner; when that window
// is closed while the box is up, the box goes with it and the worker is answered, as often as it
// happens.
TEST(WindowOpening, AWorkerThreadsBoxGoesWithTheWindowClosedUnderIt)
{
    AfxEnsureApplication();
    constexpr int kRounds = 5;
    for (int round = 0; round < kRounds; ++round)
    {
        CWnd dialog;
        ASSERT_TRUE(dialog.CreateEx(0, AfxRegisterWndClass(0), "login", WS_POPUP | WS_CAPTION, 100,
                                    100, 200, 100, nullptr, nullptr));
        dialog.ShowWindow(SW_SHOW);
        ASSERT_TRUE(pumpUntil([&] { return ::GetActiveWindow() == dialog.m_hWnd; }));
        std::string shown;
        QWidget* boxParent = nullptr;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout,
                         [&]
                         {
                             auto* box =
                                 qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                             if (!box || !shown.empty())
                                 return;
                             shown = box->text().toStdString();
                             boxParent = box->parentWidget();
                             dialog.DestroyWindow();
                         });
        poll.start();
        std::atomic<int> answer{0};
        std::thread worker([&] { answer = AfxMessageBox("Port in use", MB_OK); });
        EXPECT_TRUE(pumpUntil([&] { return answer != 0; })) << round;
        worker.join();
        EXPECT_EQ(answer, IDOK) << round;
        EXPECT_EQ(shown, "Port in use") << round;
        EXPECT_NE(boxParent, nullptr) << "owned by the active window";
        EXPECT_EQ(dialog.m_hWnd, nullptr);
        EXPECT_TRUE(pumpUntil([] { return QApplication::activeModalWidget() == nullptr; }));
    }
}
