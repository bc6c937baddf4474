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
    CAsyncSocket::OnReceive(nErrorCode);
    // Last: a message's handling may run a dialog, during which the site closes or another
    // connection replaces this one, and this socket is deleted.
    theApp.OnEmergencyReceive();
}

void CEmergencyConnectSocket::OnClose(int nErrorCode)
{
    // Deletes this socket: nothing may touch it afterwards.
    theApp.OnEmergencyClose();
}
