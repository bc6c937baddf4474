#include "devicesetup/SessionSetupSite.h"

#include "afx/PumpingWait.h"
#include "devicesetup/SetupAudit.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteFileTransfer.h"
#include "setup/SetupManager.h"

#include <cstring>
#include <memory>

BOOL RunSessionRequest(CServiceManager* pSession, CWnd* pInputWnd,
                       const std::function<BOOL(CServiceManager&)>& call)
{
    if (!pSession)
        return FALSE;
    // Clicks on the window would start a second request under this one: its input is held back
    // (not disabled, which would repaint every control before and after each request).
    std::unique_ptr<CInputHold> hold;
    if (pInputWnd && pInputWnd->m_hWnd)
        hold = std::make_unique<CInputHold>(pInputWnd->m_hWnd);
    BOOL ok = FALSE;
    pSession->BeginOutsideRequest();
    AfxRunWhilePumping(
        [&]
        {
            ok = call(*pSession);
            // Last: the session may be deleted as soon as this returns.
            pSession->EndOutsideRequest();
        });
    return ok;
}

CSessionSetupSite::CSessionSetupSite(CServiceManager* pSession, CWnd* pInputWnd)
    : m_pSession(pSession), m_nConnectionId(pSession ? pSession->GetConnectionId() : 0),
      m_pInputWnd(pInputWnd)
{
}

BOOL CSessionSetupSite::IsOpen() const
{
    if (!m_pSession)
        return FALSE;
    bool pooled = g_pServiceManager == m_pSession;
    for (int slot = 0; !pooled && slot <= g_nLastSite && slot < MAX_SITE_SLOTS; ++slot)
        pooled = g_apServiceManager[slot] == m_pSession;
    // A new session at the same address has another connection: it is not this run's.
    return pooled && m_pSession->GetConnectionId() == m_nConnectionId;
}

BOOL CSessionSetupSite::Request(const std::function<BOOL(CServiceManager&)>& call)
{
    BOOL unanswered = FALSE;
    const BOOL ok = IsOpen() && RunSessionRequest(m_pSession, m_pInputWnd,
                                                  [&](CServiceManager& session)
                                                  {
                                                      const BOOL done = call(session);
                                                      // Read on the thread that made it.
                                                      unanswered =
                                                          CSiteFileTransfer::LastRequestTimedOut();
                                                      return done;
                                                  });
    m_bLastUnanswered = !ok && unanswered;
    return ok;
}

void CSessionSetupSite::Hold(int nType, const void* pRecord)
{
    const int nSize = SetupManager::GetTypeSize(nType);
    if (nSize <= 0)
        return;
    const BYTE* bytes = static_cast<const BYTE*>(pRecord);
    m_held[nType].assign(bytes, bytes + nSize);
}

BOOL CSessionSetupSite::GetHeldSetup(int nType, void* pRecord)
{
    const auto held = m_held.find(nType);
    if (held == m_held.end() || !IsOpen())
        return FALSE;
    std::memcpy(pRecord, held->second.data(), held->second.size());
    return TRUE;
}

BOOL CSessionSetupSite::LoadCapability(BYTE* pBlock)
{
    if (m_capability.empty())
    {
        std::vector<BYTE> block(CAPABILITY_BLOCK_SIZE);
        if (!CSetupSite::LoadCapability(block.data()))
            return FALSE;
        m_capability = std::move(block);
    }
    std::memcpy(pBlock, m_capability.data(), m_capability.size());
    return TRUE;
}

BOOL CSessionSetupSite::LoadSetup(int nType, void* pRecord)
{
    if (GetHeldSetup(nType, pRecord))
    {
        m_bLastUnanswered = FALSE;
        return TRUE;
    }
    const BOOL ok = Request([&](CServiceManager& session)
                            { return session.LoadSetupFromSite(pRecord, nType); });
    if (ok)
        Hold(nType, pRecord);
    return ok;
}

BOOL CSessionSetupSite::SaveSetup(int nType, const void* pRecord)
{
    const BOOL ok =
        Request([&](CServiceManager& session) { return session.SaveSetupToSite(pRecord, nType); });
    if (ok)
        Hold(nType, pRecord);
    else if (m_bLastUnanswered)
        m_held.erase(nType); // the site holds either copy: the next load asks it
    return ok;
}

BOOL CSessionSetupSite::DownloadFile(LPCSTR pszName, int nSizeClass)
{
    return Request([&](CServiceManager& session)
                   { return session.DownloadFile(pszName, nSizeClass); });
}

BOOL CSessionSetupSite::UploadFile(LPCSTR pszName, int nSizeClass)
{
    const std::string folder = GetRemoteFolder();
    return Request([&](CServiceManager& session)
                   { return session.UploadFile(folder.c_str(), pszName, nSizeClass); });
}

std::string CSessionSetupSite::GetRemoteFolder() const
{
    return IsOpen() ? m_pSession->GetRemoteFolder() : std::string();
}

std::string CSessionSetupSite::GetSiteVersion() const
{
    return IsOpen() ? m_pSession->GetSiteVersion() : std::string();
}

BOOL CSessionSetupSite::IsSiteVersionAtLeast(LPCSTR pszRequired) const
{
    return IsOpen() && m_pSession->IsSiteVersionAtLeast(pszRequired);
}

BOOL CSessionSetupSite::WriteAudit(LPCSTR pszMessage)
{
    const CString level = SetupAuditLevel(); // the console answers on this thread only
    return Request([&](CServiceManager& session)
                   { return WriteSetupAudit(&session, level, pszMessage); });
}
