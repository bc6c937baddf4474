// The system page's files and record against the simulator: what the site stores byte for byte,
// the disk figure raised to the site's least, a refused store sent again, a file that did not
// come never sent, files of other lengths, and the version that opens the backup schedules; the
// page naming what it could not load.
#include "RecordBytes.h"
#include "PageSheetFixture.h"
#include "SetupSiteFixture.h"

#include "afx/CommCtrl.h"
#include "remotesetup/RemoteSystem.h"
#include "remotesetup/SystemSetupModel.h"
#include "setup/SetupManager.h"
#include "win/Path.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

namespace
{
class SystemModelTest : public SetupSiteFixture
{
protected:
    std::vector<BYTE> StoredFile(const char* name) const
    {
        return ReadAll<std::vector<BYTE>>(SiteFile(name));
    }
    void Restart(std::vector<std::string> args)
    {
        m_sim.Kill(SIGKILL);
        TearDown();
        SetUp();
        Open(std::move(args));
    }
    // A fresh site that holds these bytes as its file of the name, its other files as delivered.
    void RestartSeeded(const char* name, const std::vector<BYTE>& bytes)
    {
        m_sim.Kill(SIGKILL);
        std::filesystem::remove_all(m_dir / "data");
        const std::filesystem::path path = m_dir / (std::string("seed-") + name);
        WriteAll(path, bytes);
        Restart({"--seed-file", std::string(name) + "=" + path.string()});
    }
    // The station's copy of a site file in the remote folder.
    std::filesystem::path Local(const char* name)
    {
        return win::NativePath(Site().GetRemoteFolder() + name);
    }
};

std::vector<BYTE> Pattern(size_t size)
{
    std::vector<BYTE> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = BYTE(0x41 + i % 97);
    return bytes;
}

TEST_F(SystemModelTest, TheSiteStoresTheEditedFilesAndRecordByteForByte)
{
    Open();
    CSystemSetupModel model(&Site());
    ASSERT_TRUE(model.IsNewForm());
    ASSERT_TRUE(model.Load());
    EXPECT_FALSE(model.GetRelaysInUse().empty());
    model.System().byShutdownUse[2] = 1;
    model.System().byShutdownHour[2] = 22;
    model.System().nRestartPeriod = 1;
    model.System().nRestartEvery = 3;
    model.System().nRestartDay = 1;
    // Each item changed from what the site holds, whatever it was seeded with.
    model.Watermark().nUse = model.Watermark().nUse ? 0 : 1;
    model.VideoLoss().byBeep = model.VideoLoss().byBeep ? 0 : 1;
    model.VideoLoss().nRelay = model.GetRelaysInUse().front();
    model.VideoLoss().nSeconds = 5;

    const CSetupPageModel::tagSENDRESULT result = model.Send();
    EXPECT_EQ(result.nStored, 3);
    EXPECT_FALSE(result.Failed());
    const std::vector<BYTE> system = StoredFile(CSystemSetupModel::SYSTEM_FILE);
    ASSERT_EQ(system.size(), sizeof(tagSYSTEMFILE));
    EXPECT_EQ(std::vector<BYTE>(system.begin() + sizeof(tagSYSFILEHEADER), system.end()),
              RecordBytes(model.System()));
    EXPECT_EQ(std::memcmp(system.data(), kSystemSetupHeaderText, sizeof kSystemSetupHeaderText), 0);
    EXPECT_EQ(StoredFile(SetupManager::GetFileNameFromTypeName(ST_cfgWatermark)),
              RecordBytes(model.Watermark()));
    EXPECT_EQ(StoredFile(CSystemSetupModel::VIDEO_LOSS_FILE), RecordBytes(model.VideoLoss()));

    // Nothing changed: nothing goes.
    const CSetupPageModel::tagSENDRESULT again = model.Send();
    EXPECT_EQ(again.nStored, 0);
    EXPECT_EQ(again.nUnchanged, 3);
}

// An older site keeps the first 32 bytes of the body: the page edits the single restart time and
// the disk figure there, and the site stores exactly those bytes.
TEST_F(SystemModelTest, AnOlderSiteStoresTheFirstBytesOfTheBody)
{
    Open({"--version", "4.110 Alpha12"});
    CSystemSetupModel model(&Site());
    ASSERT_FALSE(model.IsNewForm());
    ASSERT_TRUE(model.Load());
    model.System().byRestartUse = model.System().byRestartUse ? 0 : 1;
    model.System().byRestartHour = 4;
    model.System().byShutdownUse[6] = model.System().byShutdownUse[6] ? 0 : 1;
    model.System().nChangeDiskValue = 25;

    const CSetupPageModel::tagSENDRESULT result = model.Send();
    EXPECT_FALSE(result.Failed());
    const std::vector<BYTE> body = RecordBytes(model.System());
    EXPECT_EQ(StoredFile(CSystemSetupModel::SYSTEM_FILE),
              std::vector<BYTE>(body.begin(), body.begin() + kOldSystemSetupBytes));

    // Read back, the station builds the rest of the file around what the site keeps.
    CSystemSetupModel again(&Site());
    ASSERT_TRUE(again.Load());
    const std::vector<BYTE> read = RecordBytes(again.System());
    EXPECT_EQ(std::vector<BYTE>(read.begin(), read.begin() + kOldSystemSetupBytes),
              std::vector<BYTE>(body.begin(), body.begin() + kOldSystemSetupBytes));
    EXPECT_TRUE(std::all_of(read.begin() + kOldSystemSetupBytes, read.end(),
                            [](BYTE b) { return b == 0; }));
}

TEST_F(SystemModelTest, TheDiskFigureIsNeverStoredBelowTheSitesLeast)
{
    Open();
    CSystemSetupModel model(&Site());
    ASSERT_TRUE(model.Load());
    const struct
    {
        int32_t edited, stored;
    } cases[] = {{5, 10}, {-3, 10}, {0, 10}, {10, 10}, {40, 40}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.edited);
        model.System().nChangeDiskValue = c.edited;
        model.Send();
        tagSYSTEMFILE stored{};
        const std::vector<BYTE> file = StoredFile(CSystemSetupModel::SYSTEM_FILE);
        ASSERT_EQ(file.size(), sizeof stored);
        std::memcpy(&stored, file.data(), sizeof stored);
        EXPECT_EQ(stored.body.nChangeDiskValue, c.stored);
        EXPECT_EQ(stored.body.byZero, 0);
    }
}

