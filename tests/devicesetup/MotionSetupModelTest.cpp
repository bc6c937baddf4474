// The motion page's records, areas and capture file against the simulator: what the site stores
// byte for byte on both site generations, the shorter capture file written back in its own size,
// a refused store sent again, a record that did not load never stored, and the area geometry
// between the shown picture and the site's picture pixels.
#include "RecordBytes.h"
#include "SetupSiteFixture.h"

#include "devicesetup/MotionSetupModel.h"
#include "setup/SetupManager.h"
#include "session/SiteModelCameras.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// Runs the motion page's model against a simulated site and compares what the site holds
// afterwards with what the model meant to send. A typical test opens the simulator, loads a model,
// edits its records and calls Send, then reads the records or files back from the site. The
// helpers seed files, restart the simulator with other options and set the picture sizes on which
// the area geometry depends. The tests at the end need no site and check the model's static rules
// for steps, slider positions, camera counts and dragged areas.
class MotionModelTest : public SetupSiteFixture
{
protected:
    std::vector<BYTE> StoredFile(const char* name) const
    {
        return ReadAll<std::vector<BYTE>>(SiteFile(name));
    }
    // A setup record as the site now answers it.
    std::vector<BYTE> StoredRecord(int type)
    {
        // The buffer must have the record's full size before the call, since LoadSetup is handed
        // only a bare pointer.
        std::vector<BYTE> record(size_t(SetupManager::GetTypeSize(type)), 0);
        EXPECT_TRUE(Site().LoadSetup(type, record.data())) << type;
        return record;
    }
    // Gives a test a fresh simulator with other options halfway through. The running one is killed
    // first, then the fixture is taken down and set up by hand, because the framework does this
    // only once per test.
    void Restart(std::vector<std::string> args)
    {
        m_sim.Kill(SIGKILL);
        TearDown();
        SetUp();
        Open(std::move(args));
    }
    std::string WriteSeed(const char* name, const std::vector<BYTE>& bytes) const
    {
        const std::filesystem::path path = m_dir / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path.string();
    }
    // Per-camera picture sizes of the site's recording record (cameras from 0).
    void StorePictureSizes(std::initializer_list<std::pair<int, CSize>> sizes)
    {
        // The record is loaded before the sizes are changed, so the site's other recording
        // settings go back as they came.
        tagCAMRECSETUP rec{};
        ASSERT_TRUE(Site().LoadSetup(ST_cfgCameraRecording, &rec));
        for (const auto& [camera, size] : sizes)
        {
            rec.nWidth[camera] = size.cx;
            rec.nHeight[camera] = size.cy;
        }
        ASSERT_TRUE(Site().SaveSetup(ST_cfgCameraRecording, &rec));
    }
};

