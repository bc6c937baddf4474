// A point-of-sale terminal on loopback for tests and benchmarks: sends the text messages and
// reads the station's replies without blocking, so the caller can keep its messages going.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

class PosTerminal
{
public:
    PosTerminal() = default;
    PosTerminal(const PosTerminal&) = delete;
    PosTerminal& operator=(const PosTerminal&) = delete;
    ~PosTerminal()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool Connect(unsigned port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return m_fd >= 0 &&
               ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    // Takes a free loopback port and listens on it (so the port is in use); 0 on failure.
    unsigned Listen()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        socklen_t length = sizeof address;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_fd, 1) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return 0;
        return ntohs(address.sin_port);
    }
    // The name padded to 15 characters, the arguments and the NUL.
    static std::string Message(const std::string& name, const std::string& arguments)
    {
        std::string text = name;
        text.resize(15, ' ');
        return text + arguments + std::string(1, '\0');
    }
    bool Send(const std::string& bytes)
    {
        return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }
    // Takes what has arrived into Received(); false once the station closed the connection.
    bool Poll()
    {
        char buffer[512];
        for (;;)
        {
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0)
                m_received.append(buffer, size_t(n));
            else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                return m_open = false;
            else
                return true;
        }
    }
    std::string& Received() { return m_received; }
    bool IsOpen() const { return m_open; }

private:
    int m_fd = -1;
    bool m_open = true;
    std::string m_received;
};
