// The record schedule page's rules without a window: what the recording mode boxes do to the
// selected cells and show of them, the cells' texts, the camera and its display mode, the cameras
// the copy menus offer and the toggles of each site; then the files against a scripted site: a
// refused download stores nothing, an unchanged Send sends nothing, an edit goes out as the
// model's bytes in the form the site keeps.
#include "ScriptedSite.h"
#include "TempFolder.h"

#include "lang/LangManager.h"
#include "remotesetup/ScheduleSetupModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Model = CScheduleSetupModel;
constexpr DWORD C = SCHEDULE_CONTINUOUS, M = SCHEDULE_MOTION, S = SCHEDULE_SENSOR,
                A = SCHEDULE_PRE_ALARM;
constexpr int U = Model::BOX_UNCHECKED, K = Model::BOX_CHECKED, I = Model::BOX_INDETERMINATE;

// The site takes files over when told, and receives the 16-channel form as bytes.
class ScheduleSite : public ScriptedSite
{
public:
    using ScriptedSite::ScriptedSite;
    BOOL ApplySetupFiles() override
    {
        ++m_applied;
        return TRUE;
    }
    BOOL UploadBytes(const void* pData, int nLength, LPCSTR pszName, int) override
    {
        ++m_stores;
        const auto* bytes = static_cast<const BYTE*>(pData);
        m_files[pszName].assign(bytes, bytes + nLength);
        return !m_refuseUpload;
    }
    int m_applied = 0;
};

class ScheduleModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CLangManager::LoadLanguage(
            (std::string(NORVALE_SOURCE_DIR) + "/res/lang/English(US).txt").c_str(), 2);
        // The site's schedule: camera 1 records on motion at Saturday 08:00 and on sensor with
        // pre-alarm at Saturday 09:00; one yearly holiday.
        m_schedule.ModifyRecordFlag(0, 1, 8, ~DWORD(0), M);
        m_schedule.ModifyRecordFlag(0, 1, 9, ~DWORD(0), S | A);
        tagHOLIDAY day{2026, 12, 25, {}};
        m_schedule.GetHolidayManager()->Insert(&day, 1);
        m_site.m_files[Model::SCHEDULE_FILE] = m_schedule.Build(SCHEDULE_CAMERAS);
        m_site.m_files[Model::HOLIDAY_FILE] = m_schedule.GetHolidayManager()->Build();
    }
    Model& Loaded()
    {
        EXPECT_TRUE(m_model.Load());
        return m_model;
    }

    CSRecordSchedule m_schedule; // what the site holds
    TempFolder m_tmp{"norvale-schedule-model"};
    ScheduleSite m_site{m_tmp.Path() / "remote"};
    Model m_model{&m_site};
};

TEST(ScheduleSetupRulesTest, EachBoxClearsAndSetsByTheFlagsRules)
{
    const struct
    {
        int box;
        BOOL checked;
        DWORD before, clear, set;
    } cases[] = {
        {Model::BOX_CONTINUOUS, TRUE, M | A, M | S | A, C},
        {Model::BOX_CONTINUOUS, FALSE, C, C, 0},
        {Model::BOX_MOTION, TRUE, C, C, M},
        {Model::BOX_MOTION, FALSE, M | A, M | A, 0}, // the last of motion and sensor
        {Model::BOX_MOTION, FALSE, M | S | A, M, 0}, // sensor keeps pre-alarm
        {Model::BOX_MOTION, FALSE, M, M, 0},
        {Model::BOX_SENSOR, TRUE, 0, C, S},
        {Model::BOX_SENSOR, FALSE, S | A, S | A, 0},
        {Model::BOX_SENSOR, FALSE, M | S | A, S, 0},
        {Model::BOX_PRE_ALARM, TRUE, 0, C, A | M}, // pre-alarm alone brings motion
        {Model::BOX_PRE_ALARM, TRUE, C, C, A | M},
        {Model::BOX_PRE_ALARM, TRUE, S, C, A},
        {Model::BOX_PRE_ALARM, FALSE, M | A, A, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.box << " " << c.checked << " " << c.before);
        DWORD clear = 0xDEAD, set = 0xBEEF;
        Model::FlagMasks(c.box, c.checked, c.before, &clear, &set);
        EXPECT_EQ(clear, c.clear);
        EXPECT_EQ(set, c.set);
    }
}

