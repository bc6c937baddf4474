// CMotionSetupModel: what the motion setup page loads and sends, apart from its controls: the
// recording record (type 11), recording speed (24), alarm and pre-alarm flags (13, 19), the
// screen division's rotation time (8), the motion control record of newer sites (43), the
// per-camera recording record it only reads (17), the motion areas (type 15, or the file
// "MDSetup.dat" on older sites) and the picture adjustments of "Capture.dat". Also the area
// geometry between the shown picture and the stored picture pixels, the adjustment steps, and
// the page's rules: what a camera's and the site's controls show of the records and what their
// values store, which cameras and rows are offered, the recording type's ranges.
// User-interface thread.
#pragma once

#include "afx/Geometry.h"
#include "devicesetup/ControlOutputSetup.h"
#include "devicesetup/MotionDetectionInfo.h"
#include "devicesetup/SetupPageModel.h"
#include "setup/SetupRecords.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#pragma pack(push, 1)
// "Capture.dat": the site's capture settings, 272 bytes (older sites keep the first 268).
struct tagCAPTUREFILE
{
    BYTE byPal; // nonzero PAL, 0 NTSC
    BYTE byReserved1[3];
    int32_t nWidth; // default picture size
    int32_t nHeight;
    int8_t chBrightness[32];
    int8_t chContrast[32];
    int8_t chHue[32];
    int8_t chHorizontalDelay[32];
    int8_t chVerticalDelay[32];
    BYTE byNotInverted[32]; // 1: colours as they are
    BYTE byReserved2[64];
    BYTE byTransferQuality; // 0 to 4
    BYTE byReserved3[3];
};
#pragma pack(pop)
static_assert(sizeof(tagCAPTUREFILE) == 272);
static_assert(offsetof(tagCAPTUREFILE, chHue) == 76);
static_assert(offsetof(tagCAPTUREFILE, byNotInverted) == 172);
static_assert(offsetof(tagCAPTUREFILE, byTransferQuality) == 268);

// The capture file as a page item: 272 bytes, or 268 from a site that keeps the shorter form
// (then byte 268 reads as 2 and the file goes back as 268 bytes). Any other size is refused.
class CCaptureFile : public CSetupItem
{
public:
    static constexpr char NAME[] = "Capture.dat";
    static constexpr DWORD SHORT_SIZE = 268;
    // What a short file leaves in the transfer quality byte.
    static constexpr BYTE SHORT_FILE_QUALITY = 2;
    static constexpr int SIZE_CLASS = 4096;

    CCaptureFile() : CSetupItem(sizeof(tagCAPTUREFILE)) {}
    BOOL IsShort() const { return m_bShort; }
    // The bytes of a file as the item reads them; FALSE for a size it refuses.
    static BOOL Parse(const BYTE* pData, size_t nLength, tagCAPTUREFILE* pRecord, BOOL* pbShort);

protected:
    BOOL Fetch(CSetupSite& site, BYTE* pBuffer) override;
    BOOL Store(CSetupSite& site, const BYTE* pData) override;

private:
    BOOL m_bShort = FALSE;
};

class CMotionSetupModel
{
public:
    // The time-range lists of a camera: three ranges (continuous, motion, alarm) of four lists
    // each: start hour, start minute, end hour, end minute.
    static constexpr int RANGES = 3;
    static constexpr int LISTS_PER_RANGE = 4;
    static constexpr int RANGE_LISTS = RANGES * LISTS_PER_RANGE;
    static constexpr int RANGE_CONTINUOUS = 0;
    static constexpr int END_HOUR_LIST = 2; // within its range
    // The lists' items: start hours "00" to "23", end hours "00" to "24", minutes "00" to "50"
    // in steps of 10. The end hour "24" keeps its minutes at "00".
    static constexpr int START_HOURS = 24;
    static constexpr int END_OF_DAY = 24;
    static constexpr int MINUTE_ITEMS = 6;
    // Sliders of the sensitivity and the recording speed.
    static constexpr int SLIDER_MIN = 1;
    static constexpr int SLIDER_MAX = 10;
    // The cameras "Motion Free" switches to continuous recording.
    static constexpr int FREED_CAMERAS = 16;
    // A new area smaller than this either way is discarded.
    static constexpr int MIN_AREA_SIZE = 8;
    // The last version whose sites keep the recording type per camera; later sites record by
    // their schedule.
    static constexpr char LAST_RECORDING_TYPE_VERSION[] = "4.010 Patch 1";

