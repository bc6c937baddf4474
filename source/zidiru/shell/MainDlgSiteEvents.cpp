// What the site sessions report to the console: closed sessions (0x2502) and their queue, the
// alive tick (0x2729) with the check that closes silent sites, the transfer rate (0x8B0).
#include "shell/MainDlg.h"

#include "afx/SingleLock.h"
#include "lang/LangManager.h"
#include "live/DisplayManager.h"
#include "live/PosServerThread.h"
#include "live/PosShowNotifier.h"
#include "playthreads/PlayThreadZidiruRemote.h"
#include "search/SearchDlg.h"
#include "shell/SearchControlIds.h"
#include "tools/QTime.h"
#include "live/VideoViewDlg.h"
#include "session/LanMode.h"
#include "session/LinkReceiveThread.h"
#include "session/ProtocolTimeout.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "session/TransferRateCalculator.h"
#include "session/WaitWithMessagePump.h"

#include <memory>

namespace
{
// A site whose version is older does not keep its links alive: it is never closed as silent.
constexpr const char* ALIVE_CHECK_MIN_VERSION = "4.120 Patch3 Alpha4";
// Wait for the session to close before the live view is looked at again.
constexpr DWORD ALIVE_CLOSE_SETTLE_MS = 800;
// In search mode the playback gets this long to let go of a closed site.
constexpr DWORD SEARCH_CLOSE_WAIT_MS = 3000;

// The slot of the closed session with this connection id, -1 when none has it now. A session
// that is connected is never the closed one: ending its thread would wait for ever.
int SlotOfClosedSession(int nConnectionId)
{
    for (int i = 0; i <= g_nLastSite && i < MAX_SITE_SLOTS; ++i)
        if (g_apServiceManager[i] && g_apServiceManager[i]->GetConnectionId() == nConnectionId)
            return g_apServiceManager[i]->IsConnected() ? -1 : i;
    return -1;
}
} // namespace

int CMainDlg::QueueClosedSession(int nConnectionId)
{
    CSingleLock closedSessionsLock(&m_csClosedSessions, TRUE);
    int before = m_nClosedSessions;
    for (int& id : m_anClosedSessions)
        if (id == -1)
        {
            id = nConnectionId;
            ++m_nClosedSessions;
            break;
        }
    return before;
}

int CMainDlg::TakeClosedSession(int* pnConnectionId)
{
    CSingleLock closedSessionsLock(&m_csClosedSessions, TRUE);
    int before = m_nClosedSessions;
    for (int& id : m_anClosedSessions)
        if (id != -1)
        {
            *pnConnectionId = id;
            id = -1;
            --m_nClosedSessions;
            break;
        }
    return before;
}

void CMainDlg::ShowSiteDisconnectedBox(const CString& strText, BOOL bLiveView)
{
    HWND owner = m_hWnd;
    if (bLiveView && m_pDisplayManager.load() && m_pDisplayManager.load()->GetView())
        owner = m_pDisplayManager.load()->GetView()->m_hWnd;
    ::MessageBox(owner, strText, "", MB_OK | MB_TOPMOST);
}

