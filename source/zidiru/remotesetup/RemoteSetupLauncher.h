// CRemoteSetupLauncher: runs one remote setup of the current site from the console's Setup
// command: the setup password (unless the site is user-managed), the "Enter" and "Exit" audit
// records and the modal sheet, which the console can end from outside. User-interface thread.
#pragma once

#include "win/WinTypes.h"

#include <memory>

#include <string>

class CDibEx;
class CRemoteSetupSheet;
class CServiceManager;
class CSetupPasswordDlg;

class CRemoteSetupLauncher
{
public:
    // The sheet's start page by the station's mode; the sheet then shows its first tab.
    static constexpr int START_PAGE_PHONE = 6;
    static constexpr int START_PAGE_LAN = 5;

    CRemoteSetupLauncher();
    virtual ~CRemoteSetupLauncher();

    void Run(CDibEx* pButtonSkin);
    // Ends a running sheet (IDOK) without applying its pages, or a password dialog still asking
    // (IDCANCEL: no sheet follows), and deletes the run's local password files at once, even
    // while the caller goes on to show a box before the modal loops return.
    void CloseSheet();
    BOOL IsSheetOpen() const { return m_pSheet != nullptr; }

private:
    // The setup password of a site that is not user-managed; FALSE also when the run was ended
    // from outside meanwhile.
    BOOL AskPassword();
    // The session "Enter" was written with, when it is still in the pool: "Exit" goes to the same
    // site or nowhere.
    static CServiceManager* SessionStillOpen(CServiceManager* pSession, int nConnectionId);
    std::unique_ptr<CRemoteSetupSheet> m_pSheet;
    CSetupPasswordDlg* m_pPasswordDlg = nullptr; // while it runs modally; on Run's stack
    bool m_bClosed = false;                      // ended from outside during this run
    std::string m_strRemoteFolder;               // where this run's password files lie
};

// TRUE only while a sheet runs modally.
extern BOOL g_bRemoteSetupRunning;
