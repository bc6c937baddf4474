#include "win/Message.h"
#include "win/Sync.h"
#include "win/Thread.h"
#include "win/Time.h"
#include "HandleGuard.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

// What a window procedure saw, shared by the windows of a test.
struct Log
{
    std::mutex lock;
    std::vector<std::pair<HWND, UINT>> messages;
    void Add(HWND hwnd, UINT message)
    {
        std::lock_guard guard(lock);
        messages.emplace_back(hwnd, message);
    }
    std::vector<std::pair<HWND, UINT>> Take()
    {
        std::lock_guard guard(lock);
        return std::move(messages);
    }
};
Log g_log;

constexpr UINT WM_ECHO = WM_USER + 1;      // answers wParam + 1 and the answering thread's id
constexpr UINT WM_SEND_TO = WM_USER + 2;   // sends WM_ECHO to the window in wParam, answers that
constexpr UINT WM_RECORD = WM_USER + 3;    // logged only
constexpr UINT WM_THREAD_OF = WM_USER + 4; // answers the id of the thread that runs the procedure

LRESULT CALLBACK TestProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
        case WM_NCCREATE:
        case WM_CREATE:
        {
            auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
            g_log.Add(hwnd, message);
            if (cs->lpCreateParams)
                return message == WM_CREATE ? -1 : TRUE; // a window that refuses to be made
            return message == WM_NCCREATE ? TRUE : 0;
        }
        case WM_ECHO:
            return static_cast<LRESULT>(wParam + 1);
        case WM_THREAD_OF:
            return GetCurrentThreadId();
        case WM_SEND_TO:
            return SendMessage(reinterpret_cast<HWND>(wParam), WM_ECHO, 10, 0);
        case WM_DESTROY:
        case WM_NCDESTROY:
        case WM_RECORD:
        case WM_TIMER:
        case WM_CLOSE:
            g_log.Add(hwnd, message);
            return DefWindowProc(hwnd, message, wParam, lParam);
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

void RegisterTestClass()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       WNDCLASS wc{};
                       wc.lpfnWndProc = TestProc;
                       wc.lpszClassName = "NorvaleTestWindow";
                       ASSERT_NE(RegisterClass(&wc), 0);
                   });
}

HWND MakeWindow(HWND parent = nullptr, LPVOID param = nullptr)
{
    RegisterTestClass();
    return CreateWindowEx(0, "norvaletestwindow", "test", 0, 0, 0, 10, 10, parent, nullptr, nullptr,
                          param);
}

// A thread with a window and a message loop; ends on WM_QUIT.
class WindowThread
{
public:
    WindowThread()
    {
        m_thread.Reset(CreateThread(nullptr, 0, Run, this, 0, &m_id));
        WaitForSingleObject(m_ready, INFINITE);
    }
    ~WindowThread() { Quit(); }
    void Quit()
    {
        PostThreadMessage(m_id, WM_QUIT, 0, 0);
        WaitForSingleObject(m_thread, 10000);
    }
    HWND hwnd() const { return m_hwnd; }
    DWORD id() const { return m_id; }
    HANDLE handle() const { return m_thread; }

private:
    static DWORD WINAPI Run(LPVOID self)
    {
        auto* me = static_cast<WindowThread*>(self);
        me->m_hwnd = MakeWindow();
        SetEvent(me->m_ready);
        MSG msg;
        while (GetMessage(&msg, nullptr, 0, 0) > 0)
            DispatchMessage(&msg);
        return 0;
    }

    HandleGuard m_ready{CreateEvent(nullptr, TRUE, FALSE, nullptr)};
    HandleGuard m_thread;
    DWORD m_id = 0;
    HWND m_hwnd = nullptr;
};

} // namespace

