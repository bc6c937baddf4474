// Live pictures to the screen: 36 CIF H.264 cameras at 30 fps from simulated sites on 127.0.0.1
// through the links, sessions, the live frame queue, the decode thread, the display manager, the
// video view and the renderer (conversion, composition, present) onto the screen, painted by
// the view on the user-interface thread; beside the plain libavcodec decode of the same frames
// plus a plain libswscale conversion of each picture to a 320 x 240 RGB tile, in the same run.
// Usage: bench_display [seconds]

#include "DecodeBench.h"
#include "QueueTiming.h"
#include "LiveSiteSet.h"
#include "TempFolder.h"
#include "afx/AfxQt.h"
#include "ddraw/DDraw.h"
#include "live/DisplayManager.h"
#include "live/VideoViewDlg.h"
#include "qdb/QDBFormat.h"
#include "session/LivePlayThread.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "shell/MainSkinDlg.h"
#include "simmedia/SimCameraSet.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr int kTiles = 36;
constexpr int kCamerasPerSite = 18;
constexpr int kFps = 30;
// The view fills a 1280 x 960 screen; a tile is converted to 320 x 240.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 960;
constexpr int kTileWidth = 320;
constexpr int kTileHeight = 240;
constexpr DWORD kWarmUpMs = 1500;

std::mutex g_latencyLock;
std::vector<double> g_latencies; // seconds from a frame's arrival to its present

// The real manager, timing each picture from its arrival in the queue to the end of its present.
class TimingDisplay : public CDisplayManager
{
public:
    using CDisplayManager::CDisplayManager;
    std::atomic<long> m_nShown{0};

protected:
    void DisplayFrame(CSessionConsole* pOwner, const BYTE* pPicture, CQFrame2* pFrame,
                      const std::string& strSite, const WORD* pTileCode, const CTime& time,
                      int nParam1, int nParam2) override
    {
        CDisplayManager::DisplayFrame(pOwner, pPicture, pFrame, strSite, pTileCode, time, nParam1,
                                      nParam2);
        const double latency =
            std::chrono::duration<double>(Clock::now() - BenchTakenPutTime()).count();
        ++m_nShown;
        std::lock_guard<std::mutex> guard(g_latencyLock);
        g_latencies.push_back(latency);
    }
};

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * values.size()))];
}

// Runs the user-interface thread (the view's repaints) for the time.
void Pump(DWORD ms)
{
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until)
    {
        QCoreApplication::processEvents();
        Sleep(2);
    }
}

struct LiveFigures
{
    long nFrames = 0;
    double dSeconds = 0;
    double dCpuSeconds = 0;
    std::vector<double> latencies;
};

bool RunLive(double seconds, LiveFigures& out)
{
    CMainSkinDlg console;
    TimingDisplay display(&console);
    CLivePlayThread player;
    console.m_bConnectDone = 1;
    console.m_pDisplayManager = &display;
    g_pMainDlgLink = &console;
    g_bLanMode = TRUE;
    g_LiveFrameQueue.Clear();
    g_LiveFrameQueue.Enable();
    display.SetDisplayAreas(0, 0, kScreenWidth, kScreenHeight, 0, 0, kScreenWidth, kScreenHeight);
    display.CreateView();
    SetVideoViewMode(1);
    g_bCurrentScreenOn = 1;

    CLiveSiteSet sites(console);
    bool ok = true;
    for (int first = 0; first < kTiles && ok; first += kCamerasPerSite)
        ok = sites.Add({"--cameras", "32", "--fps", std::to_string(kFps), "--codec", "h264",
                        "--size", "cif"},
                       (1u << kCamerasPerSite) - 1, first) != nullptr;
    const CBitSet allTiles = sites.AllTiles();
    if (ok)
    {
        display.SetCameraSet(allTiles);
        display.SetDivision(kTiles);
        display.GetView()->SetSizeSource([&player](int tile, int* w, int* h)
                                         { return player.GetTileImageRes(tile, w, h); });
        player.Start(&console);
        console.m_liveStreamController.Start(allTiles);
        Pump(kWarmUpMs); // the decoders reach their first key frames
        const long shown0 = display.m_nShown;
        const double cpu0 = ProcessCpuSeconds();
        const auto start = Clock::now();
        {
            std::lock_guard<std::mutex> guard(g_latencyLock);
            g_latencies.clear();
        }
        Pump(DWORD(seconds * 1000));
        out.nFrames = display.m_nShown - shown0;
        out.dCpuSeconds = ProcessCpuSeconds() - cpu0;
        out.dSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        {
            std::lock_guard<std::mutex> guard(g_latencyLock);
            out.latencies = g_latencies;
        }
        console.m_liveStreamController.Stop();
        player.Stop();
    }
    sites.Clear();
    display.DestroyView();
    QCoreApplication::processEvents();
    g_pMainDlgLink = nullptr;
    g_bCurrentScreenOn = 0;
    SetVideoViewMode(0);
    g_LiveFrameQueue.Clear();
    return ok && out.nFrames > 0;
}
} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? atof(argv[1]) : 5.0;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const TempFolder home("norvale-bench-display");
    setenv("NORVALE_HOME", home.String().c_str(), 1);
    AfxEnsureApplication();
    DDrawSetScreenSize(kScreenWidth, kScreenHeight);

    LiveFigures live;
    if (!RunLive(seconds, live))
    {
        fprintf(stderr, "the live path showed no frames\n");
        return 1;
    }
    // The same clips the sites stream, decoded and converted tile by tile, as many frames.
    const BenchStream& stream = g_aBenchStream[0];
    std::vector<int> cameras;
    for (int t = 0; t < kTiles; ++t)
        cameras.push_back(t % kCamerasPerSite);
    const auto frames = MakeBenchFrames(stream, cameras, kSimLiveClipLength, kSimLiveGop);
    const int loops = std::max(1, int(live.nFrames / long(frames.size())));
    const DecodeFigures plain = PlainDecode(stream, frames, loops, kTileWidth, kTileHeight);

    const double liveCpu = live.dCpuSeconds / double(live.nFrames);
    printf("stream: %s\n", stream.pszName);
    printf("tiles: %d\n", kTiles);
    printf("offered_fps: %d\n", kTiles * kFps);
    printf("shown_fps: %.1f\n", double(live.nFrames) / live.dSeconds);
    printf("live_cpu_s_per_frame: %.6f\n", liveCpu);
    printf("plain_decode_convert_fps: %.1f\n", plain.Fps());
    printf("plain_decode_convert_cpu_s_per_frame: %.6f\n", plain.CpuPerFrame());
    printf("latency_p50_ms: %.3f\n", Percentile(live.latencies, 0.50) * 1e3);
    printf("latency_p99_ms: %.3f\n", Percentile(live.latencies, 0.99) * 1e3);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    printf("peak_rss_kb: %ld\n", usage.ru_maxrss);
    printf("ratio: %.3f\n", plain.CpuPerFrame() > 0 ? liveCpu / plain.CpuPerFrame() : 0);
    return 0;
}
