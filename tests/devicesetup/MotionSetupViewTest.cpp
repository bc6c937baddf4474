// What the motion page shows of its records and what its controls' values store, without a window,
// against a scripted site: a camera looked at and handed back unedited rewrites nothing, edits
// reach the records, a page that did not load takes no edit and stores nothing, and the rules of
// the cameras offered, the recording type's ranges, the end of the day and the adjustments.
#include "RecordBytes.h"
#include "ScriptedSite.h"
#include "TempFolder.h"

#include "devicesetup/MotionSetupModel.h"
#include "setup/SetupManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
using M = CMotionSetupModel;

// Tests the values the motion page's controls would show and hand back, using a scripted site in
// memory and no window. The fixture fills the site with records, some holding values no control
// can show. A test then loads a model, takes a camera or site view, changes it, stores it back and
// calls Send. Results are read from the model or from the site's records, store counter and audit
// list. The rules that need no site are checked last.
template <class T> T As(const std::vector<BYTE>& bytes)
{
    T record{};
    // Copies the shorter of the two lengths: a short record leaves the remaining fields zero and a
    // long one cannot run past the struct.
    std::memcpy(&record, bytes.data(), std::min(bytes.size(), sizeof record));
    return record;
}

// The records and files of a site the motion page loads, with values the controls cannot show
// as they are: a sensitivity between the slider's steps, a range index beyond its list, flags
// other than 1, a speed below the slider, a full-screen text filling its field without an end,
// a colour neither green nor red.
class MotionViewTest : public ::testing::Test
{
protected:
    // Each record starts as zeros in its full size, then gets the few values the tests look for.
    // Index 0 in a record is camera 1 in a view.
    MotionViewTest()
    {
        for (int type :
             {ST_cfgHardware, ST_cfgControlOutput, ST_cfgCameraRecording, ST_cfgMotionDetection,
              ST_cfgRecording, ST_cfgRecordingSpeed, ST_cfgAlarmRecording, ST_cfgPreAlarm,
              ST_cfgScreenDivision, ST_cfgMotionControl})
            m_site.m_records[type].assign(size_t(SetupManager::GetTypeSize(type)), 0);
        Edit<tagHWSETUP>(ST_cfgHardware,
                         [](tagHWSETUP& hw)
                         {
                             hw.byCamera[2] = 1; // cameras 3 and 4 installed
                             // Not plain 1, so the test on installed cameras covers a flag with
                             // other bits set.
                             hw.byCamera[3] = 0x11;
                         });
        Edit<tagCONTROLOUTPUT>(ST_cfgControlOutput,
                               [](tagCONTROLOUTPUT& out) { out.byUse[1] = 1; });
        Edit<tagMDSETUPEX>(ST_cfgMotionDetection,
                           [](tagMDSETUPEX& md)
                           {
                               // The grid of the middle resolution every Send refreshes.
                               for (tagMDAREA& area : md.area)
                               {
                                   // Send recomputes this grid. With zeros here it would differ,
                                   // and the tests expecting no store would see one.
                                   area.nValue[0] = M::FALLBACK_WIDTH / M::MOTION_GRID_STEP;
                                   area.nValue[1] = M::FALLBACK_HEIGHT / M::MOTION_GRID_STEP;
                               }
                               md.bySensitivity[0] = 17;
                               md.bySensitivity[1] = 50;
                           });
        Edit<tagRECSETUP>(ST_cfgRecording,
                          [](tagRECSETUP& rec)
                          {
                              rec.byContinuous[1] = 3;
                              rec.byTimeRange[0][0] = 77;
                              rec.byTimeRange[2][0] = M::END_OF_DAY;
                              rec.byTimeRange[3][0] = 9;
                              // Every byte is written, leaving no terminating zero, so a reader
                              // has to stop at the field's size.
                              std::memset(rec.szFullOnMotion, 'x', sizeof rec.szFullOnMotion);
                              std::strcpy(rec.szFullOnSensor, "1,2,");
                              rec.nFullScreenDelay = 7;
                              rec.nMotionAreaColor = 5;
                          });
        // Nonzero but not 1. Handing the view back unedited must not turn these into 1.
        m_site.m_records[ST_cfgAlarmRecording][0] = 2;
        m_site.m_records[ST_cfgPreAlarm][1] = 0x80;
        Edit<tagSCREENDIVISION>(ST_cfgScreenDivision,
                                [](tagSCREENDIVISION& d) { d.nRotationTime = 10; });
        Edit<tagMOTIONCTRL>(ST_cfgMotionControl,
                            [](tagMOTIONCTRL& c)
                            {
                                c.byUse[0] = 2;
                                c.nOutput[0] = 2;
                                c.nSeconds[0] = 30;
                            });
        tagCAPTUREFILE capture{};
        // With no picture size in the recording record, the areas are measured against this one.
        capture.nWidth = 352;
        capture.nHeight = 240;
        capture.chBrightness[2] = -7;
        capture.byNotInverted[2] = 1;
        m_site.m_files[CCaptureFile::NAME] = RecordBytes(capture);
        // A site that keeps the recording type per camera, with type 15 and the control output.
        m_site.m_version = M::LAST_RECORDING_TYPE_VERSION;
    }
    // Takes a typed copy of the stored bytes, lets the callback change it and puts it back, so
    // successive edits of one record add up.
    template <class T, class F> void Edit(int type, F edit)
    {
        T record = As<T>(m_site.m_records[type]);
        edit(record);
        m_site.m_records[type] = RecordBytes(record);
    }
    // Every camera looked at and handed back as shown, the site's values too.
    static void LookAtEverything(M& model)
    {
        for (int camera = 1; camera <= M::CAMERAS; ++camera)
            model.StoreCameraView(camera, model.GetCameraView(camera));
        model.StoreSiteView(model.GetSiteView());
        // The speed goes back as the slider position, although the stored 0 lies below the slider.
        // The model has to notice that nothing was moved.
        model.StoreSiteWide(model.GetSpeedPosition(), model.Division().nRotationTime);
    }