TEST_F(MotionModelTest, TheSiteStoresEveryEditedRecordAndFileByteForByte)
{
    Open();
    CMotionSetupModel model(&Site());
    ASSERT_TRUE(model.IsExtendedMotion());
    ASSERT_TRUE(model.IsMotionControlOffered());
    ASSERT_TRUE(model.Load());
    ASSERT_NE(model.MotionControl(), nullptr);

    // From here each of the eight things the page can store gets at least one change, which is
    // what the count of 8 after Send rests on.
    model.MotionControl()->byUse[1] = 1;
    model.MotionControl()->nOutput[1] = 3;
    model.Speed() = 8;
    model.Alarm()[2] = 0;
    model.PreAlarm()[3] = 1;
    model.Division().nRotationTime = 30;
    model.Capture().chBrightness[0] = -5;
    model.Capture().chHue[1] = 12;
    model.Motion().MDSetupEx.bySensitivity[0] = 45;
    // Slot 1 is used, so the area the site already has in slot 0 stays and two are expected on
    // reading back.
    model.StoreShownArea(0, 1, CRect(40, 40, 80, 100));
    // Storing an area does not flag the camera by itself. The flag is part of the record compared
    // below.
    model.MarkUpdated(0);
    model.Recording().byContinuous[0] = 0;
    std::strcpy(model.Recording().szFullOnMotion, "1,2,");

    const CSetupPageModel::tagSENDRESULT result = model.Send();
    EXPECT_FALSE(result.Failed());
    // Seven setup records and the capture file.
    EXPECT_EQ(result.nStored, 8);
    // The model's own copy is the expected value, so the comparison also covers bytes the test
    // never touched.
    EXPECT_EQ(StoredRecord(ST_cfgMotionControl), RecordBytes(*model.MotionControl()));
    EXPECT_EQ(StoredRecord(ST_cfgRecordingSpeed), std::vector<BYTE>{8});
    EXPECT_EQ(StoredRecord(ST_cfgAlarmRecording),
              std::vector<BYTE>(model.Alarm(), model.Alarm() + 32));
    EXPECT_EQ(StoredRecord(ST_cfgPreAlarm),
              std::vector<BYTE>(model.PreAlarm(), model.PreAlarm() + 32));
    EXPECT_EQ(StoredRecord(ST_cfgScreenDivision), RecordBytes(model.Division()));
    EXPECT_EQ(StoredRecord(ST_cfgMotionDetection), RecordBytes(model.Motion().MDSetupEx));
    EXPECT_EQ(StoredRecord(ST_cfgRecording), RecordBytes(model.Recording()));
    EXPECT_EQ(StoredFile(CCaptureFile::NAME), RecordBytes(model.Capture()));

    // Read back by a new page, the area is where it was drawn.
    CMotionSetupModel again(&Site());
    // A second model has only the site to read from, so this proves the round trip and not the
    // first model's memory.
    ASSERT_TRUE(again.Load());
    const std::vector<CRect> areas = again.GetShownAreas(0);
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[1], CRect(40, 40, 80, 100));
    // Nothing changed: nothing goes, not even the areas whose grid the Send refreshes.
    const CSetupPageModel::tagSENDRESULT unchanged = again.Send();
    // Send recomputes the motion grid before it compares. The count stays 0 only because the grid
    // comes out the same as the one just stored.
    EXPECT_EQ(unchanged.nStored, 0);
    EXPECT_FALSE(unchanged.Failed());
}

// An older site keeps its areas in "MDSetup.dat" (cameras 1 to 16) and has neither the
// per-camera record nor the motion control record.
TEST_F(MotionModelTest, AnOlderSiteTakesItsAreasAsTheMotionFile)
{
    Open({"--version", "4.120 Patch1 Alpha2"});
    CMotionSetupModel model(&Site());
    ASSERT_FALSE(model.IsExtendedMotion());
    ASSERT_FALSE(model.IsMotionControlOffered());
    ASSERT_TRUE(model.Load());
    // Callers must check this pointer: without the record there is nothing to edit.
    EXPECT_EQ(model.MotionControl(), nullptr);
    EXPECT_EQ(model.GetShownAreas(2).size(), 1u);

    EXPECT_EQ(model.Send().nStored, 0) << "unchanged";
    model.StoreShownArea(2, 1, CRect(8, 8, 64, 64));
    // Index 15 is the last camera the older file has room for.
    model.Motion().MDSetupEx.bySensitivity[15] = 20;
    const CSetupPageModel::tagSENDRESULT result = model.Send();
    // The area and the sensitivity belong to the same file, so two edits make one store.
    EXPECT_EQ(result.nStored, 1);
    // The expected bytes come from the model's own conversion. The two checks after the comparison
    // make sure the edits really are in them.
    tagMDSETUP16 expected{};
    model.Motion().ToOld(&expected);
    EXPECT_EQ(StoredFile(CMotionSetupModel::MOTION_FILE), RecordBytes(expected));
    // The right edge of slot 1, stored as drawn.
    EXPECT_EQ(expected.area[2].rect[1][2], 64);
    EXPECT_EQ(expected.bySensitivity[15], 20);
}

