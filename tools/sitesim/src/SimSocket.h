// Blocking socket helpers of the simulator and the one connection (link) of a station.
#pragma once

#include "protocol/Packet.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

enum class LinkKind
{
    Control,
    Video
};

// Reads exactly size bytes; false on close or error. bytesPerSec > 0 reads slowly. With
// `arrival`, also gives when the first of them reached the socket (EnableArrivalTimes), so a
// reply can be timed from the request's arrival, not from when it was read.
bool RecvAll(int fd, void* data, size_t size, int bytesPerSec = 0,
             std::chrono::system_clock::time_point* arrival = nullptr);
// Has the kernel stamp what arrives on the socket with its time.
void EnableArrivalTimes(int fd);
bool SendAll(int fd, const void* data, size_t size);

struct Station;

class SimConnection
{
public:
    SimConnection(int fd, LinkKind kind, std::string peer);
    ~SimConnection();

    // A whole packet under the connection's lock, so replies of several threads never mix.
    bool SendPacket(int command, const void* part1, int length1, const void* part2, int length2);
    // Raw bytes under the same lock (for broken packets the fault injection sends).
    bool SendRaw(const void* data, size_t size);
    void Close();
    bool IsClosed() const { return m_closed; }

    int m_fd;
    LinkKind m_kind;
    std::string m_peer;
    Station* m_pStation = nullptr;

private:
    std::mutex m_lock;
    std::atomic<bool> m_closed{false};
};

struct Station
{
    std::shared_ptr<SimConnection> control;
    std::shared_ptr<SimConnection> video;
    bool loggedIn = false;
};
