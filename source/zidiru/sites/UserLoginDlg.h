// "Log In...": the operator's user name and password for the user-management server of the
// current site slot. In its save-only mode it only collects the two texts (for the automatic
// login file) and checks nothing. UI thread.
#pragma once

#include "afx/AfxWin.h"
#include "afx/Dialog.h"

#include <string>

class CUserLoginDlg : public CDialog
{
public:
    enum
    {
        IDD = 346,
        IDC_PASSWORD = 3240,
        IDC_USER_NAME = 3241,
    };

    explicit CUserLoginDlg(CWnd* pParent = nullptr);
    ~CUserLoginDlg() override;

    BOOL IsLoggedIn() const { return m_bLoggedIn; }

    // The site edit dialog's question for the automatic login: runs the dialog in save-only
    // mode; false when the operator cancels.
    static bool AskForAutoLogin(std::string& user, std::string& password);

    BOOL OnInitDialog() override;
    void OnOK() override;

    BYTE m_bSaveOnly = FALSE;
    CString m_strUserName;
    // Kept only in save-only mode, for the caller; a login forgets it once it is sent.
    CString m_strPassword;

private:
    BYTE m_bLoggedIn = FALSE;
};
