/*
 * Looks up the host and connects the base class's handle to its first IPv4 address.
 */
#include "session/TcpClientSocket.h"

#include <cstring>

CTcpClientSocket::CTcpClientSocket(const std::string& host, int nPort)
{
    HOSTENT* pHost = gethostbyname(host.c_str());
    if (!pHost || pHost->h_addrtype != AF_INET || !pHost->h_addr_list[0])
        throw std::string("Could not find host ") + host;
    SOCKADDR_IN addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<u_short>(nPort));
    memcpy(&addr.sin_addr, pHost->h_addr_list[0], sizeof addr.sin_addr);
    // A throw here still runs the base class's destructor, which closes the handle and lowers the
    // live count.
    if (connect(m_hSocket, reinterpret_cast<SOCKADDR*>(&addr), sizeof addr) == SOCKET_ERROR)
        throw std::string("Could not connect to ") + host + ":" + std::to_string(nPort) + " (" +
            std::to_string(WSAGetLastError()) + ")";
}
