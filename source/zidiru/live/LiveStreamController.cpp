#include "live/LiveStreamController.h"

#include "live/DisplayManager.h"

#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "session/SessionConsole.h"

CBitSet g_LiveTileSet(CDisplayManager::TILES, 0);

namespace
{
// Calls fn(session, stream mask) for every slot whose site has live cameras; with
// bNeedStreamMask only where the console also streams from it.
template <typename Fn> BOOL ForEachLiveSite(BOOL bNeedStreamMask, Fn fn)
{
    CSessionPoolLock lock;
    BOOL any = FALSE;
    for (int slot = 0; slot <= g_nLastSite && slot < MAX_SITE_SLOTS; ++slot)
    {
        CServiceManager* pSession = g_apServiceManager[slot];
        CSiteContext* pContext = g_apSiteContext[slot];
        if (!pSession || !pContext || pContext->m_dwShownCameras == 0)
            continue;
        DWORD streamMask = g_pMainDlgLink ? g_pMainDlgLink->GetLiveCameras(slot) : 0;
        if (bNeedStreamMask && streamMask == 0)
            continue;
        any = TRUE;
        fn(pSession, streamMask);
    }
    return any;
}
} // namespace

CLiveStreamController::CLiveStreamController() : m_tileSet(MAX_SITE_SLOTS, 0) {}

CLiveStreamController::~CLiveStreamController()
{
    Stop();
}

BOOL CLiveStreamController::Start(CBitSet tileSet)
{
    if (m_bStarted)
        Stop();
    SetCameraSet(tileSet);
    m_bStarted = TRUE;
    ForEachLiveSite(TRUE, [](CServiceManager* pSession, DWORD streamMask)
                    { pSession->StartLiveStream(streamMask); });
    m_bStopped = FALSE;
    return TRUE;
}

void CLiveStreamController::Stop()
{
    m_tileSet = CBitSet(MAX_SITE_SLOTS, 0);
    if (!m_bStarted.exchange(FALSE))
        return;
    if (ForEachLiveSite(FALSE,
                        [](CServiceManager* pSession, DWORD) { pSession->StopLiveStream(TRUE); }))
        m_bStopped = TRUE;
}

void CLiveStreamController::Pause(BOOL bClearQueue)
{
    if (!m_bStarted.exchange(FALSE))
        return;
    ForEachLiveSite(TRUE, [bClearQueue](CServiceManager* pSession, DWORD)
                    { pSession->StopLiveStream(bClearQueue); });
    m_bStopped = TRUE;
}

BOOL CLiveStreamController::Resume()
{
    m_bStarted = TRUE;
    ForEachLiveSite(TRUE, [](CServiceManager* pSession, DWORD) { pSession->ResumeLiveStream(); });
    m_bStopped = FALSE;
    return TRUE;
}

void CLiveStreamController::SetCameraSet(CBitSet tileSet)
{
    m_tileSet = tileSet;
    // The live pictures are laid out over the tiles the sites' cameras take.
    SetLiveTileSet(tileSet);
}

void CLiveStreamController::SendPtzCommand(int nCamera, int nCommand, int nValue)
{
    constexpr int kCameras = 32;
    constexpr int kLastSpeedCode = 4; // pan, tilt and zoom speeds: a fixed value
    constexpr int kSpeedValue = 30;
    constexpr int kLastFocusCode = 8; // focus and iris: a fixed value
    constexpr int kFocusValue = 5;
    if (nCamera < 1 || nCamera > kCameras)
        return;
    if (nCommand <= kLastSpeedCode)
        nValue = kSpeedValue;
    else if (nCommand <= kLastFocusCode)
        nValue = kFocusValue;
    CServiceManager* pSession = nullptr;
    {
        CSessionPoolLock lock;
        pSession = g_pServiceManager;
    }
    // Sessions are released on this thread, so the current one outlives the wait.
    if (pSession)
        pSession->SendPtzCommand(WORD(nValue), nCommand, nCamera);
}
