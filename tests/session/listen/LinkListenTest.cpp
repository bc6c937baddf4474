/*
 * Tests the listening side of a site link with real TCP sockets on the local machine. One test
 * follows a connection from the accepted event through the data exchange to Close; the other
 * checks that StartListen returns -1 for a port it cannot use.
 */
#include "session/SiteLink.h"

#include "FreePort.h"
#include "HandleGuard.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

// Returns a connected socket that the caller must close, or -1 when the connection fails, which
// the first test also uses to show that nobody listens any more.
int ConnectLoopback(UINT port)
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, (sockaddr*)&a, sizeof a) != 0)
    {
        close(s);
        return -1;
    }
    return s;
}
} // namespace

// A peer on loopback connects: the accepted event comes, the accepted socket carries the peer's
// bytes and its address; Close ends the listening, and the port is free again.
TEST(LinkListen, AcceptsAPeerAndStopsOnClose)
{
    UINT port = FreePort();
    HandleGuard accepted(CreateEvent(nullptr, FALSE, FALSE, nullptr));
    // Manual-reset, unlike the accepted event. Both guards are declared outside the inner block,
    // so the link is destroyed before the event handles it was given.
    HandleGuard ended(CreateEvent(nullptr, TRUE, FALSE, nullptr));
    {
        CSiteLink link;
        ASSERT_EQ(0, link.StartListen(accepted, ended, static_cast<int>(port)));
        int peer = ConnectLoopback(port);
        ASSERT_GE(peer, 0);
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(accepted, 20000));
        BYTE address[16];
        int length = 0;
        SOCKET s = link.GetAcceptedSocket(address, length);
        ASSERT_NE(INVALID_SOCKET, s);
        EXPECT_EQ(s, link.GetAcceptedSocket());
        EXPECT_EQ(static_cast<int>(sizeof(sockaddr_in)), length);
        sockaddr_in from;
        memcpy(&from, address, sizeof from);
        EXPECT_EQ(htonl(INADDR_LOOPBACK), from.sin_addr.s_addr);
        ASSERT_EQ(3, send(peer, "abc", 3, 0));
        char buf[4] = {};
        // TCP may deliver the three bytes in pieces; MSG_WAITALL waits for all of them, and the
        // zeroed fourth byte ends the string.
        EXPECT_EQ(3, recv(static_cast<int>(s), buf, 3, MSG_WAITALL));
        EXPECT_STREQ("abc", buf);
        link.CloseAcceptedSocket();
        EXPECT_EQ(INVALID_SOCKET, link.GetAcceptedSocket());
        close(peer);

        EXPECT_EQ(0, link.Close());
        // Stopped through Close: its own event, not the end event, told the end.
        EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(ended, 0));
        EXPECT_LT(ConnectLoopback(port), 0);
    }
}

TEST(LinkListen, PortInUseOrOutOfRangeFails)
{
    int holder = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    // The port is still zero here, so the system picks a free one, and getsockname reads it back.
    ASSERT_EQ(0, bind(holder, (sockaddr*)&a, sizeof a));
    ASSERT_EQ(0, listen(holder, 1));
    socklen_t len = sizeof a;
    getsockname(holder, (sockaddr*)&a, &len);

    CSiteLink link;
    EXPECT_EQ(-1, link.StartListen(nullptr, nullptr, ntohs(a.sin_port)));
    // Above 65535; cut to 16 bits it would become 4464, a valid port.
    EXPECT_EQ(-1, link.StartListen(nullptr, nullptr, 70000));
    close(holder);
}
