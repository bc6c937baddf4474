/*
 * Asks for a group name and closes with IDOK only when the name is neither blank nor taken by a
 * group in the list from SetSiteList. A refused name brings a message and leaves the dialog open.
 */
#include "sites/NewGroupDlg.h"

#include "lang/LangManager.h"
#include "sites/BlankText.h"
#include "sites/SiteFiles.h"

namespace
{
constexpr UINT IDC_GROUP_NAME = 1011;
constexpr UINT IDC_GROUP_LABEL = 1261;
// The name has to fit the 64-byte name field with its NUL.
constexpr int kMaxGroupName = int(sizeof(tagSITEINFO::szName)) - 1;

const AFX_DLGTEMPLATE kGroupTemplate = {
    CNewGroupDlg::IDD,
    "Insert New Group",
    320,
    100,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    0,
    nullptr,
    0,
    {{"STATIC", "Group name", IDC_GROUP_LABEL, 12, 14, 296, 20, SS_LEFT},
     {"EDIT", "", IDC_GROUP_NAME, 12, 38, 296, 22, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
     {"BUTTON", "OK", IDOK, 128, 68, 86, 24, BS_DEFPUSHBUTTON | WS_TABSTOP},
     {"BUTTON", "Cancel", IDCANCEL, 222, 68, 86, 24, BS_PUSHBUTTON | WS_TABSTOP}}};
const AFX_DLGTEMPLATE_REGISTRAR kGroupRegistrar(kGroupTemplate);
} // namespace

CNewGroupDlg::CNewGroupDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

BOOL CNewGroupDlg::IsGroupNameUsed(const CString& name) const
{
    // Without a list no name counts as used, so SetSiteList has to come before DoModal for
    // duplicates to be found.
    if (!m_pList)
        return FALSE;
    for (const tagSITECINFO& entry : *m_pList)
        if (entry.nKind == tagSITECINFO::KIND_GROUP &&
            FieldText(entry.site.szName) == std::string(name))
            return TRUE;
    return FALSE;
}

BOOL CNewGroupDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(CLangManager::LoadString("_IDS_STR_ADD_GROUP_BTN"));
    SetDlgItemText(IDC_GROUP_LABEL, CLangManager::LoadString("_IDS_STR_ADD_GROUP"));
    if (CWnd* edit = GetDlgItem(IDC_GROUP_NAME))
    {
        edit->SendMessage(EM_LIMITTEXT, kMaxGroupName);
        edit->SetFocus();
    }
    // FALSE keeps the focus set above; TRUE would let the dialog move it to its first control.
    return FALSE;
}

void CNewGroupDlg::OnOK()
{
    // Stored before the checks, so a refused name stays in m_strName even if the operator then
    // cancels. Callers must go by DoModal's result before using GetGroupName.
    GetDlgItemText(IDC_GROUP_NAME, m_strName);
    const char* refusal = nullptr;
    if (IsBlankText(m_strName))
        refusal = "_IDS_STR_GRP_NAME_EMPTY";
    else if (IsGroupNameUsed(m_strName))
        refusal = "_IDS_STR_SAME_GRP_NAME";
    if (refusal)
    {
        AfxMessageBox(CLangManager::LoadString(refusal));
        if (CWnd* edit = GetDlgItem(IDC_GROUP_NAME))
            edit->SetFocus();
        return;
    }
    EndDialog(IDOK);
}
