// The console's connection commands: Connect, Disconnect, site up and down, the second start's
// connect request, and the helpers every connect and disconnect path ends with to bring the
// per-site controls in line with the current session. User-interface thread.
#include "shell/MainDlg.h"

#include "devicesetup/SkinLayout.h"
#include "lang/LangManager.h"
#include "live/DisplayManager.h"
#include "live/LiveStreamController.h"
#include "live/SkinButton.h"
#include "session/CommM.h"
#include "session/LanMode.h"
#include "session/LinkReceiveThread.h"
#include "session/ServiceManager.h"
#include "session/SessionMessages.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "session/UserManagementClient.h"
#include "session/WaitWithMessagePump.h"
#include "shell/MainApp.h"
#include "shell/OemProfile.h"
#include "shell/SearchControlIds.h"
#include "shell/SetupSheet.h"
#include "sites/FavoritesDlg.h"
#include "sites/SiteConnector.h"
#include "sites/SiteFiles.h"
#include "win/CodePage.h"
#include "win/Path.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace
{
// Brings a site from a connect command to working controls and back again. Each site holds a slot
// with a session and a context; commands act on the current slot through g_pServiceManager and
// g_pSiteContext, and a failed connect gives its slot back and returns to the former one. The
// connect and disconnect paths then call RefreshSiteControls and UpdateSessionButtons, which read
// the state of the slot now current. A request from a second start is read from a file, connects
// or selects the site and then starts live view, playback or setup. Waits and dialogs let messages
// through, so the current slot can change inside a call and must be tested again after them.
constexpr UINT IDC_SETUP_BUTTON = 1003;
constexpr UINT IDC_SEARCH_BUTTON = 1004;
constexpr UINT IDC_CONNECT_BUTTON = 1006;
// The Close command: in search mode it leaves search mode.
constexpr UINT IDC_CLOSE_COMMAND = 3;
// Camera buttons have consecutive ids counted from here: camera 0 is 4301 and camera 31 is 4332.
constexpr UINT IDC_LIVE_CAMERA_BUTTON_FIRST = 4301;
// One bit of a DWORD camera mask per camera, so this cannot go above 32 without widening the masks
// and the shifts that read them.
constexpr int CAMERAS = 32;
// The site controls of the console with no site: eight cameras of a sixteen-channel model.
constexpr DWORD kNoSiteCameraMask = 255;
constexpr UINT kNoSiteChannels = 16;
// The last slot a further site may take (36 sessions in use from here on).
constexpr int LAST_SLOT = 35;
// Function numbers the user management decides for Search and Setup.
constexpr int FUNCTION_SEARCH = 1;
constexpr int FUNCTION_SETUP = 2;
// Steps of the wait for a packet that is being received.
constexpr DWORD PACKET_WAIT_STEP_MS = 100;
// Pauses of the connect request: the hand-over and the live view's restart.
constexpr DWORD REQUEST_PAUSE_MS = 100;
constexpr DWORD LIVE_RESTART_MS = 1000;
// The live view's guard against a second switch right after one.
constexpr DWORD LIVE_SWITCH_GUARD_MS = 800;
// Request files of a second start (program folder).
const char kRequestFile[] = "ZidiruDConnect.dat";
const char kCameraFile[] = ".\\rcam.dat";
// Start modes of the hand-over.
constexpr WPARAM REQUEST_LIVE = 1, REQUEST_SEARCH = 2, REQUEST_SETUP = 3, REQUEST_REMOTE = 4;
// The modem link's dial mode of a direct line.
constexpr int kDirectLine = 2;

// False as well when no session is current, so after TRUE g_pServiceManager may be used without a
// null test, until the next wait or dialog lets messages run.
bool IsCurrentConnected()
{
    return g_pServiceManager && g_pServiceManager->IsConnected();
}

// Bit n stands for camera n. Without a site context the mask is 0, so loops over it do nothing.
DWORD PresentCameras()
{
    return g_pSiteContext ? g_pSiteContext->GetCameraMask(CSiteContext::CAMERA_ON_BITS) : 0;
}

void MakeSlotCurrent(int nSlot)
{
    SelectSiteSession(nSlot);
}

// FromHandlePermanent finds only controls that already have an object attached, and the cast drops
// those of another class. Null is therefore an ordinary answer that callers have to test.
CSkinButton* Button(CWnd* pConsole, UINT nID)
{
    if (!pConsole->m_hWnd)
        return nullptr;
    return dynamic_cast<CSkinButton*>(
        CWnd::FromHandlePermanent(::GetDlgItem(pConsole->m_hWnd, int(nID))));
}

void ReleaseButton(CWnd* pConsole, UINT nID)
{
    if (CSkinButton* button = Button(pConsole, nID))
        button->ReleasePress();
}

// The slot of the session that was current before a connect dialog ran: sites lost meanwhile
// may have moved it down; the slot number it had when it is gone.
int SlotAfterDialog(const CServiceManager* pSession, int nSlotBefore)
{
    // With the session in slot 3, losing the site in slot 1 during the dialog moves it to slot 2,
    // and 2 is returned. The pointer may belong to a session that has ended, so it is only looked
    // up here and not dereferenced.
    const int slot = FindSessionSlot(pSession);
    return slot >= 0 ? slot : nSlotBefore;
}

// Waits, with the messages flowing, until no packet is half received.
void WaitForCompletePacket()
{
    // There is no time limit, and handlers run during the wait: the connection and the live view
    // may have changed when it returns.
    while (!g_bPacketComplete)
        WaitWithMessagePump(PACKET_WAIT_STEP_MS);
}
} // namespace

void CMainDlg::OnConnect()
{
    ConnectToSite(FALSE);
}