TEST_F(MotionModelTest, AShortCaptureFileIsReadWithItsQualityAndWrittenBackShort)
{
    std::vector<BYTE> capture(CCaptureFile::SHORT_SIZE, 0);
    // Width and height are stored low byte first: 0x60 + 0x01 * 256 = 96 + 256 = 352.
    capture[4] = 0x60; // 352
    capture[5] = 0x01;
    capture[8] = 0xF0; // 240
    capture[12] = 7;   // brightness of camera 1
    Open({"--seed-file", std::string(CCaptureFile::NAME) + "=" + WriteSeed("capture", capture)});
    CMotionSetupModel model(&Site());
    ASSERT_TRUE(model.Load());
    EXPECT_TRUE(model.IsCaptureShort());
    // The short file is read with a fixed transfer quality, which the model supplies.
    EXPECT_EQ(model.Capture().byTransferQuality, CCaptureFile::SHORT_FILE_QUALITY);
    EXPECT_EQ(model.Capture().chBrightness[0], 7);

    model.Capture().chContrast[2] = 9;
    EXPECT_EQ(model.Send().nStored, 1);
    const std::vector<BYTE> written = StoredFile(CCaptureFile::NAME);
    const std::vector<BYTE> edited = RecordBytes(model.Capture());
    // Only the first SHORT_SIZE bytes of the record go back, so the supplied quality does not make
    // the file longer.
    EXPECT_EQ(written,
              std::vector<BYTE>(edited.begin(), edited.begin() + CCaptureFile::SHORT_SIZE));
}

// A capture file of any other size is refused, not cut or padded: the adjustments are not
// offered and the file is never written over.
TEST_F(MotionModelTest, ACaptureFileOfAnotherSizeIsNeverUsedNorWritten)
{
    for (size_t size : {size_t(0), size_t(100), size_t(267), size_t(271), size_t(300)})
    {
        SCOPED_TRACE(size);
        // Filled with ones, so a file overwritten with zeros or defaults would differ from the
        // seed.
        const std::vector<BYTE> seed(size, 1);
        Restart({"--seed-file", std::string(CCaptureFile::NAME) + "=" + WriteSeed("c", seed)});
        CMotionSetupModel model(&Site());
        EXPECT_FALSE(model.Load());
        EXPECT_FALSE(model.IsCaptureLoaded());
        // An edit attempted on a file that was not loaded. It must neither reach the site nor make
        // Send fail.
        model.ResetAdjustments(0);
        const CSetupPageModel::tagSENDRESULT result = model.Send();
        EXPECT_FALSE(result.Failed());
        EXPECT_EQ(StoredFile(CCaptureFile::NAME), seed);
    }
}

