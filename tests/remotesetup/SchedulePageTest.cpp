// The record schedule page and its holiday dialog against the site simulator: the schedule drawn
// on the grid with the mouse and the recording mode boxes, holidays added, deleted and cancelled,
// both files read back from the site byte for byte in the form it keeps; failed downloads and
// uploads.
#include "PageSheetFixture.h"
#include "SetupSiteFixture.h"
#include "WaitUntil.h"

#include "afx/Dialog.h"
#include "afx/CommCtrl.h"
#include "afx/Menu.h"
#include "afx/PropertySheet.h"
#include "ctrl/CtrlMessages.h"
#include "ctrl/QGridSchedule.h"
#include "devicesetup/RemoteSetupConsole.h"
#include "devicesetup/RemoteSetupSheetLink.h"
#include "lang/LangManager.h"
#include "remotesetup/HolidaySettingDlg.h"
#include "remotesetup/RemoteScheduleSetup.h"
#include "remotesetup/ScheduleSetupModel.h"
#include "setup/RecordSchedule.h"
#include "win/Message.h"
#include "win/Path.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using P = CRemoteScheduleSetup;

std::vector<BYTE> FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class ScheduleSiteTest : public PageSheetFixture
{
protected:
    void OpenLogged(std::vector<std::string> args = {})
    {
        args.insert(args.end(), {"--command-log", (m_dir / "cmd.log").string()});
        Open(args);
    }
    std::string CommandLog() const
    {
        std::ifstream in(m_dir / "cmd.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The next case of a table starts from a fresh site with files and a log of its own.
    void EndCase()
    {
        m_sim.Kill(SIGKILL);
        TearDown();
        fs::remove_all(m_dir / "data");
        fs::remove(m_dir / "cmd.log");
        SetUp();
    }
    std::vector<BYTE> SiteBytes(const char* name) const { return FileBytes(SiteFile(name)); }
    // The files as the site holds them, read by the library.
    CSRecordSchedule SiteSchedule() const
    {
        CSRecordSchedule schedule;
        const std::vector<BYTE> bytes = SiteBytes(CScheduleSetupModel::SCHEDULE_FILE);
        EXPECT_TRUE(schedule.Parse(bytes.data(), bytes.size(), nullptr));
        const std::vector<BYTE> holidays = SiteBytes(CScheduleSetupModel::HOLIDAY_FILE);
        EXPECT_TRUE(schedule.GetHolidayManager()->Parse(holidays.data(), holidays.size(), nullptr));
        return schedule;
    }
};

// Each version receives the form it keeps; what it holds afterwards is the model's bytes, and the
// command to take the files over follows once.
TEST_F(ScheduleSiteTest, EachFormReachesTheSiteByteForByte)
{
    const struct
    {
        const char* version;
        int cameras;
    } cases[] = {{"4.130 Patch4 Alpha1", SCHEDULE_CAMERAS}, {"4.120 Patch1", SCHEDULE_CAMERAS_16}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        OpenLogged({"--version", c.version});
        CScheduleSetupModel model(&Site());
        ASSERT_TRUE(model.Load());
        EXPECT_EQ(model.GetSiteCameras(), c.cameras);
        EXPECT_FALSE(model.IsScheduleChanged());
        EXPECT_FALSE(model.IsHolidayChanged());
        CSRecordSchedule& schedule = model.Schedule();
        ASSERT_TRUE(schedule.ModifyRecordFlag(0, 1, 9, SCHEDULE_CONTINUOUS, SCHEDULE_SENSOR));
        ASSERT_TRUE(schedule.SetTimeZone(15, 0, 22, 30));
        ASSERT_TRUE(schedule.SetDisplayMode(2, 1));
        tagHOLIDAY day{2027, 5, 5, {}};
        ASSERT_EQ(schedule.GetHolidayManager()->Insert(&day, 0), 0);

        const CScheduleSetupModel::tagSENDRESULT result = model.Send();
        EXPECT_TRUE(result.bScheduleSent);
        EXPECT_TRUE(result.bHolidaySent);
        EXPECT_TRUE(result.bApplied);
        EXPECT_FALSE(result.bFailed);
        EXPECT_EQ(SiteBytes(CScheduleSetupModel::SCHEDULE_FILE), schedule.Build(c.cameras));
        EXPECT_EQ(SiteBytes(CScheduleSetupModel::HOLIDAY_FILE),
                  schedule.GetHolidayManager()->Build());
        EXPECT_TRUE(WaitUntil([&] { return Count(CommandLog(), "820 apply") == 1; }))
            << CommandLog();

        // Nothing changed since: nothing goes, and no command.
        const CScheduleSetupModel::tagSENDRESULT again = model.Send();
        EXPECT_FALSE(again.bScheduleSent || again.bHolidaySent || again.bApplied || again.bFailed);
        EXPECT_EQ(Count(CommandLog(), "820 apply"), 1u);
        EndCase();
    }
}

// A refused upload leaves what the site has, ends the Send (no later file, no command) and is
// tried again by the next Send: the local copy is no proof that the site has it.
TEST_F(ScheduleSiteTest, ARefusedUploadIsReportedAndSentAgain)
{
    const struct
    {
        const char* refused;
        bool scheduleSent;
    } cases[] = {{"schedule.dat", false}, {"holiday.dat", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.refused);
        OpenLogged({"--refuse-upload", c.refused});
        CScheduleSetupModel model(&Site());
        ASSERT_TRUE(model.Load());
        const std::vector<BYTE> holidaysBefore = SiteBytes(CScheduleSetupModel::HOLIDAY_FILE);
        model.Schedule().ModifyRecordFlag(3, 2, 0, 0xFFFFFFFF, 0);
        tagHOLIDAY day{2027, 8, 15, {}};
        ASSERT_EQ(model.Schedule().GetHolidayManager()->Insert(&day, 1), 2);
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            const CScheduleSetupModel::tagSENDRESULT result = model.Send();
            EXPECT_TRUE(result.bFailed) << attempt;
            EXPECT_FALSE(result.bHolidaySent);
            EXPECT_FALSE(result.bApplied);
            EXPECT_EQ(bool(result.bScheduleSent), c.scheduleSent && attempt == 0);
        }
        EXPECT_TRUE(model.IsHolidayChanged());
        EXPECT_EQ(SiteBytes(CScheduleSetupModel::HOLIDAY_FILE), holidaysBefore);
        EXPECT_EQ(SiteSchedule().GetRecordFlag(3, 2, 0), c.scheduleSent ? 0u : SCHEDULE_MOTION);
        EXPECT_EQ(Count(CommandLog(), "820 apply"), 0u);
        EndCase();
    }
}

// A file the station cannot read is not shown as the defaults: nothing loads, an edit sends
// nothing over what the site has, and the download is not left on the station's disk.
TEST_F(ScheduleSiteTest, FilesThatCannotBeReadAreNeverStoredNorKept)
{
    CSRecordSchedule valid;
    tagHOLIDAY day{2027, 1, 2, {}};
    ASSERT_EQ(valid.GetHolidayManager()->Insert(&day, 1), 0);
    const std::vector<BYTE> schedule = valid.Build(SCHEDULE_CAMERAS);
    const std::vector<BYTE> holidays = valid.GetHolidayManager()->Build();
    auto cut = [](std::vector<BYTE> bytes) { return bytes.pop_back(), bytes; };
    auto longer = [](std::vector<BYTE> bytes) { return bytes.push_back(0), bytes; };
    const std::vector<BYTE> text = {'n', 'o', 't', ' ', 'a', ' ', 'f', 'i', 'l', 'e'};
    const std::vector<BYTE> huge(1u << 20, 1);     // far beyond any schedule
    using File = std::optional<std::vector<BYTE>>; // none: the site's own, which loads
    const struct
    {
        const char* what;
        File schedule, holidays;
    } cases[] = {
        {"empty schedule", std::vector<BYTE>(), {}},
        {"short schedule, long holidays", cut(schedule), longer(holidays)},
        {"long schedule, short holidays", longer(schedule), cut(holidays)},
        {"holidays of no such file", {}, text},
        {"both a megabyte", huge, huge},
    };
    fs::create_directories(m_dir / "seeds");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::pair<const char*, const File*> files[] = {
            {CScheduleSetupModel::SCHEDULE_FILE, &c.schedule},
            {CScheduleSetupModel::HOLIDAY_FILE, &c.holidays}};
        std::vector<std::string> args;
        for (const auto& [name, bytes] : files)
            if (*bytes)
            {
                const fs::path seed = m_dir / "seeds" / name;
                WriteAll(seed, **bytes);
                args.insert(args.end(), {"--seed-file", std::string(name) + "=" + seed.string()});
            }
        OpenLogged(args);
        const std::vector<BYTE> scheduleBefore = SiteBytes(CScheduleSetupModel::SCHEDULE_FILE);
        const std::vector<BYTE> holidaysBefore = SiteBytes(CScheduleSetupModel::HOLIDAY_FILE);
        CScheduleSetupModel model(&Site());
        EXPECT_FALSE(model.Load());
        EXPECT_FALSE(model.IsLoaded());
        for (const auto& [name, bytes] : files)
            EXPECT_EQ(fs::exists(win::NativePath(Site().GetRemoteFolder() + name)), !*bytes)
                << name;
        model.Schedule().ModifyRecordFlag(0, 0, 0, 0xFFFFFFFF, SCHEDULE_MOTION);
        tagHOLIDAY added{2027, 2, 3, {}};
        model.Schedule().GetHolidayManager()->Insert(&added, 0);
        const CScheduleSetupModel::tagSENDRESULT result = model.Send();
        EXPECT_FALSE(result.bScheduleSent || result.bHolidaySent || result.bApplied);
        EXPECT_EQ(SiteBytes(CScheduleSetupModel::SCHEDULE_FILE), scheduleBefore);
        EXPECT_EQ(SiteBytes(CScheduleSetupModel::HOLIDAY_FILE), holidaysBefore);
        EXPECT_EQ(Count(CommandLog(), "820 apply"), 0u);
        EndCase();
    }
}

