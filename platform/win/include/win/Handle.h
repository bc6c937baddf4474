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

// The one lock that guards the signal state of every waitable object. One lock keeps
// WaitForMultipleObjects with wait-all simple and exact: the states are tested and taken together.
std::mutex& WaitLock();

struct Waiter;

class Waitable : public KernelObject
{
public:
    ~Waitable() override = default;

    // Both are called with WaitLock() held. `threadId` is the waiting thread (mutex ownership).
    virtual bool IsSignaled(DWORD threadId) const = 0;
    // Takes the object after a successful wait: resets an auto-reset event, counts a semaphore
    // down, makes the thread a mutex's owner.
    virtual void Acquire(DWORD threadId) {}
    // When the object will become signalled by itself (a due timer); WaitLock() held.
    virtual std::chrono::steady_clock::time_point DueTime() const
    {
        return std::chrono::steady_clock::time_point::max();
    }

    // Wakes every thread waiting on this object so it tests the states again. WaitLock() held.
    void WakeWaiters();

protected:
    friend struct WaitRegistration;
    // The threads waiting on this object now; WaitLock() held.
    std::vector<Waiter*> m_waiters;
};

// A waitable object that becomes signalled once and stays so (the end of a thread or process).
class LatchObject : public Waitable
{
public:
    bool IsSignaled(DWORD) const override { return m_set; }
    // Takes WaitLock() itself.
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
