/*
 * Runs the page where the operator changes the program password, opens the network port dialog and
 * picks the date format. The two buttons act at once through the message map, while a chosen
 * format stays in the combo box until OnOK hands it to the main console and saves it. The format
 * travels as an index into DATE_FORMATS, so the combo box rows, the console's value and the saved
 * file all depend on the order of that array.
 */
#include "shell/SetupOthers.h"

#include "lang/LangManager.h"
#include "shell/MainSkinDlg.h"
#include "shell/OemProfile.h"
#include "shell/ProgramPassword.h"
#include "sites/NetworkPortDlg.h"
#include "win/AtomicFileWriter.h"
#include "win/Path.h"

#include <cstdint>
#include <iterator>

namespace
{
// The combo box has no CBS_SORT style, so its rows stay in the order they are added and a row
// number is also a DATE_FORMATS index.
const AFX_DLGTEMPLATE kOthersTemplate = {
    CSetupOthers::IDD,
    "Etc.",
    420,
    300,
    WS_CHILD | WS_CAPTION,
    0,
    nullptr,
    0,
    {{"BUTTON", "Password change", CSetupOthers::IDC_PASSWORD, 14, 16, 200, 28,
      BS_PUSHBUTTON | WS_TABSTOP},
     {"BUTTON", "Network Port Setting", CSetupOthers::IDC_NETWORK_PORTS, 14, 54, 200, 28,
      BS_PUSHBUTTON | WS_TABSTOP},
     {"BUTTON", "Modem Attention", CSetupOthers::IDC_MODEM_ATTENTION, 230, 16, 10, 10,
      BS_PUSHBUTTON},
     {"BUTTON", "Help", CSetupOthers::IDC_HELP_BUTTON, 230, 54, 10, 10, BS_PUSHBUTTON},
     {"STATIC", "Clock display", CSetupOthers::IDC_CLOCK_LABEL, 14, 100, 200, 20, SS_LEFT},
     {"COMBOBOX", "", CSetupOthers::IDC_DATE_FORMAT, 14, 124, 200, 120,
      WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST}}};
const AFX_DLGTEMPLATE_REGISTRAR kOthersRegistrar(kOthersTemplate);

// Null when the main window is missing or is of another class, so callers test the result before
// using it.
CMainSkinDlg* Console()
{
    return dynamic_cast<CMainSkinDlg*>(g_pMainDlg);
}
} // namespace

IMPLEMENT_DYNAMIC(CSetupOthers, CPropertyPage)

BEGIN_MESSAGE_MAP(CSetupOthers, CPropertyPage)
ON_BN_CLICKED(CSetupOthers::IDC_PASSWORD, OnPasswordChange)
ON_BN_CLICKED(CSetupOthers::IDC_NETWORK_PORTS, OnNetworkPorts)
END_MESSAGE_MAP()

CSetupOthers::CSetupOthers() : CPropertyPage(IDD) {}

BOOL CSetupOthers::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // Buttons the page does not offer.
    for (UINT id : {UINT(IDC_MODEM_ATTENTION), UINT(IDC_HELP_BUTTON)})
        if (CWnd* button = GetDlgItem(id))
            button->ShowWindow(SW_HIDE);
    auto* formats = static_cast<CComboBox*>(GetDlgItem(IDC_DATE_FORMAT));
    if (formats)
    {
        for (const char* format : DATE_FORMATS)
            formats->AddString(format);
        formats->SetCurSel(Console() ? Console()->GetDateFormat() : 0);
    }
    SetDlgItemText(IDC_PASSWORD, CLangManager::LoadString("_IDS_SETUP_OTHERS_C_BTN_NEW_PASSWORD"));
    SetDlgItemText(IDC_CLOCK_LABEL,
                   CLangManager::LoadString("_IDS_SETUP_OTHERS_C_STATIC_CLOCKDIS"));
    SetDlgItemText(IDC_NETWORK_PORTS, CLangManager::LoadString("_IDS_MSG_NETWORKPORTSET_DLG"));
    return TRUE;
}

void CSetupOthers::OnPasswordChange()
{
    // Owned by the sheet, as the main window's active popup would own it: framed and above the
    // page rather than a bare panel over it.
    CWnd* sheet = GetParent();
    // The change dialog opens only after the check of the present password succeeds.
    if (CheckProgramPassword(sheet))
        ShowChangePasswordDialog(sheet);
}

void CSetupOthers::OnNetworkPorts()
{
    CNetworkPortDlg dlg(this);
    dlg.DoModal();
}

void CSetupOthers::OnOK()
{
    auto* formats = static_cast<CComboBox*>(GetDlgItem(IDC_DATE_FORMAT));
    const int index = formats ? formats->GetCurSel() : -1;
    // A missing combo box or an empty selection gives -1, and then neither the console nor the
    // file is touched.
    if (index < 0 || index >= int(std::size(DATE_FORMATS)))
        return;
    // The console gets the format before the save, and a failed write does not take it back.
    if (CMainSkinDlg* console = Console())
        console->SetDateFormat(index);
    // A fixed 32-bit copy keeps the file at 4 bytes; MM/DD/YYYY is stored as 1.
    const int32_t stored = index;
    const std::string path = win::NativePath(win::StationRoot() + CSetupOthers::DATE_FORMAT_FILE);
    if (!win::SaveFileAtomic(path, &stored, sizeof stored))
        MessageBox(CLangManager::LoadString("_IDS_MSG_FILE_WRITE_ERROR"),
                   g_pOemProfile ? g_pOemProfile->GetModelName() : CString(), MB_OK);
}
