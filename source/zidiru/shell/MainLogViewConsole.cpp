/*
 * Passes the log window's requests on to the console, held by reference, so the console must
 * outlive this object.
 */
#include "shell/MainLogViewConsole.h"

#include "shell/MainDlg.h"

namespace
{
// The popup plays the animation file it is given: no resource of its own.
constexpr UINT kNoAnimationResource = 0;
} // namespace

BOOL CMainLogViewConsole::ShowWaitPopup(CWnd* pParent, LPCSTR pszCaption, LPCSTR pszAnimation)
{
    // A null or empty pszAnimation makes the console fall back to resource 0.
    return m_console.ShowWaitPopup(pParent, pszCaption, kNoAnimationResource, pszAnimation);
}

void CMainLogViewConsole::HideWaitPopup()
{
    m_console.HideWaitPopup();
}

int CMainLogViewConsole::GetDateFormat()
{
    return m_console.GetShownDateOrder();
}

std::string CMainLogViewConsole::GetWorkingFolder()
{
    return m_console.GetWorkingFolder();
}

std::string CMainLogViewConsole::GetUserLevelName()
{
    // Copies the characters, so the caller's string stands apart from the console's.
    return std::string(LPCSTR(m_console.GetUserLevelName()));
}

std::string CMainLogViewConsole::GetModelName()
{
    return std::string(LPCSTR(m_console.GetModelName()));
}
