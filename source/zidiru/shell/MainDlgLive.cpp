// The console's live view: the Current screen switch, the live camera buttons, the screen
// divisions, the streams each site is asked to send, the one-camera view and full screen.
// User-interface thread throughout (the alive check may switch the live view off from the
// reconnect worker, through OnCurrentScreen, as the sessions' own code does).
#include "shell/MainDlg.h"

#include "lang/LangManager.h"
#include "live/DDrawRenderer.h"
#include "live/VideoViewDlg.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "session/UserManagementClient.h"
#include "session/VideoStreamWorker.h"
#include "shell/MainSkinDlg.h"
#include "shell/OemProfile.h"
#include "live/SkinButton.h"

#include <cstdio>
#include <string>

std::atomic<int> g_nZoomedLiveTile{-1};

namespace
{
constexpr int kTiles = CLiveStreamController::TILES;
constexpr int kCameras = CLiveStreamController::CAMERAS;
// Each tile of a division needs this much of the surface.
constexpr int kTileWidth = 320;
constexpr int kTileHeight = 240;
// A second Current screen press this soon after the last accepted one is a bounce.
constexpr DWORD kSwitchGuardMs = 800;
// Tile counts when the console shows only the first 16 cameras.
constexpr int kSmallTileLimit = 16;
constexpr int kSmallCameraCount = 16;
// The enlarged tile's zoom mode while shown over the full screen, and on leaving it.
constexpr int kZoomModeFullScreen = 18;
constexpr int kZoomModeLeft = 10;
// Only a 32-camera site has a second page of camera buttons.
constexpr int kThirtyTwoCameraModel = 1032;
// A camera exists when the low bits of its hardware byte are set.
constexpr BYTE kPresentBits = 0x0F;

BOOL CameraAllowed(int nSlot, int nCamera)
{
    if (nSlot < 0 || nSlot >= MAX_SITE_SLOTS || !g_abUserMgmtSite[nSlot])
        return TRUE;
    CUserManagementClient* pClient = g_apUserMgmtClient[nSlot];
    return !pClient || pClient->IsCameraAllowed(nCamera);
}

int CountSet(const CBitSet& set)
{
    int n = 0;
    for (int t = 0; t < set.GetSize(); ++t)
        n += set.IsSet(t) ? 1 : 0;
    return n;
}

BOOL CurrentSessionConnected()
{
    CSessionPoolLock pool;
    return g_pServiceManager && g_pServiceManager->IsConnected();
}
} // namespace

// The division must fit the largest surface the renderer found. A console started without the
// program's start-up (tools, tests) has not measured it yet: that is done on first need, once,
// at a moment the renderer is closed (the probe refuses to run under an open one).
// User-interface thread.
BOOL ConsoleCanFitTiles(int nCount)
{
    static bool probed = false;
    if (!probed && !DDrawCanFitTiles(1, kTileWidth, kTileHeight))
        probed = DDrawProbeMaxSurface() != DDRAW_PROBE_RENDERER_OPEN;
    return DDrawCanFitTiles(nCount, kTileWidth, kTileHeight);
}

void CMainDlg::ShowVideoMemoryMessage(int nCount)
{
    CString text = CLangManager::LoadString("_IDS_MSG_VRAM_ERROR1");
    char count[16];
    std::snprintf(count, sizeof count, "\n%d", nCount);
    text += count;
    text += CLangManager::LoadString("_IDS_MSG_VRAM_ERROR2");
    text += "\n";
    AfxMessageBox(text, MB_OK);
}

BOOL CMainDlg::AcceptCurrentScreenPress()
{
    const DWORD now = m_pfnSwitchTicks();
    if (m_dwCurrentScreenTick != 0 && now - m_dwCurrentScreenTick < kSwitchGuardMs)
        return FALSE;
    m_dwCurrentScreenTick = now;
    return TRUE;
}