// What Connect does depends on the line. On a modem it dials, or hangs up when the line is up. On
// a LAN it fills the current slot while that is unconnected; otherwise it adds a slot for a
// further site. With bPreset the connector works on a site given to it beforehand, as
// ConnectFavorite does through SetTargetSite.
BOOL CMainDlg::ConnectToSite(BOOL bPreset)
{
    // The connect dialogs let messages through, so a second Connect can arrive while the first
    // still runs; it is turned away here.
    if (m_bConnecting)
        return FALSE;
    CSiteConnector& connector = m_siteConnector;
    // The stored line type chooses the path. IsLanMode asks for it afresh further down, where a
    // setting changed since then matters.
    if (!g_bLanMode)
    {
        if (!connector.m_bPhoneLineUp)
        {
            m_bConnecting = 1;
            if (connector.ConnectByPhone(bPreset))
            {
                // The index is -1 when no slot is held, so it is tested before it is used on the
                // array.
                if (g_nCurrentSite >= 0)
                    m_aLastAlive[g_nCurrentSite] = time(nullptr);
                if (g_pSiteContext && g_pSiteContext->IsHardwareSetupLoaded())
                    LayoutSiteControls(TRUE, PresentCameras(),
                                       UINT(g_pSiteContext->GetModelChannelCount()),
                                       UINT(g_pSiteContext->GetCameraCount()));
                SetConnectButtonCells(TRUE);
                InvalidateSkinAreas();
            }
            m_bConnecting = 0;
            return FALSE;
        }
        // The line is up: Connect hangs it up.
        WaitForCompletePacket();
        // Tested after the wait and not before, because messages handled meanwhile may have
        // switched the live view on.
        if (g_bCurrentScreenOn)
            return FALSE;
        DisconnectSite();
        RefreshSiteControls();
        m_bConnecting = 0;
        g_bLanMode = FALSE;
        ReleaseButton(this, IDC_CONNECT_BUTTON);
        return TRUE;
    }

    BOOL result = FALSE;
    if (!IsCurrentConnected())
    {
        m_bConnecting = 1;
        if (theApp.m_bWebStart)
        {
            if (connector.ConnectStartupSite())
            {
                RefreshSiteControls();
                if (g_pServiceManager)
                    g_pServiceManager->SetNotifyWindow(m_hWnd);
                const DWORD setUp =
                    g_pSiteContext ? g_pSiteContext->GetCameraMask(CSiteContext::CAMERA_SET_UP_BITS)
                                   : 0;
                // SendMessage returns only when the command has been handled, so all camera
                // commands are done before the live view command follows. With setUp 5 the cameras
                // 0 and 2 are chosen, through commands 4301 and 4303.
                for (int camera = 0; camera < CAMERAS; ++camera)
                    if ((setUp >> camera) & 1)
                    {
                        if (CSkinButton* button =
                                Button(this, IDC_LIVE_CAMERA_BUTTON_FIRST + UINT(camera)))
                            button->SetCheck(TRUE);
                        SendMessage(WM_COMMAND, IDC_LIVE_CAMERA_BUTTON_FIRST + UINT(camera), 0);
                    }
                SendMessage(WM_COMMAND, IDC_CURRENT_SCREEN, 0);
                result = TRUE;
            }
            else
            {
                ReleaseSiteSession();
                // The console keeps a slot even with no site, because the next Connect fills the
                // current slot instead of allocating one.
                if (g_nCurrentSite == -1)
                    AllocateSiteSession(this);
                g_bLanMode = IsLanMode();
            }
        }
        else
        {
            const int previous = g_nCurrentSite;
            CServiceManager* const pPrevious = g_pServiceManager;
            const int connected = connector.ConnectByLan(bPreset);
            result = FinishLanConnect(connected, SlotAfterDialog(pPrevious, previous));
        }
    }
    else
    {
        // A further site while one is connected; not during a web start or the live view.
        if (theApp.m_bWebStart || g_bCurrentScreenOn)
        {
            ReleaseButton(this, IDC_CONNECT_BUTTON);
            return FALSE;
        }
        if (!IsLanMode())
        {
            // The line type was changed to a modem meanwhile.
            DisconnectSite();
            RefreshSiteControls();
            m_bConnecting = 0;
            g_bLanMode = FALSE;
            ReleaseButton(this, IDC_CONNECT_BUTTON);
            return FALSE;
        }
        // g_nLastSite is the highest slot in use. At 34 one more site takes slot 35; at 35 nothing
        // is tried and the result stays FALSE.
        if (g_nLastSite < LAST_SLOT)
        {
            // Slot and session are both noted before the allocation, because a failed connect has
            // to return to them and the number alone may be out of date by then.
            const int previous = g_nCurrentSite;
            CServiceManager* const pPrevious = g_pServiceManager;
            AllocateSiteSession(this);
            m_bConnecting = 1;
            const int connected = m_siteConnector.ConnectByLan(bPreset);
            result = FinishLanConnect(connected, SlotAfterDialog(pPrevious, previous));
        }
        if (g_nLastSite >= 0 && m_pDisplayManager)
            m_pDisplayManager.load()->RedrawView();
    }
    ReleaseButton(this, IDC_CONNECT_BUTTON);
    m_bConnecting = 0;
    UpdateSessionButtons();
    return result;
}

