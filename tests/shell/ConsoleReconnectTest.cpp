// The console's automatic reconnection: a site of the last run comes back with its cameras and
// the live view, and a site lost later is retried on the reconnection's delays, then dropped.
#include "session/AutoReconnectManager.h"
#include "session/ProtocolTimeout.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "session/WaitWithMessagePump.h"
#include "shell/MainSkinDlg.h"
#include "win/Path.h"

#include "PumpUntil.h"
#include "ReconnectFiles.h"
#include "SimConnector.h"
#include "SiteSimProcess.h"
#include "TempHome.h"
#include "TestTimeouts.h"

#include <gtest/gtest.h>

#include <csignal>

namespace
{
using namespace reconnecttest;

using ConsoleReconnectTest = ReconnectFilesTest;
} // namespace

TEST_F(ConsoleReconnectTest, ALostSiteIsRetriedOnItsDelaysThenDropped)
{
    SiteSimProcess sim;
    ASSERT_TRUE(sim.Start({"--code", "100-001"}));
    SimConnector connector;
    connector.sites["100-001"] = &sim;
    CMainSkinDlg console;
    // However the test ends, the worker stops and the pool empties before the console goes.
    struct Cleanup
    {
        CMainDlg& console;
        ~Cleanup()
        {
            console.m_autoReconnect.Stop();
            while (g_nCurrentSite != -1)
                ReleaseSiteSession();
            FreeSessionGlobals();
        }
    } cleanup{console};
    ASSERT_TRUE(console.CreateConsoleWindow());
    console.m_pSiteConnector = &connector;
    console.m_bConnectDone = 1;
    ASSERT_EQ(AllocateSiteSession(&console), 0);
    g_bCurrentScreenOn = 0;

    // The site was connected in the last run, cameras 0 and 2 live.
    WriteStationFile(kOptions, Ints(1, 2));
    tagRECONNECTSITE site = Entry("100-001", 0x5, 1);
    WriteStationFile(kList, Ints(1, 180) + Bytes(site));
    CAutoReconnectManager& manager = console.m_autoReconnect;
    manager.SetClock(TestClock);
    manager.SetPollInterval(10);
    ASSERT_EQ(manager.LoadOptions(kOptions, kList), 0);
    ASSERT_EQ(manager.Start(), 0);

    // At start it comes back as it was: connected, the same cameras, the live view on.
    ASSERT_TRUE(PumpUntil([&] { return g_bCurrentScreenOn && ListEntries().size() == 1; }));
    ASSERT_TRUE(g_pServiceManager->IsConnected());
    EXPECT_EQ(console.m_adwStreamMask[0], 0x5u);
    EXPECT_EQ(g_pSiteContext->m_dwShownCameras, 0x5u);
    EXPECT_STREQ(g_pSiteContext->m_pSiteInfo->szSiteCode, "100-001");
    EXPECT_EQ(manager.GetRetryQueueCount(), 0);
    EXPECT_EQ(connector.attempts, 1);

    // The site dies at 10:00:00: queued for 10:00:30 and listed with no failure yet.
    sim.Kill(SIGKILL);
    ASSERT_TRUE(PumpUntil([&] { return manager.GetRetryQueueCount() == 1; }));
    EXPECT_FALSE(g_pServiceManager->IsConnected());
    ASSERT_EQ(ListEntries().size(), 1u);
    EXPECT_EQ(ListEntries()[0].nRetryCount, 0);
    EXPECT_EQ(ListEntries()[0].dwLiveCameraMask, 0x5u);
    EXPECT_EQ(ListEntries()[0].bLiveView, 1);

    // Nothing is tried before the 30 seconds are up.
    g_nClockSeconds = 29;
    WaitWithMessagePump(200);
    EXPECT_EQ(connector.attempts, 1);

    // The site still queued and listed after `failed` retries, each one connect attempt more.
    const auto failedRetries = [&](int failed)
    {
        return connector.attempts == failed + 1 && manager.GetRetryQueueCount() == 1 &&
               ListEntries().size() == 1 && ListEntries()[0].nRetryCount == failed;
    };
    // 10:00:31: the first retry fails and the next one is due 30 s later.
    g_nClockSeconds = 31;
    ASSERT_TRUE(PumpUntil([&] { return failedRetries(1); }));
    g_nClockSeconds = 55;
    WaitWithMessagePump(100);
    EXPECT_EQ(connector.attempts, 2);
    g_nClockSeconds = 62;
    ASSERT_TRUE(PumpUntil([&] { return failedRetries(2); }));

    // Two retries were allowed: the next turn drops the site.
    g_nClockSeconds = 93;
    ASSERT_TRUE(PumpUntil(
        [&] { return manager.GetRetryQueueCount() == 0 && ReadStationFile(kList) == Ints(0, 0); }));
    EXPECT_EQ(connector.attempts, 3);
    // The pool keeps one unconnected slot after the failures.
    EXPECT_EQ(g_nLastSite, 0);
    EXPECT_FALSE(g_pServiceManager->IsConnected());
}
