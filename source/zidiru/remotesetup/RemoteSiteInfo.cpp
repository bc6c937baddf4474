/*
 * Shows and edits a site's description, display flags and clock settings on one setup page, and
 * can set the site's clock directly. The dialog template is built in code, with tables of control
 * ids tying the controls to the fields of the model. OnInitDialog creates the model for the
 * current site, loads it and copies it into the controls; Send goes the other way, reading back
 * the description and clock schedule only if they were loaded. The running clock bypasses the
 * model's load and send: a request goes to the site, a timer polls for the answer, and OnSetTime
 * sends the pickers' value straight back. Without a site the model stays null, so code that can
 * run then has to test for it.
 */
#include "remotesetup/RemoteSiteInfo.h"

#include "afx/CommCtrl.h"
#include "afx/PumpingWait.h"
#include "afx/WaitCursor.h"
#include "devicesetup/RemoteSetupConsole.h"
#include "devicesetup/SetupPageUi.h"
#include "lang/LangManager.h"
#include "qdb/QUtil.h"
#include "remotesetup/StationInfo.h"
#include "remotesetup/SystemSetupModel.h"
#include "session/LanguageFile.h"
#include "session/ServiceManager.h"
#include "sitelog/LogViewConsole.h"
#include "sitelog/LogViewDlg.h"
#include "tools/ServerTime.h"

#include <algorithm>
#include <initializer_list>

