/*
 * Builds and runs the remote setup page for a site's system settings: shutdown times, restart,
 * watermark, video loss, and a display of the site's hardware. The dialog template is made in code
 * when the program starts, and OnInitDialog later creates a CSystemSetupModel for the site, loads
 * it and copies its values into the controls. Nothing goes back to the model until Send, which
 * reads the controls, stores them in the model and lets the model send. The restart settings come
 * in an old and a new form, and the model's IsNewForm decides which set of controls is shown and
 * read. The alternate display box is apart from all this, since it lives in the station's own
 * registry.
 */
#include "remotesetup/RemoteSystem.h"

#include "afx/CommCtrl.h"
#include "afx/WaitCursor.h"
#include "backupschedule/RemoteBackupScheduleDlg.h"
#include "devicesetup/SetupPageUi.h"
#include "lang/LangManager.h"
#include "live/DDrawRenderer.h"
#include "qdb/QUtil.h"
#include "win/Win32.h"

#include <cstdlib>
#include <initializer_list>

namespace
{
// The page's topic in the help file.
constexpr int kHelpTopic = 25;
// Where the station keeps how its renderer draws; "1" the alternate way.
constexpr char kSettingsKey[] = "SOFTWARE\\DAZ4\\SETTINGS\\";
constexpr char kDisplayTypeValue[] = "DisplayType";
// The renderer lets go of its surfaces for this long before it takes the new display type.
constexpr DWORD kRendererRestartPauseMs = 300;
// Day indexes run from 0 for Sunday to 6 for Saturday. They are added to the first id of a row of
// controls, so those ids must stay consecutive; the hour labels are the exception and go through
// SHUTDOWN_HOUR_LABELS.
constexpr int kDays = 7;

using P = CRemoteSystem;

// Lists the controls with their English texts, places and styles. The order of the items is also
// the tab order, and it decides which radio buttons belong together, so moving an item changes
// more than the drawing.
AFX_DLGTEMPLATE MakeTemplate()
{
    AFX_DLGTEMPLATE t = MakeSetupPageTemplate(P::IDD, "System");
    auto add = [&t](const char* cls, const char* text, UINT id, int x, int y, int cx, int cy,
                    DWORD style) {
        t.items.push_back({cls, text, id, x, y, cx, cy, style});
    };
    constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    // Unlike kList, this style has an edit part, so a number that is not in the list can still be
    // shown by SetNumber and read back by Number.
    constexpr DWORD kTyped = CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP;
    constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
    static const char* const kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

    add("BUTTON", "System off time", 1155, 8, 6, 300, 196, BS_GROUPBOX);
    for (int day = 0; day < kDays; ++day)
    {
        // Rows are 24 apart: Sunday is at 26 and Saturday at 26 + 6 * 24 = 170, which still ends
        // inside the group box that reaches down to 202.
        const int y = 26 + day * 24;
        add("BUTTON", kDayNames[day], P::IDC_SHUTDOWN_FIRST + day, 16, y, 70, 20, kCheck);
        // The height of 200 is that of the opened list; the closed box takes its height from the
        // font.
        add("COMBOBOX", "", P::IDC_SHUTDOWN_HOUR_FIRST + day, 92, y - 1, 60, 200, kList);
        add("STATIC", "h", P::SHUTDOWN_HOUR_LABELS[day], 154, y + 2, 14, 18, SS_LEFT);
        add("COMBOBOX", "", P::IDC_SHUTDOWN_MINUTE_FIRST + day, 170, y - 1, 60, 200, kList);
        add("STATIC", "m", P::IDC_SHUTDOWN_MINUTE_LABEL_FIRST + day, 234, y + 2, 30, 18, SS_LEFT);
    }

    add("BUTTON", "System restart", 1130, 8, 206, 300, 164, BS_GROUPBOX);
    add("BUTTON", "Restart", P::IDC_RESTART, 16, 224, 200, 20, kCheck);
    // The old form's hour and minute lists take the same place as the new form's radio buttons
    // below. ShowRestartControls must therefore hide one of the two sets before the page is
    // usable.
    add("COMBOBOX", "", P::IDC_RESTART_HOUR, 16, 250, 60, 200, kList);
    add("STATIC", "h", 1131, 80, 253, 14, 18, SS_LEFT);
    add("COMBOBOX", "", P::IDC_RESTART_MINUTE, 98, 250, 60, 200, kList);
    add("STATIC", "m", 1132, 162, 253, 30, 18, SS_LEFT);
    add("STATIC", "", 1836, 196, 253, 60, 18, SS_LEFT);
    // WS_GROUP here opens the radio group and WS_GROUP on the "Every" edit closes it. Without them
    // a click on one period would not clear just the other two.
    add("BUTTON", "Daily", P::IDC_RESTART_DAILY, 16, 250, 76, 20,
        BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP);
    add("BUTTON", "Weekly", P::IDC_RESTART_WEEKLY, 16, 272, 76, 20, BS_AUTORADIOBUTTON);
    add("BUTTON", "Monthly", P::IDC_RESTART_MONTHLY, 16, 294, 76, 20, BS_AUTORADIOBUTTON);
    add("STATIC", "", 1283, 96, 250, 2, 64, SS_ETCHEDVERT);
    add("STATIC", "Every", 1833, 104, 253, 40, 18, SS_LEFT);
    add("EDIT", "", P::IDC_RESTART_EVERY, 146, 250, 30, 22,
        ES_NUMBER | WS_BORDER | WS_TABSTOP | WS_GROUP);
    add("STATIC", "day(s)", P::IDC_RESTART_UNIT, 180, 253, 56, 18, SS_LEFT);
    add("STATIC", "Day", P::IDC_RESTART_DAY_LABEL, 238, 253, 30, 18, SS_LEFT);
    add("EDIT", "", P::IDC_RESTART_DAY, 270, 250, 30, 22, ES_NUMBER | WS_BORDER | WS_TABSTOP);
    add("STATIC", "Time", 1832, 104, 281, 40, 18, SS_LEFT);
    add(DATETIMEPICK_CLASS, "", P::IDC_RESTART_TIME, 146, 278, 96, 22, DTS_TIMEFORMAT | WS_TABSTOP);
    // Seven boxes 41 wide fill the row from 16 to 16 + 7 * 41 = 303, just inside the group box's
    // right edge at 308.
    for (int day = 0; day < kDays; ++day)
        add("BUTTON", kDayNames[day], P::IDC_RESTART_WEEKDAY_FIRST + day, 16 + day * 41, 324, 41,
            20, kCheck);

    add("BUTTON", "Use Alternate Display", P::IDC_ALTERNATE_DISPLAY, 16, 374, 280, 20, kCheck);

    add("BUTTON", "Watermark", 1134, 316, 6, 316, 68, BS_GROUPBOX);
    add("BUTTON", "Use watermark", P::IDC_WATERMARK, 326, 24, 296, 20, kCheck);
    add("BUTTON", "Show proof image", P::IDC_WATERMARK_PROOF, 326, 46, 296, 20, kCheck);
    add("BUTTON", "", 1201, 316, 78, 316, 42, BS_GROUPBOX);
    add("BUTTON", "Backup Schedule", P::IDC_BACKUP_SCHEDULE, 326, 88, 160, 26,
        BS_PUSHBUTTON | WS_TABSTOP);

    add("BUTTON", "Video loss", 1589, 316, 124, 316, 100, BS_GROUPBOX);
    add("BUTTON", "Alarm", P::IDC_LOSS_ALARM, 326, 142, 140, 20, kCheck);
    add("BUTTON", "Beep", P::IDC_LOSS_BEEP, 470, 142, 140, 20, kCheck);
    add("STATIC", "Relay", 1791, 326, 171, 120, 18, SS_LEFT);
    add("COMBOBOX", "", P::IDC_LOSS_RELAY, 450, 168, 64, 200, kTyped);
    add("COMBOBOX", "", P::IDC_LOSS_HOURS, 326, 196, 56, 200, kTyped);
    add("STATIC", "h", 1595, 384, 199, 14, 18, SS_LEFT);
    add("COMBOBOX", "", P::IDC_LOSS_MINUTES, 400, 196, 56, 200, kTyped);
    add("STATIC", "m", 1597, 458, 199, 14, 18, SS_LEFT);
    add("COMBOBOX", "", P::IDC_LOSS_SECONDS, 474, 196, 56, 200, kTyped);
    add("STATIC", "s", 1793, 532, 199, 14, 18, SS_LEFT);

    add("BUTTON", "Site hardware", 1583, 316, 228, 316, 146, BS_GROUPBOX);
    // Each pair holds the label's id and then the list's id. The rows must stay in the same order
    // as kHardwareNames, which is read by the same index.
    const std::pair<UINT, UINT> hardware[] = {{1584, P::IDC_DISPLAY_CARD},
                                              {1585, P::IDC_CONTROL_PORT},
                                              {1587, P::IDC_PTZ_PORT},
                                              {1599, P::IDC_QWD_PORT},
                                              {1586, P::IDC_VIDEO_FORMAT}};
    static const char* const kHardwareNames[] = {"Display", "Control card", "PTZ port",
                                                 "QWD102 port", "Video format"};
    for (int row = 0; row < 5; ++row)
    {
        const int y = 248 + row * 24;
        add("STATIC", kHardwareNames[row], hardware[row].first, 326, y + 3, 130, 18, SS_LEFT);
        // The lists are created disabled because they only display what the site has: ShowHardware
        // fills them and Send does not read them.
        add("COMBOBOX", "", hardware[row].second, 460, y, 160, 200, CBS_DROPDOWNLIST | WS_DISABLED);
    }

    AddSetupPageFooter(t, P::IDC_SEND, "Send");
    return t;
}
// Made during static initialization, before the page exists. MakeTemplate can already use
// SHUTDOWN_HOUR_LABELS, though it is defined further down, because an array of plain constants is
// set before code like this runs.
const AFX_DLGTEMPLATE kTemplate = MakeTemplate();
// Must stay below kTemplate: objects of one source file are initialized in the order they are
// written, and the registrar needs the finished template.
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);

