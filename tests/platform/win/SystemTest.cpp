// What the program learns of the machine it runs on: its user and host names in the callers'
// bounded buffers, whole or not at all.
#include "win/System.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

namespace
{
std::string ExpectedUser()
{
    const passwd* entry = getpwuid(geteuid());
    return entry && entry->pw_name ? entry->pw_name : "";
}

std::string ExpectedHost()
{
    char host[HOST_NAME_MAX + 1] = {};
    gethostname(host, sizeof host - 1);
    return host;
}

TEST(SystemNames, TheUserNameComesWholeWithItsTerminatorCounted)
{
    const std::string user = ExpectedUser();
    ASSERT_FALSE(user.empty()) << "the test runs as a user with a passwd entry";
    char name[256];
    DWORD size = sizeof name;
    ASSERT_TRUE(GetUserName(name, &size));
    EXPECT_EQ(std::string(name), user);
    EXPECT_EQ(size, user.size() + 1);

    // One character short: nothing written, the size needed told.
    std::memset(name, 'x', sizeof name);
    size = DWORD(user.size());
    SetLastError(0);
    EXPECT_FALSE(GetUserName(name, &size));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(size, user.size() + 1);
    EXPECT_EQ(name[0], 'x');
    EXPECT_FALSE(GetUserName(name, nullptr));
}

TEST(SystemNames, TheComputerNameComesWholeWithoutItsTerminatorCounted)
{
    const std::string host = ExpectedHost();
    ASSERT_FALSE(host.empty());
    char name[256];
    DWORD size = sizeof name;
    ASSERT_TRUE(GetComputerName(name, &size));
    EXPECT_EQ(std::string(name), host);
    EXPECT_EQ(size, host.size());

    std::memset(name, 'x', sizeof name);
    size = DWORD(host.size()); // no room for the terminator
    SetLastError(0);
    EXPECT_FALSE(GetComputerName(name, &size));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_BUFFER_OVERFLOW));
    EXPECT_EQ(size, host.size() + 1);
    EXPECT_EQ(name[0], 'x');
    EXPECT_FALSE(GetComputerName(name, nullptr));
}
} // namespace
