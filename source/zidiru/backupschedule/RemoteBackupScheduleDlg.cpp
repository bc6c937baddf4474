/*
 * Edits a site's backup schedules on a local copy. OnInitDialog downloads the schedule file and
 * the disk list, loads schedules and media, and builds the lists and the calendar. The day chosen
 * in the calendar decides which schedules are listed, and FillScheduleList rebuilds that list
 * after a change of day or of the schedules. Adding and removing schedules changes m_pSchedule in
 * memory; OnSetup writes it to the file and uploads it, and Cancel sends nothing. m_pSite has to
 * be set before the dialog opens.
 */
#include "backupschedule/RemoteBackupScheduleDlg.h"

#include "afx/AfxWin.h"
#include "afx/Controls.h"
#include "backupschedule/AddMediaDlg.h"
#include "backupschedule/AddScheduleDlg.h"
#include "backupschedule/BackupListCtrl.h"
#include "ctrl/Calender.h"
#include "ctrl/CtrlMessages.h"
#include "lang/LangManager.h"
#include "qdb/QIFManager.h"
#include "devicesetup/SetupSite.h"
#include "session/SiteFileTransfer.h"
#include "setup/BackupMedia.h"
#include "setup/BackupSchedule.h"
#include "setup/PrivateFile.h"
#include "win/Path.h"
#include "win/TextField.h"

#include <cstdio>
#include <filesystem>
#include <utility>