TEST_F(MotionModelTest, ARefusedStoreIsSentAgainAndAnUnloadedControlRecordIsNeverStored)
{
    // The simulator answers loads of this record but refuses to store it.
    Open({"--refuse-store", std::to_string(ST_cfgMotionControl)});
    {
        CMotionSetupModel model(&Site());
        ASSERT_TRUE(model.Load());
        // Two records are edited, one refused and one accepted, to show that a refusal does not
        // hold up the others.
        model.MotionControl()->nHours[0] = 2;
        model.Speed() = 3;
        const CSetupPageModel::tagSENDRESULT first = model.Send();
        EXPECT_EQ(first.nFailed, 1);
        EXPECT_EQ(first.nStored, 1);
        const CSetupPageModel::tagSENDRESULT second = model.Send();
        EXPECT_EQ(second.nFailed, 1) << "the reference stayed: sent again";
        // The speed went through the first time, so it now matches what the model remembers as
        // stored and is not sent twice.
        EXPECT_EQ(second.nStored, 0);
    }
    // This time the load itself is refused, so the model never learns what the site holds.
    Restart({"--refuse-setup", std::to_string(ST_cfgMotionControl)});
    // Taken from the simulator's file on disk, because the site no longer answers a load of this
    // record.
    const std::vector<BYTE> before = ReadAll<std::vector<BYTE>>(
        SiteFile(SetupManager::GetFileNameFromTypeName(ST_cfgMotionControl)));
    CMotionSetupModel model(&Site());
    EXPECT_TRUE(model.Load()) << "the rest of the page works";
    // Offered depends on the site's generation, loaded on the answer. The page has to tell the two
    // apart.
    EXPECT_TRUE(model.IsMotionControlOffered());
    EXPECT_FALSE(model.IsMotionControlLoaded());
    // The record can still be reached and edited in memory, so it is Send that has to hold it
    // back.
    model.MotionControl()->byUse[5] = 1;
    const CSetupPageModel::tagSENDRESULT result = model.Send();
    EXPECT_FALSE(result.Failed());
    // Counted apart from failures: the record was skipped, not refused.
    EXPECT_EQ(result.nNotLoaded, 1);
    EXPECT_EQ(ReadAll<std::vector<BYTE>>(
                  SiteFile(SetupManager::GetFileNameFromTypeName(ST_cfgMotionControl))),
              before);
}

// The site's motion grid follows each camera's recording resolution and the video standard.
TEST_F(MotionModelTest, TheMotionGridFollowsEveryCamerasResolutionAndStandard)
{
    Open();
    // Resolution code, video standard and the picture they lead to. The standard matters only for
    // code 2, where NTSC gives 240 lines and PAL 480. Code 7 gives the same 320 x 240 as code 0.
    const struct
    {
        BYTE code;
        BYTE pal;
        int width, height;
    } cases[] = {{0, 0, 320, 240}, {0, 1, 320, 240}, {1, 0, 160, 120}, {1, 1, 160, 120},
                 {2, 0, 640, 240}, {2, 1, 640, 480}, {7, 0, 320, 240}, {7, 1, 320, 240}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.code) + (c.pal ? " PAL" : " NTSC"));
        tagCAMRECSETUP rec{};
        ASSERT_TRUE(Site().LoadSetup(ST_cfgCameraRecording, &rec));
        std::fill(std::begin(rec.byResolution), std::end(rec.byResolution), c.code);
        ASSERT_TRUE(Site().SaveSetup(ST_cfgCameraRecording, &rec));
        CMotionSetupModel model(&Site());
        ASSERT_TRUE(model.Load());
        // Set after Load, which fills the capture record. Send then works out the grid from this
        // value.
        model.Capture().byPal = c.pal;
        model.Send();
        tagMDSETUPEX stored{};
        ASSERT_TRUE(Site().LoadSetup(ST_cfgMotionDetection, &stored));
        for (int camera = 0; camera < CMotionSetupModel::CAMERAS; ++camera)
        {
            // One cell is 8 pixels: 640 x 480 gives 80 x 60 cells, 160 x 120 gives 20 x 15.
            EXPECT_EQ(stored.area[camera].nValue[0], c.width / 8) << camera;
            EXPECT_EQ(stored.area[camera].nValue[1], c.height / 8) << camera;
        }
    }
}

