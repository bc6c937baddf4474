// CAudioSetupModel: what the audio page loads and sends, apart from its controls: the site's audio
// setup record (type 31) through CCFGAudio, the hardware setup record (type 2) that tells which
// cameras are on (never sent back), the capture boards of the site's capability block and the
// site's camera count; the record and live masks the page carries while it is hidden and shown;
// and the rules by which the page shows the cameras' toggles (or the single-channel card's camera
// list) and reads them back. User-interface thread.
#pragma once

#include "afx/String.h"
#include "devicesetup/SetupRecord.h"
#include "protocol/SiteCapability.h"
#include "setup/CfgAudio.h"

#include <vector>

class CSetupSite;

class CAudioSetupModel
{
public:
    // Sites from this version send audio live.
    static constexpr char LIVE_VERSION[] = "4.130 Alpha16";
    static constexpr char AUDIT_MESSAGE[] = "Audio setup change";
    static constexpr int MAX_CAMERAS = 32;
    // Only the toggles of cameras 1 to 8 are carried between the page and the masks.
    static constexpr int CARRIED_TOGGLES = 8;
    // Toggles 1 to 4 are always set from the masks; 5 to 8 only on cards with more channels.
    static constexpr int FIRST_CARD_TOGGLES = 4;
    static constexpr int EIGHT_CHANNELS = 8;
    static constexpr int CHANNELS_PER_BOARD = 4;
    // The camera list's item that records no camera.
    static constexpr int NO_CAMERA = -1;

    // How a toggle shows: a toggle not shown is never enabled.
    struct tagTOGGLE
    {
        BOOL bShow = FALSE;
        BOOL bEnable = FALSE;
    };
    // One item of the single-channel card's camera list.
    struct tagLISTITEM
    {
        CString strText;
        int nCamera; // NO_CAMERA, or 1 to 32
    };
    // What the operator set, as the page's controls hold it: toggles 1 to CARRIED_TOGGLES, or
    // the list's camera and its live box.
    struct tagCONTROLS
    {
        BOOL abRecord[CARRIED_TOGGLES] = {};
        BOOL abLive[CARRIED_TOGGLES] = {};
        int nListCamera = NO_CAMERA;
        BOOL bListLive = FALSE;
    };

    explicit CAudioSetupModel(CSetupSite* pSite);
    CAudioSetupModel(const CAudioSetupModel&) = delete;
    CAudioSetupModel& operator=(const CAudioSetupModel&) = delete;

    // Loads both records (and, for the kinds that count boards, the capability block); TRUE when
    // both records came. A record that did not come is zero.
    BOOL Load();
    BOOL IsAudioLoaded() const { return m_audioRecord.IsLoaded(); }
    BOOL IsHardwareLoaded() const { return m_hardwareRecord.IsLoaded(); }
    BOOL IsLiveSupported() const { return m_bLive; }

    CCFGAudio& Audio() { return m_audio; }
    // The masks the page carries; loaded with the record, written into it by Send.
    DWORD GetRecordMask() const { return m_dwRecord; }
    DWORD GetLiveMask() const { return m_dwLive; }
    // A single-channel card: the page shows the camera list instead of the toggles.
    BOOL IsSingleChannel() const;
    // The site's camera count by its model (4, 8, 16 or 32).
    int GetCameraCount() const { return m_nCameras; }
    // Reads the camera count again from the site's model; FALSE (the count kept) without it.
    BOOL LoadSiteModel();
    // Camera n (1-based) is on by the hardware record; none without it.
    BOOL CameraExists(int nCamera) const;
    // Audio channels of the capture boards (kinds 21 and 31), 0 for other kinds.
    int GetChannelCount() const;
    // Toggles the card kind shows (0 for the single-channel card's list and no card).
    int GetToggleCount() const;
    // The text under the toggles: the card and its channels, or that there is none.
    CString GetCardText() const;
    // Whether toggle n (1-based) is set from the masks when the page shows them.
    BOOL IsToggleCarried(int nToggle) const;
    // How record and live toggle n (1-based) show: the card's toggles, live ones only on sites
    // that send audio live; usable when the camera is on and its bit is carried.
    tagTOGGLE GetRecordToggle(int nToggle) const;
    tagTOGGLE GetLiveToggle(int nToggle) const;
    // Whether carried toggle n shows checked for the masks (live toggles beyond the first card
    // toggles follow the mask alone).
    BOOL IsRecordChecked(int nToggle) const;
    BOOL IsLiveChecked(int nToggle) const;

    // The single-channel card's camera list: "Not Record", then the cameras on, up to the count.
    std::vector<tagLISTITEM> GetCameraList() const;
    // The list's item of the record mask: the lowest camera listed whose bit is set, else 0.
    int GetListSelection() const;
    // The list's live box: enabled for an item that records a camera, checked when the site
    // records audio and sends some live.
    static BOOL IsListLiveEnabled(int nItem) { return nItem > 0; }
    BOOL IsListLiveChecked() const;

    // Reads the controls back into the masks: the list decides both masks; otherwise each usable
    // carried toggle its bit, and the bits of the others keep their values. The audio switch
    // follows the record mask. Controls showing what the masks say change nothing: masks and
    // switch go back to the site as they came.
    void TakeControls(const tagCONTROLS& controls);

    // Writes the masks into the record and stores it when its bytes differ from what the site
    // has; TRUE when nothing failed. Nothing is stored when it never loaded. The audit record
    // follows a store.
    BOOL Send(BOOL* pbStored = nullptr);

    static int ChannelsOfBoards(const tagSITECAPABILITY& capability, uint32_t dwBoardType);

private:
    CSetupSite* const m_pSite;
    CSetupRecord m_hardwareRecord;
    CSetupRecord m_audioRecord; // its reference copy is what the site has
    CCFGAudio m_audio;          // the operator's edits
    tagSITECAPABILITY m_capability{};
    int m_nCameras = 16;
    BOOL m_bLive = FALSE;
    DWORD m_dwRecord = 0;
    DWORD m_dwLive = 0;
};
