/*
 * Implements events, mutexes and semaphores as waitable objects behind handles, and critical
 * sections as plain pthread mutexes. For each object, IsSignaled tests whether a thread may pass
 * and Acquire makes the state change that passing costs. The create and open calls share one
 * process-wide name table; the other object calls turn a handle back into its object and change
 * its state. Critical sections use neither handles nor names.
 */
#include "win/Sync.h"
#include "win/Thread.h"

#include "WaitInternal.h"

#include <map>
#include <string>

namespace win
{
namespace
{

class Event : public Waitable
{
public:
    Event(bool manualReset, bool initialState) : m_manualReset(manualReset), m_set(initialState) {}

    bool IsSignaled(DWORD) const override { return m_set; }
    // Passing an auto-reset event uses the signal up, so one Set lets one waiter through; a
    // manual-reset event stays set until Reset or Pulse.
    void Acquire(DWORD) override
    {
        if (!m_manualReset)
            m_set = false;
    }

    void Set()
    {
        StateChange change(*this);
        m_set = true;
        change.WakeWaiters();
    }
    void Reset()
    {
        std::lock_guard lock(StateLock());
        m_set = false;
    }
    void Pulse()
    {
        StateChange change(*this);
        // Waiters are dealt with before the event is cleared. It ends up unset even if it was set
        // before, so a thread that starts waiting later finds no signal.
        change.PulseWaiters(m_manualReset);
        m_set = false;
    }

private:
    const bool m_manualReset;
    bool m_set;
};

// Owned by thread id, with 0 meaning free, and re-entrant: the owner still sees it as signaled.
// Two Acquires by one thread bring m_count to 2, and it then takes two Releases to free it for
// others.
class Mutex : public Waitable
{
public:
    bool IsSignaled(DWORD threadId) const override { return m_owner == 0 || m_owner == threadId; }
    void Acquire(DWORD threadId) override
    {
        m_owner = threadId;
        ++m_count;
    }
    bool Release(DWORD threadId)
    {
        StateChange change(*this);
        // Checked before the count is touched: m_count is unsigned, so lowering it on a free mutex
        // would wrap it from 0.
        if (m_owner != threadId)
            return false;
        if (--m_count == 0)
        {
            m_owner = 0;
            change.WakeWaiters();
        }
        return true;
    }
    void TakeInitial(DWORD threadId)
    {
        std::lock_guard lock(StateLock());
        Acquire(threadId);
    }

private:
    DWORD m_owner = 0;
    DWORD m_count = 0;
};

class Semaphore : public Waitable
{
public:
    Semaphore(LONG initial, LONG maximum) : m_count(initial), m_maximum(maximum) {}

    bool IsSignaled(DWORD) const override { return m_count > 0; }
    void Acquire(DWORD) override { --m_count; }
    bool Release(LONG count, LONG* previous)
    {
        StateChange change(*this);
        // Compared by subtraction because m_count + count could overflow a LONG. With a maximum of
        // 5 and a count of 3, releasing 3 fails (3 > 2) and changes nothing, *previous included;
        // releasing 2 brings the count to 5.
        if (count <= 0 || count > m_maximum - m_count)
            return false;
        if (previous)
            *previous = m_count;
        m_count += count;
        change.WakeWaiters();
        return true;
    }

private:
    LONG m_count;
    const LONG m_maximum;
};

// Names of named objects. An entry lasts as long as some handle keeps its object alive.
struct NameTable
{
    std::mutex lock;
    std::map<std::string, std::weak_ptr<KernelObject>> objects;
};

NameTable& Names()
{
    // Allocated once and never deleted, so the table stays usable by code that runs during static
    // destruction at exit.
    static NameTable* names = new NameTable;
    return *names;
}

// Creates a named or unnamed object, or opens the existing object of that name
// (ERROR_ALREADY_EXISTS). `made` tells whether a new object was made.
template <class T, class Make> HANDLE CreateNamed(LPCSTR name, Make make, bool* made = nullptr)
{
    if (made)
        *made = false;
    if (!name || !*name)
    {
        if (made)
            *made = true;
        SetLastError(ERROR_SUCCESS);
        return NewHandle(make());
    }
    NameTable& names = Names();
    // Held from look-up to insertion, so two threads creating the same name at once end up with
    // one object.
    std::lock_guard lock(names.lock);
    auto& slot = names.objects[name];
    if (auto existing = slot.lock())
    {
        if (!std::dynamic_pointer_cast<T>(existing))
        {
            SetLastError(ERROR_INVALID_HANDLE); // the name belongs to an object of another kind
            return nullptr;
        }
        HANDLE handle = NewHandle(std::move(existing));
        SetLastError(ERROR_ALREADY_EXISTS);
        return handle;
    }
    std::shared_ptr<T> object = make();
    slot = object;
    // Making a new named object also sweeps out the entries of dead ones, which would otherwise
    // pile up. The new entry survives because `object` still holds a reference.
    for (auto it = names.objects.begin(); it != names.objects.end();)
        it = it->second.expired() ? names.objects.erase(it) : std::next(it);
    if (made)
        *made = true;
    SetLastError(ERROR_SUCCESS);
    return NewHandle(std::move(object));
}

template <class T> HANDLE OpenNamed(LPCSTR name)
{
    if (!name || !*name)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    NameTable& names = Names();
    std::lock_guard lock(names.lock);
    auto it = names.objects.find(name);
    std::shared_ptr<KernelObject> existing =
        it == names.objects.end() ? nullptr : it->second.lock();
    if (!existing)
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    if (!std::dynamic_pointer_cast<T>(existing))
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return NewHandle(std::move(existing));
}

} // namespace
} // namespace win

