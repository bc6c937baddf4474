/*
 * Exercises the Winsock-style calls over loopback on top of POSIX sockets: data exchange, error
 * codes, closing and host lookup. Listen supplies an address with a real port, Pair turns it into
 * two connected sockets, and ExpectCloseWakes closes a socket while another thread is blocked on
 * it. Error codes are derived from errno, so each test reads WSAGetLastError right after the call
 * that failed, before another call can change it. Each test closes the sockets it still holds.
 */
#include "win/Socket.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

namespace
{

class SocketTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    }

    // A listener on 127.0.0.1 with a port chosen by the system.
    SOCKET Listen(SOCKADDR_IN& addr)
    {
        SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
        EXPECT_NE(s, INVALID_SOCKET);
        // Zeroing leaves the port at 0, which asks bind to choose one. getsockname then writes the
        // chosen port into addr, where callers find it for connect.
        addr = {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = inet_addr("127.0.0.1");
        EXPECT_EQ(bind(s, reinterpret_cast<SOCKADDR*>(&addr), sizeof(addr)), 0);
        socklen_t len = sizeof(addr);
        EXPECT_EQ(getsockname(s, reinterpret_cast<SOCKADDR*>(&addr), &len), 0);
        EXPECT_EQ(listen(s, 5), 0);
        return s;
    }

    // A connected pair through a loopback listener.
    void Pair(SOCKET& client, SOCKET& server)
    {
        SOCKADDR_IN addr;
        SOCKET l = Listen(addr);
        client = socket(AF_INET, SOCK_STREAM, 0);
        // Connecting before accept works on a single thread because the listener's backlog
        // completes the connection by itself.
        ASSERT_EQ(connect(client, reinterpret_cast<SOCKADDR*>(&addr), sizeof(addr)), 0);
        server = accept(l, nullptr, nullptr);
        ASSERT_NE(server, INVALID_SOCKET);
        // The accepted socket is independent of the listener and stays connected.
        closesocket(l);
    }

    // Runs a blocking call on another thread, closes `s` and expects the call to return.
    template <class F> void ExpectCloseWakes(SOCKET s, F blockingCall)
    {
        // The async policy is needed: a deferred call would run only at get(), after the socket
        // was closed, and would never have blocked.
        auto result = std::async(std::launch::async, blockingCall);
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // let it block
        EXPECT_EQ(closesocket(s), 0);
        if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
        {
            ADD_FAILURE() << "closesocket left a thread blocked";
            // Returning instead would hang, as the destructor of a future from std::async waits
            // for its thread.
            std::_Exit(1); // the blocked thread cannot be joined
        }
        // Both 0 (end of the stream) and -1 (an error) count as woken; a positive value means the
        // call got something it should not have.
        EXPECT_LE(result.get(), 0);
    }
};

