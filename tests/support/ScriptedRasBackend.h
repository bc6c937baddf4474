// A dial-up backend for tests: a dial walks through a script of states and errors on its own
// thread; hang-up stops it at once.
#pragma once

#include "ras/Ras.h"

#include <atomic>
#include <functional>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ScriptedRasBackend : public RasBackend
{
public:
    struct Step
    {
        RASCONNSTATE state;
        DWORD error = 0;
        DWORD extended = 0;
        int delayMs = 5;
    };

    ~ScriptedRasBackend() override;

    bool EnumDevices(std::vector<Device>& devices) override;
    DWORD Dial(int id, const RASENTRYA& entry, const RASDIALPARAMSA& params,
               Listener* listener) override;
    DWORD HangUp(int id) override;

    std::vector<Device> devices;
    bool enumFails = false;
    DWORD refuseDial = 0;     // a dial refused at once with this error
    std::vector<Step> script; // the states of every dial
    // The states of the first dials one by one (the last one for any later dial); when empty,
    // `script` serves every dial.
    std::vector<std::vector<Step>> scripts;
    // Called at every dial, on the dialling thread, before the dial's states start.
    std::function<void()> onDial;

    struct Call
    {
        std::string entry;
        std::string number;
        std::string user;
        std::string password;
        std::string entryNumber;
    };
    std::vector<Call> Calls();
    int HangUps() const { return m_hangUps; }
    // The most dials that held a connection at once (a dial holds one until it is hung up).
    int MaxRunning() const { return m_maxRunning; }

private:
    struct Running
    {
        std::thread thread;
        std::mutex lock;
        std::condition_variable stopped;
        bool stop = false; // under lock
    };
    std::mutex m_lock;
    std::vector<Call> m_calls;
    std::map<int, std::shared_ptr<Running>> m_running;
    std::atomic<int> m_hangUps{0};
    std::atomic<int> m_maxRunning{0};
};
