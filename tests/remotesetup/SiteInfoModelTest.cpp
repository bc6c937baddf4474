// The site information page's rules without a window: the display flags' checks, the clock
// setting's controls and what they give back, the live view option; then the records against a
// scripted site: a description that did not load takes no edit and is never stored, and a Send of
// what the page shows stores only the clock setting, which goes on every Send.
#include "RecordBytes.h"
#include "ScriptedSite.h"
#include "TempFolder.h"

#include "remotesetup/SiteInfoModel.h"
#include "setup/SetupRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using Model = CSiteInfoModel;
using Bytes = std::vector<BYTE>;

tagSITEDESC Description()
{
    tagSITEDESC desc{};
    std::strcpy(desc.szSiteCode, "S-17");
    desc.byShowCameraBar = 1;
    desc.byShowSensorBar = 2; // set, though not as the station writes it
    desc.bySent = 1;
    return desc;
}

tagTIMESYNC ClockSetting()
{
    tagTIMESYNC sync{};
    sync.nScheduled = 1;
    sync.nPeriod = Model::PERIOD_WEEKLY;
    sync.dwEvery = 3;
    sync.dwDay = 9;
    sync.nWeekday[2] = 1;
    sync.stTime.wHour = 4;
    return sync;
}

tagSETUPETC DisplayOptions()
{
    tagSETUPETC etc{};
    etc.byNoLiveView = 2; // set, though not as the station writes it
    etc.byVipDisplay = 1;
    return etc;
}

class SiteInfoModelRulesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_site.m_records[ST_cfgSiteDesc] = RecordBytes(Description());
        m_site.m_records[ST_cfgTimeSync] = RecordBytes(ClockSetting());
        m_site.m_records[ST_cfgSetupEtc] = RecordBytes(DisplayOptions());
    }
    TempFolder m_tmp{"norvale-siteinfo-model"};
    ScriptedSite m_site{m_tmp.Path() / "remote"};
};

// A flag's check shows its byte set; a check left as shown keeps the byte, a change writes 0 or 1.
TEST_F(SiteInfoModelRulesTest, DisplayFlagsAndTheLiveViewOptionKeepABoxLeftAsShown)
{
    struct Case
    {
        Model::DisplayFlag flag;
        BOOL shown;
        BOOL taken;
        BYTE stored;
    };
    const Case cases[] = {
        {Model::FLAG_CAMERA_BAR, TRUE, TRUE, 1},    {Model::FLAG_CAMERA_BAR, TRUE, FALSE, 0},
        {Model::FLAG_SENSOR_BAR, TRUE, TRUE, 2},    {Model::FLAG_SENSOR_BAR, TRUE, FALSE, 0},
        {Model::FLAG_CONTROL_BAR, FALSE, FALSE, 0}, {Model::FLAG_CONTROL_BAR, FALSE, TRUE, 1},
        {Model::FLAG_DURATION, FALSE, TRUE, 1},
    };
    const size_t offsets[Model::DISPLAY_FLAGS] = {
        offsetof(tagSITEDESC, byShowCameraBar),  offsetof(tagSITEDESC, byShowSensorBar),
        offsetof(tagSITEDESC, byShowControlBar), offsetof(tagSITEDESC, byShowMotionBox),
        offsetof(tagSITEDESC, byStillToDiskA),   offsetof(tagSITEDESC, byIntelliSearchTip),
        offsetof(tagSITEDESC, byShowDuration)};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.flag << " " << c.taken);
        Model model(&m_site);
        ASSERT_TRUE(model.Load());
        EXPECT_EQ(model.IsFlagShown(c.flag), c.shown);
        model.TakeFlag(c.flag, c.taken);
        const auto* bytes = reinterpret_cast<const BYTE*>(&model.Description());
        EXPECT_EQ(bytes[offsets[c.flag]], c.stored);
    }
    for (const auto& c : {std::pair<BOOL, BYTE>{TRUE, 2}, {FALSE, 0}})
    {
        Model model(&m_site);
        ASSERT_TRUE(model.Load());
        EXPECT_TRUE(model.IsNoLiveViewShown());
        model.TakeNoLiveView(c.first);
        EXPECT_EQ(model.DisplayOptions().byNoLiveView, c.second);
        EXPECT_EQ(model.DisplayOptions().byVipDisplay, 1);
    }
}

