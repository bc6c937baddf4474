/*
 * Opens, runs and ends one TCP connection whose traffic is handled by separate threads. Connect
 * dials a host and StartOnSocket takes over a connected socket; both first end the previous
 * connection and then meet in StartThreads. Outgoing packets are built in one shared buffer under
 * a lock and handed to the send thread, while received ones are fetched from the receive thread
 * through TakePacket. Close ends the threads but leaves the socket open, so CloseSocket has to
 * follow it, in that order.
 */
#include "session/SiteLink.h"

#include "afx/SingleLock.h"
#include "session/WaitWithMessagePump.h"
#include "win/PortNumber.h"

#include <cerrno>
#include <cstring>
#include <poll.h>

CSiteLink::CSiteLink() {}

CSiteLink::~CSiteLink()
{
    // The threads work on the socket, so they must have ended before its descriptor is closed;
    // otherwise the system could give the same number to another connection while they still use
    // it.
    Close();
    CloseSocket();
}

void CSiteLink::CloseSocket()
{
    // The flag makes a second call harmless: the descriptor is closed once, even when Connect and
    // the destructor both come here.
    if (m_bSocketOpen)
    {
        shutdown(m_socket, SHUT_RDWR);
        closesocket(m_socket);
        m_bSocketOpen = false;
    }
}

void CSiteLink::SetSiteIndex(int slot)
{
    m_nSiteIndex = slot;
    m_receiveThread.SetSiteIndex(slot);
}

// A failure after the socket was made returns without closing it; the next Connect, StartOnSocket
// or the destructor does that through CloseSocket.
int CSiteLink::Connect(const char* host, int port, HANDLE hPacketArrived, HANDLE hSendStop,
                       HANDLE hSendEnd, HANDLE hLinkClosed)
{
    Close();
    CloseSocket();
    // A port beyond 16 bits would be cut to another one: it is no port to dial.
    if (port < win::MIN_PORT || port > win::MAX_PORT)
        return -1;
    m_socket = socket(AF_INET, SOCK_STREAM, 0);
    if (m_socket == INVALID_SOCKET)
        return -1;
    m_bSocketOpen = true;

    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<u_short>(port));
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // Only IPv4 is looked up and the first address found is taken. When the lookup fails, the host
    // still counts if it is a dotted address.
    if (getaddrinfo(host, nullptr, &hints, &found) == 0 && found)
    {
        addr.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
        freeaddrinfo(found);
    }
    else if (inet_pton(AF_INET, host, &addr.sin_addr) != 1)
        return -1;

    // Non-blocking, so that connect returns at once and the loop below can watch for a cancel and
    // pump messages.
    u_long nonBlocking = 1;
    if (ioctlsocket(m_socket, FIONBIO, &nonBlocking) != 0)
        return -1;
    if (connect(m_socket, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 &&
        WSAGetLastError() != WSAEWOULDBLOCK && WSAGetLastError() != WSAEINPROGRESS)
        return -1;
    for (;;)
    {
        // A connect on the loopback or a near network is done within a few milliseconds: it is
        // waited for that long before the caller's messages get their round.
        pollfd state{int(m_socket), POLLIN | POLLOUT, 0};
        int ready = poll(&state, 1, CONNECT_POLL_MS);
        if (ready < 0 && errno != EINTR)
            return -1;
        // Reading and clearing in one step lets one Cancel end one Connect. It is tested before
        // the socket's state, so a cancel wins over a connection completed in the same round.
        if (m_bCancel.exchange(0))
            return -1;
        if (state.revents & (POLLOUT | POLLERR | POLLHUP))
        {
            // Writable also after a refused connect: the socket's error tells them apart.
            int error = 0;
            socklen_t len = sizeof error;
            getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &len);
            if (error != 0 || !(state.revents & POLLOUT))
                return -1;
            break;
        }
        WaitWithMessagePump(100);
    }
    nonBlocking = 0;
    if (ioctlsocket(m_socket, FIONBIO, &nonBlocking) != 0)
        return -1;
    int one = 1;
    setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return StartThreads(hPacketArrived, hSendStop, hSendEnd, hLinkClosed);
}

