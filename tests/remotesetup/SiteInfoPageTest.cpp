// The site information page's records against the simulator: what the site stores byte for byte,
// a refused store sent again, records that did not load never sent, the records each version
// keeps; and the wait for the site's clock. The station's own computer in the page's hidden panel.
#include "RecordBytes.h"
#include "PageSheetFixture.h"
#include "SetupSiteFixture.h"
#include "TempHome.h"

#include "afx/Controls.h"
#include "remotesetup/RemoteSiteInfo.h"
#include "remotesetup/SiteInfoModel.h"
#include "remotesetup/StationInfo.h"
#include "setup/SetupManager.h"
#include "win/File.h"
#include "win/System.h"

#include <pwd.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Reads the site's own files, so a check sees what the simulator keeps on disk and not what the
// model believes it sent.
class SiteInfoModelTest : public SetupSiteFixture
{
protected:
    // The type gives the file's name and the whole file is returned, so a comparison with a
    // record's bytes fails on a wrong length as well as on a wrong byte.
    std::vector<BYTE> Stored(int nType) const
    {
        return ReadAll<std::vector<BYTE>>(SiteFile(SetupManager::GetFileNameFromTypeName(nType)));
    }
};

TEST_F(SiteInfoModelTest, TheSiteStoresTheEditedRecordsByteForByte)
{
    Open();
    CSiteInfoModel model(&Site());
    // Asserted before the edits: a site without these two records would leave the edits below
    // nothing to be stored in, and the count of three could not hold.
    ASSERT_TRUE(model.HasClockSchedule());
    ASSERT_TRUE(model.HasLiveViewOption());
    ASSERT_TRUE(model.Load());
    std::strcpy(model.Description().szLocation, "North gate");
    std::strcpy(model.Description().szSiteName, "Depot");
    model.Description().byShowMotionBox = 1;
    model.ClockSchedule().nScheduled = 1;
    model.ClockSchedule().nPeriod = 1;
    model.ClockSchedule().nWeekday[3] = 1;
    model.DisplayOptions().byNoLiveView = 1;

    const CSetupPageModel::tagSENDRESULT result = model.Send();
    // One store each for the description, the clock setting and the display options.
    EXPECT_EQ(result.nStored, 3);
    EXPECT_FALSE(result.Failed());
    // The test never sets this byte. The files are compared with the model as it stands after
    // Send, because Send itself writes into the records it stores.
    EXPECT_EQ(model.Description().bySent, 1);
    EXPECT_EQ(Stored(ST_cfgSiteDesc), RecordBytes(model.Description()));
    EXPECT_EQ(Stored(ST_cfgTimeSync), RecordBytes(model.ClockSchedule()));
    EXPECT_EQ(Stored(ST_cfgSetupEtc), RecordBytes(model.DisplayOptions()));

    // The description and options go only when changed; the clock setting on every Send.
    const CSetupPageModel::tagSENDRESULT again = model.Send();
    // Both counts together make the three records again: 1 stored and 2 unchanged. A Send that
    // forgot to remember what it had stored would give 3 and 0.
    EXPECT_EQ(again.nStored, 1);
    EXPECT_EQ(again.nUnchanged, 2);
}

// The schedule's time goes back as the site has it unless the operator moved the picker: a time
// the picker cannot show (it shows the station's clock then) is not replaced by that clock.
TEST_F(SiteInfoModelTest, TheScheduleTimeIsTakenOnlyWhenThePickerMoved)
{
    Open();
    CSiteInfoModel model(&Site());
    ASSERT_TRUE(model.Load());
    // A reference into the model's record, so what TakeScheduleTime does shows here without asking
    // the model again.
    SYSTEMTIME& stored = model.ClockSchedule().stTime;
    // All zeros is no date (there is no month 0), which makes it a time that the picker cannot
    // show.
    stored = SYSTEMTIME{};
    const SYSTEMTIME shown{2026, 12, 4, 17, 9, 30, 0, 0};
    // Equal arguments mean that the picker did not move, so the zeros have to survive.
    model.TakeScheduleTime(shown, shown);
    EXPECT_EQ(RecordBytes(stored), RecordBytes(SYSTEMTIME{}));
    // One differing field is enough: 9:30 becomes 10:30, and the whole picked time is taken, its
    // date included.
    SYSTEMTIME moved = shown;
    moved.wHour = 10;
    model.TakeScheduleTime(shown, moved);
    EXPECT_EQ(RecordBytes(stored), RecordBytes(moved));
}

