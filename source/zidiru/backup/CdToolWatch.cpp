/*
 * Gives each watched process its own thread, which waits on the process handle and a shared stop
 * event and posts the exit code if the process ends. That thread owns the handle and closes it
 * either way.
 */
#include "backup/CdToolWatch.h"

#include "win/Message.h"
#include "win/Process.h"
#include "win/Sync.h"

#include <algorithm>

CCdToolWatch::CCdToolWatch(HWND hNotify)
    : m_hNotify(hNotify), m_hStop(CreateEvent(nullptr, TRUE, FALSE, nullptr))
{
}

CCdToolWatch::~CCdToolWatch()
{
    // The event is manual-reset, so setting it once releases every waiter; it must stay open until
    // all are joined.
    SetEvent(m_hStop);
    for (Waiter& waiter : m_waiters)
        waiter.thread.join();
    CloseHandle(m_hStop);
}

void CCdToolWatch::Watch(HANDLE hProcess, WPARAM what)
{
    if (!hProcess)
        return;
    JoinEnded();
    auto pEnded = std::make_shared<std::atomic<bool>>(false);
    m_waiters.push_back(
        {std::thread(Wait, hProcess, m_hStop, m_hNotify, what, pEnded), std::move(pEnded)});
}

void CCdToolWatch::Wait(HANDLE hProcess, HANDLE hStop, HWND hNotify, WPARAM what,
                        std::shared_ptr<std::atomic<bool>> pEnded)
{
    const HANDLE handles[] = {hProcess, hStop};
    // With both handles signalled the lower index wins, so an ended tool is still reported during
    // a stop.
    if (WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0)
    {
        DWORD dwCode = 0;
        GetExitCodeProcess(hProcess, &dwCode);
        PostMessage(hNotify, WM_CD_TOOL_DONE, what, LPARAM(dwCode));
    }
    CloseHandle(hProcess);
    *pEnded = true;
}

// Threads whose tool has ended are joined as new ones come, so a long-running station does not
// gather them.
void CCdToolWatch::JoinEnded()
{
    const auto ended = std::partition(m_waiters.begin(), m_waiters.end(),
                                      [](const Waiter& waiter) { return !*waiter.pEnded; });
    for (auto it = ended; it != m_waiters.end(); ++it)
        it->thread.join();
    m_waiters.erase(ended, m_waiters.end());
}
