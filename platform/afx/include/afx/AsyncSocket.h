// CAsyncSocket: a non-blocking socket whose events arrive as calls of OnReceive, OnSend,
// OnOutOfBandData, OnAccept, OnConnect and OnClose on the thread that selected them (the thread
// that called Create, AsyncSelect or Attach), through that thread's message queue: the thread
// must pump messages (GetMessage/DispatchMessage or the window layer's loop).
//
// Like Winsock's notifications, each event is given once and then waits until the call that
// re-enables it: Receive for OnReceive, Accept for OnAccept, a Send that would block for OnSend.
// OnClose comes after the data before it has been read. A handler may Close or delete its own
// socket; nothing touches the object after that.
#pragma once

#include "afx/Object.h"
#include "afx/String.h"
#include "win/Socket.h"

#ifndef FD_READ
#define FD_READ 0x01
#define FD_WRITE 0x02
#define FD_OOB 0x04
#define FD_ACCEPT 0x08
#define FD_CONNECT 0x10
#define FD_CLOSE 0x20
#define FD_ALL_EVENTS (FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE)
#define WSAMAKESELECTREPLY(event, error) MAKELONG(event, error)
#define WSAGETSELECTEVENT(lParam) LOWORD(lParam)
#define WSAGETSELECTERROR(lParam) HIWORD(lParam)
#endif

class CAsyncSocket : public CObject
{
    DECLARE_DYNAMIC(CAsyncSocket)
public:
    enum
    {
        receives = 0,
        sends = 1,
        both = 2
    };

    CAsyncSocket();
    ~CAsyncSocket() override;

    // Makes a socket, binds it to the port (0: any) and address (null: any) and selects the
    // events. FALSE with the error in GetLastError() on failure.
    BOOL Create(UINT nSocketPort = 0, int nSocketType = SOCK_STREAM, long lEvent = FD_ALL_EVENTS,
                LPCTSTR lpszSocketAddress = nullptr);
    BOOL Socket(int nSocketType = SOCK_STREAM, long lEvent = FD_ALL_EVENTS, int nProtocolType = 0,
                int nAddressFormat = PF_INET);
    BOOL Bind(UINT nSocketPort, LPCTSTR lpszSocketAddress = nullptr);
    BOOL Bind(const SOCKADDR* lpSockAddr, int nSockAddrLen);
    BOOL Listen(int nConnectionBacklog = 5);
    // Takes a waiting connection into rConnectedSocket, which must not hold a socket yet; the new
    // socket gets every event on the calling thread.
    virtual BOOL Accept(CAsyncSocket& rConnectedSocket, SOCKADDR* lpSockAddr = nullptr,
                        socklen_t* lpSockAddrLen = nullptr);
    // A dotted address or a host name. Usually FALSE with WSAEWOULDBLOCK: OnConnect tells the end.
    BOOL Connect(LPCTSTR lpszHostAddress, UINT nHostPort);
    BOOL Connect(const SOCKADDR* lpSockAddr, int nSockAddrLen);
    virtual int Receive(void* lpBuf, int nBufLen, int nFlags = 0);
    virtual int Send(const void* lpBuf, int nBufLen, int nFlags = 0);
    // Datagrams. SendTo takes a dotted address or a host name (none: WSAEINVAL, no broadcast).
    // ReceiveFrom gives one datagram, cut to nBufLen (SOCKET_ERROR with WSAEMSGSIZE when it was
    // longer, as Winsock reports it), and re-enables OnReceive. A datagram socket is readable as
    // soon as it is bound: it has no connection, so it never gets OnConnect or OnClose.
    int SendTo(const void* lpBuf, int nBufLen, UINT nHostPort, LPCTSTR lpszHostAddress = nullptr,
               int nFlags = 0);
    int SendTo(const void* lpBuf, int nBufLen, const SOCKADDR* lpSockAddr, int nSockAddrLen,
               int nFlags = 0);
    int ReceiveFrom(void* lpBuf, int nBufLen, CString& rSocketAddress, UINT& rSocketPort,
                    int nFlags = 0);
    int ReceiveFrom(void* lpBuf, int nBufLen, SOCKADDR* lpSockAddr, socklen_t* lpSockAddrLen,
                    int nFlags = 0);
    BOOL ShutDown(int nHow = sends);
    virtual void Close();

    BOOL AsyncSelect(long lEvent = FD_ALL_EVENTS);
    BOOL Attach(SOCKET hSocket, long lEvent = FD_ALL_EVENTS);
    SOCKET Detach();
    BOOL IOCtl(long lCommand, u_long* lpArgument);
    BOOL SetSockOpt(int nOptionName, const void* lpOptionValue, int nOptionLen,
                    int nLevel = SOL_SOCKET);
    BOOL GetSockOpt(int nOptionName, void* lpOptionValue, int* lpOptionLen,
                    int nLevel = SOL_SOCKET);
    BOOL GetPeerName(CString& rPeerAddress, UINT& rPeerPort);
    BOOL GetSockName(CString& rSocketAddress, UINT& rSocketPort);

    static int GetLastError() { return WSAGetLastError(); }
    // The object that holds a socket, or null.
    static CAsyncSocket* FromHandle(SOCKET hSocket);
    operator SOCKET() const { return m_hSocket; }

    // Dispatches one notification of the socket window; used by the socket layer itself.
    static void DoCallBack(WPARAM wParam, LPARAM lParam);

    SOCKET m_hSocket = INVALID_SOCKET;

protected:
    virtual void OnReceive(int nErrorCode) {}
    virtual void OnSend(int nErrorCode) {}
    virtual void OnOutOfBandData(int nErrorCode) {}
    virtual void OnAccept(int nErrorCode) {}
    virtual void OnConnect(int nErrorCode) {}
    virtual void OnClose(int nErrorCode) {}

private:
    void Forget();
};
