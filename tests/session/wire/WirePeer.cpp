/*
 * Plays the site's end of the protocol over two loopback TCP connections. Once Accept() has stored
 * a link's socket, a reader thread cuts its byte stream into packets and puts them in one queue
 * shared by both links; Next() takes from that queue and Quiet() only looks at it. m_lock guards
 * the queue, while m_sendLock keeps the test's messages and the readers' login answers from mixing
 * on the wire.
 */
#include "WirePeer.h"

#include "protocol/KeyValueText.h"
#include "protocol/SiteCommands.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace
{
constexpr auto kNextLimit = std::chrono::seconds(10);
constexpr int kAcceptLimitMs = 10000;

int ListenOnLoopback(int& port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed address asks for port 0, so the kernel picks a free one; getsockname() then
    // writes the chosen port back into `a`.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 1) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return -1;
    port = ntohs(a.sin_port);
    return fd;
}
} // namespace

WirePeer::WirePeer(std::string version) : m_version(std::move(version))
{
    for (int link : {CONTROL, VIDEO})
        m_listeners[link] = ListenOnLoopback(m_ports[link]);
}

WirePeer::~WirePeer()
{
    // Shutdown wakes a reader blocked in recv(), so join() can return. Closing waits until then,
    // because a freed descriptor number could be reused while a reader still holds it.
    for (int fd : m_fds)
        if (fd >= 0)
            shutdown(fd, SHUT_RDWR);
    for (std::thread& reader : m_readers)
        if (reader.joinable())
            reader.join();
    for (int fd : {m_fds[0], m_fds[1], m_listeners[0], m_listeners[1]})
        if (fd >= 0)
            close(fd);
}

bool WirePeer::Accept()
{
    for (int link : {CONTROL, VIDEO})
    {
        pollfd p{m_listeners[link], POLLIN, 0};
        if (poll(&p, 1, kAcceptLimitMs) != 1)
            return false;
        m_fds[link] = accept4(m_listeners[link], nullptr, nullptr, SOCK_CLOEXEC);
        if (m_fds[link] < 0)
            return false;
        m_readers[link] = std::thread([this, link] { Read(link); });
    }
    return true;
}

bool WirePeer::ReadExactly(int fd, void* p, size_t n)
{
    char* out = static_cast<char*>(p);
    while (n > 0)
    {
        // recv() may return less than was asked, and 0 once the other end has closed. An empty
        // part (n = 0) succeeds without a call.
        const ssize_t got = recv(fd, out, n, 0);
        if (got <= 0)
            return false;
        out += got;
        n -= size_t(got);
    }
    return true;
}

void WirePeer::Read(int link)
{
    for (;;)
    {
        Packet packet;
        packet.link = link;
        if (!ReadExactly(m_fds[link], &packet.header, sizeof packet.header) ||
            !IsValidPacketHeader(packet.header))
            return;
        packet.part1.resize(size_t(packet.header.nPart1Length));
        packet.part2.resize(size_t(packet.header.nPart2Length));
        if (!ReadExactly(m_fds[link], packet.part1.data(), packet.part1.size()) ||
            !ReadExactly(m_fds[link], packet.part2.data(), packet.part2.size()))
            return;
        // The answer goes out before the login is queued, so by the time Next() hands over the
        // login, Send() has already run for it.
        if (packet.header.nCommand == SITE_CMD_LOGIN && m_bAnswerLogins)
        {
            CKeyValueText keys;
            keys.SetString("SiteVersion", m_version);
            std::string text;
            keys.Build(text);
            Send(link, SITE_CMD_LOGIN_OK, text + '\0', std::string(16, '\x5A'));
        }
        std::lock_guard<std::mutex> guard(m_lock);
        m_packets.push_back(std::move(packet));
        m_arrived.notify_all();
    }
}

bool WirePeer::Next(Packet& packet)
{
    std::unique_lock<std::mutex> guard(m_lock);
    if (!m_arrived.wait_for(guard, kNextLimit, [this] { return !m_packets.empty(); }))
        return false;
    packet = std::move(m_packets.front());
    m_packets.pop_front();
    return true;
}

bool WirePeer::Quiet(int ms)
{
    std::unique_lock<std::mutex> guard(m_lock);
    // A packet already queued gives false at once and stays there for Next().
    return !m_arrived.wait_for(guard, std::chrono::milliseconds(ms),
                               [this] { return !m_packets.empty(); });
}

void WirePeer::Send(int link, int command, const std::string& part1, const std::string& part2)
{
    const tagPACKET_HEADER header{command, int(part1.size()), int(part2.size())};
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    bytes += part1 + part2;
    std::lock_guard<std::mutex> guard(m_sendLock);
    size_t sent = 0;
    while (sent < bytes.size())
    {
        // MSG_NOSIGNAL makes a write to a closed link return an error instead of raising SIGPIPE,
        // which would end the test process.
        const ssize_t n = send(m_fds[link], bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += size_t(n);
    }
}

void WirePeer::SendSplit(int link, int command, const std::string& body, size_t at)
{
    // substr() throws when it starts past the end, so 20 on a 16-byte body becomes 16 and part 2
    // is empty.
    at = std::min(at, body.size());
    Send(link, command, body.substr(0, at), body.substr(at));
}
