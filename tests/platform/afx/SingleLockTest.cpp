/*
 * CSingleLock is tested on a critical section and on an event: taking at construction, early
 * release, and release at the end of scope.
 */
#include "afx/CriticalSection.h"
#include "afx/Event.h"
#include "afx/SingleLock.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// TRUE when another thread can take the section right now.
bool FreeForOthers(CCriticalSection& cs)
{
    bool taken = false;
    // A second thread is needed because the owning thread could enter the section again. It leaves
    // at once on success, and the join makes the result ready to read.
    std::thread t(
        [&]
        {
            taken = TryEnterCriticalSection(cs);
            if (taken)
                LeaveCriticalSection(cs);
        });
    t.join();
    return taken;
}
} // namespace

TEST(CSingleLockTest, HoldsTheSectionForItsScopeOnly)
{
    CCriticalSection cs;
    {
        CSingleLock lock(&cs, TRUE);
        EXPECT_TRUE(lock.IsLocked());
        EXPECT_FALSE(FreeForOthers(cs));
        EXPECT_FALSE(lock.Lock()); // a lock takes its object once
        {
            CSingleLock again(&cs, TRUE); // recursive for the owning thread
            EXPECT_TRUE(again.IsLocked());
        }
        // The inner lock gave back only its own entry; the outer one still holds the section.
        EXPECT_FALSE(FreeForOthers(cs));
    }
    EXPECT_TRUE(FreeForOthers(cs));
}

TEST(CSingleLockTest, UnlockEarlyAndTakeAgain)
{
    CCriticalSection cs;
    CSingleLock lock(&cs);
    EXPECT_FALSE(lock.IsLocked());
    EXPECT_FALSE(lock.Unlock());
    EXPECT_TRUE(lock.Lock());
    EXPECT_TRUE(lock.Unlock());
    EXPECT_FALSE(lock.IsLocked());
    EXPECT_TRUE(FreeForOthers(cs));
}

TEST(CSingleLockTest, WaitsOnAnEventWithATimeOut)
{
    CEvent ready;
    CSingleLock wait(&ready);
    EXPECT_FALSE(wait.Lock(0));
    ready.SetEvent();
    EXPECT_TRUE(wait.Lock(0));
}
