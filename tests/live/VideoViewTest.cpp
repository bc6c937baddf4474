// The video view and the display manager: layout tables, the frame intake's edge cases, the
// on-screen texts, image enhancement and the faults the view guards against.
#include "afx/AfxQt.h"
#include "afx/AfxWin.h"
#include "ddraw/DDraw.h"
#include "live/DDrawRenderer.h"
#include "live/DisplayManager.h"
#include "live/PlayControl.h"
#include "live/VideoViewDlg.h"
#include "fakeconsole/FakeSessionConsole.h"
#include "qdb/QFrame2.h"
#include "session/SessionConsole.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "RunEventsUntil.h"
#include "SiteTexts.h"
#include "TestClock.h"
#include "TempHome.h"
#include "TestPictures.h"
#include "image/StillImageExporter.h"
#include "StillPictures.h"
#include "TempFolder.h"
#include "TestFiles.h"
#include "ScreenRed.h"

#include <QCoreApplication>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace
{
CBitSet Tiles(std::initializer_list<int> tiles)
{
    CBitSet set(CVideoViewDlg::TILES, 0);
    for (int t : tiles)
        set.SetBit(t, TRUE);
    return set;
}

void Later()
{
    CTestClock::Later();
}

class VideoViewTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_home.emplace();
        setenv("TZ", "UTC", 1);
        tzset();
    }
    static void TearDownTestSuite() { s_home.reset(); }
    static inline std::optional<TempHome> s_home; // the station root of the suite
    void SetUp() override
    {
        DDrawResetState();
        m_view = std::make_unique<CVideoViewDlg>(nullptr, nullptr, nullptr);
        const RECT area{0, 0, 1280, 960};
        m_view->SetAreas(area, area);
        SetVideoViewMode(1);
        ASSERT_TRUE(m_view->OpenView());
        // The console sets the division before the first picture.
        g_nScreenDivision = 4;
    }
    void TearDown() override
    {
        m_view.reset();
        SetVideoViewMode(0);
        g_bLanMode = FALSE;
        CSessionPoolLock lock;
        g_pSiteContext = nullptr;
    }
    // A text pass without texts (nothing of the text surface hides the pictures), then the
    // present owed, made once the interval is over.
    void PresentUncovered()
    {
        HDC hdc = nullptr;
        ASSERT_TRUE(DDrawGetOsdDC(&hdc));
        DDrawReleaseOsdDC(hdc);
        DDrawOwePresent();
        Later();
        m_view->DrawHeldTiles();
    }
    // A fresh view over the area whose first pictures (two grey ones of camera 1's size) lay
    // out a grid of the first `cameras` tiles.
    void OpenGreyGrid(int cameras, const RECT& area)
    {
        CBitSet tiles(CVideoViewDlg::TILES, 0);
        for (int c = 0; c < cameras; ++c)
            tiles.SetBit(c, TRUE);
        m_view.reset();
        DDrawResetState();
        m_view = std::make_unique<CVideoViewDlg>(nullptr, nullptr, nullptr);
        m_view->SetAreas(area, area);
        ASSERT_TRUE(m_view->OpenView());
        m_view->SetCameraSet(tiles);
        const std::vector<BYTE> grey = Grey(352, 240, 16);
        const auto frame = Frame(0, 352, 240);
        for (int i = 0; i < 2; ++i)
        {
            Later();
            m_view->ShowFrame(grey.data(), frame.get(), 0, "", tiles, CTime(1767225600));
        }
    }
    // A text pass (past its once-a-second limit), then the view presented whole.
    void PresentWithTexts()
    {
        CTestClock::Advance(CVideoViewDlg::TEXT_INTERVAL_MS + 1);
        m_view->Invalidate(FALSE);
        m_view->UpdateWindow();
        Later();
        const CRect view = m_view->GetViewRect();
        const SIZE area = m_view->GetAreaSize();
        ASSERT_TRUE(DDrawPresent(view.left, view.top, view.right, view.bottom, area.cx, area.cy));
    }
    CTestClock m_clock;
    std::unique_ptr<CVideoViewDlg> m_view;
};
} // namespace

TEST(DisplayManagerTest, GridSideAndTileRectangles)
{
    const int sides[][2] = {{0, 1},  {1, 1},  {2, 2},  {4, 2},  {5, 3},  {9, 3}, {10, 4},
                            {16, 4}, {17, 5}, {25, 5}, {26, 6}, {36, 6}, {37, 7}};
    for (const auto& s : sides)
        EXPECT_EQ(CDisplayManager::GridSide(s[0]), s[1]) << s[0];

    CDisplayManager manager;
    manager.SetShownSet(Tiles({7}));
    manager.LayoutTiles();
    RECT r = manager.GetTileRect(7);
    EXPECT_EQ(r.left, 240);
    EXPECT_EQ(r.top, 180);
    EXPECT_EQ(r.right, 560);
    EXPECT_EQ(r.bottom, 420);

    manager.SetShownSet(Tiles({3, 9, 20, 35}));
    manager.LayoutTiles();
    const int expected[][3] = {{3, 0, 0}, {9, 400, 0}, {20, 0, 300}, {35, 400, 300}};
    for (const auto& e : expected)
    {
        r = manager.GetTileRect(e[0]);
        EXPECT_EQ(r.left, e[1]) << e[0];
        EXPECT_EQ(r.top, e[2]) << e[0];
        EXPECT_EQ(r.right - r.left, 400);
        EXPECT_EQ(r.bottom - r.top, 300);
    }
    // The search layout lays out over the search area.
    manager.SetDisplayAreas(0, 0, 800, 600, 100, 50, 740, 530);
    g_bSearchLayout = 1;
    manager.LayoutTiles();
    r = manager.GetTileRect(9);
    EXPECT_EQ(r.left, 100 + 320);
    EXPECT_EQ(r.top, 50);
    g_bSearchLayout = 0;
}

TEST_F(VideoViewTest, DivisionFollowsTheShownCount)
{
    const int cases[][2] = {{0, 4}, {4, 4}, {5, 9}, {9, 9}, {10, 16}, {16, 16}, {17, 36}, {36, 36}};
    for (const auto& c : cases)
    {
        CBitSet set(CVideoViewDlg::TILES, 0);
        for (int t = 0; t < c[0]; ++t)
            set.SetBit(t, TRUE);
        m_view->ApplyCameraSet(set);
        m_view->SetDivisionByCount();
        EXPECT_EQ(g_nScreenDivision, c[1]) << c[0];
        EXPECT_EQ(m_view->m_bDivisionChanged, 1);
    }
}

TEST_F(VideoViewTest, ShownTilesTakeTheFirstCellsAndTheOthersTheFreeOnes)
{
    g_nScreenDivision = 9;
    m_view->ApplyCameraSet(Tiles({0, 2, 5}));
    const int cells[][3] = {{0, 0, 0},     {2, 320, 0}, {5, 640, 0},   {1, 0, 240},   {3, 320, 240},
                            {4, 640, 240}, {6, 0, 480}, {7, 320, 480}, {8, 640, 480}, {9, 0, 0}};
    for (const auto& c : cells)
    {
        const POINT p = DDrawGetTileOrigin(c[0]);
        EXPECT_EQ(p.x, c[1]) << "tile " << c[0];
        EXPECT_EQ(p.y, c[2]) << "tile " << c[0];
    }
    EXPECT_EQ(m_view->GetAreaSize().cx, 960);
    EXPECT_EQ(DDrawGetSurfaceSize().cx, 1280);
    // The shared edge of tiles 0 and 2 (cells 0 and 1 of a 1280 wide view) belongs to tile 0.
    const CRect first = m_view->GetGridCellRect(0, 3);
    EXPECT_EQ(m_view->TileFromPoint(first.right, 10), 0);
    EXPECT_EQ(m_view->TileFromPoint(first.right + 1, 10), 2);
    EXPECT_EQ(m_view->TileFromPoint(5000, 10), -1);
}

