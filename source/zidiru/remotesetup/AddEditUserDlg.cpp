/*
 * Runs the dialog that adds a user to the current site's server or edits one, with the functions
 * and cameras the user is permitted. The server's client is picked at construction, and
 * OnInitDialog loads the edited user, fills the two check lists and shows the stored permissions
 * in them. From then on the check lists hold the state: Restore and the Check All boxes only
 * change checks, and OnSave reads them back. Saving goes in two steps, first the name and password
 * if they are wanted, then the permissions under the user's id, so a refusal in the first step
 * sends no permissions.
 */
#include "remotesetup/AddEditUserDlg.h"

#include "devicesetup/RemoteSetupConsole.h"
#include "lang/LangManager.h"
#include "remotesetup/UserListOwner.h"
#include "session/SecretText.h"
#include "session/SessionPool.h"
#include "session/UserManagementClient.h"
#include "win/Path.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{
// What the server accepts of a user name and a password, in characters.
constexpr int kMinUserName = 3, kMaxUserName = 50;
// The upper limits also cap typing in the edit fields; the lower ones are tested only in OnSave. A
// password of 5 characters is refused, one of 6 or 50 passes.
constexpr int kMinPassword = 6, kMaxPassword = 50;
// The function a user without cameras may not have: searching.
constexpr int kSearchFunction = 0;
// The list box style of the two check lists (the boxes are turned on by the dialog).
constexpr DWORD kCheckListStyle =
    WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT;

// Most captions here are placeholders that SetTexts replaces with the current language's. Save is
// the default button, so Enter saves.
const AFX_DLGTEMPLATE kUserTemplate = {
    CAddEditUserDlg::IDD,
    "Add/Edit User",
    520,
    430,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    0,
    nullptr,
    0,
    {{"BUTTON", "User Identification", CAddEditUserDlg::IDC_IDENTIFICATION_BOX, 8, 6, 504, 120,
      BS_GROUPBOX},
     {"STATIC", "Username:", CAddEditUserDlg::IDC_USER_LABEL, 20, 32, 170, 20, SS_LEFT},
     {"EDIT", "", CAddEditUserDlg::IDC_USER_NAME, 196, 30, 170, 22,
      WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
     {"STATIC", "Password:", CAddEditUserDlg::IDC_PASSWORD_LABEL, 20, 62, 170, 20, SS_LEFT},
     {"EDIT", "", CAddEditUserDlg::IDC_PASSWORD, 196, 60, 170, 22,
      WS_BORDER | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL},
     {"STATIC", "Confirm Password:", CAddEditUserDlg::IDC_CONFIRM_LABEL, 20, 92, 170, 20, SS_LEFT},
     {"EDIT", "", CAddEditUserDlg::IDC_CONFIRM, 196, 90, 170, 22,
      WS_BORDER | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL},
     {"BUTTON", "Change Password?", CAddEditUserDlg::IDC_CHANGE_PASSWORD, 376, 30, 130, 22,
      BS_AUTOCHECKBOX | WS_TABSTOP},
     {"BUTTON", "Permitted Functions", CAddEditUserDlg::IDC_FUNCTIONS_BOX, 8, 134, 250, 252,
      BS_GROUPBOX},
     {"LISTBOX", "", CAddEditUserDlg::IDC_FUNCTIONS, 18, 156, 230, 196, kCheckListStyle},
     {"BUTTON", "Check All", CAddEditUserDlg::IDC_ALL_FUNCTIONS, 18, 358, 200, 22,
      BS_AUTOCHECKBOX | WS_TABSTOP},
     {"BUTTON", "Camera Units", CAddEditUserDlg::IDC_CAMERAS_BOX, 262, 134, 250, 252, BS_GROUPBOX},
     {"LISTBOX", "", CAddEditUserDlg::IDC_CAMERAS, 272, 156, 230, 196, kCheckListStyle},
     {"BUTTON", "Check All", CAddEditUserDlg::IDC_ALL_CAMERAS, 272, 358, 200, 22,
      BS_AUTOCHECKBOX | WS_TABSTOP},
     {"BUTTON", "Restore", CAddEditUserDlg::IDC_RESTORE, 8, 398, 96, 24,
      BS_PUSHBUTTON | WS_TABSTOP},
     {"BUTTON", "Save", CAddEditUserDlg::IDC_SAVE, 314, 398, 96, 24, BS_DEFPUSHBUTTON | WS_TABSTOP},
     {"BUTTON", "Cancel", CAddEditUserDlg::IDC_CANCEL, 416, 398, 96, 24,
      BS_PUSHBUTTON | WS_TABSTOP}}};
// A namespace-scope object, constructed after kUserTemplate because it stands below it in the same
// source file.
const AFX_DLGTEMPLATE_REGISTRAR kUserRegistrar(kUserTemplate);

CString Text(const char* key)
{
    return CLangManager::LoadString(key);
}

} // namespace

