/*
 * Shows and edits which cameras record audio and which send it live, in a form that depends on the
 * site's capture card. The model holds the loaded values and the controls hold the operator's
 * edits: ShowMasks copies model to controls, and ReadMasks copies them back before a send and when
 * the page is hidden. ApplyCardKind has to run before ShowMasks, because it fills the camera list
 * in which ShowMasks then selects an entry. Without a setup site no model is created, and the
 * handlers that can still run test for that.
 */
#include "remotesetup/RemoteAudioSetup.h"

#include "afx/WaitCursor.h"
#include "devicesetup/RemoteSetupConsole.h"
#include "devicesetup/SetupPageSkin.h"
#include "devicesetup/SetupPageUi.h"
#include "lang/LangManager.h"
#include "win/HtmlHelp.h"

#include <cstdio>
#include <utility>

namespace
{
using P = CRemoteAudioSetup;
using Model = CAudioSetupModel;
constexpr int kCameras = CAudioSetupModel::MAX_CAMERAS;
constexpr int kPerRow = 8;
constexpr int kToggleWidth = 48, kToggleHeight = 22, kToggleStep = 56, kRowStep = 26;
// Each block holds four rows of eight toggles. The record rows start at 48, 74, 100 and 126 and
// end at 148, above the live label at 154; the live rows end at 278, above the card text at 300.
constexpr int kRecordY = 48, kLiveY = 178;
constexpr char kHelpTopic[] = "\\Manual\\help.chm::/Overview_2_22.htm";

AFX_DLGTEMPLATE MakeTemplate()
{
    AFX_DLGTEMPLATE t = MakeSetupPageTemplate(P::IDD, "Audio");
    auto add = [&t](const char* cls, const char* text, UINT id, int x, int y, int cx, int cy,
                    DWORD style) {
        t.items.push_back({cls, text, id, x, y, cx, cy, style});
    };
    // Static, so that the texts outlive this call even if the template keeps only their pointers.
    // Four bytes hold two digits and the terminator.
    static char names[kCameras][4];
    add("STATIC", "Record", P::IDC_RECORD_LABEL, 24, 24, 200, 18, SS_LEFT);
    add("STATIC", "Live", P::IDC_LIVE_LABEL, 24, kLiveY - 24, 200, 18, SS_LEFT);
    for (int camera = 1; camera <= kCameras; ++camera)
    {
        std::snprintf(names[camera - 1], sizeof names[camera - 1], "%d", camera);
        // Camera 10 gets column 1 of row 1: x = 24 + 56 = 80, with its record toggle at y = 48 +
        // 26 = 74 and its live toggle at y = 178 + 26 = 204.
        const int x = 24 + ((camera - 1) % kPerRow) * kToggleStep;
        const int row = (camera - 1) / kPerRow;
        add("BUTTON", names[camera - 1], P::RecordToggleId(camera), x, kRecordY + row * kRowStep,
            kToggleWidth, kToggleHeight, BS_AUTOCHECKBOX | BS_PUSHLIKE | WS_TABSTOP);
        add("BUTTON", names[camera - 1], P::LiveToggleId(camera), x, kLiveY + row * kRowStep,
            kToggleWidth, kToggleHeight, BS_AUTOCHECKBOX | BS_PUSHLIKE | WS_TABSTOP);
    }
    add("STATIC", "", P::IDC_CARD_TEXT, 24, 300, 440, 18, SS_LEFT);
    add("STATIC", "Camera", P::IDC_CAMERA_LIST_LABEL, 24, 333, 90, 18, SS_LEFT);
    add("COMBOBOX", "", P::IDC_CAMERA_LIST, 120, 330, 140, 240,
        CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    add("BUTTON", "ON", P::IDC_SINGLE_LIVE, 276, 332, 80, 20, BS_AUTOCHECKBOX | WS_TABSTOP);
    add("STATIC", "", P::IDC_UNUSED_1877, 24, 360, 10, 10, SS_LEFT);
    add("STATIC", "", P::IDC_UNUSED_1004, 40, 360, 10, 10, SS_LEFT);
    AddSetupPageFooter(t, P::IDC_SETUP, "Setup");
    return t;
}
// Must stay above the registrar, which takes it at start-up: objects of one source file are
// constructed in the order they are defined.
const AFX_DLGTEMPLATE kTemplate = MakeTemplate();
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);
} // namespace