namespace
{
// The page's topic in the help file.
constexpr int kHelpTopic = 19;
// The timer that waits for the site's clock.
constexpr UINT_PTR kClockTimer = 0;
// The station's settings, where its time source is named ("host" or "host:port"; none: off).
constexpr char kSettingsKey[] = "SOFTWARE\\DAZ4\\SETTINGS\\";
constexpr char kTimeServerValue[] = "TimeServer";

// Builds the page's layout with English captions, which SetControlTexts replaces once a site is
// there. The labels carry plain numbers as ids, and SetControlTexts finds them by the same
// numbers, so change both together.
AFX_DLGTEMPLATE MakeTemplate()
{
    using P = CRemoteSiteInfo;
    AFX_DLGTEMPLATE t = MakeSetupPageTemplate(P::IDD, "Site Information");
    auto add = [&t](const char* cls, const char* text, UINT id, int x, int y, int cx, int cy,
                    DWORD style) {
        t.items.push_back({cls, text, id, x, y, cx, cy, style});
    };
    constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
    constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;

    add("BUTTON", "Site information", 1107, 8, 6, 392, 244, BS_GROUPBOX);
    struct Row
    {
        UINT label;
        const char* text;
        UINT edit;
    };
    const Row rows[] = {
        {1108, "Site code", P::IDC_SITE_CODE},     {1118, "Site name", P::IDC_SITE_NAME},
        {1109, "Location", P::IDC_LOCATION},       {1110, "Model", P::IDC_MODEL},
        {1111, "Distributor", P::IDC_DISTRIBUTOR}, {1113, "Sale date", P::IDC_SALE_DATE},
        {1114, "Notation", P::IDC_NOTATION}};
    // Seven rows 26 apart start at 24, so the last lies at 180 and y leaves the loop at 206. The
    // note's box goes there and, 40 high, ends at 246, just inside the group box that ends at 250.
    // One more row would push it out.
    int y = 24;
    for (const Row& row : rows)
    {
        add("STATIC", row.text, row.label, 16, y + 3, 96, 18, SS_LEFT);
        add("EDIT", "", row.edit, 116, y, 276, 22, kEdit);
        y += 26;
    }
    add("STATIC", "A/S Note", 1115, 16, y + 3, 96, 18, SS_LEFT);
    add("EDIT", "", P::IDC_SERVICE_NOTE, 116, y, 276, 40,
        ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_TABSTOP);

    // The last entry is not one of the description's flags: it is missing from kFlagIds and has
    // its own calls to the model for being shown, loaded and taken.
    const std::pair<UINT, const char*> checks[] = {
        {P::IDC_CAMERA_BAR, "Show cameras"},
        {P::IDC_SENSOR_BAR, "Show sensors"},
        {P::IDC_CONTROL_BAR, "Show control outputs"},
        {P::IDC_MOTION_BOX, "Show motion area"},
        {P::IDC_JPEG_COPY, "Copy stills as JPEG"},
        {P::IDC_SEARCH_TIP, "Search tool-tip"},
        {P::IDC_DURATION, "Saved-data duration"},
        {P::IDC_NO_LIVE_VIEW, "Disable local live view"}};
    // Eight boxes 22 apart start at 10; the last begins at 164 and ends at 184, which leaves the
    // version line at 192 free.
    y = 10;
    for (const auto& check : checks)
    {
        add("BUTTON", check.second, check.first, 410, y, 222, 20, kCheck);
        y += 22;
    }
    add("STATIC", "Site Version :", 101, 410, 192, 90, 18, SS_LEFT);
    add("STATIC", "", P::IDC_VERSION, 500, 192, 132, 18, SS_LEFT);
    add("BUTTON", "LOG View", P::IDC_LOG_VIEW, 410, 214, 110, 26, BS_PUSHBUTTON | WS_TABSTOP);

    add("BUTTON", "Manual time setting", P::IDC_MANUAL_CLOCK, 8, 256, 300, 128, BS_GROUPBOX);
    add(DATETIMEPICK_CLASS, "", P::IDC_SITE_DATE, 18, 278, 120, 22,
        DTS_SHORTDATEFORMAT | WS_TABSTOP);
    add(DATETIMEPICK_CLASS, "", P::IDC_SITE_TIME, 146, 278, 110, 22, DTS_TIMEFORMAT | WS_TABSTOP);
    add("BUTTON", "Get Time", P::IDC_GET_TIME, 18, 310, 110, 26, BS_PUSHBUTTON | WS_TABSTOP);
    add("BUTTON", "Get Internet Time", P::IDC_GET_INTERNET_TIME, 136, 310, 160, 26,
        BS_PUSHBUTTON | WS_TABSTOP);
    add("BUTTON", "Set Time", P::IDC_SET_TIME, 18, 346, 110, 26, BS_PUSHBUTTON | WS_TABSTOP);

    add("BUTTON", "Automatic time setting", P::IDC_AUTO_CLOCK, 316, 252, 316, 132, BS_GROUPBOX);
    add("BUTTON", "At reboot", P::IDC_AT_REBOOT, 324, 264, 140, 20, kCheck);
    add("BUTTON", "By schedule", P::IDC_SCHEDULED, 470, 264, 156, 20, kCheck);
    // WS_GROUP on the first of the three radio buttons opens their group, and WS_GROUP on the edit
    // after them closes it. Keep the buttons together in this order, so that checking one clears
    // only the other two.
    add("BUTTON", "Daily", P::IDC_DAILY, 324, 288, 72, 20,
        BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP);
    add("BUTTON", "Weekly", P::IDC_WEEKLY, 324, 310, 72, 20, BS_AUTORADIOBUTTON);
    add("BUTTON", "Monthly", P::IDC_MONTHLY, 324, 332, 72, 20, BS_AUTORADIOBUTTON);
    add("STATIC", "", P::IDC_SCHEDULE_LINE, 400, 288, 2, 64, SS_ETCHEDVERT);
    add("STATIC", "Every", P::IDC_EVERY_LABEL, 408, 291, 44, 18, SS_LEFT);
    add("EDIT", "", P::IDC_EVERY, 454, 288, 36, 22, kEdit | ES_NUMBER | WS_GROUP);
    add("STATIC", "day(s)", P::IDC_UNIT, 494, 291, 60, 18, SS_LEFT);
    add("STATIC", "Day", P::IDC_DAY_LABEL, 556, 291, 34, 18, SS_LEFT);
    add("EDIT", "", P::IDC_DAY, 590, 288, 36, 22, kEdit | ES_NUMBER);
    add("STATIC", "Time", P::IDC_TIME_LABEL, 408, 317, 44, 18, SS_LEFT);
    add(DATETIMEPICK_CLASS, "", P::IDC_SCHEDULE_TIME, 454, 314, 100, 22,
        DTS_TIMEFORMAT | WS_TABSTOP);
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    // The ids run on from IDC_WEEKDAY_FIRST with Sunday as 0, and the rest of the page finds a
    // day's box by that sum. The seventh box starts at 324 + 6 * 44 = 588 and ends at 632, the
    // right edge of the group box.
    for (int day = 0; day < 7; ++day)
        add("BUTTON", kDays[day], P::IDC_WEEKDAY_FIRST + day, 324 + day * 44, 356, 44, 20, kCheck);

    // The station panel, below the clock settings (hidden at start).
    add("BUTTON", "Disk Drive", P::IDC_DRIVE_GROUP, 8, 390, 300, 174, BS_GROUPBOX);
    add("LISTBOX", "", P::IDC_DRIVE_LIST, 16, 408, 284, 148, WS_VSCROLL | WS_BORDER);
    add("STATIC", "User", P::IDC_STATION_USER, 316, 390, 316, 64, SS_LEFT);
    add("STATIC", "System", P::IDC_STATION_SYSTEM, 316, 456, 316, 48, SS_LEFT);
    add("STATIC", "Computer", P::IDC_STATION_COMPUTER, 316, 506, 316, 48, SS_LEFT);

    AddSetupPageFooter(t, P::IDC_SEND, "Send");
    return t;
}
// Objects at namespace scope in one source file are initialised in the order of their definition,
// so the template is complete before the registrar below receives it. Keep the two in this order.
const AFX_DLGTEMPLATE kTemplate = MakeTemplate();
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);

