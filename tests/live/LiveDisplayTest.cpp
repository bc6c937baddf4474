// Live pictures on the screen end to end: simulated sites stream stamped cameras through their
// sessions, the live frame queue, the decode thread, the display manager, the view and the
// renderer; the test reads each tile back from the presented screen and checks that it shows
// its own camera, with a screenshot of every division.
#include "LiveSiteSet.h"
#include "afx/AfxQt.h"
#include "afx/AfxWin.h"
#include "ddraw/DDraw.h"
#include "live/DDrawRenderer.h"
#include "live/DisplayManager.h"
#include "live/VideoViewDlg.h"
#include "session/LivePlayThread.h"
#include "session/ProtocolTimeout.h"
#include "TestTimeouts.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "fakeconsole/FakeLiveConsole.h"
#include "simmedia/SimStamp.h"
#include "simmedia/SimVideoSource.h"
#include "TempHome.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// The view fills a 1280 x 960 area at the screen's corner.
constexpr int kAreaWidth = 1280;
constexpr int kAreaHeight = 960;
constexpr int kStampBits = 32;

// Pumps the user-interface thread (the view's posted repaints) until done, up to 60 s: decoding
// under load is slow, so the test checks what arrived rather than how fast.
template <class Done> bool PumpUntil(Done done)
{
    for (int i = 0; i < 6000 && !done(); ++i)
    {
        QCoreApplication::processEvents();
        Sleep(10);
    }
    return done();
}

int Luma(DWORD rgb)
{
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return (66 * r + 129 * g + 25 * b + 128) / 256 + 16;
}

// Reads the simulator's stamp from a CIF picture shown scaled in the screen rectangle `cell`:
// the mean luma of the middle of each block, upper row against its complement below.
bool ReadPresentedStamp(const BYTE* bits, LONG pitch, const RECT& cell, DWORD* pdwCamera,
                        DWORD* pdwFrame = nullptr)
{
    const double sx = double(cell.right - cell.left) / kSimCifWidth;
    const double sy = double(cell.bottom - cell.top) / kSimCifHeight;
    auto blockLuma = [&](int bit, int row)
    {
        const double cx = (bit + 0.5) * kSimStampBlockWidth * sx + cell.left;
        const double cy = (row + 0.5) * kSimStampBlockHeight * sy + cell.top;
        int sum = 0, n = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                const int x = int(cx) + dx, y = int(cy) + dy;
                sum += Luma(reinterpret_cast<const DWORD*>(bits + size_t(y) * pitch)[x]);
                ++n;
            }
        return sum / n;
    };
    DWORD value = 0;
    for (int bit = 0; bit < kStampBits; ++bit)
    {
        const bool top = blockLuma(bit, 0) >= 128;
        if (top == (blockLuma(bit, 1) >= 128))
            return false;
        value = value << 1 | (top ? 1 : 0);
    }
    *pdwCamera = value >> 24;
    if (pdwFrame)
        *pdwFrame = value & 0xFFFFFF;
    return true;
}

class LiveDisplayTest : public ::testing::TestWithParam<int>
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
        SetProtocolTimeoutScale(kTestProtocolTimeoutScale);
        DDrawSetScreenSize(kAreaWidth, kAreaHeight);
        DDrawResetState();
        OpenLiveView(m_console, m_display, kAreaWidth, kAreaHeight);
    }

    void TearDown() override
    {
        m_player.Stop();
        m_console.m_liveStreamController.Stop();
        m_sites.Clear();
        CloseLiveView(m_display);
        SetProtocolTimeoutScale(1.0);
        DDrawSetScreenSize(1920, 1200);
    }

    // A site in the next slot whose first `cameras` cameras are shown in the tiles from
    // firstTile on.
    void AddSite(int cameras, int firstTile)
    {
        // The simulator has 4, 8, 16 or 32 cameras.
        const int has = cameras <= 4 ? 4 : cameras <= 8 ? 8 : cameras <= 16 ? 16 : 32;
        const DWORD mask = cameras >= 32 ? 0xFFFFFFFFu : (1u << cameras) - 1;
        const int slot = int(m_sites.Count());
        ASSERT_NE(m_sites.Add({"--cameras", std::to_string(has), "--fps", "10"}, mask, firstTile),
                  nullptr);
        for (int c = 0; c < cameras; ++c)
            m_expected.push_back({slot, c});
    }

    CFakeLiveConsole m_console;
    CDisplayManager m_display{&m_console};
    CLivePlayThread m_player;
    CLiveSiteSet m_sites{m_console.m_adwStreamMask};
    // Per tile in order: (slot, camera) it must show.
    std::vector<std::pair<int, int>> m_expected;
};
} // namespace

