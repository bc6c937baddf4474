// CPU cost of the operator's live-view commands: a division change with 36 cameras shown (the
// console stops and asks again for every site's streams, the view lays out, draws, presents and
// repaints its grid again), and an
// enlarged 640 x 480 picture drawn and presented 30 times a second through a zoom rectangle
// beside the same pictures presented whole. Sites are simulated on 127.0.0.1 and stream slowly,
// so the figures are the commands' own cost.
// Usage: bench_live_ops [seconds of pictures per case]

#include "LiveSiteSet.h"
#include "TempFolder.h"
#include "afx/AfxQt.h"
#include "ddraw/DDraw.h"
#include "live/DDrawRenderer.h"
#include "live/DisplayManager.h"
#include "live/VideoViewDlg.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "session/VideoStreamWorker.h"
#include "shell/MainSkinDlg.h"

#include "RunEventsUntil.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace
{
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
// The console's live area.
constexpr int kAreaWidth = 800;
constexpr int kAreaHeight = 600;
// Changes timed, half of them to 36 tiles and half back to 16.
constexpr int kDivisionChanges = 40;
constexpr int kAllTiles = 36;
constexpr int kModel32 = 1032;
constexpr int kModel4 = 1004;
// Pictures a second from each camera while the grid is changed: enough to fill every tile.
const char* const kSiteFps = "2";
// Between two presses the renderer's throttles (30 ms a draw, a second for the texts) expire.
constexpr DWORD kTicksBetweenPresses = 1001;
constexpr DWORD kTickStart = 1000000;
// Rounds of the event loop after a change: the view's posted repaint, then its paint.
constexpr int kPaintRounds = 3;
constexpr int kFps = 30;
constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 480;

// The renderer's clock while pictures are drawn: moved on one picture time per picture.
DWORD g_dwBenchTick = 0;
DWORD BenchTick()
{
    return g_dwBenchTick;
}

double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Stream starts and stops a site's command log shows.
int CountStreamRequests(const std::string& path)
{
    std::ifstream in(path);
    int n = 0;
    for (std::string line; std::getline(in, line);)
        n += line.rfind("100 ", 0) == 0 || line == "101" ? 1 : 0;
    return n;
}

double ProcessCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Milliseconds of CPU per division change with 36 cameras of two sites shown and every tile
// pictured: the console stops and asks again for each site's streams, the display manager and
// the view lay the grid out again, every shown tile is drawn into the surface, the surface is
// presented and the view repaints. Changes to 36 and back to 16 tiles are timed apart. The
// renderer's clock moves on a second before each change, as between two presses of an operator,
// so no draw is skipped for having come too soon.
struct DivisionFigures
{
    double to36UiMs = 0;
    double to16UiMs = 0;
    double to36WallMs = 0;
    double requestsPerChange = 0;
    bool overlay = false;
};

bool DivisionChange(const std::string& folder, DivisionFigures* pFigures)
{
    CMainSkinDlg console;
    CDisplayManager display(&console);
    if (!console.CreateConsoleWindow())
        return false;
    console.m_bConnectDone = 1;
    console.m_pDisplayManager = &display;
    g_pMainDlgLink = &console;
    // A station on the LAN: pictures of a connected site are shown.
    g_bLanMode = TRUE;
    g_LiveFrameQueue.Enable();
    display.SetDisplayAreas(0, 0, kAreaWidth, kAreaHeight, 0, 0, kAreaWidth, kAreaHeight);
    display.CreateView();
    g_dwBenchTick = kTickStart;
    DDrawSetTickSource(BenchTick);
    bool ok = true;
    const std::string logs[2] = {folder + "/site-0.log", folder + "/site-1.log"};
    {
        CLiveSiteSet sites(console.m_adwStreamMask);
        ok = sites.Add({"--cameras", "32", "--fps", kSiteFps, "--command-log", logs[0]}, 0, 0) &&
             sites.Add({"--cameras", "4", "--fps", kSiteFps, "--command-log", logs[1]}, 0, 0);
        if (ok)
        {
            sites[0].context.m_nSiteModel = kModel32;
            sites[1].context.m_nSiteModel = kModel4;
            for (int slot = 0; slot < 2; ++slot)
            {
                {
                    CSessionPoolLock pool;
                    SelectSiteSession(slot);
                }
                for (int c = 0; c < (slot == 0 ? 32 : 4); ++c)
                    console.SelectLiveCamera(TRUE, c);
            }
            console.OnCurrentScreen();
            console.SetDivision(kAllTiles);
            ok = g_bCurrentScreenOn && g_liveTileSet.CountSet() == kAllTiles &&
                 g_nScreenDivision == kAllTiles;
        }
        // Every tile shows a picture before the first change.
        CVideoViewDlg* view = display.GetView();
        ok = ok && view &&
             RunEventsUntil(
                 [&]
                 {
                     for (int t = 0; t < kAllTiles; ++t)
                         if (view->GetTilePicture(t, nullptr).empty())
                             return false;
                     return true;
                 });
        if (ok)
        {
            pFigures->overlay = DDrawIsOverlay() != FALSE;
            const int before = CountStreamRequests(logs[0]) + CountStreamRequests(logs[1]);
            double ui[2] = {}, wall[2] = {};
            for (int i = 0; i < kDivisionChanges; ++i)
            {
                const int to = i % 2 == 0 ? 16 : kAllTiles;
                g_dwBenchTick += kTicksBetweenPresses;
                const double cpu = ThreadCpuSeconds();
                const auto start = std::chrono::steady_clock::now();
                console.SetDivision(to);
                // The view's repaint and its paint are the user-interface thread's too.
                for (int round = 0; round < kPaintRounds; ++round)
                    QCoreApplication::processEvents();
                const double ms = std::chrono::duration<double, std::milli>(
                                      std::chrono::steady_clock::now() - start)
                                      .count();
                ui[to == kAllTiles] += (ThreadCpuSeconds() - cpu) * 1000.0;
                wall[to == kAllTiles] += ms;
            }
            const int half = kDivisionChanges / 2;
            pFigures->to16UiMs = ui[0] / half;
            pFigures->to36UiMs = ui[1] / half;
            pFigures->to36WallMs = wall[1] / half;
            // Each change stops and asks again for both sites' streams: the sites' logs show it.
            RunEventsUntil(
                [&]
                {
                    return CountStreamRequests(logs[0]) + CountStreamRequests(logs[1]) - before >=
                           kDivisionChanges * 2;
                });
            pFigures->requestsPerChange =
                double(CountStreamRequests(logs[0]) + CountStreamRequests(logs[1]) - before) /
                kDivisionChanges;
            console.m_dwCurrentScreenTick = 0;
            console.OnCurrentScreen();
        }
        console.m_livePlayer.Stop();
        console.m_liveStreamController.Stop();
        sites.Clear();
    }
    DDrawSetTickSource(nullptr);
    display.DestroyView();
    QCoreApplication::processEvents();
    console.m_pDisplayManager = nullptr;
    console.DestroyConsoleWindow();
    g_pMainDlgLink = nullptr;
    return ok;
}

// CPU seconds per second of pictures: 30 pictures a second drawn as the enlarged tile and
// presented over the live area, through the zoom rectangle or whole.
double EnlargedTile(double seconds, bool zoomed)
{
    DDrawResetState();
    DDrawProbeMaxSurface();
    DDrawOpenSurfaces();
    std::vector<BYTE> picture(size_t(kPictureWidth) * kPictureHeight * 2);
    const RECT view{0, 0, 800, 600};
    DDrawSetViewport(view.left, view.top, view.right, view.bottom, kPictureWidth, kPictureHeight,
                     kPictureWidth, kPictureHeight, TRUE, TRUE);
    DDrawSetTileOrigin(0, 0, 0);
    // Four zoom-in steps at the centre: (128, 48) to (512, 432).
    RECT zoom{0, 0, kPictureWidth, kPictureHeight};
    for (int i = 0; i < 4; ++i)
        CVideoViewDlg::StepZoomRect(view, SIZE{kPictureWidth, kPictureHeight}, &zoom,
                                    POINT{400, 300}, POINT{}, CVideoViewDlg::ZOOM_IN);
    const int frames = int(seconds * kFps);
    const double start = ProcessCpuSeconds();
    for (int f = 0; f < frames; ++f)
    {
        for (size_t i = 0; i < picture.size(); ++i)
            picture[i] = BYTE(i + size_t(f));
        // The renderer converts a channel at most every 30 ms: its clock is moved on instead
        // of sleeping, so only the work counts.
        g_dwBenchTick = DWORD(f) * (1000 / kFps);
        DDrawSetTickSource(BenchTick);
        DDrawDrawTile(picture.data(), 0, kPictureWidth, kPictureHeight, TRUE);
        if (zoomed)
            DDrawPresentRect(view.left, view.top, view.right, view.bottom, kPictureWidth,
                             kPictureHeight, zoom.left, zoom.top, zoom.right, zoom.bottom);
        else
            DDrawPresent(view.left, view.top, view.right, view.bottom, kPictureWidth,
                         kPictureHeight);
    }
    const double cpu = ProcessCpuSeconds() - start;
    DDrawSetTickSource(nullptr);
    DDrawCloseSurfaces();
    return cpu / seconds;
}
} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? atof(argv[1]) : 5.0;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const TempFolder home("norvale-bench-live-ops");
    setenv("NORVALE_HOME", home.String().c_str(), 1);
    AfxEnsureApplication();
    DDrawSetScreenSize(kScreenWidth, kScreenHeight);
    DDrawResetState();
    DDrawProbeMaxSurface();

    DivisionFigures division;
    if (!DivisionChange(home.String(), &division))
    {
        fprintf(stderr, "the sites did not come up or the tiles stayed without pictures\n");
        return 1;
    }
    const double whole = EnlargedTile(seconds, false);
    const double zoomed = EnlargedTile(seconds, true);
    printf("renderer: %s\n", division.overlay ? "overlay" : "offscreen");
    printf("division_change_to_36_tiles_ui_cpu_ms: %.3f\n", division.to36UiMs);
    printf("division_change_to_36_tiles_wall_ms: %.3f\n", division.to36WallMs);
    printf("division_change_to_16_tiles_ui_cpu_ms: %.3f\n", division.to16UiMs);
    printf("division_change_stream_requests: %.1f\n", division.requestsPerChange);
    printf("enlarged_tile_fps: %d\n", kFps);
    printf("enlarged_tile_picture: %dx%d\n", kPictureWidth, kPictureHeight);
    printf("enlarged_whole_cpu_percent: %.2f\n", whole * 100.0);
    printf("enlarged_zoomed_cpu_percent: %.2f\n", zoomed * 100.0);
    // The same per picture: CPU seconds per second over pictures per second.
    printf("enlarged_whole_cpu_ms_per_frame: %.3f\n", whole * 1000.0 / kFps);
    printf("enlarged_zoomed_cpu_ms_per_frame: %.3f\n", zoomed * 1000.0 / kFps);
    printf("zoom_ratio: %.3f\n", whole > 0 ? zoomed / whole : 0.0);
    return 0;
}
