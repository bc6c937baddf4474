// The backup schedule dialogs against the site simulator on 127.0.0.1: the site's schedules of
// a day, added with their media and sent back; removal of rotating schedules; the refusals that
// keep the site's schedules; the Add Schedule and Add Media dialogs on their own.
#include "SimSiteSession.h"
#include "DialogSteps.h"
#include "SiteSimProcess.h"
#include "TempFolder.h"
#include "TempHome.h"
#include "afx/AfxQt.h"
#include "afx/CommCtrl.h"
#include "ctrl/Calender.h"
#include "ctrl/CtrlMessages.h"
#include "lang/LangManager.h"
#include "backupschedule/AddMediaDlg.h"
#include "backupschedule/AddScheduleDlg.h"
#include "backupschedule/BackupListCtrl.h"
#include "backupschedule/ReenterPasswordDlg.h"
#include "backupschedule/RemoteBackupScheduleDlg.h"
#include "devicesetup/SessionSetupSite.h"
#include "session/SessionPool.h"
#include "session/SiteFileTransfer.h"
#include "setup/BackupSchedule.h"
#include "win/Path.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{

// A file that cannot be opened gives an empty vector and no error, because the stream iterator
// then equals the end iterator at once. A comparison of two reads therefore also holds when the
// file is missing both times.
std::vector<char> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// SetCurSel sends no LBN_SELCHANGE to the parent, so the notification is sent by hand. Without it
// the dialog would not hear of the new selection and could not update its Up, Down and Remove
// buttons.
void SelectMediaRow(CWnd& dlg, int index)
{
    auto* list = static_cast<CListBox*>(dlg.GetDlgItem(CAddScheduleDlg::IDC_MEDIA));
    list->SetCurSel(index);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(CAddScheduleDlg::IDC_MEDIA, LBN_SELCHANGE),
                    LPARAM(list->m_hWnd));
}

// Returns the texts in list order, so that comparing the result checks the order of the media as
// well as their contents.
std::vector<std::string> MediaRows(CWnd& dlg)
{
    auto* list = static_cast<CListBox*>(dlg.GetDlgItem(CAddScheduleDlg::IDC_MEDIA));
    std::vector<std::string> rows;
    for (int i = 0; i < list->GetCount(); ++i)
    {
        CString text;
        list->GetText(i, text);
        rows.emplace_back(text);
    }
    return rows;
}

// The Add Media dialog's steps for a network drive: address, drive letter, OK.
Step NetworkMedium(const char* address, int driveLetter)
{
    // The address is captured as a pointer, and the step runs long after this function has
    // returned. Callers must pass a string that lives until then, such as a literal.
    return [address, driveLetter](CWnd& dlg) -> INT_PTR
    {
        // CheckRadioButton just moves the check mark and sends no BN_CLICKED, so the Click that
        // follows is what lets the dialog switch its fields to the network drive.
        dlg.CheckRadioButton(CAddMediaDlg::IDC_LOCAL, CAddMediaDlg::IDC_NETWORK,
                             CAddMediaDlg::IDC_NETWORK);
        Click(dlg, CAddMediaDlg::IDC_NETWORK);
        dlg.SetDlgItemText(CAddMediaDlg::IDC_ADDRESS, address);
        // The combo index counts letters from A:, so 0 stores "A:", 4 stores "E:" and 25 stores
        // "Z:".
        SelectCombo(dlg, CAddMediaDlg::IDC_NET_DRIVE, driveLetter);
        Click(dlg, IDOK);
        // This value matters when OK did not close the dialog. After a successful OK the tests
        // expect DoModal to give IDOK although the step returns IDCANCEL.
        return IDCANCEL;
    };
}

// Shows a day of the calendar as the operator's click would.
void ShowDay(CRemoteBackupScheduleDlg& dlg, const SYSTEMTIME& day)
{
    // SetDate moves the calendar; the CN_SELECT message sent next makes the dialog refill its list
    // for that day.
    dlg.Calendar()->SetDate(day.wYear, day.wMonth, day.wDay, TRUE);
    dlg.SendMessage(WM_CTRL_CALENDAR, CCalender::CN_SELECT, LPARAM(dlg.Calendar()->m_hWnd));
}

CQTime SiteTime(int year, int month, int day, int hour, int minute)
{
    // A zeroed zone has a bias of 0 and no daylight dates, so the given wall time is taken as UTC,
    // the zone that StartSite sets for the site.
    const TIME_ZONE_INFORMATION utc{};
    CQTime t;
    t.SetLocalTimeNDST(year, month, day, hour, minute, 0, 0, &utc, 1);
    return t;
}

