#include "live/LiveStreamController.h"

#include "live/DisplayManager.h"

#include "afx/SingleLock.h"
#include "session/ServiceManager.h"
#include "session/SessionConsole.h"
#include "session/SessionMessages.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "session/VideoStreamWorker.h"

CBitSet g_liveTileSet(CLiveStreamController::TILES, 0);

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

CDisplayManager* Display()
{
    return g_pMainDlgLink ? dynamic_cast<CDisplayManager*>(g_pMainDlgLink->GetDisplayManager())
                          : nullptr;
}

int CountTiles(const CBitSet& set)
{
    int n = 0;
    for (int t = 0; t < set.GetSize(); ++t)
        n += set.IsSet(t) ? 1 : 0;
    return n;
}

BOOL ValidCamera(int nCamera)
{
    return nCamera >= 0 && nCamera < CLiveStreamController::CAMERAS;
}
} // namespace

CLiveStreamController::CLiveStreamController() : m_tileSet(TILES, 0) {}

CLiveStreamController::~CLiveStreamController()
{
    Stop();
}

BOOL CLiveStreamController::Start(CBitSet tileSet)
{
    if (m_bStarted)
        Stop();
    SetCameraSet(tileSet);
    CSingleLock lock(&m_csState, TRUE);
    m_bPaused = FALSE;
    m_bStarted = TRUE;
    ForEachLiveSite(TRUE, [](CServiceManager* pSession, DWORD streamMask)
                    { pSession->StartLiveStream(streamMask); });
    m_bStopped = FALSE;
    return TRUE;
}

void CLiveStreamController::Stop()
{
    CSingleLock lock(&m_csState, TRUE);
    m_tileSet = CBitSet(TILES, 0);
    const BOOL bPaused = m_bPaused;
    m_bPaused = FALSE;
    if (!m_bStarted.exchange(FALSE))
    {
        // The pause already stopped the sites but kept its frames for the decode thread to catch
        // up on: the live view has ended, and none of them is to be shown after it.
        if (bPaused)
            g_LiveFrameQueue.Clear();
        return;
    }
    if (ForEachLiveSite(FALSE,
                        [](CServiceManager* pSession, DWORD) { pSession->StopLiveStream(TRUE); }))
        m_bStopped = TRUE;
}

void CLiveStreamController::Pause(BOOL bClearQueue)
{
    CSingleLock lock(&m_csState, TRUE);
    if (!m_bStarted.exchange(FALSE))
        return;
    ForEachLiveSite(TRUE, [bClearQueue](CServiceManager* pSession, DWORD)
                    { pSession->StopLiveStream(bClearQueue); });
    m_bStopped = TRUE;
    m_bPaused = TRUE;
}

BOOL CLiveStreamController::Resume()
{
    CSingleLock lock(&m_csState, TRUE);
    // Only a pause is resumed: a decode thread that drains its last frames after the live view
    // was stopped must not start the sites' streams again.
    if (!m_bPaused)
        return FALSE;
    m_bPaused = FALSE;
    m_bStarted = TRUE;
    ForEachLiveSite(TRUE, [](CServiceManager* pSession, DWORD) { pSession->ResumeLiveStream(); });
    m_bStopped = FALSE;
    return TRUE;
}

CBitSet CLiveStreamController::GetCameraSet() const
{
    CSingleLock lock(&m_csState, TRUE);
    return m_tileSet;
}

void CLiveStreamController::SetCameraSet(CBitSet tileSet)
{
    CSingleLock lock(&m_csState, TRUE);
    m_tileSet = tileSet;
}

void PublishLiveTileSet()
{
    // The decode thread lays the pictures out over the tiles the sites' cameras take, whatever
    // set the controller holds meanwhile (one tile while a camera is shown alone).
    SetLiveTileSet(g_liveTileSet);
}

BOOL CLiveStreamController::AddCamera(int nCamera)
{
    if (!ValidCamera(nCamera))
        return FALSE;
    int tile = 0;
    {
        CSessionPoolLock pool;
        CSiteContext* pContext = g_pSiteContext;
        if (!pContext)
            return FALSE;
        // A camera already shown keeps its one tile: a second would leave the site with more
        // tiles than cameras.
        if (pContext->m_dwShownCameras & (1u << nCamera))
            return TRUE;
        while (tile < TILES && g_liveTileSet.IsSet(tile))
            ++tile;
        if (tile == TILES)
            return FALSE;
        pContext->m_dwShownCameras |= 1u << nCamera;
        g_liveTileSet.SetBit(tile, TRUE);
        if (pContext->m_tileSet.GetSize() < TILES)
            pContext->m_tileSet = CBitSet(TILES, 0);
        pContext->m_tileSet.SetBit(tile, TRUE);
    }
    AfterCameraChange(TRUE, FALSE, tile);
    return TRUE;
}