TEST_F(MotionModelTest, AreasMapBetweenTheShownPictureAndThePicturePixels)
{
    Open();
    // Camera 0 has a picture twice the shown size, 1 and 2 are shown as they are, and 3 has no
    // size at all.
    StorePictureSizes(
        {{0, CSize(704, 480)}, {1, CSize(352, 240)}, {2, CSize(352, 288)}, {3, CSize(0, 0)}});
    CMotionSetupModel model(&Site());
    ASSERT_TRUE(model.Load());
    // Shown size, area as drawn, area as stored, and the area that fills the picture. For camera 0
    // a drawn left of 10 is stored as 10 * 704 / 352 = 20. The filled area keeps 4 shown pixels
    // free at each edge, which makes 8 stored ones: 704 - 8 = 696 and 480 - 8 = 472.
    const struct
    {
        int camera;
        CSize shown;
        CRect drawn, stored, whole;
    } cases[] = {
        {0, CSize(352, 240), CRect(10, 10, 110, 70), CRect(20, 20, 220, 140),
         CRect(8, 8, 696, 472)},
        {1, CSize(352, 240), CRect(10, 10, 110, 70), CRect(10, 10, 110, 70), CRect(4, 4, 348, 236)},
        {2, CSize(352, 288), CRect(0, 0, 8, 8), CRect(0, 0, 8, 8), CRect(4, 4, 348, 284)},
        // No size of its own: the capture file's default picture.
        {3, CSize(352, 240), CRect(4, 4, 12, 12), CRect(4, 4, 12, 12), CRect(4, 4, 348, 236)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.camera);
        EXPECT_EQ(model.GetShownSize(c.camera), c.shown);
        // Areas the site came with would otherwise show up in the list compared below.
        model.ClearAreas(c.camera);
        model.StoreShownArea(c.camera, 0, c.drawn);
        tagRECT stored{};
        ASSERT_TRUE(model.Motion().GetArea(c.camera, 0, &stored));
        EXPECT_EQ(CRect(stored), c.stored);
        // Mapping back must give exactly the drawn rectangle, with no pixel lost to rounding.
        EXPECT_EQ(model.GetShownAreas(c.camera), std::vector<CRect>{c.drawn});
        // The filled area is then found in slot 0, in place of the drawn one.
        model.FillWholePicture(c.camera);
        ASSERT_TRUE(model.Motion().GetArea(c.camera, 0, &stored));
        EXPECT_EQ(CRect(stored), c.whole);
    }
    // An area reaching left of or above the picture is stored empty.
    model.StoreShownArea(1, 0, CRect(-2, 10, 50, 50));
    // Slot 0 held the filled picture until now, so an empty list shows that the bad area replaced
    // it and was not just ignored.
    EXPECT_TRUE(model.GetShownAreas(1).empty());
}

TEST_F(MotionModelTest, ControlOutputsOfferedAreTheRecordsSixteenAtMost)
{
    Open();
    CMotionSetupModel model(&Site());
    ASSERT_TRUE(model.Load());
    const struct
    {
        int cameras;
        size_t offered;
    } cases[] = {{4, 4}, {8, 8}, {16, 16}, {32, 16}};
    // The list follows the camera count up to 16. With 32 cameras it still ends at output 16.
    for (const auto& c : cases)
    {
        const std::vector<int> outputs = model.GetOfferedOutputs(c.cameras);
        ASSERT_EQ(outputs.size(), c.offered) << c.cameras;
        EXPECT_EQ(outputs.back(), int(c.offered));
    }
}

TEST(MotionAdjustmentTest, StepsNeverProduceNorLeaveTheEndMarks)
{
    // Steps move by one between -127 and 126. The values 127 and -128 are end marks: a step
    // neither reaches them nor leaves them, so 126 up stays 126 and -128 up stays -128.
    const struct
    {
        int8_t value;
        bool up;
        int8_t result;
        bool moved;
    } cases[] = {{0, true, 1, true},         {0, false, -1, true},      {125, true, 126, true},
                 {126, true, 126, false},    {127, true, 127, false},   {127, false, 127, false},
                 {-127, false, -127, false}, {-126, false, -127, true}, {-128, true, -128, false},
                 {-128, false, -128, false}, {-127, true, -126, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.value) + (c.up ? " up" : " down"));
        int8_t value = c.value;
        // The step works on the value in place and returns whether it moved.
        const BOOL moved =
            c.up ? CMotionSetupModel::StepUp(value) : CMotionSetupModel::StepDown(value);
        EXPECT_EQ(bool(moved), c.moved);
        EXPECT_EQ(value, c.result);
    }
}

