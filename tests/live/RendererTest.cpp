// The renderer over memory surfaces: the grid fit test, the surface sizes an area gets, the
// per-channel rate limit and the presented picture.
#include "afx/AfxWin.h"
#include "afx/WinGdi.h"
#include "ddraw/DDraw.h"
#include "live/DDrawRenderer.h"
#include "win/Message.h"
#include "TestClock.h"
#include "TempHome.h"
#include "TestPictures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{

void Later()
{
    CTestClock::Later();
}

// A text pass without texts: the text surface becomes all key colour.
void ClearTexts()
{
    HDC hdc = nullptr;
    ASSERT_TRUE(DDrawGetOsdDC(&hdc));
    DDrawReleaseOsdDC(hdc);
}

// A text pass drawing one red block at the surface rectangle.
void DrawRedText(RECT r)
{
    HDC hdc = nullptr;
    ASSERT_TRUE(DDrawGetOsdDC(&hdc));
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(hdc, &r, red);
    DeleteObject(red);
    DDrawReleaseOsdDC(hdc);
}

// Whether the window was told of an owed present since the last look.
bool Told(HWND hWnd)
{
    MSG msg{};
    bool any = false;
    while (PeekMessage(&msg, hWnd, WM_DDRAW_PRESENT_OWED, WM_DDRAW_PRESENT_OWED, PM_REMOVE))
        any = true;
    return any;
}

constexpr const char* kNoticeClass = "RendererNoticeTest";

class RendererTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_home.emplace();
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = kNoticeClass;
        RegisterClass(&wc);
    }
    static void TearDownTestSuite()
    {
        UnregisterClass(kNoticeClass, nullptr);
        s_home.reset();
    }
    // A present made and one held back after it, which the notice window is told of.
    static void PresentAndOweOne(HWND hNotice)
    {
        DDrawSetViewport(0, 0, 640, 240, 640, 240, 320, 240, TRUE, FALSE);
        DDrawSetNoticeWindow(hNotice);
        Later();
        ASSERT_TRUE(DDrawPresent(0, 0, 640, 240, 640, 240));
        EXPECT_TRUE(DDrawPresent(0, 0, 640, 240, 640, 240)); // held back: owed
        EXPECT_TRUE(Told(hNotice));
    }
    // A window for the renderer's notices, which the test looks at and never answers.
    static HWND MakeNoticeWindow()
    {
        return CreateWindowEx(0, kNoticeClass, "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                              nullptr);
    }
    void SetUp() override
    {
        DDrawResetState();
        ASSERT_TRUE(DDrawOpenSurfaces());
    }
    void TearDown() override { DDrawCloseSurfaces(); }
    CTestClock m_clock;

    static inline std::optional<TempHome> s_home; // the station root of the suite
};
} // namespace

