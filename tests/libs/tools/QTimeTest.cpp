/*
 * Checks a time value made of a day number and the centiseconds of that day, both in UTC, and its
 * conversion to and from local time under Win32 time zone records. Expected moments are mostly
 * built by Utc, which goes through SetLocalTime with a zone of no offset, and ExpectLocal checks
 * the way back field by field. A fault in SetLocalTime therefore shows up in many tests at once;
 * the day-number test ties the pair to fixed numbers. The zones cover both hemispheres, since
 * daylight saving lies within one year in the north and spans the new year in the south.
 */
#include "tools/QTime.h"

#include "TestZones.h"

#include <gtest/gtest.h>

#include <ctime>

namespace
{

// New York: daylight saving from the 2nd Sunday of March 02:00 to the 1st Sunday of November 02:00.
const TIME_ZONE_INFORMATION kNewYork = Zone(300, Rule(3, 2, 0, 2), Rule(11, 1, 0, 2));
// Sydney: daylight saving from the 1st Sunday of October 02:00 to the 1st Sunday of April 03:00.
const TIME_ZONE_INFORMATION kSydney = Zone(-600, Rule(10, 1, 0, 2), Rule(4, 1, 0, 3));
// A rule date with month 0 means, in a Win32 zone record, that the zone has no daylight saving.
const TIME_ZONE_INFORMATION kUtc = Zone(0, SYSTEMTIME{}, SYSTEMTIME{});

// The last parameter is in centiseconds, 0 to 99. The daylight flag passed on as 1 has no effect,
// as this zone has no daylight time. A failed conversion is reported but does not stop the caller.
CQTime Utc(int y, int mo, int d, int h, int mi, int s, int cs = 0)
{
    CQTime t;
    EXPECT_TRUE(t.SetLocalTime(y, mo, d, h, mi, s, cs, &kUtc, 1));
    return t;
}

// Expected local fields; daylight is 1 while daylight time is in force and 0 in standard time.
struct Local
{
    int y, mo, d, h, mi, s, daylight;
};

void ExpectLocal(const CQTime& t, const TIME_ZONE_INFORMATION& z, const Local& want)
{
    SYSTEMTIME st{};
    // Starts at a value that is neither flag, so a call that leaves it unwritten fails the
    // comparison below.
    int daylight = -1;
    // A failed assertion leaves only this helper; the calling test goes on with its next case.
    ASSERT_TRUE(t.GetLocalSystemTime(&z, &st, &daylight));
    EXPECT_EQ(st.wYear, want.y);
    EXPECT_EQ(st.wMonth, want.mo);
    EXPECT_EQ(st.wDay, want.d);
    EXPECT_EQ(st.wHour, want.h);
    EXPECT_EQ(st.wMinute, want.mi);
    EXPECT_EQ(st.wSecond, want.s);
    EXPECT_EQ(daylight, want.daylight);
}

} // namespace

TEST(QTime, DayNumbersCountFromYearOne)
{
    CQTime epoch = Utc(1970, 1, 1, 0, 0, 0);
    EXPECT_EQ(epoch.GetTotalDay(), CQTime::DAY_OF_1970);
    EXPECT_EQ(epoch.GetCSecPDay(), 0);
    EXPECT_EQ(epoch.GetGMTTimeT(), 0);
    EXPECT_FALSE(epoch.IsNull());

    CQTime t = Utc(2026, 3, 8, 7, 0, 0, 99); // the 7th field is centiseconds
    EXPECT_EQ(t.GetTotalDay(), 739683);
    EXPECT_EQ(t.GetCSecPDay(), 7 * 360000 + 99);
    // Day 739683 lies 20520 days after the epoch: 20520 * 86400 + 7 * 3600 = 1772953200. The 99
    // centiseconds are dropped, not rounded up.
    EXPECT_EQ(t.GetGMTTimeT(), 1772953200);
    EXPECT_EQ(Utc(2038, 1, 19, 3, 14, 8).GetGMTTimeT(), 2147483648LL); // past 32 bits

    SYSTEMTIME st{};
    ASSERT_TRUE(t.GetLocalSystemTime(&kUtc, &st, nullptr));
    EXPECT_EQ(st.wDayOfWeek, 0); // a Sunday
    // 99 centiseconds become 990 milliseconds, so the last digit of the milliseconds is always 0.
    EXPECT_EQ(st.wMilliseconds, 990);
}

