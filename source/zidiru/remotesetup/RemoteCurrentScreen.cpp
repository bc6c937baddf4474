/*
 * Edits the capture options of the live picture: one quality for all cameras and a monochrome mark
 * for each. OnInitDialog reads the options file into m_model and takes the camera list from the
 * site's hardware record. Quality changes go into the model at once, but the Mono box is taken
 * over only when another camera is chosen or OK is pressed. OnOK then writes the model's options
 * back to the file.
 */
#include "remotesetup/RemoteCurrentScreen.h"

#include "devicesetup/RemoteSetupConsole.h"
#include "devicesetup/SetupPageModel.h"
#include "devicesetup/SetupPageUi.h"
#include "lang/LangManager.h"
#include "setup/SetupManager.h"

#include <cstdlib>
#include <iterator>

namespace
{
// A position in this table is also the item's position in the quality list, so both must keep the
// same order. The list has no sort style and keeps the order in which items are added.
constexpr int kQualities[] = {100, 95, 90, 85, 80, 75, 70, 65, 60, 55, 50, 45, 40, 35, 30};
constexpr int kHardwareType = 2;

AFX_DLGTEMPLATE MakeTemplate()
{
    using P = CRemoteCurrentScreen;
    AFX_DLGTEMPLATE t = MakeSetupPageTemplate(P::IDD, "Current Screen");
    for (AFX_DLGITEM& item : t.items) // the template's Close is its Cancel
        if (item.nID == IDC_SETUP_PAGE_CLOSE)
        {
            item.nID = IDCANCEL;
            item.lpszText = "Cancel";
        }
    const int bottom = SETUP_PAGE_HEIGHT - 38;
    t.items.insert(
        t.items.end(),
        {{"STATIC", "Camera", 0, 12, 16, 80, 20, SS_LEFT},
         {"COMBOBOX", "", P::IDC_CAMERA, 96, 12, 90, 200, CBS_DROPDOWNLIST | WS_TABSTOP},
         {"BUTTON", "<", P::IDC_PREVIOUS, 192, 12, 30, 24, BS_PUSHBUTTON | WS_TABSTOP},
         {"BUTTON", ">", P::IDC_NEXT, 226, 12, 30, 24, BS_PUSHBUTTON | WS_TABSTOP},
         {"BUTTON", "Mono", P::IDC_MONO, 96, 46, 120, 22, BS_AUTOCHECKBOX | WS_TABSTOP},
         {"STATIC", "Quality", 0, 12, 84, 80, 20, SS_LEFT},
         {"COMBOBOX", "", P::IDC_QUALITY, 96, 80, 90, 260, CBS_DROPDOWNLIST | WS_TABSTOP},
         {"BUTTON", "Default", P::IDC_DEFAULT, SETUP_PAGE_WIDTH - 300, bottom, 90, 26,
          BS_PUSHBUTTON | WS_TABSTOP},
         {"BUTTON", "OK", IDOK, SETUP_PAGE_WIDTH - 204, bottom, 90, 26,
          BS_DEFPUSHBUTTON | WS_TABSTOP}});
    return t;
}
const AFX_DLGTEMPLATE kTemplate = MakeTemplate();
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);
} // namespace

CRemoteCurrentScreen::CRemoteCurrentScreen(UINT nIDTemplate) : CRemoteSetupPage(nIDTemplate) {}

BOOL CRemoteCurrentScreen::OnInitDialog()
{
    CRemoteSetupPage::OnInitDialog();
    (void)ReadCaptureOptions(&m_model.Options(), CaptureOptionsPath()); // none: the defaults
    if (CComboBox* quality = static_cast<CComboBox*>(GetDlgItem(IDC_QUALITY)))
        for (int q : kQualities)
            quality->AddString(std::to_string(q).c_str());
    // This must follow the filling of the list, since an item can be selected only once it exists.
    ShowQuality();

    // The hardware record is registered first and filled by LoadAll, so its bytes are read only
    // after that succeeded. They belong to this local object and end with the function.
    CSetupPageModel records(GetSetupSite());
    CSetupRecord& hardware = records.AddRecord(kHardwareType);
    if (!records.LoadAll())
    {
        // Without the hardware record there is no camera list, so all editing controls and OK are
        // disabled and Cancel is left as the way out.
        EnableSetupControls(
            *this, {IDC_CAMERA, IDC_PREVIOUS, IDC_NEXT, IDOK, IDC_DEFAULT, IDC_QUALITY, IDC_MONO},
            FALSE);
        ReportSetupLoadFailed(*this, "_IDS_MSG_C_FILE_HW");
        return TRUE;
    }
    FillCameras(hardware.GetData(), hardware.GetSize());
    return TRUE;
}

