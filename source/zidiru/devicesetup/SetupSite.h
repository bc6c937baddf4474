// The site a remote setup run edits, as its pages and dialogs see it: the one session that was
// current when the run began, reached without waiting on the user-interface thread. A run never
// talks to another session, even when another site becomes current or the same site connects
// again meanwhile. User-interface thread.
#pragma once

#include "protocol/SiteCapability.h"
#include "protocol/SiteLog.h"
#include "setup/SetupRecords.h"
#include "win/WinTypes.h"

#include <memory>
#include <string>
#include <vector>

class CQIFManager;
class CWnd;

// What the station learned of the site when it connected, as the site context of the session's
// slot holds it: its model number, the overlay its login told, the counts of its "CCSetup.dat"
// and the hardware record taken at connect.
struct tagSETUPSITEMODEL
{
    int nSiteModel = 0;
    BOOL bOverlay = FALSE;
    BOOL bOverlayUnknown = FALSE;
    int nSensors = 8; // CSiteContext::GetModelChannelCount: 4, 8 or 16
    int nOutputs = 8; // CSiteContext::GetCameraCount: 4, 8 or 16
    tagHWSETUP hardware{};
};

// One camera's picture as the site sends it (a frame record), for the motion page.
struct tagSETUPCAMERAIMAGE
{
    std::unique_ptr<BYTE[]> pBlock;
    int nLength = 0;
    BOOL bNewIndex = FALSE; // the site speaks the newer index protocol
};

class CSetupSite
{
public:
    virtual ~CSetupSite() = default;

    // TRUE while the bound session is still connected and in the pool.
    virtual BOOL IsOpen() const = 0;
    // A setup record of the type (its size by SetupManager::GetTypeSize); FALSE when none came.
    // A site that keeps one copy of each record for the run answers from that copy once it has
    // loaded or stored the record, so every page of a sheet sees what the site holds now.
    virtual BOOL LoadSetup(int nType, void* pRecord) = 0;
    virtual BOOL SaveSetup(int nType, const void* pRecord) = 0;
    // The run's copy of the record as the site holds it now (loaded or stored by any page),
    // without a request; FALSE when the run keeps no copy of it.
    virtual BOOL GetHeldSetup(int nType, void* pRecord) { return FALSE; }
    // TRUE when the last request of the run got no answer in its time: a store may still have
    // been made.
    virtual BOOL LastRequestUnanswered() const { return FALSE; }
    // TRUE when the site refused the last request of the run (a file it does not have), as
    // against one that failed on the way or arrived unusable.
    virtual BOOL LastRequestRefused() const { return FALSE; }
    // A site file to or from the remote folder under the same name.
    virtual BOOL DownloadFile(LPCSTR pszName, int nSizeClass) = 0;
    virtual BOOL UploadFile(LPCSTR pszName, int nSizeClass) = 0;
    // The local folder of this site's files (ends with a separator); empty without a session.
    virtual std::string GetRemoteFolder() const = 0;
    virtual std::string GetSiteVersion() const = 0;
    // By the version order, never byte by byte.
    virtual BOOL IsSiteVersionAtLeast(LPCSTR pszRequired) const = 0;
    // The audit record of an accepted change; FALSE when the site does not take one.
    virtual BOOL WriteAudit(LPCSTR pszMessage) = 0;
    // The site's capability block (CAPABILITY_BLOCK_SIZE bytes: its capture boards, decoders
    // and video outputs) as the site answers it now; FALSE, the block untouched, when it did not
    // answer. A site that keeps it for the run asks once.
    virtual BOOL LoadCapability(BYTE* pBlock) { return FALSE; }
    // The block as the station last heard of it, without a request (all zero until some page
    // asked); FALSE, the block untouched, without a session.
    virtual BOOL GetHeldCapability(BYTE* pBlock) { return FALSE; }
    static constexpr int CAPABILITY_BLOCK_SIZE = int(sizeof(tagSITECAPABILITY));

