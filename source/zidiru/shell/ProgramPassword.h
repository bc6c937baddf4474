// The program password: kept by the password store of the application's profile file
// ("<Windows folder>\<program>.INI", level 1) as a salted hash. The gate asks for it when one is
// set; a station without a password starts and opens the change dialog at once.
#pragma once

#include "afx/AfxWin.h"

// The profile file that keeps the program password.
CString GetProgramPasswordProfile();

// TRUE when the station has no program password, or the operator typed it. The owner is the
// window the prompt runs over (a modal sheet), so that it is framed and above it; none at
// start-up.
BOOL CheckProgramPassword(CWnd* pOwner = nullptr);
// The change dialog (dialog 110); TRUE when it ended with OK (the new password is stored, an
// empty one removing the password).
BOOL ShowChangePasswordDialog(CWnd* pOwner = nullptr);

class CProgramPasswordDlg : public CDialog
{
public:
    // The password edit takes at most this many characters.
    static constexpr int MAX_PASSWORD = 248;
    // Wrong passwords the gate takes before it refuses.
    static constexpr int MAX_ATTEMPTS = 3;

    explicit CProgramPasswordDlg(BOOL bChangeMode, CWnd* pParent = nullptr);

    int m_nFailedAttempts = 0;
    int m_bConfirming = 0;
    CString m_strFirstEntry;
    BOOL m_bChangeMode;
    CString m_strPassword;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
};
