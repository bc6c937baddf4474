#include "SiteServer.h"

#include "protocol/SiteCommands.h"

#include <arpa/inet.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

SiteServer::SiteServer(SiteConfig config) : m_config(std::move(config)) {}

SiteServer::~SiteServer()
{
    Stop();
}

void SiteServer::Register(int command, Handler handler)
{
    m_handlers[command] = std::move(handler);
}

int SiteServer::Listen(int port, int& boundPort)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Stamping begins a moment after it is first asked for: asked here, before any station
    // connects, the first requests already carry their arrival times.
    EnableArrivalTimes(fd);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, m_config.host.c_str(), &addr.sin_addr) != 1 ||
        bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 16) != 0)
    {
        ::close(fd);
        return -1;
    }
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    boundPort = ntohs(addr.sin_port);
    return fd;
}

bool SiteServer::Start()
{
    m_controlFd = Listen(m_config.controlPort, m_controlPort);
    if (m_controlFd < 0)
        return false;
    m_videoFd = Listen(m_config.videoPort, m_videoPort);
    if (m_videoFd < 0)
        return false;
    // The accept threads add connection threads to the same list at once.
    std::lock_guard<std::mutex> guard(m_stateLock);
    m_threads.emplace_back(&SiteServer::AcceptLoop, this, m_controlFd, LinkKind::Control);
    m_threads.emplace_back(&SiteServer::AcceptLoop, this, m_videoFd, LinkKind::Video);
    return true;
}

void SiteServer::Stop()
{
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> guard(m_stateLock);
        if (m_stopping)
            return;
        m_stopping = true;
        for (int fd : {m_controlFd, m_videoFd})
            if (fd >= 0)
                shutdown(fd, SHUT_RDWR);
        for (auto& s : m_stations)
            for (auto* c : {s.control.get(), s.video.get()})
                if (c)
                    c->Close();
        threads.swap(m_threads);
    }
    for (auto& t : threads)
        t.join();
    for (int fd : {m_controlFd, m_videoFd})
        if (fd >= 0)
            ::close(fd);
}

