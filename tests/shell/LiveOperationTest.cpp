// The console's live view against two simulated sites on loopback: the camera buttons, the
// Current screen switch and the division commands ask each site for exactly the streams of the
// cameras the view's tiles show (the simulators log what they are asked), a division the video
// memory cannot hold is refused, and each shown camera keeps a tile of its own.
#include "LiveSiteSet.h"
#include "NarrowVideoMemory.h"
#include "TempHome.h"
#include "WaitUntil.h"
#include "afx/AfxWin.h"
#include "ddraw/DDraw.h"
#include "live/DDrawRenderer.h"
#include "live/DisplayManager.h"
#include "live/VideoViewDlg.h"
#include "session/ProtocolTimeout.h"
#include "TestTimeouts.h"
#include "session/SessionPool.h"
#include "session/VideoStreamWorker.h"
#include "shell/MainSkinDlg.h"
#include "shell/OemProfile.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace
{
constexpr int kAreaWidth = 800;
constexpr int kAreaHeight = 600;
// Fits one surface of 4 x 4 tiles of 320 x 240 (two bytes a pixel), not one of 5 x 5.
// How long a request too many is waited for once the expected ones are there.
constexpr DWORD kSettleMs = 150;

class LiveOperationTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_home.emplace(); }
    static void TearDownTestSuite() { s_home.reset(); }

    void SetUp() override
    {
        SetProtocolTimeoutScale(kTestProtocolTimeoutScale);
        AfxSetMessageBoxHook(
            [this](const AfxMessageBoxInfo& box)
            {
                m_boxes.push_back(box.text);
                return IDOK;
            });
        DDrawSetScreenSize(1024, 768);
        DDrawResetState();
        ASSERT_EQ(DDrawProbeMaxSurface(), DDRAW_PROBE_OK);
        ASSERT_TRUE(m_console.CreateConsoleWindow());
        m_console.m_bConnectDone = 1;
        m_console.m_pDisplayManager = &m_display;
        g_pMainDlgLink = &m_console;
        g_bLanMode = FALSE;
        g_liveTileSet = CBitSet(CLiveStreamController::TILES, 0);
        g_LiveFrameQueue.Clear();
        g_LiveFrameQueue.Enable();
        m_display.SetDisplayAreas(0, 0, kAreaWidth, kAreaHeight, 0, 0, kAreaWidth, kAreaHeight);
        m_display.CreateView();
        g_nScreenDivision = 4;
        // Two sites: slot 0 with 16 cameras, slot 1 with 8; none shown yet.
        for (int i = 0; i < 2; ++i)
        {
            const std::string log = s_home->root + "/cmd-" + std::to_string(i) + ".log";
            std::filesystem::remove(log);
            m_logs.push_back(log);
            ASSERT_NE(
                m_sites.Add({"--cameras", i == 0 ? "16" : "8", "--fps", "5", "--command-log", log},
                            0, 0),
                nullptr);
            m_sites[size_t(i)].context.m_nSiteModel = i == 0 ? 1016 : 1008;
        }
    }

    void TearDown() override
    {
        if (g_bCurrentScreenOn)
            m_console.OnCurrentScreen();
        m_console.m_livePlayer.Stop();
        m_console.m_liveStreamController.Stop();
        m_sites.Clear();
        m_display.DestroyView();
        m_narrowMemory.reset();
        QCoreApplication::processEvents();
        m_console.m_pDisplayManager = nullptr;
        m_console.DestroyConsoleWindow();
        g_pMainDlgLink = nullptr;
        g_bCurrentScreenOn = 0;
        g_nZoomedLiveTile = -1;
        SetVideoViewMode(0);
        g_liveTileSet = CBitSet(CLiveStreamController::TILES, 0);
        g_LiveFrameQueue.Clear();
        AfxSetMessageBoxHook(nullptr);
        DDrawResetState();
        SetProtocolTimeoutScale(1.0);
    }

    void UseSite(int slot)
    {
        CSessionPoolLock lock;
        SelectSiteSession(slot);
    }

    // The site's live requests since the last call, once `expected` of them have come (up to
    // 4 s), and a moment later, so that a request too many would show too.
    std::vector<std::string> TakeStreamRequests(int slot, size_t expected)
    {
        std::vector<std::string> lines;
        const auto read = [&]
        {
            lines.clear();
            std::ifstream in(m_logs[size_t(slot)]);
            int n = 0;
            for (std::string line; std::getline(in, line);)
                if ((line.rfind("100 ", 0) == 0 || line == "101") && n++ >= m_taken[slot])
                    lines.push_back(line);
            return lines.size() >= expected;
        };
        WaitUntil(read);
        Sleep(kSettleMs);
        read();
        m_taken[slot] += int(lines.size());
        return lines;
    }
    void ExpectRequests(int slot, const std::vector<std::string>& want)
    {
        EXPECT_EQ(TakeStreamRequests(slot, want.size()), want) << "site " << slot;
    }

    // The site's first nCount cameras join the view, as its camera buttons would.
    void ChooseCameras(int slot, int nCount)
    {
        UseSite(slot);
        for (int c = 0; c < nCount; ++c)
            m_console.SelectLiveCamera(TRUE, c);
    }
    // Cameras 1-4 of the first site in tiles 0-3, 1-3 of the second in tiles 4-6, the live view
    // on (at nine tiles, for seven cameras), then at four tiles; the sites' requests are taken.
    void StartTwoSiteView()
    {
        ChooseCameras(0, 4);
        ChooseCameras(1, 3);
        m_console.OnCurrentScreen();
        ASSERT_TRUE(g_bCurrentScreenOn);
        ASSERT_EQ(g_nScreenDivision, 9);
        m_console.SetDivision(4);
        TakeStreamRequests(0, 3);
        TakeStreamRequests(1, 2);
    }
    // Tile 5 shows the second site's camera 2 (as StartTwoSiteView lays them out); the view
    // enlarges it. The view, or null when it did not.
    CVideoViewDlg* EnlargeTileFive()
    {
        CVideoViewDlg* view = m_display.GetView();
        if (!view)
            return nullptr;
        view->SetTileTag(5, WORD(1 << 8 | 1));
        return view->EnterSingleCamera(6) ? view : nullptr;
    }
    static std::string Tiles(const CBitSet& set)
    {
        std::string s;
        for (int t = 0; t < set.GetSize(); ++t)
            if (set.IsSet(t))
                s += std::to_string(t) + " ";
        return s;
    }
    // Cameras 1..nCameras of the first site shown live; the view, or null when the live view
    // did not come on.
    CVideoViewDlg* ShowFirstSiteLive(int nCameras)
    {
        UseSite(0);
        for (int c = 0; c < nCameras; ++c)
            m_console.SelectLiveCamera(TRUE, c);
        m_console.OnCurrentScreen();
        return g_bCurrentScreenOn ? m_display.GetView() : nullptr;
    }
    // Whether tiles 0..nTiles-1 of the view got their pictures.
    static bool WaitForPictures(CVideoViewDlg* view, int nTiles)
    {
        return WaitUntil(
            [&]
            {
                for (int t = 0; t < nTiles; ++t)
                {
                    SIZE size{};
                    if (view->GetTilePicture(t, &size).empty() || size.cx <= 0)
                        return false;
                }
                return true;
            });
    }

    using Lines = std::vector<std::string>;
    CMainSkinDlg m_console;
    CDisplayManager m_display{&m_console};
    CLiveSiteSet m_sites{m_console.m_adwStreamMask};
    std::vector<std::string> m_logs;
    int m_taken[2] = {};
    std::vector<std::string> m_boxes;
    std::optional<CNarrowVideoMemory> m_narrowMemory;
    static inline std::optional<TempHome> s_home;
};
} // namespace

