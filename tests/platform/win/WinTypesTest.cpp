/*
 * Checks the Windows-style word, colour, last-error and MulDiv helpers against values worked out
 * by hand. The tests share no data.
 */
#include "win/System.h"
#include "win/WinError.h"

#include <gtest/gtest.h>

#include <thread>

TEST(WinTypes, WordAndColourMacros)
{
    EXPECT_EQ(LOWORD(0x12345678u), 0x5678);
    EXPECT_EQ(HIWORD(0x12345678u), 0x1234);
    EXPECT_EQ(MAKELONG(0x5678, 0x1234), 0x12345678);
    COLORREF c = RGB(1, 2, 3);
    EXPECT_EQ(GetRValue(c), 1);
    EXPECT_EQ(GetGValue(c), 2);
    EXPECT_EQ(GetBValue(c), 3);
}

TEST(WinTypes, LastErrorIsPerThread)
{
    SetLastError(ERROR_INVALID_PARAMETER);
    // Starts at a value other than ERROR_SUCCESS, so the check below passes only if the new thread
    // really stored its own last error. The join comes before the read.
    DWORD other = 1;
    std::thread([&] { other = GetLastError(); }).join();
    EXPECT_EQ(other, ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// MulDiv rounds half away from zero through a 64-bit product and refuses what does not fit.
TEST(WinTypes, MulDivRoundsAndRefuses)
{
    struct
    {
        // For example 5 x 5 / -10 is -2.5 and gives -3, and 0x10000 x 0x10000 already exceeds 32
        // bits before the division brings it back.
        int number, numerator, denominator, expected;
    } cases[] = {
        {45, 256, 90, 128},
        {1, 1, 2, 1},
        {-1, 1, 2, -1},
        {1, 1, 3, 0},
        {5, 5, -10, -3},
        {0x10000, 0x10000, 0x100, 0x1000000},
        {INT32_MAX, 2, 2, INT32_MAX},
        {INT32_MAX, 3, 1, -1},
        {7, 3, 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected)
            << c.number << " x " << c.numerator << " / " << c.denominator;
}