TEST_F(VideoViewTest, LiveModeShowsOnlyTheFirstDivisionOfTheShownTiles)
{
    g_nScreenDivision = 4;
    m_view->ApplyCameraSet(Tiles({0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(m_view->IsTileVisible(3));
    EXPECT_FALSE(m_view->IsTileVisible(4));
    SetVideoViewMode(2);
    EXPECT_TRUE(m_view->IsTileVisible(5));
}

// A picture within 30 ms of its tile's last one is kept in the tile but not drawn; it reaches the
// screen when the interval is over (the renderer's notice), so a tile never stays on a picture
// older than its last.
TEST_F(VideoViewTest, PicturesWithinTheIntervalOfTheirTileAreHeldUntilItIsOver)
{
    const auto frame = Frame(0, 320, 240);
    const std::vector<BYTE> a = Grey(320, 240, 50), b = Grey(320, 240, 200),
                            c = Grey(320, 240, 120);
    const auto shownLevel = [] { return int(ScreenPixel(320, 240) & 0xFF); };
    Later();
    m_view->ShowFrame(a.data(), frame.get(), 0, "", Tiles({0}), CTime(1000));
    // The first picture after opening laid the grid out even though no size changed before.
    EXPECT_EQ(m_view->m_nDivision, 4);
    SIZE size{};
    EXPECT_EQ(m_view->GetTilePicture(0, &size)[0], 50);
    EXPECT_EQ(size.cx, 320);
    PresentUncovered();
    ASSERT_NEAR(shownLevel(), GreyLevel(50), 8);
    // Within the interval: kept, not drawn, however many come.
    m_view->ShowFrame(c.data(), frame.get(), 0, "", Tiles({0}), CTime(1000));
    CTestClock::Advance(CVideoViewDlg::DRAW_INTERVAL_MS);
    m_view->ShowFrame(b.data(), frame.get(), 0, "", Tiles({0}), CTime(1000));
    EXPECT_EQ(m_view->GetTilePicture(0, &size)[0], 200);
    EXPECT_NEAR(shownLevel(), GreyLevel(50), 8) << "30 ms: not drawn yet";
    // The interval over, the last of them is drawn and presented.
    CTestClock::Advance(1);
    m_view->DrawHeldTiles();
    EXPECT_NEAR(shownLevel(), GreyLevel(200), 8);
    // 31 ms after the last draw a picture is drawn at once.
    Later();
    m_view->ShowFrame(c.data(), frame.get(), 0, "", Tiles({0}), CTime(1000));
    EXPECT_NEAR(shownLevel(), GreyLevel(120), 8);
    // A new size re-allocates the tile's buffer.
    const auto big = Frame(0, 640, 240);
    const std::vector<BYTE> d = Grey(640, 240, 90);
    Later();
    m_view->ShowFrame(d.data(), big.get(), 0, "", Tiles({0}), CTime(1000));
    EXPECT_EQ(m_view->GetTilePicture(0, &size).size(), 640u * 240 * 2);
    EXPECT_EQ(size.cx, 640);
}

// The window's notice of a held picture can come while the delivering thread has just drawn the
// tile again: the held picture then waits for the rest of the interval (two draws 2 ms apart
// would break the 30 ms rule and hold the delivering thread), and is drawn and presented once it
// is over, though a present was made meanwhile.
TEST_F(VideoViewTest, AHeldPictureWaitsOutTheIntervalOfTheDeliveringThreadsLastDraw)
{
    const auto frame = Frame(0, 320, 240);
    const std::vector<BYTE> a = Grey(320, 240, 50), b = Grey(320, 240, 200),
                            c = Grey(320, 240, 120);
    const auto shownLevel = [] { return int(ScreenPixel(320, 240) & 0xFF); };
    const auto show = [&](const std::vector<BYTE>& picture)
    { m_view->ShowFrame(picture.data(), frame.get(), 0, "", Tiles({0}), CTime(1000)); };
    Later();
    show(a);
    PresentUncovered();
    ASSERT_NEAR(shownLevel(), GreyLevel(50), 8);
    Later();
    show(b); // drawn at once
    ASSERT_NEAR(shownLevel(), GreyLevel(200), 8);
    CTestClock::Advance(1);
    show(c); // held
    CTestClock::Advance(1);
    m_view->DrawHeldTiles(); // the notice, 2 ms after the draw: the present owed is made
    EXPECT_NEAR(shownLevel(), GreyLevel(200), 8) << "drawn again within the interval";
    EXPECT_EQ(m_view->GetTilePicture(0, nullptr)[0], 120) << "the held picture is kept";
    CTestClock::Advance(CVideoViewDlg::DRAW_INTERVAL_MS);
    m_view->DrawHeldTiles();
    EXPECT_NEAR(shownLevel(), GreyLevel(120), 8) << "the last picture held is lost";
}

// A held picture is drawn by the window itself as soon as its own tile's interval is over: the
// window's answer to the renderer's notice (a present owed for another picture) leaves it held,
// and the window's own timer draws and presents it when its time comes, with no further notice.
TEST_F(VideoViewTest, AHeldPictureIsDrawnByTheWindowItselfOnceItsTilesIntervalIsOver)
{
    const auto frame = Frame(0, 320, 240);
    const std::vector<BYTE> a = Grey(320, 240, 50), b = Grey(320, 240, 200),
                            c = Grey(320, 240, 120);
    const auto shownLevel = [] { return int(ScreenPixel(320, 240) & 0xFF); };
    const auto shows = [&](int level) { return std::abs(shownLevel() - GreyLevel(level)) <= 8; };
    Later();
    m_view->ShowFrame(a.data(), frame.get(), 0, "", Tiles({0}), CTime(1000));
    PresentUncovered();
    ASSERT_TRUE(shows(50));
    // Drawn at once, its present owed (the last one is within the interval).
    m_view->ShowFrame(c.data(), frame.get(), 0, "", Tiles({0}), CTime(1000));
    CTestClock::Advance(10);
    m_view->ShowFrame(b.data(), frame.get(), 0, "", Tiles({0}), CTime(1000));
    // The window makes the owed present; the tile's picture of 10 ms later stays held.
    ASSERT_TRUE(RunEventsUntil([&] { return shows(120); }));
    EXPECT_EQ(m_view->GetTilePicture(0, nullptr)[0], 200);
    CTestClock::Advance(CVideoViewDlg::DRAW_INTERVAL_MS - 10);
    QApplication::processEvents();
    EXPECT_TRUE(shows(120)) << "30 ms after the last draw: still held";
    CTestClock::Advance(1);
    EXPECT_TRUE(RunEventsUntil([&] { return shows(200); }));
}

// Held pictures of many tiles wait for one pass of the window: each pass draws every held
// picture whose tile's interval is over and leaves the others held for a later pass; a picture
// delivered for one tile after another tile's held picture has come due tells the window to
// make its pass at once. The renderer's stamp of a tile moves with each of its draws.
TEST_F(VideoViewTest, HeldPicturesAreDrawnByOnePassOnceDueAndADeliveryAsksForIt)
{
    const std::vector<BYTE> a = Grey(320, 240, 50), b = Grey(320, 240, 200);
    const auto all = Tiles({0, 1, 2, 3});
    const auto show = [&](const std::vector<BYTE>& picture, int tile)
    {
        const auto frame = Frame(tile, 320, 240);
        m_view->ShowFrame(picture.data(), frame.get(), tile, "", all, CTime(0));
    };
    const auto stamps = []
    {
        std::vector<DWORD64> s;
        for (int tile = 0; tile < 4; ++tile)
            s.push_back(DDrawTileStamp(tile));
        return s;
    };
    Later();
    show(a, 0);
    show(a, 1);
    CTestClock::Advance(20);
    show(a, 2);
    show(a, 3);
    CTestClock::Advance(1);
    for (int tile = 0; tile < 4; ++tile)
        show(b, tile); // all four held: tiles 0 and 1 are due 10 ms from now, 2 and 3 30 ms
    const std::vector<DWORD64> held = stamps();
    CTestClock::Advance(9);
    m_view->RunPass();
    EXPECT_EQ(stamps(), held) << "no interval is over yet";
    CTestClock::Advance(1);
    m_view->RunPass();
    std::vector<DWORD64> now = stamps();
    EXPECT_NE(now[0], held[0]);
    EXPECT_NE(now[1], held[1]);
    EXPECT_EQ(now[2], held[2]) << "held until its own interval is over";
    EXPECT_EQ(now[3], held[3]) << "held until its own interval is over";
    // A picture for tile 0 comes before another pass: its delivery finds tiles 2 and 3 due
    // and asks for the pass at once, which draws them.
    CTestClock::Advance(CVideoViewDlg::DRAW_INTERVAL_MS);
    show(b, 0);
    bool told = false;
    MSG msg;
    while (PeekMessage(&msg, m_view->GetSafeHwnd(), WM_VIEW_PASS, WM_VIEW_PASS, PM_REMOVE))
    {
        told = told || msg.wParam == VIEW_PASS_NOW;
        DispatchMessage(&msg);
    }
    EXPECT_TRUE(told);
    now = stamps();
    EXPECT_NE(now[2], held[2]);
    EXPECT_NE(now[3], held[3]);
    PresentUncovered();
    for (const POINT& p : {POINT{320, 240}, POINT{960, 240}, POINT{320, 720}, POINT{960, 720}})
        EXPECT_NEAR(int(ScreenPixel(p.x, p.y) & 0xFF), GreyLevel(200), 8) << p.x << "," << p.y;
}

// The texts lie over the pictures on the screen: a picture drawn and presented after the text
// pass, at once or held and drawn by the window's pass, keeps its tile's title over it.
TEST_F(VideoViewTest, TitlesStayOverThePicturesDrawnAfterTheTextPass)
{
    g_bCurrentScreenOn = 0;
    const CRect view = m_view->GetViewRect();
    const CRect cell(0, 0, view.Width() / 2, view.Height() / 2);
    const auto frame = Frame(0, 352, 288);
    const auto show = [&](BYTE level)
    {
        const std::vector<BYTE> grey = Grey(352, 288, level);
        m_view->ShowFrame(grey.data(), frame.get(), 0, "", Tiles({0}), CTime(1767225600));
    };
    const auto titlePixels = [&]
    {
        int white = 0;
        for (int y = cell.top; y < cell.bottom; ++y)
            for (int x = cell.left; x < cell.right; ++x)
                white += ScreenPixel(view.left + x, view.top + y) == 0xFFFFFF ? 1 : 0;
        return white;
    };
    Later();
    show(60);
    ASSERT_NO_FATAL_FAILURE(PresentWithTexts());
    const int title = titlePixels();
    ASSERT_GT(title, 0) << "the title is drawn";
    const CPoint middle = cell.CenterPoint() + view.TopLeft();
    // Drawn and presented at once.
    Later();
    show(200);
    EXPECT_NEAR(int(ScreenPixel(middle.x, middle.y) & 0xFF), GreyLevel(200), 8);
    EXPECT_EQ(titlePixels(), title);
    // Held, then drawn by the window's pass and presented.
    show(120);
    CTestClock::Advance(CVideoViewDlg::DRAW_INTERVAL_MS + 1);
    m_view->RunPass();
    ASSERT_TRUE(DDrawPresent(view.left, view.top, view.right, view.bottom, m_view->GetAreaSize().cx,
                             m_view->GetAreaSize().cy));
    EXPECT_NEAR(int(ScreenPixel(middle.x, middle.y) & 0xFF), GreyLevel(120), 8);
    EXPECT_EQ(titlePixels(), title);
}

// Played cameras lay the grid out again with their first pictures, which empties the text
// surface: the paint that follows draws every pictured tile's title and time at once, within the
// texts' interval, so the last pictures of a play that ends there are not left untitled.
TEST_F(VideoViewTest, TheTextsAreDrawnAgainAtOnceAfterANewLayout)
{
    g_bCurrentScreenOn = 0;
    SetVideoViewMode(2);
    m_view->SetCameraSet(Tiles({0, 1}));
    const CRect view = m_view->GetViewRect();
    const auto whiteIn = [&](int nCell)
    {
        const CRect cell(nCell * view.Width() / 2, 0, (nCell + 1) * view.Width() / 2,
                         view.Height() / 2);
        int white = 0;
        for (int y = cell.top; y < cell.bottom; ++y)
            for (int x = cell.left; x < cell.right; ++x)
                white += ScreenPixel(view.left + x, view.top + y) == 0xFFFFFF ? 1 : 0;
        return white;
    };
    const std::vector<BYTE> grey = Grey(352, 288, 60);
    const auto first = Frame(0, 352, 288), second = Frame(1, 352, 288);
    Later();
    m_view->ShowFrame(grey.data(), first.get(), 0, "", Tiles({0, 1}), CTime(1767225600));
    ASSERT_NO_FATAL_FAILURE(PresentWithTexts());
    ASSERT_GT(whiteIn(0), 0) << "camera 1's texts";
    // Camera 2's first picture, well within the texts' interval: the grid is laid out again.
    Later();
    m_view->ShowFrame(grey.data(), second.get(), 1, "", Tiles({0, 1}), CTime(1767225601));
    m_view->Invalidate(FALSE);
    m_view->UpdateWindow();
    Later();
    ASSERT_TRUE(DDrawPresent(view.left, view.top, view.right, view.bottom, m_view->GetAreaSize().cx,
                             m_view->GetAreaSize().cy));
    EXPECT_GT(whiteIn(0), 0) << "camera 1's texts after the new layout";
    EXPECT_GT(whiteIn(1), 0) << "camera 2's texts";
    EXPECT_STREQ(m_view->FormatTileTitle(1, FALSE), "C02");
    EXPECT_STREQ(m_view->FormatTileTime(1, FALSE), " 2026/01/01-00:00:01- 0");
}

// The window paints while a delivering thread draws and presents the tile over and over: every
// paint shows the tile whole, one picture or the other, never the upper part of one over the
// lower part of the other.
TEST_F(VideoViewTest, ATileDrawnBetweenTwoPaintsIsShownWhole)
{
    const std::vector<BYTE> dark = Grey(320, 240, 40), light = Grey(320, 240, 220);
    const auto frame = Frame(0, 320, 240);
    Later();
    m_view->ShowFrame(dark.data(), frame.get(), 0, "", Tiles({0}), CTime(0));
    PresentUncovered();
    std::atomic<bool> stop{false};
    std::atomic<int> delivered{0};
    std::thread delivering(
        [&]
        {
            for (int i = 0; !stop; ++i)
            {
                CTestClock::Later(); // each picture past the tile's and the present's interval
                const std::vector<BYTE>& p = i % 2 ? light : dark;
                m_view->ShowFrame(p.data(), frame.get(), 0, "", Tiles({0}), CTime(0));
                ++delivered;
            }
        });
    const CRect view = m_view->GetViewRect();
    const CRect cell(0, 0, view.Width() / 2, view.Height() / 2);
    // Rows near the top and near the bottom of the tile, clear of the edges the scaling blends.
    const int top = cell.top + 8, bottom = cell.bottom - 8, x = cell.CenterPoint().x;
    constexpr int kPaints = 12;
    int torn = 0, changes = 0, last = -1;
    for (int i = 0; i < kPaints; ++i)
    {
        // A picture more, with the window's own passes meanwhile, then a paint.
        const int before = delivered;
        ASSERT_TRUE(RunEventsUntil([&] { return delivered > before; }));
        const QImage shown = AfxGrabWindow(m_view->GetSafeHwnd());
        const int upper = qGray(shown.pixel(x, top)), lower = qGray(shown.pixel(x, bottom));
        torn += std::abs(upper - lower) > 16 ? 1 : 0;
        changes += last >= 0 && std::abs(upper - last) > 16 ? 1 : 0;
        last = upper;
    }
    stop = true;
    delivering.join();
    EXPECT_EQ(torn, 0) << "of " << kPaints << " paints";
    EXPECT_GT(changes, 0) << "the paints showed the pictures as they came";
}

// A live picture handed over in its decoder's planes: the tile keeps its own reference (the
// decoder's picture may be let go or replaced at once), draws from it straight onto the surface
// and gives its YUY2 form to a reader; planes smaller than the tile are never read.
TEST_F(VideoViewTest, APictureInItsDecodersPlanesIsKeptByTheTileAndPackedWhenRead)
{
    auto frame = Frame(0, 320, 240);
    std::unique_ptr<CDecodedPicture> a = DecodedGrey(320, 240, 50);
    ASSERT_TRUE(a);
    const auto shownLevel = [] { return int(ScreenPixel(320, 240) & 0xFF); };
    const auto show = [&](const CDecodedPicture* p)
    {
        frame->SetPicture(p);
        m_view->ShowFrame(nullptr, frame.get(), 0, "", Tiles({0}), CTime(1000));
    };
    Later();
    show(a.get());
    a.reset(); // the decoder's next picture
    PresentUncovered();
    EXPECT_NEAR(shownLevel(), GreyLevel(50), 8);
    SIZE size{};
    std::vector<BYTE> packed = m_view->GetTilePicture(0, &size);
    ASSERT_EQ(packed.size(), 320u * 240 * 2);
    EXPECT_EQ(packed[0], 50);
    EXPECT_EQ(packed[1], 128);
    EXPECT_EQ(packed.back(), 128);

    // Held within the tile's interval, drawn from the tile's own reference once it is over.
    Later();
    std::unique_ptr<CDecodedPicture> b = DecodedGrey(320, 240, 200);
    show(b.get());
    std::unique_ptr<CDecodedPicture> c = DecodedGrey(320, 240, 120);
    show(c.get());
    c.reset();
    EXPECT_NEAR(shownLevel(), GreyLevel(200), 8);
    CTestClock::Advance(CVideoViewDlg::DRAW_INTERVAL_MS + 1);
    m_view->DrawHeldTiles();
    EXPECT_NEAR(shownLevel(), GreyLevel(120), 8);

    // Planes smaller than the tile's size: the tile keeps its picture.
    std::unique_ptr<CDecodedPicture> small = DecodedGrey(160, 120, 90);
    Later();
    show(small.get());
    EXPECT_EQ(m_view->GetTilePicture(0, &size)[0], 120);
    EXPECT_NEAR(shownLevel(), GreyLevel(120), 8);

    // A packed picture after planes replaces them; planes after it are read again.
    const std::vector<BYTE> d = Grey(320, 240, 70);
    Later();
    m_view->ShowFrame(d.data(), frame.get(), 0, "", Tiles({0}), CTime(1000));
    EXPECT_EQ(m_view->GetTilePicture(0, &size)[0], 70);
    Later();
    show(b.get());
    EXPECT_EQ(m_view->GetTilePicture(0, &size)[0], 200);
    EXPECT_NEAR(shownLevel(), GreyLevel(200), 8);
}

TEST_F(VideoViewTest, TitlesTimesAndMarksOfAKey)
{
    CSiteContext context;
    context.m_bHardwareSetupLoaded = 1;
    std::strcpy(context.m_HardwareSetup.szCameraName[2], "Door");
    context.m_HardwareSetup.byCamera[2] = 0x11;
    context.m_HardwareSetup.byCamera[3] = 0x10;
    context.m_HardwareSetup.byCamera[4] = 0x01;
    {
        CSessionPoolLock lock;
        g_pSiteContext = &context;
    }
    g_bLanMode = FALSE;
    SetVideoViewMode(2); // playback: the key is the camera
    const std::vector<BYTE> p = Grey(320, 240, 80);
    const CTime when(1767225600); // 2026-01-01 00:00:00 UTC
    for (int camera : {2, 3, 4})
    {
        const auto frame = Frame(camera, 320, 240, 7);
        Later();
        m_view->ShowFrame(p.data(), frame.get(), 0, "", Tiles({0}), when);
    }
    EXPECT_STREQ(m_view->FormatTileTitle(2, FALSE), "C03[Door]");
    EXPECT_STREQ(m_view->FormatTileTitle(2, TRUE), "C03");
    EXPECT_STREQ(m_view->FormatTileTitle(3, FALSE), "C04");
    EXPECT_STREQ(m_view->FormatTileTime(2, FALSE), " 2026/01/01-00:00:00- 7");
    EXPECT_STREQ(m_view->FormatTileTime(2, TRUE), " 00:00:00- 7");
    EXPECT_EQ(m_view->GetTileTime(2).GetTime(), when.GetTime());
    // Both nibbles of the camera byte make the mark; one alone does not.
    EXPECT_STREQ(m_view->GetPanTiltMark(2), "PAN/TILT");
    EXPECT_STREQ(m_view->GetPanTiltMark(3), "");
    EXPECT_STREQ(m_view->GetPanTiltMark(4), "");

    // A camera of 32 or more, or no time, leaves the texts as they were; nothing is written
    // outside the 36 keys.
    const auto high = Frame(2, 320, 240);
    // Records are checked on arrival; the number is put past the check as damage would.
    reinterpret_cast<BYTE*>(high->GetIndex())[7] = 40;
    Later();
    EXPECT_TRUE(m_view->ShowFrame(p.data(), high.get(), 0, "", Tiles({0}), CTime(5)));
    const auto noTime = Frame(2, 320, 240);
    Later();
    m_view->ShowFrame(p.data(), noTime.get(), 0, "", Tiles({0}), CTime(0));
    EXPECT_STREQ(m_view->FormatTileTitle(2, FALSE), "C03[Door]");
    EXPECT_EQ(m_view->GetTileTime(2).GetTime(), when.GetTime());
}

namespace
{
// Playback (the grid follows the number of cameras) of a site whose camera 1 pans and tilts.
void PlayPanTiltSite(CSiteContext& context)
{
    context.m_bHardwareSetupLoaded = 1;
    context.m_HardwareSetup.byCamera[0] = 0x11;
    {
        CSessionPoolLock lock;
        g_pSiteContext = &context;
    }
    g_bLanMode = FALSE;
    g_bCurrentScreenOn = 0;
    SetVideoViewMode(2);
}
} // namespace

// The PAN/TILT mark of a tile reads as its title does: on the off-screen surface (scaled with the
// pictures to the view) it is drawn in the surface's font, as the titles are, so it keeps its
// letters' proportions on the screen whatever the pictures' size and the grid.
TEST_F(VideoViewTest, ThePanTiltMarkKeepsItsProportionsOnTheScreen)
{
    CSiteContext context;
    PlayPanTiltSite(context);
    for (int cameras : {1, 5, 10, 20})
    {
        SCOPED_TRACE(std::to_string(cameras) + " cameras");
        ASSERT_NO_FATAL_FAILURE(OpenGreyGrid(cameras, RECT{0, 0, 1280, 960}));
        ASSERT_STREQ(m_view->GetPanTiltMark(0), "PAN/TILT");
        ASSERT_NO_FATAL_FAILURE(PresentWithTexts());
        // The mark's green on the screen, in the first cell.
        const CRect view = m_view->GetViewRect();
        const int side = CDisplayManager::GridSide(cameras);
        CRect box(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
        DDrawReadPrimary(
            [&](const BYTE* bits, LONG pitch, int w, int h)
            {
                for (int y = view.top; y < std::min<int>(view.top + view.Height() / side, h); ++y)
                    for (int x = view.left; x < std::min<int>(view.left + view.Width() / side, w);
                         ++x)
                    {
                        const DWORD v = reinterpret_cast<const DWORD*>(bits + y * pitch)[x];
                        const int r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
                        if (g > 0x90 && r < 0x50 && b < 0x50)
                            box = CRect(std::min<int>(box.left, x), std::min<int>(box.top, y),
                                        std::max<int>(box.right, x + 1),
                                        std::max<int>(box.bottom, y + 1));
                    }
            });
        ASSERT_LT(box.left, box.right) << "the mark is drawn";
        // Never smaller than the window's 10-pixel font draws it (capitals 7 pixels high), and
        // in the face's proportions (about five times as wide as high), not squeezed.
        EXPECT_GE(box.Height(), 7) << box.Width() << " x " << box.Height();
        EXPECT_GE(box.Width(), 4 * box.Height()) << box.Width() << " x " << box.Height();
        EXPECT_LE(box.Width(), 7 * box.Height()) << box.Width() << " x " << box.Height();
        if (cameras == 20)
            DDrawReadPrimary(
                [&](const BYTE* bits, LONG pitch, int w, int h)
                {
                    QImage screen(bits, w, h, int(pitch), QImage::Format_RGB32);
                    std::filesystem::create_directories(NORVALE_SCREENSHOT_DIR);
                    screen.copy(0, 0, 320, 120)
                        .scaled(960, 360)
                        .save(NORVALE_SCREENSHOT_DIR "/view-pan-tilt-mark.png");
                });
    }
    CSessionPoolLock lock;
    g_pSiteContext = nullptr;
}

namespace
{
// The mark-green strokes in a rectangle of the screen: their box, and the holes they close, each
// with its middle (a share of the box's width) and the stroke around it (8-connected).
struct Glyphs
{
    struct Hole
    {
        double middle;
        int stroke;
    };
    std::vector<Hole> holes;
    CRect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    // The holes in the first three tenths of "PAN/TILT", where the counters of P and A lie.
    std::vector<Hole> Leading() const
    {
        std::vector<Hole> leading;
        std::copy_if(holes.begin(), holes.end(), std::back_inserter(leading),
                     [](const Hole& h) { return h.middle < 0.3; });
        return leading;
    }
};

Glyphs MarkGlyphs(const CRect& rc)
{
    const int w = rc.Width(), h = rc.Height();
    std::vector<char> green(size_t(w) * h, 0);
    Glyphs g;
    DDrawReadPrimary(
        [&](const BYTE* bits, LONG pitch, int sw, int sh)
        {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    const int X = rc.left + x, Y = rc.top + y;
                    if (X < 0 || Y < 0 || X >= sw || Y >= sh)
                        continue;
                    const DWORD v = reinterpret_cast<const DWORD*>(bits + Y * pitch)[X];
                    const int r = (v >> 16) & 0xFF, gr = (v >> 8) & 0xFF, b = v & 0xFF;
                    if (gr > 0x90 && r < 0x50 && b < 0x50)
                    {
                        green[size_t(y) * w + x] = 1;
                        g.box = CRect(std::min<int>(g.box.left, x), std::min<int>(g.box.top, y),
                                      std::max<int>(g.box.right, x + 1),
                                      std::max<int>(g.box.bottom, y + 1));
                    }
                }
        });
    if (g.box.left >= g.box.right)
        return g;
    // Regions of one kind of pixel, each given its number; strokes join at corners, holes not.
    std::vector<int> region(green.size(), -1);
    int regions = 0;
    const auto flood = [&](int x0, int y0, double* pMiddle)
    {
        const char kind = green[size_t(y0) * w + x0];
        bool edge = false;
        long sum = 0, count = 0;
        std::vector<std::pair<int, int>> todo{{x0, y0}};
        region[size_t(y0) * w + x0] = regions;
        while (!todo.empty())
        {
            const auto [x, y] = todo.back();
            todo.pop_back();
            sum += x;
            ++count;
            edge = edge || x <= g.box.left || y <= g.box.top || x >= g.box.right - 1 ||
                   y >= g.box.bottom - 1;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    const int nx = x + dx, ny = y + dy;
                    if ((dx == 0 && dy == 0) || (!kind && dx != 0 && dy != 0) || nx < g.box.left ||
                        ny < g.box.top || nx >= g.box.right || ny >= g.box.bottom)
                        continue;
                    const size_t i = size_t(ny) * w + nx;
                    if (region[i] < 0 && green[i] == kind)
                    {
                        region[i] = regions;
                        todo.emplace_back(nx, ny);
                    }
                }
        }
        ++regions;
        *pMiddle = double(sum) / double(count) - g.box.left;
        return edge;
    };
    for (int y = g.box.top; y < g.box.bottom; ++y)
        for (int x = g.box.left; x < g.box.right; ++x)
        {
            const size_t i = size_t(y) * w + x;
            double middle = 0;
            // A hole met first here has its stroke just left of it, numbered already.
            if (region[i] < 0 && !flood(x, y, &middle) && !green[i])
                g.holes.push_back(Glyphs::Hole{middle / g.box.Width(), region[i - 1]});
        }
    return g;
}
} // namespace

// The PAN/TILT mark reads on the screen whatever the grid and the view's size: P and A keep their
// counters and stand apart (drawn too small, the A runs into the P and reads as an "ł"), and it
// is no smaller than the window's own font draws it.
TEST_F(VideoViewTest, ThePanTiltMarkReadsAtEveryDivisionAndViewSize)
{
    CSiteContext context;
    PlayPanTiltSite(context);
    for (const SIZE view : {SIZE{880, 660}, SIZE{640, 480}, SIZE{1280, 960}, SIZE{1600, 1200}})
        for (int cameras : {1, 5, 10, 20})
        {
            const std::string name =
                std::to_string(cameras) + "-cameras-" + std::to_string(view.cx);
            SCOPED_TRACE(name);
            ASSERT_NO_FATAL_FAILURE(OpenGreyGrid(cameras, RECT{0, 0, view.cx, view.cy}));
            ASSERT_NO_FATAL_FAILURE(PresentWithTexts());
            CRect cell = m_view->GetTileRect(0);
            cell.bottom = cell.top + cell.Height() / 2;
            cell.OffsetRect(m_view->GetViewRect().TopLeft());
            const Glyphs mark = MarkGlyphs(cell);
            const std::vector<Glyphs::Hole> pa = mark.Leading();
            ASSERT_EQ(pa.size(), 2u) << "counters of P and A";
            EXPECT_NE(pa[0].stroke, pa[1].stroke) << "P and A apart";
            EXPECT_GE(mark.box.Height(), 7) << mark.box.Width() << " x " << mark.box.Height();
            DDrawReadPrimary(
                [&](const BYTE* bits, LONG pitch, int w, int h)
                {
                    QImage screen(bits, w, h, int(pitch), QImage::Format_RGB32);
                    std::filesystem::create_directories(NORVALE_SCREENSHOT_DIR);
                    screen.copy(cell.left, cell.top, 160, 40)
                        .scaled(640, 160)
                        .save(QString::fromStdString(std::string(NORVALE_SCREENSHOT_DIR) +
                                                     "/view-pan-tilt-" + name + ".png"));
                });
        }
    CSessionPoolLock lock;
    g_pSiteContext = nullptr;
}

// A played picture takes its titles from the searched site while the console has another site
// current (it does so for a moment to release a site that closed), and none once the searched
// site has left the pool.
TEST_F(VideoViewTest, PlayedPicturesTakeTheSearchedSitesTitles)
{
    const int lastSite = g_nLastSite;
    CSiteContext searched, other;
    for (auto [context, title] : {std::pair{&searched, "Door"}, std::pair{&other, "Gate"}})
    {
        context->m_bHardwareSetupLoaded = 1;
        std::strcpy(context->m_HardwareSetup.szCameraName[2], title);
    }
    const auto setPool = [](CSiteContext* first, CSiteContext* second, CSiteContext* current)
    {
        CSessionPoolLock lock;
        g_apSiteContext[0] = first;
        g_apSiteContext[1] = second;
        g_nLastSite = second ? 1 : 0;
        g_pSiteContext = current;
        // As the pool's own changes do: the view's kept titles are read again.
        NoteSiteTextsChanged();
    };
    setPool(&searched, &other, &other);
    g_bLanMode = TRUE;
    SetVideoViewMode(2);
    m_view->SetPlaySite(&searched);
    const std::vector<BYTE> p = Grey(320, 240, 80);
    const auto show = [&](LONG seconds)
    {
        const auto frame = Frame(2, 320, 240);
        Later();
        m_view->ShowFrame(p.data(), frame.get(), 0, "", Tiles({0}), CTime(1767225600 + seconds));
        return std::string(m_view->FormatTileTitle(2, FALSE));
    };
    EXPECT_EQ(show(0), "C03[Door]") << "the searched site's, not the current one's";
    setPool(&other, nullptr, &other);
    EXPECT_EQ(show(1), "C03") << "the searched site has gone";
    m_view->SetPlaySite(nullptr);
    EXPECT_EQ(show(2), "C03[Gate]") << "without a searched site: the current one's";
    setPool(nullptr, nullptr, nullptr);
    g_nLastSite = lastSite;
}

// The titles of live and played tiles are the site's bytes read in the station's code page; a
// title is cut to its longest length on a character's boundary there.
TEST_F(VideoViewTest, TileTitlesReadTheSitesCodePage)
{
    const int lastSite = g_nLastSite;
    CSiteContext site;
    site.m_bHardwareSetupLoaded = 1;
    const auto setPool = [](CSiteContext* context)
    {
        CSessionPoolLock lock;
        g_apSiteContext[0] = context;
        g_nLastSite = context ? 0 : -1;
        g_pSiteContext = context;
    };
    setPool(&site);
    const std::vector<BYTE> p = Grey(320, 240, 80);
    LONG seconds = 0;
    const auto show = [&](bool played)
    {
        g_bLanMode = TRUE;
        SetVideoViewMode(played ? 2 : 1);
        m_view->SetPlaySite(played ? &site : nullptr);
        m_view->SetTileTag(2, WORD(2 << 8 | 0)); // live: camera 3 of the site in slot 0
        const auto frame = Frame(2, 320, 240);
        Later();
        m_view->ShowFrame(p.data(), frame.get(), 2, "", Tiles({2}), CTime(1767225600 + ++seconds));
        return std::string(m_view->FormatTileTitle(2, FALSE));
    };
    for (const SiteTextCase& c : kSiteTextCases)
    {
        SCOPED_TRACE(SiteTextTrace(c));
        ScopedAnsiCodePage codePage(c.codePage);
        PutSiteText(site.m_HardwareSetup.szCameraName[2], c.bytes);
        NoteSiteTextsChanged();
        EXPECT_EQ(show(false), std::string("C03[") + c.shown + "]") << "live";
        EXPECT_EQ(show(true), std::string("C03[") + c.shown + "]") << "played";
    }
    m_view->SetPlaySite(nullptr);
    setPool(nullptr);
    g_nLastSite = lastSite;
}

// Picture sizes cleared: no tile keeps its picture, and the next picture of the same size is
// taken as a new size (the tile is laid out and filled again).
TEST_F(VideoViewTest, ClearedPictureSizesLeaveNoPictureUntilTheNext)
{
    SetVideoViewMode(2);
    const auto frame = Frame(0, 320, 240);
    const std::vector<BYTE> p = Grey(320, 240, 90);
    Later();
    m_view->ShowFrame(p.data(), frame.get(), 0, "", Tiles({0}), CTime(1000));
    SIZE size{};
    ASSERT_FALSE(m_view->GetTilePicture(0, &size).empty());
    EXPECT_EQ(size.cx, 320);
    m_view->ClearPictureSizes();
    EXPECT_TRUE(m_view->GetTilePicture(0, &size).empty());
    const std::vector<BYTE> q = Grey(320, 240, 60);
    Later();
    m_view->ShowFrame(q.data(), frame.get(), 0, "", Tiles({0}), CTime(1001));
    const std::vector<BYTE> again = m_view->GetTilePicture(0, &size);
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(size.cx, 320);
    EXPECT_EQ(again[0], 60);
}

// A view the display manager hid shows again with the next played picture, which comes from the
// play thread: the window's own thread shows it.
TEST(DisplayManagerViewTest, AHiddenViewShowsAgainWithTheNextPlayedPicture)
{
    TempHome home;
    AfxEnsureApplication();
    DDrawResetState();
    CDisplayManager display;
    display.SetDisplayAreas(0, 0, 1280, 960, 0, 0, 1280, 960);
    display.CreateView();
    SetVideoViewMode(2);
    display.SetCameraSet(Tiles({0}));
    const std::vector<BYTE> p = Grey(320, 240, 90);
    const auto played = [&](LONG second)
    {
        const auto frame = Frame(0, 320, 240);
        Later();
        display.ShowPlayedPicture(p.data(), frame.get(), WORD(0), CTime(1000 + second));
    };
    played(0);
    CVideoViewDlg* view = display.GetView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(RunEventsUntil([&] { return view->IsWindowVisible() != FALSE; }));
    display.ShowView(SW_HIDE);
    EXPECT_FALSE(view->IsWindowVisible());
    std::thread(played, 1).join();
    EXPECT_TRUE(RunEventsUntil([&] { return view->IsWindowVisible() != FALSE; }));
    // Shown once: a later hide holds until the next picture.
    display.ShowView(SW_HIDE);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->IsWindowVisible());
    // A show a picture asked for before the hide, still on its way to the window's thread (a
    // search entered again while the last search's first picture is being shown), leaves the
    // view hidden.
    display.ShowView(SW_SHOW);
    view->PostShow();
    display.ShowView(SW_HIDE);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->IsWindowVisible());
    display.DestroyView();
    SetVideoViewMode(0);
}