// The clock setting's controls show its values (an unknown period as daily), or every first
// day, daily, when it did not load; what they give back is stored as given.
TEST_F(SiteInfoModelRulesTest, TheClockSettingShowsItsValuesOrTheDefaults)
{
    {
        Model model(&m_site);
        ASSERT_TRUE(model.Load());
        const Model::tagSCHEDULEINPUT shown = model.GetShownSchedule();
        EXPECT_FALSE(shown.bAtReboot);
        EXPECT_TRUE(shown.bScheduled);
        EXPECT_EQ(shown.nPeriod, Model::PERIOD_WEEKLY);
        EXPECT_EQ(shown.nEvery, 3u);
        EXPECT_EQ(shown.nDay, 9u);
        EXPECT_TRUE(shown.abWeekday[2]);
        EXPECT_FALSE(shown.abWeekday[3]);
        EXPECT_TRUE(model.IsScheduleOpen(TRUE));
        EXPECT_FALSE(model.IsScheduleOpen(FALSE));

        Model::tagSCHEDULEINPUT input = shown;
        input.bAtReboot = TRUE;
        input.nPeriod = Model::PERIOD_MONTHLY;
        input.nDay = 28;
        input.abWeekday[2] = FALSE;
        model.StoreClockSchedule(input);
        const tagTIMESYNC& sync = model.ClockSchedule();
        EXPECT_EQ(sync.nAtReboot, 1);
        EXPECT_EQ(sync.nPeriod, Model::PERIOD_MONTHLY);
        EXPECT_EQ(sync.dwDay, 28u);
        EXPECT_EQ(sync.nWeekday[2], 0);
        EXPECT_EQ(sync.stTime.wHour, 4); // the time is the picker's own rule
    }
    m_site.m_refuseLoad.insert(ST_cfgTimeSync);
    Model model(&m_site);
    EXPECT_FALSE(model.Load());
    const Model::tagSCHEDULEINPUT shown = model.GetShownSchedule();
    EXPECT_FALSE(shown.bScheduled);
    EXPECT_EQ(shown.nPeriod, Model::PERIOD_DAILY);
    EXPECT_EQ(shown.nEvery, 1u);
    EXPECT_EQ(shown.nDay, 1u);
    EXPECT_FALSE(model.IsScheduleOpen(TRUE));
}

// Values the clock setting's controls cannot show as they hold them (a period past the three
// choices, checks other than 0 and 1) go back as they came when left as shown; a choice replaces
// them.
TEST_F(SiteInfoModelRulesTest, AClockSettingLeftAsShownKeepsWhatItCannotShow)
{
    tagTIMESYNC odd = ClockSetting();
    odd.nPeriod = 7;
    odd.nAtReboot = 2;
    odd.nWeekday[2] = 5;
    m_site.m_records[ST_cfgTimeSync] = RecordBytes(odd);
    Model model(&m_site);
    ASSERT_TRUE(model.Load());
    Model::tagSCHEDULEINPUT input = model.GetShownSchedule();
    EXPECT_EQ(input.nPeriod, Model::PERIOD_DAILY);
    model.StoreClockSchedule(input);
    EXPECT_EQ(RecordBytes(model.ClockSchedule()), RecordBytes(odd));
    input.nPeriod = Model::PERIOD_WEEKLY;
    input.bAtReboot = FALSE;
    model.StoreClockSchedule(input);
    EXPECT_EQ(model.ClockSchedule().nPeriod, Model::PERIOD_WEEKLY);
    EXPECT_EQ(model.ClockSchedule().nAtReboot, 0);
}

// A description that did not load shows no flag, takes no edit and is never stored; the others
// go as the page shows them: the clock setting alone, as it goes on every Send.
TEST_F(SiteInfoModelRulesTest, ARefusedDescriptionIsNeverStoredAndTheRestGoesAsShown)
{
    m_site.m_refuseLoad.insert(ST_cfgSiteDesc);
    const Bytes desc = m_site.m_records[ST_cfgSiteDesc];
    const Bytes etc = m_site.m_records[ST_cfgSetupEtc];
    Model model(&m_site);
    EXPECT_FALSE(model.Load());
    EXPECT_FALSE(model.IsFlagShown(Model::FLAG_CAMERA_BAR));
    model.TakeFlag(Model::FLAG_SENSOR_BAR, TRUE);
    model.TakeNoLiveView(model.IsNoLiveViewShown());
    model.StoreClockSchedule(model.GetShownSchedule());
    const CSetupPageModel::tagSENDRESULT result = model.Send();
    EXPECT_EQ(result.nNotLoaded, 1);
    EXPECT_EQ(m_site.m_stores, 1);
    EXPECT_EQ(m_site.m_records[ST_cfgSiteDesc], desc);
    EXPECT_EQ(m_site.m_records[ST_cfgSetupEtc], etc);
    tagTIMESYNC stored{};
    ASSERT_EQ(m_site.m_records[ST_cfgTimeSync].size(), sizeof stored);
    std::memcpy(&stored, m_site.m_records[ST_cfgTimeSync].data(), sizeof stored);
    tagTIMESYNC expected = ClockSetting();
    expected.stSent = stored.stSent; // the send time is the station's
    EXPECT_EQ(RecordBytes(stored), RecordBytes(expected));
}
// The clock set by hand takes the date picker's date and the time picker's time of day.
TEST(SiteInfoModelClockTest, TheSiteClockJoinsTheDateAndTheTimeOfDay)
{
    SYSTEMTIME date{2026, 12, 5, 18, 23, 59, 58, 999};
    SYSTEMTIME time{1999, 1, 1, 2, 7, 8, 9, 10};
    const SYSTEMTIME st = Model::SiteClockOf(date, time);
    EXPECT_EQ(st.wYear, 2026);
    EXPECT_EQ(st.wMonth, 12);
    EXPECT_EQ(st.wDayOfWeek, 5);
    EXPECT_EQ(st.wDay, 18);
    EXPECT_EQ(st.wHour, 7);
    EXPECT_EQ(st.wMinute, 8);
    EXPECT_EQ(st.wSecond, 9);
    EXPECT_EQ(st.wMilliseconds, 10);
}
} // namespace
