/*
 * Checks the reconnect manager through the options file and the list file it keeps, comparing
 * their bytes with what its methods return. Each manager gets both paths from LoadOptions before
 * it changes the list or starts its worker, since later saves go to those paths. The list tests
 * edit entries and read the file back, one of them from two threads at once. Where the worker has
 * work to do, the test thread dispatches messages while it waits and stops the worker before
 * reading the results.
 */
#include "session/AutoReconnectManager.h"
#include "session/ProtocolTimeout.h"
#include "TestTimeouts.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"

#include "ReconnectFiles.h"
#include "TempFolder.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <functional>
#include <future>
#include <iterator>
#include <thread>

namespace
{
using namespace reconnecttest;

class AutoReconnectTest : public ReconnectFilesTest
{
protected:
    // Dispatches the test thread's messages (it is the user-interface thread) until the
    // condition holds; false after 10 seconds.
    static bool PumpUntil(const std::function<bool()>& done)
    {
        // Unsigned subtraction keeps the elapsed time right when the tick counter wraps: from
        // 0xFFFFFFF0 to 0x10 is 32 ms.
        DWORD start = GetTickCount();
        while (!done())
        {
            if (GetTickCount() - start > 10000)
                return false;
            MSG msg;
            // The queue is emptied before the condition is looked at again, and the null window
            // handle takes messages for all windows of this thread.
            while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessage(&msg);
            Sleep(2);
        }
        return true;
    }

    static void Pump(DWORD ms)
    {
        DWORD start = GetTickCount();
        PumpUntil([&] { return GetTickCount() - start >= ms; });
    }
};
} // namespace

TEST_F(AutoReconnectTest, OptionsFileCreatedOrRead)
{
    {
        CAutoReconnectManager manager;
        EXPECT_EQ(manager.LoadOptions(kOptions, kList), 0);
        // With no options file to read, the load succeeds and writes the defaults: flag 0, then
        // retry count 1.
        EXPECT_EQ(ReadStationFile(kOptions), Ints(0, 1));
        EXPECT_FALSE(manager.IsEnabled());
        EXPECT_EQ(manager.GetRetryCount(), 1);
    }
    {
        // Any nonzero flag should count as enabled, so 7 is used rather than 1.
        WriteStationFile(kOptions, Ints(7, 3));
        CAutoReconnectManager manager;
        EXPECT_EQ(manager.LoadOptions(kOptions, kList), 0);
        EXPECT_TRUE(manager.IsEnabled());
        EXPECT_EQ(manager.GetRetryCount(), 3);
        manager.SetOptions(0, 5);
        // An empty path means the path given to LoadOptions.
        EXPECT_EQ(manager.SaveOptions(""), 0);
        EXPECT_EQ(ReadStationFile(kOptions), Ints(0, 5));
    }
    {
        // A short file gives the defaults and is not written back.
        WriteStationFile(kOptions, std::string(4, '\1'));
        CAutoReconnectManager manager;
        EXPECT_EQ(manager.LoadOptions(kOptions, kList), -1);
        EXPECT_FALSE(manager.IsEnabled());
        EXPECT_EQ(manager.GetRetryCount(), 1);
        // After the failed load a save to the default path is refused, which keeps the short file
        // as it was. A path named outright still works and gets the defaults.
        EXPECT_EQ(manager.SaveOptions(""), -1);
        EXPECT_EQ(ReadStationFile(kOptions), std::string(4, '\1'));
        EXPECT_EQ(manager.SaveOptions("\\data\\other.dat"), 0);
        EXPECT_EQ(ReadStationFile("\\data\\other.dat"), Ints(0, 1));
    }
}

