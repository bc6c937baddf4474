/*
 * Gives a non-blocking socket blocking calls. Accept, Connect, Receive and Send first try the base
 * class; on WSAEWOULDBLOCK they call Wait, which handles the thread's messages until the socket is
 * ready, and then go on. Message handlers therefore run in the middle of these calls and may close
 * the socket or cancel the wait.
 */
#include "afx/Socket.h"

#include "win/Message.h"

#include <cerrno>
#include <poll.h>

IMPLEMENT_DYNAMIC(CSocket, CAsyncSocket)

BOOL CSocket::Create(UINT nSocketPort, int nSocketType, LPCTSTR lpszSocketAddress)
{
    return CAsyncSocket::Create(nSocketPort, nSocketType, FD_ALL_EVENTS, lpszSocketAddress);
}

// Returns TRUE when the socket is ready or has an error to report, which the caller's next call
// then meets. Cancelling, closing or a failed poll gives FALSE with WSAEINTR.
BOOL CSocket::Wait(bool bWrite)
{
    m_bBlocking = true;
    m_bCancelled = false;
    BOOL ok = FALSE;
    for (;;)
    {
        // Built again on each pass, because a handler run below may have changed m_hSocket.
        pollfd fds[2] = {
            {static_cast<int>(m_hSocket), static_cast<short>(bWrite ? POLLOUT : POLLIN), 0},
            {win::QueueWakeFd(), POLLIN, 0}};
        int n = ::poll(fds, 2, -1);
        if (n < 0 && errno != EINTR)
            break;
        if (n > 0 && fds[1].revents)
        {
            win::PumpResult pumped = win::DispatchPending();
            if (pumped.quit)
            {
                PostQuitMessage(pumped.exitCode); // for the thread's own loop
                m_bCancelled = true;
            }
        }
        // Checked after the messages and before the socket's result, since a handler may have
        // closed the socket that fds[0] describes.
        if (m_bCancelled || m_hSocket == INVALID_SOCKET)
            break;
        if (n > 0 && fds[0].revents)
        {
            ok = TRUE;
            break;
        }
    }
    m_bBlocking = false;
    if (!ok)
        WSASetLastError(WSAEINTR);
    return ok;
}

BOOL CSocket::Accept(CAsyncSocket& rConnectedSocket, SOCKADDR* lpSockAddr, socklen_t* lpSockAddrLen)
{
    for (;;)
    {
        if (CAsyncSocket::Accept(rConnectedSocket, lpSockAddr, lpSockAddrLen))
            return TRUE;
        if (WSAGetLastError() != WSAEWOULDBLOCK || !Wait(false))
            return FALSE;
    }
}

BOOL CSocket::Connect(LPCTSTR lpszHostAddress, UINT nHostPort)
{
    if (CAsyncSocket::Connect(lpszHostAddress, nHostPort))
        return TRUE;
    if (WSAGetLastError() != WSAEWOULDBLOCK || !Wait(true))
        return FALSE;
    // Writable means just that the attempt has ended; SO_ERROR tells whether it succeeded.
    int err = 0;
    int len = sizeof err;
    if (!GetSockOpt(SO_ERROR, &err, &len))
        return FALSE;
    if (err)
    {
        // WSAGetLastError takes its answer from errno, so this is how the caller learns the
        // reason.
        errno = err;
        return FALSE;
    }
    return TRUE;
}

int CSocket::Receive(void* lpBuf, int nBufLen, int nFlags)
{
    for (;;)
    {
        int n = CAsyncSocket::Receive(lpBuf, nBufLen, nFlags);
        if (n != SOCKET_ERROR || WSAGetLastError() != WSAEWOULDBLOCK)
            return n;
        if (!Wait(false))
            return SOCKET_ERROR;
    }
}

int CSocket::Send(const void* lpBuf, int nBufLen, int nFlags)
{
    const char* p = static_cast<const char*>(lpBuf);
    int sent = 0;
    // Goes on until the whole buffer is sent. If 6000 of 10000 bytes are taken, the next call
    // starts at offset 6000 with 4000 left.
    while (sent < nBufLen)
    {
        int n = CAsyncSocket::Send(p + sent, nBufLen - sent, nFlags);
        if (n == SOCKET_ERROR)
        {
            if (WSAGetLastError() != WSAEWOULDBLOCK || !Wait(true))
                return SOCKET_ERROR;
            continue;
        }
        sent += n;
    }
    return sent;
}
