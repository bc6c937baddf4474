#include "afx/AsyncSocket.h"
#include "afx/Event.h"
#include "afx/Socket.h"
#include "afx/WinThread.h"

#include "FreePort.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Pumps the calling thread's messages until done() holds. The limit only keeps a broken build
// from hanging; no test depends on timing.
bool PumpUntil(const std::function<bool()>& done)
{
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        MSG msg;
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
        else
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    }
    return true;
}

// Counts its notifications and hands them to optional handlers.
class CProbeSocket : public CAsyncSocket
{
public:
    std::function<void(CProbeSocket*, int)> onAccept, onReceive, onClose;
    int accepts = 0, receives = 0, sends = 0, connects = 0, closes = 0;
    int connectError = -1, closeError = -1;
    DWORD thread = 0;

protected:
    void OnAccept(int e) override
    {
        Seen();
        ++accepts;
        if (onAccept)
            onAccept(this, e);
    }
    void OnReceive(int e) override
    {
        Seen();
        ++receives;
        if (onReceive)
            onReceive(this, e);
    }
    void OnSend(int) override
    {
        Seen();
        ++sends;
    }
    void OnConnect(int e) override
    {
        Seen();
        ++connects;
        connectError = e;
    }
    void OnClose(int e) override
    {
        Seen();
        ++closes;
        closeError = e;
        if (onClose)
            onClose(this, e); // may delete this
    }

private:
    void Seen() { thread = GetCurrentThreadId(); }
};

UINT PortOf(CAsyncSocket& s)
{
    CString address;
    UINT port = 0;
    EXPECT_TRUE(s.GetSockName(address, port));
    return port;
}

} // namespace

TEST(CAsyncSocketTest, ConnectAcceptReceiveAndCloseOnTheOwningThread)
{
    CProbeSocket listener;
    ASSERT_TRUE(listener.Create(0, SOCK_STREAM, FD_ALL_EVENTS, "127.0.0.1"));
    ASSERT_TRUE(listener.Listen());

    std::string received;
    int serverCloses = 0;
    CProbeSocket* server = nullptr;
    listener.onAccept = [&](CProbeSocket* l, int)
    {
        server = new CProbeSocket;
        ASSERT_TRUE(l->Accept(*server));
        server->onReceive = [&](CProbeSocket* s, int)
        {
            char buf[3]; // small reads: the rest comes with further notifications
            int n = s->Receive(buf, sizeof buf);
            if (n > 0)
                received.append(buf, static_cast<size_t>(n));
        };
        server->onClose = [&](CProbeSocket* s, int)
        {
            ++serverCloses;
            server = nullptr;
            // As the emergency socket does. Nothing may touch the socket afterwards, nor this
            // handler, which it held.
            delete s;
        };
    };

    CProbeSocket client;
    ASSERT_TRUE(client.Create());
    BOOL at_once = client.Connect("127.0.0.1", PortOf(listener));
    if (!at_once)
    {
        EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEWOULDBLOCK);
    }
    ASSERT_TRUE(PumpUntil([&] { return client.connects == 1 && client.sends == 1 && server; }));
    EXPECT_EQ(client.connectError, 0);
    EXPECT_EQ(listener.accepts, 1);

    CString peer;
    UINT peerPort = 0;
    ASSERT_TRUE(server->GetPeerName(peer, peerPort));
    EXPECT_EQ(peer, "127.0.0.1");
    EXPECT_EQ(CAsyncSocket::FromHandle(server->m_hSocket), server);

    const std::string message = "hello, station";
    ASSERT_EQ(client.Send(message.data(), static_cast<int>(message.size())),
              static_cast<int>(message.size()));
    client.Close(); // the close comes after the data has been read
    ASSERT_TRUE(PumpUntil([&] { return serverCloses == 1; }));
    EXPECT_EQ(received, message);
    EXPECT_EQ(client.closes, 0); // a socket closed here hears nothing more

    // Nothing further arrives for the deleted socket.
    PumpUntil(
        []
        {
            MSG msg;
            return !PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
        });
    EXPECT_EQ(serverCloses, 1);
    EXPECT_EQ(listener.thread, GetCurrentThreadId());
}