TEST(Window, CreateSetsUpTheWindowAndItsData)
{
    g_log.Take();
    HWND hwnd = MakeWindow();
    ASSERT_NE(hwnd, nullptr);
    EXPECT_TRUE(IsWindow(hwnd));
    auto created = g_log.Take();
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(created[0].second, static_cast<UINT>(WM_NCCREATE));
    EXPECT_EQ(created[1].second, static_cast<UINT>(WM_CREATE));

    DWORD pid = 0;
    EXPECT_EQ(GetWindowThreadProcessId(hwnd, &pid), GetCurrentThreadId());
    EXPECT_EQ(pid, static_cast<DWORD>(getpid()));

    int object = 0;
    EXPECT_EQ(SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&object)), 0);
    EXPECT_EQ(GetWindowLongPtr(hwnd, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&object));
    EXPECT_EQ(GetWindowLongPtr(hwnd, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&TestProc));
    SetWindowLong(hwnd, GWL_STYLE, 0x1234);
    EXPECT_EQ(GetWindowLong(hwnd, GWL_STYLE), 0x1234);
    EXPECT_EQ(GetWindowLong(hwnd, GWLP_USERDATA), 0); // a pointer does not fit a LONG
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));

    EXPECT_EQ(SendMessage(hwnd, WM_ECHO, 1, 0), 2);
    EXPECT_TRUE(DestroyWindow(hwnd));
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(SendMessage(hwnd, WM_ECHO, 1, 0), 0);
    EXPECT_FALSE(PostMessage(hwnd, WM_ECHO, 1, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(GetWindowLongPtr(hwnd, GWLP_USERDATA), 0);
}

TEST(Window, RefusedCreateGivesNullAndLeavesNothing)
{
    int refuse = 1;
    g_log.Take();
    EXPECT_EQ(MakeWindow(nullptr, &refuse), nullptr);
    auto seen = g_log.Take();
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[2].second, static_cast<UINT>(WM_DESTROY)); // made, then destroyed
    EXPECT_FALSE(IsWindow(seen[0].first));
    EXPECT_EQ(
        CreateWindowEx(0, "NoSuchClass", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr),
        nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
}

TEST(Window, DestroyTakesChildrenAlongInOrder)
{
    HWND parent = MakeWindow();
    HWND child = MakeWindow(parent);
    HWND grandchild = MakeWindow(child);
    EXPECT_EQ(GetParent(grandchild), child);
    g_log.Take();
    // WM_CLOSE through the default procedure destroys the window.
    SendMessage(parent, WM_CLOSE, 0, 0);
    const std::vector<std::pair<HWND, UINT>> expected = {
        {parent, WM_CLOSE},       {parent, WM_DESTROY},       {child, WM_DESTROY},
        {grandchild, WM_DESTROY}, {grandchild, WM_NCDESTROY}, {child, WM_NCDESTROY},
        {parent, WM_NCDESTROY},
    };
    EXPECT_EQ(g_log.Take(), expected);
    EXPECT_FALSE(IsWindow(parent) || IsWindow(child) || IsWindow(grandchild));
}

TEST(Window, FindWindowExWalksChildrenOrTopLevelsInOrder)
{
    const auto make = [](HWND parent, LPCSTR title)
    {
        RegisterTestClass();
        return CreateWindowEx(0, "norvaletestwindow", title, 0, 0, 0, 10, 10, parent, nullptr,
                              nullptr, nullptr);
    };
    HWND parent = make(nullptr, "find-ex-top");
    HWND first = make(parent, "first");
    HWND second = make(parent, "second");
    HWND grandchild = make(first, "second");
    // Children in the order they were made, each after the one given; a grandchild is not a
    // child.
    EXPECT_EQ(FindWindowEx(parent, nullptr, nullptr, nullptr), first);
    EXPECT_EQ(FindWindowEx(parent, first, nullptr, nullptr), second);
    EXPECT_EQ(FindWindowEx(parent, second, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(FindWindowEx(parent, nullptr, "NORVALETESTWINDOW", "second"), second);
    EXPECT_EQ(FindWindowEx(parent, nullptr, "OtherClass", nullptr), nullptr);
    EXPECT_EQ(FindWindowEx(first, nullptr, nullptr, nullptr), grandchild);
    // Without a parent: top-level windows only.
    EXPECT_EQ(FindWindowEx(nullptr, nullptr, nullptr, "find-ex-top"), parent);
    EXPECT_EQ(FindWindowEx(nullptr, nullptr, nullptr, "first"), nullptr);
    DestroyWindow(parent);
    EXPECT_EQ(FindWindowEx(nullptr, nullptr, nullptr, "find-ex-top"), nullptr);
}

TEST(Window, OnlyTheOwnerThreadDestroys)
{
    HWND hwnd = MakeWindow();
    BOOL destroyed = TRUE;
    DWORD error = 0;
    std::thread(
        [&]
        {
            destroyed = DestroyWindow(hwnd);
            error = GetLastError();
        })
        .join();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(DestroyWindow(hwnd));
}

TEST(Queue, PostedMessagesInOrderWithFiltersAndPeek)
{
    HWND a = MakeWindow();
    HWND b = MakeWindow();
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        ;
    PostMessage(a, WM_RECORD, 1, 0);
    PostMessage(b, WM_RECORD, 2, 0);
    PostThreadMessage(GetCurrentThreadId(), WM_APP, 3, 0);
    PostMessage(a, WM_APP + 5, 4, 0);

    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, 1u); // looked at, still there
    ASSERT_TRUE(PeekMessage(&msg, b, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 2u);
    ASSERT_TRUE(PeekMessage(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u); // thread messages only
    EXPECT_EQ(msg.hwnd, nullptr);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_APP, WM_APP + 10, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 4u);
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.wParam, 1u);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(GetMessage(&msg, reinterpret_cast<HWND>(0x7777), 0, 0), -1);

    // WM_QUIT comes after what was posted before it, and GetMessage gives FALSE for it.
    PostMessage(a, WM_RECORD, 5, 0);
    PostQuitMessage(3);
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.wParam, 5u);
    EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
    DestroyWindow(a);
    DestroyWindow(b);
}

TEST(Queue, PostsBeyondTheLimitFail)
{
    const DWORD me = GetCurrentThreadId();
    int posted = 0;
    while (posted < MAX_POSTED_MESSAGES + 10 && PostThreadMessage(me, WM_USER, 0, 0))
        ++posted;
    EXPECT_EQ(posted, MAX_POSTED_MESSAGES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA));
    MSG msg;
    int read = 0;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        ++read;
    EXPECT_EQ(read, MAX_POSTED_MESSAGES);
}

