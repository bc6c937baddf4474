// A peer on 127.0.0.1 for targets whose parser reads a socket: it answers one connection with
// the fuzz input, then closes its sending side and drops whatever the code under test sends
// until that side closes too. Its thread lives for the whole run: an input costs a connection,
// not a thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <condition_variable>
#include <mutex>
#include <thread>

class CFuzzPeer
{
public:
    // Listens on a free port of 127.0.0.1.
    CFuzzPeer();
    ~CFuzzPeer();
    CFuzzPeer(const CFuzzPeer&) = delete;
    CFuzzPeer& operator=(const CFuzzPeer&) = delete;

    int GetPort() const { return m_nPort; }
    // Serves the next connection with these bytes on a thread of its own.
    void Serve(const uint8_t* data, size_t size);
    // Waits until that connection is over.
    void Finish();

private:
    void Run();
    void ServeOne();

    int m_listen = -1;
    int m_nPort = 0;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::string m_reply;
    bool m_bServing = false; // a serve asked for and not over yet
    bool m_bQuit = false;
    std::thread m_thread;
};