// The control groups a missing file or record disables (EnableGroup).
const std::initializer_list<UINT> kShutdownControls = {1148, 1149, 1150, 1151, 1152, 1153, 1154,
                                                       1156, 1157, 1158, 1159, 1160, 1161, 1162,
                                                       1163, 1164, 1165, 1166, 1167, 1168, 1169};
const std::initializer_list<UINT> kWatermarkControls = {1037, 1038};
// The whole new form, for showing and hiding it. kNewFormInputs is the same set without the
// separator and the captions, so a control added to the form belongs here, and also there if the
// user can operate it.
const std::initializer_list<UINT> kNewFormControls = {1344, 1345, 1346, 1283, 1833, 2126,
                                                      1835, 1832, 1824, 1834, 2125, 1825,
                                                      1826, 1827, 1828, 1829, 1830, 1831};
const std::initializer_list<UINT> kOldFormControls = {1146, 1147, 1836, 1131, 1132};
const std::initializer_list<UINT> kOldFormInputs = {1146, 1147, 1836};
const std::initializer_list<UINT> kNewFormInputs = {1344, 1345, 1346, 2126, 1824, 1825, 1826,
                                                    1827, 1828, 1829, 1830, 1831, 2125};
const std::initializer_list<UINT> kLossControls = {1591, 1593, 1223, 1171, 1172, 1170};

