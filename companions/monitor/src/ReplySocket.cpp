#include "monitor/ReplySocket.h"

BOOL CReplySocket::Open(UINT nPort)
{
    Close();
    return Create(nPort, SOCK_DGRAM, FD_READ, "0.0.0.0");
}

void CReplySocket::OnReceive(int nErrorCode)
{
    char buffer[kMaxDatagram];
    sockaddr_in sender = {};
    socklen_t len = sizeof sender;
    int n = ReceiveFrom(buffer, sizeof buffer, reinterpret_cast<SOCKADDR*>(&sender), &len);
    if (n == SOCKET_ERROR && GetLastError() == WSAEMSGSIZE)
        n = kMaxDatagram; // the first part was read: that is all a reply may hold
    if (n <= 0 || sender.sin_family != AF_INET)
        return;
    m_handler(sender.sin_addr.s_addr, buffer, n);
}
