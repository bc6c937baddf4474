/*
 * Provides Win32 clocks, calendar conversions and time zones on top of the POSIX clocks and zone
 * data. Conversions meet in FILETIME ticks, 100 ns units since 1601 held in a signed 64-bit
 * number, and Unix times are moved onto that scale by kUnixEpochTicks. The local file-time calls
 * take their offset from localtime_r, while the zone calls work from a TIME_ZONE_INFORMATION,
 * either the caller's or one that GetTimeZoneInformation parses from the POSIX rule LocalZoneRule
 * finds. The only state shared between threads is the atomic tick shift.
 */
#include "win/Time.h"

#include "win/Calendar.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>

namespace
{

std::atomic<ULONGLONG> g_tickShift{0};

constexpr LONGLONG kTicksPerSecond = 10'000'000; // FILETIME and performance counter units
// 369 years of 365 days make 134,685, and the 89 leap days between 1601 and 1970 bring it to
// 134,774.
constexpr LONGLONG kDaysFrom1601To1970 = 134'774;
constexpr LONGLONG kMaxFileTime = 0x7FFF'FFFF'FFFF'FFFF; // FileTimeToSystemTime refuses above

timespec Now(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return ts;
}

// A high half above 0x7FFFFFFF comes out negative, so the functions that convert a caller's
// FILETIME refuse it before calling this.
LONGLONG ToQuad(const FILETIME& ft)
{
    return static_cast<LONGLONG>((static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) |
                                 ft.dwLowDateTime);
}

FILETIME FromQuad(LONGLONG value)
{
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(value);
    ft.dwHighDateTime = static_cast<DWORD>(static_cast<ULONGLONG>(value) >> 32);
    return ft;
}

// Unix seconds to FILETIME units and back (the sub-second part is handled by the callers).
constexpr LONGLONG kUnixEpochTicks = kDaysFrom1601To1970 * 86400 * kTicksPerSecond;

// A tm counts years from 1900 and months from 0, so tm_year 124 with tm_mon 1 becomes 2024 and 2.
// Nanoseconds are cut, not rounded: 1,999,999 gives 1 ms.
void FillSystemTime(const tm& t, long nanoseconds, SYSTEMTIME* st)
{
    st->wYear = static_cast<WORD>(t.tm_year + 1900);
    st->wMonth = static_cast<WORD>(t.tm_mon + 1);
    st->wDayOfWeek = static_cast<WORD>(t.tm_wday);
    st->wDay = static_cast<WORD>(t.tm_mday);
    st->wHour = static_cast<WORD>(t.tm_hour);
    st->wMinute = static_cast<WORD>(t.tm_min);
    st->wSecond = static_cast<WORD>(std::min(t.tm_sec, 59)); // a leap second is shown as :59
    st->wMilliseconds = static_cast<WORD>(nanoseconds / 1'000'000);
}

// Offset of local time from UTC (seconds east) at a moment given in Unix seconds.
std::optional<long> LocalOffsetAt(time_t when)
{
    tm t{};
    if (!localtime_r(&when, &t))
        return std::nullopt;
    // This offset already includes daylight saving if it is in force at that moment.
    return t.tm_gmtoff;
}

// The POSIX TZ rule text "std offset [dst [offset] [,start[/time],end[/time]]]" in Win32 form.
class PosixZone
{
public:
    explicit PosixZone(const std::string& text) : m_text(text) {}

    // "CET-1CEST,M3.5.0,M10.5.0/3" gives Bias -60 and DaylightBias -60, daylight time from the
    // last Sunday of March at 02:00 and standard time from the last Sunday of October at 03:00. On
    // failure tzi may be partly filled, so the caller must not use it. Parsing moves m_pos forward
    // for good, so an object serves for one call.
    bool Parse(TIME_ZONE_INFORMATION& tzi)
    {
        std::string standardName, daylightName;
        long standardOffset = 0;
        if (!Name(standardName) || !Offset(standardOffset))
            return false;
        tzi = {};
        tzi.Bias = static_cast<LONG>(standardOffset / 60);
        Copy(standardName, tzi.StandardName);
        // Without a daylight part DaylightDate.wMonth stays 0, which GetTimeZoneInformation takes
        // as a zone with no clock changes.
        if (AtEnd())
            return true;
        if (!Name(daylightName))
            return false;
        // The default is one hour ahead of standard time; since offsets count west as positive,
        // ahead means 3600 less.
        long daylightOffset = standardOffset - 3600;
        if (!AtEnd() && Peek() != ',' && !Offset(daylightOffset))
            return false;
        if (AtEnd() || Peek() != ',')
            return false; // no rule given: cannot be told in Win32 form
        ++m_pos;
        SYSTEMTIME start{}, end{};
        if (!Rule(start) || AtEnd() || Peek() != ',')
            return false;
        ++m_pos;
        if (!Rule(end) || !AtEnd())
            return false;
        Copy(daylightName, tzi.DaylightName);
        tzi.DaylightBias = static_cast<LONG>((daylightOffset - standardOffset) / 60);
        // The first rule says when daylight time begins and the second when it ends, that is, when
        // standard time begins.
        tzi.DaylightDate = start;
        tzi.StandardDate = end;
        return true;
    }

private:
    bool AtEnd() const { return m_pos >= m_text.size(); }
    // Does not test for the end itself; callers check AtEnd first.
    char Peek() const { return m_text[m_pos]; }

