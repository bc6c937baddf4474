// Kernel-object handles. A HANDLE is a number in a process-wide table that holds a shared
// reference to the object; CloseHandle drops the table's reference, so an object stays alive
// while a thread still waits on it or works with it. Handle numbers are never reused, so a stale
// handle is refused with ERROR_INVALID_HANDLE rather than reaching another object.
//
// Other parts of the platform layer (files, processes, sockets) derive their objects from
// KernelObject, or from Waitable when WaitForSingleObject must work on them.
#pragma once

#include "win/WinTypes.h"
#include "win/WinError.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

BOOL CloseHandle(HANDLE hObject);

namespace win
{

class KernelObject
{
public:
    virtual ~KernelObject() = default;
};

struct Waiter;

// A waitable object guards its signal state and the list of threads waiting on it with a lock of
// its own, so threads handing work over through different objects never meet on one lock. A wait
// takes the locks of its objects one at a time, except a wait for all, which takes them together
// in address order; a thread that signals takes its object's lock alone.
class Waitable : public KernelObject
{
public:
    // `sharedLock`: objects whose state is one structure (a thread's message queue and the
    // messages sent to it) share that structure's lock; null gives the object a lock of its own.
    explicit Waitable(std::mutex* sharedLock = nullptr) : m_sharedLock(sharedLock) {}
    ~Waitable() override = default;

    // The lock that guards this object's state and its waiters.
    std::mutex& StateLock() const { return m_sharedLock ? *m_sharedLock : m_ownLock; }

    // Both are called with StateLock() held. `threadId` is the waiting thread (mutex ownership).
    virtual bool IsSignaled(DWORD threadId) const = 0;
    // Takes the object after a successful wait: resets an auto-reset event, counts a semaphore
    // down, makes the thread a mutex's owner.
    virtual void Acquire(DWORD threadId) {}
    // When the object will become signalled by itself (a due timer); StateLock() held.
    virtual std::chrono::steady_clock::time_point DueTime() const
    {
        return std::chrono::steady_clock::time_point::max();
    }

    // Wakes every thread waiting on this object so it tests the states again. StateLock() held.
    void WakeWaiters();

protected:
    friend struct WaitRegistration;
    friend class StateChange;
    // The threads waiting on this object now; StateLock() held. A waiter stays alive while it is
    // listed, and after that while a signaller holds a reference to unpark it.
    std::vector<std::shared_ptr<Waiter>> m_waiters;

private:
    std::mutex* const m_sharedLock;
    mutable std::mutex m_ownLock;
};

// A waitable object that becomes signalled once and stays so (the end of a thread or process).
class LatchObject : public Waitable
{
public:
    bool IsSignaled(DWORD) const override { return m_set; }
    // Takes StateLock() itself.
    void Set();

private:
    bool m_set = false;
};

// Enters an object into the handle table and returns its new handle (never null).
HANDLE NewHandle(std::shared_ptr<KernelObject> object);
// The object behind a handle, or null (GetLastError() = ERROR_INVALID_HANDLE).
std::shared_ptr<KernelObject> HandleObject(HANDLE handle);

template <class T> std::shared_ptr<T> HandleAs(HANDLE handle)
{
    auto object = std::dynamic_pointer_cast<T>(HandleObject(handle));
    if (!object)
        SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

} // namespace win
