/*
 * Shows a site's users and passes the operator's changes to the model, which deals with the
 * user-management server. Opening the page loads everything once and fills the user list and the
 * default user's combo box in the same order, so one index stands for the same user in both boxes
 * and in the calls to the model. Adding and editing run in a separate dialog that calls back into
 * the page to change both boxes, while a deletion is handled here and takes the row out of both.
 * The logout time and the chosen default user are sent together by the Setup button.
 */
#include "remotesetup/UserManagementPage.h"

#include "afx/WinApp.h"
#include "devicesetup/RemoteSetupConsole.h"
#include "devicesetup/SetupPageSkin.h"
#include "devicesetup/SetupPageUi.h"
#include "lang/LangManager.h"
#include "remotesetup/AddEditUserDlg.h"
#include "win/HtmlHelp.h"

#include <iterator>

namespace
{
using P = CUserManagementPage;
// The position of a key is the function number: SetTexts loads the names in this order, and
// GetFunctionName and the attributes text pick them by index. Moving a key would put a wrong name
// on a permission.
const char* const kFunctionKeys[CUserManagementModel::FUNCTIONS] = {
    "_IDD_USER_MANAGEMENT_PERMISSIONS_SEARCH",      "_IDD_USER_MANAGEMENT_PERMISSIONS_SETUP",
    "_IDD_USER_MANAGEMENT_PERMISSIONS_HWSETUP",     "_IDD_USER_MANAGEMENT_PERMISSIONS_MOTION",
    "_IDD_USER_MANAGEMENT_PERMISSIONS_RECORDING",   "_IDD_USER_MANAGEMENT_PERMISSIONS_SCHEDULE",
    "_IDD_USER_MANAGEMENT_PERMISSIONS_SCREENDIV",   "_IDD_USER_MANAGEMENT_PERMISSIONS_NETWORK",
    "_IDD_USER_MANAGEMENT_PERMISSIONS_SITEINFO",    "_IDD_USER_MANAGEMENT_PERMISSIONS_USERADMIN",
    "_IDD_USER_MANAGEMENT_PERMISSIONS_AUDIO",       "_IDD_USER_MANAGEMENT_PERMISSIONS_SYSTEM",
    "_IDD_USER_MANAGEMENT_PERMISSIONS_MOTIONTRACK", "_IDD_USER_MANAGEMENT_PERMISSIONS_STORAGE",
    "_IDD_USER_MANAGEMENT_PERMISSIONS_EMAP",        "_IDD_USER_MANAGEMENT_PERMISSIONS_EXIT",
    "_IDD_USER_MANAGEMENT_PERMISSIONS_ONLINE",      "_IDD_USER_MANAGEMENT_PERMISSIONS_LOGS",
    "_IDD_USER_MANAGEMENT_PERMISSIONS_PTZ",         "_IDD_USER_MANAGEMENT_PERMISSIONS_ISONAS"};
// This path and the help topic begin with a backslash because they are appended directly to
// SetupWorkingFolder().
const char kWaitAnimation[] = "\\Data\\findcomp.avi";
const char kHelpTopic[] = "\\Manual\\help.chm::/Overview_2_21.htm";

AFX_DLGTEMPLATE MakeTemplate()
{
    AFX_DLGTEMPLATE t = MakeSetupPageTemplate(P::IDD, "User Management");
    const int bottom = SETUP_PAGE_HEIGHT - 38;
    // Neither the list box nor the combo box has a sort style, so added names go to the end and
    // both keep the order of the model's users. With LBS_SORT or CBS_SORT a row's index would no
    // longer be the user's index.
    t.items.insert(
        t.items.end(),
        {{"LISTBOX", "", P::IDC_USER_LIST, 12, 12, 220, 250,
          LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
         {"BUTTON", "Add User", P::IDC_ADD_USER, 12, 270, 70, 26, BS_PUSHBUTTON | WS_TABSTOP},
         {"BUTTON", "Edit User", P::IDC_EDIT_USER, 87, 270, 70, 26, BS_PUSHBUTTON | WS_TABSTOP},
         {"BUTTON", "Delete User", P::IDC_DELETE_USER, 162, 270, 70, 26,
          BS_PUSHBUTTON | WS_TABSTOP},
         {"BUTTON", "Attributes", P::IDC_ATTRIBUTES_FRAME, 244, 4, 384, 260, BS_GROUPBOX},
         {"EDIT", "", P::IDC_ATTRIBUTES, 254, 24, 364, 232,
          ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER},
         {"STATIC", "Default user", P::IDC_DEFAULT_CAPTION, 244, 276, 120, 20, SS_LEFT},
         {"COMBOBOX", "", P::IDC_DEFAULT_USER, 368, 272, 180, 200,
          CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
         {"BUTTON", "Disable automatic logout", P::IDC_NO_LOGOUT, 244, 306, 260, 20,
          BS_AUTOCHECKBOX | WS_TABSTOP},
         {"STATIC", "Automatic logout (minutes)", P::IDC_LOGOUT_CAPTION, 244, 336, 236, 20,
          SS_LEFT},
         {"EDIT", "", P::IDC_MINUTES, 484, 332, 60, 22, ES_NUMBER | WS_BORDER | WS_TABSTOP},
         {"BUTTON", "Setup", P::IDC_SETUP, SETUP_PAGE_WIDTH - 300, bottom, 90, 26,
          BS_PUSHBUTTON | WS_TABSTOP},
         {"BUTTON", "Help", P::IDC_HELP_BUTTON, SETUP_PAGE_WIDTH - 204, bottom, 90, 26,
          BS_PUSHBUTTON | WS_TABSTOP}});
    return t;
}
// Must stay ahead of kRegistrar, which takes it as its argument: objects of one source file are
// constructed in the order of their definitions.
const AFX_DLGTEMPLATE kTemplate = MakeTemplate();
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);

CString Text(LPCSTR key)
{
    return CLangManager::LoadString(key);
}

} // namespace

// The client goes straight into the model and the page keeps no pointer of its own. As it is not
// owned, it has to outlive the page.
CUserManagementPage::CUserManagementPage(CUserManagementClient* pClient, UINT nIDTemplate)
    : CRemoteSetupPage(nIDTemplate), m_model(pClient)
{
}

// For messages that need no answer; the question in OnDeleteUser calls AfxMessageBox itself
// because it has to see which button was pressed.
void CUserManagementPage::Message(const CString& strText, UINT nType)
{
    AfxMessageBox(strText, nType);
}

BOOL CUserManagementPage::OnInitDialog()
{
    CRemoteSetupPage::OnInitDialog();
    // Without the setup sheet the page stays as the template made it: no texts, no lists and no
    // request to the server.
    if (!g_pRemoteSetupSheet)
        return TRUE;
    // The sheet is disabled while the page loads, so that its buttons cannot be used on
    // half-filled controls. Every path from here on has to reach the EnableWindow(TRUE) below.
    CWnd* sheet = g_pRemoteSetupSheet->GetSheetWnd();
    if (sheet)
        sheet->EnableWindow(FALSE);
    const BOOL shown = g_pRemoteSetupConsole &&
                       g_pRemoteSetupConsole->ShowWaitPopup(this, Text("_IDS_MSG_C_SYS_LOADING"), 0,
                                                            SetupWorkingFolder() + kWaitAnimation);
    // The function names are loaded here, before a user can be selected. FillLists and ShowLogout
    // read what Load stored in the model, so they have to follow it.
    SetTexts();
    SkinSetupPageButtons(*this, m_aPageButtons, IDC_SETUP);
    m_model.Load();
    FillLists();
    ShowLogout();
    // Only a popup that this call put up is taken down again.
    if (shown)
        g_pRemoteSetupConsole->HideWaitPopup();
    if (sheet)
        sheet->EnableWindow(TRUE);
    // The warning waits until the popup is gone and the sheet is enabled. One missing answer out
    // of the two is enough for it, and the part that did load stays usable.
    if (!m_model.IsDefaultUserLoaded() || !m_model.IsLogoutTimeLoaded())
        Message(Text(SETUP_LOAD_FAILED_KEY), MB_OK | MB_ICONWARNING);
    return TRUE;
}

void CUserManagementPage::SetTexts()
{
    // Emptied first, so that a second call would not append the names again and shift no index.
    m_functionNames.clear();
    for (const char* key : kFunctionKeys)
        m_functionNames.push_back(Text(key));
    SetWindowText(Text("_IDD_USER_MANAGEMENT_DIALOG_CAPTION"));
    static const struct
    {
        UINT id;
        LPCSTR key;
    } texts[] = {
        {IDC_ADD_USER, "_IDD_USER_MANAGEMENT_DIALOG_ADD_USER"},
        {IDC_EDIT_USER, "_IDD_USER_MANAGEMENT_DIALOG_EDIT_USER"},
        {IDC_DELETE_USER, "_IDD_USER_MANAGEMENT_DIALOG_DELETE_USER"},
        {IDC_ATTRIBUTES_FRAME, "_IDD_USER_MANAGEMENT_DIALOG_ATTRIBUTES"},
        {IDC_LOGOUT_CAPTION, "_IDD_USER_MANAGEMENT_DIALOG_AUTO_LOGOUT"},
        {IDC_NO_LOGOUT, "_IDD_USER_MANAGEMENT_DIALOG_DISABLE_AUTO_LOGOUT"},
        {IDC_DEFAULT_CAPTION, "_IDD_USER_MANAGEMENT_DIALOG_DEFAULT_USER"},
    };
    for (const auto& text : texts)
        SetDlgItemText(text.id, Text(text.key));
}

// Fills both boxes from the same names in one pass, which gives a user the same index in each.
// Both are emptied first, so a repeated call leaves no double entries.
void CUserManagementPage::FillLists()
{
    CListBox* list = static_cast<CListBox*>(GetDlgItem(IDC_USER_LIST));
    CComboBox* combo = static_cast<CComboBox*>(GetDlgItem(IDC_DEFAULT_USER));
    if (!list || !combo)
        return;
    list->ResetContent();
    combo->ResetContent();
    for (const CString& name : m_model.GetUserNames())
    {
        list->AddString(name);
        combo->AddString(name);
    }
    // A default user the server did not name is neither shown nor chosen.
    const BOOL loaded = m_model.IsDefaultUserLoaded();
    // An index of -1 clears the selection. OnSetup then hands -1 to Apply, which does not send a
    // default user that was never loaded.
    combo->SetCurSel(loaded ? m_model.GetDefaultUser() : -1);
    combo->EnableWindow(loaded);
}

void CUserManagementPage::ShowLogout()
{
    // A time the server did not give is shown as none of the two and cannot be changed.
    const BOOL loaded = m_model.IsLogoutTimeLoaded();
    const int ms = m_model.GetLogoutTime();
    SetDlgItemText(IDC_MINUTES, loaded ? CUserManagementModel::MinutesText(ms) : CString());
    // A loaded time of 0 means that automatic logout is off, so the box is checked for it. A time
    // that failed to load leaves the box unchecked, whatever the number in the model.
    CheckDlgButton(IDC_NO_LOGOUT, loaded && ms == 0 ? 1 : 0);
    EnableSetupControls(*this, {IDC_MINUTES, IDC_NO_LOGOUT}, loaded);
    // CheckDlgButton sends no click notification, so the minutes box and its caption are shown or
    // hidden by a direct call.
    OnNoLogoutClicked();
}

// Hides the minutes and their caption while the logout is disabled. The text in the hidden box is
// kept and comes back when the check mark is removed.
void CUserManagementPage::OnNoLogoutClicked()
{
    const int show = IsDlgButtonChecked(IDC_NO_LOGOUT) ? SW_HIDE : SW_SHOW;
    for (UINT id : {UINT(IDC_MINUTES), UINT(IDC_LOGOUT_CAPTION)})
        if (CWnd* control = GetDlgItem(int(id)))
            control->ShowWindow(show);
}

// Hands both settings to the model in one call and reports afterwards. The two results are
// independent: minutes out of range do not keep the default user from being sent, so one click can
// bring up both messages.
void CUserManagementPage::OnSetup()
{
    CString minutes;
    GetDlgItemText(IDC_MINUTES, minutes);
    CComboBox* combo = static_cast<CComboBox*>(GetDlgItem(IDC_DEFAULT_USER));
    const auto result =
        m_model.Apply(IsDlgButtonChecked(IDC_NO_LOGOUT), minutes, combo ? combo->GetCurSel() : -1);
    if (result.logout != CUserManagementModel::LOGOUT_OK)
    {
        Message(Text(result.logout == CUserManagementModel::LOGOUT_TOO_LARGE
                         ? "_IDD_USER_MANAGEMENT_DIALOG_LOGOUT_LARGE"
                         : "_IDD_USER_MANAGEMENT_DIALOG_LOGOUT_SMALL"));
        // Cleared only after the message, so the operator can still see the refused number while
        // reading it.
        SetDlgItemText(IDC_MINUTES, "");
    }
    if (result.bFailed)
    {
        // The model tells only whether something failed, not how many changes did, so a count of 1
        // is enough to get the failure message the setup pages share.
        CSetupPageModel::tagSENDRESULT failed;
        failed.nFailed = 1;
        ReportSetupSendResult(failed);
    }
}

// Deletes the selected user in fixed steps: selection, question, the model's check, the request to
// the server, and last the page's own boxes. Leaving at an earlier step changes neither box.
void CUserManagementPage::OnDeleteUser()
{
    CListBox* list = static_cast<CListBox*>(GetDlgItem(IDC_USER_LIST));
    CComboBox* combo = static_cast<CComboBox*>(GetDlgItem(IDC_DEFAULT_USER));
    // A missing list box counts as no selection. Past the next test the list pointer is therefore
    // valid, and the code below uses it without asking again.
    const int sel = list ? list->GetCurSel() : -1;
    if (sel < 0)
    {
        Message(Text("_IDD_USER_MANAGEMENT_DIALOG_SELECT_USER_TO_DELETE"));
        return;
    }
    // Read before the row goes, as the question and the closing message both need it. The entry
    // comes without trailing blanks, so the text after the name follows it directly.
    const CString name = GetUserListEntry(sel);
    if (AfxMessageBox(Text("_IDD_USER_MANAGEMENT_DIALOG_DELETE_SELECTED_USER") + name +
                          Text("_IDD_USER_MANAGEMENT_DIALOG_QUESTION"),
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    switch (m_model.CheckDelete(sel))
    {
        case CUserManagementModel::DELETE_LOGGED_IN:
            Message(Text("_IDD_USER_MANAGEMENT_DIALOG_DELETE_LOGGED_IN"));
            return;
        case CUserManagementModel::DELETE_ADMIN:
            Message(Text("_IDD_USER_MANAGEMENT_DIALOG_NO_DELETE_ADMIN"));
            return;
        case CUserManagementModel::DELETE_DEFAULT:
            Message(Text("_IDD_USER_MANAGEMENT_DIALOG_NO_DELETE_DEFAULT_USER"));
            return;
        default:
            break;
    }
    // The rows are removed only after the server has deleted the user; otherwise the boxes would
    // run out of step with its list and later indexes would hit the wrong user.
    if (!m_model.DeleteUser(sel))
    {
        Message(Text("_IDD_USER_MANAGEMENT_DIALOG_COULD_NOT_DELETE_USER"));
        return;
    }
    Message(Text("_IDD_USER_MANAGEMENT_DIALOG_USER") + name +
            Text("_IDD_USER_MANAGEMENT_DIALOG_HAS_BEEN_DELETED"));
    list->DeleteString(UINT(sel));
    if (combo)
    {
        combo->DeleteString(UINT(sel));
        // The index is read after the row is gone, because the users behind it have moved up. With
        // the default user at 3 and user 1 deleted, the default user is now at 2.
        m_model.SetDefaultUser(combo->GetCurSel());
    }
    // The box still holds the permissions of the user just deleted.
    SetDlgItemText(IDC_ATTRIBUTES, "");
}

// Runs the dialog for a new user (-1) or for the user at the index. The dialog works on the page
// through CUserListOwner, so it gets the page before it runs. Afterwards the selected user's
// attributes are fetched again, since an edit may have changed them.
void CUserManagementPage::RunUserDialog(int nIndex)
{
    CAddEditUserDlg dialog(this);
    dialog.SetUserIndex(nIndex);
    dialog.SetUserList(this);
    RunPageDialog(dialog);
    OnUserSelected();
}

void CUserManagementPage::OnAddUser()
{
    RunUserDialog(-1);
}

void CUserManagementPage::OnEditUser()
{
    CListBox* list = static_cast<CListBox*>(GetDlgItem(IDC_USER_LIST));
    RunUserDialog(list ? list->GetCurSel() : -1);
}

// Asks the server for the permissions at each selection instead of keeping them, so the box shows
// the state of that moment. Without a selection the box is left as it is.
void CUserManagementPage::OnUserSelected()
{
    CListBox* list = static_cast<CListBox*>(GetDlgItem(IDC_USER_LIST));
    const int index = list ? list->GetCurSel() : -1;
    if (index < 0)
        return;
    SetDlgItemText(IDC_ATTRIBUTES, CUserManagementModel::AttributesText(
                                       m_model.GetUserAttributes(index), GetUserListEntry(index),
                                       m_functionNames, Text("_IDD_USER_MANAGEMENT_DIALOG_USER"),
                                       Text("_IDD_USER_MANAGEMENT_DIALOG_PERMITTED_FUNCTIONS"),
                                       Text("_IDD_USER_MANAGEMENT_DIALOG_PERMITTED_CAMERAS")));
}

// Gives an empty text for a number out of range, and for any number before SetTexts has run.
CString CUserManagementPage::GetFunctionName(int nFunction) const
{
    return nFunction >= 0 && nFunction < int(m_functionNames.size()) ? m_functionNames[nFunction]
                                                                     : CString();
}

// Reads the name from the list box, which also has the names added or changed since Load. An index
// out of range gives an empty text.
CString CUserManagementPage::GetUserListEntry(int nIndex) const
{
    CListBox* list = static_cast<CListBox*>(GetDlgItem(IDC_USER_LIST));
    CString entry;
    if (list && nIndex >= 0 && nIndex < list->GetCount())
        list->GetText(nIndex, entry);
    return TrimUserText(std::string(entry));
}

// Appends to both boxes; adding to one alone would break the shared index.
void CUserManagementPage::AddUserToLists(const CString& strName)
{
    if (CListBox* list = static_cast<CListBox*>(GetDlgItem(IDC_USER_LIST)))
        list->AddString(strName);
    if (CComboBox* combo = static_cast<CComboBox*>(GetDlgItem(IDC_DEFAULT_USER)))
        combo->AddString(strName);
}

// Replaces the name in place: with five users and index 2, the row is removed and put back at 2,
// so the users at 3 and 4 keep their indexes. The index has to be that of an existing row.
void CUserManagementPage::UpdateUserInLists(const CString& strName, int nIndex)
{
    if (CListBox* list = static_cast<CListBox*>(GetDlgItem(IDC_USER_LIST)))
    {
        list->DeleteString(UINT(nIndex));
        list->InsertString(nIndex, strName);
    }
    if (CComboBox* combo = static_cast<CComboBox*>(GetDlgItem(IDC_DEFAULT_USER)))
    {
        // Saved first, because removing a row drops or shifts the selection. Putting it back keeps
        // the same default user, even when that is the one renamed; -1 stays no selection.
        const int selected = combo->GetCurSel();
        combo->DeleteString(UINT(nIndex));
        combo->InsertString(nIndex, strName);
        combo->SetCurSel(selected);
    }
}

BOOL CUserManagementPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The id has to be tested along with the code: LBN_SELCHANGE and CBN_SELCHANGE are both 1, so
    // a change in the default user's combo box differs from one in the user list only by its id.
    // It goes to the base class and takes effect with Setup.
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == BN_CLICKED && id == IDC_SETUP)
        OnSetup();
    else if (code == BN_CLICKED && id == IDC_DELETE_USER)
        OnDeleteUser();
    else if (code == BN_CLICKED && id == IDC_ADD_USER)
        OnAddUser();
    else if (code == BN_CLICKED && id == IDC_EDIT_USER)
        OnEditUser();
    else if (code == BN_CLICKED && id == IDC_NO_LOGOUT)
        OnNoLogoutClicked();
    else if (code == BN_CLICKED && id == IDC_HELP_BUTTON)
        ::HtmlHelp(m_hWnd, SetupWorkingFolder() + kHelpTopic, HH_DISPLAY_TOC, 0);
    else if (code == LBN_SELCHANGE && id == IDC_USER_LIST)
        OnUserSelected();
    else
        return CRemoteSetupPage::OnCommand(wParam, lParam);
    return TRUE;
}