TEST(RendererFitTest, TilesPerSideAndHalvedWideFrames)
{
    ASSERT_EQ(DDrawProbeMaxSurface(), DDRAW_PROBE_OK);
    EXPECT_EQ(DDrawGetMaxSurface().cx, 1920);
    EXPECT_EQ(DDrawGetMaxSurface().cy, 1440);
    struct Case
    {
        int channels, w, h;
        BOOL fits;
    } cases[] = {
        {0, 960, 720, TRUE},   {4, 960, 720, TRUE},   {4, 961, 720, TRUE}, // 961 counts as 480
        {5, 640, 480, TRUE},   {9, 641, 480, TRUE},   {9, 384, 481, FALSE},
        {16, 480, 360, TRUE},  {16, 384, 361, FALSE}, {17, 320, 240, TRUE},
        {36, 320, 240, TRUE},  {36, 385, 240, TRUE}, // 385 counts as 192
        {36, 384, 240, FALSE}, {36, 320, 241, FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DDrawCanFitTiles(c.channels, c.w, c.h), c.fits)
            << c.channels << " " << c.w << "x" << c.h;
}

TEST_F(RendererTest, TheProbeLeavesAnOpenRendererAlone)
{
    // Measured while closed; asked again while open, it measures nothing and keeps what it had.
    DDrawCloseSurfaces();
    ASSERT_EQ(DDrawProbeMaxSurface(), DDRAW_PROBE_OK);
    ASSERT_TRUE(DDrawOpenSurfaces());
    const SIZE open = DDrawGetSurfaceSize();
    EXPECT_EQ(DDrawProbeMaxSurface(), DDRAW_PROBE_RENDERER_OPEN);
    EXPECT_EQ(DDrawGetMaxSurface().cx, 1920);
    EXPECT_EQ(DDrawGetMaxSurface().cy, 1440);
    // The open set is the one it was, and still presents and reports its memory.
    EXPECT_EQ(DDrawGetSurfaceSize().cx, open.cx);
    EXPECT_EQ(DDrawGetSurfaceSize().cy, open.cy);
    DWORD total = 0, free = 0;
    EXPECT_TRUE(DDrawGetVideoMemory(&total, &free));
    EXPECT_TRUE(DDrawClearAll());
    EXPECT_TRUE(DDrawPresent(0, 0, 320, 240, 320, 240));
}

TEST_F(RendererTest, OpensOffScreenAtTheNormalSizeAndNoOverlay)
{
    EXPECT_FALSE(DDrawIsOverlay());
    EXPECT_EQ(DDrawGetSurfaceSize().cx, 1280);
    EXPECT_EQ(DDrawGetSurfaceSize().cy, 960);
    DWORD total = 0, free = 0;
    EXPECT_TRUE(DDrawGetVideoMemory(&total, &free));
    EXPECT_LT(free, total);
}

TEST_F(RendererTest, TheAreaDecidesTheSurfaceSize)
{
    struct Step
    {
        int w, h;
        SIZE after;
    } steps[] = {
        {1280, 960, {1280, 960}},  {1281, 960, {1920, 1440}}, {1920, 1440, {1920, 1440}},
        {1280, 961, {1920, 1440}}, {1280, 960, {1280, 960}},  {1280, 961, {1920, 1440}},
        {1, 1, {1280, 960}},
    };
    for (const Step& s : steps)
    {
        EXPECT_TRUE(DDrawSetViewport(0, 0, 800, 600, s.w, s.h, 320, 240, TRUE, FALSE));
        EXPECT_EQ(DDrawGetSurfaceSize().cx, s.after.cx) << s.w << "x" << s.h;
        EXPECT_EQ(DDrawGetSurfaceSize().cy, s.after.cy) << s.w << "x" << s.h;
        RECT src{};
        DDrawGetSourceRect(&src);
        EXPECT_EQ(src.right, s.w);
        EXPECT_EQ(src.bottom, s.h);
    }
}

// The window's text pass holds a context of the text surface between two calls; a delivering
// thread's layout past 1280 x 960 makes the surfaces anew meanwhile. The context goes back to the
// surface it came from (no "Unable to release DC" box), and the texts of the layout before are
// not laid over the new one.
TEST_F(RendererTest, ATextPassEndsOnItsOwnSurfaceWhenALayoutMakesTheSurfacesAnew)
{
    std::vector<std::string> boxes;
    AfxSetMessageBoxHook(
        [&](const AfxMessageBoxInfo& box)
        {
            boxes.push_back(box.text);
            return IDOK;
        });
    DDrawSetTileOrigin(0, 0, 0);
    DDrawSetViewport(0, 0, 640, 480, 640, 480, 320, 240, TRUE, FALSE);
    HDC hdc = nullptr;
    ASSERT_TRUE(DDrawGetOsdDC(&hdc));
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT block{0, 0, 200, 200};
    FillRect(hdc, &block, red);
    DeleteObject(red);
    std::thread([] { DDrawSetViewport(0, 0, 960, 720, 1920, 1440, 320, 240, TRUE, FALSE); }).join();
    EXPECT_EQ(DDrawGetSurfaceSize().cx, 1920);
    DDrawReleaseOsdDC(hdc);
    AfxSetMessageBoxHook(nullptr);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    // The next pass takes the new text surface; the block drawn before is on none that shows.
    ASSERT_NO_FATAL_FAILURE(ClearTexts());
    const std::vector<BYTE> grey = Grey(352, 288, 128);
    Later();
    ASSERT_TRUE(DDrawDrawTile(grey.data(), 0, 352, 288, FALSE));
    Later();
    ASSERT_TRUE(DDrawPresent(0, 0, 960, 720, 1920, 1440));
    EXPECT_NEAR(int(ScreenPixel(20, 20) & 0xFF), 128, 8);
    EXPECT_NEAR(int(ScreenPixel(20, 20) >> 16 & 0xFF), 128, 8) << "the texts before";
}

TEST_F(RendererTest, EachChannelIsDrawnAtMostEvery30Ms)
{
    DDrawSetTileOrigin(0, 0, 0);
    DDrawSetTileOrigin(1, 320, 0);
    DDrawSetViewport(0, 0, 640, 240, 640, 240, 320, 240, TRUE, FALSE);
    ASSERT_NO_FATAL_FAILURE(ClearTexts());
    const std::vector<BYTE> white = Grey(352, 288, 235), black = Grey(352, 288, 16);
    Later();
    ASSERT_TRUE(DDrawDrawTile(white.data(), 0, 352, 288, FALSE));
    // The same channel within 30 ms: TRUE, nothing drawn; another channel is drawn.
    EXPECT_TRUE(DDrawDrawTile(black.data(), 0, 352, 288, FALSE));
    EXPECT_TRUE(DDrawDrawTile(black.data(), 1, 352, 288, FALSE));
    Later();
    ASSERT_TRUE(DDrawPresent(0, 0, 640, 240, 640, 240));
    EXPECT_GT(ScreenPixel(100, 100) & 0xFF, 0xE0u);
    EXPECT_LT(ScreenPixel(420, 100) & 0xFF, 0x20u);
    // 31 ms later the channel takes the new picture.
    Later();
    EXPECT_TRUE(DDrawDrawTile(black.data(), 0, 352, 288, FALSE));
    Later();
    ASSERT_TRUE(DDrawPresent(0, 0, 640, 240, 640, 240));
    EXPECT_LT(ScreenPixel(100, 100) & 0xFF, 0x20u);
    // A present within 30 ms of the last one does nothing and reports success; it is owed,
    // and made when the window answers the renderer's notice.
    EXPECT_FALSE(DDrawPresentOwed()) << "nothing owed yet";
    EXPECT_TRUE(DDrawPresent(0, 0, 640, 240, 640, 240));
    EXPECT_TRUE(DDrawPresentOwed());
    EXPECT_FALSE(DDrawPresentOwed()) << "made once";
    Later();
    EXPECT_TRUE(DDrawDrawTile(white.data(), 0, 352, 288, FALSE));
    ASSERT_TRUE(DDrawPresent(0, 0, 640, 240, 640, 240));
    EXPECT_GT(ScreenPixel(100, 100) & 0xFF, 0xE0u);
    // Drawn at once whatever the channel's interval; its present is held back, then owed.
    EXPECT_TRUE(DDrawDrawTileNow(black.data(), 0, 352, 288, FALSE));
    EXPECT_TRUE(DDrawPresent(0, 0, 640, 240, 640, 240));
    EXPECT_GT(ScreenPixel(100, 100) & 0xFF, 0xE0u) << "held back";
    EXPECT_TRUE(DDrawPresentOwed());
    EXPECT_LT(ScreenPixel(100, 100) & 0xFF, 0x20u);
    EXPECT_FALSE(DDrawPresentOwed()) << "made once";
}

// A window told of an owed present and closed before answering takes the notice with it: the
// window that follows is told of the present still owed, and of the presents held back later.
TEST_F(RendererTest, AnOwedPresentIsToldToTheNextNoticeWindow)
{
    const HWND first = MakeNoticeWindow();
    const HWND second = MakeNoticeWindow();
    ASSERT_TRUE(first && second);
    ASSERT_NO_FATAL_FAILURE(PresentAndOweOne(first));
    DDrawSetNoticeWindow(second); // the first never answered
    EXPECT_TRUE(Told(second)) << "the present still owed";
    EXPECT_TRUE(DDrawPresentOwed());
    Later();
    ASSERT_TRUE(DDrawPresent(0, 0, 640, 240, 640, 240));
    EXPECT_TRUE(DDrawPresent(0, 0, 640, 240, 640, 240));
    EXPECT_TRUE(Told(second)) << "a present held back later";
    EXPECT_TRUE(DDrawPresentOwed());
    DDrawSetNoticeWindow(nullptr);
    DestroyWindow(first);
    DestroyWindow(second);
}

// Pictures the conversion cannot take are dropped and told to the notice window once, however
// many come: one box, not one per picture; a picture it takes is drawn after them.
TEST_F(RendererTest, AConversionFailureIsToldOnce)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "RendererSwsTest";
    ASSERT_NE(RegisterClass(&wc), 0);
    const HWND notice = CreateWindowEx(0, "RendererSwsTest", "", 0, 0, 0, 10, 10, nullptr, nullptr,
                                       nullptr, nullptr);
    ASSERT_TRUE(notice);
    DDrawSetNoticeWindow(notice);
    DDrawSetViewport(0, 0, 640, 480, 640, 480, 320, 240, TRUE, FALSE);
    DDrawSetTileOrigin(0, 0, 0);
    const std::unique_ptr<CDecodedPicture> grey = DecodedGrey(320, 240, 180);
    ASSERT_TRUE(grey);
    QPICTUREPLANES planes, unknown;
    ASSERT_TRUE(grey->GetPlanes(&planes));
    unknown = planes;
    unknown.nFormat = -1;
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(DDrawDrawTilePlanesNow(unknown, 0, 320, 240, FALSE));
    int told = 0;
    MSG msg{};
    while (PeekMessage(&msg, notice, WM_DDRAW_SWS_ERROR, WM_DDRAW_SWS_ERROR, PM_REMOVE))
        ++told;
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(DDrawDrawTilePlanesNow(planes, 0, 320, 240, FALSE));
    Later();
    ASSERT_TRUE(DDrawPresent(0, 0, 640, 480, 640, 480));
    EXPECT_NEAR(int(ScreenPixel(100, 100) & 0xFF), GreyLevel(180), 8);
    DDrawSetNoticeWindow(nullptr);
    DestroyWindow(notice);
    UnregisterClass("RendererSwsTest", nullptr);
}

