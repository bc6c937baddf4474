/*
 * Keeps one camera mask per minute slot, all zero from construction until SetActive overwrites a
 * range.
 */
#include "tools/ActiveMinutes.h"

#include <algorithm>
#include <iterator>

CActiveMinutes::CActiveMinutes()
{
    Clear();
}

void CActiveMinutes::Clear()
{
    std::fill(std::begin(m_adwMask), std::end(m_adwMask), 0u);
}

BOOL CActiveMinutes::SetActive(int nMinute, int nCount, DWORD dwMask)
{
    long long first = std::max(0, nMinute);
    // Added in 64 bits so a large count cannot overflow; minute -5 with count 10 fills slots 0 to
    // 4.
    long long last = std::min<long long>(MINUTE_SLOTS, (long long)nMinute + nCount);
    if (first >= last)
        return FALSE;
    std::fill(m_adwMask + first, m_adwMask + last, dwMask);
    return TRUE;
}

DWORD CActiveMinutes::GetActive(int nMinute) const
{
    if (nMinute < 0 || nMinute >= MINUTE_SLOTS)
        return 0;
    return m_adwMask[nMinute];
}
