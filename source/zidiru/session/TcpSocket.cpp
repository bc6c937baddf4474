/*
 * Wraps a socket handle with two counts. The one behind m_pnRefCount is shared by the copies of a
 * socket and decides when the handle closes; s_nLiveSockets counts the objects themselves and
 * decides when the socket library starts and stops. Reading comes in two kinds: ReadLine waits up
 * to a deadline for a whole line, ReadAvailable takes what has arrived already.
 */
#include "session/TcpSocket.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <poll.h>

namespace
{
// Sockets are made on the user-interface thread, but copies may die on others.
std::atomic<int> s_nLiveSockets{0};
std::atomic<DWORD> s_dwReadTimeout{CTcpSocket::DEFAULT_READ_TIMEOUT};

// Waits until the socket has data or the deadline passes; false on time-out or error.
bool WaitReadable(SOCKET hSocket, std::chrono::steady_clock::time_point deadline)
{
    for (;;)
    {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The cast cuts toward zero: with 0.4 ms left the count is 0 and poll makes one last check
        // without waiting.
        if (left.count() < 0)
            return false;
        pollfd pfd{static_cast<int>(hSocket), POLLIN, 0};
        int n = poll(&pfd, 1, static_cast<int>(left.count()));
        if (n == 0)
            return false;
        if (n > 0 || errno != EINTR)
            return true; // an error shows itself in the recv that follows
    }
}
} // namespace

void CTcpSocket::Startup()
{
    if (s_nLiveSockets.load() == 0)
    {
        WSADATA data;
        if (WSAStartup(0x0002, &data) != 0)
            throw "Could not start WSA";
    }
    ++s_nLiveSockets;
}

int CTcpSocket::Cleanup()
{
    return WSACleanup();
}

int CTcpSocket::GetLiveCount()
{
    return s_nLiveSockets.load();
}

void CTcpSocket::SetReadTimeout(DWORD dwMilliseconds)
{
    s_dwReadTimeout = dwMilliseconds;
}

DWORD CTcpSocket::GetReadTimeout()
{
    return s_dwReadTimeout.load();
}

CTcpSocket::CTcpSocket()
{
    Startup();
    m_hSocket = socket(AF_INET, SOCK_STREAM, 0);
    if (m_hSocket == INVALID_SOCKET || static_cast<int>(m_hSocket) < 0)
    {
        // A constructor that throws gets no destructor call, so the count taken by Startup is
        // given back here.
        if (--s_nLiveSockets == 0)
            Cleanup();
        throw "INVALID_SOCKET";
    }
    m_pnRefCount = new int(1);
}

CTcpSocket::CTcpSocket(SOCKET hSocket) : m_hSocket(hSocket)
{
    Startup();
    m_pnRefCount = new int(1);
}

CTcpSocket::CTcpSocket(const CTcpSocket& other)
    : m_hSocket(other.m_hSocket), m_pnRefCount(other.m_pnRefCount), m_bEnded(other.m_bEnded)
{
    ++*m_pnRefCount;
    ++s_nLiveSockets;
}

CTcpSocket& CTcpSocket::operator=(const CTcpSocket& other)
{
    // Assigning a socket to itself keeps it as it is; releasing first would close it.
    if (m_pnRefCount == other.m_pnRefCount)
        return *this;
    Release();
    m_hSocket = other.m_hSocket;
    m_pnRefCount = other.m_pnRefCount;
    m_bEnded = other.m_bEnded;
    ++*m_pnRefCount;
    return *this;
}

CTcpSocket::~CTcpSocket()
{
    Release();
    if (--s_nLiveSockets == 0)
        Cleanup();
}

void CTcpSocket::Release()
{
    if (m_pnRefCount && --*m_pnRefCount == 0)
    {
        closesocket(m_hSocket);
        delete m_pnRefCount;
    }
    m_pnRefCount = nullptr;
    m_hSocket = INVALID_SOCKET;
}

int CTcpSocket::Close()
{
    return closesocket(m_hSocket);
}

std::string CTcpSocket::ReadLine()
{
    std::string line;
    if (m_bEnded)
        return line;
    // One deadline covers the whole line, so a peer that sends a byte now and then cannot extend
    // it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(GetReadTimeout());
    for (;;)
    {
        // A line of 4096 bytes that ends in its line feed is still returned below; only without
        // one does the next pass stop here.
        if (line.size() >= MAX_LINE || !WaitReadable(m_hSocket, deadline))
        {
            // The rest of that line would be read as replies to later requests: end the
            // connection, so everything after reads as from a closed peer.
            shutdown(static_cast<int>(m_hSocket), SD_BOTH);
            m_bEnded = true;
            return std::string();
        }
        char c;
        // One byte at a time, so that nothing after the line feed is taken from the socket and
        // lost to the next read.
        int n = recv(m_hSocket, &c, 1, 0);
        if (n == 0 || n == SOCKET_ERROR)
            return std::string();
        line += c;
        if (c == '\n')
            return line;
    }
}

std::string CTcpSocket::ReadAvailable()
{
    std::string text;
    char buffer[1024];
    while (text.size() < MAX_AVAILABLE)
    {
        u_long waiting = 0;
        if (ioctlsocket(m_hSocket, FIONREAD, &waiting) != 0 || waiting == 0)
            break;
        // Asking for no more than is waiting keeps recv from blocking: 3000 waiting bytes come as
        // 1024, 1024 and 952.
        size_t want =
            std::min<size_t>({size_t(waiting), sizeof buffer, MAX_AVAILABLE - text.size()});
        int n = recv(m_hSocket, buffer, static_cast<int>(want), 0);
        if (n < 1)
            break;
        text.append(buffer, n);
    }
    return text;
}

void CTcpSocket::WriteLine(std::string text)
{
    text += '\n';
    // MSG_NOSIGNAL makes a write to a closed peer fail instead of raising SIGPIPE, which would end
    // the process by default.
    send(m_hSocket, text.data(), text.size(), MSG_NOSIGNAL);
}

int CTcpSocket::WriteRaw(const std::string& text)
{
    return static_cast<int>(send(m_hSocket, text.data(), text.size(), MSG_NOSIGNAL));
}