TEST_F(SystemModelTest, ARefusedStoreIsSentAgainAndWhatDidNotLoadIsNeverSent)
{
    Open({"--refuse-store", std::to_string(ST_cfgWatermark)});
    {
        CSystemSetupModel model(&Site());
        ASSERT_TRUE(model.Load());
        model.Watermark().nShowProof = 1;
        EXPECT_EQ(model.Send().nFailed, 1);
        EXPECT_EQ(model.Send().nFailed, 1); // the reference stayed: sent again
    }
    for (const char* file : {CSystemSetupModel::SYSTEM_FILE, CSystemSetupModel::VIDEO_LOSS_FILE})
    {
        SCOPED_TRACE(file);
        Restart({"--refuse-file", file});
        const std::vector<BYTE> before = StoredFile(file);
        CSystemSetupModel model(&Site());
        EXPECT_FALSE(model.Load());
        const CSetupPageModel::tagSENDRESULT result = model.Send();
        EXPECT_FALSE(result.Failed());
        EXPECT_GE(result.nNotLoaded, 1);
        EXPECT_EQ(StoredFile(file), before);
    }
    // Without the relays it names, the alarm file is not sent either.
    Restart({"--refuse-setup", std::to_string(ST_cfgControlOutput)});
    CSystemSetupModel model(&Site());
    EXPECT_FALSE(model.Load());
    EXPECT_FALSE(model.IsVideoLossLoaded());
    EXPECT_TRUE(model.GetRelaysInUse().empty());
}

