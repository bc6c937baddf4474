/*
 * Follows threads made with CreateThread from start to exit code: waiting on the handle,
 * suspending and resuming, early closing, priorities and message queues. Most tests run `Worker`,
 * which reports through a shared `Start` record and can be held back by an event; the message test
 * runs a small message loop instead. The record has to live until the worker's last access to it,
 * so a test either waits for the thread or keeps the record in static storage.
 */
#include "win/Message.h"
#include "win/Sync.h"
#include "win/Thread.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{

// Shared by a test and its worker. `release` is set before the thread is created and only read by
// it; the other fields are atomic because both threads use them.
struct Start
{
    std::atomic<DWORD> seenId{0};
    std::atomic<int> runs{0};
    HANDLE release = nullptr;
};

DWORD WINAPI Worker(LPVOID parameter)
{
    auto* start = static_cast<Start*>(parameter);
    // Copied first, so the thread needs nothing from `start` once `runs` has been raised.
    const HANDLE release = start->release;
    start->seenId = GetCurrentThreadId();
    ++start->runs; // the last use of `start`
    // Without an event the worker ends at once; with one it stays alive until the test sets it, or
    // 10 s at most.
    if (release)
        WaitForSingleObject(release, 10000);
    return 42;
}

} // namespace

TEST(Thread, HandleSignalsEndAndGivesExitCode)
{
    Start start;
    start.release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, Worker, &start, 0, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(GetThreadId(thread), id);

    DWORD code = 0;
    // The worker is held by its event, so the handle must not be signalled yet and the exit code
    // reads STILL_ACTIVE.
    EXPECT_EQ(WaitForSingleObject(thread, 20), static_cast<DWORD>(WAIT_TIMEOUT));
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));

    SetEvent(start.release);
    EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0); // stays signalled
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(start.seenId.load(), id);
    EXPECT_NE(id, GetCurrentThreadId());
    CloseHandle(thread);
    CloseHandle(start.release);
}

TEST(Thread, CreateSuspendedWaitsForResume)
{
    Start start;
    HANDLE thread = CreateThread(nullptr, 0, Worker, &start, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(thread, nullptr);
    // Both calls return the suspend count from before the call: suspending goes from 1 to 2, the
    // first resume from 2 to 1, and the second from 1 to 0, which lets the thread run.
    EXPECT_EQ(SuspendThread(thread), 1u); // now held twice
    EXPECT_EQ(ResumeThread(thread), 2u);
    EXPECT_EQ(WaitForSingleObject(thread, 50), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(start.runs.load(), 0);
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(start.runs.load(), 1);
    // The thread has ended, so there is nothing to resume and the previous count is 0.
    EXPECT_EQ(ResumeThread(thread), 0u);
    // A thread that has started cannot be suspended.
    EXPECT_EQ(SuspendThread(thread), static_cast<DWORD>(-1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    CloseHandle(thread);
}

TEST(Thread, ClosingTheHandleEarlyIsSafe)
{
    static Start start; // outlives the thread, which is not waited for
    // The record is static, so a repeated run of the test in the same process would otherwise find
    // the old count.
    start.runs = 0;
    start.release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, Worker, &start, 0, nullptr);
    EXPECT_TRUE(CloseHandle(thread));
    SetEvent(start.release);
    // The handle is closed and cannot be waited on, so the run counter is the only sign that the
    // thread got going.
    WaitUntil([&] { return start.runs.load() != 0; });
    EXPECT_EQ(start.runs.load(), 1);
    DWORD code;
    EXPECT_FALSE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    CloseHandle(start.release); // the thread keeps the event while it waits on it
}

TEST(Thread, PriorityIsKept)
{
    Start start;
    // Held suspended so that the priority is set and read before the thread runs.
    HANDLE thread = CreateThread(nullptr, 0, Worker, &start, CREATE_SUSPENDED, nullptr);
    EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_ABOVE_NORMAL));
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_ABOVE_NORMAL);
    EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST));
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_LOWEST);
    // The test runner's own thread was changed above; it is put back so that later tests run at
    // normal priority.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
    ResumeThread(thread);
    WaitForSingleObject(thread, 10000);
    CloseHandle(thread);
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_ERROR_RETURN);
}

namespace
{

DWORD WINAPI CountUntilQuit(LPVOID parameter)
{
    auto* seen = static_cast<std::atomic<int>*>(parameter);
    MSG msg;
    // GetMessage gives 0 for WM_QUIT and -1 for an error; the comparison with 0 ends the loop on
    // both.
    while (GetMessage(&msg, nullptr, 0, 0) > 0)
        if (msg.message == WM_USER)
            seen->fetch_add(static_cast<int>(msg.wParam));
    // After WM_QUIT, `msg` still holds that message, and its wParam becomes the exit code.
    return static_cast<DWORD>(msg.wParam);
}

} // namespace

// A thread has its queue before it runs: messages posted at once are kept, and once the thread
// has ended posting to it fails.
TEST(Thread, PostRightAfterCreateIsNotLost)
{
    std::atomic<int> seen{0};
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, CountUntilQuit, &seen, 0, &id);
    for (int i = 1; i <= 100; ++i)
        EXPECT_TRUE(PostThreadMessage(id, WM_USER, i, 0));
    // Posted last, so the loop handles all hundred earlier messages before it ends.
    EXPECT_TRUE(PostThreadMessage(id, WM_QUIT, 7, 0));
    ASSERT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
    // The sum 1 + 2 + ... + 100. Each message carries a different number, so a lost or repeated
    // one changes the total.
    EXPECT_EQ(seen.load(), 5050);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, 7u);
    EXPECT_FALSE(PostThreadMessage(id, WM_USER, 1, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
    CloseHandle(thread);
}