    TempFolder m_tmp{"norvale-motionview"};
    ScriptedSite m_site{m_tmp.Path() / "remote"};
};

TEST_F(MotionViewTest, LookingAtEveryCameraAndSendingStoresNothing)
{
    M model(&m_site);
    ASSERT_TRUE(model.Load());
    const std::map<int, std::vector<BYTE>> before = m_site.m_records;
    LookAtEverything(model);
    const CSetupPageModel::tagSENDRESULT result = model.Send();
    EXPECT_EQ(result.nStored, 0);
    EXPECT_FALSE(result.Failed());
    // Checked on the site's side too, so the model's own count is not the only witness.
    EXPECT_EQ(m_site.m_stores, 0);
    // No audit entry either, since nothing was changed.
    EXPECT_TRUE(m_site.m_audits.empty());
    EXPECT_EQ(m_site.m_records, before);
}

TEST_F(MotionViewTest, ACameraIsShownAsItsRecordsHoldIt)
{
    M model(&m_site);
    ASSERT_TRUE(model.Load());
    const M::tagCAMERAVIEW first = model.GetCameraView(1);
    // (55 - 17) / 5 = 7.6, shown at the nearest position, 8.
    EXPECT_EQ(first.nSensitivityPosition, 8) << "17 lies between the slider's steps";
    // The label comes from the stored byte and not from the slider: 55 - 17 = 38, where position 8
    // would give 15.
    EXPECT_EQ(first.nSensitivityLabel, 38);
    EXPECT_TRUE(first.bAlarm) << "any nonzero flag shows checked";
    EXPECT_FALSE(first.bPreAlarm);
    EXPECT_FALSE(first.bContinuous);
    // -1 means no selection, used whenever a stored index has no entry in its list.
    EXPECT_EQ(first.anRange[0], -1) << "77 is beyond the start hours";
    EXPECT_EQ(first.anRange[2], M::END_OF_DAY);
    EXPECT_EQ(first.anRange[3], -1) << "9 is beyond the minutes";
    EXPECT_TRUE(first.bControl);
    EXPECT_EQ(first.nOutput, 2);
    EXPECT_EQ(first.nSeconds, 30);
    const M::tagCAMERAVIEW second = model.GetCameraView(2);
    EXPECT_EQ(second.nSensitivityPosition, 1);
    // 50 lies exactly on a step, so position 1 and the label 55 - 50 = 5 come from the same byte.
    EXPECT_EQ(second.nSensitivityLabel, 5);
    // Stored as 3 and shown as checked.
    EXPECT_TRUE(second.bContinuous);
    EXPECT_TRUE(second.bPreAlarm);
    EXPECT_FALSE(second.bControl);

    const M::tagSITEVIEW site = model.GetSiteView();
    // The field is 40 bytes long and all of them are text.
    EXPECT_EQ(site.strFullOnMotion, std::string(40, 'x')) << "a field without its end";
    EXPECT_EQ(site.strFullOnSensor, "1,2,");
    EXPECT_EQ(site.nDelay, 7);
    EXPECT_EQ(site.nColour, -1) << "neither green nor red";
    EXPECT_EQ(model.GetSpeedPosition(), M::SLIDER_MIN) << "a speed of 0 is below the slider";
}

