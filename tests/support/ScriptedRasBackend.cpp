#include "ScriptedRasBackend.h"

#include <algorithm>
#include <chrono>

ScriptedRasBackend::~ScriptedRasBackend()
{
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
    size_t call = 0;
    {
        std::lock_guard<std::mutex> g(m_lock);
        call = m_calls.size();
        m_calls.push_back({params.szEntryName, params.szPhoneNumber, params.szUserName,
                           params.szPassword, entry.szLocalPhoneNumber});
    }
    if (onDial)
        onDial();
    if (refuseDial)
        return refuseDial;
    auto* run = new Running;
    std::vector<Step> steps =
        scripts.empty() ? script : scripts[std::min(call, scripts.size() - 1)];
    run->thread = std::thread(
        [run, steps, listener]
        {
            for (const Step& s : steps)
            {
                for (int waited = 0; waited < s.delayMs && !run->stop; ++waited)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                if (run->stop)
                    return;
                listener->OnState(s.state, s.error, s.extended);
            }
        });
    std::lock_guard<std::mutex> g(m_lock);
    m_running[id] = run;
    m_maxRunning = std::max(m_maxRunning.load(), int(m_running.size()));
    return 0;
}

DWORD ScriptedRasBackend::HangUp(int id)
{
    ++m_hangUps;
    Running* run = nullptr;
    {
        std::lock_guard<std::mutex> g(m_lock);
        auto it = m_running.find(id);
        if (it != m_running.end())
        {
            run = it->second;
            m_running.erase(it);
        }
    }
    if (run)
    {
        run->stop = true;
        run->thread.join();
        delete run;
    }
    return 0;
}

std::vector<ScriptedRasBackend::Call> ScriptedRasBackend::Calls()
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_calls;
}
