/*
 * Checks a table of recording kinds by minute and camera. The Add calls fill it, the select masks
 * and the normal switch decide which kind GetKind reports, and Fold reduces each minute to one bit
 * per camera in a CActiveMinutes. The folded map is a snapshot, so the tests fold again after a
 * switch or Clear before they read it.
 */
#include "ctrl/NSCMinuteData.h"

#include <gtest/gtest.h>

TEST(MinuteData, KindsByPriorityMasksAndSwitches)
{
    NSCMinuteData d;
    // Sensor 0x2 and motion 0x1 in the same minute and camera.
    ASSERT_TRUE(d.AddSensor(4, 100, 0x2));
    ASSERT_TRUE(d.AddMotion(4, 100, 0x1));
    // The second argument selects sensor inputs: 0x1 misses the cell's 0x2, so the kind falls
    // through to motion.
    d.SetSelectMasks(0xFFFFFFFF, 0x1, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    EXPECT_EQ(d.GetKind(100, 4), NSCMinuteData::KIND_MOTION);
    d.SetSelectMasks(0xFFFFFFFF, 0x2, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    EXPECT_EQ(d.GetKind(100, 4), NSCMinuteData::KIND_SENSOR);

    // Pre-alarm is drawn over motion and normal, but not over sensor.
    d.AddPrealarm(4, 100);
    d.AddNormal(4, 100);
    EXPECT_EQ(d.GetKind(100, 4), NSCMinuteData::KIND_SENSOR);
    d.SetSelectMasks(0xFFFFFFFF, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    EXPECT_EQ(d.GetKind(100, 4), NSCMinuteData::KIND_PREALARM);

    // A normal recording alone, with the normal switch off, is neither drawn nor counted.
    d.SetSelectMasks(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    d.AddNormal(7, 200);
    EXPECT_EQ(d.GetKind(200, 7), NSCMinuteData::KIND_NORMAL);
    d.SetNormalSwitch(FALSE);
    EXPECT_EQ(d.GetKind(200, 7), -1);
    CActiveMinutes map;
    d.Fold(&map);
    EXPECT_EQ(map.GetActive(200), 0u);
    // Camera 4 still counts with the normal switch off, because its other kinds remain.
    EXPECT_EQ(map.GetActive(100), 1u << 4);
    EXPECT_EQ(d.GetActiveCameras(), 1u << 4);
    d.SetNormalSwitch(TRUE);
    d.Fold(&map);
    EXPECT_EQ(map.GetActive(200), 1u << 7);
    EXPECT_EQ(d.GetActiveCameras(), (1u << 4) | (1u << 7));
    EXPECT_EQ(d.GetKind(-1, 0), -1);
    EXPECT_EQ(d.GetKind(1500, 0), -1);
}

TEST(MinuteData, CellsKeepTheLastMaskUnionsKeepAll)
{
    NSCMinuteData d;
    d.AddSensor(1, 10, 0x4);
    d.AddSensor(1, 10, 0x8);
    d.SetSelectMasks(1, 0x4, 0xFFFFFFFF, 1, 0xFFFFFFFF, 0xFFFFFFFF);
    EXPECT_EQ(d.GetKind(10, 1), -1); // 0x4 was replaced
    DWORD k0, k1, k2, k3, k4, k5;
    // The references follow the argument order of SetSelectMasks, with sensor second, motion third
    // and pre-alarm fourth, so the variables are passed out of numeric order. The sensor union is
    // 0x4 | 0x8 = 0xC although the cell holds only 0x8.
    d.GetUnions(k0, k2, k3, k1, k4, k5);
    EXPECT_EQ(k2, 0xCu);
    d.AddPrealarm(33, 11); // camera 33 is camera 1's bit
    d.AddMotion(2, 12, 0x10);
    d.GetUnions(k0, k2, k3, k1, k4, k5);
    EXPECT_EQ(k1, 0x2u);
    EXPECT_EQ(k3, 0x10u);
    EXPECT_EQ(k0, 0u);
    d.GetSelectMasks(k0, k2, k3, k1, k4, k5);
    EXPECT_EQ(k0, 1u);
    EXPECT_EQ(k2, 0x4u);
    EXPECT_EQ(k3, 0xFFFFFFFFu);
}

TEST(MinuteData, MinutesOutsideTheDayAreRefusedAndClearEmptiesAll)
{
    NSCMinuteData d;
    // The table has 25 * 60 = 1500 slots, so 1500 is the first minute past its end.
    for (int minute : {-1, 1500, 100000})
    {
        EXPECT_FALSE(d.AddNormal(0, minute));
        EXPECT_FALSE(d.AddPrealarm(0, minute));
        EXPECT_FALSE(d.AddSensor(0, minute, 1));
        EXPECT_FALSE(d.AddMotion(0, minute, 1));
    }
    DWORD u[6];
    d.GetUnions(u[0], u[2], u[3], u[1], u[4], u[5]);
    for (DWORD x : u)
        EXPECT_EQ(x, 0u);

    // The last slot of a 25-hour day is in the day.
    d.SetSelectMasks(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    for (int c = 0; c < 32; ++c)
        EXPECT_TRUE(d.AddNormal(c, 1499));
    CActiveMinutes map;
    d.Fold(&map);
    EXPECT_EQ(map.GetActive(1499), 0xFFFFFFFFu);
    EXPECT_EQ(d.GetActiveCameras(), 0xFFFFFFFFu);

    d.Clear();
    // Folding into the map used before shows that Fold also resets old entries, such as minute
    // 1499.
    d.Fold(&map);
    for (int m = 0; m < 1500; ++m)
        ASSERT_EQ(map.GetActive(m), 0u);
    EXPECT_EQ(d.GetActiveCameras(), 0u);
    EXPECT_FALSE(d.Fold(nullptr));
}
