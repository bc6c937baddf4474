// A point in time as a day number and the centisecond of that day, in UTC.
//
// Day numbers count from 1 January of year 1 (proleptic Gregorian), which is day 1, so day 0
// is never a real date and (0, 0) can stand for "no time". The site protocol and the record
// files carry the two parts as two 32-bit ints.
#pragma once

#include "win/WinTypes.h"

#include <ctime>

class CQTime
{
public:
    static constexpr LONG CSEC_PER_DAY = 8640000;
    static constexpr LONG DAY_OF_1970 = 719163; // day number of 1 January 1970

    CQTime();
    CQTime(const CQTime& other);
    CQTime(LONG nDay, LONG nCSec);
    virtual ~CQTime();
    CQTime& operator=(const CQTime& other);

    // Centiseconds outside 0..CSEC_PER_DAY-1 carry into the day; (0, 0) clears.
    void SetTime(LONG nDay, LONG nCSec);
    BOOL IsNull() const { return m_nDay == 0 && m_nCSec == 0; }
    LONG GetTotalDay() const { return m_nDay; }
    LONG GetCSecPDay() const { return m_nCSec; }
    void GetTime(LONG* pnDay, LONG* pnCSec) const;

    static LONGLONG GetDiffCSec(const CQTime& a, const CQTime& b); // a - b
    void OffsetCSecond(LONGLONG nCSec);

    int Compare(const CQTime& other) const;
    bool operator==(const CQTime& o) const { return Compare(o) == 0; }
    bool operator!=(const CQTime& o) const { return Compare(o) != 0; }
    bool operator<(const CQTime& o) const { return Compare(o) < 0; }
    bool operator<=(const CQTime& o) const { return Compare(o) <= 0; }
    bool operator>(const CQTime& o) const { return Compare(o) > 0; }
    bool operator>=(const CQTime& o) const { return Compare(o) >= 0; }

    // The same time with its seconds and centiseconds cleared (zones are whole minutes off UTC,
    // so this is the local minute's start too).
    CQTime ClearSecond() const;

    // Local time of the zone; *pbDaylight (when given) is 1 while daylight saving is in force.
    BOOL GetLocalSystemTime(const TIME_ZONE_INFORMATION* pZone, SYSTEMTIME* pst,
                            int* pbDaylight) const;
    // Sets the value from a local time of the zone. The day may be one past the end of the
    // month (the next month's first day). nDaylight chooses, for a local time that occurs twice
    // when daylight saving ends, the first (daylight, nonzero) or the second (standard, 0).
    // A local time skipped when daylight saving begins is read as standard time.
    // nCSec is the centisecond 0..99 within the second, the unit of the value itself.
    // Returns FALSE, leaving the value unchanged, for fields out of range or no zone.
    BOOL SetLocalTime(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond,
                      int nCSec, const TIME_ZONE_INFORMATION* pZone, int nDaylight);

    // The same two in the zone's standard time all year, daylight saving ignored (records that
    // a site keeps in standard time). nUnused is accepted for the callers' form.
    BOOL GetLocalSystemTimeNDST(const TIME_ZONE_INFORMATION* pZone, SYSTEMTIME* pst) const;
    BOOL SetLocalTimeNDST(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond,
                          int nCSec, const TIME_ZONE_INFORMATION* pZone, int nUnused);

    // The first and the last centisecond of the zone's local day that holds this time (a day of
    // 23 or 25 hours when daylight saving begins or ends). FALSE without a zone.
    BOOL GetLocalDayZone(const TIME_ZONE_INFORMATION* pZone, CQTime* pStart, CQTime* pEnd) const;

    // The fields of the time in UTC.
    BOOL GetGMTSystemTime(SYSTEMTIME* pst) const;

    // The current moment. The value is UTC whatever the zone; the zone is taken for the
    // callers' form, which names the site whose clock they mean.
    static CQTime GetTickCount(const TIME_ZONE_INFORMATION* pZone);

    enum
    {
        DST_NONE = 0,  // standard time all day
        DST_BEGIN = 1, // daylight saving begins on this day
        DST_END = 2,   // daylight saving ends on this day
        DST_ALL = 3    // daylight saving all day
    };
    // The daylight-saving state of the zone's local day that holds this time.
    int GetDSTState(const TIME_ZONE_INFORMATION* pZone) const;

    time_t GetGMTTimeT() const;

protected:
    LONG m_nDay;
    LONG m_nCSec;
};
