/*
 * Asks for a password once more and ends with IDOK only if the typed text equals m_strExpected,
 * which the caller sets through SetExpected before DoModal. After a mismatch the dialog stays open
 * with an empty field.
 */
#include "backupschedule/ReenterPasswordDlg.h"

#include "afx/Controls.h"
#include "lang/LangManager.h"

namespace
{
AFX_DLGTEMPLATE MakeTemplate()
{
    AFX_DLGTEMPLATE t{CReenterPasswordDlg::IDD,
                      "Reenter password",
                      300,
                      110,
                      WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                      0,
                      nullptr,
                      0,
                      {}};
    t.items.push_back({"STATIC", "Password", 1140, 12, 18, 90, 20, SS_LEFT});
    t.items.push_back({"EDIT", "", CReenterPasswordDlg::IDC_PASSWORD, 110, 16, 176, 22,
                       WS_BORDER | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL});
    t.items.push_back({"BUTTON", "OK", IDOK, 110, 70, 84, 26, BS_DEFPUSHBUTTON | WS_TABSTOP});
    t.items.push_back({"BUTTON", "Cancel", IDCANCEL, 202, 70, 84, 26, BS_PUSHBUTTON | WS_TABSTOP});
    return t;
}
// Defined before the registrar, which needs it already built.
const AFX_DLGTEMPLATE kTemplate = MakeTemplate();
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);
} // namespace

CReenterPasswordDlg::CReenterPasswordDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

CReenterPasswordDlg::~CReenterPasswordDlg() = default;

BOOL CReenterPasswordDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(1140, CLangManager::LoadString("_IDS_BMEDIA_ADD_TEXT_PASSWORD"));
    SetDlgItemText(IDOK, CLangManager::LoadString("_IDS_OK"));
    SetDlgItemText(IDCANCEL, CLangManager::LoadString("_IDS_CANCEL"));
    // Typing stops at MAX_PASSWORD characters, so a longer expected password could not be matched.
    SendDlgItemMessage(IDC_PASSWORD, EM_LIMITTEXT, MAX_PASSWORD, 0);
    return TRUE;
}

void CReenterPasswordDlg::OnOK()
{
    CString typed;
    GetDlgItemText(IDC_PASSWORD, typed);
    // An exact comparison, case included; an empty expected password is matched by an empty field.
    if (std::string(typed) != m_strExpected)
    {
        SetDlgItemText(IDC_PASSWORD, "");
        // Leaving without the base call is what keeps the dialog open.
        return;
    }
    CDialog::OnOK();
}
