// What a site hands the motion page besides its areas' own files: the motion control record
// (type 43), the alarm and pre-alarm flags (13, 19), the recording speed (24) and the recording
// record (11), with the records they are read beside (8, 17, 2, 6), the capture file and the
// motion areas (type 15, or the older sites' "MDSetup.dat"); loaded for the site's version, each
// camera's settings read and changed as the page does, shown and handed back as its controls do,
// and sent, in an order the input gives.
#include "FuzzSeeds.h"
#include "SetupPageSite.h"
#include "devicesetup/MotionSetupModel.h"
#include "setup/SetupRecords.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
using M = CMotionSetupModel;

// An input: a header byte (bits 0-1 the site's version, 2-3 its camera count), two bytes of
// parts to refuse (bit i refuses part i, in the order below), the parts, then steps of four
// bytes each: what, a camera, two values.
const char* const kVersions[] = {"4.110 Alpha12", "4.120 Patch1 Alpha3", "4.120 Patch3 Alpha4",
                                 "4.130 Patch4 Alpha1"};
// Two header bits choose the entry, so four entries need no range check: header 11 (binary 1011)
// gives version index 3 and count index 2, which is 16 cameras.
const int kCameraCounts[] = {4, 8, 16, 32};
constexpr size_t kPartsAt = 3;
// Bounds the time one input can take: bytes after 256 steps, that is 1024 bytes, are ignored.
constexpr size_t kMaxSteps = 256;
constexpr size_t kStepSize = 4;
// The time ranges of a camera in the recording record.
constexpr int kRanges = 12;

// The values are stored as bytes in the inputs, so a step added anywhere but just before STEPS
// changes what existing inputs do. STEPS is the count that RunStep takes the remainder by.
enum Step
{
    SET_ALARM,
    SET_CONTINUOUS,
    SET_TIME_RANGE,
    SET_MOTION_CONTROL,
    SET_SPEED,
    SET_ROTATION,
    SET_SENSITIVITY,
    SET_AREA,
    ADJUST_PICTURE,
    READ_VIEWS,
    LOAD_AREAS,
    SEND,
    SHOW_CAMERA,
    STEPS
};

void ReadViews(M& model, int nCameras)
{
    (void)model.IsLoaded();
    (void)model.GetLoadFailureKey();
    (void)model.GetOfferedOutputs(nCameras);
    // Runs one camera past each end, -1 and CAMERAS, because those lookups take any number; the
    // calls after the range check use the number as an index and skip both.
    for (int camera = -1; camera <= M::CAMERAS; ++camera)
    {
        (void)model.IsCameraInstalled(camera + 1);
        (void)model.GetCameraImageSize(camera);
        (void)model.GetShownSize(camera);
        if (camera < 0 || camera >= M::CAMERAS)
            continue;
        (void)model.GetShownAreas(camera);
        (void)M::PositionOfSensitivity(model.Motion().MDSetupEx.bySensitivity[camera]);
    }
}

// Edits one camera's entries in the control record, and does nothing when the record is absent or
// was not loaded. The two bytes are reused for several fields, so one step changes all of them
// together.
void SetMotionControl(M& model, int nCamera, uint8_t a, uint8_t b, int nCameras)
{
    tagMOTIONCTRL* control = model.MotionControl();
    if (!control || !model.IsMotionControlLoaded())
        return;
    control->byUse[nCamera] = a & 1;
    // An output of the list, or a number as typed.
    const std::vector<int> outputs = model.GetOfferedOutputs(nCameras);
    // Bit 1 of a asks for an offered output, with the remainder keeping b inside the list. An
    // empty list, or a clear bit, falls back to b as a signed number, so 250 becomes -6.
    control->nOutput[nCamera] =
        (a & 2) && !outputs.empty() ? outputs[b % outputs.size()] : int8_t(b);
    control->nHours[nCamera] = b;
    // The six bits left give 0 to 63, so values just above 59 occur too.
    control->nMinutes[nCamera] = a >> 2;
    // The signed product runs from -16256 to 16384, which reaches negative and very large second
    // counts.
    control->nSeconds[nCamera] = int8_t(a) * int8_t(b);
}