TEST_F(SiteInfoModelTest, ARefusedDescriptionIsSentAgainByTheNextSend)
{
    // The simulator refuses each store of the description for the whole test, while other records
    // are still accepted.
    Open({"--refuse-store", std::to_string(ST_cfgSiteDesc)});
    CSiteInfoModel model(&Site());
    ASSERT_TRUE(model.Load());
    const std::vector<BYTE> before = Stored(ST_cfgSiteDesc);
    std::strcpy(model.Description().szNotation, "refused");

    const CSetupPageModel::tagSENDRESULT first = model.Send();
    EXPECT_EQ(first.nFailed, 1);
    EXPECT_EQ(first.nStored, 1); // the clock setting went
    const CSetupPageModel::tagSENDRESULT second = model.Send();
    // A second failure proves that the edit is still pending. Had the refused store been taken as
    // done, the description would count as unchanged and this would be 0.
    EXPECT_EQ(second.nFailed, 1);
    EXPECT_EQ(Stored(ST_cfgSiteDesc), before);
}

// A record that did not load is neither shown nor stored, with zeros or defaults in its place.
TEST_F(SiteInfoModelTest, ARecordThatDidNotLoadIsNeverStored)
{
    for (int type : {ST_cfgSiteDesc, ST_cfgTimeSync, ST_cfgSetupEtc})
    {
        SCOPED_TRACE(type);
        // The framework sets the fixture up once a test, so each round after it renews the fixture
        // by hand to start its own simulator with its own refusal.
        TearDown();
        SetUp();
        Open({"--refuse-setup", std::to_string(type)});
        // Read from the file, since the site refuses to hand this record over by request.
        const std::vector<BYTE> before = Stored(type);
        CSiteInfoModel model(&Site());
        EXPECT_FALSE(model.Load());
        const CSetupPageModel::tagSENDRESULT result = model.Send();
        EXPECT_EQ(result.nNotLoaded, 1);
        // A record left out because it never loaded is counted apart and does not make the Send a
        // failure.
        EXPECT_FALSE(result.Failed());
        EXPECT_EQ(Stored(type), before);
        // Ends this round's simulator before the next TearDown, be it the loop's or the
        // framework's own after the last round.
        m_sim.Kill(SIGKILL);
    }
}

