/*
 * Checks the packing of dates and months into integers, then a date list with a fixed capacity.
 * The list is taken through its life in order: unusable before Create, filled, enlarged, sorted,
 * searched and copied, with each step relying on the dates left by the one before.
 */
#include "ctrl/DateMark.h"

#include <gtest/gtest.h>

TEST(DateMark, PackedDatesAndMonths)
{
    const tagCALDATE d = MakeCalDate(2026, 12, 31);
    // The year takes the low 16 bits, the month the next 8 and the day the top 8, so packed values
    // do not compare in date order.
    EXPECT_EQ(PackCalDate(d), 2026u | 12u << 16 | 31u << 24);
    const tagCALDATE back = UnpackCalDate(PackCalDate(d));
    EXPECT_EQ(CDateMark::Compare(&d, &back), 0);
    // Month and day are cut to their 8 bits.
    const tagCALDATE cut = MakeCalDate(2026, 0x101, 0x203);
    EXPECT_EQ(cut.byMonth, 1);
    EXPECT_EQ(cut.byDay, 3);

    struct
    {
        int y, m;
        // A packed month is year * 12 + month - 1: 2026 * 12 + 6 = 24318, and neighbouring months
        // differ by one.
        LONG packed;
    } months[] = {{2024, 1, 24288}, {2023, 12, 24287}, {0, 1, 0}, {2026, 7, 24318}};
    for (auto c : months)
    {
        EXPECT_EQ(PackCalMonth(c.y, c.m), c.packed);
        int y, m;
        UnpackCalMonth(c.packed, y, m);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(m, c.m);
    }
}

TEST(DateMark, CapacitySortSearchAndCopy)
{
    CDateMark marks;
    EXPECT_EQ(marks.Add(2026, 1, 1), 0); // no array yet
    EXPECT_EQ(marks.AddLength(10), 0);
    EXPECT_EQ(marks.Sort(), 0);
    EXPECT_EQ(marks.Create(0), 0);
    EXPECT_EQ(marks.GetSize(), 0);

    ASSERT_EQ(marks.Create(3), 1);
    EXPECT_EQ(marks.Add(2026, 3, 9), 1);
    EXPECT_EQ(marks.Add(2025, 12, 31), 1);
    EXPECT_EQ(marks.Add(2026, 1, 20), 1);
    EXPECT_TRUE(marks.IsFull());
    EXPECT_EQ(marks.Add(2026, 2, 2), 0); // never grows by itself
    ASSERT_EQ(marks.AddLength(2), 1);
    EXPECT_EQ(marks.GetSize(), 5);
    EXPECT_EQ(marks.Add(2026, 2, 2), 1);
    EXPECT_EQ(marks.GetCount(), 4);

    ASSERT_EQ(marks.Sort(), 1);
    // The order is by date, not by text, and differs from the order of adding.
    const char* want[] = {"2025-12-31", "2026-1-20", "2026-2-2", "2026-3-9"};
    for (int i = 0; i < 4; ++i)
    {
        const tagCALDATE* d = marks.Get(i);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(std::to_string(d->wYear) + "-" + std::to_string(d->byMonth) + "-" +
                      std::to_string(d->byDay),
                  want[i]);
        EXPECT_EQ(marks.Search(d), 1);
    }
    // Index 4 lies within the capacity of 5 but past the 4 stored dates, so the count is the
    // limit.
    EXPECT_EQ(marks.Get(4), nullptr);
    EXPECT_EQ(marks.Get(-1), nullptr);
    EXPECT_EQ(marks.Search(2026, 2, 3), 0);
    EXPECT_EQ(marks.Search(2024, 12, 31), 0);

    // The copy has its own array, so it survives the Destroy of its source.
    CDateMark copy(marks);
    marks.Destroy();
    EXPECT_EQ(copy.GetCount(), 4);
    EXPECT_EQ(copy.GetSize(), 5);
    EXPECT_EQ(copy.Search(2026, 3, 9), 1);
    copy = copy; // copying onto itself keeps the dates
    EXPECT_EQ(copy.GetCount(), 4);
    EXPECT_EQ(copy.Copy(&copy), 1);
    EXPECT_EQ(copy.Search(2026, 3, 9), 1);

    CDateMark empty;
    // Copying an empty list succeeds and takes over its zero capacity as well.
    EXPECT_EQ(copy.Copy(&empty), 1);
    EXPECT_EQ(copy.GetCount(), 0);
    EXPECT_EQ(copy.GetSize(), 0);
    EXPECT_EQ(copy.Get(0), nullptr);
}
