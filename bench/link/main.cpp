// Packets through a site link on 127.0.0.1: the peer's send thread, the session's receive thread
// and the session thread's dispatch, beside a plain TCP copy of the same bytes.
#include "protocol/KeyValueText.h"
#include "session/ProtocolTimeout.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "protocol/SiteCommands.h"
#include "session/SiteContext.h"
#include "fakeconsole/FakeSessionConsole.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// A command number the session takes and dispatches but does not act on: the figures are those of
// the link and the dispatch, not of what a command sets off (a live frame would be parsed as a
// picture record).
constexpr int kIgnoredCommand = 9999;

int Listen(int& port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd, 4);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

bool RecvAll(int fd, void* p, size_t n)
{
    char* c = static_cast<char*>(p);
    while (n > 0)
    {
        ssize_t got = recv(fd, c, n, 0);
        if (got <= 0)
            return false;
        c += got;
        n -= size_t(got);
    }
    return true;
}

struct Figures
{
    double packetsPerSecond;
    double megabytesPerSecond;
};

// The session logs in; the site answers on the video link only after `count` packets of `size`
// bytes, so the login returns when the session thread has dispatched every one of them.
Figures LinkRun(int count, int size)
{
    int controlPort = 0, videoPort = 0;
    int controlListen = Listen(controlPort);
    int videoListen = Listen(videoPort);
    CServiceManager session;
    CSiteLink site;
    HANDLE ev[4];
    for (HANDLE& h : ev)
        h = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    int controlPeer = -1;
    std::thread acceptor(
        [&]
        {
            controlPeer = accept(controlListen, nullptr, nullptr);
            int videoPeer = accept(videoListen, nullptr, nullptr);
            site.StartOnSocket(ev[0], ev[1], ev[2], ev[3], SOCKET(videoPeer));
        });
    if (session.Connect("127.0.0.1", videoPort, controlPort, "100-000", nullptr) != 0)
    {
        std::fprintf(stderr, "bench_link: cannot connect\n");
        std::exit(1);
    }
    acceptor.join();

    std::thread peer(
        [&]
        {
            tagPACKET_HEADER h;
            RecvAll(controlPeer, &h, sizeof h);
            std::vector<char> request(size_t(h.nPart1Length) + h.nPart2Length);
            RecvAll(controlPeer, request.data(), request.size());
            std::vector<char> frame(size, 'f');
            for (int i = 0; i < count; ++i)
                site.Send(kIgnoredCommand, nullptr, 0, frame.data(), size);
            CKeyValueText reply;
            reply.SetString("SiteVersion", "4.130 Patch5 Alpha1");
            std::string text;
            reply.Build(text);
            BYTE id[16] = {};
            site.Send(SITE_CMD_LOGIN_OK, text.c_str(), int(text.size()) + 1, id, sizeof id);
        });
    auto start = Clock::now();
    int result = session.Login("100-000", "8067");
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    peer.join();
    if (result != 1)
    {
        std::fprintf(stderr, "bench_link: the run did not complete\n");
        std::exit(1);
    }
    session.Disconnect();
    site.Close();
    close(controlPeer);
    close(controlListen);
    close(videoListen);
    for (HANDLE h : ev)
        CloseHandle(h);
    double bytes = double(count) * (PACKET_HEADER_SIZE + size);
    return {count / seconds, bytes / seconds / 1e6};
}