// The check lists have no handler here, so a Check All box does not follow checks changed one by
// one.
BEGIN_MESSAGE_MAP(CAddEditUserDlg, CDialog)
ON_BN_CLICKED(CAddEditUserDlg::IDC_SAVE, OnSave)
ON_BN_CLICKED(CAddEditUserDlg::IDC_CANCEL, OnCancelButton)
ON_BN_CLICKED(CAddEditUserDlg::IDC_RESTORE, OnRestore)
ON_BN_CLICKED(CAddEditUserDlg::IDC_ALL_FUNCTIONS, OnCheckAllFunctions)
ON_BN_CLICKED(CAddEditUserDlg::IDC_ALL_CAMERAS, OnCheckAllCameras)
ON_BN_CLICKED(CAddEditUserDlg::IDC_CHANGE_PASSWORD, OnChangePassword)
END_MESSAGE_MAP()

CAddEditUserDlg::CAddEditUserDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    // The client is chosen once: if the current site changes while the dialog is open, the save
    // still goes to the site it was opened on. A slot out of range picks no client, which the
    // methods below test for.
    const int slot = g_nCurrentSite;
    if (slot >= 0 && slot < MAX_SITE_SLOTS)
        m_pClient = g_apUserMgmtClient[slot];
}

// The steps depend on their order: the user is loaded first because a failure ends the dialog, and
// the lists need their rows before ApplyAttributes can check them.
BOOL CAddEditUserDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!IsAdding())
    {
        // The user is the one at the index now: its id is read before and after its
        // attributes, so both belong to the same user.
        bool loaded = false;
        if (m_pClient)
        {
            m_nUserId = m_pClient->GetUserID(m_nUserIndex);
            // The && chain keeps the requests in order and stops at the first failure. If the
            // index names id 7 before the attributes are read and id 9 after, the load fails
            // rather than showing one user's permissions under another's id.
            loaded = m_nUserId >= 0 && m_loaded.Parse(m_pClient->GetUserAttributes(m_nUserIndex)) &&
                     m_pClient->GetUserID(m_nUserIndex) == m_nUserId;
        }
        if (!loaded)
        {
            // The dialog ends before any list is attached or filled, and the caller gets IDCANCEL
            // as if the user had cancelled.
            AfxMessageBox("Error Loading User!");
            EndDialog(IDCANCEL);
            return TRUE;
        }
    }
    SetTexts();

    m_functions.SubclassDlgItem(IDC_FUNCTIONS, this);
    m_cameras.SubclassDlgItem(IDC_CAMERAS, this);
    m_functions.SetCheckStyle(BS_AUTOCHECKBOX);
    m_cameras.SetCheckStyle(BS_AUTOCHECKBOX);
    // Row i must stay function i, since checks are read and written by row number. The list style
    // has no LBS_SORT, so AddString appends. Without a list owner the names are empty, but the
    // rows still exist.
    for (int i = 0; i < CUserAttributes::FUNCTIONS; ++i)
        m_functions.AddString(m_pUserList ? m_pUserList->GetFunctionName(i) : CString());
    // The server's camera count, as far as the attribute text has room for.
    m_nCameraCount =
        m_pClient ? std::clamp(m_pClient->GetUserCameraCount(-1), 0, int(CUserAttributes::CAMERAS))
                  : 0;
    // Rows count from 0 and the shown positions from 1: camera 0 is "Position 1".
    for (int j = 0; j < m_nCameraCount; ++j)
    {
        char name[32];
        snprintf(name, sizeof name, "Position %d", j + 1);
        m_cameras.AddString(name);
    }

    // EM_LIMITTEXT limits what is typed, not text set by the program, so OnSave checks the lengths
    // again.
    for (UINT id : {UINT(IDC_USER_NAME), UINT(IDC_PASSWORD), UINT(IDC_CONFIRM)})
        if (CWnd* edit = GetDlgItem(id))
            edit->SendMessage(EM_LIMITTEXT, id == IDC_USER_NAME ? kMaxUserName : kMaxPassword);
    SetDlgItemText(IDC_PASSWORD, "");
    SetDlgItemText(IDC_CONFIRM, "");
    if (IsAdding())
    {
        // A new user needs a name and password in any case, so the box that makes them optional is
        // greyed.
        SetDlgItemText(IDC_USER_NAME, "");
        if (CWnd* box = GetDlgItem(IDC_CHANGE_PASSWORD))
            box->EnableWindow(FALSE);
    }
    else
    {
        // The name and password fields stay greyed until Change Password is checked; until then a
        // save sends permissions only.
        ApplyAttributes();
        m_strUserName = m_pUserList ? m_pUserList->GetUserListEntry(m_nUserIndex) : CString();
        SetDlgItemText(IDC_USER_NAME, m_strUserName);
        for (UINT id : {UINT(IDC_USER_NAME), UINT(IDC_PASSWORD), UINT(IDC_CONFIRM),
                        UINT(IDC_USER_LABEL), UINT(IDC_PASSWORD_LABEL), UINT(IDC_CONFIRM_LABEL)})
            if (CWnd* control = GetDlgItem(id))
                control->EnableWindow(FALSE);
    }
    return TRUE;
}

