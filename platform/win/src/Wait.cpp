#include "win/Sync.h"
#include "win/Thread.h"

#include "WaitInternal.h"

#include <algorithm>
#include <optional>
#include <thread>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace win
{

using Objects = WaitSet;

const Waitable* Waiter::SettledMark()
{
    // Any address no object can have.
    static const char mark = 0;
    return reinterpret_cast<const Waitable*>(&mark);
}

void Waiter::Unpark()
{
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&wakes), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr,
            0);
}

void Waiter::Park(uint32_t seen, WaitClock::time_point until)
{
    parked.store(true);
    // A wake-up counted after `seen` was read, but before `parked` was set, is seen here; one
    // counted after it finds the waiter parked and unparks it (the futex word changed, so the
    // sleep ends at once).
    if (wakes.load() == seen)
    {
        timespec at{};
        const timespec* timeout = nullptr;
        if (until != WaitClock::time_point::max())
        {
            const auto since = until.time_since_epoch();
            const auto secs = std::chrono::duration_cast<std::chrono::seconds>(since);
            at.tv_sec = static_cast<time_t>(secs.count());
            at.tv_nsec = static_cast<long>(
                std::chrono::duration_cast<std::chrono::nanoseconds>(since - secs).count());
            timeout = &at;
        }
        // The steady clock is the monotonic clock, which an absolute bitset wait counts in.
        syscall(SYS_futex, reinterpret_cast<uint32_t*>(&wakes), FUTEX_WAIT_BITSET_PRIVATE, seen,
                timeout, nullptr, FUTEX_BITSET_MATCH_ANY);
    }
    parked.store(false);
}

StateChange::~StateChange()
{
    m_guard.unlock();
    for (size_t i = 0; i < m_nUnpark; ++i)
        m_unpark[i]->Unpark();
}

void StateChange::Notify(Waiter* waiter)
{
    if (!waiter->Notify())
        return;
    if (m_nUnpark < kAfterRelease)
        m_unpark[m_nUnpark++] = waiter->shared_from_this();
    else
        waiter->Unpark();
}

void StateChange::WakeWaiters()
{
    for (const auto& waiter : m_object.m_waiters)
        Notify(waiter.get());
}

void StateChange::PulseWaiters(bool all)
{
    // A wait for all objects cannot take a pulse: the event is reset before the others could be
    // tested together with it.
    for (const auto& waiter : m_object.m_waiters)
    {
        if (!waiter->TakePulse(&m_object))
            continue;
        Notify(waiter.get());
        if (!all)
            break;
    }
}

// Enters a waiter into the waiter lists of its objects and takes it out again at the end.
struct WaitRegistration
{
    WaitRegistration(std::shared_ptr<Waiter> waiter, const Objects& objects, Waitable* extra)
        : m_waiter(std::move(waiter)), m_objects(objects), m_extra(extra)
    {
    }
    ~WaitRegistration()
    {
        if (!m_registered)
            return;
        for (const auto& object : m_objects)
            Remove(*object);
        if (m_extra)
            Remove(*m_extra);
    }
    void AddAll()
    {
        for (const auto& object : m_objects)
            Add(*object);
        if (m_extra)
            Add(*m_extra);
        m_registered = true;
    }
    bool Registered() const { return m_registered; }

private:
    void Add(Waitable& object)
    {
        std::lock_guard guard(object.StateLock());
        object.m_waiters.push_back(m_waiter);
    }
    void Remove(Waitable& object)
    {
        std::lock_guard guard(object.StateLock());
        auto& list = object.m_waiters;
        list.erase(std::find(list.begin(), list.end(), m_waiter));
    }

    const std::shared_ptr<Waiter> m_waiter;
    const Objects& m_objects;
    Waitable* const m_extra;
    bool m_registered = false;
};

// The calling thread's waiter, made once and used for each of its waits (a thread waits for one
// thing at a time). A signaller that still holds it after a wait has ended can only unpark it,
// which the next wait takes as a reason to test its objects again.
struct ThreadWaiter
{
    std::shared_ptr<Waiter> waiter;
    ~ThreadWaiter();
};
thread_local bool t_waiterGone = false; // plain, so it is still there while the thread ends
thread_local ThreadWaiter t_waiter;
ThreadWaiter::~ThreadWaiter()
{
    t_waiterGone = true;
}

std::shared_ptr<Waiter> WaiterOfThisThread()
{
    // A wait during the thread's own end, after its waiter went, gets one of its own.
    if (t_waiterGone)
        return std::make_shared<Waiter>();
    if (!t_waiter.waiter)
        t_waiter.waiter = std::make_shared<Waiter>();
    return t_waiter.waiter;
}

namespace
{

// The result of a wait released by a pulse of `pulsed`.
DWORD PulsedResult(const Waitable* pulsed, const Objects& objects)
{
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i].get() == pulsed)
            return WAIT_OBJECT_0 + static_cast<DWORD>(i);
    return WAIT_OBJECT_0 + static_cast<DWORD>(objects.size()); // the extra object
}

