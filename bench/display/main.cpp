// Live pictures to the screen: 36 CIF H.264 cameras at 30 fps from simulated sites on 127.0.0.1
// through the links, sessions, the live frame queue, the decode thread, the display manager, the
// video view and the renderer (conversion, composition, present) onto the screen, painted by
// the view on the user-interface thread; beside the plain libavcodec decode of the same frames
// plus a plain libswscale conversion of each picture to a 320 x 240 RGB tile, in the same run
// (half of it before the live window and half after, as the machine's speed drifts).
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

// The calling thread displays no picture.
constexpr int kNoTile = -1;
// A frame this late counts as a late one, whose stages are summed apart.
constexpr double kLateSeconds = 0.050;
// The plain decode goes over the frames in rounds, half before the live window and half after
// it: the machine's speed drifts over seconds, and the mean of both sides stands for the window.
constexpr int kPlainSides = 2;

// One picture's way from its arrival in the queue: waiting there, decoding (and what the decode
// thread does before the display), and the display's own part (conversion, composition,
// present); all seconds.
struct FrameStages
{
    double total = 0;
    double queue = 0;
    double decode = 0;
    double display = 0;
    bool held = false; // kept within its tile's interval, drawn later by the view
};

std::mutex g_latencyLock;
std::vector<FrameStages> g_frames;
// Held pictures: arrival of the picture each tile holds, and seconds from the arrival of each
// held picture to its draw by the view's timer (one a newer picture of the tile replaced before
// that draw is never drawn, and counts for none).
Clock::time_point g_heldArrival[CDisplayManager::TILES];
bool g_bHeld[CDisplayManager::TILES] = {};
std::vector<double> g_heldLatencies;
long g_nHeld = 0;

// The tile the calling thread is displaying a picture of (kNoTile outside the display).
thread_local int t_displayTile = kNoTile;
// The picture being displayed was held.
thread_local bool t_held = false;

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
        const Clock::time_point entered = Clock::now();
        t_displayTile = pTileCode ? *pTileCode >> 8 : kNoTile;
        t_held = false;
        CDisplayManager::DisplayFrame(pOwner, pPicture, pFrame, strSite, pTileCode, time, nParam1,
                                      nParam2);
        t_displayTile = kNoTile;
        const Clock::time_point done = Clock::now();
        const Clock::time_point put = BenchTakenPutTime();
        const Clock::time_point taken = BenchTakenTime();
        using Seconds = std::chrono::duration<double>;
        FrameStages stages;
        stages.total = Seconds(done - put).count();
        stages.queue = Seconds(taken - put).count();
        stages.decode = Seconds(entered - taken).count();
        stages.display = Seconds(done - entered).count();
        stages.held = t_held;
        ++m_nShown;
        std::lock_guard<std::mutex> guard(g_latencyLock);
        g_frames.push_back(stages);
    }
};

bool ValidTile(int tile)
{
    return tile >= 0 && tile < CDisplayManager::TILES;
}

// A tile's picture drawn from the decoder's planes: off the decode thread, a held one's draw.
void CountHeldDraw(int nTile, BOOL drawn)
{
    if (!ValidTile(nTile) || !drawn)
        return;
    std::lock_guard<std::mutex> guard(g_latencyLock);
    if (g_bHeld[nTile] && t_displayTile == kNoTile)
        g_heldLatencies.push_back(
            std::chrono::duration<double>(Clock::now() - g_heldArrival[nTile]).count());
    g_bHeld[nTile] = false;
}
} // namespace

