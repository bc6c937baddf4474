// CWinThread: a thread of the framework. A worker thread runs a function (AfxBeginThread with a
// function); a thread class runs InitInstance, then its message loop (Run), then ExitInstance.
// With m_bAutoDelete (the default) the object deletes itself when the thread ends, so a caller
// that wants to wait on m_hThread afterwards clears m_bAutoDelete first (start suspended).
// A thread class may map thread messages (posted with no window) to handlers with
// ON_THREAD_MESSAGE; its loop calls them before PreTranslateMessage sees the message.
#pragma once

#include "afx/CmdTarget.h"
#include "win/Message.h"
#include "win/Sync.h"
#include "win/Thread.h"

class CWnd;

typedef UINT (*AFX_THREADPROC)(LPVOID);

// A thread message to a handler void memberFxn(WPARAM, LPARAM).
#define ON_THREAD_MESSAGE(message, memberFxn)                                                      \
    {                                                                                              \
        message, 0, 0, 0, AFX_MSG_HANDLER(self->memberFxn(w, l); *r = 0)                           \
    }                                                                                              \
    ,

class CWinThread : public CCmdTarget
{
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread();
    CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
    ~CWinThread() override;

    BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0,
                      LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);

    operator HANDLE() const { return m_hThread; }
    DWORD ResumeThread() { return ::ResumeThread(m_hThread); }
    DWORD SuspendThread() { return ::SuspendThread(m_hThread); }
    int GetThreadPriority() { return ::GetThreadPriority(m_hThread); }
    BOOL SetThreadPriority(int nPriority) { return ::SetThreadPriority(m_hThread, nPriority); }
    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam)
    {
        return ::PostThreadMessage(m_nThreadID, message, wParam, lParam);
    }

    // Run on the new thread. InitInstance FALSE ends the thread at once (through ExitInstance).
    virtual BOOL InitInstance();
    // Gets, translates and dispatches messages until WM_QUIT; returns ExitInstance().
    virtual int Run();
    // TRUE when the message was handled and must not be dispatched.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // Called while the queue is empty; TRUE asks for more idle calls.
    virtual BOOL OnIdle(LONG lCount);
    // The thread's exit code: the WM_QUIT code by default.
    virtual int ExitInstance();
    // Ends the object after its thread: deletes it when m_bAutoDelete.
    virtual void Delete();

    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    BOOL m_bAutoDelete = TRUE;
    CWnd* m_pMainWnd = nullptr;
    CWnd* m_pActiveWnd = nullptr;
    AFX_THREADPROC m_pfnThreadProc = nullptr;
    LPVOID m_pThreadParams = nullptr;

protected:
    // Calls the map's handler of a thread message; FALSE when the map has none.
    BOOL DispatchThreadMessageEx(MSG* pMsg);

    MSG m_msgCur = {};
    DECLARE_MESSAGE_MAP()

private:
    static DWORD WINAPI ThreadEntry(LPVOID pParam);
};

// The CWinThread of the calling thread, or null for a thread not started through it.
CWinThread* AfxGetThread();
// Makes the object the calling thread's CWinThread (the application object on the UI thread).
void AfxSetThread(CWinThread* pThread);

// Starts a worker thread running pfnThreadProc(pParam); its result is the exit code.
CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam,
                           int nPriority = THREAD_PRIORITY_NORMAL, UINT nStackSize = 0,
                           DWORD dwCreateFlags = 0,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
// Creates an object of a thread class (which must be dynamically creatable) and starts it.
CWinThread* AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority = THREAD_PRIORITY_NORMAL,
                           UINT nStackSize = 0, DWORD dwCreateFlags = 0,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
