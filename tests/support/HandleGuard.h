// Scope guards for the handles a test makes (events, threads, files), so a failing assertion that
// leaves the test early leaks no handle and leaves no thread running on the test's stack.
#pragma once

#include "win/Handle.h"
#include "win/Sync.h"

#include <functional>
#include <utility>

// Owns a handle and closes it at scope end.
class HandleGuard
{
public:
    explicit HandleGuard(HANDLE handle = nullptr) : m_handle(handle) {}
    ~HandleGuard() { Reset(); }
    HandleGuard(const HandleGuard&) = delete;
    HandleGuard& operator=(const HandleGuard&) = delete;

    operator HANDLE() const { return m_handle; }
    HANDLE Get() const { return m_handle; }
    // Closes the handle held and takes `handle` instead.
    void Reset(HANDLE handle = nullptr)
    {
        if (m_handle && m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
        m_handle = handle;
    }
    // Gives the handle up without closing it.
    HANDLE Release() { return std::exchange(m_handle, nullptr); }

private:
    HANDLE m_handle;
};

// Owns a thread's handle: at scope end lets the thread go (`release`, e.g. setting the event it
// waits for), waits for it to end and closes the handle.
class ThreadGuard
{
public:
    // Long enough for any thread a test lets go; a thread still running after it is left.
    static constexpr DWORD kEndWaitMs = 10000;

    explicit ThreadGuard(HANDLE thread, std::function<void()> release = {})
        : m_thread(thread), m_release(std::move(release))
    {
    }
    ~ThreadGuard()
    {
        if (!m_thread.Get())
            return;
        if (m_release)
            m_release();
        WaitForSingleObject(m_thread, kEndWaitMs);
    }
    ThreadGuard(const ThreadGuard&) = delete;
    ThreadGuard& operator=(const ThreadGuard&) = delete;

    operator HANDLE() const { return m_thread; }

private:
    HandleGuard m_thread;
    std::function<void()> m_release;
};