    // Takes either a bracketed name, which may hold digits and signs ("<+03>" gives "+03"), or a
    // run of at least three letters.
    bool Name(std::string& name)
    {
        if (!AtEnd() && Peek() == '<')
        {
            const size_t close = m_text.find('>', m_pos);
            if (close == std::string::npos)
                return false;
            name = m_text.substr(m_pos + 1, close - m_pos - 1);
            m_pos = close + 1;
            return !name.empty();
        }
        const size_t begin = m_pos;
        while (!AtEnd() && std::isalpha(static_cast<unsigned char>(Peek())))
            ++m_pos;
        name = m_text.substr(begin, m_pos - begin);
        return name.size() >= 3;
    }

    // Reads at most three digits, so the value cannot overflow; a fourth digit is left for the
    // caller's next test to stumble on.
    bool Number(long& value, long maximum)
    {
        const size_t begin = m_pos;
        value = 0;
        while (!AtEnd() && std::isdigit(static_cast<unsigned char>(Peek())) && m_pos - begin < 3)
            value = value * 10 + (m_text[m_pos++] - '0');
        return m_pos > begin && value <= maximum;
    }

    // [+-]hh[:mm[:ss]] in seconds; POSIX counts west of Greenwich as positive, like Win32's Bias.
    bool Offset(long& seconds)
    {
        long sign = 1;
        if (!AtEnd() && (Peek() == '+' || Peek() == '-'))
            sign = m_text[m_pos++] == '-' ? -1 : 1;
        long h = 0, m = 0, s = 0;
        // Extended rule times go up to 167 hours, so they are read here; Rule then refuses what
        // does not fall within one day.
        if (!Number(h, 167))
            return false;
        if (!AtEnd() && Peek() == ':')
        {
            ++m_pos;
            if (!Number(m, 59))
                return false;
            if (!AtEnd() && Peek() == ':')
            {
                ++m_pos;
                if (!Number(s, 59))
                    return false;
            }
        }
        // The sign covers the whole value: "-3:30" gives -12600, not -3 hours plus 30 minutes.
        seconds = sign * (h * 3600 + m * 60 + s);
        return true;
    }

    // Only "Mm.w.d[/time]" has a Win32 form; Julian-day rules are refused.
    bool Rule(SYSTEMTIME& st)
    {
        if (AtEnd() || Peek() != 'M')
            return false;
        ++m_pos;
        long month = 0, week = 0, day = 0;
        // The tests must stay in this order, as each one moves m_pos on for the next and AtEnd
        // guards every read of a separator. Month and week start at 1, the weekday at 0 for
        // Sunday.
        if (!Number(month, 12) || month < 1 || AtEnd() || m_text[m_pos++] != '.' ||
            !Number(week, 5) || week < 1 || AtEnd() || m_text[m_pos++] != '.' || !Number(day, 6))
            return false;
        // A rule without a time means 02:00.
        long time = 2 * 3600;
        if (!AtEnd() && Peek() == '/')
        {
            ++m_pos;
            if (!Offset(time) || time < 0 || time >= 24 * 3600)
                return false;
        }
        // wYear stays 0, which in Win32 marks a yearly rule: wDay is then the week of the month,
        // with 5 for the last one, and not a date.
        st = {};
        st.wMonth = static_cast<WORD>(month);
        st.wDay = static_cast<WORD>(week);
        st.wDayOfWeek = static_cast<WORD>(day);
        st.wHour = static_cast<WORD>(time / 3600);
        st.wMinute = static_cast<WORD>(time / 60 % 60);
        st.wSecond = static_cast<WORD>(time % 60);
        return true;
    }

    // Cuts the name at 31 characters so that the terminator fits, and widens each byte by itself.
    static void Copy(const std::string& name, WCHAR (&out)[32])
    {
        size_t i = 0;
        for (; i < name.size() && i < 31; ++i)
            out[i] = static_cast<unsigned char>(name[i]);
        out[i] = 0;
    }

