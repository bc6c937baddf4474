// CSocket: a CAsyncSocket whose Connect, Accept, Receive and Send wait until they are done.
// While one waits, the thread keeps dispatching its messages (windows stay alive, and a WM_QUIT
// taken meanwhile is posted again); CancelBlockingCall from a handler ends the wait with
// WSAEINTR.
#pragma once

#include "afx/AsyncSocket.h"

class CSocket : public CAsyncSocket
{
    DECLARE_DYNAMIC(CSocket)
public:
    CSocket() = default;

    BOOL Create(UINT nSocketPort = 0, int nSocketType = SOCK_STREAM,
                LPCTSTR lpszSocketAddress = nullptr);
    BOOL Accept(CAsyncSocket& rConnectedSocket, SOCKADDR* lpSockAddr = nullptr,
                socklen_t* lpSockAddrLen = nullptr) override;
    BOOL Connect(LPCTSTR lpszHostAddress, UINT nHostPort);
    // Waits until some data has arrived (or the peer has closed: 0).
    int Receive(void* lpBuf, int nBufLen, int nFlags = 0) override;
    // Waits until every byte is sent; the count sent, or SOCKET_ERROR.
    int Send(const void* lpBuf, int nBufLen, int nFlags = 0) override;

    BOOL IsBlocking() const { return m_bBlocking; }
    void CancelBlockingCall() { m_bCancelled = true; }

private:
    // Waits until the socket is readable (or writable); FALSE with WSAEINTR when cancelled.
    BOOL Wait(bool bWrite);

    bool m_bBlocking = false;
    bool m_bCancelled = false;
};
