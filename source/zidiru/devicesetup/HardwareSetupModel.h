// CHardwareSetupModel: what the two hardware setup pages load and send, apart from their
// controls: the hardware record (type 2), the control outputs (type 6), the external monitor
// (type 25) and, for sites from "4.120 Alpha4" on, the pan/tilt model per camera (type 33) and the
// sensors' linked presets (type 47); the site's counts and capability words; the order of a Send,
// with the site context and the local site information following a stored hardware record.
// User-interface thread.
#pragma once

#include "afx/String.h"
#include "devicesetup/SetupPageModel.h"
#include "setup/SetupRecords.h"

#include <string>
#include <vector>

class CSetupSite;

class CHardwareSetupModel
{
public:
    static constexpr int CAMERAS = 32;
    static constexpr int SENSORS = 16;
    static constexpr int OUTPUTS = 16;
    static constexpr int ROWS = 8;       // rows a page shows of each group
    static constexpr int EXT_BOXES = 16; // the external monitor's boxes: a page of cameras
    // Characters each text field takes: all its record holds but the NUL that ends it (a box
    // takes no more, and a text of more bytes is refused, never cut).
    static constexpr int NAME_CHARS = 13;
    static constexpr int CAMERA_TEXT_CHARS = 30;
    static constexpr int OUTPUT_NAME_CHARS = 19;
    static constexpr int PRESET_TEXT_CHARS = 99;
    // The numbers typed: an output's Sensor value is a byte, its working time 32 bits unsigned;
    // the boxes take as many digits as the greatest value has.
    static constexpr long long OUTPUT_SENSOR_MOST = 255;
    static constexpr int OUTPUT_SENSOR_DIGITS = 3;
    static constexpr long long WORK_SECONDS_MOST = 0xFFFFFFFFLL;
    static constexpr int WORK_SECONDS_DIGITS = 10;
    // The dwell seconds the external monitor's list offers; a time typed beyond them is refused.
    static constexpr int DWELL_LEAST = 1;
    static constexpr int DWELL_MOST = 10;
    // Flags byte of a camera: the pages write on as 0x01 and a pan/tilt head as 0x10.
    static constexpr BYTE CAMERA_ON = 0x01;
    static constexpr BYTE CAMERA_PTZ = 0x10;
    static constexpr BYTE CAMERA_ON_BITS = 0x0F;
    static constexpr BYTE CAMERA_PTZ_BITS = 0xF0;
    // Linked presets a sensor can choose ("NoUse", "Preset1".."Preset10").
    static constexpr int SENSOR_PRESETS = 10;
    // The capability words the pages compare: the board type at byte 12 of the block and the
    // video-output word at byte 52.
    static constexpr DWORD BOARD_NO_EXTERNAL_MONITOR = 0x2003;
    static constexpr DWORD VIDEO_OUT_VOUT2 = 0x1003;
    static constexpr char AUDIT_TEXT[] = "H/W Setup Change";
    // Sites from this version offer emergency presets by their receivers' preset counts.
    static constexpr char PRESET_VERSION[] = "4.130 Alpha13";
    // The older page: sites whose version text sorts at or before this one, byte by byte, keep
    // the sensors' on and off times, later ones the alarm radios. Byte-wise, as these sites have
    // always been told apart: their texts write the patch apart from its word ("4.010 Patch 1"),
    // which the version order does not read.
    static constexpr char LAST_SENSOR_TIMES_VERSION[] = "4.010 Patch 1";
    // The hour lists offer 0 to LAST_HOUR, the minute lists 0 to LAST_MINUTE by MINUTE_STEP.
    static constexpr int LAST_HOUR = 23;
    static constexpr int LAST_MINUTE = 55;
    static constexpr int MINUTE_STEP = 5;
    // Selections of the emergency preset list beyond this are stored as none.
    static constexpr int MOST_PRESET_INDEX = 11;
    // The texts refusing what a field cannot hold.
    static constexpr char TEXT_TOO_LONG_KEY[] = "_IDS_SETUP_TEXT_TOO_LONG";
    static constexpr char INVALID_OUTPUT_SENSOR_KEY[] = "_IDS_SETUP_INVALID_OUTPUT_SENSOR";
    static constexpr char INVALID_WORK_TIME_KEY[] = "_IDS_SETUP_INVALID_WORK_TIME";
    static constexpr char INVALID_DWELL_KEY[] = "_IDS_SETUP_INVALID_DWELL";
    static constexpr char LINKED_PRESET_FILE[] = "LNKPST.ini";

