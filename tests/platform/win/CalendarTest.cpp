#include "win/Calendar.h"
#include "win/Time.h"

#include "TestZones.h"

#include <gtest/gtest.h>

TEST(Calendar, DaysAndDatesBothWays)
{
    struct Case
    {
        LONGLONG year;
        unsigned month, day;
        LONGLONG days;
        unsigned weekday;
    } cases[] = {
        {1970, 1, 1, 0, 4},       {1969, 12, 31, -1, 3},      {2000, 2, 29, 11016, 2},
        {1601, 1, 1, -134774, 1}, {1, 1, 1, -719162, 1},      {-1, 12, 31, -719529, 5},
        {2024, 3, 31, 19813, 0},  {9999, 12, 31, 2932896, 5},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(win::DaysFromCivil(c.year, c.month, c.day), c.days) << c.year;
        EXPECT_EQ(win::WeekDayOfDays(c.days), c.weekday) << c.year;
        LONGLONG year;
        unsigned month, day;
        win::CivilFromDays(c.days, year, month, day);
        EXPECT_EQ(year, c.year);
        EXPECT_EQ(month, c.month);
        EXPECT_EQ(day, c.day);
    }
    EXPECT_EQ(win::DaysInMonth(1900, 2), 28u);
    EXPECT_EQ(win::DaysInMonth(2000, 2), 29u);
    EXPECT_EQ(win::FloorDiv(-1, 7), -1);
    EXPECT_EQ(win::FloorDiv(7, 7), 1);
}

// A rule whose second reads 60 is malformed like any other field out of range: it never falls,
// so its zone keeps standard time (the Win32 calls and the Tools library's time value alike).
TEST(Calendar, ARuleAtSecondSixtyNeverFalls)
{
    SYSTEMTIME rule = Rule(3, 5, 0, 2);
    rule.wSecond = 59;
    const auto fine = win::ZoneRuleWallTime(rule, 2024);
    ASSERT_TRUE(fine.has_value());
    EXPECT_EQ(*fine, win::DaysFromCivil(2024, 3, 31) * win::kMsPerDay + (2 * 3600 + 59) * 1000);
    rule.wSecond = 60;
    EXPECT_FALSE(win::ZoneRuleWallTime(rule, 2024).has_value());
    rule.wSecond = 0;
    rule.wMilliseconds = 1000;
    EXPECT_FALSE(win::ZoneRuleWallTime(rule, 2024).has_value());

    SYSTEMTIME start = Rule(3, 5, 0, 2);
    start.wSecond = 60;
    const TIME_ZONE_INFORMATION zone = Zone(-60, start, Rule(10, 5, 0, 3));
    const LONGLONG julyNoon = win::DaysFromCivil(2024, 7, 1) * win::kMsPerDay + 12 * 3600'000LL;
    EXPECT_FALSE(win::IsDaylightAt(zone, julyNoon));
    const SYSTEMTIME utc{2024, 7, 1, 1, 12, 0, 0, 0};
    SYSTEMTIME local{};
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(&zone, &utc, &local));
    EXPECT_EQ(local.wHour, 13); // standard time: one hour ahead of UTC, not two
}