void CRemoteCurrentScreen::FillCameras(const BYTE* pHardware, size_t nSize)
{
    m_model.SetCameras(pHardware, nSize);
    CComboBox* cameras = static_cast<CComboBox*>(GetDlgItem(IDC_CAMERA));
    if (!cameras)
        return;
    cameras->ResetContent();
    for (int c : m_model.GetCameras())
        cameras->AddString(std::to_string(c).c_str());
    // Selecting an item from code sends no CBN_SELCHANGE, so the Mono box is set here by hand.
    cameras->SetCurSel(0);
    CheckDlgButton(IDC_MONO, m_model.IsMono(m_model.GetCurrentCamera()) ? 1 : 0);
}

void CRemoteCurrentScreen::ShowQuality()
{
    CComboBox* quality = static_cast<CComboBox*>(GetDlgItem(IDC_QUALITY));
    if (!quality)
        return;
    // A stored quality outside the table, such as 72, leaves -1 and the list shows no selection;
    // 70 gives index 6.
    int index = -1;
    for (size_t i = 0; i < std::size(kQualities); ++i)
        if (kQualities[i] == m_model.Options().byQuality)
            index = int(i);
    quality->SetCurSel(index);
}

void CRemoteCurrentScreen::TakeQuality()
{
    CComboBox* quality = static_cast<CComboBox*>(GetDlgItem(IDC_QUALITY));
    const int index = quality ? quality->GetCurSel() : -1;
    // With nothing selected the index is -1 and the stored quality stays as it was, even if it is
    // not one of the listed values.
    if (index >= 0 && index < int(std::size(kQualities)))
        m_model.Options().byQuality = BYTE(kQualities[index]);
}

void CRemoteCurrentScreen::OnCameraChosen()
{
    CString text;
    GetDlgItemText(IDC_CAMERA, text);
    // An empty or non-numeric text gives 0, and the choice is ignored.
    const int camera = std::atoi(text);
    if (camera <= 0)
        return;
    // The box still holds the tick set for the camera being left when it is passed to SwitchTo;
    // the answer then overwrites it for the new camera.
    CheckDlgButton(IDC_MONO, m_model.SwitchTo(camera, IsDlgButtonChecked(IDC_MONO)) ? 1 : 0);
}

void CRemoteCurrentScreen::OnStep(int nStep)
{
    CComboBox* cameras = static_cast<CComboBox*>(GetDlgItem(IDC_CAMERA));
    const int count = cameras ? cameras->GetCount() : 0;
    if (count <= 0)
        return;
    // Steps wrap around at both ends. With 4 cameras, stepping back from index 0 gives (-1 % 4 +
    // 4) % 4 = 3, and stepping on from index 3 gives 0. Adding count is needed because % keeps the
    // minus sign in C++.
    cameras->SetCurSel(((cameras->GetCurSel() + nStep) % count + count) % count);
    OnCameraChosen();
}

void CRemoteCurrentScreen::OnReset()
{
    m_model.Reset();
    ShowQuality();
    CheckDlgButton(IDC_MONO, 0);
}

void CRemoteCurrentScreen::OnOK()
{
    EnableSetupControls(*this, {IDOK, IDCANCEL}, FALSE);
    // Clicks on Mono have no handler of their own, so the tick of the camera on display must be
    // taken here or it would miss the file.
    m_model.SetMono(m_model.GetCurrentCamera(), IsDlgButtonChecked(IDC_MONO));
    if (!WriteCaptureOptions(&m_model.Options(), CaptureOptionsPath()))
    {
        // The shared send report is reused for a failed file write by giving it a result with one
        // failure. The page then goes on to the base OnOK either way.
        CSetupPageModel::tagSENDRESULT failed;
        failed.nFailed = 1;
        ReportSetupSendResult(failed);
    }
    CRemoteSetupPage::OnOK();
}

// Dropping down the camera list can bring both CBN_SELCHANGE and CBN_CLOSEUP for one choice. The
// second call passes the same camera with the box already showing its state.
BOOL CRemoteCurrentScreen::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == IDC_DEFAULT && code == BN_CLICKED)
        OnReset();
    else if (id == IDOK && code == BN_CLICKED)
        OnOK();
    else if (id == IDC_NEXT && code == BN_CLICKED)
        OnStep(1);
    else if (id == IDC_PREVIOUS && code == BN_CLICKED)
        OnStep(-1);
    else if (id == IDC_CAMERA && (code == CBN_SELCHANGE || code == CBN_CLOSEUP))
        OnCameraChosen();
    else if (id == IDC_QUALITY && code == CBN_SELCHANGE)
        TakeQuality();
    else
        return CRemoteSetupPage::OnCommand(wParam, lParam);
    return TRUE;
}
