/*
 * Gives a socket an object whose On... methods are called when something happens on it. Socket and
 * Accept hand a new descriptor to Attach, which registers the object with the notifier and selects
 * its events; DoCallBack later takes a posted event, finds the object and calls the matching
 * method. That method is expected to call Receive, Accept or Send, which in turn ask the notifier
 * to enable their event again. Errors follow Winsock: a failure return with the code in
 * WSAGetLastError, which is why errno is saved around calls that might change it. The overloads
 * taking text addresses handle IPv4 only.
 */
#include "afx/AsyncSocket.h"

#include "SocketNotifier.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>

IMPLEMENT_DYNAMIC(CAsyncSocket, CObject)

namespace
{
// A dotted IPv4 address or a host name; FALSE with the Winsock error when neither resolves.
BOOL ResolveIPv4(LPCTSTR lpszHost, in_addr& out)
{
    if (!lpszHost || !*lpszHost)
    {
        // No host means every local interface, which suits Bind; Connect and SendTo check for a
        // missing host themselves.
        out.s_addr = htonl(INADDR_ANY);
        return TRUE;
    }
    if (inet_pton(AF_INET, lpszHost, &out) == 1)
        return TRUE;
    // Only names get this far, and the lookup blocks the calling thread until it is answered.
    // Asking for AF_INET alone is what makes the cast to sockaddr_in below valid.
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    addrinfo* result = nullptr;
    if (getaddrinfo(lpszHost, nullptr, &hints, &result) != 0 || !result)
    {
        WSASetLastError(WSAHOST_NOT_FOUND);
        return FALSE;
    }
    // The first address found is used, and it must be copied before the list is freed.
    out = reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_addr;
    freeaddrinfo(result);
    return TRUE;
}

// An IPv4 socket address from a host (null or empty: any) and a port.
BOOL AddressOf(LPCTSTR lpszHost, UINT nPort, sockaddr_in& out)
{
    out = {};
    out.sin_family = AF_INET;
    // Checked before the cast to 16 bits, which would quietly turn port 65537 into port 1.
    if (nPort > 0xFFFF)
    {
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    out.sin_port = htons(static_cast<uint16_t>(nPort));
    return ResolveIPv4(lpszHost, out.sin_addr);
}

// Always returns TRUE, so callers can pass its result on as their own success.
BOOL NameOf(const sockaddr_in& addr, CString& rAddress, UINT& rPort)
{
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text);
    rAddress = text;
    rPort = ntohs(addr.sin_port);
    return TRUE;
}
} // namespace

CAsyncSocket::CAsyncSocket() = default;

CAsyncSocket::~CAsyncSocket()
{
    // Also takes the object out of the notifier's register, so an event still queued cannot reach
    // an object that is gone.
    Close();
}