// Sorts a LAN attempt into three outcomes: not connected, where the slot is given back; connected,
// the one case that returns TRUE; and any other value, where the link came up but was refused and
// is hung up again. nPrevious is the slot to return to in the first case.
BOOL CMainDlg::FinishLanConnect(int nConnected, int nPrevious)
{
    if (nConnected == CSiteConnector::LAN_NOT_CONNECTED)
    {
        ReleaseSiteSession();
        if (g_nCurrentSite == -1)
            AllocateSiteSession(this);
        // Releasing the slot may leave fewer slots than before, so the number is capped: with
        // nPrevious 4 and a last slot of 3, slot 3 becomes current.
        MakeSlotCurrent(std::min(nPrevious, g_nLastSite.load()));
        RefreshSiteControls();
        return FALSE;
    }
    // Stamped before a refused connection is hung up: that may make another slot current.
    if (g_nCurrentSite >= 0)
        m_aLastAlive[g_nCurrentSite] = time(nullptr);
    RefreshSiteControls();
    if (g_pServiceManager)
        g_pServiceManager->SetNotifyWindow(m_hWnd);
    if (nConnected == CSiteConnector::LAN_CONNECTED)
        return TRUE;
    // Silent, because the operator did not ask for this disconnect. The controls were refreshed
    // before it, and RequestDisconnect refreshes them again once the site is gone.
    RequestDisconnect(TRUE);
    return FALSE;
}

void CMainDlg::OnDisconnect()
{
    RequestDisconnect(FALSE);
}

// Does nothing to the connection while the live view runs; the operator has to stop that first.
// bSilent leaves out the question, for refused connections and for making room for a favorite.
void CMainDlg::RequestDisconnect(BOOL bSilent)
{
    if (IsCurrentConnected())
    {
        if (g_bCurrentScreenOn)
            return;
        // Happens before the question is asked, so the child program is stopped whatever the
        // answer is.
        StopChildProgram();
        CServiceManager* const pAsked = g_pServiceManager;
        if (!bSilent && ::MessageBox(m_hWnd, CLangManager::LoadString("_IDS_MSG_C_DISCONNECT_Q"),
                                     g_pOemProfile ? LPCSTR(g_pOemProfile->GetModelName()) : "",
                                     MB_YESNO) != IDYES)
        {
            ReleaseButton(this, IDC_DISCONNECT);
            return;
        }
        ReleaseButton(this, IDC_DISCONNECT);
        // While the question was open the site may have been lost and another one become
        // current: that one was not asked about.
        if (g_pServiceManager != pAsked || !IsCurrentConnected())
        {
            UpdateSessionButtons();
            return;
        }
        DisconnectSite();
        RefreshSiteControls();
    }
    UpdateSessionButtons();
    if (m_hWnd)
        Invalidate(FALSE);
}

// Takes the current site down in a fixed order: live view, tiles, link, controls, setup data,
// slot, phone line. What needs the site's context must come before ReleaseSiteSession. Afterwards
// another connected site may be current, or a fresh empty slot when none was left.
void CMainDlg::DisconnectSite()
{
    if (g_bCurrentScreenOn)
    {
        SetCurrentScreenButton(FALSE);
        m_liveStreamController.Stop();
        if (CDisplayManager* pDisplay = m_pDisplayManager)
            pDisplay->ShowView(SW_HIDE);
        // g_bCurrentScreenOn is still TRUE during this wait, so handlers that run in it see the
        // live view as on and do not take it for idle.
        WaitWithMessagePump(10);
        g_bCurrentScreenOn = FALSE;
        g_nZoomedLiveTile = -1;
    }
    // The site's cameras give their tiles back, so the sites connected later find them free.
    DWORD shown = 0;
    {
        // The lock covers the copying of the mask only. The loop below works on that copy, so
        // changes to the context's mask during RemoveCamera do not disturb it; with shown 5 it
        // removes cameras 0 and 2.
        CSessionPoolLock pool;
        shown = g_pSiteContext ? g_pSiteContext->m_dwShownCameras : 0;
    }
    for (int camera = 0; camera < CAMERAS; ++camera)
        if (shown & (1u << camera))
            m_liveStreamController.RemoveCamera(camera);
    WaitForCompletePacket();
    // Asked again because the site may have been lost during the wait for the packet.
    if (IsCurrentConnected())
        g_pServiceManager->Disconnect();
    // Has to follow Disconnect: it returns early, with nothing reset, while the current site still
    // counts as connected.
    ResetForModemIdle();
    // The site code is read from the context, so the entry has to leave the reconnect list before
    // the slot is released.
    if (m_autoReconnect.IsEnabled() && g_pSiteContext && g_pSiteContext->m_pSiteInfo)
        m_autoReconnect.RemoveSite(FieldText(g_pSiteContext->m_pSiteInfo->szSiteCode).c_str());
    if (g_pSiteContext)
    {
        g_pSiteContext->ClearHardwareSetup();
        g_pSiteContext->ClearControlOutputSetup();
        g_pSiteContext->ClearPtzSpecs();
    }
    m_strSiteCaption.Empty();
    // From here on g_pSiteContext and g_pServiceManager no longer belong to the site being closed.
    ReleaseSiteSession();
    m_siteConnector.m_bPhoneLineUp = FALSE;
    m_siteConnector.HangUp();
    g_bLanMode = IsLanMode();
    // Outside LAN mode the whole tile set is emptied, not just this site's tiles, and the change
    // takes effect for its readers with the publishing.
    if (!g_bLanMode)
    {
        g_liveTileSet = CBitSet(MAX_SITES, 0);
        PublishLiveTileSet();
    }
    if (g_nCurrentSite == -1)
    {
        AllocateSiteSession(this);
        g_bLanMode = IsLanMode();
    }
    m_strLineType.Empty();
    // Changes the title only when the release has made another connected site current; otherwise
    // the line type title set above stays.
    ShowCurrentSiteTitle();
    // UpdateSessionButtons may have hidden Search and Setup for want of user rights. Those rights
    // ended with the site, so the buttons come back.
    for (UINT id :
         {UINT(IDC_DISCONNECT), UINT(IDC_CURRENT_SCREEN), IDC_SEARCH_BUTTON, IDC_SETUP_BUTTON})
        if (CSkinButton* button = Button(this, id))
            button->ShowWindow(SW_SHOW);
}

