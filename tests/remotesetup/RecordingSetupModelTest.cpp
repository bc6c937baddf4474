// The recording page's rules without a window: what each control may do for the records that
// loaded and the site's cameras and boards, what a row shows for the stored values, the list
// items, the switch between the halves of a 32-camera site, an older site's one choice for every
// row, the record rates the coordinators grant; then against a scripted site: a refused load
// stores nothing, an unchanged Send stores nothing, an edit stores its record byte for byte.
#include "RecordBytes.h"
#include "ScriptedSite.h"
#include "TempFolder.h"

#include "remotesetup/RecordingSetupModel.h"
#include "setup/SetupRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using Model = CRecordingSetupModel;
using Bytes = std::vector<BYTE>;

constexpr uint32_t kQuadBoard = 2;

class RecordingSetupModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_site.m_bCapability = true; // the site tells its capture boards
        m_recording.nRecordFrames[0] = 7;
        m_recording.nRecordFrames[1] = 12;
        m_recording.szFullOnMotion[3] = 'x'; // bytes the page never shows go back as they came
        m_defaults.byPal = 1;
        m_defaults.byResolution = Model::CODE_LARGE;
        m_defaults.nWidth = 768;
        m_defaults.byRecordQuality = 3;
        m_defaults.byTransferQuality = 4;
        m_defaults.byReserved2[9] = 0x55;
        for (int camera = 0; camera < Model::MAX_CAMERAS; ++camera)
        {
            m_cameras.byResolution[camera] = Model::CODE_MIDDLE;
            m_cameras.nWidth[camera] = 384;
            m_cameras.nHeight[camera] = 288;
            m_cameras.byRecordQuality[camera] = 2;
            m_cameras.byTransferQuality[camera] = 1;
            m_cameras.nEmergencyFrames[camera] = 5;
        }
        m_cameras.byReserved[1][4] = 0x66;
        m_site.m_capability.nBoardCount = 1;
        m_site.m_capability.nDecoderCount = 4;
        m_site.m_capability.dwBoardType[0] = kQuadBoard;
    }
    // A model of `cameras` cameras of which `present` are fitted, loaded from the site.
    Model& Load(int cameras, DWORD present)
    {
        m_site.m_records[ST_cfgRecording] = RecordBytes(m_recording);
        m_site.m_records[ST_cfgRecordingDefault] = RecordBytes(m_defaults);
        m_site.m_records[ST_cfgCameraRecording] = RecordBytes(m_cameras);
        m_model = std::make_unique<Model>(&m_site, cameras, present);
        m_model->Load();
        return *m_model;
    }

    tagRECSETUP m_recording{};
    tagRECDEFAULT m_defaults{};
    tagCAMRECSETUP m_cameras{};
    TempFolder m_tmp{"norvale-recording-model"};
    ScriptedSite m_site{m_tmp.Path() / "remote"};
    std::unique_ptr<Model> m_model;
};