// A draw prepared outside the caller's lock (a held picture converted by the window) is made only
// if its channel was neither drawn nor laid out anew since its stamp: a newer picture or a new
// layout is never covered by the older picture.
TEST_F(RendererTest, APreparedDrawIsMadeOnlyWhileItsChannelStaysAsItsStampSaw)
{
    ASSERT_NO_FATAL_FAILURE(ClearTexts());
    DDrawSetViewport(0, 0, 640, 480, 640, 480, 320, 240, TRUE, FALSE);
    DDrawSetTileOrigin(0, 0, 0);
    DDrawSetTileOrigin(1, 320, 0);
    const std::unique_ptr<CDecodedPicture> older = DecodedGrey(320, 240, 60),
                                           newer = DecodedGrey(320, 240, 200);
    ASSERT_TRUE(older && newer);
    QPICTUREPLANES olderPlanes, newerPlanes;
    ASSERT_TRUE(older->GetPlanes(&olderPlanes) && newer->GetPlanes(&newerPlanes));
    const auto shown = [](int x)
    {
        Later();
        EXPECT_TRUE(DDrawPresent(0, 0, 640, 480, 640, 480));
        return int(ScreenPixel(x, 100) & 0xFF);
    };

    DWORD64 stamp = DDrawTileStamp(0);
    EXPECT_TRUE(DDrawDrawTilePlanesNow(newerPlanes, 1, 320, 240, FALSE)) << "another channel";
    EXPECT_TRUE(DDrawDrawTilePlanesSince(olderPlanes, 0, 320, 240, FALSE, stamp));
    EXPECT_NEAR(shown(100), GreyLevel(60), 8);

    stamp = DDrawTileStamp(0);
    ASSERT_TRUE(DDrawDrawTilePlanesNow(newerPlanes, 0, 320, 240, FALSE));
    EXPECT_FALSE(DDrawDrawTilePlanesSince(olderPlanes, 0, 320, 240, FALSE, stamp));
    EXPECT_NEAR(shown(100), GreyLevel(200), 8) << "the newer picture stays";

    stamp = DDrawTileStamp(1);
    DDrawSetTileOrigin(1, 0, 240);
    EXPECT_FALSE(DDrawDrawTilePlanesSince(olderPlanes, 1, 320, 240, FALSE, stamp)) << "moved";
    stamp = DDrawTileStamp(1);
    DDrawSetTileOrigin(1, 0, 240);
    EXPECT_TRUE(DDrawDrawTilePlanesSince(olderPlanes, 1, 320, 240, FALSE, stamp))
        << "laid out where it was";
}