    // The picture adjustments, in the order of their rows.
    enum Adjustment
    {
        ADJUST_BRIGHTNESS,
        ADJUST_HUE,
        ADJUST_CONTRAST,
        ADJUST_VERTICAL_DELAY,
        ADJUST_HORIZONTAL_DELAY,
        ADJUSTMENTS
    };

    // One camera's values as the page's controls show them and hand them back.
    struct tagCAMERAVIEW
    {
        BOOL bContinuous = FALSE;
        int nSensitivityPosition = SLIDER_MIN;
        int nSensitivityLabel = 0; // the hidden label beside the slider
        BOOL bAlarm = FALSE;
        BOOL bPreAlarm = FALSE;
        // The lists' selections, -1 for none.
        std::array<int, RANGE_LISTS> anRange{};
        // The control output switched on motion (while it is offered and loaded).
        BOOL bControl = FALSE;
        int32_t nOutput = 0, nHours = 0, nMinutes = 0, nSeconds = 0;
    };
    // The values of the whole site as the page shows them and hands them back.
    struct tagSITEVIEW
    {
        std::string strFullOnMotion, strFullOnSensor;
        int32_t nDelay = 0;
        int nColour = -1; // 0 green, 1 red, -1 neither checked
    };

    // Sites from this version keep their areas in type 15 and have the per-camera record.
    static constexpr char PER_CAMERA_VERSION[] = "4.120 Patch1 Alpha3";
    // Sites from this version switch a control output on motion (type 43).
    static constexpr char MOTION_CONTROL_VERSION[] = "4.120 Patch3 Alpha4";
    static constexpr char MOTION_FILE[] = "MDSetup.dat";
    static constexpr int MOTION_FILE_SIZE_CLASS = 4096;
    static constexpr char AUDIT_MESSAGE[] = "Motion setup change";
    static constexpr int CAMERAS = CMotionDetectionInfoEx::CAMERAS;
    static constexpr int AREAS = CMotionDetectionInfoEx::AREAS;
    // The site's motion grid: cells of this many pixels.
    static constexpr int MOTION_GRID_STEP = 8;
    // A picture wider than this is shown at half its width, higher than SHOWN_HEIGHT at half
    // its height.
    static constexpr int SHOWN_WIDTH = 384;
    static constexpr int SHOWN_HEIGHT = 288;
    // Picture size of a camera whose size the site does not give.
    static constexpr int FALLBACK_WIDTH = 320;
    static constexpr int FALLBACK_HEIGHT = 240;

    explicit CMotionSetupModel(CSetupSite* pSite);
    CMotionSetupModel(const CMotionSetupModel&) = delete;
    CMotionSetupModel& operator=(const CMotionSetupModel&) = delete;

    // Loads everything afresh; TRUE when every record the page needs loaded (the motion control
    // record apart: without it only its controls are off).
    BOOL Load();
    BOOL IsLoaded() const { return m_bLoaded; }
    BOOL IsExtendedMotion() const { return m_bExtended; }
    BOOL IsMotionControlOffered() const { return m_bMotionControl; }
    BOOL IsMotionControlLoaded() const { return m_pMotionControl && m_pMotionControl->IsLoaded(); }
    BOOL AreAreasLoaded() const { return m_bAreasLoaded; }
    BOOL IsCaptureLoaded() const { return m_capture.IsLoaded(); }
    BOOL IsCaptureShort() const { return m_capture.IsShort(); }
    BOOL IsDivisionLoaded() const { return m_division.IsLoaded(); }
    // The text that says what did not load, the most telling first; null when all loaded.
    const char* GetLoadFailureKey() const;

    tagRECSETUP& Recording() { return m_recording.As<tagRECSETUP>(); }
    BYTE& Speed() { return m_speed.GetData()[0]; }
    BYTE* Alarm() { return m_alarm.GetData(); }
    BYTE* PreAlarm() { return m_preAlarm.GetData(); }
    tagSCREENDIVISION& Division() { return m_division.As<tagSCREENDIVISION>(); }
    // Only while offered (null otherwise).
    tagMOTIONCTRL* MotionControl();
    tagCAPTUREFILE& Capture() { return m_capture.As<tagCAPTUREFILE>(); }
    CMotionDetectionInfoEx& Motion() { return m_motion; }
    const CMotionDetectionInfoEx& MotionReference() const { return m_motionReference; }