// The description's text fields' controls, in the model's order of its fields.
const UINT kTextFieldIds[CSiteInfoModel::TEXT_FIELDS] = {
    CRemoteSiteInfo::IDC_SITE_CODE,   CRemoteSiteInfo::IDC_SITE_NAME,
    CRemoteSiteInfo::IDC_LOCATION,    CRemoteSiteInfo::IDC_MODEL,
    CRemoteSiteInfo::IDC_DISTRIBUTOR, CRemoteSiteInfo::IDC_SALE_DATE,
    CRemoteSiteInfo::IDC_NOTATION,    CRemoteSiteInfo::IDC_SERVICE_NOTE};
// The description's display flags' controls, in the model's order of its flags.
const UINT kFlagIds[CSiteInfoModel::DISPLAY_FLAGS] = {
    CRemoteSiteInfo::IDC_CAMERA_BAR,  CRemoteSiteInfo::IDC_SENSOR_BAR,
    CRemoteSiteInfo::IDC_CONTROL_BAR, CRemoteSiteInfo::IDC_MOTION_BOX,
    CRemoteSiteInfo::IDC_JPEG_COPY,   CRemoteSiteInfo::IDC_SEARCH_TIP,
    CRemoteSiteInfo::IDC_DURATION};
// The controls the schedule check opens.
const std::initializer_list<UINT> kScheduleControls = {CRemoteSiteInfo::IDC_DAILY,
                                                       CRemoteSiteInfo::IDC_WEEKLY,
                                                       CRemoteSiteInfo::IDC_MONTHLY,
                                                       CRemoteSiteInfo::IDC_SCHEDULE_LINE,
                                                       CRemoteSiteInfo::IDC_EVERY_LABEL,
                                                       CRemoteSiteInfo::IDC_EVERY,
                                                       CRemoteSiteInfo::IDC_UNIT,
                                                       CRemoteSiteInfo::IDC_TIME_LABEL,
                                                       CRemoteSiteInfo::IDC_SCHEDULE_TIME,
                                                       CRemoteSiteInfo::IDC_DAY_LABEL,
                                                       CRemoteSiteInfo::IDC_DAY,
                                                       CRemoteSiteInfo::IDC_WEEKDAY_FIRST,
                                                       CRemoteSiteInfo::IDC_WEEKDAY_FIRST + 1,
                                                       CRemoteSiteInfo::IDC_WEEKDAY_FIRST + 2,
                                                       CRemoteSiteInfo::IDC_WEEKDAY_FIRST + 3,
                                                       CRemoteSiteInfo::IDC_WEEKDAY_FIRST + 4,
                                                       CRemoteSiteInfo::IDC_WEEKDAY_FIRST + 5,
                                                       CRemoteSiteInfo::IDC_WEEKDAY_FIRST + 6};
// The controls describing the operator's own station, hidden together by HideStationPanel.
const std::initializer_list<UINT> kStationPanel = {
    CRemoteSiteInfo::IDC_DRIVE_LIST, CRemoteSiteInfo::IDC_DRIVE_GROUP,
    CRemoteSiteInfo::IDC_STATION_USER, CRemoteSiteInfo::IDC_STATION_SYSTEM,
    CRemoteSiteInfo::IDC_STATION_COMPUTER};
// The controls greyed when the description did not load. IDC_DURATION is left out because the page
// hides it, and IDC_NO_LIVE_VIEW because it is enabled by a load state of its own.
const std::initializer_list<UINT> kDescriptionControls = {
    CRemoteSiteInfo::IDC_SITE_CODE,   CRemoteSiteInfo::IDC_SITE_NAME,
    CRemoteSiteInfo::IDC_LOCATION,    CRemoteSiteInfo::IDC_MODEL,
    CRemoteSiteInfo::IDC_DISTRIBUTOR, CRemoteSiteInfo::IDC_SALE_DATE,
    CRemoteSiteInfo::IDC_NOTATION,    CRemoteSiteInfo::IDC_SERVICE_NOTE,
    CRemoteSiteInfo::IDC_CAMERA_BAR,  CRemoteSiteInfo::IDC_SENSOR_BAR,
    CRemoteSiteInfo::IDC_CONTROL_BAR, CRemoteSiteInfo::IDC_MOTION_BOX,
    CRemoteSiteInfo::IDC_JPEG_COPY,   CRemoteSiteInfo::IDC_SEARCH_TIP};

void SetText(CWnd& page, UINT nID, LPCSTR pszKey)
{
    page.SetDlgItemText(nID, CLangManager::LoadString(pszKey));
}
void Check(CWnd& page, UINT nID, BOOL bCheck)
{
    page.CheckDlgButton(nID, bCheck ? BST_CHECKED : BST_UNCHECKED);
}
BOOL Checked(CWnd& page, UINT nID)
{
    return page.IsDlgButtonChecked(nID) == BST_CHECKED;
}
// A control that does not exist is passed over without an error.
void Show(CWnd& page, UINT nID, BOOL bShow)
{
    if (CWnd* control = page.GetDlgItem(nID))
        control->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}