TEST_F(SiteInfoModelTest, EachVersionHasTheRecordsItKeeps)
{
    struct Case
    {
        const char* version;
        bool liveView, clock, logView;
    };
    // The live view option comes with an earlier version than the clock setting and the log view,
    // so the middle row has the first without the other two.
    const Case cases[] = {
        {"4.120 Patch1", false, false, false},
        {"4.120 Patch2 Alpha4", true, false, false},
        {"4.130 Patch4 Alpha1", true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        TearDown();
        SetUp();
        Open({"--version", c.version});
        CSiteInfoModel model(&Site());
        EXPECT_EQ(bool(model.HasLiveViewOption()), c.liveView);
        EXPECT_EQ(bool(model.HasClockSchedule()), c.clock);
        EXPECT_EQ(bool(model.HasLogView()), c.logView);
        ASSERT_TRUE(model.Load());
        // The description goes when its "sent" byte changes; the clock setting on every Send.
        const int description = model.Description().bySent ? 0 : 1;
        const CSetupPageModel::tagSENDRESULT result = model.Send();
        // With the "sent" byte still 0 the newest version stores 1 + 1 = 2 records; with it
        // already 1 the oldest stores none. The options are untouched and add nothing.
        EXPECT_EQ(result.nStored, description + (c.clock ? 1 : 0));
        m_sim.Kill(SIGKILL);
    }
}

TEST(SiteClockPollTest, AnUnansweredRequestIsRepeatedEveryElevenSeconds)
{
    CSiteClockPoll poll;
    poll.Start();
    std::vector<int> repeats;
    // The bound is inclusive because the third repeat falls on the very last tick.
    for (int tick = 1; tick <= 3 * CSiteClockPoll::REPEAT_TICKS; ++tick)
        if (poll.OnTick(FALSE) == CSiteClockPoll::REPEAT)
        {
            repeats.push_back(tick);
            // Begins a fresh wait, so the next repeat comes a full REPEAT_TICKS later.
            poll.Start();
        }
    const int every = CSiteClockPoll::REPEAT_TICKS;
    // Ties the tick count to the tick length: changing one without the other alters the wait and
    // fails here.
    EXPECT_EQ(every * int(CSiteClockPoll::TICK_MS), 11000);
    EXPECT_EQ(repeats, (std::vector<int>{every, 2 * every, 3 * every}));
    // An answer ends the wait at once, here on the first tick after a restart, without the count
    // running out.
    EXPECT_EQ(poll.OnTick(TRUE), CSiteClockPoll::ARRIVED);
}

TEST(StationInfoTest, TheListTellsEachKindOfDriveItShows)
{
    constexpr ULONGLONG kMB = 1ull << 20;
    struct Case
    {
        tagSTATIONDRIVE drive;
        std::vector<CString> lines;
    };
    // Sizes are cut down to whole megabytes: 5000 MB and one byte shows 5000, and one byte short
    // of 1235 MB shows 1234. Drive E, with FALSE before its sizes, shows its letter alone; the
    // last two kinds give no line at all.
    const Case cases[] = {
        {{'A', DRIVE_REMOVABLE}, {"A DRIVE", "    F.D.D"}},
        {{'C', DRIVE_FIXED, TRUE, 5000 * kMB + 1, 1234 * kMB + kMB - 1},
         {"C DRIVE", "    Total Space : 5000 MB", "    Free  Space : 1234 MB"}},
        // Beyond 2 TB the megabytes are still counted right.
        {{'D', DRIVE_FIXED, TRUE, 3000000 * kMB, 0},
         {"D DRIVE", "    Total Space : 3000000 MB", "    Free  Space : 0 MB"}},
        {{'E', DRIVE_FIXED, FALSE}, {"E DRIVE"}},
        {{'F', DRIVE_REMOTE}, {"F DRIVE"}},
        {{'G', DRIVE_CDROM}, {"G DRIVE", "    CD-ROM"}},
        {{'H', DRIVE_RAMDISK}, {"H DRIVE", "    RAM DRIVE"}},
        {{'I', DRIVE_NO_ROOT_DIR}, {}},
        {{'J', DRIVE_UNKNOWN}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StationDriveLines(c.drive), c.lines) << c.drive.cLetter;
}

TEST(StationInfoTest, SystemsAndProcessorsByTheirCodes)
{
    EXPECT_EQ(SystemFamilyName(VER_PLATFORM_WIN32s, 0), "Windows 3.1");
    // Both systems share a platform code, and the minor version tells them apart: 4.0 is 95 and
    // 4.10 is 98.
    EXPECT_EQ(SystemFamilyName(VER_PLATFORM_WIN32_WINDOWS, 0), "Windows 95");
    EXPECT_EQ(SystemFamilyName(VER_PLATFORM_WIN32_WINDOWS, 10), "Windows 98");
    EXPECT_EQ(SystemFamilyName(VER_PLATFORM_WIN32_NT, 1), "Windows NT");
    EXPECT_EQ(SystemFamilyName(3, 0), "Unknown");
    const std::pair<DWORD, const char*> processors[] = {
        {386, "Intel 386"},   {486, "Intel 486"},     {586, "Intel Pentium"},
        {4000, "MIPS R4000"}, {21064, "ALPHA 21064"}, {PROCESSOR_AMD_X8664, "Unknown"},
        {0, "Unknown"},
    };
    for (const auto& p : processors)
        EXPECT_EQ(ProcessorName(p.first), p.second) << p.first;
}

class SiteInfoPageTest : public PageSheetFixture
{
protected:
    static std::vector<std::string> Lines(CWnd& page, UINT id)
    {
        // The cast is unchecked, so the id must be that of a list box on the page.
        auto* list = static_cast<CListBox*>(page.GetDlgItem(int(id)));
        std::vector<std::string> lines;
        for (int i = 0; i < list->GetCount(); ++i)
        {
            CString line;
            list->GetText(i, line);
            lines.emplace_back(line);
        }
        return lines;
    }
    static std::string Text(CWnd& page, UINT id)
    {
        CString text;
        page.GetDlgItemText(id, text);
        return std::string(text);
    }
};

// The station's drives, user, name, system and memory fill the panel at start; it stays hidden.
TEST_F(SiteInfoPageTest, TheHiddenStationPanelHoldsTheStationsOwnComputer)
{
    namespace fs = std::filesystem;
    const fs::path home = m_dir / "home", cd = m_dir / "cd", usb = m_dir / "usb";
    for (const fs::path& folder : {home, cd, usb})
        fs::create_directories(folder);
    // Drive C on the test's folder, a CD-ROM as E and a removable disk as F: no other drive.
    const ScopedEnv station("NORVALE_HOME", home.c_str());
    // Each value is a drive kind, a colon and the folder standing for the drive. All four settings
    // are declared ahead of the page and stay in scope until it has run.
    const ScopedEnv c("NORVALE_DRIVE_C", ("fixed:" + m_dir.string()).c_str());
    const ScopedEnv e("NORVALE_DRIVE_E", ("cdrom:" + cd.string()).c_str());
    const ScopedEnv f("NORVALE_DRIVE_F", ("removable:" + usb.string()).c_str());
    // The word struct is needed because a function of the same name hides the type.
    struct statvfs disk
    {
    };
    ASSERT_EQ(statvfs(m_dir.c_str(), &disk), 0);
    // Blocks are counted in units of f_frsize, and the product is widened to 64 bits before the
    // shift: 2560000 blocks of 4096 bytes give 10000 MB.
    const std::string total =
        "    Total Space : " + std::to_string((ULONGLONG(disk.f_blocks) * disk.f_frsize) >> 20) +
        " MB";
    const passwd* user = getpwuid(geteuid());
    ASSERT_TRUE(user && user->pw_name);
    // One byte larger than the longest name and zeroed, with the last byte kept from gethostname,
    // so the text ends in a zero even if the name is cut.
    char host[HOST_NAME_MAX + 1] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    const std::string ram = std::to_string(
        (ULONGLONG(sysconf(_SC_PAGESIZE)) * ULONGLONG(sysconf(_SC_PHYS_PAGES))) >> 20);

    Open();
    UseSiteContext(1016, 16);
    CRemoteSiteInfo page;
    RunPage(
        page,
        [&]
        {
            using P = CRemoteSiteInfo;
            for (UINT id : {P::IDC_DRIVE_LIST, P::IDC_DRIVE_GROUP, P::IDC_STATION_USER,
                            P::IDC_STATION_SYSTEM, P::IDC_STATION_COMPUTER})
                EXPECT_FALSE(Visible(page, id)) << id;
            const std::vector<std::string> drives = Lines(page, P::IDC_DRIVE_LIST);
            // C gives three lines, E and F two each. Asserted, because the lines below index into
            // the list.
            ASSERT_EQ(drives.size(), 7u);
            EXPECT_EQ(drives[0], "C DRIVE");
            EXPECT_EQ(drives[1], total);
            // Free space may change while the test runs, so only the start of the line is
            // compared; rfind from position 0 matches nowhere else.
            EXPECT_EQ(drives[2].rfind("    Free  Space : ", 0), 0u) << drives[2];
            EXPECT_EQ(std::vector<std::string>(drives.begin() + 3, drives.end()),
                      (std::vector<std::string>{"E DRIVE", "    CD-ROM", "F DRIVE", "    F.D.D"}));
            EXPECT_EQ(Text(page, P::IDC_STATION_USER),
                      std::string(user->pw_name) + "\n" + host +
                          "\n\nProduct ID : " + Key("_IDS_PRODUCT_ID"));
            // The window layer answers as a system of the NT family; this machine's processor
            // is none of those the panel names.
            EXPECT_EQ(Text(page, P::IDC_STATION_SYSTEM)
                          .rfind("SYSTEM :\n    Windows NT\n    Version ", 0),
                      0u)
                << Text(page, P::IDC_STATION_SYSTEM);
            EXPECT_EQ(Text(page, P::IDC_STATION_COMPUTER),
                      "COMPUTER :\n    Unknown\n    " + ram + "MB RAM");
        },
        "site-info-station.png");
}
} // namespace
