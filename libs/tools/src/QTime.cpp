/*
 * Holds a UTC moment as a day number and the centiseconds within that day, and converts it to and
 * from wall-clock fields in a given time zone. SetTime brings values into range, so m_nCSec stays
 * below one day and is not negative, which comparing and rounding rely on. Conversions join the
 * pair into one 64-bit count, subtract the zone's bias to reach local time or add it to reach UTC,
 * and split the result with FloorDiv. The calendar helpers count days from 1970, so DAY_OF_1970 is
 * added or taken off at that border.
 */
#include "tools/QTime.h"

#include "win/Calendar.h"

#include <climits>
#include <optional>

namespace
{

using win::FloorDiv;

constexpr LONGLONG kCSecPerDay = CQTime::CSEC_PER_DAY;
constexpr LONGLONG kCSecPerMinute = 6000;
constexpr LONGLONG kMsPerCSec = 10;

// Day numbers here count 1 January of year 1 as day 1; the calendar counts from 1970.
LONGLONG DayFromCivil(LONGLONG y, int m, int d)
{
    return win::DaysFromCivil(y, unsigned(m), unsigned(d)) + CQTime::DAY_OF_1970;
}

void CivilFromDay(LONGLONG day, LONGLONG& y, int& m, int& d)
{
    unsigned month, dayOfMonth;
    win::CivilFromDays(day - CQTime::DAY_OF_1970, y, month, dayOfMonth);
    m = int(month);
    d = int(dayOfMonth);
}

int WeekDay(LONGLONG day) // 0 = Sunday
{
    return int(win::WeekDayOfDays(day - CQTime::DAY_OF_1970));
}

LONGLONG YearOfDay(LONGLONG day)
{
    LONGLONG y;
    int m, d;
    CivilFromDay(day, y, m, d);
    return y;
}

bool HasDaylight(const TIME_ZONE_INFORMATION& z)
{
    // Month 0 in a zone rule means there is no such change; both rules are needed for daylight
    // saving.
    return z.StandardDate.wMonth != 0 && z.DaylightDate.wMonth != 0;
}

LONGLONG StandardBiasCSec(const TIME_ZONE_INFORMATION& z)
{
    // Biases are minutes to add to local time to get UTC, so zones east of Greenwich are negative:
    // a Bias of -60 gives -360000 centiseconds.
    return (LONGLONG(z.Bias) + z.StandardBias) * kCSecPerMinute;
}

LONGLONG DaylightBiasCSec(const TIME_ZONE_INFORMATION& z)
{
    return (LONGLONG(z.Bias) + z.DaylightBias) * kCSecPerMinute;
}

// Whether daylight saving is in force at a UTC moment in centiseconds since day 0.
bool IsDaylightAt(const TIME_ZONE_INFORMATION& z, LONGLONG utc)
{
    return win::IsDaylightAt(z, (utc - CQTime::DAY_OF_1970 * kCSecPerDay) * kMsPerCSec);
}

// The local day (day number) on which a zone rule falls in `year`, if it falls.
std::optional<LONGLONG> RuleDay(const SYSTEMTIME& rule, LONGLONG year)
{
    const auto wall = win::ZoneRuleWallTime(rule, year);
    if (!wall)
        return std::nullopt;
    return FloorDiv(*wall, win::kMsPerDay) + CQTime::DAY_OF_1970;
}

// Centiseconds since day 0 of a wall-clock time, or nothing for fields out of range. The day
// may be one past the month's end (the next month's first day).
std::optional<LONGLONG> WallCSec(int nYear, int nMonth, int nDay, int nHour, int nMinute,
                                 int nSecond, int nCSec)
{
    // The month is checked before DaysInMonth is asked about it.
    if (nYear < 1 || nYear > 9999 || nMonth < 1 || nMonth > 12 || nDay < 1 ||
        nDay > int(win::DaysInMonth(nYear, unsigned(nMonth))) + 1 || nHour < 0 || nHour > 23 ||
        nMinute < 0 || nMinute > 59 || nSecond < 0 || nSecond > 59 || nCSec < 0 || nCSec > 99)
        return std::nullopt;
    // For 01:02:03.04 the time part is ((1 * 60 + 2) * 60 + 3) * 100 + 4 = 372304.
    return DayFromCivil(nYear, nMonth, nDay) * kCSecPerDay +
           ((nHour * 60LL + nMinute) * 60 + nSecond) * 100 + nCSec;
}

// Fills the fields of a wall-clock time in centiseconds since day 0.
BOOL FillSystemTime(LONGLONG wall, SYSTEMTIME* pst)
{
    // Rounding down keeps the rest non-negative before day 0: a wall of -1 is day -1 with the last
    // centisecond of that day, where plain division would give day 0 and -1.
    const LONGLONG day = FloorDiv(wall, kCSecPerDay);
    const LONGLONG csec = wall - day * kCSecPerDay;
    LONGLONG y;
    int m, d;
    CivilFromDay(day, y, m, d);
    // The year must fit a WORD; failing here leaves *pst untouched.
    if (y < 0 || y > 0xFFFF)
        return FALSE;
    pst->wYear = WORD(y);
    pst->wMonth = WORD(m);
    pst->wDay = WORD(d);
    pst->wDayOfWeek = WORD(WeekDay(day));
    pst->wHour = WORD(csec / 360000);
    pst->wMinute = WORD(csec / 6000 % 60);
    pst->wSecond = WORD(csec / 100 % 60);
    pst->wMilliseconds = WORD(csec % 100 * 10);
    return TRUE;
}

} // namespace

