// The wait loop shared by the waiting functions of this layer.
#pragma once

#include "win/Handle.h"
#include "win/Sync.h"

#include <chrono>
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <memory>
#include <vector>

namespace win
{

using WaitClock = std::chrono::steady_clock;

// A thread inside a wait. A signaller reaches it under the lock of one of its objects, which
// keeps it registered; the waiter sleeps on its wake count (a futex word), so neither side takes
// a lock of the other's to hand a wake-up over.
struct Waiter : std::enable_shared_from_this<Waiter>
{
    DWORD threadId = 0;
    bool waitAll = false;
    // Counts the wake-ups, so one that comes between a test of the objects and the sleep is seen.
    std::atomic<uint32_t> wakes{0};
    // True while the waiter sleeps or is about to: only then does a wake-up need a system call.
    std::atomic<bool> parked{false};
    // Null while the wait is open; then the event whose pulse released the waiter although it is
    // not signalled now, or SettledMark() once the wait has its result from its own test.
    std::atomic<const Waitable*> outcome{nullptr};

    static const Waitable* SettledMark();

    // Counts a wake-up; true when the waiter must also be unparked (Unpark), which may come after
    // the object's lock is let go as long as the waiter is kept alive.
    bool Notify()
    {
        wakes.fetch_add(1);
        return parked.load();
    }
    void Unpark();
    // Notify and Unpark together, under the object's lock.
    void Wake()
    {
        if (Notify())
            Unpark();
    }
    // Releases the waiter through a pulse of `object` unless it waits for all its objects, has
    // been pulsed or has its result already; true when it took the pulse (then Notify).
    bool TakePulse(const Waitable* object)
    {
        const Waitable* open = nullptr;
        return !waitAll && outcome.compare_exchange_strong(open, object);
    }
    // Sleeps while the wake count is still `seen`, at most until `until`.
    void Park(uint32_t seen, WaitClock::time_point until);
};

// An object's state lock held for a change of its state. The waiters it wakes are unparked once
// the lock is let go, so a woken thread never finds the object still locked by its waker.
class StateChange
{
public:
    explicit StateChange(Waitable& object) : m_object(object), m_guard(object.StateLock()) {}
    ~StateChange();
    StateChange(const StateChange&) = delete;
    StateChange& operator=(const StateChange&) = delete;

    // Every waiter of the object tests its objects again.
    void WakeWaiters();
    // The first waiter (every one with `all`) that can take a pulse is released by it.
    void PulseWaiters(bool all);

private:
    void Notify(Waiter* waiter);

    // Most objects have one waiter or a few; more than this are woken under the lock.
    static constexpr size_t kAfterRelease = 4;

    Waitable& m_object;
    std::unique_lock<std::mutex> m_guard;
    std::array<std::shared_ptr<Waiter>, kAfterRelease> m_unpark;
    size_t m_nUnpark = 0;
};

// The objects of one wait, held for its length on the waiting thread's stack: a wait allocates
// nothing, so one that spans the work of several callers never leaves memory counted to one.
class WaitSet
{
public:
    void Add(std::shared_ptr<Waitable> object) { m_items[m_count++] = std::move(object); }
    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    const std::shared_ptr<Waitable>& operator[](size_t i) const { return m_items[i]; }
    const std::shared_ptr<Waitable>* begin() const { return m_items.data(); }
    const std::shared_ptr<Waitable>* end() const { return m_items.data() + m_count; }

private:
    std::array<std::shared_ptr<Waitable>, MAXIMUM_WAIT_OBJECTS> m_items;
    size_t m_count = 0;
};

// Waits for any (or all) of `objects`, or, when `extra` is given, for `extra` alone (result
// WAIT_OBJECT_0 + objects.size(); `extra` is tested but not acquired). Returns WAIT_OBJECT_0 + n
// or WAIT_TIMEOUT.
DWORD WaitObjects(const WaitSet& objects, bool waitAll, WaitClock::time_point deadline,
                  Waitable* extra = nullptr);

// Resolves handles to waitable objects; false (with the last error set) if one is not waitable.
bool ResolveWaitables(DWORD count, const HANDLE* handles, WaitSet& objects);

// Wait deadline from a millisecond time-out (INFINITE gives time_point::max()).
WaitClock::time_point DeadlineAfter(DWORD milliseconds);

} // namespace win
