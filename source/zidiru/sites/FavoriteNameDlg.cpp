/*
 * Asks for a favourite's name, either with an empty edit or on an existing name. OnInitDialog puts
 * m_strName into the edit and OnOK takes it back. AskFavoriteName chooses between this dialog and
 * the rename dialog derived from it, and hands the result to the caller.
 */
#include "sites/FavoriteNameDlg.h"

#include "lang/LangManager.h"
#include "sites/FavoriteRenameDlg.h"

namespace
{
// Dialogs 164 and 177 share one layout.
AFX_DLGTEMPLATE NameTemplate(UINT nID)
{
    return {nID,
            "Favorites",
            300,
            100,
            WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
            0,
            nullptr,
            0,
            {{"STATIC", "Name", CFavoriteNameDlg::IDC_NAME_LABEL, 12, 14, 276, 20, SS_LEFT},
             {"EDIT", "", CFavoriteNameDlg::IDC_NAME, 12, 38, 276, 22,
              WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
             {"BUTTON", "OK", IDOK, 108, 68, 86, 24, BS_DEFPUSHBUTTON | WS_TABSTOP},
             {"BUTTON", "Cancel", IDCANCEL, 202, 68, 86, 24, BS_PUSHBUTTON | WS_TABSTOP}}};
}
// The registry keeps the templates by address.
const AFX_DLGTEMPLATE kNameTemplate = NameTemplate(CFavoriteNameDlg::IDD);
const AFX_DLGTEMPLATE kRenameTemplate = NameTemplate(CFavoriteRenameDlg::IDD);
// The registrars follow the templates they refer to, since initialisation runs in order of
// definition.
const AFX_DLGTEMPLATE_REGISTRAR kNameRegistrar(kNameTemplate);
const AFX_DLGTEMPLATE_REGISTRAR kRenameRegistrar(kRenameTemplate);
} // namespace

CFavoriteNameDlg::CFavoriteNameDlg(UINT nIDTemplate, CWnd* pParent) : CDialog(nIDTemplate, pParent)
{
}

BOOL CFavoriteNameDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_NAME_LABEL, CLangManager::LoadString("_IDS_FAVORITES_NAME"));
    SetDlgItemText(IDOK, CLangManager::LoadString("_IDS_OK"));
    SetDlgItemText(IDCANCEL, CLangManager::LoadString("_IDS_CANCEL"));
    if (CWnd* edit = GetDlgItem(IDC_NAME))
    {
        edit->SendMessage(EM_LIMITTEXT, MAX_NAME);
        SetDlgItemText(IDC_NAME, m_strName.c_str());
        edit->SetFocus();
    }
    // FALSE keeps the focus on the edit; TRUE would let the dialog manager move it to the first
    // tab stop.
    return FALSE;
}

void CFavoriteNameDlg::OnOK()
{
    CString text;
    GetDlgItemText(IDC_NAME, text);
    // The edit limit applies to typing, not to text set by the program, so the length is cut here
    // as well. A blank name is accepted; the caller has to check for it.
    m_strName = std::string(text).substr(0, MAX_NAME);
    EndDialog(IDOK);
}

// The incoming name selects the dialog and is overwritten only when the result is true. A rename
// counts as changed after any edit, even when the operator types the old text back, so the caller
// can receive the same name again.
bool AskFavoriteName(CWnd* pParent, std::string& name)
{
    if (name.empty())
    {
        CFavoriteNameDlg dlg(pParent);
        if (dlg.DoModal() != IDOK)
            return false;
        name = dlg.GetName();
        return true;
    }
    CFavoriteRenameDlg dlg(pParent);
    dlg.SetName(name);
    if (dlg.DoModal() != IDOK || !dlg.IsChanged())
        return false;
    name = dlg.GetName();
    return true;
}
