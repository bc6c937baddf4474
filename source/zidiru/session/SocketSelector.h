// Waits until one of one or two sockets is readable. Mode 1 only polls; any other mode waits
// without limit. A failed wait throws "Error in select".
#pragma once

#include "session/TcpSocket.h"

class CSocketSelector
{
public:
    static constexpr int MAX_SOCKETS = 64;

    CSocketSelector(const CTcpSocket* pFirst, const CTcpSocket* pSecond, int nMode);

    bool IsReadable(const CTcpSocket* pSocket) const;

private:
    int m_nCount = 0;
    SOCKET m_ahSockets[MAX_SOCKETS];
    bool m_abReadable[MAX_SOCKETS] = {};
};