// What the controls may do: the record rates need the recording record and the defaults, the
// cameras' values the defaults and (on a site that keeps it) the per-camera record.
TEST_F(RecordingSetupModelTest, ControlsAreUsableOnlyForWhatLoaded)
{
    struct Case
    {
        const char* what;
        BOOL newer;
        int refused;
        BOOL everything, frames, cameras;
    };
    const Case cases[] = {
        {"all loaded", TRUE, 0, TRUE, TRUE, TRUE},
        {"no recording record", TRUE, ST_cfgRecording, FALSE, FALSE, TRUE},
        {"no defaults", TRUE, ST_cfgRecordingDefault, FALSE, FALSE, FALSE},
        {"no per-camera record", TRUE, ST_cfgCameraRecording, FALSE, TRUE, FALSE},
        {"older site keeps none", FALSE, ST_cfgCameraRecording, TRUE, TRUE, TRUE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_site.m_bNewer = c.newer;
        m_site.m_refuseLoad = {c.refused};
        Model& model = Load(16, 0xFFFF);
        EXPECT_EQ(model.IsEverythingLoaded(), c.everything);
        EXPECT_EQ(model.CanEditRecordFrames(), c.frames);
        EXPECT_EQ(model.CanEditCameraValues(), c.cameras);
    }
}

// The cameras fitted, the halves, the groups of rows, the sliders by the boards' answer.
TEST_F(RecordingSetupModelTest, SiteShapeDecidesRowsHalvesAndSliders)
{
    tagHWSETUP hardware{};
    hardware.byCamera[0] = 0x01;
    hardware.byCamera[2] = 0x10; // pan/tilt bits only: not switched on
    hardware.byCamera[31] = 0x0F;
    EXPECT_EQ(Model::PresentCameras(hardware), 0x80000001u);

    struct Case
    {
        int cameras;
        int rows, groups;
        BOOL halves;
    };
    for (const Case& c : {Case{4, 4, 1, FALSE}, Case{8, 8, 2, FALSE}, Case{16, 16, 4, FALSE},
                          Case{32, 16, 8, TRUE}})
    {
        SCOPED_TRACE(c.cameras);
        Model& model = Load(c.cameras, 0x5);
        EXPECT_EQ(model.ShownRows(), c.rows);
        EXPECT_EQ(model.GetGroupCount(), c.groups);
        EXPECT_EQ(model.HasTwoHalves(), c.halves);
    }

    Model& model = Load(16, 0x5);
    EXPECT_TRUE(model.IsRowSliderEnabled(0));
    EXPECT_FALSE(model.IsRowSliderEnabled(1)); // not fitted
    EXPECT_FALSE(model.HasOneDecoder());
    m_site.m_capability.nDecoderCount = 1;
    EXPECT_TRUE(Load(16, 0x5).HasOneDecoder());
    m_site.m_bCapability = false; // no coordinators: no slider moves, one decoder or not
    Model& silent = Load(16, 0x5);
    EXPECT_FALSE(silent.IsRowSliderEnabled(0));
    EXPECT_FALSE(silent.HasOneDecoder());
}

TEST_F(RecordingSetupModelTest, ListsHoldTheBoardsResolutionsAndFiveQualities)
{
    EXPECT_EQ(Load(16, 1).ResolutionListCodes(),
              (std::vector<int>{Model::CODE_SMALL, Model::CODE_MIDDLE, Model::CODE_LARGE}));
    m_site.m_capability.dwBoardType[0] = SITE_BOARD_QVC6612A;
    EXPECT_EQ(Load(16, 1).ResolutionListCodes(),
              (std::vector<int>{Model::CODE_MIDDLE, Model::CODE_LARGE}));
    EXPECT_STREQ(Model::QualityKey(0), "_IDS_QUALITY_BEST");
    EXPECT_STREQ(Model::QualityKey(4), "_IDS_QUALITY_LOWEST");
    EXPECT_EQ(Model::QualityKey(5), nullptr);
    EXPECT_EQ(Model::QualityKey(-1), nullptr);
}

// A row shows its camera's stored values; an absent camera's emergency rate shows 0, and the
// all-camera emergency slider counts the present ones only.
TEST_F(RecordingSetupModelTest, RowsShowTheStoredValues)
{
    m_cameras.nWidth[1] = 768;
    m_cameras.byRecordQuality[1] = 4;
    m_cameras.byTransferQuality[1] = 7; // beyond the list: shown as no selection, kept
    m_cameras.nEmergencyFrames[1] = 9;
    Model& model = Load(32, 0x2);
    const Model::tagROWLISTS lists = model.ShowRowLists(1);
    EXPECT_EQ(lists.nResolution, 2);
    EXPECT_EQ(lists.nRecordQuality, 4);
    EXPECT_EQ(lists.nTransferQuality, 7);
    EXPECT_EQ(model.GetShownResolution(1), 2);
    EXPECT_EQ(model.GetShownEmergencyFrames(1), 9);
    EXPECT_EQ(model.GetShownEmergencyFrames(0), 0); // stored 5, not fitted
    EXPECT_EQ(model.GetStoredRecordFrames(1), 12);
    EXPECT_EQ(model.GetStoredRecordFrames(Model::MAX_CAMERAS), 0);
    EXPECT_TRUE(model.HasShownEmergencyFrames(0));
    EXPECT_FALSE(model.HasShownEmergencyFrames(16)); // cameras 17-32 are absent
    EXPECT_EQ(model.ShowRowLists(-1).nResolution, -1);
}

TEST_F(RecordingSetupModelTest, ScrollingSwitchesHalvesOnlyFromTheOtherEnd)
{
    struct Case
    {
        BOOL down, up;
        int position, first;
        BOOL switched;
        int newPosition, newFirst;
    };
    const Case cases[] = {
        {TRUE, FALSE, Model::SCROLL_TOP, 0, TRUE, Model::SCROLL_BOTTOM, 16},
        {FALSE, TRUE, Model::SCROLL_BOTTOM, 16, TRUE, Model::SCROLL_TOP, 0},
        {TRUE, FALSE, Model::SCROLL_BOTTOM, 16, FALSE, Model::SCROLL_BOTTOM, 16},
        {FALSE, TRUE, Model::SCROLL_TOP, 0, FALSE, Model::SCROLL_TOP, 0},
        {FALSE, FALSE, Model::SCROLL_TOP, 0, FALSE, Model::SCROLL_TOP, 0}, // a thumb drag
        // An activation puts the thumb at the top but keeps the half shown.
        {TRUE, FALSE, Model::SCROLL_TOP, 16, TRUE, Model::SCROLL_BOTTOM, 16},
    };
    for (const Case& c : cases)
    {
        int position = c.position;
        int first = c.first;
        EXPECT_EQ(Model::SwitchHalf(c.down, c.up, &position, &first), c.switched);
        EXPECT_EQ(position, c.newPosition);
        EXPECT_EQ(first, c.newFirst);
    }
}

// An older site records every camera alike: a row's choice goes to every shown camera fitted.
TEST_F(RecordingSetupModelTest, OlderSitesChoiceGoesToEveryShownCameraFitted)
{
    m_site.m_bNewer = FALSE;
    Model& model = Load(8, 0b1011);
    EXPECT_EQ(model.Cameras().nWidth[0], 640); // the defaults' large picture, as stored
    model.ChooseRowResolution(0, 1, 0);
    for (int camera : {0, 1, 3})
    {
        SCOPED_TRACE(camera);
        EXPECT_EQ(model.Cameras().nWidth[camera], 160);
        EXPECT_EQ(model.GetShownResolution(camera), 0);
        EXPECT_EQ(model.SharedRowSelection(camera, 0), 0);
    }
    EXPECT_EQ(model.Cameras().nWidth[2], 640);
    EXPECT_EQ(model.SharedRowSelection(2, 0), -1);

    // A site keeping a record per camera: the row's camera alone.
    m_site.m_bNewer = TRUE;
    Model& newer = Load(8, 0b1011);
    newer.ChooseRowResolution(0, 1, 2);
    EXPECT_EQ(newer.Cameras().nWidth[1], 640);
    EXPECT_EQ(newer.Cameras().byResolution[1], Model::CODE_LARGE);
    for (int camera : {0, 3})
        EXPECT_EQ(newer.Cameras().nWidth[camera], 384);
    newer.ChooseRowResolution(0, 2, 0); // not fitted
    EXPECT_EQ(newer.Cameras().nWidth[2], 384);
}

// The record rates are the coordinators' grants; without them nothing moves.
TEST_F(RecordingSetupModelTest, RecordRatesAreTheGrants)
{
    Model& model = Load(4, 0xF);
    model.CreateCoordinators();
    model.ConfigureCoordinators();
    model.CoordinateShownRows(0);
    model.MoveRecordFrames(0, 3);
    int granted = -1;
    ASSERT_TRUE(model.GetGrantedFrames(0, &granted));
    EXPECT_EQ(model.Recording().nRecordFrames[0], granted);
    EXPECT_EQ(model.MoveAllRecordFrames(0), 1); // never 0 while cameras record
    for (int camera = 0; camera < 4; ++camera)
    {
        ASSERT_TRUE(model.GetGrantedFrames(camera, &granted));
        EXPECT_EQ(model.Recording().nRecordFrames[camera], granted);
    }
    EXPECT_TRUE(model.TakeDefaultFrames());
    ASSERT_TRUE(model.GetGrantedFrames(1, &granted));
    EXPECT_EQ(model.Recording().nRecordFrames[1], granted);

    m_site.m_bCapability = false;
    Model& silent = Load(4, 0xF);
    silent.CreateCoordinators();
    silent.MoveRecordFrames(0, 3);
    silent.RegrantFrames(TRUE);
    EXPECT_FALSE(silent.TakeDefaultFrames());
    EXPECT_EQ(RecordBytes(silent.Recording()), RecordBytes(m_recording));
}

// Looking stores nothing; a refused load never replaces the site's record; an edit stores its
// record with every byte the page does not touch as it came.
TEST_F(RecordingSetupModelTest, SendStoresOnlyWhatLoadedAndChanged)
{
    m_site.m_bCapability = false;
    Model& model = Load(16, 0xFFFF);
    for (int camera = 0; camera < 16; ++camera)
        model.ShowRowLists(camera);
    Model::tagSENDRESULT result = model.Send();
    EXPECT_FALSE(result.Stored());
    EXPECT_EQ(m_site.m_stores, 0);

    model.MoveEmergencyFrames(3, 0);
    result = model.Send();
    EXPECT_FALSE(result.Failed());
    tagCAMRECSETUP expected = m_cameras;
    expected.nEmergencyFrames[3] = 1;
    EXPECT_EQ(m_site.m_records[ST_cfgCameraRecording], RecordBytes(expected));
    EXPECT_EQ(m_site.m_records[ST_cfgRecordingDefault], RecordBytes(m_defaults));
    EXPECT_EQ(m_site.m_stores, 1);

    m_site.m_stores = 0;
    m_site.m_refuseLoad = {ST_cfgCameraRecording};
    Model& refused = Load(16, 0xFFFF);
    refused.MoveEmergencyFrames(3, 2);
    refused.ChooseShownResolution(0, 0);
    refused.Send();
    EXPECT_EQ(m_site.m_records[ST_cfgCameraRecording], RecordBytes(m_cameras));
}
} // namespace