LRESULT CMainDlg::OnSiteDisconnected(WPARAM, LPARAM lParam)
{
    CSingleLock siteClosedLock(&m_csSiteClosed, TRUE);
    if (lParam != 0)
        return 0;
    const CString text = CLangManager::LoadString("_IDS_SITEDISCONNECT1");
    CloseEMapSetup();
    BOOL bLiveView = g_bCurrentScreenOn;
    int id = -1;
    while (TakeClosedSession(&id) > 0)
    {
        // Looked up again after everything that lets messages through: a handler run meanwhile
        // may have released a slot below and moved this session down.
        int slot = SlotOfClosedSession(id);
        if (slot < 0)
            continue; // released meanwhile, or connected anew
        if (m_bSearchMode)
            WaitWithMessagePump(ProtocolTimeout(SEARCH_CLOSE_WAIT_MS));
        if (SlotOfClosedSession(id) == g_nCurrentSite)
        {
            if (g_bSetupRunning)
                CloseRemoteSetup();
            if (!m_autoReconnect.IsEnabled())
                ShowSiteDisconnectedBox(text, bLiveView);
            if (m_bSearchMode)
            {
                if (m_bBackupDialogOpen && m_pBackupLink)
                    m_pBackupLink->CancelBackupDialog();
                OnCloseButton();
                bLiveView = FALSE;
            }
        }
        slot = SlotOfClosedSession(id);
        if (slot < 0)
            continue;
        // The operator's site stays current when another one closes.
        const int previous = g_nCurrentSite;
        SelectSiteSession(slot);

        tagRECONNECTSITE entry{};
        if (g_pSiteContext && g_pSiteContext->m_pSiteInfo)
            entry.site = *g_pSiteContext->m_pSiteInfo;
        if (g_pSiteContext)
            entry.dwLiveCameraMask = g_pSiteContext->m_dwShownCameras;
        entry.bLiveView = bLiveView ? 1 : 0;
        // The site's tiles are freed, so the other sites' cameras keep theirs and new ones
        // find free tiles.
        if (g_nLastSite > 0)
            m_liveStreamController.RemoveSiteCameras();

        if (g_pSiteContext)
        {
            g_pSiteContext->ClearHardwareSetup();
            g_pSiteContext->ClearControlOutputSetup();
        }
        if (g_pServiceManager)
            g_pServiceManager->ExitThread();
        ReleaseSiteSession();
        if (g_nCurrentSite == -1)
            AllocateSiteSession(this);
        else if (previous != slot && previous >= 0)
            SelectSiteSession(previous > slot ? previous - 1 : previous);
        SelectSiteSession(g_nCurrentSite);
        g_bCurrentScreenOn = bLiveView ? 1 : 0;

        const BOOL bNoSiteLeft =
            g_nCurrentSite == 0 && (!g_pServiceManager || !g_pServiceManager->IsConnected());
        if (bNoSiteLeft)
        {
            StopLiveDecode();
            if (CDisplayManager* pManager = m_pDisplayManager.load())
                if (CVideoViewDlg* pView = pManager->GetView())
                {
                    pView->SetCameraSet(CBitSet(MAX_SITES, 0));
                    pView->CloseView();
                }
            if (IsPtzPanelShown())
            {
                g_bLanMode = IsLanMode();
                LayoutPtzPanel(FALSE);
            }
            ResetForModemIdle();
            g_liveTileSet = CBitSet(MAX_SITES, 0);
            PublishLiveTileSet();
            g_bCurrentScreenOn = 0;
        }
        else if (g_bCurrentScreenOn)
        {
            if (IsPtzPanelShown())
            {
                g_bLanMode = IsLanMode();
                LayoutPtzPanel(FALSE);
            }
            BOOL bAnyShown = FALSE;
            for (int i = 0; i <= g_nLastSite && i < MAX_SITE_SLOTS; ++i)
                if (g_apSiteContext[i] && g_apSiteContext[i]->m_dwShownCameras != 0)
                    bAnyShown = TRUE;
            if (!bAnyShown)
                g_bCurrentScreenOn = 0;
        }

        g_bLanMode = IsLanMode();
        if (!g_bLanMode)
        {
            m_siteConnector.m_bPhoneLineUp = FALSE;
            m_siteConnector.HangUp();
            g_liveTileSet = CBitSet(MAX_SITES, 0);
            PublishLiveTileSet();
        }

        if (g_pServiceManager && g_pServiceManager->IsConnected())
        {
            if (g_bCurrentScreenOn)
                m_liveStreamController.SetCameraSet(g_liveTileSet);
            g_nZoomedLiveTile = -1;
            if (CDisplayManager* pDisplay = m_pDisplayManager.load())
                pDisplay->SetCameraSet(g_liveTileSet);
            if (m_liveStreamController.IsStopped())
                m_liveStreamController.Resume();
            StartLiveStreams(g_nScreenDivision);
        }
        ShowCurrentSiteTitle();
        RefreshSiteControls();
        RefreshGamePadTiles();

        if (m_autoReconnect.IsEnabled() && m_autoReconnect.IsRunning())
        {
            m_autoReconnect.ScheduleRetry(&entry, TRUE);
            m_autoReconnect.AddSite(&entry, 0);
        }
    }
    return 0;
}

LRESULT CMainDlg::OnSiteAlive(WPARAM wParam, LPARAM)
{
    const int slot = int(wParam);
    if (wParam <= WPARAM(MAX_SITES - 1) && slot <= g_nLastSite)
        m_aLastAlive[slot] = m_pfnAliveClock.load()();
    return 0;
}

void CMainDlg::SetAliveClock(PFN_ALIVE_CLOCK pfnNow)
{
    m_pfnAliveClock = pfnNow ? pfnNow : +[]() -> time_t { return time(nullptr); };
}

void CMainDlg::CheckSitesAlive()
{
    if (m_bConnecting)
        return;
    const time_t now = m_pfnAliveClock.load()();
    for (int slot = 0; slot <= g_nLastSite && slot < MAX_SITE_SLOTS; ++slot)
    {
        CServiceManager* pSession = g_apServiceManager[slot];
        if (!pSession || now - m_aLastAlive[slot] <= SITE_SILENT_SECONDS ||
            !pSession->IsConnected() || !pSession->IsSiteVersionAtLeast(ALIVE_CHECK_MIN_VERSION))
            continue;
        const BOOL bWasOn = g_bCurrentScreenOn;
        pSession->HandleLinkClosed(0);
        WaitWithMessagePump(ProtocolTimeout(ALIVE_CLOSE_SETTLE_MS));
        if (bWasOn && !g_bCurrentScreenOn && CountConnectedSessions() > 0)
            OnCurrentScreen();
    }
}

