// The site information page's records against the simulator: what the site stores byte for byte,
// a refused store sent again, records that did not load never sent, the records each version
// keeps; and the wait for the site's clock.
#include "SetupSiteFixture.h"

#include "remotesetup/SiteInfoModel.h"
#include "setup/SetupManager.h"

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

namespace
{
class SiteInfoModelTest : public SetupSiteFixture
{
protected:
    std::vector<BYTE> Stored(int nType) const
    {
        return ReadAll<std::vector<BYTE>>(SiteFile(SetupManager::GetFileNameFromTypeName(nType)));
    }
    template <class T> static std::vector<BYTE> Bytes(const T& record)
    {
        const auto* p = reinterpret_cast<const BYTE*>(&record);
        return {p, p + sizeof record};
    }
};

TEST_F(SiteInfoModelTest, TheSiteStoresTheEditedRecordsByteForByte)
{
    Open();
    CSiteInfoModel model(&Site());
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
    EXPECT_EQ(result.nStored, 3);
    EXPECT_FALSE(result.Failed());
    EXPECT_EQ(model.Description().bySent, 1);
    EXPECT_EQ(Stored(ST_cfgSiteDesc), Bytes(model.Description()));
    EXPECT_EQ(Stored(ST_cfgTimeSync), Bytes(model.ClockSchedule()));
    EXPECT_EQ(Stored(ST_cfgSetupEtc), Bytes(model.DisplayOptions()));

    // The description and options go only when changed; the clock setting on every Send.
    const CSetupPageModel::tagSENDRESULT again = model.Send();
    EXPECT_EQ(again.nStored, 1);
    EXPECT_EQ(again.nUnchanged, 2);
}

TEST_F(SiteInfoModelTest, ARefusedDescriptionIsSentAgainByTheNextSend)
{
    Open({"--refuse-store", std::to_string(ST_cfgSiteDesc)});
    CSiteInfoModel model(&Site());
    ASSERT_TRUE(model.Load());
    const std::vector<BYTE> before = Stored(ST_cfgSiteDesc);
    std::strcpy(model.Description().szNotation, "refused");

    const CSetupPageModel::tagSENDRESULT first = model.Send();
    EXPECT_EQ(first.nFailed, 1);
    EXPECT_EQ(first.nStored, 1); // the clock setting went
    const CSetupPageModel::tagSENDRESULT second = model.Send();
    EXPECT_EQ(second.nFailed, 1);
    EXPECT_EQ(Stored(ST_cfgSiteDesc), before);
}

// A record that did not load is neither shown nor stored, with zeros or defaults in its place.
TEST_F(SiteInfoModelTest, ARecordThatDidNotLoadIsNeverStored)
{
    for (int type : {ST_cfgSiteDesc, ST_cfgTimeSync, ST_cfgSetupEtc})
    {
        SCOPED_TRACE(type);
        TearDown();
        SetUp();
        Open({"--refuse-setup", std::to_string(type)});
        const std::vector<BYTE> before = Stored(type);
        CSiteInfoModel model(&Site());
        EXPECT_FALSE(model.Load());
        const CSetupPageModel::tagSENDRESULT result = model.Send();
        EXPECT_EQ(result.nNotLoaded, 1);
        EXPECT_FALSE(result.Failed());
        EXPECT_EQ(Stored(type), before);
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
        EXPECT_EQ(result.nStored, description + (c.clock ? 1 : 0));
        m_sim.Kill(SIGKILL);
    }
}

TEST(SiteClockPollTest, AnUnansweredRequestIsRepeatedEveryElevenSeconds)
{
    CSiteClockPoll poll;
    poll.Start();
    std::vector<int> repeats;
    for (int tick = 1; tick <= 3 * CSiteClockPoll::REPEAT_TICKS; ++tick)
        if (poll.OnTick(FALSE) == CSiteClockPoll::REPEAT)
        {
            repeats.push_back(tick);
            poll.Start();
        }
    const int every = CSiteClockPoll::REPEAT_TICKS;
    EXPECT_EQ(every * int(CSiteClockPoll::TICK_MS), 11000);
    EXPECT_EQ(repeats, (std::vector<int>{every, 2 * every, 3 * every}));
    EXPECT_EQ(poll.OnTick(TRUE), CSiteClockPoll::ARRIVED);
}
} // namespace
