// Links on 127.0.0.1: one side is a CSiteLink, the other a CSiteLink on the accepted socket or
// a raw socket that sends what a broken site would.
#include "SiteSimProcess.h"

#include "protocol/KeyValueText.h"
#include "session/LinkReceiveThread.h"
#include "session/LinkSendThread.h"
#include "session/SiteLink.h"
#include "HandleGuard.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
struct LinkEvents
{
    HandleGuard packet{CreateEvent(nullptr, TRUE, FALSE, nullptr)};
    HandleGuard sendStop{CreateEvent(nullptr, TRUE, FALSE, nullptr)};
    HandleGuard sendEnd{CreateEvent(nullptr, TRUE, FALSE, nullptr)};
    HandleGuard closed{CreateEvent(nullptr, TRUE, FALSE, nullptr)};
};

class Listener
{
public:
    Listener()
    {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(m_fd, 4);
        socklen_t len = sizeof a;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
    }
    ~Listener() { close(m_fd); }
    int Port() const { return m_port; }
    int Accept() { return accept(m_fd, nullptr, nullptr); }

private:
    int m_fd;
    int m_port;
};

// A link connected to a raw peer socket (peer < 0 when the connection failed).
struct RawPeerLink
{
    Listener listener;
    LinkEvents ev;
    CSiteLink link;
    int peer = -1;
    RawPeerLink()
    {
        if (link.Connect("127.0.0.1", listener.Port(), ev.packet, ev.sendStop, ev.sendEnd,
                         ev.closed) == 0)
            peer = listener.Accept();
    }
};

// Two links joined over the loopback: the sender connects, the receiver serves the accepted
// socket.
struct LinkPair
{
    Listener listener;
    LinkEvents a, b;
    CSiteLink sender, receiver;
    bool connected = false;
    LinkPair()
    {
        std::thread acceptor(
            [&]
            {
                int fd = listener.Accept();
                receiver.StartOnSocket(b.packet, b.sendStop, b.sendEnd, b.closed, SOCKET(fd));
            });
        connected = sender.Connect("127.0.0.1", listener.Port(), a.packet, a.sendStop, a.sendEnd,
                                   a.closed) == 0;
        acceptor.join();
    }
};

// Takes one packet once the link has announced it; false after 5 s without one.
bool TakeOne(CSiteLink& link, LinkEvents& ev, tagPACKET_HEADER& h, std::unique_ptr<BYTE[]>& body,
             int& size)
{
    if (WaitForSingleObject(ev.packet, 5000) != WAIT_OBJECT_0)
        return false;
    ResetEvent(ev.packet);
    BYTE* p = nullptr;
    if (link.TakePacket(&h, &p, &size) != 0)
        return false;
    body.reset(p);
    return true;
}

void SendRaw(int fd, const void* data, size_t size)
{
    ASSERT_EQ(send(fd, data, size, MSG_NOSIGNAL), ssize_t(size));
}
} // namespace

// A port beyond 16 bits is no port: it is refused, never cut to the listening port it wraps to.
TEST(SiteLink, APortOutsideOneTo65535IsNeverDialled)
{
    Listener listener;
    LinkEvents ev;
    for (int port : {listener.Port() + 65536, listener.Port() - 65536, 0})
    {
        CSiteLink link;
        EXPECT_NE(link.Connect("127.0.0.1", port, ev.packet, ev.sendStop, ev.sendEnd, ev.closed), 0)
            << port;
    }
}