TEST_F(ScheduleSiteTest, WithoutBothFilesNothingLoadsAndNothingIsSent)
{
    for (const char* refused : {"schedule.dat", "holiday.dat"})
    {
        SCOPED_TRACE(refused);
        OpenLogged({"--refuse-file", refused});
        CScheduleSetupModel model(&Site());
        EXPECT_FALSE(model.Load());
        EXPECT_FALSE(model.IsLoaded());
        const CScheduleSetupModel::tagSENDRESULT result = model.Send();
        EXPECT_FALSE(result.bScheduleSent || result.bHolidaySent || result.bApplied);
        EXPECT_EQ(Count(CommandLog(), "820 apply"), 0u);
        EndCase();
    }
}

// -------- the page and its dialog in a sheet of the test's own --------

class SchedulePageTest : public ScheduleSiteTest
{
protected:
    void SetUp() override
    {
        ScheduleSiteTest::SetUp();
        AfxSetPopupMenuHook(
            [this](HMENU menu, POINT)
            {
                m_menuItems.clear();
                for (int i = 0; i < GetMenuItemCount(menu); ++i)
                    m_menuItems.push_back(GetMenuItemID(menu, i));
                return m_menuChoice;
            });
    }
    void TearDown() override
    {
        AfxSetPopupMenuHook(nullptr);
        ScheduleSiteTest::TearDown();
    }
    // Shows the page in its own sheet and runs the steps on it; a dialog the page opens runs the
    // dialog steps.
    void RunPage(const std::function<void()>& steps, const char* shot)
    {
        OnePageSheet sheet(&Site());
        sheet.AddPage(&m_page);
        g_pRemoteSetupSheet = &sheet;
        AfxSetModalHook(
            [&](CWnd& window) -> INT_PTR
            {
                if (&window != &sheet)
                {
                    if (m_dialogSteps)
                        m_dialogSteps(static_cast<CHolidaySettingDlg&>(window));
                    return IDCANCEL;
                }
                steps();
                fs::create_directories(NORVALE_SCREENSHOT_DIR);
                AfxSaveWindowPng(sheet.m_hWnd,
                                 (std::string(NORVALE_SCREENSHOT_DIR) + "/" + shot).c_str());
                Click(m_page, IDC_SETUP_PAGE_CLOSE);
                return IDCANCEL;
            });
        sheet.DoModal();
        g_pRemoteSetupSheet = nullptr;
    }
    // A button that opens a popup menu: the item the hook chose arrives as a posted command.
    void ChooseFromMenu(UINT button, UINT item)
    {
        m_menuChoice = item;
        Click(m_page, button);
        win::DispatchPending();
    }
    // A mouse press on one cell, a drag to another and the release, as the window layer delivers
    // them; cells by kind of day (row, -1 the time column) and hour of the collapsed grid.
    void Drag(int fromRow, int fromHour, int toRow, int toHour)
    {
        CQGridSchedule* grid = m_page.GetGrid();
        ASSERT_TRUE(grid);
        const HWND h = grid->GetGrid(0)->m_hWnd;
        CRect cell;
        grid->GetGrid(0)->GetWindowRect(&cell);
        const int w = cell.Width() / 4, height = cell.Height() / 25;
        auto at = [&](int row, int hour)
        { return MAKELPARAM((row + 1) * w + w / 2, (hour + 1) * height + height / 2); };
        ::SendMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, at(fromRow, fromHour));
        win::DispatchPending();
        ::SendMessage(h, WM_MOUSEMOVE, MK_LBUTTON, at(toRow, toHour));
        win::DispatchPending();
        ::SendMessage(h, WM_LBUTTONUP, 0, at(toRow, toHour));
        win::DispatchPending();
    }
    UINT Box(UINT id) { return m_page.IsDlgButtonChecked(id); }
    CString CellText(int row, int hour)
    {
        CString text;
        m_page.GetGrid()->GetGrid(0)->GetItemText(row + 1, hour + 1, text);
        return text;
    }

    CRemoteScheduleSetup m_page;
    std::vector<UINT> m_menuItems;
    UINT m_menuChoice = 0;
    std::function<void(CHolidaySettingDlg&)> m_dialogSteps;
};

