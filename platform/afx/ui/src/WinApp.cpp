#include "afx/WinApp.h"

#include "afx/AfxQt.h"
#include "afx/Resource.h"
#include "afx/WinUser.h"
#include "afx/Wnd.h"
#include "WindowInternal.h"
#include "win/File.h"
#include "win/HtmlHelp.h"
#include "win/SharedWindows.h"

#include <QApplication>
#include <QFontDatabase>
#include <QThreadPool>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
END_MESSAGE_MAP()

namespace
{
CWinApp* g_pApp = nullptr;
std::atomic<bool> g_socketInitFails{false};

std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string WithoutExtension(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// One argument as it would stand on a command line: quoted when it holds a blank.
std::string Quoted(const char* arg)
{
    std::string a = arg ? arg : "";
    return a.find_first_of(" \t") == std::string::npos ? a : "\"" + a + "\"";
}
} // namespace

CWinApp::CWinApp(LPCTSTR lpszAppName)
{
    g_pApp = this;
    m_bAutoDelete = FALSE; // a global object
    m_hInstance = AfxGetResourceHandle();
    if (lpszAppName)
        m_strAppName = lpszAppName;
    m_pszAppName = lpszAppName ? m_strAppName.c_str() : nullptr;
    m_cmdLine.assign(1, '\0');
    m_lpCmdLine = m_cmdLine.data();
}

CWinApp::~CWinApp()
{
    if (g_pApp == this)
        g_pApp = nullptr;
}

BOOL CWinApp::PreTranslateMessage(MSG* pMsg)
{
    if (!pMsg->hwnd)
        return DispatchThreadMessageEx(pMsg);
    HWND main = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
    // F1 alone asks for help wherever it is pressed: the main window gets the Help command.
    if (main && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F1 &&
        ::GetKeyState(VK_SHIFT) >= 0 && ::GetKeyState(VK_CONTROL) >= 0)
    {
        ::SendMessage(main, WM_COMMAND, ID_HELP, 0);
        return TRUE;
    }
    if (CWnd::WalkPreTranslateTree(main, pMsg))
        return TRUE;
    // A modeless window outside the main window still gets the main window's keys.
    if (main && ::IsWindow(pMsg->hwnd))
    {
        CWnd* top = CWnd::FromHandle(pMsg->hwnd)->GetTopLevelParent();
        if (!top || top->GetSafeHwnd() != main)
            return m_pMainWnd->PreTranslateMessage(pMsg);
    }
    return FALSE;
}

void CWinApp::SetCommandLine(int argc, char** argv)
{
    m_argc = argc;
    m_argv = argv;
    const std::string path = argc > 0 && argv[0] ? argv[0] : "norvale";
    char resolved[4096];
    const ssize_t n = readlink("/proc/self/exe", resolved, sizeof resolved - 1);
    const std::string program = n > 0 ? std::string(resolved, size_t(n)) : path;
    m_strExeName = WithoutExtension(BaseName(path));
    m_pszExeName = m_strExeName.c_str();
    if (m_strAppName.empty())
    {
        m_strAppName = m_strExeName;
        m_pszAppName = m_strAppName.c_str();
    }
    const size_t slash = program.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : program.substr(0, slash);
    SetHelpFilePath((folder + "/" + m_strExeName + ".HLP").c_str());
    m_strProfileName = m_strExeName + ".INI";
    m_pszProfileName = m_strProfileName.c_str();
    std::string line;
    for (int i = 1; i < argc; ++i)
        line += (i > 1 ? " " : "") + Quoted(argv[i]);
    m_cmdLine.assign(line.begin(), line.end());
    m_cmdLine.push_back('\0');
    m_lpCmdLine = m_cmdLine.data();
}

void CWinApp::SetHelpFilePath(LPCTSTR lpszPath)
{
    m_strHelpFilePath = lpszPath ? lpszPath : "";
    m_pszHelpFilePath = m_strHelpFilePath.c_str();
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::Run()
{
    QApplication* app = AfxEnsureApplication();
    afxwin::InstallPump();
    // The main window's end ends the loop (WM_QUIT), not the last Qt window closing.
    app->setQuitOnLastWindowClosed(false);
    // A quit that came before the loop ran (a modal dialog of InitInstance saw it) ends it now.
    int code = 0;
    if (!afxwin::TakeQuit(code))
        code = app->exec();
    afxwin::TakeQuit(code);
    m_msgCur = MSG{nullptr, WM_QUIT, WPARAM(code), 0, 0, {0, 0}};
    return ExitInstance();
}

int CWinApp::ExitInstance()
{
    if (m_bInitFailed)
        return AFX_INIT_FAILED_EXIT_CODE;
    return CWinThread::ExitInstance();
}

void CWinApp::OnHelp()
{
    if (!m_pszHelpFilePath || ::GetFileAttributes(m_pszHelpFilePath) == INVALID_FILE_ATTRIBUTES)
        return;
    ::HtmlHelp(m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr, m_pszHelpFilePath, HH_DISPLAY_TOC,
               0);
}

HICON CWinApp::LoadIcon(UINT nIDResource) const
{
    return ::LoadIconA(m_hInstance, MAKEINTRESOURCE(nIDResource));
}

HCURSOR CWinApp::LoadCursor(UINT nIDResource) const
{
    return ::LoadCursorA(m_hInstance, MAKEINTRESOURCE(nIDResource));
}

HCURSOR CWinApp::LoadStandardCursor(LPCTSTR lpszCursorName) const
{
    return ::LoadCursorA(nullptr, lpszCursorName);
}

CWinApp* AfxGetApp()
{
    return g_pApp;
}

LPCTSTR AfxGetAppName()
{
    return g_pApp ? g_pApp->m_pszAppName : nullptr;
}

HINSTANCE AfxGetInstanceHandle()
{
    return AfxGetResourceHandle();
}

int AfxWinMain(int argc, char** argv)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return AFX_INIT_FAILED_EXIT_CODE;
    app->m_bInitFailed = false;
    app->SetCommandLine(argc, argv);
    AfxSetThread(app);
    app->m_nThreadID = GetCurrentThreadId();
    // Without a display a program runs on Qt's offscreen platform, with one screen of the size
    // the station's console needs.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!platform && !(display && *display) && !(wayland && *wayland)) ||
        (platform && std::strcmp(platform, "offscreen") == 0))
        setenv("QT_QPA_PLATFORM",
               ("offscreen:configfile=" + afxwin::ResourcePath("qt/offscreen.json")).c_str(), 1);
    QApplication* qt = AfxEnsureApplication();
    qt->setApplicationName(QString::fromUtf8(app->m_pszAppName));
    // Listing every installed face takes milliseconds: the list fills on a worker while the
    // program sets itself up, and the first text measured waits for it only if it is not done
    // (the font database may be used from any thread). The worker is done before the program's
    // objects go.
    QThreadPool::globalInstance()->start([] { QFontDatabase::families(); });
    // The user's other programs find this one's windows by title.
    win::ShareTopLevelWindows();
    int code = 0;
    if (!app->InitInstance())
    {
        if (app->m_pMainWnd && ::IsWindow(app->m_pMainWnd->GetSafeHwnd()))
            app->m_pMainWnd->DestroyWindow();
        app->m_bInitFailed = true;
        code = app->ExitInstance();
    }
    else
        code = app->Run();
    QThreadPool::globalInstance()->waitForDone();
    return code;
}

BOOL AfxSocketInit(WSADATA* lpwsaData)
{
    if (g_socketInitFails)
        return FALSE;
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), lpwsaData ? lpwsaData : &data) != 0)
        return FALSE;
    // The system must give the program a socket at all.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return FALSE;
    ::close(fd);
    return TRUE;
}

void AfxSetSocketInitFailure(BOOL bFail)
{
    g_socketInitFails = bFail != FALSE;
}
