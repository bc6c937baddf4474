// Sites that go away, by Disconnect or lost: each gives its live tiles back, the sites that stay
// keep theirs, the console's site controls and title follow the site that is current, and a site
// lost while the box of another one is open ends only its own session.
#include "afx/AfxWin.h"
#include "live/DisplayManager.h"
#include "live/LiveStreamController.h"
#include "live/SkinButton.h"
#include "live/VideoViewDlg.h"
#include "session/FrameQueue.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "shell/MainSkinDlg.h"

#include "ConnectedConsole.h"
#include "PumpUntil.h"
#include "TileSets.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace std::chrono_literals;

constexpr int kTiles = CLiveStreamController::TILES;

class LostSitesTest : public ConnectedConsoleTest
{
protected:
    void SetUp() override
    {
        ConnectedConsoleTest::SetUp();
        if (HasFatalFailure())
            return;
        MakeSite("100-001");
        AfxSetMessageBoxHook([this](const AfxMessageBoxInfo& box) { return Answer(box); });
    }
    // The operator reads every box and answers Yes or OK; the first box runs m_whileBoxOpen.
    int Answer(const AfxMessageBoxInfo& box)
    {
        m_boxes.push_back(box.text);
        if (m_whileBoxOpen)
            std::exchange(m_whileBoxOpen, nullptr)();
        return box.type & MB_YESNO ? IDYES : IDOK;
    }
    void TearDown() override
    {
        AfxSetMessageBoxHook(nullptr);
        m_connector.frameQueue = nullptr;
        g_liveTileSet = CBitSet(kTiles, 0);
        ConnectedConsoleTest::TearDown();
    }

    // A further simulated site connected in a new slot, which becomes the current one.
    void AddSite(const std::string& code)
    {
        auto sim = std::make_unique<SiteSimProcess>();
        ASSERT_TRUE(sim->Start({"--code", code}));
        m_connector.sites[code] = sim.get();
        m_sims.push_back(std::move(sim));
        ASSERT_GE(AllocateSiteSession(&m_console), 0);
        tagSITEINFO site{};
        site.wPassword = 8067;
        std::strcpy(site.szAddress, "127.0.0.1");
        std::strcpy(site.szSiteCode, code.c_str());
        ASSERT_EQ(m_connector.Reconnect(&site), 0);
        MakeSite(code);
    }
    // The current site: a 16-channel site with four cameras, named after its code, its controls
    // laid out as after a connect.
    void MakeSite(const std::string& code)
    {
        CSiteContext& context = *g_pSiteContext;
        context.m_nSiteModel = 1016;
        for (int c = 0; c < 32; ++c)
            context.m_HardwareSetup.byCamera[c] = c < 4 ? 1 : 0;
        context.m_bHardwareSetupLoaded = 1;
        context.m_bControlOutputLoaded = 1;
        if (context.m_pSiteInfo)
        {
            std::strcpy(context.m_pSiteInfo->szSiteCode, code.c_str());
            std::strcpy(context.m_pSiteInfo->szName, ("Site " + code).c_str());
        }
        // As the connect sets the site up.
        const CString caption = ("SITE : " + code + "(Site " + code + ")").c_str();
        m_console.UpdateTitle(caption);
        m_console.SetSiteCaption(caption);
        m_console.ShowRelayAndSensorButtons(SW_SHOW);
        m_console.RefreshSiteControls();
    }
    void Choose(std::initializer_list<int> cameras)
    {
        for (int c : cameras)
            m_console.SelectLiveCamera(TRUE, c);
    }
    // The site in the slot is lost as a silent one is: its session closes and tells the
    // console, whose messages then flow until the slot is gone.
    void Lose(int nSlot)
    {
        ASSERT_LE(nSlot, g_nLastSite.load());
        CServiceManager* pSession = g_apServiceManager[nSlot];
        ASSERT_NE(pSession, nullptr);
        const int id = pSession->GetConnectionId();
        pSession->HandleLinkClosed(0);
        ASSERT_TRUE(PumpUntil([id] { return !HasConnection(id); }));
    }
    static bool HasConnection(int nId)
    {
        for (int i = 0; i <= g_nLastSite && i < MAX_SITE_SLOTS; ++i)
            if (g_apServiceManager[i] && g_apServiceManager[i]->GetConnectionId() == nId)
                return true;
        return false;
    }
    CBitSet Shown() { return m_console.GetOwnDisplayManager()->GetShownSet(); }
    std::string Title()
    {
        CString title;
        m_console.GetWindowText(title);
        return std::string(title);
    }
    // The camera, sensor and relay buttons on screen.
    int SiteButtonsShown()
    {
        int n = 0;
        for (UINT first :
             {UINT(IDC_LIVE_CAMERA_FIRST), UINT(IDC_SENSOR_FIRST), UINT(IDC_RELAY_FIRST)})
            for (UINT i = 0; i < 16; ++i)
                if (CSkinButton* button = m_console.GetButton(first + i))
                    n += (button->GetStyle() & WS_VISIBLE) ? 1 : 0;
        return n;
    }

