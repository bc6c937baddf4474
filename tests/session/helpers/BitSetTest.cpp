/*
 * Tests a fixed-size bit set: filling it from a 32-bit initial value, guarded access by index, the
 * Create and Destroy cycle with its last-error codes, and copying. A helper turns a set into the
 * list of its set indexes, so one expectation compares the whole content. The tests build their
 * own sets and share no state.
 */
#include "session/BitSet.h"

#include "win/WinError.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Probes one index below the range and one past its end, so a set that answered TRUE there would
// put a wrong index in the list.
std::vector<int> SetBits(const CBitSet& s)
{
    std::vector<int> bits;
    for (int i = -1; i <= s.GetSize(); ++i)
        if (s.IsSet(i))
            bits.push_back(i);
    return bits;
}

} // namespace

TEST(BitSet, InitialValueFillsTheLowBytes)
{
    CBitSet s(36, 5);
    EXPECT_EQ(s.GetSize(), 36);
    EXPECT_EQ(SetBits(s), (std::vector<int>{0, 2}));

    CBitSet full(36, 0xFFFFFFFF);
    EXPECT_EQ(full.CountSet(), 32); // bits 32..35 lie beyond the initial value

    CBitSet eight(8, 0xFFFFFFFF);
    EXPECT_EQ(eight.CountSet(), 8);
    CBitSet four(4, 0xFFFFFFFF); // the copied byte holds more than the set
    EXPECT_EQ(four.CountSet(), 4);
    EXPECT_EQ(SetBits(four), (std::vector<int>{0, 1, 2, 3}));

    CBitSet camera32(32, 0x80000001);
    EXPECT_EQ(SetBits(camera32), (std::vector<int>{0, 31}));
}

TEST(BitSet, BitsOutsideTheSetAreRefused)
{
    CBitSet s(36, 0);
    for (int index : {-1, 36, 1000, INT32_MIN})
    {
        EXPECT_FALSE(s.IsSet(index));
        EXPECT_FALSE(s.SetBit(index, TRUE));
        EXPECT_FALSE(s.LocateBit(index));
    }
    EXPECT_EQ(s.CountSet(), 0);

    // Bit 35 is 4 * 8 + 3: byte 4, mask 1 << 3 = 0x08. The start values differ from both, so the
    // check passes only if LocateBit writes them.
    int byte = -1;
    BYTE mask = 0;
    ASSERT_TRUE(s.LocateBit(35, &byte, &mask));
    EXPECT_EQ(byte, 4);
    EXPECT_EQ(mask, 0x08);

    s[35] = TRUE;
    s[0] = TRUE;
    EXPECT_TRUE(s[35]);
    EXPECT_EQ(s.CountSet(), 2);
    s[35] = FALSE;
    EXPECT_FALSE(s[35]);
    s[1] = s[0];
    EXPECT_EQ(SetBits(s), (std::vector<int>{0, 1}));

    CBitSet empty;
    EXPECT_EQ(empty.GetSize(), 0);
    EXPECT_EQ(empty.CountSet(), 0);
    EXPECT_FALSE(empty.IsSet(0));
    EXPECT_FALSE(empty.SetBit(0, TRUE));
}

TEST(BitSet, CreateReportsThroughTheLastError)
{
    CBitSet s;
    EXPECT_FALSE(s.Create(0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(s.Create(-5));
    EXPECT_EQ(s.GetSize(), 0);

    ASSERT_TRUE(s.Create(12));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    s.SetBit(3, TRUE);

    // A second create fails, and the set reads as empty until it is destroyed.
    EXPECT_FALSE(s.Create(20));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_INITIALIZED));
    EXPECT_FALSE(s.IsSet(3));
    EXPECT_FALSE(s.SetBit(3, TRUE));
    EXPECT_EQ(s.CountSet(), 0);
    CBitSet copy = s;
    EXPECT_EQ(copy.GetSize(), 0);

    s.Destroy();
    EXPECT_EQ(s.GetSize(), 0);
    // Destroy also ends the failed state, so Create works again, and bit 3 from the first use must
    // not come back.
    ASSERT_TRUE(s.Create(20));
    EXPECT_EQ(s.CountSet(), 0);
}

TEST(BitSet, CopiesOwnTheirBits)
{
    CBitSet wide(36, 0);
    wide[33] = TRUE;
    wide[2] = TRUE;

    // The target starts smaller and full, so any bit left over from it would show in the list
    // after the assignment.
    CBitSet narrow(32, 0xFFFFFFFF);
    narrow = wide;
    EXPECT_EQ(narrow.GetSize(), 36);
    EXPECT_EQ(SetBits(narrow), (std::vector<int>{2, 33}));
    narrow[2] = FALSE;
    EXPECT_TRUE(wide[2]);

    CBitSet byValue(wide);
    wide.Destroy();
    EXPECT_EQ(SetBits(byValue), (std::vector<int>{2, 33}));

    byValue = byValue; // self-assignment keeps the bits
    EXPECT_EQ(SetBits(byValue), (std::vector<int>{2, 33}));

    byValue = CBitSet();
    EXPECT_EQ(byValue.GetSize(), 0);
    EXPECT_EQ(byValue.CountSet(), 0);
}