    std::string m_text;
    size_t m_pos = 0;
};

// The rule line that ends a version 2+ zone file ("\n<rule>\n").
std::optional<std::string> ZoneFileRule(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string data;
    char buffer[4096];
    // The last, shorter read fails but still delivers bytes, so gcount must be tested too or the
    // end of the file, where the rule stands, would be lost.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
    {
        data.append(buffer, static_cast<size_t>(in.gcount()));
        if (data.size() > (1u << 20))
            return std::nullopt; // no zone file is that large
    }
    if (data.size() < 5 || data.compare(0, 4, "TZif") != 0 || data.back() != '\n')
        return std::nullopt;
    // The search starts before the final newline so that it finds the one opening the rule line.
    // For data ending in "\nUTC0\n" the result is "UTC0".
    const size_t start = data.rfind('\n', data.size() - 2);
    if (start == std::string::npos)
        return std::nullopt;
    return data.substr(start + 1, data.size() - start - 2);
}

std::optional<std::string> LocalZoneRule()
{
    const char* tz = std::getenv("TZ");
    if (tz && *tz && *tz != ':')
    {
        TIME_ZONE_INFORMATION probe;
        // A zone name is told from a rule by trying it: "Europe/Paris" reads "Europe" as a name,
        // fails at the slash where an offset must stand, and is then looked up as a file.
        if (PosixZone(tz).Parse(probe))
            return std::string(tz);
    }
    if (tz && *tz)
    {
        // A leading colon marks the value as a file name and is not part of it.
        std::string name = *tz == ':' ? tz + 1 : tz;
        if (!name.empty() && name[0] == '/')
            return ZoneFileRule(name);
        return ZoneFileRule("/usr/share/zoneinfo/" + name);
    }
    return ZoneFileRule("/etc/localtime");
}

constexpr LONGLONG kTicksPerMinute = 60 * kTicksPerSecond;

// Whether daylight saving is in force at a UTC moment given in FILETIME ticks.
bool IsDaylightAt(const TIME_ZONE_INFORMATION& tz, LONGLONG utc)
{
    // The calendar helper counts milliseconds from 1970, so the ticks are scaled and moved over
    // from 1601.
    constexpr LONGLONG kTicksPerMs = 10'000;
    return win::IsDaylightAt(tz, win::FloorDiv(utc, kTicksPerMs) -
                                     kDaysFrom1601To1970 * win::kMsPerDay);
}

// Converts a time between UTC and local time of a zone (null: the local zone); `shift` gives the
// ticks of the result from those of the input.
template <class Shift>
BOOL ConvertInZone(const TIME_ZONE_INFORMATION* lpZone, const SYSTEMTIME* lpIn, LPSYSTEMTIME lpOut,
                   Shift shift)
{
    // Declared outside the block because lpZone points to it for the rest of the function.
    TIME_ZONE_INFORMATION current;
    if (!lpZone)
    {
        if (GetTimeZoneInformation(&current) == TIME_ZONE_ID_INVALID)
            return FALSE;
        lpZone = &current;
    }
    FILETIME ft;
    // A null lpIn is refused by SystemTimeToFileTime, as is a date that does not exist.
    if (!lpOut || !SystemTimeToFileTime(lpIn, &ft))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const LONGLONG result = shift(*lpZone, ToQuad(ft));
    // A time early in 1601 can fall below zero when shifted, and FromQuad would turn that into a
    // huge unsigned value.
    if (result < 0 || result > kMaxFileTime)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const FILETIME out = FromQuad(result);
    return FileTimeToSystemTime(&out, lpOut);
}

} // namespace

BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* lpTimeZoneInformation,
                                     const SYSTEMTIME* lpUniversalTime, LPSYSTEMTIME lpLocalTime)
{
    return ConvertInZone(lpTimeZoneInformation, lpUniversalTime, lpLocalTime,
                         [](const TIME_ZONE_INFORMATION& tz, LONGLONG utc)
                         {
                             // A bias is what is added to local time to reach UTC, so it is
                             // subtracted here: -60 with a daylight part of -60 puts local time
                             // two hours ahead.
                             const LONG bias = tz.Bias + (IsDaylightAt(tz, utc) ? tz.DaylightBias
                                                                                : tz.StandardBias);
                             return utc - bias * kTicksPerMinute;
                         });
}

