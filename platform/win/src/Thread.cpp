/*
 * Runs Win32-style threads on std::thread. CreateThread makes the thread object and its message
 * queue, starts the system thread at Run and stores it with Attach; the new thread waits at a gate
 * until it is attached and its suspend count is 0. When the start routine returns, the thread ends
 * its messages, records its exit code and queues itself for one reaper thread, which joins it and
 * then sets the object. A thread started elsewhere has no thread object, so its id and priority
 * live in thread-local variables.
 */
#include "win/Thread.h"
#include "win/Sync.h"

#include "ThreadInternal.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace win
{
namespace
{

// Ids run 4, 8, 12 and so on; a thread-local id of 0 means that none has been given yet.
std::atomic<DWORD> g_nextThreadId{4};
thread_local DWORD t_threadId = 0;
// Priority of a thread not started by CreateThread.
thread_local int t_priority = THREAD_PRIORITY_NORMAL;

const HANDLE kCurrentThread = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));

class ThreadObject : public LatchObject
{
public:
    ThreadObject(DWORD id, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD suspendCount)
        : m_id(id), m_start(start), m_parameter(parameter), m_suspendCount(suspendCount)
    {
    }

    DWORD Id() const { return m_id; }
    DWORD ExitCode() const { return m_exitCode.load(); }
    std::atomic<int> m_priority{THREAD_PRIORITY_NORMAL};

    // Holds its own reference to the object, so the thread can finish even if its handle has been
    // closed meanwhile.
    static void Run(std::shared_ptr<ThreadObject> self)
    {
        t_self = self;
        self->RunHere();
        // Thread-local clean-ups that run after this find no thread object, and a priority call
        // with the pseudo handle then uses t_priority.
        t_self.reset();
        HandToReaper(std::move(self));
    }

    // Keeps the system thread until CreateThread has handed it over; then the thread may run.
    void Attach(std::thread thread)
    {
        std::lock_guard lock(m_lock);
        m_thread = std::move(thread);
        m_gate.notify_all();
    }

    static thread_local std::shared_ptr<ThreadObject> t_self;

    // Returns the count before the call. A thread created suspended has count 1: the first call
    // returns 1 and opens the gate, a second returns 0 and changes nothing.
    DWORD Resume()
    {
        std::lock_guard lock(m_lock);
        const DWORD previous = m_suspendCount;
        if (m_suspendCount > 0 && --m_suspendCount == 0)
            m_gate.notify_all();
        return previous;
    }

    // Works only before the start routine is entered; a thread past the gate cannot be held again.
    // On a count of 1 it returns 1 and leaves 2, so two resumes are then needed.
    DWORD Suspend()
    {
        std::lock_guard lock(m_lock);
        if (m_started)
            return static_cast<DWORD>(-1);
        return m_suspendCount++;
    }

private:
    void RunHere()
    {
        AdoptThreadId(m_id);
        {
            std::unique_lock lock(m_lock);
            // Testing joinable makes the thread wait for Attach; without it a short routine could
            // end before m_thread is filled, leaving the reaper nothing to join. Setting m_started
            // under the same lock means Suspend either raises the count in time or is refused.
            m_gate.wait(lock, [&] { return m_suspendCount == 0 && m_thread.joinable(); });
            m_started = true;
        }
        const DWORD code = m_start(m_parameter);
        EndThreadMessages(true);
        // Stored before the handover, so whoever is released by the reaper's Set reads the final
        // code and not STILL_ACTIVE.
        m_exitCode = code;
    }

    // The handle is signalled only once the system thread has really ended, after the
    // thread-local clean-ups of the libraries it used (Qt's among them): whoever waits for it
    // may then unload or end the process safely. A thread cannot join itself, so one reaper
    // thread joins the ended threads and signals their handles.
    static void HandToReaper(std::shared_ptr<ThreadObject> ended)
    {
        // Never destroyed: the reaper waits on it while the process ends.
        struct Reaper
        {
            std::mutex lock;
            std::condition_variable wake;
            std::deque<std::shared_ptr<ThreadObject>> queue;
        };
        // The first thread to end starts the reaper; initialisation of a function-local static
        // runs once even if several threads end together.
        static Reaper* const reaper = []
        {
            auto* r = new Reaper;
            std::thread(
                [r]
                {
                    for (;;)
                    {
                        std::shared_ptr<ThreadObject> next;
                        {
                            std::unique_lock guard(r->lock);
                            r->wake.wait(guard, [r] { return !r->queue.empty(); });
                            next = std::move(r->queue.front());
                            r->queue.pop_front();
                        }
                        // The system thread is moved out under the lock but joined without it, so
                        // Resume and Suspend calls on this object do not block during the join.
                        std::thread system;
                        {
                            std::lock_guard guard(next->m_lock);
                            system = std::move(next->m_thread);
                        }
                        system.join();
                        next->Set();
                    }
                })
                .detach();
            return r;
        }();
        std::lock_guard guard(reaper->lock);
        reaper->queue.push_back(std::move(ended));
        reaper->wake.notify_one();
    }

