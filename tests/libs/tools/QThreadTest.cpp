#include "tools/QThread.h"

#include "win/Sync.h"
#include "win/Thread.h"
#include "HandleGuard.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{

// Runs until asked to exit, counting its runs.
class PollingThread : public CQThread
{
public:
    DWORD Run() override
    {
        m_param = ThreadParam();
        ++m_runs;
        SetEvent(m_hStarted);
        while (!m_bExit)
            Sleep(1);
        return 0;
    }
    void ClearExit() { m_bExit = FALSE; }
    BOOL ExitFlag() const { return m_bExit; }

    HANDLE m_hStarted = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    std::atomic<int> m_runs{0};
    std::atomic<LPVOID> m_param{nullptr};
    ~PollingThread() override
    {
        Exit();
        WaitForSingleObject(GetEndEvent(), INFINITE);
        CloseHandle(m_hStarted);
    }
};

class DeletesItself : public CQThread
{
public:
    explicit DeletesItself(std::atomic<bool>& done) : m_done(done) {}
    DWORD Run() override
    {
        std::atomic<bool>& done = m_done;
        delete this;
        done = true;
        return 0;
    }

private:
    std::atomic<bool>& m_done;
};

// A body that never looks at the exit flag until the test lets it go. This class's destructor
// may run before the gate opens (the base's destructor is the one that waits): after the gate
// the body reads only the base's exit flag, by a reference taken before it said it started, and
// records what it saw outside the object.
class GatedThread : public CQThread
{
public:
    GatedThread(HANDLE gate, std::atomic<BOOL>& sawExit) : m_gate(gate), m_sawExit(sawExit) {}
    ~GatedThread() override { CloseHandle(m_hStarted); }
    DWORD Run() override
    {
        const auto& exitFlag = m_bExit;
        std::atomic<BOOL>& sawExit = m_sawExit;
        const HANDLE gate = m_gate;
        SetEvent(m_hStarted); // from here on the test may destroy this class's part
        WaitForSingleObject(gate, INFINITE);
        sawExit = exitFlag.load();
        return 0;
    }
    HANDLE m_gate;
    HANDLE m_hStarted = CreateEvent(nullptr, TRUE, FALSE, nullptr);

private:
    std::atomic<BOOL>& m_sawExit;
};

} // namespace

TEST(QThread, RunsTheBodyOnceAndSignalsItsEnd)
{
    PollingThread t;
    EXPECT_EQ(WaitForSingleObject(t.GetEndEvent(), 0), DWORD(WAIT_OBJECT_0)); // nothing runs
    int param = 7;
    ASSERT_TRUE(t.CreateQThread(&param, 0));
    ASSERT_EQ(WaitForSingleObject(t.m_hStarted, 5000), DWORD(WAIT_OBJECT_0));
    EXPECT_EQ(t.m_param.load(), &param);
    EXPECT_EQ(WaitForSingleObject(t.GetEndEvent(), 0), DWORD(WAIT_TIMEOUT));

    // A second start while the body runs would share the object between two bodies.
    EXPECT_FALSE(t.CreateQThread(nullptr, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_BUSY));

    t.Exit(); // returns at once; the body sees the flag
    EXPECT_TRUE(t.ExitFlag());
    ASSERT_EQ(WaitForSingleObject(t.GetEndEvent(), 5000), DWORD(WAIT_OBJECT_0));
    EXPECT_EQ(t.m_runs.load(), 1);

    // After the end the object starts again.
    t.ClearExit();
    ASSERT_TRUE(t.CreateQThread(nullptr, 0));
    ASSERT_EQ(WaitForSingleObject(t.m_hStarted, 5000), DWORD(WAIT_OBJECT_0));
    EXPECT_EQ(t.m_runs.load(), 2);
    EXPECT_EQ(t.m_param.load(), nullptr);
    t.Exit();
    ASSERT_EQ(WaitForSingleObject(t.GetEndEvent(), 5000), DWORD(WAIT_OBJECT_0));
}

TEST(QThread, DestroyingWaitsForTheBody)
{
    HandleGuard gate(CreateEvent(nullptr, TRUE, FALSE, nullptr));
    std::atomic<BOOL> sawExit{FALSE};
    auto* t = new GatedThread(gate, sawExit);
    ASSERT_TRUE(t->CreateQThread(nullptr, 0));
    ASSERT_EQ(WaitForSingleObject(t->m_hStarted, 5000), DWORD(WAIT_OBJECT_0));
    std::thread opener(
        [&gate]
        {
            Sleep(50);
            SetEvent(gate);
        });
    // The body still writes to the object after the gate opens (the sanitizer run checks).
    delete t;
    EXPECT_EQ(WaitForSingleObject(gate, 0), DWORD(WAIT_OBJECT_0));
    EXPECT_TRUE(sawExit.load()); // the destructor set the exit flag before it waited
    opener.join();
}