using win::Event;
using win::Mutex;
using win::Semaphore;

HANDLE CreateEvent(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCSTR lpName)
{
    return win::CreateNamed<Event>(
        lpName, [&] { return std::make_shared<Event>(bManualReset, bInitialState); });
}

HANDLE OpenEvent(DWORD, BOOL, LPCSTR lpName)
{
    return win::OpenNamed<Event>(lpName);
}

BOOL SetEvent(HANDLE hEvent)
{
    auto event = win::HandleAs<Event>(hEvent);
    if (!event)
        return FALSE;
    event->Set();
    return TRUE;
}

BOOL ResetEvent(HANDLE hEvent)
{
    auto event = win::HandleAs<Event>(hEvent);
    if (!event)
        return FALSE;
    event->Reset();
    return TRUE;
}

BOOL PulseEvent(HANDLE hEvent)
{
    auto event = win::HandleAs<Event>(hEvent);
    if (!event)
        return FALSE;
    event->Pulse();
    return TRUE;
}

HANDLE CreateMutex(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCSTR lpName)
{
    // Filled by the lambda, which runs only when a new object is needed; it stays null when an
    // existing mutex was opened.
    std::shared_ptr<Mutex> made;
    HANDLE handle =
        win::CreateNamed<Mutex>(lpName, [&] { return made = std::make_shared<Mutex>(); });
    // Only a new mutex is owned at once; opening an existing name grants no ownership.
    if (handle && made && bInitialOwner)
        made->TakeInitial(GetCurrentThreadId());
    return handle;
}

HANDLE OpenMutex(DWORD, BOOL, LPCSTR lpName)
{
    return win::OpenNamed<Mutex>(lpName);
}

BOOL ReleaseMutex(HANDLE hMutex)
{
    auto mutex = win::HandleAs<Mutex>(hMutex);
    if (!mutex)
        return FALSE;
    if (!mutex->Release(GetCurrentThreadId()))
    {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}

HANDLE CreateSemaphore(LPSECURITY_ATTRIBUTES, LONG lInitialCount, LONG lMaximumCount, LPCSTR lpName)
{
    // Checked before the name is looked up, so bad counts fail even for an existing semaphore. It
    // also establishes the rule that Release keeps: 0 <= m_count <= m_maximum.
    if (lMaximumCount <= 0 || lInitialCount < 0 || lInitialCount > lMaximumCount)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return win::CreateNamed<Semaphore>(
        lpName, [&] { return std::make_shared<Semaphore>(lInitialCount, lMaximumCount); });
}

HANDLE OpenSemaphore(DWORD, BOOL, LPCSTR lpName)
{
    return win::OpenNamed<Semaphore>(lpName);
}

BOOL ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount, LPLONG lpPreviousCount)
{
    auto semaphore = win::HandleAs<Semaphore>(hSemaphore);
    if (!semaphore)
        return FALSE;
    if (!semaphore->Release(lReleaseCount, lpPreviousCount))
    {
        // Release reports one failure for two causes; the sign of the count tells them apart.
        SetLastError(lReleaseCount <= 0 ? ERROR_INVALID_PARAMETER : ERROR_TOO_MANY_POSTS);
        return FALSE;
    }
    return TRUE;
}

void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    // A thread may enter a section it already holds; with a default mutex the second lock could
    // deadlock. Each successful enter needs its own leave.
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&lpCriticalSection->Mutex, &attr);
    pthread_mutexattr_destroy(&attr);
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD)
{
    InitializeCriticalSection(lpCriticalSection);
    return TRUE;
}

void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    pthread_mutex_lock(&lpCriticalSection->Mutex);
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    return pthread_mutex_trylock(&lpCriticalSection->Mutex) == 0;
}

void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    pthread_mutex_unlock(&lpCriticalSection->Mutex);
}

void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    // The section must be free by now: POSIX leaves destroying a locked mutex undefined.
    pthread_mutex_destroy(&lpCriticalSection->Mutex);
}