TEST(Send, CrossThreadRunsOnTheOwnerAndReturnsItsAnswer)
{
    WindowThread other;
    EXPECT_EQ(SendMessage(other.hwnd(), WM_THREAD_OF, 0, 0), static_cast<LRESULT>(other.id()));
    EXPECT_EQ(SendMessage(other.hwnd(), WM_ECHO, 41, 0), 42);
    DWORD_PTR result = 0;
    EXPECT_NE(SendMessageTimeout(other.hwnd(), WM_ECHO, 1, 0, SMTO_NORMAL, 5000, &result), 0);
    EXPECT_EQ(result, 2u);
}

// Two threads send to each other's windows at the same moment, many times: each keeps
// answering the other while it waits, so neither hangs.
TEST(Send, TwoThreadsSendingToEachOtherDoNotDeadlock)
{
    WindowThread a, b;
    std::atomic<int> wrong{0};
    auto hammer = [&](HWND from, HWND to)
    {
        for (int i = 0; i < 300; ++i)
            if (SendMessage(from, WM_SEND_TO, reinterpret_cast<WPARAM>(to), 0) != 11)
                ++wrong;
    };
    // Each driver asks one window thread to send to the other one; both sides send at once.
    std::thread first(hammer, a.hwnd(), b.hwnd());
    std::thread second(hammer, b.hwnd(), a.hwnd());
    first.join();
    second.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(Send, WindowThreadAnswersWhileItWaitsOnItsOwnSend)
{
    // The calling thread owns a window too, and the other thread sends back to it while the
    // calling thread waits in SendMessage.
    HWND mine = MakeWindow();
    WindowThread other;
    EXPECT_EQ(SendMessage(other.hwnd(), WM_SEND_TO, reinterpret_cast<WPARAM>(mine), 0), 11);
    DestroyWindow(mine);
}

namespace
{
// A thread that owns a window and does not pump until it is let go; then, when `answerLate`,
// it answers what was sent meanwhile, and ends. Let go and awaited at scope end at the latest.
class IdleOwner
{
public:
    explicit IdleOwner(bool answerLate)
        : m_answerLate(answerLate),
          m_thread(CreateThread(nullptr, 0, Run, this, 0, nullptr), [this] { LetGo(); })
    {
        WaitForSingleObject(m_ready, INFINITE);
    }
    HWND hwnd() const { return m_hwnd; }
    HANDLE thread() const { return m_thread; }
    void LetGo() { SetEvent(m_go); }

private:
    static DWORD WINAPI Run(LPVOID p)
    {
        auto* self = static_cast<IdleOwner*>(p);
        self->m_hwnd = MakeWindow();
        SetEvent(self->m_ready);
        WaitForSingleObject(self->m_go, 10000); // does not pump: a send stays pending
        if (self->m_answerLate)
        {
            MSG msg;
            PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE); // answers the late send
        }
        return 0;
    }

    const bool m_answerLate;
    HWND m_hwnd = nullptr;
    HandleGuard m_ready{CreateEvent(nullptr, TRUE, FALSE, nullptr)};
    HandleGuard m_go{CreateEvent(nullptr, TRUE, FALSE, nullptr)};
    ThreadGuard m_thread;
};
} // namespace