// Puts the console back to its look without a site. The result is TRUE whether or not anything was
// reset, so it does not tell a caller which of the two happened.
BOOL CMainDlg::ResetForModemIdle()
{
    // A direct line stays up between calls: its site's controls stay.
    if ((g_pCommM && g_pCommM->GetDialMode() == kDirectLine) || IsCurrentConnected())
        return TRUE;
    ShowLineTypeTitle();
    LayoutSiteControls(FALSE, kNoSiteCameraMask, kNoSiteChannels, kNoSiteChannels);
    for (int camera = 0; camera < CAMERAS; ++camera)
        if (CSkinButton* button = Button(this, IDC_LIVE_CAMERA_BUTTON_FIRST + UINT(camera)))
            button->SetCheck(FALSE);
    if (CDisplayManager* pDisplay = m_pDisplayManager)
        pDisplay->ShowView(SW_HIDE);
    SetCurrentScreenButton(FALSE);
    ReleaseButton(this, IDC_CONNECT_BUTTON);
    SetConnectButtonCells(FALSE);
    m_strSiteCaption.Empty();
    InvalidateSkinAreas();
    return TRUE;
}

// Besides the title this sets g_bLanMode, but only for a LAN; with a modem the stored mode stays
// as it was.
BOOL CMainDlg::ShowLineTypeTitle()
{
    CString text;
    if (IsLanMode())
    {
        text = "(LAN)";
        m_strLineType = "LAN";
        g_bLanMode = TRUE;
    }
    else
    {
        text = "(PSTN)";
        m_strLineType = "PSTN";
    }
    UpdateTitle(text);
    return TRUE;
}

void CMainDlg::ShowCurrentSiteTitle()
{
    if (!IsCurrentConnected())
        return;
    // A site with code A1 and name Store reads "SITE : A1(Store)". Without site information the
    // former caption is shown again.
    if (g_pSiteContext && g_pSiteContext->m_pSiteInfo)
        m_strSiteCaption = CString(("SITE : " + FieldText(g_pSiteContext->m_pSiteInfo->szSiteCode) +
                                    "(" + FieldText(g_pSiteContext->m_pSiteInfo->szName) + ")")
                                       .c_str());
    UpdateTitle(m_strSiteCaption);
}

// The full layout needs a loaded hardware setup, since the counts and masks come from it; without
// one only the skin areas and relay buttons are updated. For a connected site, an open PTZ panel
// or search mode holds the layout back, so the live controls are not laid over them.
void CMainDlg::RefreshSiteControls()
{
    CSiteContext* pContext = g_pSiteContext;
    if (pContext && pContext->IsHardwareSetupLoaded())
    {
        const DWORD present = PresentCameras();
        // Sensors are counted by the model's channels and relays by its cameras.
        // EnableRelayButtons and OnSetup use the same pairing, so a change has to be made in all
        // of them.
        const UINT sensors = UINT(pContext->GetModelChannelCount());
        const UINT relays = UINT(pContext->GetCameraCount());
        if (!IsCurrentConnected())
        {
            if (IsPtzPanelShown())
                LayoutPtzPanel(FALSE);
            LayoutSiteControls(FALSE, present, sensors, relays);
        }
        else if (!IsPtzPanelShown() && !m_bSearchMode)
        {
            // Comes before the buttons are set, so that their checks are taken from
            // m_dwShownCameras after absent cameras have been dropped.
            DropAbsentLiveCameras(present);
            LayoutSiteControls(TRUE, present, sensors, relays);
            for (int camera = 0; camera < CAMERAS; ++camera)
                if (CSkinButton* button = Button(this, IDC_LIVE_CAMERA_BUTTON_FIRST + UINT(camera)))
                    button->SetCheck((pContext->m_dwShownCameras >> camera) & 1);
            // Relay states already received are applied again, because the relay buttons have just
            // been laid out anew.
            OnRelayStatus(pContext->m_dwRelayStates, "");
        }
    }
    InvalidateSkinAreas();
    EnableRelayButtons();
}

// Acts for a connected site only; without one the buttons keep the state DisconnectSite or
// ResetForModemIdle gave them.
void CMainDlg::UpdateSessionButtons()
{
    if (!IsCurrentConnected() || !m_hWnd)
        return;
    for (UINT id : {UINT(IDC_DISCONNECT), UINT(IDC_CURRENT_SCREEN)})
        if (CSkinButton* button = Button(this, id))
            button->ShowWindow(SW_SHOW);
    const tagHWSETUP hardware = g_pSiteContext ? g_pSiteContext->GetHardwareSetup() : tagHWSETUP{};
    for (int camera = 0; camera < CAMERAS && g_pSiteContext; ++camera)
        if (CSkinButton* button = Button(this, IDC_LIVE_CAMERA_BUTTON_FIRST + UINT(camera)))
        {
            const auto& title = hardware.szCameraName[camera];
            // The name is passed with the full length of its field, so the conversion does not
            // depend on a closing NUL.
            button->SetToolTipText(win::AnsiToUtf8({title, sizeof title}).c_str());
        }
    // Both functions are allowed unless the current slot has user management with a client to ask;
    // only then can a button be hidden.
    BOOL search = TRUE;
    BOOL setup = TRUE;
    const int slot = g_nCurrentSite;
    if (slot >= 0 && slot < MAX_SITE_SLOTS && g_abUserMgmtSite[slot] && g_apUserMgmtClient[slot])
    {
        search = g_apUserMgmtClient[slot]->IsFunctionAllowed(FUNCTION_SEARCH);
        setup = g_apUserMgmtClient[slot]->IsFunctionAllowed(FUNCTION_SETUP);
    }
    if (CSkinButton* button = Button(this, IDC_SEARCH_BUTTON))
        button->ShowWindow(search ? SW_SHOW : SW_HIDE);
    if (CSkinButton* button = Button(this, IDC_SETUP_BUTTON))
        button->ShowWindow(setup ? SW_SHOW : SW_HIDE);
}

