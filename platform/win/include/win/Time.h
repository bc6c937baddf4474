// Tick and performance counters, wall-clock time as SYSTEMTIME/FILETIME, and the local time zone
// as Win32 describes it.
#pragma once

#include "win/WinTypes.h"
#include "win/WinError.h"

#include <ctime>

#define TIME_ZONE_ID_INVALID ((DWORD)0xFFFFFFFF)
#define TIME_ZONE_ID_UNKNOWN 0
#define TIME_ZONE_ID_STANDARD 1
#define TIME_ZONE_ID_DAYLIGHT 2

// Milliseconds since the system started. The 32-bit count wraps after 49.7 days, as on Win32;
// callers compare ticks by unsigned difference.
DWORD GetTickCount();
ULONGLONG GetTickCount64();

// A monotonic counter at 10 MHz; QueryPerformanceFrequency always gives 10,000,000.
BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);

void GetSystemTime(LPSYSTEMTIME lpSystemTime);
void GetLocalTime(LPSYSTEMTIME lpSystemTime);
void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);

// FILETIME counts 100-nanosecond intervals since 1 January 1601 (UTC unless said otherwise).
// Fields out of range (month 13, 30 February, hour 24...) are refused with ERROR_INVALID_PARAMETER;
// wDayOfWeek is ignored on input and filled in on output.
BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime);
BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);
// Between UTC and the local zone, using the zone's rules at that moment.
BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime);
BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime);
LONG CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2);

// The local zone (TZ, else /etc/localtime) with its daylight-saving rule in the Win32 form. A
// zone whose rule cannot be put that way is given with its present offset and no daylight saving.
// Returns TIME_ZONE_ID_UNKNOWN when the zone has no daylight saving, otherwise whether daylight
// saving is in force now.
DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION lpTimeZoneInformation);

// Between UTC and the local time of a zone given by its Win32 rules (null: the local zone as
// GetTimeZoneInformation gives it). Rules with wYear 0 repeat every year; a rule with a year
// applies to that year only. A local time in the hour skipped at the start of daylight saving is
// read as standard time; one in the hour repeated at its end as daylight time.
BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* lpTimeZoneInformation,
                                     const SYSTEMTIME* lpUniversalTime, LPSYSTEMTIME lpLocalTime);
BOOL TzSpecificLocalTimeToSystemTime(const TIME_ZONE_INFORMATION* lpTimeZoneInformation,
                                     const SYSTEMTIME* lpLocalTime, LPSYSTEMTIME lpUniversalTime);

namespace win
{
// A broken-down time (localtime_r, gmtime_r) as SYSTEMTIME with milliseconds 0; a leap second is
// shown as :59.
SYSTEMTIME SystemTimeOfTm(const tm& t);
// A moment (seconds since 1970) in the local zone; all zero when the system cannot place it.
SYSTEMTIME LocalSystemTimeOf(time_t t);
} // namespace win

namespace win::test
{
// Moves the tick counters (GetTickCount, GetTickCount64) forward by `ms`, so code that must live
// through the 32-bit wrap can be tested. Waits and time-outs are not affected.
void AdvanceTickCount(ULONGLONG ms);
} // namespace win::test
