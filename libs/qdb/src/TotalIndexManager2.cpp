/*
 * Answers questions about a list of frame items by time: where a time falls, whether a period
 * holds an item, and which days of a month do. Sort puts the items in time order, and the binary
 * searches behind the other methods rely on that order, so it must be restored after items are
 * added out of order.
 */
#include "qdb/TotalIndexManager2.h"

#include "win/WinError.h"

#include <algorithm>

namespace
{
// Items compare by day and centisecond; the camera plays no part in the order.
LONGLONG Key(const tagBOX_FRAMEID2& id)
{
    // Day and centisecond become one number, so a later day outranks any centisecond of an earlier
    // one.
    return LONGLONG(QFrameIdDay(id)) * CQTime::CSEC_PER_DAY + QFrameIdCSec(id);
}

LONGLONG Key(const CQTime& time)
{
    return LONGLONG(time.GetTotalDay()) * CQTime::CSEC_PER_DAY + time.GetCSecPDay();
}

constexpr int kDaysInMonthMax = 31;
} // namespace

void CTotalIndexManager2::Sort()
{
    // Stable, so items with the same time keep their relative order, which decides what Find calls
    // first and last.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const tagBOXITEM& a, const tagBOXITEM& b)
                     { return Key(a.id) < Key(b.id); });
}

// Index of the first item at or after the time, or GetCount() when there is none. With keys 10,
// 20, 20, 30, time 20 gives 1 here and 3 from UpperBound.
int CTotalIndexManager2::LowerBound(const CQTime& time) const
{
    const LONGLONG key = Key(time);
    return int(std::partition_point(m_items.begin(), m_items.end(),
                                    [key](const tagBOXITEM& item) { return Key(item.id) < key; }) -
               m_items.begin());
}

int CTotalIndexManager2::UpperBound(const CQTime& time) const
{
    const LONGLONG key = Key(time);
    return int(std::partition_point(m_items.begin(), m_items.end(),
                                    [key](const tagBOXITEM& item) { return Key(item.id) <= key; }) -
               m_items.begin());
}

int CTotalIndexManager2::Find(const tagBOX_FRAMEID2& id, BOOL bLast) const
{
    const CQTime time(LONG(QFrameIdDay(id)), LONG(QFrameIdCSec(id)));
    int nFound = -1;
    // Items of several cameras can share a time, so the whole run of equal keys is compared by
    // both id words; -1 remains if none matches.
    for (int i = LowerBound(time); i < GetCount() && Key(m_items[size_t(i)].id) == Key(id); ++i)
        if (m_items[size_t(i)].id.dwID1 == id.dwID1 && m_items[size_t(i)].id.dwID2 == id.dwID2)
        {
            nFound = i;
            if (!bLast)
                break;
        }
    return nFound;
}

// Both ends count as inside the period.
BOOL CTotalIndexManager2::HasItemIn(const CQTime& first, const CQTime& last) const
{
    const int i = LowerBound(first);
    return i < GetCount() && Key(m_items[size_t(i)].id) <= Key(last);
}

int CTotalIndexManager2::SearchMonthInDate(const CQTime& month, int /*nValue*/,
                                           DWORD* pdwDayMask) const
{
    if (!pdwDayMask)
        return ERROR_INVALID_PARAMETER;
    *pdwDayMask = 0;
    SYSTEMTIME local;
    if (!month.GetLocalSystemTime(&m_zone, &local, nullptr))
        return ERROR_INVALID_PARAMETER;
    // Tries each day number up to 31 and stops at the first one the month lacks.
    for (int nDay = 1; nDay <= kDaysInMonthMax; ++nDay)
    {
        CQTime noon;
        // Noon lies inside its local day whatever daylight saving does that day.
        if (!noon.SetLocalTime(local.wYear, local.wMonth, nDay, 12, 0, 0, 0, &m_zone, 0))
            break;
        SYSTEMTIME check;
        if (!noon.GetLocalSystemTime(&m_zone, &check, nullptr) || check.wMonth != local.wMonth)
            break; // past the month's last day
        CQTime start, end;
        // Day 1 is bit 0, so an item on the 15th sets 1u << 14, or 0x4000.
        if (noon.GetLocalDayZone(&m_zone, &start, &end) && HasItemIn(start, end))
            *pdwDayMask |= 1u << (nDay - 1);
    }
    return 0;
}