// Ids that have no control on the page are passed over.
void Show(CWnd& page, std::initializer_list<UINT> ids, BOOL bShow)
{
    for (UINT id : ids)
        if (CWnd* control = page.GetDlgItem(id))
            control->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}
// The pointer is used untested, so the id must be one of the template's combo boxes and the window
// must already exist.
CComboBox& Combo(CWnd& page, UINT nID)
{
    return *static_cast<CComboBox*>(page.GetDlgItem(nID));
}
BOOL Checked(CWnd& page, UINT nID)
{
    return page.IsDlgButtonChecked(nID) == BST_CHECKED;
}
void Check(CWnd& page, UINT nID, BOOL bCheck)
{
    page.CheckDlgButton(nID, bCheck ? BST_CHECKED : BST_UNCHECKED);
}
// An index outside the list clears the selection instead of picking a wrong item. With 24 items,
// 23 selects the last one, while 24 or -1 leaves the box blank. The list must be filled first, as
// an empty one accepts no index.
void Select(CWnd& page, UINT nID, int nIndex)
{
    Combo(page, nID).SetCurSel(nIndex >= 0 && nIndex < Combo(page, nID).GetCount() ? nIndex : -1);
}
// Reads leading digits as atoi does: "12" gives 12, "12x" also gives 12, and an empty or
// non-numeric text gives 0. It serves edits and typed combo boxes alike.
int32_t Number(CWnd& page, UINT nID)
{
    CString text;
    page.GetDlgItemText(nID, text);
    return int32_t(std::atoi(text));
}
void SetNumber(CWnd& page, UINT nID, int32_t nValue)
{
    CString text;
    text.Format("%d", int(nValue));
    page.SetDlgItemText(nID, text);
}
// Both ends are included, so equal ends add a single item; 0 to 15 in steps of 5 adds 0, 5, 10 and
// 15. The step must be above zero or the loop would not advance. Items are appended, so a second
// call would double the list.
void AddItems(CWnd& page, UINT nID, int nFirst, int nLast, int nStep, LPCSTR pszFormat)
{
    for (int value = nFirst; value <= nLast; value += nStep)
    {
        CString text;
        text.Format(pszFormat, value);
        Combo(page, nID).AddString(text);
    }
}
} // namespace

// The watermark, video loss and alternate display boxes have no entry here because a click on them
// has no immediate effect; their state is read at Send.
BEGIN_MESSAGE_MAP(CRemoteSystem, CRestorePropertyPage)
ON_BN_CLICKED(CRemoteSystem::IDC_SEND, OnSend)
ON_BN_CLICKED(CRemoteSystem::IDC_HELP_BUTTON, OnHelp)
ON_BN_CLICKED(CRemoteSystem::IDC_BACKUP_SCHEDULE, OnSiteBackupSchedule)
ON_BN_CLICKED(CRemoteSystem::IDC_RESTART, OnRestartUsed)
ON_BN_CLICKED(CRemoteSystem::IDC_RESTART_DAILY, OnDaily)
ON_BN_CLICKED(CRemoteSystem::IDC_RESTART_WEEKLY, OnWeekly)
ON_BN_CLICKED(CRemoteSystem::IDC_RESTART_MONTHLY, OnMonthly)
ON_NOTIFY(DTN_DATETIMECHANGE, CRemoteSystem::IDC_RESTART_TIME, OnRestartTimeChange)
END_MESSAGE_MAP()

const UINT CRemoteSystem::SHUTDOWN_HOUR_LABELS[7] = {1118, 132, 133, 1119, 1120, 1121, 1122};

CRemoteSystem::CRemoteSystem(UINT nIDTemplate) : CRemoteSetupPage(nIDTemplate) {}