// Message boxes are recorded in m_boxes and answered at once, and each dialog that opens takes a
// step from m_steps, so nothing waits for an operator. Tests that need a site call StartSite
// before RunSchedule, which hands m_session to the dialog; tests of the Add Schedule dialog alone
// need no simulator.
class BackupScheduleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The station's folders ("\\remote\\<site>") lie in the test's own root.
        std::filesystem::create_directories(m_shots);
        // Relative paths resolve in the temporary root from here on. m_shots is absolute and was
        // computed when the fixture was built, so it still points beside the test program.
        std::filesystem::current_path(m_home.root);
        CLangManager::LoadLanguage(
            (std::string(NORVALE_SOURCE_DIR) + "/res/lang/English(US).txt").c_str(), 2);
        // The hook captures this, so TearDown has to take it out before the fixture is destroyed.
        AfxSetMessageBoxHook(
            [this](const AfxMessageBoxInfo& info)
            {
                m_boxes.push_back(info.text);
                // Icon flags may be combined with the button type, hence the mask: 0x24 & 4 is 4,
                // a Yes/No box, and gets m_answer. A plain OK box has type 0 and gets IDOK.
                return (info.type & MB_YESNO) == MB_YESNO ? m_answer : IDOK;
            });
        // The tests fill m_steps after this call, and TearDown expects the same deque to be empty.
        // The hook therefore has to work on the member itself, not on a copy made now.
        AnswerDialogsWithSteps(m_steps);
    }
    void TearDown() override
    {
        AfxSetModalHook(nullptr);
        AfxSetMessageBoxHook(nullptr);
        // Cleared before the session is destroyed, so that the global does not point to a deleted
        // object. The simulator is still running while the session closes.
        g_pServiceManager = nullptr;
        m_session.reset();
        EXPECT_TRUE(m_steps.empty()) << "dialogs that did not open";
    }

    void StartSite(std::vector<std::string> args)
    {
        // The arguments were taken by value, so the caller's list stays as it was. The data folder
        // is the test's own, which lets SiteFile read and write the files that the simulator
        // serves.
        args.insert(args.end(), {"--data", m_siteData.String()});
        m_sim = std::make_unique<SiteSimProcess>();
        ASSERT_TRUE(m_sim->Start(args));
        m_session = LogInToSimSite(*m_sim);
        ASSERT_NE(m_session, nullptr);
        g_pServiceManager = m_session.get(); // the remote setup run's site is the current one
        // The site's calendar day is the station's (both UTC here), so "today" matches.
        CQIFManager info = *m_session->GetIFManager();
        // The settings are changed in a copy and take effect through SetIFManager. A test that
        // wants another zone has to set it after StartSite, or it is overwritten here.
        info.SetTimeZoneInfo(TIME_ZONE_INFORMATION{});
        m_session->SetIFManager(info);
    }

    // Runs the schedule dialog, each dialog taking the next step.
    INT_PTR RunSchedule(std::vector<Step> steps)
    {
        // Steps are used in the order in which dialogs open: first the schedule dialog, then the
        // dialogs opened from within its step. assign also drops whatever an earlier run left
        // behind.
        m_steps.assign(steps.begin(), steps.end());
        // Declared before the dialog, so it is destroyed after it; the dialog gets just a pointer
        // to it.
        CSessionSetupSite site(m_session.get());
        CRemoteBackupScheduleDlg dlg(nullptr);
        dlg.SetSite(&site);
        return dlg.DoModal();
    }

    // Reads the first four columns: title, hours, rotation and media.
    static std::vector<std::vector<std::string>> Rows(CBackupListCtrl& list)
    {
        std::vector<std::vector<std::string>> rows;
        for (int r = 0; r < list.GetItemCount(); ++r)
        {
            std::vector<std::string> row;
            for (int c = 0; c < 4; ++c)
                row.emplace_back(list.GetItemText(r, c));
            rows.push_back(row);
        }
        return rows;
    }

    std::string SiteFile(const char* name) const { return m_siteData / name; }

    TempHome m_home;
    // Pictures are kept beside the test program, which runs in the build tree.
    const std::string m_shots = std::filesystem::current_path().string() + "/screenshots";
    TempFolder m_siteData{"backup-site"};
    // Declared after the data folder and before the session. Members are destroyed in reverse, so
    // the session goes first, then the simulator, then the folder it serves.
    std::unique_ptr<SiteSimProcess> m_sim;
    std::unique_ptr<CServiceManager> m_session;
    std::deque<Step> m_steps;
    std::vector<std::string> m_boxes;
    // The reply to Yes/No boxes; a test that wants No sets it before it runs the dialog.
    int m_answer = IDYES;
};
} // namespace

