/*
 * Checks the synchronisation calls of the Win32 API as a caller sees them: return values, last
 * error codes and which thread gets released. Most tests create an object in a known state and
 * probe it with a zero time-out wait, which answers at once. Such a probe also takes an auto-reset
 * event, a semaphore count or a mutex when it succeeds, so the order of the probes is part of each
 * test. Helper threads work on the test's locals by reference and are joined before those locals
 * are read for the final check or go out of scope.
 */
#include "win/Sync.h"
#include "win/Thread.h"
#include "win/Time.h"
#include "HandleGuard.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(Event, ResetModesAndInitialState)
{
    // Both events start signalled (third argument TRUE), so the first waits succeed without any
    // SetEvent; only the second argument, manual or auto reset, differs.
    HandleGuard manual(CreateEvent(nullptr, TRUE, TRUE, nullptr));
    HandleGuard autoReset(CreateEvent(nullptr, FALSE, TRUE, nullptr));
    ASSERT_TRUE(manual && autoReset);

    // A manual-reset event stays set through any number of waits.
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    ResetEvent(manual);
    EXPECT_EQ(WaitForSingleObject(manual, 0), static_cast<DWORD>(WAIT_TIMEOUT));

    // An auto-reset event is taken by one successful wait.
    EXPECT_EQ(WaitForSingleObject(autoReset, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(autoReset, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    SetEvent(autoReset);
    SetEvent(autoReset); // setting twice still releases once
    // The two sets above left one signalled state, not a count of two, so this wait succeeds and
    // the next one times out.
    EXPECT_EQ(WaitForSingleObject(autoReset, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(autoReset, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST(Event, TimeOutWaitsAtLeastTheTime)
{
    HandleGuard event(CreateEvent(nullptr, FALSE, FALSE, nullptr));
    const DWORD start = GetTickCount();
    EXPECT_EQ(WaitForSingleObject(event, 30), static_cast<DWORD>(WAIT_TIMEOUT));
    // The unsigned difference stays right even if the tick count wraps between the two reads. One
    // millisecond of slack is allowed below the 30 asked for.
    EXPECT_GE(GetTickCount() - start, 29u);
}

TEST(Event, SetFromAnotherThreadWakesInfiniteWait)
{
    HandleGuard event(CreateEvent(nullptr, FALSE, FALSE, nullptr));
    std::thread setter(
        [&]
        {
            Sleep(20);
            SetEvent(event);
        });
    // The order of the two threads does not matter: an auto-reset event set before anybody waits
    // stays set until one wait takes it.
    EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
    setter.join();
}

// Polls until `value` reaches `expected` (or a generous limit passes).
bool Reaches(const std::atomic<int>& value, int expected)
{
    // The poll stops at or above the target, but the result needs equality. With `expected` 2 and
    // a value that jumped to 3, polling ends at once and the function returns false, so one
    // release too many is reported as well as one too few.
    WaitUntil([&] { return value.load() >= expected; });
    return value.load() == expected;
}

TEST(Event, AutoResetReleasesExactlyOneWaiterPerSet)
{
    HandleGuard event(CreateEvent(nullptr, FALSE, FALSE, nullptr));
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back(
            [&]
            {
                // The time-out keeps the join below from hanging: a waiter that is never released
                // gives up after 10 s and is left out of `released`.
                if (WaitForSingleObject(event, 10000) == WAIT_OBJECT_0)
                    ++released;
            });
    for (int set = 1; set <= 4; ++set)
    {
        SetEvent(event);
        // Each set must be taken before the next one is made. Two sets with no wait between them
        // merge into one, and a waiter would then be left without its release.
        EXPECT_TRUE(Reaches(released, set));
        Sleep(20); // a second waiter released by the same set would show up here
        EXPECT_EQ(released.load(), set);
    }
    for (auto& t : waiters)
        t.join();
}

TEST(Event, ManualResetReleasesEveryWaiter)
{
    HandleGuard event(CreateEvent(nullptr, TRUE, FALSE, nullptr));
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 5; ++i)
        waiters.emplace_back(
            [&]
            {
                if (WaitForSingleObject(event, 5000) == WAIT_OBJECT_0)
                    ++released;
            });
    // This only makes it likely that the waiters are already blocked. One that starts later still
    // gets through, because the manual-reset event stays set.
    Sleep(30);
    SetEvent(event);
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(released.load(), 5);
}

// Producer and consumer hand over through two auto-reset events many times: a lost wake-up
// shows as a wait that runs into its time-out.
TEST(Event, WakeUpsAreNeverLost)
{
    // The two events enforce strict turns: each side sets its event only after waiting for the
    // other's, so while no wait times out, no set lands on an event that is still set and merges
    // with it.
    HandleGuard ping(CreateEvent(nullptr, FALSE, FALSE, nullptr));
    HandleGuard pong(CreateEvent(nullptr, FALSE, FALSE, nullptr));
    constexpr int kRounds = 5000;
    std::atomic<int> failures{0};
    std::thread other(
        [&]
        {
            for (int i = 0; i < kRounds; ++i)
            {
                // After a time-out the thread still answers with `pong` and keeps its round count,
                // so one lost wake-up is counted without stopping the exchange.
                if (WaitForSingleObject(ping, 5000) != WAIT_OBJECT_0)
                    ++failures;
                SetEvent(pong);
            }
        });
    for (int i = 0; i < kRounds; ++i)
    {
        SetEvent(ping);
        if (WaitForSingleObject(pong, 5000) != WAIT_OBJECT_0)
            ++failures;
    }
    other.join();
    EXPECT_EQ(failures.load(), 0);
}

// Every set of an auto-reset event by many setters against many waiters is counted once: the
// total released equals the number of sets when each setter waits for its set to be taken.
TEST(Event, ManySettersManyWaitersCountExactly)
{
    // A semaphore does the counting here, since sets of an event would merge. The maximum of
    // 100000 is far above the 4 * 2000 = 8000 releases, so no release is refused even if the
    // consumers have not yet begun.
    HandleGuard items(CreateSemaphore(nullptr, 0, 100000, nullptr));
    constexpr int kProducers = 4, kConsumers = 4, kEach = 2000;
    std::atomic<int> taken{0};
    std::vector<std::thread> threads;
    for (int p = 0; p < kProducers; ++p)
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < kEach; ++i)
                    ReleaseSemaphore(items, 1, nullptr);
            });
    // The consumers take until every item is taken: a producer that a loaded machine holds back
    // does not end them. The limit only keeps a lost item from hanging the test.
    const auto end = std::chrono::steady_clock::now() + kWaitUntilLimit;
    for (int c = 0; c < kConsumers; ++c)
        threads.emplace_back(
            [&]
            {
                // The short 50 ms wait makes every consumer look at the shared total again.
                // Without it, a consumer could block for good after the others had taken the last
                // items.
                while (taken.load() < kProducers * kEach && std::chrono::steady_clock::now() < end)
                    if (WaitForSingleObject(items, 50) == WAIT_OBJECT_0)
                        ++taken;
            });
    for (auto& t : threads)
        t.join();
    // A lost release leaves the total below 8000; a count handed to two consumers can push it
    // above.
    EXPECT_EQ(taken.load(), kProducers * kEach);
    EXPECT_EQ(WaitForSingleObject(items, 0), static_cast<DWORD>(WAIT_TIMEOUT)); // none left over
}

TEST(Event, PulseReleasesWaitersAndLeavesReset)
{
    HandleGuard manual(CreateEvent(nullptr, TRUE, FALSE, nullptr));
    // With nobody waiting a pulse is lost.
    PulseEvent(manual);
    EXPECT_EQ(WaitForSingleObject(manual, 0), static_cast<DWORD>(WAIT_TIMEOUT));

    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back(
            [&]
            {
                // The wait is longer than the roughly 5 s that the pulse loop sleeps in total
                // (1000 rounds of 5 ms), so waiters are normally still there for the late pulses.
                if (WaitForSingleObject(manual, 10000) == WAIT_OBJECT_0)
                    ++released;
            });
    // Pulse until every waiter has been caught waiting (they start at their own pace).
    for (int i = 0; i < 1000 && released.load() < 3; ++i)
    {
        // A pulse reaches only threads that are waiting at that moment, so one pulse after
        // starting the threads would not be enough.
        PulseEvent(manual);
        // Probing a manual-reset event takes nothing, so this check cannot steal a release from
        // the waiters.
        EXPECT_EQ(WaitForSingleObject(manual, 0), static_cast<DWORD>(WAIT_TIMEOUT));
        Sleep(5);
    }
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(released.load(), 3);
}

TEST(Wait, AnyGivesLowestSignalledIndex)
{
    // Manual-reset events keep their state through the waits, so c is still set when b is added
    // and the last wait has two candidates.
    HandleGuard a(CreateEvent(nullptr, TRUE, FALSE, nullptr));
    HandleGuard b(CreateEvent(nullptr, TRUE, FALSE, nullptr));
    HandleGuard c(CreateEvent(nullptr, TRUE, FALSE, nullptr));
    HANDLE all[] = {a, b, c};
    EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    SetEvent(c);
    EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), WAIT_OBJECT_0 + 2);
    SetEvent(b);
    // Both b (index 1) and c (index 2) are signalled now; the lower index wins, whichever was set
    // first.
    EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), WAIT_OBJECT_0 + 1);
}