TEST_P(LiveDisplayTest, EachTileShowsItsOwnCameraWithItsTitleAndTime)
{
    const int count = GetParam();
    // A site has at most 32 cameras: 36 come from two sites of 18.
    if (count <= 32)
        ASSERT_NO_FATAL_FAILURE(AddSite(count, 0));
    else
    {
        ASSERT_NO_FATAL_FAILURE(AddSite(count / 2, 0));
        ASSERT_NO_FATAL_FAILURE(AddSite(count - count / 2, count / 2));
    }
    CBitSet shown(CLivePlayThread::TILES, 0);
    for (int t = 0; t < count; ++t)
        shown.SetBit(t, TRUE);
    m_display.SetCameraSet(shown);
    m_display.SetDivision(count);
    CVideoViewDlg* view = m_display.GetView();
    ASSERT_NE(view, nullptr);
    view->SetSizeSource([this](int tile, int* w, int* h)
                        { return m_player.GetTileImageRes(tile, w, h); });

    m_player.Start(&m_console);
    m_console.m_liveStreamController.Start(shown);

    const int side = CDisplayManager::GridSide(count);
    std::vector<DWORD> seen(size_t(count), 0xFFFFFFFF);
    auto allRight = [&]
    {
        if (!view->m_bActive)
            return false;
        bool ok = true;
        DDrawReadPrimary(
            [&](const BYTE* bits, LONG pitch, int, int)
            {
                for (int t = 0; t < count; ++t)
                {
                    const CRect cell = view->GetGridCellRect(t, side);
                    DWORD camera = 0xFFFFFFFF;
                    if (ReadPresentedStamp(bits, pitch, cell, &camera))
                        seen[size_t(t)] = camera;
                    ok = ok && seen[size_t(t)] == DWORD(m_expected[size_t(t)].second);
                }
            });
        return ok;
    };
    const bool shownRight = PumpUntil(allRight);
    // The user-interface thread stops answering (a long paint, a modal loop): the decode thread
    // goes on composing and presenting, it never waits for a paint.
    auto firstTileFrame = [&]
    {
        DWORD camera = 0, frame = 0;
        DDrawReadPrimary(
            [&](const BYTE* bits, LONG pitch, int, int)
            {
                if (!ReadPresentedStamp(bits, pitch, view->GetGridCellRect(0, side), &camera,
                                        &frame))
                    frame = 0;
            });
        return frame;
    };
    const DWORD before = firstTileFrame();
    DWORD after = before;
    for (int i = 0; i < 3000 && after == before; ++i)
    {
        Sleep(10); // no pumping
        after = firstTileFrame();
    }
    EXPECT_NE(after, before);
    // The texts are drawn at most once a second: let a text pass and a present follow.
    PumpUntil([&, until = GetTickCount() + 2500] { return int(GetTickCount() - until) > 0; });
    std::filesystem::create_directories("screenshots");
    const std::string shot = "screenshots/live-division-" + std::to_string(count) + ".png";
    EXPECT_TRUE(AfxSaveWindowPng(view->GetSafeHwnd(), shot.c_str()));
    // The window shows the presented surface: each tile's stamp reads back from its picture.
    const QImage window = AfxGrabWindow(view->GetSafeHwnd()).convertToFormat(QImage::Format_RGB32);
    const CRect viewRect = view->GetViewRect();
    ASSERT_GE(window.width(), viewRect.Width());
    ASSERT_GE(window.height(), viewRect.Height());
    for (int t = 0; t < count; ++t)
    {
        CRect cell = view->GetGridCellRect(t, side);
        cell.OffsetRect(-viewRect.left, -viewRect.top);
        DWORD camera = 0xFFFFFFFF;
        EXPECT_TRUE(
            ReadPresentedStamp(window.constBits(), LONG(window.bytesPerLine()), cell, &camera))
            << "tile " << t;
        EXPECT_EQ(camera, DWORD(m_expected[size_t(t)].second)) << "tile " << t << " on the window";
    }
    m_console.m_liveStreamController.Stop();
    m_player.Stop();

    EXPECT_TRUE(shownRight);
    EXPECT_EQ(g_nScreenDivision, count);
    for (int t = 0; t < count; ++t)
    {
        EXPECT_EQ(seen[size_t(t)], DWORD(m_expected[size_t(t)].second)) << "tile " << t;
        // Tag: the site slot and camera of the tile; title and time ready for painting.
        const WORD tag = view->GetTileTag(t);
        EXPECT_EQ(tag & 0xFF, m_expected[size_t(t)].first) << "tile " << t;
        EXPECT_EQ(tag >> 8, m_expected[size_t(t)].second) << "tile " << t;
        char title[16];
        snprintf(title, sizeof(title), "C%.2d", m_expected[size_t(t)].second + 1);
        EXPECT_STREQ(view->FormatTileTitle(t, TRUE), title);
        EXPECT_GT(view->GetTileTime(t).GetTime(), 0) << "tile " << t;
    }
}

INSTANTIATE_TEST_SUITE_P(Divisions, LiveDisplayTest, ::testing::Values(4, 9, 16, 36));
