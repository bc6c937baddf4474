// A TCP socket listening on a local port of every interface. Mode 1 makes it non-blocking.
#pragma once

#include "session/TcpSocket.h"

class CTcpServerSocket : public CTcpSocket
{
public:
    CTcpServerSocket(int nPort, int nBacklog, int nMode);

    // The accepted connection, owned by the caller; null when nothing is waiting on a
    // non-blocking socket. Other failures throw "Invalid Socket".
    CTcpSocket* Accept();
};
