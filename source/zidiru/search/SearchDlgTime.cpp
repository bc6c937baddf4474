// The search window's time line and playback control: the panel's notices, the hour and minute
// spinners, the SKIP and DELAY sliders, the playback buttons and the calls of the console that
// move the window along with playback.
#include "search/SearchDlg.h"

#include "ctrl/CtrlMessages.h"
#include "live/DisplayManager.h"
#include "live/VideoViewDlg.h"
#include "playengine/QThreadPlay.h"
#include "qdb/QDBFormat.h"
#include "qdb/QUtil.h"
#include "search/SearchConsole.h"
#include "session/WaitWithMessagePump.h"

#include <cstring>
#include <iterator>

namespace
{
// Cameras are the bits 0 to 31 of a DWORD mask, so this count also bounds the shifts by a camera
// number made below.
constexpr int kCameras = 32;
constexpr WPARAM kClicked = 1;
constexpr int kArrowUp = 1;
constexpr int kArrowDown = 2;
// After Stop, before a recorded time is taken up, the play thread settles.
constexpr DWORD kStopSettleMs = 500;
// 23 * 60 + 59 is 1439, counting minutes from 0 at midnight; StepPlayMinute refuses an upward step
// from here on.
constexpr int kLastMinuteOfDay = 23 * 60 + 59;
// The right-button press and release that take the video view out of full screen.
constexpr WPARAM kFullScreenKey = 10;
constexpr LPARAM kFullScreenPoint = 10;

// The console's button each search button presses.
struct ConsolePress
{
    CSearchDlg::Button button;
    UINT nConsoleID;
};
// OnButtonNotify looks a clicked button up here. A button without a row gets its OnToolButton
// action and no console press, so a new playback button needs a row.
constexpr ConsolePress kConsolePresses[] = {
    {CSearchDlg::BTN_STOP, CSearchDlg::CONSOLE_STOP},
    {CSearchDlg::BTN_PREVIOUS, CSearchDlg::CONSOLE_STEP_BACK},
    {CSearchDlg::BTN_PLAY, CSearchDlg::CONSOLE_PLAY},
    {CSearchDlg::BTN_NEXT, CSearchDlg::CONSOLE_STEP},
    {CSearchDlg::BTN_LAST, CSearchDlg::CONSOLE_LAST},
    {CSearchDlg::BTN_FIRST, CSearchDlg::CONSOLE_FIRST},
    {CSearchDlg::BTN_BPLAY, CSearchDlg::CONSOLE_BPLAY},
    {CSearchDlg::BTN_PRINT, CSearchDlg::CONSOLE_PRINT},
    {CSearchDlg::BTN_BACKUP, CSearchDlg::CONSOLE_SAVE},
    {CSearchDlg::BTN_AUDIO, CSearchDlg::CONSOLE_AUDIO_SET},
};
} // namespace

// ---- Showing the play position ---------------------------------------------------------------

void CSearchDlg::SetCurrentTime(CQTime time, BOOL bClickView)
{
    m_searchPanel.SetCurrentTime(time);
    // The spinners show the site's clock, as the time line, the play date and time and the
    // hour and minute steps (which wrap within the site's day) do: with the station's own clock
    // a site in another zone would show an hour the time line beside them does not.
    const TIME_ZONE_INFORMATION zone = SiteZone();
    SYSTEMTIME local{};
    // If the conversion fails, the spinners keep their old numbers although the time line has
    // already moved.
    if (time.GetLocalSystemTime(&zone, &local, nullptr))
    {
        m_aSpin[SPIN_HOUR].SetValue(local.wHour);
        m_aSpin[SPIN_MINUTE].SetValue(local.wMinute);
    }
    InvalidatePlayPosition();
    // The click on the video view is sent when the caller asks for it, in index mode, and with a
    // tile selected; -1 stands for no selected tile.
    if (!bClickView || !m_searchPanel.IsIndexMode() || !m_pConsole ||
        m_pConsole->GetSelectedTile() == -1)
        return;
    CDisplayManager* display = m_pConsole->GetSearchDisplay();
    CVideoViewDlg* view = display ? display->GetView() : nullptr;
    // SendMessage returns after the view has handled the click, so its effects are in place when
    // the caller goes on.
    if (view && view->GetSafeHwnd())
        view->SendMessage(WM_LBUTTONDOWN, 0, 0);
}