TEST(ScheduleSetupRulesTest, ACellShowsItsModes)
{
    CLangManager::LoadLanguage(
        (std::string(NORVALE_SOURCE_DIR) + "/res/lang/English(US).txt").c_str(), 2);
    const struct
    {
        DWORD flags;
        const char* text;
    } cases[] = {
        {0, "None"},
        {C, "Continuous"},
        {C | M | S | A, "Continuous"}, // continuous whatever else is set
        {M, "Motion"},
        {S | A, "Sensor:Pre-alarm"},
        {M | S | A, "Motion:Sensor:Pre-alarm"},
        {A, "Pre-alarm"},
        {0x0100, ""}, // a flag the page does not know shows nothing of it
    };
    for (const auto& c : cases)
        EXPECT_STREQ(Model::CellText(c.flags), c.text) << c.flags;
    EXPECT_STREQ(Model::CameraText(0), "Camera 1");
    EXPECT_STREQ(Model::CameraText(31), "Camera 32");
    EXPECT_STREQ(Model::DisplayModeKey(Model::MODE_SIMPLE), "_IDS_SETUP_SC_BTN_DISPLAYMODE_SIMPLE");
    EXPECT_STREQ(Model::DisplayModeKey(Model::MODE_ADVANCED),
                 "_IDS_SETUP_SC_BTN_DISPLAYMODE_ADVANCED");
    EXPECT_FALSE(Model::IsExpanded(Model::MODE_SIMPLE));
    EXPECT_TRUE(Model::IsExpanded(Model::MODE_ADVANCED));
}

TEST(ScheduleSetupRulesTest, TogglesOfASiteWhoseModelIsKnownOrNot)
{
    TempFolder tmp("norvale-schedule-toggles");
    ScriptedSite site(tmp.Path() / "remote");
    site.m_model.nSiteModel = 1032;
    EXPECT_EQ(Model::ToggleCountOfSite(&site, TRUE), 32);
    EXPECT_EQ(Model::ToggleCountOfSite(&site, FALSE), 16);
    site.m_model.nSiteModel = 1004;
    EXPECT_EQ(Model::ToggleCountOfSite(&site, TRUE), 4);
    site.m_bKnowsModel = FALSE;
    EXPECT_EQ(Model::ToggleCountOfSite(&site, TRUE), 16);
    EXPECT_EQ(Model::ToggleCountOfSite(nullptr, TRUE), 16);
}

// The boxes show what the selected cells share; a click changes every selected cell.
TEST_F(ScheduleModelTest, TheBoxesShowAndChangeTheSelectedCells)
{
    Loaded();
    EXPECT_FALSE(m_model.CanEditFlags());
    EXPECT_EQ(m_model.GetBoxStates(), (Model::tagBOXSTATES{U, U, U, U}));
    // Saturday 07:00 continuous (the default), 08:00 motion, 09:00 sensor and pre-alarm.
    m_model.SetSelection({{1, 7}, {1, 8}, {1, 9}});
    EXPECT_TRUE(m_model.CanEditFlags());
    EXPECT_EQ(m_model.GetBoxStates(), (Model::tagBOXSTATES{I, I, I, I}));
    m_model.SetSelection({{1, 8}, {1, 9}});
    EXPECT_EQ(m_model.GetBoxStates(), (Model::tagBOXSTATES{U, I, I, I}));

    // An indeterminate box clicked is unchecked: motion leaves 08:00 with nothing, and 09:00
    // keeps its pre-alarm by its sensor.
    Model::tagBOXCLICK click = m_model.ClickBox(Model::BOX_MOTION, m_model.GetBoxStates());
    EXPECT_EQ(click.states, (Model::tagBOXSTATES{U, U, I, I}));
    EXPECT_TRUE(click.bReselect);
    EXPECT_EQ(m_model.Schedule().GetRecordFlag(0, 1, 8), 0u);
    EXPECT_EQ(m_model.Schedule().GetRecordFlag(0, 1, 9), S | A);
    EXPECT_EQ(m_model.GetBoxStates(), (Model::tagBOXSTATES{U, U, I, I}));

    // Pre-alarm brings motion where neither motion nor sensor was.
    click = m_model.ClickBox(Model::BOX_PRE_ALARM, m_model.GetBoxStates());
    EXPECT_EQ(click.states[Model::BOX_PRE_ALARM], U); // was indeterminate
    click = m_model.ClickBox(Model::BOX_PRE_ALARM, click.states);
    EXPECT_EQ(m_model.Schedule().GetRecordFlag(0, 1, 8), M | A);
    EXPECT_EQ(m_model.Schedule().GetRecordFlag(0, 1, 9), S | A);

    // Continuous checked clears the others' boxes and is not worked out again.
    click = m_model.ClickBox(Model::BOX_CONTINUOUS, {U, K, K, K});
    EXPECT_EQ(click.states, (Model::tagBOXSTATES{K, U, U, U}));
    EXPECT_FALSE(click.bReselect);
    EXPECT_EQ(m_model.Schedule().GetRecordFlag(0, 1, 8), C);
    EXPECT_EQ(m_model.Schedule().GetRecordFlag(0, 1, 9), C);
    // Unchecked, it leaves the other boxes as shown.
    click = m_model.ClickBox(Model::BOX_CONTINUOUS, {K, U, I, U});
    EXPECT_EQ(click.states, (Model::tagBOXSTATES{U, U, I, U}));
    EXPECT_EQ(m_model.Schedule().GetRecordFlag(0, 1, 8), 0u);
    // Other cameras and cells are untouched.
    EXPECT_EQ(m_model.Schedule().GetRecordFlag(1, 1, 8), C);
    EXPECT_EQ(m_model.Schedule().GetRecordFlag(0, 1, 7), C);
    EXPECT_STREQ(m_model.GetCellText(1, 8), "None");
}

