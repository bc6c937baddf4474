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
    ~CSumThread() override
    {
        ++g_destroyed;
        m_gone.SetEvent();
    }
    BOOL InitInstance() override { return m_bStart; }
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

UINT Worker(LPVOID pParam)
{
    auto* seen = static_cast<CWinThread**>(pParam);
    *seen = AfxGetThread();
    return 42;
}
} // namespace

TEST(CWinThreadTest, WorkerReturnsItsExitCode)
{
    CWinThread* seen = nullptr;
    CWinThread* t = AfxBeginThread(Worker, &seen, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(t, nullptr);
    t->m_bAutoDelete = FALSE; // kept so its handle can be waited on
    EXPECT_EQ(t->ResumeThread(), 1u);
    ASSERT_EQ(WaitForSingleObject(t->m_hThread, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(t->m_hThread, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(seen, t);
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
    DWORD code = 99;
    GetExitCodeThread(t->m_hThread, &code);
    EXPECT_EQ(code, 0u);
    delete t;

    // Only thread classes can be started by class.
    EXPECT_EQ(AfxBeginThread(RUNTIME_CLASS(CEvent)), nullptr);
}