TEST(Send, ToAWindowWhoseThreadEndsReturnsZero)
{
    // The owner thread ends while a send to it waits: the send comes back with 0.
    IdleOwner owner(false);
    std::thread ender(
        [&]
        {
            Sleep(30);
            owner.LetGo();
        });
    EXPECT_EQ(SendMessage(owner.hwnd(), WM_ECHO, 1, 0), 0);
    ender.join();
    EXPECT_EQ(WaitForSingleObject(owner.thread(), 10000), WAIT_OBJECT_0);
    // The thread's window went with it.
    EXPECT_FALSE(IsWindow(owner.hwnd()));
    EXPECT_EQ(SendMessage(owner.hwnd(), WM_ECHO, 1, 0), 0);
}

TEST(Send, TimeoutWhenTheOwnerDoesNotPump)
{
    IdleOwner owner(true);
    DWORD_PTR result = 99;
    EXPECT_EQ(SendMessageTimeout(owner.hwnd(), WM_ECHO, 1, 0, SMTO_NORMAL, 30, &result), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    EXPECT_EQ(result, 0u);
    owner.LetGo();
    WaitForSingleObject(owner.thread(), 10000);
}

namespace
{
std::atomic<int> g_threadTimerCalls{0};
void CALLBACK CountTimer(HWND, UINT, UINT_PTR, DWORD)
{
    ++g_threadTimerCalls;
}
} // namespace

TEST(Timer, WindowTimerComesThroughTheQueueUntilKilled)
{
    HWND hwnd = MakeWindow();
    g_log.Take();
    EXPECT_EQ(SetTimer(hwnd, 7, 10, nullptr), 7u);
    MSG msg;
    int ticks = 0;
    const DWORD start = GetTickCount();
    while (ticks < 3 && GetMessage(&msg, nullptr, 0, 0))
    {
        if (msg.message == WM_TIMER)
        {
            EXPECT_EQ(msg.hwnd, hwnd);
            EXPECT_EQ(msg.wParam, 7u);
            ++ticks;
        }
        DispatchMessage(&msg);
    }
    EXPECT_GE(GetTickCount() - start, 25u); // three periods of 10 ms, give or take a tick
    EXPECT_EQ(g_log.Take().size(), 3u);
    EXPECT_TRUE(KillTimer(hwnd, 7));
    EXPECT_FALSE(KillTimer(hwnd, 7));
    Sleep(30);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    DestroyWindow(hwnd);
}

TEST(Timer, ThreadTimerCallsItsProcedureAndForgedTimersAreIgnored)
{
    g_threadTimerCalls = 0;
    const UINT_PTR id = SetTimer(nullptr, 0, 10, CountTimer);
    ASSERT_NE(id, 0u);
    const UINT_PTR second = SetTimer(nullptr, 0, 10, CountTimer);
    EXPECT_NE(second, id); // a second timer gets its own id
    EXPECT_TRUE(KillTimer(nullptr, second));
    MSG msg;
    while (g_threadTimerCalls.load() < 2 && GetMessage(&msg, nullptr, 0, 0))
        DispatchMessage(&msg);
    EXPECT_GE(g_threadTimerCalls.load(), 2);
    EXPECT_TRUE(KillTimer(nullptr, id));
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        ;

    // A WM_TIMER posted with a procedure that no timer names is not followed.
    g_threadTimerCalls = 0;
    PostThreadMessage(GetCurrentThreadId(), WM_TIMER, 99, reinterpret_cast<LPARAM>(&CountTimer));
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    DispatchMessage(&msg);
    EXPECT_EQ(g_threadTimerCalls.load(), 0);
}

TEST(Timer, DestroyedWindowTakesItsTimers)
{
    HWND hwnd = MakeWindow();
    SetTimer(hwnd, 1, 10, nullptr);
    DestroyWindow(hwnd);
    Sleep(20);
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(SetTimer(hwnd, 1, 10, nullptr), 0u);
}

TEST(MsgWait, WakesForObjectsMessagesAndTimeOut)
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        ;
    HandleGuard guard(CreateEvent(nullptr, FALSE, FALSE, nullptr));
    HANDLE event = guard;
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 20, QS_ALLINPUT),
              static_cast<DWORD>(WAIT_TIMEOUT));

    const DWORD me = GetCurrentThreadId();
    std::thread poster(
        [&]
        {
            Sleep(20);
            PostThreadMessage(me, WM_USER, 0, 0);
        });
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 10000, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
    poster.join();
    EXPECT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));

    SetEvent(event);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 10000, QS_ALLINPUT), WAIT_OBJECT_0);

    // A due timer wakes the wait as well.
    UINT_PTR timer = SetTimer(nullptr, 0, 15, nullptr);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 10000, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
    KillTimer(nullptr, timer);
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        ;
}