TEST_F(LiveOperationTest, DivisionsAskEachSiteForTheCamerasItsTilesShow)
{
    // Cameras 1-4 of the first site take tiles 0-3, cameras 1-3 of the second tiles 4-6.
    ChooseCameras(0, 4);
    ChooseCameras(1, 3);
    EXPECT_EQ(m_sites[0].context.m_dwShownCameras, 0xFu);
    EXPECT_EQ(m_sites[1].context.m_dwShownCameras, 0x7u);
    ExpectRequests(0, {});

    // Current screen: the seven cameras chosen take the nine-way division; each site starts
    // once: the cameras of its tiles are those it streams already.
    m_console.OnCurrentScreen();
    ASSERT_TRUE(g_bCurrentScreenOn);
    EXPECT_EQ(g_nScreenDivision, 9);
    ExpectRequests(0, Lines{"100 mask=0xf"});
    ExpectRequests(1, Lines{"100 mask=0x7"});

    // Four tiles: only the first site's four cameras fill the division; the second site is
    // stopped and asked for nothing.
    m_console.SetDivision(4);
    EXPECT_EQ(g_nScreenDivision, 4);
    ExpectRequests(0, Lines{"101", "100 mask=0xf"});
    ExpectRequests(1, Lines{"101"});

    // Nine tiles again: the second site's three cameras join; the first site's stream is asked
    // again.
    m_console.SetDivision(9);
    EXPECT_EQ(g_nScreenDivision, 9);
    ExpectRequests(0, Lines{"101", "100 mask=0xf"});
    ExpectRequests(1, Lines{"100 mask=0x7"});
    EXPECT_TRUE(m_boxes.empty());

    // A press of the button within 800 ms of the last one taken is a bounce; after it, the
    // view goes off.
    m_console.m_pfnSwitchTicks = [] { return DWORD(1000); };
    m_console.m_dwCurrentScreenTick = 500;
    EXPECT_FALSE(m_console.AcceptCurrentScreenPress());
    m_console.m_dwCurrentScreenTick = 100;
    ASSERT_TRUE(m_console.AcceptCurrentScreenPress());
    m_console.OnCurrentScreen();
    EXPECT_FALSE(g_bCurrentScreenOn);
    // Stopping asks every site with shown cameras to stop, streaming or not.
    ExpectRequests(0, Lines{"101"});
    ExpectRequests(1, Lines{"101"});
    // A last frame the decode thread drains afterwards asks to resume: stopped streams stay so.
    m_console.ResumeLiveView();
    EXPECT_FALSE(m_console.m_liveStreamController.IsStarted());
    ExpectRequests(0, {});
    ExpectRequests(1, {});
}

