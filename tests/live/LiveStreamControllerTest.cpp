// The live stream controller's tile bookkeeping: each site's chosen cameras take the lowest free
// tiles of the view in camera order, and leave them again.
#include "live/DisplayManager.h"
#include "live/LiveStreamController.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "session/VideoStreamWorker.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class LiveStreamControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_liveTileSet = CBitSet(CLiveStreamController::TILES, 0);
        CSessionPoolLock lock;
        for (int i = 0; i < 2; ++i)
            g_apSiteContext[i] = &m_sites[i];
        g_nLastSite = 1;
        Use(0);
    }
    void TearDown() override
    {
        CSessionPoolLock lock;
        g_apSiteContext[0] = g_apSiteContext[1] = nullptr;
        g_pSiteContext = nullptr;
        g_nLastSite = -1;
        g_liveTileSet = CBitSet(CLiveStreamController::TILES, 0);
    }
    void Use(int slot)
    {
        CSessionPoolLock lock;
        g_pSiteContext = &m_sites[slot];
    }
    static std::string Tiles(const CBitSet& set)
    {
        std::string s;
        for (int t = 0; t < CLiveStreamController::TILES; ++t)
            if (set.IsSet(t))
                s += std::to_string(t) + " ";
        return s;
    }

    CSiteContext m_sites[2];
    CLiveStreamController m_controller;
};
} // namespace

TEST_F(LiveStreamControllerTest, CamerasTakeTheLowestFreeTilesAndGiveThemBack)
{
    for (int c : {0, 1, 2})
        ASSERT_TRUE(m_controller.AddCamera(c));
    Use(1);
    ASSERT_TRUE(m_controller.AddCamera(5));
    EXPECT_EQ(Tiles(m_sites[1].m_tileSet), "3 ");
    Use(0);
    // The second of the site's three cameras gives back the site's second tile.
    m_controller.RemoveCamera(1);
    EXPECT_EQ(m_sites[0].m_dwShownCameras, 0x5u);
    EXPECT_EQ(Tiles(m_sites[0].m_tileSet), "0 2 ");
    EXPECT_EQ(Tiles(m_controller.GetCameraSet()), "0 2 3 ");
    // The next camera anywhere takes the lowest free tile of the view.
    Use(1);
    ASSERT_TRUE(m_controller.AddCamera(7));
    EXPECT_EQ(Tiles(m_sites[1].m_tileSet), "1 3 ");
    EXPECT_EQ(m_sites[1].m_dwShownCameras, 0xA0u);
    // A site that goes away frees its tiles only.
    m_controller.RemoveSiteCameras();
    EXPECT_EQ(m_sites[1].m_dwShownCameras, 0u);
    EXPECT_EQ(Tiles(g_liveTileSet), "0 2 ");
    EXPECT_EQ(Tiles(m_controller.GetCameraSet()), "0 2 ");
}

// With all 36 tiles taken a further camera is refused and its site's cameras stay as they were,
// so each of its shown cameras keeps a tile of its own.
TEST_F(LiveStreamControllerTest, ACameraBeyondTheLastTileIsRefused)
{
    for (int c = 0; c < 32; ++c)
        ASSERT_TRUE(m_controller.AddCamera(c));
    Use(1);
    for (int c = 0; c < 4; ++c)
        ASSERT_TRUE(m_controller.AddCamera(c));
    EXPECT_FALSE(m_controller.AddCamera(4));
    EXPECT_EQ(m_sites[1].m_dwShownCameras, 0xFu);
    EXPECT_EQ(Tiles(m_sites[1].m_tileSet), "32 33 34 35 ");
    // Out of range cameras change nothing.
    EXPECT_FALSE(m_controller.AddCamera(32));
    EXPECT_FALSE(m_controller.AddCamera(-1));
    m_controller.RemoveCamera(0);
    EXPECT_EQ(Tiles(m_sites[1].m_tileSet), "33 34 35 ");
    EXPECT_TRUE(m_controller.AddCamera(4));
    EXPECT_EQ(Tiles(m_sites[1].m_tileSet), "32 33 34 35 ");
}