TEST(Pump, WakeFdAndDispatchPending)
{
    HWND hwnd = MakeWindow();
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        ;
    const int fd = win::QueueWakeFd();
    ASSERT_GE(fd, 0);
    EXPECT_EQ(win::QueueWakeFd(), fd);
    win::DispatchPending(); // clears what earlier tests left on this thread's queue
    pollfd p{fd, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 0), 0);

    g_log.Take();
    std::thread poster([&] { PostMessage(hwnd, WM_RECORD, 0, 0); });
    ASSERT_EQ(poll(&p, 1, 5000), 1); // woken from another thread
    poster.join();
    win::PumpResult result = win::DispatchPending();
    EXPECT_FALSE(result.quit);
    EXPECT_EQ(result.nextTimerMs, INFINITE);
    EXPECT_EQ(g_log.Take().size(), 1u);
    EXPECT_EQ(poll(&p, 1, 0), 0); // cleared

    // A send from another thread is answered by the pump as well.
    LRESULT answer = 0;
    std::thread sender([&] { answer = SendMessage(hwnd, WM_ECHO, 5, 0); });
    ASSERT_EQ(poll(&p, 1, 5000), 1);
    win::DispatchPending();
    sender.join();
    EXPECT_EQ(answer, 6);

    const DWORD set = GetTickCount();
    SetTimer(hwnd, 3, 1000, nullptr);
    result = win::DispatchPending();
    // Due a second after it was set, less the time a loaded machine took to get here.
    const DWORD passed = GetTickCount() - set;
    EXPECT_GE(result.nextTimerMs + passed + 1, 1000u);
    EXPECT_LE(result.nextTimerMs, 1000u);
    KillTimer(hwnd, 3);

    PostQuitMessage(4);
    result = win::DispatchPending();
    EXPECT_TRUE(result.quit);
    EXPECT_EQ(result.exitCode, 4);
    DestroyWindow(hwnd);
}

TEST(Pump, ThreadEndDestroysItsWindows)
{
    HWND seen = nullptr;
    {
        WindowThread other;
        seen = other.hwnd();
        EXPECT_TRUE(IsWindow(seen));
        g_log.Take();
    }
    EXPECT_FALSE(IsWindow(seen));
    auto log = g_log.Take();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], std::make_pair(seen, static_cast<UINT>(WM_DESTROY)));
    EXPECT_EQ(log[1], std::make_pair(seen, static_cast<UINT>(WM_NCDESTROY)));
}
