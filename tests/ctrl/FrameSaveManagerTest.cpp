#include "ctrl/FrameSaveManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

DWORD g_tick = 0;
DWORD FakeTick()
{
    return g_tick;
}

struct SlotCase
{
    int rate;
    std::vector<DWORD> ticks;
    std::vector<int> expected;
};

TEST(FrameSaveManager, OneFramePerSlotOfTheSecond)
{
    const SlotCase cases[] = {
        // the first check of every new second passes, the rest of that second does not
        {1, {5000, 5100, 5999, 6000, 6500, 7001}, {1, 0, 0, 1, 0, 1}},
        // slots of 333 ms; 999 falls into the short fourth slot
        {3, {10100, 10200, 10400, 10999}, {1, 0, 1, 1}},
        // slots of 40 ms
        {25, {20000, 20039, 20040, 20079, 20080}, {1, 0, 1, 0, 1}},
        // the same slot in two different seconds
        {2, {30100, 31100}, {1, 1}},
        // above 1000 frames per second: every frame
        {2000, {40000, 40000, 40001}, {1, 1, 1}},
    };
    for (const auto& c : cases)
    {
        CFrameSaveManager manager;
        manager.SetTickSource(&FakeTick);
        ASSERT_EQ(manager.SetFramePSec(7, c.rate), 1);
        for (size_t i = 0; i < c.ticks.size(); ++i)
        {
            g_tick = c.ticks[i];
            EXPECT_EQ(manager.CheckEnableSave(7), c.expected[i])
                << "rate " << c.rate << " at " << c.ticks[i];
        }
    }
}

TEST(FrameSaveManager, OffFullAndChannelsOutOfRange)
{
    CFrameSaveManager manager;
    manager.SetTickSource(&FakeTick);
    g_tick = 1000;
    EXPECT_EQ(manager.CheckEnableSave(0), 0); // rate 0: saving off
    manager.SetFramePSecFull(0, 1);
    EXPECT_EQ(manager.CheckEnableSave(0), 0); // still off: the rate comes first
    manager.SetFramePSec(0, 1);
    EXPECT_EQ(manager.CheckEnableSave(0), 1);
    EXPECT_EQ(manager.CheckEnableSave(0), 1); // full rate ignores the slots
    manager.SetFramePSec(5, -3);
    EXPECT_EQ(manager.CheckEnableSave(5), 0);
    for (int channel : {-1, 32})
    {
        EXPECT_EQ(manager.SetFramePSec(channel, 5), 0);
        EXPECT_EQ(manager.SetFramePSecFull(channel, 1), 0);
        EXPECT_EQ(manager.CheckEnableSave(channel), 0);
    }
}

TEST(FrameSaveManager, CopiesAreIndependent)
{
    CFrameSaveManager a;
    a.SetTickSource(&FakeTick);
    a.SetFramePSec(3, 1);
    g_tick = 50000;
    EXPECT_EQ(a.CheckEnableSave(3), 1);
    CFrameSaveManager b(a);
    EXPECT_EQ(b.CheckEnableSave(3), 0); // the copy took the used slot
    b.SetFramePSec(3, 0);
    EXPECT_EQ(a.CheckEnableSave(3), 0);
    g_tick = 51000;
    EXPECT_EQ(a.CheckEnableSave(3), 1);
    EXPECT_EQ(b.CheckEnableSave(3), 0);
    CFrameSaveManager c;
    c = a;
    EXPECT_EQ(c.CheckEnableSave(3), 0);
}

} // namespace
