/*
 * Runs a loopback peer on one worker thread that is handed one reply at a time. Serve stores the
 * bytes and raises m_bServing under m_lock; Run wakes on m_changed, has ServeOne play the reply to
 * a connection and lowers the flag, which is what Finish waits for. The flag also guards m_reply:
 * the worker reads it unlocked while the flag is up, and Serve waits for it to drop before
 * writing.
 */
#include "FuzzPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace
{
// How long the peer waits for the code under test to connect or to close; a connection that is
// never made ends the serve instead of hanging the run.
constexpr int PEER_WAIT_MS = 2000;

bool WaitReadable(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, PEER_WAIT_MS) == 1;
}
} // namespace

CFuzzPeer::CFuzzPeer()
{
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0 here, so bind picks a free one and getsockname has to read it back.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(m_listen, 4) != 0 ||
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    {
        std::perror("fuzz peer");
        std::exit(1);
    }
    m_nPort = ntohs(addr.sin_port);
}

CFuzzPeer::~CFuzzPeer()
{
    // Must come before m_bQuit is set: Run tests m_bQuit first on waking and would leave without
    // serving a reply already asked for.
    Finish();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bQuit = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    close(m_listen);
}

void CFuzzPeer::Serve(const uint8_t* data, size_t size)
{
    Finish();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_reply.assign(reinterpret_cast<const char*>(data), size);
        m_bServing = true;
    }
    if (!m_thread.joinable())
        m_thread = std::thread([this] { Run(); });
    m_changed.notify_all();
}

void CFuzzPeer::Finish()
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_changed.wait(lock, [this] { return !m_bServing; });
}

void CFuzzPeer::Run()
{
    for (;;)
    {
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_changed.wait(lock, [this] { return m_bServing || m_bQuit; });
            if (m_bQuit)
                return;
        }
        ServeOne();
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_bServing = false;
        }
        m_changed.notify_all();
    }
}

void CFuzzPeer::ServeOne()
{
    if (!WaitReadable(m_listen))
        return;
    const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    for (size_t sent = 0; sent < m_reply.size();)
    {
        const ssize_t n = send(fd, m_reply.data() + sent, m_reply.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += static_cast<size_t>(n);
    }
    shutdown(fd, SHUT_WR);
    char drop[4096];
    // An error or PEER_WAIT_MS of silence ends the drain too, so Finish does not hang on a client
    // that stays open but quiet.
    while (WaitReadable(fd) && recv(fd, drop, sizeof drop, 0) > 0)
        ;
    close(fd);
}