// A picture shown alone fills its viewport of its own size whole, whatever that size: nothing of
// what the grid drew there before stays visible.
TEST_F(RendererTest, APictureShownAloneFillsItsViewportWhole)
{
    ASSERT_NO_FATAL_FAILURE(ClearTexts());
    struct Case
    {
        int w, h;
    } cases[] = {{352, 288}, {720, 480}, {640, 240}, {320, 240}, {160, 120}, {352, 240}};
    BYTE luma = 40;
    for (const Case& c : cases)
    {
        // The grid: channels 0..3 in 320 x 240 cells, channel 0 white.
        DDrawSetViewport(0, 0, 640, 480, 640, 480, 320, 240, TRUE, FALSE);
        for (int i = 0; i < 4; ++i)
            DDrawSetTileOrigin(i, 320 * (i % 2), 240 * (i / 2));
        const std::vector<BYTE> white = Grey(352, 288, 235);
        Later();
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(DDrawDrawTile(white.data(), i, 352, 288, FALSE));
        // Channel 3 alone at its own size over the same surface.
        DDrawSetViewport(0, 0, c.w, c.h, c.w, c.h, c.w, c.h, TRUE, TRUE);
        DDrawSetTileOrigin(3, 0, 0);
        luma = BYTE(luma == 40 ? 90 : 40);
        const std::vector<BYTE> alone = Grey(c.w, c.h, luma);
        Later();
        ASSERT_TRUE(DDrawDrawTile(alone.data(), 3, c.w, c.h, TRUE)) << c.w << "x" << c.h;
        Later();
        ASSERT_TRUE(DDrawPresent(0, 0, c.w, c.h, c.w, c.h));
        for (POINT pt : {POINT{2, 2}, POINT{c.w / 2, c.h / 2}, POINT{c.w - 3, c.h - 3},
                         POINT{c.w - 3, 2}, POINT{2, c.h - 3}})
            EXPECT_NEAR(int(ScreenPixel(pt.x, pt.y) & 0xFF),
                        int(ScreenPixel(c.w / 2, c.h / 2) & 0xFF), 4)
                << c.w << "x" << c.h << " at " << pt.x << "," << pt.y;
        EXPECT_LT(ScreenPixel(2, 2) & 0xFF, 0xC0u) << c.w << "x" << c.h;
    }
    // Larger than the surface, or a wrong channel: nothing is drawn.
    const std::vector<BYTE> huge = Grey(2000, 1500, 100), p = Grey(352, 288, 100);
    Later();
    EXPECT_FALSE(DDrawDrawTile(huge.data(), 2, 2000, 1500, TRUE));
    EXPECT_FALSE(DDrawDrawTile(p.data(), 36, 352, 288, FALSE));
    EXPECT_FALSE(DDrawDrawTile(p.data(), -1, 352, 288, FALSE));
}