// Each edit the controls hand back lands in its record, marks the camera updated where the site
// needs it, and goes to the site byte for byte at Send.
TEST_F(MotionViewTest, EditsOfACameraAndTheSiteReachTheRecords)
{
    M model(&m_site);
    ASSERT_TRUE(model.Load());
    // The edit starts from what is shown, so every value not set below goes back unedited.
    M::tagCAMERAVIEW edited = model.GetCameraView(3);
    edited.nSensitivityPosition = 2;
    edited.bAlarm = TRUE;
    edited.bPreAlarm = TRUE;
    edited.bContinuous = TRUE;
    edited.anRange[4] = 6;
    edited.anRange[5] = -1; // no selection: the stored byte stays
    edited.bControl = TRUE;
    edited.nOutput = 2;
    edited.nHours = 1;
    edited.nMinutes = 20;
    edited.nSeconds = 5;
    model.StoreCameraView(3, edited);
    M::tagSITEVIEW site = model.GetSiteView();
    // Five characters more than the field's 40 bytes, and one of those is needed for the
    // terminating zero.
    site.strFullOnMotion = std::string(45, '7'); // more than the field holds
    site.nColour = 1;
    site.nDelay = 30;
    model.StoreSiteView(site);
    model.StoreSiteWide(6, 30);

    const tagMDSETUPEX& md = model.Motion().MDSetupEx;
    // Position 2 is 55 - 5 * 2 = 45.
    EXPECT_EQ(md.bySensitivity[2], 45);
    EXPECT_EQ(md.byUpdate[2], 1);
    // Only the edited camera is flagged.
    EXPECT_EQ(md.byUpdate[0], 0);
    // Built from the record the site still holds, so it must be taken before Send. It then carries
    // the odd values of the other cameras, which have to survive the edit.
    tagRECSETUP expected = As<tagRECSETUP>(m_site.m_records[ST_cfgRecording]);
    expected.byContinuous[2] = 1;
    expected.byTimeRange[4][2] = 6;
    std::memset(expected.szFullOnMotion, 0, sizeof expected.szFullOnMotion);
    // 39 characters and the terminating zero: the text is cut to fit the field.
    std::memset(expected.szFullOnMotion, '7', sizeof expected.szFullOnMotion - 1);
    expected.nMotionAreaColor = 1;
    expected.nFullScreenDelay = 30;

    const CSetupPageModel::tagSENDRESULT result = model.Send();
    EXPECT_FALSE(result.Failed());
    // The grid was already right and the capture file was not touched, which leaves seven records
    // with real edits.
    EXPECT_EQ(result.nStored, 7) << "43, 24, 13, 19, 8, 15 and 11; the capture file unchanged";
    EXPECT_EQ(m_site.m_records[ST_cfgRecording], RecordBytes(expected));
    EXPECT_EQ(m_site.m_records[ST_cfgRecordingSpeed], std::vector<BYTE>{6});
    EXPECT_EQ(m_site.m_records[ST_cfgAlarmRecording][2], 1);
    EXPECT_EQ(m_site.m_records[ST_cfgPreAlarm][2], 1);
    EXPECT_EQ(As<tagSCREENDIVISION>(m_site.m_records[ST_cfgScreenDivision]).nRotationTime, 30);
    const tagMOTIONCTRL control = As<tagMOTIONCTRL>(m_site.m_records[ST_cfgMotionControl]);
    EXPECT_EQ(control.byUse[2], 1);
    EXPECT_EQ(control.nOutput[2], 2);
    EXPECT_EQ(control.nHours[2], 1);
    EXPECT_EQ(control.nMinutes[2], 20);
    EXPECT_EQ(control.nSeconds[2], 5);
    // The reference follows the model, so this compares the site with the record as Send left it.
    EXPECT_EQ(m_site.m_records[ST_cfgMotionDetection], RecordBytes(md));
    // One entry for the whole Send, not one for each record.
    EXPECT_EQ(m_site.m_audits, std::vector<std::string>{M::AUDIT_MESSAGE});
}

