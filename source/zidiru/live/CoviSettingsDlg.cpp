/*
 * Shows the camera settings dialog and turns each operation of a control into one command. The
 * check box and combo box handlers first pull the controls into the members with UpdateData, then
 * pass the member to Send, while the push buttons send fixed values. RunCameraSettingsDialog must
 * fill in the target before DoModal, because Send reads it with each command.
 */
#include "live/CoviSettingsDlg.h"

#include "afx/DataExchange.h"
#include "live/PtzSpec.h"

namespace
{
const AFX_DLGTEMPLATE kCoviTemplate = {
    CCoviSettingsDlg::IDD,
    "CoVi Settings",
    420,
    250,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    0,
    nullptr,
    0,
    {{"BUTTON", "Toggle Color Bars", CCoviSettingsDlg::IDC_COLOR_BARS, 12, 12, 190, 24,
      BS_PUSHBUTTON | WS_TABSTOP},
     {"BUTTON", "Toggle Dark Boost", CCoviSettingsDlg::IDC_DARK_BOOST, 218, 12, 190, 24,
      BS_PUSHBUTTON | WS_TABSTOP},
     {"BUTTON", "Toggle Backlight Compensate", CCoviSettingsDlg::IDC_BACKLIGHT_TOGGLE, 12, 42, 190,
      24, BS_PUSHBUTTON | WS_TABSTOP},
     {"BUTTON", "Swap BNC View", CCoviSettingsDlg::IDC_SWAP_BNC, 218, 42, 190, 24,
      BS_PUSHBUTTON | WS_TABSTOP},
     {"BUTTON", "Auto Exposure", CCoviSettingsDlg::IDC_AUTO_EXPOSURE, 12, 74, 160, 20,
      BS_AUTOCHECKBOX | WS_TABSTOP},
     {"STATIC", "IR Filter Control", 0, 12, 104, 150, 20, SS_LEFT},
     {"COMBOBOX", "", CCoviSettingsDlg::IDC_IR_FILTER, 170, 100, 238, 100,
      CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
     {"STATIC", "Set ZUP Count", 0, 12, 132, 150, 20, SS_LEFT},
     {"COMBOBOX", "", CCoviSettingsDlg::IDC_ZUP_COUNT, 170, 128, 238, 100,
      CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
     {"STATIC", "Iris Mode", 0, 12, 160, 150, 20, SS_LEFT},
     {"COMBOBOX", "", CCoviSettingsDlg::IDC_IRIS_MODE, 170, 156, 238, 100,
      CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
     {"STATIC", "Backlight Compen.", 0, 12, 188, 150, 20, SS_LEFT},
     {"COMBOBOX", "", CCoviSettingsDlg::IDC_BACKLIGHT, 170, 184, 238, 100,
      CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
     {"BUTTON", "Reboot", CCoviSettingsDlg::IDC_REBOOT, 12, 216, 110, 24,
      BS_PUSHBUTTON | WS_TABSTOP},
     {"BUTTON", "Reboot/Factory Defaults", CCoviSettingsDlg::IDC_FACTORY_REBOOT, 128, 216, 180, 24,
      BS_PUSHBUTTON | WS_TABSTOP},
     {"BUTTON", "Close", IDCANCEL, 314, 216, 94, 24, BS_PUSHBUTTON | WS_TABSTOP}}};
const AFX_DLGTEMPLATE_REGISTRAR kCoviRegistrar(kCoviTemplate);

// The combo boxes' lists, as the template's initial data gives them.
const char* const kIrFilterItems[] = {"Auto Control", "Set Filtered", "Set Non Filtered"};
// The position in the list is the value sent, so the order matters: "None" sends 0 and "3 (all)"
// sends 3.
const char* const kZupItems[] = {"None", "1", "2", "3 (all)"};
// Shared by the iris mode and backlight boxes; a change here alters both.
const char* const kModeItems[] = {"Standard", "Color Optimized", "Motion Optimized"};
constexpr int kAllZups = 3;

// N is deduced from the array, so a list can grow without a separate count. The old content is
// cleared first, and a control that does not exist is skipped.
template <size_t N> void Fill(CWnd* pDlg, UINT nID, const char* const (&items)[N], int nSelect)
{
    auto* box = static_cast<CComboBox*>(pDlg->GetDlgItem(nID));
    if (!box)
        return;
    box->ResetContent();
    for (const char* item : items)
        box->AddString(item);
    box->SetCurSel(nSelect);
}
} // namespace

BEGIN_MESSAGE_MAP(CCoviSettingsDlg, CDialog)
ON_BN_CLICKED(CCoviSettingsDlg::IDC_AUTO_EXPOSURE, OnAutoExposure)
ON_CBN_SELENDOK(CCoviSettingsDlg::IDC_BACKLIGHT, OnBacklightSelect)
ON_CBN_SELENDOK(CCoviSettingsDlg::IDC_IR_FILTER, OnIrFilterSelect)
ON_CBN_SELENDOK(CCoviSettingsDlg::IDC_ZUP_COUNT, OnZupCountSelect)
ON_CBN_SELENDOK(CCoviSettingsDlg::IDC_IRIS_MODE, OnIrisModeSelect)
ON_BN_CLICKED(CCoviSettingsDlg::IDC_REBOOT, OnReboot)
ON_BN_CLICKED(CCoviSettingsDlg::IDC_FACTORY_REBOOT, OnFactoryReboot)
ON_BN_CLICKED(CCoviSettingsDlg::IDC_COLOR_BARS, OnColorBars)
ON_BN_CLICKED(CCoviSettingsDlg::IDC_SWAP_BNC, OnSwapBnc)
ON_BN_CLICKED(CCoviSettingsDlg::IDC_DARK_BOOST, OnDarkBoost)
ON_BN_CLICKED(CCoviSettingsDlg::IDC_BACKLIGHT_TOGGLE, OnBacklightToggle)
END_MESSAGE_MAP()

CCoviSettingsDlg::CCoviSettingsDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

void CCoviSettingsDlg::DoDataExchange(CDataExchange* pDX)
{
    // The exchange runs both ways: UpdateData(TRUE) reads the controls into the members, and FALSE
    // writes the members out. It covers all five values, so a handler for one control refreshes
    // the others' members too.
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_AUTO_EXPOSURE, m_bAutoExposure);
    DDX_CBIndex(pDX, IDC_BACKLIGHT, m_nBacklight);
    DDX_CBIndex(pDX, IDC_IR_FILTER, m_nIrFilter);
    DDX_CBIndex(pDX, IDC_IRIS_MODE, m_nIrisMode);
    DDX_CBIndex(pDX, IDC_ZUP_COUNT, m_nZupCount);
}

BOOL CCoviSettingsDlg::OnInitDialog()
{
    // The lists exist before the exchange puts the members into them.
    Fill(this, IDC_IR_FILTER, kIrFilterItems, 0);
    Fill(this, IDC_IRIS_MODE, kModeItems, 0);
    Fill(this, IDC_BACKLIGHT, kModeItems, 0);
    Fill(this, IDC_ZUP_COUNT, kZupItems, kAllZups);
    // The index members still hold -1 here, and writing that into a combo box clears its
    // selection. This undoes what Fill selected, so the selections are made again below.
    CDialog::OnInitDialog();
    // The initial selections are shown, not sent.
    for (UINT id : {UINT(IDC_IR_FILTER), UINT(IDC_IRIS_MODE), UINT(IDC_BACKLIGHT)})
        static_cast<CComboBox*>(GetDlgItem(id))->SetCurSel(0);
    // The members are not updated with these selections; they stay at -1 until a handler calls
    // UpdateData(TRUE).
    static_cast<CComboBox*>(GetDlgItem(IDC_ZUP_COUNT))->SetCurSel(kAllZups);
    // The zero position and size are ignored because of SWP_NOMOVE and SWP_NOSIZE; only the
    // stacking order changes.
    SetWindowPos(reinterpret_cast<const CWnd*>(HWND_TOPMOST), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return TRUE;
}

void CCoviSettingsDlg::Send(int nCode, int nValue)
{
    // Without a specification the command is dropped silently, and the dialog stays usable.
    if (m_pSpec)
        m_pSpec->SendCameraCommand(m_pOwner, m_nCamera, nCode, nValue);
}

void CCoviSettingsDlg::OnAutoExposure()
{
    // BS_AUTOCHECKBOX has already toggled the box when the click arrives, so this reads the new
    // state.
    UpdateData(TRUE);
    Send(CMD_AUTO_EXPOSURE, m_bAutoExposure ? 1 : 0);
}

void CCoviSettingsDlg::OnBacklightSelect()
{
    // Choosing "Motion Optimized" makes m_nBacklight 2, which goes out with CMD_BACKLIGHT.
    UpdateData(TRUE);
    Send(CMD_BACKLIGHT, m_nBacklight);
}

void CCoviSettingsDlg::OnIrFilterSelect()
{
    UpdateData(TRUE);
    Send(CMD_IR_FILTER, m_nIrFilter);
}

void CCoviSettingsDlg::OnZupCountSelect()
{
    // The "3 (all)" shown at the start reaches the camera only if the operator selects it.
    UpdateData(TRUE);
    Send(CMD_ZUP_COUNT, m_nZupCount);
}

void CCoviSettingsDlg::OnIrisModeSelect()
{
    UpdateData(TRUE);
    Send(CMD_IRIS_MODE, m_nIrisMode);
}

// The first argument is not used: the dialog gets a null parent whatever window is passed. The
// controller and specification are borrowed, and must stay alive until the dialog closes.
BOOL RunCameraSettingsDialog(CWnd*, CLiveStreamController* pController, int nCamera,
                             CPtzSpec* pSpec)
{
    CCoviSettingsDlg dlg(nullptr);
    dlg.m_pOwner = pController;
    dlg.m_nCamera = nCamera;
    dlg.m_pSpec = pSpec;
    // The Close button has the id IDCANCEL, which is 2, so ending the dialog with it also counts
    // as TRUE.
    return dlg.DoModal() != 0;
}
