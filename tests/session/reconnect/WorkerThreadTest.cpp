/*
 * Checks that a worker thread runs PreRun and then Run once per start, and that Wait returns after
 * Run has ended. The second test has the worker send a message to a window of the waiting thread,
 * so Wait must answer sent messages while it blocks.
 */
#include "session/WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
class SendingWorker : public CWorkerThread
{
public:
    HWND m_hWnd = nullptr;
    std::atomic<int> m_nRuns{0};
    LRESULT m_answer = 0;
    std::atomic<bool> m_bPreRunFirst{false};

protected:
    // True only if no run has been counted yet, which shows that PreRun came before the first Run.
    void PreRun() override { m_bPreRunFirst = m_nRuns == 0; }
    void Run(LPVOID pParam) override
    {
        // Start hands the worker object itself to Run as the parameter.
        EXPECT_EQ(pParam, this);
        ++m_nRuns;
        // SendMessage returns only when the window's own thread has handled the message; AddProc
        // answers 20 + 22 = 42.
        if (m_hWnd)
            m_answer = SendMessage(m_hWnd, WM_USER + 1, 20, 22);
    }
};

LRESULT CALLBACK AddProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_USER + 1)
        return wParam + lParam;
    return DefWindowProc(hWnd, msg, wParam, lParam);
}
} // namespace

TEST(WorkerThreadTest, StartRunsOnceAndWaitEnds)
{
    SendingWorker worker;
    ASSERT_EQ(worker.Start(THREAD_PRIORITY_NORMAL), 0);
    worker.Wait();
    EXPECT_EQ(worker.m_nRuns, 1);
    EXPECT_TRUE(worker.m_bPreRunFirst);
    // A second start runs again and says a thread was started before.
    EXPECT_EQ(worker.Start(THREAD_PRIORITY_NORMAL), -1);
    worker.Wait();
    EXPECT_EQ(worker.m_nRuns, 2);
}

TEST(WorkerThreadTest, WaitAnswersTheWorkersSendsToTheWaitingThread)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = AddProc;
    wc.lpszClassName = "WorkerThreadTestWindow";
    RegisterClass(&wc);
    HWND hWnd = CreateWindow("WorkerThreadTestWindow", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_NE(hWnd, nullptr);
    SendingWorker worker;
    worker.m_hWnd = hWnd;
    ASSERT_EQ(worker.Start(THREAD_PRIORITY_NORMAL), 0);
    worker.Wait(); // would never end if the send were left unanswered
    EXPECT_EQ(worker.m_answer, 42);
    DestroyWindow(hWnd);
}