TEST_F(LiveOperationTest, DivisionCommandsWithTheViewOffChooseTheFirstCameras)
{
    UseSite(0);
    for (int c = 0; c < 16; ++c)
        m_sites[0].context.m_HardwareSetup.byCamera[c] = c == 2 ? 0 : 1; // camera 3 is absent
    m_console.SetDivision(4);
    EXPECT_EQ(m_sites[0].context.m_dwShownCameras, 0x1Bu);
    m_console.SetDivision(4);
    EXPECT_EQ(m_sites[0].context.m_dwShownCameras, 0u);
    m_console.SetDivision(4);
    EXPECT_EQ(m_sites[0].context.m_dwShownCameras, 0x1Bu);
    m_console.SetDivision(9);
    EXPECT_EQ(m_sites[0].context.m_dwShownCameras, 0x3FBu);
    ExpectRequests(0, {});
}

// The view's notice of an enlarged live tile: the console asks the tile's site for that camera
// alone, and at the next notice for the grid's cameras again; a notice for a camera without a
// tile changes nothing.
TEST_F(LiveOperationTest, AnEnlargedTileIsStreamedAloneAndTheGridAfter)
{
    UseSite(0);
    for (int c = 0; c < 4; ++c)
        m_console.SelectLiveCamera(TRUE, c);
    m_console.OnCurrentScreen();
    ASSERT_TRUE(g_bCurrentScreenOn);
    TakeStreamRequests(0, 1);
    // The enlarged tile's camera is the one its pictures came from: tiles 0-3 as if camera t
    // of site 0 had shown in tile t.
    CVideoViewDlg* view = m_display.GetView();
    ASSERT_NE(view, nullptr);
    for (int t = 0; t < 4; ++t)
        view->SetTileTag(t, WORD(t << 8));
    const auto notice = [](int slot, int camera)
    { return MAKELPARAM(WORD(slot << 8 | camera), WORD(CVideoViewDlg::TILE_ENLARGED)); };

    m_console.OnTileSelect(0, notice(0, 9)); // not shown
    EXPECT_EQ(g_nZoomedLiveTile, -1);
    ExpectRequests(0, {});

    m_console.OnTileSelect(0, notice(0, 2));
    EXPECT_NE(g_nZoomedLiveTile, -1);
    ExpectRequests(0, Lines{"101", "100 mask=0x4"});

    m_console.OnTileSelect(0, notice(0, 2));
    EXPECT_EQ(g_nZoomedLiveTile, -1);
    ExpectRequests(0, Lines{"101", "100 mask=0xf"});
    EXPECT_TRUE(m_boxes.empty());
}

// The screen the console is on, at the console's client origin.
static CRect ScreenRect()
{
    const QSize size = QGuiApplication::primaryScreen()->geometry().size();
    return CRect(0, 0, size.width(), size.height());
}