BEGIN_MESSAGE_MAP(CRemoteAudioSetup, CPropertyPage)
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

UINT CRemoteAudioSetup::RecordToggleId(int nCamera)
{
    // Cameras 1-8, 9-16 and 17-32 in three runs of ids.
    constexpr UINT kFirst = 1749, kNinth = 1759, kSeventeenth = 1783;
    // Camera 8 gives 1756, 9 gives 1759, 16 gives 1766, 17 gives 1783 and 32 gives 1798. The range
    // is not checked, so callers must pass 1 to 32.
    return nCamera <= 8    ? kFirst + UINT(nCamera - 1)
           : nCamera <= 16 ? kNinth + UINT(nCamera - 9)
                           : kSeventeenth + UINT(nCamera - 17);
}

UINT CRemoteAudioSetup::LiveToggleId(int nCamera)
{
    // Camera 1, then 2-29 and 30-32 around the hidden control 1877.
    constexpr UINT kFirst = 1799, kSecond = 1849, kThirtieth = 1878;
    // Camera 29 gives 1876 and camera 30 gives 1878, which steps over 1877; camera 32 gives 1880.
    return nCamera == 1    ? kFirst
           : nCamera <= 29 ? kSecond + UINT(nCamera - 2)
                           : kThirtieth + UINT(nCamera - 30);
}

CRemoteAudioSetup::CRemoteAudioSetup(UINT nIDTemplate) : CRemoteSetupPage(nIDTemplate) {}

void CRemoteAudioSetup::EnableSheet(BOOL bEnable)
{
    if (g_pRemoteSetupSheet && g_pRemoteSetupSheet->GetSheetWnd())
        g_pRemoteSetupSheet->GetSheetWnd()->EnableWindow(bEnable);
}

BOOL CRemoteAudioSetup::IsSingleChannel() const
{
    // FALSE as long as there is no model, so OnCommand can ask at any time.
    return m_pModel && m_pModel->IsSingleChannel();
}

CComboBox* CRemoteAudioSetup::CameraList()
{
    return static_cast<CComboBox*>(GetDlgItem(IDC_CAMERA_LIST));
}

BOOL CRemoteAudioSetup::OnInitDialog()
{
    CRemoteSetupPage::OnInitDialog();
    CSetupSite* const site = GetSetupSite();
    if (!site)
        return TRUE;
    // The sheet takes no mouse or keyboard input until the page is filled. It is enabled again
    // before a load failure is reported.
    EnableSheet(FALSE);
    GetDlgItem(IDC_UNUSED_1877)->ShowWindow(SW_HIDE);
    GetDlgItem(IDC_UNUSED_1004)->ShowWindow(SW_HIDE);
    SetTexts();
    SkinSetupPageButtons(*this, m_aPageButtons, IDC_SETUP);
    SkinToggles();
    m_pModel = std::make_unique<CAudioSetupModel>(site);
    const BOOL loaded = m_pModel->Load();
    // Without the record, or without the cameras it is for, nothing is sent.
    GetDlgItem(IDC_SETUP)->EnableWindow(loaded);
    // Runs after a failed load too, so the page still gets the form the model reports.
    ApplyCardKind();
    ShowMasks();
    m_bInitialised = TRUE;
    EnableSheet(TRUE);
    if (!loaded)
        ReportSetupLoadFailed(*this);
    return TRUE;
}