// A site recording by its schedule has no recording type or pre-alarm rows: what they would
// hand back is not taken.
TEST_F(MotionViewTest, AScheduleSiteKeepsItsRecordingTypeAndPreAlarm)
{
    // The version text decides, not the newer flag. "10.0" sorts below "4.010" because '1' comes
    // before '4', so it is no schedule site even when flagged newer. "4.010 Patch 1 Alpha2" sorts
    // after its own beginning "4.010 Patch 1" and is one without the flag.
    const struct
    {
        const char* version;
        BOOL newer;
        BOOL schedule;
    } cases[] = {{"4.010 Patch 1", TRUE, FALSE},
                 {"4.010 Patch 2", TRUE, TRUE},
                 // Byte by byte, whatever the version order says.
                 {"10.0", TRUE, FALSE},
                 {"4.010 Patch 1 Alpha2", FALSE, TRUE},
                 {"4.130 Patch5 Alpha1", TRUE, TRUE},
                 {"4.000", FALSE, FALSE}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        m_site.m_version = c.version;
        m_site.m_bNewer = c.newer;
        M model(&m_site);
        EXPECT_EQ(model.IsScheduleSite(), c.schedule);
    }
    m_site.m_version = "4.010 Patch 2";
    m_site.m_bNewer = TRUE;
    M model(&m_site);
    ASSERT_TRUE(model.Load());
    // The fixture leaves continuous and pre-alarm off for camera 1 and its alarm on, so all three
    // edits are real changes.
    M::tagCAMERAVIEW edited = model.GetCameraView(1);
    edited.bContinuous = TRUE;
    edited.bPreAlarm = TRUE;
    edited.bAlarm = FALSE;
    model.StoreCameraView(1, edited);
    // The edit is dropped when the view is stored, before Send could see it.
    EXPECT_EQ(model.Recording().byContinuous[0], 0);
    EXPECT_EQ(model.PreAlarm()[0], 0);
    EXPECT_EQ(model.Alarm()[0], 0) << "the alarm check stays on every site";
}

// What did not load is never stored: the page takes no edit, and its Send stores nothing.
TEST_F(MotionViewTest, APageThatDidNotLoadTakesNoEditAndStoresNothing)
{
    // 0: every record came, the capture file did not.
    const int refusedTypes[] = {ST_cfgHardware,  ST_cfgCameraRecording, ST_cfgMotionDetection,
                                ST_cfgRecording, ST_cfgRecordingSpeed,  ST_cfgAlarmRecording,
                                ST_cfgPreAlarm,  ST_cfgScreenDivision,  0};
    // One model per missing piece. ST_cfgMotionControl is not in the list because the page still
    // loads without it.
    for (int refused : refusedTypes)
    {
        SCOPED_TRACE(refused);
        TempFolder tmp("norvale-motionview");
        // A new site for each pass, so refusals and counters do not carry over to the next.
        ScriptedSite site(tmp.Path() / "remote");
        site.m_records = m_site.m_records;
        site.m_files = m_site.m_files;
        site.m_version = m_site.m_version;
        if (refused)
            site.m_refuseLoad.insert(refused);
        else
            site.m_files.clear(); // no capture file
        const auto before = site.m_records;
        M model(&site);
        EXPECT_FALSE(model.Load());
        EXPECT_FALSE(model.CanEdit());
        // Camera 3 is installed, so only the failed load can make it unavailable.
        EXPECT_FALSE(model.IsCameraSelectable(3, 16));
        // Views can still be read after a failed load. It is the storing calls below that must do
        // nothing.
        M::tagCAMERAVIEW edited = model.GetCameraView(1);
        edited.nSensitivityPosition = 3;
        edited.bAlarm = FALSE;
        edited.anRange[1] = 2;
        model.StoreCameraView(1, edited);
        M::tagSITEVIEW shown = model.GetSiteView();
        shown.nColour = 0;
        shown.strFullOnSensor.clear();
        model.StoreSiteView(shown);
        model.StoreSiteWide(9, 3);
        model.MakeCamerasContinuous();
        const CSetupPageModel::tagSENDRESULT result = model.Send();
        EXPECT_EQ(result.nStored, 0);
        EXPECT_EQ(site.m_stores, 0);
        EXPECT_TRUE(site.m_audits.empty());
        // Comparing the full set of records also catches a store that the counters missed.
        EXPECT_EQ(site.m_records, before);
    }
}

