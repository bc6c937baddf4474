// The play thread's notices to the console: a thread that ends leaves nothing for the next.
#include "playthreads/PlayNotices.h"

#include <gtest/gtest.h>

// What the thread before reported and the console did not take is gone once the next thread
// starts: a notice of it still on its way finds nothing, and the new thread's first report of
// each state counts as a change.
TEST(PlayNotices, TheThreadBeforesUntakenReportsAreGoneOnRestart)
{
    CPlayNotices notices; // no window: nothing is posted
    notices.SetPlayButtonState(1, 1);
    notices.NotifyPlaySearch(FALSE, 2);
    notices.Restart();
    int checked[2];
    notices.TakeButtonChecks(checked);
    EXPECT_EQ(checked[0], -1);
    EXPECT_EQ(checked[1], -1);
    const CPlayNotices::Search search = notices.TakeSearch();
    EXPECT_EQ(search.nBegun, -1);
    EXPECT_EQ(search.nDone, -1);

    notices.SetPlayButtonState(1, 1);
    notices.TakeButtonChecks(checked);
    EXPECT_EQ(checked[1], 1);
}
