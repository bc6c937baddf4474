/*
 * Lets the operator edit three port texts of a site entry. The owner sets the texts before
 * DoModal, OnInitDialog copies them into the edits, and OnOK reads them back and closes the dialog
 * only when no edit is blank. The texts are not converted to numbers here, so the getters return
 * them as typed.
 */
#include "sites/ConnectionPortsDlg.h"

#include "lang/LangManager.h"
#include "sites/BlankText.h"

namespace
{
constexpr UINT IDC_CONTROL_PORT = 1243;
constexpr UINT IDC_VIDEO_PORT = 1246;
constexpr UINT IDC_USER_MGMT_PORT = 1247;
constexpr UINT IDC_PORTS_OK = 3245;
constexpr UINT IDC_PORTS_CANCEL = 3247;
// A port has at most five digits.
constexpr int kPortChars = 5;

// Each row is a label with its edit, 28 units below the row before: the edits stand at 12, 40 and
// 68. The labels share the id 0xFFFF because no code looks them up.
const AFX_DLGTEMPLATE kPortsTemplate = {
    CConnectionPortsDlg::IDD,
    "Connection Ports Edit",
    300,
    130,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    0,
    nullptr,
    0,
    {{"STATIC", "Main Control Port:  ", 0xFFFF, 12, 14, 160, 20, SS_LEFT},
     {"EDIT", "", IDC_CONTROL_PORT, 180, 12, 100, 22, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
     {"STATIC", "Main Video Port:  ", 0xFFFF, 12, 42, 160, 20, SS_LEFT},
     {"EDIT", "", IDC_VIDEO_PORT, 180, 40, 100, 22, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
     {"STATIC", "User Management Port:  ", 0xFFFF, 12, 70, 160, 20, SS_LEFT},
     {"EDIT", "", IDC_USER_MGMT_PORT, 180, 68, 100, 22, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
     {"BUTTON", "OK", IDC_PORTS_OK, 110, 100, 80, 24, BS_DEFPUSHBUTTON | WS_TABSTOP},
     {"BUTTON", "Cancel", IDC_PORTS_CANCEL, 200, 100, 80, 24, BS_PUSHBUTTON | WS_TABSTOP}}};
// Has to stay below the template: objects of one source file are initialised in the order of their
// definition.
const AFX_DLGTEMPLATE_REGISTRAR kPortsRegistrar(kPortsTemplate);

} // namespace

// The two buttons do not carry IDOK and IDCANCEL, so their clicks reach OnOK and OnCancel only
// through these entries.
BEGIN_MESSAGE_MAP(CConnectionPortsDlg, CDialog)
ON_BN_CLICKED(IDC_PORTS_OK, OnOK)
ON_BN_CLICKED(IDC_PORTS_CANCEL, OnCancel)
END_MESSAGE_MAP()

CConnectionPortsDlg::CConnectionPortsDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

BOOL CConnectionPortsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (UINT id : {IDC_CONTROL_PORT, IDC_VIDEO_PORT, IDC_USER_MGMT_PORT})
        if (CWnd* edit = GetDlgItem(id))
            edit->SendMessage(EM_LIMITTEXT, kPortChars);
    SetDlgItemText(IDC_CONTROL_PORT, m_strControlPort);
    SetDlgItemText(IDC_VIDEO_PORT, m_strVideoPort);
    SetDlgItemText(IDC_USER_MGMT_PORT, m_strUserMgmtPort);
    return TRUE;
}

// Checks the edits from top to bottom and stops at the first blank one, with its message shown and
// the focus put there; the dialog stays open. Each text is stored before it is tested, so the
// members can already hold new texts when the operator cancels afterwards. The getters are meant
// to be read after IDOK.
void CConnectionPortsDlg::OnOK()
{
    struct Field
    {
        UINT id;
        CString* text;
        const char* missing;
    } fields[] = {
        {IDC_CONTROL_PORT, &m_strControlPort, "Please enter a Control Port Number!"},
        {IDC_VIDEO_PORT, &m_strVideoPort, "Please enter a Video Port Number!"},
        {IDC_USER_MGMT_PORT, &m_strUserMgmtPort, "Please enter a User Management Port Number!"}};
    for (const Field& field : fields)
    {
        GetDlgItemText(field.id, *field.text);
        if (IsBlankText(*field.text))
        {
            AfxMessageBox(CLangManager::LoadString(field.missing));
            if (CWnd* edit = GetDlgItem(field.id))
                edit->SetFocus();
            return;
        }
    }
    EndDialog(IDOK);
}
