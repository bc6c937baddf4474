// Search mode of the console: entering it with the connected site's recordings, the playback
// buttons, the speed and delay steps, the play cameras, the date and time steps, the month
// calendar, and leaving it again. The play thread tells the console what it does through the
// play position and the notices it is given (CPlayPosition, CPlayNotices), which post a notice
// here; it never waits for the user-interface thread.
#include "shell/MainDlg.h"

#include "afx/Time.h"
#include "afx/WaitCursor.h"
#include "lang/LangManager.h"
#include "live/DisplayManager.h"
#include "live/SkinButton.h"
#include "live/VideoViewDlg.h"
#include "live/WaveOut.h"
#include "playthreads/PlayThreadLocalFactory.h"
#include "playthreads/PlayThreadZidiruRemote.h"
#include "protocol/SiteVersion.h"
#include "qdb/QUtil.h"
#include "search/SearchDlg.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/WaitWithMessagePump.h"
#include "setup/SetupRecords.h"
#include "shell/DateListDlg.h"
#include "shell/OemProfile.h"
#include "shell/SearchControlIds.h"

#include <bit>

namespace
{
// The Search button and the re-entry guard of its command.
constexpr UINT kSearchButton = 1004;
constexpr UINT kCloseButton = 3;
std::atomic<BYTE> g_bSearchCommandBusy{0};
// Set while the date list is open.
std::atomic<BYTE> g_bDateListBusy{0};
// One round of the message pump while the user-interface thread waits for the play thread.
constexpr DWORD kPumpSliceMs = 10;
constexpr int kCameras = 32;
// The search source of the station's stored live pictures, and the pause between taking them
// to the day's start and stopping them before a play.
constexpr int kNowScreenSource = 2;
constexpr DWORD kNowScreenSettleMs = 10;
// The year steps wrap within the years a site records.
constexpr int kFirstYear = 1995;
constexpr int kLastYear = 2030;
constexpr LONGLONG kMinuteCSec = 6000;
constexpr LONGLONG kHourCSec = 360000;

// The current session when it is connected, else null.
CServiceManager* ConnectedSession()
{
    CSessionPoolLock pool;
    return g_pServiceManager && g_pServiceManager->IsConnected() == 1 ? g_pServiceManager : nullptr;
}

SYSTEMTIME LocalFields(const CQTime& time, const TIME_ZONE_INFORMATION& zone)
{
    SYSTEMTIME st{};
    time.GetLocalSystemTime(&zone, &st, nullptr);
    return st;
}

// The position's notice goes to the console's window (it may come and go); the play thread
// posts the same one.
void PostPositionNotice(CPlayPosition& position, HWND hWnd, bool bToSearchWindow)
{
    position.SetNoticeWindow(hWnd, CMainDlg::WM_PLAY_NOTICE, CMainDlg::PLAY_NOTICE_TIME);
    position.PostMoved(bToSearchWindow);
}

int DaysInMonth(int year, int month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// 0 = Sunday, for a date of the proleptic Gregorian calendar.
int WeekDay(int year, int month, int day)
{
    static constexpr int kOffset[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 3)
        --year;
    return (year + year / 4 - year / 100 + year / 400 + kOffset[month - 1] + day) % 7;
}
} // namespace

std::atomic<BYTE> g_bSearchSourceDialogOpen{0};

// ---- Entering and leaving ------------------------------------------------------------------

void CMainDlg::OnSearch()
{
    // In search mode the command enters nothing; it brings back a hidden search window.
    if (m_bSearchMode)
        ShowHiddenSearchWindow();
    if (g_bSearchCommandBusy || m_bSearchMode)
        return;
    // With no site connected the station's own recordings are searched (backup data, removable
    // disks, stored live pictures, kept remote searches).
    if (!ConnectedSession())
    {
        g_bSearchCommandBusy = 1;
        OnLocalSearch();
        g_bSearchCommandBusy = 0;
        return;
    }
    g_bSearchCommandBusy = 1;
    ReskinFrameButtons();
    EnterSearchMode(0, CTime::GetCurrentTime());
    g_bSearchCommandBusy = 0;
}

BOOL CMainDlg::EnterSearchMode(DWORD dwCameras, const CTime& start)
{
    if (g_bSearchSourceDialogOpen)
        return FALSE;
    if (CSkinButton* search = ConsoleButton(kSearchButton))
        search->ReleasePress();
    if (g_bCurrentScreenOn)
        OnCurrentScreen();
    CServiceManager* session = ConnectedSession();
    if (!session)
        return FALSE;
    m_dwSecureCameras = 0;
    if (!m_bSecureCamerasAllowed && g_nCurrentSite >= 0)
        if (CSecureChannelInfo* secure = GetSecureChannels(g_nCurrentSite))
            for (int i = 0; i < kCameras; ++i)
                if (secure->GetValue(i) != 0)
                    m_dwSecureCameras |= 1u << i;
    m_bSecureCamerasAllowed = FALSE;
    EndPlayThread();
    ReplaceWaveOut();
    m_playNotices.Restart();
    m_pPlayThread = std::make_unique<CPlayThreadZidiruRemote>(this, session->GetIndexRequester(),
                                                              session->GetIFManager().get());
    if (!m_pPlayThread->IsReadControllerCreate())
    {
        // The site's recordings would have nowhere to go: a search that plays nothing is not
        // entered, and the operator learns why.
        m_pPlayThread.reset();
        ::MessageBox(m_hWnd, CLangManager::LoadString("_IDS_SEARCH_STORE_FAILED_MSG"),
                     g_pOemProfile ? LPCSTR(g_pOemProfile->GetModelName()) : "",
                     MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    m_pPlayThread->SetWaterMarkCheck(m_clientConfig.GetWatermarkProof() != 0);
    // The tiles are the search's site's for the whole search.
    const int slot = FindSessionSlot(session);
    GivePlayPictures(*m_pPlayThread, slot);
    if (!m_pPlayThread->CreateQThread(nullptr, 0))
    {
        m_pPlayThread.reset();
        return FALSE;
    }
    m_bRemoteSearch = TRUE;
    if (CDisplayManager* display = m_pDisplayManager)
        if (CVideoViewDlg* view = display->GetView())
        {
            // The played pictures' titles stay the search's site's while the current site
            // changes under the search (another site that closes is released).
            view->SetPlaySite(slot >= 0 ? g_apSiteContext[slot] : nullptr);
        }
    StartSearchRequests();
    // The session's copy of the log options, loaded at connect, says whether searches are
    // logged at the site.
    if (session->m_LogOptions.nRemoteSearch != 0 && session->SupportsRemoteLog())
        session->WriteSiteLog(GetUserLevelName(), "Zididi", session->GetLocalAddress().c_str(),
                              "Search", "Enter");
    ShowSearchLayout(dwCameras, start);
    return TRUE;
}

BOOL CMainDlg::EnterLocalSearchMode(int nSourceType, LPCSTR pszFolder, const GUID& suid,
                                    const CQIFManager& siteInfo, DWORD dwCameras,
                                    const CTime& start)
{
    if (g_bSearchSourceDialogOpen)
        return FALSE;
    if (CSkinButton* search = ConsoleButton(kSearchButton))
        search->ReleasePress();
    if (g_bCurrentScreenOn)
        OnCurrentScreen();
    EndPlayThread();
    // The wave output is made first: the play thread paces its pictures by it from its start.
    ReplaceWaveOut();
    m_playNotices.Restart();
    std::unique_ptr<CPlayThreadLocal> thread =
        m_makeLocalPlayThread(nSourceType, this, pszFolder, suid, &siteInfo);
    if (!thread)
        return FALSE;
    thread->AttachWaveOut(m_pWaveOut.get());
    thread->SetWaterMarkCheck(m_clientConfig.GetWatermarkProof() != 0);
    int slot;
    {
        CSessionPoolLock pool;
        slot = g_nCurrentSite;
    }
    GivePlayPictures(*thread, slot);
    if (!thread->IsReadControllerCreate() || !thread->CreateQThread(nullptr, 0))
        return FALSE;
    m_pPlayThread = std::move(thread);
    m_bRemoteSearch = FALSE;
    StartSearchRequests();
    ShowSearchLayout(dwCameras, start);
    return TRUE;
}

void CMainDlg::ShowSearchLayout(DWORD dwCameras, const CTime& start)
{
    TIME_ZONE_INFORMATION zone{};
    GetPlaySiteTimeZone(&zone);
    CQTime playTime;
    playTime.SetLocalTime(start.GetYear(), start.GetMonth(), start.GetDay(), start.GetHour(),
                          start.GetMinute(), start.GetSecond(), 0, &zone, 1);
    m_playNotices.SetSpeedStep(0);
    m_dwMonthDayMask = 0;
    MovePlayThread(playTime);
    QueryMonthDays();

    CDisplayManager* display = m_pDisplayManager;
    CVideoViewDlg* view = display ? display->GetView() : nullptr;
    if (display)
    {
        display->ArrangeSnapshotWindows();
        if (GetDisplayMode() == CSessionConsole::DISPLAY_DIRECTX)
        {
            SetVideoViewMode(2);
            if (view)
                view->AllowTexts(FALSE);
        }
        // No pumped pause after the camera set: the view lays its tiles out at once, and a pump
        // here would hand the console the month's answer and the play thread's first reports
        // before its search layout exists.
        display->SetCameraSet(CBitSet(CDisplayManager::TILES, dwCameras));
        if (view)
            view->SetPlayControl(m_pPlayThread.get());
        // The grid shows again with the first played picture.
        display->ShowView(SW_HIDE);
    }
    m_nBrightness = BRIGHTNESS_NEUTRAL;
    if (m_rcEnlarged.right == 0 || m_rcEnlarged.bottom == 0)
        m_rcEnlarged = RECT{m_rcEnlarged.left, m_rcEnlarged.top, 320, 240};
    CentreEnlarged();
    g_nZoomedLiveTile = -1;
    PlaceBrightnessThumb();
    ResetSizeSlider();
    // A grab the last search left (it ended with the button still down) is over.
    DropSizeThumb();
    // No tile keeps a picture from before: each lays the view out again with its first one.
    if (view)
        view->ClearPictureSizes();
    m_bSearchControlsEnabled = TRUE;
    OpenSearchWindow(ConnectedSession());
    LayoutSiteControls(FALSE, 0, 0, 0);
    LayoutControls(TRUE);
    // The cameras are taken from their buttons, so the play thread is given them too.
    m_dwPlayCameras = 0;
    SetSearchCameras(dwCameras);
    UpdatePlayDateFields();
    if (m_hWnd)
        Invalidate(FALSE);
    ShowFrameButtons(FALSE);
}

void CMainDlg::LeaveSearchMode()
{
    OnStop();
    OnBrightnessReset();
    if (CServiceManager* session = ConnectedSession())
        if (session->m_LogOptions.nRemoteSearch != 0 && session->SupportsRemoteLog())
            session->WriteSiteLog(GetUserLevelName(), "Zididi", session->GetLocalAddress().c_str(),
                                  "Search", "Exit");
    ClosePlayAudio();
    EndPlayThread();
    DestroyWaveOut();
    m_bRemoteSearch = FALSE;
    if (CDisplayManager* display = m_pDisplayManager)
    {
        if (GetDisplayMode() == CSessionConsole::DISPLAY_DIRECTX)
            SetVideoViewMode(1);
        if (CVideoViewDlg* view = display->GetView())
            if (view->m_bActive)
                view->CloseView();
    }
    m_bSearchMode = 0;
    ReskinFrameButtons();
    LayoutControls(FALSE);
    RefreshSiteControls();
    if (m_hWnd)
        Invalidate(FALSE);
    ShowFrameButtons(TRUE);
}

void CMainDlg::ClosePlayAudio()
{
    // The played sound's device is closed before the play thread ends; the wave output itself
    // goes after it (DestroyWaveOut).
    if (m_pWaveOut)
        m_pWaveOut->CloseDevice();
}

void CMainDlg::EndPlayThread()
{
    if (!m_pPlayThread)
        return;
    if (CDisplayManager* display = m_pDisplayManager)
        if (CVideoViewDlg* view = display->GetView())
        {
            view->SetPlayControl(nullptr);
            view->SetPlaySite(nullptr);
        }
    // The answers still to come belong to the search that ends.
    for (CPostedRequest* request : {m_pMonthDays.get(), m_pCameraCheck.get()})
        if (request)
            request->Cancel();
    // Exit aborts the site request under way; the thread's last calls into the console are
    // answered while the end is waited for.
    m_pPlayThread->Exit();
    WaitForPlayThread(m_pPlayThread->GetEndEvent());
    // The month's and the show request's jobs ran on this play thread: they have returned now.
    m_pMonthDays.reset();
    m_pCameraCheck.reset();
    m_pSearchDlg.reset();
    m_pSearchSiteInfo = nullptr;
    m_pPlayThread.reset();
    // A show request still waiting is answered: nothing is played for it now.
    AnswerCameraCheck(FALSE);
}

void CMainDlg::WaitForPlayThread(HANDLE hDone)
{
    if (!m_hWnd || GetWindowThreadProcessId(m_hWnd, nullptr) != GetCurrentThreadId())
    {
        // Not the user-interface thread: nothing to keep answering.
        WaitForSingleObject(hDone, INFINITE);
        return;
    }
    const BOOL wasEnabled = m_bSearchControlsEnabled;
    EnableSearchControls(FALSE);
    while (WaitForSingleObject(hDone, 0) == WAIT_TIMEOUT)
        WaitWithMessagePump(kPumpSliceMs);
    EnableSearchControls(wasEnabled);
}

// ---- The play thread's calls ---------------------------------------------------------------

CQTime CMainDlg::GetPlayTime() const
{
    return m_playPosition.Get();
}

void CMainDlg::SetPlayTime(const CQTime& time)
{
    m_playPosition.Set(time);
}

void CMainDlg::GetPlaySiteTimeZone(TIME_ZONE_INFORMATION* pZone) const
{
    if (m_pPlayThread)
        *pZone = m_pPlayThread->GetQSiteInformation()->GetTimeZoneInfo();
    else
        ::GetTimeZoneInformation(pZone);
}

void CMainDlg::SetPlayHour(int nHour)
{
    SetPlayField(nHour, -1);
}

void CMainDlg::SetPlayMinute(int nMinute)
{
    SetPlayField(-1, nMinute);
}

void CMainDlg::SetPlayField(int nHour, int nMinute)
{
    TIME_ZONE_INFORMATION zone{};
    GetPlaySiteTimeZone(&zone);
    CQTime now;
    if (!m_playPosition.SetField(nHour, nMinute, zone, &now))
        return;
    if (m_pPlayThread)
        m_pPlayThread->SetPlayStartTime(now);
    PostPositionNotice(m_playPosition, m_hWnd, false);
}

BOOL CMainDlg::SetPlayTimeSameDay(const CQTime& time, int nMode)
{
    // The play thread keeps the rule on the position itself; this is the console's own way to it.
    if (m_pPlayThread)
        return m_pPlayThread->SetPlayTimeSameDay(time, nMode);
    TIME_ZONE_INFORMATION zone{};
    GetPlaySiteTimeZone(&zone);
    const CPlayPosition::Move move = m_playPosition.MoveWithinDay(time, nMode, zone);
    if (move == CPlayPosition::Move::Moved)
        PostPositionNotice(m_playPosition, m_hWnd, true);
    return move != CPlayPosition::Move::OtherDay;
}

void CMainDlg::GoToPlayTime(const SYSTEMTIME& time)
{
    if (!m_pPlayThread || !m_pPlayThread->IsPossibleTimeChange())
        return;
    TIME_ZONE_INFORMATION zone{};
    GetPlaySiteTimeZone(&zone);
    CQTime next;
    if (!next.SetLocalTime(time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
                           time.wSecond, 0, &zone, 1))
        return;
    const SYSTEMTIME was = LocalFields(GetPlayTime(), zone);
    MovePlayThread(next);
    // The calendar shows the new position's month with that month's recorded days.
    if (was.wYear != time.wYear || was.wMonth != time.wMonth)
        QueryMonthDays();
    UpdatePlayDateFields();
}

BOOL CMainDlg::ShowPlayFrame(const BYTE*, int, int, int, const CQTime&)
{
    return TRUE;
}

void CMainDlg::GivePlayPictures(CPlayThreadControl& thread, int nSiteSlot)
{
    thread.SetPictureSink(PlayedPictureSink(), nSiteSlot);
    // The play thread moves the position the fields show and keeps to the options itself: it
    // never calls the console for them.
    m_playPosition.SetNoticeWindow(m_hWnd, WM_PLAY_NOTICE, PLAY_NOTICE_TIME);
    thread.SetPlayPosition(&m_playPosition);
    m_playNotices.SetNoticeWindow(m_hWnd, WM_PLAY_NOTICE);
    thread.SetPlayNotices(&m_playNotices);
    thread.SetPlayDelay(m_nDelay);
}

CPlayPictureSink* CMainDlg::PlayedPictureSink()
{
    return m_pDisplayManager;
}

void CMainDlg::SetPlayButtonState(int nForward, int nChecked)
{
    m_playNotices.SetPlayButtonState(nForward, nChecked);
}

void CMainDlg::ResetPlaySpeed()
{
    if (m_playNotices.ResetPlaySpeed())
        PostPositionNotice(m_playPosition, m_hWnd, false);
}

void CMainDlg::NotifyPlaySearch(BOOL bDone, int nKind)
{
    m_playNotices.NotifyPlaySearch(bDone, nKind);
}

void CMainDlg::NotifySearchControls(BOOL bEnable)
{
    m_playNotices.NotifySearchControls(bEnable);
}

LRESULT CMainDlg::OnPlayNotice(WPARAM wParam, LPARAM)
{
    // Each kind is taken before its state is read: a report made meanwhile posts a new notice.
    switch (wParam)
    {
        case PLAY_NOTICE_TIME:
            InvalidatePlayFields();
            if (m_playPosition.TakeNotice() && m_pSearchDlg)
                m_pSearchDlg->SetCurrentTime(GetPlayTime(), FALSE);
            break;
        case PLAY_NOTICE_BUTTON:
        {
            bool reported = false;
            int anChecked[2];
            m_playNotices.TakeButtonChecks(anChecked);
            // A report that reaches the console after its play thread has ended (search mode
            // left meanwhile) belongs to a play that is over: it would check Play and hold
            // Close for a play that no longer runs.
            if (!m_pPlayThread)
                break;
            for (int forward = 0; forward < 2; ++forward)
            {
                const int checked = anChecked[forward];
                if (checked >= 0)
                {
                    reported = true;
                    SetButtonCheck(forward ? IDC_PLAY : IDC_BACK_PLAY, checked != 0);
                    if (m_pSearchDlg)
                        m_pSearchDlg->SetPlayButtonState(forward != 0, checked != 0);
                }
            }
            // Without a search window Close waits while either direction plays; play that
            // ended by itself (the recordings' end or start) frees it again, as Stop does.
            if (reported && !m_pSearchDlg)
                EnableCloseButton(!IsButtonChecked(IDC_PLAY) && !IsButtonChecked(IDC_BACK_PLAY));
            break;
        }
        case PLAY_NOTICE_CONTROLS:
        {
            const CPlayNotices::Search search = m_playNotices.TakeSearch();
            const int begun = search.nBegun, done = search.nDone;
            if (!m_bSearchMode)
                break;
            // The search window takes the jump's begin and end itself (and enables the
            // console's controls through it); without one the console's own follow.
            if (m_pSearchDlg)
            {
                if (begun >= 0)
                    m_pSearchDlg->NotifyPlaySearch(0, begun, nullptr, nullptr, nullptr);
                if (done > 0)
                    m_pSearchDlg->NotifyPlaySearch(1, search.nKind, nullptr, nullptr, nullptr);
                else if (done == 0 && begun < 0)
                    EnableSearchControls(FALSE);
            }
            else if (done >= 0)
                EnableSearchControls(done != 0);
            break;
        }
        default:
            break;
    }
    return 0;
}

void CMainDlg::InvalidatePlayFields()
{
    if (m_hWnd)
        Invalidate(FALSE);
    // The search window shows the same play date and time.
    if (m_pSearchDlg)
        m_pSearchDlg->InvalidatePlayPosition();
}

// ---- Playback buttons, speed, delay ----------------------------------------------------------

BOOL CMainDlg::OnSearchCommand(UINT nID)
{
    if (!m_bSearchMode)
        return FALSE;
    switch (nID)
    {
        case IDC_BACK_PLAY:
            OnBackPlay();
            return TRUE;
        case IDC_STOP:
            OnStop();
            return TRUE;
        case IDC_PLAY:
            OnPlay();
            return TRUE;
        case IDC_FIRST_FRAME:
            OnFirstFrame();
            return TRUE;
        case IDC_STEP_BACK:
            OnStepBack();
            return TRUE;
        case IDC_STEP_FORWARD:
            OnStepForward();
            return TRUE;
        case IDC_LAST_FRAME:
            OnLastFrame();
            return TRUE;
        case IDC_SPEED_UP:
            OnSpeedUp();
            return TRUE;
        case IDC_SPEED_DOWN:
            OnSpeedDown();
            return TRUE;
        case IDC_DELAY_UP:
            OnDelayUp();
            return TRUE;
        case IDC_DELAY_DOWN:
            OnDelayDown();
            return TRUE;
        case IDC_BRIGHTNESS_RESET:
            OnBrightnessReset();
            return TRUE;
        case IDC_ORIGINAL_SIZE:
            OnOriginalSize();
            return TRUE;
        case IDC_SELECT_DATE:
            OnDateList();
            return TRUE;
        case IDC_YEAR_UP:
            OnYearUp();
            return TRUE;
        case IDC_YEAR_DOWN:
            OnYearDown();
            return TRUE;
        case IDC_MONTH_UP:
            OnMonthUp();
            return TRUE;
        case IDC_MONTH_DOWN:
            OnMonthDown();
            return TRUE;
        case IDC_DAY_UP:
            OnDayUp();
            return TRUE;
        case IDC_DAY_DOWN:
            OnDayDown();
            return TRUE;
        case IDC_HOUR_UP:
            OnHourUp();
            return TRUE;
        case IDC_HOUR_DOWN:
            OnHourDown();
            return TRUE;
        case IDC_MINUTE_UP:
            OnMinuteUp();
            return TRUE;
        case IDC_MINUTE_DOWN:
            OnMinuteDown();
            return TRUE;
        default:
            break;
    }
    if (nID >= IDC_SEARCH_CAMERA_FIRST && nID < IDC_SEARCH_CAMERA_FIRST + UINT(kCameras))
    {
        OnSearchCamera(nID);
        return TRUE;
    }
    if (nID >= IDC_CALENDAR_DAY_FIRST && nID < IDC_CALENDAR_DAY_FIRST + UINT(CALENDAR_CELLS))
    {
        OnCalendarDay(nID);
        return TRUE;
    }
    return FALSE;
}

BOOL CMainDlg::IsButtonChecked(UINT nID)
{
    CSkinButton* button = SearchButton(nID);
    return button && button->GetCheck();
}

void CMainDlg::SetButtonCheck(UINT nID, BOOL bCheck)
{
    if (CSkinButton* button = SearchButton(nID))
        if (button->GetCheck() != bCheck)
            button->SetCheck(bCheck ? 1 : 0);
}

namespace
{
void SelectCameraMessage(CWnd* pOwner)
{
    ::MessageBox(pOwner->m_hWnd, CLangManager::LoadString("_IDS_MSG_SELECT_CAMERA"),
                 g_pOemProfile ? LPCSTR(g_pOemProfile->GetModelName()) : "", MB_OK);
}
} // namespace

void CMainDlg::OnBackPlay()
{
    StartPlay(FALSE);
}

void CMainDlg::OnPlay()
{
    StartPlay(TRUE);
}

void CMainDlg::StartPlay(BOOL bForward)
{
    if (!m_pPlayThread)
        return;
    const UINT own = bForward ? IDC_PLAY : IDC_BACK_PLAY;
    const UINT other = bForward ? IDC_BACK_PLAY : IDC_PLAY;
    if (bForward ? m_pPlayThread->IsPlaying() : m_pPlayThread->IsBackPlaying())
    {
        SetButtonCheck(own, TRUE);
        return;
    }
    // Stored live pictures held before a jump are first taken to the day's start and stopped:
    // their play starts from a settled position.
    if (bForward && m_pPlayThread->GetCurrPlayStatus() == CQThreadPlay::STATUS_PAUSE &&
        m_nSearchSource == kNowScreenSource)
    {
        m_pPlayThread->SetPlayStatus(CQThreadPlay::STATUS_DAY_START, nullptr);
        Sleep(kNowScreenSettleMs);
        m_pPlayThread->SetPlayStatus(CQThreadPlay::STATUS_STOPPED, nullptr);
    }
    if (!ApplyPlayCameras())
    {
        SelectCameraMessage(this);
        SetButtonCheck(own, FALSE);
        return;
    }
    OnBrightnessReset();
    // The search window's Play and BPlay follow the console's at once: the play thread reports
    // only the direction it plays.
    SetButtonCheck(other, FALSE);
    if (m_pSearchDlg)
        m_pSearchDlg->SetPlayButtonState(!bForward, FALSE);
    SetButtonCheck(own, TRUE);
    if (m_pSearchDlg)
        m_pSearchDlg->SetPlayButtonState(bForward, TRUE);
    m_pPlayThread->SetPlayStatus(
        bForward ? CQThreadPlay::STATUS_PLAY : CQThreadPlay::STATUS_BACK_PLAY, nullptr);
    // Close waits for Stop only without a search window: the window's Exit presses Close, and
    // only the play without a window gives Close back when it ends by itself.
    if (!m_pSearchDlg)
        EnableCloseButton(FALSE);
}

void CMainDlg::EnableCloseButton(BOOL bEnable)
{
    // While playing, the console's Close (3) waits for Stop.
    if (CWnd* close = GetDlgItem(kCloseButton))
        close->EnableWindow(bEnable);
}

void CMainDlg::OnStop()
{
    if (m_pPlayThread)
        m_pPlayThread->SetPlayStatus(CQThreadPlay::STATUS_STOPPED, nullptr);
    SetButtonCheck(IDC_BACK_PLAY, FALSE);
    SetButtonCheck(IDC_PLAY, FALSE);
    EnableCloseButton(TRUE);
}

void CMainDlg::OnPlayStep(UINT nID, int nStatus)
{
    if (!m_pPlayThread)
        return;
    if (!ApplyPlayCameras())
    {
        if (CSkinButton* button = SearchButton(nID))
            button->ReleasePress();
        SelectCameraMessage(this);
        return;
    }
    OnBrightnessReset();
    SetButtonCheck(IDC_BACK_PLAY, FALSE);
    SetButtonCheck(IDC_PLAY, FALSE);
    m_pPlayThread->SetPlayStatus(nStatus, nullptr);
    EnableCloseButton(TRUE);
}

void CMainDlg::OnSpeedStep(BOOL bUp)
{
    const int most = ConnectedSession() ? SPEED_STEPS_CONNECTED : SPEED_STEPS_LOCAL;
    int step = m_playNotices.GetSpeedStep() + (bUp ? 1 : -1);
    if (step > most)
        step = 0;
    if (step < 0)
        step = most;
    m_playNotices.SetSpeedStep(step);
    if (m_pPlayThread)
        m_pPlayThread->SetFrameSkipCnt(step);
    InvalidatePlayFields();
}

void CMainDlg::OnDelayStep(BOOL bUp)
{
    m_nDelayStep += bUp ? 1 : -1;
    if (m_nDelayStep > DELAY_STEPS)
        m_nDelayStep = 0;
    if (m_nDelayStep < 0)
        m_nDelayStep = DELAY_STEPS;
    m_nDelay = CQUtil::GetDelay(m_nDelayStep);
    if (m_pPlayThread)
        m_pPlayThread->SetPlayDelay(m_nDelay);
    InvalidatePlayFields();
}

void CMainDlg::OnFirstFrame()
{
    OnPlayStep(IDC_FIRST_FRAME, CQThreadPlay::STATUS_DAY_START);
}
void CMainDlg::OnStepBack()
{
    OnPlayStep(IDC_STEP_BACK, CQThreadPlay::STATUS_STEP_BACKWARD);
}
void CMainDlg::OnStepForward()
{
    OnPlayStep(IDC_STEP_FORWARD, CQThreadPlay::STATUS_STEP_FORWARD);
}
void CMainDlg::OnLastFrame()
{
    OnPlayStep(IDC_LAST_FRAME, CQThreadPlay::STATUS_DAY_END);
}
void CMainDlg::OnSpeedUp()
{
    OnSpeedStep(TRUE);
}
void CMainDlg::OnSpeedDown()
{
    OnSpeedStep(FALSE);
}
void CMainDlg::OnDelayUp()
{
    OnDelayStep(TRUE);
}
void CMainDlg::OnDelayDown()
{
    OnDelayStep(FALSE);
}

void CMainDlg::OnBrightnessReset()
{
    PlaceBrightnessThumb();
    m_nBrightness = BRIGHTNESS_NEUTRAL;
    if (g_nZoomedLiveTile != -1)
        if (CDisplayManager* display = m_pDisplayManager)
            if (CVideoViewDlg* view = display->GetView())
                if (view->m_bActive)
                    view->SetBrightness(BRIGHTNESS_NEUTRAL);
    InvalidatePlayFields();
}

// ---- The enlarged picture -------------------------------------------------------------------

SIZE CMainDlg::NativePictureSize(int nWidth, int* pnSteps)
{
    struct Native
    {
        int width;
        SIZE size;
        int steps;
    };
    static constexpr Native kNative[] = {
        {160, {160, 120}, 15}, {192, {160, 120}, 15}, {320, {320, 240}, 10},
        {384, {320, 240}, 10}, {640, {640, 480}, 4},  {768, {640, 480}, 4},
    };
    SIZE size{320, 240};
    int steps = nWidth <= 192 ? 15 : nWidth >= 640 ? 4 : 10;
    for (const Native& n : kNative)
        if (n.width == nWidth)
        {
            size = n.size;
            steps = n.steps;
        }
    if (pnSteps)
        *pnSteps = steps;
    return size;
}

CRect CMainDlg::SearchVideoArea()
{
    // The application's profile, or the default one for a console opened alone (tools, tests).
    static const COemProfile own;
    const tagSKINAREA& v = (g_pOemProfile ? *g_pOemProfile : own).m_rcSearchVideo;
    return CRect(CPoint(v.a, v.b), CSize(v.c, v.d));
}

CRect CMainDlg::CentredInSearchArea(SIZE size)
{
    const CRect v = SearchVideoArea();
    const int cx = v.left + v.Width() / 2, cy = v.top + v.Height() / 2;
    return CRect(cx - size.cx / 2, cy - size.cy / 2, cx + size.cx / 2, cy + size.cy / 2);
}

void CMainDlg::CentreEnlarged()
{
    const CRect at = CentredInSearchArea(SIZE{m_rcEnlarged.right, m_rcEnlarged.bottom});
    m_rcEnlarged.left = at.left;
    m_rcEnlarged.top = at.top;
}

SIZE CMainDlg::SelectedTilePictureSize()
{
    SIZE size{0, 0};
    CDisplayManager* display = m_pDisplayManager;
    const int tile = g_nZoomedLiveTile;
    if (display && display->GetView() && tile >= 0)
        display->GetView()->GetTilePicture(tile, &size);
    return size;
}

void CMainDlg::OnOriginalSize()
{
    ResetSizeSlider();
    const SIZE size = NativePictureSize(int(SelectedTilePictureSize().cx));
    m_rcEnlarged.right = size.cx;
    m_rcEnlarged.bottom = size.cy;
    CentreEnlarged();
    const int tile = g_nZoomedLiveTile;
    if (CDisplayManager* display = m_pDisplayManager; display && tile != -1)
        display->ShowSingleCamera(tile, CentredInSearchArea(size));
}

void CMainDlg::OnSearchTileSelect(int nTile)
{
    CDisplayManager* display = m_pDisplayManager;
    if (!display || nTile < 0 || nTile >= CDisplayManager::TILES)
        return;
    if (g_nZoomedLiveTile == -1)
    {
        g_nZoomedLiveTile = nTile;
        CentreEnlarged();
        display->ShowSingleCamera(
            nTile, CentredInSearchArea(SIZE{m_rcEnlarged.right, m_rcEnlarged.bottom}));
        display->RedrawView();
        // The search window's image and zoom tools act on the enlarged picture only.
        if (m_pSearchDlg)
            m_pSearchDlg->SetZoomedViewMode(TRUE);
        return;
    }
    // Back in the grid: the sliders start again and the cameras are taken up anew.
    ResetSizeSlider();
    OnBrightnessReset();
    m_dwPlayCameras = 0;
    ApplyPlayCameras();
    if (m_pSearchDlg)
        m_pSearchDlg->SetZoomedViewMode(FALSE);
}

int CMainDlg::GetSearchZoomMode() const
{
    return m_pSearchDlg ? int(m_pSearchDlg->GetZoomMode()) : NO_SEARCH_WINDOW;
}

// ---- Play cameras ------------------------------------------------------------------------------

void CMainDlg::OnSearchCamera(UINT nID)
{
    // One more camera must fit the renderer's surface as a 320 x 240 tile.
    CSkinButton* button = SearchButton(nID);
    if (button && button->GetCheck())
    {
        const int count = std::popcount(m_dwPlayCameras) + 1;
        if (!ConsoleCanFitTiles(count))
        {
            button->SetCheck(0);
            button->Invalidate(TRUE);
            ShowVideoMemoryMessage(count);
            return;
        }
    }
    if (m_pPlayThread && !m_pPlayThread->IsPossibleTimeChange())
    {
        SyncSearchCameraButtons();
        return;
    }
    // While the window's view shows all cameras, the clicked camera alone is chosen.
    if (m_pSearchDlg && SearchViewShowsAllCameras())
        for (int i = 0; i < kCameras; ++i)
        {
            const UINT id = IDC_SEARCH_CAMERA_FIRST + UINT(i);
            if (id != nID && IsButtonChecked(id))
                SetButtonCheck(id, FALSE);
        }
    m_dwPlayCameras = 0;
    ApplyPlayCameras();
    // The time line shows the same cameras chosen.
    if (m_pSearchDlg)
        m_pSearchDlg->SelectSearchCamera(1, &m_dwPlayCameras);
}

BOOL CMainDlg::ApplyPlayCameras()
{
    if (m_dwPlayCameras != 0)
        return TRUE;
    for (int i = 0; i < kCameras; ++i)
    {
        CSkinButton* button = SearchButton(IDC_SEARCH_CAMERA_FIRST + UINT(i));
        if (button && button->GetCheck() && !(m_dwSecureCameras & (1u << i)))
        {
            m_dwPlayCameras |= 1u << i;
            if (m_pPlayThread)
                m_pPlayThread->SelectCameras(m_dwPlayCameras);
        }
    }
    OnBrightnessReset();
    g_nZoomedLiveTile = -1;
    if (CDisplayManager* display = m_pDisplayManager)
    {
        const BOOL bPage = m_pSearchDlg && SearchViewShowsAllCameras();
        display->SetCameraSet(
            CBitSet(CDisplayManager::TILES, bPage ? m_dwPageCameras : m_dwPlayCameras));
        display->RedrawView();
    }
    return m_dwPlayCameras != 0;
}

BOOL CMainDlg::SearchViewShowsAllCameras() const
{
    const CDisplayManager* display = m_pDisplayManager;
    const CVideoViewDlg* view = display ? display->GetView() : nullptr;
    return view && view->m_nPanoramaMode != 0;
}

BOOL CMainDlg::SetSearchCameras(DWORD dwMask)
{
    for (int i = 0; i < kCameras; ++i)
        SetButtonCheck(IDC_SEARCH_CAMERA_FIRST + UINT(i), (dwMask >> i) & 1);
    m_dwPageCameras = 15;
    const BOOL bAny = ApplyPlayCameras();
    if (m_pSearchDlg)
        m_pSearchDlg->SelectSearchCamera(1, &m_dwPlayCameras);
    return bAny;
}

BOOL CMainDlg::SyncSearchCameraButtons()
{
    if (m_dwPlayCameras != 0)
        for (int i = 0; i < kCameras; ++i)
            SetButtonCheck(IDC_SEARCH_CAMERA_FIRST + UINT(i), (m_dwPlayCameras >> i) & 1);
    return TRUE;
}

void CMainDlg::EnableSearchControls(BOOL bEnable)
{
    if (bEnable == m_bSearchControlsEnabled)
        return;
    m_bSearchControlsEnabled = bEnable;
    for (int i = 0; i < kCameras; ++i)
        if (CSkinButton* button = SearchButton(IDC_SEARCH_CAMERA_FIRST + UINT(i)))
            button->EnableWindow(bEnable);
    if (m_pSearchDlg)
        m_pSearchDlg->EnableSearchControls(bEnable);
}

// ---- Date and time -------------------------------------------------------------------------

void CMainDlg::StartSearchRequests()
{
    if (!m_hWnd)
        return;
    m_pMonthDays = std::make_unique<CPostedRequest>(m_hWnd, WM_MONTH_DAYS_ANSWER);
    m_pCameraCheck = std::make_unique<CPostedRequest>(m_hWnd, WM_CAMERA_CHECK_ANSWER);
}

void CMainDlg::QueryMonthDays()
{
    if (!m_pPlayThread || !m_pMonthDays)
        return;
    CPlayThreadControl* thread = m_pPlayThread.get();
    const CQTime month = GetPlayTime();
    // Another month's days are not this one's: none is marked until the answer comes.
    m_dwMonthDayMask = 0;
    m_pMonthDays->Request(
        [this, thread, month]() -> CPostedRequest::Answer
        {
            DWORD days = 0;
            // Between the play thread's steps, so that nothing else uses its source meanwhile;
            // the play thread goes only after this job has returned (EndPlayThread).
            const int r =
                thread->RunOnPlayThread([&] { return thread->GetMonthInDay(month, 0, &days); },
                                        [](HANDLE hDone) { WaitForSingleObject(hDone, INFINITE); });
            const DWORD mask = r == 0 ? days : 0;
            return [this, month, mask]
            {
                m_dwMonthDayMask = mask;
                UpdatePlayDateFields();
                // The search window opened before the answer came: it marks the days too.
                if (m_pSearchDlg)
                    m_pSearchDlg->SetMonthDays(month, mask);
            };
        });
    InvalidatePlayFields();
}

LRESULT CMainDlg::OnMonthDaysAnswer(WPARAM wParam, LPARAM)
{
    if (m_pMonthDays)
        m_pMonthDays->Take(wParam);
    return 0;
}

void CMainDlg::MovePlayThread(const CQTime& time)
{
    SetPlayTime(time);
    if (m_pPlayThread)
        m_pPlayThread->MoveTo(time);
    InvalidatePlayFields();
}

void CMainDlg::OnYearUp()
{
    OnDateStep(IDC_YEAR_UP);
}
void CMainDlg::OnYearDown()
{
    OnDateStep(IDC_YEAR_DOWN);
}
void CMainDlg::OnMonthUp()
{
    OnDateStep(IDC_MONTH_UP);
}
void CMainDlg::OnMonthDown()
{
    OnDateStep(IDC_MONTH_DOWN);
}
void CMainDlg::OnDayUp()
{
    OnDateStep(IDC_DAY_UP);
}
void CMainDlg::OnDayDown()
{
    OnDateStep(IDC_DAY_DOWN);
}
void CMainDlg::OnHourUp()
{
    OnDateStep(IDC_HOUR_UP);
}
void CMainDlg::OnHourDown()
{
    OnDateStep(IDC_HOUR_DOWN);
}
void CMainDlg::OnMinuteUp()
{
    OnDateStep(IDC_MINUTE_UP);
}
void CMainDlg::OnMinuteDown()
{
    OnDateStep(IDC_MINUTE_DOWN);
}

void CMainDlg::OnDateStep(UINT nID)
{
    if (!m_pPlayThread || !m_pPlayThread->IsPossibleTimeChange())
        return;
    TIME_ZONE_INFORMATION zone{};
    GetPlaySiteTimeZone(&zone);
    const CQTime now = GetPlayTime().ClearSecond();
    const SYSTEMTIME st = LocalFields(now, zone);
    int year = st.wYear, month = st.wMonth, day = st.wDay;
    CQTime next = now;
    const auto setDate = [&](int d)
    { return next.SetLocalTime(year, month, d, st.wHour, st.wMinute, 0, 0, &zone, 1); };
    bool monthChanged = false;
    switch (nID)
    {
        case IDC_YEAR_UP:
        case IDC_YEAR_DOWN:
            year += nID == IDC_YEAR_UP ? 1 : -1;
            year = year > kLastYear ? kFirstYear : year < kFirstYear ? kLastYear : year;
            // A 29 February stays in range: the day is kept within the month.
            setDate(std::min(day, DaysInMonth(year, month)));
            monthChanged = true;
            break;
        case IDC_MONTH_UP:
        case IDC_MONTH_DOWN:
            month += nID == IDC_MONTH_UP ? 1 : -1;
            month = month > 12 ? 1 : month < 1 ? 12 : month;
            setDate(std::min(day, DaysInMonth(year, month)));
            monthChanged = true;
            break;
        case IDC_DAY_UP:
        case IDC_DAY_DOWN:
        {
            const int last = DaysInMonth(year, month);
            day += nID == IDC_DAY_UP ? 1 : -1;
            day = day > last ? 1 : day < 1 ? last : day;
            setDate(day);
            break;
        }
        case IDC_HOUR_UP:
        case IDC_HOUR_DOWN:
        {
            const int hour = (st.wHour + (nID == IDC_HOUR_UP ? 1 : 23)) % 24;
            next.SetLocalTime(year, month, day, hour, st.wMinute, 0, 0, &zone, 1);
            break;
        }
        case IDC_MINUTE_UP:
        case IDC_MINUTE_DOWN:
            next.OffsetCSecond(nID == IDC_MINUTE_UP ? kMinuteCSec : -kMinuteCSec);
            if (nID == IDC_MINUTE_UP && LocalFields(next, zone).wMinute == 0)
                next.OffsetCSecond(-kHourCSec);
            if (nID == IDC_MINUTE_DOWN && LocalFields(next, zone).wMinute == 59)
                next.OffsetCSecond(kHourCSec);
            break;
        default:
            return;
    }
    MovePlayThread(next);
    if (monthChanged)
        QueryMonthDays();
    UpdatePlayDateFields();
    // The search window's cursor, spinners and play date and time follow the step.
    if (m_pSearchDlg)
        m_pSearchDlg->SetCurrentTime(GetPlayTime(), TRUE);
}

void CMainDlg::OnDateList()
{
    if (!m_pPlayThread || !m_pPlayThread->IsPossibleTimeChange() || g_bDateListBusy.exchange(1))
        return;
    TIME_ZONE_INFORMATION zone{};
    GetPlaySiteTimeZone(&zone);
    const SYSTEMTIME play = LocalFields(GetPlayTime(), zone);
    CDateListDlg dialog(this);
    // Under the date button.
    if (CWnd* button = GetDlgItem(IDC_SELECT_DATE))
    {
        CRect rc;
        button->GetWindowRect(&rc);
        dialog.SetPosition(rc.left, rc.bottom);
    }
    int year = 0, month = 0, day = 0;
    // The dialog pumps messages: a lost site may have ended the play thread meanwhile.
    if (dialog.RunModal(play.wYear, play.wMonth, m_dwMonthDayMask) == IDOK && m_pPlayThread &&
        CDateListDlg::ParseLine(dialog.GetChosenLine(), &year, &month, &day))
    {
        const SYSTEMTIME now = LocalFields(GetPlayTime(), zone);
        CQTime next;
        if (next.SetLocalTime(year, month, day, now.wHour, now.wMinute, 0, 0, &zone, 1))
        {
            MovePlayThread(next);
            UpdatePlayDateFields();
        }
    }
    g_bDateListBusy = 0;
}

void CMainDlg::OnCalendarDay(UINT nID)
{
    // The play thread may take a moment to move to the chosen day.
    CWaitCursor wait;
    const int cell = int(nID - IDC_CALENDAR_DAY_FIRST);
    if (!m_pPlayThread || cell < 0 || cell >= CALENDAR_CELLS ||
        !m_pPlayThread->IsPossibleTimeChange() || m_aCalendarDays[cell].bSelected)
        return;
    const tagCALENDARDAY& day = m_aCalendarDays[cell];
    if (!((day.bRecorded && day.bInMonth) || day.bToday))
        return;
    TIME_ZONE_INFORMATION zone{};
    GetPlaySiteTimeZone(&zone);
    const SYSTEMTIME st = LocalFields(GetPlayTime().ClearSecond(), zone);
    CQTime next;
    if (!next.SetLocalTime(st.wYear, st.wMonth, day.nDay, st.wHour, st.wMinute, 0, 0, &zone, 1))
        return;
    MovePlayThread(next);
    // The same month stays shown: only the chosen cell becomes the selected one (today's cell
    // too when it holds no recordings yet).
    if (m_nSelectedDay >= 0 && m_nSelectedDay < CALENDAR_CELLS)
        m_aCalendarDays[m_nSelectedDay].bSelected = 0;
    m_aCalendarDays[cell].bSelected = 1;
    m_nSelectedDay = cell;
    InvalidatePlayFields();
    // The time line follows the chosen day.
    if (m_pSearchDlg && ConnectedSession())
        m_pSearchDlg->SetSearchDay(next);
}

void CMainDlg::UpdatePlayDateFields()
{
    TIME_ZONE_INFORMATION zone{};
    GetPlaySiteTimeZone(&zone);
    const SYSTEMTIME play = LocalFields(GetPlayTime(), zone);
    SYSTEMTIME today{};
    ::GetLocalTime(&today);
    if (play.wMonth < 1 || play.wMonth > 12)
        return;
    const int lead = WeekDay(play.wYear, play.wMonth, 1);
    const int days = DaysInMonth(play.wYear, play.wMonth);
    int prevYear = play.wYear, prevMonth = play.wMonth - 1;
    if (prevMonth < 1)
        prevMonth = 12, --prevYear;
    const int prevDays = DaysInMonth(prevYear, prevMonth);
    m_nTodayCell = -1;
    for (int i = 0; i < CALENDAR_CELLS; ++i)
    {
        tagCALENDARDAY& cell = m_aCalendarDays[i];
        cell = tagCALENDARDAY{};
        const int d = i - lead + 1;
        cell.bInMonth = d >= 1 && d <= days;
        cell.nDay = d < 1 ? prevDays + d : d > days ? d - days : d;
        if (cell.bInMonth && today.wYear == play.wYear && today.wMonth == play.wMonth &&
            today.wDay == d)
        {
            cell.bToday = 1;
            m_nTodayCell = i;
        }
    }
    MarkRecordedDays(play);
    InvalidatePlayFields();
}

void CMainDlg::MarkRecordedDays(const SYSTEMTIME& play)
{
    for (int i = 0; i < CALENDAR_CELLS; ++i)
    {
        tagCALENDARDAY& cell = m_aCalendarDays[i];
        // Only a day with recordings is marked as the play date.
        if (cell.bInMonth && (m_dwMonthDayMask >> (cell.nDay - 1)) & 1)
        {
            cell.bRecorded = 1;
            if (cell.nDay == play.wDay)
            {
                cell.bSelected = 1;
                m_nSelectedDay = i;
            }
        }
    }
}