TEST_F(ScheduleModelTest, TheSelectionKeepsNoMoreThanTheGridsCells)
{
    Loaded();
    std::vector<Model::tagCELL> cells;
    for (int hour = 0; hour < SCHEDULE_HOURS; ++hour)
        for (int row = 0; row < SCHEDULE_DAY_KINDS; ++row)
            cells.emplace_back(row, hour);
    cells.emplace_back(0, 0); // beyond the grid's 72
    m_model.SetSelection(cells);
    ASSERT_EQ(m_model.GetSelection().size(), size_t(Model::MAX_SELECTION));
    EXPECT_EQ(m_model.GetSelection().back(), Model::tagCELL(2, 23));
    // Saturday 08:00 and 09:00 differ from the rest.
    EXPECT_EQ(m_model.GetBoxStates(), (Model::tagBOXSTATES{I, I, I, I}));
    m_model.ClickBox(Model::BOX_SENSOR, m_model.GetBoxStates());
    for (const auto& cell : cells)
        EXPECT_EQ(m_model.Schedule().GetRecordFlag(0, cell.first, cell.second) & S, 0u);
}

// The camera edited, its display mode and split minutes, and the cameras each menu offers.
TEST_F(ScheduleModelTest, CamerasAreChosenCopiedAndRestored)
{
    Loaded();
    EXPECT_EQ(m_model.GetCamera(), 0);
    EXPECT_FALSE(m_model.SelectCamera(0));
    EXPECT_FALSE(m_model.SelectCamera(-1));
    EXPECT_FALSE(m_model.SelectCamera(SCHEDULE_CAMERAS));
    ASSERT_TRUE(m_model.SelectCamera(2));
    EXPECT_STREQ(m_model.GetTitle(), "Camera 3");

    m_model.SetDisplayMode(Model::MODE_ADVANCED);
    EXPECT_EQ(m_model.GetDisplayMode(), Model::MODE_ADVANCED);
    EXPECT_EQ(m_model.Schedule().GetDisplayMode(0), Model::MODE_SIMPLE);
    EXPECT_FALSE(m_model.SetSplitMinute(0, 5, -1)); // the grid had none
    EXPECT_EQ(m_model.GetSplitMinute(0, 5), int(SCHEDULE_WHOLE_HOUR));
    EXPECT_TRUE(m_model.SetSplitMinute(0, 5, 20));
    EXPECT_EQ(m_model.Schedule().GetTimeZone(2, 0, 5), 20);

    // Copy To lists the other cameras shown; Restore From every other camera.
    const std::vector<int> shown = {0, 1, 3};
    EXPECT_EQ(m_model.CopyToChoices(0x0F), shown);
    EXPECT_EQ(m_model.CopyToChoices(0), std::vector<int>());
    const std::vector<int> restore = m_model.RestoreFromChoices();
    ASSERT_EQ(restore.size(), 31u);
    EXPECT_EQ(restore[1], 1);
    EXPECT_EQ(restore[2], 3);

    // All cameras, hidden ones included, take camera 3's schedule.
    m_model.CopyToAll();
    for (int camera : {0, 3, 31})
    {
        EXPECT_EQ(m_model.Schedule().GetTimeZone(camera, 0, 5), 20) << camera;
        EXPECT_EQ(m_model.Schedule().GetDisplayMode(camera), Model::MODE_ADVANCED) << camera;
    }
    m_model.Schedule().ModifyRecordFlag(20, 2, 7, ~DWORD(0), S);
    EXPECT_TRUE(m_model.RestoreFrom(20));
    EXPECT_STREQ(m_model.GetCellText(2, 7), "Sensor");
    EXPECT_TRUE(m_model.CopyTo(5));
    EXPECT_EQ(m_model.Schedule().GetRecordFlag(5, 2, 7), S);
}