// The name and password labels depend on the mode: an edited user's use the keys for a new name
// and new password. Both Check All boxes share one text.
void CAddEditUserDlg::SetTexts()
{
    SetWindowText(Text("_IDD_ADD_EDIT_USER_DIALOG_CAPTION"));
    SetDlgItemText(IDC_IDENTIFICATION_BOX, Text("_IDC_ADD_EDIT_USER_DIALOG_USER_IDENTIFICATION"));
    SetDlgItemText(IDC_CHANGE_PASSWORD, Text("_IDD_ADD_EDIT_USER_DIALOG_NEW_PASSWORD_CHECKBOX"));
    SetDlgItemText(IDC_ALL_FUNCTIONS, Text("_IDC_ADD_EDIT_USER_DIALOG_PERMITTED_FUNCTIONS_CHECK"));
    SetDlgItemText(IDC_ALL_CAMERAS, Text("_IDC_ADD_EDIT_USER_DIALOG_PERMITTED_FUNCTIONS_CHECK"));
    SetDlgItemText(IDC_SAVE, Text("_IDC_ADD_EDIT_USER_DIALOG_BTN_SAVE"));
    SetDlgItemText(IDC_CANCEL, Text("_IDC_ADD_EDIT_USER_DIALOG_BTN_CANCEL"));
    SetDlgItemText(IDC_RESTORE, Text("_IDC_ADD_EDIT_USER_DIALOG_BTN_RESTORE"));
    const bool adding = IsAdding();
    SetDlgItemText(IDC_USER_LABEL, Text(adding ? "_IDD_ADD_EDIT_USER_DIALOG_USERNAME"
                                               : "_IDD_ADD_EDIT_USER_DIALOG_NEW_USERNAME"));
    SetDlgItemText(IDC_PASSWORD_LABEL, Text(adding ? "_IDD_ADD_EDIT_USER_DIALOG_PASSWORD"
                                                   : "_IDD_ADD_EDIT_USER_DIALOG_NEW_PASSWORD"));
    SetDlgItemText(IDC_CONFIRM_LABEL,
                   Text(adding ? "_IDD_ADD_EDIT_USER_DIALOG_PASSWORD_CONFIRM"
                               : "_IDD_ADD_EDIT_USER_DIALOG_NEW_PASSWORD_CONFIRM"));
}