BOOL CAsyncSocket::Create(UINT nSocketPort, int nSocketType, long lEvent, LPCTSTR lpszSocketAddress)
{
    if (!Socket(nSocketType, lEvent))
        return FALSE;
    // A listening port must be usable again at once after a restart, as it is on Windows. Not
    // for datagrams: there it would let a second socket share a port that is in use.
    if (nSocketType == SOCK_STREAM)
    {
        // Has to come before the bind to have an effect on it.
        int on = 1;
        setsockopt(static_cast<int>(m_hSocket), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    }
    if (Bind(nSocketPort, lpszSocketAddress))
        return TRUE;
    // Saved because Close may overwrite the code that tells the caller why the bind failed.
    int err = WSAGetLastError();
    Close();
    WSASetLastError(err);
    return FALSE;
}

BOOL CAsyncSocket::Socket(int nSocketType, long lEvent, int nProtocolType, int nAddressFormat)
{
    // An object holds one socket at a time; taking a new one would lose the old handle without
    // closing it.
    if (m_hSocket != INVALID_SOCKET)
    {
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    // SOCK_CLOEXEC keeps the descriptor from being inherited by programs this process starts.
    int fd = ::socket(nAddressFormat, nSocketType | SOCK_CLOEXEC, nProtocolType);
    if (fd < 0)
        return FALSE;
    // If the events cannot be selected, Attach closes the descriptor itself, so nothing is left to
    // release here.
    return Attach(static_cast<SOCKET>(fd), lEvent);
}

BOOL CAsyncSocket::Bind(UINT nSocketPort, LPCTSTR lpszSocketAddress)
{
    sockaddr_in addr;
    if (!AddressOf(lpszSocketAddress, nSocketPort, addr))
        return FALSE;
    return Bind(reinterpret_cast<const SOCKADDR*>(&addr), sizeof addr);
}

BOOL CAsyncSocket::Bind(const SOCKADDR* lpSockAddr, int nSockAddrLen)
{
    return ::bind(static_cast<int>(m_hSocket), lpSockAddr, static_cast<socklen_t>(nSockAddrLen)) ==
           0;
}

BOOL CAsyncSocket::Listen(int nConnectionBacklog)
{
    if (::listen(static_cast<int>(m_hSocket), nConnectionBacklog) != 0)
        return FALSE;
    // Done only after listen has succeeded, so the notifier never treats a socket that failed to
    // listen as a listening one.
    afx::SetListening(m_hSocket);
    return TRUE;
}

BOOL CAsyncSocket::Accept(CAsyncSocket& rConnectedSocket, SOCKADDR* lpSockAddr,
                          socklen_t* lpSockAddrLen)
{
    // Tested before accepting, so on refusal the waiting connection stays in the queue.
    if (rConnectedSocket.m_hSocket != INVALID_SOCKET)
    {
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    int fd = ::accept4(static_cast<int>(m_hSocket), lpSockAddr, lpSockAddrLen, SOCK_CLOEXEC);
    // Kept because EnableEvents may change errno. The event is enabled even after a failed accept,
    // so that later connections are still announced.
    int err = errno;
    afx::EnableEvents(m_hSocket, FD_ACCEPT);
    if (fd < 0)
    {
        errno = err;
        return FALSE;
    }
    // On Linux an accepted socket does not inherit non-blocking mode; it gets that from
    // AsyncSelect when Attach selects events.
    return rConnectedSocket.Attach(static_cast<SOCKET>(fd));
}

BOOL CAsyncSocket::Connect(LPCTSTR lpszHostAddress, UINT nHostPort)
{
    sockaddr_in addr;
    // Refused here because AddressOf would read null as any address, which names no peer.
    if (!lpszHostAddress)
    {
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    if (!AddressOf(lpszHostAddress, nHostPort, addr))
        return FALSE;
    return Connect(reinterpret_cast<const SOCKADDR*>(&addr), sizeof addr);
}

BOOL CAsyncSocket::Connect(const SOCKADDR* lpSockAddr, int nSockAddrLen)
{
    if (::connect(static_cast<int>(m_hSocket), lpSockAddr, static_cast<socklen_t>(nSockAddrLen)) ==
        0)
    {
        // A datagram socket only takes a default peer: there is no connection to report.
        if (afx::IsDatagram(m_hSocket))
            return TRUE;
        // Connected at once (a local peer): the notification still comes, as Winsock gives it.
        afx::SetConnecting(m_hSocket);
        return TRUE;
    }
    // The usual case for a non-blocking socket: FALSE with WSAEWOULDBLOCK means that the attempt
    // is under way and its outcome comes through OnConnect. Callers must tell this apart from a
    // real failure, for which errno is left as connect set it.
    if (errno == EINPROGRESS)
    {
        afx::SetConnecting(m_hSocket);
        WSASetLastError(WSAEWOULDBLOCK);
    }
    return FALSE;
}

// Returns 0 when the peer of a stream has finished sending, and SOCKET_ERROR when nothing is there
// yet or the call failed.
int CAsyncSocket::Receive(void* lpBuf, int nBufLen, int nFlags)
{
    ssize_t n = ::recv(static_cast<int>(m_hSocket), lpBuf,
                       static_cast<size_t>(std::max(nBufLen, 0)), nFlags);
    int err = errno;
    // Asked for after each call, whatever its result, so that data still unread or the peer's
    // close can be announced next.
    afx::EnableEvents(m_hSocket, FD_READ | FD_CLOSE);
    errno = err;
    return n < 0 ? SOCKET_ERROR : static_cast<int>(n);
}

// May accept only part of the data on a stream; the caller has to send the rest, starting at the
// returned count.
int CAsyncSocket::Send(const void* lpBuf, int nBufLen, int nFlags)
{
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it SIGPIPE
    // would by default end the process.
    ssize_t n = ::send(static_cast<int>(m_hSocket), lpBuf,
                       static_cast<size_t>(std::max(nBufLen, 0)), nFlags | MSG_NOSIGNAL);
    if (n >= 0)
        return static_cast<int>(n);
    int err = errno;
    // Enabled only when the system's buffer is full. A socket is writable nearly all the time, so
    // asking after each successful send would bring needless OnSend calls.
    if (err == EAGAIN || err == EWOULDBLOCK)
        afx::EnableEvents(m_hSocket, FD_WRITE);
    errno = err;
    return SOCKET_ERROR;
}

int CAsyncSocket::SendTo(const void* lpBuf, int nBufLen, UINT nHostPort, LPCTSTR lpszHostAddress,
                         int nFlags)
{
    // No address would mean a broadcast: nothing here broadcasts, so it is refused.
    sockaddr_in addr;
    if (!lpszHostAddress || !*lpszHostAddress)
    {
        WSASetLastError(WSAEINVAL);
        return SOCKET_ERROR;
    }
    if (!AddressOf(lpszHostAddress, nHostPort, addr))
        return SOCKET_ERROR;
    return SendTo(lpBuf, nBufLen, reinterpret_cast<const SOCKADDR*>(&addr), sizeof addr, nFlags);
}

int CAsyncSocket::SendTo(const void* lpBuf, int nBufLen, const SOCKADDR* lpSockAddr,
                         int nSockAddrLen, int nFlags)
{
    ssize_t n =
        ::sendto(static_cast<int>(m_hSocket), lpBuf, static_cast<size_t>(std::max(nBufLen, 0)),
                 nFlags | MSG_NOSIGNAL, lpSockAddr, static_cast<socklen_t>(nSockAddrLen));
    if (n >= 0)
        return static_cast<int>(n);
    // Same handling as in Send: a full buffer asks for OnSend, and errno is restored for the
    // caller.
    int err = errno;
    if (err == EAGAIN || err == EWOULDBLOCK)
        afx::EnableEvents(m_hSocket, FD_WRITE);
    errno = err;
    return SOCKET_ERROR;
}

int CAsyncSocket::ReceiveFrom(void* lpBuf, int nBufLen, CString& rSocketAddress, UINT& rSocketPort,
                              int nFlags)
{
    sockaddr_in addr = {};
    socklen_t len = sizeof addr;
    int n = ReceiveFrom(lpBuf, nBufLen, reinterpret_cast<SOCKADDR*>(&addr), &len, nFlags);
    // A datagram that was cut still has a known sender, so the address is filled in for
    // WSAEMSGSIZE too. After other errors the caller's address and port stay untouched.
    if (n != SOCKET_ERROR || WSAGetLastError() == WSAEMSGSIZE)
        NameOf(addr, rSocketAddress, rSocketPort);
    return n;
}

int CAsyncSocket::ReceiveFrom(void* lpBuf, int nBufLen, SOCKADDR* lpSockAddr,
                              socklen_t* lpSockAddrLen, int nFlags)
{
    // MSG_TRUNC makes recvfrom give the datagram's whole length, so a cut one can be told.
    ssize_t n =
        ::recvfrom(static_cast<int>(m_hSocket), lpBuf, static_cast<size_t>(std::max(nBufLen, 0)),
                   nFlags | MSG_TRUNC, lpSockAddr, lpSockAddrLen);
    int err = errno;
    afx::EnableEvents(m_hSocket, FD_READ);
    // A 1500-byte datagram read into 512 bytes fails with WSAEMSGSIZE: the first 512 bytes are in
    // the buffer and the rest is lost. With MSG_PEEK the datagram stays queued and 1500 is
    // returned, so a caller can learn the size it needs; the buffer then holds no more than its
    // 512 bytes.
    if (n > nBufLen && !(nFlags & MSG_PEEK))
    {
        WSASetLastError(WSAEMSGSIZE);
        return SOCKET_ERROR;
    }
    errno = err;
    return n < 0 ? SOCKET_ERROR : static_cast<int>(n);
}

// Ends traffic in the chosen direction only. The handle stays open and registered, so Close is
// still needed.
BOOL CAsyncSocket::ShutDown(int nHow)
{
    return ::shutdown(static_cast<int>(m_hSocket), nHow) == 0;
}

void CAsyncSocket::Close()
{
    if (m_hSocket == INVALID_SOCKET)
        return;
    // Copied because Forget clears the member. Unregistering must come before closing: once
    // closed, the number can be given to a new socket, whose registration would then be the one
    // removed.
    SOCKET s = m_hSocket;
    Forget();
    closesocket(s);
}

// Breaks the tie between object and handle without closing it; the caller must have kept the
// handle to close it or pass it on.
void CAsyncSocket::Forget()
{
    afx::UnregisterSocket(m_hSocket);
    m_hSocket = INVALID_SOCKET;
}

BOOL CAsyncSocket::AsyncSelect(long lEvent)
{
    if (m_hSocket == INVALID_SOCKET)
    {
        WSASetLastError(WSAENOTSOCK);
        return FALSE;
    }
    // Selecting events makes the socket non-blocking, as WSAAsyncSelect does.
    if (lEvent)
    {
        // The current flags are read first so that the others survive. Passing 0 for lEvent skips
        // this step, and a socket made non-blocking earlier stays so.
        int flags = fcntl(static_cast<int>(m_hSocket), F_GETFL);
        if (flags < 0 || fcntl(static_cast<int>(m_hSocket), F_SETFL, flags | O_NONBLOCK) != 0)
            return FALSE;
    }
    return afx::SelectEvents(m_hSocket, lEvent);
}

// Takes over the handle. If selecting events fails, the handle is closed; if the arguments are
// refused at the start, it is left open and still belongs to the caller.
BOOL CAsyncSocket::Attach(SOCKET hSocket, long lEvent)
{
    if (hSocket == INVALID_SOCKET || m_hSocket != INVALID_SOCKET)
    {
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    m_hSocket = hSocket;
    // Registered before any event is selected, because DoCallBack finds the object through this
    // entry. An lEvent of 0 stops here, with no events asked for.
    afx::RegisterSocket(hSocket, this);
    if (lEvent == 0 || AsyncSelect(lEvent))
        return TRUE;
    int err = WSAGetLastError();
    Forget();
    closesocket(hSocket);
    WSASetLastError(err);
    return FALSE;
}

// The caller becomes responsible for closing the returned handle, which keeps the blocking mode it
// had. Without a socket the result is INVALID_SOCKET.
SOCKET CAsyncSocket::Detach()
{
    SOCKET s = m_hSocket;
    if (s != INVALID_SOCKET)
        Forget();
    return s;
}

BOOL CAsyncSocket::IOCtl(long lCommand, u_long* lpArgument)
{
    return ioctlsocket(m_hSocket, lCommand, lpArgument) == 0;
}

BOOL CAsyncSocket::SetSockOpt(int nOptionName, const void* lpOptionValue, int nOptionLen,
                              int nLevel)
{
    return ::setsockopt(static_cast<int>(m_hSocket), nLevel, nOptionName, lpOptionValue,
                        static_cast<socklen_t>(nOptionLen)) == 0;
}

BOOL CAsyncSocket::GetSockOpt(int nOptionName, void* lpOptionValue, int* lpOptionLen, int nLevel)
{
    if (!lpOptionLen)
    {
        WSASetLastError(WSAEFAULT);
        return FALSE;
    }
    // Carries the buffer's size in and the option's actual size out. The caller's length is
    // updated only on success.
    socklen_t len = static_cast<socklen_t>(*lpOptionLen);
    if (::getsockopt(static_cast<int>(m_hSocket), nLevel, nOptionName, lpOptionValue, &len) != 0)
        return FALSE;
    *lpOptionLen = static_cast<int>(len);
    return TRUE;
}

BOOL CAsyncSocket::GetPeerName(CString& rPeerAddress, UINT& rPeerPort)
{
    sockaddr_in addr = {};
    socklen_t len = sizeof addr;
    if (::getpeername(static_cast<int>(m_hSocket), reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return FALSE;
    return NameOf(addr, rPeerAddress, rPeerPort);
}

// Useful after binding to port 0, when the system picks the port: this tells which one it was.
BOOL CAsyncSocket::GetSockName(CString& rSocketAddress, UINT& rSocketPort)
{
    sockaddr_in addr = {};
    socklen_t len = sizeof addr;
    if (::getsockname(static_cast<int>(m_hSocket), reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return FALSE;
    return NameOf(addr, rSocketAddress, rSocketPort);
}

CAsyncSocket* CAsyncSocket::FromHandle(SOCKET hSocket)
{
    return afx::SocketObject(hSocket);
}

void CAsyncSocket::DoCallBack(WPARAM wParam, LPARAM lParam)
{
    SOCKET s = static_cast<SOCKET>(wParam);
    // The upper 32 bits of lParam hold the generation, the lower ones the event and its error
    // code. Socket numbers are reused, so the number alone could match a newer socket; an lParam
    // of 0x700000000 plus FD_READ is meant for generation 7 and calls OnReceive with error 0.
    uint32_t generation = static_cast<uint32_t>(static_cast<uint64_t>(lParam) >> 32);
    CAsyncSocket* pSocket = afx::NotifiedSocket(s, generation);
    if (!pSocket)
        return; // for a socket closed since the event was posted
    int nErrorCode = WSAGETSELECTERROR(lParam);
    // A handler may close or even delete its object, so pSocket must not be used after the call;
    // each case leaves the switch at once.
    switch (WSAGETSELECTEVENT(lParam))
    {
        case FD_READ:
            pSocket->OnReceive(nErrorCode);
            break;
        case FD_WRITE:
            pSocket->OnSend(nErrorCode);
            break;
        case FD_OOB:
            pSocket->OnOutOfBandData(nErrorCode);
            break;
        case FD_ACCEPT:
            pSocket->OnAccept(nErrorCode);
            break;
        case FD_CONNECT:
            pSocket->OnConnect(nErrorCode);
            break;
        case FD_CLOSE:
            pSocket->OnClose(nErrorCode);
            break;
        default:
            break;
    }
}
