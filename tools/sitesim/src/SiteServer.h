// The simulated recorder: listens on a control and a video port, pairs the two links of each
// station, reads requests and hands each to the module registered for its command.
#pragma once

#include "SimSocket.h"
#include "SiteConfig.h"

#include <chrono>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <thread>

struct Request
{
    Station* station;
    std::shared_ptr<SimConnection> conn;
    tagPACKET_HEADER header;
    std::vector<char> body;
    Fault* fault; // the fault this request triggers, or null
    // When its first bytes reached the site: the latency is counted from there, so a reply
    // that waited for an earlier one does not wait the whole latency again.
    std::chrono::system_clock::time_point arrival;

    const char* Part1() const { return body.data(); }
    const char* Part2() const { return body.data() + header.nPart1Length; }
};

class SiteServer;
using Handler = std::function<void(SiteServer&, Request&)>;

class SiteServer
{
public:
    explicit SiteServer(SiteConfig config);
    ~SiteServer();

    // Binds both ports (0 picks a free one) and starts accepting; false with errno on failure.
    bool Start();
    void Stop();
    int ControlPort() const { return m_controlPort; }
    int VideoPort() const { return m_videoPort; }

    void Register(int command, Handler handler);
    // Sends a reply on the request's link, through the request's fault when it has one.
    void Reply(Request& request, int command, const std::string& part1Text, const void* part2,
               int length2);
    void Reply(Request& request, int command, const void* part1, int length1, const void* part2,
               int length2);

    // A packet the site sends by itself (an event) to every logged-in station's control link.
    void SendToStations(int command, const void* part2, int length2);

    const SiteConfig& Config() const { return m_config; }
    int LoggedInCount();
    std::mutex& StateLock() { return m_stateLock; }

private:
    int Listen(int port, int& boundPort);
    void AcceptLoop(int listenFd, LinkKind kind);
    void Serve(std::shared_ptr<SimConnection> conn);
    Fault* TakeFault(int command);
    void DropStation(Station* station);

    SiteConfig m_config;
    std::map<int, Handler> m_handlers;
    int m_controlFd = -1, m_videoFd = -1;
    int m_controlPort = 0, m_videoPort = 0;
    std::mutex m_stateLock; // stations and faults
    std::mutex m_requestLogLock;
    // Appends the request's command (with the file name or setup type it asks for) to the
    // request log.
    void LogRequest(const Request& request);
    std::list<Station> m_stations;
    std::vector<std::thread> m_threads;
    bool m_stopping = false;
};

// Modules: each registers the commands of its area.
void RegisterLoginModule(SiteServer& server);
