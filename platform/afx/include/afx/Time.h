// CTime: a moment as seconds since 1970-01-01 UTC. Broken-down fields and Format use local time
// (the station's time zone); FormatGmt and GetGmtTm use UTC.
#pragma once

#include "afx/String.h"
#include "afx/TimeSpan.h"

#include <ctime>

class CTime
{
public:
    CTime() = default;
    CTime(time_t time) : m_time(time) {}
    // Local time; nDST < 0 lets the time zone decide daylight saving. Fields outside their
    // ranges (year before 1900, month 1-12, day 1-31, hour 0-23, minute and second 0-59) throw
    // CInvalidArgException*.
    CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1);
    CTime(const SYSTEMTIME& st, int nDST = -1);
    CTime(const FILETIME& ft);

    static CTime GetCurrentTime();

    time_t GetTime() const { return m_time; }
    int GetYear() const { return GetLocalTm().tm_year + 1900; }
    int GetMonth() const { return GetLocalTm().tm_mon + 1; }
    int GetDay() const { return GetLocalTm().tm_mday; }
    int GetHour() const { return GetLocalTm().tm_hour; }
    int GetMinute() const { return GetLocalTm().tm_min; }
    int GetSecond() const { return GetLocalTm().tm_sec; }
    int GetDayOfWeek() const { return GetLocalTm().tm_wday + 1; } // 1 = Sunday
    struct tm GetLocalTm() const;
    struct tm GetGmtTm() const;
    BOOL GetAsSystemTime(SYSTEMTIME& st) const;

    // strftime codes.
    CString Format(LPCSTR pszFormat) const;
    CString FormatGmt(LPCSTR pszFormat) const;

    CTimeSpan operator-(CTime t) const { return CTimeSpan(m_time - t.m_time); }
    CTime operator-(CTimeSpan s) const { return CTime(m_time - s.GetTimeSpan()); }
    CTime operator+(CTimeSpan s) const { return CTime(m_time + s.GetTimeSpan()); }
    CTime& operator+=(CTimeSpan s)
    {
        m_time += s.GetTimeSpan();
        return *this;
    }
    CTime& operator-=(CTimeSpan s)
    {
        m_time -= s.GetTimeSpan();
        return *this;
    }
    auto operator<=>(const CTime&) const = default;

private:
    time_t m_time = 0;
};
