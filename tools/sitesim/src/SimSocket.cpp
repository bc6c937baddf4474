#include "SimSocket.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

bool RecvAll(int fd, void* data, size_t size, int bytesPerSec)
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
        ssize_t n = recv(fd, p, piece, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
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
