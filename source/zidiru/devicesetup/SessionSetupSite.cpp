/*
 * Carries out the setup pages' requests on one bound session and keeps what the site answered.
 * Work that asks the site goes through Request, which checks that the session is still the bound
 * one, runs the call while messages are pumped and records how it failed; plain reads and writes
 * of session data check IsOpen and go direct. Setup records pass through the held copies, which a
 * load or save fills and an unanswered save drops. Changes that the rest of the program must see
 * are put into the site context or the session's site information.
 */
#include "devicesetup/SessionSetupSite.h"

#include "afx/PumpingWait.h"
#include "devicesetup/SetupAudit.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "session/SiteFileTransfer.h"
#include "qdb/QIFManager.h"
#include "setup/SetupManager.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>

BOOL RunSessionRequest(CServiceManager* pSession, CWnd* pInputWnd,
                       const std::function<BOOL(CServiceManager&)>& call)
{
    if (!pSession)
        return FALSE;
    // Clicks on the window would start a second request under this one: its input is held back
    // (not disabled, which would repaint every control before and after each request).
    std::unique_ptr<CInputHold> hold;
    // A null window, or one not created yet, simply runs the request without holding input. The
    // hold ends when this function returns, on every path.
    if (pInputWnd && pInputWnd->m_hWnd)
        hold = std::make_unique<CInputHold>(pInputWnd->m_hWnd);
    BOOL ok = FALSE;
    // Counted in before the work starts, so there is no moment at which the session could be
    // deleted between the decision to call it and the call itself.
    pSession->BeginOutsideRequest();
    AfxRunWhilePumping(
        [&]
        {
            // The result and the callers' captures are taken by reference; that holds because the
            // pumping call comes back only after this work has finished.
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

// Tells whether the bound session still exists and is still the same connection. Since other code
// may delete the session at any time messages are pumped, callers ask again before each use
// instead of remembering the answer.
BOOL CSessionSetupSite::IsOpen() const
{
    if (!m_pSession)
        return FALSE;
    // The pointer is first looked for among the current session and the pool's slots; only when it
    // is found is GetConnectionId called through it, as a deleted session must not be touched.
    const bool pooled = g_pServiceManager == m_pSession || FindSessionSlot(m_pSession) >= 0;
    // A new session at the same address has another connection: it is not this run's.
    return pooled && m_pSession->GetConnectionId() == m_nConnectionId;
}

// Hands back the former window, so a dialog that takes over the input hold for a while can put the
// old one back afterwards.
CWnd* CSessionSetupSite::SetInputWindow(CWnd* pInputWnd)
{
    return std::exchange(m_pInputWnd, pInputWnd);
}

CSiteContext* CSessionSetupSite::BoundContext() const
{
    if (!IsOpen())
        return nullptr;
    // The slot goes first: a pooled session uses its own slot's context even when it is also the
    // current one. Only a current session without a slot falls back to g_pSiteContext.
    const int slot = FindSessionSlot(m_pSession);
    if (slot >= 0)
        return g_apSiteContext[slot];
    return m_pSession == g_pServiceManager ? g_pSiteContext : nullptr;
}

// Every call replaces both failure flags, so a caller must read LastRequestUnanswered or
// LastRequestRefused before making another request, an audit record included. With the site closed
// the call is not run and both flags end FALSE.
BOOL CSessionSetupSite::Request(const std::function<BOOL(CServiceManager&)>& call)
{
    BOOL unanswered = FALSE, refused = FALSE;
    const BOOL ok =
        IsOpen() && RunSessionRequest(m_pSession, m_pInputWnd,
                                      [&](CServiceManager& session)
                                      {
                                          const BOOL done = call(session);
                                          // Read on the thread that made it.
                                          unanswered = CSiteFileTransfer::LastRequestTimedOut();
                                          refused = CSiteFileTransfer::LastRequestRefused();
                                          return done;
                                      });
    // A flag counts only for a failed request: a call that succeeds after a timeout on the way
    // leaves both FALSE.
    m_bLastUnanswered = !ok && unanswered;
    m_bLastRefused = !ok && refused;
    return ok;
}

// The record must be at least as long as its type's size, since that many bytes are copied
// whatever the caller passed. A type without a positive size is not kept, so each load of it asks
// the site.
void CSessionSetupSite::Hold(int nType, const void* pRecord)
{
    const int nSize = SetupManager::GetTypeSize(nType);
    if (nSize <= 0)
        return;
    const BYTE* bytes = static_cast<const BYTE*>(pRecord);
    m_held[nType].assign(bytes, bytes + nSize);
}

// Copies the whole held record out, so pRecord needs room for the type's full size. Nothing is
// asked of the site, and the failure flags stay as they were.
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
    // An empty vector stands for "not asked with success yet"; after the first answer the block is
    // copied out without another request.
    if (m_capability.empty())
    {
        std::vector<BYTE> block(CAPABILITY_BLOCK_SIZE);
        const BOOL ok = Request(
            [&block](CServiceManager& session)
            {
                if (!session.RequestSiteCapabilities())
                    return FALSE;
                session.GetCapability(block.data());
                return TRUE;
            });
        if (!ok)
            return FALSE;
        // The block becomes the kept one only after success, so a failed request leaves the vector
        // empty and the next call tries again.
        m_capability = std::move(block);
    }
    std::memcpy(pBlock, m_capability.data(), m_capability.size());
    return TRUE;
}

BOOL CSessionSetupSite::GetHeldCapability(BYTE* pBlock)
{
    if (!IsOpen())
        return FALSE;
    // Takes the block the session has now, not the copy LoadCapability keeps, and sends no
    // request.
    m_pSession->GetCapability(pBlock);
    return TRUE;
}

BOOL CSessionSetupSite::GetSiteModel(tagSETUPSITEMODEL* pModel) const
{
    // Locked before the context is looked up and held until the last field is copied, so that the
    // slot cannot be emptied between the two.
    CSessionPoolLock pool;
    const CSiteContext* context = BoundContext();
    if (!context)
        return FALSE;
    pModel->nSiteModel = context->m_nSiteModel;
    pModel->bOverlay = context->m_bOverlaySite;
    pModel->bOverlayUnknown = context->m_bOverlayUnknown;
    pModel->nSensors = context->GetModelChannelCount();
    pModel->nOutputs = context->GetCameraCount();
    pModel->hardware = context->GetHardwareSetup(); // the pool lock is recursive
    return TRUE;
}

// Passes a stored record on to the site context, which GetSiteModel and the console side read.
// Only the hardware and control output types have a place there; other types are ignored.
void CSessionSetupSite::KeepInSiteContext(int nType, const void* pRecord)
{
    CSessionPoolLock pool; // the slot stays while the record goes in
    CSiteContext* context = BoundContext();
    if (!context)
        return;
    if (nType == ST_cfgHardware)
        context->SetHardwareSetup(*static_cast<const tagHWSETUP*>(pRecord));
    else if (nType == ST_cfgControlOutput)
    {
        context->m_controlOutput = *static_cast<const tagCONTROLOUTPUT*>(pRecord);
        // Set after the record is in place, both under the pool lock.
        context->m_bControlOutputLoaded = 1;
    }
}

void CSessionSetupSite::KeepCameraNames(const std::vector<std::string>& names)
{
    if (!IsOpen())
        return;
    // The session's record is shared with its readers: a changed copy replaces it.
    CQIFManager info(*m_pSession->GetIFManager());
    tagQDBSITEINFORMATION_3* record = info.GetSiteInformation();
    // The shorter of the two lists decides: surplus names are dropped, and cameras beyond the
    // given names keep the names they had.
    const size_t cameras = std::min(names.size(), std::size(record->aszCameraName));
    for (size_t cam = 0; cam < cameras; ++cam)
    {
        char* field = record->aszCameraName[cam];
        // Clearing the field first removes the rest of a longer old name. At most one byte less
        // than the field is then copied, so the last byte stays zero and ends the text even for a
        // name that had to be cut.
        std::memset(field, 0, sizeof record->aszCameraName[cam]);
        std::memcpy(field, names[cam].data(),
                    std::min(names[cam].size(), sizeof record->aszCameraName[cam] - 1));
    }
    // The session gets the changed copy first, then the same record goes to the file in the remote
    // folder.
    m_pSession->SetIFManager(info);
    info.WriteQIF((GetRemoteFolder() + SITE_INFO_FILE).c_str(), record);
}

std::shared_ptr<const CQIFManager> CSessionSetupSite::GetSiteInformation() const
{
    return IsOpen() ? m_pSession->GetIFManager() : nullptr;
}

GUID CSessionSetupSite::GetSiteId() const
{
    return IsOpen() ? m_pSession->GetSiteSUID() : GUID{};
}

std::string CSessionSetupSite::GetControlLocalAddress() const
{
    return IsOpen() ? m_pSession->GetControlLocalAddress() : std::string();
}

BOOL CSessionSetupSite::DownloadPtzSpecs()
{
    return Request([](CServiceManager& session) { return session.DownloadPtzSpecFile(); });
}

BOOL CSessionSetupSite::ApplySetupFiles()
{
    return Request([](CServiceManager& session) { return session.ApplySetupFiles(); });
}

BOOL CSessionSetupSite::UploadBytes(const void* pData, int nLength, LPCSTR pszName, int nSizeClass)
{
    return Request([&](CServiceManager& session)
                   { return session.UploadBuffer(pData, nLength, pszName, nSizeClass); });
}

BOOL CSessionSetupSite::ChangeScreenDivision(int nDivision)
{
    return Request([nDivision](CServiceManager& session)
                   { return session.ChangeScreenDivision(nDivision); });
}

BOOL CSessionSetupSite::RestartSite()
{
    return Request([](CServiceManager& session) { return session.RestartSite(); });
}

BOOL CSessionSetupSite::SetSiteClock(const SYSTEMTIME& time)
{
    return Request([&time](CServiceManager& session) { return session.SetSiteTime(time); });
}

// First half of reading the site's clock: this sends the question, and the answer is collected
// later with TakeSiteClock.
BOOL CSessionSetupSite::RequestSiteClock()
{
    return Request(
        [](CServiceManager& session)
        {
            session.TakeSiteTime(nullptr); // an answer to an earlier request is no answer to this
            return session.RequestSiteTime();
        });
}

// Collects an answer that has arrived, without a request of its own; FALSE also while none is
// there, so it can be called repeatedly.
BOOL CSessionSetupSite::TakeSiteClock(SYSTEMTIME* pTime)
{
    return IsOpen() && m_pSession->TakeSiteTime(pTime);
}

BOOL CSessionSetupSite::LoadCameraImage(int nCamera, tagSETUPCAMERAIMAGE* pImage)
{
    return Request(
        [&](CServiceManager& session)
        {
            pImage->bNewIndex = session.IsNewIndexProtocol();
            // The session hands the block over: it is ours to free.
            pImage->pBlock.reset(session.RequestCameraImage(nCamera - 1, &pImage->nLength));
            return pImage->pBlock != nullptr;
        });
}

// Set directly on the calling thread, not through Request, so the failure flags are untouched.
void CSessionSetupSite::SetLogWindow(HWND hWnd)
{
    if (IsOpen())
        m_pSession->SetLogWindow(hWnd);
}

BOOL CSessionSetupSite::SendLogQuery(const tagLOGQUERY& query)
{
    return Request([&query](CServiceManager& session) { return session.SendLogQuery(&query); });
}

BOOL CSessionSetupSite::DownloadLogFile(LPCSTR pszName, int nSizeClass)
{
    return Request([&](CServiceManager& session)
                   { return session.DownloadLogFile(pszName, nSizeClass); });
}

BOOL CSessionSetupSite::GetLogOptions(tagLOGOPTION* pOptions) const
{
    if (!IsOpen())
        return FALSE;
    *pOptions = m_pSession->m_LogOptions;
    return TRUE;
}

// WriteSetupAudit reads these options from the session, so a change here decides at once whether
// later setup audit records are sent.
void CSessionSetupSite::KeepLogOptions(const tagLOGOPTION& options)
{
    if (IsOpen())
        m_pSession->m_LogOptions = options;
}

// A held copy answers without a request. Otherwise the site is asked, and only a successful answer
// is held, so pRecord should not be used after FALSE.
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

// After success the stored record becomes the held copy, so the next page loads these values. A
// failure that was answered leaves the earlier copy in place.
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
    // Fetched before the request starts; the local string outlives the call, so its pointer stays
    // valid on the other thread.
    const std::string folder = GetRemoteFolder();
    return Request([&](CServiceManager& session)
                   { return session.UploadFile(folder.c_str(), pszName, nSizeClass); });
}

// Callers append a file name directly, so the folder must come with its closing separator. Empty
// once the session has gone.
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

// FALSE also when the site does not ask for setup records, so it does not by itself mean that
// sending failed.
BOOL CSessionSetupSite::WriteAudit(LPCSTR pszMessage)
{
    const CString level = SetupAuditLevel(); // the console answers on this thread only
    return Request([&](CServiceManager& session)
                   { return WriteSetupAudit(&session, level, pszMessage); });
}