TEST_F(VideoViewTest, PanoramaFillsTheCellsInTurnAndClearingSparesTheLastFour)
{
    SetVideoViewMode(2);
    m_view->m_nPanoramaMode = 1;
    const auto frame = Frame(0, 320, 240);
    for (int i = 1; i <= 10; ++i)
    {
        const std::vector<BYTE> p = Grey(320, 240, BYTE(i * 10));
        Later();
        m_view->ShowFrame(p.data(), frame.get(), 0, "", Tiles({0, 1, 2, 3, 4, 5, 6, 7, 8}),
                          CTime(1000));
    }
    SIZE size{};
    EXPECT_EQ(m_view->GetTilePicture(0, &size)[0], 100); // the tenth picture
    EXPECT_EQ(m_view->GetTilePicture(8, &size)[0], 90);
    m_view->m_nPanoramaMode = 0;

    // Tiles 32..35 keep what they hold.
    const auto far = Frame(0, 320, 240);
    const std::vector<BYTE> q = Grey(320, 240, 77);
    Later();
    m_view->ShowFrame(q.data(), far.get(), 33, "", Tiles({33}), CTime(1000));
    m_view->ClearAllTiles();
    EXPECT_EQ(m_view->GetTilePicture(33, &size)[0], 77);
    EXPECT_EQ(m_view->GetTilePicture(0, &size)[0], 0x10);
}

