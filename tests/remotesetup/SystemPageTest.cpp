// The system page's files and record against the simulator: what the site stores byte for byte,
// the disk figure raised to the site's least, a refused store sent again, a file that did not
// come never sent, and the version that opens the backup schedules.
#include "SetupSiteFixture.h"

#include "remotesetup/SystemSetupModel.h"
#include "setup/SetupManager.h"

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
    template <class T> static std::vector<BYTE> Bytes(const T& record)
    {
        const auto* p = reinterpret_cast<const BYTE*>(&record);
        return {p, p + sizeof record};
    }
    void Restart(std::vector<std::string> args)
    {
        m_sim.Kill(SIGKILL);
        TearDown();
        SetUp();
        Open(std::move(args));
    }
};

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
              Bytes(model.System()));
    EXPECT_EQ(std::memcmp(system.data(), kSystemSetupHeaderText, sizeof kSystemSetupHeaderText), 0);
    EXPECT_EQ(StoredFile(SetupManager::GetFileNameFromTypeName(ST_cfgWatermark)),
              Bytes(model.Watermark()));
    EXPECT_EQ(StoredFile(CSystemSetupModel::VIDEO_LOSS_FILE), Bytes(model.VideoLoss()));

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
    const std::vector<BYTE> body = Bytes(model.System());
    EXPECT_EQ(StoredFile(CSystemSetupModel::SYSTEM_FILE),
              std::vector<BYTE>(body.begin(), body.begin() + kOldSystemSetupBytes));

    // Read back, the station builds the rest of the file around what the site keeps.
    CSystemSetupModel again(&Site());
    ASSERT_TRUE(again.Load());
    const std::vector<BYTE> read = Bytes(again.System());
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

TEST_F(SystemModelTest, TheBackupSchedulesOpenByTheVersionOrder)
{
    const struct
    {
        const char* version;
        bool schedules, newForm;
    } cases[] = {{"4.020 Patch7", false, false},
                 {"4.025", true, false},
                 {"4.120 Alpha4", true, true},
                 {"4.130 Patch5 Alpha1", true, true}};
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
