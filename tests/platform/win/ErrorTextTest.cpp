/*
 * Tests the texts FormatMessage gives for error codes, and the Win32 codes that ErrorFromErrno
 * gives for errno values. FormatMessage returns the length of the text, from which the tests build
 * the string to compare. On failure it returns 0 and leaves the reason in GetLastError.
 */
#include "win/Socket.h"
#include "win/WinError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <string>

TEST(ErrorText, SystemTextsAndErrnoCodes)
{
    char buf[128];
    DWORD n = FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                            ERROR_MORE_DATA, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), buf,
                            sizeof(buf), nullptr);
    EXPECT_EQ(std::string(buf, n), "More data is available.");
    // A code without a text of its own still succeeds, with its number in the message.
    n = FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 99999, 0, buf, sizeof(buf), nullptr);
    EXPECT_EQ(std::string(buf, n), "Error 99999.");
    // Socket errors carry the system's text, not their number.
    for (const auto& [code, err] : {std::pair<DWORD, int>{WSAEADDRINUSE, EADDRINUSE},
                                    std::pair<DWORD, int>{WSAECONNREFUSED, ECONNREFUSED},
                                    std::pair<DWORD, int>{WSAEWOULDBLOCK, EAGAIN}})
    {
        n = FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code, 1033, buf, sizeof(buf),
                          nullptr);
        EXPECT_EQ(std::string(buf, n), std::strerror(err)) << code;
    }
    // The text has 23 characters, so a buffer of 5 fails outright instead of receiving a shortened
    // text.
    EXPECT_EQ(
        FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_MORE_DATA, 0, buf, 5, nullptr),
        0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // Without a flag that names the source of the text, the call is refused.
    EXPECT_EQ(FormatMessage(0, nullptr, ERROR_MORE_DATA, 0, buf, sizeof(buf), nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    // Two errors about paths stay apart: a missing name gives ERROR_FILE_NOT_FOUND, while a path
    // that runs through something other than a folder gives ERROR_PATH_NOT_FOUND.
    const struct
    {
        int err;
        DWORD code;
    } cases[] = {{0, ERROR_SUCCESS},
                 {ENOENT, ERROR_FILE_NOT_FOUND},
                 {ENOTDIR, ERROR_PATH_NOT_FOUND},
                 {EACCES, ERROR_ACCESS_DENIED},
                 {EEXIST, ERROR_ALREADY_EXISTS},
                 {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
                 {ENOSPC, ERROR_DISK_FULL},
                 {EXDEV, ERROR_NOT_SAME_DEVICE},
                 {EPROTO, ERROR_INVALID_FUNCTION}};
    for (const auto& c : cases)
        EXPECT_EQ(win::ErrorFromErrno(c.err), c.code) << c.err;
}
