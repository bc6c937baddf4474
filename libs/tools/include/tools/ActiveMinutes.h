// Which cameras recorded in each minute of a site's day: one 32-bit camera mask per minute
// slot 0..1499 (a day of up to 25 hours), bit c for camera c.
#pragma once

#include "win/WinTypes.h"

class CActiveMinutes
{
public:
    static constexpr int MINUTE_SLOTS = 1500;

    CActiveMinutes();
    CActiveMinutes(const CActiveMinutes& other) = default;
    CActiveMinutes& operator=(const CActiveMinutes& other) = default;

    void Clear();
    // Stores the mask into nCount minute slots from nMinute on; slots outside the day are
    // left out. FALSE when no slot was stored.
    BOOL SetActive(int nMinute, int nCount, DWORD dwMask);
    // The mask of a minute slot; 0 outside the day.
    DWORD GetActive(int nMinute) const;

private:
    DWORD m_adwMask[MINUTE_SLOTS];
};
