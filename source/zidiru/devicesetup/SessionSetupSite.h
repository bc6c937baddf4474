// CSessionSetupSite: a remote setup run's site over its session. Each request runs on a thread of
// its own while the user-interface thread keeps painting and answering; the window given takes
// no input meanwhile. It keeps one copy of each setup record the run loaded or stored, as the
// site holds it: every page of the sheet loads a record once and lays its edits over the same
// copy. User-interface thread.
#pragma once

#include "afx/AfxWin.h"
#include "devicesetup/SetupSite.h"

#include <functional>
#include <map>
#include <vector>

class CServiceManager;
class CSiteContext;

class CSessionSetupSite : public CSetupSite
{
public:
    // Binds the session (null: a site with no session, whose every request fails). pInputWnd,
    // when given, takes no input while a request runs.
    explicit CSessionSetupSite(CServiceManager* pSession, CWnd* pInputWnd = nullptr);
    CSessionSetupSite(const CSessionSetupSite&) = delete;
    CSessionSetupSite& operator=(const CSessionSetupSite&) = delete;

    CServiceManager* GetSession() const { return m_pSession; }

    BOOL IsOpen() const override;
    BOOL LoadSetup(int nType, void* pRecord) override;
    BOOL SaveSetup(int nType, const void* pRecord) override;
    BOOL GetHeldSetup(int nType, void* pRecord) override;
    BOOL LastRequestUnanswered() const override { return m_bLastUnanswered; }
    BOOL LastRequestRefused() const override { return m_bLastRefused; }
    BOOL DownloadFile(LPCSTR pszName, int nSizeClass) override;
    BOOL UploadFile(LPCSTR pszName, int nSizeClass) override;
    std::string GetRemoteFolder() const override;
    std::string GetSiteVersion() const override;
    BOOL IsSiteVersionAtLeast(LPCSTR pszRequired) const override;
    BOOL WriteAudit(LPCSTR pszMessage) override;
    BOOL LoadCapability(BYTE* pBlock) override;
    BOOL GetHeldCapability(BYTE* pBlock) override;
    BOOL GetSiteModel(tagSETUPSITEMODEL* pModel) const override;
    void KeepInSiteContext(int nType, const void* pRecord) override;
    void KeepCameraNames(const std::vector<std::string>& names) override;
    std::shared_ptr<const CQIFManager> GetSiteInformation() const override;
    GUID GetSiteId() const override;
    std::string GetControlLocalAddress() const override;
    BOOL DownloadPtzSpecs() override;
    BOOL ApplySetupFiles() override;
    BOOL UploadBytes(const void* pData, int nLength, LPCSTR pszName, int nSizeClass) override;
    BOOL ChangeScreenDivision(int nDivision) override;
    BOOL RestartSite() override;
    BOOL SetSiteClock(const SYSTEMTIME& time) override;
    BOOL RequestSiteClock() override;
    BOOL TakeSiteClock(SYSTEMTIME* pTime) override;
    BOOL LoadCameraImage(int nCamera, tagSETUPCAMERAIMAGE* pImage) override;
    void SetLogWindow(HWND hWnd) override;
    BOOL SendLogQuery(const tagLOGQUERY& query) override;
    BOOL DownloadLogFile(LPCSTR pszName, int nSizeClass) override;
    BOOL GetLogOptions(tagLOGOPTION* pOptions) const override;
    void KeepLogOptions(const tagLOGOPTION& options) override;
    CWnd* SetInputWindow(CWnd* pInputWnd) override;

    // The file of the site information in the remote folder.
    static constexpr char SITE_INFO_FILE[] = "qsinfo.qif";

private:
    // Any request of the session: on a thread of its own with the input window's input held
    // back; FALSE without a session.
    BOOL Request(const std::function<BOOL(CServiceManager&)>& call);
    // Keeps the record as the site now holds it.
    void Hold(int nType, const void* pRecord);
    // The site context of the session's slot (the current one for the current session outside
    // the pool); null when the session is gone. The caller holds the session pool's lock.
    CSiteContext* BoundContext() const;

    CServiceManager* const m_pSession;
    const int m_nConnectionId;
    CWnd* m_pInputWnd;
    std::map<int, std::vector<BYTE>> m_held; // by setup type
    std::vector<BYTE> m_capability;          // empty until the site answered
    BOOL m_bLastUnanswered = FALSE;
    BOOL m_bLastRefused = FALSE;
};

// Runs one request of the session the way CSessionSetupSite does: on a thread of its own while
// the user-interface thread keeps pumping, with pInputWnd's input held back; the session is not
// deleted until the request has returned. FALSE without a session. User-interface thread.
BOOL RunSessionRequest(CServiceManager* pSession, CWnd* pInputWnd,
                       const std::function<BOOL(CServiceManager&)>& call);
