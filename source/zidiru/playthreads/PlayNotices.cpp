/*
 * Passes a play thread's state to the console through atomics, with a posted message that only
 * says which kind to read. A report stores its values first and then calls Post, which sends
 * nothing while a notice of that kind is waiting. The console's Take methods clear that mark and
 * then collect the values, so several reports can merge into one notice carrying the latest state.
 */
#include "playthreads/PlayNotices.h"

#include "win/Message.h"

void CPlayNotices::SetNoticeWindow(HWND hWnd, UINT nMessage)
{
    m_nNoticeMessage = nMessage;
    // Stored last, so a thread that sees the new window also sees its message number.
    m_hNoticeWnd = hWnd;
}

void CPlayNotices::Restart()
{
    for (std::atomic<int>& reported : m_anPlayButtonReported)
        reported = -1;
    m_nSearchControlsReported = -1;
    // What the thread before reported and the console has not taken yet is over with it: a
    // notice of it still on its way finds nothing to take.
    for (std::atomic<int>& check : m_anPlayButtonCheck)
        check = -1;
    m_nPlaySearchDone = -1;
    m_nPlaySearchBegun = -1;
}

void CPlayNotices::Post(WPARAM nKind)
{
    const HWND hWnd = m_hNoticeWnd;
    // The mark is claimed last: without a window it stays clear, since no notice would come to
    // release it.
    if (!hWnd || nKind >= NOTICE_KINDS || m_abPosted[nKind].exchange(true))
        return;
    if (!::PostMessage(hWnd, m_nNoticeMessage, nKind, 0))
        m_abPosted[nKind] = false;
}

void CPlayNotices::SetPlayButtonState(int nForward, int nChecked)
{
    const int i = nForward ? 1 : 0, check = nChecked ? 1 : 0;
    // After a restart, reports of 1, 1, 0 go on for the first and third; the second stops here.
    if (m_anPlayButtonReported[i].exchange(check) == check)
        return;
    m_anPlayButtonCheck[i] = check;
    Post(NOTICE_BUTTONS);
}

void CPlayNotices::NotifyPlaySearch(BOOL bDone, int nKind)
{
    if (!bDone)
        m_nPlaySearchBegun = nKind;
    // Begins and ends are not compared with the state told before, but they record it: after an
    // end, NotifySearchControls(TRUE) returns early and this kind stays.
    m_nPlaySearchKind = nKind;
    m_nSearchControlsReported = bDone ? 1 : 0;
    m_nPlaySearchDone = bDone ? 1 : 0;
    Post(NOTICE_CONTROLS);
}

void CPlayNotices::NotifySearchControls(BOOL bEnable)
{
    const int enabled = bEnable ? 1 : 0;
    if (m_nSearchControlsReported.exchange(enabled) == enabled)
        return;
    // Enabled again: the play has stopped, as the idle step tells it.
    if (bEnable)
        m_nPlaySearchKind = SEARCH_IDLE;
    m_nPlaySearchDone = enabled;
    Post(NOTICE_CONTROLS);
}

BOOL CPlayNotices::ResetPlaySpeed()
{
    return m_nSpeedStep.exchange(0) != 0 ? TRUE : FALSE;
}

void CPlayNotices::TakeButtonChecks(int anChecked[2])
{
    m_abPosted[NOTICE_BUTTONS] = false;
    for (int forward = 0; forward < 2; ++forward)
        anChecked[forward] = m_anPlayButtonCheck[forward].exchange(-1);
}

CPlayNotices::Search CPlayNotices::TakeSearch()
{
    m_abPosted[NOTICE_CONTROLS] = false;
    Search search;
    search.nBegun = m_nPlaySearchBegun.exchange(-1);
    search.nDone = m_nPlaySearchDone.exchange(-1);
    search.nKind = m_nPlaySearchKind;
    return search;
}