void CMainDlg::OnCurrentScreen()
{

    CDisplayManager* pDisplay = m_pDisplayManager.load();
    if (g_bCurrentScreenOn)
    {
        g_bCurrentScreenOn = 0;
        g_nZoomedLiveTile = -1;
        SetCurrentScreenButton(FALSE);
        m_liveStreamController.Stop();
        StopLiveDecode();
        if (pDisplay)
        {
            pDisplay->ShowView(SW_HIDE);
            if (CVideoViewDlg* pView = pDisplay->GetView())
            {
                pView->SetCameraSet(CBitSet(kTiles, 0));
                pView->CloseView();
            }
        }
        {
            CSessionPoolLock pool;
            for (int slot = 0; slot < MAX_SITE_SLOTS; ++slot)
                if (g_apServiceManager[slot])
                    g_apServiceManager[slot]->StopNowScreenStore();
        }
        ShowTransferRate(0);
    }
    else
    {
        if (m_clientConfig.GetDisplayMode() == CSessionConsole::DISPLAY_DIRECTX)
            SetVideoViewMode(1);
        const CString caption = g_pOemProfile ? g_pOemProfile->GetModelName() : CString();
        if (!CurrentSessionConnected())
        {
            MessageBox(CLangManager::LoadString("_IDS_MSG_C_CONNECT_SITE"), caption, MB_OK);
            SetCurrentScreenButton(FALSE);
            return;
        }
        const CBitSet tiles = g_liveTileSet;
        g_LiveFrameQueue.Clear();
        m_livePlayer.Start(this);
        if (pDisplay && pDisplay->GetView())
            pDisplay->GetView()->SetSizeSource([this](int t, int* w, int* h)
                                               { return m_livePlayer.GetTileImageRes(t, w, h); });
        if (CountSet(tiles) > 0)
        {
            g_bCurrentScreenOn = 1;
            SetCurrentScreenButton(TRUE);
            if (!m_liveStreamController.IsStopped())
                m_liveStreamController.Stop();
            {
                CSessionPoolLock pool;
                for (int slot = 0; slot < MAX_SITE_SLOTS; ++slot)
                    if (g_apServiceManager[slot])
                        g_apServiceManager[slot]->StartNowScreenStore();
            }
            m_liveStreamController.Start(tiles);
            if (pDisplay)
            {
                pDisplay->SetDivision(g_nScreenDivision);
                pDisplay->SetCameraSet(tiles);
                pDisplay->ShowView(SW_SHOW);
            }
        }
        else
        {
            MessageBox(CLangManager::LoadString("_IDS_MSG_C_SELECT_CAMERA"), caption,
                       MB_OK | MB_ICONEXCLAMATION);
            SetCurrentScreenButton(FALSE);
        }
        // The controller has just started each site's stream: a site already streaming the
        // division's cameras keeps it. A stop and a second start right behind the first would
        // cost the site's first pictures, or the whole stream to a site that takes them late.
        StreamLiveDivision(g_nScreenDivision, TRUE);
    }
    for (int i = 0; i < kCameras; ++i)
        if (CSkinButton* pButton = ConsoleButton(IDC_LIVE_CAMERA_FIRST + UINT(i)))
            pButton->EnableWindow(!g_bCurrentScreenOn);
    RefreshGamePadTiles();
}

void CMainDlg::StopLiveDecode()
{
    m_livePlayer.Stop();
}

void CMainDlg::SetCurrentScreenButton(BOOL bOn)
{
    if (CSkinButton* pButton = ConsoleButton(IDC_CURRENT_SCREEN))
    {
        pButton->SetCheck(bOn ? 1 : 0);
        pButton->Invalidate(FALSE);
    }
    // The face's LIVE label follows the button.
    if (m_hWnd && g_pOemProfile)
    {
        const tagSKINELEMENT& label = g_pOemProfile->m_modeLive;
        CRect area(CPoint(label.x, label.y), CSize(label.cx, label.cy));
        InvalidateRect(&area, FALSE);
    }
}

void CMainDlg::OnLiveCameraButton(UINT nID)
{
    const int camera = int(nID) - int(IDC_LIVE_CAMERA_FIRST);
    if (camera < 0 || camera >= kCameras)
        return;
    CSkinButton* pButton = ConsoleButton(nID);
    if (!CameraAllowed(g_nCurrentSite, camera) && pButton)
        pButton->SetCheck(FALSE);
    const BOOL check = pButton ? pButton->GetCheck() : FALSE;
    ApplyLiveCamera(check, camera, TRUE);
}

