// Closing the console: the Close command leaves search mode, closes the PTZ panel or, once the
// operator confirms, stops everything that runs and ends the process. Enter and Escape never
// close the console; SIGTERM ends the program without asking.
#include "shell/MainDlg.h"

#include "devicesetup/SetupBlockFile.h"
#include "lang/LangManager.h"
#include "live/DisplayManager.h"
#include "live/VideoViewDlg.h"
#include "session/LanMode.h"
#include "session/LinkReceiveThread.h"
#include "session/ProtocolTimeout.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "shell/OemProfile.h"
#include "live/SkinButton.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace
{
// How long Close waits for a packet being received to complete.
constexpr DWORD PACKET_COMPLETE_WAIT_MS = 3000;
// The Close button (control 3).
constexpr UINT IDC_CLOSE_CONSOLE = 3;
// The console's tracking size limits.
constexpr LONG MAX_TRACK_WIDTH = 1024;
constexpr LONG MAX_TRACK_HEIGHT = 768;
constexpr LONG MIN_TRACK_WIDTH = 400;
constexpr LONG MIN_TRACK_HEIGHT = 300;
} // namespace

namespace
{
// The program's end is taken once: by the console, or by the end request's own deadline.
std::atomic<bool> g_bEnding{false};
} // namespace

void CMainDlg::ExitProgram()
{
    // The deadline of an end request ends the process already: nothing more is done here.
    if (g_bEnding.exchange(true))
        for (;;)
            ::pause();
    // No copy of a site's passwords outlives the program, whatever sheet was still open.
    DeleteStationPasswordCopies();
    // Threads of the sessions may still run: nothing after the console may depend on them, so
    // the process ends here without running the static destructors under their feet.
    std::fflush(nullptr);
    // quick_exit, not _Exit: the window list this program shares goes with it, not at the next
    // start (which would find it stale and wait on its removal).
    std::quick_exit(0);
}

void CMainDlg::OnCloseButton()
{
    if (g_bPacketComplete == 0)
    {
        // A packet is half received: the command comes again (as WM_CLOSE) once the packet is
        // complete, and is dropped when it does not complete in time (pressing Close again
        // tries again). The console goes on meanwhile instead of waiting for the site.
        m_dwCloseWaitEnd = (::GetTickCount() + ProtocolTimeout(PACKET_COMPLETE_WAIT_MS)) | 1;
        if (g_bPacketComplete != 0)
            SignalPacket(); // it completed before the wait was noted
        return;
    }
    if (g_bCurrentScreenOn && !IsPtzPanelShown())
        return; // the live view is stopped first
    if (m_bSearchMode)
    {
        LeaveSearchMode();
        return;
    }
    if (IsPtzPanelShown())
    {
        ClosePtzPanel();
        return;
    }
    if (!AskToStopBackup())
        return;
    g_bLanMode = IsLanMode();
    const CString question = CLangManager::LoadString("_IDS_MSG_PRGEXIT");
    const CString caption = CLangManager::LoadString("_IDS_MSG_PRGEXITHEAD");
    m_bAskingToEnd = TRUE;
    const int answer = ::MessageBox(m_hWnd, question, caption, MB_YESNO);
    m_bAskingToEnd = FALSE;
    if (answer != IDYES)
    {
        if (CSkinButton* close = ConsoleButton(IDC_CLOSE_CONSOLE))
            close->SetCheck(FALSE);
        return;
    }
    ExitSequence();
}

void CMainDlg::OnTerminateRequest()
{
    // The system asks the program to end: no question, and a running live view is no reason to
    // stay.
    ExitSequence();
}

void CMainDlg::ExitSequence()
{
    ExitBackupThread();
    StopLogoAnimations();
    if (g_bCurrentScreenOn)
    {
        m_liveStreamController.Stop();
        g_bCurrentScreenOn = 0;
        if (CDisplayManager* pManager = m_pDisplayManager.load())
        {
            pManager->ShowView(SW_HIDE);
            if (CVideoViewDlg* pView = pManager->GetView())
                pView->CloseView();
        }
    }
    StopLiveDecode();
    m_autoReconnect.Clear();
    // Every connected site, one after the other: each close releases its slot and selects
    // another one.
    for (int round = 0; round < MAX_SITES; ++round)
    {
        int connected = -1;
        for (int slot = 0; slot <= g_nLastSite && slot < MAX_SITE_SLOTS; ++slot)
            if (g_apServiceManager[slot] && g_apServiceManager[slot]->IsConnected())
            {
                connected = slot;
                break;
            }
        if (connected < 0)
            break;
        if (connected != g_nCurrentSite || !g_pServiceManager->IsConnected())
            SelectSiteSession(connected);
        DisconnectSite();
    }
    while (g_nCurrentSite != -1)
        ReleaseSiteSession();
    if (CDisplayManager* pManager = m_pDisplayManager.load())
        pManager->DestroyView();
    EndProgram();
}

