#include "tools/QTime.h"

#include <climits>

namespace
{

constexpr LONGLONG kCSecPerDay = CQTime::CSEC_PER_DAY;
constexpr LONGLONG kCSecPerMinute = 6000;

LONGLONG FloorDiv(LONGLONG a, LONGLONG b)
{
    LONGLONG q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

bool IsLeapYear(LONGLONG y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(LONGLONG y, int m)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return (m == 2 && IsLeapYear(y)) ? 29 : days[m - 1];
}

// Day number of a civil date (1 January of year 1 = day 1). The day may run past the month.
LONGLONG DayFromCivil(LONGLONG y, int m, int d)
{
    y -= m <= 2;
    LONGLONG era = FloorDiv(y, 400);
    LONGLONG yoe = y - era * 400;
    LONGLONG doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    LONGLONG doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 305;
}

void CivilFromDay(LONGLONG day, LONGLONG& y, int& m, int& d)
{
    LONGLONG z = day + 305;
    LONGLONG era = FloorDiv(z, 146097);
    LONGLONG doe = z - era * 146097;
    LONGLONG yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    LONGLONG doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    LONGLONG mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

int WeekDay(LONGLONG day) // 0 = Sunday; day 1 was a Monday
{
    return int(day - FloorDiv(day, 7) * 7);
}

bool HasDaylight(const TIME_ZONE_INFORMATION& z)
{
    return z.StandardDate.wMonth != 0 && z.DaylightDate.wMonth != 0;
}

// The local wall-clock moment (centiseconds since day 0) at which a rule fires in a year.
// Rules with wYear 0 name the wDayOfWeek of week wDay (5 = last) of wMonth; rules with a year
// name one date and fire in that year only. Malformed rules never fire.
bool RuleWallTime(const SYSTEMTIME& r, LONGLONG year, LONGLONG& wall)
{
    if (r.wMonth < 1 || r.wMonth > 12 || r.wHour > 23 || r.wMinute > 59 || r.wSecond > 59 ||
        r.wMilliseconds > 999)
        return false;
    int dim = DaysInMonth(year, r.wMonth);
    int day;
    if (r.wYear != 0)
    {
        if (r.wYear != year || r.wDay < 1 || r.wDay > dim)
            return false;
        day = r.wDay;
    }
    else
    {
        if (r.wDay < 1 || r.wDay > 5 || r.wDayOfWeek > 6)
            return false;
        int first = WeekDay(DayFromCivil(year, r.wMonth, 1));
        day = 1 + (r.wDayOfWeek - first + 7) % 7 + (r.wDay - 1) * 7;
        while (day > dim)
            day -= 7;
    }
    wall = DayFromCivil(year, r.wMonth, day) * kCSecPerDay +
           ((r.wHour * 60LL + r.wMinute) * 60 + r.wSecond) * 100 + r.wMilliseconds / 10;
    return true;
}

LONGLONG StandardBiasCSec(const TIME_ZONE_INFORMATION& z)
{
    return (LONGLONG(z.Bias) + z.StandardBias) * kCSecPerMinute;
}

LONGLONG DaylightBiasCSec(const TIME_ZONE_INFORMATION& z)
{
    return (LONGLONG(z.Bias) + z.DaylightBias) * kCSecPerMinute;
}

LONGLONG YearOfDay(LONGLONG day)
{
    LONGLONG y;
    int m, d;
    CivilFromDay(day, y, m, d);
    return y;
}

// Whether daylight saving is in force at a UTC moment. Daylight saving begins at the
// daylight rule's time read as standard time and ends at the standard rule's time read as
// daylight time; when it begins later in the year than it ends (southern zones) it spans
// the new year.
bool IsDaylightAt(const TIME_ZONE_INFORMATION& z, LONGLONG utc)
{
    if (!HasDaylight(z))
        return false;
    LONGLONG year = YearOfDay(FloorDiv(utc - StandardBiasCSec(z), kCSecPerDay));
    LONGLONG startWall, endWall;
    if (!RuleWallTime(z.DaylightDate, year, startWall) ||
        !RuleWallTime(z.StandardDate, year, endWall))
        return false;
    LONGLONG start = startWall + StandardBiasCSec(z);
    LONGLONG end = endWall + DaylightBiasCSec(z);
    if (start < end)
        return utc >= start && utc < end;
    return utc >= start || utc < end;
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
    return (LONGLONG(a.m_nDay) - b.m_nDay) * kCSecPerDay + (LONGLONG(a.m_nCSec) - b.m_nCSec);
}

void CQTime::OffsetCSecond(LONGLONG nCSec)
{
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
    bool daylight = IsDaylightAt(*pZone, utc);
    LONGLONG local = utc - (daylight ? DaylightBiasCSec(*pZone) : StandardBiasCSec(*pZone));
    LONGLONG day = FloorDiv(local, kCSecPerDay);
    LONGLONG csec = local - day * kCSecPerDay;
    LONGLONG y;
    int m, d;
    CivilFromDay(day, y, m, d);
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
    if (pbDaylight != nullptr)
        *pbDaylight = daylight ? 1 : 0;
    return TRUE;
}

BOOL CQTime::SetLocalTime(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond,
                          int nMilliseconds, const TIME_ZONE_INFORMATION* pZone, int nDaylight)
{
    if (pZone == nullptr || nYear < 1 || nYear > 9999 || nMonth < 1 || nMonth > 12 || nDay < 1 ||
        nDay > DaysInMonth(nYear, nMonth) + 1 || nHour < 0 || nHour > 23 || nMinute < 0 ||
        nMinute > 59 || nSecond < 0 || nSecond > 59 || nMilliseconds < 0 || nMilliseconds > 999)
        return FALSE;
    LONGLONG wall = DayFromCivil(nYear, nMonth, nDay) * kCSecPerDay +
                    ((nHour * 60LL + nMinute) * 60 + nSecond) * 100 + nMilliseconds / 10;
    LONGLONG asStandard = wall + StandardBiasCSec(*pZone);
    LONGLONG asDaylight = wall + DaylightBiasCSec(*pZone);
    bool standardFits = !IsDaylightAt(*pZone, asStandard);
    bool daylightFits = IsDaylightAt(*pZone, asDaylight);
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
    LONGLONG year = YearOfDay(day);
    LONGLONG startWall, endWall;
    if (!RuleWallTime(pZone->DaylightDate, year, startWall) ||
        !RuleWallTime(pZone->StandardDate, year, endWall))
        return DST_NONE;
    if (FloorDiv(startWall, kCSecPerDay) == day)
        return DST_BEGIN;
    if (FloorDiv(endWall, kCSecPerDay) == day)
        return DST_END;
    LONGLONG noon = day * kCSecPerDay + kCSecPerDay / 2 + StandardBiasCSec(*pZone);
    return IsDaylightAt(*pZone, noon) ? DST_ALL : DST_NONE;
}

time_t CQTime::GetGMTTimeT() const
{
    return time_t((LONGLONG(m_nDay) - DAY_OF_1970) * 86400 + m_nCSec / 100);
}