TEST(QTime, NullArithmeticAndOrder)
{
    CQTime t;
    EXPECT_TRUE(t.IsNull());
    t.SetTime(10, 5);
    EXPECT_FALSE(t.IsNull());
    // Day 0 with centisecond 0 is the null value itself, so setting both to zero makes a time null
    // again.
    t.SetTime(0, 0);
    EXPECT_TRUE(t.IsNull());

    // Centiseconds outside the day carry into the day number.
    CQTime a(5, -1);
    EXPECT_EQ(a.GetTotalDay(), 4);
    EXPECT_EQ(a.GetCSecPDay(), CQTime::CSEC_PER_DAY - 1);
    CQTime b(5, CQTime::CSEC_PER_DAY + 7);
    EXPECT_EQ(b.GetTotalDay(), 6);
    EXPECT_EQ(b.GetCSecPDay(), 7);

    // The value stands at the last centisecond of day 4, so two more lead to centisecond 1 of day
    // 5, and three back from there to two before the end of day 4.
    a.OffsetCSecond(2);
    EXPECT_EQ(a, CQTime(5, 1));
    a.OffsetCSecond(-3);
    EXPECT_EQ(a, CQTime(4, CQTime::CSEC_PER_DAY - 2));
    a.OffsetCSecond(100LL * CQTime::CSEC_PER_DAY);
    EXPECT_EQ(a, CQTime(104, CQTime::CSEC_PER_DAY - 2));

    CQTime later(739683, 100), earlier(739000, 200);
    // The days differ by 683 and the centiseconds by 100 - 200 = -100. 683 days are 5901120000
    // centiseconds, more than 32 bits hold, hence the LL.
    EXPECT_EQ(CQTime::GetDiffCSec(later, earlier), 683LL * CQTime::CSEC_PER_DAY - 100);
    EXPECT_EQ(CQTime::GetDiffCSec(earlier, later), -(683LL * CQTime::CSEC_PER_DAY - 100));
    EXPECT_LT(earlier.Compare(later), 0);
    EXPECT_GT(later.Compare(earlier), 0);
    EXPECT_TRUE(earlier < later && earlier <= later && later > earlier && later >= earlier);
    EXPECT_TRUE(earlier != later && !(earlier == later));
    CQTime copy(later);
    EXPECT_EQ(copy.Compare(later), 0);
}

