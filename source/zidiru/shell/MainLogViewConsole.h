// The console's side of the log window (CLogViewConsole): its wait popup, date format, working
// folder, user level name and model name. A member of the console, which hands it out through
// g_pLogViewConsole. User-interface thread.
#pragma once

#include "sitelog/LogViewConsole.h"

class CMainDlg;

class CMainLogViewConsole : public CLogViewConsole
{
public:
    explicit CMainLogViewConsole(CMainDlg& console) : m_console(console) {}

    BOOL ShowWaitPopup(CWnd* pParent, LPCSTR pszCaption, LPCSTR pszAnimation) override;
    void HideWaitPopup() override;
    int GetDateFormat() override;
    std::string GetWorkingFolder() override;
    std::string GetUserLevelName() override;
    std::string GetModelName() override;

private:
    CMainDlg& m_console;
};