// Cells chosen by dragging the mouse take the recording mode the boxes give them; Setup stores
// exactly the model's bytes.
TEST_F(SchedulePageTest, AScheduleDrawnWithTheMouseReachesTheSite)
{
    OpenLogged();
    RunPage(
        [&]
        {
            ASSERT_TRUE(m_page.GetGrid());
            // Saturday and holiday, 03:00 to 05:00 of camera 1.
            Drag(1, 3, 2, 4);
            const std::vector<std::pair<int, int>> cells = {{1, 3}, {2, 3}, {1, 4}, {2, 4}};
            EXPECT_EQ(m_page.GetSelection(), cells);
            // Saturdays record continuously, holidays on motion: the boxes show both.
            EXPECT_EQ(Box(P::IDC_CONTINUOUS), UINT(BST_INDETERMINATE));
            EXPECT_EQ(Box(P::IDC_MOTION), UINT(BST_INDETERMINATE));
            EXPECT_EQ(Box(P::IDC_SENSOR), UINT(BST_UNCHECKED));
            EXPECT_TRUE(m_page.GetDlgItem(P::IDC_SENSOR)->IsWindowEnabled());
            Click(m_page, P::IDC_SENSOR);
            EXPECT_EQ(Box(P::IDC_SENSOR), UINT(BST_CHECKED));
            EXPECT_EQ(Box(P::IDC_CONTINUOUS), UINT(BST_UNCHECKED));
            EXPECT_EQ(CellText(1, 3), "Sensor");
            EXPECT_EQ(CellText(2, 4), "Motion:Sensor");
            EXPECT_EQ(CellText(0, 3), "Continuous");
            Click(m_page, P::IDC_SETUP);
        },
        "schedule-page.png");
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
    const CSRecordSchedule site = SiteSchedule();
    EXPECT_EQ(site.GetRecordFlag(0, 1, 3), SCHEDULE_SENSOR);
    EXPECT_EQ(site.GetRecordFlag(0, 2, 4), SCHEDULE_MOTION | SCHEDULE_SENSOR);
    EXPECT_EQ(site.GetRecordFlag(0, 1, 5), SCHEDULE_CONTINUOUS);
    EXPECT_EQ(site.GetRecordFlag(1, 1, 3), SCHEDULE_CONTINUOUS);
    EXPECT_EQ(SiteBytes(CScheduleSetupModel::SCHEDULE_FILE),
              m_page.GetModel()->Schedule().Build(SCHEDULE_CAMERAS));
    EXPECT_TRUE(WaitUntil([&] { return Count(CommandLog(), "820 apply") == 1; }));
}