// The same bytes through one plain TCP connection: one send per packet and reads of 64 KiB, or,
// with `piece`, sends and reads of at most that many bytes as the site protocol prescribes.
Figures TcpRun(int count, int size, int piece = 0)
{
    int port = 0;
    int listenFd = Listen(port);
    int writer = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(writer, reinterpret_cast<sockaddr*>(&a), sizeof a);
    int reader = accept(listenFd, nullptr, nullptr);
    size_t packet = PACKET_HEADER_SIZE + size_t(size);
    size_t total = packet * count;
    auto start = Clock::now();
    std::thread sender(
        [&]
        {
            std::vector<char> data(packet, 'f');
            for (int i = 0; i < count; ++i)
            {
                size_t done = 0;
                while (done < packet)
                {
                    size_t left = packet - done;
                    size_t n1 = piece > 0 ? std::min(left, size_t(piece)) : left;
                    int flags = MSG_NOSIGNAL | (n1 < left ? MSG_MORE : 0);
                    ssize_t n = send(writer, data.data() + done, n1, flags);
                    if (n <= 0)
                        return;
                    done += size_t(n);
                }
            }
        });
    std::vector<char> buf(piece > 0 ? size_t(piece) : 65536);
    size_t got = 0;
    while (got < total)
    {
        ssize_t n = recv(reader, buf.data(), buf.size(), 0);
        if (n <= 0)
            break;
        got += size_t(n);
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    sender.join();
    close(writer);
    close(reader);
    close(listenFd);
    return {count / seconds, double(total) / seconds / 1e6};
}
} // namespace

int main(int argc, char** argv)
{
    // "large" runs only the 1 MiB packets, "small" only the 100-byte ones (for profiling); the
    // default runs everything.
    bool largeOnly = argc > 1 && std::strcmp(argv[1], "large") == 0;
    bool smallOnly = argc > 1 && std::strcmp(argv[1], "small") == 0;
    CFakeSessionConsole console;
    g_pMainDlgLink = &console;
    CSiteContext context;
    g_pSiteContext = &context;
    SetProtocolTimeoutScale(10); // a slow machine still finishes

    Figures linkSmall{}, tcpSmall{};
    if (!largeOnly)
    {
        linkSmall = LinkRun(100000, 100);
        tcpSmall = TcpRun(100000, 100);
    }
    // Best of seven alternating runs, so a busy machine disturbs the comparison less: with three,
    // one lucky run of either side moved the ratio by a tenth either way.
    constexpr int kLargeRounds = 7;
    Figures linkLarge{}, tcpLarge{}, tcpPieces{};
    for (int i = 0; i < (smallOnly ? 0 : kLargeRounds); ++i)
    {
        Figures link = LinkRun(1000, 1 << 20);
        Figures tcp = TcpRun(1000, 1 << 20);
        Figures pieces = TcpRun(1000, 1 << 20, 4096);
        if (link.megabytesPerSecond > linkLarge.megabytesPerSecond)
            linkLarge = link;
        if (tcp.megabytesPerSecond > tcpLarge.megabytesPerSecond)
            tcpLarge = tcp;
        if (pieces.megabytesPerSecond > tcpPieces.megabytesPerSecond)
            tcpPieces = pieces;
    }

    std::printf("link_100b_packets_per_s: %.0f\n", linkSmall.packetsPerSecond);
    std::printf("link_100b_mb_per_s: %.1f\n", linkSmall.megabytesPerSecond);
    std::printf("tcp_100b_packets_per_s: %.0f\n", tcpSmall.packetsPerSecond);
    std::printf("tcp_100b_mb_per_s: %.1f\n", tcpSmall.megabytesPerSecond);
    std::printf("link_1mib_packets_per_s: %.1f\n", linkLarge.packetsPerSecond);
    std::printf("link_1mib_mb_per_s: %.1f\n", linkLarge.megabytesPerSecond);
    std::printf("tcp_1mib_packets_per_s: %.1f\n", tcpLarge.packetsPerSecond);
    std::printf("tcp_1mib_mb_per_s: %.1f\n", tcpLarge.megabytesPerSecond);
    // The ceiling the protocol's 4096-byte pieces leave, and the link against it.
    std::printf("tcp_4096b_pieces_1mib_mb_per_s: %.1f\n", tcpPieces.megabytesPerSecond);
    std::printf("link_to_4096b_pieces_ratio: %.2f\n",
                linkLarge.megabytesPerSecond / tcpPieces.megabytesPerSecond);
    std::printf("ratio: %.2f\n", linkLarge.megabytesPerSecond / tcpLarge.megabytesPerSecond);
    g_pMainDlgLink = nullptr;
    g_pSiteContext = nullptr;
    return 0;
}
