/*
 * Lays out and runs a setup page with four groups: cameras, external monitor, sensors and control
 * outputs. MakeHardwareSetupTemplate describes the controls, and OnInitDialog creates the model,
 * loads it and fills the controls. The model keeps the records and the paging offsets, while the
 * page moves values between controls and model by row index. Each paging step and each Send
 * therefore runs the same way: check the typed values, read the controls into the model, let the
 * model act, then show the result. A second, newer variant of the page has extra columns, and
 * m_bNewer or the model's Has... answers keep code away from controls that one variant lacks.
 */
#include "devicesetup/HardwareSetupPage.h"

#include "afx/WaitCursor.h"
#include "devicesetup/RemoteSetupConsole.h"
#include "devicesetup/SetupPageUi.h"
#include "devicesetup/SkinLayout.h"
#include "lang/LangManager.h"
#include "win/HtmlHelp.h"
#include "win/Win32.h"

#include <cstring>

namespace
{
using P = CHardwareSetupPage;
using M = CHardwareSetupModel;

constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// The controls in a row are 18 to 22 pixels high, so a pitch of 24 leaves a small gap between
// rows.
constexpr int kRowHeight = 24;
// Each group: its setup heading, then the column headings, then the rows.
constexpr int kCameraHeadingTop = 18;
constexpr int kCameraColumnsTop = 34;
constexpr int kCameraTop = 52;
// The upper frames start at 4 and so end at 250. The lower frames start at kLowerTop - 22 = 254,
// which leaves 4 pixels between them.
constexpr int kUpperGroupHeight = 246;
constexpr int kLowerTop = 276; // the lower groups' setup headings stand 8 pixels above
constexpr int kLowerColumnsTop = kLowerTop + 8;
constexpr int kLowerRowsTop = kLowerTop + 26;
constexpr int kLowerGroupHeight = 266;
// The lower rows start 26 pixels below kLowerTop and the alarm buttons 220 below it, so the rows
// have 194 pixels: room for 8 rows of 24. Changing the row height or count means moving this too.
constexpr int kAlarmTop = kLowerTop + 220;
// The height given to a drop-down list covers its opened part as well, so this is how far the list
// can unfold and not the height of the closed box.
constexpr int kListDrop = 200;
// The scroll codes of a bar's top and bottom (the platform names the others).
constexpr UINT kScrollTop = 6;
constexpr UINT kScrollBottom = 7;
// The separator line stands this far left and this far above the skinned Send button.
constexpr int kSeparatorX = 12;
constexpr int kSeparatorGap = 12;
// An output row's time lists, in the order of the model's times.
constexpr UINT kOutputTimeLists[] = {P::IDC_OUTPUT_ON_HOUR, P::IDC_OUTPUT_ON_MINUTE,
                                     P::IDC_OUTPUT_OFF_HOUR, P::IDC_OUTPUT_OFF_MINUTE};

// Controls of one kind have consecutive ids, one for each row, so row 2 of a column is its first
// id plus 2. Each such block of ids must stay at least as long as the number of rows and must not
// overlap another.
UINT Row(UINT first, int r)
{
    return first + UINT(r);
}
} // namespace

