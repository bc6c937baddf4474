// What the console does when its sites close, go silent or report: against simulated sites on
// the loopback, the console without its window (its message window gets the sessions' notices).
#include "lang/LangManager.h"
#include "session/AutoReconnectManager.h"
#include "session/ProtocolTimeout.h"
#include "TestTimeouts.h"
#include "session/ServiceManager.h"
#include "session/SessionMessages.h"
#include "session/SessionPool.h"
#include "session/LinkReceiveThread.h"
#include "session/SiteContext.h"
#include "session/TransferRateCalculator.h"
#include "session/WaitWithMessagePump.h"
#include "shell/MainSkinDlg.h"
#include "win/Path.h"

#include "SimConnector.h"
#include "PumpUntil.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The console's clock in these tests: set by the test, read by the alive stamps and checks.
std::atomic<time_t> g_now{1'000'000};
time_t TestNow()
{
    return g_now;
}

tagSITEINFO SiteRecord(const std::string& code)
{
    tagSITEINFO site{};
    site.wPassword = 8067;
    std::strcpy(site.szAddress, "127.0.0.1");
    std::memcpy(site.szSiteCode, code.c_str(), std::min(code.size(), sizeof site.szSiteCode - 1));
    return site;
}

class SiteEventsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetProtocolTimeoutScale(kTestProtocolTimeoutScale);
        std::filesystem::create_directories(m_home.root + "/data");
        g_bLanMode = TRUE;
        g_bCurrentScreenOn = 0;
        ASSERT_TRUE(m_console.CreateConsoleWindow());
        m_console.m_pSiteConnector = &m_connector;
        m_console.m_bConnectDone = 1;
        m_console.SetAliveClock(TestNow);
        AfxSetMessageBoxHook(
            [this](const AfxMessageBoxInfo& box)
            {
                m_boxes.push_back(box);
                return IDOK;
            });
    }
    void TearDown() override
    {
        AfxSetMessageBoxHook(nullptr);
        m_console.m_autoReconnect.Stop();
        while (g_nCurrentSite != -1)
            ReleaseSiteSession();
        FreeSessionGlobals();
        SetProtocolTimeoutScale(1.0);
    }
    // Starts a simulated site per code and connects each in a slot of its own, in order.
    void ConnectSites(const std::vector<std::string>& codes,
                      const std::vector<std::string>& extra = {})
    {
        for (const std::string& code : codes)
        {
            auto sim = std::make_unique<SiteSimProcess>();
            std::vector<std::string> args = {"--code", code};
            args.insert(args.end(), extra.begin(), extra.end());
            ASSERT_TRUE(sim->Start(args));
            m_connector.sites[code] = sim.get();
            m_sims[code] = std::move(sim);
            ASSERT_GE(AllocateSiteSession(&m_console), 0);
            tagSITEINFO site = SiteRecord(code);
            ASSERT_EQ(m_connector.Reconnect(&site), 0) << code;
            m_console.SetSiteAlive(g_nCurrentSite);
        }
    }
    // The codes of the slots in use, in slot order ("-" for an unconnected slot).
    static std::vector<std::string> Slots()
    {
        std::vector<std::string> codes;
        for (int i = 0; i <= g_nLastSite; ++i)
            codes.push_back(
                g_apServiceManager[i]->IsConnected() ? g_apServiceManager[i]->GetSiteCode() : "-");
        return codes;
    }
    std::string CurrentCode() const
    {
        return g_pServiceManager && g_pServiceManager->IsConnected()
                   ? g_pServiceManager->GetSiteCode()
                   : "-";
    }
    static int SlotOf(const std::string& code)
    {
        for (int i = 0; i <= g_nLastSite; ++i)
            if (g_apServiceManager[i]->GetSiteCode() == code)
                return i;
        return -1;
    }

    TempHome m_home;
    CMainSkinDlg m_console;
    SimConnector m_connector;
    std::map<std::string, std::unique_ptr<SiteSimProcess>> m_sims;
    std::vector<AfxMessageBoxInfo> m_boxes;
};
} // namespace