void CMainDlg::EnableRelayButtons()
{
    const int count = g_pSiteContext ? g_pSiteContext->GetCameraCount() : 0;
    const tagCONTROLOUTPUT outputs =
        g_pSiteContext ? g_pSiteContext->GetControlOutput() : tagCONTROLOUTPUT{};
    // Ties the array to RELAYS. Together with the second loop condition it keeps a camera count
    // above RELAYS from reading past byUse.
    static_assert(sizeof(tagCONTROLOUTPUT::byUse) == RELAYS);
    for (int n = 0; n < count && n < RELAYS; ++n)
        if (CSkinButton* button = Button(this, IDC_RELAY_BUTTON_FIRST + UINT(n)))
            button->EnableWindow(outputs.byUse[n] != 0);
}

// Opens the connected site's setup, or the local setup when there is none. g_bSetupRunning stays
// set while either runs and turns away a second Setup command; every return after it is set has to
// clear it.
void CMainDlg::OnSetup()
{
    if (g_bSetupRunning)
        return;
    if (g_bCurrentScreenOn)
    {
        OnCurrentScreen();
        // The live view refuses a second switch within its guard time.
        if (g_bCurrentScreenOn)
        {
            WaitWithMessagePump(LIVE_SWITCH_GUARD_MS);
            OnCurrentScreen();
        }
    }
    g_bSetupRunning = 1;
    if (IsCurrentConnected())
    {
        m_remoteSetup.Run(GetSetupSkin());
        EnableRelayButtons();
    }
    else
    {
        // A console started from the web has no local setup on a LAN, so only the flag is taken
        // back.
        if (g_bLanMode && theApp.m_bWebStart)
        {
            g_bSetupRunning = 0;
            return;
        }
        if (g_bLanMode)
            m_liveStreamController.Stop();
        m_siteConnector.OpenLocalSetup();
        // With no site connected there is no state to show: cameras, relays and sensors are
        // unchecked, and relays and sensors are reported as off to the map as well.
        for (int camera = 0; camera < CAMERAS; ++camera)
            if (CSkinButton* button = Button(this, IDC_LIVE_CAMERA_BUTTON_FIRST + UINT(camera)))
                button->SetCheck(FALSE);
        // Read after the local setup has closed, so the loops and the layout below use the counts
        // valid now.
        const int relays = g_pSiteContext ? g_pSiteContext->GetCameraCount() : 0;
        const int sensors = g_pSiteContext ? g_pSiteContext->GetModelChannelCount() : 0;
        for (int n = 0; n < relays && n < RELAYS; ++n)
        {
            if (CSkinButton* button = Button(this, IDC_RELAY_BUTTON_FIRST + UINT(n)))
                button->SetCheck(FALSE);
            ReportEMapControl(n, FALSE, "");
        }
        for (int n = 0; n < sensors && n < SENSORS; ++n)
        {
            if (CSkinButton* button = Button(this, IDC_SENSOR_INDICATOR_FIRST + UINT(n)))
                button->SetCheck(FALSE);
            ReportEMapSensor(n, FALSE, "");
        }
        LayoutSiteControls(IsCurrentConnected(), PresentCameras(), UINT(sensors), UINT(relays));
    }
    g_bSetupRunning = 0;
    ReleaseButton(this, IDC_SETUP_BUTTON);
}

void CMainDlg::CloseRemoteSetup()
{
    m_remoteSetup.CloseSheet();
}

// Copies the password dialog's places out of the skin layout. Without a layout or a target it
// returns FALSE and writes nothing.
BOOL CMainDlg::GetSetupPasswordSkin(tagSETUPPASSWORDSKIN* pSkin)
{
    if (!g_pSkinLayout || !pSkin)
        return FALSE;
    const CSkinLayout& layout = *g_pSkinLayout;
    // Keys and the keypad panel take the second position of their element, x2 and y2, whereas the
    // dialog below uses x and y.
    const auto place = [](const tagKEYELEMENT& key)
    { return tagSKINPLACE{key.x2, key.y2, key.cellX, key.cellY, key.cx, key.cy}; };
    const tagPAGEELEMENT& dialog = layout.m_setupPasswordDialog;
    pSkin->strImageFolder = g_strImageFolder;
    pSkin->dialog = {dialog.x, dialog.y, dialog.cellX, dialog.cellY, dialog.cx, dialog.cy};
    pSkin->keypad = place(layout.m_aKeypad[CSkinLayout::KEYPAD_PANEL]);
    // Del, then the rows of three, as the layout lists them.
    static_assert(tagSETUPPASSWORDSKIN::KEYS == CSkinLayout::KEYPAD_ENTRIES - 1);
    // Key k is layout entry KEYPAD_DEL + k, so keys[0] is Del. The panel, copied separately above,
    // is the one entry the assertion leaves out of the count.
    for (int k = 0; k < tagSETUPPASSWORDSKIN::KEYS; ++k)
        pSkin->keys[k] = place(layout.m_aKeypad[CSkinLayout::KEYPAD_DEL + k]);
    return TRUE;
}

void CMainDlg::OnFavorites()
{
    if (g_bCurrentScreenOn || m_bFavoritesOpen)
        return;
    // The modal dialog lets messages through, so this flag is what keeps the command from opening
    // a second one.
    m_bFavoritesOpen = TRUE;
    CFavoritesDlg dialog(nullptr);
    dialog.SetCurrentConnected(IsCurrentConnected());
    // The dialog calls back into the console through these two functions while DoModal runs. They
    // capture this and are gone with the dialog at the end of the method.
    dialog.SetCurrentSet([this](tagFAVORITE& favorite) { return FillFavorite(favorite) != FALSE; });
    dialog.SetConnect([this](const tagFAVORITE& favorite, BOOL bDisplay)
                      { return ConnectFavorite(favorite, bDisplay) != FALSE; });
    dialog.DoModal();
    m_bFavoritesOpen = FALSE;
}