// Does nothing when there is no remote setup sheet or its window is not there.
void CRemoteSystem::EnableSheet(BOOL bEnable)
{
    if (g_pRemoteSetupSheet && g_pRemoteSetupSheet->GetSheetWnd())
        g_pRemoteSetupSheet->GetSheetWnd()->EnableWindow(bEnable);
}

// The order matters: the model comes first because the later steps ask it, the lists are filled
// before a value is selected in them, and the load comes before anything is shown. Without a site
// the page stays as the template made it and m_pModel remains null, which is why Send and
// OnRestartUsed test it.
BOOL CRemoteSystem::OnInitDialog()
{
    CRemoteSetupPage::OnInitDialog();
    CSetupSite* const site = GetSetupSite();
    if (!site)
        return TRUE;
    // Keeps the user out of the sheet while the page loads. A return added between here and
    // EnableSheet(TRUE) would have to enable it again.
    EnableSheet(FALSE);
    m_pModel = std::make_unique<CSystemSetupModel>(site);
    SetControlTexts();
    SkinSetupPageButtons(*this, m_aPageButtons, IDC_SEND);
    FillLists();
    // The result is only kept for now. A partly failed load still shows the groups that came, and
    // the report waits until the page is complete.
    const BOOL loaded = LoadSystemSetup();
    // Comes before ShowSystem, as it opens the restart inputs for a loaded system and ShowSystem
    // then narrows that according to the restart box. The other way round, the inputs would be
    // open even with the box unticked.
    ShowRestartControls(m_pModel->IsSystemLoaded());
    ShowSystem();
    Check(*this, IDC_WATERMARK, m_pModel->IsWatermarkUsed());
    Check(*this, IDC_WATERMARK_PROOF, m_pModel->IsProofShown());
    ShowVideoLoss();
    ShowHardware();
    GetDlgItem(IDC_BACKUP_SCHEDULE)->EnableWindow(m_pModel->HasBackupSchedule());
    // Nothing of a file or record that did not come is open to an edit.
    for (int group = 0; group < CSystemSetupModel::GROUPS; ++group)
        if (!m_pModel->IsGroupLoaded(CSystemSetupModel::Group(group)))
            EnableGroup(CSystemSetupModel::Group(group), FALSE);
    EnableSheet(TRUE);
    if (!loaded)
        ReportNotLoaded();
    return TRUE;
}

// The alternate display setting is read from this station's registry and not from the site, so it
// is shown whatever the load brings. The returned value speaks for the model's load alone.
BOOL CRemoteSystem::LoadSystemSetup()
{
    Check(*this, IDC_ALTERNATE_DISPLAY,
          CSystemSetupModel::IsAlternateDisplay(
              CQUtil::GetRegValueString(HKEY_LOCAL_MACHINE, kSettingsKey, kDisplayTypeValue)));
    return m_pModel->Load();
}

void CRemoteSystem::EnableGroup(CSystemSetupModel::Group group, BOOL bEnable)
{
    switch (group)
    {
        case CSystemSetupModel::GROUP_SHUTDOWN:
            EnableSetupControls(*this, kShutdownControls, bEnable);
            break;
        case CSystemSetupModel::GROUP_RESTART:
            EnableSetupControls(*this, {IDC_RESTART}, bEnable);
            // Takes the captions too, so the form in use is greyed as a whole; the other form is
            // hidden and needs no change.
            EnableSetupControls(*this, m_pModel->IsNewForm() ? kNewFormControls : kOldFormControls,
                                bEnable);
            break;
        case CSystemSetupModel::GROUP_WATERMARK:
            EnableSetupControls(*this, kWatermarkControls, bEnable);
            break;
        case CSystemSetupModel::GROUP_VIDEO_LOSS:
            EnableSetupControls(*this, kLossControls, bEnable);
            break;
        // Groups without controls to disable on this page end up here.
        default:
            break;
    }
}

// Shows exactly one of the two restart forms. bEnable goes to the restart box and to the inputs of
// the visible form, while captions keep their state.
void CRemoteSystem::ShowRestartControls(BOOL bEnable)
{
    const BOOL newForm = m_pModel->IsNewForm();
    Show(*this, kNewFormControls, newForm);
    Show(*this, kOldFormControls, !newForm);
    EnableSetupControls(*this, {IDC_RESTART}, bEnable);
    EnableSetupControls(*this, newForm ? kNewFormInputs : kOldFormInputs, bEnable);
}

void CRemoteSystem::OnRestartTimeChange(NMHDR*, LRESULT* pResult)
{
    // The site restarts on the minute.
    auto* picker = static_cast<CDateTimeCtrl*>(GetDlgItem(IDC_RESTART_TIME));
    SYSTEMTIME time{};
    // Sets the picker only when there is something to cut: 13:45:27 becomes 13:45:00, and a time
    // already on the minute is left alone. So even if setting the time raised this notification
    // again, the second pass would stop here.
    if (picker && picker->GetTime(&time) == GDT_VALID && (time.wSecond || time.wMilliseconds))
    {
        time.wSecond = 0;
        time.wMilliseconds = 0;
        picker->SetTime(&time);
    }
    *pResult = 0;
}