void CMainDlg::SelectLiveCamera(BOOL bCheck, int nCamera)
{
    if (nCamera < 0 || nCamera >= kCameras)
        return;
    if (bCheck && !CameraAllowed(g_nCurrentSite, nCamera))
        return;
    int channels = 0;
    {
        CSessionPoolLock pool;
        channels = g_pSiteContext ? g_pSiteContext->GetChannelCountByModel() : 0;
    }
    if (nCamera >= channels)
        return;
    if (CSkinButton* pButton = ConsoleButton(IDC_LIVE_CAMERA_FIRST + UINT(nCamera)))
        pButton->SetCheck(bCheck ? 1 : 0);
    ApplyLiveCamera(bCheck, nCamera, FALSE);
}

int CMainDlg::CountCheckedCameras()
{
    // Without its window the console counts the current site's shown cameras.
    int n = 0;
    BOOL anyButton = FALSE;
    for (int i = 0; i < kCameras; ++i)
        if (CSkinButton* pButton = ConsoleButton(IDC_LIVE_CAMERA_FIRST + UINT(i)))
        {
            anyButton = TRUE;
            n += pButton->GetCheck() ? 1 : 0;
        }
    if (anyButton)
        return n;
    CSessionPoolLock pool;
    const DWORD shown = g_pSiteContext ? g_pSiteContext->m_dwShownCameras : 0;
    for (int i = 0; i < kCameras; ++i)
        n += (shown >> i) & 1;
    return n;
}

void CMainDlg::ApplyLiveCamera(BOOL bCheck, int nCamera, BOOL bCheckRights)
{
    if (nCamera < 0 || nCamera >= kCameras)
        return;
    if (bCheck && bCheckRights && !CameraAllowed(g_nCurrentSite, nCamera))
        return;
    CSkinButton* pButton = ConsoleButton(IDC_LIVE_CAMERA_FIRST + UINT(nCamera));
    const auto uncheck = [pButton]()
    {
        if (pButton)
        {
            pButton->SetCheck(FALSE);
            pButton->Invalidate(FALSE);
        }
    };
    // Only a camera that joins can need more video memory than the view has now.
    int checked = CountCheckedCameras();
    if (!pButton && bCheck)
        ++checked; // the camera about to join
    if (bCheck && !ConsoleCanFitTiles(checked))
    {
        uncheck();
        ShowVideoMemoryMessage(checked);
        return;
    }
    DWORD shown = 0;
    {
        CSessionPoolLock pool;
        if (!g_pSiteContext)
            return;
        shown = g_pSiteContext->m_dwShownCameras;
    }
    if (((shown >> nCamera) & 1) == (bCheck ? 1u : 0u))
        return;
    const int tileLimit = Supports32Cameras() ? kTiles : kSmallTileLimit;
    if (g_bLanMode && bCheck)
    {
        int taken = 0;
        while (taken < kTiles && g_liveTileSet.IsSet(taken))
            ++taken;
        if (taken >= tileLimit || g_bCurrentScreenOn)
        {
            uncheck();
            return;
        }
    }
    if (g_bLanMode && !bCheck && g_bCurrentScreenOn)
    {
        if (pButton)
            pButton->SetCheck(TRUE);
        return;
    }
    if (g_nZoomedLiveTile != -1 && g_bCurrentScreenOn && CurrentSessionConnected())
        m_liveStreamController.SetCameraSet(m_savedLiveCameras);
    if (bCheck)
    {
        // A camera that finds no free tile is not shown: its button goes back.
        if (!m_liveStreamController.AddCamera(nCamera))
            uncheck();
    }
    else
        m_liveStreamController.RemoveCamera(nCamera);
    m_savedLiveCameras = m_liveStreamController.GetCameraSet();
    KeepReconnectCameras();
    RefreshGamePadTiles();
}

void CMainDlg::KeepReconnectCameras()
{
    if (!m_autoReconnect.IsEnabled() || !m_autoReconnect.IsRunning())
        return;
    std::string code;
    DWORD shown = 0;
    {
        CSessionPoolLock pool;
        if (!g_pServiceManager || !g_pSiteContext)
            return;
        code = g_pServiceManager->GetSiteCode();
        shown = g_pSiteContext->m_dwShownCameras;
    }
    m_autoReconnect.SetSiteCameraMask(code.c_str(), shown);
}