void CLiveStreamController::RemoveCamera(int nCamera)
{
    if (!ValidCamera(nCamera))
        return;
    int freed = -1;
    {
        CSessionPoolLock pool;
        CSiteContext* pContext = g_pSiteContext;
        // A camera not shown has no tile: counting its rank would free the next camera's.
        if (!pContext || !(pContext->m_dwShownCameras & (1u << nCamera)))
            return;
        // The camera's rank among the site's cameras is the rank of its tile among the site's.
        int rank = 0;
        for (int c = 0; c <= nCamera; ++c)
            if (pContext->m_dwShownCameras & (1u << c))
                ++rank;
        for (int t = 0, seen = 0; t < TILES && t < pContext->m_tileSet.GetSize(); ++t)
        {
            if (!pContext->m_tileSet.IsSet(t) || ++seen < rank)
                continue;
            pContext->m_tileSet.SetBit(t, FALSE);
            g_liveTileSet.SetBit(t, FALSE);
            freed = t;
            break;
        }
        pContext->m_dwShownCameras &= ~(1u << nCamera);
    }
    AfterCameraChange(FALSE, TRUE, freed);
}

void CLiveStreamController::RemoveSiteCameras()
{
    {
        CSessionPoolLock pool;
        CSiteContext* pContext = g_pSiteContext;
        if (!pContext)
            return;
        for (int t = 0; t < TILES && t < pContext->m_tileSet.GetSize(); ++t)
            if (pContext->m_tileSet.IsSet(t))
            {
                pContext->m_tileSet.SetBit(t, FALSE);
                g_liveTileSet.SetBit(t, FALSE);
            }
        pContext->m_dwShownCameras = 0;
    }
    AfterCameraChange(FALSE, FALSE, -1);
}

void CLiveStreamController::AfterCameraChange(BOOL bAdded, BOOL bRemoved, int nTile)
{
    const CBitSet tiles = g_liveTileSet;
    SetCameraSet(tiles);
    PublishLiveTileSet();
    if (g_pMainDlgLink)
        g_pMainDlgLink->StoreSiteCameraMasks();
    // The display manager is given the tile: a camera's number is its tile only for the first
    // site's cameras, and the manager counts its tiles for the division.
    if (CDisplayManager* pDisplay = Display())
    {
        if (bAdded)
            pDisplay->AddCamera(nTile);
        else if (bRemoved)
            pDisplay->RemoveCamera(nTile);
        else
            pDisplay->SetCameraSet(tiles);
    }
    if (!m_bStarted)
        return;
    if (!bAdded && CountTiles(tiles) == 0)
    {
        if (g_pMainDlgLink && g_pMainDlgLink->GetSafeHwnd())
            PostMessage(g_pMainDlgLink->GetSafeHwnd(), WM_SELECT_CAMERA_TILE, 0,
                        CAMERA_TILE_SET_EMPTY);
        return;
    }
    ApplyCameraSet(tiles);
}

void CLiveStreamController::ApplyCameraSet(CBitSet tileSet)
{
    CDisplayManager* pDisplay = Display();
    if (!pDisplay)
        return;
    pDisplay->SetCameraSet(tileSet);
    if (CountTiles(tileSet) != 1)
        return;
    int only = 0;
    while (only < TILES && !tileSet.IsSet(only))
        ++only;
    const RECT area = pDisplay->GetLiveArea();
    const int left = area.left + (area.right - area.left) / 2 - SINGLE_WIDTH / 2;
    const int top = area.top + (area.bottom - area.top) / 2 - SINGLE_HEIGHT / 2;
    pDisplay->ShowSingleCamera(only, RECT{left, top, left + SINGLE_WIDTH, top + SINGLE_HEIGHT});
}

namespace
{
constexpr int kPtzCameras = 32;
constexpr int kLastSpeedCode = 4; // pan, tilt and zoom speeds: a fixed value
constexpr int kSpeedValue = 30;
constexpr int kLastFocusCode = 8; // focus and iris: a fixed value
constexpr int kFocusValue = 5;
// The auxiliary outputs (code 9) are set only by the short form.
constexpr int kAuxOutputCode = 9;

// The value a PTZ command goes with: fixed for the speed and lens codes, else the caller's.
int PtzValue(int nCommand, int nValue)
{
    if (nCommand <= kLastSpeedCode)
        return kSpeedValue;
    if (nCommand <= kLastFocusCode)
        return kFocusValue;
    return nValue;
}

// The current session, or null (sessions are released on the user-interface thread, so the
// current one outlives a send made there).
CServiceManager* CurrentSession()
{
    CSessionPoolLock lock;
    return g_pServiceManager;
}
} // namespace

void CLiveStreamController::SendPtzCommand(int nCamera, int nCommand, int nValue)
{
    if (nCamera < 1 || nCamera > kPtzCameras)
        return;
    if (CServiceManager* pSession = CurrentSession())
        pSession->SendPtzCommand(WORD(PtzValue(nCommand, nValue)), nCommand, nCamera);
}

void CLiveStreamController::SendPtzCommandEx(int nCamera, int nCommand, int nValue)
{
    if (nCamera < 1 || nCamera > kPtzCameras || nCommand == kAuxOutputCode)
        return;
    if (CServiceManager* pSession = CurrentSession())
        pSession->SendPtzCommandLong(PtzValue(nCommand, nValue), nCommand, nCamera);
}