TEST(Wait, AllTakesNothingUntilEveryObjectIsSignalled)
{
    HandleGuard a(CreateEvent(nullptr, FALSE, FALSE, nullptr));
    HandleGuard b(CreateEvent(nullptr, FALSE, FALSE, nullptr));
    HANDLE both[] = {a, b};
    SetEvent(a);
    // Only a is signalled, so a wait for both has to run into its time-out.
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 20), static_cast<DWORD>(WAIT_TIMEOUT));
    // The failed wait-all must not have taken a.
    EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0);
    // The check above took a, so it must be set again before the next wait for both.
    SetEvent(a);
    std::thread later(
        [&]
        {
            Sleep(20);
            SetEvent(b);
        });
    // The wait begins with a set and b not; it completes when the other thread sets b about 20 ms
    // later.
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 5000), WAIT_OBJECT_0);
    later.join();
    // Both auto-reset events were taken together.
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

// Waits for any, for all (in both orders) and for one object race over the same two semaphores:
// every count released is taken exactly once, and waits for all in opposite orders never block
// each other.
TEST(Wait, MixedWaitsTakeEveryCountOnce)
{
    // This is also the maximum of both semaphores, so the release loop cannot overflow them even
    // if no consumer takes a single count.
    constexpr LONG kCounts = 3000;
    HandleGuard a(CreateSemaphore(nullptr, 0, kCounts, nullptr));
    HandleGuard b(CreateSemaphore(nullptr, 0, kCounts, nullptr));
    const HANDLE ab[] = {a, b};
    const HANDLE ba[] = {b, a};
    std::atomic<bool> released{false};
    std::atomic<int> takenA{0}, takenB{0}, failures{0};
    // Waits until a wait times out after everything was released; `took` counts a success.
    auto consume = [&](DWORD count, const HANDLE* handles, BOOL all, auto took)
    {
        for (;;)
        {
            const DWORD result = WaitForMultipleObjects(count, handles, all, 20);
            if (result == static_cast<DWORD>(WAIT_TIMEOUT))
            {
                // A time-out before this flag is only a quiet spell. After it no more counts will
                // come, so the thread may leave. The wait may have timed out just before the last
                // release, so counts can stay behind; the main thread picks those up at the end.
                if (released.load())
                    return;
                continue;
            }
            // A good result is an index below `count`. WAIT_FAILED is the largest DWORD, so it
            // ends up here as a failure and is never used as an index.
            if (result >= count)
                ++failures;
            else
                took(handles[all ? 0 : result]);
        }
    };
    // Compares handles, not indexes, because index 0 means a in `ab` but b in `ba`.
    auto one = [&](HANDLE h) { ++(h == a.Get() ? takenA : takenB); };
    // A successful wait for all takes one count from each semaphore and names no single object, so
    // the handle passed in is ignored.
    auto both = [&](HANDLE)
    {
        ++takenA;
        ++takenB;
    };
    std::vector<std::thread> threads;
    threads.emplace_back([&] { consume(2, ab, FALSE, one); });
    threads.emplace_back([&] { consume(2, ba, FALSE, one); });
    threads.emplace_back([&] { consume(2, ab, TRUE, both); });
    threads.emplace_back([&] { consume(2, ba, TRUE, both); });
    // With a count of 1 this thread sees only a, the first entry of `ab`, and so competes with the
    // waits for both by draining one side.
    threads.emplace_back([&] { consume(1, ab, FALSE, one); });
    for (LONG i = 0; i < kCounts; ++i)
    {
        // Single counts, given to a and b in turn, keep the five consumers racing throughout
        // instead of working off one large stock.
        ReleaseSemaphore(a, 1, nullptr);
        ReleaseSemaphore(b, 1, nullptr);
    }
    // Must follow the last release: consumers take a time-out with this flag set as their sign to
    // stop.
    released = true;
    for (auto& t : threads)
        t.join();
    // Counts may remain, for example when a is empty and the waits for both can no longer succeed.
    // They are drained here so that nothing is unaccounted for.
    int leftA = 0, leftB = 0;
    while (WaitForSingleObject(a, 0) == WAIT_OBJECT_0)
        ++leftA;
    while (WaitForSingleObject(b, 0) == WAIT_OBJECT_0)
        ++leftB;
    EXPECT_EQ(failures.load(), 0);
    // Taken and left must add up exactly, say 2990 + 10 = 3000. A smaller sum means a lost count,
    // a larger one a count given out twice.
    EXPECT_EQ(takenA.load() + leftA, kCounts);
    EXPECT_EQ(takenB.load() + leftB, kCounts);
}

