// CRecordingSetupModel: what the recording page loads and sends, apart from its controls: the
// recording setup record (type 11, record frame rates), the recording defaults (type 41) and the
// per-camera recording record (type 17), the site's capture boards from its capability block and
// one frame coordinator per board, which grants the record frame rates the page shows and
// stores. User-interface thread.
#pragma once

#include "devicesetup/SetupPageModel.h"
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

    // The page shows this many cameras' rows at a time (a half of a 32-camera site).
    static constexpr int ROWS = 16;
    static constexpr int QUALITIES = 5;
    // What a row's and the all-camera lists choose.
    enum Kind
    {
        KIND_RESOLUTION,
        KIND_RECORD_QUALITY,
        KIND_TRANSFER_QUALITY,
    };

    // What a Send did, counted as every page counts it.
    using tagSENDRESULT = CSetupPageModel::tagSENDRESULT;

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
    // The camera's resolution list position: its stored width's (an older site's cameras start
    // at the defaults' width).
    int GetResolutionIndex(int nCamera);
    // The camera takes the resolution at the list position: size and code.
    void SetResolutionIndex(int nCamera, int nIndex);
    int CountCamerasAtResolution(int nCode);
    // Choosing `nCode` for a camera needs the operator's consent to rebalance the frames.
    BOOL NeedsFrameRateWarning(int nCode);
    static int MostFrequentValue(const BYTE* pValues, int nCount);

    // The rows shown (no more than the cameras) and the first camera of the half not shown while
    // nFirstShown is (0 or 16).
    int ShownRows() const { return m_nCameras < ROWS ? m_nCameras : ROWS; }
    static int OtherHalf(int nFirstShown) { return nFirstShown == 0 ? ROWS : 0; }
    // The resolution list position each camera shows (the page's cache of them).
    int GetShownResolution(int nCamera) const;
    void SetShownResolution(int nCamera, int nIndex);
    // The cache from the stored widths (or the defaults') for every camera below the count.
    void ResetShownResolutions();
    // The camera takes the list position as its resolution (size, code, cache); a present
    // camera only.
    void ChooseResolution(int nCamera, int nIndex);
    // Every present camera of the half not shown takes the resolution, or the quality, chosen
    // for all cameras (the shown rows take it through their lists).
    void ChooseOtherHalfResolution(int nFirstShown, int nIndex);
    void ChooseOtherHalfQuality(Kind kind, int nFirstShown, int nIndex);
    // A shown row's lists into the camera's values: a list showing the stored width's position
    // keeps the stored size, a list without a selection (-1) keeps the stored byte.
    void StoreRowLists(int nCamera, int nResolutionIndex, int nRecordQuality, int nTransferQuality);
    // The value all the present cameras share, or FALSE: the shown rows as their lists show them
    // (anShown[row], -1 for none), the other half of a 32-camera site as stored. TRUE with -1
    // when no camera is present.
    BOOL GetCommonSelection(Kind kind, int nFirstShown, const int* anShown, int* pnValue) const;
    // The all-camera slider's value: the average of the present cameras' rates, the shown rows
    // as their sliders show them, the other half as stored; 1 rather than 0 while any camera
    // records.
    int GetFrameAverage(BOOL bEmergency, int nFirstShown, const int* anShown) const;
    // Without the coordinators: the stored record rates of the shown rows (absent cameras too)
    // averaged over the rows.
    int GetStoredRowsAverage(int nFirstShown) const;
    // A row's emergency slider moved: a present camera records at least 1 frame; what the
    // slider then shows (the camera's rate).
    int MoveEmergencyFrames(int nCamera, int nFrames);
    // The all-camera emergency slider moved: at least 1; the shown rows' present cameras and
    // every camera of the other half take it, the shown absent ones 0. What the slider shows.
    int MoveAllEmergencyFrames(int nFirstShown, int nFrames);
    // The all-camera record slider moved: at least 1, asked of every present camera's board; the
    // grants become the record's.
    int MoveAllRecordFrames(int nFrames);

    // The present cameras of the hardware record: bit c for a camera whose switch bits are on.
    static DWORD PresentCameras(const tagHWSETUP& hardware);

    // What the page lets the operator use. Every record it shows loaded (the per-camera one only
    // where the site keeps it).
    BOOL IsEverythingLoaded() const;
    // The record frame rates stand on the recording record and the defaults' standard.
    BOOL CanEditRecordFrames() const { return IsRecordingLoaded() && IsDefaultsLoaded(); }
    // The emergency rates, resolutions and qualities stand on the cameras' values and defaults.
    BOOL CanEditCameraValues() const
    {
        return IsDefaultsLoaded() && (!m_bPerCamera || IsCamerasLoaded());
    }
    // A one-decoder site's board spreads its frames itself: no all-camera sliders, no Default.
    BOOL HasOneDecoder() const { return m_bCoordinator && GetDecoderCount() == 1; }
    // A row's sliders move when its camera is present and the coordinators grant its rates.
    BOOL IsRowSliderEnabled(int nCamera) const { return m_bCoordinator && IsPresent(nCamera); }
    // Only a 32-camera site has a second half to scroll to.
    BOOL HasTwoHalves() const { return m_nCameras >= MAX_CAMERAS; }
    // The rows' groups of four cameras (1, 2, 4 or 8); a line stands between two shown groups.
    static constexpr int CAMERAS_PER_GROUP = 4;
    int GetGroupCount() const { return m_nCameras / CAMERAS_PER_GROUP; }

    // The resolution list's codes, top to bottom: small (not on a 0x2003 board), middle, large.
    std::vector<int> ResolutionListCodes() const;
    // The quality list's language keys, best first; nullptr beyond the five.
    static const char* QualityKey(int nQuality);

    // What a shown row shows: the stored record rate (without the coordinators), the emergency
    // rate of a present camera (0 for an absent one), its lists' positions (the resolution's
    // from the stored width, which the page's cache takes; -1 or beyond the list for none).
    int GetStoredRecordFrames(int nCamera) const;
    int GetShownEmergencyFrames(int nCamera) const;
    struct tagROWLISTS
    {
        int nResolution;
        int nRecordQuality;
        int nTransferQuality;
    };
    tagROWLISTS ShowRowLists(int nCamera);
    // Any present camera of the shown rows records emergency frames (else the all-camera
    // emergency slider shows 0).
    BOOL HasShownEmergencyFrames(int nFirstShown) const;
    // An older site's row choice goes to every shown row: what the row of the camera shows.
    int SharedRowSelection(int nCamera, int nIndex) const
    {
        return IsPresent(nCamera) ? nIndex : -1;
    }
    // Every present camera of the shown rows takes the resolution at the list position.
    void ChooseShownResolution(int nFirstShown, int nIndex);
    // A row's resolution list chose the position: its camera takes it, or on an older site,
    // which records every camera alike, every shown camera fitted.
    void ChooseRowResolution(int nFirstShown, int nCamera, int nIndex);

    // The scroll bar's places (cameras 1-16 at the top, 17-32 at the bottom). A move down from
    // the top or up from the bottom switches the half: the new place and first shown camera,
    // TRUE; anything else leaves both.
    static constexpr int SCROLL_TOP = 0;
    static constexpr int SCROLL_BOTTOM = 32;
    static BOOL SwitchHalf(BOOL bDown, BOOL bUp, int* pnScrollPos, int* pnFirstShown);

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
    // The shown rows' cameras ask for their stored record frame rates.
    void CoordinateShownRows(int nFirstShown);
    // A row's record slider moved: the camera asks for the rate, the grants become the record's.
    void MoveRecordFrames(int nCamera, int nFrames);
    // A resolution changed: the boards are configured again (and spread again when the operator
    // accepted the frame-rate warning); the grants become the record's.
    void RegrantFrames(BOOL bBalance);
    // The Default button: the boards spread their budgets again and the grants become the
    // record's; FALSE (nothing done) without the coordinators.
    BOOL TakeDefaultFrames();

    BOOL HasCoordinators() const { return !m_coordinators.empty(); }

    // The defaults from the cameras when the cameras' values changed, then the changed records
    // (the recording record only with the coordinator flag), one Send at a time in the whole
    // program; the audit record follows a store. Nothing is sent when nothing was edited.
    tagSENDRESULT Send();

private:
    const tagCAMRECSETUP& CamerasData() const
    {
        return *reinterpret_cast<const tagCAMRECSETUP*>(m_cameras.GetData());
    }
    const tagRECSETUP& RecordingData() const
    {
        return *reinterpret_cast<const tagRECSETUP*>(m_recording.GetData());
    }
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
    int m_anShownResolution[MAX_CAMERAS] = {};
};