TEST_F(AutoReconnectTest, ListFileFollowsEveryChange)
{
    CAutoReconnectManager manager;
    manager.LoadOptions(kOptions, kList);
    tagRECONNECTSITE a = Entry("100-001", 0x3), b = Entry("100-002", 0x5);
    ASSERT_EQ(manager.AddSite(&a, 0), 0);
    ASSERT_EQ(manager.AddSite(&b, 4), 0);
    // AddSite puts its second argument into the stored entry, not into the caller's structure, so
    // the local copy has to be brought in line before the bytes are compared.
    b.nRetryCount = 4;
    // The file starts with the entry count and the size of one entry, here 2 and 180, and the
    // entries follow in list order.
    EXPECT_EQ(ReadStationFile(kList), Ints(2, 180) + Bytes(a) + Bytes(b));

    // Listing a site again replaces its entry; the list never holds a code twice.
    a.dwLiveCameraMask = 0xF0;
    // The new entry goes to the back instead of taking the old one's place, so the file now holds
    // b before a.
    ASSERT_EQ(manager.AddSite(&a, 2), 0);
    a.nRetryCount = 2;
    EXPECT_EQ(ReadStationFile(kList), Ints(2, 180) + Bytes(b) + Bytes(a));

    EXPECT_EQ(manager.SetSiteCameraMask("100-002", 0x81), 1);
    // The whole code has to match: "100-02" changes nothing, just like a code that isn't listed.
    // The result is 1 for a change and 0 for none.
    EXPECT_EQ(manager.SetSiteCameraMask("100-02", 0x81), 0);
    EXPECT_EQ(manager.SetSiteCameraMask("100-009", 0x81), 0);
    auto entries = ListEntries();
    ASSERT_EQ(entries.size(), 2u);
    // Site 100-002 was first and is now expected second: changing the mask moves an entry to the
    // back, as adding it again does.
    EXPECT_EQ(entries[1].dwLiveCameraMask, 0x81u);

    tagRECONNECTSITE replaced = Entry("100-001", 0x77);
    EXPECT_EQ(manager.ReplaceEntry(&replaced, "100-001"), 0);
    tagRECONNECTSITE taken{};
    EXPECT_EQ(manager.TakeEntry(&taken, "100-001"), 0);
    EXPECT_EQ(taken.dwLiveCameraMask, 0x77u);
    // Taking an entry also removes it, so a second take finds nothing.
    EXPECT_EQ(manager.TakeEntry(&taken, "100-001"), -1);
    EXPECT_EQ(manager.RemoveSite("100-003"), -1);

    EXPECT_EQ(manager.PopSite(&taken), 0);
    EXPECT_STREQ(taken.site.szSiteCode, "100-002");
    EXPECT_EQ(manager.PopSite(&taken), -1);
    // An emptied list is saved with entry size 0 as well as count 0, not with 180.
    EXPECT_EQ(ReadStationFile(kList), Ints(0, 0));

    manager.AddSite(&a, 0);
    // One site in the list and one in the retry queue, so that Clear has to empty both.
    manager.ScheduleRetry(&a, TRUE);
    EXPECT_EQ(manager.Clear(), 0);
    EXPECT_EQ(manager.GetListCount(), 0);
    EXPECT_EQ(manager.GetRetryQueueCount(), 0);
    EXPECT_EQ(ReadStationFile(kList), Ints(0, 0));

    // A new manager reads the list back.
    manager.AddSite(&b, 1);
    CAutoReconnectManager next;
    next.LoadOptions(kOptions, kList);
    EXPECT_EQ(next.GetListCount(), 1);
}

TEST_F(AutoReconnectTest, FullQueueReportsTheSiteItCannotKeep)
{
    CAutoReconnectManager manager;
    manager.LoadOptions(kOptions, kList);
    // Room for seven characters and the terminator, as in "200-015".
    char code[8];
    // Sixteen sites fill the list and the retry queue alike, so the next site is turned away by
    // both.
    for (int i = 0; i < 16; ++i)
    {
        snprintf(code, sizeof code, "200-%03d", i);
        tagRECONNECTSITE entry = Entry(code);
        ASSERT_EQ(manager.AddSite(&entry, 0), 0);
        ASSERT_EQ(manager.ScheduleRetry(&entry, TRUE), 0);
    }
    tagRECONNECTSITE extra = Entry("299-999");
    testing::internal::CaptureStderr();
    EXPECT_EQ(manager.AddSite(&extra, 0), -1);
    // The two refusals have different codes: -1 from the full list, -2 from the full retry queue.
    EXPECT_EQ(manager.ScheduleRetry(&extra, TRUE), -2);
    std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("reconnect list is full; site 299-999"), std::string::npos) << report;
    EXPECT_NE(report.find("retry queue is full; site 299-999"), std::string::npos) << report;
    EXPECT_EQ(manager.GetListCount(), 16);
    // A site already listed still gets its entry replaced.
    tagRECONNECTSITE again = Entry("200-005", 0x9);
    EXPECT_EQ(manager.AddSite(&again, 0), 0);
    EXPECT_EQ(manager.GetListCount(), 16);
}

// The program may close right after it opened: a Stop that comes before the worker has begun
// ends it all the same. A hang ends the test program after a minute.
TEST_F(AutoReconnectTest, StopRightAfterStartAlwaysReturns)
{
    CAutoReconnectManager manager;
    manager.LoadOptions(kOptions, kList);
    std::promise<void> finished;
    // A Stop that hangs would block the test thread itself, so another thread has to keep the
    // time. It leaves through _exit, which runs no destructors or exit handlers that might wait
    // for the stuck worker.
    std::thread watchdog(
        [done = finished.get_future()]
        {
            if (done.wait_for(std::chrono::minutes(1)) != std::future_status::ready)
            {
                fprintf(stderr, "Stop right after Start never returned\n");
                _exit(1);
            }
        });
    // How far the worker has got when Stop arrives varies from run to run; many cycles make it
    // likely that some hit it before it has begun.
    constexpr int kCycles = 50;
    for (int i = 0; i < kCycles; ++i)
    {
        EXPECT_EQ(manager.Start(), 0);
        manager.Stop();
        EXPECT_FALSE(manager.IsRunning());
    }
    // This must come before the join, or the watchdog would wait out its minute and end the
    // program.
    finished.set_value();
    watchdog.join();
}