// The boxes keep their rules among the flags of the cells they change.
TEST_F(SchedulePageTest, TheModeBoxesKeepTheirRules)
{
    struct Case
    {
        const char* what;
        int row; // a Saturday cell records continuously, a holiday cell on motion
        std::vector<UINT> clicks;
        DWORD flags;
    };
    const Case cases[] = {
        {"pre-alarm alone brings motion",
         1,
         {P::IDC_PRE_ALARM},
         SCHEDULE_MOTION | SCHEDULE_PRE_ALARM},
        {"motion off takes pre-alarm", 1, {P::IDC_PRE_ALARM, P::IDC_MOTION}, 0},
        {"sensor keeps pre-alarm",
         1,
         {P::IDC_SENSOR, P::IDC_PRE_ALARM, P::IDC_MOTION, P::IDC_MOTION},
         SCHEDULE_SENSOR | SCHEDULE_PRE_ALARM},
        {"continuous clears the rest", 2, {P::IDC_SENSOR, P::IDC_CONTINUOUS}, SCHEDULE_CONTINUOUS},
        {"continuous off", 1, {P::IDC_CONTINUOUS}, 0},
        {"motion added to motion", 2, {P::IDC_MOTION}, 0},
    };
    OpenLogged();
    RunPage(
        [&]
        {
            int hour = 0;
            for (const Case& c : cases)
            {
                SCOPED_TRACE(c.what);
                Drag(c.row, hour, c.row, hour);
                for (UINT id : c.clicks)
                    Click(m_page, id);
                EXPECT_EQ(m_page.GetModel()->Schedule().GetRecordFlag(0, c.row, hour), c.flags);
                ++hour;
            }
        },
        "schedule-page-boxes.png");
}