BOOL CMainDlg::FillFavorite(tagFAVORITE& favorite)
{
    int n = 0;
    for (int slot = 0; slot <= g_nLastSite && slot < MAX_SITE_SLOTS; ++slot)
    {
        CServiceManager* pSession = g_apServiceManager[slot];
        CSiteContext* pContext = g_apSiteContext[slot];
        // Slots without a connected site leave no gap in the favorite: with slots 0 and 2
        // connected, entries 0 and 1 are filled.
        if (!pSession || !pSession->IsConnected() || !pContext || !pContext->m_pSiteInfo)
            continue;
        favorite.sites[n].site = *pContext->m_pSiteInfo;
        favorite.sites[n].dwCameraMask = pContext->m_dwShownCameras;
        favorite.sites[n].dwExtra = 0;
        ++n;
    }
    favorite.nCurrentSite = g_nCurrentSite;
    favorite.nLastSite = g_nLastSite;
    return n > 0;
}

// Replaces all connected sites by those of the favorite. A site that cannot be connected is passed
// over, and the result is TRUE as soon as one of them came up.
BOOL CMainDlg::ConnectFavorite(const tagFAVORITE& favorite, BOOL bDisplayAfterConnect)
{
    if (g_bCurrentScreenOn)
        OnCurrentScreen();
    // Every connected site goes first, without asking.
    for (int n = g_nLastSite; n >= 0; --n)
    {
        // n only counts the rounds. The slot taken is the last one at that moment, because each
        // disconnect shortens the list: three connected sites go in the order 2, 1, 0.
        MakeSlotCurrent(g_nLastSite);
        if (IsCurrentConnected())
            RequestDisconnect(TRUE);
    }
    BOOL connected = FALSE;
    // The number comes from the stored favorite, so it is capped to the entries the array has; a
    // negative one leaves nothing to connect.
    const int last = std::min(int(favorite.nLastSite), int(tagFAVORITE::MAX_SITES) - 1);
    for (int n = 0; n <= last; ++n)
    {
        const tagFAVORITESITE& entry = favorite.sites[n];
        if (!entry.site.szSiteCode[0] && !entry.site.szAddress[0])
            continue;
        m_siteConnector.SetTargetSite(entry.site);
        if (!ConnectToSite(TRUE))
            continue;
        connected = TRUE;
        // The stored mask may name cameras the site does not have now, so only present ones are
        // set. Those the favorite leaves out are switched off explicitly.
        const DWORD present = PresentCameras();
        for (int camera = 0; camera < CAMERAS; ++camera)
            if ((present >> camera) & 1)
                SelectLiveCamera((entry.dwCameraMask >> camera) & 1, camera);
    }
    if (favorite.nCurrentSite >= 0 && favorite.nCurrentSite <= g_nLastSite)
        MakeSlotCurrent(favorite.nCurrentSite);
    // The live view is not started with an empty camera set, even when sites were connected.
    if (bDisplayAfterConnect && connected && m_liveStreamController.GetCameraSet().CountSet() > 0)
        OnCurrentScreen();
    return connected;
}

void CMainDlg::OnSiteUp()
{
    SwitchSite(+1);
}

void CMainDlg::OnSiteDown()
{
    SwitchSite(-1);
}

void CMainDlg::SwitchSite(int nStep)
{
    const int last = g_nLastSite;
    // With a single slot there is nothing to switch to, and while a connect runs the current slot
    // has to stay as it is.
    if (last <= 0 || m_bConnecting || g_bConnectDialogIdle == 0)
        return;
    // Wraps at both ends. The remainder of a negative number is negative in C++, so the slot count
    // is added before the second remainder: with last 3, slot 0 and step -1, -1 + 4 gives slot 3;
    // from slot 3, step +1 gives 0.
    const int slot = ((g_nCurrentSite + nStep) % (last + 1) + last + 1) % (last + 1);
    MakeSlotCurrent(slot);
    if (m_hWnd)
        Invalidate(FALSE);
    if (IsCurrentConnected())
        ShowCurrentSiteTitle();
    else
    {
        m_strSiteCaption.Empty();
        UpdateTitle(m_strSiteCaption);
    }
    RefreshSiteControls();
    UpdateSessionButtons();
    if (CDisplayManager* pDisplay = m_pDisplayManager)
        pDisplay->RedrawView();
    StopChildProgram();
}

void CMainDlg::SetUserLevel(int nLevel)
{
    m_nUserLevel = nLevel;
}

// The stored number is not the number shown: 2 is shown as Level 1. Values outside 0 to 2 read as
// Unknown.
CString CMainDlg::GetUserLevelName() const
{
    switch (m_nUserLevel)
    {
        case 0:
            return "Level 2";
        case 1:
            return "Level 3";
        case 2:
            return "Level 1";
        default:
            return "Unknown";
    }
}

// Switches the live view off, replaces the camera selection and switches it on again. Cameras
// outside dwMask are deselected, not left alone.
int CMainDlg::ShowRequestedLiveCameras(DWORD dwMask)
{
    if (g_bCurrentScreenOn)
        SendMessage(WM_COMMAND, IDC_CURRENT_SCREEN, 0);
    const DWORD present = PresentCameras();
    for (int camera = 0; camera < CAMERAS; ++camera)
    {
        // Only cameras both requested and present are shown: a mask of 13 on a site with cameras 0
        // and 2 (mask 5) shows these two and skips camera 3.
        const BOOL show = (dwMask >> camera) & (present >> camera) & 1;
        if (CSkinButton* button = Button(this, IDC_LIVE_CAMERA_BUTTON_FIRST + UINT(camera)))
            button->SetCheck(show);
        SelectLiveCamera(show, camera);
    }
    // Longer than LIVE_SWITCH_GUARD_MS, so the live view does not refuse the second switch as
    // coming too soon.
    WaitWithMessagePump(LIVE_RESTART_MS);
    SendMessage(WM_COMMAND, IDC_CURRENT_SCREEN, 0);
    return 0;
}