void CSearchDlg::JumpToTime(CQTime time, BOOL bClearSecond)
{
    // Without a play thread the whole jump is dropped: the console's play time stays as it was
    // too.
    CQThreadPlay* thread = PlayThread();
    if (!thread)
        return;
    // The seconds go before the comparison and the move, so the console and the thread receive the
    // same time: 10:05:42 becomes 10:05:00 for both.
    if (bClearSecond)
        time = time.ClearSecond();
    // Playback is paused before the position moves, and it stays paused afterwards; a caller that
    // wants playback must start it, as OnTimePick does with PlayFromTime.
    thread->SetPlayStatus(CQThreadPlay::STATUS_PAUSE, nullptr);
    // The console's time is written when it differs. GoToRecordTime passes the console's own time
    // in, with the seconds kept, so that call skips the write.
    if (m_pConsole && m_pConsole->GetSearchPlayTime() != time)
        m_pConsole->SetSearchPlayTime(time);
    thread->MoveTo(time);
    // The play date and time shown follow the jump at once, not the next picture (a minute
    // without recordings has none).
    InvalidatePlayPosition();
}

BOOL CSearchDlg::PlayFromTime(CQTime time)
{
    CQThreadPlay* thread = PlayThread();
    // FALSE tells OnTimePick that nothing was started, and it falls back to a plain jump.
    if (!thread)
        return FALSE;
    // The status call carries no time of its own (nullptr), so the start time has to be with the
    // thread before the status changes.
    thread->SetPlayStartTime(time);
    thread->SetPlayStatus(CQThreadPlay::STATUS_PLAY_FROM_TIME, nullptr);
    return TRUE;
}

void CSearchDlg::SetPlayButtonState(BOOL bPlay, BOOL bChecked)
{
    CExtButton& button = m_aButton[bPlay ? BTN_PLAY : BTN_BPLAY];
    // Both sides are reduced to true or false before they are compared, so a check value of 2 and
    // a bChecked of 1 count as equal and the button is not set again.
    if (button.GetSafeHwnd() && (button.GetCheck() != 0) != (bChecked != FALSE))
        button.SetCheck(bChecked ? 1 : 0);
}

void CSearchDlg::SelectSearchCamera(int nMode, const DWORD* pdwMask)
{
    // Other modes, or a missing mask, leave the panel's selection untouched.
    if (nMode == 1 && pdwMask)
        m_searchPanel.SetSelectedCamera(*pdwMask, TRUE);
}

void CSearchDlg::NotifyPlaySearch(int nPhase, int nKind, const BOOL* p1, const LONG* p2,
                                  const DWORD* p3)
{
    if (!m_pConsole)
        return;
    // Phase 0 begins a search and locks the console's search controls; phase 1 ends it and unlocks
    // them. A phase 0 without its phase 1 leaves them locked.
    if (nPhase == 0)
    {
        // Kinds 0 to 3 can begin a search, while the end below also takes kind 4. A kind outside
        // the range changes nothing, not even the lock.
        if (nKind < 0 || nKind > 3)
            return;
        m_pConsole->EnableSearchControls(FALSE);
        if (nKind == 2)
            m_searchPanel.ISMoveFirst();
        else if (nKind == 3)
            m_searchPanel.ISMoveLast();
    }
    else if (nPhase == 1 && nKind >= 0 && nKind <= 4)
    {
        m_pConsole->EnableSearchControls(TRUE);
        // The result needs all three pointers. The controls have been unlocked before this test,
        // so an end without a result still releases them.
        if (p1 && p2 && p3)
            m_searchPanel.ISOnSearchStop(*p1, *p2, *p3);
    }
}

int CSearchDlg::GetViewMode() const
{
    // Index mode wins over a checked panorama button. The numbers returned (1 index, 2 panorama, 0
    // neither) are what GoToRecordTime compares with its nViewMode.
    if (m_bIndexModeCheck)
        return 1;
    if (m_aButton[BTN_PANORAMA].GetSafeHwnd() && m_aButton[BTN_PANORAMA].GetCheck())
        return 2;
    return 0;
}