    std::vector<std::unique_ptr<SiteSimProcess>> m_sims;
    std::vector<std::string> m_boxes;
    // Runs once inside the next message box, as a message handled while it is open would.
    std::function<void()> m_whileBoxOpen;
};
} // namespace

// Rounds of connect, choose, disconnect: every round finds the tiles free again, and after the
// disconnect nothing of the site is left on screen.
TEST_F(LostSitesTest, ADisconnectedSiteGivesItsTilesBackRoundAfterRound)
{
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        if (round > 0)
        {
            tagSITEINFO site{};
            site.wPassword = 8067;
            std::strcpy(site.szAddress, "127.0.0.1");
            std::strcpy(site.szSiteCode, "100-001");
            ASSERT_EQ(m_connector.Reconnect(&site), 0);
            MakeSite("100-001");
        }
        EXPECT_EQ(Title(), " - SITE : 100-001(Site 100-001)");
        EXPECT_GT(SiteButtonsShown(), 0);
        Choose({0, 1, 2, 3});
        ASSERT_EQ(TileText(g_liveTileSet), TileText(TileSet({0, 1, 2, 3})));
        ASSERT_EQ(TileText(Shown()), TileText(TileSet({0, 1, 2, 3})));

        m_console.RequestDisconnect(TRUE);
        ASSERT_FALSE(g_pServiceManager->IsConnected());
        EXPECT_EQ(TileText(g_liveTileSet), TileText(TileSet({})));
        EXPECT_EQ(TileText(g_pSiteContext->m_tileSet), TileText(TileSet({})));
        EXPECT_EQ(TileText(Shown()), TileText(TileSet({})));
        EXPECT_EQ(SiteButtonsShown(), 0);
        EXPECT_EQ(Title(), " - (LAN)");
    }
}

// Two sites live; the first is lost. Its tiles are freed, the other site keeps its own (no
// empty tile before them in the view, none of its cameras moved), the title names it, and a
// camera chosen next takes the lowest free tile. When it is lost too, nothing of it stays.
TEST_F(LostSitesTest, ALostSiteFreesItsTilesAndTheOtherKeepsItsOwn)
{
    Choose({0, 1, 2, 3});
    // The second site's pictures go to the live view as a connect's would.
    g_LiveFrameQueue.Enable();
    m_connector.frameQueue = &g_LiveFrameQueue;
    ASSERT_NO_FATAL_FAILURE(AddSite("100-002"));
    Choose({0, 1, 2});
    ASSERT_EQ(TileText(g_liveTileSet), TileText(TileSet({0, 1, 2, 3, 4, 5, 6})));
    // The second site's cameras take the tiles after the first site's, and seven cameras want
    // the nine-way division.
    EXPECT_EQ(TileText(Shown()), TileText(TileSet({0, 1, 2, 3, 4, 5, 6})));
    EXPECT_EQ(g_nScreenDivision, 9);
    m_console.OnCurrentScreen();
    ASSERT_TRUE(g_bCurrentScreenOn);

    Lose(0);
    ASSERT_EQ(g_nLastSite, 0);
    EXPECT_EQ(g_pServiceManager->GetSiteCode(), "100-002");
    EXPECT_TRUE(m_boxes.empty()) << "the operator's site was not the one lost";
    EXPECT_TRUE(g_bCurrentScreenOn);
    EXPECT_EQ(TileText(g_liveTileSet), TileText(TileSet({4, 5, 6})));
    EXPECT_EQ(TileText(g_pSiteContext->m_tileSet), TileText(TileSet({4, 5, 6})));
    EXPECT_EQ(TileText(m_console.m_liveStreamController.GetCameraSet()),
              TileText(TileSet({4, 5, 6})));
    EXPECT_EQ(TileText(Shown()), TileText(TileSet({4, 5, 6})));
    EXPECT_EQ(g_nZoomedLiveTile, -1);
    EXPECT_EQ(Title(), " - SITE : 100-002(Site 100-002)");
    // Its pictures go on reaching its tiles.
    CVideoViewDlg* view = m_console.GetOwnDisplayManager()->GetView();
    for (int tile : {4, 5, 6})
    {
        const time_t before = view->GetTileTime(tile).GetTime();
        EXPECT_TRUE(PumpUntil([&] { return view->GetTileTime(tile).GetTime() > before; }))
            << "tile " << tile;
    }

    m_console.OnCurrentScreen();
    Choose({3});
    EXPECT_EQ(TileText(g_liveTileSet), TileText(TileSet({0, 4, 5, 6})));

    Lose(0);
    EXPECT_EQ(m_boxes.size(), 1u);
    EXPECT_FALSE(g_pServiceManager->IsConnected());
    EXPECT_FALSE(g_bCurrentScreenOn);
    EXPECT_EQ(TileText(g_liveTileSet), TileText(TileSet({})));
    EXPECT_EQ(SiteButtonsShown(), 0);
    EXPECT_EQ(Title(), " - (LAN)");
}

