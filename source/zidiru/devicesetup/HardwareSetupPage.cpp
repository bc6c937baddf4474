#include "devicesetup/HardwareSetupPage.h"

#include "afx/WaitCursor.h"
#include "devicesetup/PtzModelTable.h"
#include "devicesetup/RemoteSetupConsole.h"
#include "devicesetup/SetupPageUi.h"
#include "devicesetup/SkinLayout.h"
#include "lang/LangManager.h"
#include "session/ModemEnumerator.h"
#include "win/HtmlHelp.h"
#include "win/Win32.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
using P = CHardwareSetupPage;
using M = CHardwareSetupModel;

constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr int kRowHeight = 24;
// Each group: its setup heading, then the column headings, then the rows.
constexpr int kCameraHeadingTop = 18;
constexpr int kCameraColumnsTop = 34;
constexpr int kCameraTop = 52;
constexpr int kUpperGroupHeight = 246;
constexpr int kLowerTop = 276; // the lower groups' setup headings stand 8 pixels above
constexpr int kLowerColumnsTop = kLowerTop + 8;
constexpr int kLowerRowsTop = kLowerTop + 26;
constexpr int kLowerGroupHeight = 266;
constexpr int kAlarmTop = kLowerTop + 220;
constexpr int kListDrop = 200;
// Scroll bar positions: the camera bar runs 0 to the camera count, the others 0 to 16.
constexpr int kRowBarEnd = 16;
// The scroll codes of a bar's top and bottom (the platform names the others).
constexpr UINT kScrollTop = 6;
constexpr UINT kScrollBottom = 7;
// The separator line stands this far left and this far above the skinned Send button.
constexpr int kSeparatorX = 12;
constexpr int kSeparatorGap = 12;
constexpr int kLastHour = 23;
// Sensors or outputs that need the second page of rows.
constexpr int kPagedCount = 16;
// Selections of the emergency preset list beyond this are stored as none.
constexpr int kMostPresetIndex = 11;
// The texts refusing what a field cannot hold.
const char kTextTooLongKey[] = "_IDS_SETUP_TEXT_TOO_LONG";
const char kInvalidOutputSensorKey[] = "_IDS_SETUP_INVALID_OUTPUT_SENSOR";
const char kInvalidWorkTimeKey[] = "_IDS_SETUP_INVALID_WORK_TIME";
const char kInvalidDwellKey[] = "_IDS_SETUP_INVALID_DWELL";

UINT Row(UINT first, int r)
{
    return first + UINT(r);
}
} // namespace

AFX_DLGTEMPLATE MakeHardwareSetupTemplate(UINT nIDTemplate, BOOL bNewer)
{
    AFX_DLGTEMPLATE t = MakeSetupPageTemplate(nIDTemplate, "Hardware Setup");
    auto add = [&t](const char* cls, const char* text, UINT id, int x, int y, int cx, int cy,
                    DWORD style) {
        t.items.push_back({cls, text, id, x, y, cx, cy, style});
    };
    // Cameras.
    add("BUTTON", "Cameras", 1044, 6, 4, 600, kUpperGroupHeight, BS_GROUPBOX);
    add("STATIC", "Camera Setup", 1045, 12, kCameraHeadingTop, 300, 16, SS_LEFT);
    add("STATIC", "Name", 1046, 58, kCameraColumnsTop, 110, 16, SS_LEFT);
    add("STATIC", "Sensor", 1047, 172, kCameraColumnsTop, 70, 16, SS_LEFT);
    add("STATIC", "Motion", 1060, 246, kCameraColumnsTop, 70, 16, SS_LEFT);
    add("STATIC", "P/T", 1048, 320, kCameraColumnsTop, 40, 16, SS_LEFT);
    if (bNewer)
    {
        add("STATIC", "Type", 1051, 364, kCameraColumnsTop, 130, 16, SS_LEFT);
        add("STATIC", "Emergency", 1061, 498, kCameraColumnsTop, 90, 16, SS_LEFT);
    }
    for (int r = 0; r < P::ROWS; ++r)
    {
        const int y = kCameraTop + r * kRowHeight;
        add("BUTTON", "", Row(P::IDC_CAMERA_SWITCH, r), 12, y, 18, 20, kCheck);
        add("STATIC", "", Row(P::IDC_CAMERA_NUMBER, r), 32, y + 2, 24, 18, SS_LEFT);
        add("EDIT", "", Row(P::IDC_CAMERA_NAME, r), 58, y, 110, 22, kEdit);
        add("EDIT", "", Row(P::IDC_CAMERA_SENSOR, r), 172, y, 70, 22, kEdit);
        add("EDIT", "", Row(P::IDC_CAMERA_MOTION, r), 246, y, 70, 22, kEdit);
        add("BUTTON", "", Row(P::IDC_CAMERA_PTZ, r), 328, y, 20, 20, kCheck);
        if (bNewer)
        {
            add("COMBOBOX", "", Row(P::IDC_CAMERA_MODEL, r), 364, y, 130, kListDrop,
                kList | CBS_SORT);
            add("COMBOBOX", "", Row(P::IDC_CAMERA_PRESET, r), 498, y, 90, kListDrop, kList);
        }
    }
    add("SCROLLBAR", "", P::IDC_CAMERA_BAR, 588, kCameraTop, 16, P::ROWS * kRowHeight, SBS_VERT);

    // External monitor.
    add("BUTTON", "External Monitor", P::IDC_EXT_GROUP, 612, 4, 162, kUpperGroupHeight,
        BS_GROUPBOX);
    for (int k = 0; k < P::EXT_BOXES; ++k)
        add("BUTTON", "", Row(P::IDC_EXT_CAMERA_FIRST, k), 614 + (k / 8) * 71, 20 + (k % 8) * 20,
            70 + (k / 8), 20, kCheck); // the second column's numbers take two digits
    add("SCROLLBAR", "", P::IDC_EXT_BAR, 757, 20, 15, 160, SBS_VERT);
    add("STATIC", "Dwell (sec)", P::IDC_EXT_LABEL, 618, 184, 80, 18, SS_LEFT);
    add("COMBOBOX", "", P::IDC_DWELL, 700, 181, 54, kListDrop,
        CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP);
    if (bNewer)
    {
        add("STATIC", "VOUT2 Display Mode", P::IDC_VOUT2_LABEL, 618, 208, 70, 18,
            SS_LEFT | WS_DISABLED);
        add("COMBOBOX", "", P::IDC_VOUT2_LIST, 690, 205, 80, kListDrop, kList);
    }

    // Sensors.
    add("BUTTON", "Sensors", 1049, 6, kLowerTop - 22, 340, kLowerGroupHeight, BS_GROUPBOX);
    add("STATIC", "Sensor Setup", 1050, 12, kLowerTop - 8, 84, 16, SS_LEFT);
    if (bNewer)
        add("STATIC", "Sensor Presets", 1461, 98, kLowerTop - 8, 220, 16, SS_LEFT);
    else
        add("STATIC", "[Auto ON/OFF Time]", P::IDC_SENSOR_TIME_HEADING, 98, kLowerTop - 8, 220, 16,
            SS_LEFT);
    for (int r = 0; r < P::ROWS; ++r)
    {
        const int y = kLowerRowsTop + r * kRowHeight;
        add("BUTTON", "", Row(P::IDC_SENSOR_SWITCH, r), 12, y, 44, 20, kCheck);
        add("BUTTON", "NC", Row(P::IDC_SENSOR_CONTACT, r), 58, y, 36, 22,
            BS_AUTOCHECKBOX | BS_PUSHLIKE | WS_TABSTOP);
        if (bNewer)
        {
            add("EDIT", "", Row(P::IDC_SENSOR_CAMERA_TEXT, r), 98, y, 120, 22, kEdit);
            add("COMBOBOX", "", Row(P::IDC_SENSOR_PRESET, r), 222, y, 96, kListDrop, kList);
            continue;
        }
        add("COMBOBOX", "", Row(P::IDC_SENSOR_ON_HOUR, r), 98, y, 50, kListDrop, kList);
        add("COMBOBOX", "", Row(P::IDC_SENSOR_ON_MINUTE, r), 150, y, 50, kListDrop, kList);
        add("STATIC", "~", Row(P::IDC_SENSOR_PRESET, r), 204, y + 2, 10, 18, SS_LEFT);
        add("COMBOBOX", "", Row(P::IDC_SENSOR_OFF_HOUR, r), 216, y, 50, kListDrop, kList);
        add("COMBOBOX", "", Row(P::IDC_SENSOR_OFF_MINUTE, r), 268, y, 50, kListDrop, kList);
    }
    add("SCROLLBAR", "", P::IDC_SENSOR_BAR, 324, kLowerRowsTop, 16, P::ROWS * kRowHeight, SBS_VERT);
    add("BUTTON", "Use alarm", P::IDC_USE_ALARM, 12, kAlarmTop, 150, 20,
        BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP);
    add("BUTTON", "Not use alarm", P::IDC_NOT_USE_ALARM, 170, kAlarmTop, 150, 20,
        BS_AUTORADIOBUTTON);

    // Control outputs.
    add("BUTTON", "Control Outputs", 1052, 352, kLowerTop - 22, 422, kLowerGroupHeight,
        BS_GROUPBOX);
    add("STATIC", "Control Output Setup", 1053, 356, kLowerTop - 8, 290, 16, SS_LEFT);
    add("STATIC", "Name", 1054, 396, kLowerColumnsTop, 80, 16, SS_LEFT);
    add("STATIC", "On ~ Off", 1055, 478, kLowerColumnsTop, 160, 16, SS_LEFT);
    add("STATIC", "Sensor", 1056, 648, kLowerColumnsTop, 40, 16, SS_LEFT);
    add("STATIC", "Time", 1057, 690, kLowerColumnsTop, 52, 16, SS_LEFT);
    for (int r = 0; r < P::ROWS; ++r)
    {
        const int y = kLowerRowsTop + r * kRowHeight;
        add("BUTTON", "", Row(P::IDC_OUTPUT_SWITCH, r), 356, y, 38, 20, kCheck);
        add("EDIT", "", Row(P::IDC_OUTPUT_NAME, r), 396, y, 80, 22, kEdit);
        add("COMBOBOX", "", Row(P::IDC_OUTPUT_ON_HOUR, r), 478, y, 40, kListDrop, kList);
        add("COMBOBOX", "", Row(P::IDC_OUTPUT_ON_MINUTE, r), 520, y, 40, kListDrop, kList);
        add("COMBOBOX", "", Row(P::IDC_OUTPUT_OFF_HOUR, r), 564, y, 40, kListDrop, kList);
        add("COMBOBOX", "", Row(P::IDC_OUTPUT_OFF_MINUTE, r), 606, y, 40, kListDrop, kList);
        add("EDIT", "", Row(P::IDC_OUTPUT_SENSOR, r), 648, y, 38, 22, kEdit | ES_NUMBER);
        add("EDIT", "", Row(P::IDC_OUTPUT_SECONDS, r), 690, y, 50, 22, kEdit | ES_NUMBER);
        add("STATIC", "Sec", Row(P::IDC_OUTPUT_SEC_LABEL, r), 742, y + 2, 22, 18, SS_LEFT);
    }
    add("SCROLLBAR", "", P::IDC_OUTPUT_BAR, 756, kLowerTop - 8, 16, 16, SBS_VERT);
    // Row labels of the site's own template that this page never shows: its rows' numbers
    // follow the paging in the camera number labels, the switches and the boxes instead.
    for (int r = 0; r < P::ROWS; ++r)
        for (UINT first :
             {UINT(P::IDC_ROW_LABEL_S), UINT(P::IDC_ROW_LABEL_M), UINT(P::IDC_ROW_LABEL_E)})
            add("STATIC", "", Row(first, r), 0, 0, 10, 10, SS_LEFT);

    add("BUTTON", "Setup", P::IDC_SETUP_TOGGLE, 0, 0, 10, 10,
        BS_AUTOCHECKBOX | BS_PUSHLIKE | WS_DISABLED);
    AddSetupPageFooter(t, P::IDC_SEND, "Send", bNewer);
    return t;
}

