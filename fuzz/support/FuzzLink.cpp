#include "FuzzLink.h"

#include "win/Sync.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <thread>

namespace
{
// The packet that closes an input: the station sends it after its requests, the site (or the
// peer) answers it, and once the station is handed the answer, all before it has been handed too.
constexpr int32_t SYNC_COMMAND = 0x7F000001;
// Sent by the site behind each answer, with the number of the request it answered: the station
// has then been handed the whole answer.
constexpr int32_t ANSWERED_COMMAND = 0x7F000002;

std::string SyncPacket()
{
    const int32_t header[3] = {SYNC_COMMAND, 0, 0};
    return std::string(reinterpret_cast<const char*>(header), sizeof header);
}

bool SendAll(int fd, const char* data, size_t size)
{
    for (size_t sent = 0; sent < size;)
    {
        const ssize_t n = send(fd, data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// The stream the site sends, framed as the station's link frames it. Headers go out whole and
// only when the link takes them: a header it would refuse (it closes on one) or whose body no
// input could fill is dropped, and the bytes after it are read as the next header. A link thus
// stays open for the whole run; those headers are the packet and session targets' part.
class Framing
{
public:
    // Most bytes a packet's body may announce here; the rest of a body is filled with zeros.
    static constexpr size_t MAX_BODY = 64 * 1024;

    // The bytes to send for `bytes`.
    std::string Filter(const std::string& bytes)
    {
        std::string out;
        for (size_t at = 0; at < bytes.size();)
        {
            if (m_nBody > 0)
            {
                const size_t take = std::min(m_nBody, bytes.size() - at);
                out.append(bytes, at, take);
                m_nBody -= take;
                at += take;
                continue;
            }
            const size_t take = std::min(PACKET_HEADER_SIZE - m_header.size(), bytes.size() - at);
            m_header.append(bytes, at, take);
            at += take;
            if (m_header.size() < size_t(PACKET_HEADER_SIZE))
                continue;
            tagPACKET_HEADER header;
            std::memcpy(&header, m_header.data(), PACKET_HEADER_SIZE);
            const size_t body = size_t(header.nPart1Length) + size_t(header.nPart2Length);
            if (IsValidPacketHeader(header) && body <= MAX_BODY)
            {
                out += m_header;
                m_nBody = body;
            }
            m_header.clear();
        }
        return out;
    }
    // Inside a packet's body.
    bool InPacket() const { return m_nBody > 0; }
    // Ends the stream's packet: the zeros that fill its body; a header not sent yet is dropped.
    std::string Complete()
    {
        m_header.clear();
        const std::string zeros(m_nBody, '\0');
        m_nBody = 0;
        return zeros;
    }

private:
    std::string m_header;
    size_t m_nBody = 0;
};
} // namespace

struct CFuzzLink::Connection
{
    enum
    {
        EV_PACKET,
        EV_SEND_END,
        EV_CLOSED,
        EV_SEND_STOP,
        EV_SYNCED,
        EV_WAKE,
        EV_COUNT
    };

    Connection(CFuzzLink& owner) : m_owner(owner)
    {
        for (HANDLE& event : m_events)
            event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        {
            std::perror("fuzz link");
            std::exit(1);
        }
        m_site = pair[1];
        if (m_link.StartOnSocket(m_events[EV_PACKET], m_events[EV_SEND_STOP], m_events[EV_SEND_END],
                                 m_events[EV_CLOSED], pair[0]) != 0)
        {
            std::fprintf(stderr, "fuzz link: the link did not start\n");
            std::exit(1);
        }
        m_siteThread = std::thread([this] { RunSite(); });
        m_dispatchThread = std::thread([this] { Dispatch(); });
    }

    ~Connection()
    {
        m_bStopping = true;
        SetEvent(m_events[EV_WAKE]);
        m_dispatchThread.join();
        m_link.Close(); // shuts the socket: the site thread sees the end
        m_siteThread.join();
        close(m_site);
        for (HANDLE event : m_events)
            CloseHandle(event);
    }

    // Site thread: answers the station's requests until the link ends.
    void RunSite()
    {
        std::string buffer;
        char chunk[16384];
        for (;;)
        {
            const ssize_t n = recv(m_site, chunk, sizeof chunk, 0);
            if (n <= 0)
                return;
            if (m_owner.m_mode == MODE_PEER)
                continue; // a served station's answers are dropped
            buffer.append(chunk, static_cast<size_t>(n));
            while (buffer.size() >= size_t(PACKET_HEADER_SIZE))
            {
                tagPACKET_HEADER header;
                std::memcpy(&header, buffer.data(), PACKET_HEADER_SIZE);
                const size_t whole =
                    PACKET_HEADER_SIZE + size_t(header.nPart1Length) + size_t(header.nPart2Length);
                if (buffer.size() < whole)
                    break;
                buffer.erase(0, whole);
                if (header.nCommand == SYNC_COMMAND)
                {
                    SendPacket(SyncPacket());
                    continue;
                }
                AnswerRequest(m_owner.CountRequest());
            }
        }
    }

    // Site thread: the next piece for request number `request`, then the mark. A packet the
    // piece leaves unfinished (its lengths lie) takes the pieces that follow, then zeros, until it
    // is whole: the mark is read as a packet of its own.
    void AnswerRequest(int32_t request)
    {
        Send(m_owner.NextAnswer());
        while (m_framing.InPacket() && m_owner.HasPieces())
            Send(m_owner.NextAnswer());
        const int32_t mark[4] = {ANSWERED_COMMAND, 0, 4, request};
        SendPacket(std::string(reinterpret_cast<const char*>(mark), sizeof mark));
    }

    // Site or main thread: bytes of the input, as the framing lets them through.
    void Send(const std::string& bytes)
    {
        const std::string out = m_framing.Filter(bytes);
        SendAll(m_site, out.data(), out.size());
    }

    // Site or main thread: a packet of the link's own, after the packet the stream is in.
    void SendPacket(const std::string& packet)
    {
        const std::string zeros = m_framing.Complete();
        SendAll(m_site, zeros.data(), zeros.size());
        Send(packet);
    }

    // Dispatch thread: as the session thread, packets first.
    void Dispatch()
    {
        const HANDLE waits[4] = {m_events[EV_PACKET], m_events[EV_WAKE], m_events[EV_SEND_END],
                                 m_events[EV_CLOSED]};
        bool closed = false;
        for (;;)
        {
            const DWORD wait = WaitForMultipleObjects(closed ? 2 : 4, waits, FALSE, INFINITE);
            if (m_bStopping)
                return;
            if (wait != WAIT_OBJECT_0)
            {
                closed = true;
                m_bClosed = true;
                m_owner.OnClosed();
                continue;
            }
            ResetEvent(m_events[EV_PACKET]);
            if (m_link.GetReceivedSize(1) <= 0)
                continue;
            tagPACKET_HEADER header{};
            BYTE* body = nullptr;
            int bodySize = 0;
            if (m_link.TakePacket(&header, &body, &bodySize) == 0)
            {
                if (header.nCommand == SYNC_COMMAND)
                    SetEvent(m_events[EV_SYNCED]);
                else if (header.nCommand == ANSWERED_COMMAND && bodySize == 4)
                {
                    int32_t request;
                    std::memcpy(&request, body, 4);
                    m_owner.OnAnswered(request);
                }
                else
                    m_owner.OnPacket(header, body, bodySize);
            }
            delete[] body;
        }
    }

    // Main thread: TRUE when the station has been handed all the site sent, FALSE when the link
    // has ended instead.
    bool Sync()
    {
        ResetEvent(m_events[EV_SYNCED]);
        if (m_owner.m_mode == MODE_PEER)
            SendPacket(SyncPacket());
        else if (m_link.Send(SYNC_COMMAND, nullptr, 0, nullptr, 0) != 0)
            return false;
        const HANDLE waits[2] = {m_events[EV_SYNCED], m_events[EV_CLOSED]};
        return WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0 && !m_bClosed;
    }

    CFuzzLink& m_owner;
    HANDLE m_events[EV_COUNT] = {};
    CSiteLink m_link;
    int m_site = -1;
    Framing m_framing;
    std::atomic<bool> m_bStopping{false};
    std::atomic<bool> m_bClosed{false};
    std::thread m_siteThread;
    std::thread m_dispatchThread;
};

CFuzzLink::CFuzzLink(Mode mode, std::string refusal) : m_mode(mode), m_refusal(std::move(refusal))
{
}

CFuzzLink::~CFuzzLink() = default;

CSiteLink* CFuzzLink::GetLink()
{
    return &m_connection->m_link;
}

void CFuzzLink::Begin(const uint8_t* data, size_t size, PacketHandler onPacket,
                      ClosedHandler onClosed)
{
    if (m_bBroken)
        m_connection.reset();
    m_bBroken = false;
    if (!m_connection)
        m_connection = std::make_unique<Connection>(*this);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_input.assign(reinterpret_cast<const char*>(data), size);
        m_nNext = 0;
        m_nSiteRequests = 0;
        m_nCalls = 0;
        m_nWaiting = 0;
        m_onPacket = std::move(onPacket);
        m_onClosed = std::move(onClosed);
    }
}

void CFuzzLink::Push()
{
    m_connection->Send(m_input);
}

bool CFuzzLink::End()
{
    m_bBroken = !m_connection->Sync();
    std::lock_guard<std::mutex> guard(m_lock);
    m_onPacket = nullptr;
    m_onClosed = nullptr;
    return !m_bBroken;
}

std::string CFuzzLink::NextAnswer()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_nNext + 2 > m_input.size())
        return m_refusal;
    uint16_t length;
    std::memcpy(&length, m_input.data() + m_nNext, 2);
    m_nNext += 2;
    const size_t size = std::min<size_t>(length, m_input.size() - m_nNext);
    const std::string piece = m_input.substr(m_nNext, size);
    m_nNext += size;
    return piece;
}

