/*
 * Turns epoll readiness into window messages for sockets. Select records the wanted events and the
 * calling thread's window, Update sets what epoll watches, and Loop passes what epoll reports to
 * Handle, which posts it. SocketWndProc then hands the message to CAsyncSocket::DoCallBack on the
 * selecting thread. An event that was posted is switched off until Enable allows it again, so a
 * slow reader is not flooded. m_lock guards the registrations, which callers and the background
 * thread share.
 */
#include "SocketNotifier.h"

#include "afx/AsyncSocket.h"
#include "win/Message.h"

#include <cerrno>
#include <chrono>
#include <mutex>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace afx
{
namespace
{

// What is known about one socket. lEvent is the owner's selection and changes with Select; enabled
// is the part of it that may be posted now.
struct Registration
{
    SOCKET s;
    CAsyncSocket* pSocket;
    uint32_t generation;
    HWND hWnd = nullptr;
    long lEvent = 0;  // selected
    long enabled = 0; // selected and not given since last re-enabled
    bool connecting = false;
    bool listening = false;
    bool connected = false; // only a connected socket has data, room to send or a close to tell
    bool closed = false;    // FD_CLOSE given or the connection failed: nothing more comes
    bool datagram = false;  // UDP: readable and writable from the start, never closed
    uint32_t epollMask = 0; // what epoll watches now; 0 = not in the set
};

LRESULT CALLBACK SocketWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SOCKET_NOTIFY)
    {
        CAsyncSocket::DoCallBack(wParam, lParam);
        return 0;
    }
    return DefWindowProc(hWnd, message, wParam, lParam);
}

// The calling thread's socket window, made on first use.
HWND ThreadSocketWindow()
{
    static std::once_flag registered;
    std::call_once(registered,
                   []
                   {
                       WNDCLASS wc = {};
                       wc.lpfnWndProc = SocketWndProc;
                       wc.lpszClassName = "NorvaleSocketWindow";
                       RegisterClass(&wc);
                   });
    thread_local HWND hWnd = nullptr;
    // Makes a new window if the earlier one has been destroyed.
    if (!hWnd || !IsWindow(hWnd))
        hWnd = CreateWindowEx(0, "NorvaleSocketWindow", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              nullptr, nullptr);
    return hWnd;
}

// Puts the error through errno because WSAGetLastError translates from there, then restores errno
// so the caller sees no change.
int WsaErrorOf(int err)
{
    int saved = errno;
    errno = err;
    int wsa = WSAGetLastError();
    errno = saved;
    return wsa;
}

class Notifier
{
public:
    // Never destroyed: its thread may still be waiting while the process ends.
    static Notifier& Instance()
    {
        static Notifier* notifier = new Notifier;
        return *notifier;
    }