void CSearchDlg::RestoreFromConsole()
{
    if (!m_pConsole)
        return;
    // FALSE redraws the button from the console's setting without toggling that setting.
    UpdateSaveRemoteSearchButton(FALSE);
    if (m_sliderSkip.GetSafeHwnd())
        m_sliderSkip.SetCurPos(m_pConsole->GetSkipCount(), TRUE);
    if (m_sliderDelay.GetSafeHwnd())
        m_sliderDelay.SetCurPos(m_pConsole->GetDelayPosition(), TRUE);
    m_searchPanel.SetSelectedCamera(m_pConsole->GetSearchCameraMask(), TRUE);
    // FALSE sends no click to the video view: this call restores what is shown and is no choice of
    // the user's.
    SetCurrentTime(m_pConsole->GetSearchPlayTime(), FALSE);
}

void CSearchDlg::ApplyCameraSelection()
{
    if (!m_pConsole)
        return;
    // The console's mask is the source for everything below, so a caller must store a new
    // selection there before calling this method.
    const DWORD mask = m_pConsole->GetSearchCameraMask();
    if (CQThreadPlay* thread = PlayThread())
    {
        thread->SelectCameras(mask);
        // With no camera left there is nothing to play: a thread that does not allow a time change
        // at this moment is put into the stopped state.
        if (mask == 0 && !thread->IsPossibleTimeChange())
            thread->SetPlayStatus(CQThreadPlay::STATUS_STOPPED, nullptr);
    }
    m_pConsole->RefreshBrightnessIndicator();
    // The tile selection is dropped with the old set of cameras. Until a tile is selected again,
    // SetCurrentTime sends no click and EnableSearchControls keeps the image group disabled.
    m_pConsole->SetSelectedTile(-1);
    CDisplayManager* display = m_pConsole->GetSearchDisplay();
    CVideoViewDlg* view = display ? display->GetView() : nullptr;
    if (display)
    {
        // In panorama the tiles follow the panorama mask, while the play thread and the camera
        // buttons keep following the search mask.
        const bool panorama = view && view->m_nPanoramaMode != 0;
        const DWORD set = panorama ? m_pConsole->GetPanoramaCameraMask() : mask;
        display->SetCameraSet(CBitSet(CDisplayManager::TILES, set));
    }
    // The loop sets all 32 buttons, pressed or not, so none keeps an old state. A mask of 0x5
    // presses buttons 0 and 2 and releases the rest.
    for (int c = 0; c < kCameras; ++c)
        m_pConsole->SetSearchCameraButton(c, (mask >> c) & 1);
    if (view && view->GetSafeHwnd())
        view->Invalidate(FALSE);
    if (display)
        display->RedrawView();
}

// ---- Index search ----------------------------------------------------------------------------

void CSearchDlg::SetIndexMode(BOOL bOn)
{
    // The panel and the play thread switch first, because the steps below restore the selection
    // and the time into a panel that must already be in its new mode.
    m_searchPanel.SwitchIndexSearchMode(bOn);
    CQThreadPlay* thread = PlayThread();
    if (thread)
        thread->SetSearchMode(bOn ? 1 : 0);
    if (bOn)
    {
        ShowOptionPanel(TRUE);
        // The console's skip count has to be zeroed before RestoreFromConsole, which copies it to
        // the slider; the other way round the slider would still show the old count.
        if (m_pConsole)
            m_pConsole->SetSkipCount(0);
        RestoreFromConsole();
    }
    // Panorama, the skip slider and the divide menu are not available in index mode and come back
    // when it ends. EnableSearchControls repeats the rule for panorama and the divide menu.
    EnableControlGroups(SHOW_PANORAMA | SHOW_SKIP | SHOW_DIVIDE_MENU, !bOn);
    // GetViewMode reads this flag, not the panel, to report index mode.
    m_bIndexModeCheck = bOn;
}

void CSearchDlg::ShowOptionPanel(BOOL bShow)
{
    m_searchPanel.ShowPannel(bShow);
    m_bOptionPanelCheck = bShow;
}

// ---- Moving to a recorded time chosen in the console -----------------------------------------