// The view's hold and draw of a tile, wrapped at link time (the --wrap options of the target):
// a picture held on the decode thread owes a present; a tile's picture drawn from the decoder's
// planes off the decode thread is a held one drawn by the view.
extern "C"
{
    void __real__Z15DDrawOwePresentv();
    BOOL __real__Z22DDrawDrawTilePlanesNowRK14QPICTUREPLANESiiih(const QPICTUREPLANES& planes,
                                                                 int nTile, int w, int h,
                                                                 BYTE bSingle);
    BOOL __real__Z24DDrawDrawTilePlanesSinceRK14QPICTUREPLANESiiihm(const QPICTUREPLANES& planes,
                                                                    int nTile, int w, int h,
                                                                    BYTE bSingle, DWORD64 stamp);

    void __wrap__Z15DDrawOwePresentv()
    {
        if (ValidTile(t_displayTile))
        {
            std::lock_guard<std::mutex> guard(g_latencyLock);
            g_heldArrival[t_displayTile] = BenchTakenPutTime();
            g_bHeld[t_displayTile] = true;
            t_held = true;
            ++g_nHeld;
        }
        __real__Z15DDrawOwePresentv();
    }

    BOOL __wrap__Z22DDrawDrawTilePlanesNowRK14QPICTUREPLANESiiih(const QPICTUREPLANES& planes,
                                                                 int nTile, int w, int h,
                                                                 BYTE bSingle)
    {
        const BOOL drawn =
            __real__Z22DDrawDrawTilePlanesNowRK14QPICTUREPLANESiiih(planes, nTile, w, h, bSingle);
        CountHeldDraw(nTile, drawn);
        return drawn;
    }

    // The window's draw of a held picture, converted outside the tiles' lock.
    BOOL __wrap__Z24DDrawDrawTilePlanesSinceRK14QPICTUREPLANESiiihm(const QPICTUREPLANES& planes,
                                                                    int nTile, int w, int h,
                                                                    BYTE bSingle, DWORD64 stamp)
    {
        const BOOL drawn = __real__Z24DDrawDrawTilePlanesSinceRK14QPICTUREPLANESiiihm(
            planes, nTile, w, h, bSingle, stamp);
        CountHeldDraw(nTile, drawn);
        return drawn;
    }
}