BOOL TzSpecificLocalTimeToSystemTime(const TIME_ZONE_INFORMATION* lpTimeZoneInformation,
                                     const SYSTEMTIME* lpLocalTime, LPSYSTEMTIME lpUniversalTime)
{
    return ConvertInZone(lpTimeZoneInformation, lpLocalTime, lpUniversalTime,
                         [](const TIME_ZONE_INFORMATION& tz, LONGLONG local)
                         {
                             // Both readings of the local time are worked out, and the daylight
                             // one holds only if daylight time is in force at the moment it gives.
                             // With Bias -60, DaylightBias -60 and changes at 01:00 UTC, 02:30 in
                             // the repeated hour becomes 00:30 UTC (daylight), while 02:30 in the
                             // skipped hour becomes 01:30 UTC (standard).
                             const LONGLONG asDaylight =
                                 local + (tz.Bias + tz.DaylightBias) * kTicksPerMinute;
                             const LONGLONG asStandard =
                                 local + (tz.Bias + tz.StandardBias) * kTicksPerMinute;
                             return IsDaylightAt(tz, asDaylight) ? asDaylight : asStandard;
                         });
}

DWORD GetTickCount()
{
    // Keeping the low 32 bits makes the count wrap to 0 after about 49.7 days, so callers should
    // compare differences and not absolute values.
    return static_cast<DWORD>(GetTickCount64());
}

ULONGLONG GetTickCount64()
{
    // The monotonic clock does not jump when the wall clock is set. The shift can be read relaxed
    // because no other data depends on it.
    const timespec ts = Now(CLOCK_MONOTONIC);
    return static_cast<ULONGLONG>(ts.tv_sec) * 1000 +
           static_cast<ULONGLONG>(ts.tv_nsec) / 1'000'000 +
           g_tickShift.load(std::memory_order_relaxed);
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount)
{
    if (!lpPerformanceCount)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const timespec ts = Now(CLOCK_MONOTONIC);
    // Counts in 100 ns steps, the unit QueryPerformanceFrequency reports, so the two must change
    // together. The tick shift is not added here.
    lpPerformanceCount->QuadPart =
        static_cast<LONGLONG>(ts.tv_sec) * kTicksPerSecond + ts.tv_nsec / 100;
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency)
{
    if (!lpFrequency)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    lpFrequency->QuadPart = kTicksPerSecond;
    return TRUE;
}

void GetSystemTime(LPSYSTEMTIME lpSystemTime)
{
    const timespec ts = Now(CLOCK_REALTIME);
    tm t{};
    gmtime_r(&ts.tv_sec, &t);
    FillSystemTime(t, ts.tv_nsec, lpSystemTime);
}

void GetLocalTime(LPSYSTEMTIME lpSystemTime)
{
    const timespec ts = Now(CLOCK_REALTIME);
    tm t{};
    localtime_r(&ts.tv_sec, &t);
    FillSystemTime(t, ts.tv_nsec, lpSystemTime);
}