TEST_F(VideoViewTest, APictureLargerThanItsTileStaysInItsTile)
{
    g_nScreenDivision = 4;
    m_view->ApplyCameraSet(Tiles({0, 1}));
    const std::vector<BYTE> grey = Grey(320, 240, 60), white = Grey(720, 576, 235);
    const auto small = Frame(1, 320, 240), large = Frame(0, 720, 576);
    // The first pictures size the tiles and lay the grid out.
    Later();
    m_view->ShowFrame(grey.data(), small.get(), 1, "", Tiles({0, 1}), CTime(1000));
    Later();
    m_view->ShowFrame(white.data(), large.get(), 0, "", Tiles({0, 1}), CTime(1000));
    // A text pass without texts uncovers the pictures; then the next pictures show.
    HDC hdc = nullptr;
    ASSERT_TRUE(DDrawGetOsdDC(&hdc));
    DDrawReleaseOsdDC(hdc);
    Later();
    m_view->ShowFrame(grey.data(), small.get(), 1, "", Tiles({0, 1}), CTime(1000));
    m_view->ShowFrame(white.data(), large.get(), 0, "", Tiles({0, 1}), CTime(1000));
    Later();
    ASSERT_TRUE(DDrawPresent(0, 0, 1280, 960, 640, 480));
    DWORD left = 0, right = 0;
    DDrawReadPrimary(
        [&](const BYTE* bits, LONG pitch, int, int)
        {
            left = reinterpret_cast<const DWORD*>(bits + 200 * pitch)[300];
            right = reinterpret_cast<const DWORD*>(bits + 200 * pitch)[700];
        });
    EXPECT_GT(left & 0xFF, 0xE0u);
    EXPECT_NEAR(int(right & 0xFF), 51, 8);
}

