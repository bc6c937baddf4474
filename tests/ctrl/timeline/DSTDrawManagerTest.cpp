/*
 * Checks how a day is cut into hour slots around daylight-saving changes, with the label and
 * colour of each slot. The first test derives the day from a local midnight and a zone, and
 * compares the whole ruler as one string. The second feeds states and records in directly, to
 * cover an unknown state, copying, resetting and a null record.
 */
#include "ctrl/NSCDSTDrawManager.h"

#include "TestZones.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

// The two colours must differ, since Ruler tells daylight slots apart by colour alone.
constexpr COLORREF kStd = RGB(200, 200, 200);
constexpr COLORREF kDst = RGB(255, 128, 0);

// New York: forward on the 2nd Sunday of March at 02:00, back on the 1st Sunday of November at
// 02:00. Central Europe: forward on the last Sunday of March at 02:00, back on the last Sunday
// of October at 03:00.
const TIME_ZONE_INFORMATION kNewYork = Zone(300, Rule(3, 2, 0, 2), Rule(11, 1, 0, 2));
// Week 5 means the last such weekday of the month. The bias is the minutes added to local time to
// reach UTC, hence negative east of Greenwich.
const TIME_ZONE_INFORMATION kBerlin = Zone(-60, Rule(3, 5, 0, 2), Rule(10, 5, 0, 3));

// Labels of every slot of the day joined by spaces, with '*' after a daylight-coloured one.
std::string Ruler(const CNSCDSTDrawManager& m)
{
    std::string s;
    for (int slot = 0; slot < m.GetHours(); ++slot)
    {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%02d%s", m.GetOutHour(slot),
                      m.GetOutTextColor(slot) == kDst ? "*" : "");
        s += (slot ? " " : "") + std::string(buf);
    }
    return s;
}

const std::string kPlain = "00 01 02 03 04 05 06 07 08 09 10 11 12 13 14 15 16 17 18 19 20 21 "
                           "22 23";
const std::string kAllDst = "00* 01* 02* 03* 04* 05* 06* 07* 08* 09* 10* 11* 12* 13* 14* 15* "
                            "16* 17* 18* 19* 20* 21* 22* 23*";

} // namespace

TEST(DSTDrawManager, SlotsOfADayInTwoZones)
{
    struct Case
    {
        const TIME_ZONE_INFORMATION* zone;
        int y, mo, d;
        // 0 is a standard day, 1 the day daylight time begins, 2 the day it ends, 3 a day wholly
        // in daylight time.
        int state;
        std::string ruler;
    };
    // On 8 March New York skips 02, leaving 23 slots; on 1 November 01 comes twice, giving 25.
    // Berlin goes back at 03:00, so there 02 is the repeated hour.
    const Case cases[] = {
        {&kNewYork, 2026, 1, 15, 0, kPlain},
        {&kNewYork, 2026, 3, 8, 1,
         "00 01 03* 04* 05* 06* 07* 08* 09* 10* 11* 12* 13* 14* 15* 16* 17* 18* 19* 20* 21* 22* "
         "23*"},
        {&kNewYork, 2026, 7, 4, 3, kAllDst},
        {&kNewYork, 2026, 11, 1, 2,
         "00* 01* 01 02 03 04 05 06 07 08 09 10 11 12 13 14 15 16 17 18 19 20 21 22 23"},
        {&kBerlin, 2026, 3, 29, 1,
         "00 01 03* 04* 05* 06* 07* 08* 09* 10* 11* 12* 13* 14* 15* 16* 17* 18* 19* 20* 21* 22* "
         "23*"},
        {&kBerlin, 2026, 10, 25, 2,
         "00* 01* 02* 02 03 04 05 06 07 08 09 10 11 12 13 14 15 16 17 18 19 20 21 22 23"},
        {&kBerlin, 2026, 12, 1, 0, kPlain},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.mo << "-" << c.d);
        CQTime dayStart;
        ASSERT_TRUE(dayStart.SetLocalTime(c.y, c.mo, c.d, 0, 0, 0, 0, c.zone, 1));
        CNSCDSTDrawManager m;
        m.SetTextColor(kStd, kDst);
        EXPECT_TRUE(m.Set(dayStart, c.zone));
        EXPECT_EQ(m.GetState(), c.state);
        EXPECT_EQ(Ruler(m), c.ruler);
    }
}

TEST(DSTDrawManager, UnknownStateKeepsTheLayoutAndLabelsPlainly)
{
    CNSCDSTDrawManager m;
    m.SetTextColor(kStd, kDst);
    m.Set(CNSCDSTDrawManager::STATE_END, 100, 2);
    // The unknown state replaces only the state: both 7s are ignored and the 25-hour layout of the
    // call before stays.
    m.Set(-1, 7, 7);
    const tagDSTSTRUCT* p = m.GetDSTStruct();
    EXPECT_EQ(p->nState, -1);
    EXPECT_EQ(p->nHours, 25);
    EXPECT_EQ(p->nFirstDSTHour, 100);
    EXPECT_EQ(p->nLastDSTHour, 2);
    // Labels are now plain slot numbers, so the last one reads 24, where an end day would give 23.
    for (int slot = 0; slot < 25; ++slot)
    {
        EXPECT_EQ(m.GetOutHour(slot), slot);
        EXPECT_EQ(m.GetOutTextColor(slot), kStd);
    }

    // Copies and the record form carry the same day.
    CNSCDSTDrawManager copy(m);
    EXPECT_EQ(std::memcmp(copy.GetDSTStruct(), p, sizeof *p), 0);
    CNSCDSTDrawManager other;
    // A 23-hour day whose daylight time starts at slot 2, so that slot is labelled 3.
    const tagDSTSTRUCT begin{1, 23, 2, -1};
    other.Set(&begin);
    other.SetTextColor(kStd, kDst);
    EXPECT_EQ(other.GetOutHour(2), 3);
    // The reset restores a 24-hour standard day but keeps the text colours set above.
    other.SetDefault();
    EXPECT_EQ(other.GetHours(), 24);
    EXPECT_EQ(other.GetOutTextColor(5), kStd);
    EXPECT_FALSE(other.Set(static_cast<const tagDSTSTRUCT*>(nullptr)));
}