// Other releases keep both files shorter or longer: a shorter one is read with the rest zero (the
// station's header where the file has none), a longer one goes back with its bytes beyond the
// part the page knows.
TEST_F(SystemModelTest, FilesOfAnotherLengthAreEditedAndTheirOtherBytesKept)
{
    tagSYSTEMFILE station{};
    std::memcpy(station.header.szHeader, kSystemSetupHeaderText, sizeof kSystemSetupHeaderText);
    station.header.nSize = kSystemSetupHeaderSize;
    const struct
    {
        const char* file;
        size_t size;
    } cases[] = {{CSystemSetupModel::SYSTEM_FILE, 0},
                 {CSystemSetupModel::SYSTEM_FILE, 30},
                 {CSystemSetupModel::SYSTEM_FILE, sizeof(tagSYSFILEHEADER) + 40},
                 {CSystemSetupModel::SYSTEM_FILE, sizeof(tagSYSTEMFILE) + 100},
                 {CSystemSetupModel::VIDEO_LOSS_FILE, 0},
                 {CSystemSetupModel::VIDEO_LOSS_FILE, 6},
                 {CSystemSetupModel::VIDEO_LOSS_FILE, sizeof(tagVLOSSSETUP) + 13}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.file) + " of " + std::to_string(c.size));
        const bool system = std::strcmp(c.file, CSystemSetupModel::SYSTEM_FILE) == 0;
        const std::vector<BYTE> seeded = Pattern(c.size);
        RestartSeeded(c.file, seeded);
        CSystemSetupModel model(&Site());
        ASSERT_TRUE(model.Load());
        // What the page knows: the file's bytes over the station's form of it.
        std::vector<BYTE> known =
            system ? RecordBytes(station) : std::vector<BYTE>(sizeof(tagVLOSSSETUP));
        std::copy_n(seeded.begin(), std::min(seeded.size(), known.size()), known.begin());
        const std::vector<BYTE> tail(
            seeded.begin() + std::ptrdiff_t(std::min(seeded.size(), known.size())), seeded.end());
        const size_t bodyAt = system ? sizeof(tagSYSFILEHEADER) : 0;
        EXPECT_EQ(system ? RecordBytes(model.System()) : RecordBytes(model.VideoLoss()),
                  std::vector<BYTE>(known.begin() + std::ptrdiff_t(bodyAt), known.end()));

        if (system)
            model.System().byShutdownUse[3] ^= 1;
        else
            model.VideoLoss().nSeconds += 10;
        const CSetupPageModel::tagSENDRESULT result = model.Send();
        EXPECT_FALSE(result.Failed());
        std::vector<BYTE> expected(known.begin(), known.begin() + std::ptrdiff_t(bodyAt));
        const std::vector<BYTE> edited =
            system ? RecordBytes(model.System()) : RecordBytes(model.VideoLoss());
        expected.insert(expected.end(), edited.begin(), edited.end());
        expected.insert(expected.end(), tail.begin(), tail.end());
        EXPECT_EQ(StoredFile(c.file), expected);
    }
}