// The cast is unchecked and callers use the result at once, so nID must name a date or time picker
// that exists on the page.
CDateTimeCtrl* Picker(CWnd& page, UINT nID)
{
    return static_cast<CDateTimeCtrl*>(page.GetDlgItem(nID));
}
} // namespace

BEGIN_MESSAGE_MAP(CRemoteSiteInfo, CRestorePropertyPage)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_BN_CLICKED(CRemoteSiteInfo::IDC_SEND, OnSend)
ON_BN_CLICKED(CRemoteSiteInfo::IDC_HELP_BUTTON, OnHelp)
ON_BN_CLICKED(CRemoteSiteInfo::IDC_GET_TIME, OnGetTime)
ON_BN_CLICKED(CRemoteSiteInfo::IDC_SET_TIME, OnSetTime)
ON_BN_CLICKED(CRemoteSiteInfo::IDC_GET_INTERNET_TIME, OnGetInternetTime)
ON_BN_CLICKED(CRemoteSiteInfo::IDC_LOG_VIEW, OnLogView)
ON_BN_CLICKED(CRemoteSiteInfo::IDC_DAILY, OnDaily)
ON_BN_CLICKED(CRemoteSiteInfo::IDC_WEEKLY, OnWeekly)
ON_BN_CLICKED(CRemoteSiteInfo::IDC_MONTHLY, OnMonthly)
ON_BN_CLICKED(CRemoteSiteInfo::IDC_SCHEDULED, OnScheduleTimeSetting)
END_MESSAGE_MAP()

CRemoteSiteInfo::CRemoteSiteInfo(UINT nIDTemplate) : CRemoteSetupPage(nIDTemplate) {}

// Defaulted here, where the model and the log window are complete types, as their owning pointers
// need in order to delete them.
CRemoteSiteInfo::~CRemoteSiteInfo() = default;

// Gives the log window only while it has a live window handle. The object can outlast its window
// until the next OnLogView or OnDestroy, so a caller must not keep the pointer, which stays owned
// by this page.
CLogViewDlg* CRemoteSiteInfo::GetLogView() const
{
    return m_pLogView && m_pLogView->GetSafeHwnd() ? m_pLogView.get() : nullptr;
}

// Disabling the sheet's window also cuts off the input of every page inside it. Each call with
// FALSE needs a matching call with TRUE on every path, or the operator is left with a sheet that
// takes no input.
void CRemoteSiteInfo::EnableSheet(BOOL bEnable)
{
    if (g_pRemoteSetupSheet && g_pRemoteSetupSheet->GetSheetWnd())
        g_pRemoteSetupSheet->GetSheetWnd()->EnableWindow(bEnable);
}

// With no site the page keeps its template texts and has no model; Send then returns FALSE and the
// schedule controls are greyed when the check is clicked. The station panel is hidden before that
// test, so it is out of sight in either case.
BOOL CRemoteSiteInfo::OnInitDialog()
{
    CRemoteSetupPage::OnInitDialog();
    HideStationPanel();
    CSetupSite* const site = GetSetupSite();
    if (!site)
        return TRUE;
    EnableSheet(FALSE);
    m_pModel = std::make_unique<CSiteInfoModel>(site);
    for (int field = 0; field < CSiteInfoModel::TEXT_FIELDS; ++field)
        ShowSiteText(*this, kTextFieldIds[field], CSiteInfoModel::FIELD_WIDTHS[field] - 1);
    SetControlTexts();
    SkinSetupPageButtons(*this, m_aPageButtons, IDC_SEND);
    // These questions are put to the model before Load, so their answers must not depend on loaded
    // settings.
    Show(*this, IDC_LOG_VIEW, m_pModel->HasLogView());
    // Hidden, yet still one of the flags: ShowDescription sets the box and ReadDescription reads
    // it, so the value shown at load is handed back to the model on Send.
    Show(*this, IDC_DURATION, FALSE);
    Show(*this, IDC_NO_LIVE_VIEW, m_pModel->HasLiveViewOption());

    // Remembers whether the wait popup really came up, so that only then is it hidden after the
    // load. A true value also proves that the console pointer was not null.
    const BOOL popup =
        g_pRemoteSetupConsole &&
        g_pRemoteSetupConsole->ShowWaitPopup(
            this, CLangManager::LoadString("_IDS_MSG_C_SYS_SITE_INFO"), 0, SetupWaitAnimation());
    const BOOL loaded = m_pModel->Load();
    if (popup)
        g_pRemoteSetupConsole->HideWaitPopup();

    // The page is filled even after a failed load. Each part asks the model for its own load state
    // and greys its controls, so a part that did come stays usable.
    ShowDescription();
    FillStationPanel();
    ShowClockSchedule();
    Check(*this, IDC_NO_LIVE_VIEW, m_pModel->IsNoLiveViewShown());
    EnableSetupControls(*this, {IDC_NO_LIVE_VIEW}, m_pModel->IsLiveViewOptionLoaded());
    SetDlgItemText(IDC_VERSION, site->GetSiteVersion().c_str());
    // Only starts the request; the pickers stay greyed until OnTimer finds the answer, which comes
    // after this method has returned.
    RequestSiteClock();
    EnableSheet(TRUE);
    // Reported last, when the sheet has its input back and the parts that did not load are already
    // greyed.
    if (!loaded)
        ReportSetupLoadFailed(*this);
    return TRUE;
}