void CMainDlg::ClosePtzPanel()
{
    // The camera the panel steers, read while the panel still names it.
    const int camera = GetPtzCameraNumber();
    CServiceManager* session = nullptr;
    BOOL connected = FALSE;
    {
        CSessionPoolLock pool;
        session = g_pServiceManager;
        connected = session && session->IsConnected();
    }
    if (g_nZoomedLiveTile != -1)
    {
        // The enlarged camera goes back into the grid of the cameras shown before.
        CDisplayManager* pDisplay = m_pDisplayManager.load();
        if (CVideoViewDlg* pView = pDisplay ? pDisplay->GetView() : nullptr)
            pView->ClearEnlargedTile();
        if (g_bCurrentScreenOn && connected)
            m_liveStreamController.SetCameraSet(m_savedLiveCameras);
        g_nZoomedLiveTile = -1;
        if (pDisplay)
            pDisplay->SetCameraSet(m_savedLiveCameras);
        StartLiveStreams(g_nScreenDivision);
    }
    LayoutPtzPanel(FALSE);
    RefreshSiteControls();
    // The site lets other stations steer the camera again.
    if (session && camera)
        session->SetPtzControlState(camera, FALSE);
    UpdateSessionButtons();
}

void CMainDlg::OnClose()
{
    OnCloseButton();
}

void CMainDlg::OnExitButton()
{
    if (m_hWnd)
        ::PostMessage(m_hWnd, WM_CLOSE, 0, 0);
}

void CMainDlg::OnGetMinMaxInfo(MINMAXINFO* pInfo)
{
    pInfo->ptMaxTrackSize.x = MAX_TRACK_WIDTH;
    pInfo->ptMaxTrackSize.y = MAX_TRACK_HEIGHT;
    pInfo->ptMinTrackSize.x = MIN_TRACK_WIDTH;
    pInfo->ptMinTrackSize.y = MIN_TRACK_HEIGHT;
    Default();
}

namespace
{
// SIGTERM: the handler writes one byte to a pipe (all a handler may do); a watcher thread turns
// it into the terminate request posted to the console's window.
int g_termPipe[2] = {-1, -1};
std::atomic<HWND> g_hTermTarget{nullptr};
// The console's orderly end has this long after a SIGTERM: a console held by a wait on a disk or
// a site must not keep the program alive, so it then ends without it (within the 2 s a service
// manager is given to expect).
constexpr int kTerminateGraceMs = 1800;

// Watcher thread: a second SIGTERM or the grace's end, whichever comes first.
void WaitTerminateGrace()
{
    pollfd pipe{g_termPipe[0], POLLIN, 0};
    [[maybe_unused]] const int n = ::poll(&pipe, 1, kTerminateGraceMs);
}

// Watcher thread: the console did not end in time: the program ends here.
void EndWithoutTheConsole()
{
    if (g_bEnding.exchange(true))
        return; // the console is ending it
    DeleteStationPasswordCopies();
    std::fflush(nullptr);
    std::quick_exit(0);
}

void OnTerminateSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_termPipe[1], &byte, 1);
}
} // namespace

void CMainDlg::CloseOnTerminateSignal()
{
    g_hTermTarget = m_hWnd;
    if (g_termPipe[0] >= 0)
        return;
    if (::pipe2(g_termPipe, O_CLOEXEC) != 0)
        return;
    std::thread(
        []
        {
            char byte = 0;
            while (::read(g_termPipe[0], &byte, 1) == 1 || errno == EINTR)
            {
                // The copies of sites' passwords go at once, even when the console is slow to
                // come to the request (the end deletes any made meanwhile).
                DeleteStationPasswordCopies();
                if (HWND target = g_hTermTarget.load())
                    ::PostMessage(target, WM_TERMINATE_REQUEST, 0, 0);
                WaitTerminateGrace();
                EndWithoutTheConsole();
                return;
            }
        })
        .detach();
    struct sigaction action
    {
    };
    action.sa_handler = OnTerminateSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
}
