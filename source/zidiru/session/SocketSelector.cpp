/*
 * The constructor does the whole wait and stores which handles were ready; IsReadable only looks
 * that result up, so each new wait needs a new object.
 */
#include "session/SocketSelector.h"

#include <poll.h>

CSocketSelector::CSocketSelector(const CTcpSocket* pFirst, const CTcpSocket* pSecond, int nMode)
{
    for (const CTcpSocket* p : {pFirst, pSecond})
        if (p && m_nCount < MAX_SOCKETS)
            m_ahSockets[m_nCount++] = p->GetSocket();

    // poll rather than select: it has no limit on the descriptor's value.
    pollfd fds[MAX_SOCKETS];
    for (int i = 0; i < m_nCount; ++i)
        fds[i] = pollfd{static_cast<int>(m_ahSockets[i]), POLLIN, 0};
    int n;
    do
        n = poll(fds, m_nCount, nMode == 1 ? 0 : -1);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        throw "Error in select";
    // A hang-up or error counts as readable, because a read then returns at once with the end or
    // the error.
    for (int i = 0; i < m_nCount; ++i)
        m_abReadable[i] = (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

bool CSocketSelector::IsReadable(const CTcpSocket* pSocket) const
{
    for (int i = 0; i < m_nCount; ++i)
        if (pSocket && m_ahSockets[i] == pSocket->GetSocket())
            return m_abReadable[i];
    return false;
}