// Builds the template item by item in dialog coordinates. Both variants share the ids and
// positions of their common controls. bNewer adds the camera type and emergency columns and the
// VOUT2 list, and it replaces the sensor time lists with a text and a preset list.
AFX_DLGTEMPLATE MakeHardwareSetupTemplate(UINT nIDTemplate, BOOL bNewer)
{
    AFX_DLGTEMPLATE t = MakeSetupPageTemplate(nIDTemplate, "Hardware Setup");
    // Captures the template by reference, so each call appends directly to the one that is
    // returned.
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
    // The older variant leaves the space from x = 364 up to the scroll bar empty. The bar and the
    // P/T column stay where they are in both.
    if (bNewer)
    {
        add("STATIC", "Type", 1051, 364, kCameraColumnsTop, 130, 16, SS_LEFT);
        add("STATIC", "Emergency", 1061, 498, kCameraColumnsTop, 90, 16, SS_LEFT);
    }
    for (int r = 0; r < P::ROWS; ++r)
    {
        // Row 2, for example, stands at 52 + 2 * 24 = 100.
        const int y = kCameraTop + r * kRowHeight;
        add("BUTTON", "", Row(P::IDC_CAMERA_SWITCH, r), 12, y, 18, 20, kCheck);
        add("STATIC", "", Row(P::IDC_CAMERA_NUMBER, r), 32, y + 2, 24, 18, SS_LEFT);
        add("EDIT", "", Row(P::IDC_CAMERA_NAME, r), 58, y, 110, 22, kEdit);
        add("EDIT", "", Row(P::IDC_CAMERA_SENSOR, r), 172, y, 70, 22, kEdit);
        add("EDIT", "", Row(P::IDC_CAMERA_MOTION, r), 246, y, 70, 22, kEdit);
        add("BUTTON", "", Row(P::IDC_CAMERA_PTZ, r), 328, y, 20, 20, kCheck);
        if (bNewer)
        {
            // The sorted list puts its items in alphabetical order, so an item's index says
            // nothing about its place in ModelTexts. Models must therefore be found and read by
            // their text, as ShowCameraRow and UpdatePresetList do.
            add("COMBOBOX", "", Row(P::IDC_CAMERA_MODEL, r), 364, y, 130, kListDrop,
                kList | CBS_SORT);
            add("COMBOBOX", "", Row(P::IDC_CAMERA_PRESET, r), 498, y, 90, kListDrop, kList);
        }
    }
    // The bar starts where the emergency column ends, 498 + 90 = 588, and spans the full height of
    // the rows.
    add("SCROLLBAR", "", P::IDC_CAMERA_BAR, 588, kCameraTop, 16, P::ROWS * kRowHeight, SBS_VERT);

    // External monitor.
    add("BUTTON", "External Monitor", P::IDC_EXT_GROUP, 612, 4, 162, kUpperGroupHeight,
        BS_GROUPBOX);
    for (int k = 0; k < P::EXT_BOXES; ++k)
        add("BUTTON", "", Row(P::IDC_EXT_CAMERA_FIRST, k), 614 + (k / 8) * 71, 20 + (k % 8) * 20,
            70 + (k / 8), 20, kCheck); // the second column's numbers take two digits
    add("SCROLLBAR", "", P::IDC_EXT_BAR, 757, 20, 15, 160, SBS_VERT);
    add("STATIC", "Dwell (sec)", P::IDC_EXT_LABEL, 618, 184, 80, 18, SS_LEFT);
    // Unlike the other lists this one has an edit field, so the user can type a dwell time that is
    // not in the list. That is why it is read as text and checked by CheckExternalMonitor.
    add("COMBOBOX", "", P::IDC_DWELL, 700, 181, 54, kListDrop,
        CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP);
    if (bNewer)
    {
        // The caption takes a row of its own: beside the list it would wrap and be cut.
        add("STATIC", "VOUT2 Display Mode", P::IDC_VOUT2_LABEL, 618, 206, 152, 18,
            SS_LEFT | WS_DISABLED);
        add("COMBOBOX", "", P::IDC_VOUT2_LIST, 660, 224, 110, kListDrop, kList);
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
        // kLowerRowsTop is 276 + 26 = 302, so row 3 stands at 302 + 72 = 374. The output rows use
        // the same formula and line up with the sensor rows.
        const int y = kLowerRowsTop + r * kRowHeight;
        add("BUTTON", "", Row(P::IDC_SENSOR_SWITCH, r), 12, y, 44, 20, kCheck);
        // A check box that looks like a push button: it stays pressed while checked. Its caption
        // has to be changed by code, which ShowSensorRow and OnContactClicked do.
        add("BUTTON", "NC", Row(P::IDC_SENSOR_CONTACT, r), 58, y, 36, 22,
            BS_AUTOCHECKBOX | BS_PUSHLIKE | WS_TABSTOP);
        if (bNewer)
        {
            // The newer row ends here with a drop-down list under IDC_SENSOR_PRESET. The older row
            // uses that same id for the "~" between its time lists, so code must ask HasLinkRows
            // before it treats the control as a list.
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
    // WS_GROUP starts a radio group that the next button joins, so checking one clears the other.
    // The two must stay next to each other in this order.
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
        // ES_NUMBER keeps letters from being typed but does not stop them from being pasted. The
        // text is therefore still passed to the model's check before it is used.
        add("EDIT", "", Row(P::IDC_OUTPUT_SENSOR, r), 648, y, 38, 22, kEdit | ES_NUMBER);
        add("EDIT", "", Row(P::IDC_OUTPUT_SECONDS, r), 690, y, 50, 22, kEdit | ES_NUMBER);
        add("STATIC", "Sec", Row(P::IDC_OUTPUT_SEC_LABEL, r), 742, y + 2, 22, 18, SS_LEFT);
    }
    // This bar is just a pair of arrows beside the group's heading, because the seconds labels
    // below it reach x = 764 and leave no room for a bar along the rows.
    add("SCROLLBAR", "", P::IDC_OUTPUT_BAR, 756, kLowerTop - 8, 16, 16, SBS_VERT);
    // Row labels of the site's own template that this page never shows: its rows' numbers
    // follow the paging in the camera number labels, the switches and the boxes instead.
    for (int r = 0; r < P::ROWS; ++r)
        for (UINT first :
             {UINT(P::IDC_ROW_LABEL_S), UINT(P::IDC_ROW_LABEL_M), UINT(P::IDC_ROW_LABEL_E)})
            add("STATIC", "", Row(first, r), 0, 0, 10, 10, SS_LEFT);

    // Its place and size do not matter, since OnInitDialog hides it. It exists so that its id and
    // its message map entry have a control.
    add("BUTTON", "Setup", P::IDC_SETUP_TOGGLE, 0, 0, 10, 10,
        BS_AUTOCHECKBOX | BS_PUSHLIKE | WS_DISABLED);
    AddSetupPageFooter(t, P::IDC_SEND, "Send", bNewer);
    return t;
}

// The upper end of an ON_CONTROL_RANGE is inclusive, hence ROWS - 1. The handler receives the id
// of the control and gets its row by subtracting the first id. Selections and check marks set by
// code send no such notifications, so filling the page does not run these handlers.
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

// A missing control is skipped, so callers may name ids that exist in just one variant of the
// page.
void CHardwareSetupPage::Show(UINT nID, BOOL bShow)
{
    if (CWnd* control = GetDlgItem(int(nID)))
        control->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

// Like Show, this passes over ids that the current variant does not have.
void CHardwareSetupPage::Enable(UINT nID, BOOL bEnable)
{
    if (CWnd* control = GetDlgItem(int(nID)))
        control->EnableWindow(bEnable);
}

// Replaces the items of a list. ResetContent also drops the selection, so a caller must set the
// selection after this call and not before it. An id without a list is ignored.
void CHardwareSetupPage::FillList(UINT nID, const std::vector<CString>& texts)
{
    CComboBox* list = Combo(nID);
    if (!list)
        return;
    list->ResetContent();
    for (const CString& text : texts)
        list->AddString(text);
}

// Fills the time lists of one row with hours or minutes, chosen by the time's index. pFirstIds
// must hold M::TIMES first ids in the order of the model's times; in another order hour lists
// would receive minutes.
void CHardwareSetupPage::FillTimeLists(const UINT* pFirstIds, int nRow)
{
    for (int t = 0; t < M::TIMES; ++t)
    {
        const BOOL hour = t == M::TIME_ON_HOUR || t == M::TIME_OFF_HOUR;
        FillList(Row(pFirstIds[t], nRow), hour ? M::HourTexts() : M::MinuteTexts());
    }
}

// Sets the captions in the user's language. The rows shown later write numbers over some of them,
// such as the sensor and output switches, so this has to run before the rows are shown.
void CHardwareSetupPage::SetControlTexts()
{
    // Controls of the same kind, first id and key stem: the control first + i - 1 takes the key
    // stem followed by i.
    static const struct
    {
        // The id of the block's first control, which takes the key ending in 1.
        UINT first;
        // The number of controls and of keys. Counting past the block's end would write captions
        // into the next block of ids.
        int count;
        // The key without its number: with i = 1 the stem ending in CHECK_CAMERA gives the key
        // ending in CHECK_CAMERA1.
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
            // The number is written without leading zeros, so the tenth key ends in 10.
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
    // The headings that differ between the variants. Id 1053 exists in both but takes another key
    // in each; the remaining ids here belong to one variant.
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

// Looks up the text for a key and puts it on a control. An id that this page does not have is
// passed over.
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

// Prepares the page in a fixed order: model, captions, skinned buttons, text limits, then the
// loaded values. Without a site it returns before there is a model, which is why OnSend, OnVScroll
// and the count getters test m_pModel.
BOOL CHardwareSetupPage::OnInitDialog()
{
    CRemoteSetupPage::OnInitDialog();
    CSetupSite* const site = GetSetupSite();
    if (!site)
        return TRUE;
    CWnd* const sheet = g_pRemoteSetupSheet->GetSheetWnd();
    // The sheet stays disabled while the setup loads, so the user cannot change pages or press its
    // buttons half way through.
    if (sheet)
        sheet->EnableWindow(FALSE);
    m_pModel = std::make_unique<CHardwareSetupModel>(site, m_bNewer);
    // The site's counts are read first and handed to Start, which runs before anything is loaded.
    // Without a console the site is taken as not supporting 32 cameras.
    m_pModel->Start(m_pModel->ReadSiteCounts(g_pRemoteSetupConsole &&
                                             g_pRemoteSetupConsole->Supports32Cameras()));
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
    // Remembers whether the popup really came up, so that it is hidden at the end just in that
    // case.
    const BOOL popup =
        g_pRemoteSetupConsole &&
        g_pRemoteSetupConsole->ShowWaitPopup(
            this, CLangManager::LoadString("_IDS_MSG_C_SYS_HARDWARE"), 0, "\\Data\\findcomp.avi");
    // Runs after SetControlTexts, because the skinned buttons take over the captions of the plain
    // ones, and before the load, because LoadAndShowSetup sets the enabled state of the Send
    // button and that state must land on the new button.
    ApplyButtonSkins();
    LimitTextBoxes();
    LoadAndShowSetup();
    // The contact buttons have room for a short caption only, so the tooltip spells out what the
    // two states mean.
    if (m_toolTip.Create(this))
        for (int r = 0; r < ROWS; ++r)
            m_toolTip.AddTool(GetDlgItem(int(Row(IDC_SENSOR_CONTACT, r))),
                              "Normal Close/Normal Open");
    auto bar = [this](UINT id, int nMax)
    {
        // Gives a bar its range and puts it at the top, which matches the first page of rows shown
        // by the load.
        if (auto* scroll = static_cast<CScrollBar*>(GetDlgItem(int(id))))
        {
            scroll->SetScrollRange(0, nMax);
            scroll->SetScrollPos(0);
        }
    };
    // The camera bar counts in cameras, so with 16 cameras it runs from 0 to 16. The external
    // monitor's bar has just the two positions 0 and 1.
    bar(IDC_CAMERA_BAR, m_pModel->GetCameraCount());
    bar(IDC_EXT_BAR, 1);
    bar(IDC_SENSOR_BAR, M::ROW_BAR_END);
    bar(IDC_OUTPUT_BAR, M::ROW_BAR_END);
    if (popup)
        g_pRemoteSetupConsole->HideWaitPopup();
    // No path after the disabling returns early, so a failed load also reaches this line. The
    // sheet is enabled again if it is still there.
    if (sheet && g_pRemoteSetupSheet)
        sheet->EnableWindow(TRUE);
    return TRUE;
}

// Before there is a model, this and the next two getters answer with the defaults of a fresh
// tagSITECOUNTS, so they can be called on a page that found no site.
int CHardwareSetupPage::GetCameraCount() const
{
    return m_pModel ? m_pModel->GetCameraCount() : CHardwareSetupModel::tagSITECOUNTS().nCameras;
}

int CHardwareSetupPage::GetSensorCount() const
{
    return m_pModel ? m_pModel->GetSensorCount() : CHardwareSetupModel::tagSITECOUNTS().nSensors;
}

int CHardwareSetupPage::GetOutputCount() const
{
    return m_pModel ? m_pModel->GetOutputCount() : CHardwareSetupModel::tagSITECOUNTS().nOutputs;
}

// Turns ranges of ids into the flat lists that SetComboBoxID and SetEditID take. Both ends of a
// range are included: {5, 7} gives 5, 6, 7. A range whose end lies below its start adds nothing.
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

// Replaces the plain footer buttons with skinned ones at the places given by the layout. The new
// buttons keep the old ids, so the message map and calls such as Enable(IDC_SEND, ...) go on
// working.
void CHardwareSetupPage::ApplyButtonSkins()
{
    m_pButtonSkin = g_pRemoteSetupSheet ? g_pRemoteSetupSheet->GetButtonSkin() : nullptr;
    if (!m_pButtonSkin || !g_pSkinLayout)
        return; // the plain buttons stay
    // The order must match the layout's page buttons, since one index picks the id, the layout
    // entry and the button object.
    const UINT ids[CSkinLayout::PAGE_BUTTONS] = {IDC_SEND, IDC_SETUP_PAGE_CLOSE, IDC_HELP_BUTTON};
    for (int b = 0; b < CSkinLayout::PAGE_BUTTONS; ++b)
    {
        CWnd* plain = GetDlgItem(int(ids[b]));
        if (!plain)
            continue; // the older page has no Help
        CString text;
        // The caption has to be taken before the window is destroyed. The old button goes before
        // the new one is created, so two controls never share an id.
        plain->GetWindowText(text);
        plain->DestroyWindow();
        const tagPAGEELEMENT& e = g_pSkinLayout->m_aPageButton[b];
        // The layout stores a size while CRect wants the right and bottom edges: x = 100 with cx =
        // 80 gives a right edge of 180.
        if (!m_aButtons[b].Create(text, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
                                  CRect(e.x, e.y, e.x + e.cx, e.y + e.cy), this, ids[b]))
            continue;
        m_aButtons[b].SetSkin(m_pButtonSkin, e.cellX, e.cellY, e.cx, e.cy);
        m_aButtons[b].SetButtonType(CSkinButton::TYPE_PUSH, 0);
    }
    if (CWnd* separator = GetDlgItem(IDC_SEPARATOR))
    {
        CRect rect;
        // This rectangle is in screen coordinates, but just its width and height are used, so it
        // needs no conversion. With Send at y = 560 the line moves to 560 - 12 = 548.
        separator->GetWindowRect(&rect);
        const int sendTop = g_pSkinLayout->m_aPageButton[CSkinLayout::PAGE_SEND].y;
        separator->MoveWindow(kSeparatorX, sendTop - kSeparatorGap, rect.Width(), rect.Height());
    }
}

// Loads the records and shows them. The hardware record and the output record can fail separately,
// each with its own message, and the page is still filled afterwards. Lists must get their items
// before the rows are shown, because a selection in an empty list does not take.
void CHardwareSetupPage::LoadAndShowSetup()
{
    m_pModel->Load();
    const CString caption = g_pRemoteSetupConsole ? g_pRemoteSetupConsole->GetModelName() : "";
    if (!m_pModel->IsHardwareLoaded())
    {
        MessageBox(CLangManager::LoadString("_IDS_MSG_C_FILE_HW"), caption, MB_OK | MB_ICONWARNING);
        // Without the hardware record there is no alarm setting to change, so both radio buttons
        // are locked.
        Enable(IDC_USE_ALARM, FALSE);
        Enable(IDC_NOT_USE_ALARM, FALSE);
    }
    for (int r = 0; r < ROWS; ++r)
        Enable(Row(IDC_CAMERA_SWITCH, r), FALSE); // the site's cameras are shown, never switched
    // The time lists are filled once here. ShowRelayRow later just moves their selections, also
    // when paging.
    for (int r = 0; r < ROWS; ++r)
        FillTimeLists(kOutputTimeLists, r);
    FillList(IDC_DWELL, M::DwellTexts());
    // The first page starts at entry 0. The test matters because on the older page the preset ids
    // belong to static texts and not to lists.
    if (m_pModel->HasLinkRows())
        FillSensorPresetRows(0);
    // 0 selects "Use alarm" and 1 selects "Not use alarm". With another value neither button is
    // checked.
    const int32_t use = m_pModel->GetShownAlarmUse();
    CheckDlgButton(IDC_USE_ALARM, use == 0);
    CheckDlgButton(IDC_NOT_USE_ALARM, use == 1);
    if (!m_pModel->IsOutputsLoaded())
        MessageBox(CLangManager::LoadString("_IDS_MSG_C_FILE_AC"), caption, MB_OK | MB_ICONWARNING);
    // This also fills the VOUT2 list, so it has to come before ShowExternalMonitor, which selects
    // an item in it.
    ApplyVisibility();
    ShowAllRows();
    ShowExternalMonitor();
    Enable(IDC_SEND, m_pModel->IsSendEnabledAtStart());
    if (m_pModel->OtherRecordsNotLoaded())
        ReportSetupLoadFailed(*this);
}

// Caps what can be typed into each box at the length the model gives for that field. EM_LIMITTEXT
// restricts typing and does not shorten text set by code, so a longer loaded value can still stand
// in a box; the checks before paging and sending look at the actual text.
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

// Hides what the site does not have. Rows and boxes are only ever hidden here and never shown
// again, which fits its single call after the load; the bars and the VOUT2 controls are set either
// way.
void CHardwareSetupPage::ApplyVisibility()
{
    Show(IDC_CAMERA_BAR, m_pModel->ShowsCameraBar());
    Show(IDC_SENSOR_BAR, m_pModel->ShowsSensorBar());
    Show(IDC_OUTPUT_BAR, m_pModel->ShowsOutputBar());
    Show(IDC_EXT_BAR, m_pModel->ShowsExtMonitorBar());
    for (int r = 0; r < ROWS; ++r)
    {
        if (!m_pModel->IsCameraRowShown(r))
            for (UINT first :
                 {IDC_CAMERA_SWITCH, IDC_CAMERA_NUMBER, IDC_CAMERA_NAME, IDC_CAMERA_SENSOR,
                  IDC_CAMERA_MOTION, IDC_CAMERA_PTZ, IDC_CAMERA_MODEL, IDC_CAMERA_PRESET})
                Show(Row(first, r), FALSE);
        if (!m_pModel->IsSensorRowShown(r))
        {
            for (UINT first :
                 {IDC_SENSOR_SWITCH, IDC_SENSOR_CONTACT, IDC_SENSOR_CAMERA_TEXT, IDC_SENSOR_PRESET})
                Show(Row(first, r), FALSE);
            // The ids above are those known to this method; the row's further controls are left to
            // HideSensorRowExtras.
            HideSensorRowExtras(r);
        }
        if (!m_pModel->IsOutputRowShown(r))
            for (UINT first : {IDC_OUTPUT_SWITCH, IDC_OUTPUT_NAME, IDC_OUTPUT_ON_HOUR,
                               IDC_OUTPUT_ON_MINUTE, IDC_OUTPUT_OFF_HOUR, IDC_OUTPUT_OFF_MINUTE,
                               IDC_OUTPUT_SENSOR, IDC_OUTPUT_SECONDS, IDC_OUTPUT_SEC_LABEL})
                Show(Row(first, r), FALSE);
    }

    // External monitor.
    if (!m_pModel->IsExtMonitorShown())
    {
        for (UINT id : {IDC_EXT_GROUP, IDC_EXT_LABEL, IDC_DWELL, IDC_VOUT2_LABEL, IDC_VOUT2_LIST})
            Show(id, FALSE);
        for (int k = 0; k < EXT_BOXES; ++k)
            Show(Row(IDC_EXT_CAMERA_FIRST, k), FALSE);
        // Nothing below applies once the whole group is hidden.
        return;
    }
    // Boxes are used from the first on, so the surplus is at the end: with 8 shown, hiding starts
    // at index 8, the top of the second column.
    for (int k = m_pModel->ShownExtBoxes(); k < EXT_BOXES; ++k)
        Show(Row(IDC_EXT_CAMERA_FIRST, k), FALSE);
    Show(IDC_VOUT2_LABEL, m_pModel->HasVout2());
    Show(IDC_VOUT2_LIST, m_pModel->HasVout2());
    if (m_pModel->HasVout2())
        FillList(IDC_VOUT2_LIST, M::Vout2Texts());
}

// Camera rows.

void CHardwareSetupPage::ShowCameraRow(int nRow)
{
    // The model works out which camera belongs to this row on the current page. Its camera index
    // starts at 0, so the number shown is one higher.
    const M::tagCAMERAROW row = m_pModel->GetCameraRow(nRow);
    CheckDlgButton(int(Row(IDC_CAMERA_SWITCH, nRow)), row.bOn);
    // The P/T mark has to be set before UpdatePresetList runs at the end, because that method
    // reads it back from the check box.
    CheckDlgButton(int(Row(IDC_CAMERA_PTZ, nRow)), row.bPtz);
    SetDlgItemInt(int(Row(IDC_CAMERA_NUMBER, nRow)), UINT(row.nCamera + 1));
    SetDlgItemText(int(Row(IDC_CAMERA_NAME, nRow)), row.strName);
    SetDlgItemText(int(Row(IDC_CAMERA_SENSOR, nRow)), row.strSensor);
    SetDlgItemText(int(Row(IDC_CAMERA_MOTION, nRow)), row.strMotion);
    for (UINT first : {IDC_CAMERA_NAME, IDC_CAMERA_SENSOR, IDC_CAMERA_MOTION, IDC_CAMERA_PTZ})
        Enable(Row(first, nRow), row.bEditable);
    if (!m_bNewer)
        return;
    FillList(Row(IDC_CAMERA_MODEL, nRow), M::ModelTexts());
    CComboBox* models = Combo(Row(IDC_CAMERA_MODEL, nRow));
    CString current;
    // The list is sorted, so the model is looked up by its whole text. If the text is not in the
    // list, FindStringExact gives -1, and selecting -1 leaves the list with no selection.
    if (m_pModel->GetShownModel(nRow, &current))
        models->SetCurSel(models->FindStringExact(-1, current));
    UpdatePresetList(nRow);
}

// Brings the emergency preset list in line with the row's chosen model. It passes the model name
// and the P/T mark to ChooseModel, whose answer decides which lists are enabled, how many presets
// are offered and which is selected. Used when a row is shown, when a model is picked and when P/T
// is ticked. Newer page only, since it uses both lists untested.
void CHardwareSetupPage::UpdatePresetList(int nRow)
{
    CComboBox* models = Combo(Row(IDC_CAMERA_MODEL, nRow));
    CString model;
    // With nothing selected the text stays empty, and ChooseModel receives that as the name.
    if (models->GetCurSel() != CB_ERR)
        models->GetLBText(models->GetCurSel(), model);
    const M::tagPRESETLIST list =
        m_pModel->ChooseModel(nRow, IsChecked(Row(IDC_CAMERA_PTZ, nRow)), model);
    Enable(Row(IDC_CAMERA_MODEL, nRow), list.bModelEnabled);
    Enable(Row(IDC_CAMERA_PRESET, nRow), list.bPresetEnabled);
    FillList(Row(IDC_CAMERA_PRESET, nRow), M::PresetTexts(list.nPresets));
    // The selection comes after the filling, which would have cleared it.
    Combo(Row(IDC_CAMERA_PRESET, nRow))->SetCurSel(list.nSelected);
}

// Stores the check boxes and texts of one row. The model type and emergency preset are not read
// here, because their handlers pass each choice to the model at once.
void CHardwareSetupPage::ReadCameraRow(int nRow)
{
    CString name, sensor, motion;
    ReadCameraTexts(nRow, &name, &sensor, &motion);
    m_pModel->StoreCameraRow(nRow, IsChecked(Row(IDC_CAMERA_SWITCH, nRow)),
                             IsChecked(Row(IDC_CAMERA_PTZ, nRow)), name, sensor, motion);
}

// Shared by the check and the storing of a row, so both see the same texts.
void CHardwareSetupPage::ReadCameraTexts(int nRow, CString* pName, CString* pSensor,
                                         CString* pMotion)
{
    GetDlgItemText(int(Row(IDC_CAMERA_NAME, nRow)), *pName);
    GetDlgItemText(int(Row(IDC_CAMERA_SENSOR, nRow)), *pSensor);
    GetDlgItemText(int(Row(IDC_CAMERA_MOTION, nRow)), *pMotion);
}

void CHardwareSetupPage::OnEmergencyPresetChanged(UINT nID)
{
    // The row is the distance from the first id: IDC_CAMERA_PRESET + 3 is row 3. The item's index
    // is passed as it stands, as this list is not sorted.
    m_pModel->ChooseEmergencyPreset(int(nID - IDC_CAMERA_PRESET), Combo(nID)->GetCurSel());
}

void CHardwareSetupPage::OnModelChanged(UINT nID)
{
    UpdatePresetList(int(nID - IDC_CAMERA_MODEL));
}

void CHardwareSetupPage::OnPanTiltClicked(UINT nID)
{
    const int r = int(nID - IDC_CAMERA_PTZ);
    // The older page has neither a model nor a preset list to adjust.
    if (!m_bNewer)
        return;
    if (IsChecked(nID))
        UpdatePresetList(r);
    else
    {
        // Clearing P/T locks both lists but leaves their selections in place. The model learns of
        // the cleared mark later, when ReadCameraRow stores the row.
        Enable(Row(IDC_CAMERA_MODEL, r), FALSE);
        Enable(Row(IDC_CAMERA_PRESET, r), FALSE);
    }
}

void CHardwareSetupPage::OnCameraClicked(UINT nID)
{
    const int r = int(nID - IDC_CAMERA_SWITCH);
    const BOOL on = IsChecked(nID);
    M::tagEXTBOX ext;
    // A negative result means that no external monitor box has to change. Otherwise it is the
    // index of the box, and ext holds its new state.
    const int box = m_pModel->SwitchCamera(r, on, &ext);
    Enable(Row(IDC_CAMERA_PTZ, r), on);
    if (!on)
    {
        // Code that clears a check box sends no click, so OnPanTiltClicked does not run and the
        // model list has to be locked here.
        CheckDlgButton(int(Row(IDC_CAMERA_PTZ, r)), 0);
        Enable(Row(IDC_CAMERA_MODEL, r), FALSE);
    }
    if (box >= 0)
    {
        Enable(Row(IDC_EXT_CAMERA_FIRST, box), ext.bEnabled);
        CheckDlgButton(int(Row(IDC_EXT_CAMERA_FIRST, box)), ext.bChecked);
    }
}

// Sensor rows.

void CHardwareSetupPage::ShowSensorRow(int nRow)
{
    // The sensor index starts at 0 and is shown one higher, as the switch's caption. The contact's
    // caption follows its state through ContactKey, the same way as after a click.
    const M::tagSENSORROW row = m_pModel->GetSensorRow(nRow);
    const UINT sw = Row(IDC_SENSOR_SWITCH, nRow), contact = Row(IDC_SENSOR_CONTACT, nRow);
    CheckDlgButton(int(sw), row.bUse);
    SetDlgItemInt(int(sw), UINT(row.nSensor + 1));
    CheckDlgButton(int(contact), row.bOpen);
    SetDlgItemText(int(contact), CLangManager::LoadString(M::ContactKey(row.bOpen)));
    Enable(sw, row.bEnabled);
    Enable(contact, row.bEnabled);
}

void CHardwareSetupPage::ReadSensorRow(int nRow)
{
    m_pModel->StoreSensorRow(nRow, IsChecked(Row(IDC_SENSOR_SWITCH, nRow)),
                             IsChecked(Row(IDC_SENSOR_CONTACT, nRow)));
}

// A linked preset can be edited depending on the tick of its sensor, so this reads the switches
// from the page and not from the model. It must run after the switches have been set.
void CHardwareSetupPage::EnableSensorPresetRows()
{
    if (!m_pModel->HasLinkRows())
        return;
    for (int r = 0; r < m_pModel->ShownSensorRows(); ++r)
    {
        const BOOL enable = m_pModel->IsLinkRowEditable(IsChecked(Row(IDC_SENSOR_SWITCH, r)));
        Enable(Row(IDC_SENSOR_CAMERA_TEXT, r), enable);
        Enable(Row(IDC_SENSOR_PRESET, r), enable);
    }
}

// Which switch was clicked does not matter: the preset fields of each shown row are worked out
// anew.
void CHardwareSetupPage::OnSensorClicked(UINT /*nID*/)
{
    EnableSensorPresetRows();
}

void CHardwareSetupPage::OnContactClicked(UINT nID)
{
    // An automatic check box has already changed its state when the click arrives, so IsChecked
    // gives the new one. The model gets it later, through ReadSensorRow.
    SetDlgItemText(int(nID), CLangManager::LoadString(M::ContactKey(IsChecked(nID))));
}

// Shows the linked presets from entry nFirst on: with nFirst = 8, row 2 shows entry 10. Call it
// just when the model has link rows, because it uses the preset lists without testing them.
void CHardwareSetupPage::FillSensorPresetRows(int nFirst)
{
    for (int r = 0; r < ROWS; ++r)
    {
        const int e = nFirst + r;
        FillList(Row(IDC_SENSOR_PRESET, r), M::PresetTexts(M::SENSOR_PRESETS));
        Combo(Row(IDC_SENSOR_PRESET, r))->SetCurSel(m_pModel->GetLinkPreset(e));
        SetDlgItemText(int(Row(IDC_SENSOR_CAMERA_TEXT, r)), m_pModel->GetLinkText(e));
    }
}

// Stores the linked presets shown on the page. nFirst must be the offset at which they were shown,
// so paging calls this before the model moves on; otherwise the values would land in other
// entries.
void CHardwareSetupPage::ReadSensorPresetRows(int nFirst)
{
    if (!m_pModel->HasLinkRows())
        return;
    for (int r = 0; r < ROWS; ++r)
    {
        CString text;
        GetDlgItemText(int(Row(IDC_SENSOR_CAMERA_TEXT, r)), text);
        m_pModel->StoreLinkRow(nFirst + r, Combo(Row(IDC_SENSOR_PRESET, r))->GetCurSel(), text);
    }
}

// Control-output rows.

void CHardwareSetupPage::ShowRelayRow(int nRow)
{
    const M::tagOUTPUTROW row = m_pModel->GetOutputRow(nRow);
    const UINT sw = Row(IDC_OUTPUT_SWITCH, nRow);
    CheckDlgButton(int(sw), row.bUse);
    SetDlgItemInt(int(sw), UINT(row.nOutput + 1));
    SetDlgItemText(int(Row(IDC_OUTPUT_NAME, nRow)), row.strName);
    // The lists were filled at load time, so selecting by index is enough. anTime and
    // kOutputTimeLists must keep the same order.
    for (int t = 0; t < M::TIMES; ++t)
        Combo(Row(kOutputTimeLists[t], nRow))->SetCurSel(row.anTime[t]);
    // FALSE asks for unsigned output, so a value with its top bit set is not shown with a minus
    // sign.
    SetDlgItemInt(int(Row(IDC_OUTPUT_SENSOR, nRow)), row.nSensor, FALSE);
    SetDlgItemInt(int(Row(IDC_OUTPUT_SECONDS, nRow)), row.nSeconds, FALSE);
    for (UINT first :
         {IDC_OUTPUT_SWITCH, IDC_OUTPUT_NAME, IDC_OUTPUT_ON_HOUR, IDC_OUTPUT_ON_MINUTE,
          IDC_OUTPUT_OFF_HOUR, IDC_OUTPUT_OFF_MINUTE, IDC_OUTPUT_SENSOR, IDC_OUTPUT_SECONDS})
        Enable(Row(first, nRow), row.bEnabled);
}

// Collects one output row as it stands on the page. The sensor number and the seconds stay text,
// so CheckRelayRows can judge exactly what was entered before anything is stored. A time list
// without a selection gives CB_ERR.
M::tagOUTPUTINPUT CHardwareSetupPage::ReadOutputInput(int nRow)
{
    M::tagOUTPUTINPUT input;
    input.bUse = IsChecked(Row(IDC_OUTPUT_SWITCH, nRow));
    GetDlgItemText(int(Row(IDC_OUTPUT_NAME, nRow)), input.strName);
    for (int t = 0; t < M::TIMES; ++t)
        input.anTime[t] = Combo(Row(kOutputTimeLists[t], nRow))->GetCurSel();
    GetDlgItemText(int(Row(IDC_OUTPUT_SENSOR, nRow)), input.strSensor);
    GetDlgItemText(int(Row(IDC_OUTPUT_SECONDS, nRow)), input.strSeconds);
    return input;
}

void CHardwareSetupPage::ReadRelayRow(int nRow)
{
    m_pModel->StoreOutputRow(nRow, ReadOutputInput(nRow));
}

// Groups.

void CHardwareSetupPage::ShowCameraRows()
{
    for (int r = 0; r < ROWS; ++r)
        ShowCameraRow(r);
}
void CHardwareSetupPage::ReadCameraRows()
{
    // Showing covers each of the ROWS rows, but reading stops at the rows in use, so the contents
    // of hidden rows do not reach the model.
    for (int r = 0; r < m_pModel->ShownCameraRows(); ++r)
        ReadCameraRow(r);
}
void CHardwareSetupPage::ShowSensorRows()
{
    for (int r = 0; r < ROWS; ++r)
        ShowSensorRow(r);
    // Needs the switches that the loop has just set.
    EnableSensorPresetRows();
    ShowSensorTimes();
}
void CHardwareSetupPage::ReadSensorRows()
{
    for (int r = 0; r < m_pModel->ShownSensorRows(); ++r)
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
    for (int r = 0; r < m_pModel->ShownOutputRows(); ++r)
        ReadRelayRow(r);
}
void CHardwareSetupPage::ShowAllRows()
{
    ShowCameraRows();
    ShowSensorRows();
    ShowRelayRows();
}
// Reads back just those groups whose record was loaded. After a failed load the controls hold no
// real setup, and storing them would put their contents into the model.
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
    const BOOL enabled = m_pModel->AreExtControlsEnabled();
    const CString camera = CLangManager::LoadString("_IDS_SETUP_SC_FRAME_CAMERA");
    for (int k = 0; k < EXT_BOXES; ++k)
    {
        const M::tagEXTBOX ext = m_pModel->GetExtBox(k);
        const UINT box = Row(IDC_EXT_CAMERA_FIRST, k);
        SetDlgItemText(int(box), M::ExtBoxCaption(camera, ext.nCamera));
        CheckDlgButton(int(box), ext.bChecked);
        Enable(box, ext.bEnabled);
    }
    SetDlgItemText(IDC_DWELL, m_pModel->GetDwellText());
    Enable(IDC_DWELL, enabled);
    if (m_pModel->HasVout2())
    {
        Combo(IDC_VOUT2_LIST)->SetCurSel(m_pModel->GetVout2Selection());
        Enable(IDC_VOUT2_LIST, enabled);
        Enable(IDC_VOUT2_LABEL, enabled);
    }
}

void CHardwareSetupPage::ReadExternalMonitor()
{
    if (!m_pModel->IsExtMonitorEditable())
        return;
    // Starts with each box unchecked, so the boxes that are not shown are passed on as FALSE.
    BOOL checked[EXT_BOXES] = {};
    for (int k = 0; k < m_pModel->ShownExtBoxes(); ++k)
        checked[k] = IsChecked(Row(IDC_EXT_CAMERA_FIRST, k));
    CString dwell;
    GetDlgItemText(IDC_DWELL, dwell);
    CComboBox* vout2 = m_pModel->HasVout2() ? Combo(IDC_VOUT2_LIST) : nullptr;
    // CB_ERR stands for both cases without a choice: a page without the VOUT2 list and a list with
    // nothing selected.
    m_pModel->StoreExternalMonitor(checked, dwell, vout2 ? vout2->GetCurSel() : CB_ERR);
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

// Returns the message key of the first row whose texts do not fit, or null. Like the other checks
// it reads the page and leaves storing to the Read methods.
LPCSTR CHardwareSetupPage::CheckCameraRows()
{
    for (int r = 0; r < m_pModel->ShownCameraRows(); ++r)
    {
        CString name, sensor, motion;
        ReadCameraTexts(r, &name, &sensor, &motion);
        if (LPCSTR key = m_pModel->CheckCameraRow(r, name, sensor, motion))
            return key;
    }
    return nullptr;
}

LPCSTR CHardwareSetupPage::CheckSensorPresetRows()
{
    if (!m_pModel->HasLinkRows())
        return nullptr;
    for (int r = 0; r < ROWS; ++r)
    {
        CString text;
        GetDlgItemText(int(Row(IDC_SENSOR_CAMERA_TEXT, r)), text);
        // Linked presets are addressed by entry and not by row, so the page's offset is added:
        // with an offset of 8, row 1 is entry 9.
        if (LPCSTR key = m_pModel->CheckLinkRow(m_pModel->GetSensorOffset() + r, text))
            return key;
    }
    return nullptr;
}

LPCSTR CHardwareSetupPage::CheckRelayRows()
{
    for (int r = 0; r < m_pModel->ShownOutputRows(); ++r)
        if (LPCSTR key = m_pModel->CheckOutputRow(r, ReadOutputInput(r)))
            return key;
    return nullptr;
}

LPCSTR CHardwareSetupPage::CheckExternalMonitor()
{
    CString dwell;
    GetDlgItemText(IDC_DWELL, dwell);
    return m_pModel->CheckDwell(dwell);
}

LPCSTR CHardwareSetupPage::CheckAllRows()
{
    // The braces run the four checks before the loop starts, from left to right. The loop then
    // picks the first failure, so the user sees one message at a time, cameras first.
    for (LPCSTR key :
         {CheckCameraRows(), CheckSensorPresetRows(), CheckRelayRows(), CheckExternalMonitor()})
        if (key)
            return key;
    return nullptr;
}

// Paging.

void CHardwareSetupPage::ScrollCameraRows(BOOL bForward)
{
    auto* bar = static_cast<CScrollBar*>(GetDlgItem(IDC_CAMERA_BAR));
    // The paging test comes first, so scrolling where no further page exists brings up no message
    // about a wrong value.
    if (!m_pModel->CanPageCameras(bForward, bar->GetScrollPos()) || Refuse(CheckCameraRows()))
        return;
    ReadCameraRows();
    m_pModel->PageCameras(bForward);
    bar->SetScrollPos(m_pModel->GetCameraBarPosition());
    ShowCameraRows();
}

void CHardwareSetupPage::ScrollSensorRows(BOOL bForward)
{
    auto* bar = static_cast<CScrollBar*>(GetDlgItem(IDC_SENSOR_BAR));
    if (!m_pModel->CanPageSensors(bForward, bar->GetScrollPos()) || Refuse(CheckSensorPresetRows()))
        return;
    ReadSensorRows();
    // Must use the offset from before PageSensors, as these fields still show the old page.
    ReadSensorPresetRows(m_pModel->GetSensorOffset());
    m_pModel->PageSensors(bForward);
    bar->SetScrollPos(m_pModel->GetSensorBarPosition());
    // Here the offset is the new one. The preset fields are filled first, and ShowSensorRows then
    // sets whether they can be edited.
    if (m_pModel->HasLinkRows())
        FillSensorPresetRows(m_pModel->GetSensorOffset());
    ShowSensorRows();
}

void CHardwareSetupPage::ScrollRelayRows(BOOL bForward)
{
    auto* bar = static_cast<CScrollBar*>(GetDlgItem(IDC_OUTPUT_BAR));
    if (!m_pModel->CanPageOutputs(bForward, bar->GetScrollPos()) || Refuse(CheckRelayRows()))
        return;
    ReadRelayRows();
    m_pModel->PageOutputs(bForward);
    bar->SetScrollPos(m_pModel->GetOutputBarPosition());
    ShowRelayRows();
}

void CHardwareSetupPage::ScrollExternalMonitor(BOOL bForward)
{
    auto* bar = static_cast<CScrollBar*>(GetDlgItem(IDC_EXT_BAR));
    // The dwell time is the one value of this group that can be typed freely, so it is the one
    // that is checked.
    if (!m_pModel->CanPageExtMonitor(bForward) || Refuse(CheckExternalMonitor()))
        return;
    ReadExternalMonitor();
    m_pModel->PageExtMonitor(bForward);
    bar->SetScrollPos(m_pModel->GetExtBarPosition());
    ShowExternalMonitor();
}

// Turns scroll messages into paging. Line, page and end codes all count as one step, and dragging
// the thumb matches neither direction and moves nothing. pScrollBar is null for a window's own
// scroll bar, which has no group here.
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
                // back and forward exclude each other and one of them holds here, so passing
                // forward alone gives the direction: FALSE means back.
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
    // A reference, so the assignment further down updates the stored tick itself and the next
    // click is measured against it.
    DWORD& last = LastSendTick();
    if (M::IsSendTooSoon(last, now))
        return;
    // A value its field cannot hold stops the Send before anything is read back or stored.
    if (Refuse(CheckAllRows()))
        return;
    // Set only once the values have passed, so a refused Send does not make the user wait before
    // trying again.
    last = M::SendTick(now);
    CWaitCursor wait; // the rest of the handler
    // Stays disabled until the Send has returned, whatever its result.
    Enable(IDC_SEND, FALSE);
    ReadAllRows();
    // Nothing has moved the sensor page since it was shown, so the current offset is the one these
    // fields belong to.
    ReadSensorPresetRows(m_pModel->GetSensorOffset());
    ReadExternalMonitor();
    m_pModel->StoreAlarmUse(IsChecked(IDC_USE_ALARM), IsChecked(IDC_NOT_USE_ALARM));
    const CSetupPageModel::tagSENDRESULT result = m_pModel->Send();
    ShowExternalMonitor(); // the dwell seconds as stored
    Enable(IDC_SEND, TRUE);
    // Comes after the button is enabled again, so the page is ready for use when the result is
    // reported.
    ReportSetupSendResult(result);
}

void CHardwareSetupPage::OnHelp()
{
    // Filled with zeros first, so a failed call leaves an empty text and not random characters.
    char folder[256] = {};
    ::GetCurrentDirectory(sizeof folder, folder);
    // The manual is looked for below the current directory, which need not be the program's own
    // folder. The part after "::" names the page inside the help file.
    const CString file = CString(folder) + "\\Manual\\help.chm::/Overview_2_9.htm";
    ::HtmlHelp(m_hWnd, file, HH_DISPLAY_TOC, 0);
}