void CMainDlg::DropAbsentLiveCameras(DWORD dwPresent)
{
    DWORD absent = 0;
    {
        CSessionPoolLock pool;
        absent = g_pSiteContext ? g_pSiteContext->m_dwShownCameras & ~dwPresent : 0;
    }
    if (absent == 0)
        return;
    // Through the controller, so that each camera gives its tile back with its bit.
    if (g_nZoomedLiveTile != -1 && g_bCurrentScreenOn && CurrentSessionConnected())
        m_liveStreamController.SetCameraSet(m_savedLiveCameras);
    for (int c = 0; c < kCameras; ++c)
        if (absent & (1u << c))
            m_liveStreamController.RemoveCamera(c);
    m_savedLiveCameras = m_liveStreamController.GetCameraSet();
    KeepReconnectCameras();
    RefreshGamePadTiles();
}

void CMainDlg::OnDivisionCommand(UINT nID)
{
    switch (nID)
    {
        case IDC_DIVISION4:
            SetDivision(4);
            break;
        case IDC_DIVISION9:
            SetDivision(9);
            break;
        case IDC_DIVISION16:
            SetDivision(16);
            break;
        case IDC_DIVISION36:
            SetDivision(36);
            break;
        default:
            break;
    }
}

void CMainDlg::SetDivision(int nCount)
{
    LeaveSingleCameraView();
    if (!ConsoleCanFitTiles(nCount))
    {
        ShowVideoMemoryMessage(nCount);
        return;
    }
    if (g_bCurrentScreenOn)
    {
        StartLiveStreams(nCount);
        if (CDisplayManager* pDisplay = m_pDisplayManager.load())
        {
            pDisplay->SetDivision(nCount);
            // Every site's tiles: the controller's set may hold the one camera last enlarged.
            pDisplay->SetCameraSet(g_liveTileSet);
        }
        else
            g_nScreenDivision = nCount;
    }
    else
        SelectCamerasForDivision(nCount);
}

DWORD CMainDlg::FirstCameras(const BYTE* present, int nCameras, int nCount)
{
    DWORD mask = 0;
    for (int j = 0, taken = 0; j < nCameras && taken < nCount; ++j)
        if (present[j] != 0)
        {
            mask |= 1u << j;
            ++taken;
        }
    return mask;
}

int CMainDlg::SelectCamerasForDivision(int nCount)
{
    if (g_bCurrentScreenOn)
        return 0;
    const int cameras = Supports32Cameras() ? kCameras : kSmallCameraCount;
    BYTE present[kCameras] = {};
    DWORD shown = 0;
    {
        CSessionPoolLock pool;
        if (g_pSiteContext)
        {
            for (int j = 0; j < cameras; ++j)
                present[j] = g_pSiteContext->m_HardwareSetup.byCamera[j];
            shown = g_pSiteContext->m_dwShownCameras;
        }
    }
    // The same division again clears what it chose, but only while some of them are still
    // shown: after a reconnect (the site's cameras were given back) none is, and it chooses
    // them again, as a new division does.
    const BOOL chosenGone =
        m_bDivisionSelectAll && (shown & FirstCameras(present, cameras, nCount)) == 0;
    const BOOL sameCount = nCount == m_nLastDivisionCount && !chosenGone;
    int existing = 0;
    for (int j = 0; j < cameras; ++j)
    {
        if (present[j] == 0)
            continue;
        const BOOL select =
            sameCount ? (existing < nCount && !m_bDivisionSelectAll) : existing < nCount;
        SelectLiveCamera(select, j);
        ++existing;
    }
    if (sameCount)
        m_bDivisionSelectAll = !m_bDivisionSelectAll;
    else
    {
        m_bDivisionSelectAll = TRUE;
        m_nLastDivisionCount = nCount;
    }
    return 1;
}

void CMainDlg::StartLiveStreams(int nCount)
{
    StreamLiveDivision(nCount, FALSE);
}