// A file far beyond any release's size is no setup file: refused unread, and its download is
// not left on the station's disk.
TEST_F(SystemModelTest, AHugeFileIsRefusedAndItsDownloadDeleted)
{
    constexpr size_t kHuge = 1u << 20; // far beyond any setup file
    for (const char* file : {CSystemSetupModel::SYSTEM_FILE, CSystemSetupModel::VIDEO_LOSS_FILE})
    {
        SCOPED_TRACE(file);
        RestartSeeded(file, std::vector<BYTE>(kHuge, 0x5A));
        CSystemSetupModel model(&Site());
        EXPECT_FALSE(model.Load());
        const bool system = std::strcmp(file, CSystemSetupModel::SYSTEM_FILE) == 0;
        EXPECT_EQ(bool(model.IsSystemLoaded()), !system);
        EXPECT_EQ(bool(model.IsVideoLossLoaded()), system);
        EXPECT_FALSE(std::filesystem::exists(Local(file)));
        model.System().byRestartUse ^= 1;
        model.VideoLoss().byBeep ^= 1;
        EXPECT_GE(model.Send().nNotLoaded, 1);
        EXPECT_EQ(std::filesystem::file_size(SiteFile(file)), kHuge);
    }
}

// The backup schedules by the version text in plain text order ("10.0" sorts before "4.025");
// the page's form by the version order.
TEST_F(SystemModelTest, TheBackupSchedulesOpenByThePlainVersionText)
{
    const struct
    {
        const char* version;
        bool schedules, newForm;
    } cases[] = {{"4.020 Patch7", false, false},
                 {"4.025", true, false},
                 {"4.120 Alpha4", true, true},
                 {"4.130 Patch5 Alpha1", true, true},
                 {"10.0", false, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        Restart({"--version", c.version});
        CSystemSetupModel model(&Site());
        EXPECT_EQ(bool(model.HasBackupSchedule()), c.schedules);
        EXPECT_EQ(bool(model.IsNewForm()), c.newForm);
    }
}
} // namespace

namespace
{
class SystemPageTest : public PageSheetFixture
{
};

// A site without the video-loss file: that group alone is off, and the box says what the site did
// not give instead of asking for a retry that cannot help.
TEST_F(SystemPageTest, WhatDidNotLoadIsNamed)
{
    Open({"--refuse-file", CSystemSetupModel::VIDEO_LOSS_FILE});
    CRemoteSystem page;
    RunPage(
        page,
        [&]
        {
            EXPECT_FALSE(Enabled(page, CRemoteSystem::IDC_LOSS_ALARM));
            EXPECT_FALSE(Enabled(page, CRemoteSystem::IDC_LOSS_SECONDS));
            EXPECT_TRUE(Enabled(page, CRemoteSystem::IDC_SHUTDOWN_FIRST));
            EXPECT_TRUE(Enabled(page, CRemoteSystem::IDC_WATERMARK));
        },
        "system-page-no-video-loss.png");
    ASSERT_EQ(m_boxes.size(), 1u);
    const std::string& box = m_boxes[0];
    EXPECT_EQ(box, Key("_IDS_REMOTE_SYSTEM_NOT_LOADED") + "\n" + Key("_IDS_MSG_VIDEO_LOSS") +
                       ": \"VLossSetup.Dat\"");
    EXPECT_EQ(box.find("sSystem.dat"), std::string::npos);
}

// Each weekday's shutdown row names its hour and minute lists, and the restart time keeps whole
// minutes.
TEST_F(SystemPageTest, ShutdownRowsAreLabelledAndTheRestartTimeKeepsWholeMinutes)
{
    Open();
    CRemoteSystem page;
    RunPage(
        page,
        [&]
        {
            const char* const hours[] = {"HSUN", "HMON", "HTUE", "HWEN", "HTHU", "HFRI", "HSAT"};
            const char* const minutes[] = {"MSUN", "MMON", "MTUE", "MWED", "MTHU", "MFRI", "MSAT"};
            for (int day = 0; day < 7; ++day)
            {
                SCOPED_TRACE(day);
                CString text;
                page.GetDlgItemText(CRemoteSystem::SHUTDOWN_HOUR_LABELS[day], text);
                EXPECT_EQ(std::string(text),
                          Key((std::string("_IDS_REMOTE_SYSTEM_C_STATIC_") + hours[day]).c_str()));
                page.GetDlgItemText(CRemoteSystem::IDC_SHUTDOWN_MINUTE_LABEL_FIRST + day, text);
                EXPECT_EQ(
                    std::string(text),
                    Key((std::string("_IDS_REMOTE_SYSTEM_C_STATIC_") + minutes[day]).c_str()));
                EXPECT_TRUE(Visible(page, CRemoteSystem::SHUTDOWN_HOUR_LABELS[day]));
            }
            auto* picker =
                static_cast<CDateTimeCtrl*>(page.GetDlgItem(CRemoteSystem::IDC_RESTART_TIME));
            SYSTEMTIME time{};
            ASSERT_EQ(picker->GetTime(&time), DWORD(GDT_VALID));
            time.wHour = 3;
            time.wMinute = 25;
            time.wSecond = 37;
            picker->SetTime(&time);
            // What the picker tells the page when the operator types a time.
            NMDATETIMECHANGE change{{picker->m_hWnd, UINT_PTR(CRemoteSystem::IDC_RESTART_TIME),
                                     UINT(DTN_DATETIMECHANGE)},
                                    GDT_VALID,
                                    time};
            page.SendMessage(WM_NOTIFY, WPARAM(CRemoteSystem::IDC_RESTART_TIME),
                             reinterpret_cast<LPARAM>(&change));
            SYSTEMTIME shown{};
            picker->GetTime(&shown);
            EXPECT_EQ(shown.wHour, 3);
            EXPECT_EQ(shown.wMinute, 25);
            EXPECT_EQ(shown.wSecond, 0);
        },
        "system-page.png");
}
} // namespace

