/*
 * Answers health-check datagrams on a UDP socket bound to a loopback address. Start opens the
 * socket and a wake pipe and runs Loop on its own thread; Loop sleeps on both, checks and counts
 * each datagram, and sends the current reply to the port it announced. Stop writes to the pipe,
 * joins the thread and only then closes the descriptors, so Loop does not touch a closed one.
 * SetReply and SetSilent change the answer under a lock while Loop runs.
 */
#include "fakerecorder/FakeRecorder.h"

#include <arpa/inet.h>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

FakeRecorder::~FakeRecorder()
{
    Stop();
}

bool FakeRecorder::Start(const std::string& address, uint16_t port)
{
    Stop();
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    // Tests must never reach beyond this machine.
    if (inet_pton(AF_INET, address.c_str(), &addr.sin_addr) != 1 ||
        (ntohl(addr.sin_addr.s_addr) >> 24) != 127)
        return false;
    m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return false;
    if (bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        pipe2(m_wake, O_CLOEXEC) != 0)
    {
        close(m_fd);
        m_fd = -1;
        return false;
    }
    socklen_t len = sizeof addr;
    // Reads the address back, because with port 0 the system picks the port during bind.
    getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_thread = std::thread([this] { Loop(); });
    return true;
}

void FakeRecorder::Stop()
{
    if (m_thread.joinable())
    {
        char c = 0;
        ssize_t n = write(m_wake[1], &c, 1);
        (void)n;
        m_thread.join();
    }
    for (int* fd : {&m_fd, &m_wake[0], &m_wake[1]})
        if (*fd >= 0)
        {
            close(*fd);
            *fd = -1;
        }
}

void FakeRecorder::SetReply(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_reply = text;
    m_silent = false;
}

void FakeRecorder::SetSilent()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_silent = true;
}

void FakeRecorder::Loop()
{
    for (;;)
    {
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0)
            continue;
        // Looked at before the socket, so a stop wins over datagrams still waiting.
        if (fds[1].revents)
            return;
        unsigned char buf[64];
        sockaddr_in from = {};
        socklen_t len = sizeof from;
        ssize_t n =
            recvfrom(m_fd, buf, sizeof buf, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &len);
        // Twelve bytes are compared: the eleven letters and the closing zero, which with the four
        // port bytes make 16.
        if (n != static_cast<ssize_t>(kPollSize) || memcmp(buf + 4, "HEALTHCHECK", 12) != 0)
            continue; // not a poll: a recorder ignores it
        // The port is sent lowest byte first: 0x9E 0x1F 0 0 is 0x1F9E, or 8094.
        uint32_t port = static_cast<uint32_t>(buf[0]) | static_cast<uint32_t>(buf[1]) << 8 |
                        static_cast<uint32_t>(buf[2]) << 16 | static_cast<uint32_t>(buf[3]) << 24;
        ++m_polls;
        m_lastReplyPort = static_cast<int>(port);
        std::string reply;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_silent)
                continue;
            reply = m_reply;
        }
        // Such a poll has been counted, but no UDP port matches it, so nothing is sent.
        if (port == 0 || port > 0xFFFF)
            continue;
        from.sin_port = htons(static_cast<uint16_t>(port));
        sendto(m_fd, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from),
               sizeof from);
    }
}