int CSearchDlg::GoToRecordTime(DWORD dwCameras, CQTime time, int nViewMode)
{
    if (!m_pConsole)
        return 0;
    // The mode is read before anything below changes it, and it decides further down which view
    // has to be left.
    const int mode = GetViewMode();
    CDisplayManager* display = m_pConsole->GetSearchDisplay();
    CVideoViewDlg* view = display ? display->GetView() : nullptr;
    if (m_pConsole->IsConsoleFullScreen() && view && view->GetSafeHwnd())
    {
        // Both messages are sent, not posted, so the view has handled them before playback is
        // stopped and the cameras change.
        view->SendMessage(WM_RBUTTONDOWN, kFullScreenKey, kFullScreenPoint);
        view->SendMessage(WM_RBUTTONUP, kFullScreenKey, kFullScreenPoint);
    }
    CQThreadPlay* thread = PlayThread();
    if (thread && thread->IsPlaying())
    {
        m_pConsole->PressConsoleButton(CONSOLE_STOP);
        // The console's controls stay answered while the play thread settles.
        WaitWithMessagePump(kStopSettleMs);
    }
    // This branch leaves a view and enters none: coming from mode 0 it does nothing, whatever
    // nViewMode is.
    if (mode != nViewMode)
    {
        if (mode == 1)
        {
            SetIndexMode(FALSE);
            ShowOptionPanel(FALSE);
        }
        else if (mode == 2)
        {
            // TogglePanorama reads the button's check to learn the direction, so the check must be
            // cleared first for the call to switch panorama off.
            m_aButton[BTN_PANORAMA].SetCheck(0);
            TogglePanorama();
        }
    }
    // Messages were handled during the wait and the view may have changed since, so the thread is
    // asked for again instead of using the earlier pointer.
    thread = PlayThread();
    if (thread && !thread->IsPossibleTimeChange())
        thread->IdleStopped();
    ShowDivideOnButton(4);
    // Cameras and time go into the console first. JumpToTime, ApplyCameraSelection and
    // RestoreFromConsole below take them from there.
    m_pConsole->SetSearchCameraMask(dwCameras);
    m_pConsole->SetSearchPlayTime(time);
    SetSearchDay(time);
    const TIME_ZONE_INFORMATION zone = SiteZone();
    SYSTEMTIME local{};
    if (time.GetLocalSystemTime(&zone, &local, nullptr))
        m_pConsole->GoToPlayTime(local);
    // The position is read back from the console after GoToPlayTime. FALSE keeps the seconds, so
    // the exact recorded moment is reached and not the start of its minute.
    JumpToTime(m_pConsole->GetSearchPlayTime(), FALSE);
    ApplyCameraSelection();
    RestoreFromConsole();
    m_pConsole->PressConsoleButton(CONSOLE_STOP);
    return 0;
}

// ---- The panel's notices -----------------------------------------------------------------------

LRESULT CSearchDlg::OnPanelNotify(WPARAM wParam, LPARAM lParam)
{
    const int code = int(wParam);
    switch (code)
    {
        case CNiceSearchCtrl::NSN_DATE:
            OnPanelDate();
            break;
        case CNiceSearchCtrl::NSN_CAMERASELECTED:
            // Panorama plays one camera, so the new choice replaces the panel's whole selection:
            // camera 3 gives the mask 0x8. The range test keeps the shift within 32 bits.
            if (lParam >= 0 && lParam < kCameras && m_aButton[BTN_PANORAMA].GetSafeHwnd() &&
                m_aButton[BTN_PANORAMA].GetCheck())
                m_searchPanel.SetSelectedCamera(1u << lParam, TRUE);
            [[fallthrough]];
        case CNiceSearchCtrl::NSN_CAMERAUNSELECTED:
            // The panel's selection must reach the console before ApplyCameraSelection, which
            // reads the mask from there and would otherwise apply the old one.
            if (m_pConsole)
                m_pConsole->SetSearchCameraMask(m_searchPanel.GetSelectedCamera());
            ApplyCameraSelection();
            break;
        case CNiceSearchCtrl::NSN_CURSORDOWN:
        case CNiceSearchCtrl::NSN_CURSORMOVE:
            OnTimePick(int(lParam));
            break;
        case CNiceSearchCtrl::NSN_CURSORUP:
            // lParam is a minute of the day, and a negative one leaves the spinners alone. Minute
            // 605 sets them to 10 and 5.
            if (lParam >= 0)
            {
                m_aSpin[SPIN_HOUR].SetValue(int(lParam / 60));
                m_aSpin[SPIN_MINUTE].SetValue(int(lParam % 60));
            }
            break;
        case CNiceSearchCtrl::NSN_OPTIONS:
            if (CQThreadPlay* thread = PlayThread())
                thread->ISearchSetActiveMinute(m_searchPanel.GetActiveMinutes());
            break;
        case CNiceSearchCtrl::NSN_CALENDARMONTH:
        case CNiceSearchCtrl::NSN_CALENDAROPEN:
            OnPanelMonth(lParam);
            break;
        default:
            break;
    }
    // In index mode the same notice is handled a second time, after the switch: a cursor release
    // first sets the spinners and then lets OnIndexStep jump.
    if (m_searchPanel.IsIndexMode())
        OnIndexStep(code);
    return 0;
}