namespace
{
constexpr int kCalendarHeaderHeight = 20;
constexpr int kCalendarMargin = 1;
constexpr int kCalendarFontSmall = 12;
constexpr int kCalendarFontTitle = 18;
constexpr int kCalendarRows = 7; // the weekday row and six weeks
// COLORREF keeps red in the lowest byte: 0x1E1EC8 is red 200, green 30, blue 30. CreateCalendar
// copies the table in this order.
constexpr COLORREF kCalendarColours[16] = {
    0x000000, 0x1E1E1E, 0x1E1EC8, 0xC81E1E, 0x640064, 0x32C800, 0x000000, 0x0000FA,
    0xFA0000, 0x32640A, 0x7F7F7F, 0x646496, 0x8C7878, 0x966496, 0x649664, 0x96AF69};
// Indexed by nRotation, so the order must follow ROTATE_NONE, year, month, week.
constexpr const char* kRotationKeys[] = {
    "_IDS_PPBSCHEDULE_ROTATE_NONE", "_IDS_PPBSCHEDULE_ROTATE_YEAR", "_IDS_PPBSCHEDULE_ROTATE_MONTH",
    "_IDS_PPBSCHEDULE_ROTATE_WEEK"};

using D = CRemoteBackupScheduleDlg;
// Controls of each page: the schedule page, the media page and the history page.
constexpr UINT kSchedulePage[] = {D::IDC_SCHEDULE_GROUP, D::IDC_ADD, D::IDC_REMOVE,
                                  D::IDC_SCHEDULE_LIST};
// Includes the id of a list that is not in the template; CreateLists makes it, and ShowTab then
// treats it like the other controls.
constexpr UINT kMediaPage[] = {D::IDC_MEDIA_ADD, D::IDC_MEDIA_REMOVE, D::IDC_MEDIA_PROPERTIES,
                               D::IDC_MEDIA_LIST};
constexpr UINT kHistoryPage[] = {1097, 1098, 1099, 1100, 1101,
                                 1103, 1109, 1110, 1111, D::IDC_HISTORY_LIST};

AFX_DLGTEMPLATE MakeTemplate()
{
    AFX_DLGTEMPLATE t{
        D::IDD, "Backup Schedule", 720, 420, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
        0,      nullptr,           0,   {}};
    auto add = [&t](const char* cls, const char* text, UINT id, int x, int y, int cx, int cy,
                    DWORD style) {
        t.items.push_back({cls, text, id, x, y, cx, cy, style});
    };
    // WS_GROUP opens one radio group for the three tabs. They look like push buttons, but checking
    // one clears the others, and OnTabButton reads the page from that.
    add("BUTTON", "Schedule", D::IDC_TAB_SCHEDULE, 12, 250, 76, 24,
        BS_AUTORADIOBUTTON | BS_PUSHLIKE | WS_GROUP);
    add("BUTTON", "Media", D::IDC_TAB_MEDIA, 92, 250, 76, 24, BS_AUTORADIOBUTTON | BS_PUSHLIKE);
    add("BUTTON", "History", D::IDC_TAB_HISTORY, 172, 250, 76, 24,
        BS_AUTORADIOBUTTON | BS_PUSHLIKE);
    // The empty statics only mark places: CreateCalendar and CreateLists take their rectangles,
    // and SetTexts hides them.
    add("STATIC", "", D::IDC_CALENDAR_AREA, 12, 12, 232, 232, SS_LEFT);
    add("BUTTON", "Schedule", D::IDC_SCHEDULE_GROUP, 256, 6, 456, 364, BS_GROUPBOX);
    add("STATIC", "", D::IDC_SCHEDULE_AREA, 266, 28, 436, 294, SS_LEFT);
    add("STATIC", "", D::IDC_MEDIA_AREA, 266, 28, 436, 294, SS_LEFT);
    add("STATIC", "", 1113, 266, 28, 10, 10, SS_LEFT);
    add("BUTTON", "Add", D::IDC_ADD, 266, 332, 84, 26, BS_PUSHBUTTON | WS_TABSTOP);
    add("BUTTON", "Modify", D::IDC_MODIFY, 356, 332, 84, 26, BS_PUSHBUTTON);
    add("BUTTON", "Remove", D::IDC_REMOVE, 446, 332, 84, 26, BS_PUSHBUTTON | WS_TABSTOP);
    // The media buttons lie exactly on the schedule buttons, so ShowTab must not show both pages
    // at once.
    add("BUTTON", "Add", D::IDC_MEDIA_ADD, 266, 332, 84, 26, BS_PUSHBUTTON);
    add("BUTTON", "Remove", D::IDC_MEDIA_REMOVE, 356, 332, 84, 26, BS_PUSHBUTTON);
    add("BUTTON", "Properties", D::IDC_MEDIA_PROPERTIES, 446, 332, 84, 26, BS_PUSHBUTTON);
    const char* const history[] = {"All", "Year", "Month", "Week", "Day"};
    // Ids 1097 to 1101, 60 pixels apart: the last button, Day, stands at 266 + 240 = 506.
    // kHistoryPage lists the same ids.
    for (int i = 0; i < 5; ++i)
        add("BUTTON", history[i], UINT(1097 + i), 266 + 60 * i, 332, 56, 26, BS_PUSHBUTTON);
    add("BUTTON", "View", 1103, 566, 332, 56, 26, BS_PUSHBUTTON);
    add("BUTTON", "Save as..", 1109, 12, 284, 76, 26, BS_PUSHBUTTON);
    add("BUTTON", "Clean", 1110, 92, 284, 76, 26, BS_PUSHBUTTON);
    add("BUTTON", "History", 1111, 172, 284, 76, 26, BS_PUSHBUTTON);
    add("BUTTON", "Setup", D::IDC_SETUP, 536, 384, 84, 26, BS_PUSHBUTTON | WS_TABSTOP);
    add("BUTTON", "Cancel", IDCANCEL, 628, 384, 84, 26, BS_PUSHBUTTON | WS_TABSTOP);
    return t;
}
// Has to be constructed before kRegistrar, which comes after it in this file for that reason.
const AFX_DLGTEMPLATE kTemplate = MakeTemplate();
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);

std::string Text(const char* key)
{
    return std::string(CLangManager::LoadString(key));
}

// A time's hour and minute in the site's standard time.
std::string HourMinute(const CQTime& t, const TIME_ZONE_INFORMATION* pZone)
{
    // The zone passed in decides the figures, so the lists show the site's clock and not this
    // computer's.
    SYSTEMTIME st{};
    t.GetLocalSystemTimeNDST(pZone, &st);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", st.wHour, st.wMinute);
    return text;
}
} // namespace

