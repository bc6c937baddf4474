#include "SimSocket.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace
{
// One read; the arrival stamp of its bytes when asked for (now when the kernel gave none).
ssize_t ReadPiece(int fd, char* p, size_t piece, std::chrono::system_clock::time_point* arrival)
{
    if (!arrival)
        return recv(fd, p, piece, 0);
    iovec part{p, piece};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t n = recvmsg(fd, &message, 0);
    *arrival = std::chrono::system_clock::now();
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); n > 0 && c; c = CMSG_NXTHDR(&message, c))
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS)
        {
            timespec stamp{};
            std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
            *arrival = std::chrono::system_clock::time_point(
                std::chrono::duration_cast<std::chrono::system_clock::duration>(
                    std::chrono::seconds(stamp.tv_sec) + std::chrono::nanoseconds(stamp.tv_nsec)));
        }
    return n;
}
} // namespace

void EnableArrivalTimes(int fd)
{
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &one, sizeof one);
}

bool RecvAll(int fd, void* data, size_t size, int bytesPerSec,
             std::chrono::system_clock::time_point* arrival)
{
    char* p = static_cast<char*>(data);
    while (size > 0)
    {
        size_t piece = size;
        if (bytesPerSec > 0)
        {
            // A slow reader takes a small piece ten times a second.
            piece = std::max<size_t>(1, std::min<size_t>(size, bytesPerSec / 10));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ssize_t n = ReadPiece(fd, p, piece, arrival);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        arrival = nullptr; // the first bytes tell when the request arrived
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool SendAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0)
    {
        ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

SimConnection::SimConnection(int fd, LinkKind kind, std::string peer)
    : m_fd(fd), m_kind(kind), m_peer(std::move(peer))
{
}

SimConnection::~SimConnection()
{
    Close();
    ::close(m_fd);
}

bool SimConnection::SendPacket(int command, const void* part1, int length1, const void* part2,
                               int length2)
{
    std::vector<char> packet(PACKET_HEADER_SIZE + length1 + length2);
    tagPACKET_HEADER header{command, length1, length2};
    std::memcpy(packet.data(), &header, PACKET_HEADER_SIZE);
    if (length1 > 0)
        std::memcpy(packet.data() + PACKET_HEADER_SIZE, part1, length1);
    if (length2 > 0)
        std::memcpy(packet.data() + PACKET_HEADER_SIZE + length1, part2, length2);
    return SendRaw(packet.data(), packet.size());
}

bool SimConnection::SendRaw(const void* data, size_t size)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_closed)
        return false;
    return SendAll(m_fd, data, size);
}

void SimConnection::Close()
{
    // shutdown wakes the reader thread; the descriptor is closed with the object.
    if (!m_closed.exchange(true))
        shutdown(m_fd, SHUT_RDWR);
}