// Must run before FillStationPanel and ShowClockSchedule: both write over captions set here,
// namely the station texts and the unit behind the repeat count, which depends on the period.
void CRemoteSiteInfo::SetControlTexts()
{
    static const std::pair<UINT, const char*> kTexts[] = {
        {IDC_SEND, "_IDS_REMOTE_SITE_INFO_C_BTN_SEND_DATA_FILE"},
        {IDC_STATION_USER, "_IDS_REMOTE_SITE_INFO_C_STATIC_USER"},
        {IDC_DRIVE_GROUP, "_IDS_REMOTE_SITE_INFO_C_STATIC_DISKDRIVE"},
        {IDC_STATION_SYSTEM, "_IDS_REMOTE_SITE_INFO_C_STATIC_SYSTEM"},
        {IDC_STATION_COMPUTER, "_IDS_REMOTE_SITE_INFO_C_STATIC_COMPUTER"},
        {1107, "_IDS_REMOTE_SITE_INFO_C_STATIC_SITEINFOBOX"},
        {1108, "_IDS_REMOTE_SITE_INFO_C_STATIC_SITECODE"},
        {1118, "_IDS_REMOTE_SITE_INFO_C_STATIC_SITE_NAME"},
        {1109, "_IDS_REMOTE_SITE_INFO_C_STATIC_SITELOC"},
        {1110, "_IDS_REMOTE_SITE_INFO_C_STATIC_SITEMODEL"},
        {1111, "_IDS_REMOTE_SITE_INFO_C_STATIC_SITEDIS"},
        {1113, "_IDS_REMOTE_SITE_INFO_C_STATIC_SITESALE"},
        {1114, "_IDS_REMOTE_SITE_INFO_C_STATIC_SITENOTA"},
        {1115, "_IDS_REMOTE_SITE_INFO_C_STATIC_SITEAS"},
        {IDC_CAMERA_BAR, "_IDS_REMOTE_SITE_INFO_C_CHECK_CAMERA_DISPLAY"},
        {IDC_SENSOR_BAR, "_IDS_REMOTE_SITE_INFO_C_CHECK_SENSOR_DISPLAY"},
        {IDC_CONTROL_BAR, "_IDS_REMOTE_SITE_INFO_C_CHECK_CONTROL_DISPLAY"},
        {IDC_SEARCH_TIP, "_IDS_CHECK_INTELLISEARCH_TOOLTIP"},
        {IDC_SETUP_PAGE_CLOSE, "_IDS_REMOTE_SITE_INFO_C_BTN_CLOSE"},
        {IDC_HELP_BUTTON, "_IDS_REMOTE_SITE_INFO_C_BTN_HELP"},
        {IDC_JPEG_COPY, "_IDS_CHECK_JPEG_COPY"},
        {IDC_DURATION, "_IDS_SAVED_QDB_DURATION_DISPLAY"},
        {IDC_MANUAL_CLOCK, "_IDS_PASSIVE_TIME_SET"},
        {IDC_AUTO_CLOCK, "_IDS_AUTOMATIC_TIME_SET"},
        {IDC_GET_INTERNET_TIME, "_IDS_GET_INTERNET_TIME"},
        {IDC_GET_TIME, "_IDS_MSG_GET_SITETIME"},
        {IDC_SET_TIME, "_IDS_MSG_SET_SITETIME"},
        {IDC_AT_REBOOT, "_IDS_TIME_SET_REBOOT"},
        {IDC_SCHEDULED, "_IDS_TIME_SET_SCHEDULE"},
        {IDC_DAILY, "_IDS_SETUP_SYSTEM_RESTART_DAILY"},
        {IDC_WEEKLY, "_IDS_SETUP_SYSTEM_RESTART_WEEKLY"},
        {IDC_MONTHLY, "_IDS_SETUP_SYSTEM_RESTART_MONTHLY"},
        {IDC_EVERY_LABEL, "_IDS_SETUP_SYSTEM_RESTART_EVERY"},
        {IDC_UNIT, "_IDS_SETUP_SYSTEM_RESTART_ROTATE_DAY"},
        {IDC_TIME_LABEL, "_IDS_SETUP_SYSTEM_RESTART_TIME"},
        {IDC_DAY_LABEL, "_IDS_SETUP_SYSTEM_RESTART_DAY"},
        {IDC_MOTION_BOX, "_IDS_CHECK_MOTION_DISPLAY"},
        {IDC_NO_LIVE_VIEW, "_IDS_SITE_INFO_DISABLE_LIVE"},
        {IDC_LOG_VIEW, "_IDS_VIEW_LOG"},
    };
    for (const auto& text : kTexts)
        SetText(*this, text.first, text.second);
    for (int day = 0; day < 7; ++day)
    {
        // The first box, Sunday, gets the key ending in 0 and the last, Saturday, the one ending
        // in 6.
        CString key;
        key.Format("_IDS_REMOTE_SYSTEM_C_CHECK_SHUT_DOWN%d", day);
        SetText(*this, IDC_WEEKDAY_FIRST + day, key);
    }
}

