/*
 * Gives threads a Win32-style message system: window classes and windows, posted and sent
 * messages, timers and the loops that read them. Posting appends to the target thread's queue and
 * returns; sending to another thread queues a shared record and waits until that thread answers
 * it, which it does while reading messages or waiting in a send of its own. One process-wide mutex
 * guards the tables and queues and is released before a window procedure runs, since procedures
 * call back into these functions. Calls on other programs' windows go to the shared-window layer,
 * which is also told of changes to top-level windows here.
 */
#include "win/Message.h"
#include "win/Sync.h"
#include "win/Thread.h"
#include "win/Time.h"

#include "SharedWindowsInternal.h"
#include "ThreadInternal.h"
#include "WaitInternal.h"
#include "win/TextCase.h"

#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <deque>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace win
{
namespace
{

// Everything below is guarded by MessageLock(): queue contents, the queue and window tables and the
// fields of windows. It is also the state lock of the queues and of the messages sent to them as
// waitable objects. Window procedures are always called without it.
std::mutex& MessageLock()
{
    // A plain, non-recursive mutex: code that holds it may call the helpers with Locked in their
    // name, but not CurrentQueue, Share, NoteTitle, CallProc or AnswerSentMessages, which lock it
    // themselves.
    static std::mutex* lock = new std::mutex; // outlives threads still ending at exit
    return *lock;
}

// One send between threads, owned jointly by the waiting sender and the receiver's queue, so
// either side can let go first. A sender that times out leaves the record queued, and the receiver
// can still write its answer into valid memory.
struct SentMessage : Waitable
{
    SentMessage(HWND h, UINT m, WPARAM w, LPARAM l)
        : Waitable(&MessageLock()), hwnd(h), message(m), wParam(w), lParam(l)
    {
    }
    bool IsSignaled(DWORD) const override { return done; }

    const HWND hwnd;
    const UINT message;
    const WPARAM wParam;
    const LPARAM lParam;
    // Stays 0 if the receiving thread ends before answering, and that 0 is what the sender then
    // gets.
    LRESULT result = 0;
    bool done = false;
};

// No WM_TIMER is queued for a timer. Retrieve makes one up when due has passed, so a timer that is
// several periods late still yields a single message.
struct Timer
{
    HWND hwnd;
    UINT_PTR id;
    UINT elapse;
    TIMERPROC proc;
    WaitClock::time_point due;
};

class ThreadQueue;

// Signalled while messages sent to the thread wait for an answer; a thread waiting in SendMessage
// watches this so it can answer them.
class SentView : public Waitable
{
public:
    explicit SentView(const ThreadQueue& queue) : Waitable(&MessageLock()), m_queue(queue) {}
    bool IsSignaled(DWORD) const override;
    using Waitable::WakeWaiters;

private:
    // Refers to the queue that contains this view as a member, so the two have the same lifetime.
    const ThreadQueue& m_queue;
};

// One thread's posted and sent messages, timers and quit flag. Any thread may add to it under
// MessageLock(), while its own thread does the reading. m_generation counts arrivals and
// m_seenGeneration is that count at the last read that found nothing, so a message that a filter
// passed over does not keep waking the same wait.
class ThreadQueue : public Waitable
{
public:
    explicit ThreadQueue(DWORD threadId) : Waitable(&MessageLock()), m_threadId(threadId) {}
    ~ThreadQueue() override
    {
        if (m_wakeFd >= 0)
            close(m_wakeFd);
    }

    // Something to read: a send, or anything that arrived since a read found the queue empty.
    bool IsSignaled(DWORD) const override
    {
        // With both counts at 5 the queue is quiet even if an unwanted message still lies in
        // m_posted; the next Notify makes m_generation 6 and the reader wakes. Sends are tested on
        // their own because they must be answered whatever the reader has seen.
        return !m_sent.empty() || m_generation != m_seenGeneration || TimerDue(WaitClock::now());
    }
    WaitClock::time_point DueTime() const override
    {
        // max() means that there is no timer; DispatchPending tests for exactly this value.
        auto due = WaitClock::time_point::max();
        for (const Timer& timer : m_timers)
            due = std::min(due, timer.due);
        return due;
    }
    bool TimerDue(WaitClock::time_point now) const
    {
        return std::any_of(m_timers.begin(), m_timers.end(),
                           [&](const Timer& t) { return t.due <= now; });
    }

    // Tells waiters, and an outside event loop, that something arrived.
    void Notify()
    {
        ++m_generation;
        WakeWaiters();
        SignalWakeFd();
    }
    void NotifySent()
    {
        // Both sets of waiters need the wake-up: a thread blocked in Send watches m_sentView,
        // while one blocked in GetMessage watches the queue itself.
        m_sentView.WakeWaiters();
        Notify();
    }
    void SignalWakeFd()
    {
        if (m_wakeFd >= 0)
        {
            // An eventfd adds each written value to its counter, so repeated signals merge and one
            // read in DispatchPending clears them. If the non-blocking write fails because the
            // counter is full, the descriptor is readable anyway, so the result can be ignored.
            const uint64_t one = 1;
            [[maybe_unused]] ssize_t written = write(m_wakeFd, &one, sizeof one);
        }
    }

    const DWORD m_threadId;
    std::deque<MSG> m_posted;
    std::deque<std::shared_ptr<SentMessage>> m_sent;
    std::vector<Timer> m_timers;
    // A flag and not a queued message: Retrieve makes up the WM_QUIT once no matching posted
    // message is left.
    bool m_quit = false;
    int m_quitCode = 0;
    // Set when the thread stops handling messages. Holders of a reference still see the object,
    // but LiveQueueLocked no longer returns it, so nothing new can be queued through that path.
    bool m_dead = false;
    // Stays -1 until the owning thread first calls QueueWakeFd; from then on the queue owns the
    // descriptor.
    int m_wakeFd = -1;
    uint64_t m_generation = 0;
    uint64_t m_seenGeneration = 0;
    UINT_PTR m_nextThreadTimerId = 1;
    SentView m_sentView{*this};
};

bool SentView::IsSignaled(DWORD) const
{
    return !m_queue.m_sent.empty();
}

// A window as the table keeps it. A copied shared_ptr keeps the object alive but does not freeze
// it, so its fields must still be read and written under MessageLock().
struct Window
{
    HWND hwnd;
    DWORD threadId;
    WNDPROC proc;
    HWND parent;
    HINSTANCE instance;
    LONG_PTR userData = 0;
    LONG_PTR id = 0;
    LONG style = 0;
    LONG exStyle = 0;
    // Holds the lower-case key from the class table, not the spelling the caller gave, so names
    // must be lowered before they are compared with it.
    std::string className;
    std::string title;
    uint64_t zOrder = 0; // a top-level window's place in the z-order (NextZOrder)
    // DestroyWindow sets this before the destroy messages go out. A second DestroyWindow from
    // inside them then does nothing, and the window drops out of the top-level searches although
    // its procedure still receives messages.
    bool destroying = false;
};

// The style bit of a child window (the window layer's WS_CHILD), of a visible window
// (WS_VISIBLE) and the extended style bit of a tool window (WS_EX_TOOLWINDOW).
constexpr LONG kChildStyle = 0x40000000L;
constexpr LONG kVisibleStyle = 0x10000000L;
constexpr LONG kToolWindowExStyle = 0x00000080L;

// A place at the top of the z-order of the user's programs together: the time, which every
// program reads from the same clock, made to rise with every call in this one.
uint64_t NextZOrder()
{
    static std::atomic<uint64_t> last{0};
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t next = uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
    // If the clock reads 500 and the last value was 500, the result is 501. If another thread
    // stores 501 in the meantime, the failed exchange loads 501 into previous and the next try
    // gives 502, so two calls cannot share a place.
    uint64_t previous = last.load();
    do
        next = std::max(next, previous + 1);
    while (!last.compare_exchange_weak(previous, next));
    return next;
}

// The style is tested as well as the parent because Destroy clears the parent of a child that
// lives on another thread; without the test such an orphan would turn into a top-level window.
bool IsTopLevelLocked(const Window& window)
{
    return !window.parent && !(window.style & kChildStyle) && !window.destroying;
}

struct WindowClass
{
    std::string name;
    WNDPROC proc;
    HINSTANCE instance;
};

struct Tables
{
    std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>> queues;
    std::unordered_map<uintptr_t, std::shared_ptr<Window>> windows;
    std::map<std::string, WindowClass> classes; // by lower-case name
    std::map<std::string, UINT> registeredMessages;
    // Handles grow by 2 and are not reused, so a lower handle means an older window. The
    // FindWindow searches use that as their order.
    uintptr_t nextWindow = 0x10010;
    ATOM nextAtom = 0xC000;
};

Tables& T()
{
    static Tables* tables = new Tables; // outlives threads still ending at exit
    return *tables;
}

// The calling thread's queue; its end is seen by the holder when the thread ends.
struct QueueHolder
{
    std::shared_ptr<ThreadQueue> queue;
    ~QueueHolder()
    {
        // Cleans up a thread that ends without having called EndThreadMessages. Other thread-local
        // objects may already be destroyed at this point, so false is passed and no window
        // procedure is called.
        if (queue && !queue->m_dead)
            EndThreadMessages(false);
    }
};
thread_local QueueHolder t_queue;

std::shared_ptr<ThreadQueue> CurrentQueue()
{
    // The thread-local reference spares the lock after a thread's first call. On that first call
    // the slot may already hold a queue from CreateQueueFor, perhaps with messages waiting in it,
    // and this thread must adopt that one.
    if (t_queue.queue)
        return t_queue.queue;
    const DWORD me = GetCurrentThreadId();
    std::lock_guard lock(MessageLock());
    auto& slot = T().queues[me];
    if (!slot)
        slot = std::make_shared<ThreadQueue>(me);
    t_queue.queue = slot;
    return slot;
}

// With MessageLock() held; the reference lasts while the lock is held and the table unchanged
// (a copy keeps the window longer). The look-ups that only read a field take no copy: they run
// for every window at every step of a walk over a family.
const std::shared_ptr<Window>& FindWindowLocked(HWND hwnd)
{
    // Gives the returned reference something to refer to when the handle is unknown; callers test
    // it for null.
    static const std::shared_ptr<Window> none;
    auto it = T().windows.find(reinterpret_cast<uintptr_t>(hwnd));
    return it == T().windows.end() ? none : it->second;
}

std::shared_ptr<ThreadQueue> LiveQueueLocked(DWORD threadId)
{
    auto it = T().queues.find(threadId);
    if (it == T().queues.end() || it->second->m_dead)
        return nullptr;
    return it->second;
}

// Tells the shared-window list how a top-level window of this program stands now.
void Share(HWND hwnd)
{
    // The entry is copied under the lock and passed on after its release, so NoteSharedWindow runs
    // without MessageLock(). Child windows and those being destroyed are left out.
    SharedEntry entry;
    {
        std::lock_guard lock(MessageLock());
        auto window = FindWindowLocked(hwnd);
        if (!window || !IsTopLevelLocked(*window))
            return;
        entry = {window->className, window->title, (window->style & kVisibleStyle) != 0,
                 (window->exStyle & kToolWindowExStyle) != 0, window->zOrder};
    }
    NoteSharedWindow(hwnd, entry);
}

// A window's title as the window table keeps it, for FindWindow and the shared-window list.
void NoteTitle(HWND hwnd, LPCSTR text)
{
    {
        std::lock_guard lock(MessageLock());
        auto window = FindWindowLocked(hwnd);
        if (!window)
            return;
        window->title = text ? text : "";
    }
    Share(hwnd);
}

void PlaceInZOrder(HWND hwnd, bool top)
{
    {
        std::lock_guard lock(MessageLock());
        auto window = FindWindowLocked(hwnd);
        if (!window)
            return;
        // Lowering gives place 0, below whatever NextZOrder returns. Several lowered windows
        // therefore tie, and EnumWindows falls back on its order by program and handle.
        window->zOrder = top ? NextZOrder() : 0;
    }
    Share(hwnd);
}

LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The procedure is looked up for each message, so a new GWLP_WNDPROC takes effect from the
    // next one. It runs after the lock is released and may create, destroy or message windows, its
    // own included. An unknown window gives 0.
    WNDPROC proc = nullptr;
    {
        std::lock_guard lock(MessageLock());
        if (const auto& window = FindWindowLocked(hwnd))
            proc = window->proc;
    }
    const LRESULT result = proc ? proc(hwnd, message, wParam, lParam) : 0;
    // A title counts once the procedure accepts it with a nonzero result, such as the TRUE of
    // DefWindowProc. NoteTitle looks the window up again because the procedure may have destroyed
    // it.
    if (message == WM_SETTEXT && proc && result)
        NoteTitle(hwnd, reinterpret_cast<LPCSTR>(lParam));
    return result;
}

// Answers every message sent to the queue's thread (called on that thread).
void AnswerSentMessages(ThreadQueue& queue)
{
    for (;;)
    {
        // Each message leaves the queue before its procedure runs. A procedure that sends to
        // another thread can re-enter this loop while it waits, and then picks up the next message
        // and not the same one again.
        std::shared_ptr<SentMessage> sent;
        {
            std::lock_guard lock(MessageLock());
            if (queue.m_sent.empty())
                return;
            sent = std::move(queue.m_sent.front());
            queue.m_sent.pop_front();
        }
        const LRESULT result = CallProc(sent->hwnd, sent->message, sent->wParam, sent->lParam);
        std::lock_guard lock(MessageLock());
        sent->result = result;
        sent->done = true;
        sent->WakeWaiters();
    }
}

bool Matches(const MSG& msg, HWND filter, UINT low, UINT high)
{
    // WM_QUIT passes every filter, so a loop that reads a single window's messages still comes to
    // its end.
    if (msg.message == WM_QUIT)
        return true;
    // The handle -1 asks for messages that belong to no window, such as those from
    // PostThreadMessage.
    if (filter == reinterpret_cast<HWND>(static_cast<intptr_t>(-1)))
    {
        if (msg.hwnd)
            return false;
    }
    else if (filter && msg.hwnd != filter)
        return false;
    // 0 and 0 mean no range. Otherwise both ends are included: with low 0x100 and high 0x108,
    // message 0x108 passes and 0x109 does not.
    return (low == 0 && high == 0) || (msg.message >= low && msg.message <= high);
}

MSG MakeMsg(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG msg{};
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = GetTickCount();
    return msg;
}

// Takes (or looks at) the next message for the calling thread without waiting.
bool Retrieve(ThreadQueue& queue, MSG* out, HWND filter, UINT low, UINT high, bool remove)
{
    // The order is fixed: sent messages are answered first, then comes the oldest matching posted
    // message, then quit, then the timer that is longest overdue. Quit therefore waits behind
    // matching posted messages, and timers wait behind both. Sends are answered whatever the
    // filter says, and before the lock, which AnswerSentMessages takes itself.
    AnswerSentMessages(queue);
    std::lock_guard lock(MessageLock());
    for (auto it = queue.m_posted.begin(); it != queue.m_posted.end(); ++it)
    {
        if (Matches(*it, filter, low, high))
        {
            *out = *it;
            if (remove)
                queue.m_posted.erase(it);
            return true;
        }
    }
    if (queue.m_quit)
    {
        *out = MakeMsg(nullptr, WM_QUIT, static_cast<WPARAM>(queue.m_quitCode), 0);
        // A look that does not remove leaves the flag set, so the next read meets the quit again.
        if (remove)
            queue.m_quit = false;
        return true;
    }
    const auto now = WaitClock::now();
    Timer* next = nullptr;
    for (Timer& timer : queue.m_timers)
    {
        // Testing a made-up WM_TIMER lets the window and range filters apply to timers just as
        // they do to posted messages.
        MSG probe{};
        probe.hwnd = timer.hwnd;
        probe.message = WM_TIMER;
        if (timer.due <= now && Matches(probe, filter, low, high) &&
            (!next || timer.due < next->due))
            next = &timer;
    }
    if (next)
    {
        *out = MakeMsg(next->hwnd, WM_TIMER, next->id, reinterpret_cast<LPARAM>(next->proc));
        // The next period counts from now and not from the old due time: a 100 ms timer read 250
        // ms late is due again in 100 ms, and the missed periods are not made up.
        if (remove)
            next->due = now + std::chrono::milliseconds(next->elapse);
        return true;
    }
    // Everything there has been looked at: a wait now waits for something new.
    queue.m_seenGeneration = queue.m_generation;
    return false;
}

void WaitForInput(ThreadQueue& queue, WaitClock::time_point deadline)
{
    // The set of objects is empty and the queue is the one thing waited for. Callers read the
    // queue again afterwards to learn what came, if anything did.
    static const WaitSet none;
    WaitObjects(none, false, deadline, &queue);
}

// Sends and waits for the answer until `deadline`; false if the window is gone or time ran out.
bool Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, WaitClock::time_point deadline,
          LRESULT* result)
{
    *result = 0;
    const DWORD me = GetCurrentThreadId();
    // Fetched before the lock below because CurrentQueue takes it too.
    std::shared_ptr<ThreadQueue> mine = CurrentQueue();
    std::shared_ptr<SentMessage> sent;
    {
        std::lock_guard lock(MessageLock());
        auto window = FindWindowLocked(hwnd);
        if (!window)
        {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return false;
        }
        if (window->threadId != me)
        {
            auto target = LiveQueueLocked(window->threadId);
            if (!target)
            {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return false;
            }
            sent = std::make_shared<SentMessage>(hwnd, message, wParam, lParam);
            target->m_sent.push_back(sent);
            // The look-up, the push and the wake-up share one lock, so the target thread cannot
            // end in between. EndThreadMessages has either taken the queue out already, and the
            // send fails, or it finds this message and answers it with 0.
            target->NotifySent();
        }
    }
    // A window of the calling thread is called directly, like a function; the deadline plays no
    // part there.
    if (!sent)
    {
        *result = CallProc(hwnd, message, wParam, lParam);
        return true;
    }
    WaitSet reply;
    reply.Add(sent);
    for (;;)
    {
        // Watching m_sentView as well prevents a deadlock. If A sends to B and B's procedure sends
        // back to A, A wakes with a result that is neither WAIT_OBJECT_0 nor WAIT_TIMEOUT, answers
        // B below and goes on waiting for its own reply. Messages that are merely posted do not
        // interrupt this wait.
        const DWORD wait = WaitObjects(reply, false, deadline, &mine->m_sentView);
        if (wait == WAIT_OBJECT_0)
        {
            std::lock_guard lock(MessageLock());
            *result = sent->result;
            return true;
        }
        if (wait == WAIT_TIMEOUT)
        {
            SetLastError(ERROR_TIMEOUT);
            return false;
        }
        AnswerSentMessages(*mine);
    }
}