TEST_F(RendererTest, TextsLieOverThePicturesExceptTheirKeyColour)
{
    DDrawSetTileOrigin(0, 0, 0);
    DDrawSetViewport(0, 0, 320, 240, 320, 240, 320, 240, TRUE, FALSE);
    const std::vector<BYTE> grey = Grey(320, 240, 128);
    Later();
    ASSERT_TRUE(DDrawDrawTile(grey.data(), 0, 320, 240, FALSE));
    ASSERT_NO_FATAL_FAILURE(DrawRedText(RECT{10, 10, 30, 30}));
    Later();
    ASSERT_TRUE(DDrawPresent(0, 0, 320, 240, 320, 240));
    EXPECT_EQ(ScreenPixel(20, 20), 0xFF0000u);
    const DWORD picture = ScreenPixel(100, 100);
    EXPECT_NEAR(int(picture & 0xFF), 128, 8);
    // A black clear of a tile goes to the text surface, hiding the picture.
    EXPECT_FALSE(DDrawClearTile(0, 0, 240));
    EXPECT_FALSE(DDrawClearTile(0, 320, 0));
    EXPECT_TRUE(DDrawClearTile(0, 320, 240));
    Later();
    ASSERT_TRUE(DDrawPresent(0, 0, 320, 240, 320, 240));
    EXPECT_EQ(ScreenPixel(100, 100), 0u);
    // A new layout takes the texts and clears of the one before away: the picture drawn in it
    // is presented before any text pass.
    DDrawSetViewport(0, 0, 320, 240, 320, 240, 320, 240, TRUE, FALSE);
    Later();
    ASSERT_TRUE(DDrawDrawTile(grey.data(), 0, 320, 240, FALSE));
    Later();
    ASSERT_TRUE(DDrawPresent(0, 0, 320, 240, 320, 240));
    EXPECT_NEAR(int(ScreenPixel(100, 100) & 0xFF), 128, 8);
    EXPECT_NEAR(int(ScreenPixel(20, 20) & 0xFF), 128, 8) << "the texts before are gone";
}

TEST(RendererClosedTest, NothingIsDrawnWithoutSurfaces)
{
    CTestClock clock;
    DDrawCloseSurfaces();
    const std::vector<BYTE> p = Grey(320, 240, 1);
    Later();
    EXPECT_FALSE(DDrawDrawTile(p.data(), 0, 320, 240, FALSE));
    EXPECT_FALSE(DDrawPresent(0, 0, 10, 10, 10, 10));
    EXPECT_FALSE(DDrawClearAll());
    HDC hdc = nullptr;
    EXPECT_FALSE(DDrawGetOsdDC(&hdc));
    DWORD total = 0, free = 0;
    EXPECT_FALSE(DDrawGetVideoMemory(&total, &free));
}

namespace
{
// The presented screen's pixels of the rectangle, row by row.
std::vector<DWORD> ScreenPixels(const RECT& r)
{
    std::vector<DWORD> out;
    DDrawReadPrimary(
        [&](const BYTE* bits, LONG pitch, int, int)
        {
            for (LONG y = r.top; y < r.bottom; ++y)
                for (LONG x = r.left; x < r.right; ++x)
                    out.push_back(reinterpret_cast<const DWORD*>(bits + size_t(y) * pitch)[x]);
        });
    return out;
}
} // namespace

