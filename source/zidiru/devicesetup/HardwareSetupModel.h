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

class CSetupSite;

class CHardwareSetupModel
{
public:
    static constexpr int CAMERAS = 32;
    static constexpr int SENSORS = 16;
    static constexpr int OUTPUTS = 16;
    static constexpr int ROWS = 8; // rows a page shows of each group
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
    const tagHWSETUP& LoadedHardware() const { return m_hardware.ReferenceAs<tagHWSETUP>(); }
    const tagCAMPTZMODEL& LoadedModels() const { return m_models.ReferenceAs<tagCAMPTZMODEL>(); }

    // Stores what changed, in the design's order: external monitor, hardware (then the site
    // context, the local site information and the pan/tilt specifications), model table,
    // control outputs, linked presets (every time). A refused hardware or control-output record
    // has the record as loaded stored again, so the site keeps one whole, and is reported all
    // the same. The audit record goes only when something was stored.
    CSetupPageModel::tagSENDRESULT Send();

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
    DWORD m_dwBoardType = 0;
    DWORD m_dwVideoOut = 0;
};