// Full screen covers the whole screen with the view and leaving it gives the live area back.
TEST_F(LiveOperationTest, FullScreenCoversTheScreenAndComesBack)
{
    UseSite(0);
    m_console.SelectLiveCamera(TRUE, 0);
    m_console.OnCurrentScreen();
    ASSERT_TRUE(g_bCurrentScreenOn);
    CVideoViewDlg* view = m_display.GetView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(m_console.SetFullScreen(TRUE));
    EXPECT_TRUE(m_console.IsFullScreen());
    CRect rc = view->GetViewRect();
    EXPECT_EQ(rc, ScreenRect());
    ASSERT_TRUE(m_console.SetFullScreen(FALSE));
    EXPECT_FALSE(m_console.IsFullScreen());
    rc = view->GetViewRect();
    EXPECT_EQ(rc, CRect(0, 0, kAreaWidth, kAreaHeight));
}

// A tile enlarged in full screen, by the operator's click and the console's answer to it, shows
// over the whole screen, and the grid comes back there too; the console's live video area follows
// the view there and back.
TEST_F(LiveOperationTest, EnlargingInFullScreenKeepsFullScreen)
{
    COemProfile profile;
    profile.m_rcLiveVideo = {0, 0, kAreaWidth, kAreaHeight};
    COemProfile* const saved = g_pOemProfile;
    g_pOemProfile = &profile;
    g_bLanMode = TRUE;
    CVideoViewDlg* view = ShowFirstSiteLive(4);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitForPictures(view, 2));
    ASSERT_TRUE(m_console.SetFullScreen(TRUE));
    const CRect screen = ScreenRect();
    const auto area = [&]
    {
        const tagSKINAREA& a = profile.m_rcLiveVideo;
        return CRect(CPoint(a.a, a.b), CSize(a.c, a.d));
    };
    EXPECT_EQ(area(), screen);

    ASSERT_TRUE(view->ToggleSingleCamera(2));
    // The console answers the view's notice by showing the tile's camera alone.
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            QCoreApplication::processEvents();
            return g_nZoomedLiveTile == 1;
        }));
    EXPECT_TRUE(m_console.IsFullScreen());
    EXPECT_EQ(view->m_nEnlargedTile, 2);
    EXPECT_EQ(view->GetViewRect(), screen);

    ASSERT_TRUE(view->ToggleSingleCamera(2));
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            QCoreApplication::processEvents();
            return g_nZoomedLiveTile == -1;
        }));
    EXPECT_EQ(view->m_nEnlargedTile, 0);
    EXPECT_EQ(view->GetViewRect(), screen) << "the grid over the screen";

    ASSERT_TRUE(m_console.SetFullScreen(FALSE));
    EXPECT_EQ(view->GetViewRect(), CRect(0, 0, kAreaWidth, kAreaHeight));
    EXPECT_EQ(area(), CRect(0, 0, kAreaWidth, kAreaHeight));
    g_bLanMode = FALSE;
    g_pOemProfile = saved;
}

// Two sites streaming: a division the largest surface cannot hold shows the video-memory message
// with its tile count, and neither the division nor any site's stream changes.
TEST_F(LiveOperationTest, ADivisionTheVideoMemoryCannotHoldIsRefused)
{
    ASSERT_TRUE(m_narrowMemory.emplace().Ok());
    StartTwoSiteView();
    if (HasFatalFailure())
        return;

    m_console.SetDivision(16);
    EXPECT_EQ(g_nScreenDivision, 16);
    ExpectRequests(0, Lines{"101", "100 mask=0xf"});
    ExpectRequests(1, Lines{"100 mask=0x7"});
    ASSERT_TRUE(m_boxes.empty());

    m_console.SetDivision(36);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_NE(m_boxes[0].find("\n36"), std::string::npos) << m_boxes[0];
    EXPECT_EQ(g_nScreenDivision, 16);
    ExpectRequests(0, {});
    ExpectRequests(1, {});
}