BEGIN_MESSAGE_MAP(CHardwareSetupPage, CRestorePropertyPage)
ON_CONTROL_RANGE(BN_CLICKED, P::IDC_SENSOR_CONTACT, P::IDC_SENSOR_CONTACT + P::ROWS - 1,
                 OnContactClicked)
ON_WM_VSCROLL()
ON_BN_CLICKED(P::IDC_SEND, OnSend)
ON_BN_CLICKED(P::IDC_SETUP_TOGGLE, OnSetupToggle)
ON_BN_CLICKED(P::IDC_HELP_BUTTON, OnHelp)
ON_CONTROL_RANGE(CBN_SELCHANGE, P::IDC_CAMERA_PRESET, P::IDC_CAMERA_PRESET + P::ROWS - 1,
                 OnEmergencyPresetChanged)
ON_CONTROL_RANGE(CBN_SELCHANGE, P::IDC_CAMERA_MODEL, P::IDC_CAMERA_MODEL + P::ROWS - 1,
                 OnModelChanged)
ON_CONTROL_RANGE(BN_CLICKED, P::IDC_CAMERA_SWITCH, P::IDC_CAMERA_SWITCH + P::ROWS - 1,
                 OnCameraClicked)
ON_CONTROL_RANGE(BN_CLICKED, P::IDC_CAMERA_PTZ, P::IDC_CAMERA_PTZ + P::ROWS - 1, OnPanTiltClicked)
ON_CONTROL_RANGE(BN_CLICKED, P::IDC_SENSOR_SWITCH, P::IDC_SENSOR_SWITCH + P::ROWS - 1,
                 OnSensorClicked)
END_MESSAGE_MAP()

CHardwareSetupPage::CHardwareSetupPage(UINT nIDTemplate, BOOL bNewer)
    : CRemoteSetupPage(nIDTemplate), m_bNewer(bNewer)
{
}

CHardwareSetupPage::~CHardwareSetupPage() = default;