void CRemoteSiteInfo::HideStationPanel()
{
    for (UINT id : kStationPanel)
        Show(*this, id, FALSE);
}

// Fills the panel while it is hidden. The data describes the station and not the site, so it does
// not depend on the result of Load.
void CRemoteSiteInfo::FillStationPanel()
{
    FillDriveList();
    ShowUserAndComputer();
    ShowSystemInfo();
    ShowComputerInfo();
}

// A drive can give several lines, each a list entry of its own. The list is not cleared first, so
// a second call would add every drive again.
void CRemoteSiteInfo::FillDriveList()
{
    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_DRIVE_LIST));
    for (const tagSTATIONDRIVE& drive : GetStationDrives())
        for (const CString& line : StationDriveLines(drive))
            list->AddString(line);
}

void CRemoteSiteInfo::ShowUserAndComputer()
{
    SetDlgItemText(IDC_STATION_USER,
                   StationUserAndComputer(CLangManager::LoadString("_IDS_PRODUCT_ID")));
}

void CRemoteSiteInfo::ShowSystemInfo()
{
    SetDlgItemText(IDC_STATION_SYSTEM, StationSystemText());
}

void CRemoteSiteInfo::ShowComputerInfo()
{
    SetDlgItemText(IDC_STATION_COMPUTER, StationComputerText());
}

// Uses the same id tables as ReadDescription, where an entry's place is the model's field or flag
// number. Reordering a table without the model would swap fields both on screen and in what is
// sent.
void CRemoteSiteInfo::ShowDescription()
{
    for (int field = 0; field < CSiteInfoModel::TEXT_FIELDS; ++field)
        SetDlgItemText(kTextFieldIds[field],
                       m_pModel->GetDescriptionText(CSiteInfoModel::TextField(field)));
    for (int flag = 0; flag < CSiteInfoModel::DISPLAY_FLAGS; ++flag)
        Check(*this, kFlagIds[flag], m_pModel->IsFlagShown(CSiteInfoModel::DisplayFlag(flag)));
    // Send tests the same state before it calls ReadDescription, so fields greyed here are not
    // read back into the model.
    EnableSetupControls(*this, kDescriptionControls, m_pModel->IsDescriptionLoaded());
}

void CRemoteSiteInfo::ReadDescription()
{
    for (int field = 0; field < CSiteInfoModel::TEXT_FIELDS; ++field)
    {
        CString text;
        GetDlgItemText(kTextFieldIds[field], text);
        m_pModel->SetDescriptionText(CSiteInfoModel::TextField(field), text);
    }
    for (int flag = 0; flag < CSiteInfoModel::DISPLAY_FLAGS; ++flag)
        m_pModel->TakeFlag(CSiteInfoModel::DisplayFlag(flag), Checked(*this, kFlagIds[flag]));
}

// Shows the schedule in two steps: the values that decide the layout first, loaded or not, and the
// rest only if the setting came.
void CRemoteSiteInfo::ShowClockSchedule()
{
    const CSiteInfoModel::tagSCHEDULEINPUT shown = m_pModel->GetShownSchedule();
    SetDlgItemInt(IDC_EVERY, shown.nEvery, FALSE);
    SetDlgItemInt(IDC_DAY, shown.nDay, FALSE);
    // The ids of the three radio buttons must follow one another, and the period must count from 0
    // in the same order: 0 checks Daily, 1 Weekly and 2 Monthly.
    CheckRadioButton(IDC_DAILY, IDC_MONTHLY, IDC_DAILY + shown.nPeriod);
    ShowPeriod(shown.nPeriod);
    if (!m_pModel->IsClockScheduleLoaded())
    {
        // Nothing of a setting that did not come is shown or sent.
        EnableSetupControls(*this, {IDC_AUTO_CLOCK, IDC_AT_REBOOT, IDC_SCHEDULED}, FALSE);
        EnableSetupControls(*this, kScheduleControls, FALSE);
        return;
    }
    Check(*this, IDC_AT_REBOOT, shown.bAtReboot);
    Check(*this, IDC_SCHEDULED, shown.bScheduled);
    for (int day = 0; day < CSiteInfoModel::DAYS; ++day)
        Check(*this, IDC_WEEKDAY_FIRST + day, shown.abWeekday[day]);
    SYSTEMTIME time = m_pModel->ClockSchedule().stTime;
    if (!Picker(*this, IDC_SCHEDULE_TIME)->SetTime(&time))
    {
        GetLocalTime(&time); // no time of day the picker can show: it keeps its own
        Picker(*this, IDC_SCHEDULE_TIME)->SetTime(&time);
    }
    // Reads back what the picker really shows, which after the fallback above is not the stored
    // time. ReadClockSchedule passes it on beside the later pick, so the model can tell a time the
    // operator changed from one that was left alone.
    Picker(*this, IDC_SCHEDULE_TIME)->GetTime(&m_stScheduleShown);
    // Comes last because it reads the schedule check set above to decide which controls are open.
    OnScheduleTimeSetting();
}