// The low two bits of a choose the action: 0 fills, 1 clears, and both 2 and 3 store a rectangle.
// Whichever was done, the camera is marked updated afterwards.
void SetArea(M& model, int nCamera, uint8_t a, uint8_t b)
{
    switch (a & 3)
    {
        case 0:
            model.FillWholePicture(nCamera);
            break;
        case 1:
            model.ClearAreas(nCamera);
            break;
        default:
        {
            // A rectangle dragged on the shown picture, now and then beyond it.
            const CSize shown = model.GetShownSize(nCamera);
            // Signed corners let the rectangle start left of or above the picture. With a = 2 and
            // b = 250 the corner is (-6, 2), the slot is 0, and the size is half the shown
            // picture.
            const int left = int8_t(b);
            const int top = int8_t(a);
            model.StoreShownArea(nCamera, (a >> 2) % M::AREAS,
                                 CRect(left, top, left + shown.cx / 2, top + shown.cy / 2));
        }
    }
    model.MarkUpdated(nCamera);
}

// Steps one picture value of a camera up or down in the capture record, then resets the camera's
// adjustments if the top bit is set. For a = 0x84, 66 % 5 picks index 1, the contrast; bit 0 is
// clear, so it steps down, and the reset follows.
void AdjustPicture(M& model, int nCamera, uint8_t a)
{
    tagCAPTUREFILE& capture = model.Capture();
    int8_t* const values[] = {capture.chBrightness, capture.chContrast, capture.chHue,
                              capture.chHorizontalDelay, capture.chVerticalDelay};
    // Must stay a reference: the step functions change the record through it.
    int8_t& value = values[(a >> 1) % std::size(values)][nCamera];
    if (a & 1)
        M::StepUp(value);
    else
        M::StepDown(value);
    if (a & 0x80)
        model.ResetAdjustments(nCamera);
}

// A camera and the site's values shown, then handed back as the controls hold them, now and then
// edited on the way.
void ShowCamera(M& model, int nCamera, uint8_t a, uint8_t b)
{
    // The view is a local copy, so edits reach the model only through StoreCameraView. The camera
    // number may be -1 or CAMERAS here, as RunStep passes both.
    M::tagCAMERAVIEW camera = model.GetCameraView(nCamera);
    // Shifting the signed byte drops the flag bit and leaves -64 to 63; 0x5B gives 45.
    if (a & 1)
        camera.anRange[b % M::RANGE_LISTS] = int8_t(a) >> 1;
    if (a & 2)
        camera.nSensitivityPosition = int8_t(b);
    // Bit 2 flips the check box, and a clear bit hands it back as it was.
    camera.bControl = camera.bControl != ((a & 4) != 0);
    model.StoreCameraView(nCamera, camera);
    M::tagSITEVIEW site = model.GetSiteView();
    // The text is b copies of one character, so its length runs from 0 to 255 whatever the field
    // can hold.
    if (a & 8)
        site.strFullOnSensor.assign(b, char(a));
    // Gives -1, 0 or 1, so a value below the first choice is tried too: for 0x5B, 5 % 3 - 1 is 1.
    site.nColour = (a >> 4) % 3 - 1;
    model.StoreSiteView(site);
    // Bit 6 replaces the current speed position with a signed byte. With a = 0x5B and b = 45 the
    // call gets position 45 and 91 * 45 = 4095.
    model.StoreSiteWide(a & 0x40 ? int8_t(b) : model.GetSpeedPosition(), int8_t(a) * b);
    (void)model.ChooseEndHour(b % M::RANGES, a);
    (void)model.AdjustmentValue(M::Adjustment(b % (M::ADJUSTMENTS + 1)), nCamera);
    (void)model.IsCameraSelectable(nCamera, b);
    (void)model.GetFirstCamera(b);
}