// Between two presents of the same layout only the tiles drawn since reach the screen, each as
// the screen part a whole present gives it (the grid is scaled by an odd ratio, so the part's
// edges fall between source pixels); a new layout is presented whole.
TEST_F(RendererTest, APresentShowsTheTilesDrawnSinceTheLastOne)
{
    ASSERT_NO_FATAL_FAILURE(ClearTexts());
    std::vector<RECT> shown;
    DDrawSetPrimaryPresenter([&](const RECT& r) { shown.push_back(r); });
    const RECT screen{0, 0, 427, 321};
    const auto layout = [&]
    {
        DDrawSetViewport(0, 0, screen.right, screen.bottom, 640, 480, 320, 240, TRUE, FALSE);
        for (int i = 0; i < 4; ++i)
            DDrawSetTileOrigin(i, 320 * (i % 2), 240 * (i / 2));
    };
    layout();
    Later();
    for (int i = 0; i < 4; ++i)
    {
        const std::vector<BYTE> grey = Grey(320, 240, BYTE(40 + 40 * i));
        ASSERT_TRUE(DDrawDrawTile(grey.data(), i, 320, 240, FALSE));
    }
    Later();
    ASSERT_TRUE(DDrawPresent(0, 0, screen.right, screen.bottom, 640, 480));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(EqualRect(&shown[0], &screen)) << "the first present of a layout is whole";

    struct Case
    {
        std::vector<int> drawn;
        std::vector<RECT> parts;
    } cases[] = {
        {{3}, {{214, 161, 427, 321}}},
        {{0, 1}, {{0, 0, 214, 161}, {214, 0, 427, 161}}},
        {{2, 2}, {{0, 161, 214, 321}}},
        {{}, {}},
    };
    BYTE luma = 200;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.drawn.size());
        shown.clear();
        luma = BYTE(luma == 200 ? 120 : 200);
        const std::vector<BYTE> grey = Grey(320, 240, luma);
        for (int i : c.drawn)
            ASSERT_TRUE(DDrawDrawTileNow(grey.data(), i, 320, 240, FALSE));
        Later();
        ASSERT_TRUE(DDrawPresent(0, 0, screen.right, screen.bottom, 640, 480));
        ASSERT_EQ(shown.size(), c.parts.size());
        for (size_t k = 0; k < c.parts.size(); ++k)
            EXPECT_TRUE(EqualRect(&shown[k], &c.parts[k]))
                << shown[k].left << "," << shown[k].top << " " << shown[k].right << ","
                << shown[k].bottom;
        for (const RECT& part : c.parts)
            EXPECT_NEAR(int(ScreenPixel(part.left + 5, part.top + 5) & 0xFF), GreyLevel(luma), 4);
    }
    // The same layout again: presented whole, pixel for pixel what the parts made.
    const std::vector<DWORD> inParts = ScreenPixels(screen);
    shown.clear();
    layout();
    Later();
    ASSERT_TRUE(DDrawPresent(0, 0, screen.right, screen.bottom, 640, 480));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(EqualRect(&shown[0], &screen));
    EXPECT_TRUE(ScreenPixels(screen) == inParts);
    DDrawSetPrimaryPresenter(nullptr);
}

namespace
{
// The first screen column (or row) showing a surface column (or row) at or after `edge`, when
// `length` surface pixels are shown on `toLength` screen pixels from `to`.
LONG ScreenEdgeOf(LONG edge, LONG length, LONG to, LONG toLength)
{
    return to + LONG((long long)edge * toLength + length - 1) / length;
}

// The screen rectangle of cell i of an n x n grid of 320 x 240 cells shown on `screen`.
RECT ScreenCell(int i, int n, const RECT& screen)
{
    const LONG w = 320 * n, h = 240 * n, sw = screen.right - screen.left,
               sh = screen.bottom - screen.top;
    const LONG x = 320 * (i % n), y = 240 * (i / n);
    return RECT{ScreenEdgeOf(x, w, screen.left, sw), ScreenEdgeOf(y, h, screen.top, sh),
                ScreenEdgeOf(x + 320, w, screen.left, sw),
                ScreenEdgeOf(y + 240, h, screen.top, sh)};
}

// The grey each channel of a grid test is drawn in, a few levels apart.
BYTE ChannelLuma(int i, BYTE first = 30)
{
    return BYTE(first + 5 * i);
}

// A grid of n x n cells laid out over the area shown on `screen`.
void LayGrid(int n, const RECT& screen)
{
    DDrawSetViewport(screen.left, screen.top, screen.right, screen.bottom, 320 * n, 240 * n, 320,
                     240, TRUE, FALSE);
    for (int i = 0; i < n * n; ++i)
        DDrawSetTileOrigin(i, 320 * (i % n), 240 * (i / n));
}

// Each cell's corners and middle on the screen show the cell's grey (its picture fills its
// screen rectangle to the edges); `lumaOf` gives the channel's luma.
template <class LumaOf> void ExpectCellsShown(int n, const RECT& screen, LumaOf lumaOf)
{
    for (int i = 0; i < n * n; ++i)
    {
        const RECT c = ScreenCell(i, n, screen);
        for (POINT pt : {POINT{c.left, c.top}, POINT{c.right - 1, c.top},
                         POINT{c.left, c.bottom - 1}, POINT{c.right - 1, c.bottom - 1},
                         POINT{(c.left + c.right) / 2, (c.top + c.bottom) / 2}})
            EXPECT_NEAR(int(ScreenPixel(pt.x, pt.y) & 0xFF), GreyLevel(lumaOf(i)), 2)
                << "cell " << i << " at " << pt.x << "," << pt.y;
    }
}
} // namespace