// Destroys a window and its children of this thread; with `notify` the procedures hear of it.
void Destroy(HWND hwnd, bool notify)
{
    // For a parent P with a child C the procedures see P WM_DESTROY, C WM_DESTROY, C WM_NCDESTROY,
    // P WM_NCDESTROY. P can thus still reach its children in WM_DESTROY, and they are gone by its
    // WM_NCDESTROY.
    if (notify)
        CallProc(hwnd, WM_DESTROY, 0, 0);
    // The children are collected before the first one is destroyed, since each destruction runs
    // procedures without the lock and erases from the very table walked here. Marking them at once
    // stops a procedure from starting to destroy a child already on this list.
    std::vector<HWND> children;
    {
        std::lock_guard lock(MessageLock());
        auto parent = FindWindowLocked(hwnd);
        for (auto& [key, window] : T().windows)
        {
            if (window->parent != hwnd)
                continue;
            if (parent && window->threadId == parent->threadId && !window->destroying)
            {
                window->destroying = true;
                children.push_back(window->hwnd);
            }
            else
                window->parent = nullptr; // a child on another thread outlives its parent
        }
    }
    for (HWND child : children)
        Destroy(child, notify);
    if (notify)
        CallProc(hwnd, WM_NCDESTROY, 0, 0);
    NoteSharedWindowGone(hwnd);
    std::lock_guard lock(MessageLock());
    // Procedures have run without the lock since the last look-up, so the earlier pointer is not
    // relied on and the entry is looked up afresh.
    auto window = FindWindowLocked(hwnd);
    if (!window)
        return;
    // Timers are kept in the thread's queue and not in the window, so they must be removed here or
    // they would go on yielding WM_TIMER for a handle that no longer exists.
    if (auto it = T().queues.find(window->threadId); it != T().queues.end())
        std::erase_if(it->second->m_timers, [&](const Timer& t) { return t.hwnd == hwnd; });
    T().windows.erase(reinterpret_cast<uintptr_t>(hwnd));
}