    void Register(SOCKET s, CAsyncSocket* pSocket)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // The system reuses descriptor numbers, and emplace would keep an old entry for the same
        // number instead of replacing it.
        RemoveLocked(s);
        uint32_t generation = ++m_nextGeneration;
        if (generation == 0) // 0 marks the wake-up descriptor in the epoll set
            generation = ++m_nextGeneration;
        Registration r{s, pSocket, generation};
        sockaddr_storage peer;
        socklen_t len = sizeof peer;
        // Succeeds for a socket that already has a peer, such as an accepted one, which will never
        // pass through the connecting state.
        r.connected =
            getpeername(static_cast<int>(s), reinterpret_cast<sockaddr*>(&peer), &len) == 0;
        int type = 0;
        socklen_t typeLen = sizeof type;
        if (getsockopt(static_cast<int>(s), SOL_SOCKET, SO_TYPE, &type, &typeLen) == 0 &&
            type == SOCK_DGRAM)
        {
            // getpeername fails for a datagram socket without a fixed peer, so it is marked as
            // connected here; otherwise MaskFor would watch nothing for it.
            r.datagram = true;
            r.connected = true;
        }
        m_bySocket.emplace(s, r);
        m_byGeneration.emplace(generation, s);
    }

    void Unregister(SOCKET s)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        RemoveLocked(s);
    }

    CAsyncSocket* Object(SOCKET s)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_bySocket.find(s);
        return it == m_bySocket.end() ? nullptr : it->second.pSocket;
    }

    // The descriptor may have been closed and reused while the message was queued; a different
    // generation shows that the message was for the earlier socket.
    CAsyncSocket* Notified(SOCKET s, uint32_t generation)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_bySocket.find(s);
        if (it == m_bySocket.end() || it->second.generation != generation)
            return nullptr;
        return it->second.pSocket;
    }

    // Replaces the earlier selection and makes the calling thread the receiver. With 0 the window
    // is cleared too, so MaskFor gives 0 and epoll drops the socket.
    BOOL Select(SOCKET s, long lEvent)
    {
        // Made before the lock is taken, as creating a window sends messages and m_lock cannot be
        // taken twice by one thread.
        HWND hWnd = lEvent ? ThreadSocketWindow() : nullptr;
        if (lEvent && !hWnd)
        {
            WSASetLastError(WSAENOBUFS);
            return FALSE;
        }
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_bySocket.find(s);
        if (it == m_bySocket.end())
        {
            WSASetLastError(WSAENOTSOCK);
            return FALSE;
        }
        if (!EnsureThread())
        {
            WSASetLastError(WSAENOBUFS);
            return FALSE;
        }
        Registration& r = it->second;
        r.hWnd = hWnd;
        r.lEvent = lEvent;
        r.enabled = lEvent;
        return Update(r) ? TRUE : FALSE;
    }

    void Enable(SOCKET s, long lEvent)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_bySocket.find(s);
        if (it == m_bySocket.end())
            return;
        if (it->second.closed)
            return;
        // Limited to the selection: with just FD_READ selected, enabling FD_READ and FD_WRITE
        // allows FD_READ alone.
        it->second.enabled |= lEvent & it->second.lEvent;
        Update(it->second);
    }

    void SetConnecting(SOCKET s)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_bySocket.find(s);
        if (it == m_bySocket.end())
            return;
        // Without a selection this is just recorded, and a later Select starts the watching. A
        // connect that ends before then is still seen, because epoll reports the current state and
        // not the change.
        it->second.connecting = true;
        Update(it->second);
    }

    bool Datagram(SOCKET s)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_bySocket.find(s);
        return it != m_bySocket.end() && it->second.datagram;
    }

    void SetListening(SOCKET s)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_bySocket.find(s);
        if (it == m_bySocket.end())
            return;
        it->second.listening = true;
        Update(it->second);
    }

