#include "session/SocketSelector.h"
#include "session/TcpClientSocket.h"
#include "session/TcpServerSocket.h"
#include "session/TcpSocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <memory>
#include <unistd.h>

namespace
{
// A plain listening socket on 127.0.0.1 that plays the peer.
class LoopbackPeer
{
public:
    // Binds to port 0, which lets the system pick a free port, and then asks with getsockname
    // which one it was, so test runs cannot collide on a fixed number.
    LoopbackPeer()
    {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(m_listen, 4);
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
    }
    ~LoopbackPeer()
    {
        if (m_peer >= 0)
            close(m_peer);
        close(m_listen);
    }
    int Port() const { return m_port; }
    // Connects a client socket and accepts its peer end.
    std::unique_ptr<CTcpClientSocket> Connect()
    {
        // The system completes the connection from the listen queue, so the client can connect
        // before accept is called and no second thread is needed.
        auto client = std::make_unique<CTcpClientSocket>("127.0.0.1", m_port);
        m_peer = accept(m_listen, nullptr, nullptr);
        return client;
    }
    void Send(const std::string& data)
    {
        ASSERT_EQ(write(m_peer, data.data(), data.size()), (ssize_t)data.size());
    }
    void ClosePeer()
    {
        close(m_peer);
        // Marks the end as closed, so the destructor does not close the same number again, which
        // might by then belong to another file.
        m_peer = -1;
    }
    int PeerFd() const { return m_peer; }

private:
    int m_listen = -1;
    int m_peer = -1;
    int m_port = 0;
};

class TcpSocketTest : public ::testing::Test
{
protected:
    void SetUp() override { CTcpSocket::SetReadTimeout(2000); }
    void TearDown() override { CTcpSocket::SetReadTimeout(CTcpSocket::DEFAULT_READ_TIMEOUT); }
};
} // namespace

TEST_F(TcpSocketTest, ReadLineKeepsLineFeedAndCarriageReturn)
{
    LoopbackPeer peer;
    auto socket = peer.Connect();
    peer.Send("1\nab\r\nlast\n");
    EXPECT_EQ(socket->ReadLine(), "1\n");
    EXPECT_EQ(socket->ReadLine(), "ab\r\n");
    EXPECT_EQ(socket->ReadLine(), "last\n");
}

TEST_F(TcpSocketTest, ReadLineDropsPartialLineAtClose)
{
    LoopbackPeer peer;
    auto socket = peer.Connect();
    peer.Send("abc");
    peer.ClosePeer();
    // Text without a line feed is never returned as a line, so a caller cannot mistake a broken
    // reply for a whole one.
    EXPECT_EQ(socket->ReadLine(), "");
}

TEST_F(TcpSocketTest, OverlongOrSilentLineEndsTheConnection)
{
    CTcpSocket::SetReadTimeout(150);
    {
        LoopbackPeer peer;
        auto socket = peer.Connect();
        // The line passes the bound before its line feed comes. A proper line follows it, to show
        // that this one is not delivered either.
        peer.Send(std::string(CTcpSocket::MAX_LINE + 10, 'x') + "\nnext\n");
        EXPECT_EQ(socket->ReadLine(), "");
        // The rest of the long line is not taken for the next reply.
        EXPECT_EQ(socket->ReadLine(), "");
    }
    {
        LoopbackPeer peer;
        auto socket = peer.Connect();
        peer.Send("no end");
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(socket->ReadLine(), "");
        // The limit is far above the short time-out set at the top, so it only catches a read that
        // does not give up.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        // The line feed comes too late: the time-out has ended the connection, and the finished
        // line must not appear.
        peer.Send("\n");
        EXPECT_EQ(socket->ReadLine(), "");
    }
    {
        // A line of exactly the bound is still a line.
        LoopbackPeer peer;
        auto socket = peer.Connect();
        // One less than MAX_LINE, because the line feed counts towards the bound.
        std::string line(CTcpSocket::MAX_LINE - 1, 'y');
        peer.Send(line + "\n");
        EXPECT_EQ(socket->ReadLine(), line + "\n");
    }
}

TEST_F(TcpSocketTest, ReadAvailableTakesWhatHasArrived)
{
    LoopbackPeer peer;
    auto socket = peer.Connect();
    // Nothing has been sent yet, so this returns empty instead of waiting.
    EXPECT_EQ(socket->ReadAvailable(), "");

    std::string data;
    for (int i = 0; i < 3000; ++i)
        data += static_cast<char>('a' + i % 26);
    peer.Send(data);
    // Waits for the first bytes only; the pause after it is for the rest.
    CSocketSelector wait(socket.get(), nullptr, 0);
    usleep(50000); // let all 3000 bytes arrive
    EXPECT_EQ(socket->ReadAvailable(), data);
}