CQTime::CQTime() : m_nDay(0), m_nCSec(0) {}

CQTime::CQTime(const CQTime& other) = default;

CQTime::CQTime(LONG nDay, LONG nCSec) : m_nDay(0), m_nCSec(0)
{
    SetTime(nDay, nCSec);
}

CQTime::~CQTime() = default;

CQTime& CQTime::operator=(const CQTime& other) = default;

// Carries whole days out of nCSec in either direction: day 5 with -1 becomes day 4 with its last
// centisecond. When the day is held at a limit, the centiseconds are kept as they are.
void CQTime::SetTime(LONG nDay, LONG nCSec)
{
    LONGLONG day = LONGLONG(nDay) + FloorDiv(nCSec, kCSecPerDay);
    LONGLONG csec = nCSec - FloorDiv(nCSec, kCSecPerDay) * kCSecPerDay;
    // A day number beyond the 32-bit range (only from a corrupt peer value) is held at its end.
    if (day > INT_MAX)
        day = INT_MAX;
    else if (day < INT_MIN)
        day = INT_MIN;
    m_nDay = LONG(day);
    m_nCSec = LONG(csec);
}

LONGLONG CQTime::GetDiffCSec(const CQTime& a, const CQTime& b)
{
    // The days are widened before the multiplication, since a difference of 249 days in
    // centiseconds already overflows 32 bits.
    return (LONGLONG(a.m_nDay) - b.m_nDay) * kCSecPerDay + (LONGLONG(a.m_nCSec) - b.m_nCSec);
}

void CQTime::OffsetCSecond(LONGLONG nCSec)
{
    // The carry is worked out in 64 bits because SetTime takes LONGs and the offset may be far
    // larger than one.
    LONGLONG total = LONGLONG(m_nCSec) + nCSec;
    LONGLONG days = FloorDiv(total, kCSecPerDay);
    LONGLONG day = m_nDay + days;
    SetTime(LONG(day > INT_MAX   ? INT_MAX
                 : day < INT_MIN ? INT_MIN
                                 : day),
            LONG(total - days * kCSecPerDay));
}

int CQTime::Compare(const CQTime& other) const
{
    if (m_nDay != other.m_nDay)
        return m_nDay < other.m_nDay ? -1 : 1;
    if (m_nCSec != other.m_nCSec)
        return m_nCSec < other.m_nCSec ? -1 : 1;
    return 0;
}

BOOL CQTime::GetLocalSystemTime(const TIME_ZONE_INFORMATION* pZone, SYSTEMTIME* pst,
                                int* pbDaylight) const
{
    if (pZone == nullptr || pst == nullptr)
        return FALSE;
    LONGLONG utc = LONGLONG(m_nDay) * kCSecPerDay + m_nCSec;
    // Daylight saving is decided from UTC, which has no repeated or skipped hour, so the answer is
    // unambiguous.
    bool daylight = IsDaylightAt(*pZone, utc);
    LONGLONG local = utc - (daylight ? DaylightBiasCSec(*pZone) : StandardBiasCSec(*pZone));
    if (!FillSystemTime(local, pst))
        return FALSE;
    if (pbDaylight != nullptr)
        *pbDaylight = daylight ? 1 : 0;
    return TRUE;
}

BOOL CQTime::SetLocalTime(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond,
                          int nCSec, const TIME_ZONE_INFORMATION* pZone, int nDaylight)
{
    const auto wallTime = WallCSec(nYear, nMonth, nDay, nHour, nMinute, nSecond, nCSec);
    if (pZone == nullptr || !wallTime)
        return FALSE;
    const LONGLONG wall = *wallTime;
    LONGLONG asStandard = wall + StandardBiasCSec(*pZone);
    LONGLONG asDaylight = wall + DaylightBiasCSec(*pZone);
    bool standardFits = !IsDaylightAt(*pZone, asStandard);
    bool daylightFits = IsDaylightAt(*pZone, asDaylight);
    // Each reading fits if the zone agrees with it at the moment it gives. In the repeated autumn
    // hour both fit and nDaylight chooses. In the skipped spring hour neither fits and standard is
    // taken: with a bias of -60, and daylight saving starting at 02:00, 02:30 becomes 01:30 UTC,
    // which reads back as 03:30.
    LONGLONG utc = (daylightFits && (!standardFits || nDaylight != 0)) ? asDaylight : asStandard;
    LONGLONG day = FloorDiv(utc, kCSecPerDay);
    SetTime(LONG(day), LONG(utc - day * kCSecPerDay));
    return TRUE;
}

