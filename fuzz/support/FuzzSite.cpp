/*
 * Plays a scripted site to a station, with a new thread for each session. ServeNextSession copies
 * the input and starts Run, which accepts both links and then polls them; Receive cuts whole
 * requests out of a link's buffer and sends a piece for each on the same link. Both links draw
 * from one position, m_nNext, so the order in which requests are handled decides which link gets
 * which piece. The session fields carry no lock: ServeNextSession changes them only after Finish
 * has joined the previous thread.
 */
#include "FuzzSite.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// How long the site waits for the station to connect, send or close: a station that says
// nothing for this long has stopped, and the serve ends instead of hanging the run.
constexpr int SITE_WAIT_MS = 2000;
// Three 32-bit fields, as Packet writes them: the command and the lengths of the two parts.
constexpr size_t HEADER_SIZE = 12;
// Requests are the station's own packets; a larger body means the stream is not packets.
constexpr int32_t MAX_REQUEST_BODY = 64 * 1024 * 1024;

int ListenOnLoopback(int& port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(fd, 4) != 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    {
        std::perror("fuzz site");
        std::exit(1);
    }
    port = ntohs(addr.sin_port);
    return fd;
}

int AcceptOne(int listenFd)
{
    pollfd p{listenFd, POLLIN, 0};
    if (poll(&p, 1, SITE_WAIT_MS) != 1)
        return -1;
    return accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
}

void SendAll(int fd, const char* data, size_t size)
{
    for (size_t sent = 0; sent < size;)
    {
        const ssize_t n = send(fd, data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<size_t>(n);
    }
}

// The size of the first whole request in `buffer`, 0 while it is not all there; a header that
// cannot be a request's takes the whole buffer.
size_t WholeRequest(const std::string& buffer)
{
    if (buffer.size() < HEADER_SIZE)
        return 0;
    int32_t lengths[2];
    std::memcpy(lengths, buffer.data() + 4, sizeof lengths);
    // The last test subtracts instead of adding, so the sum of the lengths cannot overflow
    // int32_t. Returning the whole buffer drops what has gathered, and Receive still counts it as
    // one request.
    if (lengths[0] < 0 || lengths[1] < 0 || lengths[0] > MAX_REQUEST_BODY ||
        lengths[1] > MAX_REQUEST_BODY - lengths[0])
        return buffer.size();
    // Lengths 5 and 3 make 20 bytes: a buffer of 19 gives 0 and waits for more, one of 30 gives 20
    // and leaves 10 for the next pass.
    const size_t whole = HEADER_SIZE + size_t(lengths[0]) + size_t(lengths[1]);
    return buffer.size() >= whole ? whole : 0;
}
} // namespace

CFuzzSite::~CFuzzSite()
{
    // Run uses the listening sockets until it is joined, so they are closed after it.
    Finish();
    if (m_controlListen >= 0)
        close(m_controlListen);
    if (m_videoListen >= 0)
        close(m_videoListen);
}

void CFuzzSite::Listen()
{
    m_controlListen = ListenOnLoopback(m_nControlPort);
    m_videoListen = ListenOnLoopback(m_nVideoPort);
}

void CFuzzSite::ServeNextSession(const uint8_t* data, size_t size)
{
    Finish();
    m_input.assign(reinterpret_cast<const char*>(data), size);
    m_nNext = 0;
    m_bEnded = false;
    m_thread = std::thread([this] { Run(); });
}

void CFuzzSite::Finish()
{
    if (m_thread.joinable())
        m_thread.join();
}

std::string CFuzzSite::Piece(const std::string& bytes)
{
    // The length field has 16 bits, so a piece may hold at most 65535 bytes.
    const uint16_t length = static_cast<uint16_t>(bytes.size());
    return std::string(reinterpret_cast<const char*>(&length), 2) + bytes;
}

std::string CFuzzSite::Packet(int command, const std::string& part1, const std::string& part2)
{
    const int32_t header[3] = {command, static_cast<int32_t>(part1.size()),
                               static_cast<int32_t>(part2.size())};
    return std::string(reinterpret_cast<const char*>(header), sizeof header) + part1 + part2;
}

bool CFuzzSite::Accept()
{
    // The station connects its control link first, then its video link.
    const int control = AcceptOne(m_controlListen);
    if (control < 0)
        return false;
    // Stored at once so that Run closes it even when the video link never comes. The order also
    // fixes index 0 as control and 1 as video.
    m_sockets.push_back(control);
    const int video = AcceptOne(m_videoListen);
    if (video < 0)
        return false;
    m_sockets.push_back(video);
    return true;
}

void CFuzzSite::EndPieces()
{
    if (m_bEnded)
        return;
    m_bEnded = true;
    for (int fd : m_sockets)
        shutdown(fd, SHUT_WR);
}

bool CFuzzSite::Receive(int index)
{
    const int fd = m_sockets[index];
    char chunk[16384];
    const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0)
        return false;
    std::string& buffer = m_received[index];
    buffer.append(chunk, static_cast<size_t>(n));
    for (size_t whole; (whole = WholeRequest(buffer)) > 0;)
    {
        buffer.erase(0, whole);
        // Fewer than two bytes cannot hold a piece's length, so the input is spent; later requests
        // are still cut out of the buffer, just not answered.
        if (m_nNext + 2 > m_input.size())
        {
            EndPieces();
            continue;
        }
        uint16_t length;
        std::memcpy(&length, m_input.data() + m_nNext, 2);
        m_nNext += 2;
        // A length past the end is cut to what is left: with 10 announced and 4 remaining, 4 bytes
        // go out and the input ends.
        const size_t size = std::min<size_t>(length, m_input.size() - m_nNext);
        if (!m_bEnded)
            SendAll(fd, m_input.data() + m_nNext, size);
        m_nNext += size;
        if (m_nNext >= m_input.size())
            EndPieces();
    }
    return true;
}

void CFuzzSite::Run()
{
    if (Accept())
    {
        m_received.assign(m_sockets.size(), std::string());
        if (m_input.size() < 2)
            EndPieces();
        std::vector<bool> open(m_sockets.size(), true);
        for (size_t left = m_sockets.size(); left > 0;)
        {
            std::vector<pollfd> fds;
            // A closed link keeps its slot with fd -1, which poll skips, so i stays the index into
            // both m_sockets and m_received.
            for (size_t i = 0; i < m_sockets.size(); ++i)
                fds.push_back({open[i] ? m_sockets[i] : -1, POLLIN, 0});
            if (poll(fds.data(), fds.size(), SITE_WAIT_MS) <= 0)
                break;
            for (size_t i = 0; i < fds.size(); ++i)
                if (open[i] && fds[i].revents && !Receive(int(i)))
                {
                    open[i] = false;
                    --left;
                }
        }
    }
    for (int fd : m_sockets)
        close(fd);
    m_sockets.clear();
}