// The console's site controls keep only the cameras the site has: a chosen camera that turns out
// absent leaves with its tile, so the site's cameras and tiles stay paired.
TEST_F(LiveOperationTest, AnAbsentCameraLeavesWithItsTile)
{
    UseSite(0);
    CSiteContext& context = m_sites[0].context;
    for (int c = 0; c < 4; ++c)
        context.m_HardwareSetup.byCamera[c] = 1;
    context.m_bHardwareSetupLoaded = 1;
    for (int c : {0, 5, 2})
        m_console.SelectLiveCamera(TRUE, c);
    ASSERT_EQ(Tiles(context.m_tileSet), "0 1 2 ");

    m_console.RefreshSiteControls();
    // The site's third camera in camera order (6) held its third tile.
    EXPECT_EQ(context.m_dwShownCameras, 0x5u);
    EXPECT_EQ(Tiles(context.m_tileSet), "0 1 ");
    EXPECT_EQ(Tiles(g_liveTileSet), "0 1 ");
    m_console.SelectLiveCamera(TRUE, 1);
    EXPECT_EQ(context.m_dwShownCameras, 0x7u);
    EXPECT_EQ(Tiles(context.m_tileSet), "0 1 2 ");
    ExpectRequests(0, {});
}

// The operator enlarges, steps, zooms to full screen and leaves tiles while the live decode
// thread delivers the sites' pictures: the view's enlarged tile, viewport and rectangles change
// under its tile lock only (the thread-sanitizer run checks every access), and the view ends in
// the grid over the live area.
TEST_F(LiveOperationTest, EnlargingAndZoomingWhilePicturesArriveKeepsTheViewWhole)
{
    // Sites on the network (a dialled site's pictures are not shown while it is connected).
    g_bLanMode = TRUE;
    CVideoViewDlg* view = ShowFirstSiteLive(4);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitForPictures(view, 3));
    const auto pump = [] { QCoreApplication::processEvents(); };
    const CRect area(0, 0, kAreaWidth, kAreaHeight);
    constexpr int kRounds = 12;
    constexpr int kRightClicksPerRound = 8; // through the whole cycle of size steps and back
    for (int round = 0; round < kRounds; ++round)
    {
        const int tile = round % 3;
        ASSERT_TRUE(view->ToggleSingleCamera(tile + 1)) << round;
        pump();
        for (int k = 0; k < kRightClicksPerRound; ++k)
        {
            ::SendMessage(view->GetSafeHwnd(), WM_RBUTTONDOWN, 0, MAKELPARAM(10, 10));
            pump();
        }
        if (round % 4 == 1)
        {
            ASSERT_TRUE(m_console.SetFullScreen(TRUE));
            pump();
            ASSERT_TRUE(m_console.SetFullScreen(FALSE));
        }
        ASSERT_TRUE(view->ToggleSingleCamera(tile + 1)) << round;
        pump();
    }
    EXPECT_EQ(view->m_nEnlargedTile, 0);
    EXPECT_EQ(view->GetViewRect(), area);
    EXPECT_TRUE(m_boxes.empty());
    g_bLanMode = FALSE;
}

namespace
{
// The renderer's and the view's clock, a second on at every look: no interval ever holds a text
// pass back, so the window's thread paints the texts at each repaint.
std::atomic<DWORD> g_racingTicks{1000000};
DWORD RacingTicks()
{
    return g_racingTicks.fetch_add(CVideoViewDlg::TEXT_INTERVAL_MS + 1);
}
} // namespace

// Live on at 36 and at 16 tiles in turn while both sites' pictures arrive, the window painting
// its texts over and over: the first picture of each start is laid out by a delivering thread,
// whose area makes the renderer's surfaces anew (1920 x 1440 past 1280 x 960, and back), while
// the window's text pass may hold a context of the text surface. (Run by the thread sanitizer.)
TEST_F(LiveOperationTest, LiveAtThirtySixAndSixteenTilesInTurnWhileTheTextsArePainted)
{
    // Sites on the network (a dialled site's pictures are not shown while it is connected).
    struct Racing
    {
        Racing()
        {
            g_bLanMode = TRUE;
            DDrawSetTickSource(&RacingTicks);
        }
        ~Racing()
        {
            DDrawSetTickSource(nullptr);
            g_bLanMode = FALSE;
        }
    } racing;
    // Text passes one after the other, as the window's paint makes them (the window's own come
    // between them, as the renderer's presents ask it to repaint), until the renderer's surface
    // has the width asked for.
    const auto textPassesUntilSurfaceWidth = [&](LONG width)
    {
        const auto end = std::chrono::steady_clock::now() + kWaitUntilLimit;
        while (std::chrono::steady_clock::now() < end)
        {
            HDC hdc = nullptr;
            if (DDrawGetOsdDC(&hdc))
                DDrawReleaseOsdDC(hdc);
            QCoreApplication::processEvents();
            if (DDrawGetSurfaceSize().cx == width)
                return true;
        }
        return false;
    };
    // Twelve cameras of the first site, and the second site's eight or none.
    ChooseCameras(0, 12);
    constexpr int kRounds = 2;
    for (int round = 0; round < kRounds; ++round)
    {
        const bool both = round % 2 == 0;
        UseSite(1);
        for (int c = 0; c < 8; ++c)
            m_console.SelectLiveCamera(both, c);
        m_console.OnCurrentScreen();
        ASSERT_TRUE(g_bCurrentScreenOn) << round;
        ASSERT_EQ(g_nScreenDivision, both ? 36 : 16) << round;
        ASSERT_TRUE(textPassesUntilSurfaceWidth(both ? 1920 : 1280)) << round;
        m_console.OnCurrentScreen();
        ASSERT_FALSE(g_bCurrentScreenOn) << round;
    }
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
}

