// Per-site data of one session slot: the site's setup records, its model and camera counts, the
// site record it is connected to, what the live view shows of it and its multi-transfer table.
#pragma once

#include "mt/MTManager.h"
#include "protocol/PtzSpecRecord.h"
#include "session/BitSet.h"
#include "session/SiteInfo.h"
#include "setup/SetupRecords.h"
#include "win/WinTypes.h"

#include <memory>
#include <string>

class CServiceManager;

class CSiteContext
{
public:
    CSiteContext();
    virtual ~CSiteContext();
    // It owns its site record (m_pSiteInfo): a copy would delete it twice. Whoever keeps records
    // of it copies those records through their accessors.
    CSiteContext(const CSiteContext&) = delete;
    CSiteContext& operator=(const CSiteContext&) = delete;

    // The hardware and control-output records change with their flags under the session pool's
    // lock (the connecting thread loads them while the console and the live view read them):
    // every other thread reads them under it too, through these copies or holding the lock.
    BOOL IsHardwareSetupLoaded() const;
    BOOL IsControlOutputLoaded() const;
    tagHWSETUP GetHardwareSetup() const;
    tagCONTROLOUTPUT GetControlOutput() const;
    // Bit c: camera c's hardware byte has one of `byBits` set.
    DWORD GetCameraMask(BYTE byBits) const;
    // A hardware byte's low nibble: the camera is on; any bit: the site has the camera set up.
    static constexpr BYTE CAMERA_ON_BITS = 0x0F;
    static constexpr BYTE CAMERA_SET_UP_BITS = 0xFF;
    void ClearHardwareSetup();
    void ClearControlOutputSetup();
    // A hardware record the site has taken, as loaded. Any thread.
    void SetHardwareSetup(const tagHWSETUP& record);
    // Through `pSession`, or the current session (g_pServiceManager) when null; a success sets
    // the loaded flag. Any thread that holds no lock (the site's answer is waited for). A save
    // sends a copy of the record taken under the pool lock.
    BOOL LoadHardwareSetup(CServiceManager* pSession = nullptr);
    BOOL LoadControlOutputSetup(CServiceManager* pSession = nullptr);
    BOOL SaveHardwareSetup();
    BOOL SaveControlOutputSetup();
    // The site record's copy (zeroed when the slot has none). Any thread.
    tagSITEINFO GetSiteInfo() const;
    // Replaces the site record. User-interface thread.
    void SetSiteInfo(const tagSITEINFO& site);

    // Downloads "CCSetup.dat" and reads the model code and camera count from the local path.
    BOOL LoadCCSetup(const std::string& localPath);
    // Downloads "MTcfg.dat"; a file that cannot be read gives the default table.
    BOOL LoadMTConfig();

    // The site's PTZ table: zeroed and not loaded.
    void ClearPtzSpecs();
    // Reads the 32 records of a downloaded "%i%i%iPtzspec.dat" (anything after them is not
    // read); FALSE with the table cleared when the file cannot be opened or is too short for
    // 32 records, so a partly written file never fills some cameras with zeroes.
    BOOL LoadPtzSpecFile(const std::string& path);
    // Camera 0 to 31; any other index gives camera 0's record.
    const tagPTZSPEC& GetPtzSpec(int nCamera) const;
    const tagPTZSPEC* GetPtzSpecTable() const { return m_aPtzSpecs; }

    // Model code 1 -> 16, 2 -> 4, anything else 8.
    int GetModelChannelCount() const;
    // Camera count 4 -> 4, 16 -> 16, anything else 8.
    int GetCameraCount() const;
    // Site model number 1004 or 4000 -> 4, 1008 -> 8, 1016 -> 16, 1032 -> 32, else 8.
    int GetChannelCountByModel() const;

    BYTE m_bHardwareSetupLoaded = 0;
    BYTE m_bControlOutputLoaded = 0;
    BYTE m_bPtzSpecsLoaded = 0;
    tagPTZSPEC m_aPtzSpecs[PTZ_SPEC_CAMERAS]{};
    // The auxiliary output states the site last reported per camera (index = camera 1 to 32).
    BYTE m_abyPtzAuxStatus[PTZ_SPEC_CAMERAS + 1] = {};
    tagHWSETUP m_HardwareSetup{};
    tagCONTROLOUTPUT m_controlOutput{};
    // From the site's "CCSetup.dat".
    int m_nModelCode = 0;
    int m_nCameraCount = 0;
    // The site this slot is connected to; allocated by the session pool. Only the
    // user-interface thread writes it, under the session pool's lock (SetSiteInfo), and reads it
    // as it stands; any other thread (a connect's worker, a site's command link) reads it under
    // that lock or through GetSiteInfo's copy.
    tagSITEINFO* m_pSiteInfo = nullptr;
    // Bit c: camera c is shown.
    DWORD m_dwShownCameras = 0;
    // Set when an emergency message found this site already connected: the message's display
    // time never disconnects it.
    BYTE m_bEmergencyKeep = 0;
    // The live view's tiles that show this site's cameras.
    CBitSet m_tileSet;
    // Bit r - 1: relay r is on.
    DWORD m_dwRelayStates = 0;
    // 1032 for the first slot, 2000 for later ones, until the login reply's "SiteModel". The
    // login writes the model and the overlay flags under the session pool's lock on the
    // connecting thread; other threads read them under it.
    int m_nSiteModel = 1032;
    BYTE m_bOverlaySite = 0;
    BYTE m_bOverlayUnknown = 0;
    std::shared_ptr<CMTManager> m_pMTManager;
};