TEST(MotionAdjustmentTest, SensitivityAndSliderPositionsMatch)
{
    for (int position = 1; position <= 10; ++position)
    {
        const BYTE sensitivity = CMotionSetupModel::SensitivityOfPosition(position);
        // Position 1 is sensitivity 50 and position 10 is 5, so a higher position means a lower
        // stored value.
        EXPECT_EQ(sensitivity, 55 - 5 * position);
        EXPECT_EQ(CMotionSetupModel::PositionOfSensitivity(sensitivity), position);
    }
    EXPECT_EQ(CMotionSetupModel::PositionOfSensitivity(0), 10) << "no step beyond the slider";
    // Stored bytes outside 5 to 50 are held to the nearest end: 0 gives position 10 and 255 gives
    // position 1.
    EXPECT_EQ(CMotionSetupModel::PositionOfSensitivity(255), 1);
}

TEST(MotionCameraCountTest, TheSiteModelGivesTheCameras)
{
    // The same model 1032 has 32 cameras or 16, depending on the second argument. For 1004 and
    // 1008 the number decides, and 3000 falls to 16.
    const struct
    {
        int model;
        BOOL shows32;
        int cameras;
    } cases[] = {{1004, FALSE, 4}, {4000, TRUE, 4},   {1008, FALSE, 8}, {1016, TRUE, 16},
                 {1032, TRUE, 32}, {1032, FALSE, 16}, {3000, TRUE, 16}};
    for (const auto& c : cases)
        EXPECT_EQ(SetupPageCameraCount(c.model, c.shows32), c.cameras) << c.model;
}
} // namespace

namespace
{
// An area the operator moved or drew over the shown picture (origin (20, 20), 352 x 240 shown)
// stays inside it, in whole 4-pixel steps, or is to be removed when wholly off it.
TEST(MotionSetupModelAreas, AMovedAreaIsKeptInsideThePictureInWholeSteps)
{
    const CPoint origin(20, 20);
    const CSize shown(352, 240);
    const CSize least(8, 8);
    // The shown picture spans 20 to 372 across and 20 to 260 down. Cut at the left, 10 to 90
    // becomes 20 to 90, and its 70 pixels shrink to 68, so right is 88. Cut at the right, 330 to
    // 372 is 42 wide and becomes 40, but there the right edge stays and left moves to 332.
    const struct
    {
        CRect moved;
        BOOL kept;
        CRect after;
    } cases[] = {
        {CRect(40, 40, 120, 100), TRUE, CRect(40, 40, 120, 100)},     // inside, whole steps
        {CRect(120, 100, 40, 40), TRUE, CRect(40, 40, 120, 100)},     // drawn backwards
        {CRect(10, 30, 90, 90), TRUE, CRect(20, 30, 88, 90)},         // cut at the left edge
        {CRect(330, 200, 400, 300), TRUE, CRect(332, 200, 372, 260)}, // right and bottom kept
        {CRect(14, 40, 22, 60), TRUE, CRect(20, 40, 28, 60)},         // pulled in: least size
        {CRect(41, 41, 50, 51), TRUE, CRect(41, 41, 49, 49)},         // cut to whole steps
        {CRect(380, 40, 420, 80), FALSE, CRect()},                    // wholly off the right
        {CRect(40, 0, 80, 15), FALSE, CRect()},                       // wholly above
    };
    for (const auto& c : cases)
    {
        CRect area = c.moved;
        EXPECT_EQ(CMotionSetupModel::ClampShownArea(area, origin, shown, least), c.kept)
            << c.moved.left << "," << c.moved.top;
        // A rejected area is to be removed, so its coordinates no longer matter.
        if (!c.kept)
            continue;
        EXPECT_EQ(area, c.after) << c.moved.left << "," << c.moved.top << " -> " << area.left << ","
                                 << area.top << "," << area.right << "," << area.bottom;
    }
}
} // namespace
