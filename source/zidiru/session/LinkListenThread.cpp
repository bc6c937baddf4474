/*
 * Listens on a TCP port and passes accepted connections to an owner through an event. Start binds
 * and listens on the caller's thread, so a port that cannot be had is reported at once; Run then
 * polls and accepts on its own thread until a stop is asked for. Run closes the listening socket
 * itself, while an accepted socket is left to the owner.
 */
#include "session/LinkListenThread.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// How often the waiting run looks at the stopped flag; closing a socket does not wake a thread
// that polls it.
constexpr int kStopCheckMs = 100;
} // namespace

// Waits for the thread to end, since Run uses this object's members until it leaves.
CLinkListenThread::~CLinkListenThread()
{
    Stop(nullptr);
    Exit();
    WaitForSingleObject(GetEndEvent(), INFINITE);
}

int CLinkListenThread::Start(int nPort, HANDLE hAccepted, HANDLE hEnd)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    addr.sin_port = htons(static_cast<uint16_t>(nPort));
    // The range is checked because the 16-bit cast above would wrap: 65616 would listen on port
    // 80.
    if (nPort < 0 || nPort > 65535 ||
        bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 5) != 0)
    {
        close(fd);
        return -1;
    }
    m_hAccepted = hAccepted;
    m_hEnd = hEnd;
    BeginStopHandshake();
    // Set before the thread is created, because Run reads it once at its start.
    m_listenSocket = static_cast<SOCKET>(fd);
    if (!CreateQThread(nullptr, 0))
    {
        m_listenSocket = INVALID_SOCKET;
        EndStopHandshake(nullptr);
        close(fd);
        return -1;
    }
    return 0;
}

BOOL CLinkListenThread::Stop(HANDLE hStopper)
{
    // A stop already asked for keeps its own stopper.
    if (IsStopRequested())
        return FALSE;
    return RequestStop(hStopper);
}

DWORD CLinkListenThread::Run()
{
    int fd = static_cast<int>(m_listenSocket.load());
    while (!IsStopRequested())
    {
        pollfd p = {fd, POLLIN, 0};
        int n = poll(&p, 1, kStopCheckMs);
        if (n < 0)
            break;
        // A stop during the poll wins over a connection that is already pending.
        if (IsStopRequested())
            break;
        if (n == 0)
            continue;
        sockaddr_in peer = {};
        socklen_t len = sizeof peer;
        int accepted = accept(fd, reinterpret_cast<sockaddr*>(&peer), &len);
        if (accepted < 0)
            break;
        // The owner takes the socket (or closes it) on the accepted event.
        m_acceptedSocket = static_cast<SOCKET>(accepted);
        memcpy(m_abyPeer, &peer, sizeof m_abyPeer);
        m_nPeerLength = static_cast<int>(len);
        // Signalled after the socket and peer address are stored, so an owner that waits for it
        // finds both.
        if (m_hAccepted)
            SetEvent(m_hAccepted);
    }
    m_listenSocket = INVALID_SOCKET;
    close(fd);
    if (HANDLE hEnd = EndStopHandshake(m_hEnd))
        SetEvent(hEnd);
    return 0;
}

SOCKET CLinkListenThread::GetAcceptedSocket(BYTE (&abyPeer)[16], int& nPeerLength) const
{
    memcpy(abyPeer, m_abyPeer, sizeof abyPeer);
    nPeerLength = m_nPeerLength;
    return m_acceptedSocket;
}

void CLinkListenThread::CloseAcceptedSocket()
{
    if (m_acceptedSocket != INVALID_SOCKET)
    {
        closesocket(m_acceptedSocket);
        m_acceptedSocket = INVALID_SOCKET;
    }
}