private:
    Notifier() = default;

    // Called with m_lock held. Select is the one caller, and until it has set a window each mask
    // is 0, so Update does not use m_epollFd before it exists.
    bool EnsureThread()
    {
        if (m_started)
            return true;
        m_epollFd = epoll_create1(EPOLL_CLOEXEC);
        m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_epollFd < 0 || m_wakeFd < 0)
            return false;
        epoll_event ev = {};
        ev.events = EPOLLIN;
        ev.data.u64 = 0;
        if (epoll_ctl(m_epollFd, EPOLL_CTL_ADD, m_wakeFd, &ev) != 0)
            return false;
        // The thread may be detached because the Notifier it uses is not destroyed.
        std::thread([this] { Loop(); }).detach();
        m_started = true;
        return true;
    }

    // The caller must hold m_lock. Both maps change together, which ByGeneration relies on when it
    // uses at().
    void RemoveLocked(SOCKET s)
    {
        auto it = m_bySocket.find(s);
        if (it == m_bySocket.end())
            return;
        if (it->second.epollMask)
            epoll_ctl(m_epollFd, EPOLL_CTL_DEL, static_cast<int>(s), nullptr);
        m_byGeneration.erase(it->second.generation);
        m_bySocket.erase(it);
    }

    // What epoll must watch for the events that may be given now.
    static uint32_t MaskFor(const Registration& r)
    {
        if (!r.hWnd)
            return 0;
        // Comes before the other tests, because reads and writes mean nothing until the connect
        // has ended.
        if (r.connecting)
            return EPOLLOUT; // the end of the connect, whether or not FD_CONNECT is selected
        if (r.listening)
            return (r.enabled & FD_ACCEPT) ? uint32_t{EPOLLIN} : 0u;
        if (!r.connected)
            return 0;
        uint32_t mask = 0;
        if (r.datagram)
            return ((r.enabled & FD_READ) ? uint32_t{EPOLLIN} : 0u) |
                   ((r.enabled & FD_WRITE) ? uint32_t{EPOLLOUT} : 0u);
        // While FD_READ is selected but already given, the close is not watched either. Receive
        // re-enables FD_READ, and the close is noticed then, after the data before it.
        if (r.enabled & FD_READ)
            mask |= EPOLLIN | EPOLLRDHUP;
        else if (!(r.lEvent & FD_READ) && (r.enabled & FD_CLOSE))
            mask |= EPOLLRDHUP;
        if (r.enabled & FD_WRITE)
            mask |= EPOLLOUT;
        return mask;
    }

    // Brings epoll in line with the registration; to be called with m_lock held after a change to
    // a field that MaskFor reads. epollMask changes just on success, so it keeps telling what
    // epoll really watches.
    bool Update(Registration& r)
    {
        uint32_t mask = MaskFor(r);
        if (mask == r.epollMask)
            return true;
        int fd = static_cast<int>(r.s);
        epoll_event ev = {};
        ev.events = mask;
        ev.data.u64 = r.generation;
        int rc;
        // An empty mask removes the descriptor, since epoll reports errors and hang-ups even for a
        // mask of 0 and the loop would spin on them.
        if (mask == 0)
            rc = epoll_ctl(m_epollFd, EPOLL_CTL_DEL, fd, nullptr);
        else if (r.epollMask == 0)
            rc = epoll_ctl(m_epollFd, EPOLL_CTL_ADD, fd, &ev);
        else
            rc = epoll_ctl(m_epollFd, EPOLL_CTL_MOD, fd, &ev);
        if (rc != 0)
        {
            WSASetLastError(WsaErrorOf(errno));
            return false;
        }
        r.epollMask = mask;
        return true;
    }

    // Posts one event; false when the owner's queue is full (the event stays enabled).
    bool Post(Registration& r, long event, int error)
    {
        // The generation goes in the high half. Generation 5 with reply 0x1 gives
        // 0x0000000500000001; the cast to DWORD keeps a negative reply from spreading its sign
        // into the generation.
        LPARAM lParam = static_cast<LPARAM>((static_cast<uint64_t>(r.generation) << 32) |
                                            static_cast<DWORD>(WSAMAKESELECTREPLY(event, error)));
        // PostMessage queues without waiting for the receiver, so it can be called with m_lock
        // held.
        if (PostMessage(r.hWnd, WM_SOCKET_NOTIFY, static_cast<WPARAM>(r.s), lParam))
            return true;
        if (!IsWindow(r.hWnd))
        {
            // The selecting thread has ended: nobody can receive the events any more.
            r.enabled = 0;
            r.hWnd = nullptr;
            return true;
        }
        // The event stays enabled and epoll reports it again; Loop pauses first so that it does
        // not spin on the full queue.
        m_backOff = true;
        return false;
    }

    // Switching the event off makes the next Update stop watching for it. Without that, epoll
    // would report the same unread data at once and fill the queue.
    void Give(Registration& r, long event, int error)
    {
        if (Post(r, event, error))
            r.enabled &= ~event;
    }

    // Runs on the background thread with m_lock held, and Loop calls Update afterwards. The events
    // were collected before the lock was taken, so enabled is checked again here.
    void Handle(Registration& r, uint32_t events)
    {
        int fd = static_cast<int>(r.s);
        if (r.connecting)
        {
            int err = 0;
            socklen_t len = sizeof err;
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
            r.connecting = false;
            if ((r.lEvent & FD_CONNECT) && !Post(r, FD_CONNECT, err ? WsaErrorOf(err) : 0))
            {
                r.connecting = true; // try again when the queue has room
                return;
            }
            // Returns without looking at reads or writes. The Update that follows starts watching
            // for them, so FD_CONNECT is queued ahead of FD_READ and FD_WRITE.
            r.connected = err == 0;
            if (err)
            {
                r.enabled = 0; // a failed connect gives nothing more
                r.closed = true;
            }
            return;
        }
        if (r.listening)
        {
            if ((events & EPOLLIN) && (r.enabled & FD_ACCEPT))
                Give(r, FD_ACCEPT, 0);
            return;
        }
        if (r.datagram)
        {
            // A pending error (an ICMP "unreachable" for an earlier send) is taken here when
            // nobody reads, so epoll does not report it over and over.
            if ((events & EPOLLERR) && !(r.enabled & FD_READ))
            {
                int err = 0;
                socklen_t len = sizeof err;
                getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
            }
            if ((events & (EPOLLIN | EPOLLERR)) && (r.enabled & FD_READ))
                Give(r, FD_READ, 0);
            if ((events & EPOLLOUT) && (r.enabled & FD_WRITE))
                Give(r, FD_WRITE, 0);
            return;
        }
        if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR))
        {
            char c;
            // Peeking takes nothing from the stream and tells the cases apart: a byte means data,
            // 0 means the peer has closed, and an error other than EAGAIN or EINTR means the
            // connection failed.
            ssize_t n = recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
            int err = n < 0 ? errno : 0;
            if (n > 0 && (r.enabled & FD_READ))
            {
                Give(r, FD_READ, 0);
            }
            else if (n == 0 || (n < 0 && err != EAGAIN && err != EINTR) ||
                     (n > 0 && !(r.lEvent & FD_READ)))
            {
                // The peer has closed (after the data was read), or the connection failed.
                if (!(r.enabled & FD_CLOSE) || Post(r, FD_CLOSE, n < 0 ? WsaErrorOf(err) : 0))
                {
                    // With no events enabled the mask becomes 0 and epoll drops the socket, which
                    // would otherwise report its closed state without end.
                    r.enabled = 0;
                    r.closed = true;
                }
                return;
            }
        }
        if ((events & EPOLLOUT) && (r.enabled & FD_WRITE))
            Give(r, FD_WRITE, 0);
    }

    void Loop()
    {
        epoll_event events[64];
        for (;;)
        {
            int n = epoll_wait(m_epollFd, events, 64, -1);
            if (n < 0 && errno != EINTR)
                return;
            std::unique_lock<std::mutex> lock(m_lock);
            // An interrupted wait leaves n at -1, so the loop body is skipped.
            for (int i = 0; i < n; ++i)
            {
                if (events[i].data.u64 == 0)
                {
                    uint64_t count;
                    ssize_t r = ::read(m_wakeFd, &count, sizeof count);
                    (void)r;
                    continue;
                }
                // The socket may have been unregistered between epoll_wait and the lock; its
                // generation is then no longer found and the event is dropped.
                Registration* r = ByGeneration(static_cast<uint32_t>(events[i].data.u64));
                if (!r)
                    continue;
                Handle(*r, events[i].events);
                Update(*r);
            }
            if (m_backOff)
            {
                // A full queue: give its thread time to catch up before posting again.
                m_backOff = false;
                // Sleeping with the lock held would stop other threads in Select, Enable and
                // Unregister.
                lock.unlock();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    }

    // The pointer is valid just while m_lock is held, as another thread may erase the entry
    // afterwards.
    Registration* ByGeneration(uint32_t generation)
    {
        auto g = m_byGeneration.find(generation);
        if (g == m_byGeneration.end())
            return nullptr;
        return &m_bySocket.at(g->second);
    }

    std::mutex m_lock;
    std::unordered_map<SOCKET, Registration> m_bySocket;
    std::unordered_map<uint32_t, SOCKET> m_byGeneration;
    uint32_t m_nextGeneration = 0;
    int m_epollFd = -1;
    int m_wakeFd = -1;
    bool m_started = false;
    bool m_backOff = false;
};

} // namespace

void RegisterSocket(SOCKET s, CAsyncSocket* pSocket)
{
    Notifier::Instance().Register(s, pSocket);
}

void UnregisterSocket(SOCKET s)
{
    Notifier::Instance().Unregister(s);
}

CAsyncSocket* SocketObject(SOCKET s)
{
    return Notifier::Instance().Object(s);
}

CAsyncSocket* NotifiedSocket(SOCKET s, uint32_t generation)
{
    return Notifier::Instance().Notified(s, generation);
}

BOOL SelectEvents(SOCKET s, long lEvent)
{
    return Notifier::Instance().Select(s, lEvent);
}

void EnableEvents(SOCKET s, long lEvent)
{
    Notifier::Instance().Enable(s, lEvent);
}

void SetConnecting(SOCKET s)
{
    Notifier::Instance().SetConnecting(s);
}

void SetListening(SOCKET s)
{
    Notifier::Instance().SetListening(s);
}

bool IsDatagram(SOCKET s)
{
    return Notifier::Instance().Datagram(s);
}

} // namespace afx
