// CMotionSetupModel: what the motion setup page loads and sends, apart from its controls: the
// recording record (type 11), recording speed (24), alarm and pre-alarm flags (13, 19), the
// screen division's rotation time (8), the motion control record of newer sites (43), the
// per-camera recording record it only reads (17), the motion areas (type 15, or the file
// "MDSetup.dat" on older sites) and the picture adjustments of "Capture.dat". Also the area
// geometry between the shown picture and the stored picture pixels, and the adjustment steps.
// User-interface thread.
#pragma once

#include "afx/Geometry.h"
#include "devicesetup/ControlOutputSetup.h"
#include "devicesetup/MotionDetectionInfo.h"
#include "devicesetup/SetupPageModel.h"
#include "setup/SetupRecords.h"

#include <cstddef>
#include <functional>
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
};
