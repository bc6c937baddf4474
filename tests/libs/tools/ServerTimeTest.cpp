// The station's time source: what it answers is read, what is no answer is refused, and nothing
// is asked while no source is set.
#include "tools/ServerTime.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
// Whole seconds between the NTP epoch, 1900-01-01, and the Unix epoch: 25567 days of 86400
// seconds.
constexpr long long kSeconds1900To1970 = 2208988800LL;

// A reply carrying the seconds since 1970.
std::vector<BYTE> Reply(long long seconds, BYTE first = 0x24, BYTE stratum = 2)
{
    std::vector<BYTE> packet(48, 0);
    packet[0] = first; // version 4, server
    packet[1] = stratum;
    // The field holds 32 bits and wraps in 2036: for 2200000000 the sum is 4408988800, which is
    // stored as 114021504, so the parser has to tell the later era from the earlier one.
    const unsigned long long ntp = (unsigned long long)(seconds + kSeconds1900To1970) & 0xFFFFFFFF;
    // The seconds go out big-endian in bytes 40 to 43, the transmit timestamp; its fraction in
    // bytes 44 to 47 stays zero.
    for (int i = 0; i < 4; ++i)
        packet[40 + i] = BYTE(ntp >> (24 - 8 * i));
    return packet;
}

TEST(ServerTimeTest, OnlyAServersAnswerCarriesATime)
{
    const long long when = 1797465600; // 2026-12-17 00:00:00 UTC
    const struct
    {
        const char* what;
        std::vector<BYTE> packet;
        long long seconds; // 0: refused
    } cases[] = {
        {"server", Reply(when), when},
        {"after 2036", Reply(2200000000LL), 2200000000LL},
        {"refused", Reply(when, 0x24, 0), 0},
        {"no clock", Reply(when, 0x24, 16), 0},
        {"a client's request", Reply(when, 0x1B), 0},
        {"no time", Reply(-kSeconds1900To1970), 0},
        {"short", std::vector<BYTE>(47, 0x24), 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        long long seconds = 0;
        // A zero in the table doubles as the refusal mark, so no accepted case may expect the time
        // 0.
        EXPECT_EQ(bool(ParseSntpReply(c.packet.data(), c.packet.size(), &seconds)), c.seconds != 0);
        // For a refused packet this also checks that the output still holds its initial 0.
        EXPECT_EQ(seconds, c.seconds);
    }
}

TEST(ServerTimeTest, TheTimeSourceOnLoopbackIsAskedOnlyWhenSet)
{
    SYSTEMTIME utc{}, local{};
    SetTimeServer("");
    EXPECT_FALSE(GetServerTime(&utc, &local, "English(US).txt"));

    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // The port stays 0, so the system picks a free one and getsockname below reads it back.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t length = sizeof addr;
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length), 0);
    // The socket is bound before the thread starts, so a request sent before recvfrom runs waits
    // in its queue.
    std::thread server(
        [fd]
        {
            BYTE request[48];
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            if (recvfrom(fd, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&from),
                         &fromLength) != 48)
                return;
            // Something that is no answer comes first: it is passed over.
            const std::vector<BYTE> noise = Reply(0, 0x24, 0);
            sendto(fd, noise.data(), noise.size(), 0, reinterpret_cast<sockaddr*>(&from),
                   fromLength);
            // 3661 seconds past midnight is 01:01:01, which gives hour, minute and second each a
            // nonzero value to check.
            const std::vector<BYTE> reply = Reply(1797465600 + 3661);
            sendto(fd, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from),
                   fromLength);
        });
    SetTimeServer("127.0.0.1:" + std::to_string(ntohs(addr.sin_port)));
    const BOOL answered = GetServerTime(&utc, &local, "English(US).txt");
    // The thread uses fd until it ends, so the join comes before the close.
    server.join();
    close(fd);
    // The source outlives this test, so it is cleared before the assertion below, which returns on
    // failure.
    SetTimeServer("");
    ASSERT_TRUE(answered);
    EXPECT_EQ(utc.wYear, 2026);
    EXPECT_EQ(utc.wMonth, 12);
    EXPECT_EQ(utc.wDay, 17);
    EXPECT_EQ(utc.wHour, 1);
    EXPECT_EQ(utc.wMinute, 1);
    EXPECT_EQ(utc.wSecond, 1);
}
} // namespace