void CSearchDlg::OnPanelDate()
{
    const CQTime t = m_searchPanel.GetSelectedTime();
    SetSearchDay(t);
    const TIME_ZONE_INFORMATION zone = SiteZone();
    SYSTEMTIME local{};
    // The console takes the time as a clock time of the site, and the jump then uses the time the
    // console holds after that, cut to the full minute.
    if (m_pConsole && t.GetLocalSystemTime(&zone, &local, nullptr))
    {
        m_pConsole->GoToPlayTime(local);
        JumpToTime(m_pConsole->GetSearchPlayTime(), TRUE);
    }
}

void CSearchDlg::OnPanelMonth(LPARAM lValue)
{
    if (lValue < 0)
        return;
    // The value is the year times 12 plus the month counted from 0. 24293 gives 2024 with
    // remainder 5, which is June 2024.
    const int year = int(lValue / 12), month = int(lValue % 12) + 1;
    const TIME_ZONE_INFORMATION zone = SiteZone();
    CQTime t;
    // Day 2 exists in each month, and its midnight lies a full day inside it, so a shift between
    // time zones does not lead into the month before. If the date cannot be converted, the marks
    // stay.
    if (t.SetLocalTime(year, month, 2, 0, 0, 0, 0, &zone, 1))
        UpdateMonthMarks(t, TRUE);
}

void CSearchDlg::OnTimePick(int nMinute)
{
    CQThreadPlay* thread = PlayThread();
    // A pick is ignored while the thread does not allow its time to be changed.
    if (thread && !thread->IsPossibleTimeChange())
        return;
    const CQTime t = m_searchPanel.GetSelectedTime();
    JumpToTime(t, TRUE);
    // In index mode a pick moves the position and starts no playback.
    if (m_searchPanel.IsIndexMode())
        return;
    // GetActive yields a camera mask for the minute. A negative minute counts as having no
    // recording, which leads to the plain jump below.
    const DWORD active = nMinute >= 0 ? m_searchPanel.GetActiveMinutes()->GetActive(nMinute) : 0;
    // At least one selected camera must be active: 0x6 against a selection of 0x4 leaves 0x4 and
    // plays, against 0x1 it leaves 0 and just jumps.
    if ((active & m_searchPanel.GetSelectedCamera()) != 0)
    {
        if (!PlayFromTime(t))
            JumpToTime(t, TRUE);
    }
    else
        JumpToTime(t, TRUE);
}

namespace
{
// The index record a listed item was made from: the list keeps words 0, 1, 2, 5, 6, 7, 8 and 9
// of it, which is all the play thread reads of the record to find the item's frame.
tagBOX_INDEX2 IndexRecordOf(const tagISDATA& item)
{
    // The order here must match kPositions below entry by entry: dwMaskA, the fourth, goes to word
    // 5.
    const DWORD kept[] = {item.dwRecordId, item.dwDayCamera, item.dwTime,  item.dwMaskA,
                          item.dwMaskB,    item.dwMaskC,     item.dwMaskD, item.dwReserved};
    constexpr int kPositions[] = {0, 1, 2, 5, 6, 7, 8, 9};
    // The array starts zeroed, so the words the list does not keep, such as 3 and 4, are 0 in the
    // record. The record must have at least ten words for position 9 to fit.
    DWORD words[sizeof(tagBOX_INDEX2) / sizeof(DWORD)]{};
    for (size_t i = 0; i < std::size(kept); ++i)
        words[kPositions[i]] = kept[i];
    tagBOX_INDEX2 record{};
    // Copying the bytes avoids reading the DWORD array through a pointer to an unrelated type. The
    // array must cover the whole record, which holds while the record's size is a multiple of a
    // DWORD.
    std::memcpy(&record, words, sizeof record);
    return record;
}
} // namespace