void SiteServer::AcceptLoop(int listenFd, LinkKind kind)
{
    for (;;)
    {
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        int fd = accept(listenFd, reinterpret_cast<sockaddr*>(&peer), &len);
        if (fd < 0)
        {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        EnableArrivalTimes(fd);
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
        auto conn = std::make_shared<SimConnection>(fd, kind, text);

        std::lock_guard<std::mutex> guard(m_stateLock);
        if (m_stopping)
            return;
        // A link joins the oldest station of the same address that lacks it and has the other
        // one: the two accept threads may take a station's links in either order.
        Station* station = nullptr;
        for (auto& s : m_stations)
        {
            const auto& mine = kind == LinkKind::Video ? s.video : s.control;
            const auto& other = kind == LinkKind::Video ? s.control : s.video;
            if (!mine && other && !other->IsClosed() && other->m_peer == conn->m_peer)
            {
                station = &s;
                break;
            }
        }
        if (!station)
        {
            m_stations.emplace_back();
            station = &m_stations.back();
        }
        (kind == LinkKind::Control ? station->control : station->video) = conn;
        conn->m_pStation = station;
        m_threads.emplace_back(&SiteServer::Serve, this, conn);
    }
}

Fault* SiteServer::TakeFault(int command)
{
    std::lock_guard<std::mutex> guard(m_stateLock);
    for (auto& f : m_config.faults)
        if (!f.used && (f.command < 0 || f.command == command))
        {
            f.used = true;
            return &f;
        }
    return nullptr;
}

void SiteServer::DropStation(Station* station)
{
    std::lock_guard<std::mutex> guard(m_stateLock);
    station->loggedIn = false;
    for (auto* c : {station->control.get(), station->video.get()})
        if (c)
            c->Close();
}

int SiteServer::LoggedInCount()
{
    int n = 0;
    for (auto& s : m_stations)
        if (s.loggedIn && s.control && !s.control->IsClosed())
            ++n;
    return n;
}

void SiteServer::SendToStations(int command, const void* part2, int length2)
{
    std::vector<std::shared_ptr<SimConnection>> links;
    {
        std::lock_guard<std::mutex> guard(m_stateLock);
        for (auto& s : m_stations)
            if (s.loggedIn && s.control && !s.control->IsClosed())
                links.push_back(s.control);
    }
    for (auto& link : links)
        link->SendPacket(command, nullptr, 0, part2, length2);
}

void SiteServer::Serve(std::shared_ptr<SimConnection> conn)
{
    for (;;)
    {
        Request request{conn->m_pStation, conn, {}, {}, nullptr, {}};
        if (!RecvAll(conn->m_fd, &request.header, PACKET_HEADER_SIZE,
                     m_config.slowReaderBytesPerSec, &request.arrival))
            break;
        if (!IsValidPacketHeader(request.header))
        {
            std::fprintf(stderr, "sitesim: bad packet header from %s (command %d, %d + %d)\n",
                         conn->m_peer.c_str(), request.header.nCommand, request.header.nPart1Length,
                         request.header.nPart2Length);
            break;
        }
        size_t bodySize = size_t(request.header.nPart1Length) + request.header.nPart2Length;
        // One byte more than the body, always 0, so a part 1 may be read as text safely.
        request.body.assign(bodySize + 1, 0);
        if (bodySize > 0 &&
            !RecvAll(conn->m_fd, request.body.data(), bodySize, m_config.slowReaderBytesPerSec))
            break;
        if (!m_config.requestLogPath.empty())
            LogRequest(request);
        auto it = m_handlers.find(request.header.nCommand);
        if (it == m_handlers.end())
            continue; // commands this site does not know are ignored, like a recorder does
        request.fault = TakeFault(request.header.nCommand);
        if (request.fault && request.fault->kind == FaultKind::Drop)
        {
            DropStation(conn->m_pStation);
            break;
        }
        it->second(*this, request);
    }
    conn->Close();
    std::lock_guard<std::mutex> guard(m_stateLock);
    if (conn->m_kind == LinkKind::Control)
        conn->m_pStation->loggedIn = false;
}

void SiteServer::LogRequest(const Request& request)
{
    std::string line = std::to_string(request.header.nCommand);
    const auto text = [](const char* part, int length)
    { return std::string(part, strnlen(part, size_t(std::max(length, 0)))); };
    const auto number = [](const char* part, int length)
    {
        int32_t value = 0;
        if (length >= 4)
            std::memcpy(&value, part, sizeof value);
        return std::to_string(value);
    };
    switch (request.header.nCommand)
    {
        case SITE_CMD_FILE_GET:
        case SITE_CMD_FILE_GET_2000:
        case SITE_CMD_FILE_GET_3000:
            line += " " + text(request.Part1(), request.header.nPart1Length);
            break;
        case SITE_CMD_SETUP_GET:
            line += " type=" + number(request.Part2(), request.header.nPart2Length);
            break;
        case SITE_CMD_SETUP_PUT:
            line += " type=" + number(request.Part1(), request.header.nPart1Length);
            break;
    }
    std::lock_guard<std::mutex> guard(m_requestLogLock);
    if (FILE* file = std::fopen(m_config.requestLogPath.c_str(), "a"))
    {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

void SiteServer::Reply(Request& request, int command, const std::string& part1Text,
                       const void* part2, int length2)
{
    Reply(request, command, part1Text.c_str(), static_cast<int>(part1Text.size()) + 1, part2,
          length2);
}

void SiteServer::Reply(Request& request, int command, const void* part1, int length1,
                       const void* part2, int length2)
{
    switch (command)
    {
        case SITE_CMD_FILE_DATA:
        case SITE_CMD_FILE_DATA_NO_CAPTURE:
        case SITE_CMD_PTZ_SPEC_DATA:
        case SITE_CMD_PTZ_SPEED_DATA:
        case SITE_CMD_SETUP_DATA:
        case SITE_CMD_PICTURE:
            if (m_config.bodyInPart1 && length1 == 0)
            {
                std::swap(part1, part2);
                std::swap(length1, length2);
            }
            break;
        case SITE_CMD_INDEX_306:
        case SITE_CMD_INDEX_308:
        case SITE_CMD_INDEX_310:
        case SITE_CMD_INDEX_312:
        case SITE_CMD_INDEX_314:
        case SITE_CMD_SMART_SEARCH_REPLY:
            if (m_config.splitRepliesAt >= 0 && length1 == 0 && part2)
            {
                // One body, its first bytes moved over into part 1.
                const int at = std::min(m_config.splitRepliesAt, length2);
                part1 = part2;
                length1 = at;
                part2 = static_cast<const char*>(part2) + at;
                length2 -= at;
            }
            break;
    }
    // A distant site: the reply leaves a round trip after the request arrived (the time the
    // request and the reply spend on the way, taken at this end).
    if (m_config.latencyMs > 0)
        std::this_thread::sleep_until(request.arrival +
                                      std::chrono::milliseconds(m_config.latencyMs));
    SimConnection& conn = *request.conn;
    Fault* fault = request.fault;
    if (!fault)
    {
        conn.SendPacket(command, part1, length1, part2, length2);
        return;
    }
    switch (fault->kind)
    {
        case FaultKind::Silence:
        case FaultKind::Drop:
            return;
        case FaultKind::Late:
            std::this_thread::sleep_for(std::chrono::milliseconds(fault->arg));
            conn.SendPacket(command, part1, length1, part2, length2);
            return;
        case FaultKind::Held:
        {
            // The next request is read only after this reply: its first bytes waiting on the
            // link say the station has asked again.
            pollfd next{conn.m_fd, POLLIN, 0};
            ::poll(&next, 1, fault->arg);
            conn.SendPacket(command, part1, length1, part2, length2);
            return;
        }
        case FaultKind::CloseMidBody:
        {
            std::vector<char> packet(PACKET_HEADER_SIZE + length1 + length2);
            tagPACKET_HEADER header{command, length1, length2};
            std::memcpy(packet.data(), &header, PACKET_HEADER_SIZE);
            if (length1)
                std::memcpy(packet.data() + PACKET_HEADER_SIZE, part1, length1);
            if (length2)
                std::memcpy(packet.data() + PACKET_HEADER_SIZE + length1, part2, length2);
            conn.SendRaw(packet.data(), PACKET_HEADER_SIZE + (length1 + length2) / 2);
            conn.Close();
            return;
        }
        case FaultKind::Oversized:
        case FaultKind::Negative:
        {
            tagPACKET_HEADER header{command, length1, length2};
            if (fault->kind == FaultKind::Oversized)
                header.nPart2Length = 0x7ffffff0;
            else
                header.nPart1Length = -1;
            conn.SendRaw(&header, PACKET_HEADER_SIZE);
            return;
        }
        case FaultKind::NoNul:
        {
            std::vector<char> text(static_cast<const char*>(part1),
                                   static_cast<const char*>(part1) + length1);
            while (!text.empty() && text.back() == '\0')
                text.pop_back();
            conn.SendPacket(command, text.data(), static_cast<int>(text.size()), part2, length2);
            return;
        }
        case FaultKind::Refuse:
            conn.SendPacket(fault->arg, nullptr, 0, nullptr, 0);
            return;
        case FaultKind::EmptyText:
            conn.SendPacket(command, nullptr, 0, part2, length2);
            return;
        case FaultKind::ShortReply:
            conn.SendPacket(command, part1, length1, part2, std::min(length2, 8));
            return;
        case FaultKind::HugePicture:
        {
            // Width and height of the record's index, bytes 28 to 31.
            constexpr int kSizeAt = 28, kSizeBytes = 4;
            std::vector<char> record(static_cast<const char*>(part2),
                                     static_cast<const char*>(part2) + length2);
            if (length2 >= kSizeAt + kSizeBytes)
                std::memset(record.data() + kSizeAt, 0xFF, kSizeBytes);
            conn.SendPacket(command, part1, length1, record.data(), length2);
            return;
        }
        case FaultKind::UnknownFirst:
        {
            const char junk[] = "unknown";
            if (fault->arg > 0)
                conn.SendPacket(fault->arg, nullptr, 0, nullptr, 0);
            else
                conn.SendPacket(9999, junk, sizeof junk, junk, sizeof junk);
            conn.SendPacket(command, part1, length1, part2, length2);
            return;
        }
    }
}