void CFuzzLink::OnPacket(const tagPACKET_HEADER& header, const BYTE* body, int size)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_onPacket)
        m_onPacket(header, body, size);
}

bool CFuzzLink::Request(const std::function<void()>& call)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_nWaiting = ++m_nCalls;
    }
    call();
    // Under the lock: a refusal handed over now would answer the next request.
    std::lock_guard<std::mutex> guard(m_lock);
    m_nWaiting = 0;
    return m_nNext + 2 <= m_input.size();
}

bool CFuzzLink::HasPieces()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_nNext + 2 <= m_input.size();
}

int32_t CFuzzLink::CountRequest()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return ++m_nSiteRequests;
}

void CFuzzLink::OnAnswered(int32_t request)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The request still waits: its piece did not answer it. A request that has its answer is
    // either past (another number) or about to leave, and takes no more replies.
    if (request != m_nWaiting || !m_onPacket || m_refusal.size() < size_t(PACKET_HEADER_SIZE))
        return;
    tagPACKET_HEADER header;
    std::memcpy(&header, m_refusal.data(), PACKET_HEADER_SIZE);
    const BYTE* body = reinterpret_cast<const BYTE*>(m_refusal.data()) + PACKET_HEADER_SIZE;
    m_onPacket(header, body, static_cast<int>(m_refusal.size()) - PACKET_HEADER_SIZE);
}

void CFuzzLink::OnClosed()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_onClosed)
        m_onClosed();
}
