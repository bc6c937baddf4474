// The listening side of a site link: accepts one connection from a peer on a local port and
// tells the owner through its accepted event.
#pragma once

#include "tools/QThread.h"
#include "win/Win32.h"

#include <atomic>

class CLinkListenThread : public CQThread
{
public:
    CLinkListenThread() = default;
    ~CLinkListenThread() override;

    DWORD Run() override;

    // Listens on every local address at the port (backlog 5) and starts the thread. 0, or -1
    // when the socket cannot be made, bound or put to listening.
    int Start(int nPort, HANDLE hAccepted, HANDLE hEnd);
    // Ends the listening; with an event, that event (not the end event) is set when the thread
    // has left. FALSE when no thread was listening.
    BOOL Stop(HANDLE hStopper);

    SOCKET GetAcceptedSocket() const { return m_acceptedSocket; }
    // The accepted socket with the peer's 16-byte address.
    SOCKET GetAcceptedSocket(BYTE (&abyPeer)[16], int& nPeerLength) const;
    // The owner's: closes the accepted socket it has not handed on.
    void CloseAcceptedSocket();

private:
    HANDLE m_hAccepted = nullptr;
    HANDLE m_hEnd = nullptr;
    std::atomic<SOCKET> m_listenSocket{INVALID_SOCKET};
    std::atomic<SOCKET> m_acceptedSocket{INVALID_SOCKET};
    BYTE m_abyPeer[16] = {};
    int m_nPeerLength = 0;
};
