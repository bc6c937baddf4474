// CAudioSetupModel: what the audio page loads and sends, apart from its controls: the site's audio
// setup record (type 31) through CCFGAudio, the hardware setup record (type 2) that tells which
// cameras are on (never sent back), the capture boards of the site's capability block and the
// site's camera count; and the rules by which the page shows and reads back the cameras' toggles.
// User-interface thread.
#pragma once

#include "afx/String.h"
#include "devicesetup/SetupRecord.h"
#include "protocol/SiteCapability.h"
#include "setup/CfgAudio.h"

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

    // Stores the record when its bytes differ from what the site has; TRUE when nothing failed.
    // Nothing is stored when it never loaded. The audit record follows a store.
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
};