// The tab buttons share one handler, which finds the page from their check marks. The calendar
// reports through a message to its parent, not through a command.
BEGIN_MESSAGE_MAP(CRemoteBackupScheduleDlg, CDialog)
ON_BN_CLICKED(CRemoteBackupScheduleDlg::IDC_TAB_SCHEDULE, OnTabButton)
ON_BN_CLICKED(CRemoteBackupScheduleDlg::IDC_TAB_MEDIA, OnTabButton)
ON_BN_CLICKED(CRemoteBackupScheduleDlg::IDC_TAB_HISTORY, OnTabButton)
ON_BN_CLICKED(CRemoteBackupScheduleDlg::IDC_ADD, OnAddSchedule)
ON_BN_CLICKED(CRemoteBackupScheduleDlg::IDC_MODIFY, OnModifySchedule)
ON_BN_CLICKED(CRemoteBackupScheduleDlg::IDC_REMOVE, OnRemoveSchedule)
ON_BN_CLICKED(CRemoteBackupScheduleDlg::IDC_MEDIA_ADD, OnAddMedia)
ON_BN_CLICKED(CRemoteBackupScheduleDlg::IDC_MEDIA_PROPERTIES, OnMediaProperties)
ON_BN_CLICKED(CRemoteBackupScheduleDlg::IDC_SETUP, OnSetup)
ON_MESSAGE(WM_CTRL_CALENDAR, OnCalendarNotify)
END_MESSAGE_MAP()

CRemoteBackupScheduleDlg::CRemoteBackupScheduleDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

// Destroying the unique_ptr members needs their complete types, which the includes of this file
// provide.
CRemoteBackupScheduleDlg::~CRemoteBackupScheduleDlg() = default;

// Points into the site information, not to a copy, and may be called only after OnInitDialog has
// found m_pSiteInformation not null.
const TIME_ZONE_INFORMATION* CRemoteBackupScheduleDlg::SiteZone() const
{
    return &m_pSiteInformation->GetTimeZoneInfo();
}

// Adds no separator, so the site's folder has to end with one.
std::string CRemoteBackupScheduleDlg::FolderPath(const char* name) const
{
    return m_pSite->GetRemoteFolder() + name;
}

// The order matters: files before the objects that read them, lists before the calendar whose
// messages fill them, and both before ShowTab and the fill calls. EndDialog does not leave the
// function, so the early exits return as well.
BOOL CRemoteBackupScheduleDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetTexts();
    m_pSiteInformation = m_pSite ? m_pSite->GetSiteInformation() : nullptr;
    // Without site information there is no zone to convert with; SiteZone would go through a null
    // pointer further down.
    if (!m_pSiteInformation)
    {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    FetchSiteFiles();
    m_pMedia = std::make_unique<CBackupMedia>();
    // If the media file can't be read, the media list starts without one.
    if (!m_pMedia->Create(FolderPath(Text("_IDS_BACKUP_MEDIAPATH").c_str()).c_str()))
        m_pMedia->Create();
    m_pSchedule = std::make_unique<CBackupSchedule>();
    // Create runs in either case, but its result counts only for a file that came from the site in
    // this session.
    m_bScheduleRead =
        m_pSchedule->Create(FolderPath(SCHEDULE_FILE).c_str(), SiteZone()) && m_bScheduleFetched;
    // Later code uses m_pSchedule without a check, so it gets an empty schedule with the site's
    // zone even when nothing could be read.
    if (!m_bScheduleRead)
        m_pSchedule->Create(SiteZone());
    // A site without a schedule file starts from an empty one, which Setup may send; a file
    // that came unreadable (or did not come) would lose the site's schedules if replaced.
    m_bScheduleUsable = m_bScheduleRead || m_bScheduleMissing;
    // Both conditions are needed to refuse: an older version still opens when IsTimeZoneDiff is
    // false, and the current version opens whatever it says.
    if (m_pSchedule->GetHeader().dwVersion < BACKUP_SCHEDULE_VERSION &&
        m_pSiteInformation->IsTimeZoneDiff())
    {
        AfxMessageBox(Text("_IDS_SITEBACKUP_TIMEZONEERROR").c_str(), MB_OK);
        EndDialog(IDCANCEL);
        return TRUE;
    }
    CreateLists();
    CreateCalendar();
    CheckRadioButton(IDC_TAB_SCHEDULE, IDC_TAB_HISTORY, IDC_TAB_SCHEDULE);
    // Page 0 matches the radio button checked just above; neither call sets the other.
    ShowTab(0);
    FillMediaList();
    FillScheduleList();
    if (!m_bScheduleUsable)
    {
        // Setup would send an empty list in place of the site's schedules.
        GetDlgItem(IDC_SETUP)->EnableWindow(FALSE);
        AfxMessageBox(Text("_IDS_PPBSCHEDULE_READ_FAIL").c_str(), MB_OK | MB_ICONEXCLAMATION);
    }
    return TRUE;
}