// Serves a request in three stages: read the site from the file, make it current by connecting or
// selecting it, then start what the mode asks for. A stage that fails ends the request; the result
// is 0 in every case.
LRESULT CMainDlg::OnConnectRequest(WPARAM wParam, LPARAM)
{
    if (m_hWnd)
    {
        if (IsIconic())
            SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
        SetForegroundWindow();
        // Over every other window for a moment, so the operator sees the request come in, then
        // an ordinary window again.
        ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        WaitWithMessagePump(REQUEST_PAUSE_MS);
        ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        ::SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
    // The mode belongs to this request alone: the start-up's flags and those of an earlier
    // request that stopped early never run with a later one.
    const WPARAM mode = wParam >= REQUEST_LIVE && wParam <= REQUEST_REMOTE ? wParam : 0;
    theApp.m_bStartLive = theApp.m_bStartSearch = theApp.m_bStartSetup = theApp.m_bStartRemote = 0;
    tagSITEINFO site{};
    {
        const std::string path = win::NativePath(kRequestFile);
        FILE* file = std::fopen(path.c_str(), "rb");
        if (!file)
        {
            AfxMessageBox("File open fail");
            return 0;
        }
        BYTE record[sizeof site];
        const size_t n = std::fread(record, 1, sizeof record, file);
        std::fclose(file);
        // Removed before the record is checked, so a bad record is not read again by the next
        // request.
        std::remove(path.c_str());
        if (!ParseConnectRequest(record, n, site))
            return 0;
    }

    const auto connect = [&]() -> bool
    {
        if (mode != REQUEST_REMOTE)
        {
            // Reconnect takes a pointer it could write through, so it gets a copy and the
            // requested site stays unchanged.
            tagSITEINFO copy = site;
            return m_siteConnector.Reconnect(&copy) >= 0;
        }
        m_siteConnector.SetTargetSite(site);
        return ConnectToSite(TRUE) != FALSE;
    };
    if (!IsCurrentConnected())
    {
        // The result is not looked at here; whether the site is connected is asked once for all
        // paths further down.
        connect();
        RefreshSiteControls();
        if (!IsLanMode())
        {
            m_siteConnector.m_bPhoneLineUp = TRUE;
            SetConnectButtonCells(TRUE);
        }
    }
    else if (g_nLastSite + 1 < LAST_SLOT && !m_bSearchMode)
    {
        int found = -1;
        // Addresses are compared without regard to case and within the length of the field. The
        // search does not stop at a hit, so of several matching slots the highest is taken.
        for (int slot = 0; slot <= g_nLastSite; ++slot)
            if (g_apSiteContext[slot] && g_apSiteContext[slot]->m_pSiteInfo &&
                strncasecmp(g_apSiteContext[slot]->m_pSiteInfo->szAddress, site.szAddress,
                            sizeof site.szAddress) == 0)
                found = slot;
        if (found >= 0)
        {
            if (g_bSetupRunning)
                return 0;
            if (found != g_nCurrentSite)
            {
                MakeSlotCurrent(found);
                InvalidateSkinAreas();
                RefreshSiteControls();
                if (CDisplayManager* pDisplay = m_pDisplayManager)
                    pDisplay->RedrawView();
                // The program started for the site that was current is no longer its own.
                StopChildProgram();
            }
            else
                RefreshSiteControls();
            // For a site that is already there, only live view and the remote mode go on from
            // here; search, setup and a request without a mode end with the site selected.
            if (mode != REQUEST_LIVE && mode != REQUEST_REMOTE)
                return 0;
        }
        else
        {
            const BOOL liveWasOn = g_bCurrentScreenOn;
            // Switched off before connecting, because ConnectToSite refuses a further site while
            // the live view is on. If the connect fails, it is switched on again below.
            if (liveWasOn)
                SendMessage(WM_COMMAND, IDC_CURRENT_SCREEN, 0);
            AllocateSiteSession(this);
            const bool ok = connect();
            WaitWithMessagePump(REQUEST_PAUSE_MS);
            if (!ok)
            {
                ReleaseSiteSession();
                if (g_nCurrentSite == -1)
                    AllocateSiteSession(this);
                RefreshSiteControls();
                if (liveWasOn && !g_bCurrentScreenOn)
                    SendMessage(WM_COMMAND, IDC_CURRENT_SCREEN, 0);
                return 0;
            }
            RefreshSiteControls();
            if (CDisplayManager* pDisplay = m_pDisplayManager)
                pDisplay->RedrawView();
        }
    }
    if (!IsCurrentConnected())
        return 0;

    if (mode == REQUEST_LIVE)
    {
        if (g_bSetupRunning)
            return 0;
        // Live view is shown from the live layout, never over a playback.
        if (m_bSearchMode)
            SendMessage(WM_COMMAND, IDC_CLOSE_COMMAND, 0);
        const std::string path = win::NativePath(kCameraFile);
        if (FILE* file = std::fopen(path.c_str(), "rb"))
        {
            // Two layouts are told apart by length: 8 bytes carry the camera mask as the second
            // value, 16 bytes as the third. Any other length shows nothing, but the file is still
            // removed.
            int32_t values[4] = {};
            const size_t n = std::fread(values, 1, sizeof values, file);
            std::fclose(file);
            if (n == 8)
                ShowRequestedLiveCameras(DWORD(values[1]));
            else if (n == 16)
                ShowRequestedLiveCameras(DWORD(values[2]));
            std::remove(path.c_str());
        }
    }
    else if (mode == REQUEST_SEARCH || mode == REQUEST_REMOTE)
        PlayRequestedCamera();
    else if (mode == REQUEST_SETUP)
    {
        if (g_bCurrentScreenOn)
            SendMessage(WM_COMMAND, IDC_CURRENT_SCREEN, 0);
        else if (m_bSearchMode)
            SendMessage(WM_COMMAND, IDC_CLOSE_COMMAND, 0);
        else if (g_bSetupRunning)
            return 0;
        SendMessage(WM_COMMAND, IDC_SETUP_BUTTON, 0);
    }
    return 0;
}

// Starts playback for the camera file of a search or remote request. It plays one camera, the
// lowest in the mask, from the requested start time.
void CMainDlg::PlayRequestedCamera()
{
    const std::string path = win::NativePath(kCameraFile);
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return;
    int32_t values[4] = {};
    const size_t n = std::fread(values, 1, sizeof values, file);
    std::fclose(file);
    int32_t start = 0;
    DWORD mask = 0;
    if (!ParseCameraRequest(values, n, &start, &mask))
    {
        AfxMessageBox("Error reading file");
        return;
    }
    if (g_bSetupRunning)
        return;
    if (g_bCurrentScreenOn)
        SendMessage(WM_COMMAND, IDC_CURRENT_SCREEN, 0);
    // Removed only once the request is taken up; the returns above leave the file in place.
    std::remove(path.c_str());
    // Play goes on from there once the site has been asked for the time (a search that ended
    // meanwhile has nothing to play).
    const ShowAnswer play = [this](BOOL)
    {
        if (m_pPlayThread)
            SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PLAY, BN_CLICKED), 0);
    };
    for (int camera = 0; camera < CAMERAS; ++camera)
        if ((mask >> camera) & 1)
        {
            // Mask bits count from 0, but the camera number passed here counts from 1: a mask of
            // 12 has bit 2 as its lowest and shows camera 3. Playing waits for the answer, so the
            // method returns at once.
            ShowRecordedCamera(camera + 1, CTime(time_t(start)), play);
            return;
        }
    // The mask names no camera, so play runs directly, without asking a site first.
    play(FALSE);
}

