// The monitor's reply socket: UDP on ResponsePort, any local address. Every datagram that
// arrives is handed to the handler with its sender's IPv4 address. Created, notified and
// closed on the monitor's window thread.
#pragma once

#include "afx/AsyncSocket.h"

#include <functional>

class CReplySocket : public CAsyncSocket
{
public:
    // sender in network byte order; data holds length bytes (a longer datagram is cut).
    using Handler = std::function<void(DWORD sender, const char* data, int length)>;

    explicit CReplySocket(Handler handler) : m_handler(std::move(handler)) {}

    // Listens on the port; FALSE with the Winsock error (for instance a port in use).
    BOOL Open(UINT nPort);

    // The most a reply may hold; a longer datagram is read cut to this.
    static constexpr int kMaxDatagram = 1024;

protected:
    void OnReceive(int nErrorCode) override;

private:
    Handler m_handler;
};