TEST(QThread, ABodyMayDeleteItsObject)
{
    std::atomic<bool> done{false};
    auto* t = new DeletesItself(done);
    ASSERT_TRUE(t->CreateQThread(nullptr, 0));
    WaitUntil([&] { return done.load(); });
    EXPECT_TRUE(done);
    Sleep(10); // the thread's last step after the body runs on a closed handle
}

TEST(QThread, SuspendedStartAndPriority)
{
    PollingThread t;
    EXPECT_FALSE(t.SetQThreadPriority(CQThread::PRIORITY_HIGH)); // no thread yet
    EXPECT_EQ(t.Resume(), DWORD(-1));

    ASSERT_TRUE(t.CreateQThread(nullptr, CREATE_SUSPENDED));
    EXPECT_TRUE(t.SetQThreadPriority(CQThread::PRIORITY_HIGH));
    EXPECT_EQ(WaitForSingleObject(t.m_hStarted, 50), DWORD(WAIT_TIMEOUT));
    EXPECT_EQ(t.Resume(), 1u);
    ASSERT_EQ(WaitForSingleObject(t.m_hStarted, 5000), DWORD(WAIT_OBJECT_0));
    t.Exit();
    EXPECT_FALSE(t.SetQThreadPriority(CQThread::PRIORITY_HIGH)); // the thread was let go
    ASSERT_EQ(WaitForSingleObject(t.GetEndEvent(), 5000), DWORD(WAIT_OBJECT_0));

    // A thread still held when its owner ends it or destroys the object does not hang them.
    auto* held = new PollingThread;
    ASSERT_TRUE(held->CreateQThread(nullptr, CREATE_SUSPENDED));
    delete held; // its destructor exits and waits for the end
    struct Plain : CQThread
    {
        DWORD Run() override { return 0; }
    };
    auto* plain = new Plain;
    ASSERT_TRUE(plain->CreateQThread(nullptr, CREATE_SUSPENDED));
    delete plain;
}

namespace
{
// Runs until asked to stop, then sets the stopper a caller gave or its own end notice.
class StoppableThread : public CQThread
{
public:
    StoppableThread() : m_hEnd(CreateEvent(nullptr, TRUE, FALSE, nullptr)) {}
    ~StoppableThread() override
    {
        Stop(nullptr);
        WaitForSingleObject(GetEndEvent(), INFINITE);
        CloseHandle(m_hEnd);
    }
    BOOL Start()
    {
        BeginStopHandshake();
        if (CreateQThread(nullptr, 0))
            return TRUE;
        EndStopHandshake(nullptr);
        return FALSE;
    }
    BOOL Stop(HANDLE hStopper) { return RequestStop(hStopper); }
    DWORD Run() override
    {
        WaitForSingleObject(GetStopEvent(), INFINITE);
        if (HANDLE hEnd = EndStopHandshake(m_hEnd))
            SetEvent(hEnd);
        return 0;
    }
    HANDLE m_hEnd;
};
} // namespace

TEST(QThread, StopHandshakeSetsTheStopperInPlaceOfTheEndNotice)
{
    StoppableThread thread;
    EXPECT_TRUE(thread.IsStopRequested()); // nothing runs yet
    EXPECT_FALSE(thread.Stop(nullptr));
    ASSERT_TRUE(thread.Start());
    EXPECT_FALSE(thread.IsStopRequested());
    EXPECT_EQ(WaitForSingleObject(thread.GetStopEvent(), 0), DWORD(WAIT_TIMEOUT));

    HANDLE hStopper = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    EXPECT_TRUE(thread.Stop(hStopper));
    EXPECT_TRUE(thread.IsStopRequested());
    EXPECT_EQ(WaitForSingleObject(hStopper, 10000), DWORD(WAIT_OBJECT_0));
    EXPECT_EQ(WaitForSingleObject(thread.GetEndEvent(), 10000), DWORD(WAIT_OBJECT_0));
    EXPECT_EQ(WaitForSingleObject(thread.m_hEnd, 0), DWORD(WAIT_TIMEOUT));

    // A run that ends by itself gives its own notice; a stopper given afterwards is not kept.
    ASSERT_TRUE(thread.Start());
    EXPECT_TRUE(thread.Stop(nullptr));
    EXPECT_EQ(WaitForSingleObject(thread.m_hEnd, 10000), DWORD(WAIT_OBJECT_0));
    ResetEvent(hStopper);
    WaitForSingleObject(thread.GetEndEvent(), 10000);
    EXPECT_FALSE(thread.Stop(hStopper));
    CloseHandle(hStopper);
}