TEST(QTime, LocalTimeAcrossNorthernDaylightSaving)
{
    // New York is 5 hours behind UTC in standard time. At 07:00 UTC on 8 March the clock would
    // show 02:00 and jumps to 03:00; at 06:00 UTC on 1 November it falls from 02:00 back to 01:00,
    // so that hour shows twice with different flags. In the last case the local year is still 2026
    // while the UTC year is 2027.
    const struct
    {
        CQTime utc;
        Local local;
    } cases[] = {
        {Utc(2026, 1, 15, 12, 0, 0), {2026, 1, 15, 7, 0, 0, 0}},
        {Utc(2026, 3, 8, 6, 59, 59), {2026, 3, 8, 1, 59, 59, 0}},
        {Utc(2026, 3, 8, 7, 0, 0), {2026, 3, 8, 3, 0, 0, 1}},
        {Utc(2026, 7, 1, 3, 0, 0), {2026, 6, 30, 23, 0, 0, 1}},
        {Utc(2026, 11, 1, 5, 59, 59), {2026, 11, 1, 1, 59, 59, 1}},
        {Utc(2026, 11, 1, 6, 0, 0), {2026, 11, 1, 1, 0, 0, 0}},
        {Utc(2027, 1, 1, 4, 0, 0), {2026, 12, 31, 23, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        // Failures are reported at lines inside ExpectLocal, so the trace is what tells which case
        // they belong to.
        SCOPED_TRACE(testing::Message() << c.local.mo << "/" << c.local.d << " " << c.local.h);
        ExpectLocal(c.utc, kNewYork, c.local);
    }
}

TEST(QTime, LocalTimeAcrossSouthernDaylightSaving)
{
    // Sydney is 10 hours ahead, 11 in daylight time, so both changes fall at 16:00 UTC on the day
    // before the local date. In April that moment would be 03:00 daylight time and shows as 02:00;
    // in October it would be 02:00 standard time and shows as 03:00.
    const struct
    {
        CQTime utc;
        Local local;
    } cases[] = {
        // Summer spans the new year.
        {Utc(2026, 1, 15, 0, 0, 0), {2026, 1, 15, 11, 0, 0, 1}},
        {Utc(2026, 12, 31, 14, 0, 0), {2027, 1, 1, 1, 0, 0, 1}},
        // Ends on 5 April 2026 at 03:00 daylight time.
        {Utc(2026, 4, 4, 15, 59, 59), {2026, 4, 5, 2, 59, 59, 1}},
        {Utc(2026, 4, 4, 16, 0, 0), {2026, 4, 5, 2, 0, 0, 0}},
        {Utc(2026, 7, 1, 0, 0, 0), {2026, 7, 1, 10, 0, 0, 0}},
        // Begins on 4 October 2026 at 02:00 standard time.
        {Utc(2026, 10, 3, 15, 59, 59), {2026, 10, 4, 1, 59, 59, 0}},
        {Utc(2026, 10, 3, 16, 0, 0), {2026, 10, 4, 3, 0, 0, 1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.local.mo << "/" << c.local.d << " " << c.local.h);
        ExpectLocal(c.utc, kSydney, c.local);
    }
}

TEST(QTime, SetLocalTimeRoundTripsAndResolvesTheChangeHours)
{
    CQTime t;
    // Plain local times of both zones come back unchanged.
    ASSERT_TRUE(t.SetLocalTime(2026, 7, 4, 12, 30, 15, 0, &kNewYork, 1));
    // Daylight time is 4 hours behind UTC: 12:30:15 becomes 16:30:15.
    EXPECT_EQ(t, Utc(2026, 7, 4, 16, 30, 15));
    ASSERT_TRUE(t.SetLocalTime(2026, 1, 1, 0, 0, 0, 0, &kSydney, 1));
    // Local midnight less 11 hours is 13:00 on the day before, which is also in the previous year.
    EXPECT_EQ(t, Utc(2025, 12, 31, 13, 0, 0));
    ExpectLocal(t, kSydney, {2026, 1, 1, 0, 0, 0, 1});

    // 01:30 happens twice on 1 November in New York: the flag picks daylight or standard.
    ASSERT_TRUE(t.SetLocalTime(2026, 11, 1, 1, 30, 0, 0, &kNewYork, 1));
    // 01:30 plus 4 hours gives 05:30 UTC for the daylight reading, plus 5 hours gives 06:30 for
    // the standard one: the same clock time, one hour apart.
    EXPECT_EQ(t, Utc(2026, 11, 1, 5, 30, 0));
    ASSERT_TRUE(t.SetLocalTime(2026, 11, 1, 1, 30, 0, 0, &kNewYork, 0));
    EXPECT_EQ(t, Utc(2026, 11, 1, 6, 30, 0));
    // The same in Sydney on 5 April, 02:30.
    ASSERT_TRUE(t.SetLocalTime(2026, 4, 5, 2, 30, 0, 0, &kSydney, 1));
    EXPECT_EQ(t, Utc(2026, 4, 4, 15, 30, 0));
    ASSERT_TRUE(t.SetLocalTime(2026, 4, 5, 2, 30, 0, 0, &kSydney, 0));
    EXPECT_EQ(t, Utc(2026, 4, 4, 16, 30, 0));

    // 02:30 never happens on 8 March in New York: read as standard time, shown as 03:30.
    ASSERT_TRUE(t.SetLocalTime(2026, 3, 8, 2, 30, 0, 0, &kNewYork, 1));
    // 02:30 plus the standard 5 hours is 07:30 UTC, half an hour after the change, and less 4
    // hours it shows as 03:30. The flag asked for daylight time here and for standard time in the
    // Sydney case below, yet both are read as standard.
    ExpectLocal(t, kNewYork, {2026, 3, 8, 3, 30, 0, 1});
    ASSERT_TRUE(t.SetLocalTime(2026, 10, 4, 2, 30, 0, 0, &kSydney, 0));
    ExpectLocal(t, kSydney, {2026, 10, 4, 3, 30, 0, 1});
}

TEST(QTime, SetLocalTimeChecksItsFields)
{
    CQTime t;
    // One past the month's end is the next month's first day.
    ASSERT_TRUE(t.SetLocalTime(2026, 2, 29, 0, 0, 0, 0, &kUtc, 1));
    EXPECT_EQ(t, Utc(2026, 3, 1, 0, 0, 0));
    // 2024 is a leap year, so 30 February is the day just past the end, while in 2026 that day is
    // the 29th and the 30th is refused below.
    ASSERT_TRUE(t.SetLocalTime(2024, 2, 30, 0, 0, 0, 0, &kUtc, 1));
    EXPECT_EQ(t, Utc(2024, 3, 1, 0, 0, 0));
    ASSERT_TRUE(t.SetLocalTime(2026, 12, 32, 0, 0, 0, 0, &kUtc, 1));
    EXPECT_EQ(t, Utc(2027, 1, 1, 0, 0, 0));

    // A refused call must leave the old value whole, without some fields already changed.
    const CQTime before = t;
    // Each row has one field out of range. The last member is passed as centiseconds whatever its
    // name says, so 100 is the first value too large.
    const struct
    {
        int y, mo, d, h, mi, s, ms;
    } bad[] = {
        {2026, 2, 30, 0, 0, 0, 0}, {2026, 0, 1, 0, 0, 0, 0},   {2026, 13, 1, 0, 0, 0, 0},
        {2026, 1, 0, 0, 0, 0, 0},  {2026, 1, 1, 24, 0, 0, 0},  {2026, 1, 1, 0, 60, 0, 0},
        {2026, 1, 1, 0, 0, 60, 0}, {2026, 1, 1, 0, 0, 0, 100}, {0, 1, 1, 0, 0, 0, 0},
        {2026, 1, 1, -1, 0, 0, 0},
    };
    for (const auto& b : bad)
    {
        EXPECT_FALSE(t.SetLocalTime(b.y, b.mo, b.d, b.h, b.mi, b.s, b.ms, &kUtc, 1))
            << b.y << "-" << b.mo << "-" << b.d << " " << b.h << ":" << b.mi << ":" << b.s;
        EXPECT_EQ(t, before);
    }
    EXPECT_FALSE(t.SetLocalTime(2026, 1, 1, 0, 0, 0, 0, nullptr, 1));
    SYSTEMTIME st;
    EXPECT_FALSE(t.GetLocalSystemTime(nullptr, &st, nullptr));
    // The zone and the output are required; only the daylight flag may be null, as the successful
    // calls in other tests show.
    EXPECT_FALSE(t.GetLocalSystemTime(&kUtc, nullptr, nullptr));
}

TEST(QTime, DaylightStateOfALocalDay)
{
    // Takes the local midnight that starts the day and classifies the day from there: no daylight
    // time, all daylight time, or a day in which it begins or ends.
    auto state = [](const TIME_ZONE_INFORMATION& z, int y, int mo, int d)
    {
        CQTime dayStart;
        EXPECT_TRUE(dayStart.SetLocalTime(y, mo, d, 0, 0, 0, 0, &z, 1));
        return dayStart.GetDSTState(&z);
    };
    EXPECT_EQ(state(kNewYork, 2026, 1, 15), CQTime::DST_NONE);
    EXPECT_EQ(state(kNewYork, 2026, 3, 8), CQTime::DST_BEGIN);
    // The day after the change is daylight time from its first moment, so it no longer counts as
    // the beginning.
    EXPECT_EQ(state(kNewYork, 2026, 3, 9), CQTime::DST_ALL);
    EXPECT_EQ(state(kNewYork, 2026, 11, 1), CQTime::DST_END);
    EXPECT_EQ(state(kNewYork, 2026, 11, 2), CQTime::DST_NONE);
    EXPECT_EQ(state(kSydney, 2026, 1, 1), CQTime::DST_ALL);
    EXPECT_EQ(state(kSydney, 2026, 4, 5), CQTime::DST_END);
    EXPECT_EQ(state(kSydney, 2026, 7, 1), CQTime::DST_NONE);
    EXPECT_EQ(state(kSydney, 2026, 10, 4), CQTime::DST_BEGIN);
    EXPECT_EQ(state(kSydney, 2026, 12, 25), CQTime::DST_ALL);
    EXPECT_EQ(state(kUtc, 2026, 7, 1), CQTime::DST_NONE);
    EXPECT_EQ(Utc(2026, 7, 1, 0, 0, 0).GetDSTState(nullptr), CQTime::DST_NONE);

    // The last week of a month (week 5) falls back to the fourth when there is no fifth.
    TIME_ZONE_INFORMATION lastSunday = Zone(-60, Rule(3, 5, 0, 2), Rule(10, 5, 0, 3));
    // March 2026 has five Sundays, the last on the 29th. October 2026 and March 2027 have four, so
    // the same rule gives the 25th and the 28th.
    EXPECT_EQ(state(lastSunday, 2026, 3, 29), CQTime::DST_BEGIN);
    EXPECT_EQ(state(lastSunday, 2026, 10, 25), CQTime::DST_END);
    EXPECT_EQ(state(lastSunday, 2027, 3, 28), CQTime::DST_BEGIN);
}

TEST(QTime, AbsoluteRulesHoldForTheirYearOnly)
{
    // A year in the rule date makes it a fixed date, with wDay as the day of the month and not the
    // week number. Daylight time runs from 12 April 02:00 to 20 September 03:00 in 2026.
    TIME_ZONE_INFORMATION z =
        Zone(-60, SYSTEMTIME{2026, 4, 0, 12, 2, 0, 0, 0}, SYSTEMTIME{2026, 9, 0, 20, 3, 0, 0, 0});
    ExpectLocal(Utc(2026, 4, 12, 0, 59, 0), z, {2026, 4, 12, 1, 59, 0, 0});
    ExpectLocal(Utc(2026, 4, 12, 1, 0, 0), z, {2026, 4, 12, 3, 0, 0, 1});
    ExpectLocal(Utc(2026, 9, 20, 1, 0, 0), z, {2026, 9, 20, 2, 0, 0, 0});
    // A June day of the next year gets only the standard hour: 12:00 becomes 13:00, where daylight
    // time would give 14:00.
    ExpectLocal(Utc(2027, 6, 1, 12, 0, 0), z, {2027, 6, 1, 13, 0, 0, 0});
}

TEST(QTime, MalformedZoneRulesMeanNoDaylightSaving)
{
    // Zone records come from site files: nonsense rules must not shift time or crash.
    const SYSTEMTIME bad[] = {
        Rule(13, 1, 0, 2), Rule(3, 0, 0, 2),  Rule(3, 6, 0, 2),
        Rule(3, 1, 7, 2),  Rule(3, 1, 0, 24), SYSTEMTIME{2026, 3, 0, 32, 2, 0, 0, 0},
    };
    for (const SYSTEMTIME& r : bad)
    {
        // Only the start rule is malformed and the November rule is sound, so one bad rule is
        // enough to turn daylight saving off. 12:00 UTC then shows as 07:00, not 08:00.
        TIME_ZONE_INFORMATION z = Zone(300, r, Rule(11, 1, 0, 2));
        ExpectLocal(Utc(2026, 7, 1, 12, 0, 0), z, {2026, 7, 1, 7, 0, 0, 0});
        EXPECT_EQ(Utc(2026, 7, 1, 12, 0, 0).GetDSTState(&z), CQTime::DST_NONE);
    }
    // Extreme values from a peer neither crash nor wrap.
    CQTime far(INT32_MAX, INT32_MAX);
    // INT32_MAX centiseconds are more than 248 days, but the day number is already at its limit
    // and must stay there instead of wrapping to a negative one.
    EXPECT_EQ(far.GetTotalDay(), INT32_MAX);
    SYSTEMTIME st;
    EXPECT_FALSE(far.GetLocalSystemTime(&kNewYork, &st, nullptr));
    // Day numbers count from year one, so a negative day has no calendar date and the conversion
    // must refuse it.
    CQTime early(INT32_MIN, 0);
    EXPECT_FALSE(early.GetLocalSystemTime(&kNewYork, &st, nullptr));
}

// The time value and the Win32 calls decide daylight saving by one rule: for every zone, sound or
// malformed (a rule at second 60 among them), both give the same local time.
TEST(QTime, AgreesWithTheWin32CallsOnEveryZone)
{
    SYSTEMTIME atSixty = Rule(3, 2, 0, 2);
    atSixty.wSecond = 60;
    // Moves the change to 01:59:59, which is exactly 06:59:59 UTC, one of the moments below. It
    // would show whether the two sides disagree about the very second of the change.
    SYSTEMTIME atLastSecond = Rule(3, 2, 0, 1);
    atLastSecond.wMinute = 59;
    atLastSecond.wSecond = 59;
    const TIME_ZONE_INFORMATION zones[] = {
        kNewYork,
        kSydney,
        kUtc,
        Zone(300, atSixty, Rule(11, 1, 0, 2)),
        Zone(300, atLastSecond, Rule(11, 1, 0, 2)),
        Zone(300, Rule(13, 1, 0, 2), Rule(11, 1, 0, 2)),
    };
    const CQTime moments[] = {
        Utc(2026, 1, 15, 12, 0, 0),   Utc(2026, 3, 8, 6, 59, 59),  Utc(2026, 3, 8, 7, 0, 0),
        Utc(2026, 7, 1, 12, 0, 0),    Utc(2026, 11, 1, 5, 59, 59), Utc(2026, 11, 1, 6, 0, 0),
        Utc(2026, 10, 3, 15, 59, 59), Utc(2026, 10, 3, 16, 0, 0),  Utc(2026, 12, 31, 23, 0, 0),
    };
    for (const TIME_ZONE_INFORMATION& zone : zones)
        for (const CQTime& moment : moments)
        {
            SYSTEMTIME utc{}, fromWin32{}, fromValue{};
            // The Win32 call takes UTC as calendar fields, so the moment is first split up with
            // the zone of no offset.
            ASSERT_TRUE(moment.GetLocalSystemTime(&kUtc, &utc, nullptr));
            ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(&zone, &utc, &fromWin32));
            ASSERT_TRUE(moment.GetLocalSystemTime(&zone, &fromValue, nullptr));
            EXPECT_EQ(fromValue.wDay, fromWin32.wDay) << zone.Bias << " " << utc.wMonth;
            EXPECT_EQ(fromValue.wHour, fromWin32.wHour) << zone.Bias << " " << utc.wMonth;
            EXPECT_EQ(fromValue.wMinute, fromWin32.wMinute);
            EXPECT_EQ(fromValue.wSecond, fromWin32.wSecond);
        }
}

TEST(QTime, SecondsClearedAndBothHalvesRead)
{
    const CQTime t = Utc(2026, 3, 8, 7, 12, 34, 56);
    // Clears the centiseconds together with the seconds: 07:12:34.56 becomes 07:12:00.00. The
    // original is const and stays as it was.
    const CQTime cleared = t.ClearSecond();
    EXPECT_EQ(cleared, Utc(2026, 3, 8, 7, 12, 0));
    EXPECT_EQ(cleared.ClearSecond(), cleared);
    LONG day = 0, csec = 0;
    t.GetTime(&day, &csec);
    EXPECT_EQ(day, t.GetTotalDay());
    EXPECT_EQ(csec, t.GetCSecPDay());

    SYSTEMTIME st{};
    // 7 centiseconds must come out as 70 milliseconds, which a conversion that merely copied the
    // number would miss.
    ASSERT_TRUE(Utc(2026, 12, 31, 23, 59, 58, 7).GetGMTSystemTime(&st));
    EXPECT_EQ(st.wYear, 2026);
    EXPECT_EQ(st.wMonth, 12);
    EXPECT_EQ(st.wDay, 31);
    EXPECT_EQ(st.wHour, 23);
    EXPECT_EQ(st.wMinute, 59);
    EXPECT_EQ(st.wSecond, 58);
    EXPECT_EQ(st.wMilliseconds, 70);
    EXPECT_FALSE(t.GetGMTSystemTime(nullptr));
}

// The local day is 24 hours, or 23 and 25 on the days daylight saving begins and ends; the
// year's last day ends at the next year's first midnight.
TEST(QTime, LocalDayBoundsFollowTheZone)
{
    // The start is the UTC moment of local midnight. In the first case 03:00 UTC on 4 July is
    // still 23:00 on 3 July in New York, so the day began at 04:00 UTC on the 3rd.
    const struct
    {
        const TIME_ZONE_INFORMATION* zone;
        CQTime moment;
        CQTime start;
        LONGLONG hours;
    } cases[] = {
        {&kNewYork, Utc(2026, 7, 4, 3, 0, 0), Utc(2026, 7, 3, 4, 0, 0), 24},
        {&kNewYork, Utc(2026, 3, 8, 12, 0, 0), Utc(2026, 3, 8, 5, 0, 0), 23},
        {&kNewYork, Utc(2026, 11, 1, 12, 0, 0), Utc(2026, 11, 1, 4, 0, 0), 25},
        {&kSydney, Utc(2026, 12, 31, 14, 0, 0), Utc(2026, 12, 31, 13, 0, 0), 24},
        {&kUtc, Utc(2026, 12, 31, 23, 59, 59, 99), Utc(2026, 12, 31, 0, 0, 0), 24},
    };
    for (const auto& c : cases)
    {
        CQTime start, end;
        ASSERT_TRUE(c.moment.GetLocalDayZone(c.zone, &start, &end));
        EXPECT_EQ(start, c.start) << c.zone->Bias;
        // The end is the last centisecond that belongs to the day, not the next midnight, hence
        // one less than the full hours. A 23-hour day gives 23 * 360000 - 1 = 8279999.
        EXPECT_EQ(CQTime::GetDiffCSec(end, start), c.hours * 360000 - 1) << c.zone->Bias;
        EXPECT_LE(start, c.moment);
        EXPECT_GE(end, c.moment);
    }
    CQTime start;
    EXPECT_FALSE(Utc(2026, 1, 1, 0, 0, 0).GetLocalDayZone(nullptr, &start, nullptr));
}

// Without daylight saving the zone's standard offset holds all year, in both directions.
TEST(QTime, StandardTimeAllYear)
{
    const struct
    {
        // Local standard time, in which 12:00 is 17:00 UTC in January and in July alike.
        int mo, d, h;
        CQTime utc;
    } cases[] = {
        {1, 15, 12, Utc(2026, 1, 15, 17, 0, 0)},
        {7, 4, 12, Utc(2026, 7, 4, 17, 0, 0)}, // daylight saving would make it 16:00
        {3, 8, 2, Utc(2026, 3, 8, 7, 0, 0)},   // skipped by daylight saving, still a time here
    };
    for (const auto& c : cases)
    {
        CQTime t;
        ASSERT_TRUE(t.SetLocalTimeNDST(2026, c.mo, c.d, c.h, 0, 0, 0, &kNewYork, 1));
        EXPECT_EQ(t, c.utc) << c.mo << "-" << c.d;
        SYSTEMTIME st{};
        // The way back must ignore daylight saving too, or the July case would show 13:00.
        ASSERT_TRUE(c.utc.GetLocalSystemTimeNDST(&kNewYork, &st));
        EXPECT_EQ(st.wDay, c.d);
        EXPECT_EQ(st.wHour, c.h);
    }
    CQTime t = Utc(2026, 1, 1, 0, 0, 0);
    const CQTime before = t;
    // The same field limits hold as for SetLocalTime, and a refusal again leaves the value as it
    // was.
    EXPECT_FALSE(t.SetLocalTimeNDST(2026, 2, 30, 0, 0, 0, 0, &kNewYork, 1));
    EXPECT_FALSE(t.SetLocalTimeNDST(2026, 1, 1, 0, 0, 0, 100, &kNewYork, 1));
    EXPECT_FALSE(t.SetLocalTimeNDST(2026, 1, 1, 0, 0, 0, 0, nullptr, 1));
    EXPECT_EQ(t, before);
}

TEST(QTime, CurrentMomentIsTheClock)
{
    // time() reads the kernel's coarse clock, which may still show the second before the one
    // CLOCK_REALTIME has already entered: compare with the same clock the moment is taken from.
    const auto seconds = []
    {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        return ts.tv_sec;
    };
    // The clock is read on both sides of the call, so the whole second of the moment must lie
    // between the two readings even if a second passes meanwhile.
    const time_t before = seconds();
    // The New York zone must not shift the result: the comparison is in UTC seconds, and an offset
    // would put the moment hours outside the two readings.
    const CQTime now = CQTime::GetTickCount(&kNewYork);
    const time_t after = seconds();
    EXPECT_GE(now.GetGMTTimeT(), before);
    EXPECT_LE(now.GetGMTTimeT(), after);
}