// Whatever the calls, each shown camera of a site holds exactly one of the site's tiles: a
// camera added twice keeps its tile, and removing a camera that is not shown frees nobody's.
TEST_F(LiveStreamControllerTest, EachShownCameraHoldsExactlyOneTile)
{
    for (int c : {1, 3, 5})
        ASSERT_TRUE(m_controller.AddCamera(c));
    EXPECT_TRUE(m_controller.AddCamera(3));
    EXPECT_EQ(Tiles(m_sites[0].m_tileSet), "0 1 2 ");
    m_controller.RemoveCamera(2);
    m_controller.RemoveCamera(0);
    EXPECT_EQ(m_sites[0].m_dwShownCameras, 0x2Au);
    EXPECT_EQ(Tiles(m_sites[0].m_tileSet), "0 1 2 ");
    // Camera 4 (index 3) is the second shown: the second tile is the one freed.
    m_controller.RemoveCamera(3);
    EXPECT_EQ(Tiles(m_sites[0].m_tileSet), "0 2 ");
    EXPECT_EQ(Tiles(g_liveTileSet), "0 2 ");
}

// Resume acts on paused streams only: after Stop the streams stay stopped until the next Start,
// whatever the decode thread asks while it drains.
TEST_F(LiveStreamControllerTest, OnlyAPauseIsResumed)
{
    struct Step
    {
        const char* name;
        void (*act)(CLiveStreamController&);
        BOOL started;
        BOOL stopped;
    } steps[] = {
        {"start",
         [](CLiveStreamController& c) { c.Start(CBitSet(CLiveStreamController::TILES, 0)); }, TRUE,
         FALSE},
        {"pause", [](CLiveStreamController& c) { c.Pause(FALSE); }, FALSE, TRUE},
        {"resume", [](CLiveStreamController& c) { EXPECT_TRUE(c.Resume()); }, TRUE, FALSE},
        {"stop", [](CLiveStreamController& c) { c.Stop(); }, FALSE, FALSE},
        {"resume after stop", [](CLiveStreamController& c) { EXPECT_FALSE(c.Resume()); }, FALSE,
         FALSE},
        {"pause after stop", [](CLiveStreamController& c) { c.Pause(FALSE); }, FALSE, FALSE},
        {"start again",
         [](CLiveStreamController& c) { c.Start(CBitSet(CLiveStreamController::TILES, 0)); }, TRUE,
         FALSE},
        {"pause then stop",
         [](CLiveStreamController& c)
         {
             c.Pause(FALSE);
             c.Stop();
         },
         FALSE, TRUE},
        {"resume after that", [](CLiveStreamController& c) { EXPECT_FALSE(c.Resume()); }, FALSE,
         TRUE},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        step.act(m_controller);
        EXPECT_EQ(m_controller.IsStarted(), step.started);
        EXPECT_EQ(m_controller.IsStopped(), step.stopped);
    }
}

// A pause keeps the frames it stopped the sites with, for the decode thread to catch up on; a
// stop while paused ends the live view, and none of them is shown after it. A stop after a resume
// leaves the queue to the sites' own stop.
TEST_F(LiveStreamControllerTest, AStopWhilePausedDropsTheQueuedFrames)
{
    const BYTE frame[16] = {};
    struct Case
    {
        const char* name;
        bool resumed;
        int left;
    } cases[] = {{"stop while paused", false, 0}, {"stop after a resume", true, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_controller.Start(CBitSet(CLiveStreamController::TILES, 0));
        m_controller.Pause(FALSE);
        g_LiveFrameQueue.Clear();
        g_LiveFrameQueue.Enable();
        g_LiveFrameQueue.Put(frame, sizeof frame, 0);
        g_LiveFrameQueue.Put(frame, sizeof frame, 0);
        if (c.resumed)
            m_controller.Resume();
        m_controller.Stop();
        EXPECT_EQ(g_LiveFrameQueue.GetCount(), c.left);
        g_LiveFrameQueue.Clear();
    }
}

// The pictures are laid out over the tiles every site's cameras take: the controller's own set
// (one tile while a camera is shown alone) changes nothing of that.
TEST_F(LiveStreamControllerTest, TheDisplayPathFollowsTheViewsTilesNotTheControllersSet)
{
    for (int c : {0, 1, 2})
        ASSERT_TRUE(m_controller.AddCamera(c));
    EXPECT_EQ(Tiles(GetLiveTileSet()), "0 1 2 ");
    CBitSet one(CLiveStreamController::TILES, 0);
    one.SetBit(1, TRUE);
    m_controller.SetCameraSet(one);
    EXPECT_EQ(Tiles(m_controller.GetCameraSet()), "1 ");
    EXPECT_EQ(Tiles(GetLiveTileSet()), "0 1 2 ");
    m_controller.RemoveCamera(0);
    EXPECT_EQ(Tiles(GetLiveTileSet()), "1 2 ");
    m_controller.RemoveSiteCameras();
    EXPECT_EQ(Tiles(GetLiveTileSet()), "");
}