void CMainDlg::StreamLiveDivision(int nCount, BOOL bKeepSame)
{
    if (!g_bCurrentScreenOn || m_clientConfig.GetSaveNowScreen())
        return;
    // The enlarged tile's camera is read from the view before the pool lock is taken: the view
    // takes the pool lock inside its own (docs/locks.md).
    CDisplayManager* pDisplay = m_pDisplayManager.load();
    CVideoViewDlg* pView = pDisplay ? pDisplay->GetView() : nullptr;
    const int zoomed = g_nZoomedLiveTile;
    // One tile with no camera enlarged (the division before any was chosen) is a grid of one.
    const BOOL single = nCount == 1 && pView && zoomed >= 0 && zoomed < kTiles;
    const int zoomedCamera = single ? pView->GetTileTag(zoomed) >> 8 : 0;
    CSessionPoolLock pool;
    DWORD masks[MAX_SITES] = {};
    if (single)
    {
        if (g_pServiceManager && g_nCurrentSite >= 0 && zoomedCamera < kCameras)
            masks[g_nCurrentSite] = 1u << zoomedCamera;
    }
    else
        DivisionStreamMasks(nCount, masks);
    for (int slot = 0; slot < MAX_SITE_SLOTS; ++slot)
        RestartLiveStream(slot, masks[slot], bKeepSame);
}

void CMainDlg::DivisionStreamMasks(int nCount, DWORD (&masks)[MAX_SITES]) const
{
    // The first nCount taken tiles are shown: each site streams the cameras in them, which are
    // its first cameras, since a site's cameras fill its tiles in order.
    int k = 0;
    for (int slot = 0; slot <= g_nLastSite && slot < MAX_SITE_SLOTS && k < nCount; ++slot)
    {
        CSiteContext* pContext = g_apSiteContext[slot];
        if (!pContext)
            continue;
        int seen = 0, mine = 0;
        for (int t = 0; t < kTiles && seen < nCount; ++t)
        {
            if (!g_liveTileSet.IsSet(t))
                continue;
            ++seen;
            if (t < pContext->m_tileSet.GetSize() && pContext->m_tileSet.IsSet(t))
                ++mine;
        }
        k += mine;
        for (int c = 0, taken = 0; c < kCameras && taken < mine; ++c)
            if (pContext->m_dwShownCameras & (1u << c))
            {
                masks[slot] |= 1u << c;
                ++taken;
            }
    }
}

void CMainDlg::RestartLiveStream(int nSlot, DWORD dwMask, BOOL bKeepSame)
{
    CServiceManager* pSession = g_apServiceManager[nSlot];
    const DWORD streamed = m_adwStreamMask[nSlot];
    if (bKeepSame && dwMask != 0 && streamed == dwMask && pSession &&
        pSession->IsLiveStreaming(dwMask))
        return;
    if (streamed != 0)
    {
        if (pSession)
        {
            pSession->StopLiveStream(TRUE);
            pSession->SetLiveCameraMask(0);
        }
        m_adwStreamMask[nSlot] = 0;
    }
    if (dwMask != 0 && pSession)
    {
        pSession->StartLiveStream(dwMask);
        m_adwStreamMask[nSlot] = dwMask;
    }
}

void CMainDlg::StoreSiteCameraMasks()
{
    CSessionPoolLock pool;
    for (int slot = 0; slot <= g_nLastSite && slot < MAX_SITE_SLOTS; ++slot)
        m_adwStreamMask[slot] = g_apSiteContext[slot] ? g_apSiteContext[slot]->m_dwShownCameras : 0;
}

BOOL CMainDlg::LeaveSingleCameraView()
{
    CDisplayManager* pDisplay = m_pDisplayManager.load();
    CVideoViewDlg* pView = pDisplay ? pDisplay->GetView() : nullptr;
    const int enlarged = pView ? pView->m_nEnlargedTile.load() : 0;
    if (enlarged < 1 || enlarged > kTiles)
        return FALSE;
    pView->ClearEnlargedTile();
    pView->m_nZoomMode = kZoomModeLeft;
    if (!g_bCurrentScreenOn)
        return FALSE;
    // The enlarged picture's site becomes the current one (its tag: camera << 8 | slot).
    const int slot = pView->GetTileTag(enlarged - 1) & 0xFF;
    {
        CSessionPoolLock pool;
        if (slot <= g_nLastSite && slot < MAX_SITE_SLOTS && g_apServiceManager[slot])
            SelectSiteSession(slot);
    }
    if (CurrentSessionConnected())
    {
        if (g_nZoomedLiveTile == -1)
            m_savedLiveCameras = m_liveStreamController.GetCameraSet();
        CBitSet one(kTiles, 0);
        one.SetBit(enlarged - 1, TRUE);
        m_liveStreamController.SetCameraSet(one);
    }
    if (g_nZoomedLiveTile != -1)
    {
        if (CurrentSessionConnected())
            m_liveStreamController.SetCameraSet(m_savedLiveCameras);
        g_nZoomedLiveTile = -1;
        pDisplay->SetCameraSet(m_savedLiveCameras);
    }
    else // the view keeps its single tile's viewport until its grid is laid out again
        pDisplay->SetCameraSet(pDisplay->GetShownSet());
    pDisplay->RedrawView();
    return TRUE;
}

