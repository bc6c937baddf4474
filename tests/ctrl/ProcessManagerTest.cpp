#include "ctrl/CtrlMessages.h"
#include "ctrl/GenericWnd.h"
#include "ctrl/ProcessManager.h"

#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

using Clock = std::chrono::steady_clock;
// How long an end notice that must come is waited for: generous, as the machine may be loaded.
constexpr int kEndedWaitMs = 30000;

// A window on the test thread whose queue collects the watcher's end notices.
struct CallbackWindow
{
    CGenericWnd wnd;
    CallbackWindow()
    {
        CRect rc(0, 0, 10, 10);
        wnd.Create("callback", "ProcessCallback", WS_POPUP, 0, RGB(0, 0, 0), &rc, nullptr);
    }
    // Number of 0x1404 (1, 0) notices that arrive within the given time.
    int Ended(int waitMs)
    {
        int count = 0;
        const auto until = Clock::now() + std::chrono::milliseconds(waitMs);
        do
        {
            MSG msg;
            while (PeekMessage(&msg, wnd.m_hWnd, WM_CTRL_PROCESS_ENDED, WM_CTRL_PROCESS_ENDED,
                               PM_REMOVE))
            {
                EXPECT_EQ(msg.wParam, WPARAM(1));
                EXPECT_EQ(msg.lParam, LPARAM(0));
                ++count;
            }
            if (count)
                return count;
            Sleep(10);
        } while (Clock::now() < until);
        return count;
    }
};

BOOL Start(CProcessManager& pm, const std::string& script, HWND callback)
{
    return pm.CreateProcessA("/bin/sh", "", ("sh -c \"" + script + "\"").c_str(), 0,
                             NORMAL_PRIORITY_CLASS, callback);
}

TEST(ProcessManager, NewManagerHasNothingToKill)
{
    CProcessManager pm;
    EXPECT_FALSE(pm.IsRun());
    EXPECT_FALSE(pm.KillProcess());
    EXPECT_FALSE(pm.SetShowWindow(1));
    EXPECT_FALSE(pm.CreateProcessA("/nonexistent/program", "", "program", 0, 0, nullptr));
    EXPECT_FALSE(pm.IsRun());
}

TEST(ProcessManager, ChildThatEndsByItselfEndsTheWatch)
{
    CallbackWindow cb;
    CProcessManager pm;
    ASSERT_TRUE(Start(pm, "exit 0", cb.wnd.m_hWnd)) << GetLastError();
    EXPECT_EQ(cb.Ended(kEndedWaitMs), 1);
    EXPECT_FALSE(pm.IsRun());
    EXPECT_FALSE(pm.KillProcess());
}

TEST(ProcessManager, PoliteCloseAndForcedEnd)
{
    struct Case
    {
        const char* script;
        DWORD killWait;
        bool forced;
    };
    const Case cases[] = {
        // closes on request: ends well within the wait
        {"trap 'exit 0' TERM", 3000, false},
        // ignores it: ended by force once the wait runs out
        {"trap '' TERM", 300, true},
    };
    for (const auto& c : cases)
    {
        // The shell makes the marker once its trap is set.
        char ready[] = "/tmp/norvale-pm-trap-XXXXXX";
        close(mkstemp(ready));
        unlink(ready);
        CallbackWindow cb;
        CProcessManager pm;
        pm.SetKillWait(c.killWait);
        const std::string script =
            std::string(c.script) + "; touch " + ready + "; while :; do sleep 0.02; done";
        ASSERT_TRUE(Start(pm, script, cb.wnd.m_hWnd));
        EXPECT_TRUE(pm.IsRun());
        ASSERT_TRUE(WaitUntil([&] { return access(ready, F_OK) == 0; })) << c.script;
        unlink(ready);
        const auto start = Clock::now();
        EXPECT_TRUE(pm.KillProcess()) << c.script;
        const auto took = Clock::now() - start;
        EXPECT_EQ(took >= std::chrono::milliseconds(c.killWait), c.forced) << c.script;
        EXPECT_FALSE(pm.IsRun());
        EXPECT_EQ(cb.Ended(kEndedWaitMs), 1);
        EXPECT_FALSE(pm.KillProcess());
    }
}

TEST(ProcessManager, NewStartEndsTheOldWatchButNotTheOldChild)
{
    CallbackWindow cb;
    CProcessManager pm;
    char marker[] = "/tmp/norvale-pm-XXXXXX";
    close(mkstemp(marker));
    unlink(marker);
    ASSERT_TRUE(Start(pm, std::string("sleep 0.5; touch ") + marker, cb.wnd.m_hWnd));
    // exec: ending the shell ends the sleeper, which would otherwise hold the test's output open.
    ASSERT_TRUE(Start(pm, "exec sleep 5", cb.wnd.m_hWnd));
    EXPECT_EQ(cb.Ended(kEndedWaitMs), 1); // the first watch ended
    EXPECT_TRUE(pm.IsRun());
    const auto until = Clock::now() + std::chrono::seconds(5);
    while (access(marker, F_OK) != 0 && Clock::now() < until)
        Sleep(20);
    EXPECT_EQ(access(marker, F_OK), 0) << "the first child was ended";
    unlink(marker);
    pm.SetKillWait(2000);
    EXPECT_TRUE(pm.KillProcess());
}

TEST(ProcessManager, ChildInheritsOnlyTheStandardDescriptors)
{
    char out[] = "/tmp/norvale-pm-fds-XXXXXX";
    const int fd = mkstemp(out);
    ASSERT_GE(fd, 0);
    // Opened without close-on-exec, as most descriptors of the program are.
    const int high = dup2(fd, 57);
    ASSERT_EQ(high, 57);
    CallbackWindow cb;
    CProcessManager pm;
    ASSERT_TRUE(Start(pm, std::string("ls /proc/self/fd > ") + out, cb.wnd.m_hWnd));
    EXPECT_EQ(cb.Ended(kEndedWaitMs), 1);
    std::ifstream in(out);
    std::string fdName;
    bool seen57 = false;
    int count = 0;
    while (in >> fdName)
    {
        ++count;
        seen57 = seen57 || fdName == "57";
    }
    EXPECT_GT(count, 0);
    EXPECT_FALSE(seen57);
    close(high);
    close(fd);
    unlink(out);
}

} // namespace

namespace
{

TEST(ProcessManagerWindow, SearchFindsNoWindowOfAnotherProgram)
{
    CallbackWindow cb;
    CProcessManager pm;
    // With the find-window flag the watcher leaves the search to the owner; the watch still ends.
    ASSERT_TRUE(pm.CreateProcessA("/bin/sh", "", "sh -c \"exec sleep 5\"", 1, 0, cb.wnd.m_hWnd));
    EXPECT_FALSE(pm.SetShowWindow(1));
    pm.SetWindowName("Norvale child");
    EXPECT_EQ(pm.GetHandle(), nullptr); // our windows all belong to this process
    EXPECT_FALSE(pm.SetShowWindow(1));
    pm.SetKillWait(2000);
    EXPECT_TRUE(pm.KillProcess()); // no window known: asked to quit, and it does
    EXPECT_EQ(cb.Ended(kEndedWaitMs), 1);
}

} // namespace