void CRemoteBackupScheduleDlg::SetTexts()
{
    SetWindowText(Text("_IDS_PPBSCHEDULE_CAPTION").c_str());
    static const std::pair<UINT, const char*> kTexts[] = {
        {IDC_SCHEDULE_GROUP, "_IDS_PPBSCHEDULE_STATIC_SCHEDULE"},
        {IDC_ADD, "_IDS_PPBSCHEDULE_BTN_SCHEDULE_ADD"},
        {IDC_MODIFY, "_IDS_PPBSCHEDULE_BTN_SCHEDULE_MODIFY"},
        {IDC_REMOVE, "_IDS_PPBSCHEDULE_BTN_SCHEDULE_REMOVE"},
        {IDC_SETUP, "_IDS_PPBSCHEDULE_BTN_SETUP"},
        {IDCANCEL, "_IDS_CANCEL"}};
    for (const auto& [id, key] : kTexts)
        SetDlgItemText(id, Text(key).c_str());
    // Hidden controls keep their rectangles, so CreateLists and CreateCalendar can still measure
    // the areas afterwards.
    for (UINT id :
         {UINT(IDC_TAB_SCHEDULE), UINT(IDC_TAB_MEDIA), UINT(IDC_TAB_HISTORY), UINT(IDC_MODIFY),
          UINT(IDC_CALENDAR_AREA), UINT(IDC_MEDIA_AREA), UINT(IDC_SCHEDULE_AREA), 1113u})
        GetDlgItem(id)->ShowWindow(SW_HIDE);
}

// Fills the local folder from the site and sets m_bScheduleFetched and m_bScheduleMissing, from
// which OnInitDialog works out whether Setup may be used.
void CRemoteBackupScheduleDlg::FetchSiteFiles()
{
    const std::string schedulePath = FolderPath(SCHEDULE_FILE);
    std::error_code ec;
    // Old copies go first; otherwise a failed download would leave an earlier file to be read as
    // the site's present one. A file that isn't there is no error, and ec keeps other failures
    // from throwing.
    std::filesystem::remove(win::NativePath(schedulePath), ec);
    std::filesystem::remove(win::NativePath(FolderPath(DISK_LIST_FILE)), ec);
    // The folder must exist before the schedule file is prepared in it.
    std::filesystem::create_directories(win::NativePath(m_pSite->GetRemoteFolder()), ec);
    // Stays in force until the function returns, so it spans both downloads.
    CSetupInputScope input(*m_pSite, this);
    // The schedules carry network drives' passwords: the file is the user's alone before the
    // site's copy is written into it, and the download keeps that.
    m_bScheduleFetched = setup::PreparePrivateFile(schedulePath) &&
                         m_pSite->DownloadFile(SCHEDULE_FILE, FILE_CLASS_4096);
    // Asked before the disk list is requested, because the answer concerns the last request. A
    // refusal is taken to mean that the site has no schedule file.
    m_bScheduleMissing = !m_bScheduleFetched && m_pSite->LastRequestRefused();
    // PreparePrivateFile may already have made the file, so a failed download must not leave it
    // behind for CBackupSchedule to open.
    if (!m_bScheduleFetched)
        std::filesystem::remove(win::NativePath(schedulePath), ec);
    // The dialog opens without the disk list too, so the result is not kept.
    m_pSite->DownloadFile(DISK_LIST_FILE, FILE_CLASS_4096);
}

