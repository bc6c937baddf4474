#include "session/FrameQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace
{
std::string GetOne(CFrameQueue& q, int& result, int& tag)
{
    BYTE* frame = nullptr;
    int length = 0;
    tag = -1;
    result = q.Get(&frame, &length, &tag);
    std::unique_ptr<BYTE[]> owned(frame);
    return result ? std::string(reinterpret_cast<char*>(frame), length) : std::string();
}
} // namespace

// A frame alone in the queue is handed out at once (a live picture never waits for an
// unrelated one); a take tells how many were held, counting the one handed out.
TEST(FrameQueue, TheLastFrameIsHandedOutAtOnceAndOrderAndTagsHold)
{
    CFrameQueue q;
    EXPECT_EQ(q.Put("f1", 2, 7), 1);
    int result, tag;
    EXPECT_EQ(GetOne(q, result, tag), "f1");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(tag, 7);
    GetOne(q, result, tag);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(q.GetCount(), 0);
    EXPECT_EQ(q.Put("f2", 2, 8), 1);
    EXPECT_EQ(q.Put("f3", 2, 9), 2);
    EXPECT_EQ(GetOne(q, result, tag), "f2");
    EXPECT_EQ(result, 2);
    EXPECT_EQ(tag, 8);
    EXPECT_EQ(GetOne(q, result, tag), "f3");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(tag, 9);
    GetOne(q, result, tag);
    EXPECT_EQ(result, 0);
    // Round the ring: the slots are reused in order.
    for (int i = 0; i < CFrameQueue::SLOTS + 3; ++i)
    {
        ASSERT_EQ(q.Put("r", 1, i), 1);
        ASSERT_EQ(GetOne(q, result, tag), "r");
        ASSERT_EQ(tag, i);
    }
}

TEST(FrameQueue, FullDisabledAndClear)
{
    CFrameQueue q;
    for (int i = 0; i < 249; ++i)
        ASSERT_EQ(q.Put("x", 1, i), i + 1);
    EXPECT_EQ(q.Put("y", 1, 0), 0);
    EXPECT_EQ(q.GetCount(), 249);

    q.Disable();
    EXPECT_EQ(q.Put("y", 1, 0), 0);
    int result, tag;
    EXPECT_EQ(GetOne(q, result, tag), "x");
    EXPECT_EQ(result, 249);
    q.Enable();

    q.Clear();
    EXPECT_EQ(q.GetCount(), 0);
    EXPECT_EQ(q.Put("a", 1, 1), 1);
    EXPECT_EQ(q.GetSlotLength(1), 1); // the next put goes to slot 1
    EXPECT_EQ(q.Put("b", 1, 2), 2);
    EXPECT_EQ(GetOne(q, result, tag), "a");
    EXPECT_EQ(q.DropOldest(), 0); // only the last put is left
}

// A block put whole comes out as the same block; one the queue refuses is freed by it (the
// sanitizer run would report the leak).
TEST(FrameQueue, PutBlockHandsTheSameBlockOnAndFreesRefusedOnes)
{
    CFrameQueue q;
    BYTE* first = new BYTE[3]{'a', 'b', 'c'};
    EXPECT_EQ(q.PutBlock(first, 3, 4), 1);
    EXPECT_EQ(q.PutBlock(new BYTE[1]{'d'}, 1, 5), 2);
    BYTE* frame = nullptr;
    int length = 0;
    int tag = 0;
    ASSERT_EQ(q.Get(&frame, &length, &tag), 2);
    std::unique_ptr<BYTE[]> owned(frame);
    EXPECT_EQ(frame, first);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(tag, 4);

    EXPECT_EQ(q.PutBlock(new BYTE[2], -1, 0), 0);
    q.Disable();
    EXPECT_EQ(q.PutBlock(new BYTE[2], 2, 0), 0);
    q.Enable();
    while (q.GetCount() < CFrameQueue::SLOTS - 1)
        ASSERT_GT(q.PutBlock(new BYTE[1], 1, 0), 0);
    EXPECT_EQ(q.PutBlock(new BYTE[1], 1, 0), 0);
}

// The put time comes back with its own frame, after frames dropped and a clear, so timing frames
// from their arrival needs no bookkeeping (or lock) beside the queue's.
TEST(FrameQueue, EachFrameKeepsItsPutTime)
{
    using Clock = std::chrono::steady_clock;
    CFrameQueue q;
    std::vector<Clock::time_point> before;
    for (int i = 0; i < 4; ++i)
    {
        before.push_back(Clock::now());
        ASSERT_GT(q.Put("f", 1, i), 0);
    }
    EXPECT_EQ(q.DropOldest(), 3); // frame 0 goes
    BYTE* frame = nullptr;
    int length = 0, tag = -1;
    Clock::time_point put{};
    ASSERT_EQ(q.Get(&frame, &length, &tag, &put), 3);
    delete[] frame;
    EXPECT_EQ(tag, 1);
    EXPECT_GE(put, before[1]);
    EXPECT_LT(put, before[2]);
    q.Clear();
    const Clock::time_point cleared = Clock::now();
    q.Put("a", 1, 5);
    q.Put("b", 1, 6);
    ASSERT_EQ(q.Get(&frame, &length, &tag, &put), 2);
    delete[] frame;
    EXPECT_EQ(tag, 5);
    EXPECT_GE(put, cleared);
}
