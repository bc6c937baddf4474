/*
 * CEvent is checked for automatic and manual reset, using zero time-outs that do not block, and
 * for waking a waiting thread.
 */
#include "afx/Event.h"

#include <gtest/gtest.h>

#include <thread>

TEST(CEventTest, AutoAndManualReset)
{
    CEvent autoEvent;
    EXPECT_FALSE(autoEvent.Lock(0));
    autoEvent.SetEvent();
    EXPECT_TRUE(autoEvent.Lock(0));
    EXPECT_FALSE(autoEvent.Lock(0)); // taken by the first wait

    CEvent manual(TRUE, TRUE);
    EXPECT_TRUE(manual.Lock(0));
    EXPECT_TRUE(manual.Lock(0));
    manual.ResetEvent();
    EXPECT_FALSE(manual.Lock(0));
    EXPECT_EQ(WaitForSingleObject(manual, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST(CEventTest, WakesAnotherThread)
{
    CEvent done;
    std::thread t([&] { done.SetEvent(); });
    // Works in either order, since a signal set early stays until a wait takes it.
    EXPECT_TRUE(done.Lock(INFINITE));
    t.join();
}