bool IsTimerSetLocked(const ThreadQueue& queue, HWND hwnd, UINT_PTR id, TIMERPROC proc)
{
    return std::any_of(queue.m_timers.begin(), queue.m_timers.end(),
                       [&](const Timer& t)
                       { return t.hwnd == hwnd && t.id == id && t.proc == proc; });
}

} // namespace

// Gives a thread its queue ahead of its own first message call, so that other threads can post to
// it at once. CurrentQueue on that thread later picks up the same object.
void CreateQueueFor(DWORD threadId)
{
    std::lock_guard lock(MessageLock());
    auto& slot = T().queues[threadId];
    if (!slot)
        slot = std::make_shared<ThreadQueue>(threadId);
}

// Takes the queue out of the table and does no more: unlike EndThreadMessages it leaves m_dead
// unset and does not answer waiting senders.
void RemoveQueue(DWORD threadId)
{
    std::lock_guard lock(MessageLock());
    T().queues.erase(threadId);
}

void EndThreadMessages(bool destroyWindows)
{
    // Runs on the ending thread. Its windows go first, while the queue is still live, so their
    // procedures can still send and post. Then the queue is marked dead, taken out of the table
    // and emptied under one lock, so no message can slip in between; later posts to the thread
    // fail.
    const DWORD me = GetCurrentThreadId();
    std::vector<HWND> mine;
    {
        std::lock_guard lock(MessageLock());
        for (auto& [key, window] : T().windows)
        {
            // Top-level windows of this thread; their children go with them.
            auto parent = window->parent ? FindWindowLocked(window->parent) : nullptr;
            if (window->threadId == me && !window->destroying &&
                !(parent && parent->threadId == me))
            {
                window->destroying = true;
                mine.push_back(window->hwnd);
            }
        }
    }
    for (HWND hwnd : mine)
        Destroy(hwnd, destroyWindows);

    std::shared_ptr<ThreadQueue> queue = t_queue.queue;
    std::lock_guard lock(MessageLock());
    // The thread may have a queue from CreateQueueFor that it has not yet asked for itself. Then
    // the thread-local reference is empty and the table is the place to find it.
    if (!queue)
    {
        auto it = T().queues.find(me);
        if (it == T().queues.end())
            return;
        queue = it->second;
    }
    queue->m_dead = true;
    T().queues.erase(me);
    // Whoever still waits for an answer from this thread gets 0.
    for (auto& sent : queue->m_sent)
    {
        sent->done = true;
        sent->WakeWaiters();
    }
    queue->m_sent.clear();
    queue->m_posted.clear();
    queue->m_timers.clear();
}