TEST_F(VideoViewTest, EnhancementStepsAndLimits)
{
    std::vector<BYTE> p = Grey(640, 240, 100);
    const SIZE size{640, 240};
    const std::vector<BYTE> original = p;
    // 1010 with nothing to restore changes nothing.
    EXPECT_TRUE(m_view->EnhanceImage(p.data(), 1010, size));
    EXPECT_EQ(p, original);
    EXPECT_FALSE(m_view->HasSavedCopy());
    for (int i = 0; i < 50; ++i)
        m_view->EnhanceImage(p.data(), 1011, size);
    EXPECT_EQ(m_view->GetEnhancement().nBrightness, 100);
    m_view->EnhanceImage(p.data(), 1011, size);
    EXPECT_EQ(m_view->GetEnhancement().nBrightness, 100);
    EXPECT_GT(p[0], original[0]);
    EXPECT_TRUE(m_view->EnhanceImage(p.data(), 1010, size));
    EXPECT_EQ(p, original);

    m_view->EnhanceImage(p.data(), 1026, size);
    EXPECT_FLOAT_EQ(m_view->GetEnhancement().fGamma, 1.125f);
    m_view->EnhanceImage(p.data(), 1010, size);
    m_view->EnhanceImage(p.data(), 1027, size);
    EXPECT_FLOAT_EQ(m_view->GetEnhancement().fGamma, 0.9875f);
    for (int i = 0; i < 100; ++i)
        m_view->EnhanceImage(p.data(), 1027, size);
    EXPECT_FLOAT_EQ(m_view->GetEnhancement().fGamma, 0.1f);
    m_view->EnhanceImage(p.data(), 1010, size);

    // Towards sharp twice, then towards smooth three times.
    m_view->EnhanceImage(p.data(), 1023, size);
    m_view->EnhanceImage(p.data(), 1023, size);
    const int sharpThenSmooth[][2] = {{1, 0}, {0, 0}, {0, 1}};
    for (const auto& s : sharpThenSmooth)
    {
        m_view->EnhanceImage(p.data(), 1020, size);
        EXPECT_EQ(m_view->GetEnhancement().nSharp, s[0]);
        EXPECT_EQ(m_view->GetEnhancement().nSmooth, s[1]);
    }
    m_view->EnhanceImage(p.data(), 1010, size);

    // Rotation runs 0..7 and back to 0; an odd turn of a wide picture goes through the doubled
    // rows and stays within the picture.
    m_view->EnhanceImage(p.data(), 1032, size);
    EXPECT_EQ(m_view->GetEnhancement().nRotation, 1);
    m_view->EnhanceImage(p.data(), 1033, size);
    EXPECT_EQ(m_view->GetEnhancement().nRotation, 0);
    for (int i = 0; i < 9; ++i)
        m_view->EnhanceImage(p.data(), 1032, size);
    EXPECT_EQ(m_view->GetEnhancement().nRotation, 7);
    m_view->EnhanceImage(p.data(), 1010, size);

    // A refused id restores and the next operation starts again from the first values.
    m_view->EnhanceImage(p.data(), 1011, size);
    m_view->EnhanceImage(p.data(), 1011, size);
    EXPECT_FALSE(m_view->EnhanceImage(p.data(), 1013, size));
    EXPECT_EQ(p, original);
    m_view->EnhanceImage(p.data(), 1011, size);
    EXPECT_EQ(m_view->GetEnhancement().nBrightness, 2);
    EXPECT_FALSE(m_view->EnhanceImage(p.data(), 1009, size));
    EXPECT_FALSE(m_view->EnhanceImage(p.data(), 1034, size));
}

// An odd turn of a wide (field) picture works on it stretched to double height by linear
// scaling: a picture of alternately dark and light rows turns into one where the rows between
// them show their blend, which doubled rows would never give.
TEST_F(VideoViewTest, AnOddTurnOfAWidePictureStretchesItLinearly)
{
    constexpr int w = 640, h = 240;
    constexpr BYTE kDark = 40, kLight = 200;
    std::vector<BYTE> p(size_t(w) * h * 2, 128);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p[(size_t(y) * w + x) * 2] = y % 2 ? kLight : kDark;
    ASSERT_TRUE(m_view->EnhanceImage(p.data(), 1032, SIZE{w, h}));
    ASSERT_EQ(m_view->GetEnhancement().nRotation, 1);
    int blended = 0, counted = 0;
    for (int y = h / 4; y < 3 * h / 4; ++y)
        for (int x = w / 4; x < 3 * w / 4; ++x, ++counted)
        {
            const int luma = p[(size_t(y) * w + x) * 2];
            blended += luma > kDark + 30 && luma < kLight - 30;
        }
    EXPECT_GT(blended, counted / 10) << "of " << counted << " pixels in the middle";
    m_view->EnhanceImage(p.data(), 1010, SIZE{w, h});
}

// The unenhanced copy is of one picture of one tile: when the enlarged tile's picture grows
// between two steps, or another tile is enlarged before the copy is put back, the next step starts
// from the picture now shown and nothing is read or written past either buffer (the address
// sanitizer watches the copies).
TEST_F(VideoViewTest, TheUnenhancedCopyFollowsThePictureSizeAndTheTile)
{
    SetVideoViewMode(2);
    const auto small = Frame(0, 352, 240);
    const auto large = Frame(0, 704, 480);
    const auto other = Frame(1, 352, 240);
    const std::vector<BYTE> dark = Grey(352, 240, 60), light = Grey(704, 480, 160);
    const std::vector<BYTE> grey = Grey(352, 240, 120);
    // A tile's first picture of a size sizes and blanks it; the next one is kept.
    const auto deliver = [&](const std::vector<BYTE>& picture, CQFrame2* frame, int tile)
    {
        for (int i = 0; i < 2; ++i)
        {
            Later();
            m_view->ShowFrame(picture.data(), frame, tile, "", Tiles({0, 1}), CTime(1000));
        }
    };
    const auto picture = [&](int tile)
    {
        SIZE size{};
        return m_view->GetTilePicture(tile, &size);
    };
    deliver(dark, small.get(), 0);
    deliver(grey, other.get(), 1);
    ASSERT_TRUE(m_view->ToggleSingleCamera(1));
    ASSERT_TRUE(m_view->ApplyImageEnhancement(1011, 0));
    ASSERT_TRUE(m_view->HasSavedCopy());

    deliver(light, large.get(), 0);
    ASSERT_EQ(m_view->m_nEnlargedTile, 1);
    ASSERT_EQ(picture(0), light);
    EXPECT_TRUE(m_view->ApplyImageEnhancement(1011, 0));
    EXPECT_EQ(m_view->GetEnhancement().nBrightness, 2) << "started again from the new picture";
    EXPECT_TRUE(m_view->ApplyImageEnhancement(1010, 0));
    EXPECT_EQ(picture(0), light) << "the new picture is put back, not the old copy";
    EXPECT_FALSE(m_view->HasSavedCopy());

    // Enhanced, then another tile enlarged before the restore.
    EXPECT_TRUE(m_view->ApplyImageEnhancement(1011, 0));
    ASSERT_TRUE(m_view->ToggleSingleCamera(1));
    ASSERT_TRUE(m_view->ToggleSingleCamera(2));
    EXPECT_TRUE(m_view->ApplyImageEnhancement(1011, 0));
    EXPECT_EQ(m_view->GetEnhancement().nBrightness, 2);
    EXPECT_TRUE(m_view->ApplyImageEnhancement(1010, 0));
    EXPECT_EQ(picture(1), grey);
    // A commit keeps only a copy of the tile it is of.
    EXPECT_TRUE(m_view->ApplyImageEnhancement(1011, 0));
    EXPECT_TRUE(m_view->CommitImageEnhancement());
    EXPECT_FALSE(m_view->HasSavedCopy());
}

// Leaving an enhanced played tile gives the grid the tile's own picture, and no unenhanced copy
// outlives it: stepped on and enlarged again, the tile shows its current picture, which the
// search window's undo leaves as it is. A newer picture that arrives while the tile is enlarged
// and enhanced is not undone into the older one either.
TEST_F(VideoViewTest, LeavingAnEnhancedPlayedTileGivesItsOwnPictureBack)
{
    g_bCurrentScreenOn = 0;
    SetVideoViewMode(2);
    const auto frame = Frame(0, 352, 240);
    const std::vector<BYTE> paused = Grey(352, 240, 100), stepped = Grey(352, 240, 150);
    const auto deliver = [&](const std::vector<BYTE>& picture)
    {
        Later();
        m_view->ShowFrame(picture.data(), frame.get(), 0, "", Tiles({0, 1}), CTime(1000));
    };
    const auto picture = [&]
    {
        SIZE size{};
        return m_view->GetTilePicture(0, &size);
    };
    // The middle of the tile's picture on the screen (the grid's first cell, or the view).
    const auto shownLevel = [&]
    {
        const CRect view = m_view->GetViewRect();
        const CRect tile = m_view->m_nEnlargedTile != 0 ? CRect(0, 0, view.Width(), view.Height())
                                                        : m_view->GetTileRect(0);
        const CPoint middle = tile.CenterPoint() + view.TopLeft();
        return int(ScreenPixel(middle.x, middle.y) & 0xFF);
    };
    deliver(paused);
    deliver(paused);
    ASSERT_TRUE(m_view->ToggleSingleCamera(1));
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(m_view->ApplyImageEnhancement(1011, 0));
    ASSERT_NE(picture(), paused);

    ASSERT_TRUE(m_view->ToggleSingleCamera(1));
    EXPECT_EQ(picture(), paused) << "the grid's tile holds its own picture";
    EXPECT_NEAR(shownLevel(), GreyLevel(100), 8) << "and shows it";
    EXPECT_FALSE(m_view->HasSavedCopy());

    deliver(stepped);
    ASSERT_TRUE(m_view->ToggleSingleCamera(1));
    EXPECT_TRUE(m_view->ApplyImageEnhancement(1010, 0));
    EXPECT_EQ(picture(), stepped) << "the undo on entering keeps the current picture";
    EXPECT_NEAR(shownLevel(), GreyLevel(150), 8);

    ASSERT_TRUE(m_view->ApplyImageEnhancement(1011, 0));
    deliver(paused);
    EXPECT_TRUE(m_view->ApplyImageEnhancement(1010, 0));
    EXPECT_EQ(picture(), paused) << "the newer picture stays";
}

// A played tile enlarged shows the console's brightness level at once; a live one its own
// picture until the console's next step.
TEST_F(VideoViewTest, AnEnlargedPlayedPictureTakesTheBrightnessLevel)
{
    g_bCurrentScreenOn = 0;
    struct Case
    {
        int mode;
        BYTE shown;
    };
    for (const Case& c : {Case{2, 100 + 2 * 40}, Case{1, 100}})
    {
        SCOPED_TRACE(c.mode);
        SetVideoViewMode(c.mode);
        m_view->SetCameraSet(Tiles({0, 1}));
        m_view->SetBrightness(110);
        const auto frame = Frame(0, 352, 240);
        const std::vector<BYTE> grey = Grey(352, 240, 100);
        for (int i = 0; i < 2; ++i)
        {
            Later();
            m_view->ShowFrame(grey.data(), frame.get(), 0, "", Tiles({0, 1}), CTime(1000));
        }
        ASSERT_TRUE(m_view->ToggleSingleCamera(1));
        const CPoint middle = m_view->GetViewRect().CenterPoint();
        EXPECT_NEAR(int(ScreenPixel(middle.x, middle.y) & 0xFF), GreyLevel(c.shown), 8);
        ASSERT_TRUE(m_view->ToggleSingleCamera(1));
        m_view->SetBrightness(100);
    }
}

// The view goes above the other windows and back among them where it stands, at its size.
TEST_F(VideoViewTest, TheViewGoesOnTopAndBackInPlace)
{
    QWidget* widget = AfxWidgetOf(m_view->GetSafeHwnd());
    ASSERT_NE(widget, nullptr);
    const QRect before = widget->geometry();
    for (bool top : {true, false})
    {
        SCOPED_TRACE(top);
        m_view->SetTopMost(top);
        EXPECT_EQ((widget->windowFlags() & Qt::WindowStaysOnTopHint) != 0, top);
        EXPECT_EQ(widget->geometry(), before);
        EXPECT_TRUE(widget->isVisible());
    }
}

