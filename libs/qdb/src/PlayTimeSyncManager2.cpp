#include "qdb/PlayTimeSyncManager2.h"

#include "afx/SingleLock.h"
#include "win/Time.h"

namespace
{
constexpr LONGLONG kCSecPerDay = 8640000;
// A sound frame is never heard longer than this; past it the clock stops (the sound stalled).
constexpr LONGLONG kMaxFrameCSec = 500;

LONGLONG TotalCSec(const tagBOX_FRAMEID2& id)
{
    return LONGLONG(QFrameIdDay(id)) * kCSecPerDay + QFrameIdCSec(id);
}

bool SameTime(const tagBOX_FRAMEID2& a, const tagBOX_FRAMEID2& b)
{
    return QFrameIdDay(a) == QFrameIdDay(b) && QFrameIdCSec(a) == QFrameIdCSec(b);
}
} // namespace

void CPlayTimeSyncManager2::UpdateStartTickCount()
{
    CSingleLock guard(&m_lock, TRUE);
    m_dwStartTick = GetTickCount();
}

void CPlayTimeSyncManager2::SetCurrentStart(const tagBOX_FRAMEID2& current, DWORD dwStartTick)
{
    CSingleLock guard(&m_lock, TRUE);
    if (SameTime(current, m_current))
        return; // the clock may have been restarted since (a resume)
    m_current = current;
    m_dwStartTick = dwStartTick;
}

LONGLONG CPlayTimeSyncManager2::ElapsedCSec(const tagBOX_FRAMEID2& current)
{
    if (!SameTime(current, m_current))
    {
        m_current = current;
        m_dwStartTick = GetTickCount();
    }
    const LONGLONG cs = LONGLONG(GetTickCount() - m_dwStartTick) / 10;
    return cs < kMaxFrameCSec ? cs : kMaxFrameCSec;
}

LONGLONG CPlayTimeSyncManager2::Lead(const tagBOX_FRAMEID2& id, const tagBOX_FRAMEID2& current)
{
    CSingleLock guard(&m_lock, TRUE);
    return TotalCSec(id) - (TotalCSec(current) + ElapsedCSec(current));
}

int CPlayTimeSyncManager2::FrameRangeCompare(const tagBOX_FRAMEID2& id,
                                             const tagBOX_FRAMEID2& current)
{
    if (TotalCSec(id) < TotalCSec(current))
        return RANGE_BEFORE;
    return Lead(id, current) > 0 ? RANGE_AFTER : RANGE_WITHIN;
}

DWORD CPlayTimeSyncManager2::TimeUntil(const tagBOX_FRAMEID2& id, const tagBOX_FRAMEID2& current)
{
    const LONGLONG lead = Lead(id, current);
    return lead > 0 ? DWORD(lead * 10) : 0;
}