void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime)
{
    const timespec ts = Now(CLOCK_REALTIME);
    *lpSystemTimeAsFileTime = FromQuad(
        kUnixEpochTicks + static_cast<LONGLONG>(ts.tv_sec) * kTicksPerSecond + ts.tv_nsec / 100);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME lpFileTime)
{
    // The month is checked before the day because DaysInMonth is called with it. wDayOfWeek is
    // ignored, so a wrong weekday is no error.
    if (!st || !lpFileTime || st->wYear < 1601 || st->wYear > 30827 || st->wMonth < 1 ||
        st->wMonth > 12 || st->wDay < 1 || st->wDay > win::DaysInMonth(st->wYear, st->wMonth) ||
        st->wHour > 23 || st->wMinute > 59 || st->wSecond > 59 || st->wMilliseconds > 999)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // DaysFromCivil counts from 1970, so 1 January 1601 comes to day 0 after the addition, and 1
    // January 1970 to day 134,774.
    const LONGLONG days = win::DaysFromCivil(st->wYear, st->wMonth, st->wDay) + kDaysFrom1601To1970;
    const LONGLONG seconds = days * 86400 + st->wHour * 3600 + st->wMinute * 60 + st->wSecond;
    *lpFileTime = FromQuad(seconds * kTicksPerSecond + st->wMilliseconds * 10'000LL);
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME st)
{
    if (!lpFileTime || !st || lpFileTime->dwHighDateTime > 0x7FFFFFFF)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const LONGLONG value = ToQuad(*lpFileTime);
    // The value cannot be negative after the check above, so plain division and remainder split it
    // correctly.
    const LONGLONG seconds = value / kTicksPerSecond;
    const LONGLONG days = seconds / 86400;
    const LONGLONG rest = seconds % 86400;
    LONGLONG year;
    unsigned month, day;
    win::CivilFromDays(days - kDaysFrom1601To1970, year, month, day);
    st->wYear = static_cast<WORD>(year);
    st->wMonth = static_cast<WORD>(month);
    st->wDay = static_cast<WORD>(day);
    st->wDayOfWeek = static_cast<WORD>((days + 1) % 7); // 1 January 1601 was a Monday
    st->wHour = static_cast<WORD>(rest / 3600);
    st->wMinute = static_cast<WORD>(rest / 60 % 60);
    st->wSecond = static_cast<WORD>(rest % 60);
    st->wMilliseconds = static_cast<WORD>(value % kTicksPerSecond / 10'000);
    return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime)
{
    if (!lpFileTime || !lpLocalFileTime || lpFileTime->dwHighDateTime > 0x7FFFFFFF)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const LONGLONG value = ToQuad(*lpFileTime);
    // Uses the offset in force at the converted moment, not today's, so a summer time converts
    // alike in winter.
    const auto offset =
        LocalOffsetAt(static_cast<time_t>((value - kUnixEpochTicks) / kTicksPerSecond));
    // An unknown offset counts as 0 only to give the sum a value; the next test refuses it.
    const LONGLONG local = value + (offset ? *offset : 0) * kTicksPerSecond;
    if (!offset || local < 0 || local > kMaxFileTime)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpLocalFileTime = FromQuad(local);
    return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime)
{
    if (!lpLocalFileTime || !lpFileTime || lpLocalFileTime->dwHighDateTime > 0x7FFFFFFF)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const LONGLONG local = ToQuad(*lpLocalFileTime);
    const time_t localSeconds = static_cast<time_t>((local - kUnixEpochTicks) / kTicksPerSecond);
    // The offset that applies at the UTC moment found with a first guess of it; a local time in
    // the hour skipped or repeated by a clock change takes the offset in force before the change.
    auto offset = LocalOffsetAt(localSeconds);
    if (offset)
        offset = LocalOffsetAt(localSeconds - *offset);
    const LONGLONG utc = local - (offset ? *offset : 0) * kTicksPerSecond;
    if (!offset || utc < 0 || utc > kMaxFileTime)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpFileTime = FromQuad(utc);
    return TRUE;
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b)
{
    // Compared unsigned, so a time with the top bit set sorts after the others and not before
    // them.
    const ULONGLONG x = static_cast<ULONGLONG>(ToQuad(*a));
    const ULONGLONG y = static_cast<ULONGLONG>(ToQuad(*b));
    return x < y ? -1 : x > y ? 1 : 0;
}

DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION tzi)
{
    if (!tzi)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return TIME_ZONE_ID_INVALID;
    }
    // localtime_r need not look at TZ again by itself, so a changed setting is picked up here.
    tzset();
    const time_t now = time(nullptr);
    tm t{};
    localtime_r(&now, &t);
    const auto rule = LocalZoneRule();
    if (!rule || !PosixZone(*rule).Parse(*tzi))
    {
        *tzi = {};
        // Without a usable rule the zone is described by its present offset alone. tm_gmtoff
        // counts east as positive, so 3600 becomes a Bias of -60.
        tzi->Bias = static_cast<LONG>(-t.tm_gmtoff / 60);
        const char* name = t.tm_zone ? t.tm_zone : "";
        for (size_t i = 0; i < 31 && name[i]; ++i)
            tzi->StandardName[i] = static_cast<unsigned char>(name[i]);
        return TIME_ZONE_ID_UNKNOWN;
    }
    if (tzi->DaylightDate.wMonth == 0)
        return TIME_ZONE_ID_UNKNOWN;
    // The rule only supplies the change dates; whether daylight time holds now is taken from the
    // system's own conversion.
    return t.tm_isdst > 0 ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

namespace win
{
SYSTEMTIME SystemTimeOfTm(const tm& t)
{
    SYSTEMTIME st{};
    FillSystemTime(t, 0, &st);
    return st;
}

// A time that cannot be converted gives an all-zero SYSTEMTIME, whose month 0 SystemTimeToFileTime
// refuses.
SYSTEMTIME LocalSystemTimeOf(time_t t)
{
    tm local{};
    if (!localtime_r(&t, &local))
        return SYSTEMTIME{};
    return SystemTimeOfTm(local);
}
} // namespace win

namespace win::test
{
// Moves GetTickCount and GetTickCount64 forward together for all threads; the performance counter
// and the wall-clock functions stay as they are.
void AdvanceTickCount(ULONGLONG ms)
{
    g_tickShift.fetch_add(ms, std::memory_order_relaxed);
}
} // namespace win::test