void CRemoteSystem::ReportNotLoaded()
{
    ReportSetupLoadFailedText(*this, m_pModel->GetNotLoadedText());
}

// Replaces the template's English texts with those of the current language. A control without an
// entry keeps its template text, as "Use Alternate Display" does.
void CRemoteSystem::SetControlTexts()
{
    static const std::pair<UINT, const char*> kTexts[] = {
        {IDC_SEND, "_IDS_REMOTE_SYSTEM_C_BTN_SEND_DATA_FILE"},
        {IDC_RESTART, "_IDS_REMOTE_SYSTEM_C_CHECK_RESTART"},
        {1131, "_IDS_REMOTE_SYSTEM_C_STATIC_RH"},
        {1132, "_IDS_REMOTE_SYSTEM_C_STATIC_RM"},
        {1130, "_IDS_REMOTE_SYSTEM_C_STATIC_RESTART"},
        {1155, "_IDS_REMOTE_SYSTEM_C_STATIC_SYSOFF"},
        {IDC_SETUP_PAGE_CLOSE, "_IDS_REMOTE_SYSTEM_C_BTN_CLOSE"},
        {IDC_HELP_BUTTON, "_IDS_REMOTE_SYSTEM_C_BTN_HELP"},
        {1134, "_IDS_PPSYSSET_STATIC_WATER_MARK_SET"},
        {IDC_WATERMARK, "_IDS_PPSYSSET_CHECK_WATERMARK"},
        {IDC_WATERMARK_PROOF, "_IDS_PPSYSSET_CHECK_WATERMARK_PROOF"},
        {IDC_BACKUP_SCHEDULE, "_IDS_SYSTEMSETTINGS_BTN_BACKUPSCHEDULE"},
        {IDC_RESTART_DAILY, "_IDS_SETUP_SYSTEM_RESTART_DAILY"},
        {IDC_RESTART_WEEKLY, "_IDS_SETUP_SYSTEM_RESTART_WEEKLY"},
        {IDC_RESTART_MONTHLY, "_IDS_SETUP_SYSTEM_RESTART_MONTHLY"},
        {1833, "_IDS_SETUP_SYSTEM_RESTART_EVERY"},
        {1832, "_IDS_SETUP_SYSTEM_RESTART_TIME"},
        {IDC_RESTART_UNIT, "_IDS_SETUP_SYSTEM_RESTART_ROTATE_DAY"},
        {IDC_RESTART_DAY_LABEL, "_IDS_SETUP_SYSTEM_RESTART_DAY"},
        {1589, "_IDS_MSG_VIDEO_LOSS"},
        {IDC_LOSS_ALARM, "_IDS_MSG_ALARM_USED"},
        {IDC_LOSS_BEEP, "_IDS_MSG_BEEP_USED"},
        {1791, "_IDS_MSG_USE_CONTROL"},
        {1586, "_IDS_PPSYSSET_STATIC_VIDEO_FORMAT"},
        {1583, "_IDS_PPSYSSET_STATIC_HW_SET"},
        {1585, "_IDS_PPSYSSET_STATIC_CTRL_CARD_PORT"},
        {1587, "_IDS_PTZ_PORT"},
        {1599, "_IDS_QWD102_PORT"},
    };
    for (const auto& text : kTexts)
        SetDlgItemText(text.first, CLangManager::LoadString(text.second));
    // The language files spell Wednesday's hour key so.
    static const char* const kHourKeys[kDays] = {
        "_IDS_REMOTE_SYSTEM_C_STATIC_HSUN", "_IDS_REMOTE_SYSTEM_C_STATIC_HMON",
        "_IDS_REMOTE_SYSTEM_C_STATIC_HTUE", "_IDS_REMOTE_SYSTEM_C_STATIC_HWEN",
        "_IDS_REMOTE_SYSTEM_C_STATIC_HTHU", "_IDS_REMOTE_SYSTEM_C_STATIC_HFRI",
        "_IDS_REMOTE_SYSTEM_C_STATIC_HSAT"};
    static const char* const kMinuteKeys[kDays] = {
        "_IDS_REMOTE_SYSTEM_C_STATIC_MSUN", "_IDS_REMOTE_SYSTEM_C_STATIC_MMON",
        "_IDS_REMOTE_SYSTEM_C_STATIC_MTUE", "_IDS_REMOTE_SYSTEM_C_STATIC_MWED",
        "_IDS_REMOTE_SYSTEM_C_STATIC_MTHU", "_IDS_REMOTE_SYSTEM_C_STATIC_MFRI",
        "_IDS_REMOTE_SYSTEM_C_STATIC_MSAT"};
    for (int day = 0; day < kDays; ++day)
    {
        SetDlgItemText(SHUTDOWN_HOUR_LABELS[day], CLangManager::LoadString(kHourKeys[day]));
        SetDlgItemText(IDC_SHUTDOWN_MINUTE_LABEL_FIRST + day,
                       CLangManager::LoadString(kMinuteKeys[day]));
        CString key;
        // The day's index ends the key, so Sunday's ends in 0. The one text serves both the
        // shutdown box and the restart weekday box of that day.
        key.Format("_IDS_REMOTE_SYSTEM_C_CHECK_SHUT_DOWN%d", day);
        const CString text = CLangManager::LoadString(key);
        SetDlgItemText(IDC_SHUTDOWN_FIRST + day, text);
        SetDlgItemText(IDC_RESTART_WEEKDAY_FIRST + day, text);
    }
}

