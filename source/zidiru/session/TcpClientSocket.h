// A TCP socket connected to a host and port on construction. A failed look-up or connect throws
// a std::string describing it; a socket that cannot be made throws "INVALID_SOCKET".
#pragma once

#include "session/TcpSocket.h"

class CTcpClientSocket : public CTcpSocket
{
public:
    CTcpClientSocket(const std::string& host, int nPort);
};