TEST_F(MotionViewTest, TheInstalledCamerasAreOfferedAndTheLowestOpens)
{
    // Installed flags of cameras 1 to 4, the site's camera count, the camera opened first and
    // which of the four can be chosen.
    const struct
    {
        BYTE installed[4];
        int count;
        int first;
        bool selectable[4];
    } cases[] = {
        {{0, 0, 1, 0x11}, 4, 3, {false, false, true, true}},
        {{0, 0, 1, 0x11}, 3, 3, {false, false, true, false}}, // camera 4 is not the site's
        {{0, 0, 0, 0}, 4, 1, {false, false, false, false}},   // none: camera 1 all the same
        {{1, 0, 0, 0}, 4, 1, {true, false, false, false}},
    };
    for (const auto& c : cases)
    {
        Edit<tagHWSETUP>(ST_cfgHardware, [&](tagHWSETUP& hw)
                         { std::memcpy(hw.byCamera, c.installed, sizeof c.installed); });
        M model(&m_site);
        ASSERT_TRUE(model.Load());
        // With nothing installed this still gives 1, so the page always has a camera to show, even
        // one that cannot be chosen.
        EXPECT_EQ(model.GetFirstCamera(c.count), c.first);
        for (int camera = 1; camera <= 4; ++camera)
            EXPECT_EQ(bool(model.IsCameraSelectable(camera, c.count)), c.selectable[camera - 1])
                << camera;
    }
}

TEST_F(MotionViewTest, ContinuousForTheFirstSixteenCamerasAndAreasOfEveryCamera)
{
    M model(&m_site);
    ASSERT_TRUE(model.Load());
    model.MakeCamerasContinuous();
    for (int camera = 0; camera < M::CAMERAS; ++camera)
    {
        // Cameras up to FREED_CAMERAS are switched and flagged, and the later ones keep both bytes
        // at 0.
        const BYTE freed = camera < M::FREED_CAMERAS ? 1 : 0;
        EXPECT_EQ(model.Recording().byContinuous[camera], freed) << camera;
        EXPECT_EQ(model.Motion().MDSetupEx.byUpdate[camera], freed) << camera;
    }

    // The first model was never sent, so this one loads the site's unchanged records.
    M areas(&m_site);
    ASSERT_TRUE(areas.Load());
    // Index 20 lies beyond both counts used below, 8 and 16. Its area must outlive the fill and
    // the clear.
    areas.StoreShownArea(20, 0, CRect(8, 8, 40, 40));
    areas.FillAllPictures(8);
    // The last camera filled. The area stays 4 pixels inside the 352 x 240 picture.
    EXPECT_EQ(areas.GetShownAreas(7), std::vector<CRect>{CRect(4, 4, 348, 236)});
    EXPECT_EQ(areas.Motion().MDSetupEx.byUpdate[7], 1);
    // The first camera past the count of 8 is not flagged.
    EXPECT_EQ(areas.Motion().MDSetupEx.byUpdate[8], 0);
    areas.ClearAllAreas(16);
    EXPECT_TRUE(areas.GetShownAreas(7).empty());
    // Camera index 15 had no area to clear and is flagged all the same.
    EXPECT_EQ(areas.Motion().MDSetupEx.byUpdate[15], 1);
    EXPECT_EQ(areas.GetShownAreas(20), std::vector<CRect>{CRect(8, 8, 40, 40)})
        << "a camera beyond the site's count keeps its areas";
    // Still 0, since storing an area directly does not flag the camera.
    EXPECT_EQ(areas.Motion().MDSetupEx.byUpdate[20], 0);
}

