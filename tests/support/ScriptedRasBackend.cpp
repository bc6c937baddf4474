/*
 * Plays scripted connection states to a listener, one thread per dial, and records what was
 * dialled. A dial registers itself under its id, passes the hook and the refusal, and only then
 * starts its thread; a hang-up takes the entry out, stops the thread and joins it. One lock guards
 * the calls and the running dials, and each dial has its own lock for its stop flag.
 */
#include "ScriptedRasBackend.h"

#include <algorithm>
#include <chrono>

ScriptedRasBackend::~ScriptedRasBackend()
{
    // The ids are copied first because HangUp takes m_lock itself and erases from the map being
    // walked.
    std::vector<int> ids;
    {
        std::lock_guard<std::mutex> g(m_lock);
        for (const auto& [id, run] : m_running)
            ids.push_back(id);
    }
    for (int id : ids)
        HangUp(id);
}

bool ScriptedRasBackend::EnumDevices(std::vector<Device>& out)
{
    if (enumFails)
        return false;
    out = devices;
    return true;
}

DWORD ScriptedRasBackend::Dial(int id, const RASENTRYA& entry, const RASDIALPARAMSA& params,
                               Listener* listener)
{
    // The dial is registered with its call, so a hang-up that follows the call it sees (from any
    // thread) finds it, whether its states have started or not.
    auto run = std::make_shared<Running>();
    size_t call = 0;
    {
        std::lock_guard<std::mutex> g(m_lock);
        call = m_calls.size();
        m_calls.push_back({params.szEntryName, params.szPhoneNumber, params.szUserName,
                           params.szPassword, entry.szLocalPhoneNumber});
        m_running[id] = run;
    }
    // Runs with m_lock free, so the hook may itself call Calls or HangUp.
    if (onDial)
        onDial();
    if (refuseDial)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_running.erase(id);
        return refuseDial;
    }
    // With two scripts, dials 0, 1 and 2 play scripts 0, 1 and 1. Refused dials count too, as
    // their calls are recorded.
    std::vector<Step> steps =
        scripts.empty() ? script : scripts[std::min(call, scripts.size() - 1)];
    std::lock_guard<std::mutex> g(m_lock);
    // Hung up already: the states never start and the listener is never called.
    if (m_running.count(id) == 0)
        return 0;
    // The thread holds its own share of run, so the lock and condition outlive the map entry.
    // Starting it under m_lock keeps a hang-up from moving the thread out half assigned.
    run->thread = std::thread(
        [run, steps, listener]
        {
            for (const Step& s : steps)
            {
                {
                    std::unique_lock<std::mutex> wait(run->lock);
                    if (run->stopped.wait_for(wait, std::chrono::milliseconds(s.delayMs),
                                              [&] { return run->stop; }))
                        return;
                }
                listener->OnState(s.state, s.error, s.extended);
            }
        });
    m_maxRunning = std::max(m_maxRunning.load(), int(m_running.size()));
    return 0;
}

DWORD ScriptedRasBackend::HangUp(int id)
{
    ++m_hangUps;
    std::thread thread;
    {
        std::lock_guard<std::mutex> g(m_lock);
        auto it = m_running.find(id);
        if (it == m_running.end())
            return 0;
        std::shared_ptr<Running> run = it->second;
        m_running.erase(it);
        {
            std::lock_guard<std::mutex> stop(run->lock);
            run->stop = true;
        }
        run->stopped.notify_all();
        // Only moved here and joined after m_lock is released, so a listener busy in OnState can
        // still call Calls without a deadlock.
        thread = std::move(run->thread);
    }
    // Once joined, the listener is never called again.
    if (thread.joinable())
        thread.join();
    return 0;
}

std::vector<ScriptedRasBackend::Call> ScriptedRasBackend::Calls()
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_calls;
}