// Copy To offers only the cameras shown but its first item copies into all others; Restore From
// offers every other camera and shows what it brought.
TEST_F(SchedulePageTest, CamerasAreCopiedAndRestored)
{
    OpenLogged(); // 4 cameras: the site model shows four toggles
    RunPage(
        [&]
        {
            CSRecordSchedule& schedule = m_page.GetModel()->Schedule();
            Drag(0, 0, 0, 0);
            Click(m_page, P::IDC_MOTION);
            ChooseFromMenu(P::IDC_COPY_TO, P::ID_COPY_ALL);
            // All, a separator, cameras 2 to 16: a site of unknown model shows 16 toggles.
            EXPECT_EQ(m_menuItems.size(), 2u + 15u);
            EXPECT_EQ(std::count(m_menuItems.begin(), m_menuItems.end(), P::ID_COPY_FIRST + 16), 0);
            for (int camera : {1, 17, 31})
                EXPECT_EQ(schedule.GetRecordFlag(camera, 0, 0), SCHEDULE_MOTION) << camera;

            Click(m_page, P::IDC_CAMERA_FIRST + 2);
            EXPECT_EQ(m_page.GetCurrentCamera(), 2);
            EXPECT_TRUE(m_page.IsDlgButtonChecked(P::IDC_CAMERA_FIRST + 2));
            EXPECT_FALSE(m_page.IsDlgButtonChecked(P::IDC_CAMERA_FIRST));
            schedule.ModifyRecordFlag(20, 2, 7, 0xFFFFFFFF, SCHEDULE_SENSOR);
            ChooseFromMenu(P::IDC_RESTORE_FROM, P::ID_RESTORE_FIRST + 20);
            EXPECT_EQ(m_menuItems.size(), 31u);
            EXPECT_EQ(CellText(2, 7), "Sensor");

            ChooseFromMenu(P::IDC_DISPLAY_MODE, P::ID_MODE_ADVANCED);
            EXPECT_TRUE(m_page.GetGrid()->IsExpanded());
            EXPECT_EQ(schedule.GetDisplayMode(2), 1);
        },
        "schedule-page-copied.png");
}

