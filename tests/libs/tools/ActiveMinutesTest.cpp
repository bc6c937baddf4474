/*
 * Exercises a table of 32-bit masks, one for each minute slot from 0 to 1499 (25 times 60), where
 * a mask is written over a run of slots and read back one slot at a time.
 */
#include "tools/ActiveMinutes.h"

#include <gtest/gtest.h>

TEST(ActiveMinutes, MasksPerMinuteOfA25HourDay)
{
    CActiveMinutes minutes;
    EXPECT_EQ(minutes.GetActive(0), 0u);
    EXPECT_EQ(minutes.GetActive(1499), 0u);

    EXPECT_TRUE(minutes.SetActive(0, 1, 0x1));
    EXPECT_TRUE(minutes.SetActive(1499, 1, 0x80000000));
    // Start 600 with length 3 covers slots 600, 601 and 602, so 599 and 603 must still read zero.
    EXPECT_TRUE(minutes.SetActive(600, 3, 0x5));
    EXPECT_EQ(minutes.GetActive(0), 0x1u);
    EXPECT_EQ(minutes.GetActive(1499), 0x80000000u);
    EXPECT_EQ(minutes.GetActive(599), 0u);
    EXPECT_EQ(minutes.GetActive(602), 0x5u);
    EXPECT_EQ(minutes.GetActive(603), 0u);

    // Slots outside the day are neither stored nor read.
    EXPECT_FALSE(minutes.SetActive(1500, 1, 0xFF));
    EXPECT_FALSE(minutes.SetActive(-1, 1, 0xFF));
    EXPECT_FALSE(minutes.SetActive(10, 0, 0xFF));
    EXPECT_TRUE(minutes.SetActive(1498, 5, 0x2)); // clipped at the day's end
    // The later write replaces 0x80000000; the masks are not combined.
    EXPECT_EQ(minutes.GetActive(1499), 0x2u);
    EXPECT_EQ(minutes.GetActive(1500), 0u);
    EXPECT_EQ(minutes.GetActive(-1), 0u);

    CActiveMinutes copy(minutes);
    minutes.Clear();
    EXPECT_EQ(minutes.GetActive(602), 0u);
    EXPECT_EQ(copy.GetActive(602), 0x5u);
    minutes = copy;
    EXPECT_EQ(minutes.GetActive(0), 0x1u);
}
