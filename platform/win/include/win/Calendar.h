// The civil calendar (proleptic Gregorian) and the daylight-saving rule of a zone given in the
// Win32 form. The Win32 time calls and the Tools library's time value both decide daylight saving
// here, so the two never disagree.
#pragma once

#include "win/WinTypes.h"

#include <optional>

namespace win
{

constexpr LONGLONG kMsPerMinute = 60'000;
constexpr LONGLONG kMsPerDay = 86'400'000;

// a / b rounded towards minus infinity (b > 0).
LONGLONG FloorDiv(LONGLONG a, LONGLONG b);

bool IsLeapYear(LONGLONG year);
unsigned DaysInMonth(LONGLONG year, unsigned month);
// Days since 1970-01-01 of a date; a day past the end of the month runs on into the next.
LONGLONG DaysFromCivil(LONGLONG year, unsigned month, unsigned day);
void CivilFromDays(LONGLONG days, LONGLONG& year, unsigned& month, unsigned& day);
// The weekday of a day counted from 1970-01-01, 0 = Sunday.
unsigned WeekDayOfDays(LONGLONG days);

// When a zone rule (DaylightDate or StandardDate) falls in `year`, as milliseconds since
// 1970-01-01 on the wall clock in force before it. A rule with wYear 0 names weekday wDayOfWeek
// of week wDay (5 = the last) of wMonth and falls every year; a rule with a year falls in that
// year only. A malformed rule (any field out of range, a second of 60 too) never falls.
std::optional<LONGLONG> ZoneRuleWallTime(const SYSTEMTIME& rule, LONGLONG year);

// Whether daylight saving is in force at a UTC moment (milliseconds since 1970-01-01). It begins
// at the daylight rule's time read as standard time and ends at the standard rule's time read as
// daylight time; when it begins later in the year than it ends (southern zones) it spans the new
// year. A zone without both rules, or with a rule that does not fall that year, has none.
bool IsDaylightAt(const TIME_ZONE_INFORMATION& zone, LONGLONG utcMs);

} // namespace win
