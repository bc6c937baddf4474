/*
 * Binds and listens in the constructor; Accept then wraps each incoming connection in a socket
 * object of its own.
 */
#include "session/TcpServerSocket.h"

CTcpServerSocket::CTcpServerSocket(int nPort, int nBacklog, int nMode)
{
    if (nMode == 1)
    {
        // Makes accept fail with WSAEWOULDBLOCK when no connection is waiting, which Accept turns
        // into null; in other modes it blocks.
        u_long on = 1;
        ioctlsocket(m_hSocket, FIONBIO, &on);
    }
    SOCKADDR_IN addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    addr.sin_port = htons(static_cast<u_short>(nPort));
    if (bind(m_hSocket, reinterpret_cast<SOCKADDR*>(&addr), sizeof addr) == SOCKET_ERROR)
    {
        Close();
        throw "INVALID_SOCKET";
    }
    listen(m_hSocket, nBacklog);
}

CTcpSocket* CTcpServerSocket::Accept()
{
    SOCKET hAccepted = accept(m_hSocket, nullptr, nullptr);
    if (hAccepted == INVALID_SOCKET || static_cast<int>(hAccepted) < 0)
    {
        if (WSAGetLastError() == WSAEWOULDBLOCK)
            return nullptr;
        throw "Invalid Socket";
    }
    return new CTcpSocket(hAccepted);
}