LRESULT CMainDlg::OnTransferRate(WPARAM, LPARAM lParam)
{
    // The calculator is the receive threads' one, alive for the whole run; any other pointer
    // is not read.
    const std::shared_ptr<TransferRateCalculator> calculator = std::atomic_load(&g_pTransferRate);
    if (!m_bSearchMode && g_bCurrentScreenOn == 1 && !IsPtzPanelShown() && calculator &&
        reinterpret_cast<LPARAM>(calculator.get()) == lParam)
        ShowTransferRate(calculator->Average());
    return 0;
}

// ---- Point-of-sale requests ----------------------------------------------------------------

namespace
{
// The point-of-sale server's text requests go to the current site.
class CPosCurrentSiteLink : public CPosSiteLink
{
public:
    BOOL SendTextRequest(const std::string& text, std::string& reply) override
    {
        CServiceManager* session = g_pServiceManager;
        return session && session->IsConnected() && session->SendTextRequest(text.c_str(), reply);
    }
};
} // namespace

CPosSiteLink& CMainDlg::GetPosSiteLink()
{
    static CPosCurrentSiteLink link;
    return link;
}

LRESULT CMainDlg::OnPosShowRequest(WPARAM, LPARAM lParam)
{
    int camera = 0;
    CTime time;
    // A request the server stopped waiting for is gone: nothing to show or answer.
    if (!CPosShowNotifier::GetRequest(lParam, &camera, &time))
        return 0;
    // Under the end question the console stays as the operator sees it: the request is refused.
    if (m_bAskingToEnd)
        CPosShowNotifier::Complete(lParam, FALSE);
    else
        ShowRecordedCamera(camera, time,
                           [lParam](BOOL bShown) { CPosShowNotifier::Complete(lParam, bShown); });
    return 0;
}

void CMainDlg::ShowRecordedCamera(int nCamera, const CTime& time, ShowAnswer answer)
{
    // One request is answered at a time: an earlier one still waiting gives way.
    AnswerCameraCheck(FALSE);
    if (!g_pServiceManager || !g_pServiceManager->IsConnected() || nCamera < 1 ||
        nCamera > CPosServerThread::LAST_CAMERA)
    {
        answer(FALSE);
        return;
    }
    const DWORD mask = 1u << (nCamera - 1);
    if (!m_bSearchMode)
        EnterSearchMode(mask, time);
    if (!m_bSearchMode || !m_pPlayThread || !m_pCameraCheck)
    {
        answer(FALSE);
        return;
    }
    TIME_ZONE_INFORMATION zone{};
    GetPlaySiteTimeZone(&zone);
    CQTime playTime;
    playTime.SetLocalTime(time.GetYear(), time.GetMonth(), time.GetDay(), time.GetHour(),
                          time.GetMinute(), time.GetSecond(), 0, &zone, 1);
    // A playing thread would take the new position up itself and leave the check nothing to
    // look at: it stops, and the move and the check run together between its steps.
    if (m_pPlayThread->IsPlaying() || m_pPlayThread->IsBackPlaying())
        OnStop();
    // The requested camera alone, taken from its button as a click would.
    m_dwPlayCameras = 0;
    SetSearchCameras(mask);
    SetPlayTime(playTime);
    // The search window follows: the day on its time line, the one camera chosen.
    if (m_pSearchDlg)
        m_pSearchDlg->GoToRecordTime(mask, playTime, 0);
    m_cameraCheckAnswer = std::move(answer);
    CPlayThreadControl* thread = m_pPlayThread.get();
    m_pCameraCheck->Request(
        [this, thread, playTime]() -> CPostedRequest::Answer
        {
            // The play thread goes only after this job has returned (EndPlayThread).
            const int found = thread->RunOnPlayThread(
                [thread, &playTime]
                {
                    thread->MoveTo(playTime);
                    return thread->GotoPlayTime(1);
                },
                [](HANDLE hDone) { WaitForSingleObject(hDone, INFINITE); });
            return [this, found] { TakeCameraCheck(found == 0); };
        });
}

LRESULT CMainDlg::OnCameraCheckAnswer(WPARAM wParam, LPARAM)
{
    if (m_pCameraCheck)
        m_pCameraCheck->Take(wParam);
    return 0;
}

void CMainDlg::TakeCameraCheck(BOOL bFound)
{
    // The site has a frame at that moment: one step shows it.
    if (bFound)
        SendMessage(WM_COMMAND, MAKEWPARAM(IDC_STEP_FORWARD, BN_CLICKED), 0);
    else if (CDisplayManager* display = m_pDisplayManager)
        if (CVideoViewDlg* view = display->GetView())
            if (view->m_bActive)
                view->ClearAllTiles();
    AnswerCameraCheck(bFound);
}

void CMainDlg::AnswerCameraCheck(BOOL bShown)
{
    // Taken out first: the answer may make the next request.
    const ShowAnswer answer = std::move(m_cameraCheckAnswer);
    m_cameraCheckAnswer = nullptr;
    if (answer)
        answer(bShown);
}