// A file that did not come leaves nothing loaded and nothing sent, whatever is edited.
TEST_F(ScheduleModelTest, ARefusedDownloadStoresNothing)
{
    for (const char* missing : {Model::SCHEDULE_FILE, Model::HOLIDAY_FILE})
    {
        SCOPED_TRACE(missing);
        TempFolder tmp("norvale-schedule-refused");
        ScheduleSite site(tmp.Path() / "remote");
        site.m_files = m_site.m_files;
        site.m_files.erase(missing);
        Model model(&site);
        EXPECT_FALSE(model.Load());
        EXPECT_FALSE(model.IsLoaded());
        model.Schedule().ModifyRecordFlag(0, 0, 0, ~DWORD(0), M);
        EXPECT_FALSE(model.IsScheduleChanged());
        const Model::tagSENDRESULT result = model.Send();
        EXPECT_FALSE(result.bScheduleSent || result.bHolidaySent || result.bApplied ||
                     result.bFailed);
        EXPECT_EQ(site.m_stores, 0);
        EXPECT_EQ(site.m_applied, 0);
        EXPECT_TRUE(site.m_audits.empty());
    }
}

// An unchanged Send sends nothing; an edit goes out as the model's bytes, the other file not at
// all, in the form each site keeps.
TEST_F(ScheduleModelTest, OnlyTheChangedFileGoesOutInTheSitesForm)
{
    const std::vector<BYTE> holidays = m_site.m_files[Model::HOLIDAY_FILE];
    for (BOOL whole : {TRUE, FALSE})
    {
        SCOPED_TRACE(whole);
        TempFolder tmp("norvale-schedule-send");
        ScheduleSite site(tmp.Path() / "remote");
        const int cameras = whole ? SCHEDULE_CAMERAS : SCHEDULE_CAMERAS_16;
        site.m_files = m_site.m_files;
        site.m_files[Model::SCHEDULE_FILE] = m_schedule.Build(cameras);
        site.m_bNewer = whole;
        Model model(&site);
        ASSERT_TRUE(model.Load());
        Model::tagSENDRESULT result = model.Send();
        EXPECT_FALSE(result.bScheduleSent || result.bHolidaySent || result.bApplied);
        EXPECT_EQ(site.m_stores, 0);
        EXPECT_TRUE(site.m_audits.empty());

        model.SetSelection({{0, 23}});
        model.ClickBox(Model::BOX_SENSOR, model.GetBoxStates());
        result = model.Send();
        EXPECT_TRUE(result.bScheduleSent);
        EXPECT_FALSE(result.bHolidaySent || result.bFailed);
        EXPECT_TRUE(result.bApplied);
        EXPECT_EQ(site.m_files[Model::SCHEDULE_FILE], model.Schedule().Build(cameras));
        EXPECT_EQ(site.m_files[Model::HOLIDAY_FILE], holidays);
        EXPECT_EQ(site.m_stores, 1);
        EXPECT_EQ(site.m_applied, 1);
        EXPECT_EQ(site.m_audits, std::vector<std::string>{Model::AUDIT_MESSAGE});
    }
}
} // namespace