    // bNewer: the page of sites from "4.120 Alpha4" on, with the model table and linked presets.
    CHardwareSetupModel(CSetupSite* pSite, BOOL bNewer);
    CHardwareSetupModel(const CHardwareSetupModel&) = delete;
    CHardwareSetupModel& operator=(const CHardwareSetupModel&) = delete;

    // What the site's context and login tell of it, read under the session pool's lock.
    struct tagSITECOUNTS
    {
        int nSiteModel = 0;
        BOOL bOverlay = FALSE;
        int nCameras = 16; // 4, 8, 16 or 32
        int nSensors = 8;  // 4, 8 or 16
        int nOutputs = 8;  // 4, 8 or 16
    };
    // bSupports32: the console shows 32 cameras of one site.
    tagSITECOUNTS ReadSiteCounts(BOOL bSupports32) const;

    // The page starts: the site's counts and whether its receivers offer emergency presets
    // (sites from PRESET_VERSION on; the newer page only). The older page's sensor rows carry
    // times on sites up to LAST_SENSOR_TIMES_VERSION. Rows show the first items until they page.
    void Start(const tagSITECOUNTS& counts);
    int GetCameraCount() const { return m_counts.nCameras; }
    int GetSensorCount() const { return m_counts.nSensors; }
    int GetOutputCount() const { return m_counts.nOutputs; }
    BOOL HasPresetVersion() const { return m_bPresetVersion; }
    BOOL HasSensorTimes() const { return m_bSensorTimes; }

    // Loads every record afresh, the capability words (newer sites) and whether the site offers
    // linked presets. The site context takes the hardware and control-output records only when
    // they came: a failed reload leaves what the live view shows.
    void Load();

    BOOL IsHardwareLoaded() const { return m_hardware.IsLoaded(); }
    BOOL IsOutputsLoaded() const { return m_outputs.IsLoaded(); }
    BOOL IsExtMonitorLoaded() const { return m_extMonitor.IsLoaded(); }
    BOOL IsModelsLoaded() const { return m_models.IsLoaded(); }
    BOOL IsPresetsLoaded() const { return m_presets.IsLoaded(); }
    BOOL HasLinkedPresets() const { return m_bLinkedPresets; }
    // The site can show the external monitor; its VOUT2 list shows only with the capability.
    BOOL ShowsExternalMonitor(BOOL bOverlay) const;
    BOOL HasVout2() const { return m_dwVideoOut == VIDEO_OUT_VOUT2; }
    DWORD GetBoardWord() const { return m_dwBoardType; }
    DWORD GetVideoOutWord() const { return m_dwVideoOut; }

    // The edited records (the sent ones are compared with the copy as loaded or last stored).
    tagHWSETUP& Hardware() { return m_hardware.As<tagHWSETUP>(); }
    tagCONTROLOUTPUT& Outputs() { return m_outputs.As<tagCONTROLOUTPUT>(); }
    tagEXTMONITOR& ExtMonitor() { return m_extMonitor.As<tagEXTMONITOR>(); }
    tagCAMPTZMODEL& Models() { return m_models.As<tagCAMPTZMODEL>(); }
    tagSENSORPRESET& Presets() { return m_presets.As<tagSENSORPRESET>(); }
    // The same, read only (the records are held by reference: a const model still reaches them).
    const tagHWSETUP& Hardware() const { return m_hardware.As<tagHWSETUP>(); }
    const tagCONTROLOUTPUT& Outputs() const { return m_outputs.As<tagCONTROLOUTPUT>(); }
    const tagEXTMONITOR& ExtMonitor() const { return m_extMonitor.As<tagEXTMONITOR>(); }
    const tagCAMPTZMODEL& Models() const { return m_models.As<tagCAMPTZMODEL>(); }
    const tagSENSORPRESET& Presets() const { return m_presets.As<tagSENSORPRESET>(); }
    const tagHWSETUP& LoadedHardware() const { return m_hardware.ReferenceAs<tagHWSETUP>(); }
    const tagCAMPTZMODEL& LoadedModels() const { return m_models.ReferenceAs<tagCAMPTZMODEL>(); }