void CMainDlg::OnFullScreenCommand()
{
    CDisplayManager* pDisplay = m_pDisplayManager.load();
    if (pDisplay && pDisplay->GetView() && pDisplay->GetView()->m_bActive)
        SetFullScreen(TRUE);
}

BOOL CMainDlg::SetFullScreen(BOOL bOn)
{
    if ((bOn ? 1 : 0) == m_bFullScreen)
        return TRUE;
    CDisplayManager* pDisplay = m_pDisplayManager.load();
    CVideoViewDlg* pView = pDisplay ? pDisplay->GetView() : nullptr;
    if (!pView)
        return FALSE;
    RECT rc;
    if (bOn)
    {
        // The normal rectangles are the areas the view had before it covered the screen.
        m_rcViewLive = pView->GetLiveArea();
        m_rcViewSearch = pView->GetPlaybackArea();
        // The view is the console's child: the console covers its screen, the view the console.
        if (!CoverConsoleScreen(&rc))
            return FALSE;
        const int enlarged = pView->m_nEnlargedTile;
        if (enlarged >= 1 && enlarged <= kTiles)
            pView->m_nZoomMode = kZoomModeFullScreen;
    }
    else
    {
        PlaceConsoleWindow(m_rcConsoleNormal);
        rc = g_bSearchLayout ? m_rcViewSearch : m_rcViewLive;
    }
    if (!pView->SetViewRect(&rc))
    {
        if (bOn)
            PlaceConsoleWindow(m_rcConsoleNormal);
        return FALSE;
    }
    m_bFullScreen = bOn ? 1 : 0;
    if (pView->GetSafeHwnd())
        ::SetWindowPos(pView->GetSafeHwnd(), bOn ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return TRUE;
}

void CMainDlg::SetLiveVideoArea(const RECT& rc)
{
    if (g_pOemProfile)
        g_pOemProfile->m_rcLiveVideo = {rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top};
}

BOOL CMainDlg::CoverConsoleScreen(RECT* pViewRect)
{
    if (!m_hWnd)
        return FALSE;
    MONITORINFO screen{};
    screen.cbSize = sizeof screen;
    if (!::GetMonitorInfo(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &screen))
        return FALSE;
    GetWindowRect(&m_rcConsoleNormal);
    PlaceConsoleWindow(screen.rcMonitor);
    // The console has no frame: its client is the screen.
    *pViewRect = RECT{0, 0, screen.rcMonitor.right - screen.rcMonitor.left,
                      screen.rcMonitor.bottom - screen.rcMonitor.top};
    return TRUE;
}

void CMainDlg::PlaceConsoleWindow(const RECT& rc)
{
    if (m_hWnd)
        ::SetWindowPos(m_hWnd, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
}

void CMainDlg::OnCameraToggle()
{
    CSkinButton* pToggle = ConsoleButton(IDC_CAMERA_TOGGLE);
    DWORD present = 0;
    CServiceManager* pSession = nullptr;
    {
        CSessionPoolLock pool;
        if (g_pServiceManager && g_pServiceManager->IsConnected() && g_pSiteContext &&
            g_pSiteContext->m_nSiteModel == kThirtyTwoCameraModel &&
            g_pSiteContext->m_bHardwareSetupLoaded)
        {
            pSession = g_pServiceManager;
            for (int i = 0; i < kCameras; ++i)
                if (g_pSiteContext->m_HardwareSetup.byCamera[i] & kPresentBits)
                    present |= 1u << i;
        }
    }
    // The toggle click has flipped the button's own check: it goes back.
    if (!pSession)
    {
        if (pToggle)
            pToggle->SetCheck(FALSE);
        return;
    }
    pSession->m_bCameraPage = !pSession->m_bCameraPage;
    const BOOL upper = pSession->m_bCameraPage;
    if (pToggle)
        pToggle->SetCheck(upper ? 1 : 0);
    constexpr int kHalf = kCameras / 2;
    for (int i = 0; i < kHalf; ++i)
    {
        const int hide = upper ? i : i + kHalf;
        const int show = upper ? i + kHalf : i;
        if (CSkinButton* p = ConsoleButton(IDC_LIVE_CAMERA_FIRST + UINT(hide)))
            if (present & (1u << hide))
                p->ShowWindow(SW_HIDE);
        if (CSkinButton* p = ConsoleButton(IDC_LIVE_CAMERA_FIRST + UINT(show)))
            if (present & (1u << show))
                p->ShowWindow(SW_SHOW);
    }
    SetCameraToggleTip(CLangManager::LoadString(upper
                                                    ? "_IDS_NORVALE_DIALOG_C_BTN_CAM_TOGGLE_ON"
                                                    : "_IDS_NORVALE_DIALOG_C_BTN_CAM_TOGGLE_OFF"));
}

LRESULT CMainDlg::OnTileSelect(WPARAM, LPARAM lParam)
{
    const int code = LOWORD(lParam);
    const int kind = HIWORD(lParam);
    if (kind != CVideoViewDlg::TILE_ENLARGED && kind != CVideoViewDlg::TILE_RIGHT_SELECTED)
        return 0;
    ReleasePtzPanelCamera();
    // In search mode the view's code is the tile.
    if (m_bSearchMode && kind == CVideoViewDlg::TILE_ENLARGED)
        OnSearchTileSelect(code);
    if (!g_bCurrentScreenOn || m_bConnecting || g_bConnectDialogIdle == 0)
        return 0;
    const int slot = code >> 8;
    const int camera = code & 0xFF;
    if (slot < 0 || slot > g_nLastSite || slot >= MAX_SITE_SLOTS || camera >= kCameras)
        return 0;
    CDisplayManager* pDisplay = m_pDisplayManager.load();
    if (kind == CVideoViewDlg::TILE_RIGHT_SELECTED)
    {
        // The tile's site becomes the current one (its controls and PTZ camera follow).
        {
            CSessionPoolLock pool;
            SelectSiteSession(slot);
        }
        RefreshSiteControls();
        if (g_nZoomedLiveTile == -1 && UpdatePtzPanelForCamera(camera, FALSE))
            RefreshSiteControls();
        return 0;
    }
    CBitSet siteTiles;
    DWORD shown = 0;
    {
        CSessionPoolLock pool;
        SelectSiteSession(slot);
        if (g_pSiteContext)
        {
            siteTiles = g_pSiteContext->m_tileSet;
            shown = g_pSiteContext->m_dwShownCameras;
        }
    }
    const BOOL connected = CurrentSessionConnected();
    if (connected)
        UpdatePtzPanelForCamera(camera, TRUE);
    if (g_nZoomedLiveTile != -1)
    {
        // Back to the grid of the cameras shown before one was enlarged.
        if (connected)
            m_liveStreamController.SetCameraSet(m_savedLiveCameras);
        g_nZoomedLiveTile = -1;
        if (pDisplay)
            pDisplay->SetCameraSet(m_savedLiveCameras);
        StartLiveStreams(g_nScreenDivision);
        if (pDisplay)
            pDisplay->RedrawView();
        return 0;
    }
    // The camera's rank among the site's shown cameras is the rank of its tile.
    int rank = 0;
    for (int c = 0; c <= camera; ++c)
        rank += (shown >> c) & 1;
    int tile = -1;
    if ((shown >> camera) & 1)
        for (int t = 0, seen = 0; t < kTiles && t < siteTiles.GetSize(); ++t)
            if (siteTiles.IsSet(t) && ++seen == rank)
            {
                tile = t;
                break;
            }
    if (tile < 0)
        return 0;
    if (connected)
    {
        m_savedLiveCameras = m_liveStreamController.GetCameraSet();
        CBitSet one(kTiles, 0);
        one.SetBit(tile, TRUE);
        m_liveStreamController.SetCameraSet(one);
    }
    g_nZoomedLiveTile = tile;
    if (pDisplay)
        pDisplay->ShowSingleCamera(tile, pDisplay->GetLiveArea());
    RefreshSiteControls();
    StartLiveStreams(1);
    if (pDisplay)
        pDisplay->RedrawView();
    return 0;
}
