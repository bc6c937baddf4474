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

    // Any thread: TRUE on the thread that runs the body now, for checks of single-thread methods.
    BOOL IsRunThread() const;
    // Any thread: TRUE from a stop request (or the end of the run) until the next start.
    BOOL IsStopRequested() const { return m_bStopRequested; }
    // Manual-reset, set while IsStopRequested: a run's waits include it to end at a stop.
    HANDLE GetStopEvent() const { return m_hStopEvent; }

protected:
    // The stop hand-shake of a run whose owner may learn of its end from an event of its own (a
    // "stopper") instead of the run's usual end notice.
    // Owner's thread, before CreateQThread: a new run, not asked to stop.
    void BeginStopHandshake();
    // Any thread: asks the run to stop. TRUE when a run was going; a stopper given then is set
    // at the run's end in place of its usual end notice.
    BOOL RequestStop(HANDLE hStopper);
    // The run's thread as it ends (or the owner when the run could not start): takes no more
    // stoppers and gives the event to set: the stopper if one was given, else hUsualEnd.
    HANDLE EndStopHandshake(HANDLE hUsualEnd);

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

    std::mutex m_stopLock; // the stop request, the stopper and the run's end agree under it
    std::atomic<BOOL> m_bStopRequested{TRUE};
    BOOL m_bRunEnded = TRUE;
    HANDLE m_hStopper = nullptr;
    HANDLE m_hStopEvent;
};