// Leaving an enlarged picture by a division command makes its site the current one again and
// asks the sites for the division's cameras.
TEST_F(LiveOperationTest, LeavingAnEnlargedPictureMakesItsSiteCurrent)
{
    StartTwoSiteView();
    if (HasFatalFailure())
        return;
    // The operator enlarges the second site's camera 2, then turns to the first site.
    CVideoViewDlg* view = EnlargeTileFive();
    ASSERT_NE(view, nullptr);
    m_console.OnTileSelect(0, MAKELPARAM(WORD(1 << 8 | 1), WORD(CVideoViewDlg::TILE_ENLARGED)));
    ASSERT_EQ(g_nZoomedLiveTile, 5);
    ExpectRequests(0, Lines{"101"});
    ExpectRequests(1, Lines{"100 mask=0x2"});
    UseSite(0);

    m_console.SetDivision(9);
    EXPECT_EQ(g_nCurrentSite, 1);
    EXPECT_EQ(g_nZoomedLiveTile, -1);
    EXPECT_EQ(view->m_nEnlargedTile, 0);
    ExpectRequests(0, Lines{"100 mask=0xf"});
    ExpectRequests(1, Lines{"101", "100 mask=0x7"});
}

// A picture enlarged in the view before the console took it up (no camera of the console's own
// enlarged) is left with its site made current: the stream controller keeps the set it had and
// is given that one camera's tile, and the view shows its grid again.
TEST_F(LiveOperationTest, LeavingAPictureTheConsoleDidNotEnlargeKeepsTheControllersSet)
{
    StartTwoSiteView();
    if (HasFatalFailure())
        return;
    const std::string before = Tiles(m_console.m_liveStreamController.GetCameraSet());
    ASSERT_EQ(before, "0 1 2 3 4 5 6 ");
    CVideoViewDlg* view = EnlargeTileFive();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(g_nZoomedLiveTile, -1);
    UseSite(0);

    EXPECT_TRUE(m_console.LeaveSingleCameraView());
    EXPECT_EQ(g_nCurrentSite, 1);
    EXPECT_EQ(Tiles(m_console.m_savedLiveCameras), before);
    EXPECT_EQ(Tiles(m_console.m_liveStreamController.GetCameraSet()), "5 ");
    EXPECT_EQ(view->m_nEnlargedTile, 0);
    EXPECT_EQ(Tiles(m_display.GetShownSet()), before) << "the grid of every site's tiles";
}

// In full screen the right button steps nothing; its release takes the view back to the live
// area, the enlarged tile kept.
TEST_F(LiveOperationTest, TheRightButtonEndsFullScreen)
{
    g_bLanMode = TRUE;
    CVideoViewDlg* view = ShowFirstSiteLive(1);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitForPictures(view, 1));
    ASSERT_TRUE(view->ToggleSingleCamera(1));
    ASSERT_TRUE(m_console.SetFullScreen(TRUE));
    const HWND hWnd = view->GetSafeHwnd();
    ::SendMessage(hWnd, WM_RBUTTONDOWN, 0, MAKELPARAM(10, 10));
    EXPECT_EQ(view->GetViewRect(), ScreenRect());
    EXPECT_TRUE(m_console.IsFullScreen());
    ::SendMessage(hWnd, WM_RBUTTONUP, 0, MAKELPARAM(10, 10));
    EXPECT_FALSE(m_console.IsFullScreen());
    EXPECT_EQ(view->GetViewRect(), CRect(0, 0, kAreaWidth, kAreaHeight));
    EXPECT_EQ(view->m_nEnlargedTile, 1);
    g_bLanMode = FALSE;
}