void CSearchDlg::OnIndexStep(int nCode)
{
    CQThreadPlay* thread = PlayThread();
    if (nCode == CNiceSearchCtrl::NSN_CURSORUP)
    {
        // While the thread does not allow a time change, releasing the cursor moves nothing.
        // Without a thread JumpToTime returns at once.
        if (!thread || thread->IsPossibleTimeChange())
            JumpToTime(m_searchPanel.GetSelectedTime(), TRUE);
    }
    else if (nCode == 8) // the selected index item changed
    {
        // The controls are locked while the item is fetched; NotifyPlaySearch unlocks them at its
        // phase 1.
        if (m_pConsole)
            m_pConsole->EnableSearchControls(FALSE);
        if (thread)
        {
            // Both masks are handed over before the status change below, so the thread has the
            // current selection when it is told to take up the item.
            thread->ISearchSetSelectedMask(2, m_searchPanel.ISGetSelectedMask(2));
            thread->ISearchSetSelectedMask(3, m_searchPanel.ISGetSelectedMask(3));
            if (const tagISDATA* chosen = m_searchPanel.ISGetSelectedItem())
            {
                tagBOX_INDEX2 item = IndexRecordOf(*chosen);
                thread->SetPlayStatus(CQThreadPlay::STATUS_INDEX_ITEM, &item);
            }
        }
    }
}

// ---- Spinners, sliders, playback buttons -------------------------------------------------------

void CSearchDlg::StepPlayMinute(BOOL bUp)
{
    if (!m_pConsole)
        return;
    const TIME_ZONE_INFORMATION zone = SiteZone();
    CQTime t = m_pConsole->GetSearchPlayTime();
    SYSTEMTIME local{};
    t.GetLocalSystemTime(&zone, &local, nullptr);
    const int minuteOfDay = local.wHour * 60 + local.wMinute;
    // The step stays inside the site's day: up from 23:59 and down from 00:00 are refused, while
    // 10:59 up goes to 11:00 and moves the hour spinner as well.
    if ((bUp && minuteOfDay >= kLastMinuteOfDay) || (!bUp && minuteOfDay == 0))
    {
        // The spinner has already wrapped its own number: it shows the unchanged time again.
        SetCurrentTime(t, FALSE);
        return;
    }
    // The offset is applied to the absolute time, and the spinners get their new numbers from it
    // in SetCurrentTime below.
    t.OffsetCSecond(bUp ? MINUTE_CSEC : -MINUTE_CSEC);
    m_pConsole->SetSearchPlayTime(t);
    if (CQThreadPlay* thread = PlayThread())
    {
        // Unlike JumpToTime, a spinner step moves the thread without setting the pause status.
        thread->MoveTo(t);
    }
    // A minute step cannot leave the day, so the time area is enough to repaint; StepPlayHour
    // repaints the date as well.
    const RECT area = m_pConsole->GetProfileArea(CSearchConsole::AREA_PLAY_TIME);
    InvalidateRect(&area, FALSE);
    SetCurrentTime(t, TRUE);
}

void CSearchDlg::StepPlayHour(BOOL bUp)
{
    if (!m_pConsole)
        return;
    const TIME_ZONE_INFORMATION zone = SiteZone();
    // The time before the step is kept, because its date decides whether the step has left the
    // day.
    const CQTime was = m_pConsole->GetSearchPlayTime();
    CQTime t = was;
    t.OffsetCSecond(bUp ? HOUR_CSEC : -HOUR_CSEC);
    SYSTEMTIME before{}, after{};
    was.GetLocalSystemTime(&zone, &before, nullptr);
    t.GetLocalSystemTime(&zone, &after, nullptr);
    // The dates are compared in the site's zone, so midnight is the site's midnight and not the
    // station's.
    if (before.wDay != after.wDay || before.wMonth != after.wMonth)
    {
        // The hour wraps inside the day.
        CQTime wrapped;
        // The old date is joined with the new clock time: 23:30 up reaches 00:30 of the next day
        // and becomes 00:30 of the same day. The milliseconds are divided because hundredths are
        // passed: 250 becomes 25. If the conversion fails, the unwrapped time is used.
        if (wrapped.SetLocalTime(before.wYear, before.wMonth, before.wDay, after.wHour,
                                 after.wMinute, after.wSecond, after.wMilliseconds / 10, &zone, 1))
            t = wrapped;
    }
    m_pConsole->SetSearchPlayTime(t);
    if (CQThreadPlay* thread = PlayThread())
    {
        thread->MoveTo(t);
    }
    const RECT date = m_pConsole->GetProfileArea(CSearchConsole::AREA_PLAY_DATE);
    const RECT time = m_pConsole->GetProfileArea(CSearchConsole::AREA_PLAY_TIME);
    InvalidateRect(&date, FALSE);
    InvalidateRect(&time, FALSE);
    SetCurrentTime(t, TRUE);
}

