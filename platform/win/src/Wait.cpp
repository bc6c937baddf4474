#include "win/Sync.h"
#include "win/Thread.h"

#include "WaitInternal.h"

#include <algorithm>

namespace win
{

struct WaitRegistration
{
    WaitRegistration(Waiter& waiter) : m_waiter(waiter) {}
    ~WaitRegistration()
    {
        for (Waitable* object : m_objects)
        {
            auto& list = object->m_waiters;
            list.erase(std::find(list.begin(), list.end(), &m_waiter));
        }
    }
    void Add(Waitable* object)
    {
        object->m_waiters.push_back(&m_waiter);
        m_objects.push_back(object);
    }

    Waiter& m_waiter;
    std::vector<Waitable*> m_objects;
};

WaitClock::time_point DeadlineAfter(DWORD milliseconds)
{
    if (milliseconds == INFINITE)
        return WaitClock::time_point::max();
    return WaitClock::now() + std::chrono::milliseconds(milliseconds);
}

DWORD WaitObjects(const std::vector<std::shared_ptr<Waitable>>& objects, bool waitAll,
                  WaitClock::time_point deadline, Waitable* extra)
{
    const DWORD threadId = GetCurrentThreadId();
    const DWORD count = static_cast<DWORD>(objects.size());
    Waiter waiter;
    waiter.threadId = threadId;
    waiter.waitAll = waitAll;

    std::unique_lock lock(WaitLock());
    WaitRegistration registration(waiter);
    bool registered = false;
    for (;;)
    {
        if (waiter.pulsedBy)
        {
            for (DWORD i = 0; i < count; ++i)
                if (objects[i].get() == waiter.pulsedBy)
                    return WAIT_OBJECT_0 + i;
        }
        if (waitAll && count > 0)
        {
            bool all = std::all_of(objects.begin(), objects.end(),
                                   [&](const auto& o) { return o->IsSignaled(threadId); });
            if (all)
            {
                for (const auto& object : objects)
                    object->Acquire(threadId);
                return WAIT_OBJECT_0;
            }
        }
        else
        {
            for (DWORD i = 0; i < count; ++i)
            {
                if (objects[i]->IsSignaled(threadId))
                {
                    objects[i]->Acquire(threadId);
                    return WAIT_OBJECT_0 + i;
                }
            }
        }
        if (extra && extra->IsSignaled(threadId))
            return WAIT_OBJECT_0 + count;

        auto wake = deadline;
        for (const auto& object : objects)
            wake = std::min(wake, object->DueTime());
        if (extra)
            wake = std::min(wake, extra->DueTime());
        const auto now = WaitClock::now();
        if (now >= deadline)
            return WAIT_TIMEOUT;
        if (!registered)
        {
            for (const auto& object : objects)
                registration.Add(object.get());
            if (extra)
                registration.Add(extra);
            registered = true;
        }
        if (wake == WaitClock::time_point::max())
            waiter.cv.wait(lock);
        else if (wake > now)
            waiter.cv.wait_until(lock, wake);
    }
}

bool ResolveWaitables(DWORD count, const HANDLE* handles,
                      std::vector<std::shared_ptr<Waitable>>& objects)
{
    objects.clear();
    objects.reserve(count);
    for (DWORD i = 0; i < count; ++i)
    {
        auto object = HandleAs<Waitable>(handles[i]);
        if (!object)
            return false;
        objects.push_back(std::move(object));
    }
    return true;
}

} // namespace win

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds)
{
    return WaitForMultipleObjects(1, &hHandle, FALSE, dwMilliseconds);
}

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                             DWORD dwMilliseconds)
{
    if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || !lpHandles)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<win::Waitable>> objects;
    if (!win::ResolveWaitables(nCount, lpHandles, objects))
        return WAIT_FAILED;
    if (bWaitAll)
    {
        // Win32 refuses the same object twice in a wait-all: it could never be taken twice at once.
        for (DWORD i = 0; i < nCount; ++i)
            for (DWORD j = i + 1; j < nCount; ++j)
                if (objects[i] == objects[j])
                {
                    SetLastError(ERROR_INVALID_PARAMETER);
                    return WAIT_FAILED;
                }
    }
    return win::WaitObjects(objects, bWaitAll, win::DeadlineAfter(dwMilliseconds));
}

void Sleep(DWORD dwMilliseconds)
{
    if (dwMilliseconds == 0)
        std::this_thread::yield();
    else if (dwMilliseconds != INFINITE)
        std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
    else
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(24));
}