// Three sites, the middle one the operator's. It is lost, and while its box is open the first
// is lost too: the slots move down under the open box. Only the two lost sessions end; the third
// site stays connected and current.
TEST_F(LostSitesTest, ASiteLostWhileAnotherSitesBoxIsOpenEndsOnlyItsOwnSession)
{
    ASSERT_NO_FATAL_FAILURE(AddSite("100-002"));
    ASSERT_NO_FATAL_FAILURE(AddSite("100-003"));
    SelectSiteSession(1);
    ASSERT_EQ(g_pServiceManager->GetSiteCode(), "100-002");
    CServiceManager* pThird = g_apServiceManager[2];
    m_whileBoxOpen = [this] { Lose(0); };

    // Should the third site's session be waited for in error, its end is forced after a long
    // while, so the test reports the fault instead of hanging.
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    std::thread rescue(
        [&]
        {
            std::unique_lock<std::mutex> guard(lock);
            if (!done.wait_for(guard, 120s, [&] { return finished; }))
                pThird->HandleLinkClosed(0);
        });
    Lose(1);
    {
        std::lock_guard<std::mutex> guard(lock);
        finished = true;
    }
    done.notify_one();
    rescue.join();

    EXPECT_EQ(m_boxes.size(), 1u);
    ASSERT_EQ(g_nLastSite, 0);
    ASSERT_EQ(g_apServiceManager[0], pThird);
    EXPECT_EQ(pThird->GetSiteCode(), "100-003");
    EXPECT_TRUE(pThird->IsConnected());
    EXPECT_EQ(g_nCurrentSite, 0);
    EXPECT_EQ(Title(), " - SITE : 100-003(Site 100-003)");
}

// The operator is asked whether to disconnect the current site and, while the question is
// open, that site is lost: the other site, current now, was not asked about and stays.
TEST_F(LostSitesTest, AYesForASiteLostMeanwhileDisconnectsNoOtherSite)
{
    ASSERT_NO_FATAL_FAILURE(AddSite("100-002"));
    m_whileBoxOpen = [this] { Lose(1); };
    m_console.RequestDisconnect(FALSE);
    EXPECT_EQ(m_boxes.size(), 2u) << "the question, then the lost site's notice";
    ASSERT_EQ(g_nLastSite, 0);
    EXPECT_EQ(g_pServiceManager->GetSiteCode(), "100-001");
    EXPECT_TRUE(g_pServiceManager->IsConnected());
}

// An emergency of a site while the console is minimised brings the console back.
using EmergencyWhileMinimisedTest = LostSitesTest;
TEST_F(EmergencyWhileMinimisedTest, TheConsoleIsRestored)
{
    m_console.ShowWindow(SW_MINIMIZE);
    ASSERT_TRUE(PumpUntil([this] { return m_console.IsIconic() != FALSE; }));
    m_console.m_nEmergencyPauseMs = 0;
    m_console.OnEmergencyMessage("127.0.0.1", 0, 0);
    EXPECT_TRUE(PumpUntil([this] { return !m_console.IsIconic(); }));
    EXPECT_TRUE(m_console.GetStyle() & WS_VISIBLE);
    EXPECT_EQ(g_pServiceManager->GetSiteCode(), "100-001");
}