// Fills the lists whose contents do not depend on the site. The relay and hardware lists wait for
// the loaded model and are filled in ShowVideoLoss and ShowHardware.
void CRemoteSystem::FillLists()
{
    using M = CSystemSetupModel;
    constexpr int kLastHour = M::HOUR_ITEMS - 1;
    // The last minute follows from the item count and the step: twelve items in steps of five, for
    // instance, would end at (12 - 1) * 5 = 55.
    constexpr int kLastMinute = (M::MINUTE_ITEMS - 1) * M::MINUTE_STEP;
    for (int day = 0; day < kDays; ++day)
    {
        AddItems(*this, IDC_SHUTDOWN_HOUR_FIRST + day, 0, kLastHour, 1, "%02d");
        AddItems(*this, IDC_SHUTDOWN_MINUTE_FIRST + day, 0, kLastMinute, M::MINUTE_STEP, "%02d");
    }
    AddItems(*this, IDC_RESTART_HOUR, 0, kLastHour, 1, "%02d");
    AddItems(*this, IDC_RESTART_MINUTE, 0, kLastMinute, M::MINUTE_STEP, "%02d");
    AddItems(*this, IDC_LOSS_HOURS, 0, kLastHour, 1, "%d");
    AddItems(*this, IDC_LOSS_MINUTES, 0, kLastMinute, M::MINUTE_STEP, "%d");
    // The seconds come from a table of their own rather than an even step, so each is added as a
    // range of one.
    for (int seconds : M::LOSS_SECONDS)
        AddItems(*this, IDC_LOSS_SECONDS, seconds, seconds, 1, "%d");
    // The limit holds for what the user types; a longer number set by SetNumber is still shown in
    // full.
    static_cast<CEdit*>(GetDlgItem(IDC_RESTART_EVERY))->LimitText(M::RESTART_DIGITS);
    static_cast<CEdit*>(GetDlgItem(IDC_RESTART_DAY))->LimitText(M::RESTART_DIGITS);
}

// Copies the loaded system record into the controls. When the record did not come they keep their
// initial state, and Send skips ReadSystem for the same reason.
void CRemoteSystem::ShowSystem()
{
    if (!m_pModel->IsSystemLoaded())
        return;
    const tagSYSTEMSETUP& body = m_pModel->System();
    for (int day = 0; day < kDays; ++day)
    {
        Check(*this, IDC_SHUTDOWN_FIRST + day, body.byShutdownUse[day]);
        // The hour serves directly as the item index because that list starts at 0 and goes up by
        // one. Minutes go up in steps, so MinuteItem has to turn them into an index.
        Select(*this, IDC_SHUTDOWN_HOUR_FIRST + day, body.byShutdownHour[day]);
        Select(*this, IDC_SHUTDOWN_MINUTE_FIRST + day,
               CSystemSetupModel::MinuteItem(body.byShutdownMinute[day]));
    }
    Check(*this, IDC_RESTART, body.byRestartUse);
    if (!m_pModel->IsNewForm())
    {
        Select(*this, IDC_RESTART_HOUR, body.byRestartHour);
        Select(*this, IDC_RESTART_MINUTE, CSystemSetupModel::MinuteItem(body.byRestartMinute));
        return;
    }
    SYSTEMTIME time{};
    // Only the time of day matters here, but the picker needs a complete, valid date, so today's
    // date fills the rest of the structure.
    GetLocalTime(&time);
    time.wHour = WORD(CSystemSetupModel::ShownRestartHour(body.byRestartHour));
    time.wMinute = WORD(CSystemSetupModel::ShownRestartMinute(body.byRestartMinute));
    time.wSecond = 0;
    time.wMilliseconds = 0;
    static_cast<CDateTimeCtrl*>(GetDlgItem(IDC_RESTART_TIME))->SetTime(&time);
    SetNumber(*this, IDC_RESTART_EVERY, body.nRestartEvery);
    SetNumber(*this, IDC_RESTART_DAY, body.nRestartDay);
    for (int day = 0; day < kDays; ++day)
        Check(*this, IDC_RESTART_WEEKDAY_FIRST + day, body.byRestartWeekday[day]);
    const int period = CSystemSetupModel::ShownPeriod(body.nRestartPeriod);
    // A period the model does not know leaves all three radio buttons clear, though the page is
    // still laid out for the one ShownPeriod gives. Adding the period to Daily's id requires the
    // PERIOD_ values to follow the order of the radio ids.
    if (CSystemSetupModel::IsKnownPeriod(body.nRestartPeriod))
        CheckRadioButton(IDC_RESTART_DAILY, IDC_RESTART_MONTHLY, IDC_RESTART_DAILY + period);
    ShowPeriod(period);
    // Needs the restart box already set above, since it reads the box to decide whether the inputs
    // are open.
    OnRestartUsed();
}