int QueueWakeFd()
{
    auto queue = CurrentQueue();
    std::lock_guard lock(MessageLock());
    if (queue->m_wakeFd < 0)
    {
        queue->m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        // What arrived before the descriptor existed could not signal it, so a backlog is
        // signalled now; otherwise the outside loop would sleep over messages that are already
        // there. The caller polls the descriptor but must not close it, as the queue's destructor
        // does that.
        if (queue->IsSignaled(0) || queue->m_quit || !queue->m_posted.empty())
            queue->SignalWakeFd();
    }
    return queue->m_wakeFd;
}

PumpResult DispatchPending(BOOL (*preTranslate)(MSG*))
{
    // Enough to keep up with any real load, few enough that the outside loop is not starved.
    constexpr int kBatch = 1000;
    PumpResult result;
    auto queue = CurrentQueue();
    int fd;
    {
        std::lock_guard lock(MessageLock());
        fd = queue->m_wakeFd;
    }
    if (fd >= 0)
    {
        // The descriptor is cleared before the messages are read, not after. A message that
        // arrives during the loop then leaves it readable; clearing it at the end could swallow
        // that signal and leave the message lying until the next arrival.
        uint64_t count;
        [[maybe_unused]] ssize_t got = read(fd, &count, sizeof count);
    }
    int handled = 0;
    MSG msg;
    for (; handled < kBatch; ++handled)
    {
        if (!Retrieve(*queue, &msg, nullptr, 0, 0, true))
            break;
        if (msg.message == WM_QUIT)
        {
            result.quit = true;
            result.exitCode = static_cast<int>(msg.wParam);
            break;
        }
        // A true result means that the callback has used up the message. It still counts towards
        // the batch.
        if (preTranslate && preTranslate(&msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    std::lock_guard lock(MessageLock());
    // The signal was cleared above, so whatever is left after a full batch needs a new one. If
    // there were exactly 1000 messages, this costs one round that finds nothing.
    if (handled == kBatch)
        queue->SignalWakeFd();
    const auto due = queue->DueTime();
    if (due != WaitClock::time_point::max())
    {
        // Rounded up, because a loop that woke early would find no timer due: 2.3 ms left gives 3.
        // An overdue timer gives a negative count, which becomes 0.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - WaitClock::now());
        result.nextTimerMs = static_cast<DWORD>(std::max<int64_t>(0, left.count()));
    }
    return result;
}

void RaiseInZOrder(HWND hwnd)
{
    PlaceInZOrder(hwnd, true);
}

void LowerInZOrder(HWND hwnd)
{
    PlaceInZOrder(hwnd, false);
}

} // namespace win

using win::MessageLock;
using win::T;

ATOM RegisterClass(const WNDCLASS* lpWndClass)
{
    if (!lpWndClass || !lpWndClass->lpszClassName || !*lpWndClass->lpszClassName ||
        !lpWndClass->lpfnWndProc)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard lock(MessageLock());
    // The lower-case key makes class names ignore case, so "MyClass" and "MYCLASS" name the same
    // class and the second registration is refused.
    const std::string key = win::Lower(lpWndClass->lpszClassName);
    if (T().classes.count(key))
    {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    T().classes[key] = {lpWndClass->lpszClassName, lpWndClass->lpfnWndProc, lpWndClass->hInstance};
    return T().nextAtom++;
}

BOOL UnregisterClass(LPCSTR lpClassName, HINSTANCE)
{
    std::lock_guard lock(MessageLock());
    const std::string key = win::Lower(lpClassName);
    if (!T().classes.count(key))
    {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    for (auto& [handle, window] : T().windows)
    {
        if (window->className == key)
        {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
    }
    T().classes.erase(key);
    return TRUE;
}

HWND CreateWindowEx(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X,
                    int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                    HINSTANCE hInstance, LPVOID lpParam)
{
    // Makes sure that the thread has a queue before a window names it as its owner; without one,
    // posts and sends from other threads would fail. CurrentQueue takes the lock itself, so it is
    // called before the block below.
    win::CurrentQueue();
    if (hWndParent == HWND_MESSAGE)
        hWndParent = nullptr;
    HWND hwnd;
    {
        std::lock_guard lock(MessageLock());
        auto cls = T().classes.find(win::Lower(lpClassName));
        if (cls == T().classes.end())
        {
            SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
            return nullptr;
        }
        if (hWndParent && !win::FindWindowLocked(hWndParent))
        {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        auto window = std::make_shared<win::Window>();
        hwnd = reinterpret_cast<HWND>(T().nextWindow);
        T().nextWindow += 2;
        window->hwnd = hwnd;
        window->threadId = GetCurrentThreadId();
        window->proc = cls->second.proc;
        window->parent = hWndParent;
        window->instance = hInstance;
        window->id = reinterpret_cast<LONG_PTR>(hMenu);
        window->style = static_cast<LONG>(dwStyle);
        window->exStyle = static_cast<LONG>(dwExStyle);
        window->className = cls->first;
        window->zOrder = win::NextZOrder(); // a new window comes to the top
        // The window enters the table before WM_NCCREATE goes out, since CallProc finds the
        // procedure there and the procedure may already use the handle.
        T().windows.emplace(reinterpret_cast<uintptr_t>(hwnd), std::move(window));
    }
    // Lives on this stack frame and holds the caller's own name pointers, so a procedure must copy
    // whatever it needs after WM_CREATE has returned.
    CREATESTRUCT cs{lpParam,
                    hInstance,
                    hMenu,
                    hWndParent,
                    nHeight,
                    nWidth,
                    Y,
                    X,
                    static_cast<LONG>(dwStyle),
                    lpWindowName,
                    lpClassName,
                    dwExStyle};
    const LPARAM create = reinterpret_cast<LPARAM>(&cs);
    // A 0 from WM_NCCREATE removes the window without further messages. A -1 from WM_CREATE goes
    // through DestroyWindow, so the procedure gets WM_DESTROY and WM_NCDESTROY and can release
    // what it had set up.
    if (!win::CallProc(hwnd, WM_NCCREATE, 0, create))
    {
        win::Destroy(hwnd, false);
        return nullptr;
    }
    if (win::CallProc(hwnd, WM_CREATE, 0, create) == -1)
    {
        DestroyWindow(hwnd);
        return nullptr;
    }
    // The title is stored after both creation messages have succeeded. NoteTitle also shares the
    // window with other programs, so a window without a title is not announced at this point.
    if (lpWindowName && *lpWindowName)
        win::NoteTitle(hwnd, lpWindowName);
    return hwnd;
}

BOOL DestroyWindow(HWND hWnd)
{
    {
        std::lock_guard lock(MessageLock());
        auto window = win::FindWindowLocked(hWnd);
        if (!window)
        {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // The owning thread alone may destroy a window, which keeps the destroy messages on the
        // thread that runs its procedure.
        if (window->threadId != GetCurrentThreadId())
        {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        if (window->destroying)
            return TRUE; // already on its way out (DestroyWindow from WM_DESTROY)
        window->destroying = true;
    }
    win::Destroy(hWnd, true);
    return TRUE;
}

BOOL IsWindow(HWND hWnd)
{
    if (win::IsForeignWindow(hWnd))
        return win::IsForeignWindowAlive(hWnd);
    std::lock_guard lock(MessageLock());
    return win::FindWindowLocked(hWnd) != nullptr;
}

HWND GetParent(HWND hWnd)
{
    std::lock_guard lock(MessageLock());
    const auto& window = win::FindWindowLocked(hWnd);
    if (!window)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return window->parent;
}

DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId)
{
    if (win::IsForeignWindow(hWnd))
    {
        // The other program's thread is not known here; its process is.
        if (lpdwProcessId)
            *lpdwProcessId = win::ForeignProcessId(hWnd);
        return 0;
    }
    std::lock_guard lock(MessageLock());
    auto window = win::FindWindowLocked(hWnd);
    if (!window)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (lpdwProcessId)
        *lpdwProcessId = static_cast<DWORD>(getpid());
    return window->threadId;
}

namespace
{

LONG_PTR AccessWindowLong(HWND hWnd, int nIndex, const LONG_PTR* newValue)
{
    // Reading the old value and storing the new one happen under one lock, so no other thread can
    // change the field in between. A null newValue means read without storing. A result of 0 may
    // be a real old value as well as a failure; the last error is set for the failure.
    std::lock_guard lock(MessageLock());
    const auto& window = win::FindWindowLocked(hWnd);
    if (!window)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR previous;
    switch (nIndex)
    {
        case GWLP_WNDPROC:
            previous = reinterpret_cast<LONG_PTR>(window->proc);
            // A null procedure is not stored, so the window keeps one that CallProc can call.
            if (newValue && *newValue)
                window->proc = reinterpret_cast<WNDPROC>(*newValue);
            return previous;
        case GWLP_HINSTANCE:
            previous = reinterpret_cast<LONG_PTR>(window->instance);
            if (newValue)
                window->instance = reinterpret_cast<HINSTANCE>(*newValue);
            return previous;
        case GWLP_HWNDPARENT:
            return reinterpret_cast<LONG_PTR>(window->parent);
        case GWL_STYLE:
            previous = window->style;
            if (newValue)
                window->style = static_cast<LONG>(*newValue);
            return previous;
        case GWL_EXSTYLE:
            previous = window->exStyle;
            if (newValue)
                window->exStyle = static_cast<LONG>(*newValue);
            return previous;
        case GWLP_USERDATA:
            previous = window->userData;
            if (newValue)
                window->userData = *newValue;
            return previous;
        case GWLP_ID:
            previous = window->id;
            if (newValue)
                window->id = *newValue;
            return previous;
        default:
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
    }
}

} // namespace

LONG_PTR GetWindowLongPtr(HWND hWnd, int nIndex)
{
    return AccessWindowLong(hWnd, nIndex, nullptr);
}

LONG_PTR SetWindowLongPtr(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
{
    const LONG_PTR previous = AccessWindowLong(hWnd, nIndex, &dwNewLong);
    // Shown or hidden, made a tool window or none: the other programs see it.
    const LONG_PTR shared = nIndex == GWL_STYLE     ? win::kVisibleStyle
                            : nIndex == GWL_EXSTYLE ? win::kToolWindowExStyle
                                                    : 0;
    // XOR leaves the bits that differ. For GWL_STYLE, going from 0x10000000 to 0 shares the window
    // anew, while a change in other bits does not. Share locks by itself, so it has to run after
    // AccessWindowLong has released the lock.
    if ((previous ^ dwNewLong) & shared)
        win::Share(hWnd);
    return previous;
}

// Only indexes that hold 32-bit values: pointers need the LongPtr forms.
LONG GetWindowLong(HWND hWnd, int nIndex)
{
    if (nIndex != GWL_STYLE && nIndex != GWL_EXSTYLE && nIndex != GWL_ID)
    {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    // Another program's window: the styles its list tells.
    win::SharedWindowInfo info;
    if (nIndex != GWL_ID && win::GetSharedWindowInfo(hWnd, info))
        return nIndex == GWL_STYLE ? (info.visible ? win::kVisibleStyle : 0)
                                   : (info.toolWindow ? win::kToolWindowExStyle : 0);
    return static_cast<LONG>(AccessWindowLong(hWnd, nIndex, nullptr));
}

LONG SetWindowLong(HWND hWnd, int nIndex, LONG dwNewLong)
{
    if (nIndex != GWL_STYLE && nIndex != GWL_EXSTYLE && nIndex != GWL_ID)
    {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    return static_cast<LONG>(SetWindowLongPtr(hWnd, nIndex, dwNewLong));
}

LRESULT CallWindowProc(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return lpPrevWndFunc ? lpPrevWndFunc(hWnd, Msg, wParam, lParam) : 0;
}

LRESULT DefWindowProc(HWND hWnd, UINT Msg, WPARAM, LPARAM)
{
    switch (Msg)
    {
        // TRUE lets CreateWindowEx go on and makes CallProc keep the new title; the 0 of the
        // default branch would refuse both.
        case WM_NCCREATE:
        case WM_SETTEXT: // the window table keeps the title
            return TRUE;
        case WM_CLOSE:
            DestroyWindow(hWnd);
            return 0;
        default:
            return 0;
    }
}

UINT RegisterWindowMessage(LPCSTR lpString)
{
    if (!lpString || !*lpString)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard lock(MessageLock());
    auto& messages = T().registeredMessages;
    const std::string key = win::Lower(lpString);
    auto it = messages.find(key);
    if (it != messages.end())
        return it->second;
    if (messages.size() >= 0x4000)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    // Ids fill the range 0xC000 to 0xFFFF: the first name gets 0xC000, the second 0xC001, and
    // 0x4000 names exhaust it. The map's size can serve as the counter because names are not
    // removed.
    const UINT message = 0xC000 + static_cast<UINT>(messages.size());
    messages.emplace(key, message);
    return message;
}

namespace
{

BOOL PostTo(win::ThreadQueue* queue, const MSG& msg, DWORD missingError)
{
    // Called with MessageLock() held. The caller chooses missingError, so PostMessage reports a
    // bad window and PostThreadMessage a bad thread.
    if (!queue)
    {
        SetLastError(missingError);
        return FALSE;
    }
    // When the queue is full the new message is refused and the older ones stay.
    if (queue->m_posted.size() >= MAX_POSTED_MESSAGES)
    {
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return FALSE;
    }
    queue->m_posted.push_back(msg);
    queue->Notify();
    return TRUE;
}

} // namespace

BOOL PostMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (!hWnd)
        return PostThreadMessage(GetCurrentThreadId(), Msg, wParam, lParam);
    if (win::IsForeignWindow(hWnd))
        return win::PostForeign(hWnd, Msg, wParam, lParam);
    std::lock_guard lock(MessageLock());
    auto window = win::FindWindowLocked(hWnd);
    auto queue = window ? win::LiveQueueLocked(window->threadId) : nullptr;
    return PostTo(queue.get(), win::MakeMsg(hWnd, Msg, wParam, lParam),
                  ERROR_INVALID_WINDOW_HANDLE);
}

BOOL PostThreadMessage(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    // A thread that posts to itself gets a queue if it has none. Another thread must have one
    // already, or the post fails with ERROR_INVALID_THREAD_ID.
    if (idThread == GetCurrentThreadId())
        win::CurrentQueue();
    std::lock_guard lock(MessageLock());
    auto queue = win::LiveQueueLocked(idThread);
    return PostTo(queue.get(), win::MakeMsg(nullptr, Msg, wParam, lParam), ERROR_INVALID_THREAD_ID);
}

LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT result;
    if (win::IsForeignWindow(hWnd))
    {
        win::SendForeign(hWnd, Msg, wParam, lParam, &result);
        return result;
    }
    // max() means waiting without a limit. Send stores 0 in result before anything else, so a
    // window that is gone gives 0.
    win::Send(hWnd, Msg, wParam, lParam, win::WaitClock::time_point::max(), &result);
    return result;
}

LRESULT SendMessageTimeout(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT, UINT uTimeout,
                           PDWORD_PTR lpdwResult)
{
    LRESULT result;
    if (win::IsForeignWindow(hWnd))
    {
        // The other program answers or its socket closes; it has no way to time out here.
        const bool answered = win::SendForeign(hWnd, Msg, wParam, lParam, &result);
        if (lpdwResult)
            *lpdwResult = static_cast<DWORD_PTR>(result);
        return answered ? 1 : 0;
    }
    const bool answered =
        win::Send(hWnd, Msg, wParam, lParam, win::DeadlineAfter(uTimeout), &result);
    // Written after a failed send too, when it holds the 0 that Send began with; the return value
    // tells the two cases apart.
    if (lpdwResult)
        *lpdwResult = static_cast<DWORD_PTR>(result);
    return answered ? 1 : 0;
}

HWND FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName)
{
    if (lpWindowName)
    {
        std::lock_guard lock(MessageLock());
        const std::string wantedClass = win::Lower(lpClassName);
        // Among several matches the lowest handle wins, which is the oldest window; the order of
        // the unordered map has no influence.
        uintptr_t best = 0;
        for (auto& [key, window] : T().windows)
            if (win::IsTopLevelLocked(*window) && window->title == lpWindowName &&
                (!lpClassName || window->className == wantedClass) && (!best || key < best))
                best = key;
        if (best)
            return reinterpret_cast<HWND>(best);
    }
    if (HWND found = win::FindForeignWindow(lpClassName, lpWindowName))
        return found;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

HWND FindWindowExA(HWND hWndParent, HWND hWndChildAfter, LPCSTR lpszClass, LPCSTR lpszWindow)
{
    {
        std::lock_guard lock(MessageLock());
        const std::string wantedClass = win::Lower(lpszClass);
        // Passing the last result back in walks through the matches by handle. With top-level
        // matches 0x10010 and 0x10014, a null start gives the first, the next call the second, and
        // the third ends with ERROR_FILE_NOT_FOUND. The value is merely compared, so that window
        // may be gone by then.
        const uintptr_t after = reinterpret_cast<uintptr_t>(hWndChildAfter);
        uintptr_t best = 0;
        for (auto& [key, window] : T().windows)
        {
            const bool placed = hWndParent ? window->parent == hWndParent && !window->destroying
                                           : win::IsTopLevelLocked(*window);
            if (placed && key > after && (!lpszWindow || window->title == lpszWindow) &&
                (!lpszClass || window->className == wantedClass) && (!best || key < best))
                best = key;
        }
        if (best)
            return reinterpret_cast<HWND>(best);
    }
    // Other programs' windows are known by their titles alone.
    if (!hWndParent && !hWndChildAfter && lpszWindow)
        if (HWND found = win::FindForeignWindow(lpszClass, lpszWindow))
            return found;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

namespace
{
// Kept per thread, so a round set on one thread is not run by another.
thread_local void (*t_eventLoopRound)() = nullptr;
} // namespace

void win::SetEventLoopRound(void (*round)())
{
    t_eventLoopRound = round;
}

bool win::RunEventLoopRound()
{
    if (!t_eventLoopRound)
        return false;
    t_eventLoopRound();
    return true;
}

BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam)
{
    if (!lpEnumFunc)
        return FALSE;
    // The top-level windows of this program and of the others in one z-order, the top first;
    // at the same place this program's first, then by handle.
    struct Placed
    {
        uint64_t zOrder;
        bool foreign;
        HWND hwnd;
    };
    // The windows are collected first and the callback runs after the lock is released, so it may
    // create or destroy windows. It can therefore be handed a window that has been destroyed since
    // the list was made.
    std::vector<Placed> all;
    {
        std::lock_guard lock(MessageLock());
        for (auto& [key, window] : T().windows)
            if (win::IsTopLevelLocked(*window))
                all.push_back({window->zOrder, false, reinterpret_cast<HWND>(key)});
    }
    for (const win::ListedWindow& listed : win::ListForeignWindows())
        all.push_back({listed.zOrder, true, listed.hwnd});
    std::sort(all.begin(), all.end(),
              [](const Placed& a, const Placed& b)
              {
                  if (a.zOrder != b.zOrder)
                      return a.zOrder > b.zOrder;
                  if (a.foreign != b.foreign)
                      return !a.foreign;
                  return reinterpret_cast<uintptr_t>(a.hwnd) < reinterpret_cast<uintptr_t>(b.hwnd);
              });
    for (const Placed& p : all)
        if (!lpEnumFunc(p.hwnd, lParam))
            return TRUE;
    return TRUE;
}

void PostQuitMessage(int nExitCode)
{
    auto queue = win::CurrentQueue();
    std::lock_guard lock(MessageLock());
    // There is one flag and one code, so a second call before the quit is read replaces the exit
    // code and adds no second WM_QUIT.
    queue->m_quit = true;
    queue->m_quitCode = nExitCode;
    queue->Notify();
}

BOOL GetMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax)
{
    if (hWnd && hWnd != reinterpret_cast<HWND>(static_cast<intptr_t>(-1)) && !IsWindow(hWnd))
    {
        // The failure result is -1, which counts as true, so a loop has to test for it apart from
        // 0.
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    auto queue = win::CurrentQueue();
    // A wait can end without a message for the caller, after a send that Retrieve answers itself
    // or a post that the filter rejects, so reading and waiting alternate until one matches.
    while (!win::Retrieve(*queue, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true))
        win::WaitForInput(*queue, win::WaitClock::time_point::max());
    return lpMsg->message != WM_QUIT;
}

BOOL PeekMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg)
{
    auto queue = win::CurrentQueue();
    return win::Retrieve(*queue, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax,
                         (wRemoveMsg & PM_REMOVE) != 0);
}

BOOL WaitMessage()
{
    win::WaitForInput(*win::CurrentQueue(), win::WaitClock::time_point::max());
    return TRUE;
}

namespace
{
thread_local BOOL (*t_translateHook)(const MSG*) = nullptr;
} // namespace

void win::SetTranslateHook(BOOL (*hook)(const MSG*))
{
    t_translateHook = hook;
}

BOOL TranslateMessage(const MSG* lpMsg)
{
    return lpMsg && t_translateHook ? t_translateHook(lpMsg) : FALSE;
}

LRESULT DispatchMessage(const MSG* lpMsg)
{
    if (!lpMsg)
        return 0;
    if (lpMsg->message == WM_TIMER && lpMsg->lParam)
    {
        // Only a procedure of a timer that is really set: a posted WM_TIMER must not make this
        // thread jump to an address of the poster's choosing.
        auto proc = reinterpret_cast<TIMERPROC>(lpMsg->lParam);
        auto queue = win::CurrentQueue();
        bool set;
        {
            std::lock_guard lock(MessageLock());
            // A timer killed between being read and being dispatched fails this test too, so its
            // procedure is not called any more.
            set = win::IsTimerSetLocked(*queue, lpMsg->hwnd, lpMsg->wParam, proc);
        }
        // Runs without the lock, since a timer procedure may itself set or kill timers.
        if (set)
            proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, GetTickCount());
        return 0;
    }
    if (!lpMsg->hwnd)
        return 0;
    return win::CallProc(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

DWORD MsgWaitForMultipleObjectsEx(DWORD nCount, const HANDLE* pHandles, DWORD dwMilliseconds, DWORD,
                                  DWORD dwFlags)
{
    // The bound is >= because the message queue takes one place besides the handles: with the
    // Win32 limit of 64, at most 63 handles are accepted.
    if (nCount >= MAXIMUM_WAIT_OBJECTS || (nCount && !pHandles))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    win::WaitSet objects;
    if (!win::ResolveWaitables(nCount, pHandles, objects))
        return WAIT_FAILED;
    auto queue = win::CurrentQueue();
    // The queue itself is the extra waitable here, not its m_sentView, so posted messages, due
    // timers and a quit end the wait as well as sends.
    return win::WaitObjects(objects, (dwFlags & MWMO_WAITALL) != 0,
                            win::DeadlineAfter(dwMilliseconds), queue.get());
}

DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll,
                                DWORD dwMilliseconds, DWORD dwWakeMask)
{
    return MsgWaitForMultipleObjectsEx(nCount, pHandles, dwMilliseconds, dwWakeMask,
                                       fWaitAll ? MWMO_WAITALL : 0);
}

// The queue that holds the timers of a window, its thread's whoever asks; without a window
// `own`, the calling thread's. MessageLock() held. Null, with ERROR_INVALID_WINDOW_HANDLE, for a
// window that is gone.
static std::shared_ptr<win::ThreadQueue> TimerQueueLocked(HWND hWnd,
                                                          std::shared_ptr<win::ThreadQueue> own)
{
    if (!hWnd)
        return own;
    auto window = win::FindWindowLocked(hWnd);
    auto queue = window ? win::LiveQueueLocked(window->threadId) : nullptr;
    if (!queue)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return queue;
}

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc)
{
    // A uElapse of 0 becomes USER_TIMER_MINIMUM; without a lower bound such a timer would be due
    // at every read.
    const UINT elapse = std::clamp<UINT>(uElapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    // CurrentQueue takes the lock itself, so it is called before the lock below. For a window it
    // is not needed, as the timer goes to the queue of the window's thread.
    std::shared_ptr<win::ThreadQueue> own = hWnd ? nullptr : win::CurrentQueue();
    std::lock_guard lock(MessageLock());
    const auto queue = TimerQueueLocked(hWnd, std::move(own));
    if (!queue)
        return 0;
    auto& timers = queue->m_timers;
    auto existing =
        std::find_if(timers.begin(), timers.end(),
                     [&](const win::Timer& t) { return t.hwnd == hWnd && t.id == nIDEvent; });
    // Asking for a new thread timer with id 7 gives id 1 if the counter is fresh. Calling again
    // with 1 finds and replaces that timer, while calling with 7 once more gives id 2.
    UINT_PTR id = nIDEvent;
    if (!hWnd && existing == timers.end())
    {
        // A thread timer gets a fresh id unless it names one of this thread's timers.
        do
            id = queue->m_nextThreadTimerId++;
        while (id == 0 || std::any_of(timers.begin(), timers.end(),
                                      [&](const win::Timer& t) { return !t.hwnd && t.id == id; }));
    }
    const win::Timer timer{hWnd, id, elapse, lpTimerFunc,
                           win::WaitClock::now() + std::chrono::milliseconds(elapse)};
    // Setting the same window and id again replaces the period and procedure and restarts the
    // time, so one pair does not hold two timers.
    if (existing != timers.end())
        *existing = timer;
    else
        timers.push_back(timer);
    // The new timer may be due sooner than the time that a waiting thread or the outside loop has
    // reckoned with, so both are woken.
    queue->Notify();
    // A window timer may have the id 0, but a result of 0 means failure, so 1 is returned for it.
    // KillTimer still has to be given 0.
    return id ? id : 1;
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent)
{
    std::shared_ptr<win::ThreadQueue> own = hWnd ? nullptr : win::CurrentQueue();
    std::lock_guard lock(MessageLock());
    const auto queue = TimerQueueLocked(hWnd, std::move(own));
    if (!queue)
        return FALSE;
    // Removing the entry is enough: Retrieve makes each timer message when it is read, so none
    // from this timer is left in m_posted.
    const auto removed = std::erase_if(queue->m_timers, [&](const win::Timer& t)
                                       { return t.hwnd == hWnd && t.id == uIDEvent; });
    return removed ? TRUE : FALSE;
}
