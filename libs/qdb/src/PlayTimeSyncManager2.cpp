#include "qdb/PlayTimeSyncManager2.h"

#include "afx/SingleLock.h"
#include "win/Time.h"

#include <algorithm>
#include <cstdlib>

namespace
{
constexpr LONGLONG kCSecPerDay = 8640000;
constexpr LONGLONG kMsPerCSec = 10;
// A sound frame is never heard longer than this; past it the clock stops (the sound stalled).
constexpr LONGLONG kMaxFrameMs = 5000;
// A notice later than this after the sound's own pace tells a break in the sound (or a jump of
// its time), not a late notice.
constexpr LONG kMaxLateNoticeMs = 200;

LONGLONG TotalCSec(const tagBOX_FRAMEID2& id)
{
    return LONGLONG(QFrameIdDay(id)) * kCSecPerDay + QFrameIdCSec(id);
}

bool SameTime(const tagBOX_FRAMEID2& a, const tagBOX_FRAMEID2& b)
{
    return QFrameIdDay(a) == QFrameIdDay(b) && QFrameIdCSec(a) == QFrameIdCSec(b);
}

// The tick at which the sound's time 0 would have been heard, had it played on without a break
// (ticks wrap, so do origins: they are compared by their difference).
DWORD OriginOf(const tagBOX_FRAMEID2& current, DWORD dwStartTick)
{
    return dwStartTick - DWORD(ULONGLONG(TotalCSec(current) * kMsPerCSec));
}

LONG Later(DWORD a, DWORD b)
{
    return LONG(a - b);
}
} // namespace

void CPlayTimeSyncManager2::UpdateStartTickCount()
{
    CSingleLock guard(&m_lock, TRUE);
    m_dwStartTick = GetTickCount();
    m_nOrigins = 0; // a sound that starts again owes nothing to the notices before
}

void CPlayTimeSyncManager2::SetCurrentStart(const tagBOX_FRAMEID2& current, DWORD dwStartTick)
{
    CSingleLock guard(&m_lock, TRUE);
    if (SameTime(current, m_current))
        return; // the clock may have been restarted since (a resume)
    m_current = current;
    // A notice of the next sound frame comes when the output gets to tell it, never before the
    // frame is heard: while the sound plays on, the earliest origin of the last notices is the
    // truest, and a single late notice does not hold the pictures back.
    const DWORD dwOrigin = OriginOf(current, dwStartTick);
    // Far from the others either way: the sound broke off or its time jumped; it starts anew.
    if (m_nOrigins > 0 && std::abs(Later(dwOrigin, EarliestOrigin())) > kMaxLateNoticeMs)
        m_nOrigins = 0;
    m_adwOrigins[m_nNextOrigin] = dwOrigin;
    m_nNextOrigin = (m_nNextOrigin + 1) % NOTICE_WINDOW;
    m_nOrigins = std::min(m_nOrigins + 1, int(NOTICE_WINDOW));
    m_dwStartTick = EarliestOrigin() + DWORD(ULONGLONG(TotalCSec(current) * kMsPerCSec));
}

DWORD CPlayTimeSyncManager2::EarliestOrigin() const
{
    DWORD dwEarliest = m_adwOrigins[(m_nNextOrigin + NOTICE_WINDOW - 1) % NOTICE_WINDOW];
    for (int k = 1; k < m_nOrigins; ++k)
    {
        const DWORD dwOrigin =
            m_adwOrigins[(m_nNextOrigin + NOTICE_WINDOW - 1 - k) % NOTICE_WINDOW];
        if (Later(dwOrigin, dwEarliest) < 0)
            dwEarliest = dwOrigin;
    }
    return dwEarliest;
}

LONGLONG CPlayTimeSyncManager2::ElapsedMs(const tagBOX_FRAMEID2& current)
{
    if (!SameTime(current, m_current))
    {
        // A sound frame nobody told the start of: heard from now.
        m_current = current;
        m_dwStartTick = GetTickCount();
        m_nOrigins = 0;
    }
    const LONGLONG ms = LONGLONG(GetTickCount() - m_dwStartTick);
    return std::min(ms, kMaxFrameMs);
}

LONGLONG CPlayTimeSyncManager2::LeadMs(const tagBOX_FRAMEID2& id, const tagBOX_FRAMEID2& current)
{
    CSingleLock guard(&m_lock, TRUE);
    // In milliseconds: the time heard counted in whole centiseconds would make a wait for the
    // picture up to 9 ms too long.
    return (TotalCSec(id) - TotalCSec(current)) * kMsPerCSec - ElapsedMs(current);
}

int CPlayTimeSyncManager2::FrameRangeCompare(const tagBOX_FRAMEID2& id,
                                             const tagBOX_FRAMEID2& current)
{
    if (TotalCSec(id) < TotalCSec(current))
        return RANGE_BEFORE;
    return LeadMs(id, current) > 0 ? RANGE_AFTER : RANGE_WITHIN;
}

DWORD CPlayTimeSyncManager2::TimeUntil(const tagBOX_FRAMEID2& id, const tagBOX_FRAMEID2& current)
{
    const LONGLONG lead = LeadMs(id, current);
    return lead > 0 ? DWORD(lead) : 0;
}