// Makes the three lists in the places marked by the template's hidden statics. The media and
// history lists share one area, and ShowTab shows one of them at most.
void CRemoteBackupScheduleDlg::CreateLists()
{
    // No WS_VISIBLE: the lists stay hidden until ShowTab shows the one of the current page.
    const DWORD style = WS_CHILD | WS_BORDER | LVS_SHOWSELALWAYS | LVS_REPORT;
    auto areaOf = [this](UINT id)
    {
        CRect rc;
        // GetWindowRect answers in screen coordinates, while a child is placed in its parent's
        // client coordinates.
        GetDlgItem(id)->GetWindowRect(&rc);
        ScreenToClient(&rc);
        return rc;
    };
    m_pScheduleList = std::make_unique<CBackupListCtrl>();
    m_pScheduleList->Create(style, areaOf(IDC_SCHEDULE_AREA), this, IDC_SCHEDULE_LIST);
    // The strings made by Text last until the end of this statement, which covers the whole call.
    // A Column kept for later would point to freed text.
    m_pScheduleList->SetColumns({{Text("_IDS_PPBSCHEDULE_LIST_TITLE").c_str(), 100},
                                 {Text("_IDS_PPBSCHEDULE_LIST_DATATIME").c_str(), 150},
                                 {Text("_IDS_PPBSCHEDULE_LIST_ROTATEOPTION").c_str(), 100},
                                 {Text("_IDS_PPBSCHEDULE_LIST_MEDIA").c_str(), 300}});
    m_pMediaList = std::make_unique<CBackupListCtrl>();
    m_pMediaList->Create(style, areaOf(IDC_MEDIA_AREA), this, IDC_MEDIA_LIST);
    m_pMediaList->SetColumns({{Text("_IDS_PPBSCHEDULE_LIST_TITLE").c_str(), 100},
                              {"Media type", 100},
                              {"Location", 150},
                              {"Status", 200}});
    m_pHistoryList = std::make_unique<CBackupListCtrl>();
    m_pHistoryList->Create(style, areaOf(IDC_MEDIA_AREA), this, IDC_HISTORY_LIST);
    m_pHistoryList->SetColumns({{Text("_IDS_PPBSCHEDULE_LIST_TITLE").c_str(), 100},
                                {Text("_IDS_PPBSCHEDULE_LIST_DATATIME").c_str(), 150},
                                {"Backup start time", 130},
                                {"result", 200}});
}