TEST_F(VideoViewTest, BrightnessLevelsAndTheZoomedCopy)
{
    const int levels[][2] = {{85, -2}, {90, -2}, {95, -1}, {97, 0},
                             {100, 0}, {105, 1}, {110, 2}, {200, 2}};
    for (const auto& l : levels)
    {
        m_view->SetBrightness(l[0]);
        EXPECT_EQ(m_view->m_nBrightness, l[1]) << l[0];
    }
    m_view->SetBrightness(100);

    const auto frame = Frame(0, 640, 240);
    const std::vector<BYTE> p = Grey(640, 240, 100);
    Later();
    m_view->ShowFrame(p.data(), frame.get(), 0, "", Tiles({0}), CTime(1000));
    m_view->m_rcZoom = CRect(10, 20, 110, 100);
    SIZE zoom{}, scale{100, 80};
    ASSERT_NE(m_view->GetZoomedPicture(0, &zoom, &scale, TRUE), nullptr);
    EXPECT_EQ(zoom.cx, 100);
    EXPECT_EQ(zoom.cy, 80);
    EXPECT_EQ(scale.cx, 100);
    EXPECT_EQ(scale.cy, 80);
    // A zoom rectangle reaching past the picture is cut at its edge.
    m_view->m_rcZoom = CRect(600, 200, 700, 300);
    scale = SIZE{100, 80};
    const BYTE* cut = m_view->GetZoomedPicture(0, &zoom, &scale, TRUE);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(zoom.cx, 40);
    EXPECT_EQ(zoom.cy, 40);
    EXPECT_EQ(cut[0], 100);
}

TEST(VideoViewOpenTest, AFailedOpenOnTheDecodeThreadIsReportedByTheWindow)
{
    DDrawResetState();
    std::vector<std::string> shown;
    std::thread::id shownOn;
    AfxSetMessageBoxHook(
        [&](const AfxMessageBoxInfo& info)
        {
            shown.push_back(info.text);
            shownOn = std::this_thread::get_id();
            return IDOK;
        });
    DDrawSetVideoMemory(1024); // no surface set fits
    {
        CVideoViewDlg view(nullptr, nullptr, nullptr);
        BOOL opened = TRUE;
        std::thread([&] { opened = view.OpenView(); }).join();
        EXPECT_FALSE(opened);
        EXPECT_TRUE(shown.empty()); // not on the decode thread
        for (int i = 0; i < 100 && shown.empty(); ++i)
        {
            QCoreApplication::processEvents();
            Sleep(5);
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shownOn, std::this_thread::get_id());
        // The surfaces are tried once per run: a second open shows nothing more.
        view.OpenView();
        QCoreApplication::processEvents();
        EXPECT_EQ(shown.size(), 1u);
    }
    DDrawSetVideoMemory(64u << 20);
    AfxSetMessageBoxHook(nullptr);
}

// The picture of a live tile saved as a still: both files read back at the size asked for,
// the JPEG with its caption burned in at the lower left.
TEST_F(VideoViewTest, ALiveTileSavedAsJpegAndBmpReadsBack)
{
    const auto frame = Frame(0, 352, 240);
    const std::vector<BYTE> p = Grey(352, 240, 60);
    Later();
    m_view->ShowFrame(p.data(), frame.get(), 0, "", Tiles({0}), CTime(1000));
    SIZE size{};
    const std::vector<BYTE> tile = m_view->GetTilePicture(0, &size);
    ASSERT_EQ(tile.size(), size_t(size.cx) * size.cy * 2);
    TempFolder dir;
    CStillImageExporter exporter;
    ASSERT_TRUE(exporter.Export(tile.data(), size.cx, size.cy, 704, 480,
                                CStillImageExporter::MODE_JPEG, (dir / "tile.jpg").c_str(),
                                "SITE01 CAM 1", nullptr, nullptr, nullptr));
    ASSERT_TRUE(exporter.Export(tile.data(), size.cx, size.cy, 350, 240,
                                CStillImageExporter::MODE_BMP, (dir / "tile.bmp").c_str(), nullptr,
                                nullptr, nullptr, nullptr));
    DecodedPicture jpeg, bmp;
    ASSERT_TRUE(DecodeJpeg(ReadAll(dir / "tile.jpg"), jpeg));
    EXPECT_EQ(jpeg.width, 704);
    EXPECT_EQ(jpeg.height, 480);
    ASSERT_TRUE(DecodeBmp24(ReadAll(dir / "tile.bmp"), bmp));
    EXPECT_EQ(bmp.width, 350);
    EXPECT_EQ(bmp.height, 240);
    // The caption's white lies in the bottom band only; the tile's dark grey everywhere else.
    const int font = CStillImageExporter::CaptionFontHeight(704);
    int white = 0, whiteAbove = 0;
    for (int y = 0; y < jpeg.height; ++y)
        for (int x = 0; x < jpeg.width; ++x)
        {
            const uint8_t* c = jpeg.At(x, y);
            const bool w = c[0] > 200 && c[1] > 200 && c[2] > 200;
            (y >= jpeg.height - font - 4 ? white : whiteAbove) += w;
        }
    EXPECT_GT(white, 20);
    EXPECT_EQ(whiteAbove, 0);
    EXPECT_NEAR(bmp.At(175, 120)[1], jpeg.At(352, 240)[1], 6);
}

// Mouse clicks on the view as the operator makes them: a click on a pictured tile enlarges it over
// the whole view and another returns to the grid; a double click is two toggles (the press and
// the double click), so it ends where it began; a tile without a picture stays in the grid.
TEST_F(VideoViewTest, ClicksEnlargeATileAndReturnToTheGrid)
{
    const auto frame = Frame(0, 320, 240);
    const std::vector<BYTE> grey = Grey(320, 240, 120);
    Later();
    m_view->ShowFrame(grey.data(), frame.get(), 0, "", Tiles({0, 1}), CTime(1000));
    for (int i = 0; i < 100 && !AfxWidgetOf(m_view->m_hWnd)->isVisible(); ++i)
    {
        QCoreApplication::processEvents();
        Sleep(5);
    }
    QWidget* widget = AfxWidgetOf(m_view->m_hWnd);
    ASSERT_TRUE(widget->isVisible());
    QWindow* window = widget->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    const CRect grid = m_view->GetViewRect();
    const CRect tile0 = m_view->GetTileRect(0);
    const CRect tile1 = m_view->GetTileRect(1);
    const auto at = [&](const CRect& r)
    { return widget->mapTo(widget->window(), QPoint(r.CenterPoint().x, r.CenterPoint().y)); };
    const auto click = [&](const CRect& r)
    {
        QTest::mouseClick(window, Qt::LeftButton, {}, at(r));
        QCoreApplication::processEvents();
    };

    std::filesystem::create_directories(NORVALE_SCREENSHOT_DIR);
    EXPECT_TRUE(AfxSaveWindowPng(m_view->m_hWnd, NORVALE_SCREENSHOT_DIR "/view-grid.png"));
    click(tile1); // no picture yet in tile 1
    EXPECT_EQ(m_view->m_nEnlargedTile, 0);
    // While the LAN connecting dialog sets a site's connection up, a click changes nothing.
    g_bConnectDialogIdle = 0;
    click(tile0);
    EXPECT_EQ(m_view->m_nEnlargedTile, 0);
    g_bConnectDialogIdle = 1;

    click(tile0);
    EXPECT_EQ(m_view->m_nEnlargedTile, 1);
    g_bConnectDialogIdle = 0;
    EXPECT_FALSE(m_view->ToggleSingleCamera(1));
    EXPECT_EQ(m_view->m_nEnlargedTile, 1);
    g_bConnectDialogIdle = 1;
    EXPECT_EQ(m_view->m_nSelectedTile, 1);
    EXPECT_EQ(m_view->GetViewRect(), CRect(0, 0, 1280, 960));
    EXPECT_EQ(m_view->TileFromPoint(640, 480), 0) << "the tile fills the view";
    EXPECT_TRUE(AfxSaveWindowPng(m_view->m_hWnd, NORVALE_SCREENSHOT_DIR "/view-enlarged.png"));

    click(tile0);
    EXPECT_EQ(m_view->m_nEnlargedTile, 0);
    EXPECT_EQ(m_view->GetViewRect(), grid);
    EXPECT_EQ(m_view->GetTileRect(0), tile0);

    QTest::mouseDClick(window, Qt::LeftButton, {}, at(tile0));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_view->m_nEnlargedTile, 0);
}

// The enlarged tile and the renderer's viewport change together: a new picture size of the
// enlarged tile enters it again (the picture still fills the view, not a grid cell), and leaving
// lays the grid out at once, live too, before the console answers the notice.
TEST_F(VideoViewTest, TheEnlargedTileKeepsTheViewThroughANewSizeAndLeavingShowsTheGrid)
{
    const auto first = Frame(0, 320, 240);
    const auto second = Frame(1, 320, 240);
    const auto wider = Frame(0, 640, 240);
    const std::vector<BYTE> dark = Grey(320, 240, 60), light = Grey(320, 240, 200);
    const std::vector<BYTE> middle = Grey(640, 240, 120);
    const CBitSet shown = Tiles({0, 1});
    // The renderer takes a channel's picture and presents at most every 30 ms: its clock is
    // moved on before each step. A text pass without texts uncovers the pictures drawn after it.
    const auto step = []
    {
        HDC hdc = nullptr;
        EXPECT_TRUE(DDrawGetOsdDC(&hdc));
        DDrawReleaseOsdDC(hdc);
        Later();
    };
    // A tile's first picture of a size sizes and blanks it; the next one shows.
    const auto deliver = [&](const std::vector<BYTE>& picture, CQFrame2* frame, int tile)
    {
        Later();
        m_view->ShowFrame(picture.data(), frame, tile, "", shown, CTime(1000));
        step();
        m_view->ShowFrame(picture.data(), frame, tile, "", shown, CTime(1000));
    };
    const auto level = [](int x, int y) { return int(ScreenPixel(x, y) & 0xFF); };
    deliver(dark, first.get(), 0);
    deliver(light, second.get(), 1);
    EXPECT_NEAR(level(960, 240), GreyLevel(200), 8) << "tile 1 in the grid's second cell";

    step();
    ASSERT_TRUE(m_view->ToggleSingleCamera(1));
    EXPECT_NEAR(level(1200, 900), GreyLevel(60), 8) << "tile 0 fills the view";

    deliver(middle, wider.get(), 0);
    EXPECT_EQ(m_view->m_nEnlargedTile, 1);
    EXPECT_EQ(m_view->GetAreaSize().cx, 640);
    EXPECT_NEAR(level(1200, 900), GreyLevel(120), 8) << "the new size fills the view";
    // Another tile's picture is kept, not drawn over the enlarged one.
    deliver(light, second.get(), 1);
    EXPECT_NEAR(level(1200, 900), GreyLevel(120), 8);

    step();
    ASSERT_TRUE(m_view->ToggleSingleCamera(1));
    EXPECT_EQ(m_view->m_nEnlargedTile, 0);
    EXPECT_NEAR(level(960, 240), GreyLevel(200), 8) << "the grid is back";
}

// A tile enlarged right after its grid picture (live pictures come every few tens of ms) shows
// its own last picture over the whole view at once, never the grid's other cells scaled up, and
// the camera's next picture follows.
TEST_F(VideoViewTest, AnEnlargedTileShowsOnlyItsOwnPictureAtOnce)
{
    const auto first = Frame(0, 320, 240);
    const auto second = Frame(1, 320, 240);
    const std::vector<BYTE> dark = Grey(320, 240, 60), light = Grey(320, 240, 200);
    const std::vector<BYTE> middle = Grey(320, 240, 120);
    const CBitSet shown = Tiles({0, 1});
    const auto deliver = [&](const std::vector<BYTE>& picture, CQFrame2* frame, int tile)
    {
        Later();
        m_view->ShowFrame(picture.data(), frame, tile, "", shown, CTime(1000));
        HDC hdc = nullptr;
        EXPECT_TRUE(DDrawGetOsdDC(&hdc));
        DDrawReleaseOsdDC(hdc);
        Later();
        m_view->ShowFrame(picture.data(), frame, tile, "", shown, CTime(1000));
    };
    deliver(dark, first.get(), 0);
    deliver(light, second.get(), 1);
    ASSERT_NEAR(int(ScreenPixel(960, 240) & 0xFF), GreyLevel(200), 8) << "tile 1 in the grid";

    // No clock step: the tile was drawn and the grid presented within the last 30 ms.
    ASSERT_TRUE(m_view->ToggleSingleCamera(2));
    ASSERT_EQ(m_view->m_nEnlargedTile, 2);
    const CRect view = m_view->GetViewRect();
    int foreign = 0, firstX = -1, firstY = -1;
    DDrawReadPrimary(
        [&](const BYTE* bits, LONG pitch, int w, int h)
        {
            for (int y = view.top; y < std::min<int>(view.bottom, h); y += 4)
                for (int x = view.left; x < std::min<int>(view.right, w); x += 4)
                {
                    const int level =
                        int(reinterpret_cast<const DWORD*>(bits + size_t(y) * pitch)[x] & 0xFF);
                    if (std::abs(level - GreyLevel(200)) > 8 && foreign++ == 0)
                    {
                        firstX = x;
                        firstY = y;
                    }
                }
        });
    EXPECT_EQ(foreign, 0) << "first pixel not of tile 1 at (" << firstX << ", " << firstY << ")";

    deliver(middle, second.get(), 1);
    EXPECT_NEAR(int(ScreenPixel(view.right - 8, view.bottom - 8) & 0xFF), GreyLevel(120), 8)
        << "the camera's next picture";
}