// A grid shown smaller than its area (36 cells on 1280 x 960: cells 213 or 214 pixels wide) is
// converted at the screen's scale: each picture fills its cell's screen rectangle to the edges,
// and the texts lie over the pictures where the stretch of the whole surface puts them, also
// after the picture under them is drawn again.
TEST_F(RendererTest, AGridShownSmallerFillsEachScreenCellWithTheTextsOverIt)
{
    ASSERT_NO_FATAL_FAILURE(ClearTexts());
    constexpr int n = 6;
    const RECT screen{0, 0, 1280, 960};
    LayGrid(n, screen);
    Later();
    for (int i = 0; i < n * n; ++i)
    {
        const std::vector<BYTE> grey = Grey(352, 288, ChannelLuma(i));
        ASSERT_TRUE(DDrawDrawTile(grey.data(), i, 352, 288, FALSE));
    }
    // A text in cell 7: its surface pixels 330..359 x 250..269 lie on screen 220..239 x 167..179.
    ASSERT_NO_FATAL_FAILURE(DrawRedText(RECT{330, 250, 360, 270}));
    Later();
    ASSERT_TRUE(DDrawPresent(0, 0, 1280, 960, 1920, 1440));
    ExpectCellsShown(n, screen, [](int i) { return ChannelLuma(i); });
    EXPECT_EQ(ScreenPixel(220, 167), 0xFF0000u);
    EXPECT_EQ(ScreenPixel(239, 179), 0xFF0000u);
    EXPECT_NE(ScreenPixel(219, 167), 0xFF0000u);
    EXPECT_NE(ScreenPixel(240, 180), 0xFF0000u);
    // Cell 7 drawn again and presented in part: the text stays over it.
    const std::vector<BYTE> again = Grey(352, 288, 200);
    ASSERT_TRUE(DDrawDrawTileNow(again.data(), 7, 352, 288, FALSE));
    Later();
    ASSERT_TRUE(DDrawPresent(0, 0, 1280, 960, 1920, 1440));
    EXPECT_EQ(ScreenPixel(230, 172), 0xFF0000u);
    ExpectCellsShown(n, screen, [](int i) { return i == 7 ? BYTE(200) : ChannelLuma(i); });
}

// The grid follows a change of its mapping with no picture drawn again: a screen rectangle moved
// and grown, a zoomed part of the area, the whole area again, and a picture shown alone and the
// grid after it each show every channel in its own cell.
TEST_F(RendererTest, AMappingChangeShowsEachPictureInItsOwnCell)
{
    ASSERT_NO_FATAL_FAILURE(ClearTexts());
    constexpr int n = 2;
    const RECT small{0, 0, 427, 321}, moved{100, 50, 1060, 770};
    LayGrid(n, small);
    Later();
    for (int i = 0; i < n * n; ++i)
    {
        const std::vector<BYTE> grey = Grey(352, 288, ChannelLuma(i, 60));
        ASSERT_TRUE(DDrawDrawTile(grey.data(), i, 352, 288, FALSE));
    }
    const auto luma = [](int i) { return ChannelLuma(i, 60); };
    Later();
    ASSERT_TRUE(DDrawPresent(small.left, small.top, small.right, small.bottom, 640, 480));
    ExpectCellsShown(n, small, luma);
    Later();
    ASSERT_TRUE(DDrawPresent(moved.left, moved.top, moved.right, moved.bottom, 640, 480));
    ExpectCellsShown(n, moved, luma);
    // Channel 3's cell zoomed onto the screen rectangle.
    Later();
    ASSERT_TRUE(DDrawPresentRect(moved.left, moved.top, moved.right, moved.bottom, 640, 480, 320,
                                 240, 640, 480));
    for (POINT pt : {POINT{moved.left, moved.top}, POINT{moved.right - 1, moved.bottom - 1}})
        EXPECT_NEAR(int(ScreenPixel(pt.x, pt.y) & 0xFF), GreyLevel(luma(3)), 2);
    Later();
    ASSERT_TRUE(DDrawPresent(small.left, small.top, small.right, small.bottom, 640, 480));
    ExpectCellsShown(n, small, luma);
    // A channel drawn for the grid again brings the grid back to the screen's scale.
    const std::vector<BYTE> again = Grey(352, 288, 210);
    ASSERT_TRUE(DDrawDrawTileNow(again.data(), 1, 352, 288, FALSE));
    Later();
    ASSERT_TRUE(DDrawPresent(small.left, small.top, small.right, small.bottom, 640, 480));
    const auto lumaAgain = [&](int i) { return i == 1 ? BYTE(210) : luma(i); };
    ExpectCellsShown(n, small, lumaAgain);
    // Channel 2 alone, then the grid laid out again and its pictures drawn as a layout does.
    DDrawSetViewport(0, 0, 352, 288, 352, 288, 352, 288, TRUE, TRUE);
    DDrawSetTileOrigin(2, 0, 0);
    const std::vector<BYTE> alone = Grey(352, 288, 120);
    ASSERT_TRUE(DDrawShowTileAlone(alone.data(), 2, 352, 288));
    EXPECT_NEAR(int(ScreenPixel(351, 287) & 0xFF), GreyLevel(120), 2);
    LayGrid(n, small);
    for (int i = 0; i < n * n; ++i)
    {
        const std::vector<BYTE> grey = Grey(352, 288, ChannelLuma(i, 100));
        ASSERT_TRUE(DDrawDrawTileNow(grey.data(), i, 352, 288, FALSE));
    }
    Later();
    ASSERT_TRUE(DDrawPresent(small.left, small.top, small.right, small.bottom, 640, 480));
    ExpectCellsShown(n, small, [](int i) { return ChannelLuma(i, 100); });
}

