/*
 * Asks for a user name and password and, in its normal mode, logs in with them through the client
 * of the current site slot. OnOK copies the edit controls into the members and either closes at
 * once in save-only mode or tries the login. A refused login leaves the dialog open for another
 * attempt, so it ends with a success or a cancel. Callers learn the outcome from IsLoggedIn, or
 * from AskForAutoLogin's return value.
 */
#include "sites/UserLoginDlg.h"

#include "session/SecretText.h"
#include "session/SessionPool.h"
#include "session/UserManagementClient.h"
#include "sites/AutoLoginFile.h"

namespace
{
constexpr UINT IDC_PROMPT = 3242;
constexpr UINT IDC_USER_LABEL = 3243;
constexpr UINT IDC_PASSWORD_LABEL = 3244;

const AFX_DLGTEMPLATE kLoginTemplate = {
    CUserLoginDlg::IDD,
    "Log In...",
    300,
    150,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    0,
    nullptr,
    0,
    {{"STATIC", "Please enter your user name and password:", IDC_PROMPT, 12, 12, 276, 20, SS_LEFT},
     {"STATIC", "Username:", IDC_USER_LABEL, 12, 44, 80, 20, SS_LEFT},
     {"EDIT", "", CUserLoginDlg::IDC_USER_NAME, 96, 42, 192, 22,
      WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
     {"STATIC", "Password:", IDC_PASSWORD_LABEL, 12, 76, 80, 20, SS_LEFT},
     {"EDIT", "", CUserLoginDlg::IDC_PASSWORD, 96, 74, 192, 22,
      WS_BORDER | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL},
     {"BUTTON", "OK", IDOK, 104, 114, 88, 24, BS_DEFPUSHBUTTON | WS_TABSTOP},
     {"BUTTON", "Cancel", IDCANCEL, 200, 114, 88, 24, BS_PUSHBUTTON | WS_TABSTOP}}};
const AFX_DLGTEMPLATE_REGISTRAR kLoginRegistrar(kLoginTemplate);

} // namespace

CUserLoginDlg::CUserLoginDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

CUserLoginDlg::~CUserLoginDlg()
{
    ForgetSecret(m_strPassword);
}

bool CUserLoginDlg::AskForAutoLogin(std::string& user, std::string& password)
{
    CUserLoginDlg dlg;
    // Must be set before DoModal, because OnInitDialog picks the title by it and OnOK decides by
    // it whether to contact the server.
    dlg.m_bSaveOnly = TRUE;
    if (dlg.DoModal() != IDOK)
        return false;
    user = std::string(dlg.m_strUserName);
    // Copied out here because the destructor forgets the dialog's own text on return; from then on
    // the caller holds the password.
    password = std::string(dlg.m_strPassword);
    return true;
}

BOOL CUserLoginDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_bSaveOnly)
        SetWindowText("Username and password");
    // What the automatic login file keeps of each text, and no more than a request line holds.
    if (CWnd* user = GetDlgItem(IDC_USER_NAME))
    {
        user->SendMessage(EM_LIMITTEXT, autologin::MAX_USER);
        user->SetWindowText(m_strUserName);
        user->SetFocus();
    }
    if (CWnd* password = GetDlgItem(IDC_PASSWORD))
        password->SendMessage(EM_LIMITTEXT, autologin::MAX_PASSWORD);
    // FALSE keeps the focus set above; TRUE would let the dialog manager choose the control
    // itself.
    return FALSE;
}

void CUserLoginDlg::OnOK()
{
    GetDlgItemText(IDC_USER_NAME, m_strUserName);
    GetDlgItemText(IDC_PASSWORD, m_strPassword);
    if (m_bSaveOnly)
    {
        EndDialog(IDOK);
        return;
    }
    const int slot = g_nCurrentSite;
    // An index outside the table and an empty slot both end as null, which OnOK reports below as a
    // failed connection.
    CUserManagementClient* pClient =
        slot >= 0 && slot < MAX_SITE_SLOTS ? g_apUserMgmtClient[slot] : nullptr;
    const std::string user(m_strUserName), password(m_strPassword);
    // The login works from the local copy, so the member can go before the result is known;
    // another attempt reads the edit control again.
    ForgetSecret(m_strPassword);
    if (pClient && pClient->Login(user, password))
    {
        m_bLoggedIn = TRUE;
        EndDialog(IDOK);
        return;
    }
    m_bLoggedIn = FALSE;
    const std::string reason =
        pClient ? pClient->ErrorReason() : std::string("Could not connect to server.");
    const std::string text = "This user name and password is incorrect\n" + reason;
    MessageBox(text.c_str(), "Login Failed", MB_OK);
    // The user name stays for the next attempt; just the password has to be typed again.
    SetDlgItemText(IDC_PASSWORD, "");
    if (CWnd* edit = GetDlgItem(IDC_PASSWORD))
        edit->SetFocus();
}