void CRemoteAudioSetup::SkinToggles()
{
    if (!SetupPageButtonSkin() || !g_pSkinLayout)
        return; // the plain toggles stay
    for (int camera = 1; camera <= kCameras; ++camera)
    {
        // A camera's record and live toggles both draw its cell, each in the middle of its
        // plain toggle's place.
        const tagPAGEELEMENT& e = g_pSkinLayout->m_aCameraToggle[camera - 1];
        const std::pair<CSkinButton*, UINT> toggles[] = {
            {&m_aRecordToggles[camera - 1], RecordToggleId(camera)},
            {&m_aLiveToggles[camera - 1], LiveToggleId(camera)}};
        for (const auto& [button, id] : toggles)
        {
            // The cell is centred on the plain toggle: one 41 wide around x = 48 starts at 48 - 20
            // = 28, the halves being rounded down.
            const CPoint centre = SetupControlRect(*this, id).CenterPoint();
            const CRect rect(CPoint(centre.x - e.cx / 2, centre.y - e.cy / 2), CSize(e.cx, e.cy));
            ReskinSetupButton(*this, *button, id, e, rect, CSkinButton::TYPE_CLICK_TOGGLE);
        }
    }
}

void CRemoteAudioSetup::SetTexts()
{
    static const std::pair<UINT, const char*> kTexts[] = {
        {IDC_CAMERA_LIST_LABEL, "_IDS_NORVALE_DIALOG_C_BTN_SORT1"},
        {IDC_RECORD_LABEL, "_IDS_AUDIO_RECORD"},
        {IDC_LIVE_LABEL, "_IDS_AUDIO_LIVE"}};
    SetWindowText(CLangManager::LoadString("_IDS_AUDIO_DLG_CAPTION"));
    for (const auto& text : kTexts)
        SetDlgItemText(text.first, CLangManager::LoadString(text.second));
    SetDlgItemText(IDC_SINGLE_LIVE, "ON");
}

void CRemoteAudioSetup::ShowToggle(UINT nID, const CAudioSetupModel::tagTOGGLE& state)
{
    CWnd* toggle = GetDlgItem(nID);
    toggle->ShowWindow(state.bShow ? SW_SHOW : SW_HIDE);
    toggle->EnableWindow(state.bEnable);
}

void CRemoteAudioSetup::ApplyCardKind()
{
    const BOOL single = IsSingleChannel();
    CComboBox* list = CameraList();
    // The page can be filled again when it is shown later; without the reset the cameras would be
    // listed twice.
    list->ResetContent();
    if (single)
    {
        // Each entry carries its camera number as item data, and ReadMasks takes the camera from
        // there, not from the entry's position.
        for (const Model::tagLISTITEM& item : m_pModel->GetCameraList())
            list->SetItemData(list->AddString(item.strText), DWORD_PTR(item.nCamera));
        list->SetCurSel(0);
    }
    for (UINT id : {UINT(IDC_SINGLE_LIVE), UINT(IDC_CAMERA_LIST_LABEL), UINT(IDC_CAMERA_LIST)})
        GetDlgItem(id)->ShowWindow(single ? SW_SHOW : SW_HIDE);
    GetDlgItem(IDC_SINGLE_LIVE)
        ->EnableWindow(single && Model::IsListLiveEnabled(list->GetCurSel()));
    for (int camera = 1; camera <= kCameras; ++camera)
    {
        ShowToggle(RecordToggleId(camera), m_pModel->GetRecordToggle(camera));
        ShowToggle(LiveToggleId(camera), m_pModel->GetLiveToggle(camera));
    }
    GetDlgItem(IDC_LIVE_LABEL)->ShowWindow(m_pModel->IsLiveSupported() ? SW_SHOW : SW_HIDE);
    SetDlgItemText(IDC_CARD_TEXT, m_pModel->GetCardText());
}

void CRemoteAudioSetup::ShowMasks()
{
    for (int camera = 1; camera <= Model::CARRIED_TOGGLES; ++camera)
        if (m_pModel->IsToggleCarried(camera))
        {
            CheckDlgButton(RecordToggleId(camera), m_pModel->IsRecordChecked(camera));
            CheckDlgButton(LiveToggleId(camera), m_pModel->IsLiveChecked(camera));
        }
    if (!IsSingleChannel())
        return;
    CComboBox* list = CameraList();
    // Selecting from code sends no CBN_SELCHANGE, so OnCameraListChange does not run and the live
    // box has to be enabled here, after the selection it depends on.
    list->SetCurSel(m_pModel->GetListSelection());
    GetDlgItem(IDC_SINGLE_LIVE)->EnableWindow(Model::IsListLiveEnabled(list->GetCurSel()));
    CheckDlgButton(IDC_SINGLE_LIVE, m_pModel->IsListLiveChecked());
}