// The console may wait for received bytes before any link has started: the event exists from
// the start and resets itself when a wait takes it.
TEST(SiteLink, TheBytesReceivedEventExistsBeforeAnyLink)
{
    ASSERT_NE(g_evBytesReceived, nullptr);
    // The links of earlier tests in this process may have left it set.
    ResetEvent(g_evBytesReceived);
    EXPECT_EQ(WaitForSingleObject(g_evBytesReceived, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    SetEvent(g_evBytesReceived);
    EXPECT_EQ(WaitForSingleObject(g_evBytesReceived, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(WaitForSingleObject(g_evBytesReceived, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST(SiteLink, PacketsLeaveInOrderAndNoneIsOverwritten)
{
    LinkPair pair;
    ASSERT_TRUE(pair.connected);
    CSiteLink& sender = pair.sender;
    CSiteLink& receiver = pair.receiver;
    LinkEvents& b = pair.b;

    // Two threads send as fast as they can; each packet carries its thread and sequence.
    const int perThread = 2000;
    std::vector<std::thread> senders;
    for (int t = 0; t < 2; ++t)
        senders.emplace_back(
            [&, t]
            {
                for (int i = 0; i < perThread; ++i)
                {
                    int32_t tag[2] = {t, i};
                    ASSERT_EQ(sender.Send(500 + t, tag, sizeof tag, "xyz", 3), 0);
                }
            });
    int next[2] = {0, 0};
    for (int n = 0; n < 2 * perThread; ++n)
    {
        tagPACKET_HEADER h;
        std::unique_ptr<BYTE[]> body;
        int size = 0;
        ASSERT_TRUE(TakeOne(receiver, b, h, body, size)) << n;
        ASSERT_EQ(size, 11);
        int32_t tag[2];
        std::memcpy(tag, body.get(), sizeof tag);
        ASSERT_EQ(h.nCommand, 500 + tag[0]);
        ASSERT_EQ(tag[1], next[tag[0]]) << "thread " << tag[0];
        ++next[tag[0]];
    }
    for (auto& t : senders)
        t.join();
    EXPECT_EQ(next[0], perThread);
    EXPECT_EQ(next[1], perThread);

    // A completion event fires once the packet is written.
    HandleGuard written(CreateEvent(nullptr, FALSE, FALSE, nullptr));
    ASSERT_EQ(sender.Send(600, nullptr, 0, "12345678", 8, TRUE, written), 0);
    EXPECT_EQ(WaitForSingleObject(written, 5000), WAIT_OBJECT_0);
    tagPACKET_HEADER h;
    std::unique_ptr<BYTE[]> body;
    int size = 0;
    ASSERT_TRUE(TakeOne(receiver, b, h, body, size));
    EXPECT_EQ(h.nCommand, 600);

    sender.Close();
    EXPECT_EQ(WaitForSingleObject(b.closed, 5000), WAIT_OBJECT_0); // the peer sees the close
    EXPECT_EQ(sender.Send(1, nullptr, 0, nullptr, 0), -1);         // nothing sends any more
}

// Packets of every size around the 4096-byte pieces, sent back to back: the sender joins them
// into shared pieces and the receiver reads pieces that end inside headers and bodies; each
// packet still arrives whole and in order.
TEST(SiteLink, PacketsOfEverySizeCrossThePiecesWholeAndInOrder)
{
    LinkPair pair;
    ASSERT_TRUE(pair.connected);

    const int sizes[] = {0, 1, 100, 4083, 4084, 4085, 4096, 4097, 8180, 70000, 0, 5};
    auto body = [](int packet, int size)
    {
        std::vector<char> out(static_cast<size_t>(size));
        for (int i = 0; i < size; ++i)
            out[size_t(i)] = char(packet * 31 + i * 7 + i / 4096);
        return out;
    };
    const int rounds = 20;
    std::thread sending(
        [&]
        {
            int n = 0;
            for (int r = 0; r < rounds; ++r)
                for (int size : sizes)
                {
                    const std::vector<char> data = body(n, size);
                    // Part 1 gets the first byte, so packets have one part or two.
                    const int length1 = std::min(size, 1);
                    ASSERT_EQ(pair.sender.Send(700 + n % 50, data.data(), length1,
                                               data.data() + length1, size - length1),
                              0);
                    ++n;
                }
        });
    int n = 0;
    for (int r = 0; r < rounds; ++r)
        for (int size : sizes)
        {
            tagPACKET_HEADER h;
            std::unique_ptr<BYTE[]> got;
            int gotSize = -1;
            ASSERT_TRUE(TakeOne(pair.receiver, pair.b, h, got, gotSize)) << n;
            EXPECT_EQ(h.nCommand, 700 + n % 50) << n;
            ASSERT_EQ(gotSize, size) << n;
            EXPECT_EQ(h.nPart1Length, std::min(size, 1)) << n;
            const std::vector<char> data = body(n, size);
            EXPECT_TRUE(size == 0 ? got == nullptr
                                  : std::memcmp(got.get(), data.data(), size_t(size)) == 0)
                << n;
            ++n;
        }
    sending.join();
    pair.sender.Close();
    pair.receiver.Close();
}

// A peer that reads nothing: the sender's queue fills to its bound and no further, a Send
// waits for room until Close releases it, and every completion asked for is set, written or not.
TEST(SiteLink, ASendQueueStaysBoundedAndCloseReleasesAWaitingSender)
{
    RawPeerLink l;
    ASSERT_GE(l.peer, 0);
    // Small socket buffers, so the kernel holds little of what is sent.
    int small = 16 * 1024;
    setsockopt(int(l.link.GetSocket()), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    setsockopt(l.peer, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);

    constexpr int kPacketBody = 32 * 1024;
    std::vector<HANDLE> completions;
    std::atomic<int> accepted{0};
    int lastResult = 0;
    std::thread sending(
        [&]
        {
            std::vector<char> data(kPacketBody, 'q');
            for (int i = 0; i < 10000; ++i)
            {
                HANDLE written = CreateEvent(nullptr, TRUE, FALSE, nullptr);
                lastResult = l.link.Send(800, nullptr, 0, data.data(), kPacketBody, TRUE, written);
                if (lastResult != 0)
                {
                    CloseHandle(written);
                    return;
                }
                completions.push_back(written);
                ++accepted;
            }
        });
    EXPECT_TRUE(
        WaitUntil([&] { return l.link.GetQueuedBytes() >= CLinkSendThread::MAX_QUEUED_BYTES; }));
    const int queued = l.link.GetQueuedBytes();
    EXPECT_LT(queued, CLinkSendThread::MAX_QUEUED_BYTES + PACKET_HEADER_SIZE + kPacketBody);
    l.link.Close();
    sending.join();
    EXPECT_EQ(lastResult, -1);
    EXPECT_LT(accepted.load(), 10000);
    for (HANDLE written : completions)
    {
        EXPECT_EQ(WaitForSingleObject(written, 0), WAIT_OBJECT_0);
        CloseHandle(written);
    }
    close(l.peer);
}

// A session that takes nothing for a while: the packets read behind the one held stop at the
// bound, and the peer's further packets stay in the connection; then they are all taken, one at
// a time and in order.
TEST(SiteLink, PacketsWaitingForTheSessionStayBoundedAndKeepTheirOrder)
{
    RawPeerLink l;
    ASSERT_GE(l.peer, 0);
    constexpr int kPackets = 1500;
    constexpr int kBody = 1000;
    std::thread peer(
        [&]
        {
            std::vector<char> all;
            for (int32_t i = 0; i < kPackets; ++i)
            {
                tagPACKET_HEADER h{900, 0, kBody};
                std::vector<char> body(kBody, 'w');
                std::memcpy(body.data(), &i, sizeof i);
                all.insert(all.end(), reinterpret_cast<char*>(&h),
                           reinterpret_cast<char*>(&h) + sizeof h);
                all.insert(all.end(), body.begin(), body.end());
            }
            SendRaw(l.peer, all.data(), all.size());
        });
    EXPECT_TRUE(WaitUntil(
        [&] { return l.link.GetWaitingBytes() > CLinkReceiveThread::MAX_WAITING_BYTES - kBody; }));
    EXPECT_LE(l.link.GetWaitingBytes(), CLinkReceiveThread::MAX_WAITING_BYTES);
    for (int32_t i = 0; i < kPackets; ++i)
    {
        tagPACKET_HEADER h;
        std::unique_ptr<BYTE[]> body;
        int size = 0;
        ASSERT_TRUE(TakeOne(l.link, l.ev, h, body, size)) << i;
        ASSERT_EQ(size, kBody) << i;
        int32_t carried = -1;
        std::memcpy(&carried, body.get(), sizeof carried);
        ASSERT_EQ(carried, i);
    }
    peer.join();
    EXPECT_EQ(l.link.GetWaitingBytes(), 0);
    EXPECT_EQ(l.link.GetReceivedSize(1), 0);
    close(l.peer);
    EXPECT_EQ(WaitForSingleObject(l.ev.closed, 5000), WAIT_OBJECT_0);
    l.link.Close();
}

TEST(SiteLink, BodiesArriveWholeWithProgressAndEmptyBodiesHaveNoBlock)
{
    RawPeerLink l;
    ASSERT_GE(l.peer, 0);
    std::vector<char> body(10000);
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = char(i * 7);
    tagPACKET_HEADER h{401, 100, 9900};
    SendRaw(l.peer, &h, sizeof h);
    SendRaw(l.peer, body.data(), body.size());

    tagPACKET_HEADER got;
    std::unique_ptr<BYTE[]> data;
    int size = 0;
    ASSERT_TRUE(TakeOne(l.link, l.ev, got, data, size));
    EXPECT_EQ(got.nCommand, 401);
    ASSERT_EQ(size, 10000);
    EXPECT_EQ(std::memcmp(data.get(), body.data(), body.size()), 0);
    EXPECT_EQ(g_nPacketSize, 10000);
    EXPECT_EQ(g_nBytesReceived, 12 + 10000);

    tagPACKET_HEADER empty{201, 0, 0};
    SendRaw(l.peer, &empty, sizeof empty);

    ASSERT_TRUE(TakeOne(l.link, l.ev, got, data, size));
    EXPECT_EQ(got.nCommand, 201);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(g_bPacketComplete, 1);
    close(l.peer);
    EXPECT_EQ(WaitForSingleObject(l.ev.closed, 5000), WAIT_OBJECT_0);
    l.link.Close();
}

// A site lost in the middle of a packet: nothing is half received once its link has closed, or a
// Close that waits for the packet would wait for ever.
TEST(SiteLink, ALinkBrokenInAPacketLeavesNoPacketHalfReceived)
{
    RawPeerLink l;
    ASSERT_GE(l.peer, 0);
    tagPACKET_HEADER h{103, 100, 9900};
    std::vector<char> half(5000);
    SendRaw(l.peer, &h, sizeof h);
    SendRaw(l.peer, half.data(), half.size());
    close(l.peer);
    EXPECT_EQ(WaitForSingleObject(l.ev.closed, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(g_bPacketComplete, 1);
    l.link.Close();
}

// A link closed by the station while a packet read whole waits for room: that packet is never
// handed over, so it leaves nothing half received either.
TEST(SiteLink, ALinkClosedWhileAPacketWaitsForRoomLeavesNoPacketHalfReceived)
{
    RawPeerLink l;
    ASSERT_GE(l.peer, 0);
    constexpr int kBody = 1000;
    const int packets = CLinkReceiveThread::MAX_WAITING_BYTES / kBody + 10;
    std::thread peer(
        [&]
        {
            std::vector<char> all;
            for (int i = 0; i < packets; ++i)
            {
                tagPACKET_HEADER h{900, 0, kBody};
                all.insert(all.end(), reinterpret_cast<char*>(&h),
                           reinterpret_cast<char*>(&h) + sizeof h);
                all.insert(all.end(), kBody, 'w');
            }
            // The station closes before it has read them all: the send ends in an error then.
            for (size_t sent = 0; sent < all.size();)
            {
                const ssize_t n = send(l.peer, all.data() + sent, all.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += size_t(n);
            }
        });
    EXPECT_TRUE(WaitUntil(
        [&] { return l.link.GetWaitingBytes() > CLinkReceiveThread::MAX_WAITING_BYTES - kBody; }));
    l.link.Close();
    EXPECT_EQ(g_bPacketComplete, 1);
    peer.join();
    close(l.peer);
}

TEST(SiteLink, PacketsAreHandedOverOneAtATimeAndAllBeforeTheLinkReportsItsClose)
{
    RawPeerLink l;
    ASSERT_GE(l.peer, 0);
    for (int32_t command = 301; command <= 303; ++command)
    {
        tagPACKET_HEADER h{command, 0, 4};
        SendRaw(l.peer, &h, sizeof h);
        SendRaw(l.peer, &command, sizeof command);
    }
    close(l.peer);
    for (int32_t command = 301; command <= 303; ++command)
    {
        // One packet held, not replaced, while the link reads on.
        EXPECT_TRUE(WaitUntil([&] { return l.link.GetReceivedSize(1) == 16; })) << command;
        Sleep(100); // the link reads on meanwhile
        EXPECT_EQ(WaitForSingleObject(l.ev.closed, 0), (DWORD)WAIT_TIMEOUT) << command;
        EXPECT_EQ(l.link.GetReceivedSize(1), 16) << command;
        tagPACKET_HEADER h;
        std::unique_ptr<BYTE[]> body;
        int size = 0;
        ASSERT_TRUE(TakeOne(l.link, l.ev, h, body, size));
        EXPECT_EQ(h.nCommand, command);
        ASSERT_EQ(size, 4);
        int32_t carried = 0;
        std::memcpy(&carried, body.get(), sizeof carried);
        EXPECT_EQ(carried, command);
    }
    EXPECT_EQ(WaitForSingleObject(l.ev.closed, 5000), WAIT_OBJECT_0);
    l.link.Close();
}

TEST(SiteLink, ABrokenPacketClosesTheLinkWithoutHandingAnythingOver)
{
    struct Case
    {
        tagPACKET_HEADER header;
        int bodyBytesSent; // then the peer closes
    } cases[] = {
        {{201, -1, 16}, 0},
        {{201, 0, -100}, 0},
        {{103, PACKET_MAX_BODY, 1}, 0},
        {{103, 0x7fffffff, 0x7fffffff}, 0},
        {{103, 100, 100}, 50}, // closed in the middle of the body
    };
    for (const auto& c : cases)
    {
        RawPeerLink l;
        ASSERT_GE(l.peer, 0);
        SendRaw(l.peer, &c.header, sizeof c.header);
        std::vector<char> some(c.bodyBytesSent, 'x');
        if (!some.empty())
            SendRaw(l.peer, some.data(), some.size());
        if (c.bodyBytesSent > 0)
            close(l.peer);
        EXPECT_EQ(WaitForSingleObject(l.ev.closed, 5000), WAIT_OBJECT_0) << c.header.nPart1Length;
        EXPECT_EQ(WaitForSingleObject(l.ev.packet, 0), (DWORD)WAIT_TIMEOUT);
        EXPECT_EQ(l.link.GetReceivedSize(1), 0);
        l.link.Close();
        if (c.bodyBytesSent == 0)
            close(l.peer);
    }
}

// A long body's block grows with the bytes that arrive, not with the length announced: a peer
// that announces the largest body and sends little or nothing costs little memory, and a body
// that grows through several blocks arrives whole in a block of its own length. A body of a
// picture's size has its whole block at once.
TEST(SiteLink, ABodyBlockGrowsOnlyWithTheBytesReceived)
{
    constexpr int kFirstBlock = 64 * 1024; // the link's first block for a body
    struct Case
    {
        int announced;
        int sent; // then the peer closes
        int peakAtMost;
    } cases[] = {
        {300000, 300000, 300000},
        {3 << 20, 3 << 20, 3 << 20},
        {PACKET_MAX_BODY, 100000, 2 * 100000},
        {PACKET_MAX_BODY, 0, kFirstBlock},
    };
    for (const Case& c : cases)
    {
        RawPeerLink l;
        ASSERT_GE(l.peer, 0);
        std::vector<char> body(size_t(c.sent));
        for (size_t i = 0; i < body.size(); ++i)
            body[i] = char(i * 13 + i / 4099);
        tagPACKET_HEADER h{401, 0, c.announced};
        SendRaw(l.peer, &h, sizeof h);
        if (!body.empty())
            SendRaw(l.peer, body.data(), body.size());
        if (c.sent == c.announced)
        {
            tagPACKET_HEADER got;
            std::unique_ptr<BYTE[]> data;
            int size = 0;
            ASSERT_TRUE(TakeOne(l.link, l.ev, got, data, size));
            ASSERT_EQ(size, c.sent);
            EXPECT_EQ(std::memcmp(data.get(), body.data(), body.size()), 0);
        }
        close(l.peer);
        EXPECT_EQ(WaitForSingleObject(l.ev.closed, 5000), WAIT_OBJECT_0) << c.announced;
        EXPECT_LE(l.link.GetBodyBlockPeak(), c.peakAtMost) << c.sent;
        EXPECT_GE(l.link.GetBodyBlockPeak(), std::min(c.sent + 1, kFirstBlock)) << c.sent;
        l.link.Close();
    }
}

TEST(SiteLink, CloseOfALinkThatNeverRanReturnsAtOnce)
{
    CSiteLink link;
    EXPECT_EQ(link.Close(), 0);
    EXPECT_EQ(link.Send(1, nullptr, 0, nullptr, 0), -1);
}

TEST(SiteLink, ASlowReaderDelaysButNeverLosesOrReordersPackets)
{
    SiteSimProcess sim;
    ASSERT_TRUE(sim.Start({"--slow-reader", "400000"}));
    LinkEvents ev;
    CSiteLink link;
    ASSERT_EQ(
        link.Connect("127.0.0.1", sim.ControlPort(), ev.packet, ev.sendStop, ev.sendEnd, ev.closed),
        0);
    // Commands the site ignores, then a login: it is answered only when everything before it
    // has gone through whole and in order.
    std::vector<char> filler(60000, 'z');
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(link.Send(9000 + i, nullptr, 0, filler.data(), int(filler.size())), 0);
    CKeyValueText kv;
    kv.SetString("SiteCode", "100-000");
    kv.SetString("Passwd", "8067");
    std::string text;
    kv.Build(text);
    ASSERT_EQ(link.Send(200, text.c_str(), int(text.size()) + 1, nullptr, 0), 0);
    tagPACKET_HEADER h;
    std::unique_ptr<BYTE[]> body;
    int size = 0;
    ASSERT_TRUE(TakeOne(link, ev, h, body, size));
    EXPECT_EQ(h.nCommand, 201);
    link.Close();
}

TEST(SiteLink, CancelEndsAConnectThatHangs)
{
    // A listener whose queue is full drops further connection requests, so a connect to it
    // stays in progress until it is cancelled.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd, 0);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    std::vector<int> fillers;
    for (int i = 0; i < 8; ++i)
    {
        int c = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
        fillers.push_back(c);
    }
    LinkEvents ev;
    CSiteLink link;
    // Taken before the canceller starts: however late this thread comes to the connect, the
    // cancel is never earlier than kHangMs after it. A cancel that comes before the connect is
    // kept until the connect looks at it.
    constexpr DWORD kHangMs = 300;
    const DWORD start = GetTickCount();
    std::thread canceller(
        [&]
        {
            Sleep(kHangMs);
            link.Cancel();
        });
    EXPECT_EQ(
        link.Connect("127.0.0.1", ntohs(a.sin_port), ev.packet, ev.sendStop, ev.sendEnd, ev.closed),
        -1);
    canceller.join();
    EXPECT_GE(GetTickCount() - start, kHangMs); // it waited for the cancel, not for a refusal
    for (int c : fillers)
        close(c);
    close(fd);
}
