/*
 * Converts between calendar fields, Windows time structures and a time_t of whole seconds.
 * Calendar fields go through mktime, which reads them as local time, while a FILETIME is taken as
 * UTC. Both formatters break the time down again and share one strftime helper.
 */
#include "afx/Time.h"

#include "afx/Exception.h"

#include <vector>

namespace
{
CString FormatTm(const struct tm& t, LPCSTR pszFormat)
{
    if (!pszFormat || !*pszFormat)
        return CString();
    // strftime gives 0 both for "too small" and for an empty result: grow a few times, then stop.
    std::vector<char> buf(128);
    // The buffer runs 128, 512, 2048 bytes and so on, up to 2 MiB on the eighth try; a format that
    // yields nothing goes through all of them.
    for (int tries = 0; tries < 8; ++tries, buf.resize(buf.size() * 4))
    {
        size_t n = std::strftime(buf.data(), buf.size(), pszFormat, &t);
        if (n > 0)
            return CString(buf.data(), static_cast<int>(n));
    }
    return CString();
}
} // namespace

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST)
{
    // Day 31 passes for every month, and mktime carries the excess over: 31 April is stored as 1
    // May.
    if (nYear < 1900 || nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > 31 || nHour < 0 ||
        nHour > 23 || nMin < 0 || nMin > 59 || nSec < 0 || nSec > 59)
        AfxThrowInvalidArgException();
    struct tm t = {};
    t.tm_year = nYear - 1900;
    t.tm_mon = nMonth - 1;
    t.tm_mday = nDay;
    t.tm_hour = nHour;
    t.tm_min = nMin;
    t.tm_sec = nSec;
    t.tm_isdst = nDST;
    m_time = mktime(&t);
}

CTime::CTime(const SYSTEMTIME& st, int nDST)
    : CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, nDST)
{
}

CTime::CTime(const FILETIME& ft)
{
    // 100 ns ticks since 1601-01-01.
    ULONGLONG ticks = (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    // 116444736000000000 ticks make 11644473600 seconds and so give 0, the start of 1970;
    // fractions of a second are dropped.
    m_time = static_cast<time_t>(ticks / 10000000ULL) - 11644473600LL;
}

CTime CTime::GetCurrentTime()
{
    return CTime(time(nullptr));
}

struct tm CTime::GetLocalTm() const
{
    struct tm t = {};
    localtime_r(&m_time, &t);
    return t;
}

struct tm CTime::GetGmtTm() const
{
    struct tm t = {};
    gmtime_r(&m_time, &t);
    return t;
}

BOOL CTime::GetAsSystemTime(SYSTEMTIME& st) const
{
    struct tm t = {};
    // The year must lie in 1601 to 65535 to fit a SYSTEMTIME; on failure st is left untouched.
    if (!localtime_r(&m_time, &t) || t.tm_year + 1900 > 0xFFFF || t.tm_year + 1900 < 1601)
        return FALSE;
    st.wYear = static_cast<WORD>(t.tm_year + 1900);
    st.wMonth = static_cast<WORD>(t.tm_mon + 1);
    st.wDayOfWeek = static_cast<WORD>(t.tm_wday);
    st.wDay = static_cast<WORD>(t.tm_mday);
    st.wHour = static_cast<WORD>(t.tm_hour);
    st.wMinute = static_cast<WORD>(t.tm_min);
    st.wSecond = static_cast<WORD>(t.tm_sec);
    st.wMilliseconds = 0;
    return TRUE;
}

CString CTime::Format(LPCSTR pszFormat) const
{
    return FormatTm(GetLocalTm(), pszFormat);
}

CString CTime::FormatGmt(LPCSTR pszFormat) const
{
    return FormatTm(GetGmtTm(), pszFormat);
}