namespace
{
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
    std::vector<FrameStages> frames;
    std::vector<double> heldLatencies;
    long nHeld = 0;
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
            g_frames.clear();
            g_heldLatencies.clear();
            g_nHeld = 0;
        }
        Pump(DWORD(seconds * 1000));
        out.nFrames = display.m_nShown - shown0;
        out.dCpuSeconds = ProcessCpuSeconds() - cpu0;
        out.dSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        {
            std::lock_guard<std::mutex> guard(g_latencyLock);
            out.frames = g_frames;
            out.heldLatencies = g_heldLatencies;
            out.nHeld = g_nHeld;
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

// The plain decode and conversion of the frames, once a round.
void PlainRounds(const BenchStream& stream, const std::vector<BenchFrame>& frames, int nRounds,
                 std::vector<DecodeFigures>& rounds)
{
    for (int i = 0; i < nRounds; ++i)
        rounds.push_back(PlainDecode(stream, frames, 1, kTileWidth, kTileHeight));
}

double Mean(const std::vector<double>& values)
{
    double sum = 0;
    for (double v : values)
        sum += v;
    return values.empty() ? 0 : sum / double(values.size());
}

// One stage's figure of every frame.
std::vector<double> StageOf(const std::vector<FrameStages>& frames, double FrameStages::*stage)
{
    std::vector<double> values;
    values.reserve(frames.size());
    for (const FrameStages& f : frames)
        values.push_back(f.*stage);
    return values;
}

// Where the late frames spent their time: each stage's mean over them, in ms.
void PrintLateStages(const std::vector<FrameStages>& frames)
{
    std::vector<FrameStages> late;
    for (const FrameStages& f : frames)
        if (f.total > kLateSeconds)
            late.push_back(f);
    printf("late_frames: %zu\n", late.size());
    printf("late_queue_ms: %.3f\n", Mean(StageOf(late, &FrameStages::queue)) * 1e3);
    printf("late_decode_ms: %.3f\n", Mean(StageOf(late, &FrameStages::decode)) * 1e3);
    printf("late_display_ms: %.3f\n", Mean(StageOf(late, &FrameStages::display)) * 1e3);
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

    // The same clips the sites stream, decoded and converted tile by tile, as many frames as the
    // live window offers, in rounds on both sides of it.
    const BenchStream& stream = g_aBenchStream[0];
    std::vector<int> cameras;
    for (int t = 0; t < kTiles; ++t)
        cameras.push_back(t % kCamerasPerSite);
    const auto frames = MakeBenchFrames(stream, cameras, kSimLiveClipLength, kSimLiveGop);
    const int sideRounds =
        std::max(1, int(seconds * kTiles * kFps / double(frames.size()) / kPlainSides + 0.5));
    std::vector<DecodeFigures> before, after;
    PlainRounds(stream, frames, sideRounds, before);
    LiveFigures live;
    if (!RunLive(seconds, live))
    {
        fprintf(stderr, "the live path showed no frames\n");
        return 1;
    }
    PlainRounds(stream, frames, sideRounds, after);

    std::vector<double> plainCpu, plainFps;
    for (const auto* side : {&before, &after})
        for (const DecodeFigures& round : *side)
        {
            plainCpu.push_back(round.CpuPerFrame());
            plainFps.push_back(round.Fps());
        }
    const double plain = Mean(plainCpu);
    const auto [fastest, slowest] = std::minmax_element(plainCpu.begin(), plainCpu.end());
    const auto sideMean = [](const std::vector<DecodeFigures>& side)
    {
        double sum = 0;
        for (const DecodeFigures& round : side)
            sum += round.CpuPerFrame();
        return sum / double(side.size());
    };
    const double liveCpu = live.dCpuSeconds / double(live.nFrames);
    const std::vector<double> latencies = StageOf(live.frames, &FrameStages::total);
    printf("stream: %s\n", stream.pszName);
    printf("tiles: %d\n", kTiles);
    printf("offered_fps: %d\n", kTiles * kFps);
    printf("shown_fps: %.1f\n", double(live.nFrames) / live.dSeconds);
    printf("live_cpu_s_per_frame: %.6f\n", liveCpu);
    printf("plain_decode_convert_fps: %.1f\n", Mean(plainFps));
    printf("plain_decode_convert_cpu_s_per_frame: %.6f\n", plain);
    printf("plain_before_cpu_s_per_frame: %.6f\n", sideMean(before));
    printf("plain_after_cpu_s_per_frame: %.6f\n", sideMean(after));
    // The rounds' spread: (slowest - fastest) / mean.
    printf("plain_spread: %.3f\n", plain > 0 ? (*slowest - *fastest) / plain : 0);
    printf("latency_p50_ms: %.3f\n", Percentile(latencies, 0.50) * 1e3);
    printf("latency_p99_ms: %.3f\n", Percentile(latencies, 0.99) * 1e3);
    printf("latency_queue_p99_ms: %.3f\n",
           Percentile(StageOf(live.frames, &FrameStages::queue), 0.99) * 1e3);
    printf("latency_decode_p99_ms: %.3f\n",
           Percentile(StageOf(live.frames, &FrameStages::decode), 0.99) * 1e3);
    printf("latency_display_p99_ms: %.3f\n",
           Percentile(StageOf(live.frames, &FrameStages::display), 0.99) * 1e3);
    PrintLateStages(live.frames);
    printf("held_frames: %ld\n", live.nHeld);
    printf("held_drawn_by_timer: %zu\n", live.heldLatencies.size());
    printf("held_latency_p99_ms: %.3f\n", Percentile(live.heldLatencies, 0.99) * 1e3);
    // Pictures that reached the screen surface: those drawn at once, and the held ones at their
    // later draw (a held picture that a newer one replaced first is never drawn).
    std::vector<double> drawn = live.heldLatencies;
    for (const FrameStages& f : live.frames)
        if (!f.held)
            drawn.push_back(f.total);
    printf("drawn_fps: %.1f\n", double(drawn.size()) / live.dSeconds);
    printf("latency_drawn_p50_ms: %.3f\n", Percentile(drawn, 0.50) * 1e3);
    printf("latency_drawn_p99_ms: %.3f\n", Percentile(drawn, 0.99) * 1e3);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    printf("peak_rss_kb: %ld\n", usage.ru_maxrss);
    printf("ratio: %.3f\n", plain > 0 ? liveCpu / plain : 0);
    return 0;
}