// The reverse of ShowSystem; call it only when the system record is loaded, as Send does, or the
// blank controls would be stored as settings.
void CRemoteSystem::ReadSystem()
{
    // Hands over list positions, not hours and minutes. A list with nothing selected, as Select
    // leaves it for an unusable value, gives -1, so StoreShutdown has to expect that.
    for (int day = 0; day < kDays; ++day)
        m_pModel->StoreShutdown(day, Checked(*this, IDC_SHUTDOWN_FIRST + day),
                                Combo(*this, IDC_SHUTDOWN_HOUR_FIRST + day).GetCurSel(),
                                Combo(*this, IDC_SHUTDOWN_MINUTE_FIRST + day).GetCurSel());
    if (!m_pModel->IsNewForm())
    {
        m_pModel->StoreOldRestart(Checked(*this, IDC_RESTART),
                                  Combo(*this, IDC_RESTART_HOUR).GetCurSel(),
                                  Combo(*this, IDC_RESTART_MINUTE).GetCurSel());
        return;
    }
    CSystemSetupModel::tagRESTARTINPUT input;
    input.bUse = Checked(*this, IDC_RESTART);
    // Taken from m_nPeriod and not from the radio buttons, because none of them is checked when
    // the site's period was unknown and the user has not chosen one.
    input.nPeriod = m_nPeriod;
    input.nEvery = Number(*this, IDC_RESTART_EVERY);
    SYSTEMTIME time{};
    static_cast<CDateTimeCtrl*>(GetDlgItem(IDC_RESTART_TIME))->GetTime(&time);
    input.nHour = time.wHour;
    input.nMinute = time.wMinute;
    // The weekdays, and the day below, are read whatever the period is, even while ShowPeriod
    // keeps them hidden. The model gets them together with the period.
    for (int day = 0; day < kDays; ++day)
        input.abWeekday[day] = Checked(*this, IDC_RESTART_WEEKDAY_FIRST + day);
    input.nDay = Number(*this, IDC_RESTART_DAY);
    m_pModel->StoreNewRestart(input);
}

void CRemoteSystem::ShowVideoLoss()
{
    // Each relay in use becomes one item. The list is filled before the test below, so it has its
    // choices even when the video loss settings did not come.
    for (int relay : m_pModel->GetRelaysInUse())
        AddItems(*this, IDC_LOSS_RELAY, relay, relay, 1, "%d");
    if (!m_pModel->IsVideoLossLoaded())
        return;
    const CSystemSetupModel::tagLOSSINPUT loss = m_pModel->GetShownVideoLoss();
    Check(*this, IDC_LOSS_ALARM, loss.bAlarm);
    Check(*this, IDC_LOSS_BEEP, loss.bBeep);
    // Written as text rather than selected, so a relay or duration that is not among the items
    // still appears and goes back unchanged by ReadVideoLoss.
    SetNumber(*this, IDC_LOSS_RELAY, loss.nRelay);
    SetNumber(*this, IDC_LOSS_HOURS, loss.nHours);
    SetNumber(*this, IDC_LOSS_MINUTES, loss.nMinutes);
    SetNumber(*this, IDC_LOSS_SECONDS, loss.nSeconds);
}

// Reads the numbers from the text of the boxes, so typed values count as well as chosen ones, and
// a box left empty is stored as 0.
void CRemoteSystem::ReadVideoLoss()
{
    CSystemSetupModel::tagLOSSINPUT loss;
    loss.bAlarm = Checked(*this, IDC_LOSS_ALARM);
    loss.bBeep = Checked(*this, IDC_LOSS_BEEP);
    loss.nRelay = Number(*this, IDC_LOSS_RELAY);
    loss.nHours = Number(*this, IDC_LOSS_HOURS);
    loss.nMinutes = Number(*this, IDC_LOSS_MINUTES);
    loss.nSeconds = Number(*this, IDC_LOSS_SECONDS);
    m_pModel->StoreVideoLoss(loss);
}

