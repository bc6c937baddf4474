// A recorder's health-check side, for tests: it listens on one loopback address at the poll
// port and answers each well-formed 16-byte poll (reply port, "HEALTHCHECK", 0) with its
// current reply text, sent from that address to the poller's address at the announced port.
// Replies are told apart by sender address, so each fake takes an address of its own
// (127.0.0.2, 127.0.0.3, ...). Any thread may call every method.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

class FakeRecorder
{
public:
    FakeRecorder() = default;
    ~FakeRecorder();
    FakeRecorder(const FakeRecorder&) = delete;
    FakeRecorder& operator=(const FakeRecorder&) = delete;

    // Binds address:port (a loopback address only) and starts answering. False when the
    // address is not loopback or cannot be bound.
    bool Start(const std::string& address, uint16_t port);
    void Stop();

    // The text sent back ("DVROK", "DVRCAMFAILED", "DVRSHUTDOWN", anything else); silent: no
    // answer at all.
    void SetReply(const std::string& text);
    void SetSilent();

    // The port bound (the one chosen when Start was given 0).
    uint16_t Port() const { return m_port; }

    // Well-formed polls seen so far, and the reply port the last one announced.
    int Polls() const { return m_polls.load(); }
    int LastReplyPort() const { return m_lastReplyPort.load(); }

    static constexpr size_t kPollSize = 16;

private:
    void Loop();

    int m_fd = -1;
    uint16_t m_port = 0;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
    std::mutex m_lock; // guards m_reply and m_silent
    std::string m_reply = "DVROK";
    bool m_silent = false;
    std::atomic<int> m_polls{0};
    std::atomic<int> m_lastReplyPort{0};
};
