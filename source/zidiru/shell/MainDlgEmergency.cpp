// Emergency connects of the console: a site that reported an emergency is connected (or its
// slot selected), its camera shown alone, and the display ended after the message's time.
#include "shell/MainDlg.h"

#include "live/DisplayManager.h"
#include "live/SkinButton.h"
#include "live/VideoViewDlg.h"
#include "session/LanMode.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "session/WaitWithMessagePump.h"
#include "shell/MainApp.h"
#include "shell/MainSkinDlg.h"

#include <algorithm>
#include <cstring>

namespace
{
// An emergency connect takes a new slot only while fewer than this many are in use.
constexpr int kEmergencySlotLimit = 35;
// Pauses of the connect, in units of the console's emergency pause (1000 ms by default).
constexpr UINT kCameraButtonPauseShare = 2; // half a pause before the camera button
constexpr UINT kLiveViewBackPauses = 2;     // after the timer's disconnect, before live again
// A tenth of it: the pause for an open connecting dialog, after a connect in a new slot and
// after the timer's disconnect.
constexpr UINT kSettleDivisor = 10;

bool CurrentConnected()
{
    return g_pServiceManager && g_pServiceManager->IsConnected();
}

// The slot in use (below nBefore) whose site is at the address, or -1.
int FindSlotOfAddress(const CString& strAddress, int nBefore)
{
    for (int i = 0; i < nBefore && i < MAX_SITE_SLOTS; ++i)
    {
        const CSiteContext* pContext = g_apSiteContext[i];
        if (!pContext || !pContext->m_pSiteInfo)
            continue;
        const char* address = pContext->m_pSiteInfo->szAddress;
        if (strnlen(address, sizeof pContext->m_pSiteInfo->szAddress) <
                sizeof pContext->m_pSiteInfo->szAddress &&
            strAddress == address)
            return i;
    }
    return -1;
}
} // namespace

const tagEMERGENCYMSG* CMainDlg::GetEmergencyMessage()
{
    return &theApp.GetEmergencyMessage();
}

void CMainDlg::RestoreMainWindow()
{
    if (!m_hWnd)
        return;
    ShowWindow(SW_SHOWNORMAL);
    ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER);
}

void CMainDlg::OnEmergencyMessage(const CString& strSender, int nCamera, int nDisplaySeconds)
{
    if (nCamera < 0 || nCamera >= 32)
        return;
    m_bEmergencyActive = 1;
    // A LAN connecting dialog that is open now is given a moment to settle.
    if (g_bConnectDialogIdle == 0)
        ::Sleep(m_nEmergencyPauseMs / kSettleDivisor);
    // A remote setup ends first, its sheet or its password dialog: the pages would talk to the
    // other site, and a password typed later would open the caller's setup.
    if (g_bSetupRunning)
        CloseRemoteSetup();
    // An emergency is for the operator's eyes: a minimised console comes back first.
    if (m_hWnd && IsIconic())
        RestoreMainWindow();
    if (!CurrentConnected())
    {
        if (m_bEmergencyBusy)
            return;
        m_bEmergencyBusy = 1;
        const BOOL bConnected = m_siteConnector.ConnectEmergency(strSender);
        m_bEmergencyActive = 1;
        RefreshSiteControls();
        // By telephone the call holds the line: Connect is what hangs it up.
        if (!IsLanMode())
        {
            m_siteConnector.m_bPhoneLineUp = TRUE;
            SetConnectButtonCells(TRUE);
        }
        m_bEmergencyBusy = 0;
        // The connect dialog told the operator; nothing is shown.
        if (!bConnected)
            return;
    }
    else if (g_nLastSite + 1 < kEmergencySlotLimit)
    {
        const int nInUse = g_nLastSite + 1;
        const int nSlot = FindSlotOfAddress(strSender, nInUse);
        if (nSlot >= 0)
        {
            // The site is connected already: show it there, and never end its display.
            const CServiceManager* pSession = g_apServiceManager[nSlot];
            if (!pSession || !pSession->IsConnected() || pSession->GetLoginResult() == 0)
                return;
            SelectSiteSession(nSlot);
            RefreshSiteControls();
            if (CDisplayManager* pDisplay = GetDisplayManager())
                pDisplay->RedrawView();
            m_bEmergencyActive = 1;
            if (g_pSiteContext)
                g_pSiteContext->m_bEmergencyKeep = 1;
        }
        else
        {
            const int nPrevious = g_nCurrentSite;
            CServiceManager* const pPrevious = g_pServiceManager;
            if (m_bEmergencyBusy || AllocateSiteSession(this) < 0)
                return;
            m_bEmergencyBusy = 1;
            const BOOL bConnected = m_siteConnector.ConnectEmergency(strSender);
            m_bEmergencyBusy = 0;
            if (!bConnected)
            {
                // The slot taken for the site is given back and the site current before stays
                // current (its slot may have moved down while the connect dialog ran); the
                // connect dialog told the operator, nothing is shown.
                ReleaseSiteSession();
                const int nSlot = FindSessionSlot(pPrevious);
                SelectSiteSession(nSlot >= 0 ? nSlot : std::min(nPrevious, g_nLastSite.load()));
                RefreshSiteControls();
                return;
            }
            ::Sleep(m_nEmergencyPauseMs / kSettleDivisor);
            RefreshSiteControls();
            if (g_nLastSite >= 0)
                if (CDisplayManager* pDisplay = GetDisplayManager())
                    pDisplay->RedrawView();
        }
    }
    else
        return;
    if (g_nLastSite < 0)
        m_bEmergencyActive = 0;
    if (m_bSearchMode || !CurrentConnected())
        return;

    const DWORD bit = 1u << nCamera;
    DWORD siteCameras = 0;
    {
        CSessionPoolLock pool;
        siteCameras = g_pSiteContext ? g_pSiteContext->m_dwShownCameras : 0;
    }
    if (m_bEmergencyActive && g_bCurrentScreenOn && !(siteCameras & bit))
    {
        CDisplayManager* pDisplay = GetDisplayManager();
        CVideoViewDlg* pView = pDisplay ? pDisplay->GetView() : nullptr;
        if (pView && pView->m_nEnlargedTile != 0)
            pView->ToggleSingleCamera(0);
        WaitWithMessagePump(m_nEmergencyPauseMs);
        OnCurrentScreen();
    }
    if (!IsLiveCameraChecked(nCamera))
    {
        WaitWithMessagePump(m_nEmergencyPauseMs / kCameraButtonPauseShare);
        SelectLiveCamera(TRUE, nCamera);
    }
    if (nDisplaySeconds > 0 && g_pSiteContext && !g_pSiteContext->m_bEmergencyKeep)
    {
        // The timer ends the display of this connection only (see OnEmergencyDisplayTimer).
        m_nEmergencyConnectionId = g_pServiceManager->GetConnectionId();
        m_bEmergencyTimer = 1;
        KillTimer(TIMER_EMERGENCY_DISPLAY);
        SetTimer(TIMER_EMERGENCY_DISPLAY, UINT(nDisplaySeconds) * m_nEmergencySecondMs, nullptr);
    }
    if (!m_bEmergencyActive)
        return;
    if (!g_bCurrentScreenOn)
    {
        WaitWithMessagePump(m_nEmergencyPauseMs);
        OnCurrentScreen();
    }
    WaitWithMessagePump(m_nEmergencyPauseMs);
    ShowEmergencyCamera(nCamera);
}

