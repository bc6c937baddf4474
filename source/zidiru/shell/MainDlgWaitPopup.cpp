/*
 * Opens and closes the console's one wait popup, using its window handle as the open flag.
 */
#include "shell/MainDlg.h"

BOOL CMainDlg::ShowWaitPopup(CWnd* pParent, LPCTSTR lpszCaption, UINT nAnimationId,
                             LPCTSTR lpszAnimationFile)
{
    // A popup already up keeps its caption and animation; the second caller gets FALSE.
    if (m_waitPopup.GetSafeHwnd())
        return FALSE;
    if (!m_waitPopup.Create(pParent))
        return FALSE;
    m_waitPopup.SetWindowText(lpszCaption ? lpszCaption : "");
    if (lpszAnimationFile && *lpszAnimationFile)
        m_waitPopup.SetAnimationFile(lpszAnimationFile);
    else
        m_waitPopup.SetAnimationResource(nAnimationId);
    return TRUE;
}

void CMainDlg::HideWaitPopup()
{
    if (m_waitPopup.GetSafeHwnd())
        m_waitPopup.DestroyWindow();
}