    // What the page shows and takes. Row r (from 0) of a group shows the item of the group's
    // offset + r; a row of an item beyond the site's count is hidden and never read back.
    BOOL IsCameraRowShown(int nRow) const { return nRow < m_counts.nCameras; }
    BOOL IsSensorRowShown(int nRow) const { return nRow < m_counts.nSensors; }
    BOOL IsOutputRowShown(int nRow) const { return nRow < m_counts.nOutputs; }
    // The rows a group reads back: those of items the site has.
    int ShownCameraRows() const;
    int ShownSensorRows() const;
    int ShownOutputRows() const;
    // The scroll bars stay only where their group pages and its record loaded.
    BOOL ShowsCameraBar() const;
    BOOL ShowsSensorBar() const;
    BOOL ShowsOutputBar() const;
    BOOL ShowsExtMonitorBar() const;
    // The newer page sends nothing without the hardware and output records it is built on; the
    // older one sends what did load.
    BOOL IsSendEnabledAtStart() const;
    // A record beside the hardware and output records did not load: the operator is told once.
    BOOL OtherRecordsNotLoaded() const;
    // The alarm radio the hardware record selects: 0 "Use alarm", 1 "Not use alarm", -1 none
    // (also without the record); and the record's value from the radios at Send.
    int32_t GetShownAlarmUse() const;
    void StoreAlarmUse(BOOL bUse, BOOL bNotUse);

    // Camera rows.
    struct tagCAMERAROW
    {
        int nCamera = 0; // from 0
        BOOL bOn = FALSE;
        BOOL bPtz = FALSE;      // shown checked: fitted and the camera on
        BOOL bEditable = FALSE; // name, texts and P/T box: the camera on and the record loaded
        CString strName, strSensor, strMotion;
    };
    tagCAMERAROW GetCameraRow(int nRow) const;
    // The model text the row's list selects: FALSE without the site's table (none is known) or
    // for a code without a text.
    BOOL GetShownModel(int nRow, CString* pModel) const;
    // What the row's model and preset lists offer while the model list shows strModel (empty:
    // nothing selected) and the P/T box is bPtz. A known model becomes the camera's code; with
    // none the stored code and preset stay.
    struct tagPRESETLIST
    {
        BOOL bModelEnabled = FALSE;
        BOOL bPresetEnabled = FALSE;
        int nPresets = 0;  // items after "NoUse"
        int nSelected = 0; // its index in the list
    };
    tagPRESETLIST ChooseModel(int nRow, BOOL bPtz, const CString& strModel);
    // The operator picked the list's index (CB_ERR for none) as the camera's emergency preset.
    void ChooseEmergencyPreset(int nRow, int nIndex);
    // The model and preset lists of a camera take edits: its table and the hardware record
    // loaded.
    BOOL AreModelsEditable() const;
    // The camera switch of the row clicked: the camera's flags byte follows it. The external
    // monitor's box of the camera as it then shows (*pBox); the box's index, or -1 when the
    // boxes do not show the camera now.
    struct tagEXTBOX;
    int SwitchCamera(int nRow, BOOL bOn, tagEXTBOX* pBox);
    // The key of the text refusing a value its field cannot hold; null when all fit.
    LPCSTR CheckCameraRow(int nRow, const CString& strName, const CString& strSensor,
                          const CString& strMotion) const;
    void StoreCameraRow(int nRow, BOOL bOn, BOOL bPtz, const CString& strName,
                        const CString& strSensor, const CString& strMotion);

    // Sensor rows (the linked presets' rows only on the newer page).
    BOOL HasLinkRows() const { return m_bNewer; }
    struct tagSENSORROW
    {
        int nSensor = 0; // from 0
        BOOL bUse = FALSE;
        BOOL bOpen = FALSE; // the NC/NO toggle pressed: normally open
        BOOL bEnabled = FALSE;
    };
    tagSENSORROW GetSensorRow(int nRow) const;
    static LPCSTR ContactKey(BOOL bOpen)
    {
        return bOpen ? "_IDS_NORMAL_OPEN" : "_IDS_NORMAL_CLOSE";
    }
    void StoreSensorRow(int nRow, BOOL bUse, BOOL bOpen);
    // The row's linked-preset controls take edits: the sensor in use and the record loaded.
    BOOL IsLinkRowEditable(BOOL bSensorInUse) const;
    // Entry first + r of the linked-preset record in row r: the list's selection (-1 for a
    // preset byte no list item stands for) and the camera text.
    int GetLinkPreset(int nEntry) const;
    CString GetLinkText(int nEntry) const;
    LPCSTR CheckLinkRow(int nEntry, const CString& strText) const;
    // A list without a selection (CB_ERR) keeps the stored byte.
    void StoreLinkRow(int nEntry, int nSelected, const CString& strText);
    // An on and off time by its lists' indexes, in this order.
    enum
    {
        TIME_ON_HOUR,
        TIME_ON_MINUTE,
        TIME_OFF_HOUR,
        TIME_OFF_MINUTE,
        TIMES
    };
    // The older page's sensor times of sensor s (0 to 7), by their lists' indexes; -1 where no
    // item stands for the stored value. Storing, -1 keeps the stored value.
    struct tagSENSORTIMES
    {
        int anIndex[TIMES] = {-1, -1, -1, -1};
    };
    tagSENSORTIMES GetSensorTimes(int nSensor) const;
    void StoreSensorTimes(int nSensor, const tagSENSORTIMES& shown);
    // The sensors whose times show (sensors 1-8 whatever the rows page to, up to the count).
    int ShownSensorTimes() const;

