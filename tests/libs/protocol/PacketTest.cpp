#include "protocol/Packet.h"

#include <gtest/gtest.h>

#include <climits>

TEST(Packet, HeaderLengthsAreBounded)
{
    struct Case
    {
        int32_t p1, p2;
        bool ok;
    } cases[] = {
        {0, 0, true},
        {10, 20, true},
        {PACKET_MAX_BODY, 0, true},
        {0, PACKET_MAX_BODY, true},
        {PACKET_MAX_BODY / 2, PACKET_MAX_BODY / 2, true},
        {PACKET_MAX_BODY, 1, false},
        {PACKET_MAX_BODY + 1, 0, false},
        {-1, 0, false},
        {0, -1, false},
        {INT_MIN, 0, false},
        {INT_MAX, INT_MAX, false}, // would overflow when added
        {1, INT_MAX, false},
    };
    for (const auto& c : cases)
    {
        tagPACKET_HEADER h{200, c.p1, c.p2};
        EXPECT_EQ(IsValidPacketHeader(h), c.ok ? TRUE : FALSE) << c.p1 << " " << c.p2;
    }
}

TEST(Packet, Part1TextStopsAtNulAndNeverReadsPastTheLength)
{
    std::string text = "x";
    const char withNul[] = {'a', 'b', '\0', 'c'};
    EXPECT_TRUE(GetPart1Text(withNul, 4, text));
    EXPECT_EQ(text, "ab");

    // No NUL within the length: refused, the output untouched. The byte after the
    // length is a NUL on purpose: reading it would be a read past the part.
    const char noNul[] = {'a', 'b', '\0'};
    text = "keep";
    EXPECT_FALSE(GetPart1Text(noNul, 2, text));
    EXPECT_EQ(text, "keep");
    EXPECT_FALSE(GetPart1Text(withNul, 0, text));
    EXPECT_FALSE(GetPart1Text(nullptr, 4, text));
}
