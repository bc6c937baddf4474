// CPU cost of the operator's live-view commands: a division change with 36 cameras shown (the
// console stops and asks again for every site's streams and lays the view out again), and an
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
#include "session/VideoStreamWorker.h"
#include "shell/MainSkinDlg.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace
{
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr int kDivisionChanges = 200;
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

double ProcessCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Milliseconds of user-interface thread CPU per division change, 36 cameras of two sites shown.
bool DivisionChange(double* pMs)
{
    CMainSkinDlg console;
    CDisplayManager display(&console);
    if (!console.CreateConsoleWindow())
        return false;
    console.m_bConnectDone = 1;
    console.m_pDisplayManager = &display;
    g_pMainDlgLink = &console;
    g_LiveFrameQueue.Enable();
    display.SetDisplayAreas(0, 0, 800, 600, 0, 0, 800, 600);
    display.CreateView();
    g_nScreenDivision = 36;
    bool ok = true;
    {
        CLiveSiteSet sites(console);
        ok = sites.Add({"--cameras", "32", "--fps", "1"}, 0, 0) &&
             sites.Add({"--cameras", "4", "--fps", "1"}, 0, 0);
        if (ok)
        {
            sites[1].context.m_nSiteModel = 1004;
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
            ok = g_bCurrentScreenOn != 0;
        }
        if (ok)
        {
            const double start = ThreadCpuSeconds();
            for (int i = 0; i < kDivisionChanges; ++i)
            {
                console.SetDivision(i % 2 == 0 ? 16 : 36);
                QCoreApplication::processEvents();
            }
            *pMs = (ThreadCpuSeconds() - start) * 1000.0 / kDivisionChanges;
            console.m_dwCurrentScreenTick = 0;
            console.OnCurrentScreen();
        }
        console.m_livePlayer.Stop();
        console.m_liveStreamController.Stop();
        sites.Clear();
    }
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

    double divisionMs = 0;
    if (!DivisionChange(&divisionMs))
    {
        fprintf(stderr, "the sites did not come up\n");
        return 1;
    }
    const double whole = EnlargedTile(seconds, false);
    const double zoomed = EnlargedTile(seconds, true);
    printf("division_change_36_tiles_ui_cpu_ms: %.3f\n", divisionMs);
    printf("enlarged_tile_fps: %d\n", kFps);
    printf("enlarged_tile_picture: %dx%d\n", kPictureWidth, kPictureHeight);
    printf("enlarged_whole_cpu_percent: %.2f\n", whole * 100.0);
    printf("enlarged_zoomed_cpu_percent: %.2f\n", zoomed * 100.0);
    printf("zoom_ratio: %.3f\n", whole > 0 ? zoomed / whole : 0.0);
    return 0;
}
