// A site of the test's own on 127.0.0.1 for the wire table: it takes a session's two links,
// answers its login, hands the test every packet the station sends, byte for byte, and sends
// what the test gives it, whole or split over part 1 and part 2 at any byte.
#pragma once

#include "protocol/Packet.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

class WirePeer
{
public:
    enum Link
    {
        CONTROL = 0,
        VIDEO = 1
    };
    struct Packet
    {
        int link = -1;
        tagPACKET_HEADER header{};
        std::string part1, part2;
    };

    // Listens on two free ports; logins are answered as a site of this version text.
    explicit WirePeer(std::string version);
    ~WirePeer();
    WirePeer(const WirePeer&) = delete;
    WirePeer& operator=(const WirePeer&) = delete;

    int ControlPort() const { return m_ports[CONTROL]; }
    // Whether logins are answered at once (the default), or left to the test.
    void AnswerLogins(bool bAnswer) { m_bAnswerLogins = bAnswer; }
    int VideoPort() const { return m_ports[VIDEO]; }
    // Takes the two links of a session that connects now; false when one did not come.
    bool Accept();

    // The next packet the station sent on either link (logins included), within 10 s.
    bool Next(Packet& packet);
    // No packet came within `ms` milliseconds.
    bool Quiet(int ms);
    void Send(int link, int command, const std::string& part1, const std::string& part2);
    // The body with its first `at` bytes as part 1 and the rest as part 2.
    void SendSplit(int link, int command, const std::string& body, size_t at);

private:
    void Read(int link);
    bool ReadExactly(int fd, void* p, size_t n);

    std::string m_version;
    std::atomic<bool> m_bAnswerLogins{true};
    int m_listeners[2] = {-1, -1};
    int m_ports[2] = {0, 0};
    int m_fds[2] = {-1, -1};
    std::thread m_readers[2];
    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::deque<Packet> m_packets;
    std::mutex m_sendLock;
};