// Carries out one four-byte step. The remainders turn whatever bytes come into a known step and a
// usable camera index, so no step is rejected.
void RunStep(M& model, const uint8_t* step, int nCameras)
{
    // The cases below index the records' arrays with this directly, so it must stay within 0 to
    // CAMERAS - 1.
    const int camera = step[1] % M::CAMERAS;
    const uint8_t a = step[2];
    const uint8_t b = step[3];
    switch (step[0] % STEPS)
    {
        case SET_ALARM:
            (a & 1 ? model.PreAlarm() : model.Alarm())[camera] = b & 1;
            break;
        case SET_CONTINUOUS:
            model.Recording().byContinuous[camera] = a & 1;
            break;
        case SET_TIME_RANGE:
            // The remainder keeps the range index below 12, while b is stored as it comes, beyond
            // the hours of a day as well.
            model.Recording().byTimeRange[a % kRanges][camera] = b;
            break;
        case SET_MOTION_CONTROL:
            SetMotionControl(model, camera, a, b, nCameras);
            break;
        case SET_SPEED:
            model.Speed() = a;
            break;
        case SET_ROTATION:
            // The signed product makes zero and negative rotation times possible.
            model.Division().nRotationTime = int8_t(a) * b;
            break;
        case SET_SENSITIVITY:
            model.Motion().MDSetupEx.bySensitivity[camera] = M::SensitivityOfPosition(int8_t(a));
            break;
        case SET_AREA:
            SetArea(model, camera, a, b);
            break;
        case ADJUST_PICTURE:
            AdjustPicture(model, camera, a);
            break;
        case READ_VIEWS:
            ReadViews(model, nCameras);
            break;
        case LOAD_AREAS:
            model.LoadMotionAreas();
            break;
        case SEND:
            model.Send();
            break;
        case SHOW_CAMERA:
            // Uses its own camera number, from -1 to CAMERAS, to try the numbers just outside the
            // list. The shift by one means that camera byte 2 shows camera 1.
            ShowCamera(model, step[1] % (M::CAMERAS + 2) - 1, a, b);
            break;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Shorter input has no complete header, and the subtraction of kPartsAt below would wrap
    // round.
    if (size < kPartsAt)
        return 0;
    const uint8_t header = data[0];
    // The low byte comes first, so bytes 01 02 make 0x0201: bits 0 and 9, the first and tenth
    // parts of the list below.
    const uint32_t refused = uint32_t(data[1]) | uint32_t(data[2]) << 8;
    // The order of this list fixes both the refusal bits and the layout of the parts in the input.
    // A change here needs the same change in the seeds' parts string.
    CFuzzPageSite site(
        data + kPartsAt, size - kPartsAt,
        {CFuzzPageSite::Record(ST_cfgMotionControl), CFuzzPageSite::Record(ST_cfgAlarmRecording),
         CFuzzPageSite::Record(ST_cfgPreAlarm), CFuzzPageSite::Record(ST_cfgRecordingSpeed),
         CFuzzPageSite::Record(ST_cfgRecording), CFuzzPageSite::Record(ST_cfgScreenDivision),
         CFuzzPageSite::Record(ST_cfgCameraRecording), CFuzzPageSite::Record(ST_cfgHardware),
         CFuzzPageSite::Record(ST_cfgControlOutput),
         CFuzzPageSite::File(CCaptureFile::NAME, sizeof(tagCAPTUREFILE)),
         CFuzzPageSite::Record(ST_cfgMotionDetection),
         CFuzzPageSite::File(M::MOTION_FILE, sizeof(tagMDSETUP16))},
        kVersions[header & 3], refused);
    const int cameras = kCameraCounts[(header >> 2) & 3];
    M model(&site);
    model.Load();
    ReadViews(model, cameras);
    // The steps begin where the site's parts end, so the position has to be asked of the site.
    const uint8_t* steps = data + kPartsAt + site.GetEnd();
    // The division drops an incomplete last step: 10 bytes left make 2 steps.
    const size_t count = std::min((size - kPartsAt - site.GetEnd()) / kStepSize, kMaxSteps);
    for (size_t i = 0; i < count; ++i)
        RunStep(model, steps + i * kStepSize, cameras);
    // Sends once more, so that changes made after the last SEND step, or in an input without one,
    // are sent too.
    model.Send();
    return 0;
}

namespace
{
// The braces build a string of exactly four characters, so zero bytes are kept as part of the
// step.
std::string MakeStep(Step what, uint8_t camera, uint8_t a, uint8_t b)
{
    return {char(what), char(camera), char(a), char(b)};
}
} // namespace

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    tagMOTIONCTRL control{};
    BYTE alarm[32] = {1, 1};
    BYTE preAlarm[32] = {1};
    const BYTE speed = 5;
    tagRECSETUP recording{};
    tagSCREENDIVISION division{};
    division.nRotationTime = 5;
    tagCAMRECSETUP cameraRecording{};
    tagHWSETUP hardware{};
    tagCONTROLOUTPUT outputs{};
    tagCAPTUREFILE capture{};
    capture.nWidth = 352;
    capture.nHeight = 240;
    capture.chBrightness[0] = 126;
    capture.chHue[1] = -127;
    tagMDSETUPEX areas{};
    for (int camera = 0; camera < M::CAMERAS; ++camera)
    {
        control.nOutput[camera] = 1;
        control.nSeconds[camera] = 5;
        recording.byContinuous[camera] = 1;
        recording.byTimeRange[2][camera] = 24;
        recording.nRecordFrames[camera] = 5;
        // Widths alternate between 320 and 640 and the resolution cycles through 0, 1 and 2, so
        // neighbouring cameras differ in picture size.
        cameraRecording.nWidth[camera] = camera % 2 ? 640 : 320;
        cameraRecording.nHeight[camera] = 240;
        cameraRecording.byResolution[camera] = BYTE(camera % 3);
        // Only the first 16 cameras are marked, which gives the 32-camera seed both kinds.
        hardware.byCamera[camera] = camera < 16 ? 1 : 0;
        areas.bySensitivity[camera] = 30;
        areas.area[camera].rect[0][0] = 4;
        areas.area[camera].rect[0][1] = 4;
        areas.area[camera].rect[0][2] = 316;
        areas.area[camera].rect[0][3] = 236;
    }
    // The older block holds 16 cameras, so only the first half of the areas is copied into it.
    tagMDSETUP16 olderAreas{};
    for (int camera = 0; camera < 16; ++camera)
    {
        olderAreas.area[camera] = areas.area[camera];
        olderAreas.bySensitivity[camera] = areas.bySensitivity[camera];
    }
    // Marks outputs 0, 3, 6, 9, 12 and 15, leaving gaps in the list.
    for (int output = 0; output < 16; output += 3)
        outputs.byUse[output] = 1;
    std::strcpy(recording.szFullOnMotion, "1,2,3");
    // Joined in the order in which the site takes its parts; a record out of place would shift the
    // bytes of those after it.
    const std::string parts =
        FuzzRecordBytes(control) + FuzzRecordBytes(alarm) + FuzzRecordBytes(preAlarm) +
        FuzzRecordBytes(speed) + FuzzRecordBytes(recording) + FuzzRecordBytes(division) +
        FuzzRecordBytes(cameraRecording) + FuzzRecordBytes(hardware) + FuzzRecordBytes(outputs) +
        FuzzRecordBytes(capture) + FuzzRecordBytes(areas) + FuzzRecordBytes(olderAreas);
    const std::string steps =
        MakeStep(SET_ALARM, 2, 1, 1) + MakeStep(SET_CONTINUOUS, 2, 0, 0) +
        MakeStep(SET_TIME_RANGE, 2, 3, 30) + MakeStep(SET_MOTION_CONTROL, 2, 3, 7) +
        MakeStep(SET_SPEED, 0, 11, 0) + MakeStep(SET_SENSITIVITY, 1, 12, 0) +
        MakeStep(SET_AREA, 3, 2, 250) + MakeStep(SET_AREA, 4, 0, 0) +
        MakeStep(ADJUST_PICTURE, 0, 1, 0) + MakeStep(ADJUST_PICTURE, 1, 0x84, 0) +
        MakeStep(READ_VIEWS, 0, 0, 0) + MakeStep(SHOW_CAMERA, 2, 0, 0) +
        MakeStep(SHOW_CAMERA, 3, 0x5B, 45) + MakeStep(SEND, 0, 0, 0);
    // Built by count, because a string made from a literal of zero bytes would end at the first
    // and come out empty.
    const std::string none(2, '\0');
    // 3 | 2 << 2 is 11: the last version in the list with 16 cameras.
    seeds.Add("motion-control", std::string(1, char(3 | 2 << 2)) + none + parts + steps);
    // 1 | 3 << 2 is 13: the second version with 32 cameras.
    seeds.Add("per-camera-32", std::string(1, char(1 | 3 << 2)) + none + parts + steps);
    // An older site, whose areas come from "MDSetup.dat".
    seeds.Add("older-site", std::string(1, char(0 | 1 << 2)) + none + parts + steps);
    // The motion control record and the capture file refused.
    seeds.Add("refused",
              std::string(1, char(2 | 2 << 2)) + std::string("\x01\x02", 2) + parts + steps);
}