TEST(CAsyncSocketTest, RefusedConnectReportsTheError)
{
    UINT port = FreePort();
    CProbeSocket client;
    ASSERT_TRUE(client.Create());
    client.Connect("127.0.0.1", port);
    ASSERT_TRUE(PumpUntil([&] { return client.connects == 1; }));
    EXPECT_EQ(client.connectError, WSAECONNREFUSED);
    EXPECT_EQ(client.closes, 0);

    CAsyncSocket other;
    EXPECT_FALSE(other.Connect("127.0.0.1", port)); // no socket yet
    ASSERT_TRUE(other.Create());
    EXPECT_FALSE(other.Create()); // already has one
    EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEINVAL);
}

TEST(CAsyncSocketTest, QueuedNoticeForAClosedSocketIsDropped)
{
    CProbeSocket listener;
    ASSERT_TRUE(listener.Create(0, SOCK_STREAM, FD_ALL_EVENTS, "127.0.0.1"));
    ASSERT_TRUE(listener.Listen());
    CSocket client;
    ASSERT_TRUE(client.Create());
    ASSERT_TRUE(client.Connect("127.0.0.1", PortOf(listener)));
    ASSERT_TRUE(PumpUntil([&] { return listener.accepts == 1; }));
    auto* server = new CProbeSocket;
    ASSERT_TRUE(listener.Accept(*server));
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            MSG msg;
            return server->sends == 1 && !PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
        }));
    ASSERT_EQ(client.Send("x", 1), 1);

    // Wait until the receive notice is queued, then close the socket before it is dispatched.
    ASSERT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 20000, QS_ALLINPUT),
              static_cast<DWORD>(WAIT_OBJECT_0));
    SOCKET old = server->m_hSocket;
    delete server;
    CProbeSocket reused; // most likely given the same descriptor
    ASSERT_TRUE(reused.Create(0, SOCK_STREAM, FD_ALL_EVENTS, "127.0.0.1"));
    PumpUntil(
        []
        {
            MSG msg;
            return !PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
        });
    EXPECT_EQ(reused.receives, 0) << "descriptor reused: " << (reused.m_hSocket == old);
    EXPECT_EQ(reused.closes, 0);
}

namespace
{
// An echo server living on its own thread, as the point-of-sale server does.
class CEchoThread : public CWinThread
{
public:
    BOOL InitInstance() override
    {
        m_pListener = new CProbeSocket;
        if (!m_pListener->Create(0, SOCK_STREAM, FD_ALL_EVENTS, "127.0.0.1") ||
            !m_pListener->Listen())
            return FALSE;
        m_port = PortOf(*m_pListener);
        m_pListener->onAccept = [this](CProbeSocket* l, int)
        {
            m_pClient = new CProbeSocket;
            l->Accept(*m_pClient);
            m_pClient->onReceive = [this](CProbeSocket* s, int)
            {
                m_handlerThread = GetCurrentThreadId();
                char buf[64];
                int n = s->Receive(buf, sizeof buf);
                if (n > 0)
                    s->Send(buf, n);
            };
        };
        m_ready.SetEvent();
        return TRUE;
    }
    int ExitInstance() override
    {
        delete m_pClient;
        delete m_pListener;
        return CWinThread::ExitInstance();
    }

    CEvent m_ready;
    UINT m_port = 0;
    DWORD m_handlerThread = 0;
    CProbeSocket* m_pListener = nullptr;
    CProbeSocket* m_pClient = nullptr;
};
} // namespace

