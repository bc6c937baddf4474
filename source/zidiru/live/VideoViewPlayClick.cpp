// A click on the video view during playback: the play thread is paused around the change of the
// enlarged tile, so it delivers no picture meanwhile. The pause is asked for and its arrival
// awaited as a message (or the time limit as a timer): the user-interface thread never blocks,
// and the view is disabled until the click is done so that no further click comes in between.
#include "live/VideoViewDlg.h"

#include "live/PlayControl.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"

namespace
{
bool SessionConnected()
{
    CSessionPoolLock pool;
    return g_pServiceManager && g_pServiceManager->IsConnected();
}
} // namespace

void CVideoViewDlg::SetPlayControl(CPlayControl* pPlay)
{
    if (m_pending.active)
        EndPausedClick(false);
    if (CPlayControl* play = m_pPlay)
        play->SetStatusNotify(nullptr, 0);
    m_pPlay = pPlay;
}

void CVideoViewDlg::SwitchPlayAudioOff(CPlayControl& play)
{
    play.EnableAudio(false);
    play.SetAudioPlayback(0, 0);
}

void CVideoViewDlg::BeginPausedClick(UINT nFlags, CPoint pt)
{
    if (m_pending.active)
        return;
    CPlayControl* play = m_pPlay;
    if (!play->IsPossibleTimeChange() && SessionConnected())
        return;
    EnableWindow(FALSE);
    m_pending = PendingClick{true, nFlags, pt, play->GetNextPlayStatus()};
    play->SetStatusNotify(m_hWnd, WM_VIEW_PLAY_STATUS);
    play->SetPlayStatus(STATUS_PAUSE, 0);
    SetTimer(TIMER_PLAY_PAUSE, m_nPauseTimeoutMs, nullptr);
    // Paused already (or stopped): no change of status is coming.
    if (CPlayControl::IsHeld(play->GetCurrPlayStatus()))
        EndPausedClick(true);
}

void CVideoViewDlg::EndPausedClick(bool bPaused)
{
    KillTimer(TIMER_PLAY_PAUSE);
    const PendingClick click = m_pending;
    m_pending.active = false;
    if (bPaused)
        ToggleSingleCameraAt(click.flags, click.pt);
    if (CPlayControl* play = m_pPlay)
        play->SetPlayStatus(click.resumeStatus, 0);
    EnableWindow(TRUE);
}

LRESULT CVideoViewDlg::OnPlayStatus(WPARAM wParam, LPARAM)
{
    if (m_pending.active && CPlayControl::IsHeld(int(wParam)))
        EndPausedClick(true);
    return 0;
}

void CVideoViewDlg::OnTimer(UINT_PTR nIDEvent)
{
    // The pause did not come in time: the click is abandoned, the play status restored.
    if (nIDEvent == TIMER_PLAY_PAUSE && m_pending.active)
        EndPausedClick(false);
    if (nIDEvent == TIMER_PASS)
        RunPass();
    if (nIDEvent == TIMER_TEXT_PASS)
    {
        KillTimer(TIMER_TEXT_PASS);
        m_bTextPassSet = false;
        Invalidate(FALSE);
    }
}