    std::mutex m_lock;
    const DWORD m_id;
    const LPTHREAD_START_ROUTINE m_start;
    const LPVOID m_parameter;
    std::atomic<DWORD> m_exitCode{STILL_ACTIVE};
    std::condition_variable m_gate;
    DWORD m_suspendCount;
    bool m_started = false;
    std::thread m_thread; // joined by the reaper once the thread has ended
};

thread_local std::shared_ptr<ThreadObject> ThreadObject::t_self;

// The thread object of a handle (the pseudo handle means the calling thread), or null.
std::shared_ptr<ThreadObject> ThreadOf(HANDLE hThread)
{
    if (hThread == kCurrentThread)
        return ThreadObject::t_self;
    return HandleAs<ThreadObject>(hThread);
}

} // namespace

DWORD NewThreadId()
{
    return g_nextThreadId.fetch_add(4);
}

void AdoptThreadId(DWORD threadId)
{
    t_threadId = threadId;
}

} // namespace win

using win::ThreadObject;

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE lpStartAddress,
                    LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId)
{
    if (!lpStartAddress)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const DWORD id = win::NewThreadId();
    auto thread = std::make_shared<ThreadObject>(id, lpStartAddress, lpParameter,
                                                 (dwCreationFlags & CREATE_SUSPENDED) ? 1 : 0);
    win::CreateQueueFor(id);
    try
    {
        thread->Attach(std::thread(ThreadObject::Run, thread));
    }
    catch (const std::system_error&)
    {
        win::RemoveQueue(id);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Unless created suspended, the thread may already be running, or have ended, before its id is
    // written and its handle made; the local shared pointer keeps the object alive until then.
    if (lpThreadId)
        *lpThreadId = id;
    return win::NewHandle(thread);
}

HANDLE GetCurrentThread()
{
    return win::kCurrentThread;
}

DWORD GetCurrentThreadId()
{
    // A thread not started by CreateThread gets its id on the first call and keeps it.
    if (win::t_threadId == 0)
        win::t_threadId = win::NewThreadId();
    return win::t_threadId;
}

DWORD GetThreadId(HANDLE hThread)
{
    if (hThread == win::kCurrentThread)
        return GetCurrentThreadId();
    auto thread = win::HandleAs<ThreadObject>(hThread);
    return thread ? thread->Id() : 0;
}

BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode)
{
    auto thread = win::HandleAs<ThreadObject>(hThread);
    if (!thread || !lpExitCode)
    {
        if (thread)
            SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpExitCode = thread->ExitCode();
    return TRUE;
}

DWORD ResumeThread(HANDLE hThread)
{
    auto thread = win::HandleAs<ThreadObject>(hThread);
    return thread ? thread->Resume() : static_cast<DWORD>(-1);
}

DWORD SuspendThread(HANDLE hThread)
{
    auto thread = win::HandleAs<ThreadObject>(hThread);
    if (!thread)
        return static_cast<DWORD>(-1);
    const DWORD previous = thread->Suspend();
    if (previous == static_cast<DWORD>(-1))
        SetLastError(ERROR_NOT_SUPPORTED);
    return previous;
}

// The value is only remembered for GetThreadPriority; no scheduling call is made with it.
BOOL SetThreadPriority(HANDLE hThread, int nPriority)
{
    if (hThread == win::kCurrentThread && !ThreadObject::t_self)
    {
        win::t_priority = nPriority;
        return TRUE;
    }
    auto thread = win::ThreadOf(hThread);
    if (!thread)
        return FALSE;
    thread->m_priority = nPriority;
    return TRUE;
}

int GetThreadPriority(HANDLE hThread)
{
    if (hThread == win::kCurrentThread && !ThreadObject::t_self)
        return win::t_priority;
    auto thread = win::ThreadOf(hThread);
    return thread ? thread->m_priority.load() : THREAD_PRIORITY_ERROR_RETURN;
}