int CQTime::GetDSTState(const TIME_ZONE_INFORMATION* pZone) const
{
    if (pZone == nullptr || !HasDaylight(*pZone))
        return DST_NONE;
    LONGLONG utc = LONGLONG(m_nDay) * kCSecPerDay + m_nCSec;
    bool daylight = IsDaylightAt(*pZone, utc);
    LONGLONG local = utc - (daylight ? DaylightBiasCSec(*pZone) : StandardBiasCSec(*pZone));
    LONGLONG day = FloorDiv(local, kCSecPerDay);
    // The rules are looked up for the local year, which near New Year can differ from the UTC one.
    LONGLONG year = YearOfDay(day);
    const auto startDay = RuleDay(pZone->DaylightDate, year);
    const auto endDay = RuleDay(pZone->StandardDate, year);
    if (!startDay || !endDay)
        return DST_NONE;
    if (*startDay == day)
        return DST_BEGIN;
    if (*endDay == day)
        return DST_END;
    // Away from the change days the whole day has one state, so a single test at noon settles it.
    // The standard bias will do even in summer, as an hour's shift stays well inside the day.
    LONGLONG noon = day * kCSecPerDay + kCSecPerDay / 2 + StandardBiasCSec(*pZone);
    return IsDaylightAt(*pZone, noon) ? DST_ALL : DST_NONE;
}

time_t CQTime::GetGMTTimeT() const
{
    // Centiseconds are dropped, and since they are never negative this rounds down for moments
    // before 1970 too.
    return time_t((LONGLONG(m_nDay) - DAY_OF_1970) * 86400 + m_nCSec / 100);
}

void CQTime::GetTime(LONG* pnDay, LONG* pnCSec) const
{
    if (pnDay != nullptr)
        *pnDay = m_nDay;
    if (pnCSec != nullptr)
        *pnCSec = m_nCSec;
}

CQTime CQTime::ClearSecond() const
{
    // Rounds down to the minute: 372304 % 6000 is 304, leaving 372000, which is 01:02:00.
    return CQTime(m_nDay, m_nCSec - m_nCSec % LONG(kCSecPerMinute));
}

BOOL CQTime::GetLocalSystemTimeNDST(const TIME_ZONE_INFORMATION* pZone, SYSTEMTIME* pst) const
{
    if (pZone == nullptr || pst == nullptr)
        return FALSE;
    const LONGLONG utc = LONGLONG(m_nDay) * kCSecPerDay + m_nCSec;
    // Applies the standard bias all year, so in summer the result differs from GetLocalSystemTime
    // by the daylight shift.
    return FillSystemTime(utc - StandardBiasCSec(*pZone), pst);
}

BOOL CQTime::SetLocalTimeNDST(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond,
                              int nCSec, const TIME_ZONE_INFORMATION* pZone, int /*nUnused*/)
{
    const auto wall = WallCSec(nYear, nMonth, nDay, nHour, nMinute, nSecond, nCSec);
    if (pZone == nullptr || !wall)
        return FALSE;
    const LONGLONG utc = *wall + StandardBiasCSec(*pZone);
    const LONGLONG day = FloorDiv(utc, kCSecPerDay);
    SetTime(LONG(day), LONG(utc - day * kCSecPerDay));
    return TRUE;
}

BOOL CQTime::GetLocalDayZone(const TIME_ZONE_INFORMATION* pZone, CQTime* pStart, CQTime* pEnd) const
{
    SYSTEMTIME st{};
    if (!GetLocalSystemTime(pZone, &st, nullptr))
        return FALSE;
    CQTime start, next;
    // The day one past the month's end is the next month's first, December's included.
    if (!start.SetLocalTime(st.wYear, st.wMonth, st.wDay, 0, 0, 0, 0, pZone, 1) ||
        !next.SetLocalTime(st.wYear, st.wMonth, st.wDay + 1, 0, 0, 0, 0, pZone, 1))
        return FALSE;
    // The end is the day's last centisecond, not the next midnight. Both midnights are converted
    // separately, so a day of 23 or 25 hours gets its true length.
    next.OffsetCSecond(-1);
    if (pStart != nullptr)
        *pStart = start;
    if (pEnd != nullptr)
        *pEnd = next;
    return TRUE;
}

BOOL CQTime::GetGMTSystemTime(SYSTEMTIME* pst) const
{
    if (pst == nullptr)
        return FALSE;
    return FillSystemTime(LONGLONG(m_nDay) * kCSecPerDay + m_nCSec, pst);
}

// Despite the name this is the current UTC time from the system clock, not time since start-up.
// Nanoseconds are cut to centiseconds: 250000000 gives 25.
CQTime CQTime::GetTickCount(const TIME_ZONE_INFORMATION* /*pZone*/)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const LONGLONG secs = LONGLONG(now.tv_sec);
    const LONGLONG day = FloorDiv(secs, 86400LL);
    return CQTime(LONG(day + DAY_OF_1970),
                  LONG((secs - day * 86400) * 100 + now.tv_nsec / 10000000));
}