    // What the station learned of the site at connect; FALSE, untouched, when it keeps nothing
    // of this site (its session left the pool).
    virtual BOOL GetSiteModel(tagSETUPSITEMODEL* pModel) const { return FALSE; }
    // A record the site now holds, into the station's copy that the live view and the other
    // windows read: the hardware record (ST_cfgHardware) and the control outputs
    // (ST_cfgControlOutput) only; any other type is not kept there.
    virtual void KeepInSiteContext(int nType, const void* pRecord) {}
    // The camera names the site now holds (one a camera, from camera 1), into the station's
    // information of the site: the session's and its file in the remote folder.
    virtual void KeepCameraNames(const std::vector<std::string>& names) {}
    // The site information the station took at connect (time zone, camera names); null without
    // a session. The record handed out never changes.
    virtual std::shared_ptr<const CQIFManager> GetSiteInformation() const { return nullptr; }
    // The site's unique id (16 bytes); zero without a session.
    virtual GUID GetSiteId() const { return GUID{}; }
    // This station's address on the control link as the site sees it; empty without a session.
    virtual std::string GetControlLocalAddress() const { return std::string(); }

    // Requests of the site, each waited for as a load is; FALSE without a session or answer.
    // The site's pan/tilt specifications, fetched again into the remote folder.
    virtual BOOL DownloadPtzSpecs() { return FALSE; }
    // The site takes over the setup files sent to it.
    virtual BOOL ApplySetupFiles() { return FALSE; }
    // The bytes as a site file of the name (no local copy is read).
    virtual BOOL UploadBytes(const void* pData, int nLength, LPCSTR pszName, int nSizeClass)
    {
        return FALSE;
    }
    virtual BOOL ChangeScreenDivision(int nDivision) { return FALSE; }
    virtual BOOL RestartSite() { return FALSE; }
    virtual BOOL SetSiteClock(const SYSTEMTIME& time) { return FALSE; }
    // Asks the site's clock; the answer comes later (TakeSiteClock). An answer to an earlier
    // request is dropped first: it is no answer to this one.
    virtual BOOL RequestSiteClock() { return FALSE; }
    // TRUE once the clock asked for has come: gives it and clears it. No wait.
    virtual BOOL TakeSiteClock(SYSTEMTIME* pTime) { return FALSE; }
    // One camera's picture now (camera from 1).
    virtual BOOL LoadCameraImage(int nCamera, tagSETUPCAMERAIMAGE* pImage) { return FALSE; }

    // The site's event log. The window that takes the records of a query (WM_LOG_RECORDS), or
    // none; no wait.
    virtual void SetLogWindow(HWND hWnd) {}
    virtual BOOL SendLogQuery(const tagLOGQUERY& query) { return FALSE; }
    // A day file of an older site, into the "log" folder of the remote folder.
    virtual BOOL DownloadLogFile(LPCSTR pszName, int nSizeClass) { return FALSE; }
    // The copy of the site's log options (setup type 45) that the station consults before it
    // writes the audit records; FALSE, untouched, without a session.
    virtual BOOL GetLogOptions(tagLOGOPTION* pOptions) const { return FALSE; }
    virtual void KeepLogOptions(const tagLOGOPTION& options) {}

    // The window whose input is held back while a request waits (none: no window's); gives the
    // one it replaces. A dialog the site serves for a while sets itself (CSetupInputScope).
    virtual CWnd* SetInputWindow(CWnd* pInputWnd) { return nullptr; }
};

// The site's requests hold back this window's input for the scope's life, then the one before.
class CSetupInputScope
{
public:
    CSetupInputScope(CSetupSite& site, CWnd* pInputWnd)
        : m_site(site), m_pBefore(site.SetInputWindow(pInputWnd))
    {
    }
    ~CSetupInputScope() { m_site.SetInputWindow(m_pBefore); }
    CSetupInputScope(const CSetupInputScope&) = delete;
    CSetupInputScope& operator=(const CSetupInputScope&) = delete;

private:
    CSetupSite& m_site;
    CWnd* const m_pBefore;
};
