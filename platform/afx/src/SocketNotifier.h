// The watcher behind CAsyncSocket: one background thread waits on every selected socket with
// epoll and posts each event to the socket window of the thread that selected it, in the manner
// of WSAAsyncSelect. Each registration has a generation number that travels with its messages,
// so a message still queued for a closed socket never reaches a newer socket on the same
// descriptor.
#pragma once

#include "win/Socket.h"

#include <cstdint>

class CAsyncSocket;

namespace afx
{

// The message the socket window receives: wParam = SOCKET, low 32 bits of lParam =
// WSAMAKESELECTREPLY(event, error), high 32 bits = the registration's generation.
constexpr UINT WM_SOCKET_NOTIFY = 0x0373;

// Enters a socket held by pSocket; no events are selected yet.
void RegisterSocket(SOCKET s, CAsyncSocket* pSocket);
// Forgets the socket: no further event is posted, queued ones are dropped on arrival.
void UnregisterSocket(SOCKET s);
// The object holding a socket, or null.
CAsyncSocket* SocketObject(SOCKET s);
// The object a queued notification is for, or null when it is stale.
CAsyncSocket* NotifiedSocket(SOCKET s, uint32_t generation);

// Selects events for the calling thread (its socket window is made on first use); 0 deselects.
// FALSE with the Winsock error set on failure.
BOOL SelectEvents(SOCKET s, long lEvent);
// Allows events again after the calls that re-enable them (Receive, Accept, a blocked Send).
void EnableEvents(SOCKET s, long lEvent);
// The socket has started a non-blocking connect / has become a listening socket.
void SetConnecting(SOCKET s);
void SetListening(SOCKET s);
// A registered datagram socket (it has no connection to wait for or to lose).
bool IsDatagram(SOCKET s);

} // namespace afx
