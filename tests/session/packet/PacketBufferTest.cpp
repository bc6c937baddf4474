#include "session/PacketBuffer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>

TEST(PacketBuffer, BuildsAPacketAndTheSendThreadTakesItWhole)
{
    CPacketBuffer buf;
    ASSERT_EQ(buf.Begin(403, 3, 2), 0);
    EXPECT_EQ(buf.AppendPart1("ab", 0), 1); // length 0: nothing copied
    EXPECT_EQ(buf.AppendPart1("abc", 3), 0);
    EXPECT_EQ(buf.AppendPart2("xy", 2), 0);
    EXPECT_EQ(buf.AppendPart2("z", 1), -1); // no room left: never past the block
    EXPECT_EQ(buf.GetTotalSize(), 17);
    EXPECT_EQ(buf.GetBodySize(), 5);

    BYTE* raw = nullptr;
    int size = 0;
    ASSERT_TRUE(buf.TakeRaw(&raw, &size));
    std::unique_ptr<BYTE[]> owned(raw);
    ASSERT_EQ(size, 17);
    tagPACKET_HEADER h;
    std::memcpy(&h, raw, 12);
    EXPECT_EQ(h.nCommand, 403);
    EXPECT_EQ(h.nPart1Length, 3);
    EXPECT_EQ(h.nPart2Length, 2);
    EXPECT_EQ(std::memcmp(raw + 12, "abcxy", 5), 0);
    EXPECT_EQ(WaitForSingleObject(buf.GetCompletionEvent(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(buf.GetTotalSize(), 0);
    EXPECT_FALSE(buf.TakeRaw(&raw, &size));
}

TEST(PacketBuffer, AppendsWithoutABlockOrWithBadLengthsFail)
{
    CPacketBuffer buf;
    EXPECT_EQ(buf.AppendPart1("a", 1), 2);
    EXPECT_EQ(buf.AppendPart2("a", 1), -1);
    EXPECT_EQ(buf.AppendExtra("a", 1), -1);
    EXPECT_EQ(buf.Begin(1, -1, 0), -1);
    EXPECT_EQ(buf.Begin(1, PACKET_MAX_BODY, 1), -1);
    ASSERT_EQ(buf.Begin(1, 0, 0), 0);
    EXPECT_EQ(buf.AppendPart1("a", 0), 1);
    EXPECT_EQ(buf.AppendPart2("a", 0), -1);
    EXPECT_EQ(buf.AppendExtra(nullptr, 1), -1);
    EXPECT_EQ(buf.GetTotalSize(), 12);
}

TEST(PacketBuffer, StoreAndTakeHandOverOnePacket)
{
    CPacketBuffer buf;
    BYTE* body = reinterpret_cast<BYTE*>(1);
    int bodySize = -1;
    tagPACKET_HEADER h{};
    // Nothing held: no take and no signal.
    EXPECT_FALSE(buf.Take(&h, &body, &bodySize));
    EXPECT_EQ(WaitForSingleObject(buf.GetCompletionEvent(), 0), (DWORD)WAIT_TIMEOUT);

    // Header alone.
    tagPACKET_HEADER empty{201, 0, 0};
    ASSERT_TRUE(buf.Store(&empty, nullptr, 12));
    ASSERT_TRUE(buf.Take(&h, &body, &bodySize));
    EXPECT_EQ(h.nCommand, 201);
    EXPECT_EQ(body, nullptr);
    EXPECT_EQ(bodySize, 0);
    EXPECT_EQ(WaitForSingleObject(buf.GetCompletionEvent(), 0), WAIT_OBJECT_0);

    // A second store replaces the first; Take gives the second.
    tagPACKET_HEADER one{103, 2, 1};
    ASSERT_TRUE(buf.Store(&one, "abc", 15));
    tagPACKET_HEADER two{104, 1, 1};
    ASSERT_TRUE(buf.Store(&two, "xy", 14));
    EXPECT_FALSE(buf.Take(nullptr, &body, &bodySize));
    ASSERT_TRUE(buf.Take(&h, &body, &bodySize));
    std::unique_ptr<BYTE[]> owned(body);
    EXPECT_EQ(h.nCommand, 104);
    ASSERT_EQ(bodySize, 2);
    EXPECT_EQ(std::memcmp(body, "xy", 2), 0);

    // A total size that disagrees with the header is refused.
    EXPECT_FALSE(buf.Store(&one, "abc", 100));
    EXPECT_EQ(buf.GetTotalSize(), 0);
}

// A peer's header is checked before its lengths are added: lengths whose sum overflows are
// refused like any bad header (the undefined-behaviour sanitizer build shows the overflow).
TEST(PacketBuffer, StoreRefusesLengthsWhoseSumOverflows)
{
    CPacketBuffer buf;
    const tagPACKET_HEADER headers[] = {
        {101, INT_MAX, INT_MAX}, {101, INT_MAX, 1}, {101, INT_MIN, -1}, {101, -1, INT_MIN}};
    for (const auto& h : headers)
    {
        EXPECT_FALSE(buf.Store(&h, "x", 13)) << h.nPart1Length << " " << h.nPart2Length;
        EXPECT_EQ(buf.GetTotalSize(), 0);
    }
}

TEST(PacketBuffer, StoreRawKeepsTheFirstBlock)
{
    CPacketBuffer buf;
    EXPECT_TRUE(buf.StoreRaw("0123456789ab", 12));
    EXPECT_FALSE(buf.StoreRaw("x", 1));
    EXPECT_EQ(buf.GetTotalSize(), 12);
    buf.Reset();
    EXPECT_EQ(buf.GetTotalSize(), 0);
    EXPECT_EQ(WaitForSingleObject(buf.GetCompletionEvent(), 0), (DWORD)WAIT_TIMEOUT);
}

TEST(PacketBuffer, StoreBodyHandsTheSameBlockOnAndRefusesBadHeaders)
{
    CPacketBuffer buf;
    BYTE* block = new BYTE[5]{'h', 'e', 'l', 'l', 'o'};
    tagPACKET_HEADER h{401, 2, 3};
    ASSERT_TRUE(buf.StoreBody(&h, block));
    EXPECT_EQ(buf.GetTotalSize(), 17);
    tagPACKET_HEADER got{};
    BYTE* body = nullptr;
    int size = 0;
    ASSERT_TRUE(buf.Take(&got, &body, &size));
    std::unique_ptr<BYTE[]> owned(body);
    EXPECT_EQ(body, block); // no copy on the way to the session thread
    EXPECT_EQ(size, 5);
    EXPECT_EQ(got.nPart2Length, 3);

    tagPACKET_HEADER bad{401, -1, 3};
    EXPECT_FALSE(buf.StoreBody(&bad, new BYTE[2])); // the block is freed, not leaked
    EXPECT_EQ(buf.GetTotalSize(), 0);
}
