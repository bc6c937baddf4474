// Base of the worker-thread objects: a subclass gives the body (Run), an owner starts it with
// CreateQThread, asks it to end with Exit and waits for its end where it must see it.
#pragma once

#include "win/WinTypes.h"

#include <atomic>
#include <mutex>

class CQThread
{
public:
    CQThread();

    // The virtual operations keep this order: body, parameter, destructor, suspend, resume, exit.
    virtual DWORD Run() = 0;
    // The parameter given to CreateQThread.
    virtual LPVOID ThreadParam();
    // Waits for a body that still runs, so the object is never freed under it.
    virtual ~CQThread();
    // Hold and release a thread created with CREATE_SUSPENDED; the previous suspend count, or
    // (DWORD)-1 on failure.
    virtual DWORD Suspend();
    virtual DWORD Resume();
    // Asks the body to end (sets the exit flag) and returns at once; callable from any thread.
    // The object lets go of its thread, so CreateQThread may start another.
    virtual void Exit();

    // Starts a thread that runs the body once. FALSE while a body of this object still runs
    // (two bodies would share one object) or when the thread cannot be created.
    BOOL CreateQThread(LPVOID pParam, DWORD dwCreationFlags);
    // Priority value of the thread: 128 and above run it above the normal priority.
    BOOL SetQThreadPriority(int nPriority);
    // Manual-reset event, set when the body has returned (and while no body runs).
    HANDLE GetEndEvent() const { return m_hEndEvent; }

    static constexpr int PRIORITY_HIGH = 128;

protected:
    // Set by Exit; a body polls it. Subclasses may clear it before a start.
    std::atomic<BOOL> m_bExit;

private:
    static DWORD WINAPI ThreadEntry(LPVOID pThis);

    std::atomic<bool> m_bDestroying;
    std::mutex m_lock; // the thread handle is let go from any thread
    HANDLE m_hThread;
    std::atomic<DWORD> m_dwThreadId;
    HANDLE m_hEndEvent;
    LPVOID m_pParam;
};
