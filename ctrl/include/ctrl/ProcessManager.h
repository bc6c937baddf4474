// CProcessManager: starts one child program, watches it on a thread of its own, finds the child's
// top-level window and ends the child on request: politely first, by force after 3 seconds. The
// callback window hears 0x1404 whenever the watch ends; the child's main thread is told the
// callback window by 0x1405.
#pragma once

#include "afx/AfxWin.h"

#include <atomic>

class CProcessManager
{
public:
    CProcessManager();
    // Stops the watch; the child program keeps running.
    virtual ~CProcessManager();
    // A manager owns one child's handles and its watcher: it is not copied.
    CProcessManager(const CProcessManager&) = delete;
    CProcessManager& operator=(const CProcessManager&) = delete;

    // Ends the watch of an earlier child (it keeps running) and starts a new one. TRUE when the
    // child and its watcher were started.
    BOOL CreateProcessA(CString path, CString folder, CString commandLine, int findWindow,
                        DWORD creationFlags, HWND hWndCallback);
    // Asks the child to close (its window, else its main thread), waits for it, and ends it by
    // force when it does not. FALSE when no child is running.
    BOOL KillProcess();
    // Stops the watcher and closes the child's handles; the child keeps running.
    void Destroy();
    BOOL IsRun() const { return m_bRun.load(); }
    // The child's window; looked for first when not known yet.
    HWND GetHandle();
    BOOL SetShowWindow(int show);
    // The next window search takes only a window whose title begins with this text.
    void SetWindowName(CString title);

    void ThreadProc();
    static DWORD WINAPI cbThread(LPVOID manager);

    // How long KillProcess waits for the child after its close request (3000 ms).
    void SetKillWait(DWORD ms) { m_dwKillWait = ms; }

protected:
    BOOL FindHwnd();

private:
    void RequestClose();

    HANDLE m_hProcess = nullptr;
    HANDLE m_hThread = nullptr;
    DWORD m_dwProcessId = 0;
    DWORD m_dwThreadId = 0;
    std::atomic<HWND> m_hWnd{nullptr}; // the child's window; written by the watcher too
    HWND m_hWndCallback = nullptr;
    HANDLE m_hWatch = nullptr;
    DWORD m_dwWatchId = 0;
    int m_bFindWindow = 0;
    CString m_strWindowName;
    int m_bMatchName = 0;
    std::atomic<BOOL> m_bRun{FALSE};
    DWORD m_dwKillWait = 3000;
    DWORD m_dwOwnerThread; // the thread that made the manager and runs the windows
};