LRESULT CSearchDlg::OnSpinNotify(WPARAM wParam, LPARAM lParam)
{
    const int direction = int(LOWORD(wParam));
    // The cast to SHORT keeps the sign of the spinner's value: 0xFFFD is read as -3 and not as
    // 65533.
    const int value = int(SHORT(HIWORD(wParam)));
    if (direction != kArrowUp && direction != kArrowDown)
        return 0;
    switch (int(lParam))
    {
        case IDC_SPIN_HOUR:
            // The time spinners pass their direction alone. The new time is worked out from the
            // console's play time, never from the number the spinner shows.
            StepPlayHour(direction == kArrowUp);
            break;
        case IDC_SPIN_MINUTE:
            StepPlayMinute(direction == kArrowUp);
            break;
        case IDC_SPIN_ZOOM:
            OnZoomSpin(value);
            break;
        default:
            // Any other ID is tried as an image spinner; OnImageSpin ignores those it has no
            // command for.
            OnImageSpin(int(lParam), direction, value);
            break;
    }
    return 0;
}

LRESULT CSearchDlg::OnSliderNotify(WPARAM wParam, LPARAM lParam)
{
    if (wParam != kClicked || !m_pConsole)
        return 0;
    const HWND hSlider = HWND(lParam);
    long position = 0;
    // The test for null matters: a slider without a window also yields a null handle and would
    // match a notice without one.
    if (hSlider && hSlider == m_sliderSkip.GetSafeHwnd())
    {
        m_sliderSkip.GetCurPos(&position);
        // The count goes to the console, from which RestoreFromConsole refills the slider, and to
        // the thread, which plays by it.
        m_pConsole->SetSkipCount(int(position));
        if (CQThreadPlay* thread = PlayThread())
            thread->SetFrameSkipCnt(position);
    }
    else if (hSlider && hSlider == m_sliderDelay.GetSafeHwnd())
    {
        m_sliderDelay.GetCurPos(&position);
        // The console gets the slider's position as well as the delay derived from it, since
        // RestoreFromConsole needs the position to set the slider again.
        m_pConsole->SetDelayPosition(int(position), CQUtil::GetDelay(int(position)));
    }
    return 0;
}

LRESULT CSearchDlg::OnButtonNotify(WPARAM wParam, LPARAM lParam)
{
    if (wParam != kClicked)
        return 0;
    const Button b = ButtonOf(HWND(lParam));
    // BUTTON_COUNT means that the handle belongs to none of the window's buttons.
    if (b == BUTTON_COUNT)
        return 0;
    // The row is looked up before the tool action runs. It points into a constant table, so it
    // stays valid even if the action ends the window.
    const ConsolePress* press = nullptr;
    for (const ConsolePress& p : kConsolePresses)
        if (p.button == b)
            press = &p;
    // Playback buttons pass through here too: they have no action of their own there, but the call
    // closes an open divide popup.
    OnToolButton(b);
    // A tool button may have ended search mode (Exit), and the window with it: only the
    // buttons below use the window afterwards.
    if (b == BTN_HIDE)
    {
        // The time line's calendar, a window of its own, goes with the hidden window.
        if (CDatePicker* picker = m_searchPanel.GetDatePicker())
            picker->ShowCalender(FALSE);
        return 0;
    }
    // Tool buttons without a console press end here, before m_pConsole is touched, because of the
    // order of the two tests.
    if (!press || !m_pConsole)
        return 0;
    m_pConsole->PressConsoleButton(press->nConsoleID);
    if (b == BTN_STOP)
    {
        // Stop ends both directions, so the forward and the backward play button are both
        // released.
        SetPlayButtonState(TRUE, FALSE);
        SetPlayButtonState(FALSE, FALSE);
    }
    return 0;
}
