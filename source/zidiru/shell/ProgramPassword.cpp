/*
 * Asks for the program password or stores a new one, using one dialog for both. The mode given to
 * the constructor decides what OK does: compare the entry with the stored password, or save it.
 * The check before the dialog and the work in OnOK each open their own CQProfile, and both take
 * the file from GetProgramPasswordProfile so that they read and write the same one.
 */
#include "shell/ProgramPassword.h"

#include "afx/WinApp.h"
#include "lang/LangManager.h"
#include "shell/OemProfile.h"
#include "shell/Resource.h"
#include "tools/QProfile.h"
#include "win/File.h"

namespace
{
// Testing, checking and saving must all use this level, or a saved password would not be found
// again.
constexpr int kPasswordLevel = 1;
constexpr UINT IDC_PASSWORD_EDIT = 135;
constexpr UINT IDC_PASSWORD_PROMPT = 136;

// Template 110 (200 x 50 dialog units of "MS Sans Serif" 8, in pixels).
const AFX_DLGTEMPLATE kPasswordTemplate = {
    IDD_PROGRAM_PASSWORD,
    "",
    300,
    81,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    0,
    nullptr,
    0,
    {{"STATIC", "", IDC_PASSWORD_PROMPT, 10, 11, 190, 14, SS_LEFT},
     {"EDIT", "", IDC_PASSWORD_EDIT, 10, 32, 190, 23,
      ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
     {"BUTTON", "OK", IDOK, 214, 11, 75, 23, BS_DEFPUSHBUTTON | WS_TABSTOP},
     {"BUTTON", "Cancel", IDCANCEL, 214, 39, 75, 23, BS_PUSHBUTTON | WS_TABSTOP}}};
const AFX_DLGTEMPLATE_REGISTRAR kPasswordRegistrar(kPasswordTemplate);
} // namespace

// The application's profile name wins over the built-in one: with C:\Windows and no application
// object the result is C:\Windows\norvale.INI.
CString GetProgramPasswordProfile()
{
    char folder[MAX_PATH] = {};
    GetWindowsDirectory(folder, sizeof folder);
    const CWinApp* app = AfxGetApp();
    return CString(folder) + "\\" +
           (app && app->m_pszProfileName ? app->m_pszProfileName : "norvale.INI");
}

// With no password stored the answer is TRUE and no dialog appears. Cancel and too many wrong
// entries both give FALSE.
BOOL CheckProgramPassword(CWnd* pOwner)
{
    CQProfile profile;
    profile.SetProfileName(GetProgramPasswordProfile());
    if (!profile.HasPasswd(kPasswordLevel))
        return TRUE;
    CProgramPasswordDlg dlg(FALSE, pOwner);
    return dlg.DoModal() == IDOK;
}

BOOL ShowChangePasswordDialog(CWnd* pOwner)
{
    CProgramPasswordDlg dlg(TRUE, pOwner);
    return dlg.DoModal() == IDOK;
}

CProgramPasswordDlg::CProgramPasswordDlg(BOOL bChangeMode, CWnd* pParent)
    : CDialog(IDD_PROGRAM_PASSWORD, pParent), m_bChangeMode(bChangeMode)
{
}

BOOL CProgramPasswordDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (g_pOemProfile)
        SetWindowText(g_pOemProfile->GetModelName());
    SetDlgItemText(IDC_PASSWORD_PROMPT, CLangManager::LoadString("_IDS_MSG_PD_ENTRY_MSG"));
    // The field stops typing at the same length that DoDataExchange validates.
    if (CWnd* edit = GetDlgItem(IDC_PASSWORD_EDIT))
        edit->SendMessage(EM_LIMITTEXT, MAX_PASSWORD);
    m_nFailedAttempts = 0;
    m_bConfirming = 0;
    return TRUE;
}

void CProgramPasswordDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PASSWORD_EDIT, m_strPassword);
    DDV_MaxChars(pDX, m_strPassword, MAX_PASSWORD);
}

void CProgramPasswordDlg::OnOK()
{
    // On a failed validation the dialog stays open and no attempt is counted.
    if (!UpdateData(TRUE))
        return;
    CQProfile profile;
    profile.SetProfileName(GetProgramPasswordProfile());
    if (m_bChangeMode)
    {
        profile.SavePasswd(kPasswordLevel, m_strPassword);
        CDialog::OnOK();
        return;
    }
    if (profile.CheckPasswd(kPasswordLevel, m_strPassword))
    {
        CDialog::OnOK();
        return;
    }
    // A wrong password: the field is cleared for another try, up to the limit.
    if (++m_nFailedAttempts >= MAX_ATTEMPTS)
    {
        // Ends with the same result as Cancel, so CheckProgramPassword returns FALSE.
        EndDialog(IDCANCEL);
        return;
    }
    SetDlgItemText(IDC_PASSWORD_EDIT, "");
}