TEST(Wait, BadArgumentsFail)
{
    HandleGuard a(CreateEvent(nullptr, FALSE, FALSE, nullptr));
    HANDLE twice[] = {a, a};
    HANDLE bogus[] = {reinterpret_cast<HANDLE>(0x7777)};
    // One entry more than a single wait accepts. The entries are null, yet the error expected
    // below is the one for the count, not the one for a bad handle.
    HANDLE many[MAXIMUM_WAIT_OBJECTS + 1] = {};
    // Each row is one refused call and the error it must leave. The same handle twice is tried
    // with `all` set, where it is an invalid argument.
    struct Case
    {
        DWORD count;
        const HANDLE* handles;
        BOOL all;
        DWORD error;
    } cases[] = {
        {0, twice, FALSE, ERROR_INVALID_PARAMETER},
        {MAXIMUM_WAIT_OBJECTS + 1, many, FALSE, ERROR_INVALID_PARAMETER},
        {2, twice, TRUE, ERROR_INVALID_PARAMETER},
        {1, bogus, FALSE, ERROR_INVALID_HANDLE},
    };
    for (const Case& c : cases)
    {
        // Clears the error of the previous row. The first three rows expect the same code, so a
        // stale value could otherwise hide a call that sets none.
        SetLastError(0);
        EXPECT_EQ(WaitForMultipleObjects(c.count, c.handles, c.all, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_FALSE(SetEvent(bogus[0]));
    EXPECT_FALSE(CloseHandle(bogus[0]));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(Handle, ClosedHandleIsRefusedButWaiterKeepsObject)
{
    // No event tells that the waiter is inside its wait: the close is tried again until it
    // caught the waiter there (a close before the wait fails the wait instead).
    constexpr int kTries = 100;
    HANDLE event = nullptr;
    DWORD result = WAIT_FAILED;
    // `result` stays WAIT_FAILED when the close came before the wait began, which asks for another
    // try with a fresh event. Any other result ends the loop.
    for (int i = 0; i < kTries && result == WAIT_FAILED; ++i)
    {
        event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        std::thread waiter([&] { result = WaitForSingleObject(event, 200); });
        // The 30 ms pause is well inside the 200 ms wait, so the close normally falls in the
        // middle of it.
        Sleep(30);
        EXPECT_TRUE(CloseHandle(event));
        waiter.join();
    }
    // WAIT_TIMEOUT shows that the wait ran to its own end: closing the handle neither failed it
    // nor signalled it.
    EXPECT_EQ(result, static_cast<DWORD>(WAIT_TIMEOUT));
    // `event` still holds the closed handle value of the last try, which must no longer reach any
    // object.
    EXPECT_FALSE(SetEvent(event));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(NamedObjects, SameNameSameObjectWhileOpen)
{
    HANDLE first = CreateEvent(nullptr, TRUE, FALSE, "NorvaleTestEvent");
    // Creating and opening both return a valid handle; only the last error tells them apart, so it
    // is read right after the call.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE second = CreateEvent(nullptr, TRUE, FALSE, "NorvaleTestEvent");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    ASSERT_NE(first, second);
    SetEvent(first);
    // The set went through `first` and is seen through `second`: two different handle values, one
    // event.
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);
    HANDLE opened = OpenEvent(EVENT_ALL_ACCESS, FALSE, "NorvaleTestEvent");
    ASSERT_NE(opened, nullptr);

    // A name of another kind is refused.
    EXPECT_EQ(CreateMutex(nullptr, FALSE, "NorvaleTestEvent"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    // All three handles have to go, as a single open one would keep the object and its name alive.
    CloseHandle(first);
    CloseHandle(second);
    CloseHandle(opened);
    // Once every handle is closed the name is free again: a new, reset event.
    HANDLE again = CreateEvent(nullptr, TRUE, FALSE, "NorvaleTestEvent");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    // The old event was left set, so a time-out here proves that this is a new object and not the
    // old one found again.
    EXPECT_EQ(WaitForSingleObject(again, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    CloseHandle(again);
    // OpenEvent does not create, so with the last handle closed the name is simply not found.
    EXPECT_EQ(OpenEvent(EVENT_ALL_ACCESS, FALSE, "NorvaleTestEvent"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(Mutex, RecursiveOwnershipAndRelease)
{
    // Created with the initial owner flag, so this thread holds the mutex once before its first
    // wait.
    HandleGuard mutex(CreateMutex(nullptr, TRUE, nullptr));
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0); // owner may take it again
    DWORD other = 0;
    // The probe needs a thread of its own: ownership belongs to the thread, and a wait made here
    // would just succeed again.
    std::thread([&] { other = WaitForSingleObject(mutex, 0); }).join();
    EXPECT_EQ(other, static_cast<DWORD>(WAIT_TIMEOUT));
    BOOL released = TRUE;
    std::thread([&] { released = ReleaseMutex(mutex); }).join();
    EXPECT_FALSE(released); // only the owner releases

    // The mutex is held twice, by creation and by the wait above. This release brings the count
    // from 2 to 1, so other threads stay locked out.
    EXPECT_TRUE(ReleaseMutex(mutex));
    std::thread([&] { other = WaitForSingleObject(mutex, 0); }).join();
    EXPECT_EQ(other, static_cast<DWORD>(WAIT_TIMEOUT)); // still held once
    EXPECT_TRUE(ReleaseMutex(mutex));
    // Two holds and two releases leave no owner, so a third release is refused even to the thread
    // that had it last.
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
    std::thread(
        [&]
        {
            other = WaitForSingleObject(mutex, 0);
            // Released before the thread ends, because a mutex still owned by an ending thread
            // counts as abandoned.
            ReleaseMutex(mutex);
        })
        .join();
    EXPECT_EQ(other, WAIT_OBJECT_0);
}

TEST(Mutex, NamedOpenGrantsNoOwnership)
{
    HandleGuard first(CreateMutex(nullptr, FALSE, "NorvaleTestMutex"));
    DWORD error = 0;
    DWORD waited = 0;
    std::thread(
        [&]
        {
            // Asks for initial ownership, but the mutex already exists, so the request must have
            // no effect.
            HANDLE second = CreateMutex(nullptr, TRUE, "NorvaleTestMutex");
            error = GetLastError();
            CloseHandle(second);
        })
        .join();
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    waited = WaitForSingleObject(first, 0);
    // Had the ended thread owned the mutex, the wait would report WAIT_ABANDONED or a time-out
    // instead of plain success.
    EXPECT_EQ(waited, WAIT_OBJECT_0);
    ReleaseMutex(first);
}

TEST(Semaphore, CountsAndLimits)
{
    // Starts at 1 with a maximum of 2. The count then goes 1, 0 by a wait, 2 by a release of two,
    // and back to 0 by two waits.
    HandleGuard sem(CreateSemaphore(nullptr, 1, 2, nullptr));
    EXPECT_EQ(WaitForSingleObject(sem, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(sem, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    LONG previous = -1;
    EXPECT_TRUE(ReleaseSemaphore(sem, 2, &previous));
    EXPECT_EQ(previous, 0);
    // The count is already 2, so one more would exceed the maximum. The release is refused whole
    // and the count stays 2, as the two successful waits below show.
    EXPECT_FALSE(ReleaseSemaphore(sem, 1, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));
    EXPECT_EQ(WaitForSingleObject(sem, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(sem, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(sem, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    // An initial count above the maximum creates nothing.
    EXPECT_EQ(CreateSemaphore(nullptr, 3, 2, nullptr), nullptr);
}

TEST(CriticalSection, RecursiveAndExclusive)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EXPECT_TRUE(TryEnterCriticalSection(&cs)); // the owner enters again
    BOOL otherGot = TRUE;
    std::thread([&] { otherGot = TryEnterCriticalSection(&cs); }).join();
    EXPECT_FALSE(otherGot);
    // One leave for the enter and one for the successful try. With only one, the threads below
    // would block for ever.
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);

    // A plain, non-atomic counter: only the critical section keeps increments from being lost, so
    // 4 * 10000 comes out exactly if exclusion holds.
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < 10000; ++i)
                {
                    EnterCriticalSection(&cs);
                    ++counter;
                    LeaveCriticalSection(&cs);
                }
            });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 40000);
    // Deleted only after all threads are joined, when nobody can be inside or waiting.
    DeleteCriticalSection(&cs);
}

TEST(Interlocked, ReturnValuesAsWin32)
{
    // Increment and decrement return the new value; the exchange calls return the old one. The
    // value goes 5, 6, 5, 9, 12, stays 12 on the failed compare, and ends at 1.
    LONG volatile value = 5;
    EXPECT_EQ(InterlockedIncrement(&value), 6);
    EXPECT_EQ(InterlockedDecrement(&value), 5);
    EXPECT_EQ(InterlockedExchange(&value, 9), 5);
    EXPECT_EQ(InterlockedExchangeAdd(&value, 3), 9);
    EXPECT_EQ(InterlockedCompareExchange(&value, 1, 7), 12); // no match: unchanged
    EXPECT_EQ(InterlockedCompareExchange(&value, 1, 12), 12);
    EXPECT_EQ(value, 1);
    int a = 0, b = 0;
    PVOID volatile ptr = &a;
    // The new value comes before the comparand: `ptr` holds &a, which matches, so it becomes &b
    // and the old &a is returned.
    EXPECT_EQ(InterlockedCompareExchangePointer(&ptr, &b, &a), &a);
    EXPECT_EQ(ptr, &b);

    LONG volatile shared = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < 10000; ++i)
                    InterlockedIncrement(&shared);
            });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(shared, 40000);
}

TEST(Thread, IdsAreDistinctAndStable)
{
    const DWORD mine = GetCurrentThreadId();
    EXPECT_NE(mine, 0u);
    EXPECT_EQ(GetCurrentThreadId(), mine);
    DWORD other = 0;
    // The calling thread is alive the whole time, so its id cannot be handed to the new thread.
    std::thread([&] { other = GetCurrentThreadId(); }).join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, mine);
}