// Only sets checks and never clears one, so the lists must be unchecked beforehand: they are fresh
// in OnInitDialog, and OnRestore clears them first. The row count is a second bound, because the
// camera list may have fewer rows than the attributes have cameras.
void CAddEditUserDlg::ApplyAttributes()
{
    for (int i = 0; i < CUserAttributes::FUNCTIONS && i < m_functions.GetCount(); ++i)
        if (m_loaded.IsFunctionAllowed(i))
            m_functions.SetCheck(i, BST_CHECKED);
    for (int j = 0; j < CUserAttributes::CAMERAS && j < m_cameras.GetCount(); ++j)
        if (m_loaded.IsCameraAllowed(j))
            m_cameras.SetCheck(j, BST_CHECKED);
}

// Keeps a count from the server within the rows that exist: with 16 rows, 20 gives 16 and -1 gives
// 0.
int CAddEditUserDlg::ListCount(int nServerCount, const CCheckListBox& list) const
{
    return std::clamp(nServerCount, 0, list.GetCount());
}

// Passes the result through, so a caller can report a failure and test it in one expression.
// Without a client the reason is a fixed text.
BOOL CAddEditUserDlg::Accepted(BOOL bResult)
{
    if (!bResult)
    {
        const std::string reason =
            m_pClient ? m_pClient->ErrorReason() : std::string("Could not connect to server.");
        MessageBox(reason.c_str(), nullptr, MB_OK);
    }
    return bResult;
}

void CAddEditUserDlg::OnSave()
{
    CString name, password, confirm;
    GetDlgItemText(IDC_USER_NAME, name);
    GetDlgItemText(IDC_PASSWORD, password);
    GetDlgItemText(IDC_CONFIRM, confirm);
    const bool credentials = IsAdding() || IsDlgButtonChecked(IDC_CHANGE_PASSWORD) == BST_CHECKED;
    if (credentials)
    {
        const char* refusal = nullptr;
        // The first failing test decides the message. Name "Al" with the password "abc" typed
        // twice reports the name's length; the password's length is reported only once the name is
        // long enough.
        if (password != confirm)
            refusal = "_IDD_ADD_EDIT_USER_DIALOG_PASWORDS_DO_NOT_MATCH";
        else if (name.GetLength() < kMinUserName || name.GetLength() > kMaxUserName)
            refusal = "_IDD_ADD_EDIT_USER_DIALOG_USERNAME_LENGTH";
        else if (password.GetLength() < kMinPassword || password.GetLength() > kMaxPassword)
            refusal = "_IDD_ADD_EDIT_USER_DIALOG_PASSWORD_LENGTH";
        BOOL bAccepted = FALSE;
        if (refusal)
            MessageBox(Text(refusal), nullptr, MB_OK);
        else if (!m_pClient)
            bAccepted = Accepted(FALSE);
        else if (IsAdding())
        {
            // The new id goes into m_nUserId because the permissions below are saved under it.
            int nNewId = -1;
            bAccepted =
                Accepted(m_pClient->CreateUser(nNewId, std::string(name), std::string(password)));
            m_nUserId = nNewId;
        }
        else
            bAccepted =
                Accepted(m_pClient->SaveUser(m_nUserId, std::string(name), std::string(password)));
        ForgetSecret(password);
        ForgetSecret(confirm);
        // A refused user stays in the dialog: nothing reaches the page's lists.
        if (!bAccepted)
            return;
    }

    // With no cameras at all this stays false, so searching is withdrawn then too.
    bool anyCamera = false;
    for (int j = 0; j < m_nCameraCount; ++j)
        anyCamera = anyCamera || m_cameras.GetCheck(j) == BST_CHECKED;
    if (!anyCamera && m_functions.GetCheck(kSearchFunction) == BST_CHECKED)
    {
        // Clearing the check itself is what withdraws the permission, as the attributes are built
        // from the checks further down.
        m_functions.SetCheck(kSearchFunction, BST_UNCHECKED);
        MessageBox(Text("_IDD_ADD_EDIT_USER_DIALOG_ERR_SEARCHPERMISSON"), "Permissions Error",
                   MB_OK);
    }

    // bPopup can be true only when pConsole is not null, so testing it alone is enough before the
    // popup is hidden.
    CRemoteSetupConsole* pConsole = g_pRemoteSetupConsole;
    const BOOL bPopup =
        pConsole && pConsole->ShowWaitPopup(this, Text("_IDS_MSG_C_SYS_SAVING"), 0,
                                            win::NativePath("\\Data\\findcomp.avi").c_str());
    // Built from the checks alone; nothing is carried over from m_loaded.
    CUserAttributes attributes;
    for (int i = 0; i < CUserAttributes::FUNCTIONS; ++i)
        attributes.AllowFunction(i, m_functions.GetCheck(i) == BST_CHECKED);
    for (int j = 0; j < m_nCameraCount; ++j)
        attributes.AllowCamera(j, m_cameras.GetCheck(j) == BST_CHECKED);
    BOOL bSaved = FALSE;
    if (m_pClient)
    {
        bSaved = m_pClient->SetUserAttributes(attributes.Format(), m_nUserId);
        m_pClient->GenerateScreenDiv(m_nUserId);
    }
    if (m_pUserList)
    {
        if (IsAdding())
            m_pUserList->AddUserToLists(name);
        else
            m_pUserList->UpdateUserInLists(name, m_nUserIndex);
    }
    if (bPopup)
        pConsole->HideWaitPopup();
    // The user is saved; permissions the server refused are said so.
    Accepted(bSaved);
    // Closes even when the permissions were refused: in adding mode the user already exists by
    // now, and another Save would ask the server to create it again.
    EndDialog(IDOK);
}