// Fills each list and selects the site's item by position, so the order in which the strings are
// added must match the numbering in tagHARDWAREITEMS.
void CRemoteSystem::ShowHardware()
{
    const CSystemSetupModel::tagHARDWAREITEMS items = m_pModel->GetHardwareItems();
    // The display list has two different contents: used or unused for a VIP display, otherwise
    // four card names. nDisplay is a position in whichever was filled.
    if (m_pModel->HasVipDisplay())
    {
        Combo(*this, IDC_DISPLAY_CARD)
            .AddString(CLangManager::LoadString("_IDS_REMOTE_SYSTEM_VIP_UNUSED"));
        Combo(*this, IDC_DISPLAY_CARD)
            .AddString(CLangManager::LoadString("_IDS_REMOTE_SYSTEM_VIP_USED"));
    }
    else
        for (const char* card : {"UNKNOWN", "ATI", "Riva TNT", "Banshee"})
            Combo(*this, IDC_DISPLAY_CARD).AddString(card);
    Select(*this, IDC_DISPLAY_CARD, items.nDisplay);
    const CString unused = CLangManager::LoadString("_IDS_UNUSED");
    // These two lists start with "unused", so position 1 is COM1. The PTZ list below has no such
    // entry, and there COM1 is position 0; the same number therefore means different ports.
    for (UINT id : {UINT(IDC_CONTROL_PORT), UINT(IDC_QWD_PORT)})
    {
        Combo(*this, id).AddString(unused);
        Combo(*this, id).AddString("COM1");
        Combo(*this, id).AddString("COM2");
    }
    Select(*this, IDC_CONTROL_PORT, items.nControlPort);
    Select(*this, IDC_QWD_PORT, items.nQwdPort);
    Combo(*this, IDC_PTZ_PORT).AddString("COM1");
    Combo(*this, IDC_PTZ_PORT).AddString("COM2");
    Select(*this, IDC_PTZ_PORT, items.nPtzPort);
    Combo(*this, IDC_VIDEO_FORMAT).AddString("NTSC");
    Combo(*this, IDC_VIDEO_FORMAT).AddString("PAL");
    Select(*this, IDC_VIDEO_FORMAT, items.nVideoFormat);
}

// Records the period for ReadSystem and lays out the form for it: the day field for monthly, the
// weekday boxes for weekly, neither for daily. Controls are hidden, not cleared, so ticked
// weekdays are still there after switching to monthly and back.
void CRemoteSystem::ShowPeriod(int nPeriod)
{
    m_nPeriod = nPeriod;
    SetDlgItemText(IDC_RESTART_UNIT,
                   CLangManager::LoadString(CSystemSetupModel::PeriodUnitKey(nPeriod)));
    Show(*this, {IDC_RESTART_DAY_LABEL, IDC_RESTART_DAY},
         nPeriod == CSystemSetupModel::PERIOD_MONTHLY);
    for (int day = 0; day < kDays; ++day)
        Show(*this, {UINT(IDC_RESTART_WEEKDAY_FIRST + day)},
             nPeriod == CSystemSetupModel::PERIOD_WEEKLY);
}

// Runs on a click of the restart box and once from ShowSystem. It concerns the new form alone; the
// old form's lists stay open whether or not the box is ticked.
void CRemoteSystem::OnRestartUsed()
{
    if (m_pModel && m_pModel->IsNewForm())
        EnableSetupControls(*this, kNewFormInputs,
                            m_pModel->AreRestartInputsOpen(Checked(*this, IDC_RESTART)));
}

// The registry value is written before the surfaces are reopened, so that the renderer starts
// again with the new type. It runs at each Send, changed or not, and holds the user-interface
// thread during the pause.
void CRemoteSystem::ApplyDisplayType()
{
    CQUtil::SetRegValue(
        HKEY_LOCAL_MACHINE, kSettingsKey, kDisplayTypeValue,
        CSystemSetupModel::DisplayTypeSetting(Checked(*this, IDC_ALTERNATE_DISPLAY)));
    DDrawCloseSurfaces();
    Sleep(kRendererRestartPauseMs);
    DDrawOpenSurfaces();
}

// Gathers the controls into the model and sends it. Returns FALSE without a model, otherwise what
// ReportSetupSendResult makes of the result.
BOOL CRemoteSystem::Send()
{
    if (!m_pModel)
        return FALSE;
    CWaitCursor wait; // the whole Send
    // The display type belongs to the station, so it is applied first and stays applied even if
    // sending to the site fails.
    ApplyDisplayType();
    // Disabled so that a second Send cannot be started from the button while this one runs. It is
    // enabled again before the result is reported, whether or not the sending worked.
    GetDlgItem(IDC_SEND)->EnableWindow(FALSE);
    // Controls of a record that did not load hold no site values; reading them would put blanks in
    // the model. The same goes for video loss below.
    if (m_pModel->IsSystemLoaded())
        ReadSystem();
    m_pModel->StoreWatermark(Checked(*this, IDC_WATERMARK), Checked(*this, IDC_WATERMARK_PROOF));
    if (m_pModel->IsVideoLossLoaded())
        ReadVideoLoss();
    const CSetupPageModel::tagSENDRESULT result = m_pModel->Send();
    GetDlgItem(IDC_SEND)->EnableWindow(TRUE);
    return ReportSetupSendResult(result);
}

void CRemoteSystem::OnSiteBackupSchedule()
{
    CSetupSite* const site = GetSetupSite();
    // The site is asked for anew at each click, since it may have closed after the page was
    // opened.
    if (!site || !site->IsOpen())
        return;
    CRemoteBackupScheduleDlg dlg(nullptr);
    dlg.SetSite(site);
    RunPageDialog(dlg); // ends with the sheet when the site goes
}

void CRemoteSystem::OnHelp()
{
    OpenSetupPageHelp(*this, kHelpTopic);
}