void CRemoteAudioSetup::ReadMasks()
{
    Model::tagCONTROLS controls;
    for (int camera = 1; camera <= Model::CARRIED_TOGGLES; ++camera)
    {
        controls.abRecord[camera - 1] = IsDlgButtonChecked(RecordToggleId(camera)) != 0;
        controls.abLive[camera - 1] = IsDlgButtonChecked(LiveToggleId(camera)) != 0;
    }
    CComboBox* list = CameraList();
    // On cards without the camera list the box was left empty, so this is -1 and the model is
    // given NO_CAMERA.
    const int item = list->GetCurSel();
    controls.nListCamera = item >= 0 ? int(list->GetItemData(item)) : Model::NO_CAMERA;
    controls.bListLive = IsDlgButtonChecked(IDC_SINGLE_LIVE) != 0;
    m_pModel->TakeControls(controls);
}

void CRemoteAudioSetup::OnCameraListChange()
{
    // An entry that cannot have live audio also loses its check mark, otherwise ReadMasks would
    // still pass on the one set for the previous entry.
    const BOOL live = Model::IsListLiveEnabled(CameraList()->GetCurSel());
    if (!live)
        CheckDlgButton(IDC_SINGLE_LIVE, BST_UNCHECKED);
    GetDlgItem(IDC_SINGLE_LIVE)->EnableWindow(live);
}

void CRemoteAudioSetup::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CPropertyPage::OnShowWindow(bShow, nStatus);
    if (!m_pModel)
        return;
    if (!bShow)
    {
        // The edits go into the model now, because the next show sets the controls from the model
        // again.
        ReadMasks();
        m_bInitialised = FALSE;
    }
    else if (!m_bInitialised)
    {
        // The first show after OnInitDialog skips this, the page being filled already. The flag
        // stays FALSE from the first hide on, so every later show comes through here.
        m_pModel->LoadSiteModel();
        ApplyCardKind();
        ShowMasks();
    }
}

BOOL CRemoteAudioSetup::Send()
{
    if (!m_pModel || !m_pModel->IsAudioLoaded())
        return FALSE;
    // The inner block ends the wait cursor before the message box opens.
    BOOL sent = FALSE;
    {
        CWaitCursor wait; // until the result is told
        // Disabled so that a second click cannot start another send during this one; enabled again
        // whatever the result, so that the operator can retry.
        GetDlgItem(IDC_SETUP)->EnableWindow(FALSE);
        ReadMasks();
        sent = m_pModel->Send();
        GetDlgItem(IDC_SETUP)->EnableWindow(TRUE);
    }
    if (!sent)
        MessageBox(CLangManager::LoadString(SETUP_SEND_FAILED_KEY),
                   g_pRemoteSetupConsole ? g_pRemoteSetupConsole->GetModelName() : CString(),
                   MB_OK);
    return sent;
}

BOOL CRemoteAudioSetup::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == BN_CLICKED && id == IDC_SETUP)
        Send();
    else if (code == BN_CLICKED && id == IDC_HELP_BUTTON)
        ::HtmlHelp(m_hWnd, SetupWorkingFolder() + kHelpTopic, HH_DISPLAY_TOC, 0);
    else if (code == CBN_SELCHANGE && id == IDC_CAMERA_LIST)
        OnCameraListChange();
    else
    {
        // A single-channel card records one camera: a record toggle clicked is the only one.
        if (code == BN_CLICKED && IsSingleChannel())
            for (int camera = 1; camera <= kCameras; ++camera)
                if (id == RecordToggleId(camera))
                    for (int other = 1; other <= kCameras; ++other)
                        if (other != camera)
                            CheckDlgButton(RecordToggleId(other), BST_UNCHECKED);
        // Toggle clicks end up here as well. The clicked toggle keeps its own state, so switching
        // off the only checked one leaves no camera recording, and CheckDlgButton sends no
        // BN_CLICKED, so clearing the others does not re-enter this handler.
        return CRemoteSetupPage::OnCommand(wParam, lParam);
    }
    return TRUE;
}