TEST(CSocketTest, BlockingClientAgainstAServerThread)
{
    auto* server = new CEchoThread;
    server->m_bAutoDelete = FALSE;
    ASSERT_TRUE(server->CreateThread());
    ASSERT_TRUE(server->m_ready.Lock(INFINITE));

    CSocket client;
    ASSERT_TRUE(client.Create());
    ASSERT_TRUE(client.Connect("127.0.0.1", server->m_port));
    std::string big(100000, 'z'); // more than one send can take at once
    big[0] = 'a';
    ASSERT_EQ(client.Send(big.data(), static_cast<int>(big.size())), static_cast<int>(big.size()));
    std::string echoed;
    char buf[4096];
    while (echoed.size() < big.size())
    {
        int n = client.Receive(buf, sizeof buf);
        ASSERT_GT(n, 0);
        echoed.append(buf, static_cast<size_t>(n));
    }
    EXPECT_EQ(echoed, big);
    EXPECT_EQ(server->m_handlerThread, server->m_nThreadID);

    server->PostThreadMessage(WM_QUIT, 0, 0);
    ASSERT_EQ(WaitForSingleObject(server->m_hThread, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
    delete server;

    // The server has gone: the blocking read ends with the peer's close.
    EXPECT_EQ(client.Receive(buf, sizeof buf), 0);
}

TEST(CAsyncSocketTest, DatagramsGoBothWaysWithTheirSendersAddress)
{
    CProbeSocket receiver;
    ASSERT_TRUE(receiver.Create(0, SOCK_DGRAM, FD_READ, "127.0.0.1"));
    CString address;
    UINT port = 0;
    ASSERT_TRUE(receiver.GetSockName(address, port));

    std::vector<std::string> got;
    CString from;
    UINT fromPort = 0;
    receiver.onReceive = [&](CProbeSocket* s, int)
    {
        char buf[8];
        int n = s->ReceiveFrom(buf, sizeof buf, from, fromPort);
        got.push_back(n == SOCKET_ERROR ? "error " + std::to_string(CAsyncSocket::GetLastError())
                                        : std::string(buf, static_cast<size_t>(n)));
    };

    // The sender binds a second loopback address, so the receiver can tell senders apart.
    CProbeSocket sender;
    ASSERT_TRUE(sender.Create(0, SOCK_DGRAM, FD_READ, "127.0.0.2"));
    CString senderAddress;
    UINT senderPort = 0;
    ASSERT_TRUE(sender.GetSockName(senderAddress, senderPort));
    ASSERT_EQ(sender.SendTo("DVROK", 5, port, "127.0.0.1"), 5);
    ASSERT_TRUE(PumpUntil([&] { return got.size() == 1; }));
    EXPECT_EQ(got[0], "DVROK");
    EXPECT_EQ(from, "127.0.0.2");
    EXPECT_EQ(fromPort, senderPort);

    // A datagram longer than the buffer is reported, not taken for a short one; an empty one
    // is a datagram of no bytes, not a close.
    ASSERT_EQ(sender.SendTo("0123456789", 10, port, "127.0.0.1"), 10);
    ASSERT_EQ(sender.SendTo("", 0, port, "127.0.0.1"), 0);
    ASSERT_TRUE(PumpUntil([&] { return got.size() == 3; }));
    EXPECT_EQ(got[1], "error " + std::to_string(WSAEMSGSIZE));
    EXPECT_EQ(got[2], "");
    EXPECT_EQ(receiver.closes, 0);
    EXPECT_EQ(receiver.connects, 0);

    // A connected datagram socket takes its default peer at once and sends with Send.
    CProbeSocket connected;
    ASSERT_TRUE(connected.Create(0, SOCK_DGRAM, 0));
    EXPECT_TRUE(connected.Connect("127.0.0.1", port));
    ASSERT_EQ(connected.Send("HELLO", 5), 5);
    ASSERT_TRUE(PumpUntil([&] { return got.size() == 4; }));
    EXPECT_EQ(got[3], "HELLO");
}

TEST(CAsyncSocketTest, ADatagramPortInUseCannotBeTakenTwice)
{
    CAsyncSocket first, second;
    ASSERT_TRUE(first.Create(0, SOCK_DGRAM, FD_READ, "127.0.0.1"));
    CString address;
    UINT port = 0;
    ASSERT_TRUE(first.GetSockName(address, port));
    EXPECT_FALSE(second.Create(port, SOCK_DGRAM, FD_READ, "127.0.0.1"));
    EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEADDRINUSE);
}
