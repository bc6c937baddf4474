// The emergency-connect sockets: a site opens a connection to the station on its own to report an
// emergency. Both carry their notifications to the application object's handlers, on the
// user-interface thread.
#pragma once

#include "afx/AsyncSocket.h"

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

// One accepted emergency connection; the application deletes it when the site closes.
class CEmergencyConnectSocket : public CAsyncSocket
{
public:
    ~CEmergencyConnectSocket() override = default;

protected:
    void OnReceive(int nErrorCode) override;
    void OnClose(int nErrorCode) override;
};