// The boundary inside an hour, moved with the grid's time slider, is kept when the slider
// closes and reaches the site.
TEST_F(SchedulePageTest, ASplitMinuteSetOnTheTimeSliderReachesTheSite)
{
    OpenLogged();
    RunPage(
        [&]
        {
            CQGridSchedule* grid = m_page.GetGrid();
            ASSERT_TRUE(grid);
            // The time column of 07:00, pressed and released: its slider opens.
            Drag(-1, 7, -1, 7);
            CScheduleTimeSlider* slider = grid->GetTimeSlider();
            ASSERT_NE(slider, nullptr);
            CRect track;
            slider->GetClientRect(&track);
            ::SendMessage(slider->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON,
                          MAKELPARAM(track.Width() - 5, track.Height() / 2));
            ::SendMessage(slider->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON,
                          MAKELPARAM(0, track.Height() / 2));
            ::SendMessage(slider->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(0, track.Height() / 2));
            EXPECT_EQ(grid->GetTime(0, 7), 1);
            // The model hears of it when the slider closes: another time cell is pressed.
            EXPECT_EQ(m_page.GetModel()->Schedule().GetTimeZone(0, 0, 7), 60);
            Drag(-1, 10, -1, 10);
            EXPECT_EQ(m_page.GetModel()->Schedule().GetTimeZone(0, 0, 7), 1);
            Click(m_page, P::IDC_SETUP);
        },
        "schedule-page-split.png");
    EXPECT_EQ(SiteSchedule().GetTimeZone(0, 0, 7), 1);
    EXPECT_EQ(SiteSchedule().GetTimeZone(0, 0, 10), 60);
}

TEST_F(SchedulePageTest, WithoutTheSitesFilesThePageEditsNothing)
{
    OpenLogged({"--refuse-file", "holiday.dat"});
    RunPage(
        [&]
        {
            EXPECT_EQ(m_page.GetGrid(), nullptr);
            for (UINT id : {UINT(P::IDC_SETUP), UINT(P::IDC_HOLIDAY), UINT(P::IDC_COPY_TO),
                            UINT(P::IDC_MOTION), UINT(P::IDC_CAMERA_FIRST + 1)})
            {
                EXPECT_FALSE(m_page.GetDlgItem(id)->IsWindowEnabled()) << id;
                // Even a command that arrives all the same does nothing.
                m_page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                                   LPARAM(m_page.GetDlgItem(id)->m_hWnd));
            }
            m_page.SendMessage(WM_COMMAND, MAKEWPARAM(P::ID_COPY_ALL, 0), 0);
            m_page.SendMessage(WM_CTRL_GRIDSCHEDULE, 4, 0);
        },
        "schedule-page-not-loaded.png");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], std::string(CLangManager::LoadString("_IDS_SETUP_LOAD_FAILED")));
    EXPECT_EQ(Count(CommandLog(), "820 apply"), 0u);
}

// A schedule the station cannot read is said so, as a missing one is: no grid, nothing to edit.
TEST_F(SchedulePageTest, AFileThatCannotBeReadIsToldAndEditsNothing)
{
    fs::create_directories(m_dir / "seeds");
    const fs::path seed = m_dir / "seeds" / "schedule.dat";
    WriteAll(seed, std::string("not a schedule"));
    OpenLogged({"--seed-file", "schedule.dat=" + seed.string()});
    const std::vector<BYTE> before = SiteBytes(CScheduleSetupModel::SCHEDULE_FILE);
    RunPage(
        [&]
        {
            EXPECT_EQ(m_page.GetGrid(), nullptr);
            for (UINT id : {UINT(P::IDC_SETUP), UINT(P::IDC_HOLIDAY), UINT(P::IDC_MOTION)})
                EXPECT_FALSE(m_page.GetDlgItem(id)->IsWindowEnabled()) << id;
            m_page.SendMessage(WM_COMMAND, MAKEWPARAM(P::IDC_SETUP, BN_CLICKED),
                               LPARAM(m_page.GetDlgItem(P::IDC_SETUP)->m_hWnd));
        },
        "schedule-page-unreadable.png");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], std::string(CLangManager::LoadString("_IDS_SETUP_LOAD_FAILED")));
    EXPECT_EQ(SiteBytes(CScheduleSetupModel::SCHEDULE_FILE), before);
    EXPECT_EQ(Count(CommandLog(), "820 apply"), 0u);
}

TEST_F(SchedulePageTest, AFailedUploadIsShown)
{
    OpenLogged({"--refuse-upload", "schedule.dat"});
    RunPage(
        [&]
        {
            Drag(0, 0, 0, 0);
            Click(m_page, P::IDC_MOTION);
            Click(m_page, P::IDC_SETUP);
        },
        "schedule-page-failed.png");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], std::string(CLangManager::LoadString("_IDS_SETUP_SEND_FAILED")));
}