// Ends the wait with `result` unless a pulse ended it first; gives the result that holds. Called
// under the lock of the object the wait takes, so the object and the pulse never both go to it.
DWORD Settle(Waiter& waiter, const Objects& objects, DWORD result)
{
    const Waitable* open = nullptr;
    if (waiter.outcome.compare_exchange_strong(open, Waiter::SettledMark()))
        return result;
    return PulsedResult(open, objects);
}

// The state locks of all objects, taken together in address order (the order every wait for all
// keeps), each once though objects share it.
class AllLocks
{
public:
    explicit AllLocks(const Objects& objects)
    {
        std::vector<std::mutex*> locks;
        locks.reserve(objects.size());
        for (const auto& object : objects)
            locks.push_back(&object->StateLock());
        std::sort(locks.begin(), locks.end());
        locks.erase(std::unique(locks.begin(), locks.end()), locks.end());
        m_guards.reserve(locks.size());
        for (std::mutex* lock : locks)
            m_guards.emplace_back(*lock);
    }

private:
    std::vector<std::unique_lock<std::mutex>> m_guards;
};

// Takes every object at once if all are signalled.
std::optional<DWORD> TryTakeAll(const Objects& objects, Waiter& waiter)
{
    AllLocks locks(objects);
    const DWORD threadId = waiter.threadId;
    if (!std::all_of(objects.begin(), objects.end(),
                     [&](const auto& o) { return o->IsSignaled(threadId); }))
        return std::nullopt;
    const DWORD result = Settle(waiter, objects, WAIT_OBJECT_0);
    for (const auto& object : objects)
        object->Acquire(threadId);
    return result;
}

// Takes the first signalled object.
std::optional<DWORD> TryTakeAny(const Objects& objects, Waiter& waiter)
{
    for (size_t i = 0; i < objects.size(); ++i)
    {
        Waitable& object = *objects[i];
        std::lock_guard guard(object.StateLock());
        if (!object.IsSignaled(waiter.threadId))
            continue;
        const DWORD mine = WAIT_OBJECT_0 + static_cast<DWORD>(i);
        const DWORD result = Settle(waiter, objects, mine);
        if (result == mine)
            object.Acquire(waiter.threadId);
        return result;
    }
    return std::nullopt;
}

// Tests the objects and takes what the wait asks for; `extra` is tested, never taken.
std::optional<DWORD> TryTake(const Objects& objects, bool waitAll, Waiter& waiter, Waitable* extra)
{
    auto taken =
        waitAll && !objects.empty() ? TryTakeAll(objects, waiter) : TryTakeAny(objects, waiter);
    if (taken || !extra)
        return taken;
    std::lock_guard guard(extra->StateLock());
    if (extra->IsSignaled(waiter.threadId))
        return Settle(waiter, objects, WAIT_OBJECT_0 + static_cast<DWORD>(objects.size()));
    return std::nullopt;
}

// The earliest time an object becomes signalled by itself, or `deadline`.
WaitClock::time_point WakeTime(const Objects& objects, Waitable* extra,
                               WaitClock::time_point deadline)
{
    auto wake = deadline;
    for (const auto& object : objects)
    {
        std::lock_guard guard(object->StateLock());
        wake = std::min(wake, object->DueTime());
    }
    if (extra)
    {
        std::lock_guard guard(extra->StateLock());
        wake = std::min(wake, extra->DueTime());
    }
    return wake;
}

} // namespace

WaitClock::time_point DeadlineAfter(DWORD milliseconds)
{
    if (milliseconds == INFINITE)
        return WaitClock::time_point::max();
    return WaitClock::now() + std::chrono::milliseconds(milliseconds);
}

DWORD WaitObjects(const Objects& objects, bool waitAll, WaitClock::time_point deadline,
                  Waitable* extra)
{
    const std::shared_ptr<Waiter> waiter = WaiterOfThisThread();
    waiter->threadId = GetCurrentThreadId();
    waiter->waitAll = waitAll;
    waiter->outcome = nullptr;
    WaitRegistration registration(waiter, objects, extra);
    for (;;)
    {
        if (const Waitable* pulsed = waiter->outcome.load())
            return PulsedResult(pulsed, objects);
        const uint32_t seen = waiter->wakes.load();
        if (auto taken = TryTake(objects, waitAll, *waiter, extra))
            return *taken;
        if (WaitClock::now() >= deadline)
            return Settle(*waiter, objects, WAIT_TIMEOUT);
        // The first test runs unregistered, which spares the waiter lists a wait that needs no
        // sleep; once registered, the objects are tested again before the waiter sleeps.
        if (!registration.Registered())
            registration.AddAll();
        else
            waiter->Park(seen, WakeTime(objects, extra, deadline));
    }
}

bool ResolveWaitables(DWORD count, const HANDLE* handles, WaitSet& objects)
{
    for (DWORD i = 0; i < count; ++i)
    {
        auto object = HandleAs<Waitable>(handles[i]);
        if (!object)
            return false;
        objects.Add(std::move(object));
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
    win::WaitSet objects;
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
