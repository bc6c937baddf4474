#include "ctrl/ProcessManager.h"

#include "ctrl/CtrlMessages.h"
#include "win/Win32.h"

#include <signal.h>

#include <cstring>
#include <string>

namespace
{
constexpr DWORD kWatchStep = 100;   // the watcher looks at the child and its queue this often
constexpr int kFindPasses = 5;      // window search passes, 100 ms apart
constexpr DWORD kStartNotice = 100; // pause before the child hears of the callback window
} // namespace

CProcessManager::CProcessManager() : m_dwOwnerThread(GetCurrentThreadId()) {}

CProcessManager::~CProcessManager()
{
    Destroy();
}

BOOL CProcessManager::CreateProcessA(CString path, CString folder, CString commandLine,
                                     int findWindow, DWORD creationFlags, HWND hWndCallback)
{
    Destroy();
    m_hWndCallback = hWndCallback;
    m_hWnd = nullptr;

    STARTUPINFO si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    std::string line(static_cast<LPCSTR>(commandLine));
    // The platform passes no descriptor but the standard three to a child, whatever the inherit
    // flag says, so the child never holds our sockets or files open.
    if (!::CreateProcess(path.IsEmpty() ? nullptr : static_cast<LPCSTR>(path), line.data(), nullptr,
                         nullptr, TRUE, creationFlags, nullptr,
                         folder.IsEmpty() ? nullptr : static_cast<LPCSTR>(folder), &si, &pi))
        return FALSE;
    m_hProcess = pi.hProcess;
    m_hThread = pi.hThread;
    m_dwProcessId = pi.dwProcessId;
    m_dwThreadId = pi.dwThreadId;
    m_bRun = TRUE;
    m_bFindWindow = findWindow;

    m_hWatch = ::CreateThread(nullptr, 0, &cbThread, this, 0, &m_dwWatchId);
    if (!m_hWatch)
        return FALSE;
    Sleep(kStartNotice);
    PostThreadMessage(m_dwThreadId, WM_CTRL_PROCESS_START, 2,
                      reinterpret_cast<LPARAM>(m_hWndCallback));
    return TRUE;
}

void CProcessManager::RequestClose()
{
    if (HWND hWnd = m_hWnd.load())
    {
        ::PostMessage(hWnd, WM_CLOSE, 0, 0);
        return;
    }
    // A child program has its own queues, out of reach of a thread message from here; a
    // termination request is how a Linux program is asked to quit.
    if (!PostThreadMessage(m_dwThreadId, WM_QUIT, 0, 0))
        kill(static_cast<pid_t>(m_dwProcessId), SIGTERM);
}

BOOL CProcessManager::KillProcess()
{
    if (!m_hProcess || !m_bRun.load())
        return FALSE;
    RequestClose();
    if (WaitForSingleObject(m_hProcess, m_dwKillWait) == WAIT_TIMEOUT)
    {
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(m_hProcess, &code);
        TerminateProcess(m_hProcess, code);
        WaitForSingleObject(m_hProcess, INFINITE);
    }
    Destroy();
    return TRUE;
}

void CProcessManager::Destroy()
{
    if (m_hWatch)
    {
        PostThreadMessage(m_dwWatchId, WM_QUIT, 0, 0);
        WaitForSingleObject(m_hWatch, INFINITE);
        CloseHandle(m_hWatch);
        m_hWatch = nullptr;
        m_dwWatchId = 0;
    }
    if (m_hProcess)
        CloseHandle(m_hProcess);
    if (m_hThread)
        CloseHandle(m_hThread);
    m_hProcess = m_hThread = nullptr;
    m_dwProcessId = m_dwThreadId = 0;
    m_bFindWindow = 0;
    m_bRun = FALSE;
}

HWND CProcessManager::GetHandle()
{
    if (!m_hWnd.load())
        FindHwnd();
    return m_hWnd.load();
}

BOOL CProcessManager::SetShowWindow(int show)
{
    HWND hWnd = m_hWnd.load();
    if (!hWnd)
        return FALSE;
    ::ShowWindow(hWnd, show ? SW_SHOW : SW_HIDE);
    return TRUE;
}

void CProcessManager::SetWindowName(CString title)
{
    m_strWindowName = title;
    m_bMatchName = 1;
    m_hWnd = nullptr;
}

BOOL CProcessManager::FindHwnd()
{
    // Windows are walked only on the thread that runs them: the window layer's lists are not
    // safe to read from the watcher, which leaves the search to GetHandle.
    if (GetCurrentThreadId() != m_dwOwnerThread)
        return FALSE;
    for (int pass = 0; pass < kFindPasses; ++pass)
    {
        for (HWND h = GetForegroundWindow(); h; h = GetWindow(h, GW_HWNDNEXT))
        {
            DWORD pid = 0;
            GetWindowThreadProcessId(h, &pid);
            if (!m_dwProcessId || pid != m_dwProcessId)
                continue;
            if (m_bMatchName)
            {
                // Read no more characters than the wanted title has: a longer title that begins
                // with it matches too.
                const int length = m_strWindowName.GetLength();
                std::string title(static_cast<size_t>(length) + 1, '\0');
                GetWindowTextA(h, title.data(), length + 1);
                if (std::strcmp(title.c_str(), static_cast<LPCSTR>(m_strWindowName)) != 0)
                    continue;
            }
            m_hWnd = h;
            return TRUE;
        }
        Sleep(kWatchStep);
    }
    return FALSE;
}

void CProcessManager::ThreadProc()
{
    if (m_bFindWindow)
        FindHwnd();
    for (bool quit = false; !quit;)
    {
        if (WaitForSingleObject(m_hProcess, kWatchStep) == WAIT_OBJECT_0)
        {
            m_bRun = FALSE;
            break;
        }
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            if (msg.message == WM_QUIT)
                quit = true;
    }
    if (m_hWndCallback)
        ::PostMessage(m_hWndCallback, WM_CTRL_PROCESS_ENDED, 1, 0);
}

DWORD WINAPI CProcessManager::cbThread(LPVOID manager)
{
    static_cast<CProcessManager*>(manager)->ThreadProc();
    return 0;
}
