// CWinApp: the application object of a program (one global instance of a class derived from it)
// and the program's main() through AfxWinMain. The application runs on the UI thread over Qt's
// event loop, which also pumps our window queue; its main window's end ends the loop.
//
//     class CMyApp : public CWinApp { BOOL InitInstance() override; ... };
//     CMyApp theApp;
//     AFX_MAIN() // int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
#pragma once

#include "afx/WinThread.h"
#include "win/Socket.h"

#include <string>
#include <vector>

// The exit code of a program whose InitInstance failed.
constexpr int AFX_INIT_FAILED_EXIT_CODE = 1;
// The framework's Help command.
#define ID_HELP 0xE146

class CWinApp : public CWinThread
{
    DECLARE_DYNAMIC(CWinApp)
public:
    // The application's title; null: the executable's name.
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Creates the main window; FALSE ends the program (after ExitInstance).
    BOOL InitInstance() override;
    // Runs Qt's event loop (and with it the window queue) until WM_QUIT; returns ExitInstance().
    int Run() override;
    // The program's exit code: WM_QUIT's code after Run, AFX_INIT_FAILED_EXIT_CODE after a
    // failed InitInstance.
    int ExitInstance() override;
    // A message before it is dispatched (queued messages and input): a thread message goes to
    // the application's map; F1 becomes the Help command (ID_HELP) of the main window; a
    // window's message goes to PreTranslateMessage of the window and its parents up to the main
    // window, then of the main window for windows outside it.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Three-dimensional controls are the only kind there is.
    void Enable3dControls() {}
    // The framework's Help command (ID_HELP, reached by F1 in a window of the application and
    // routed here from the main window when an application's map takes it): the help file
    // (m_pszHelpFilePath) is opened when it exists, otherwise nothing is shown.
    virtual void OnHelp();

    HICON LoadIcon(UINT nIDResource) const;
    HCURSOR LoadCursor(UINT nIDResource) const;
    HCURSOR LoadStandardCursor(LPCTSTR lpszCursorName) const;

    // Replaces the help file path (the framework's default is the program's path with ".HLP").
    void SetHelpFilePath(LPCTSTR lpszPath);

    LPCTSTR m_pszAppName = nullptr;
    LPCTSTR m_pszExeName = nullptr;      // the executable's name without folder
    LPCTSTR m_pszHelpFilePath = nullptr; // "<program folder>/<exe>.HLP"
    LPCTSTR m_pszProfileName = nullptr;  // "<exe>.INI"
    LPTSTR m_lpCmdLine = nullptr;        // the command line after the program's name
    HINSTANCE m_hInstance = nullptr;
    int m_nCmdShow = 1; // SW_SHOWNORMAL
    // The arguments as main() got them (the design's __argc and __argv).
    int m_argc = 0;
    char** m_argv = nullptr;

    // Called by AfxWinMain before InitInstance: takes the arguments and sets the names above.
    void SetCommandLine(int argc, char** argv);

protected:
    DECLARE_MESSAGE_MAP()

private:
    std::string m_strAppName, m_strExeName, m_strHelpFilePath, m_strProfileName;
    std::vector<char> m_cmdLine;
    bool m_bInitFailed = false;
    friend int AfxWinMain(int argc, char** argv);
};

// The application object, null before it is built.
CWinApp* AfxGetApp();
// The pre-translation of the UI thread's pump: the application's PreTranslateMessage, or without
// an application the walk from the message's window up through its parents.
BOOL AfxPreTranslateMessage(MSG* pMsg);
LPCTSTR AfxGetAppName();
HINSTANCE AfxGetInstanceHandle();

// The program's life: the command line, Qt's application, the shared top-level window list,
// InitInstance, Run or ExitInstance. Returns the exit code.
int AfxWinMain(int argc, char** argv);
#define AFX_MAIN()                                                                                 \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        return AfxWinMain(argc, argv);                                                             \
    }

// Socket support: TRUE when the system gives the program a network socket.
BOOL AfxSocketInit(WSADATA* lpwsaData = nullptr);
// Test hook: makes AfxSocketInit fail (TRUE) or behave normally (FALSE).
void AfxSetSocketInitFailure(BOOL bFail);
