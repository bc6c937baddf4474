/*
 * Runs threads that are tied to a CWinThread object, either as a plain worker function or as a
 * message loop. AfxBeginThread makes the object, and Start creates its system thread suspended,
 * sets the priority and then lets it run. ThreadEntry publishes the object in a thread-local
 * pointer, runs the work and finally lets the object delete itself if m_bAutoDelete is set.
 */
#include "afx/WinThread.h"

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinThread, CCmdTarget)
END_MESSAGE_MAP()

namespace
{
thread_local CWinThread* t_pThread = nullptr;

CWinThread* Start(CWinThread* pThread, int nPriority, UINT nStackSize, DWORD dwCreateFlags,
                  LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    // Always suspended here, so the priority is in place before the thread's first instruction;
    // the caller's own flag decides below whether it is resumed.
    if (!pThread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs))
    {
        pThread->Delete();
        return nullptr;
    }
    pThread->SetThreadPriority(nPriority);
    if (!(dwCreateFlags & CREATE_SUSPENDED))
    {
        // A worker that ends quickly may delete the object as soon as it runs: take the handle
        // first.
        HANDLE hThread = pThread->m_hThread;
        ::ResumeThread(hThread);
    }
    return pThread;
}
} // namespace

CWinThread::CWinThread() = default;

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam)
    : m_pfnThreadProc(pfnThreadProc), m_pThreadParams(pParam)
{
}

CWinThread::~CWinThread()
{
    if (m_hThread)
        CloseHandle(m_hThread);
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize,
                              LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    // The handle stays set after the thread ends, so one object starts at most one thread.
    if (m_hThread)
        return FALSE;
    DWORD id = 0;
    // Started suspended so m_hThread and m_nThreadID are set before the thread can use them.
    HANDLE h = ::CreateThread(lpSecurityAttrs, nStackSize, &CWinThread::ThreadEntry, this,
                              CREATE_SUSPENDED, &id);
    if (!h)
        return FALSE;
    m_hThread = h;
    m_nThreadID = id;
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        ::ResumeThread(h);
    return TRUE;
}

DWORD WINAPI CWinThread::ThreadEntry(LPVOID pParam)
{
    CWinThread* pThread = static_cast<CWinThread*>(pParam);
    t_pThread = pThread;
    int nResult;
    if (pThread->m_pfnThreadProc)
        nResult = static_cast<int>(pThread->m_pfnThreadProc(pThread->m_pThreadParams));
    else if (pThread->InitInstance())
        nResult = pThread->Run();
    else
        nResult = pThread->ExitInstance();
    // Cleared before Delete, so AfxGetThread cannot return a destroyed object; nResult is a local
    // because the object may be gone by the return.
    t_pThread = nullptr;
    pThread->Delete();
    return static_cast<DWORD>(nResult);
}

BOOL CWinThread::InitInstance()
{
    // A thread without a worker function must override this, or it ends without entering Run.
    return FALSE;
}

int CWinThread::Run()
{
    for (;;)
    {
        LONG lIdleCount = 0;
        // PM_NOREMOVE leaves the message queued for GetMessage below. OnIdle gets 0, 1, 2 and so
        // on until it returns FALSE or a message arrives, and the count restarts after each
        // message.
        while (!::PeekMessage(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE) && OnIdle(lIdleCount++))
        {
        }
        BOOL r = ::GetMessage(&m_msgCur, nullptr, 0, 0);
        if (r == 0)
            break; // WM_QUIT
        if (r == -1)
            continue;
        // A message without a window has no window procedure to reach, so the thread's own map
        // gets it first.
        if (m_msgCur.hwnd == nullptr && DispatchThreadMessageEx(&m_msgCur))
            continue;
        if (!PreTranslateMessage(&m_msgCur))
        {
            ::TranslateMessage(&m_msgCur);
            ::DispatchMessage(&m_msgCur);
        }
    }
    return ExitInstance();
}

BOOL CWinThread::DispatchThreadMessageEx(MSG* pMsg)
{
    // Commands and notifications are window matters: only plain messages go to a thread's map.
    if (pMsg->message == WM_COMMAND || pMsg->message == WM_NOTIFY)
        return FALSE;
    return DispatchMapped(pMsg->message, 0, 0, pMsg->wParam, pMsg->lParam, nullptr);
}

BOOL CWinThread::PreTranslateMessage(MSG*)
{
    return FALSE;
}

BOOL CWinThread::OnIdle(LONG)
{
    return FALSE;
}

int CWinThread::ExitInstance()
{
    // Run leaves WM_QUIT in m_msgCur, so PostQuitMessage(3) makes the thread's result 3.
    return m_msgCur.message == WM_QUIT ? static_cast<int>(m_msgCur.wParam) : 0;
}

void CWinThread::Delete()
{
    // The object must come from new when m_bAutoDelete is set, and callers must not touch it
    // afterwards.
    if (m_bAutoDelete)
        delete this;
}

CWinThread* AfxGetThread()
{
    return t_pThread;
}

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority,
                           UINT nStackSize, DWORD dwCreateFlags,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    if (!pfnThreadProc)
        return nullptr;
    return Start(new CWinThread(pfnThreadProc, pParam), nPriority, nStackSize, dwCreateFlags,
                 lpSecurityAttrs);
}

CWinThread* AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority, UINT nStackSize,
                           DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    // This check is what makes the static_cast below valid.
    if (!pThreadClass || !pThreadClass->IsDerivedFrom(RUNTIME_CLASS(CWinThread)))
        return nullptr;
    CObject* pObject = pThreadClass->CreateObject();
    if (!pObject)
        return nullptr;
    return Start(static_cast<CWinThread*>(pObject), nPriority, nStackSize, dwCreateFlags,
                 lpSecurityAttrs);
}

void AfxSetThread(CWinThread* pThread)
{
    // Affects the calling thread only and takes no ownership of the object.
    t_pThread = pThread;
}
