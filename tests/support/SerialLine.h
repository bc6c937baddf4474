// A serial line for tests: two ptys joined by socat, a scripted modem that answers AT commands on
// the far end, and children (such as lrzsz's sz and rz) run with the far end as their terminal.
#pragma once

#include "TempFolder.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

class PtyPair
{
public:
    PtyPair() = default;
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;
    ~PtyPair();

    // Starts socat; false when the two devices do not appear within a few seconds.
    bool Start();
    const std::string& Near() const { return m_near; }
    const std::string& Far() const { return m_far; }

private:
    pid_t m_pid = -1;
    std::unique_ptr<TempFolder> m_dir; // holds the two device links
    std::string m_near;
    std::string m_far;
};

// Runs a program with stdin and stdout on a device, in a working folder. Reaped by Wait.
class DeviceChild
{
public:
    ~DeviceChild();
    bool Start(const std::string& device, const std::string& cwd,
               const std::vector<std::string>& argv);
    // Exit status, or -1 when it had to be killed after the time-out.
    int Wait(int timeoutMs);

private:
    std::atomic<pid_t> m_pid{-1}; // started from the scripted modem's thread
};

class ScriptedModem
{
public:
    // Called with each text that arrives while the line is connected, CR included when present.
    using DataHandler = std::function<void(const std::string& text)>;

    ~ScriptedModem();
    bool Start(const std::string& device);
    void Stop();

    // Answer to "ATD..."/"ATDT..." for a number; "" means no answer at all. Default "CONNECT 9600".
    void SetDialReply(const std::string& number, const std::string& reply);
    void SetDataHandler(DataHandler handler);
    // Writes bytes to the station as the modem or the site behind it.
    void Write(const std::string& bytes);
    // Every command line the modem took (without CR), in order.
    std::vector<std::string> Commands();
    // Every text received while connected, concatenated.
    std::string Data();
    bool Connected() const { return m_connected; }
    // While held the modem reads nothing, so a child on the same device has the line to itself.
    void Hold(bool hold) { m_hold = hold; }
    // Waits until Data() holds `text`.
    bool WaitData(const std::string& text, int timeoutMs);

private:
    void Run();
    void Command(const std::string& line);

    int m_fd = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_hold{false};
    std::mutex m_lock;
    std::map<std::string, std::string> m_dialReplies;
    std::vector<std::string> m_commands;
    std::string m_data;
    std::string m_line;
    DataHandler m_handler;
};
