/*
 * Holds the play position under one lock and tells the console of moves through a single pending
 * notice. MoveWithinDay takes a frame's time only if it falls on the position's local day, while
 * SetField changes one local hour or minute; both go through SetFieldLocked, which expects the
 * lock to be held. The notice carries no time: its receiver calls TakeNotice and reads the
 * position with Get.
 */
#include "playthreads/PlayPosition.h"

#include "afx/SingleLock.h"
#include "win/Message.h"

namespace
{
SYSTEMTIME LocalFields(const CQTime& time, const TIME_ZONE_INFORMATION& zone)
{
    SYSTEMTIME st{};
    time.GetLocalSystemTime(&zone, &st, nullptr);
    return st;
}

bool SameDay(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay;
}

// The day boundary's modes pass through the day's last or first minute.
constexpr int kModeDayEnd = 1;
constexpr int kModeDayStart = 2;
} // namespace

CQTime CPlayPosition::Get() const
{
    CSingleLock lock(&m_cs, TRUE);
    return m_time;
}

void CPlayPosition::Set(const CQTime& time)
{
    CSingleLock lock(&m_cs, TRUE);
    m_time = time;
}

CPlayPosition::Move CPlayPosition::MoveWithinDay(const CQTime& time, int nMode,
                                                 const TIME_ZONE_INFORMATION& zone)
{
    // One lock over the whole change: the fields never show a position between the two.
    CSingleLock lock(&m_cs, TRUE);
    // With mode 1 or 2 an equal time still goes on and counts as Moved, so the caller treats a day
    // boundary as a change.
    if (time == m_time && nMode == 0)
        return Move::Unchanged;
    const SYSTEMTIME to = LocalFields(time, zone);
    // Compared as local dates in the zone given: two times minutes apart on either side of local
    // midnight are different days.
    if (!SameDay(to, LocalFields(m_time, zone)))
        return Move::OtherDay;
    const int hour = nMode == kModeDayEnd ? 23 : nMode == kModeDayStart ? 0 : to.wHour;
    const int minute = nMode == kModeDayEnd ? 59 : nMode == kModeDayStart ? 0 : to.wMinute;
    SetFieldLocked(hour, -1, zone);
    SetFieldLocked(-1, minute, zone);
    m_time = time;
    return Move::Moved;
}

BOOL CPlayPosition::SetField(int nHour, int nMinute, const TIME_ZONE_INFORMATION& zone,
                             CQTime* pNow)
{
    CSingleLock lock(&m_cs, TRUE);
    if (!SetFieldLocked(nHour, nMinute, zone))
        return FALSE;
    *pNow = m_time;
    return TRUE;
}

// An hour of 0 or more wins and the minute is then ignored. From 14:25:40, hour 9 gives 09:25:40
// and minute 30 gives 14:30:00; hour 14, hour 24 or -1 for both changes nothing.
BOOL CPlayPosition::SetFieldLocked(int nHour, int nMinute, const TIME_ZONE_INFORMATION& zone)
{
    const SYSTEMTIME st = LocalFields(m_time, zone);
    const bool hour = nHour >= 0;
    const int value = hour ? nHour : nMinute;
    if (value < 0 || value > (hour ? 23 : 59) || value == (hour ? st.wHour : st.wMinute))
        return FALSE;
    // Built in a separate time, so a local time that cannot be converted leaves the position as it
    // was.
    CQTime next;
    if (!next.SetLocalTime(st.wYear, st.wMonth, st.wDay, hour ? value : st.wHour,
                           hour ? st.wMinute : value, hour ? st.wSecond : 0, 0, &zone, 1))
        return FALSE;
    m_time = next;
    return TRUE;
}

void CPlayPosition::SetNoticeWindow(HWND hWnd, UINT nMessage, WPARAM wParam)
{
    m_nNoticeMessage = nMessage;
    m_wNoticeParam = wParam;
    // Stored after the message and its parameter, so a poster that sees this window finds both
    // set.
    m_hNoticeWnd = hWnd;
}

void CPlayPosition::PostMoved(bool bToSearchWindow)
{
    // Set before the check for a waiting notice: a move that posts nothing still passes its
    // request on to the notice under way. A false never withdraws an earlier request.
    if (bToSearchWindow)
        m_bToSearchWindow = true;
    const HWND hWnd = m_hNoticeWnd;
    if (!hWnd || m_bNoticePosted.exchange(true))
        return;
    // A failed post gives the mark back; otherwise later moves would wait on a notice that never
    // arrives.
    if (!::PostMessage(hWnd, m_nNoticeMessage, m_wNoticeParam, 0))
        m_bNoticePosted = false;
}

BOOL CPlayPosition::TakeNotice()
{
    // Let go before the state is read: a move made meanwhile posts a new notice.
    m_bNoticePosted = false;
    return m_bToSearchWindow.exchange(false) ? TRUE : FALSE;
}