// Goes back to the permissions loaded when the dialog opened, or to none for a new user. The name
// and password fields are left as they are.
void CAddEditUserDlg::OnRestore()
{
    SetChecks(m_functions, FunctionCount(), BST_UNCHECKED);
    SetChecks(m_cameras, CameraCount(), BST_UNCHECKED);
    if (!IsAdding())
        ApplyAttributes();
    CheckDlgButton(IDC_ALL_FUNCTIONS, BST_UNCHECKED);
    CheckDlgButton(IDC_ALL_CAMERAS, BST_UNCHECKED);
}

// The box is an auto checkbox, so it has already toggled when the click arrives and its new state
// is copied to the rows.
void CAddEditUserDlg::OnCheckAllFunctions()
{
    SetChecks(m_functions, FunctionCount(), IsDlgButtonChecked(IDC_ALL_FUNCTIONS));
}

void CAddEditUserDlg::OnCheckAllCameras()
{
    SetChecks(m_cameras, CameraCount(), IsDlgButtonChecked(IDC_ALL_CAMERAS));
}

int CAddEditUserDlg::FunctionCount() const
{
    return ListCount(m_pClient ? m_pClient->FunctionNameListCount() : 0, m_functions);
}

int CAddEditUserDlg::CameraCount() const
{
    return ListCount(m_pClient ? m_pClient->CameraNameListCount() : 0, m_cameras);
}

// Any state other than BST_CHECKED clears the rows. nCount must not exceed the list's rows, which
// ListCount ensures for the callers here.
void CAddEditUserDlg::SetChecks(CCheckListBox& list, int nCount, UINT nCheck)
{
    for (int i = 0; i < nCount; ++i)
        list.SetCheck(i, nCheck == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED);
}

// Despite its name, the box governs the user name as well: OnSave sends name and password together
// or not at all.
void CAddEditUserDlg::OnChangePassword()
{
    const BOOL bEnable = IsDlgButtonChecked(IDC_CHANGE_PASSWORD) == BST_CHECKED;
    for (UINT id : {UINT(IDC_USER_NAME), UINT(IDC_PASSWORD), UINT(IDC_CONFIRM),
                    UINT(IDC_USER_LABEL), UINT(IDC_PASSWORD_LABEL), UINT(IDC_CONFIRM_LABEL)})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(bEnable);
}

void CAddEditUserDlg::OnCancelButton()
{
    EndDialog(IDCANCEL);
}
