/*
 * Converts dates to day numbers counted from 1970-01-01 and back, and decides from them whether a
 * zone has daylight saving at a given moment. IsDaylightAt finds the local year of a UTC time, has
 * ZoneRuleWallTime place both changeovers in that year, and shifts these to UTC to compare. Days
 * and milliseconds before 1970 are negative, so divisions that may meet them go through FloorDiv.
 */
#include "win/Calendar.h"

namespace win
{

LONGLONG FloorDiv(LONGLONG a, LONGLONG b)
{
    // C++ division rounds toward zero, so a negative inexact quotient is lowered by one: -1 / 7
    // gives -1, not 0. This holds for positive b.
    const LONGLONG q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

bool IsLeapYear(LONGLONG year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// month must be 1 to 12; it indexes the table unchecked.
unsigned DaysInMonth(LONGLONG year, unsigned month)
{
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Counted in 400-year eras from 0000-03-01, so the leap day ends each counted year.
LONGLONG DaysFromCivil(LONGLONG year, unsigned month, unsigned day)
{
    year -= month <= 2;
    const LONGLONG era = FloorDiv(year, 400);
    const unsigned yoe = static_cast<unsigned>(year - era * 400);
    // Months count from March as 0, and the formula gives the days before each: April is (153 + 2)
    // / 5 = 31.
    const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<LONGLONG>(doe) - 719468;
}

void CivilFromDays(LONGLONG days, LONGLONG& year, unsigned& month, unsigned& day)
{
    days += 719468;
    const LONGLONG era = FloorDiv(days, 146097);
    const unsigned doe = static_cast<unsigned>(days - era * 146097);
    // Leap days are taken out before dividing: day 1460, a 29 February, gives 1459 / 365 = 3 and
    // stays in year 3 instead of opening year 4.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<LONGLONG>(yoe) + era * 400 + (month <= 2);
}

unsigned WeekDayOfDays(LONGLONG days)
{
    constexpr LONGLONG kThursday = 4; // 1970-01-01
    return static_cast<unsigned>(days + kThursday - FloorDiv(days + kThursday, 7) * 7);
}

std::optional<LONGLONG> ZoneRuleWallTime(const SYSTEMTIME& rule, LONGLONG year)
{
    if (rule.wMonth < 1 || rule.wMonth > 12 || rule.wHour > 23 || rule.wMinute > 59 ||
        rule.wSecond > 59 || rule.wMilliseconds > 999)
        return std::nullopt;
    const unsigned inMonth = DaysInMonth(year, rule.wMonth);
    unsigned day = rule.wDay;
    if (rule.wYear != 0)
    {
        if (rule.wYear != year || day < 1 || day > inMonth)
            return std::nullopt;
    }
    else
    {
        if (rule.wDay < 1 || rule.wDay > 5 || rule.wDayOfWeek > 6)
            return std::nullopt;
        const unsigned first = WeekDayOfDays(DaysFromCivil(year, rule.wMonth, 1));
        // The first such weekday, then whole weeks on. Last Sunday of October 2024: the 1st is a
        // Tuesday (2), so 1 + 5 + 28 = 34, which the loop brings back to 27.
        day = 1 + (rule.wDayOfWeek + 7 - first) % 7 + (rule.wDay - 1) * 7u;
        while (day > inMonth)
            day -= 7;
    }
    return DaysFromCivil(year, rule.wMonth, day) * kMsPerDay +
           ((rule.wHour * 60LL + rule.wMinute) * 60 + rule.wSecond) * 1000 + rule.wMilliseconds;
}

bool IsDaylightAt(const TIME_ZONE_INFORMATION& zone, LONGLONG utcMs)
{
    if (zone.DaylightDate.wMonth == 0 || zone.StandardDate.wMonth == 0)
        return false;
    const LONGLONG standardOffset = (LONGLONG(zone.Bias) + zone.StandardBias) * kMsPerMinute;
    const LONGLONG daylightOffset = (LONGLONG(zone.Bias) + zone.DaylightBias) * kMsPerMinute;
    LONGLONG year;
    unsigned month, day;
    // The year is read in local standard time, since near New Year it can differ from the UTC
    // year.
    CivilFromDays(FloorDiv(utcMs - standardOffset, kMsPerDay), year, month, day);
    const auto start = ZoneRuleWallTime(zone.DaylightDate, year);
    const auto end = ZoneRuleWallTime(zone.StandardDate, year);
    if (!start || !end)
        return false;
    // With Bias -60 and DaylightBias -60, a start at 02:00 and an end at 03:00 both fall at 01:00
    // UTC.
    const LONGLONG startUtc = *start + standardOffset; // the start is told in standard time
    const LONGLONG endUtc = *end + daylightOffset;     // the end in daylight time
    if (startUtc < endUtc)
        return utcMs >= startUtc && utcMs < endUtc; // northern: summer within the year
    return utcMs >= startUtc || utcMs < endUtc;     // southern: summer across the new year
}

} // namespace win