TEST_F(TcpSocketTest, WriteLineAndRawReachThePeer)
{
    LoopbackPeer peer;
    auto socket = peer.Connect();
    socket->WriteLine("Login");
    EXPECT_EQ(socket->WriteRaw("xy"), 2);
    char buffer[16] = {};
    size_t got = 0;
    // TCP may deliver the bytes in pieces, so the loop reads until all 8 are there: 6 for the line
    // with its line feed and 2 for the raw text.
    while (got < 8)
        got += read(peer.PeerFd(), buffer + got, sizeof buffer - got);
    EXPECT_EQ(std::string(buffer, got), "Login\nxy");
}

TEST_F(TcpSocketTest, CopiesShareTheConnectionAndCountLiveSockets)
{
    ASSERT_EQ(CTcpSocket::GetLiveCount(), 0);
    LoopbackPeer peer;
    {
        auto socket = peer.Connect();
        EXPECT_EQ(CTcpSocket::GetLiveCount(), 1);
        auto copy = std::make_unique<CTcpSocket>(*socket);
        EXPECT_EQ(CTcpSocket::GetLiveCount(), 2);
        // The socket that made the connection goes first; the copy has to keep the connection open
        // by itself.
        socket.reset();
        EXPECT_EQ(CTcpSocket::GetLiveCount(), 1);
        peer.Send("still\n");
        EXPECT_EQ(copy->ReadLine(), "still\n");

        // Assigning to itself keeps the connection; assigning another shares that one.
        CTcpSocket& self = *copy;
        *copy = self;
        peer.Send("again\n");
        EXPECT_EQ(copy->ReadLine(), "again\n");
        // An unconnected socket counts as live too, so the count is 2 before the assignment and
        // stays 2 after it.
        CTcpSocket other;
        EXPECT_EQ(CTcpSocket::GetLiveCount(), 2);
        other = *copy;
        EXPECT_EQ(CTcpSocket::GetLiveCount(), 2);
        copy.reset();
        peer.Send("third\n");
        EXPECT_EQ(other.ReadLine(), "third\n");
    }
    EXPECT_EQ(CTcpSocket::GetLiveCount(), 0);
    // The peer sees the connection end once the last copy is gone.
    char c;
    // A read of 0 bytes is the end of the stream. It would block if any copy still held the
    // connection.
    EXPECT_EQ(read(peer.PeerFd(), &c, 1), 0);
}

TEST_F(TcpSocketTest, ConnectFailureThrowsAndLeavesNoSocket)
{
    int port;
    {
        LoopbackPeer closed;
        // The peer is closed again at the end of this block, so the port is one where nobody
        // listens any more.
        port = closed.Port();
    }
    EXPECT_THROW(CTcpClientSocket("127.0.0.1", port), std::string);
    EXPECT_EQ(CTcpSocket::GetLiveCount(), 0);
}

TEST_F(TcpSocketTest, NonBlockingServerAcceptsOrReturnsNull)
{
    // Port 0 again leaves the choice to the system, and the last argument makes Accept return null
    // instead of waiting.
    CTcpServerSocket server(0, 4, 1);
    EXPECT_EQ(server.Accept(), nullptr);

    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    getsockname(static_cast<int>(server.GetSocket()), reinterpret_cast<sockaddr*>(&addr), &len);
    CTcpClientSocket client("127.0.0.1", ntohs(addr.sin_port));
    // Waits until the connection has reached the server; without it the non-blocking Accept could
    // still come too early.
    CSocketSelector ready(&server, nullptr, 0);
    ASSERT_TRUE(ready.IsReadable(&server));
    // Accept hands over a new object that the caller has to delete.
    std::unique_ptr<CTcpSocket> accepted(server.Accept());
    ASSERT_NE(accepted, nullptr);
    client.WriteLine("hello");
    EXPECT_EQ(accepted->ReadLine(), "hello\n");
}

TEST_F(TcpSocketTest, SelectorPollsOrWaits)
{
    LoopbackPeer peer;
    auto socket = peer.Connect();
    // With 1 as the last argument the selector only looks and returns at once, with 0 it waits
    // until something can be read.
    CSocketSelector poll(socket.get(), nullptr, 1);
    EXPECT_FALSE(poll.IsReadable(socket.get()));

    peer.Send("x");
    CSocketSelector wait(socket.get(), nullptr, 0);
    EXPECT_TRUE(wait.IsReadable(socket.get()));
}