namespace
{
// A play thread whose pause arrives when the test says, announced from a thread of its own as
// the real one announces it.
class CFakePlay : public CPlayControl
{
public:
    static constexpr int PLAYING = STATUS_BACK_PLAY; // any status that delivers pictures
    BOOL IsPossibleTimeChange() override { return TRUE; }
    int GetNextPlayStatus() override { return PLAYING; }
    int GetCurrPlayStatus() override { return current; }
    void SetPlayStatus(int nStatus, int) override { asked.push_back(nStatus); }
    void SetStatusNotify(HWND hWnd, UINT nMessage) override
    {
        notify = hWnd;
        message = nMessage;
    }
    DWORD GetSelectedCameras() override { return cameras; }
    int SelectCameras(DWORD dwMask) override
    {
        cameras = dwMask;
        return 0;
    }
    void SetCamerasFirst(DWORD dwMask) override { first = dwMask; }
    void EnableAudio(bool bEnable) override { audio = bEnable; }
    void SetAudioPlayback(int nEnabled, int nCamera) override
    {
        audioOn = nEnabled;
        audioCamera = nCamera;
    }
    BOOL IsAudioPlaying() override { return audio && audioOn; }
    int GetAudioPlayingCamera() override { return audioCamera; }
    BOOL IsWaterMarkCheck() override { return waterMarkCheck; }
    int GetWaterMarkStatus(int nCamera) override
    {
        return nCamera >= 0 && size_t(nCamera) < waterMarks.size() ? waterMarks[size_t(nCamera)]
                                                                   : 2;
    }
    void Reach(int nStatus)
    {
        current = nStatus;
        std::thread([this, nStatus] { ::PostMessage(notify, message, WPARAM(nStatus), 0); }).join();
    }
    std::atomic<int> current{PLAYING};
    std::vector<int> asked;
    HWND notify = nullptr;
    UINT message = 0;
    DWORD cameras = 0x3, first = 0;
    bool audio = false;
    int audioOn = 0;
    int audioCamera = -1;
    BOOL waterMarkCheck = FALSE;
    std::vector<int> waterMarks; // by camera
};

// Pixels of a colour in a rectangle of the screen: pure green or pure red, as the verdicts are
// drawn (their outline and the pictures' greys are neither).
int ColourPixels(const CRect& rc, bool bGreen)
{
    return ScreenPixels(rc,
                        [bGreen](int r, int g, int b)
                        {
                            const int lit = bGreen ? g : r, other = bGreen ? r : g;
                            return lit > 0xC0 && other < 0x40 && b < 0x40;
                        });
}
} // namespace

// With the watermark check on, each played picture shows its verdict at its tile's top right,
// green when its recorder's mark holds and red when not; a camera without a verdict shows none.
// The enlarged tile shows its own.
TEST_F(VideoViewTest, PlayedPicturesShowTheirWatermarkVerdict)
{
    g_bCurrentScreenOn = 0;
    SetVideoViewMode(2);
    g_bSearchLayout = 1;
    CFakePlay play;
    play.current = STATUS_STOPPED;
    play.waterMarks = {0, 1, 2};
    m_view->SetPlayControl(&play);
    const std::vector<BYTE> grey = Grey(352, 240, 60);
    const CBitSet shown = Tiles({0, 1, 2});
    for (int tile = 0; tile < 3; ++tile)
    {
        const auto frame = Frame(tile, 352, 240);
        for (int i = 0; i < 2; ++i)
        {
            Later();
            m_view->ShowFrame(grey.data(), frame.get(), tile, "", shown, CTime(1767225600));
        }
    }
    ASSERT_NO_FATAL_FAILURE(PresentWithTexts());
    // The top right quarter of a rectangle of the view, on the screen.
    const auto topRight = [&](CRect rc)
    {
        const CRect view = m_view->GetViewRect();
        rc.OffsetRect(view.left, view.top);
        return CRect(rc.CenterPoint().x, rc.top, rc.right, rc.top + rc.Height() / 4);
    };
    struct Case
    {
        int tile;
        bool green, red;
    };
    for (const Case& c : {Case{0, true, false}, Case{1, false, true}, Case{2, false, false}})
    {
        SCOPED_TRACE(c.tile);
        const CRect corner = topRight(m_view->GetTileRect(c.tile));
        EXPECT_EQ(ColourPixels(corner, true) > 0, c.green);
        EXPECT_EQ(ColourPixels(corner, false) > 0, c.red);
    }

    ASSERT_TRUE(m_view->ToggleSingleCamera(2));
    ASSERT_NO_FATAL_FAILURE(PresentWithTexts());
    const CRect view = m_view->GetViewRect();
    const CRect corner = topRight(CRect(0, 0, view.Width(), view.Height()));
    EXPECT_GT(ColourPixels(corner, false), 0) << "the enlarged camera's failed mark";
    EXPECT_EQ(ColourPixels(corner, true), 0);
    m_view->SetPlayControl(nullptr);
    g_bSearchLayout = 0;
}

// During playback a double click toggles the enlarged tile only once the play thread stands
// paused: the view asks for the pause, stays disabled and returns at once; the pause's notice
// makes the toggle and restores the play status. Without a pause within the limit the click is
// abandoned; a play thread already paused toggles at once.
TEST_F(VideoViewTest, APlaybackClickWaitsForThePauseWithoutBlocking)
{
    const auto frame = Frame(0, 320, 240);
    const std::vector<BYTE> grey = Grey(320, 240, 120);
    Later();
    m_view->ShowFrame(grey.data(), frame.get(), 0, "", Tiles({0, 1}), CTime(1000));
    CFakePlay play;
    m_view->SetPlayControl(&play);
    const HWND hWnd = m_view->GetSafeHwnd();
    const CPoint centre = m_view->GetTileRect(0).CenterPoint();
    const auto click = [&]
    { ::SendMessage(hWnd, WM_LBUTTONDBLCLK, 0, MAKELPARAM(centre.x, centre.y)); };

    click();
    EXPECT_EQ(m_view->m_nEnlargedTile, 0) << "nothing before the pause";
    EXPECT_EQ(play.asked, std::vector<int>{STATUS_PAUSE});
    EXPECT_FALSE(::IsWindowEnabled(hWnd));
    play.Reach(STATUS_PAUSE);
    ASSERT_TRUE(RunEventsUntil([&] { return ::IsWindowEnabled(hWnd) != FALSE; }));
    EXPECT_EQ(m_view->m_nEnlargedTile, 1);
    EXPECT_EQ(play.asked, (std::vector<int>{STATUS_PAUSE, CFakePlay::PLAYING}));

    // No pause within the limit: the click is given up and playback goes on as it was.
    play.current = CFakePlay::PLAYING;
    play.asked.clear();
    m_view->SetPauseTimeout(30);
    click();
    EXPECT_FALSE(::IsWindowEnabled(hWnd));
    ASSERT_TRUE(RunEventsUntil([&] { return ::IsWindowEnabled(hWnd) != FALSE; }));
    EXPECT_EQ(m_view->m_nEnlargedTile, 1) << "still enlarged";
    EXPECT_EQ(play.asked, (std::vector<int>{STATUS_PAUSE, CFakePlay::PLAYING}));

    // Stopped already: no notice is waited for.
    play.current = STATUS_STOPPED;
    click();
    EXPECT_TRUE(::IsWindowEnabled(hWnd));
    EXPECT_EQ(m_view->m_nEnlargedTile, 0);
    m_view->SetPlayControl(nullptr);
}

// In playback the enlarged tile's camera plays alone with its sound; back in the grid the
// cameras played before play again, from their next key frames, without sound.
TEST_F(VideoViewTest, AnEnlargedPlaybackTilePlaysItsCameraAlone)
{
    const int oldMode = SetVideoViewMode(2);
    const auto frame = Frame(0, 320, 240);
    const std::vector<BYTE> grey = Grey(320, 240, 120);
    Later();
    m_view->ShowFrame(grey.data(), frame.get(), 0, "", Tiles({0, 1}), CTime(1000));
    CFakePlay play;
    play.current = STATUS_STOPPED;
    m_view->SetPlayControl(&play);
    const bool enlarged = m_view->ToggleSingleCamera(1) != FALSE;
    const DWORD alone = play.cameras;
    const bool audioAlone = play.audio;
    const int audioCamera = play.audioCamera;
    m_view->ToggleSingleCamera(0);
    m_view->SetPlayControl(nullptr);
    SetVideoViewMode(oldMode);
    ASSERT_TRUE(enlarged);
    EXPECT_EQ(alone, 0x1u);
    EXPECT_TRUE(audioAlone);
    EXPECT_EQ(audioCamera, 0);
    EXPECT_EQ(play.cameras, 0x3u);
    EXPECT_EQ(play.first, 0x3u);
    EXPECT_FALSE(play.audio);
}

namespace
{
// A console whose audio play options say whether played sound is heard.
class CAudioOptionsConsole : public CFakeSessionConsole
{
public:
    int GetAudioPlayEnabled() const override { return enabled; }
    int enabled = 1;
};

// A played view of cameras 1 and 2 (tiles 0 and 1) whose owner is the console, on a 1280 x 960
// area, with the play thread given.
std::unique_ptr<CVideoViewDlg> PlayedView(CSessionConsole& console, CPlayControl& play)
{
    SetVideoViewMode(2);
    auto view = std::make_unique<CVideoViewDlg>(nullptr, &console, nullptr);
    const RECT area{0, 0, 1280, 960};
    view->SetAreas(area, area);
    if (!view->OpenView())
        return nullptr;
    view->SetCameraSet(Tiles({0, 1}));
    const std::vector<BYTE> grey = Grey(320, 240, 120);
    for (int tile : {0, 1})
    {
        const auto frame = Frame(tile, 320, 240);
        Later();
        view->ShowFrame(grey.data(), frame.get(), tile, "", Tiles({0, 1}), CTime(1000));
    }
    view->SetPlayControl(&play);
    return view;
}

// The bottom right of a rectangle, where the sound mark goes.
CRect BottomRight(const CRect& rc)
{
    return CRect(rc.right - rc.Width() / 8, rc.bottom - rc.Height() / 6, rc.right, rc.bottom);
}
} // namespace

// The enlarged played tile gives the play thread its camera with the audio play options' "audio
// enabled", whatever the mixer; back in the grid, a grid laid out again (a search camera button
// pressed while a tile is enlarged) and the view opened again all switch the sound off.
TEST_F(VideoViewTest, OnlyTheEnlargedPlayedTileIsHeard)
{
    CAudioOptionsConsole console;
    CFakePlay play;
    play.current = STATUS_STOPPED;
    m_view.reset(); // a fresh view: its first pictures lay the grid out
    DDrawResetState();
    m_view = PlayedView(console, play);
    ASSERT_NE(m_view, nullptr);
    for (int enabled : {1, 0})
    {
        SCOPED_TRACE(enabled);
        console.enabled = enabled;
        ASSERT_TRUE(m_view->ToggleSingleCamera(2));
        EXPECT_TRUE(play.audio);
        EXPECT_EQ(play.audioOn, enabled);
        EXPECT_EQ(play.audioCamera, 1);
        ASSERT_TRUE(m_view->ToggleSingleCamera(0));
        EXPECT_FALSE(play.audio);
        EXPECT_EQ(play.audioOn, 0);
    }
    console.enabled = 1;
    ASSERT_TRUE(m_view->ToggleSingleCamera(2));
    m_view->SetCameraSet(Tiles({0, 1, 2}));
    EXPECT_FALSE(play.audio) << "the grid laid out again";
    EXPECT_EQ(play.audioOn, 0);
    play.audio = true;
    m_view->CloseView();
    ASSERT_TRUE(m_view->OpenView());
    EXPECT_FALSE(play.audio) << "the view opened again";
    m_view->SetPlayControl(nullptr);
}