void CRemoteSiteInfo::ReadClockSchedule()
{
    CSiteInfoModel::tagSCHEDULEINPUT input;
    input.bAtReboot = Checked(*this, IDC_AT_REBOOT);
    input.bScheduled = Checked(*this, IDC_SCHEDULED);
    // An empty box reads as 0 and goes to the model as 0; this method makes no range check of its
    // own.
    input.nEvery = GetDlgItemInt(IDC_EVERY, nullptr, FALSE);
    input.nDay = GetDlgItemInt(IDC_DAY, nullptr, FALSE);
    for (int day = 0; day < CSiteInfoModel::DAYS; ++day)
        input.abWeekday[day] = Checked(*this, IDC_WEEKDAY_FIRST + day);
    // Daily is the fallback when neither of the other two buttons is checked.
    input.nPeriod = Checked(*this, IDC_WEEKLY)    ? CSiteInfoModel::PERIOD_WEEKLY
                    : Checked(*this, IDC_MONTHLY) ? CSiteInfoModel::PERIOD_MONTHLY
                                                  : CSiteInfoModel::PERIOD_DAILY;
    m_pModel->StoreClockSchedule(input);
    SYSTEMTIME picked{};
    Picker(*this, IDC_SCHEDULE_TIME)->GetTime(&picked);
    m_pModel->TakeScheduleTime(m_stScheduleShown, picked);
}

// Changes only what is visible: Monthly shows the day number, Weekly the seven day boxes, Daily
// neither. Whether the controls take input is decided separately by OnScheduleTimeSetting.
void CRemoteSiteInfo::ShowPeriod(int nPeriod)
{
    SetText(*this, IDC_UNIT, CSystemSetupModel::PeriodUnitKey(nPeriod));
    Show(*this, IDC_DAY_LABEL, nPeriod == CSiteInfoModel::PERIOD_MONTHLY);
    Show(*this, IDC_DAY, nPeriod == CSiteInfoModel::PERIOD_MONTHLY);
    for (int day = 0; day < CSiteInfoModel::DAYS; ++day)
        Show(*this, IDC_WEEKDAY_FIRST + day, nPeriod == CSiteInfoModel::PERIOD_WEEKLY);
}

// Handles the click on the schedule check and is also the last step of ShowClockSchedule. The
// model may be null, because the check can be clicked on a page that opened without a site;
// everything is then greyed.
void CRemoteSiteInfo::OnScheduleTimeSetting()
{
    EnableSetupControls(*this, kScheduleControls,
                        m_pModel && m_pModel->IsScheduleOpen(Checked(*this, IDC_SCHEDULED)));
}

// Copies the controls into the model and then sends it. A part that did not load is not read,
// since its controls hold only empty or default values and not the site's settings.
BOOL CRemoteSiteInfo::Send()
{
    if (!m_pModel)
        return FALSE;
    CWaitCursor wait; // the whole Send
    if (m_pModel->IsDescriptionLoaded())
        ReadDescription();
    if (m_pModel->IsClockScheduleLoaded())
        ReadClockSchedule();
    m_pModel->TakeNoLiveView(Checked(*this, IDC_NO_LIVE_VIEW));
    return ReportSetupSendResult(m_pModel->Send());
}

// Serves the first request and every retry, as OnTimer calls it again on REPEAT. Each call
// therefore restarts the timer and the poll together. The pickers are greyed so that an old time
// is not edited as if it were the site's.
void CRemoteSiteInfo::RequestSiteClock()
{
    KillTimer(kClockTimer);
    SetTimer(kClockTimer, CSiteClockPoll::TICK_MS, nullptr);
    m_clockPoll.Start();
    if (CSetupSite* site = GetSetupSite())
        site->RequestSiteClock();
    EnableSetupControls(*this, {IDC_SITE_DATE, IDC_SITE_TIME}, FALSE);
}