// Holidays added with the calendar, and deleted several at once, reach the site after OK and
// Setup; what a cancelled dialog did is dropped.
TEST_F(SchedulePageTest, HolidaysAreAddedDeletedAndCancelled)
{
    OpenLogged();
    auto list = [](CHolidaySettingDlg& d)
    { return static_cast<CListCtrl*>(d.GetDlgItem(CHolidaySettingDlg::IDC_LIST)); };
    auto add = [&](CHolidaySettingDlg& d, int year, int month, int day, int kind)
    {
        d.GetCalendar()->SetDate(UINT(year), UINT(month), UINT(day), FALSE);
        static_cast<CComboBox*>(d.GetDlgItem(CHolidaySettingDlg::IDC_ROTATION))->SetCurSel(kind);
        Click(d, CHolidaySettingDlg::IDC_ADD);
    };
    RunPage(
        [&]
        {
            // Cancelled: nothing stays.
            m_dialogSteps = [&](CHolidaySettingDlg& d)
            {
                EXPECT_EQ(list(d)->GetItemCount(), 2); // the site's two yearly holidays
                add(d, 2027, 3, 1, 0);
                EXPECT_EQ(list(d)->GetItemCount(), 3);
                EXPECT_EQ(list(d)->GetItemText(0, 0), "2027-03-01"); // a new row comes first
                Click(d, IDCANCEL);
            };
            Click(m_page, P::IDC_HOLIDAY);
            EXPECT_FALSE(m_page.GetModel()->IsHolidayChanged());

            m_dialogSteps = [&](CHolidaySettingDlg& d)
            {
                add(d, 2027, 3, 1, 0);
                add(d, 2027, 3, 1, 0); // the same day again is refused
                add(d, 2027, 6, 10, 2);
                ASSERT_EQ(list(d)->GetItemCount(), 4);
                // Newest first: 2027-06-10 monthly, 2026-12-25, 2026-01-01 yearly, 2027-03-01.
                EXPECT_EQ(list(d)->GetItemText(0, 0), "2027-06-10");
                EXPECT_EQ(list(d)->GetItemText(0, 1), "Every month");
                EXPECT_EQ(list(d)->GetItemText(3, 0), "2027-03-01");
                EXPECT_EQ(list(d)->GetItemText(3, 1), "");
                // Both yearly holidays at once.
                list(d)->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
                list(d)->SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
                Click(d, CHolidaySettingDlg::IDC_DELETE);
                ASSERT_EQ(list(d)->GetItemCount(), 2);
                EXPECT_EQ(list(d)->GetItemText(1, 0), "2027-03-01");
                Click(d, IDOK);
            };
            Click(m_page, P::IDC_HOLIDAY);
            Click(m_page, P::IDC_SETUP);
        },
        "schedule-page-holidays.png");
    const CSRecordSchedule schedule = SiteSchedule();
    const CHolidayManager& site = *schedule.GetHolidayManager();
    EXPECT_EQ(site.GetItemCount(0), 1);
    EXPECT_EQ(site.GetItemCount(1), 0);
    EXPECT_EQ(site.GetItemCount(2), 1);
    tagHOLIDAY day{};
    ASSERT_TRUE(site.GetItem(2, 0, &day));
    EXPECT_EQ(day.wYear, 2027);
    EXPECT_EQ(day.byMonth, 6);
    EXPECT_EQ(day.byDay, 10);
    EXPECT_EQ(SiteBytes(CScheduleSetupModel::HOLIDAY_FILE),
              m_page.GetModel()->Schedule().GetHolidayManager()->Build());
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
}
} // namespace

namespace
{
TEST(ScheduleSetupModelTest, CameraTogglesFollowTheSiteModel)
{
    const struct
    {
        int model;
        BOOL console32;
        int toggles;
    } cases[] = {{1004, TRUE, 4},   {1000, TRUE, 4},  {1008, FALSE, 8},
                 {1005, TRUE, 8},   {1016, TRUE, 16}, {1032, TRUE, 32},
                 {1032, FALSE, 16}, {1033, TRUE, 16}, {2000, TRUE, 16}};
    for (const auto& c : cases)
        EXPECT_EQ(CScheduleSetupModel::ToggleCountOfModel(c.model, c.console32), c.toggles)
            << c.model << " " << c.console32;
}
} // namespace