// The record is the memory image of tagSITEINFO, so changing that struct changes the file format.
// A short record returns FALSE and leaves site untouched; bytes beyond its size are ignored.
BOOL CMainDlg::ParseConnectRequest(const void* pData, size_t nBytes, tagSITEINFO& site)
{
    if (nBytes < sizeof site)
        return FALSE;
    std::memcpy(&site, pData, sizeof site);
    // The record's texts may come without their NULs.
    site.szAddress[sizeof site.szAddress - 1] = 0;
    site.szSiteCode[sizeof site.szSiteCode - 1] = 0;
    site.szName[sizeof site.szName - 1] = 0;
    return TRUE;
}

// Either output pointer may be null when the caller does not need the value. Both outputs stay
// untouched when the length is neither 8 nor 16.
BOOL CMainDlg::ParseCameraRequest(const void* pData, size_t nBytes, int32_t* pnStart,
                                  DWORD* pdwMask)
{
    int32_t values[4] = {};
    if (nBytes != 8 && nBytes != 16)
        return FALSE;
    std::memcpy(values, pData, nBytes);
    if (pnStart)
        *pnStart = values[0];
    // The mask is the second of two values or the third of four; the start time comes first in
    // both layouts.
    if (pdwMask)
        *pdwMask = DWORD(nBytes == 8 ? values[1] : values[2]);
    return TRUE;
}

CString CMainDlg::GetModelName()
{
    return g_pOemProfile ? g_pOemProfile->GetModelName() : CString();
}

// The entry belongs to the console, so callers must not delete it or keep it longer than the
// console lives. A slot outside the array gives null.
CSecureChannelInfo* CMainDlg::GetSecureChannels(int nSlot)
{
    return nSlot >= 0 && nSlot < MAX_SITES ? &m_aSecureChannels[nSlot] : nullptr;
}

BOOL CMainDlg::IsWebStart()
{
    return theApp.m_bWebStart;
}

CString CMainDlg::GetWebArgument(int nIndex)
{
    if (nIndex < 0 || nIndex >= CMainApp::WEB_ARGUMENTS)
        return CString();
    const char* argument = theApp.m_aszWebArguments[nIndex];
    // The length is bounded by the field, so an argument that fills it without a closing NUL is
    // not read beyond its end.
    return CString(std::string(argument, strnlen(argument, CMainApp::WEB_ARGUMENT_SIZE)).c_str());
}

// Both outputs are written only when the sheet ends with OK and its general page was changed,
// which is also the only case that returns TRUE. On FALSE the caller's values still hold.
BOOL CMainDlg::RunLocalSetupSheet(CRasDialer* pDialer, int* pnAutoConnectSeconds, BOOL* pbStatusBar)
{
    CSetupSheet sheet(CSetupSheet::DEFAULT_CAPTION, this, 1);
    sheet.m_modem.SetRasDialer(pDialer);
    sheet.SetActivePage(0);
    if (sheet.DoModal() != IDOK || !sheet.m_general.m_bChanged)
        return FALSE;
    *pnAutoConnectSeconds = sheet.m_general.m_config.GetAutoConnectSeconds();
    *pbStatusBar = sheet.m_general.m_config.GetStatusBar();
    return TRUE;
}

CRect CMainDlg::GetLiveVideoArea()
{
    if (!g_pOemProfile)
        return CRect();
    const tagSKINAREA& area = g_pOemProfile->m_rcLiveVideo;
    // The area's c and d are width and height, not the right and bottom edges: 10, 20, 300, 200
    // gives a rectangle from (10, 20) to (310, 220).
    return CRect(CPoint(area.a, area.b), CSize(area.c, area.d));
}
