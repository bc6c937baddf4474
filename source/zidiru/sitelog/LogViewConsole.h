// What the log window asks of the console, which implements it: the wait popup, the date
// format, the operator's level name and the model name the printout carries.
#pragma once

#include "afx/AfxWin.h"

#include <string>

class CLogViewConsole
{
public:
    virtual ~CLogViewConsole() = default;
    // UI thread. FALSE when a popup is already shown.
    virtual BOOL ShowWaitPopup(CWnd* pParent, LPCSTR pszCaption, LPCSTR pszAnimation) = 0;
    virtual void HideWaitPopup() = 0;
    // 0 year first, 1 month first, 2 day first.
    virtual int GetDateFormat() = 0;
    virtual std::string GetWorkingFolder() = 0;
    virtual std::string GetUserLevelName() = 0;
    virtual std::string GetModelName() = 0;
};

// The console's answers for the log windows; the console sets it while it exists (null
// otherwise: the window then shows no wait popup and takes the year-first date format).
// User-interface thread.
extern CLogViewConsole* g_pLogViewConsole;