TEST_F(SiteEventsTest, ALostLinkReleasesTheSlotAndTellsOnlyOfTheCurrentSiteWithoutReconnection)
{
    const std::string kText = std::string(CLangManager::LoadString("_IDS_SITEDISCONNECT1"));
    struct Case
    {
        const char* name;
        bool currentDies;
        bool reconnection;
        size_t boxes;
        int retries;
    } cases[] = {
        {"current site, reconnection off", true, false, 1, 0},
        {"other site, reconnection off", false, false, 0, 0},
        {"current site, reconnection on", true, true, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAutoReconnectManager& reconnect = m_console.m_autoReconnect;
        reconnect.SetOptions(c.reconnection, 1);
        if (c.reconnection)
        {
            reconnect.SetPollInterval(10);
            ASSERT_EQ(reconnect.LoadOptions(win::NativePath(m_home.root + "/reconnect.opt"),
                                            win::NativePath(m_home.root + "/reconnect.lst")),
                      0);
            reconnect.SetOptions(1, 1);
            ASSERT_EQ(reconnect.Start(), 0);
            ASSERT_TRUE(PumpUntil([&] { return reconnect.IsRunning(); }));
        }
        ConnectSites({"100-001", "100-002"});
        SelectSiteSession(c.currentDies ? 1 : 0);
        m_boxes.clear();

        m_sims["100-002"]->Kill(SIGKILL);
        ASSERT_TRUE(PumpUntil([&] { return g_nLastSite == 0; }));
        EXPECT_EQ(Slots(), std::vector<std::string>{"100-001"});
        EXPECT_EQ(CurrentCode(), "100-001");
        ASSERT_EQ(m_boxes.size(), c.boxes);
        if (c.boxes)
        {
            EXPECT_EQ(m_boxes[0].text, kText);
            EXPECT_EQ(m_boxes[0].caption, "");
            EXPECT_TRUE(m_boxes[0].type & MB_TOPMOST);
        }
        EXPECT_EQ(reconnect.GetRetryQueueCount(), c.retries);
        // Connected sites are listed while reconnection is on; the lost one stays listed.
        EXPECT_EQ(reconnect.GetListCount(), c.reconnection ? 2 : 0);

        reconnect.Stop();
        reconnect.Clear();
        while (g_nCurrentSite != -1)
            ReleaseSiteSession();
        m_sims.clear();
    }
}

TEST_F(SiteEventsTest, SitesClosingTogetherAreAllReleasedByOneRun)
{
    ConnectSites({"100-001", "100-002", "100-003"});
    SelectSiteSession(0);
    m_sims["100-002"]->Kill(SIGKILL);
    m_sims["100-003"]->Kill(SIGKILL);
    // Both sessions notice before the console looks: at most two notices, one run empties the
    // queue.
    ASSERT_TRUE(PumpUntil([&] { return g_nLastSite == 0; }));
    EXPECT_EQ(Slots(), std::vector<std::string>{"100-001"});
    EXPECT_EQ(CurrentCode(), "100-001");
    EXPECT_TRUE(g_pServiceManager->IsConnected());
    EXPECT_TRUE(m_boxes.empty()); // neither was the current site

    // The last site goes too, while the live view is on: one unconnected slot is left for the
    // next connect, and the live view is off. (The fresh session may sit where the old one
    // was; its connection id is new.)
    g_bCurrentScreenOn = 1;
    g_pSiteContext->m_dwShownCameras = 0x3;
    const int last = g_pServiceManager->GetConnectionId();
    m_sims["100-001"]->Kill(SIGKILL);
    ASSERT_TRUE(PumpUntil([&] { return g_pServiceManager->GetConnectionId() != last; }));
    EXPECT_FALSE(g_pServiceManager->IsConnected());
    EXPECT_EQ(g_nLastSite, 0);
    EXPECT_EQ(g_nCurrentSite, 0);
    EXPECT_EQ(g_bCurrentScreenOn, 0);
    EXPECT_EQ(m_boxes.size(), 1u);
}

TEST_F(SiteEventsTest, AStaleCloseNeverReleasesTheConnectionThatFollowed)
{
    ConnectSites({"100-001"});
    CServiceManager* session = g_pServiceManager;
    const int first = session->GetConnectionId();
    ASSERT_TRUE(session->Disconnect());
    // The same slot connects again, likely on the sockets the first connection had.
    tagSITEINFO site = SiteRecord("100-001");
    ASSERT_EQ(m_connector.Reconnect(&site), 0);
    EXPECT_NE(session->GetConnectionId(), first);
    EXPECT_GT(session->GetConnectionId(), 0);

    // The first connection's close arrives late: it names no session in the pool.
    m_console.QueueClosedSession(first);
    m_console.SendMessage(WM_SITE_SESSION_CLOSED, WPARAM(first), 0);
    EXPECT_EQ(g_nLastSite, 0);
    EXPECT_TRUE(session->IsConnected());
    EXPECT_TRUE(m_boxes.empty());
    // A notice with a nonzero reason is not this handler's.
    m_console.QueueClosedSession(session->GetConnectionId());
    m_console.SendMessage(WM_SITE_SESSION_CLOSED, WPARAM(session->GetConnectionId()), 1);
    EXPECT_TRUE(session->IsConnected());
    int id = 0;
    EXPECT_EQ(m_console.TakeClosedSession(&id), 1);
}

TEST_F(SiteEventsTest, ASiteSilentForMoreThan2000SecondsIsDisconnected)
{
    ConnectSites({"100-001", "100-002"});
    ConnectSites({"100-003"}, {"--version", "4.120 Patch3 Alpha3"});
    const time_t start = g_now;
    struct Case
    {
        time_t silent;
        std::vector<std::string> left;
    } cases[] = {
        {1999, {"100-001", "100-002", "100-003"}},
        {2000, {"100-001", "100-002", "100-003"}},
        // Past the limit; the older site keeps no alive times and is left alone.
        {2001, {"100-001", "100-003"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.silent);
        // 100-001 just spoke (message 0x2729), the others last spoke at the start.
        g_now = start + c.silent;
        m_console.SendMessage(WM_SITE_ALIVE, WPARAM(SlotOf("100-001")), 0);
        m_console.CheckSitesAlive();
        ASSERT_TRUE(PumpUntil([&] { return int(Slots().size()) == int(c.left.size()); }));
        EXPECT_EQ(Slots(), c.left);
    }
    // An alive notice for a slot not in use changes nothing.
    m_console.m_aLastAlive[5] = 7;
    m_console.SendMessage(WM_SITE_ALIVE, 5, 0);
    m_console.SendMessage(WM_SITE_ALIVE, WPARAM(-1), 0);
    EXPECT_EQ(m_console.m_aLastAlive[5], 7);

    // Nothing is closed while a connect runs.
    g_now = start + 10'000;
    m_console.m_bConnecting = 1;
    m_console.CheckSitesAlive();
    WaitWithMessagePump(50);
    EXPECT_EQ(Slots().size(), 2u);
    m_console.m_bConnecting = 0;
}

TEST_F(SiteEventsTest, TheReconnectionsWorkerHasSilentSitesClosedOnTheConsolesThread)
{
    ConnectSites({"100-001", "100-002"});
    CAutoReconnectManager& reconnect = m_console.m_autoReconnect;
    reconnect.SetPollInterval(10);
    ASSERT_EQ(reconnect.LoadOptions(win::NativePath(m_home.root + "/reconnect.opt"),
                                    win::NativePath(m_home.root + "/reconnect.lst")),
              0);
    ASSERT_EQ(reconnect.Start(), 0);
    // 100-002 falls silent; the worker's check after its next pass closes it, through the
    // console's thread, which pumps its messages here.
    WaitWithMessagePump(100);
    EXPECT_EQ(Slots(), (std::vector<std::string>{"100-001", "100-002"}));
    g_now += 2001;
    m_console.SendMessage(WM_SITE_ALIVE, WPARAM(SlotOf("100-001")), 0);
    ASSERT_TRUE(PumpUntil([&] { return g_nLastSite == 0; }));
    EXPECT_EQ(Slots(), std::vector<std::string>{"100-001"});
    reconnect.Stop();
}

namespace
{
// Counts the transfer rates the console hands on for showing.
class RateConsole : public CMainSkinDlg
{
public:
    int shown = 0;
    BOOL ptzPanel = FALSE;
    void ShowTransferRate(float) override { ++shown; }
    BOOL IsPtzPanelShown() const override { return ptzPanel; }
};
} // namespace

TEST(TransferRateTest, OnlyTheLiveViewAloneHandsTheReceiveThreadsRateOn)
{
    RateConsole console;
    if (!g_pTransferRate)
        g_pTransferRate = std::make_shared<TransferRateCalculator>(nullptr);
    const LPARAM calculator = reinterpret_cast<LPARAM>(g_pTransferRate.get());
    struct Case
    {
        const char* name;
        BYTE live;
        BYTE search;
        BOOL ptz;
        LPARAM which;
        int shown;
    } cases[] = {
        {"live view", 1, 0, FALSE, calculator, 1},
        {"live view off", 0, 0, FALSE, calculator, 0},
        {"search mode", 1, 1, FALSE, calculator, 0},
        {"PTZ panel", 1, 0, TRUE, calculator, 0},
        {"not the receive threads' calculator", 1, 0, FALSE, calculator + 8, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        console.shown = 0;
        g_bCurrentScreenOn = c.live;
        console.m_bSearchMode = c.search;
        console.ptzPanel = c.ptz;
        EXPECT_EQ(console.OnTransferRate(0, c.which), 0);
        EXPECT_EQ(console.shown, c.shown);
    }
    g_bCurrentScreenOn = 0;
}