// A finished drag stores the tracker's rectangle less the picture's origin; an empty tracker, or
// one whose right edge falls on the origin, empties the slot.
TEST_F(MotionViewTest, AFinishedDragStoresTheTrackersArea)
{
    M model(&m_site);
    ASSERT_TRUE(model.Load());
    const CPoint origin(20, 20);
    // (40, 60, 120, 100) less the origin (20, 20) is (20, 40, 100, 80). A tracker ending at 20 has
    // a right edge of 0, and one starting at 10 has a left edge of -10. Both leave the slot empty.
    const struct
    {
        CRect tracked;
        std::vector<CRect> shown;
    } cases[] = {
        {CRect(40, 60, 120, 100), {CRect(20, 40, 100, 80)}},
        {CRect(0, 0, 0, 0), {}},
        {CRect(4, 30, 20, 60), {}},
        {CRect(10, 30, 60, 60), {}}, // left of the picture: no area
    };
    for (const auto& c : cases)
    {
        // Each case starts without areas, so an empty result cannot come from the case before.
        model.ClearAreas(0);
        model.StoreTrackedArea(0, 0, c.tracked, origin);
        EXPECT_EQ(model.GetShownAreas(0), c.shown) << c.tracked.left << "," << c.tracked.right;
    }
    const CSize shown(352, 240);
    EXPECT_TRUE(M::IsInShownPicture(CPoint(20, 20), origin, shown));
    // The far edges count as inside: 20 + 352 = 372 and 20 + 240 = 260. One pixel further is
    // outside.
    EXPECT_TRUE(M::IsInShownPicture(CPoint(372, 260), origin, shown));
    EXPECT_FALSE(M::IsInShownPicture(CPoint(373, 100), origin, shown));
    EXPECT_FALSE(M::IsInShownPicture(CPoint(100, 19), origin, shown));
    // 7 pixels wide is below the least side of 8.
    EXPECT_TRUE(M::IsTooSmall(CRect(10, 10, 17, 40)));
    // Dragged upwards, so bottom minus top is -7. The size counts without its sign.
    EXPECT_TRUE(M::IsTooSmall(CRect(10, 40, 40, 33)));
    // Dragged backwards in both directions, but exactly 8 x 8, which is enough.
    EXPECT_FALSE(M::IsTooSmall(CRect(18, 18, 10, 10)));
}

TEST_F(MotionViewTest, AdjustmentsAreTheCameraBytesOfTheCaptureFile)
{
    M model(&m_site);
    EXPECT_EQ(model.AdjustmentValue(M::ADJUST_BRIGHTNESS, 3), nullptr) << "not loaded yet";
    ASSERT_TRUE(model.Load());
    EXPECT_TRUE(model.CanAdjustPicture());
    tagCAPTUREFILE& capture = model.Capture();
    // Compares addresses, not values, so it shows that each row edits the capture record itself
    // and not a copy. Camera 3 is index 2.
    const struct
    {
        M::Adjustment row;
        int8_t* field;
    } rows[] = {{M::ADJUST_BRIGHTNESS, &capture.chBrightness[2]},
                {M::ADJUST_HUE, &capture.chHue[2]},
                {M::ADJUST_CONTRAST, &capture.chContrast[2]},
                {M::ADJUST_VERTICAL_DELAY, &capture.chVerticalDelay[2]},
                {M::ADJUST_HORIZONTAL_DELAY, &capture.chHorizontalDelay[2]}};
    for (const auto& r : rows)
        EXPECT_EQ(model.AdjustmentValue(r.row, 3), r.field) << r.row;
    EXPECT_EQ(*model.AdjustmentValue(M::ADJUST_BRIGHTNESS, 3), -7);
    // Cameras count from 1 here, so 0 has no byte, and neither does the row number one past the
    // last adjustment.
    EXPECT_EQ(model.AdjustmentValue(M::ADJUST_HUE, 0), nullptr);
    EXPECT_EQ(model.AdjustmentValue(M::ADJUSTMENTS, 1), nullptr);
    EXPECT_EQ(M::NegatedDelay(1), -1);
    // 128 does not fit into a signed byte, so the lowest value stays as it is.
    EXPECT_EQ(M::NegatedDelay(-128), -128);
    EXPECT_TRUE(model.ShowsHue());
    // The reference is the model's own record, so the change counts at once, without a new Load.
    capture.byPal = 1;
    EXPECT_FALSE(model.ShowsHue()) << "no hue on a PAL site";
}