    // Control-output rows.
    struct tagOUTPUTROW
    {
        int nOutput = 0; // from 0
        BOOL bUse = FALSE;
        CString strName;
        int anTime[TIMES] = {-1, -1, -1, -1}; // list indexes as tagSENSORTIMES
        UINT nSensor = 0;
        UINT nSeconds = 0;
        BOOL bEnabled = FALSE;
    };
    tagOUTPUTROW GetOutputRow(int nRow) const;
    struct tagOUTPUTINPUT
    {
        BOOL bUse = FALSE;
        CString strName;
        int anTime[TIMES] = {-1, -1, -1, -1}; // -1 keeps the stored value
        CString strSensor, strSeconds;
    };
    LPCSTR CheckOutputRow(int nRow, const tagOUTPUTINPUT& input) const;
    // Checked before (CheckOutputRow): a number that still does not fit keeps the stored one.
    void StoreOutputRow(int nRow, const tagOUTPUTINPUT& input);

    // External monitor.
    BOOL IsExtMonitorShown() const { return m_bExtShown; }
    // Boxes shown (the first ones, up to the camera count) and those the groups' offset shows.
    int ShownExtBoxes() const;
    // Whether the external monitor takes camera n (from 0): its box enabled and its bit kept.
    BOOL IsExtCameraUsable(int nCamera) const;
    // Its controls take edits: both records it depends on loaded.
    BOOL AreExtControlsEnabled() const;
    // ... and the monitor is shown: only then is it read back.
    BOOL IsExtMonitorEditable() const;
    struct tagEXTBOX
    {
        int nCamera = 0; // from 0
        BOOL bChecked = FALSE;
        BOOL bEnabled = FALSE;
    };
    tagEXTBOX GetExtBox(int nBox) const;
    // The box's caption: the camera text followed by its number in two places.
    static CString ExtBoxCaption(const CString& strCamera, int nCamera);
    CString GetDwellText() const;
    int GetVout2Selection() const { return ExtMonitor().nVout2Mode ? 1 : 0; }
    LPCSTR CheckDwell(const CString& strDwell) const;
    // abChecked: the boxes shown (ShownExtBoxes of them); nVout2: the list's selection.
    void StoreExternalMonitor(const BOOL* abChecked, const CString& strDwell, int nVout2);

    // Paging: FALSE when the group does not page that way from the bar's position.
    BOOL CanPageCameras(BOOL bForward, int nBarPos) const;
    BOOL CanPageSensors(BOOL bForward, int nBarPos) const;
    BOOL CanPageOutputs(BOOL bForward, int nBarPos) const;
    BOOL CanPageExtMonitor(BOOL bForward) const;
    void PageCameras(BOOL bForward);
    void PageSensors(BOOL bForward);
    void PageOutputs(BOOL bForward);
    void PageExtMonitor(BOOL bForward);
    int GetCameraOffset() const { return m_nCameraOffset; }
    int GetSensorOffset() const { return m_nSensorOffset; }
    int GetOutputOffset() const { return m_nOutputOffset; }
    int GetExtOffset() const { return m_nExtOffset; }
    // The bars' positions for the offsets now.
    static int CameraBarPosition(int nOffset, int nCameras);
    int GetCameraBarPosition() const
    {
        return CameraBarPosition(m_nCameraOffset, m_counts.nCameras);
    }
    int GetSensorBarPosition() const { return m_nSensorOffset ? ROW_BAR_END : 0; }
    int GetOutputBarPosition() const { return m_nOutputOffset ? ROW_BAR_END : 0; }
    int GetExtBarPosition() const { return m_nExtOffset ? 1 : 0; }
    // The sensor and output bars run 0 to this; the camera bar to the camera count.
    static constexpr int ROW_BAR_END = 16;