BOOL CMainDlg::IsLiveCameraChecked(int nCamera)
{
    if (CSkinButton* pButton = ConsoleButton(IDC_LIVE_CAMERA_FIRST + UINT(nCamera)))
        return pButton->GetCheck() != 0;
    // Without its window the console goes by the site's shown cameras.
    CSessionPoolLock pool;
    return g_pSiteContext && (g_pSiteContext->m_dwShownCameras >> nCamera) & 1;
}

void CMainDlg::ShowEmergencyCamera(int nCamera)
{
    CDisplayManager* pDisplay = GetDisplayManager();
    CVideoViewDlg* pView = pDisplay ? pDisplay->GetView() : nullptr;
    if (!pView || g_nCurrentSite < 0)
        return;
    const WORD tag = WORD(nCamera << 8 | g_nCurrentSite);
    for (int tile = 0; tile < CVideoViewDlg::TILES; ++tile)
        if (pView->GetTileTag(tile) == tag)
        {
            // Another tile enlarged goes back to the grid first; then this one is shown alone
            // (the view tells the console, which streams that camera only).
            if (pView->m_nEnlargedTile != 0)
            {
                pView->ToggleSingleCamera(tile + 1);
                WaitWithMessagePump(m_nEmergencyPauseMs);
            }
            pView->ToggleSingleCamera(tile + 1);
            return;
        }
}

void CMainDlg::OnEmergencyDisplayTimer()
{
    // Searching, steering a PTZ camera or with the live view off the display goes on.
    if (m_bSearchMode || IsPtzPanelShown() || !g_bCurrentScreenOn)
        return;
    KillTimer(TIMER_EMERGENCY_DISPLAY);
    // Only the connection the message made is ended: the operator may have switched to another
    // site meanwhile, or the site may be gone.
    int nSlot = -1;
    for (int i = 0; i <= g_nLastSite && i < MAX_SITE_SLOTS; ++i)
        if (g_apServiceManager[i] && g_apServiceManager[i]->IsConnected() &&
            g_apServiceManager[i]->GetConnectionId() == m_nEmergencyConnectionId)
            nSlot = i;
    if (nSlot < 0)
    {
        m_bEmergencyTimer = 0;
        return;
    }
    CServiceManager* const pSession = g_apServiceManager[nSlot];
    OnCurrentScreen();
    // Found again: sites lost while the live view stopped may have moved the slot down.
    nSlot = FindSessionSlot(pSession);
    if (nSlot < 0)
    {
        m_bEmergencyTimer = 0;
        return;
    }
    if (nSlot != g_nCurrentSite)
        SelectSiteSession(nSlot);
    // The operator is asked, as by the Disconnect button.
    OnDisconnect();
    WaitWithMessagePump(m_nEmergencyPauseMs / kSettleDivisor);
    m_bEmergencyTimer = 0;
    if (CountConnectedSessions() > 0)
    {
        WaitWithMessagePump(m_nEmergencyPauseMs * kLiveViewBackPauses);
        OnCurrentScreen();
    }
}