// The worker and the user-interface thread change the list at the same time: a site is never
// listed twice, and a listed site is always found.
TEST_F(AutoReconnectTest, ListChangesOfTwoThreadsNeverInterleave)
{
    // The list file in memory: saves as fast as the searches, so the two threads meet often.
    TempFolder memory("norvale-reconnect", "/dev/shm");
    const std::string list = memory / "AutomatedConnectList.Dat";
    CAutoReconnectManager manager;
    manager.LoadOptions(kOptions, list);
    char code[8];
    for (int i = 0; i < 8; ++i)
    {
        snprintf(code, sizeof code, "300-%03d", i);
        tagRECONNECTSITE entry = Entry(code);
        ASSERT_EQ(manager.AddSite(&entry, 0), 0);
    }
    // Both threads keep adding this site, while 300-000 is removed and added by the test thread
    // alone. A failed removal of 300-000 therefore means that a search ran while the other thread
    // was changing the list. With nine codes in all, the limit of sixteen is never reached.
    const tagRECONNECTSITE shared = Entry("100-001");
    constexpr int kRounds = 1000;
    int missed = 0;
    std::atomic<bool> bDone{false};
    std::thread other(
        [&]
        {
            while (!bDone)
                manager.AddSite(&shared, 0);
        });
    for (int i = 0; i < kRounds; ++i)
    {
        manager.AddSite(&shared, 0);
        if (manager.RemoveSite("300-000") != 0)
            ++missed;
        tagRECONNECTSITE again = Entry("300-000");
        manager.AddSite(&again, 0);
    }
    bDone = true;
    // The other thread has to be finished before the count below, or it could add its site again
    // between two pops.
    other.join();
    EXPECT_EQ(missed, 0);
    int listed = 0;
    // The count is read once, before popping shrinks the list, so the loop pops as many entries as
    // there were at the start.
    for (int i = manager.GetListCount(); i > 0; --i)
    {
        tagRECONNECTSITE entry;
        ASSERT_EQ(manager.PopSite(&entry), 0);
        listed += strcmp(entry.site.szSiteCode, "100-001") == 0;
    }
    EXPECT_EQ(listed, 1);
}

TEST_F(AutoReconnectTest, OlderEntriesAreConvertedWhenTheWorkerStarts)
{
    WriteStationFile(kOptions, Ints(1, 1));
    tagRECONNECTSITE a = Entry("100-001"), b = Entry("100-002");
    a.nRetryCount = 0;
    b.nRetryCount = 0;
    // An older entry is the first 112 bytes of the present 180-byte structure, and the size in the
    // header tells the two forms apart.
    std::string old = Ints(2, 112) + Bytes(a).substr(0, 112) + Bytes(b).substr(0, 112);
    WriteStationFile(kList, old);

    // No console: the sites cannot be reconnected and stay listed, now in the new form.
    CAutoReconnectManager manager;
    manager.SetClock(TestClock);
    manager.SetPollInterval(10);
    ASSERT_EQ(manager.LoadOptions(kOptions, kList), 0);
    ASSERT_EQ(manager.Start(), 0);
    // Both sites reaching the retry queue shows that the worker has gone through the list; after
    // Stop the file no longer changes under the checks.
    ASSERT_TRUE(PumpUntil([&] { return manager.GetRetryQueueCount() == 2; }));
    manager.Stop();

    std::string bytes = ReadStationFile(kList);
    // The two entries grew from 112 to 180 bytes each, so the file went from 232 to 368 bytes.
    ASSERT_EQ(bytes.size(), 8u + 2 * 180);
    EXPECT_EQ(bytes.substr(0, 8), Ints(2, 180));
    for (const tagRECONNECTSITE& entry : ListEntries())
    {
        // The older form ends before these fields, so the conversion fills them in: all eight low
        // camera bits set, live view on and the reserved bytes zero.
        EXPECT_EQ(entry.dwLiveCameraMask, 255u);
        EXPECT_EQ(entry.bLiveView, 1);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry.abReserved), 63),
                  std::string(63, '\0'));
    }
    EXPECT_STREQ(ListEntries()[0].site.szSiteCode, "100-001");
}