// Needs CreateLists to have run, since a message from the calendar refills the schedule list.
void CRemoteBackupScheduleDlg::CreateCalendar()
{
    CRect area;
    GetDlgItem(IDC_CALENDAR_AREA)->GetWindowRect(&area);
    ScreenToClient(&area);
    tagCALENDERINFO info{};
    info.dwSize = CCalender::INFO_SIZE;
    win::SetTextField(info.szWeekDay, sizeof info.szWeekDay,
                      Text("_IDS_PPBSCHEDULE_CAL_WEEKLIST").c_str());
    win::SetTextField(info.szToday, sizeof info.szToday,
                      Text("_IDS_PPBSCHEDULE_CAL_TODAY").c_str());
    // Seven cells each way, after a pixel is left on either side: an area 232 wide gives (232 - 2)
    // / 7 = 32. kCalendarRows serves for the width too, as a week has seven days.
    info.wCellWidth = WORD((area.Width() - 2) / kCalendarRows);
    info.wCellHeight = WORD((area.Height() - 2) / kCalendarRows);
    info.wTitleHeight = info.wWeekHeight = kCalendarHeaderHeight;
    info.wMarginX = info.wMarginY = kCalendarMargin;
    info.wWeekFontHeight = info.wDayFontHeight = kCalendarFontSmall;
    info.wTitleFontHeight = kCalendarFontTitle;
    win::SetTextField(info.szFaceName, sizeof info.szFaceName,
                      Text("_IDS_PPBSCHEDULE_CAL_FONT").c_str());
    // Fills sixteen colours in a row from clrDay on, so the table depends on the order of the
    // struct's fields.
    COLORREF* colours = &info.clrDay;
    std::copy(std::begin(kCalendarColours), std::end(kCalendarColours), colours);
    // Set after the copy, so the system's window colour stands whatever the table wrote.
    info.clrBackground = ::GetSysColor(COLOR_WINDOW);
    m_pCalendar = std::make_unique<CCalender>();
    // On failure the object remains without a window, which is why ShowTab also checks the handle.
    if (!m_pCalendar->Create(WS_CHILD | WS_BORDER, 0, &info, nullptr, this, this))
        return;
    // Moves it without resizing; the cell sizes given above determine how large it is.
    m_pCalendar->SetWindowPos(nullptr, area.left, area.top, 0, 0,
                              SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // FillScheduleList takes the day from the calendar, so one is chosen before the first fill.
    m_pCalendar->SetToday();
    m_pCalendar->ShowWindow(SW_SHOW);
}

void CRemoteBackupScheduleDlg::OnTabButton()
{
    // Schedule is the fallback when neither of the other two is checked.
    const int tab = IsDlgButtonChecked(IDC_TAB_MEDIA) == BST_CHECKED     ? 1
                    : IsDlgButtonChecked(IDC_TAB_HISTORY) == BST_CHECKED ? 2
                                                                         : 0;
    // A click on the current tab changes nothing and skips the redraw.
    if (tab != m_nTab)
        ShowTab(tab);
}

// Shows the controls of one page and hides those of the others. It leaves the radio buttons alone,
// so a caller other than OnTabButton has to check the right one itself.
void CRemoteBackupScheduleDlg::ShowTab(int nTab)
{
    m_nTab = nTab;
    auto show = [this](const auto& ids, bool bShow)
    {
        // Ids without a control are passed over, so a list that could not be created does no harm
        // here.
        for (UINT id : ids)
            if (CWnd* control = GetDlgItem(id))
                control->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
    };
    show(kSchedulePage, nTab == 0);
    show(kMediaPage, nTab == 1);
    show(kHistoryPage, nTab == 2);
    if (nTab != 0)
        GetDlgItem(IDC_MODIFY)->ShowWindow(SW_HIDE);
    // The schedule and history pages share the calendar; the media page goes without it.
    if (m_pCalendar && m_pCalendar->GetSafeHwnd())
        m_pCalendar->ShowWindow(nTab == 1 ? SW_HIDE : SW_SHOW);
}

// Choosing a day, jumping to today and changing the month may each change the calendar's date, so
// they all refill the list; other codes are ignored.
LRESULT CRemoteBackupScheduleDlg::OnCalendarNotify(WPARAM wParam, LPARAM)
{
    switch (int(wParam))
    {
        case CCalender::CN_SELECT:
        case CCalender::CN_TODAYSET:
        case CCalender::CN_NEXTMONTH:
        case CCalender::CN_PREVMONTH:
            FillScheduleList();
            break;
        default:
            break;
    }
    return 0;
}

// Lists the schedules of the calendar's day. The list is emptied first, so when there is no
// calendar, no date or no valid time it stays empty instead of showing another day.
void CRemoteBackupScheduleDlg::FillScheduleList()
{
    m_pScheduleList->DeleteAllItems();
    UINT year = 0, month = 0, day = 0;
    if (!m_pCalendar || !m_pCalendar->GetDate(year, month, day))
        return;
    CQTime start;
    // The day begins at midnight in the site's zone, which may be another moment than midnight
    // here.
    if (!start.SetLocalTimeNDST(int(year), int(month), int(day), 0, 0, 0, 0, SiteZone(), 1))
        return;
    CQTime next = start;
    next.OffsetCSecond(CQTime::CSEC_PER_DAY);
    // Sets the range that GetDateList answers for, so it must come first.
    m_pSchedule->SetDate(start, next);
    for (const BACKUP_SCHEDULE3* schedule : m_pSchedule->GetDateList())
        AddScheduleRow(*schedule);
}

// Appends one row. The cells hold display text, while the item data holds the id by which the
// schedule is found again.
void CRemoteBackupScheduleDlg::AddScheduleRow(const BACKUP_SCHEDULE3& s)
{
    const int row = m_pScheduleList->InsertItem(
        m_pScheduleList->GetItemCount(), win::GetTextField(s.szTitle, sizeof s.szTitle).c_str());
    if (row < 0)
        return;
    // Hours and minutes without a date, such as 09:00-17:30; a period past midnight reads
    // 22:00-06:00.
    const std::string period = HourMinute(CQTime(s.nStartDay, s.nStartCSec), SiteZone()) + "-" +
                               HourMinute(CQTime(s.nEndDay, s.nEndCSec), SiteZone());
    m_pScheduleList->SetItemText(row, 1, period.c_str());
    // The value comes from a record and indexes kRotationKeys, so one outside the four known
    // rotations gets an empty cell.
    const bool known = s.nRotation >= ROTATE_NONE && s.nRotation <= ROTATE_WEEK;
    m_pScheduleList->SetItemText(row, 2, known ? Text(kRotationKeys[s.nRotation]).c_str() : "");
    std::string media;
    for (const tagBACKUP_MEDIA& m : s.media)
        if (m.nType != MEDIA_UNUSED)
            media += " " + CBackupSchedule::GetMediaName(m);
    m_pScheduleList->SetItemText(row, 3, media.c_str());
    // The list holds just one day's schedules, so a row number says nothing about the place in
    // m_pSchedule.
    m_pScheduleList->SetItemData(row, DWORD_PTR(s.nId));
}

// Takes a new record from the dialog and adds it in memory; the site gets it with Setup.
void CRemoteBackupScheduleDlg::OnAddSchedule()
{
    CAddScheduleDlg dlg(this);
    dlg.SetTimeZone(SiteZone());
    dlg.SetSite(m_pSite);
    if (dlg.DoModal() != IDOK)
        return;
    // A copy, because GetRecord is const and the dialog leaves the site's id and the source kind
    // to its caller.
    BACKUP_SCHEDULE3 record = dlg.GetRecord();
    record.siteSUID = m_pSite->GetSiteId();
    record.nSourceKind = BACKUP_SOURCE_SITE;
    m_pSchedule->AddSchedule(record);
    // The new schedule shows up only if it belongs to the day chosen in the calendar.
    FillScheduleList();
}

void CRemoteBackupScheduleDlg::OnModifySchedule()
{
    CAddScheduleDlg dlg(this);
    dlg.SetTimeZone(SiteZone());
    dlg.SetSite(m_pSite);
    dlg.DoModal();
}

void CRemoteBackupScheduleDlg::OnRemoveSchedule()
{
    if (m_pScheduleList->GetSelectedCount() == 0)
        return;
    // The search starts again from the top each time, because deleting a row moves the later ones
    // up: with rows 1 and 3 selected, old row 3 is found at 2 after the first deletion. The loop
    // ends because each pass deletes a row or clears its selection.
    for (int row = m_pScheduleList->GetNextItem(-1, LVNI_SELECTED); row >= 0;
         row = m_pScheduleList->GetNextItem(-1, LVNI_SELECTED))
    {
        const LONG id = LONG(m_pScheduleList->GetItemData(row));
        BACKUP_SCHEDULE3 schedule{};
        const BOOL bRead = m_pSchedule->GetItem(id, &schedule);
        // Only a rotating schedule asks first; one without rotation goes at once.
        if (bRead && schedule.nRotation != ROTATE_NONE &&
            AfxMessageBox(Text("_IDS_PPBSCHEDULE_REMOVEROTATE").c_str(),
                          MB_YESNO | MB_ICONQUESTION) == IDNO)
        {
            // The row is kept but must lose its selection, or the search would find it again
            // without end.
            m_pScheduleList->SetItemState(row, 0, LVIS_SELECTED);
            continue;
        }
        // If the id is no longer found, just the row is dropped.
        if (bRead)
            m_pSchedule->RemoveSchedule(id);
        m_pScheduleList->DeleteItem(row);
    }
    FillScheduleList();
}

void CRemoteBackupScheduleDlg::FillMediaList()
{
    m_pMediaList->DeleteAllItems();
    // Starts each search one past the last hit; a negative index ends the loop.
    for (int i = m_pMedia->GetNextActiveItem(0); i >= 0; i = m_pMedia->GetNextActiveItem(i + 1))
        AddMediaRow(i);
}

// Adds a row for an index that holds a readable item and does nothing for others.
void CRemoteBackupScheduleDlg::AddMediaRow(int nIndex)
{
    tagBACKUP_MEDIA m{};
    if (!m_pMedia->GetItem(nIndex, &m))
        return;
    const int row = m_pMediaList->InsertItem(m_pMediaList->GetItemCount(),
                                             win::GetTextField(m.szName, sizeof m.szName).c_str());
    if (row < 0)
        return;
    std::string type = "Known", location;
    // A local medium is located by its drive, a network one by address and number, joined as
    // address:number. Other types leave the location empty.
    if (m.nType == MEDIA_LOCAL)
    {
        type = Text("_IDS_PPBSCHEDULE_MEDIATYPE_LOCAL");
        location = win::GetTextField(m.szDrive, sizeof m.szDrive);
    }
    else if (m.nType == MEDIA_NETWORK)
    {
        type = Text("_IDS_PPBSCHEDULE_MEDIATYPE_REMOTE");
        location =
            win::GetTextField(m.szAddress, sizeof m.szAddress) + ":" + std::to_string(m.nNumber);
    }
    m_pMediaList->SetItemText(row, 1, type.c_str());
    m_pMediaList->SetItemText(row, 2, location.c_str());
    m_pMediaList->SetItemText(row, 3, "");
}

void CRemoteBackupScheduleDlg::OnAddMedia()
{
    CAddMediaDlg dlg(this);
    dlg.SetSite(m_pSite);
    if (dlg.DoModal() != IDOK)
        return;
    const int index = m_pMedia->AddMedia(dlg.GetMedia());
    // A negative index means that the medium was not taken, so no row appears for it.
    if (index >= 0)
        AddMediaRow(index);
}

void CRemoteBackupScheduleDlg::OnMediaProperties()
{
    CAddMediaDlg dlg(this);
    dlg.SetSite(m_pSite);
    dlg.DoModal();
}

// Writes the schedules to the local file, sends it to the site and closes the dialog.
void CRemoteBackupScheduleDlg::OnSetup()
{
    // The button is already disabled in this case; the test here guards the upload itself, which
    // would replace schedules that could not be read.
    if (!m_bScheduleUsable)
    {
        AfxMessageBox(Text("_IDS_PPBSCHEDULE_READ_FAIL").c_str(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    HCURSOR hOld = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    const std::string path = FolderPath(SCHEDULE_FILE);
    std::error_code ec;
    std::filesystem::remove(win::NativePath(path), ec);
    // Keeps the version the schedule was loaded with: an older one is written by SaveFile1, not
    // raised to the current format.
    const BOOL bCurrent = m_pSchedule->GetHeader().dwVersion == BACKUP_SCHEDULE_VERSION;
    const BOOL bSaved =
        bCurrent ? m_pSchedule->SaveFile(path.c_str()) : m_pSchedule->SaveFile1(path.c_str());
    BOOL bSent = FALSE;
    // Without a saved file there is nothing to send, and bSent stays FALSE.
    if (bSaved)
    {
        // The inner block ends the scope right after the upload, before the message box can open.
        CSetupInputScope input(*m_pSite, this);
        bSent = m_pSite->UploadFile(SCHEDULE_FILE, FILE_CLASS_4096);
    }
    ::SetCursor(hOld);
    // One message covers both a failed save and a failed upload.
    if (!bSent)
        AfxMessageBox(Text("_IDS_MSG_FILE_TRANS_FAIL").c_str(), MB_OK);
    EndDialog(IDOK);
}