// Both pickers receive the same full value; one shows its date and the other its time of day.
// OnSetTime joins the two halves again.
void CRemoteSiteInfo::ShowSiteClock(const SYSTEMTIME& st)
{
    EnableSetupControls(*this, {IDC_SITE_DATE, IDC_SITE_TIME}, TRUE);
    Picker(*this, IDC_SITE_DATE)->SetTime(&st);
    Picker(*this, IDC_SITE_TIME)->SetTime(&st);
}

void CRemoteSiteInfo::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kClockTimer)
        return;
    SYSTEMTIME st{};
    CSetupSite* const site = GetSetupSite();
    // Without a site nothing can arrive, and the tick counts as one without an answer. The value
    // in st is used only when the poll reports ARRIVED.
    const BOOL arrived = site && site->TakeSiteClock(&st);
    switch (m_clockPoll.OnTick(arrived))
    {
        case CSiteClockPoll::ARRIVED:
            // Stopped before the clock is shown, so that no later tick writes over what the
            // operator then enters in the pickers.
            KillTimer(kClockTimer);
            ShowSiteClock(st);
            break;
        case CSiteClockPoll::REPEAT:
            RequestSiteClock();
            break;
        case CSiteClockPoll::WAIT:
            break;
    }
}

// Takes the date from one picker and the time of day from the other, since each picker's value
// carries both but the operator edits only one half in each. The clock goes to the site at once,
// without the Send button.
void CRemoteSiteInfo::OnSetTime()
{
    SYSTEMTIME date{}, time{};
    Picker(*this, IDC_SITE_DATE)->GetTime(&date);
    Picker(*this, IDC_SITE_TIME)->GetTime(&time);
    if (CSetupSite* site = GetSetupSite())
        site->SetSiteClock(CSiteInfoModel::SiteClockOf(date, time));
}

// Puts the time server's answer into the pickers only; the site's clock does not change until
// OnSetTime sends it.
void CRemoteSiteInfo::OnGetInternetTime()
{
    EnableSetupControls(*this, {IDC_SITE_DATE, IDC_SITE_TIME}, FALSE);
    // The station's time source is its setting; without one nothing is asked.
    SetTimeServer(
        CQUtil::GetRegValueString(HKEY_LOCAL_MACHINE, kSettingsKey, kTimeServerValue).GetString());
    SYSTEMTIME utc{}, local{};
    BOOL answered = FALSE;
    // Copied beforehand, so the request works with one fixed value even if messages handled during
    // the wait change the global.
    const CString language = g_strLanguageFile;
    // Messages are still handled while the request runs, so without this the operator could press
    // buttons or close the sheet in the middle of it. The lambda writes to locals of this method,
    // which must not return before the request has ended.
    EnableSheet(FALSE);
    AfxRunWhilePumping([&] { answered = GetServerTime(&utc, &local, language); });
    EnableSheet(TRUE);
    // Without an answer the pickers keep their earlier values. They are enabled again below in
    // both cases.
    if (answered)
    {
        Picker(*this, IDC_SITE_DATE)->SetTime(&local);
        Picker(*this, IDC_SITE_TIME)->SetTime(&local);
    }
    EnableSetupControls(*this, {IDC_SITE_DATE, IDC_SITE_TIME}, TRUE);
}

// Opens the log window for the current site, with the sheet as its parent. Does nothing unless
// there is a sheet and the site is open.
void CRemoteSiteInfo::OnLogView()
{
    CSetupSite* const site = GetSetupSite();
    if (!g_pRemoteSetupSheet || !site || !site->IsOpen())
        return;
    CWnd* const sheet = g_pRemoteSetupSheet->GetSheetWnd();
    // Needed as a step of its own: the assignment below would otherwise build the new window
    // object before the old one was destroyed.
    m_pLogView.reset(); // a window opened before goes first
    m_pLogView = std::make_unique<CLogViewDlg>(nullptr);
    m_pLogView->SetSite(site);
    m_pLogView->SetConsole(g_pLogViewConsole);
    // On failure the object is dropped at once and the method leaves before the sheet is disabled,
    // so the operator can go on working in it.
    if (!m_pLogView->Create(sheet))
    {
        m_pLogView.reset();
        return;
    }
    m_pLogView->ShowWindow(SW_SHOW);
    // The window gives the sheet back its input when it closes.
    if (sheet)
        sheet->EnableWindow(FALSE);
}

// Stops the clock timer and destroys the log window while the page's own window still exists, and
// only then lets the base class finish. The wait popup is hidden first, but only if a log window
// object is still held.
void CRemoteSiteInfo::OnDestroy()
{
    KillTimer(kClockTimer);
    if (m_pLogView)
    {
        if (g_pRemoteSetupConsole)
            g_pRemoteSetupConsole->HideWaitPopup();
        m_pLogView.reset();
    }
    CRestorePropertyPage::OnDestroy();
}

void CRemoteSiteInfo::OnHelp()
{
    OpenSetupPageHelp(*this, kHelpTopic);
}
