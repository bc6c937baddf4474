/*
 * Runs one worker thread per object and lets it be started again once the previous run has ended.
 * The manual-reset end event ties the parts together: it begins signalled, CreateQThread clears it
 * before making the thread, and ThreadEntry sets it after Run returns, so the destructor can wait
 * on it and the next start can test it. The stop handshake has a lock of its own and settles which
 * handle a finishing run is given.
 */
#include "tools/QThread.h"

#include "win/Sync.h"
#include "win/Thread.h"

CQThread::CQThread()
    : m_bExit(FALSE), m_bDestroying(false), m_hThread(nullptr), m_dwThreadId(0),
      m_hEndEvent(CreateEvent(nullptr, TRUE, TRUE, nullptr)), m_pParam(nullptr),
      m_hStopEvent(CreateEvent(nullptr, TRUE, TRUE, nullptr))
{
}

CQThread::~CQThread()
{
    m_bExit = TRUE;
    m_bDestroying = true;
    // A thread still held at its start is let go; it finds the object going and runs no body.
    if (m_hThread != nullptr)
        ResumeThread(m_hThread);
    // A body that deletes its own object arrives here on its own thread, where waiting would never
    // end, since the event is set only after Run returns. The id survives Exit, which drops just
    // the handle, so the wait still happens then.
    if (m_dwThreadId != 0 && m_dwThreadId != GetCurrentThreadId())
        WaitForSingleObject(m_hEndEvent, INFINITE);
    if (m_hThread != nullptr)
        CloseHandle(m_hThread);
    CloseHandle(m_hEndEvent);
    CloseHandle(m_hStopEvent);
}

BOOL CQThread::IsRunThread() const
{
    // The id is kept after the run ends and the system may reuse it, so the end event must also be
    // unsignalled.
    return m_dwThreadId != 0 && m_dwThreadId == GetCurrentThreadId() &&
           WaitForSingleObject(m_hEndEvent, 0) != WAIT_OBJECT_0;
}

void CQThread::BeginStopHandshake()
{
    std::lock_guard lock(m_stopLock);
    m_hStopper = nullptr;
    m_bRunEnded = FALSE;
    m_bStopRequested = FALSE;
    ResetEvent(m_hStopEvent);
}

BOOL CQThread::RequestStop(HANDLE hStopper)
{
    // Sharing the lock with EndStopHandshake leaves two outcomes: the stopper's handle is stored
    // before the run ends and handed over there, or the caller gets FALSE and knows its handle was
    // not taken.
    std::lock_guard lock(m_stopLock);
    const BOOL bRunning = !m_bRunEnded;
    if (bRunning && hStopper)
        m_hStopper = hStopper;
    m_bStopRequested = TRUE;
    SetEvent(m_hStopEvent);
    return bRunning;
}

HANDLE CQThread::EndStopHandshake(HANDLE hUsualEnd)
{
    std::lock_guard lock(m_stopLock);
    m_bStopRequested = TRUE;
    SetEvent(m_hStopEvent);
    m_bRunEnded = TRUE;
    HANDLE hEnd = m_hStopper ? m_hStopper : hUsualEnd;
    m_hStopper = nullptr;
    return hEnd;
}

LPVOID CQThread::ThreadParam()
{
    return m_pParam;
}

DWORD CQThread::ThreadEntry(LPVOID pThis)
{
    CQThread* self = static_cast<CQThread*>(pThis);
    // A body may delete its own object; the handle then is closed and the set is refused.
    HANDLE hEnd = self->m_hEndEvent;
    DWORD result = self->m_bDestroying ? 0 : self->Run();
    SetEvent(hEnd);
    return result;
}

BOOL CQThread::CreateQThread(LPVOID pParam, DWORD dwCreationFlags)
{
    HANDLE hThread;
    {
        std::lock_guard lock(m_lock);
        if (WaitForSingleObject(m_hEndEvent, 0) != WAIT_OBJECT_0)
        {
            SetLastError(ERROR_BUSY);
            return FALSE;
        }
        if (m_hThread != nullptr)
            CloseHandle(m_hThread);
        m_pParam = pParam;
        ResetEvent(m_hEndEvent);
        // Held until the object knows its thread: the body may end, even delete the object, at
        // once.
        DWORD id = 0;
        m_hThread =
            CreateThread(nullptr, 0, ThreadEntry, this, dwCreationFlags | CREATE_SUSPENDED, &id);
        if (m_hThread == nullptr)
        {
            // Without this the object would look busy for good and refuse each later start.
            SetEvent(m_hEndEvent);
            return FALSE;
        }
        m_dwThreadId = id;
        hThread = m_hThread;
    }
    // No member may be touched after this call, as the body may already have deleted the object.
    if ((dwCreationFlags & CREATE_SUSPENDED) == 0)
        ResumeThread(hThread);
    return TRUE;
}

BOOL CQThread::SetQThreadPriority(int nPriority)
{
    std::lock_guard lock(m_lock);
    if (m_hThread == nullptr)
        return FALSE;
    return SetThreadPriority(m_hThread, nPriority >= PRIORITY_HIGH ? THREAD_PRIORITY_ABOVE_NORMAL
                                                                   : THREAD_PRIORITY_NORMAL);
}

DWORD CQThread::Suspend()
{
    std::lock_guard lock(m_lock);
    return m_hThread != nullptr ? SuspendThread(m_hThread) : DWORD(-1);
}

DWORD CQThread::Resume()
{
    std::lock_guard lock(m_lock);
    return m_hThread != nullptr ? ResumeThread(m_hThread) : DWORD(-1);
}

void CQThread::Exit()
{
    m_bExit = TRUE;
    std::lock_guard lock(m_lock);
    if (m_hThread != nullptr)
    {
        ResumeThread(m_hThread); // a thread held at its start must not stay parked
        CloseHandle(m_hThread);
        m_hThread = nullptr;
    }
}
