// The system page's rules without a window: what the site hardware lists show for the site's
// one-value files, the groups and the box that follow what did not load, the period and display
// settings; then the files and record against a scripted site: what the page shows and gives back
// unchanged is stored as it came (a minute off the lists' steps, a restart time the picker cannot
// show, a video-loss flag byte that is neither 0 nor 1), an edit is stored, a record that did not
// load takes no edit.
#include "RecordBytes.h"
#include "ScriptedSite.h"
#include "TempFolder.h"

#include "lang/LangManager.h"
#include "remotesetup/SystemSetupModel.h"
#include "setup/SetupRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using Model = CSystemSetupModel;
using Bytes = std::vector<BYTE>;

Bytes ValueFile(int32_t value)
{
    return RecordBytes(value);
}

tagSYSTEMFILE SystemFile()
{
    tagSYSTEMFILE file{};
    std::memcpy(file.header.szHeader, kSystemSetupHeaderText, sizeof kSystemSetupHeaderText);
    file.header.nSize = kSystemSetupHeaderSize;
    tagSYSTEMSETUP& body = file.body;
    body.nChangeDiskValue = 20;
    body.byShutdownUse[1] = 1;
    body.byShutdownHour[1] = 22;
    body.byShutdownMinute[1] = 15; // off the list's steps
    body.byShutdownMinute[2] = 40;
    body.byRestartUse = 2;
    body.byRestartHour = 30; // past the clock
    body.byRestartMinute = 75;
    body.nRestartPeriod = Model::PERIOD_MONTHLY;
    body.nRestartEvery = 2;
    body.nRestartDay = 12;
    body.byReserved2[100] = 0x5A;
    return file;
}

tagVLOSSSETUP VideoLoss()
{
    tagVLOSSSETUP loss{};
    loss.byAlarmOut = 2; // set, though not as the station writes it
    loss.nRelay = 3;
    loss.nHours = 1;
    loss.nMinutes = 20;
    loss.nSeconds = 5;
    loss.byReserved[1] = 0x33;
    return loss;
}

class SystemSetupModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CLangManager::LoadLanguage(
            (std::string(NORVALE_SOURCE_DIR) + "/res/lang/English(US).txt").c_str(), 2);
        tagWATERMARK watermark{2, 0, 7}; // in use, though not as the station writes it
        m_site.m_records[ST_cfgWatermark] = RecordBytes(watermark);
        tagCONTROLOUTPUT outputs{};
        outputs.byUse[2] = 1;
        m_site.m_records[ST_cfgControlOutput] = RecordBytes(outputs);
        m_site.m_files[Model::SYSTEM_FILE] = RecordBytes(SystemFile());
        m_site.m_files[Model::VIDEO_LOSS_FILE] = RecordBytes(VideoLoss());
    }
    // What the page does with a record value it shows and reads back untouched: the lists select
    // the item shown (none past their end), the picker the time shown.
    static int ListItem(int item, int count) { return item >= 0 && item < count ? item : -1; }
    void SendAsShown(Model& model)
    {
        tagSYSTEMSETUP& body = model.System();
        for (int day = 0; day < Model::DAYS; ++day)
            model.StoreShutdown(
                day, body.byShutdownUse[day], ListItem(body.byShutdownHour[day], Model::HOUR_ITEMS),
                ListItem(Model::MinuteItem(body.byShutdownMinute[day]), Model::MINUTE_ITEMS));
        Model::tagRESTARTINPUT restart;
        restart.bUse = body.byRestartUse;
        restart.nPeriod = Model::ShownPeriod(body.nRestartPeriod);
        restart.nEvery = body.nRestartEvery;
        restart.nHour = Model::ShownRestartHour(body.byRestartHour);
        restart.nMinute = Model::ShownRestartMinute(body.byRestartMinute);
        for (int day = 0; day < Model::DAYS; ++day)
            restart.abWeekday[day] = body.byRestartWeekday[day];
        restart.nDay = body.nRestartDay;
        model.StoreNewRestart(restart);
        model.StoreWatermark(model.IsWatermarkUsed(), model.IsProofShown());
        model.StoreVideoLoss(model.GetShownVideoLoss());
    }

    TempFolder m_tmp{"norvale-system-model"};
    ScriptedSite m_site{m_tmp.Path() / "remote"};
};