TEST_F(SocketTest, LoopbackExchangeAndIoctls)
{
    SOCKET c, s;
    Pair(c, s);
    ASSERT_EQ(send(c, "hello", 5, 0), 5);

    fd_set rd;
    FD_ZERO(&rd);
    FD_SET(s, &rd);
    TIMEVAL tv = {5, 0};
    // The first argument is one more than the highest descriptor in the set. Waiting here makes
    // sure the bytes have arrived before FIONREAD counts them.
    ASSERT_EQ(select(static_cast<int>(s) + 1, &rd, nullptr, nullptr, &tv), 1);
    u_long waiting = 0;
    EXPECT_EQ(ioctlsocket(s, FIONREAD, &waiting), 0);
    EXPECT_EQ(waiting, 5u);
    // Zero-filled, so the five bytes received are followed by a terminator for the string
    // comparison.
    char buf[8] = {};
    EXPECT_EQ(recv(s, buf, sizeof(buf), 0), 5);
    EXPECT_STREQ(buf, "hello");

    u_long on = 1;
    EXPECT_EQ(ioctlsocket(s, FIONBIO, &on), 0);
    // The five bytes are already taken and the peer is still open, so a blocking socket would wait
    // here; a non-blocking one fails at once.
    EXPECT_EQ(recv(s, buf, sizeof(buf), 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    u_long off = 0;
    EXPECT_EQ(ioctlsocket(s, FIONBIO, &off), 0);
    EXPECT_EQ(ioctlsocket(s, 0x7fff, &off), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    closesocket(c);
    closesocket(s);
}

TEST_F(SocketTest, FailuresGiveWinsockCodes)
{
    // A refused connection: a port that was just free.
    SOCKADDR_IN addr;
    SOCKET l = Listen(addr);
    closesocket(l);
    SOCKET c = socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_EQ(connect(c, reinterpret_cast<SOCKADDR*>(&addr), sizeof(addr)), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
    closesocket(c);

    // A peer that resets: recv reports it, and send on the dead link fails without a signal.
    SOCKET s;
    Pair(c, s);
    // Lingering switched on with a time of zero makes the close send a reset instead of an orderly
    // end, so recv below fails rather than returning 0.
    LINGER hard = {1, 0};
    setsockopt(s, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
    closesocket(s);
    char buf[4];
    EXPECT_EQ(recv(c, buf, sizeof(buf), 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
    int rc = 0;
    // Allows a few sends to be accepted before the failure shows, and stops at the first one that
    // fails.
    for (int i = 0; i < 10 && rc != SOCKET_ERROR; ++i)
        rc = static_cast<int>(send(c, "x", 1, 0));
    EXPECT_EQ(rc, SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
    closesocket(c);
    // A closed socket is no socket any more, and its number is not handed out again at once:
    // a thread still holding it must not reach a newer connection.
    EXPECT_EQ(recv(c, buf, sizeof(buf), 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    EXPECT_EQ(send(c, "x", 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    // POSIX hands out the lowest free descriptor, so a plain close would let this socket take the
    // number of c.
    SOCKET next = socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_NE(next, c);
    // A second close of the old number must fail and leave the newer socket alone.
    EXPECT_EQ(closesocket(c), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    closesocket(next);
}

TEST_F(SocketTest, LastErrorMapping)
{
    // Several errno values may share one code: EAGAIN and EINPROGRESS both read as WSAEWOULDBLOCK,
    // and EPIPE reads as a reset connection.
    const struct
    {
        int err;
        int wsa;
    } cases[] = {{0, 0},
                 {EAGAIN, WSAEWOULDBLOCK},
                 {EINPROGRESS, WSAEWOULDBLOCK},
                 {ETIMEDOUT, WSAETIMEDOUT},
                 {EPIPE, WSAECONNRESET},
                 {ENOTCONN, WSAENOTCONN},
                 {EADDRINUSE, WSAEADDRINUSE}};
    for (const auto& c : cases)
    {
        errno = c.err;
        EXPECT_EQ(WSAGetLastError(), c.wsa) << c.err;
    }
    // A code set by hand comes back unchanged and replaces the EADDRINUSE left by the last case;
    // setting 0 clears it.
    WSASetLastError(WSAEHOSTUNREACH);
    EXPECT_EQ(WSAGetLastError(), WSAEHOSTUNREACH);
    WSASetLastError(0);
    EXPECT_EQ(WSAGetLastError(), 0);
}

// Goes through recv, select, accept and recvfrom. Nothing is sent or connected to the sockets
// being waited on, so only the close can end each wait.
TEST_F(SocketTest, CloseWakesBlockedThreads)
{
    SOCKET c, s;
    Pair(c, s);
    ExpectCloseWakes(s,
                     [s]
                     {
                         char buf[4];
                         return static_cast<int>(recv(s, buf, sizeof(buf), 0));
                     });
    // The other end stays open until now; closing it earlier would itself have ended the recv.
    closesocket(c);

    Pair(c, s);
    ExpectCloseWakes(s,
                     [s]
                     {
                         fd_set rd;
                         FD_ZERO(&rd);
                         FD_SET(s, &rd);
                         // Without a timeout, select can end only through the close. Any result
                         // but 1 is turned into a positive return, which ExpectCloseWakes counts
                         // as a failure.
                         int n = select(static_cast<int>(s) + 1, &rd, nullptr, nullptr, nullptr);
                         char buf[4];
                         // Woken as readable; the read then finds the socket gone or at its end.
                         return n == 1 ? static_cast<int>(recv(s, buf, sizeof(buf), 0)) : 1;
                     });
    closesocket(c);

    SOCKADDR_IN addr;
    SOCKET l = Listen(addr);
    ExpectCloseWakes(l,
                     [l]
                     {
                         SOCKET a = accept(l, nullptr, nullptr);
                         // Turns a socket handle into the sign ExpectCloseWakes looks at: -1 for
                         // no connection, 1 for an unexpected one.
                         return a == INVALID_SOCKET ? -1 : 1;
                     });

    SOCKET u = socket(AF_INET, SOCK_DGRAM, 0);
    // addr still holds the loopback address and the listener's port; 0 lets the system choose a
    // new port for the datagram socket.
    addr.sin_port = 0;
    ASSERT_EQ(bind(u, reinterpret_cast<SOCKADDR*>(&addr), sizeof(addr)), 0);
    ExpectCloseWakes(u,
                     [u]
                     {
                         char buf[4];
                         return static_cast<int>(
                             recvfrom(u, buf, sizeof(buf), 0, nullptr, nullptr));
                     });
}

TEST_F(SocketTest, HostLookupResultsArePerThread)
{
    // The result belongs to the library, not the caller. It is held across a lookup in another
    // thread, which is joined before the address is read again: with shared storage it would now
    // read 127.0.0.2.
    HOSTENT* mine = gethostbyname("127.0.0.1");
    ASSERT_NE(mine, nullptr);
    std::thread(
        []
        {
            HOSTENT* other = gethostbyname("127.0.0.2");
            ASSERT_NE(other, nullptr);
            EXPECT_STREQ(inet_ntoa(*reinterpret_cast<IN_ADDR*>(other->h_addr_list[0])),
                         "127.0.0.2");
        })
        .join();
    EXPECT_STREQ(inet_ntoa(*reinterpret_cast<IN_ADDR*>(mine->h_addr_list[0])), "127.0.0.1");
    HOSTENT* local = gethostbyname("localhost");
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(reinterpret_cast<IN_ADDR*>(local->h_addr_list[0])->s_addr, inet_addr("127.0.0.1"));
    // A null name is an error with its own code, not a lookup of this host.
    EXPECT_EQ(gethostbyname(nullptr), nullptr);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
}

} // namespace