    // The picture size of a camera (from 0): its own from the per-camera record, else the
    // capture file's default, else 320 x 240 (no size of 0 or below is used).
    CSize GetCameraImageSize(int nCamera) const;
    // The picture as shown: halved above 384 wide or 288 high.
    CSize GetShownSize(int nCamera) const;
    // An area between the shown picture (relative to its origin) and picture pixels.
    CRect ShownToStored(int nCamera, const CRect& shown) const;
    CRect StoredToShown(int nCamera, const CRect& stored) const;
    // The shown areas of a camera, in slot order, up to the first empty one.
    std::vector<CRect> GetShownAreas(int nCamera) const;
    // Stores a shown area (an empty rectangle empties the slot).
    void StoreShownArea(int nCamera, int nSlot, const CRect& shown);
    // The whole shown picture less a 4-pixel border, as one area in slot 0 (Area Draw).
    void FillWholePicture(int nCamera);
    void ClearAreas(int nCamera);
    void MarkUpdated(int nCamera) { m_motion.MDSetupEx.byUpdate[nCamera] = 1; }
    // Area Clear(Full) and Area Draw(Full): every camera of the site, marked updated.
    void ClearAllAreas(int nCameraCount);
    void FillAllPictures(int nCameraCount);
    // A tracker's rectangle (page client coordinates, the picture at the origin) stored as the
    // camera's area of the slot; an empty tracker (right edge 0) empties the slot.
    void StoreTrackedArea(int nCamera, int nSlot, const CRect& tracked, CPoint origin);
    // A point on the shown picture (its edges included).
    static BOOL IsInShownPicture(CPoint point, CPoint origin, CSize shown);
    // A new area drawn narrower or lower than the least area is no area.
    static BOOL IsTooSmall(const CRect& area);

    // The site's hardware (type 2): camera n installed (from 1); FALSE while it did not load.
    BOOL IsCameraInstalled(int nCamera) const;
    BOOL IsHardwareLoaded() const { return m_hardware.IsLoaded(); }
    // The control outputs a camera may switch on motion: those in use, 1 to the camera count
    // and never above the 16 outputs the control-output record holds.
    std::vector<int> GetOfferedOutputs(int nCameraCount) const;
    // The site's model number from its login; FALSE without a session.
    static BOOL GetSiteModel(CSetupSite* pSite, int* pnModel);

    // Sensitivity byte and slider position (1 to 10): 55 - 5 x position, and back.
    static BYTE SensitivityOfPosition(int nPosition);
    static int PositionOfSensitivity(BYTE bySensitivity);

    // The page takes edits only once everything it needs loaded.
    BOOL CanEdit() const { return m_bLoaded; }
    // The adjustment rows step while the capture file loaded.
    BOOL CanAdjustPicture() const { return m_bLoaded && IsCaptureLoaded(); }
    // The control output rows are shown and edited while the site offers them and they loaded.
    BOOL IsMotionControlEditable() const { return m_bMotionControl && IsMotionControlLoaded(); }
    // The site records by its schedule (after "4.010 Patch 1"): no recording type, pre-alarm,
    // continuous or motion range.
    BOOL IsScheduleSite() const;
    // The hue row means nothing on a PAL site.
    BOOL ShowsHue() const;

    // Cameras: a camera's button is enabled when the page loaded, the camera is one of the
    // site's and installed; the page opens on the lowest such camera, else camera 1.
    BOOL IsCameraSelectable(int nCamera, int nCameraCount) const;
    int GetFirstCamera(int nCameraCount) const;
    // The cameras a site of the model goes full screen for on motion.
    static int FullScreenCameras(int nSiteModel);
    // The list index a previous or next camera step selects, wrapping at either end.
    static int StepCameraIndex(int nSelected, int nCount, BOOL bNext);

    // Camera n (from 1) as the controls show it, and the controls' values stored: a value the
    // controls show unedited keeps what the record holds (a sensitivity between steps, an index
    // beyond its list, a flag other than 1), so that looking at a camera rewrites nothing. The
    // update flag is set when the camera's sensitivity or areas differ from the site's.
    // Nothing is stored before the page loaded.
    tagCAMERAVIEW GetCameraView(int nCamera);
    void StoreCameraView(int nCamera, const tagCAMERAVIEW& shown);
    tagSITEVIEW GetSiteView();
    void StoreSiteView(const tagSITEVIEW& shown);
    // The hidden recording speed slider and the rotation time at Send (once loaded): a slider
    // still where the stored speed puts it keeps the stored byte, even one beyond its range.
    int GetSpeedPosition() { return std::clamp<int>(Speed(), SLIDER_MIN, SLIDER_MAX); }
    void StoreSiteWide(int nSpeedPosition, int32_t nRotationTime);
    // "Motion Free": cameras 1 to 16 record continuously.
    void MakeCamerasContinuous();

