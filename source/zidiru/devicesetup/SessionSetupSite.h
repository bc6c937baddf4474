// CSessionSetupSite: a remote setup run's site over its session. Each request runs on a thread of
// its own while the user-interface thread keeps painting and answering; the window given takes
// no input meanwhile. It keeps one copy of each setup record the run loaded or stored, as the
// site holds it: every page of the sheet loads a record once and lays its edits over the same
// copy. User-interface thread.
#pragma once

#include "afx/AfxWin.h"
#include "devicesetup/SetupSite.h"

#include <map>
#include <vector>

class CSessionSetupSite : public CSetupSite
{
public:
    // Binds the session (null: a site with no session, whose every request fails). pInputWnd,
    // when given, takes no input while a request runs.
    explicit CSessionSetupSite(CServiceManager* pSession, CWnd* pInputWnd = nullptr);
    CSessionSetupSite(const CSessionSetupSite&) = delete;
    CSessionSetupSite& operator=(const CSessionSetupSite&) = delete;

    void SetInputWindow(CWnd* pInputWnd) { m_pInputWnd = pInputWnd; }
    CServiceManager* GetSession() const { return m_pSession; }

    BOOL IsOpen() const override;
    BOOL LoadSetup(int nType, void* pRecord) override;
    BOOL SaveSetup(int nType, const void* pRecord) override;
    BOOL GetHeldSetup(int nType, void* pRecord) override;
    BOOL LastRequestUnanswered() const override { return m_bLastUnanswered; }
    BOOL DownloadFile(LPCSTR pszName, int nSizeClass) override;
    BOOL UploadFile(LPCSTR pszName, int nSizeClass) override;
    std::string GetRemoteFolder() const override;
    std::string GetSiteVersion() const override;
    BOOL IsSiteVersionAtLeast(LPCSTR pszRequired) const override;
    BOOL WriteAudit(LPCSTR pszMessage) override;
    BOOL Request(const std::function<BOOL(CServiceManager&)>& call) override;
    BOOL LoadCapability(BYTE* pBlock) override;

private:
    // Keeps the record as the site now holds it.
    void Hold(int nType, const void* pRecord);

    CServiceManager* const m_pSession;
    const int m_nConnectionId;
    CWnd* m_pInputWnd;
    std::map<int, std::vector<BYTE>> m_held; // by setup type
    std::vector<BYTE> m_capability;          // empty until the site answered
    BOOL m_bLastUnanswered = FALSE;
};

// Runs one request of the session the way CSessionSetupSite does: on a thread of its own while
// the user-interface thread keeps pumping, with pInputWnd's input held back; the session is not
// deleted until the request has returned. FALSE without a session. User-interface thread.
BOOL RunSessionRequest(CServiceManager* pSession, CWnd* pInputWnd,
                       const std::function<BOOL(CServiceManager&)>& call);
