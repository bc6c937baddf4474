#include "win/Socket.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace
{

// errno values of the socket calls and their Winsock codes.
const struct
{
    int err;
    int wsa;
} kErrors[] = {
    {EINTR, WSAEINTR},
    {EBADF, WSAENOTSOCK}, // the socket was closed: Winsock reports it is not a socket
    {EACCES, WSAEACCES},
    {EFAULT, WSAEFAULT},
    {EINVAL, WSAEINVAL},
    {EMFILE, WSAEMFILE},
    {ENFILE, WSAEMFILE},
    {EAGAIN, WSAEWOULDBLOCK},
    {EINPROGRESS, WSAEWOULDBLOCK}, // a non-blocking connect under way, as Winsock reports it
    {EALREADY, WSAEALREADY},
    {ENOTSOCK, WSAENOTSOCK},
    {EDESTADDRREQ, WSAEDESTADDRREQ},
    {EMSGSIZE, WSAEMSGSIZE},
    {EPROTOTYPE, WSAEPROTOTYPE},
    {ENOPROTOOPT, WSAENOPROTOOPT},
    {EPROTONOSUPPORT, WSAEPROTONOSUPPORT},
    {ESOCKTNOSUPPORT, WSAESOCKTNOSUPPORT},
    {EOPNOTSUPP, WSAEOPNOTSUPP},
    {EPFNOSUPPORT, WSAEPFNOSUPPORT},
    {EAFNOSUPPORT, WSAEAFNOSUPPORT},
    {EADDRINUSE, WSAEADDRINUSE},
    {EADDRNOTAVAIL, WSAEADDRNOTAVAIL},
    {ENETDOWN, WSAENETDOWN},
    {ENETUNREACH, WSAENETUNREACH},
    {ENETRESET, WSAENETRESET},
    {ECONNABORTED, WSAECONNABORTED},
    {ECONNRESET, WSAECONNRESET},
    {EPIPE, WSAECONNRESET},
    {ENOBUFS, WSAENOBUFS},
    {ENOMEM, WSAENOBUFS},
    {EISCONN, WSAEISCONN},
    {ENOTCONN, WSAENOTCONN},
    {ESHUTDOWN, WSAESHUTDOWN},
    {ETIMEDOUT, WSAETIMEDOUT},
    {ECONNREFUSED, WSAECONNREFUSED},
    {EHOSTDOWN, WSAEHOSTDOWN},
    {EHOSTUNREACH, WSAEHOSTUNREACH},
};

// Numbers of closed sockets kept out of reuse, oldest first (see closesocket).
constexpr size_t kKeptClosed = 64;
std::mutex g_closedLock;
std::deque<int> g_closed;
std::unordered_set<int> g_closedSet;

int Descriptor(SOCKET s)
{
    return s > static_cast<SOCKET>(INT32_MAX) ? -1 : static_cast<int>(s);
}

} // namespace

int WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData)
{
    if (!lpWSAData)
        return WSAEFAULT;
    // A peer that goes away must give an error on send, not end the station.
    signal(SIGPIPE, SIG_IGN);
    memset(lpWSAData, 0, sizeof(*lpWSAData));
    lpWSAData->wVersion = wVersionRequested;
    lpWSAData->wHighVersion = MAKEWORD(2, 2);
    strcpy(lpWSAData->szDescription, "BSD sockets");
    strcpy(lpWSAData->szSystemStatus, "Running");
    lpWSAData->iMaxSockets = 0xffff;
    lpWSAData->iMaxUdpDg = 0xffff;
    return 0;
}

int WSACleanup()
{
    return 0;
}

int WSAGetLastError()
{
    int e = errno;
    if (e == 0 || e >= WSABASEERR) // a Winsock code set by WSASetLastError or this layer
        return e;
    for (const auto& m : kErrors)
        if (m.err == e)
            return m.wsa;
    return WSAEINVAL;
}

namespace win
{
int ErrnoFromSocketError(int iError)
{
    for (const auto& m : kErrors)
        if (m.wsa == iError)
            return m.err;
    return 0;
}
} // namespace win

// Winsock codes are kept in errno itself: they lie above every errno value, so the two never mix.
void WSASetLastError(int iError)
{
    errno = iError;
}

int closesocket(SOCKET s)
{
    int fd = Descriptor(s);
    if (fd < 0 || fcntl(fd, F_GETFD) < 0)
    {
        errno = EBADF;
        return SOCKET_ERROR;
    }
    {
        std::lock_guard lock(g_closedLock);
        if (g_closedSet.count(fd))
        {
            errno = EBADF; // closed already; the number only stands in for it
            return SOCKET_ERROR;
        }
    }
    // Shutting the receiving side down wakes threads blocked on the socket in recv, select,
    // accept or connect, which close alone would leave waiting. The sending side is left to
    // close, so a hard close (SO_LINGER 0) still resets the connection.
    shutdown(fd, SHUT_RD);
    // A woken thread may still use the number. Were it handed to the next socket or file at
    // once, that thread would read another connection's data, so the number is kept a while
    // on a descriptor that is no socket: calls on it fail with WSAENOTSOCK.
    int dead = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (dead < 0)
        return close(fd) == 0 ? 0 : SOCKET_ERROR;
    int rc = dup3(dead, fd, O_CLOEXEC); // closes the socket itself
    close(dead);
    if (rc < 0)
        return close(fd) == 0 ? 0 : SOCKET_ERROR;
    std::lock_guard lock(g_closedLock);
    g_closed.push_back(fd);
    g_closedSet.insert(fd);
    if (g_closed.size() > kKeptClosed)
    {
        int oldest = g_closed.front();
        g_closed.pop_front();
        g_closedSet.erase(oldest);
        close(oldest);
    }
    return 0;
}

int ioctlsocket(SOCKET s, long cmd, u_long* argp)
{
    int fd = Descriptor(s);
    if (!argp)
    {
        errno = EFAULT;
        return SOCKET_ERROR;
    }
    if (static_cast<unsigned long>(cmd) == FIONBIO)
    {
        int flags = fcntl(fd, F_GETFL);
        if (flags < 0)
            return SOCKET_ERROR;
        flags = *argp ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
        return fcntl(fd, F_SETFL, flags) == 0 ? 0 : SOCKET_ERROR;
    }
    if (static_cast<unsigned long>(cmd) == FIONREAD)
    {
        int n = 0;
        if (ioctl(fd, FIONREAD, &n) != 0)
            return SOCKET_ERROR;
        *argp = static_cast<u_long>(n);
        return 0;
    }
    errno = EINVAL;
    return SOCKET_ERROR;
}

// Replaces the C library's look-up, whose result lives in one buffer shared by all threads:
// session threads look sites up at the same time.
extern "C" struct hostent* gethostbyname(const char* name)
{
    thread_local hostent result;
    thread_local std::vector<char> buffer(1024);
    if (!name)
    {
        errno = WSAEFAULT;
        return nullptr;
    }
    for (;;)
    {
        hostent* found = nullptr;
        int herr = 0;
        int rc = gethostbyname_r(name, &result, buffer.data(), buffer.size(), &found, &herr);
        if (rc == ERANGE && buffer.size() < 1024 * 1024)
        {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (rc == 0 && found)
            return found;
        switch (herr)
        {
            case TRY_AGAIN:
                errno = WSATRY_AGAIN;
                break;
            case NO_RECOVERY:
                errno = WSANO_RECOVERY;
                break;
            case NO_DATA:
                errno = WSANO_DATA;
                break;
            default:
                errno = WSAHOST_NOT_FOUND;
                break;
        }
        return nullptr;
    }
}
