// The emergency-connect sockets: a site opens a connection to the station on its own to report an
// emergency. Both carry their notifications to the application object's handlers, on the
// user-interface thread.
#pragma once

#include "afx/AsyncSocket.h"
#include "sites/EmergencyMessage.h"

// The listening socket on the emergency-connect port.
class CEmergencyListenSocket : public CAsyncSocket
{
public:
    ~CEmergencyListenSocket() override = default;

protected:
    void OnAccept(int nErrorCode) override;
    void OnConnect(int nErrorCode) override;
    void OnClose(int nErrorCode) override;
};

// One accepted emergency connection; the application deletes it when the site closes. It keeps
// its own message as far as it has come, so no other connection's bytes ever mix into it.
class CEmergencyConnectSocket : public CAsyncSocket
{
public:
    ~CEmergencyConnectSocket() override = default;

    // User-interface thread (the application's receive handler).
    BYTE m_abyMessage[sizeof(tagEMERGENCYMSG)] = {};
    size_t m_nMessageBytes = 0;
    // A message of this connection is being handled: its handler may pump messages, and a read
    // meanwhile would interleave with the one under way.
    bool m_bHandling = false;
    // Data came while a message was handled: the handling loop reads it when it is done.
    bool m_bReadWaiting = false;

protected:
    void OnReceive(int nErrorCode) override;
    void OnClose(int nErrorCode) override;
};
