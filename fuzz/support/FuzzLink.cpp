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

// Where the stream the site sends stands, framed as the station's link frames it.
class Framing
{
public:
    void Add(const std::string& bytes)
    {
        for (size_t at = 0; at < bytes.size() && !m_bBroken;)
        {
            if (m_nBody > 0)
            {
                const size_t take = std::min(m_nBody, bytes.size() - at);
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
            m_header.clear();
            if (!IsValidPacketHeader(header))
                m_bBroken = true; // the link closes
            else
                m_nBody = size_t(header.nPart1Length) + size_t(header.nPart2Length);
        }
    }
    // Between two packets, with the link still open.
    bool AtBoundary() const { return !m_bBroken && m_nBody == 0 && m_header.empty(); }

private:
    std::string m_header;
    size_t m_nBody = 0;
    bool m_bBroken = false;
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
                Answer(header.nCommand == SYNC_COMMAND ? SyncPacket() : m_owner.NextAnswer(),
                       header.nCommand == SYNC_COMMAND);
            }
        }
    }

    // Site or main thread: sends bytes of the site; a sync only on a stream still in step, else
    // the site closes and the station's link ends.
    void Answer(const std::string& bytes, bool sync)
    {
        if (sync && !m_framing.AtBoundary())
        {
            shutdown(m_site, SHUT_WR);
            return;
        }
        m_framing.Add(bytes);
        SendAll(m_site, bytes.data(), bytes.size());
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
            Answer(SyncPacket(), true);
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
    if (!m_connection)
        m_connection = std::make_unique<Connection>(*this);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_input.assign(reinterpret_cast<const char*>(data), size);
        m_nNext = 0;
        m_onPacket = std::move(onPacket);
        m_onClosed = std::move(onClosed);
    }
}

void CFuzzLink::Push()
{
    m_connection->Answer(m_input, false);
}

void CFuzzLink::End()
{
    if (!m_connection->Sync())
        m_connection.reset(); // a new link for the next input
    std::lock_guard<std::mutex> guard(m_lock);
    m_onPacket = nullptr;
    m_onClosed = nullptr;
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

void CFuzzLink::OnClosed()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_onClosed)
        m_onClosed();
}
