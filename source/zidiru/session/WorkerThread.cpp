/*
 * Runs a derived class's work on a thread of its own: Start passes the object to ThreadProc, which
 * calls PreRun and then Run. The object must outlive that thread, as the destructor only closes
 * the handle.
 */
#include "session/WorkerThread.h"

CWorkerThread::~CWorkerThread()
{
    if (m_hThread)
        CloseHandle(m_hThread);
}

int CWorkerThread::Start(int nPriority)
{
    int result = 0;
    if (m_hThread)
    {
        CloseHandle(m_hThread);
        m_hThread = nullptr;
        result = -1;
    }
    m_pParam = this;
    m_hThread = CreateThread(nullptr, 0, ThreadProc, this, CREATE_SUSPENDED, nullptr);
    if (!m_hThread)
        return -2;
    SetThreadPriority(m_hThread, nPriority);
    ResumeThread(m_hThread);
    return result;
}

void CWorkerThread::Wait()
{
    if (!m_hThread)
        return;
    while (MsgWaitForMultipleObjects(1, &m_hThread, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0)
    {
        MSG msg;
        // Emptied completely, because the wait above wakes only for messages that arrived since
        // the queue was last looked at.
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
}

DWORD WINAPI CWorkerThread::ThreadProc(LPVOID pParam)
{
    CWorkerThread* self = static_cast<CWorkerThread*>(pParam);
    self->PreRun();
    self->Run(self->m_pParam);
    return 0;
}
