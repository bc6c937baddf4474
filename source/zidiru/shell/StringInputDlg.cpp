/*
 * Asks for one line of text in a modal dialog whose template is built in code and registered under
 * the dialog's id. The caption, description and preset text are held as members until OnInitDialog
 * puts them into the controls, and OnOK brings the edited text back into the same member.
 */
#include "shell/StringInputDlg.h"

#include "lang/LangManager.h"

namespace
{
const AFX_DLGTEMPLATE kTemplate = {
    CStringInputDlg::IDD,
    "",
    320,
    120,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    0,
    nullptr,
    0,
    {{"STATIC", "", CStringInputDlg::IDC_DESCRIPTION, 12, 12, 296, 34, SS_LEFT},
     {"EDIT", "", CStringInputDlg::IDC_TEXT, 12, 50, 296, 22,
      WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
     {"BUTTON", "OK", IDOK, 128, 84, 86, 24, BS_DEFPUSHBUTTON | WS_TABSTOP},
     {"BUTTON", "Cancel", IDCANCEL, 222, 84, 86, 24, BS_PUSHBUTTON | WS_TABSTOP}}};
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);
} // namespace

CStringInputDlg::CStringInputDlg(const std::string& caption, const std::string& description,
                                 CWnd* pParent)
    : CDialog(IDD, pParent), m_strCaption(caption), m_strDescription(description)
{
}

BOOL CStringInputDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(m_strCaption.c_str());
    SetDlgItemText(IDC_DESCRIPTION, m_strDescription.c_str());
    SetDlgItemText(IDOK, CLangManager::LoadString("_IDS_OK"));
    SetDlgItemText(IDCANCEL, CLangManager::LoadString("_IDS_CANCEL"));
    if (CWnd* edit = GetDlgItem(IDC_TEXT))
    {
        if (!m_strText.empty())
        {
            SetDlgItemText(IDC_TEXT, m_strText.c_str());
            // The range 0 to -1 selects the whole text, so typing replaces the preset.
            edit->SendMessage(EM_SETSEL, 0, -1);
        }
        edit->SetFocus();
    }
    return FALSE; // the focus is set
}

void CStringInputDlg::OnOK()
{
    CString text;
    GetDlgItemText(IDC_TEXT, text);
    // The text is fetched before the base class ends the dialog. Cancel skips this, so GetText
    // then still returns the preset.
    m_strText = text.GetString();
    CDialog::OnOK();
}
