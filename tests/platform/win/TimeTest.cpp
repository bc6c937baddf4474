/*
 * Checks the Win32 clock and calendar calls: tick counts, the performance counter, conversions
 * between SYSTEMTIME and FILETIME, and time zones. Zones reach the calls in two ways: through the
 * TZ environment variable, set for a scope by `ZoneScope`, or through a TIME_ZONE_INFORMATION
 * passed directly. Conversions are compared as plain 100 ns counts built by `Quad`, or field by
 * field. TZ belongs to the whole process, so the tests that change it rely on it being restored at
 * the end of the scope.
 */
#include "win/Sync.h"
#include "win/Time.h"

#include "TestZones.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace
{

// Checks nothing, so tests can also build impossible dates with it. The day of the week stays 0
// and must not be compared with a converted result.
SYSTEMTIME Make(WORD y, WORD mo, WORD d, WORD h = 0, WORD mi = 0, WORD s = 0, WORD ms = 0)
{
    SYSTEMTIME st{};
    st.wYear = y;
    st.wMonth = mo;
    st.wDay = d;
    st.wHour = h;
    st.wMinute = mi;
    st.wSecond = s;
    st.wMilliseconds = ms;
    return st;
}

ULONGLONG Quad(const FILETIME& ft)
{
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    return (ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

// Sets TZ for the scope of a test and restores it.
class ZoneScope
{
public:
    explicit ZoneScope(const char* zone)
    {
        // The old value is copied into a string before setenv, which may invalidate the pointer
        // that getenv returned.
        if (const char* old = std::getenv("TZ"))
            m_old = old, m_had = true;
        setenv("TZ", zone, 1);
        // Makes the C library read TZ again; changing the variable alone need not affect its zone
        // data.
        tzset();
    }
    ~ZoneScope()
    {
        // A variable that was not set is removed again rather than set to an empty text, which
        // would be a different state.
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string m_old;
    bool m_had = false;
};

std::u16string Name(const WCHAR* name)
{
    return std::u16string(name);
}

} // namespace

TEST(Time, TickCountsAgreeAndWrapAt32Bits)
{
    // The 32-bit read is taken between two 64-bit reads, so the bounds hold without any assumption
    // about timing.
    const ULONGLONG before64 = GetTickCount64();
    const DWORD before = GetTickCount();
    const ULONGLONG after64 = GetTickCount64();
    // The 32-bit count lies between the two 64-bit ones, however long this thread was held.
    EXPECT_LE(static_cast<DWORD>(before - static_cast<DWORD>(before64)),
              static_cast<DWORD>(after64 - before64));

    // Move the counter to just before the wrap: the 32-bit count goes round, the 64-bit does not,
    // and the unsigned difference across the wrap stays right.
    const ULONGLONG toWrap = 0x100000000ULL - (before64 & 0xFFFFFFFFULL) - 10;
    win::test::AdvanceTickCount(toWrap);
    const DWORD nearEnd = GetTickCount();
    EXPECT_GE(nearEnd, 0xFFFFFFF0u);
    win::test::AdvanceTickCount(20);
    const DWORD after = GetTickCount();
    // From 0xFFFFFFF6 a step of 20 passes the wrap and lands on 10; the bound of 100 leaves room
    // for time that really passed.
    EXPECT_LT(after, 100u);
    // In the example, 10 - 0xFFFFFFF6 is 20 in 32-bit unsigned arithmetic, so intervals survive
    // the wrap.
    EXPECT_GE(static_cast<DWORD>(after - nearEnd), 20u);
    EXPECT_GT(GetTickCount64(), 0xFFFFFFFFULL);
}

TEST(Time, PerformanceCounterIsMonotonicAt10MHz)
{
    LARGE_INTEGER freq, a, b;
    ASSERT_TRUE(QueryPerformanceFrequency(&freq));
    EXPECT_EQ(freq.QuadPart, 10'000'000);
    QueryPerformanceCounter(&a);
    Sleep(10);
    QueryPerformanceCounter(&b);
    // A sleep of 10 ms is 100,000 units at this frequency; the lower bound allows it to measure up
    // to 1 ms short.
    EXPECT_GE(b.QuadPart - a.QuadPart, 90'000); // at least 9 ms of 100 ns units
}

TEST(Time, SystemTimeFileTimeKnownValues)
{
    // Each row is converted both ways. `ticks` counts 100 ns units since 1601: the Unix epoch is
    // 11,644,473,600 s later, hence 116444736000000000. `dayOfWeek` counts from Sunday as 0.
    struct Case
    {
        SYSTEMTIME st;
        ULONGLONG ticks;
        WORD dayOfWeek;
    } cases[] = {
        {Make(1601, 1, 1), 0, 1},                                         // the epoch, a Monday
        {Make(1970, 1, 1), 116444736000000000ULL, 4},                     // Unix epoch, a Thursday
        {Make(2000, 2, 29, 12, 30, 15, 250), 125963010152500000ULL, 2},   // leap day, Tuesday
        {Make(2038, 1, 19, 3, 14, 8), 137919572480000000ULL, 2},          // past the 32-bit time_t
        {Make(30827, 12, 31, 23, 59, 59, 999), 0x7FFF35F4F06C58F0ULL, 5}, // the last day, a Friday
    };
    for (const Case& c : cases)
    {
        FILETIME ft;
        ASSERT_TRUE(SystemTimeToFileTime(&c.st, &ft)) << c.st.wYear;
        EXPECT_EQ(Quad(ft), c.ticks) << c.st.wYear;
        SYSTEMTIME back{};
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
        EXPECT_EQ(back.wYear, c.st.wYear);
        EXPECT_EQ(back.wMonth, c.st.wMonth);
        EXPECT_EQ(back.wDay, c.st.wDay);
        EXPECT_EQ(back.wHour, c.st.wHour);
        EXPECT_EQ(back.wMinute, c.st.wMinute);
        EXPECT_EQ(back.wSecond, c.st.wSecond);
        EXPECT_EQ(back.wMilliseconds, c.st.wMilliseconds);
        // Compared with its own column, because `Make` leaves the weekday in `st` at 0; the
        // conversion has to work it out from the date.
        EXPECT_EQ(back.wDayOfWeek, c.dayOfWeek) << c.st.wYear;
    }
}

TEST(Time, OutOfRangeFieldsAreRefused)
{
    // Each entry has one thing wrong: a year before 1601, 29 February outside a leap year, or a
    // month, day or time field just past its range.
    const SYSTEMTIME bad[] = {
        Make(1600, 12, 31),         Make(2001, 2, 29),
        Make(2000, 13, 1),          Make(2000, 0, 1),
        Make(2000, 4, 31),          Make(2000, 1, 0),
        Make(2000, 1, 1, 24),       Make(2000, 1, 1, 0, 60),
        Make(2000, 1, 1, 0, 0, 60), Make(2000, 1, 1, 0, 0, 0, 1000),
    };
    for (const SYSTEMTIME& st : bad)
    {
        FILETIME ft{};
        SetLastError(0);
        EXPECT_FALSE(SystemTimeToFileTime(&st, &ft))
            << st.wYear << "-" << st.wMonth << "-" << st.wDay;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    // The second member is the high half, so the top bit of the 64-bit value is set, beyond what
    // the conversion accepts.
    FILETIME huge{0, 0x80000000};
    SYSTEMTIME st;
    EXPECT_FALSE(FileTimeToSystemTime(&huge, &st));
}

TEST(Time, SystemAndLocalTimeFollowTheZone)
{
    // TZ offsets count westwards, so -5:30 is a zone five and a half hours ahead of UTC; the part
    // in angle brackets is only its name.
    ZoneScope zone("<+0530>-5:30");
    SYSTEMTIME utc, local;
    GetSystemTime(&utc);
    GetLocalTime(&local);
    FILETIME u, l;
    ASSERT_TRUE(SystemTimeToFileTime(&utc, &u));
    ASSERT_TRUE(SystemTimeToFileTime(&local, &l));
    const LONGLONG diff = static_cast<LONGLONG>(Quad(l) - Quad(u)) / 10'000'000;
    // The two clocks are read one after the other, so their difference may be off by a moment;
    // hence the tolerance of 2 s around 19800.
    EXPECT_NEAR(diff, 5 * 3600 + 30 * 60, 2);

    FILETIME now, toLocal, toUtc;
    GetSystemTimeAsFileTime(&now);
    ASSERT_TRUE(FileTimeToLocalFileTime(&now, &toLocal));
    // Here one and the same instant is converted, so the offset must be exact to the last 100 ns
    // unit.
    EXPECT_EQ(Quad(toLocal) - Quad(now), 19800ULL * 10'000'000);
    ASSERT_TRUE(LocalFileTimeToFileTime(&toLocal, &toUtc));
    EXPECT_EQ(Quad(toUtc), Quad(now));
    EXPECT_EQ(CompareFileTime(&now, &toLocal), -1);
    EXPECT_EQ(CompareFileTime(&toLocal, &now), 1);
    EXPECT_EQ(CompareFileTime(&now, &toUtc), 0);
}

TEST(Time, LocalFileTimeUsesTheRuleOfThatDay)
{
    // One hour ahead of UTC, with daylight saving from the last Sunday of March to the last Sunday
    // of October.
    ZoneScope zone("CET-1CEST,M3.5.0,M10.5.0/3");
    FILETIME summerUtc, winterUtc, local;
    SYSTEMTIME summer = Make(2024, 7, 1, 12), winter = Make(2024, 1, 15, 12);
    SystemTimeToFileTime(&summer, &summerUtc);
    SystemTimeToFileTime(&winter, &winterUtc);
    ASSERT_TRUE(FileTimeToLocalFileTime(&summerUtc, &local));
    // Two hours for the July date and one for January, whatever the season is when the test runs:
    // the offset follows the converted date, not the current one.
    EXPECT_EQ(Quad(local) - Quad(summerUtc), 7200ULL * 10'000'000);
    ASSERT_TRUE(FileTimeToLocalFileTime(&winterUtc, &local));
    EXPECT_EQ(Quad(local) - Quad(winterUtc), 3600ULL * 10'000'000);
    FILETIME back;
    // `local` now holds the January value, so the way back must take off one hour, not two.
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
    EXPECT_EQ(Quad(back), Quad(winterUtc));
}

TEST(Time, TimeZoneInformationFromRules)
{
    {
        ZoneScope zone("CET-1CEST,M3.5.0,M10.5.0/3");
        TIME_ZONE_INFORMATION tzi;
        const DWORD id = GetTimeZoneInformation(&tzi);
        // Which of the two comes back depends on the day the test is run, so both are accepted.
        EXPECT_TRUE(id == TIME_ZONE_ID_STANDARD || id == TIME_ZONE_ID_DAYLIGHT);
        // The bias is what must be added to local time to get UTC, in minutes, so zones east of
        // Greenwich are negative.
        EXPECT_EQ(tzi.Bias, -60);
        EXPECT_EQ(tzi.StandardBias, 0);
        // Added on top of `Bias`: -60 and -60 make -120, two hours ahead of UTC in summer.
        EXPECT_EQ(tzi.DaylightBias, -60);
        EXPECT_EQ(Name(tzi.StandardName), u"CET");
        EXPECT_EQ(Name(tzi.DaylightName), u"CEST");
        // Last Sunday of March at 02:00, last Sunday of October at 03:00.
        EXPECT_EQ(tzi.DaylightDate.wMonth, 3);
        // In a yearly rule the day field is the week of the month, and 5 stands for the last one.
        EXPECT_EQ(tzi.DaylightDate.wDay, 5);
        EXPECT_EQ(tzi.DaylightDate.wDayOfWeek, 0);
        EXPECT_EQ(tzi.DaylightDate.wHour, 2);
        EXPECT_EQ(tzi.StandardDate.wMonth, 10);
        EXPECT_EQ(tzi.StandardDate.wDay, 5);
        EXPECT_EQ(tzi.StandardDate.wHour, 3);
    }
    {
        // A southern zone: daylight saving from October to April.
        ZoneScope zone("AEST-10AEDT,M10.1.0,M4.1.0/3");
        TIME_ZONE_INFORMATION tzi;
        GetTimeZoneInformation(&tzi);
        EXPECT_EQ(tzi.Bias, -600);
        EXPECT_EQ(tzi.DaylightDate.wMonth, 10);
        // The first Sunday of the month, again a week number and not the first day of October.
        EXPECT_EQ(tzi.DaylightDate.wDay, 1);
        EXPECT_EQ(tzi.StandardDate.wMonth, 4);
        EXPECT_EQ(tzi.StandardDate.wHour, 3);
    }
    {
        ZoneScope zone("<-03>3");
        TIME_ZONE_INFORMATION tzi;
        EXPECT_EQ(GetTimeZoneInformation(&tzi), static_cast<DWORD>(TIME_ZONE_ID_UNKNOWN));
        // Three hours behind UTC, so the bias is positive: 3 * 60.
        EXPECT_EQ(tzi.Bias, 180);
        // A month of 0 marks a zone that has no daylight saving rule.
        EXPECT_EQ(tzi.DaylightDate.wMonth, 0);
        EXPECT_EQ(Name(tzi.StandardName), u"-03");
    }
}

namespace
{

// Leaves out the weekday, which `Make` does not fill in, and the milliseconds, which are 0 in the
// expected values.
bool SameFields(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
           a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}

std::string Text(const SYSTEMTIME& st)
{
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", st.wYear, st.wMonth, st.wDay,
                  st.wHour, st.wMinute, st.wSecond);
    return text;
}

} // namespace

// Conversions on both sides of the start and the end of daylight saving, in a northern and a
// southern zone.
TEST(Time, ZoneRuleConversionsAcrossDaylightSaving)
{
    // The first rule starts daylight time and the second ends it. Each rule's hour is in the local
    // time in force before the change: 02:00 standard, 03:00 daylight.
    const TIME_ZONE_INFORMATION cet = Zone(-60, Rule(3, 5, 0, 2), Rule(10, 5, 0, 3));
    const TIME_ZONE_INFORMATION sydney = Zone(-600, Rule(10, 1, 0, 2), Rule(4, 1, 0, 3));
    // Rows sit one second before a change and exactly on it. In `cet` on 31 March, 00:59:59 UTC is
    // 01:59:59 local, but 01:00:00 UTC is already 03:00:00.
    struct Case
    {
        const TIME_ZONE_INFORMATION* zone;
        SYSTEMTIME utc;
        SYSTEMTIME local;
        bool backAgain; // false in the repeated hour, which reads back as daylight time
    } cases[] = {
        {&cet, Make(2024, 1, 15, 12), Make(2024, 1, 15, 13), true},
        {&cet, Make(2024, 7, 1, 12), Make(2024, 7, 1, 14), true},
        {&cet, Make(2024, 3, 31, 0, 59, 59), Make(2024, 3, 31, 1, 59, 59), true},
        {&cet, Make(2024, 3, 31, 1), Make(2024, 3, 31, 3), true},
        {&cet, Make(2024, 10, 27, 0, 59, 59), Make(2024, 10, 27, 2, 59, 59), true},
        {&cet, Make(2024, 10, 27, 1), Make(2024, 10, 27, 2), false},
        {&sydney, Make(2024, 1, 1), Make(2024, 1, 1, 11), true},
        {&sydney, Make(2024, 4, 6, 15, 59, 59), Make(2024, 4, 7, 2, 59, 59), true},
        {&sydney, Make(2024, 4, 6, 16), Make(2024, 4, 7, 2), false},
        {&sydney, Make(2024, 10, 5, 15, 59, 59), Make(2024, 10, 6, 1, 59, 59), true},
        {&sydney, Make(2024, 10, 5, 16), Make(2024, 10, 6, 3), true},
        {&sydney, Make(2024, 12, 31, 13), Make(2025, 1, 1), true}, // across the new year
    };
    for (const Case& c : cases)
    {
        SYSTEMTIME local{}, utc{};
        ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(c.zone, &c.utc, &local));
        EXPECT_TRUE(SameFields(local, c.local)) << Text(c.utc) << " gave " << Text(local);
        ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(c.zone, &c.local, &utc));
        // Local 02:00 on 27 October happens at 00:00 UTC and again at 01:00 UTC. Read back as
        // daylight time it gives the first, so a row built from the second cannot return to its
        // start; there only success is checked.
        if (c.backAgain)
        {
            EXPECT_TRUE(SameFields(utc, c.utc)) << Text(c.local) << " gave " << Text(utc);
        }
    }

    // The skipped hour reads as standard time: 02:30 on the start day is 01:30 UTC.
    SYSTEMTIME skipped = Make(2024, 3, 31, 2, 30), utc{};
    ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(&cet, &skipped, &utc));
    EXPECT_TRUE(SameFields(utc, Make(2024, 3, 31, 1, 30))) << Text(utc);

    // A zone without daylight saving is a fixed offset; a bad rule is ignored the same way.
    TIME_ZONE_INFORMATION fixed = Zone(180, SYSTEMTIME{}, SYSTEMTIME{});
    SYSTEMTIME local{};
    const SYSTEMTIME noon = Make(2024, 7, 1, 12);
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(&fixed, &noon, &local));
    EXPECT_TRUE(SameFields(local, Make(2024, 7, 1, 9)));
    // There is no month 13. The other rule is valid, yet one bad rule is enough for the result to
    // stay at the plain offset.
    fixed.DaylightDate = Rule(13, 9, 9, 30);
    fixed.StandardDate = Rule(4, 1, 0, 3);
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(&fixed, &noon, &local));
    EXPECT_TRUE(SameFields(local, Make(2024, 7, 1, 9)));
    // 30 February does not exist, so the conversion must fail even with a valid zone.
    const SYSTEMTIME bad = Make(2024, 2, 30);
    EXPECT_FALSE(SystemTimeToTzSpecificLocalTime(&cet, &bad, &local));
}
