/*
 * Runs real threads through AfxBeginThread, once with a plain function and otherwise with classes
 * that have a message loop. Most tests create the thread suspended, set flags or post messages,
 * resume it, wait for its end and compare the exit code with a sum the thread worked out. Results
 * that must outlive a thread object that deletes itself are kept in statics and atomics, and an
 * event set by the destructor tells the test that the object is gone.
 */
#include "afx/Event.h"
#include "afx/WinThread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
constexpr UINT WM_TEST_ADD = WM_USER + 1;

std::atomic<int> g_destroyed{0};

// A thread with a message loop that sums the values posted to it and ends on request.
class CSumThread : public CWinThread
{
    DECLARE_DYNCREATE(CSumThread)
public:
    // With auto-delete on, this runs on the ending thread. The count is raised before the event is
    // set, so a test woken by m_gone already sees it.
    ~CSumThread() override
    {
        ++g_destroyed;
        m_gone.SetEvent();
    }
    BOOL InitInstance() override { return m_bStart; }
    // Returning TRUE marks a message as dealt with. The posted 1 + 2 + 3 + 4 reach 10 at the
    // fourth message, and that sum becomes the WM_QUIT code.
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->hwnd || pMsg->message != WM_TEST_ADD)
            return FALSE;
        m_sum += static_cast<int>(pMsg->wParam);
        if (m_sum >= 10)
            PostQuitMessage(m_sum);
        return TRUE;
    }

    int ExitInstance() override
    {
        // The base class supplies the code of the WM_QUIT message; it is copied to a static
        // because the object may be deleted before the test reads it.
        m_exitCode = CWinThread::ExitInstance();
        return m_exitCode;
    }

    static CEvent m_gone;
    static std::atomic<BOOL> m_bStart;
    static std::atomic<int> m_exitCode;
    int m_sum = 0;
};
CEvent CSumThread::m_gone;
std::atomic<BOOL> CSumThread::m_bStart = TRUE;
std::atomic<int> CSumThread::m_exitCode = -1;
IMPLEMENT_DYNCREATE(CSumThread, CWinThread)

constexpr UINT WM_TEST_MAPPED = WM_USER + 2;

// A thread that takes WM_TEST_MAPPED through its message map and everything else through
// PreTranslateMessage, which the mapped message must not reach.
class CMappedThread : public CWinThread
{
    DECLARE_DYNCREATE(CMappedThread)
public:
    BOOL InitInstance() override { return TRUE; }
    // Sets m_bLeaked if the mapped message gets this far. WM_TEST_ADD serves as the end mark and
    // hands the mapped total over as the exit code.
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->hwnd)
            return FALSE;
        if (pMsg->message == WM_TEST_MAPPED)
            m_bLeaked = TRUE;
        if (pMsg->message == WM_TEST_ADD)
            PostQuitMessage(m_nMapped);
        return TRUE;
    }
    void OnMapped(WPARAM wParam, LPARAM lParam) { m_nMapped += int(wParam) * int(lParam); }

    int m_nMapped = 0;
    std::atomic<BOOL> m_bLeaked{FALSE};

protected:
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CMappedThread, CWinThread)
BEGIN_MESSAGE_MAP(CMappedThread, CWinThread)
ON_THREAD_MESSAGE(WM_TEST_MAPPED, OnMapped)
END_MESSAGE_MAP()

UINT Worker(LPVOID pParam)
{
    // The parameter points at a local variable of the test, which stays valid because the test
    // waits for the thread before it returns.
    auto* seen = static_cast<CWinThread**>(pParam);
    *seen = AfxGetThread();
    return 42;
}
} // namespace

TEST(CWinThreadTest, WorkerReturnsItsExitCode)
{
    CWinThread* seen = nullptr;
    // Started suspended so that m_bAutoDelete can be cleared before the thread has any chance to
    // end and delete its object.
    CWinThread* t = AfxBeginThread(Worker, &seen, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(t, nullptr);
    t->m_bAutoDelete = FALSE; // kept so its handle can be waited on
    // The return value is the suspend count before the call, 1 for a thread created suspended.
    EXPECT_EQ(t->ResumeThread(), 1u);
    ASSERT_EQ(WaitForSingleObject(t->m_hThread, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(t->m_hThread, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(seen, t);
    // The test's own thread was not started through CWinThread, so it has no thread object.
    EXPECT_EQ(AfxGetThread(), nullptr);
    delete t;
    EXPECT_EQ(AfxBeginThread(static_cast<AFX_THREADPROC>(nullptr), nullptr), nullptr);
}

TEST(CWinThreadTest, ThreadClassRunsItsMessageLoopAndDeletesItself)
{
    g_destroyed = 0;
    CSumThread::m_bStart = TRUE;
    CSumThread::m_gone.ResetEvent();
    CWinThread* t =
        AfxBeginThread(RUNTIME_CLASS(CSumThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->IsKindOf(RUNTIME_CLASS(CWinThread)));
    // Messages posted before the thread runs are kept for its loop.
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(t->PostThreadMessage(WM_TEST_ADD, i, 0));
    t->ResumeThread();
    // After ResumeThread the object may delete itself at any moment, so `t` is not touched again
    // and the wait is on the static event.
    ASSERT_TRUE(CSumThread::m_gone.Lock(INFINITE));
    EXPECT_EQ(CSumThread::m_exitCode, 10); // the WM_QUIT code through ExitInstance
    EXPECT_EQ(g_destroyed, 1);

    // A failed InitInstance ends the thread through ExitInstance.
    CSumThread::m_bStart = FALSE;
    t = AfxBeginThread(RUNTIME_CLASS(CSumThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(t, nullptr);
    t->m_bAutoDelete = FALSE;
    t->ResumeThread();
    WaitForSingleObject(t->m_hThread, INFINITE);
    // Starts at a value the thread does not return, so a 0 afterwards was really written by
    // GetExitCodeThread.
    DWORD code = 99;
    GetExitCodeThread(t->m_hThread, &code);
    EXPECT_EQ(code, 0u);
    delete t;

    // Only thread classes can be started by class.
    EXPECT_EQ(AfxBeginThread(RUNTIME_CLASS(CEvent)), nullptr);
}

TEST(CWinThreadTest, ThreadMessagesGoThroughTheMessageMap)
{
    auto* t = static_cast<CMappedThread*>(
        AfxBeginThread(RUNTIME_CLASS(CMappedThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED));
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->IsKindOf(RUNTIME_CLASS(CCmdTarget)));
    t->m_bAutoDelete = FALSE;
    // The queue keeps this order: 2 * 3 = 6, then 4 * 5 = 20 more, then the end mark, which quits
    // with 26.
    EXPECT_TRUE(t->PostThreadMessage(WM_TEST_MAPPED, 2, 3));
    EXPECT_TRUE(t->PostThreadMessage(WM_TEST_MAPPED, 4, 5));
    EXPECT_TRUE(t->PostThreadMessage(WM_TEST_ADD, 0, 0));
    t->ResumeThread();
    ASSERT_EQ(WaitForSingleObject(t->m_hThread, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD code = 0;
    GetExitCodeThread(t->m_hThread, &code);
    EXPECT_EQ(code, 26u);
    EXPECT_FALSE(t->m_bLeaked);
    delete t;
}