// The red sound mark "A" stands at the bottom right of the tile whose camera is heard, in the
// search layout with the watermark proof display on: on the enlarged tile, and on a grid tile
// while the play goes forward.
TEST_F(VideoViewTest, TheSoundMarkStandsOnTheHeardTile)
{
    CAudioOptionsConsole console;
    CFakePlay play;
    m_view.reset();
    DDrawResetState();
    m_view = PlayedView(console, play);
    ASSERT_NE(m_view, nullptr);
    struct SearchLayout
    {
        SearchLayout() { g_bSearchLayout = 1; }
        ~SearchLayout() { g_bSearchLayout = 0; }
    } searchLayout;
    const struct
    {
        const char* what;
        int status;
        BOOL proof;
        bool enlarged;
        bool marked;
    } cases[] = {
        {"grid, playing", STATUS_PLAY, TRUE, false, true},
        {"grid, paused", STATUS_PAUSE, TRUE, false, false},
        {"grid, no watermark proof display", STATUS_PLAY, FALSE, false, false},
        {"enlarged, paused", STATUS_PAUSE, TRUE, true, true},
        {"enlarged, no watermark proof display", STATUS_PAUSE, FALSE, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        play.current = c.status;
        play.waterMarkCheck = c.proof;
        if (c.enlarged)
        {
            ASSERT_TRUE(m_view->ToggleSingleCamera(2)); // camera 2 heard as the options say
        }
        else
        {
            // The engine plays camera 2's sound in the grid.
            play.audio = true;
            play.audioOn = 1;
            play.audioCamera = 1;
        }
        ASSERT_NO_FATAL_FAILURE(PresentWithTexts());
        const CPoint origin = m_view->GetViewRect().TopLeft();
        if (c.enlarged)
            EXPECT_EQ(RedScreenPixels(BottomRight(m_view->GetViewRect())) > 0, c.marked);
        else
            for (int tile : {0, 1})
            {
                CRect cell = m_view->GetTileRect(tile);
                cell.OffsetRect(origin);
                EXPECT_EQ(RedScreenPixels(BottomRight(cell)) > 0, c.marked && tile == 1) << tile;
            }
        if (c.enlarged)
        {
            ASSERT_TRUE(m_view->ToggleSingleCamera(0));
        }
    }
    m_view->SetPlayControl(nullptr);
}

namespace
{
// A console whose search window is in a given zoom mode.
class CZoomingConsole : public CFakeSessionConsole
{
public:
    int GetSearchZoomMode() const override { return mode; }
    int mode = NO_SEARCH_WINDOW;
};

RECT SourceRect()
{
    RECT source{};
    DDrawGetSourceRect(&source);
    return source;
}
} // namespace

// An enlarged played picture: a right click zooms in or out by the search window's zoom mode,
// and in the drag mode a right-button drag moves the zoomed part, which is presented as it moves.
TEST_F(VideoViewTest, AZoomedPlayedPictureZoomsAndIsDraggedWithTheRightButton)
{
    m_view.reset();
    CZoomingConsole console;
    SetVideoViewMode(2);
    m_view = std::make_unique<CVideoViewDlg>(nullptr, &console, nullptr);
    const RECT area{0, 0, 1280, 960};
    m_view->SetAreas(area, area);
    ASSERT_TRUE(m_view->OpenView());
    const auto frame = Frame(0, 640, 480);
    const std::vector<BYTE> grey = Grey(640, 480, 120);
    Later();
    m_view->ShowFrame(grey.data(), frame.get(), 0, "", Tiles({0}), CTime(1000));
    ASSERT_TRUE(m_view->ToggleSingleCamera(1));
    ASSERT_EQ(m_view->m_rcZoom, CRect(0, 0, 640, 480));
    const HWND hWnd = m_view->GetSafeHwnd();
    const auto send = [&](UINT message, int x, int y)
    { ::SendMessage(hWnd, message, message == WM_RBUTTONDOWN ? MK_RBUTTON : 0, MAKELPARAM(x, y)); };

    const struct
    {
        const char* what;
        int mode;
        std::vector<std::pair<UINT, POINT>> input;
        CRect zoom;
    } steps[] = {
        {"zoom in at the centre",
         CSessionConsole::ZOOM_MODE_IN,
         {{WM_RBUTTONDOWN, {320, 240}}, {WM_RBUTTONUP, {320, 240}}},
         CRect(32, 12, 608, 468)},
        {"a move without a drag changes nothing",
         CSessionConsole::ZOOM_MODE_DRAG,
         {{WM_MOUSEMOVE, {100, 100}}},
         CRect(32, 12, 608, 468)},
        {"drag to the left: the picture follows up to its right edge",
         CSessionConsole::ZOOM_MODE_DRAG,
         {{WM_RBUTTONDOWN, {300, 200}}, {WM_MOUSEMOVE, {200, 200}}},
         CRect(64, 12, 640, 468)},
        {"the same drag goes on upwards: the lower part comes, up to the bottom edge",
         CSessionConsole::ZOOM_MODE_DRAG,
         {{WM_MOUSEMOVE, {200, 190}}, {WM_MOUSEMOVE, {200, 150}}},
         CRect(64, 24, 640, 480)},
        {"released: moving the mouse moves nothing",
         CSessionConsole::ZOOM_MODE_DRAG,
         {{WM_RBUTTONUP, {200, 150}}, {WM_MOUSEMOVE, {400, 300}}},
         CRect(64, 24, 640, 480)},
        {"zoom out: back inside the picture",
         CSessionConsole::ZOOM_MODE_OUT,
         {{WM_RBUTTONDOWN, {10, 10}}, {WM_RBUTTONUP, {10, 10}}},
         CRect(0, 0, 640, 480)},
    };
    for (const auto& step : steps)
    {
        console.mode = step.mode;
        for (const auto& [message, pt] : step.input)
            send(message, pt.x, pt.y);
        const auto text = [](const RECT& r)
        {
            return std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                   std::to_string(r.right) + "," + std::to_string(r.bottom);
        };
        EXPECT_EQ(text(m_view->m_rcZoom), text(step.zoom)) << step.what;
        EXPECT_EQ(text(SourceRect()), text(step.zoom)) << step.what << ": the part presented";
    }
}

// In the 16- and 36-way grids the title and time of a tile, even with the longest camera title,
// stay inside their own tile: nothing of them reaches the tile to the right or below, and they
// are drawn at all.
TEST_F(VideoViewTest, TileTextsStayInsideTheirTile)
{
    CSiteContext context;
    context.m_bHardwareSetupLoaded = 1;
    std::strcpy(context.m_HardwareSetup.szCameraName[0], "Loading bay north 1"); // 19 characters
    context.m_HardwareSetup.byCamera[0] = 0x01;
    {
        CSessionPoolLock lock;
        g_pSiteContext = &context;
    }
    g_bLanMode = FALSE;
    g_bCurrentScreenOn = 0;
    const CRect view = m_view->GetViewRect();
    for (int division : {16, 36})
    {
        SCOPED_TRACE(division);
        const int side = division == 16 ? 4 : 6;
        g_nScreenDivision = division;
        CBitSet shown(CVideoViewDlg::TILES, 0);
        for (int t = 0; t < division; ++t)
            shown.SetBit(t, TRUE);
        m_view->SetCameraSet(shown);
        const auto frame = Frame(0, 352, 288);
        const std::vector<BYTE> grey = Grey(352, 288, 60);
        Later();
        m_view->ShowFrame(grey.data(), frame.get(), 0, "", shown, CTime(1767225600 + 8 * 3600));
        ASSERT_NO_FATAL_FAILURE(PresentWithTexts());
        const CRect cell(0, 0, view.Width() / side, view.Height() / side);
        int inside = 0, outside = 0;
        for (int y = 0; y < view.Height(); ++y)
            for (int x = 0; x < view.Width(); ++x)
                if (ScreenPixel(view.left + x, view.top + y) == 0xFFFFFF)
                    ++(cell.PtInRect(CPoint(x, y)) ? inside : outside);
        EXPECT_GT(inside, 0) << "the texts are drawn";
        EXPECT_EQ(outside, 0) << "text beyond its tile";
    }
    CSessionPoolLock lock;
    g_pSiteContext = nullptr;
}

// A tile that leaves the view takes its texts with it: after the shown set changes, only the
// tiles shown have texts, each in its own cell.
TEST_F(VideoViewTest, TheTextsOfATileThatLeftTheViewAreNotDrawn)
{
    g_bCurrentScreenOn = 0;
    const CRect view = m_view->GetViewRect();
    const std::vector<BYTE> grey = Grey(352, 288, 60);
    for (int tile = 0; tile < 4; ++tile)
    {
        const auto frame = Frame(tile, 352, 288);
        Later();
        m_view->ShowFrame(grey.data(), frame.get(), tile, "", Tiles({0, 1, 2, 3}),
                          CTime(1767225600));
    }
    // Tile 1 alone stays, and goes on receiving pictures.
    m_view->SetCameraSet(Tiles({1}));
    const auto frame = Frame(1, 352, 288);
    Later();
    m_view->ShowFrame(grey.data(), frame.get(), 1, "", Tiles({1}), CTime(1767225601));
    ASSERT_NO_FATAL_FAILURE(PresentWithTexts());
    const CRect first(0, 0, view.Width() / 2, view.Height() / 2);
    int inside = 0, outside = 0;
    for (int y = 0; y < view.Height(); ++y)
        for (int x = 0; x < view.Width(); ++x)
            if (ScreenPixel(view.left + x, view.top + y) == 0xFFFFFF)
                ++(first.PtInRect(CPoint(x, y)) ? inside : outside);
    EXPECT_GT(inside, 0) << "the shown tile's texts";
    EXPECT_EQ(outside, 0) << "texts of tiles no longer shown";
}

// A played tile's time changes with its picture: once the texts are drawn again the tile shows the
// new time alone, exactly as a tile that never showed the old one, in every grid. A present lays
// the texts onto the pictures: the old time stood under the new one until the tile's next picture
// (at the day's end, for good).
TEST_F(VideoViewTest, ATilesNewTimeReplacesItsOldOne)
{
    g_bCurrentScreenOn = 0;
    SetVideoViewMode(2);
    const CRect view = m_view->GetViewRect();
    const auto frame = Frame(1, 352, 288);
    const std::vector<BYTE> grey = Grey(352, 288, 60);
    const CTime before(2026, 1, 1, 10, 14, 59), last(2026, 1, 1, 12, 1, 58);
    for (int division : {4, 16})
    {
        SCOPED_TRACE(division);
        const int side = division == 16 ? 4 : 2;
        CBitSet shown(CVideoViewDlg::TILES, 0);
        for (int t = 0; t < division; ++t)
            shown.SetBit(t, TRUE);
        m_view->SetCameraSet(shown);
        // Tile 1's cell as the screen shows it.
        const auto cell = [&]
        {
            std::vector<DWORD> pixels;
            for (int y = 0; y < view.Height() / side; ++y)
                for (int x = view.Width() / side; x < 2 * view.Width() / side; ++x)
                    pixels.push_back(ScreenPixel(view.left + x, view.top + y));
            return pixels;
        };
        const auto show = [&](const CTime& time)
        {
            Later();
            m_view->ShowFrame(grey.data(), frame.get(), 1, "", shown, time);
            ASSERT_NO_FATAL_FAILURE(PresentWithTexts());
        };
        ASSERT_NO_FATAL_FAILURE(show(before));
        ASSERT_NO_FATAL_FAILURE(show(last));
        const std::vector<DWORD> replaced = cell();
        m_view->ClearAllTiles();
        ASSERT_NO_FATAL_FAILURE(PresentWithTexts());
        ASSERT_NO_FATAL_FAILURE(show(last));
        const std::vector<DWORD> alone = cell();
        size_t differ = 0;
        for (size_t i = 0; i < alone.size(); ++i)
            differ += replaced[i] != alone[i];
        EXPECT_EQ(differ, 0u) << "pixels of the old time left";
    }
}