// Today's schedules of the site are listed; a schedule made in Add Schedule with a disk of the
// site chosen in Add Media is sent back by Setup beside the site's own.
TEST_F(BackupScheduleTest, SchedulesAreListedAddedAndSentBack)
{
    StartSite({});
    SYSTEMTIME today{};
    // GetSystemTime gives UTC, which is the zone StartSite gives the site, so the date fits the
    // site's calendar.
    GetSystemTime(&today);
    std::string offeredAddress;
    const INT_PTR result = RunSchedule({
        [&](CWnd& wnd) -> INT_PTR
        {
            auto& dlg = static_cast<CRemoteBackupScheduleDlg&>(wnd);
            EXPECT_TRUE(dlg.IsScheduleRead());
            ShowDay(dlg, today); // the site's day, whatever the station's zone
            using R = std::vector<std::vector<std::string>>;
            EXPECT_EQ(Rows(*dlg.ScheduleList()),
                      (R{{"Night copy", "01:00-02:00", "Every week", " Drive : D:"},
                         {"Office hours", "08:00-17:00", "None",
                          " Drive : E: Network : 192.168.0.20:F:"}}));
            EXPECT_TRUE(AfxSaveWindowPng(dlg.m_hWnd, (m_shots + "/backup-schedule.png").c_str()));
            // The click opens Add Schedule modally and returns after that dialog has closed, by
            // which time the two steps below have run. The new row can therefore be checked on the
            // next line.
            Click(dlg, CRemoteBackupScheduleDlg::IDC_ADD);
            EXPECT_EQ(dlg.ScheduleList()->GetItemCount(), 3);
            EXPECT_STREQ(dlg.ScheduleList()->GetItemText(2, 1), "10:00-11:30");
            Click(dlg, CRemoteBackupScheduleDlg::IDC_SETUP);
            return IDABORT; // Setup ends the dialog
        },
        [&](CWnd& dlg) -> INT_PTR // Add Schedule
        {
            dlg.SetDlgItemText(CAddScheduleDlg::IDC_TITLE, "Lunch");
            SetPeriodPicker(dlg, CAddScheduleDlg::IDC_START_DATE, CAddScheduleDlg::IDC_START_TIME,
                            Local(today.wYear, today.wMonth, today.wDay, 10, 0));
            SetPeriodPicker(dlg, CAddScheduleDlg::IDC_END_DATE, CAddScheduleDlg::IDC_END_TIME,
                            Local(today.wYear, today.wMonth, today.wDay, 11, 30));
            // The title and a valid period are already in place, so the missing medium alone keeps
            // OK disabled.
            EXPECT_FALSE(Enabled(dlg, IDOK)) << "no medium yet";
            Click(dlg, CAddScheduleDlg::IDC_MEDIA_ADD);
            EXPECT_EQ(MediaRows(dlg), std::vector<std::string>{"Drive : D:"});
            EXPECT_TRUE(Enabled(dlg, IDOK));
            // Entry 2 means two hours after the end of the period: 11:30 gives a backup at 13:30,
            // which is checked in the sent file.
            SelectCombo(dlg, CAddScheduleDlg::IDC_BACKUP_MODE, 2);
            Click(dlg, IDOK);
            return IDCANCEL;
        },
        [&](CWnd& dlg) -> INT_PTR // Add Media: the site's second disk
        {
            // Kept in a variable of the test, because the dialog is gone by the time the address
            // is compared.
            offeredAddress = ItemText(dlg, CAddMediaDlg::IDC_ADDRESS);
            SelectCombo(dlg, CAddMediaDlg::IDC_SITE_DISKS, 1);
            Click(dlg, IDOK);
            return IDCANCEL;
        },
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(offeredAddress, "127.0.0.1") << "the address the site reaches this station at";

    CBackupSchedule sent;
    ASSERT_TRUE(sent.Create(SiteFile("BackupSchedule.dat").c_str(), nullptr)) << sent.GetError();
    EXPECT_EQ(sent.GetHeader().dwVersion, BACKUP_SCHEDULE_VERSION);
    ASSERT_EQ(sent.GetCount(), 3);
    BACKUP_SCHEDULE3 lunch{};
    // Items are numbered from 1, so 3 is the last of three: the site's own two and the one added
    // here.
    ASSERT_TRUE(sent.GetItem(3, &lunch));
    EXPECT_STREQ(lunch.szTitle, "Lunch");
    const GUID suid = m_session->GetSiteSUID();
    EXPECT_EQ(std::memcmp(&lunch.siteSUID, &suid, sizeof suid), 0);
    EXPECT_EQ(lunch.nSourceKind, BACKUP_SOURCE_SITE);
    const CQTime start = SiteTime(today.wYear, today.wMonth, today.wDay, 10, 0);
    const CQTime end = SiteTime(today.wYear, today.wMonth, today.wDay, 11, 30);
    EXPECT_EQ(CQTime(lunch.nStartDay, lunch.nStartCSec), start);
    EXPECT_EQ(CQTime(lunch.nEndDay, lunch.nEndCSec), end);
    CQTime backup = end;
    // CQTime counts in hundredths of a second, so an hour is 360000 and two hours are 720000.
    backup.OffsetCSecond(2 * 360000);
    EXPECT_EQ(CQTime(lunch.nBackupDay, lunch.nBackupCSec), backup) << "two hours after the end";
    EXPECT_EQ(lunch.media[0].nType, MEDIA_LOCAL);
    EXPECT_STREQ(lunch.media[0].szDrive, "D:");
    EXPECT_EQ(lunch.media[1].nType, MEDIA_UNUSED);

    struct stat st
    {
    };
    ASSERT_EQ(
        stat(win::NativePath(m_session->GetRemoteFolder() + "BackupSchedule.dat").c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions; 0600 lets the owner alone read
    // and write.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the station's copy holds media passwords";
}

// Removing three selected rows, one of them rotating and kept by No; a schedule begun the day
// before lists its own hours; another day on the calendar refills the list.
TEST_F(BackupScheduleTest, RemoveKeepsARotatingScheduleAnsweredNo)
{
    SYSTEMTIME today{};
    GetSystemTime(&today);
    // The offset is added as whole days to a finished time rather than to the day number, so it
    // also works across a month's end: on the 1st, at(-1, 22) is 22:00 on the last day of the
    // month before.
    auto at = [&](int dayOffset, int hour)
    {
        CQTime t = SiteTime(today.wYear, today.wMonth, today.wDay, hour, 0);
        t.OffsetCSecond(LONGLONG(dayOffset) * CQTime::CSEC_PER_DAY);
        return t;
    };
    CBackupSchedule file;
    file.Create(nullptr);
    auto add = [&](const char* title, const CQTime& from, const CQTime& to, int32_t rotation)
    {
        // Fields not set below stay zero, so these schedules have no media; the list and removal
        // checks do not need any.
        BACKUP_SCHEDULE3 s{};
        std::strcpy(s.szTitle, title);
        from.GetTime(reinterpret_cast<LONG*>(&s.nStartDay), reinterpret_cast<LONG*>(&s.nStartCSec));
        to.GetTime(reinterpret_cast<LONG*>(&s.nEndDay), reinterpret_cast<LONG*>(&s.nEndCSec));
        s.nRotation = rotation;
        file.AddSchedule(s);
    };
    // Runs from 22:00 yesterday to 02:00 today. It overlaps today and is listed there, with its
    // full hours rather than the part that falls on the day.
    add("Early", at(-1, 22), at(0, 2), ROTATE_NONE);
    add("Weekly", at(0, 5), at(0, 6), ROTATE_WEEK);
    add("Late", at(0, 20), at(0, 21), ROTATE_NONE);
    // Written before the simulator starts, so that the site serves these three schedules.
    ASSERT_TRUE(file.SaveFile(SiteFile("BackupSchedule.dat").c_str()));
    StartSite({});
    m_answer = IDNO;
    RunSchedule({[&](CWnd& wnd) -> INT_PTR
                 {
                     auto& dlg = static_cast<CRemoteBackupScheduleDlg&>(wnd);
                     CBackupListCtrl& list = *dlg.ScheduleList();
                     ShowDay(dlg, today);
                     EXPECT_EQ(list.GetItemCount(), 3);
                     // EXPECT does not stop the step, and ASSERT cannot be used in a lambda that
                     // returns a value. Returning early avoids reading rows that are not there.
                     if (list.GetItemCount() != 3)
                         return IDCANCEL;
                     EXPECT_STREQ(list.GetItemText(0, 1), "22:00-02:00");
                     for (int r = 0; r < 3; ++r)
                         list.SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
                     // One click handles the whole selection. The two schedules without rotation
                     // go without a question; the weekly one asks once, gets No and stays.
                     Click(dlg, CRemoteBackupScheduleDlg::IDC_REMOVE);
                     EXPECT_EQ(m_boxes,
                               std::vector<std::string>{Lang("_IDS_PPBSCHEDULE_REMOVEROTATE")});
                     EXPECT_EQ(list.GetItemCount(), 1);
                     if (list.GetItemCount() != 1)
                         return IDCANCEL;
                     EXPECT_STREQ(list.GetItemText(0, 0), "Weekly");
                     EXPECT_EQ(list.GetSelectedCount(), 0u);
                     // The record behind the list must shrink too, since the list is just a view
                     // of one day.
                     EXPECT_EQ(dlg.Schedule()->GetCount(), 1);

                     // Tomorrow: no schedule; a week on: the weekly one again.
                     for (const auto& [days, rows] : {std::pair{1, 0}, std::pair{7, 1}})
                     {
                         // The weekly schedule began today, so one day on nothing is listed and
                         // seven days on it appears again, though the file holds a single record
                         // for it.
                         const CQTime day = at(days, 0);
                         SYSTEMTIME st{};
                         const TIME_ZONE_INFORMATION utc{};
                         // ShowDay needs a calendar date, so the shifted time is turned back into
                         // year, month and day; this also handles a change of month.
                         day.GetLocalSystemTimeNDST(&utc, &st);
                         ShowDay(dlg, st);
                         EXPECT_EQ(list.GetItemCount(), rows) << days << " days on";
                     }
                     return IDCANCEL; // nothing is sent
                 }});
    CBackupSchedule kept;
    ASSERT_TRUE(kept.Create(SiteFile("BackupSchedule.dat").c_str(), nullptr));
    EXPECT_EQ(kept.GetCount(), 3) << "Cancel sends nothing";
}

// The site's schedules are never replaced by what the dialog could not read; a site without a
// schedule file gets its first one; an older file of a site in another zone is refused; an older
// file is sent back in its own form.
TEST_F(BackupScheduleTest, SetupKeepsTheSitesScheduleAndItsForm)
{
    // One row is one full run with its own simulator, from an empty data folder to the check of
    // the site's file.
    struct Case
    {
        const char* what;
        std::vector<std::string> args;
        std::string siteFile; // written as the site's schedule file before it starts
        // Windows bias in minutes, where UTC is local time plus bias: -540 is a zone nine hours
        // ahead of UTC.
        LONG siteBias;
        INT_PTR result;
        // The texts expected in the order shown, so a missing or an extra box fails the case.
        std::vector<std::string> boxes;
        uint32_t sentVersion; // 0: the site's file stays as it was
        // Checked just when sentVersion is not 0.
        int sentCount;
    };
    // Built inside the test body because Lang() needs the language file that SetUp loads.
    const Case kCases[] = {
        {"site without a schedule file",
         {"--without-file", "BackupSchedule.dat"},
         "",
         0,
         IDOK,
         {},
         BACKUP_SCHEDULE_VERSION,
         0},
        {"file refused both ways by the site",
         {"--refuse-file", "BackupSchedule.dat"},
         "",
         0,
         IDOK,
         {Lang("_IDS_MSG_FILE_TRANS_FAIL")},
         0,
         0},
        {"file damaged",
         {},
         std::string(100, 'x'),
         0,
         IDCANCEL,
         {Lang("_IDS_PPBSCHEDULE_READ_FAIL"), Lang("_IDS_PPBSCHEDULE_READ_FAIL")},
         0,
         0},
        {"older form, site in another zone",
         {"--backup-schedule-form", "older"},
         "",
         -540,
         IDCANCEL,
         {Lang("_IDS_SITEBACKUP_TIMEZONEERROR")},
         0,
         0},
        {"older form, same zone",
         {"--backup-schedule-form", "older"},
         "",
         0,
         IDOK,
         {},
         BACKUP_SCHEDULE_VERSION_OLDER,
         2},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts with an empty folder; otherwise a schedule file sent in the case before
        // would be served again.
        std::filesystem::remove_all(m_siteData.Path() / "");
        std::filesystem::create_directories(m_siteData.Path());
        if (!c.siteFile.empty())
            std::ofstream(SiteFile("BackupSchedule.dat"), std::ios::binary) << c.siteFile;
        m_boxes.clear();
        StartSite(c.args);
        // Read after the simulator has started, so that whatever its start put into the folder
        // counts as the state to be kept.
        const std::vector<char> before = ReadAll(SiteFile("BackupSchedule.dat"));
        TIME_ZONE_INFORMATION zone{};
        // Replaces the UTC zone that StartSite has just set, so it has to come after that call and
        // before the dialog opens.
        zone.Bias = c.siteBias;
        CQIFManager info = *m_session->GetIFManager();
        info.SetTimeZoneInfo(zone);
        m_session->SetIFManager(info);
        std::vector<Step> steps;
        // In the case with another zone the dialog is expected to give up with its message on its
        // own, so no step is queued for it.
        if (c.siteBias == 0)
            steps.push_back(
                [&](CWnd& dlg) -> INT_PTR
                {
                    // Setup is offered exactly in the cases that end with IDOK. For the damaged
                    // file the click below must have no effect, and the step's IDCANCEL becomes
                    // the result.
                    EXPECT_EQ(Enabled(dlg, CRemoteBackupScheduleDlg::IDC_SETUP), c.result == IDOK);
                    Click(dlg, CRemoteBackupScheduleDlg::IDC_SETUP);
                    return IDCANCEL;
                });
        EXPECT_EQ(RunSchedule(steps), c.result);
        EXPECT_EQ(m_boxes, c.boxes);
        // Compares the bytes, so even a file written back with equal contents but in another form
        // would fail.
        if (c.sentVersion == 0)
            EXPECT_EQ(ReadAll(SiteFile("BackupSchedule.dat")), before);
        else
        {
            CBackupSchedule sent;
            ASSERT_TRUE(sent.Create(SiteFile("BackupSchedule.dat").c_str(), nullptr));
            // A file read in the older form must go back with the older version, not the current
            // one.
            EXPECT_EQ(sent.GetHeader().dwVersion, c.sentVersion);
            EXPECT_EQ(sent.GetCount(), c.sentCount);
        }
        // The session is closed before the simulator it talks to, and both are gone before the
        // next case empties the folder.
        m_session.reset();
        m_sim.reset();
    }
}

// The period is corrected when a picker loses the focus, the title is cut on a character
// boundary, and OK stores the pickers' minutes in the site's zone with the chosen options.
TEST_F(BackupScheduleTest, AddScheduleCorrectsThePeriodAndStoresTheRecord)
{
    struct Period
    {
        SYSTEMTIME start, end, wantedEnd;
    };
    // An end before or equal to the start becomes one minute after it: 10:00 gives 10:01. An end
    // more than a day later is cut to 24 hours: 6 May 9:00 becomes 5 May 10:00. In the last row
    // the seconds are dropped, so 10:30:59 becomes 10:30. That row must stay last, because its
    // period remains in the pickers and is the one checked in the stored record.
    const Period kPeriods[] = {
        {Local(2026, 5, 4, 10, 0), Local(2026, 5, 4, 9, 0), Local(2026, 5, 4, 10, 1)},
        {Local(2026, 5, 4, 10, 0), Local(2026, 5, 4, 10, 0), Local(2026, 5, 4, 10, 1)},
        {Local(2026, 5, 4, 10, 0), Local(2026, 5, 6, 9, 0), Local(2026, 5, 5, 10, 0)},
        {Local(2026, 5, 4, 10, 0, 59), Local(2026, 5, 4, 10, 30, 59), Local(2026, 5, 4, 10, 30)},
    };
    TIME_ZONE_INFORMATION siteZone{};
    siteZone.Bias = -540;
    // Filled inside the step and checked after the dialog has closed.
    BACKUP_SCHEDULE3 stored{};
    m_steps.push_back(
        [&](CWnd& dlg) -> INT_PTR
        {
            for (const Period& p : kPeriods)
            {
                SetPeriodPicker(dlg, CAddScheduleDlg::IDC_START_DATE,
                                CAddScheduleDlg::IDC_START_TIME, p.start);
                SetPeriodPicker(dlg, CAddScheduleDlg::IDC_END_DATE, CAddScheduleDlg::IDC_END_TIME,
                                p.end);
                const SYSTEMTIME endDate = PickerTime(dlg, CAddScheduleDlg::IDC_END_DATE);
                const SYSTEMTIME endTime = PickerTime(dlg, CAddScheduleDlg::IDC_END_TIME);
                EXPECT_EQ(endDate.wDay, p.wantedEnd.wDay);
                EXPECT_EQ(endTime.wHour, p.wantedEnd.wHour);
                EXPECT_EQ(endTime.wMinute, p.wantedEnd.wMinute);
                EXPECT_EQ(endTime.wSecond, 0) << "seconds are never kept";
            }
            // 62 ASCII bytes and a two-byte character: 64 bytes, cut before the character.
            const std::string title = std::string(62, 'a') + "\xC3\xA9";
            dlg.SetDlgItemText(CAddScheduleDlg::IDC_TITLE, title.c_str());
            // The two last bytes are one UTF-8 character; a cut between them would leave invalid
            // text in the record.
            EXPECT_EQ(ItemText(dlg, CAddScheduleDlg::IDC_TITLE), std::string(62, 'a'));
            Click(dlg, CAddScheduleDlg::IDC_MEDIA_ADD);
            // Rotation entry 2 is stored as ROTATE_MONTH, backup mode entry 4 as four hours after
            // the end, and priority entry 1 as 0.
            SelectCombo(dlg, CAddScheduleDlg::IDC_ROTATION, 2);
            SelectCombo(dlg, CAddScheduleDlg::IDC_BACKUP_MODE, 4);
            SelectCombo(dlg, CAddScheduleDlg::IDC_PRIORITY, 1);
            dlg.CheckDlgButton(CAddScheduleDlg::IDC_OVERWRITE, BST_CHECKED);
            Click(dlg, IDOK);
            stored = static_cast<CAddScheduleDlg&>(dlg).GetRecord();
            return IDCANCEL;
        });
    // Queued second because Add Media opens from within the first step, when that step clicks
    // IDC_MEDIA_ADD. Both steps have to be queued before DoModal.
    m_steps.push_back(NetworkMedium("10.0.0.9", 4));
    CAddScheduleDlg dlg(nullptr);
    // The zone is given directly, so this dialog needs neither a site nor the simulator.
    dlg.SetTimeZone(&siteZone);
    EXPECT_EQ(dlg.DoModal(), IDOK);

    EXPECT_EQ(std::string(stored.szTitle), std::string(62, 'a'));
    CQTime start, end;
    // The pickers' 10:00 is meant as the site's wall time. Read in the station's UTC zone instead,
    // it would be nine hours off.
    start.SetLocalTimeNDST(2026, 5, 4, 10, 0, 0, 0, &siteZone, 1);
    end.SetLocalTimeNDST(2026, 5, 4, 10, 30, 0, 0, &siteZone, 1);
    EXPECT_EQ(CQTime(stored.nStartDay, stored.nStartCSec), start);
    EXPECT_EQ(CQTime(stored.nEndDay, stored.nEndCSec), end);
    CQTime backup = end;
    // Four hours after 10:30, so the backup is due at 14:30 site time.
    backup.OffsetCSecond(4 * 360000);
    EXPECT_EQ(CQTime(stored.nBackupDay, stored.nBackupCSec), backup);
    EXPECT_EQ(stored.nRotation, ROTATE_MONTH);
    EXPECT_EQ(stored.wPriority, 0) << "\"First\"";
    EXPECT_EQ(stored.byOverwrite, 1);
    EXPECT_EQ(stored.media[0].nType, MEDIA_NETWORK);
    EXPECT_STREQ(stored.media[0].szDrive, "E:");
    EXPECT_STREQ(stored.media[0].szAddress, "10.0.0.9");
}

// Eight media at most, a medium already listed refused, and the order kept by Remove, Up and
// Down.
TEST_F(BackupScheduleTest, AddScheduleKeepsTheMediaInOrder)
{
    m_steps.push_back(
        [&](CWnd& dlg) -> INT_PTR
        {
            using V = std::vector<std::string>;
            // Each click opens Add Media, which takes one of the eight network steps queued below.
            for (int i = 0; i < 8; ++i)
                Click(dlg, CAddScheduleDlg::IDC_MEDIA_ADD);
            EXPECT_EQ(MediaRows(dlg).size(), 8u);
            EXPECT_FALSE(Enabled(dlg, CAddScheduleDlg::IDC_MEDIA_ADD)) << "no ninth medium";
            SelectMediaRow(dlg, 0);
            EXPECT_FALSE(Enabled(dlg, CAddScheduleDlg::IDC_MEDIA_UP));
            EXPECT_TRUE(Enabled(dlg, CAddScheduleDlg::IDC_MEDIA_DOWN));
            for (int i = 0; i < 5; ++i)
            {
                // After a removal the next entry moves up into row 3, so the same index removes
                // the fourth to the eighth medium in turn and leaves rows 0 to 2.
                SelectMediaRow(dlg, 3);
                Click(dlg, CAddScheduleDlg::IDC_MEDIA_REMOVE);
            }
            EXPECT_EQ(
                MediaRows(dlg),
                (V{"Network : 10.0.0.1:A:", "Network : 10.0.0.2:B:", "Network : 10.0.0.3:C:"}));
            SelectMediaRow(dlg, 1);
            Click(dlg, CAddScheduleDlg::IDC_MEDIA_REMOVE); // the middle of three
            EXPECT_EQ(MediaRows(dlg), (V{"Network : 10.0.0.1:A:", "Network : 10.0.0.3:C:"}));
            EXPECT_EQ(
                static_cast<CListBox*>(dlg.GetDlgItem(CAddScheduleDlg::IDC_MEDIA))->GetCurSel(), 1)
                << "the entry that moved into its place";
            EXPECT_TRUE(Enabled(dlg, CAddScheduleDlg::IDC_MEDIA_ADD));
            Click(dlg, CAddScheduleDlg::IDC_MEDIA_UP);
            EXPECT_EQ(MediaRows(dlg), (V{"Network : 10.0.0.3:C:", "Network : 10.0.0.1:A:"}));
            Click(dlg, CAddScheduleDlg::IDC_MEDIA_DOWN);
            EXPECT_EQ(MediaRows(dlg), (V{"Network : 10.0.0.1:A:", "Network : 10.0.0.3:C:"}));
            // Takes the last queued step. Address and letter both match a listed medium, so a
            // message appears and the list keeps its two rows.
            Click(dlg, CAddScheduleDlg::IDC_MEDIA_ADD); // 10.0.0.3 C: again
            EXPECT_EQ(m_boxes, V{Lang("_IDS_PPBSCHEDULE_SADD_BEING")});
            EXPECT_EQ(MediaRows(dlg).size(), 2u);
            // Two media are listed, so here the missing title alone keeps OK disabled.
            EXPECT_FALSE(Enabled(dlg, IDOK)) << "no title";
            return IDCANCEL;
        });
    for (int i = 0; i < 8; ++i)
    {
        static const char* const kAddresses[] = {"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4",
                                                 "10.0.0.5", "10.0.0.6", "10.0.0.7", "10.0.0.8"};
        m_steps.push_back(NetworkMedium(kAddresses[i], i));
    }
    // Has to be queued last, for the click that adds a medium already in the list.
    m_steps.push_back(NetworkMedium("10.0.0.3", 2));
    CAddScheduleDlg dlg(nullptr);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// The site's disks of the offered types, stored with the drive letter in upper case; a network
// drive needs an address and a letter, and a typed password typed again.
TEST_F(BackupScheduleTest, AddMediaOffersTheSitesDisksAndConfirmsPasswords)
{
    StartSite({});
    // The download writes into this folder, so it has to exist first.
    std::filesystem::create_directories(win::NativePath(m_session->GetRemoteFolder()));
    // The dialog takes the site's disks from this downloaded copy and does not ask the site, as
    // the last run shows once the copy is removed.
    ASSERT_TRUE(m_session->DownloadFile("backupdisklist.dat", FILE_CLASS_4096));
    // Holds the media of the runs that ended with OK, in order; a cancelled run adds nothing.
    std::vector<tagBACKUP_MEDIA> results;
    auto run = [&](std::vector<Step> steps)
    {
        m_steps.assign(steps.begin(), steps.end());
        CSessionSetupSite site(m_session.get());
        CAddMediaDlg dlg(nullptr);
        dlg.SetSite(&site);
        if (dlg.DoModal() == IDOK)
            results.push_back(dlg.GetMedia());
    };
    run({[&](CWnd& dlg) -> INT_PTR
         {
             auto* disks = static_cast<CComboBox*>(dlg.GetDlgItem(CAddMediaDlg::IDC_SITE_DISKS));
             EXPECT_EQ(disks->GetCount(), 4) << "g: of an unknown type is left out";
             EXPECT_FALSE(Enabled(dlg, IDOK)) << "no disk chosen";
             EXPECT_FALSE(Enabled(dlg, CAddMediaDlg::IDC_ADDRESS));
             EXPECT_EQ(dlg.SendDlgItemMessage(CAddMediaDlg::IDC_PASSWORD, EM_GETLIMITTEXT, 0, 0),
                       8);
             // The fourth disk; its letter must come out as "F:" in the record.
             SelectCombo(dlg, CAddMediaDlg::IDC_SITE_DISKS, 3);
             EXPECT_TRUE(Enabled(dlg, IDOK));
             Click(dlg, IDOK);
             return IDCANCEL;
         }});
    run({[&](CWnd& dlg) -> INT_PTR
         {
             dlg.CheckRadioButton(CAddMediaDlg::IDC_LOCAL, CAddMediaDlg::IDC_NETWORK,
                                  CAddMediaDlg::IDC_NETWORK);
             Click(dlg, CAddMediaDlg::IDC_NETWORK);
             EXPECT_FALSE(Enabled(dlg, CAddMediaDlg::IDC_SITE_DISKS));
             SelectCombo(dlg, CAddMediaDlg::IDC_NET_DRIVE, 25);
             // The address field is already filled when the dialog opens, so choosing a letter is
             // enough to enable OK.
             EXPECT_TRUE(Enabled(dlg, IDOK));
             dlg.SetDlgItemText(CAddMediaDlg::IDC_ADDRESS, "");
             EXPECT_FALSE(Enabled(dlg, IDOK)) << "no address";
             dlg.SetDlgItemText(CAddMediaDlg::IDC_ADDRESS, "backup.example");
             dlg.SetDlgItemText(CAddMediaDlg::IDC_PASSWORD, "s3cret");
             // Opens the password confirmation modally, so the next step runs inside this click.
             // The checks below see the dialog after the confirmation was cancelled.
             Click(dlg, IDOK); // the confirmation: wrong, then cancelled
             EXPECT_TRUE(dlg.IsWindowVisible()) << "the dialog stays with its values";
             EXPECT_EQ(ItemText(dlg, CAddMediaDlg::IDC_ADDRESS), "backup.example");
             Click(dlg, IDOK); // typed again the same
             // If the second OK failed to close the dialog, this value would end it instead and
             // the count of results would fall short of three.
             return IDABORT;
         },
         [&](CWnd& dlg) -> INT_PTR
         {
             // The same limit as in Add Media; with a smaller one a password of full length could
             // not be repeated.
             EXPECT_EQ(
                 dlg.SendDlgItemMessage(CReenterPasswordDlg::IDC_PASSWORD, EM_GETLIMITTEXT, 0, 0),
                 8);
             // Differs from the password in its last character alone. The confirmation stays open
             // and empties its field for another try.
             dlg.SetDlgItemText(CReenterPasswordDlg::IDC_PASSWORD, "s3cre7");
             Click(dlg, IDOK);
             EXPECT_EQ(ItemText(dlg, CReenterPasswordDlg::IDC_PASSWORD), "") << "emptied";
             // The right password is typed but not confirmed with OK, so Cancel must still count
             // as a refusal.
             dlg.SetDlgItemText(CReenterPasswordDlg::IDC_PASSWORD, "s3cret");
             return IDCANCEL; // the operator gives up this time
         },
         [&](CWnd& dlg) -> INT_PTR
         {
             dlg.SetDlgItemText(CReenterPasswordDlg::IDC_PASSWORD, "s3cret");
             Click(dlg, IDOK);
             return IDABORT;
         }});
    // A network drive whose password was never touched needs no confirmation.
    run({NetworkMedium("10.1.1.1", 0)});
    // Stops the test here if a run gave no medium, because the lines below index the first three.
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].nType, MEDIA_LOCAL);
    EXPECT_STREQ(results[0].szDrive, "F:");
    EXPECT_STREQ(results[0].szAddress, "127.0.0.1") << "a local device keeps the address field";
    EXPECT_EQ(results[1].nType, MEDIA_NETWORK);
    EXPECT_STREQ(results[1].szDrive, "Z:");
    EXPECT_STREQ(results[1].szAddress, "backup.example");
    EXPECT_STREQ(results[1].szPassword, "s3cret");
    EXPECT_STREQ(results[2].szPassword, "");

    // Without the site's disk list no local device is offered.
    std::filesystem::remove(win::NativePath(m_session->GetRemoteFolder() + "backupdisklist.dat"));
    run({[&](CWnd& dlg) -> INT_PTR
         {
             EXPECT_EQ(
                 static_cast<CComboBox*>(dlg.GetDlgItem(CAddMediaDlg::IDC_SITE_DISKS))->GetCount(),
                 0);
             // The dialog opens on the site's disks, and with none to choose OK stays disabled.
             EXPECT_FALSE(Enabled(dlg, IDOK));
             return IDCANCEL;
         }});
}