// While the delivering thread presents at its own pace, a present it owes is left to its next
// one: the window that was told makes none of its own (it would compose the surface twice per
// interval) and is told again, and makes it once no present followed.
TEST_F(RendererTest, AnOwedPresentIsLeftToTheDeliveringThreadWhileItPresents)
{
    const HWND hWnd = MakeNoticeWindow();
    ASSERT_TRUE(hWnd);
    int presents = 0;
    DDrawSetPrimaryPresenter([&](const RECT&) { ++presents; });
    ASSERT_NO_FATAL_FAILURE(PresentAndOweOne(hWnd));
    Later();
    ASSERT_TRUE(DDrawPresent(0, 0, 640, 240, 640, 240)); // the delivering thread's next
    EXPECT_TRUE(DDrawPresent(0, 0, 640, 240, 640, 240)); // owed again
    EXPECT_FALSE(Told(hWnd)) << "the window has not answered yet";
    const int before = presents;
    EXPECT_FALSE(DDrawPresentOwed());
    EXPECT_EQ(presents, before);
    EXPECT_TRUE(Told(hWnd)) << "told again";
    EXPECT_TRUE(DDrawPresentOwed()) << "no present followed";
    EXPECT_FALSE(DDrawPresentOwed()) << "made once";
    DDrawSetPrimaryPresenter(nullptr);
    DDrawSetNoticeWindow(nullptr);
    DestroyWindow(hWnd);
}

// A present never waits for the screen while a paint holds it: it leaves it, the picture stays
// owed, and the owed present shows it once the paint is over.
TEST_F(RendererTest, APresentNeverWaitsForAPaintOfTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(ClearTexts());
    DDrawSetTileOrigin(0, 0, 0);
    DDrawSetViewport(0, 0, 320, 240, 320, 240, 320, 240, TRUE, FALSE);
    const std::vector<BYTE> white = Grey(320, 240, 235), black = Grey(320, 240, 16);
    Later();
    ASSERT_TRUE(DDrawDrawTile(white.data(), 0, 320, 240, FALSE));
    Later();
    ASSERT_TRUE(DDrawPresent(0, 0, 320, 240, 320, 240));
    ASSERT_GT(ScreenPixel(100, 100) & 0xFF, 0xE0u);

    std::promise<void> painting, painted;
    std::shared_future<void> done = painted.get_future().share();
    std::thread paint(
        [&]
        {
            DDrawReadPrimary(
                [&](const BYTE*, LONG, int, int)
                {
                    painting.set_value();
                    done.wait();
                });
        });
    painting.get_future().wait();
    Later();
    ASSERT_TRUE(DDrawDrawTile(black.data(), 0, 320, 240, FALSE));
    Later();
    auto present =
        std::async(std::launch::async, [] { return DDrawPresent(0, 0, 320, 240, 320, 240); });
    const bool waited = present.wait_for(std::chrono::seconds(20)) != std::future_status::ready;
    painted.set_value();
    paint.join();
    ASSERT_FALSE(waited) << "the present waited for the paint";
    EXPECT_TRUE(present.get());
    EXPECT_GT(ScreenPixel(100, 100) & 0xFF, 0xE0u) << "left alone while painted";
    EXPECT_TRUE(DDrawPresentOwed());
    EXPECT_LT(ScreenPixel(100, 100) & 0xFF, 0x20u);
}