// The hardware lists' items for the site's one-value files, with each list's default when a file
// did not come.
TEST_F(SystemSetupModelTest, TheHardwareListsShowTheSitesValues)
{
    struct Case
    {
        const char* what;
        BOOL vip;
        int display, control, ptz, qwd, format; // -2: the file did not come
        Model::tagHARDWAREITEMS items;
    };
    const Case cases[] = {
        {"nothing came, card", FALSE, -2, -2, -2, -2, -2, {0, 1, 0, 0, 0}},
        {"nothing came, VIP", TRUE, -2, -2, -2, -2, -2, {-1, 1, 0, 0, 0}},
        {"COM1 everywhere, PAL", FALSE, 2, 0, 0, 0, 3, {2, 1, 0, 1, 1}},
        {"COM2 everywhere, NTSC", TRUE, 1, 1, 1, 1, 1, {1, 2, 1, 2, 0}},
        {"unused ports", TRUE, 0, 7, 1, -1, 0, {0, 0, 1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_site.m_bNewer = c.vip;
        const std::pair<const char*, int> files[] = {{"sVga.Dat", c.vip ? -2 : c.display},
                                                     {"sConPort.Dat", c.control},
                                                     {"PtzPort.Dat", c.ptz},
                                                     {"qwd102.Dat", c.qwd},
                                                     {"sVideoFormat.Dat", c.format}};
        for (const auto& file : files)
            if (file.second == -2)
                m_site.m_files.erase(file.first);
            else
                m_site.m_files[file.first] = ValueFile(file.second);
        m_site.m_records.erase(ST_cfgSetupEtc);
        if (c.vip && c.display != -2)
        {
            tagSETUPETC etc{};
            etc.byVipDisplay = BYTE(c.display ? 5 : 0);
            m_site.m_records[ST_cfgSetupEtc] = RecordBytes(etc);
        }
        Model model(&m_site);
        model.Load();
        const Model::tagHARDWAREITEMS items = model.GetHardwareItems();
        EXPECT_EQ(items.nDisplay, c.items.nDisplay);
        EXPECT_EQ(items.nControlPort, c.items.nControlPort);
        EXPECT_EQ(items.nPtzPort, c.items.nPtzPort);
        EXPECT_EQ(items.nQwdPort, c.items.nQwdPort);
        EXPECT_EQ(items.nVideoFormat, c.items.nVideoFormat);
    }
}

// Each group follows its file or record; the box names what is missing, and only that.
TEST_F(SystemSetupModelTest, TheGroupsAndTheBoxFollowWhatDidNotLoad)
{
    const CString watermarkLine =
        CLangManager::LoadString("_IDS_PPSYSSET_STATIC_WATER_MARK_SET") + ": ";
    {
        Model model(&m_site);
        EXPECT_TRUE(model.Load());
        for (int group = 0; group < Model::GROUPS; ++group)
            EXPECT_TRUE(model.IsGroupLoaded(Model::Group(group))) << group;
        EXPECT_EQ(model.GetNotLoadedText(),
                  CLangManager::LoadString("_IDS_REMOTE_SYSTEM_NOT_LOADED"));
    }
    m_site.m_refuseLoad.insert(ST_cfgWatermark);
    m_site.m_files.erase(Model::VIDEO_LOSS_FILE);
    Model model(&m_site);
    EXPECT_FALSE(model.Load());
    EXPECT_TRUE(model.IsGroupLoaded(Model::GROUP_SHUTDOWN));
    EXPECT_TRUE(model.IsGroupLoaded(Model::GROUP_RESTART));
    EXPECT_FALSE(model.IsGroupLoaded(Model::GROUP_WATERMARK));
    EXPECT_FALSE(model.IsGroupLoaded(Model::GROUP_VIDEO_LOSS));
    const CString text = model.GetNotLoadedText();
    EXPECT_NE(text.Find(watermarkLine), -1) << text;
    EXPECT_NE(text.Find("\"VLossSetup.Dat\""), -1) << text;
    EXPECT_EQ(text.Find("\"sSystem.dat\""), -1) << text;
    EXPECT_EQ(text.Find(CLangManager::LoadString("_IDS_REMOTE_SYSTEM_NOT_LOADED_OUTPUTS")), -1);
    // What did not load shows nothing and takes no edit.
    EXPECT_FALSE(model.IsWatermarkUsed());
    EXPECT_EQ(model.GetShownVideoLoss().nRelay, 0);
    model.StoreWatermark(FALSE, TRUE);
    const int stores = m_site.m_stores;
    const Bytes watermark = m_site.m_records[ST_cfgWatermark];
    model.Send();
    EXPECT_EQ(m_site.m_records[ST_cfgWatermark], watermark);
    EXPECT_EQ(m_site.m_stores, stores); // the system file did not change either
}

TEST_F(SystemSetupModelTest, PeriodsAndTheDisplaySetting)
{
    for (int period : {-1, 0, 1, 2, 3})
        EXPECT_EQ(Model::IsKnownPeriod(period), period >= 0 && period <= 2) << period;
    EXPECT_STREQ(Model::PeriodUnitKey(Model::PERIOD_DAILY), "_IDS_SETUP_SYSTEM_RESTART_ROTATE_DAY");
    EXPECT_STREQ(Model::PeriodUnitKey(Model::PERIOD_WEEKLY),
                 "_IDS_SETUP_SYSTEM_RESTART_ROTATE_WEEK");
    EXPECT_STREQ(Model::PeriodUnitKey(Model::PERIOD_MONTHLY),
                 "_IDS_SETUP_SYSTEM_RESTART_ROTATE_MONTH");
    EXPECT_TRUE(Model::IsAlternateDisplay("1"));
    for (const char* setting : {"", "0", "2", "10"})
        EXPECT_FALSE(Model::IsAlternateDisplay(setting)) << setting;
    EXPECT_STREQ(Model::DisplayTypeSetting(TRUE), "1");
    EXPECT_STREQ(Model::DisplayTypeSetting(FALSE), "0");
    for (int minute : {0, 9, 10, 59})
        EXPECT_EQ(Model::MinuteItem(BYTE(minute)), minute / 10);
    EXPECT_EQ(Model::ShownRestartHour(23), 23);
    EXPECT_EQ(Model::ShownRestartHour(24), 0);
    EXPECT_EQ(Model::ShownRestartMinute(59), 59);
    EXPECT_EQ(Model::ShownRestartMinute(60), 0);

    Model model(&m_site);
    EXPECT_FALSE(model.AreRestartInputsOpen(TRUE)); // nothing loaded yet
    ASSERT_TRUE(model.Load());
    EXPECT_TRUE(model.AreRestartInputsOpen(TRUE));
    EXPECT_FALSE(model.AreRestartInputsOpen(FALSE));
}

// Looking at the page and sending stores nothing: values the lists and the picker show only
// approximately, and flag bytes the checks show as set, go back as they came.
TEST_F(SystemSetupModelTest, WhatThePageShowsGoesBackAsItCame)
{
    const Bytes system = m_site.m_files[Model::SYSTEM_FILE];
    const Bytes loss = m_site.m_files[Model::VIDEO_LOSS_FILE];
    Model model(&m_site);
    ASSERT_TRUE(model.Load());
    SendAsShown(model);
    const CSetupPageModel::tagSENDRESULT result = model.Send();
    EXPECT_FALSE(result.Stored());
    EXPECT_EQ(m_site.m_stores, 0);
    EXPECT_TRUE(m_site.m_audits.empty());
    EXPECT_EQ(m_site.m_files[Model::SYSTEM_FILE], system);
    EXPECT_EQ(m_site.m_files[Model::VIDEO_LOSS_FILE], loss);
}

// A restart period past the three choices shows as monthly and goes back as it came when left
// so; a choice replaces it.
TEST_F(SystemSetupModelTest, ARestartPeriodItCannotShowGoesBackAsItCame)
{
    tagSYSTEMFILE file = SystemFile();
    file.body.nRestartPeriod = 7;
    m_site.m_files[Model::SYSTEM_FILE] = RecordBytes(file);
    Model model(&m_site);
    ASSERT_TRUE(model.Load());
    EXPECT_EQ(Model::ShownPeriod(model.System().nRestartPeriod), Model::PERIOD_MONTHLY);
    SendAsShown(model);
    EXPECT_EQ(model.System().nRestartPeriod, 7);
    EXPECT_FALSE(model.Send().Stored());
    Model::tagRESTARTINPUT restart;
    restart.bUse = TRUE;
    restart.nPeriod = Model::PERIOD_DAILY;
    restart.nEvery = 1;
    model.StoreNewRestart(restart);
    EXPECT_EQ(model.System().nRestartPeriod, Model::PERIOD_DAILY);
}

// An edit is stored, with the bytes the page does not touch as they came.
TEST_F(SystemSetupModelTest, AnEditIsStoredAndTheRestKept)
{
    Model model(&m_site);
    ASSERT_TRUE(model.Load());
    SendAsShown(model);
    model.StoreShutdown(1, TRUE, 22, 3);
    Model::tagRESTARTINPUT restart;
    restart.bUse = TRUE;
    restart.nPeriod = Model::PERIOD_MONTHLY;
    restart.nEvery = 2;
    restart.nHour = 0; // as shown
    restart.nMinute = 45;
    restart.nDay = 12;
    model.StoreNewRestart(restart);
    Model::tagLOSSINPUT lossInput = model.GetShownVideoLoss();
    lossInput.bAlarm = FALSE;
    lossInput.bBeep = TRUE;
    lossInput.nSeconds = 10;
    model.StoreVideoLoss(lossInput);
    EXPECT_TRUE(model.Send().Stored());

    tagSYSTEMFILE expected = SystemFile();
    expected.body.byShutdownMinute[1] = 30;
    expected.body.byRestartMinute = 45;
    EXPECT_EQ(m_site.m_files[Model::SYSTEM_FILE], RecordBytes(expected));
    tagVLOSSSETUP loss = VideoLoss();
    loss.byAlarmOut = 0;
    loss.byBeep = 1;
    loss.nSeconds = 10;
    EXPECT_EQ(m_site.m_files[Model::VIDEO_LOSS_FILE], RecordBytes(loss));
    ASSERT_EQ(m_site.m_audits.size(), 1u);
    EXPECT_EQ(m_site.m_audits[0], Model::AUDIT_MESSAGE);
}
} // namespace