    // Two Sends closer than SEND_GUARD_MS are one: the second does nothing. The tick kept for
    // an accepted Send is never 0, which stands for none.
    static constexpr DWORD SEND_GUARD_MS = 800;
    static BOOL IsSendTooSoon(DWORD dwLast, DWORD dwNow);
    static DWORD SendTick(DWORD dwNow) { return dwNow ? dwNow : 1; }

    // Stores what changed, in the design's order: external monitor, hardware (then the site
    // context, the local site information and the pan/tilt specifications), model table,
    // control outputs, linked presets (every time). A refused hardware or control-output record
    // has the record as loaded stored again, so the site keeps one whole, and is reported all
    // the same. The audit record goes only when something was stored.
    CSetupPageModel::tagSENDRESULT Send();

    // The texts the page's lists offer, in their order: an item's index is what the rows show
    // and store. Hours "00" to "23", minutes "00" to "55" by 5, dwell seconds "1" to "10",
    // "NoUse" and "Preset1" to "Preset" n, the VOUT2 modes, the receivers' model texts (which
    // their list sorts).
    static std::vector<CString> HourTexts();
    static std::vector<CString> MinuteTexts();
    static std::vector<CString> DwellTexts();
    static std::vector<CString> PresetTexts(int nPresets);
    static std::vector<CString> Vout2Texts();
    static std::vector<CString> ModelTexts();

    // Value rules the rows share.
    static BYTE CameraFlags(BOOL bOn, BOOL bPtz);
    static BOOL IsCameraOn(BYTE byFlags) { return (byFlags & CAMERA_ON_BITS) != 0; }
    // A minute shown by its list of steps of 5: the list index and back (7 shows "05").
    static int MinuteIndex(int nMinute);
    static int MinuteOfIndex(int nIndex);
    // A whole number typed within [nLeast, nMost]; FALSE, *pnValue untouched, for anything else
    // (nothing typed, other characters, out of range): such a value is refused, not clamped.
    static BOOL ParseNumber(const CString& strText, long long nLeast, long long nMost,
                            long long* pnValue);
    // The dwell seconds of the box: the time shown (as loaded or last read) stays whatever it is,
    // a typed one must be one the list offers. FALSE, *pnDwell untouched, when it is refused.
    static BOOL DwellToStore(const CString& strTyped, int32_t nShown, int32_t* pnDwell);
    // The text holds no more bytes than nMaxChars, or is the field's text as shown (which is
    // kept byte for byte, however long the site wrote it).
    static BOOL TextFits(const CString& strText, const char* pField, size_t nFieldSize,
                         int nMaxChars);
    // The text into a fixed field, cut after nMaxChars bytes, NUL-terminated and the rest of the
    // field as it was (a cut never splits a character of the station's ANSI code page); a text
    // equal to what FieldText shows leaves the field as it is. The rows store only texts that
    // fit (TextFits), so nothing typed is cut.
    static void StoreText(char* pField, size_t nFieldSize, const CString& strText, int nMaxChars);
    static CString FieldText(const char* pField, size_t nFieldSize);

private:
    void CopyIntoSiteContext(BOOL bHardware, BOOL bOutputs) const;
    void WriteCameraNames() const;
    void RequestCapabilities();
    CSetupItem::Outcome SendRestoring(CSetupRecord& record, int nType);

    CSetupSite* const m_pSite;
    const BOOL m_bNewer;
    CSetupPageModel m_items;
    CSetupRecord& m_extMonitor;
    CSetupRecord& m_hardware;
    CSetupRecord& m_models;
    CSetupRecord& m_outputs;
    CSetupRecord& m_presets;
    BOOL m_bLinkedPresets = FALSE;
    tagSITECOUNTS m_counts;
    BOOL m_bPresetVersion = FALSE;
    BOOL m_bSensorTimes = FALSE;
    BOOL m_bExtShown = TRUE;
    int m_nCameraOffset = 0;
    int m_nSensorOffset = 0;
    int m_nOutputOffset = 0;
    int m_nExtOffset = 0;
    DWORD m_dwBoardType = 0;
    DWORD m_dwVideoOut = 0;
};