TEST(MotionViewRules, RangesEndOfDayCamerasAndLabels)
{
    // The recording type opens the continuous range, or the motion and alarm ranges.
    EXPECT_TRUE(M::IsRangeOpen(0, FALSE));
    EXPECT_FALSE(M::IsRangeOpen(0, TRUE));
    // These two ranges open and close together, always opposite to range 0.
    for (int range : {1, 2})
    {
        EXPECT_TRUE(M::IsRangeOpen(range, TRUE));
        EXPECT_FALSE(M::IsRangeOpen(range, FALSE));
    }

    // No site is given, because the choice of end hours is kept in the model alone.
    M model(nullptr);
    EXPECT_FALSE(model.IsMinuteListHeld(2));
    // Choosing the end of the day holds the minute list of that range only. Any earlier hour, such
    // as 23, releases it again.
    EXPECT_TRUE(model.ChooseEndHour(2, M::END_OF_DAY));
    EXPECT_TRUE(model.IsMinuteListHeld(2));
    EXPECT_FALSE(model.IsMinuteListHeld(1));
    EXPECT_FALSE(model.ChooseEndHour(2, 23));
    EXPECT_FALSE(model.IsMinuteListHeld(2));
    model.ChooseEndHour(0, M::END_OF_DAY);
    // Drops the held state without a new hour being chosen.
    model.ForgetEndHourChoices();
    EXPECT_FALSE(model.IsMinuteListHeld(0));

    const struct
    {
        // Models outside the four- and eight-camera ones give 16, including 1032 and the unknown
        // 0.
        int siteModel, cameras;
    } fullScreen[] = {{1004, 4}, {4000, 4}, {1008, 8}, {1016, 16}, {1032, 16}, {0, 16}};
    for (const auto& c : fullScreen)
        EXPECT_EQ(M::FullScreenCameras(c.siteModel), c.cameras) << c.siteModel;

    // Steps wrap at both ends: from 0 back to 3 and from 3 on to 0. With nothing selected (-1),
    // previous starts at the last camera and next at the first.
    const struct
    {
        int selected, count;
        BOOL next;
        int result;
    } steps[] = {{0, 4, FALSE, 3}, {2, 4, FALSE, 1}, {-1, 4, FALSE, 3},
                 {3, 4, TRUE, 0},  {1, 4, TRUE, 2},  {-1, 4, TRUE, 0}};
    for (const auto& c : steps)
        EXPECT_EQ(M::StepCameraIndex(c.selected, c.count, c.next), c.result)
            << c.selected << (c.next ? " next" : " previous");

    // The label is 110 - 10 * position, so the lowest position is the full 100%.
    EXPECT_EQ(M::SpeedLabel(1), "100%");
    EXPECT_EQ(M::SpeedLabel(10), "10%");
    // A stored 0 goes through the same sum, 110 - 0, and is not pulled onto the slider first.
    EXPECT_EQ(M::SpeedLabel(0), "110%") << "the stored byte as it is";
    // 55 - 5 * 1 = 50, and position 10 gives 55 - 50 = 5.
    EXPECT_EQ(M::SensitivityLabel(1), 50);
    EXPECT_EQ(M::SensitivityLabel(10), 5);
}
} // namespace
