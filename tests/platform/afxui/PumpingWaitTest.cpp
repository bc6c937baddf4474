// A wait on slow work from the user-interface thread: the work runs elsewhere while timers and
// posted messages of the waiting thread go on being handled; elsewhere it simply runs.
#include "afx/AfxQt.h"
#include "afx/AfxWin.h"
#include "afx/PumpingWait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <thread>

namespace
{

// The work ends only once the waiting thread has handled its timer several times: a wait that
// handled nothing would never end.
HANDLE g_hRelease = nullptr;
std::atomic<int> g_nTicks{0};
constexpr int kTicksToRelease = 5;

TEST(PumpingWait, TheWaitingThreadHandlesItsMessagesWhileTheWorkRuns)
{
    AfxEnsureApplication(); // the user-interface thread is the application's
    g_nTicks = 0;
    g_hRelease = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 10,
                                      [](HWND, UINT, UINT_PTR, DWORD)
                                      {
                                          if (++g_nTicks == kTicksToRelease)
                                              SetEvent(g_hRelease);
                                      });
    std::thread::id workThread;
    AfxRunWhilePumping(
        [&]
        {
            workThread = std::this_thread::get_id();
            WaitForSingleObject(g_hRelease, INFINITE);
        });
    ::KillTimer(nullptr, timer);
    CloseHandle(g_hRelease);
    g_hRelease = nullptr;
    EXPECT_GE(g_nTicks.load(), kTicksToRelease);
    EXPECT_NE(workThread, std::this_thread::get_id());
    EXPECT_EQ(AfxPumpingWaitDepth(), 0);
}

TEST(PumpingWait, OffTheUserInterfaceThreadTheWorkRunsInPlace)
{
    std::thread::id caller, worker;
    std::thread other(
        [&]
        {
            caller = std::this_thread::get_id();
            AfxRunWhilePumping([&] { worker = std::this_thread::get_id(); });
        });
    other.join();
    EXPECT_EQ(caller, worker);
}

} // namespace
