// CRecordingSetupModel: what the recording page loads and sends, apart from its controls: the
// recording setup record (type 11, record frame rates), the recording defaults (type 41) and the
// per-camera recording record (type 17), the site's capture boards from its capability block and
// one frame coordinator per board, which grants the record frame rates the page shows and
// stores. User-interface thread.
#pragma once

#include "devicesetup/SetupRecord.h"
#include "protocol/SiteCapability.h"
#include "setup/SetupRecords.h"
#include "tools/CoordinatorFrames.h"

#include <memory>
#include <vector>

class CSetupSite;

class CRecordingSetupModel
{
public:
    // Sites from this version keep a record per camera and tell their capture boards.
    static constexpr char PER_CAMERA_VERSION[] = "4.120 Patch1 Alpha3";
    static constexpr char AUDIT_MESSAGE[] = "Recording setup chagne";
    static constexpr int MAX_CAMERAS = 32;
    // Frame rate limits of the video standards.
    static constexpr int PAL_FRAMES = 25;
    static constexpr int NTSC_FRAMES = 30;
    // A camera recording wider than this takes a decoder's frames twice over.
    static constexpr int WIDE_PICTURE = 384;
    // Resolution codes of the records.
    static constexpr int CODE_MIDDLE = 0;
    static constexpr int CODE_SMALL = 1;
    static constexpr int CODE_LARGE = 2;
    // A capability block claiming more decoders than this is not believed.
    static constexpr int MAX_DECODERS = 64;

    // What a Send did.
    struct tagSENDRESULT
    {
        int nStored = 0;
        int nFailed = 0;
        int nUnconfirmed = 0; // no answer in time: the site may have stored them
        BOOL Failed() const { return nFailed > 0 || nUnconfirmed > 0; }
    };

    // `nCameras` cameras (4, 8, 16 or 32), bit c of `dwPresent` for each present camera.
    CRecordingSetupModel(CSetupSite* pSite, int nCameras, DWORD dwPresent);
    CRecordingSetupModel(const CRecordingSetupModel&) = delete;
    CRecordingSetupModel& operator=(const CRecordingSetupModel&) = delete;

    // Loads the records and, on sites that have them, the per-camera record and the capture
    // boards; TRUE when every record loaded.
    BOOL Load();
    BOOL IsRecordingLoaded() const { return m_recording.IsLoaded(); }
    BOOL IsDefaultsLoaded() const { return m_defaults.IsLoaded(); }
    BOOL IsCamerasLoaded() const { return m_cameras.IsLoaded(); }
    BOOL HasPerCamera() const { return m_bPerCamera; }
    BOOL HasCoordinator() const { return m_bCoordinator; }

    int GetCameraCount() const { return m_nCameras; }
    BOOL IsPresent(int nCamera) const;
    BOOL IsPal() const { return m_defaults.ReferenceAs<tagRECDEFAULT>().byPal != 0; }
    // F: the most frames per second a camera records.
    int GetFrameLimit() const { return IsPal() ? PAL_FRAMES : NTSC_FRAMES; }

    // The capture boards as the site told them (zero until it did).
    int GetBoardCount() const;
    int GetDecoderCount() const;
    uint32_t GetBoardType(int nBoard) const;
    // The first board's type is one this page knows.
    BOOL IsKnownBoard() const;
    BOOL IsFirstBoard2003() const { return GetBoardType(0) == SITE_BOARD_QVC6612A; }

    tagRECSETUP& Recording() { return m_recording.As<tagRECSETUP>(); }
    tagRECDEFAULT& Defaults() { return m_defaults.As<tagRECDEFAULT>(); }
    tagCAMRECSETUP& Cameras() { return m_cameras.As<tagCAMRECSETUP>(); }

    // Resolution list positions and codes (the small item is left out on a 0x2003 board).
    int ResolutionIndexToCode(int nIndex) const;
    int ResolutionCodeToIndex(int nCode) const;
    int WidthToResolutionIndex(int nWidth) const;
    // The list's texts by the video standard, small to large.
    const char* ResolutionText(int nCode) const;
    // The camera's resolution list position: the stored width's with a record per camera, else
    // the defaults'.
    int GetResolutionIndex(int nCamera);
    // The camera takes the resolution at the list position: size and code.
    void SetResolutionIndex(int nCamera, int nIndex);
    int CountCamerasAtCode(int nCode);
    // Choosing `nCode` for a camera needs the operator's consent to rebalance the frames.
    BOOL NeedsFrameRateWarning(int nCode);
    static int MostFrequentValue(const BYTE* pValues, int nCount);

    // The frame coordinators (nothing without the coordinator flag or before they exist).
    BOOL CreateCoordinators();
    BOOL ConfigureCoordinators();
    void CoordinateCamera(int nCamera, int nFrames);
    void BalanceCoordinators();
    // The rate granted to the camera; FALSE when no board serves it.
    BOOL GetGrantedFrames(int nCamera, int* pnFrames) const;
    // The rate a camera's slider shows: the granted one, or for a camera no board serves the
    // one the record holds, which no coordinator changes.
    int GetShownFrames(int nCamera);
    // The granted rates into the recording record for every camera a board serves; the page
    // calls it for the operator's edits only, so that looking at the page changes nothing.
    void StoreGrantedFrames();
    // Every camera asks for its stored record frame rate.
    void CoordinateStoredFrames();
    BOOL HasCoordinators() const { return !m_coordinators.empty(); }

    // The defaults from the cameras when the cameras' values changed, then the changed records
    // (the recording record only with the coordinator flag), one Send at a time in the whole
    // program; the audit record follows a store. Nothing is sent when nothing was edited.
    tagSENDRESULT Send();

private:
    BOOL IsWide() const;
    void FillCamerasFromDefaults();
    // The resolution codes or qualities of the cameras differ from what they were at the load or
    // the last Send.
    BOOL AreCameraValuesEdited();
    // A record that loaded holds an edit.
    BOOL HasEdits() const;
    // The defaults become what most cameras record with (never from a record that did not
    // load).
    void DeriveDefaults();
    void ConfigureBoard(int nBoard, uint32_t dwChannels, uint32_t dwDecoders, int nChannelMax,
                        int nDecoderMax, int* pnCamera);
    void Tally(CSetupItem::Outcome outcome, tagSENDRESULT& result);

    CSetupSite* const m_pSite;
    const int m_nCameras;
    const DWORD m_dwPresent;
    CSetupRecord m_recording{ST_cfgRecording};
    CSetupRecord m_defaults{ST_cfgRecordingDefault};
    CSetupRecord m_cameras{ST_cfgCameraRecording};
    // The per-camera values as loaded (or filled from the defaults) or as last sent.
    tagCAMRECSETUP m_camerasBefore{};
    tagSITECAPABILITY m_capability{};
    BOOL m_bPerCamera = FALSE;
    BOOL m_bCoordinator = FALSE;
    std::vector<std::unique_ptr<CCoordinatorFrames>> m_coordinators;
};