void CHardwareSetupPage::Show(UINT nID, BOOL bShow)
{
    if (CWnd* control = GetDlgItem(int(nID)))
        control->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

void CHardwareSetupPage::Enable(UINT nID, BOOL bEnable)
{
    if (CWnd* control = GetDlgItem(int(nID)))
        control->EnableWindow(bEnable);
}

int CHardwareSetupPage::SelectedNumber(UINT nID, int nKeep)
{
    CComboBox* list = Combo(nID);
    const int sel = list ? list->GetCurSel() : CB_ERR;
    if (sel == CB_ERR)
        return nKeep; // a list without a selection keeps the stored value
    CString text;
    list->GetLBText(sel, text);
    return std::atoi(text);
}

void CHardwareSetupPage::FillNumberList(UINT nID, int nFirst, int nLast, int nStep,
                                        LPCSTR pszFormat)
{
    CComboBox* list = Combo(nID);
    if (!list)
        return;
    list->ResetContent();
    for (int n = nFirst; n <= nLast; n += nStep)
    {
        CString text;
        text.Format(pszFormat, n);
        list->AddString(text);
    }
}

void CHardwareSetupPage::SetControlTexts()
{
    // Controls of the same kind, first id and key stem: the control first + i - 1 takes the key
    // stem followed by i.
    static const struct
    {
        UINT first;
        int count;
        const char* stem;
    } kNumbered[] = {
        {IDC_CAMERA_SWITCH, ROWS, "_IDS_REMOTE_HARDWARE_SETUP_C_CHECK_CAMERA"},
        {IDC_CAMERA_PTZ, ROWS, "_IDS_REMOTE_HARDWARE_SETUP_C_CHECK_PANTILT"},
        {IDC_SENSOR_SWITCH, ROWS, "_IDS_REMOTE_HARDWARE_SETUP_C_CHECK_SENSOR"},
        {IDC_SENSOR_CONTACT, ROWS, "_IDS_REMOTE_HARDWARE_SETUP_C_CHECK_SENSOR_OUT"},
        {IDC_SENSOR_PRESET, ROWS, "_IDS_REMOTE_HARDWARE_SETUP_C_STATICSEN_M"},
        {IDC_OUTPUT_SWITCH, ROWS, "_IDS_REMOTE_HARDWARE_SETUP_C_CHECK_ETC1_OUT"},
        {IDC_OUTPUT_SEC_LABEL, ROWS, "_IDS_REMOTE_HARDWARE_SETUP_C_STATIC"},
        {IDC_EXT_CAMERA_FIRST, EXT_BOXES, "_IDS_REMOTE_HARDWARE_SETUP_C_CHECK_ECAMERA"},
        {IDC_ROW_LABEL_S, ROWS, "_IDS_REMOTE_HARDWARE_SETUP_C_STATIC_S"},
        {IDC_ROW_LABEL_M, ROWS, "_IDS_REMOTE_HARDWARE_SETUP_C_STATIC_M"},
        {IDC_ROW_LABEL_E, ROWS, "_IDS_REMOTE_HARDWARE_SETUP_C_STATIC_E"},
    };
    for (const auto& group : kNumbered)
        for (int i = 1; i <= group.count; ++i)
        {
            CString key;
            key.Format("%s%d", group.stem, i);
            SetText(group.first + UINT(i - 1), key);
        }
    static const std::pair<UINT, const char*> kTexts[] = {
        {IDC_SETUP_TOGGLE, "_IDS_REMOTE_HARDWARE_SETUP_C_CHECK_SETUP"},
        {IDC_SEND, "_IDS_REMOTE_HARDWARE_SETUP_C_BTN_SEND_DATA_FILE"},
        {IDC_USE_ALARM, "_IDS_USE_ALARM"},
        {IDC_NOT_USE_ALARM, "_IDS_NOT_USE_ALARM"},
        {1049, "_IDS_REMOTE_HARDWARE_SETUP_C_STATIC_SENSORBOX"},
        {1044, "_IDS_REMOTE_HARDWARE_SETUP_C_STATIC_CAMBOX"},
        {1052, "_IDS_REMOTE_HARDWARE_SETUP_C_STATIC_CONTROLBOX"},
        {IDC_EXT_LABEL, "_IDS_REMOTE_HARDWARE_SETUP_C_STATIC_EXTMONSEL"},
        {IDC_EXT_GROUP, "_IDS_REMOTE_HARDWARE_SETUP_C_STATIC_EXTMONBOX"},
        {1045, "_IDS_REMOTE_HARDWARE_SETUP_C_STATIC_CAMSETUP"},
        {1046, "_IDS_REMOTE_HARDWARE_SETUP_C_STATIC_CAMNAME"},
        {1047, "_IDS_REMOTE_HARDWARE_SETUP_C_STATIC_CAMSENSOR"},
        {1060, "_IDS_REMOTE_HARDWARE_SETUP_C_STATIC_CAMMOTION"},
        {1048, "_IDS_REMOTE_HARDWARE_SETUP_C_STATIC_CAMPT"},
        {1050, "_IDS_REMOTE_HARDWARE_SETUP_C_STATIC_SENSORSETUP"},
        {1054, "_IDS_REMOTE_HARDWARE_SETUP_C_STATIC_CONTROLNAME"},
        {1055, "_IDS_REMOTE_HARDWARE_SETUP_C_STATIC_CONTROLOFF"},
        {1057, "_IDS_REMOTE_HARDWARE_SETUP_C_STATIC_CONTROLSEC"},
        {1056, "_IDS_REMOTE_HARDWARE_SETUP_C_STATIC_CONTROLSENSOR"},
        {IDC_SETUP_PAGE_CLOSE, "_IDS_REMOTE_HARDWARE_SETUP_C_BTN_CLOSE"},
        {IDC_HELP_BUTTON, "_IDS_REMOTE_HARDWARE_SETUP_C_BTN_HELP"},
    };
    for (const auto& text : kTexts)
        SetText(text.first, text.second);
    if (m_bNewer)
    {
        SetText(1051, "_IDS_REMOTE_HARDWARE_SETUP_C_STATIC_TYPE");
        SetText(1061, "_IDS_SETUP_HW_EMERGENCY");
        // The site's own page heads its output group with the camera group's key.
        SetText(1053, "_IDS_REMOTE_HARDWARE_SETUP_C_STATIC_CAMSETUP");
        SetText(1461, "_IDS_PPHW_STATIC_SSPRST_SETUP");
    }
    else
    {
        SetText(IDC_SENSOR_TIME_HEADING, "_IDS_REMOTE_HARDWARE_SETUP_C_STATIC_SENSOROFF");
        SetText(1053, "_IDS_REMOTE_HARDWARE_SETUP_C_STATIC_CONTROLSETUP");
    }
}

void CHardwareSetupPage::SetText(UINT nID, LPCSTR pszKey)
{
    // A list takes no caption: its items are its text.
    CWnd* control = GetDlgItem(int(nID));
    char cls[16] = {};
    if (control)
        ::GetClassName(control->m_hWnd, cls, int(sizeof cls));
    if (control && std::strcmp(cls, "COMBOBOX") != 0)
        control->SetWindowText(CLangManager::LoadString(pszKey));
}

BOOL CHardwareSetupPage::OnInitDialog()
{
    CRemoteSetupPage::OnInitDialog();
    CSetupSite* const site = GetSetupSite();
    if (!site)
        return TRUE;
    CWnd* const sheet = g_pRemoteSetupSheet->GetSheetWnd();
    if (sheet)
        sheet->EnableWindow(FALSE);
    m_bPresetVersion = m_bNewer && site->IsSiteVersionAtLeast("4.130 Alpha13");
    m_pModel = std::make_unique<CHardwareSetupModel>(site, m_bNewer);
    const CHardwareSetupModel::tagSITECOUNTS counts = m_pModel->ReadSiteCounts(
        g_pRemoteSetupConsole && g_pRemoteSetupConsole->Supports32Cameras());
    m_nCameraCount = counts.nCameras;
    m_nSensorCount = counts.nSensors;
    m_nOutputCount = counts.nOutputs;
    SetControlTexts();
    // The setup toggle does nothing and is never shown; left out, it sits on the camera frame.
    Show(IDC_SETUP_TOGGLE, FALSE);
    for (int r = 0; r < ROWS; ++r)
        for (UINT first : {IDC_ROW_LABEL_S, IDC_ROW_LABEL_M, IDC_ROW_LABEL_E})
            Show(Row(first, r), FALSE);
    // The rows' texts are the site's, each taking no more than the page stores of it.
    for (int r = 0; r < ROWS; ++r)
    {
        ShowSiteText(*this, Row(IDC_CAMERA_NAME, r), M::NAME_CHARS);
        ShowSiteText(*this, Row(IDC_CAMERA_SENSOR, r), M::CAMERA_TEXT_CHARS);
        ShowSiteText(*this, Row(IDC_CAMERA_MOTION, r), M::CAMERA_TEXT_CHARS);
        ShowSiteText(*this, Row(IDC_OUTPUT_NAME, r), M::OUTPUT_NAME_CHARS);
        ShowSiteText(*this, Row(IDC_SENSOR_CAMERA_TEXT, r), M::PRESET_TEXT_CHARS);
    }
    const BOOL popup =
        g_pRemoteSetupConsole &&
        g_pRemoteSetupConsole->ShowWaitPopup(
            this, CLangManager::LoadString("_IDS_MSG_C_SYS_HARDWARE"), 0, "\\Data\\findcomp.avi");
    ApplyButtonSkins();
    LimitTextBoxes();
    LoadAndShowSetup();
    if (m_toolTip.Create(this))
        for (int r = 0; r < ROWS; ++r)
            m_toolTip.AddTool(GetDlgItem(int(Row(IDC_SENSOR_CONTACT, r))),
                              "Normal Close/Normal Open");
    auto bar = [this](UINT id, int nMax)
    {
        if (auto* scroll = static_cast<CScrollBar*>(GetDlgItem(int(id))))
        {
            scroll->SetScrollRange(0, nMax);
            scroll->SetScrollPos(0);
        }
    };
    bar(IDC_CAMERA_BAR, m_nCameraCount);
    bar(IDC_EXT_BAR, 1);
    bar(IDC_SENSOR_BAR, kRowBarEnd);
    bar(IDC_OUTPUT_BAR, kRowBarEnd);
    if (popup)
        g_pRemoteSetupConsole->HideWaitPopup();
    if (sheet && g_pRemoteSetupSheet)
        sheet->EnableWindow(TRUE);
    return TRUE;
}

void CHardwareSetupPage::SetRestoreControls(std::initializer_list<std::pair<int, int>> combos,
                                            std::initializer_list<std::pair<int, int>> edits)
{
    auto ids = [](std::initializer_list<std::pair<int, int>> ranges)
    {
        std::vector<int> all;
        for (const auto& range : ranges)
            for (int id = range.first; id <= range.second; ++id)
                all.push_back(id);
        return all;
    };
    std::vector<int> comboIds = ids(combos), editIds = ids(edits);
    SetComboBoxID(comboIds.data(), int(comboIds.size()));
    SetEditID(editIds.data(), int(editIds.size()));
}

void CHardwareSetupPage::ApplyButtonSkins()
{
    m_pButtonSkin = g_pRemoteSetupSheet ? g_pRemoteSetupSheet->GetButtonSkin() : nullptr;
    if (!m_pButtonSkin || !g_pSkinLayout)
        return; // the plain buttons stay
    const UINT ids[CSkinLayout::PAGE_BUTTONS] = {IDC_SEND, IDC_SETUP_PAGE_CLOSE, IDC_HELP_BUTTON};
    for (int b = 0; b < CSkinLayout::PAGE_BUTTONS; ++b)
    {
        CWnd* plain = GetDlgItem(int(ids[b]));
        if (!plain)
            continue; // the older page has no Help
        CString text;
        plain->GetWindowText(text);
        plain->DestroyWindow();
        const tagPAGEELEMENT& e = g_pSkinLayout->m_aPageButton[b];
        if (!m_aButtons[b].Create(text, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
                                  CRect(e.x, e.y, e.x + e.cx, e.y + e.cy), this, ids[b]))
            continue;
        m_aButtons[b].SetSkin(m_pButtonSkin, e.cellX, e.cellY, e.cx, e.cy);
        m_aButtons[b].SetButtonType(CSkinButton::TYPE_PUSH, 0);
    }
    if (CWnd* separator = GetDlgItem(IDC_SEPARATOR))
    {
        CRect rect;
        separator->GetWindowRect(&rect);
        const int sendTop = g_pSkinLayout->m_aPageButton[CSkinLayout::PAGE_SEND].y;
        separator->MoveWindow(kSeparatorX, sendTop - kSeparatorGap, rect.Width(), rect.Height());
    }
}

void CHardwareSetupPage::LoadAndShowSetup()
{
    m_pModel->Load();
    const CString caption = g_pRemoteSetupConsole ? g_pRemoteSetupConsole->GetModelName() : "";
    if (!m_pModel->IsHardwareLoaded())
    {
        for (UINT bar : {IDC_SENSOR_BAR, IDC_CAMERA_BAR, IDC_EXT_BAR, IDC_OUTPUT_BAR})
            Show(bar, FALSE);
        MessageBox(CLangManager::LoadString("_IDS_MSG_C_FILE_HW"), caption, MB_OK | MB_ICONWARNING);
        Enable(IDC_USE_ALARM, FALSE);
        Enable(IDC_NOT_USE_ALARM, FALSE);
    }
    for (int r = 0; r < ROWS; ++r)
        Enable(Row(IDC_CAMERA_SWITCH, r), FALSE); // the site's cameras are shown, never switched
    for (int r = 0; r < ROWS; ++r)
    {
        FillNumberList(Row(IDC_OUTPUT_ON_HOUR, r), 0, kLastHour, 1);
        FillNumberList(Row(IDC_OUTPUT_ON_MINUTE, r), 0, 55, 5);
        FillNumberList(Row(IDC_OUTPUT_OFF_HOUR, r), 0, kLastHour, 1);
        FillNumberList(Row(IDC_OUTPUT_OFF_MINUTE, r), 0, 55, 5);
    }
    FillNumberList(IDC_DWELL, M::DWELL_LEAST, M::DWELL_MOST, 1, "%d");
    if (m_bNewer)
        FillSensorPresetRows(0);
    if (m_pModel->IsHardwareLoaded())
    {
        const int32_t use = m_pModel->Hardware().nAlarmUse;
        CheckDlgButton(IDC_USE_ALARM, use == 0);
        CheckDlgButton(IDC_NOT_USE_ALARM, use == 1);
    }
    if (!m_pModel->IsOutputsLoaded())
    {
        Show(IDC_OUTPUT_BAR, FALSE);
        MessageBox(CLangManager::LoadString("_IDS_MSG_C_FILE_AC"), caption, MB_OK | MB_ICONWARNING);
    }
    ApplyVisibility();
    ShowAllRows();
    ShowExternalMonitor();
    // The newer page sends nothing without the hardware and output records it is built on; the
    // older one sends what did load (a record that did not is never stored).
    if (m_bNewer)
        Enable(IDC_SEND, m_pModel->IsHardwareLoaded() && m_pModel->IsOutputsLoaded());
    ReportOtherRecordsNotLoaded();
}

void CHardwareSetupPage::LimitTextBoxes()
{
    const struct
    {
        UINT first;
        int chars;
    } boxes[] = {{IDC_CAMERA_NAME, M::NAME_CHARS},
                 {IDC_CAMERA_SENSOR, M::CAMERA_TEXT_CHARS},
                 {IDC_CAMERA_MOTION, M::CAMERA_TEXT_CHARS},
                 {IDC_SENSOR_CAMERA_TEXT, M::PRESET_TEXT_CHARS},
                 {IDC_OUTPUT_NAME, M::OUTPUT_NAME_CHARS},
                 {IDC_OUTPUT_SENSOR, M::OUTPUT_SENSOR_DIGITS},
                 {IDC_OUTPUT_SECONDS, M::WORK_SECONDS_DIGITS}};
    // The older page has no texts of linked presets: a box that is not there is skipped.
    for (const auto& box : boxes)
        for (int r = 0; r < ROWS; ++r)
            if (CWnd* edit = GetDlgItem(int(Row(box.first, r))))
                edit->SendMessage(EM_LIMITTEXT, WPARAM(box.chars));
}

void CHardwareSetupPage::ReportOtherRecordsNotLoaded()
{
    const BOOL models = m_bNewer && !m_pModel->IsModelsLoaded();
    const BOOL presets = m_pModel->HasLinkedPresets() && !m_pModel->IsPresetsLoaded();
    const BOOL extMonitor = m_bExtShown && !m_pModel->IsExtMonitorLoaded();
    if (models || presets || extMonitor)
        ReportSetupLoadFailed(*this);
}

BOOL CHardwareSetupPage::ModelsEditable() const
{
    return m_bNewer && m_pModel->IsHardwareLoaded() && m_pModel->IsModelsLoaded();
}

BOOL CHardwareSetupPage::ExtMonitorEditable() const
{
    return m_bExtShown && m_pModel->IsExtMonitorLoaded() && m_pModel->IsHardwareLoaded();
}

void CHardwareSetupPage::ApplyVisibility()
{
    if (m_nCameraCount <= ROWS)
        for (UINT bar : {IDC_CAMERA_BAR, IDC_OUTPUT_BAR, IDC_SENSOR_BAR})
            Show(bar, FALSE);
    if (m_nSensorCount < kPagedCount)
        Show(IDC_SENSOR_BAR, FALSE);
    if (m_nOutputCount < kPagedCount)
        Show(IDC_OUTPUT_BAR, FALSE);
    for (int r = m_nCameraCount; r < ROWS; ++r)
        for (UINT first : {IDC_CAMERA_SWITCH, IDC_CAMERA_NUMBER, IDC_CAMERA_NAME, IDC_CAMERA_SENSOR,
                           IDC_CAMERA_MOTION, IDC_CAMERA_PTZ, IDC_CAMERA_MODEL, IDC_CAMERA_PRESET})
            Show(Row(first, r), FALSE);
    for (int r = m_nSensorCount; r < ROWS; ++r)
    {
        for (UINT first :
             {IDC_SENSOR_SWITCH, IDC_SENSOR_CONTACT, IDC_SENSOR_CAMERA_TEXT, IDC_SENSOR_PRESET})
            Show(Row(first, r), FALSE);
        HideSensorRowExtras(r);
    }
    for (int r = m_nOutputCount; r < ROWS; ++r)
        for (UINT first : {IDC_OUTPUT_SWITCH, IDC_OUTPUT_NAME, IDC_OUTPUT_ON_HOUR,
                           IDC_OUTPUT_ON_MINUTE, IDC_OUTPUT_OFF_HOUR, IDC_OUTPUT_OFF_MINUTE,
                           IDC_OUTPUT_SENSOR, IDC_OUTPUT_SECONDS, IDC_OUTPUT_SEC_LABEL})
            Show(Row(first, r), FALSE);

    // External monitor.
    const CHardwareSetupModel::tagSITECOUNTS counts = m_pModel->ReadSiteCounts(
        g_pRemoteSetupConsole && g_pRemoteSetupConsole->Supports32Cameras());
    m_bExtShown = m_bNewer ? m_pModel->ShowsExternalMonitor(counts.bOverlay) : !counts.bOverlay;
    if (!m_bExtShown)
    {
        for (UINT id : {IDC_EXT_GROUP, IDC_EXT_LABEL, IDC_DWELL, IDC_EXT_BAR, IDC_VOUT2_LABEL,
                        IDC_VOUT2_LIST})
            Show(id, FALSE);
        for (int k = 0; k < EXT_BOXES; ++k)
            Show(Row(IDC_EXT_CAMERA_FIRST, k), FALSE);
    }
    else
    {
        const int boxes = std::min(m_nCameraCount, EXT_BOXES);
        for (int k = boxes; k < EXT_BOXES; ++k)
            Show(Row(IDC_EXT_CAMERA_FIRST, k), FALSE);
        Show(IDC_VOUT2_LABEL, m_pModel->HasVout2());
        Show(IDC_VOUT2_LIST, m_pModel->HasVout2());
        if (m_pModel->HasVout2() && Combo(IDC_VOUT2_LIST))
        {
            Combo(IDC_VOUT2_LIST)->ResetContent();
            Combo(IDC_VOUT2_LIST)->AddString("Division");
            Combo(IDC_VOUT2_LIST)->AddString("Full Screen");
        }
    }
    // The older sites' page keeps its bar whatever the camera count (it pages no further than
    // the site's cameras).
    if (m_bNewer && m_nCameraCount <= EXT_BOXES)
        Show(IDC_EXT_BAR, FALSE);
}

BOOL CHardwareSetupPage::IsExtCameraUsable(int nCamera) const
{
    const BYTE flags = m_pModel->Hardware().byCamera[nCamera];
    // The older sites' page takes any flags at all; the newer one the camera switched on.
    return m_bNewer ? M::IsCameraOn(flags) : flags != 0;
}

// Camera rows.

void CHardwareSetupPage::ShowCameraRow(int nRow)
{
    const int c = m_nCameraOffset + nRow; // index from 0
    tagHWSETUP& hw = m_pModel->Hardware();
    const BOOL on = M::IsCameraOn(hw.byCamera[c]);
    const BOOL ptz = on && (hw.byCamera[c] & M::CAMERA_PTZ_BITS) != 0;
    CheckDlgButton(int(Row(IDC_CAMERA_SWITCH, nRow)), on);
    CheckDlgButton(int(Row(IDC_CAMERA_PTZ, nRow)), ptz);
    SetDlgItemInt(int(Row(IDC_CAMERA_NUMBER, nRow)), UINT(c + 1));
    SetDlgItemText(int(Row(IDC_CAMERA_NAME, nRow)),
                   M::FieldText(hw.szCameraName[c], sizeof hw.szCameraName[c]));
    SetDlgItemText(int(Row(IDC_CAMERA_SENSOR, nRow)),
                   M::FieldText(hw.szCameraSensor[c], sizeof hw.szCameraSensor[c]));
    SetDlgItemText(int(Row(IDC_CAMERA_MOTION, nRow)),
                   M::FieldText(hw.szCameraMotion[c], sizeof hw.szCameraMotion[c]));
    const BOOL editable = on && m_pModel->IsHardwareLoaded();
    for (UINT first : {IDC_CAMERA_NAME, IDC_CAMERA_SENSOR, IDC_CAMERA_MOTION, IDC_CAMERA_PTZ})
        Enable(Row(first, nRow), editable);
    if (!m_bNewer)
        return;
    CComboBox* models = Combo(Row(IDC_CAMERA_MODEL, nRow));
    models->ResetContent();
    int count = 0;
    GetPtzModelCount(&count);
    for (int code = 0; code < count; ++code)
    {
        CString text;
        if (GetPtzModelName(unsigned(code), text) == ptzmodel::RESULT_OK && !text.IsEmpty())
            models->AddString(text);
    }
    // Without the site's table no model is known: none is shown as the camera's.
    CString current;
    if (m_pModel->IsModelsLoaded() &&
        GetPtzModelName(unsigned(m_pModel->Models().entry[c].nProtocol), current) ==
            ptzmodel::RESULT_OK)
        models->SetCurSel(models->FindStringExact(-1, current));
    UpdatePresetList(nRow);
}

void CHardwareSetupPage::UpdatePresetList(int nRow)
{
    const int c = m_nCameraOffset + nRow;
    // The lists store into the model table and the hardware record: both must have loaded.
    const BOOL ptz = IsChecked(Row(IDC_CAMERA_PTZ, nRow)) && ModelsEditable();
    Enable(Row(IDC_CAMERA_MODEL, nRow), ptz);
    Enable(Row(IDC_CAMERA_PRESET, nRow), ptz);
    CComboBox* models = Combo(Row(IDC_CAMERA_MODEL, nRow));
    CComboBox* presets = Combo(Row(IDC_CAMERA_PRESET, nRow));
    const int sel = models->GetCurSel();
    int code = -1;
    if (sel != CB_ERR)
    {
        CString text;
        models->GetLBText(sel, text);
        if (GetPtzModelCode(text, &code) != ptzmodel::RESULT_OK)
            code = -1;
    }
    if (code < 0)
    {
        // No model chosen: the stored code and preset stay; there is nothing to choose from.
        presets->ResetContent();
        presets->AddString("NoUse");
        presets->SetCurSel(0);
        Enable(Row(IDC_CAMERA_PRESET, nRow), FALSE);
        return;
    }
    m_pModel->Models().entry[c].nProtocol = code;
    presets->ResetContent();
    presets->AddString("NoUse");
    if (HasPtzPresets(code) && m_bPresetVersion)
    {
        const int n = GetPtzPresetCountEntry(code);
        for (int p = 1; p <= n; ++p)
        {
            CString text;
            text.Format("Preset%d", p);
            presets->AddString(text);
        }
        int selected = code == m_pModel->LoadedModels().entry[c].nProtocol
                           ? m_pModel->Hardware().nEmergencyPreset[c]
                           : 0;
        if (selected < 0 || selected > n)
            selected = 0;
        presets->SetCurSel(selected);
        return;
    }
    Enable(Row(IDC_CAMERA_PRESET, nRow), FALSE);
    presets->SetCurSel(0);
}

void CHardwareSetupPage::ReadCameraRow(int nRow)
{
    const int c = m_nCameraOffset + nRow;
    tagHWSETUP& hw = m_pModel->Hardware();
    hw.byCamera[c] = M::CameraFlags(IsChecked(Row(IDC_CAMERA_SWITCH, nRow)),
                                    IsChecked(Row(IDC_CAMERA_PTZ, nRow)));
    CString text;
    GetDlgItemText(int(Row(IDC_CAMERA_SENSOR, nRow)), text);
    M::StoreText(hw.szCameraSensor[c], sizeof hw.szCameraSensor[c], text, M::CAMERA_TEXT_CHARS);
    GetDlgItemText(int(Row(IDC_CAMERA_MOTION, nRow)), text);
    M::StoreText(hw.szCameraMotion[c], sizeof hw.szCameraMotion[c], text, M::CAMERA_TEXT_CHARS);
    GetDlgItemText(int(Row(IDC_CAMERA_NAME, nRow)), text);
    M::StoreText(hw.szCameraName[c], sizeof hw.szCameraName[c], text, M::NAME_CHARS);
}

void CHardwareSetupPage::OnEmergencyPresetChanged(UINT nID)
{
    const int r = int(nID - IDC_CAMERA_PRESET);
    int index = Combo(nID)->GetCurSel();
    if (index < 0 || index > kMostPresetIndex)
        index = 0;
    m_pModel->Hardware().nEmergencyPreset[m_nCameraOffset + r] = index;
}

void CHardwareSetupPage::OnModelChanged(UINT nID)
{
    UpdatePresetList(int(nID - IDC_CAMERA_MODEL));
}

void CHardwareSetupPage::OnPanTiltClicked(UINT nID)
{
    const int r = int(nID - IDC_CAMERA_PTZ);
    if (!m_bNewer)
        return;
    if (IsChecked(nID))
        UpdatePresetList(r);
    else
    {
        Enable(Row(IDC_CAMERA_MODEL, r), FALSE);
        Enable(Row(IDC_CAMERA_PRESET, r), FALSE);
    }
}

void CHardwareSetupPage::OnCameraClicked(UINT nID)
{
    const int r = int(nID - IDC_CAMERA_SWITCH);
    const int c = m_nCameraOffset + r;
    const BOOL on = IsChecked(nID);
    m_pModel->Hardware().byCamera[c] = on ? M::CAMERA_ON : 0;
    Enable(Row(IDC_CAMERA_PTZ, r), on);
    if (!on)
    {
        CheckDlgButton(int(Row(IDC_CAMERA_PTZ, r)), 0);
        Enable(Row(IDC_CAMERA_MODEL, r), FALSE);
    }
    if (c >= m_nExtOffset && c < m_nExtOffset + EXT_BOXES)
    {
        const UINT box = Row(IDC_EXT_CAMERA_FIRST, c - m_nExtOffset);
        Enable(box, on && ExtMonitorEditable());
        CheckDlgButton(int(box), on && (m_pModel->ExtMonitor().dwCameraMask >> c & 1));
    }
}

// Sensor rows.

void CHardwareSetupPage::ShowSensorRow(int nRow)
{
    const int s = m_nSensorOffset + nRow;
    const tagHWSETUP& hw = m_pModel->Hardware();
    const UINT sw = Row(IDC_SENSOR_SWITCH, nRow), contact = Row(IDC_SENSOR_CONTACT, nRow);
    CheckDlgButton(int(sw), hw.bySensorUse[s] != 0);
    SetDlgItemInt(int(sw), UINT(s + 1));
    CheckDlgButton(int(contact), hw.bySensorType[s] != 0);
    SetDlgItemText(
        int(contact),
        CLangManager::LoadString(hw.bySensorType[s] ? "_IDS_NORMAL_OPEN" : "_IDS_NORMAL_CLOSE"));
    Enable(sw, m_pModel->IsHardwareLoaded());
    Enable(contact, m_pModel->IsHardwareLoaded());
}

void CHardwareSetupPage::ReadSensorRow(int nRow)
{
    const int s = m_nSensorOffset + nRow;
    tagHWSETUP& hw = m_pModel->Hardware();
    hw.bySensorUse[s] = IsChecked(Row(IDC_SENSOR_SWITCH, nRow)) ? 1 : 0;
    hw.bySensorType[s] = IsChecked(Row(IDC_SENSOR_CONTACT, nRow)) ? 1 : 0;
}

void CHardwareSetupPage::EnableSensorPresetRows()
{
    if (!m_bNewer)
        return;
    for (int r = 0; r < std::min(m_nSensorCount, ROWS); ++r)
    {
        // Only a record that loaded takes the rows' edits.
        const BOOL enable = IsChecked(Row(IDC_SENSOR_SWITCH, r)) && m_pModel->HasLinkedPresets() &&
                            m_pModel->IsPresetsLoaded();
        Enable(Row(IDC_SENSOR_CAMERA_TEXT, r), enable);
        Enable(Row(IDC_SENSOR_PRESET, r), enable);
    }
}

void CHardwareSetupPage::OnSensorClicked(UINT /*nID*/)
{
    EnableSensorPresetRows();
}

void CHardwareSetupPage::OnContactClicked(UINT nID)
{
    SetDlgItemText(int(nID), CLangManager::LoadString(IsChecked(nID) ? "_IDS_NORMAL_OPEN"
                                                                     : "_IDS_NORMAL_CLOSE"));
}

void CHardwareSetupPage::FillSensorPresetRows(int nFirst)
{
    const tagSENSORPRESET& presets = m_pModel->Presets();
    for (int r = 0; r < ROWS; ++r)
    {
        const int e = nFirst + r;
        CComboBox* list = Combo(Row(IDC_SENSOR_PRESET, r));
        list->ResetContent();
        list->AddString("NoUse");
        for (int p = 1; p <= M::SENSOR_PRESETS; ++p)
        {
            CString text;
            text.Format("Preset%d", p);
            list->AddString(text);
        }
        list->SetCurSel(presets.byPreset[e] <= M::SENSOR_PRESETS ? presets.byPreset[e] : -1);
        SetDlgItemText(int(Row(IDC_SENSOR_CAMERA_TEXT, r)),
                       M::FieldText(presets.szCameraText[e], sizeof presets.szCameraText[e]));
    }
}

void CHardwareSetupPage::ReadSensorPresetRows(int nFirst)
{
    if (!m_bNewer)
        return;
    tagSENSORPRESET& presets = m_pModel->Presets();
    for (int r = 0; r < ROWS; ++r)
    {
        const int e = nFirst + r;
        const int sel = Combo(Row(IDC_SENSOR_PRESET, r))->GetCurSel();
        if (sel != CB_ERR) // no selection keeps the stored byte
            presets.byPreset[e] = BYTE(sel);
        CString text;
        GetDlgItemText(int(Row(IDC_SENSOR_CAMERA_TEXT, r)), text);
        M::StoreText(presets.szCameraText[e], sizeof presets.szCameraText[e], text,
                     M::PRESET_TEXT_CHARS);
    }
}

// Control-output rows.

void CHardwareSetupPage::ShowRelayRow(int nRow)
{
    const int o = m_nOutputOffset + nRow;
    const tagCONTROLOUTPUT& out = m_pModel->Outputs();
    const UINT sw = Row(IDC_OUTPUT_SWITCH, nRow);
    CheckDlgButton(int(sw), out.byUse[o] != 0);
    SetDlgItemInt(int(sw), UINT(o + 1));
    SetDlgItemText(int(Row(IDC_OUTPUT_NAME, nRow)),
                   M::FieldText(out.szName[o], sizeof out.szName[o]));
    Combo(Row(IDC_OUTPUT_ON_HOUR, nRow))
        ->SetCurSel(out.byOnHour[o] <= kLastHour ? out.byOnHour[o] : -1);
    Combo(Row(IDC_OUTPUT_ON_MINUTE, nRow))->SetCurSel(M::MinuteIndex(out.byOnMinute[o]));
    Combo(Row(IDC_OUTPUT_OFF_HOUR, nRow))
        ->SetCurSel(out.byOffHour[o] <= kLastHour ? out.byOffHour[o] : -1);
    Combo(Row(IDC_OUTPUT_OFF_MINUTE, nRow))->SetCurSel(M::MinuteIndex(out.byOffMinute[o]));
    SetDlgItemInt(int(Row(IDC_OUTPUT_SENSOR, nRow)), out.bySensor[o], FALSE);
    SetDlgItemInt(int(Row(IDC_OUTPUT_SECONDS, nRow)), out.dwWorkSeconds[o], FALSE);
    for (UINT first :
         {IDC_OUTPUT_SWITCH, IDC_OUTPUT_NAME, IDC_OUTPUT_ON_HOUR, IDC_OUTPUT_ON_MINUTE,
          IDC_OUTPUT_OFF_HOUR, IDC_OUTPUT_OFF_MINUTE, IDC_OUTPUT_SENSOR, IDC_OUTPUT_SECONDS})
        Enable(Row(first, nRow), m_pModel->IsOutputsLoaded());
}

void CHardwareSetupPage::ReadRelayRow(int nRow)
{
    const int o = m_nOutputOffset + nRow;
    tagCONTROLOUTPUT& out = m_pModel->Outputs();
    out.byUse[o] = IsChecked(Row(IDC_OUTPUT_SWITCH, nRow)) ? 1 : 0;
    CString text;
    GetDlgItemText(int(Row(IDC_OUTPUT_NAME, nRow)), text);
    M::StoreText(out.szName[o], sizeof out.szName[o], text, M::OUTPUT_NAME_CHARS);
    out.byOnHour[o] = BYTE(SelectedNumber(Row(IDC_OUTPUT_ON_HOUR, nRow), out.byOnHour[o]));
    out.byOnMinute[o] = BYTE(SelectedNumber(Row(IDC_OUTPUT_ON_MINUTE, nRow), out.byOnMinute[o]));
    out.byOffHour[o] = BYTE(SelectedNumber(Row(IDC_OUTPUT_OFF_HOUR, nRow), out.byOffHour[o]));
    out.byOffMinute[o] = BYTE(SelectedNumber(Row(IDC_OUTPUT_OFF_MINUTE, nRow), out.byOffMinute[o]));
    // CheckRelayRows refused what does not fit before: a value that still does not stays.
    long long value = 0;
    GetDlgItemText(int(Row(IDC_OUTPUT_SENSOR, nRow)), text);
    if (M::ParseNumber(text, 0, M::OUTPUT_SENSOR_MOST, &value))
        out.bySensor[o] = BYTE(value);
    GetDlgItemText(int(Row(IDC_OUTPUT_SECONDS, nRow)), text);
    if (M::ParseNumber(text, 0, M::WORK_SECONDS_MOST, &value))
        out.dwWorkSeconds[o] = uint32_t(value);
}

// Groups.

void CHardwareSetupPage::ShowCameraRows()
{
    for (int r = 0; r < ROWS; ++r)
        ShowCameraRow(r);
}
void CHardwareSetupPage::ReadCameraRows()
{
    // Only the rows of cameras the site has: rows hidden by the count keep their records.
    for (int r = 0; r < std::min(ROWS, m_nCameraCount); ++r)
        ReadCameraRow(r);
}
void CHardwareSetupPage::ShowSensorRows()
{
    for (int r = 0; r < ROWS; ++r)
        ShowSensorRow(r);
    EnableSensorPresetRows();
    ShowSensorTimes();
}
void CHardwareSetupPage::ReadSensorRows()
{
    for (int r = 0; r < std::min(ROWS, m_nSensorCount); ++r)
        ReadSensorRow(r);
    ReadSensorTimes();
}
void CHardwareSetupPage::ShowRelayRows()
{
    for (int r = 0; r < ROWS; ++r)
        ShowRelayRow(r);
}
void CHardwareSetupPage::ReadRelayRows()
{
    for (int r = 0; r < std::min(ROWS, m_nOutputCount); ++r)
        ReadRelayRow(r);
}
void CHardwareSetupPage::ShowAllRows()
{
    ShowCameraRows();
    ShowSensorRows();
    ShowRelayRows();
}
void CHardwareSetupPage::ReadAllRows()
{
    if (m_pModel->IsHardwareLoaded())
    {
        ReadCameraRows();
        ReadSensorRows();
    }
    if (m_pModel->IsOutputsLoaded())
        ReadRelayRows();
}

// External monitor.

void CHardwareSetupPage::ShowExternalMonitor()
{
    const tagEXTMONITOR& ext = m_pModel->ExtMonitor();
    const BOOL loaded = m_pModel->IsExtMonitorLoaded() && m_pModel->IsHardwareLoaded();
    for (int k = 0; k < EXT_BOXES; ++k)
    {
        const int n = m_nExtOffset + k; // index from 0
        const BOOL on = IsExtCameraUsable(n);
        const UINT box = Row(IDC_EXT_CAMERA_FIRST, k);
        CString caption;
        caption.Format("%s%2d", (LPCSTR)CLangManager::LoadString("_IDS_SETUP_SC_FRAME_CAMERA"),
                       n + 1);
        SetDlgItemText(int(box), caption);
        CheckDlgButton(int(box), on && (ext.dwCameraMask >> n & 1));
        Enable(box, on && loaded);
    }
    CString dwell;
    dwell.Format("%d", ext.nDwell);
    SetDlgItemText(IDC_DWELL, dwell);
    Enable(IDC_DWELL, loaded);
    if (m_pModel->HasVout2())
    {
        Combo(IDC_VOUT2_LIST)->SetCurSel(ext.nVout2Mode ? 1 : 0);
        Enable(IDC_VOUT2_LIST, loaded);
        Enable(IDC_VOUT2_LABEL, loaded);
    }
}

void CHardwareSetupPage::ReadExternalMonitor()
{
    // Its boxes are off without the hardware record too: nothing of them is read then.
    if (!ExtMonitorEditable())
        return;
    tagEXTMONITOR& ext = m_pModel->ExtMonitor();
    for (int k = 0; k < std::min(EXT_BOXES, m_nCameraCount); ++k)
    {
        const int n = m_nExtOffset + k;
        const DWORD bit = DWORD(1) << n;
        if (IsChecked(Row(IDC_EXT_CAMERA_FIRST, k)) && IsExtCameraUsable(n))
            ext.dwCameraMask |= bit;
        else
            ext.dwCameraMask &= ~bit;
    }
    CString dwell;
    GetDlgItemText(IDC_DWELL, dwell);
    M::DwellToStore(dwell, ext.nDwell, &ext.nDwell); // refused before by CheckExternalMonitor
    if (m_pModel->HasVout2())
        ext.nVout2Mode = Combo(IDC_VOUT2_LIST)->GetCurSel() == 1 ? 1 : 0;
}

// What the fields cannot hold.

BOOL CHardwareSetupPage::Refuse(LPCSTR pszKey)
{
    if (!pszKey)
        return FALSE;
    const CString caption = g_pRemoteSetupConsole ? g_pRemoteSetupConsole->GetModelName() : "";
    MessageBox(CLangManager::LoadString(pszKey), caption, MB_OK | MB_ICONWARNING);
    return TRUE;
}

LPCSTR CHardwareSetupPage::CheckCameraRows()
{
    if (!m_pModel->IsHardwareLoaded())
        return nullptr; // nothing is read back
    const tagHWSETUP& hw = m_pModel->Hardware();
    for (int r = 0; r < std::min(ROWS, m_nCameraCount); ++r)
    {
        const int c = m_nCameraOffset + r;
        const struct
        {
            UINT id;
            const char* field;
            size_t size;
            int chars;
        } texts[] = {
            {IDC_CAMERA_NAME, hw.szCameraName[c], sizeof hw.szCameraName[c], M::NAME_CHARS},
            {IDC_CAMERA_SENSOR, hw.szCameraSensor[c], sizeof hw.szCameraSensor[c],
             M::CAMERA_TEXT_CHARS},
            {IDC_CAMERA_MOTION, hw.szCameraMotion[c], sizeof hw.szCameraMotion[c],
             M::CAMERA_TEXT_CHARS},
        };
        for (const auto& t : texts)
        {
            CString text;
            GetDlgItemText(int(Row(t.id, r)), text);
            if (!M::TextFits(text, t.field, t.size, t.chars))
                return kTextTooLongKey;
        }
    }
    return nullptr;
}

LPCSTR CHardwareSetupPage::CheckSensorPresetRows()
{
    if (!m_bNewer)
        return nullptr;
    const tagSENSORPRESET& presets = m_pModel->Presets();
    for (int r = 0; r < ROWS; ++r)
    {
        const int e = m_nSensorOffset + r;
        CString text;
        GetDlgItemText(int(Row(IDC_SENSOR_CAMERA_TEXT, r)), text);
        if (!M::TextFits(text, presets.szCameraText[e], sizeof presets.szCameraText[e],
                         M::PRESET_TEXT_CHARS))
            return kTextTooLongKey;
    }
    return nullptr;
}

LPCSTR CHardwareSetupPage::CheckRelayRows()
{
    if (!m_pModel->IsOutputsLoaded())
        return nullptr;
    long long value = 0;
    for (int r = 0; r < std::min(ROWS, m_nOutputCount); ++r)
    {
        const tagCONTROLOUTPUT& out = m_pModel->Outputs();
        const int o = m_nOutputOffset + r;
        CString text;
        GetDlgItemText(int(Row(IDC_OUTPUT_NAME, r)), text);
        if (!M::TextFits(text, out.szName[o], sizeof out.szName[o], M::OUTPUT_NAME_CHARS))
            return kTextTooLongKey;
        GetDlgItemText(int(Row(IDC_OUTPUT_SENSOR, r)), text);
        if (!M::ParseNumber(text, 0, M::OUTPUT_SENSOR_MOST, &value))
            return kInvalidOutputSensorKey;
        GetDlgItemText(int(Row(IDC_OUTPUT_SECONDS, r)), text);
        if (!M::ParseNumber(text, 0, M::WORK_SECONDS_MOST, &value))
            return kInvalidWorkTimeKey;
    }
    return nullptr;
}

LPCSTR CHardwareSetupPage::CheckExternalMonitor()
{
    if (!ExtMonitorEditable())
        return nullptr;
    CString dwell;
    GetDlgItemText(IDC_DWELL, dwell);
    int32_t stored = 0;
    return M::DwellToStore(dwell, m_pModel->ExtMonitor().nDwell, &stored) ? nullptr
                                                                          : kInvalidDwellKey;
}

LPCSTR CHardwareSetupPage::CheckAllRows()
{
    for (LPCSTR key :
         {CheckCameraRows(), CheckSensorPresetRows(), CheckRelayRows(), CheckExternalMonitor()})
        if (key)
            return key;
    return nullptr;
}

// Paging.

int CHardwareSetupPage::CameraBarPosition(int nOffset, int nCameras)
{
    switch (nOffset)
    {
        case 8:
            return nCameras == 32 ? 11 : 16;
        case 16:
            return 22;
        case 24:
            return 32;
        default:
            return 0;
    }
}

void CHardwareSetupPage::ScrollCameraRows(BOOL bForward)
{
    auto* bar = static_cast<CScrollBar*>(GetDlgItem(IDC_CAMERA_BAR));
    const int pos = bar->GetScrollPos();
    if (bForward ? pos == m_nCameraCount : pos == 0)
        return;
    const int offset = m_nCameraOffset + (bForward ? ROWS : -ROWS);
    if (offset < 0 || offset + ROWS > m_nCameraCount || Refuse(CheckCameraRows()))
        return;
    ReadCameraRows();
    m_nCameraOffset = offset;
    bar->SetScrollPos(CameraBarPosition(offset, m_nCameraCount));
    ShowCameraRows();
}

void CHardwareSetupPage::ScrollSensorRows(BOOL bForward)
{
    auto* bar = static_cast<CScrollBar*>(GetDlgItem(IDC_SENSOR_BAR));
    if (bForward != (bar->GetScrollPos() == 0) || m_nSensorCount <= ROWS ||
        Refuse(CheckSensorPresetRows()))
        return;
    ReadSensorRows();
    ReadSensorPresetRows(m_nSensorOffset);
    m_nSensorOffset = bForward ? ROWS : 0;
    bar->SetScrollPos(bForward ? kRowBarEnd : 0);
    if (m_bNewer)
        FillSensorPresetRows(m_nSensorOffset);
    ShowSensorRows();
}

void CHardwareSetupPage::ScrollRelayRows(BOOL bForward)
{
    auto* bar = static_cast<CScrollBar*>(GetDlgItem(IDC_OUTPUT_BAR));
    if (bForward != (bar->GetScrollPos() == 0) || m_nOutputCount <= ROWS ||
        Refuse(CheckRelayRows()))
        return;
    ReadRelayRows();
    m_nOutputOffset = bForward ? ROWS : 0;
    bar->SetScrollPos(bForward ? kRowBarEnd : 0);
    ShowRelayRows();
}

void CHardwareSetupPage::ScrollExternalMonitor(BOOL bForward)
{
    auto* bar = static_cast<CScrollBar*>(GetDlgItem(IDC_EXT_BAR));
    if (bForward != (m_nExtOffset == 0) || m_nCameraCount <= EXT_BOXES ||
        Refuse(CheckExternalMonitor()))
        return;
    ReadExternalMonitor();
    m_nExtOffset = bForward ? EXT_BOXES : 0;
    bar->SetScrollPos(bForward ? 1 : 0);
    ShowExternalMonitor();
}

void CHardwareSetupPage::OnVScroll(UINT nSBCode, UINT /*nPos*/, CScrollBar* pScrollBar)
{
    const BOOL back = nSBCode == SB_LINEUP || nSBCode == SB_PAGEUP || nSBCode == kScrollTop;
    const BOOL forward =
        nSBCode == SB_LINEDOWN || nSBCode == SB_PAGEDOWN || nSBCode == kScrollBottom;
    if (m_pModel && pScrollBar && (back || forward))
    {
        switch (pScrollBar->GetDlgCtrlID())
        {
            case IDC_CAMERA_BAR:
                ScrollCameraRows(forward);
                break;
            case IDC_SENSOR_BAR:
                ScrollSensorRows(forward);
                break;
            case IDC_OUTPUT_BAR:
                ScrollRelayRows(forward);
                break;
            case IDC_EXT_BAR:
                ScrollExternalMonitor(forward);
                break;
        }
    }
    Default();
}

// Send.

void CHardwareSetupPage::OnSend()
{
    if (!m_pModel)
        return;
    const DWORD now = GetTickCount();
    DWORD& last = LastSendTick();
    if (last != 0 && now - last < SEND_GUARD_MS)
        return;
    // A value its field cannot hold stops the Send before anything is read back or stored.
    if (Refuse(CheckAllRows()))
        return;
    last = now ? now : 1;
    CWaitCursor wait; // the rest of the handler
    Enable(IDC_SEND, FALSE);
    ReadAllRows();
    if (m_bNewer)
        ReadSensorPresetRows(m_nSensorOffset);
    ReadExternalMonitor();
    if (m_pModel->IsHardwareLoaded())
        m_pModel->Hardware().nAlarmUse = IsChecked(IDC_USE_ALARM)       ? 0
                                         : IsChecked(IDC_NOT_USE_ALARM) ? 1
                                                                        : -1;
    const CSetupPageModel::tagSENDRESULT result = m_pModel->Send();
    ShowExternalMonitor(); // the dwell seconds as stored
    Enable(IDC_SEND, TRUE);
    ReportSetupSendResult(result);
}

void CHardwareSetupPage::OnHelp()
{
    char folder[256] = {};
    ::GetCurrentDirectory(sizeof folder, folder);
    const CString file = CString(folder) + "\\Manual\\help.chm::/Overview_2_9.htm";
    ::HtmlHelp(m_hWnd, file, HH_DISPLAY_TOC, 0);
}