    // The recording type decides which checks and ranges take edits: the alarm checks and the
    // motion and alarm ranges with motion, the continuous range without.
    static BOOL IsRangeOpen(int nRange, BOOL bMotion)
    {
        return (nRange != RANGE_CONTINUOUS) == bool(bMotion);
    }
    // An end hour chosen: TRUE when it is the end of the day, whose minutes go to "00" and stay
    // off until another hour is chosen. A stored end of the day keeps its minutes, and their
    // list open, until the hour is chosen; showing a camera forgets the choices.
    BOOL ChooseEndHour(int nRange, int nSelection);
    BOOL IsMinuteListHeld(int nRange) const { return m_abEndOfDayChosen[size_t(nRange)]; }
    void ForgetEndHourChoices() { m_abEndOfDayChosen.fill(FALSE); }

    // Texts of the hidden labels: the sensitivity as the slider puts it, the speed in percent.
    static int SensitivityLabel(int nPosition) { return (11 - nPosition) * 5; }
    static std::string SpeedLabel(int nSpeed);

    // The current camera's byte of an adjustment; null before the capture file loaded.
    int8_t* AdjustmentValue(Adjustment row, int nCamera);
    // The horizontal delay shows negated after its own steps (two's complement: -128 stays).
    static int8_t NegatedDelay(int8_t value) { return int8_t(-uint8_t(value)); }

    // Sends what loaded and changed in the page's order: 43, 24, 13, 19, 8, the capture file,
    // the areas, 11; the audit record follows a store.
    CSetupPageModel::tagSENDRESULT Send();

    // The adjustment steps: a value of 127 or -128 is an end mark they never produce or leave;
    // TRUE when the value moved.
    static BOOL StepDown(int8_t& value);
    static BOOL StepUp(int8_t& value);
    // Brightness, hue, contrast and the delays 0, colours not inverted.
    void ResetAdjustments(int nCamera);

    // Where an area moved or drawn over the shown picture (its origin and shown size) may stay:
    // normal, inside the picture (a side pulled in keeps at least the tracker's least size) and
    // of whole 4-pixel steps, the side on the picture's right or bottom edge staying there. FALSE
    // when it lies wholly off the picture: it is to be removed.
    static BOOL ClampShownArea(CRect& area, CPoint origin, CSize shown, CSize leastSize);
    // Removes an area of a camera; the later ones move down one slot.
    void RemoveArea(int nCamera, int nSlot) { m_motion.DeleteElement(nCamera, nSlot); }

    // The areas alone loaded afresh (the rest keeps its edits); TRUE when they came.
    BOOL LoadMotionAreas();

private:
    // The loading steps, in the order Load runs them; each TRUE when its record loaded.
    // The site's hardware (its installed cameras) and control outputs.
    BOOL CheckSiteData();
    BOOL LoadType17();
    BOOL LoadRecordSetup();
    BOOL LoadType24();
    BOOL LoadType13();
    BOOL LoadType19();
    // The screen division record and "Capture.dat".
    BOOL LoadCaptureSetup();
    BOOL LoadType43();
    // The areas at Send: type 15 on sites that keep it, else "MDSetup.dat".
    CSetupItem::Outcome SaveMotionAreas();
    CSetupItem::Outcome SendMDSetupFile();
    // Stores changed areas with `store`; the reference takes them once stored.
    CSetupItem::Outcome StoreAreas(const std::function<BOOL()>& store);
    // The grid of every camera from its recording size, before the areas are compared.
    void UpdateMotionGrid();
    // The per-camera recording record as the sheet's site holds it at this moment, in `held`;
    // null when it never loaded.
    const tagCAMRECSETUP* CameraRecording(tagCAMRECSETUP& held) const;

    CSetupSite* const m_pSite;
    const BOOL m_bExtended;
    const BOOL m_bMotionControl;
    // Sent first: 43 (when offered), 24, 13, 19, 8.
    CSetupPageModel m_first;
    CSetupRecord* const m_pMotionControl; // owned by m_first
    CSetupRecord& m_speed;
    CSetupRecord& m_alarm;
    CSetupRecord& m_preAlarm;
    CSetupRecord& m_division;
    CCaptureFile m_capture;
    // Sent last: 11.
    CSetupPageModel m_last;
    CSetupRecord& m_recording;
    // Read only.
    CSetupRecord m_cameraRecording;
    CSetupRecord m_hardware;
    CControlOutputSetup m_outputs;
    CMotionDetectionInfoEx m_motion;
    CMotionDetectionInfoEx m_motionReference;
    BOOL m_bAreasLoaded = FALSE;
    BOOL m_bLoaded = FALSE;
    // Per range: the operator chose the end hour 24 for the camera shown.
    std::array<BOOL, RANGES> m_abEndOfDayChosen{};
};
