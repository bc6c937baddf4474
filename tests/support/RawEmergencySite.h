// A site that reports an emergency from 127.0.0.1: it connects to the station's emergency port,
// sends its byte pieces (each its own read on the station's side) and keeps the connection open
// until it is released or destroyed. With a gate, the pieces after the first wait until it opens.
#pragma once

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

class RawEmergencySite
{
public:
    RawEmergencySite(unsigned port, std::vector<std::string> pieces,
                     const std::atomic<bool>* gate = nullptr)
        : m_gate(gate), m_thread([this, port, pieces] { Run(port, pieces); })
    {
    }
    ~RawEmergencySite()
    {
        m_release = true;
        m_thread.join();
    }
    void Release() { m_release = true; }

private:
    void Run(unsigned port, const std::vector<std::string>& pieces)
    {
        int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(s, (sockaddr*)&a, sizeof a) == 0)
            for (const std::string& p : pieces)
            {
                while (m_gate && &p != &pieces.front() && !*m_gate && !m_release)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                send(s, p.data(), p.size(), 0);
                // Separate reads on the station's side.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        while (!m_release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        close(s);
    }
    std::atomic<bool> m_release{false};
    const std::atomic<bool>* m_gate;
    std::thread m_thread;
};