int CSiteLink::StartOnSocket(HANDLE hPacketArrived, HANDLE hSendStop, HANDLE hSendEnd,
                             HANDLE hLinkClosed, SOCKET socket)
{
    // From here the link owns the passed socket and closes it in CloseSocket, also when the
    // threads fail to start.
    Close();
    CloseSocket();
    m_socket = socket;
    m_bSocketOpen = true;
    return StartThreads(hPacketArrived, hSendStop, hSendEnd, hLinkClosed);
}

int CSiteLink::StartThreads(HANDLE hPacketArrived, HANDLE hSendStop, HANDLE hSendEnd,
                            HANDLE hLinkClosed)
{
    m_sendBuffer.Reset();
    m_receiveBuffer.Reset();
    if (m_sendThread.Start(m_socket, hSendStop, hSendEnd) != 0)
        return -1;
    if (m_receiveThread.Start(m_socket, hPacketArrived, hLinkClosed, &m_receiveBuffer) != 0)
    {
        // The send thread is already running here and must not outlive the failed start.
        Close();
        return -1;
    }
    return 0;
}

int CSiteLink::Send(int command, const void* part1, int length1, const void* part2, int length2,
                    BOOL wantCompletion, HANDLE hCompletion)
{
    // Held from the room check to the queueing: callers share m_sendBuffer, and the lock keeps
    // their packets whole and in call order.
    CSingleLock sendLock(&m_csSend, TRUE);
    if (!m_sendThread.WaitForRoom() || m_sendBuffer.Begin(command, length1, length2) != 0)
        return -1;
    if ((length1 != 0 && m_sendBuffer.AppendPart1(part1, length1) != 0) ||
        (length2 != 0 && m_sendBuffer.AppendPart2(part2, length2) != 0))
    {
        // Drops the half-built packet so that nothing of it stays in the shared buffer.
        m_sendBuffer.Reset();
        return -1;
    }
    // The built packet goes to the send thread's queue as it is, behind those not yet written.
    BYTE* packet = nullptr;
    int size = 0;
    if (!m_sendBuffer.TakeRaw(&packet, &size))
        return -1;
    return m_sendThread.Queue(std::unique_ptr<BYTE[]>(packet), size,
                              wantCompletion ? hCompletion : nullptr)
               ? 0
               : -1;
}

int CSiteLink::Close()
{
    // The threads are told to stop together and waited for together: each stop is a hand-over
    // to its thread, and one after the other they would add up.
    constexpr int kThreads = 3;
    HANDLE stopped[kThreads];
    for (HANDLE& event : stopped)
        event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    const BOOL running[kThreads] = {m_listenThread.Stop(stopped[0]),
                                    m_receiveThread.Stop(stopped[1]),
                                    m_sendThread.Stop(stopped[2])};
    for (int i = 0; i < kThreads; ++i)
    {
        // Only a thread that Stop reported as running is waited for; without one, this endless
        // wait could hang.
        if (running[i])
            WaitForSingleObject(stopped[i], INFINITE);
        CloseHandle(stopped[i]);
    }
    return 0;
}

int CSiteLink::StartListen(HANDLE hAccepted, HANDLE hEnd, int port)
{
    return m_listenThread.Start(port, hAccepted, hEnd);
}

int CSiteLink::TakePacket(tagPACKET_HEADER* header, BYTE** body, int* bodyLength)
{
    return m_receiveThread.TakeHeld(header, body, bodyLength) ? 0 : -1;
}

int CSiteLink::GetReceivedSize(int whole)
{
    return whole ? m_receiveBuffer.GetTotalSize() : m_receiveBuffer.GetBodySize();
}