// What the system page stores of its restart controls, without a window: a weekly schedule takes
// its weekdays and day 1, a monthly one its day, a daily one leaves both as loaded; a list
// without a selection keeps the stored value.
namespace
{
TEST_F(SystemModelTest, ARestartScheduleStoresWhatItsPeriodUses)
{
    struct Case
    {
        int period;
        int32_t day;
        BYTE monday;
    };
    const Case cases[] = {
        {CSystemSetupModel::PERIOD_DAILY, 9, 0},
        {CSystemSetupModel::PERIOD_WEEKLY, 1, 1},
        {CSystemSetupModel::PERIOD_MONTHLY, 5, 0},
    };
    Open();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.period);
        CSystemSetupModel model(&Site());
        ASSERT_TRUE(model.Load());
        ASSERT_TRUE(model.IsNewForm());
        model.System().nRestartDay = 9;
        model.System().byRestartWeekday[1] = 0;
        CSystemSetupModel::tagRESTARTINPUT input;
        input.bUse = TRUE;
        input.nPeriod = c.period;
        input.nEvery = 3;
        input.nHour = 4;
        input.nMinute = 30;
        input.abWeekday[1] = TRUE;
        input.nDay = 5;
        model.StoreNewRestart(input);
        const tagSYSTEMSETUP& body = model.System();
        EXPECT_EQ(body.nRestartPeriod, c.period);
        EXPECT_EQ(body.nRestartEvery, 3);
        EXPECT_EQ(body.byRestartHour, 4);
        EXPECT_EQ(body.byRestartMinute, 30);
        EXPECT_EQ(body.byRestartUse, 1);
        EXPECT_EQ(body.nRestartDay, c.day);
        EXPECT_EQ(body.byRestartWeekday[1], c.monday);

        const BYTE hour = body.byShutdownHour[2];
        model.StoreShutdown(2, TRUE, -1, 3);
        EXPECT_EQ(body.byShutdownHour[2], hour); // no selection: as stored
        EXPECT_EQ(body.byShutdownMinute[2], 30);
        EXPECT_EQ(body.byShutdownUse[2], 1);
    }
    EXPECT_EQ(CSystemSetupModel::ShownPeriod(1), 1);
    EXPECT_EQ(CSystemSetupModel::ShownPeriod(7), 2);
    EXPECT_EQ(CSystemSetupModel::ShownPeriod(-1), 2);
}
} // namespace
