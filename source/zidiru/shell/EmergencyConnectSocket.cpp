#include "shell/EmergencyConnectSocket.h"

#include "shell/MainApp.h"

void CEmergencyListenSocket::OnAccept(int nErrorCode)
{
    theApp.OnEmergencyAccept();
    CAsyncSocket::OnAccept(nErrorCode);
}

void CEmergencyListenSocket::OnConnect(int nErrorCode)
{
    CAsyncSocket::OnConnect(nErrorCode);
}

void CEmergencyListenSocket::OnClose(int nErrorCode)
{
    CAsyncSocket::OnClose(nErrorCode);
}

void CEmergencyConnectSocket::OnReceive(int nErrorCode)
{
    theApp.OnEmergencyReceive();
    CAsyncSocket::OnReceive(nErrorCode);
}

void CEmergencyConnectSocket::OnClose(int nErrorCode)
{
    // Deletes this socket: nothing may touch it afterwards.
    theApp.OnEmergencyClose();
}
