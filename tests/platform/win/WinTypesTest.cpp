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
    DWORD other = 1;
    std::thread([&] { other = GetLastError(); }).join();
    EXPECT_EQ(other, ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}
