// Live pictures to the screen: 36 CIF H.264 cameras at 30 fps from simulated sites on 127.0.0.1
// through the links, sessions, the live frame queue, the decode thread, the display manager, the
// video view and the renderer (conversion, composition, present) onto the screen, painted by
// the view on the user-interface thread; beside the plain libavcodec decode of the same frames
// plus a plain libswscale conversion of each picture to a 320 x 240 RGB tile.
// The machine's speed drifts by tens of percent over seconds, so the two are measured in rounds
// of a few seconds: the sites stay connected; each round decodes half of the plain frames, starts
// the streams, waits until every tile has passed a key frame again, measures a live slice, stops
// the streams, waits for the decode thread's last frame and decodes the other half. `ratio:` is
// the median of the rounds' own ratios (live CPU per picture / plain CPU per frame), printed
// one by one in `round_ratios:`; the latencies and rates are over all live slices together.
// Usage: bench_display [total live seconds]
#include "DecodeBench.h"
#include "QueueTiming.h"
#include "LiveSiteSet.h"
#include "TempFolder.h"
#include "EventWait.h"
#include "afx/AfxQt.h"
#include "ddraw/DDraw.h"
#include "live/DisplayManager.h"
#include "live/VideoViewDlg.h"
#include "qdb/QDBFormat.h"
#include "session/LivePlayThread.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "fakeconsole/FakeLiveConsole.h"
#include "simmedia/SimCameraSet.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <utility>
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
// Rounds of a live slice and a plain decode; the median round counts (an odd count).
constexpr int kRounds = 9;
// Live time over all slices: 1.7 s a slice, long enough for every tile's pictures to pass a few
// key frames, short enough for the whole bench to end within about 40 s.
constexpr double kDefaultLiveSeconds = 15.0;
// Pictures every tile shows after the streams start before a slice: a stream starts with a key
// frame, all of a site's cameras at once; the slice begins once every tile has had its next key
// frame, the start's burst behind it.
constexpr long kWarmUpPictures = kSimLiveGop + 1;
// Bounds of the waits between slices: the warm-up's pictures after the streams start, and the
// decode thread's last frame after they stop. Only a broken live path takes this long.
constexpr DWORD kFirstPicturesWaitMs = 10000;
constexpr DWORD kDrainWaitMs = 5000;

// The calling thread displays no picture.
constexpr int kNoTile = -1;
// A frame this late counts as a late one, whose stages are summed apart.
constexpr double kLateSeconds = 0.050;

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
// When the picture being displayed arrived in the queue (each decode thread displays its own).
thread_local Clock::time_point t_displayPut;

// The queue's put and take times of the frame, on the thread that decodes it.
bool FrameTimes(CQFrame2* pFrame, Clock::time_point* pPut, Clock::time_point* pTaken)
{
    BYTE* pBlock = nullptr;
    DWORD dwLength = 0;
    return pFrame && pFrame->GetBuffer(&pBlock, &dwLength) && BenchFrameTimes(pBlock, pPut, pTaken);
}

EventWait g_wait;

void WakeWaiter()
{
    g_wait.Wake();
}

// The real manager, timing each picture from its arrival in the queue to the end of its present,
// and counting the tiles that showed a picture since the streams last started.
class TimingDisplay : public CDisplayManager
{
public:
    using CDisplayManager::CDisplayManager;
    std::atomic<long> m_nShown{0};
    std::atomic<long> m_nUntimed{0}; // shown, but not taken from the queue through the wrapper

    // User-interface thread, while no picture comes: counts the tiles that show nPictures
    // pictures from now on.
    void ForgetTilesShown(long nPictures)
    {
        for (auto& shown : m_anTileShown)
            shown = 0;
        m_nTilesShown = 0;
        m_nWanted = nPictures;
    }
    // Any thread.
    int TilesShown() const { return m_nTilesShown; }

protected:
    void DisplayFrame(CSessionConsole* pOwner, const BYTE* pPicture, CQFrame2* pFrame,
                      const std::string& strSite, const WORD* pTileCode, const CTime& time,
                      int nParam1, int nParam2) override
    {
        const Clock::time_point entered = Clock::now();
        Clock::time_point put, taken;
        const bool timed = FrameTimes(pFrame, &put, &taken);
        t_displayTile = timed && pTileCode ? *pTileCode >> 8 : kNoTile;
        t_displayPut = put;
        t_held = false;
        CDisplayManager::DisplayFrame(pOwner, pPicture, pFrame, strSite, pTileCode, time, nParam1,
                                      nParam2);
        t_displayTile = kNoTile;
        const Clock::time_point done = Clock::now();
        ++m_nShown;
        const int tile = pTileCode ? *pTileCode >> 8 : kNoTile;
        if (tile >= 0 && tile < kTiles && ++m_anTileShown[tile] == m_nWanted &&
            ++m_nTilesShown == kTiles)
            WakeWaiter();
        if (!timed)
        {
            ++m_nUntimed;
            return;
        }
        using Seconds = std::chrono::duration<double>;
        FrameStages stages;
        stages.total = Seconds(done - put).count();
        stages.queue = Seconds(taken - put).count();
        stages.decode = Seconds(entered - taken).count();
        stages.display = Seconds(done - entered).count();
        stages.held = t_held;
        std::lock_guard<std::mutex> guard(g_latencyLock);
        g_frames.push_back(stages);
    }

private:
    std::atomic<long> m_anTileShown[kTiles] = {};
    std::atomic<int> m_nTilesShown{0};
    std::atomic<long> m_nWanted{1};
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
            g_heldArrival[t_displayTile] = t_displayPut;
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
double CpuSeconds(const rusage& usage)
{
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return CpuSeconds(usage);
}

// The calling thread's CPU seconds and the times it went to sleep.
std::pair<double, long> ThreadCpuAndSleeps()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return {CpuSeconds(usage), usage.ru_nvcsw};
}

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * values.size()))];
}

double Median(const std::vector<double>& values)
{
    return Percentile(values, 0.5);
}

double Mean(const std::vector<double>& values)
{
    double sum = 0;
    for (double v : values)
        sum += v;
    return values.empty() ? 0 : sum / double(values.size());
}

// (largest - smallest) / median of the figures.
double Spread(const std::vector<double>& values)
{
    if (values.empty())
        return 0;
    const auto [least, most] = std::minmax_element(values.begin(), values.end());
    const double median = Median(values);
    return median > 0 ? (*most - *least) / median : 0;
}

// The live slices together.
struct LiveFigures
{
    long nFrames = 0;
    double dSeconds = 0;
    double dCpuSeconds = 0;
    // The user-interface thread's part, and the times it woke.
    double dUiCpuSeconds = 0;
    long nUiWakeUps = 0;
    std::vector<FrameStages> frames;
    std::vector<double> heldLatencies;
    long nHeld = 0;
    long nUntimed = 0;
    // Frames the decode threads dropped during the slices (older than their tile's last picture,
    // damaged, of no tile), which no tile shows.
    long nDropped = 0;
};

// The plain decode and conversion over some passes.
struct PlainFigures
{
    long nFrames = 0;
    double dCpuSeconds = 0;
    double dSeconds = 0;
    template <class Figures> void Add(const Figures& more)
    {
        nFrames += more.nFrames;
        dCpuSeconds += more.dCpuSeconds;
        dSeconds += more.dSeconds;
    }
    double CpuPerFrame() const { return nFrames > 0 ? dCpuSeconds / double(nFrames) : 0; }
    double Fps() const { return dSeconds > 0 ? double(nFrames) / dSeconds : 0; }
};

// One round: a slice's CPU per picture shown and pictures a second, beside the plain decode
// right before and right after the slice.
struct Round
{
    double dLiveCpu = 0;
    double dShownFps = 0;
    PlainFigures before, after;
    PlainFigures Plain() const
    {
        PlainFigures both = before;
        both.Add(after);
        return both;
    }
    double PlainCpu() const { return Plain().CpuPerFrame(); }
    double PlainFps() const { return Plain().Fps(); }
    double BeforeCpu() const { return before.CpuPerFrame(); }
    double AfterCpu() const { return after.CpuPerFrame(); }
    double Ratio() const { return PlainCpu() > 0 ? dLiveCpu / PlainCpu() : 0; }
};

// The console, its display and decode thread and two connected sites of 18 cameras on the 36
// tiles of the current-screen view, from construction to destruction; user-interface thread.
class LiveRig
{
public:
    LiveRig() : m_display(&m_console), m_sites(m_console.m_adwStreamMask)
    {
        OpenLiveView(m_console, m_display, kScreenWidth, kScreenHeight);
        for (int first = 0; first < kTiles && m_bOk; first += kCamerasPerSite)
            m_bOk = m_sites.Add({"--cameras", "32", "--fps", std::to_string(kFps), "--codec",
                                 "h264", "--size", "cif"},
                                (1u << kCamerasPerSite) - 1, first) != nullptr;
        if (!m_bOk)
            return;
        m_display.SetCameraSet(m_sites.AllTiles());
        m_display.SetDivision(kTiles);
        CLivePlayThread& player = m_player;
        m_display.GetView()->SetSizeSource([&player](int tile, int* w, int* h)
                                           { return player.GetTileImageRes(tile, w, h); });
        m_player.Start(&m_console);
        // The sites encode each clip's pictures as they first send them: one clip's length of
        // streaming before the first slice, so that no slice waits on it.
        StartAndWait(kSimLiveClipLength + 1);
        StopAndDrain();
    }

    ~LiveRig()
    {
        m_console.m_liveStreamController.Stop();
        m_player.Stop();
        m_sites.Clear();
        CloseLiveView(m_display);
    }

    bool Connected() const { return m_bOk; }

    // Starts the streams, waits for every tile's warm-up pictures, measures a slice of the time
    // into `live`, stops the streams and waits for the decode thread's last frame; the slice's
    // CPU per picture, or 0 when no picture came.
    double Slice(double seconds, LiveFigures& live)
    {
        StartAndWait(kWarmUpPictures);
        {
            std::lock_guard<std::mutex> guard(g_latencyLock);
            g_frames.clear();
            g_heldLatencies.clear();
            g_nHeld = 0;
        }
        const long shown0 = m_display.m_nShown;
        const long untimed0 = m_display.m_nUntimed;
        const long dropped0 = m_player.GetFramesDropped();
        const double cpu0 = ProcessCpuSeconds();
        const auto ui0 = ThreadCpuAndSleeps();
        const auto start = Clock::now();
        g_wait.For(DWORD(seconds * 1000));
        const long nFrames = m_display.m_nShown - shown0;
        live.nUntimed += m_display.m_nUntimed - untimed0;
        live.nDropped += m_player.GetFramesDropped() - dropped0;
        const double cpu = ProcessCpuSeconds() - cpu0;
        const auto ui = ThreadCpuAndSleeps();
        live.dUiCpuSeconds += ui.first - ui0.first;
        live.nUiWakeUps += ui.second - ui0.second;
        live.dSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        live.nFrames += nFrames;
        live.dCpuSeconds += cpu;
        {
            std::lock_guard<std::mutex> guard(g_latencyLock);
            live.frames.insert(live.frames.end(), g_frames.begin(), g_frames.end());
            live.heldLatencies.insert(live.heldLatencies.end(), g_heldLatencies.begin(),
                                      g_heldLatencies.end());
            live.nHeld += g_nHeld;
        }
        StopAndDrain();
        return nFrames > 0 ? cpu / double(nFrames) : 0;
    }

private:
    // Starts the streams and waits until every tile has shown nPictures pictures.
    void StartAndWait(long nPictures)
    {
        m_display.ForgetTilesShown(nPictures);
        m_console.m_liveStreamController.Start(m_sites.AllTiles());
        if (!g_wait.Until([this] { return m_display.TilesShown() == kTiles; },
                          kFirstPicturesWaitMs))
            fprintf(stderr, "%d tiles of %d showed %ld pictures after the start\n",
                    m_display.TilesShown(), kTiles, nPictures);
    }

    // The streams stop and the queue is emptied; the decode threads have finished their last
    // frames once the live decode thread finds the queue empty with none left at its workers (it
    // looks at the queue at least every CLivePlayThread::WAKE_MS).
    void StopAndDrain()
    {
        m_console.m_liveStreamController.Stop();
        const long empty0 = BenchEmptyTakes();
        BenchSetEmptyTakeHook(&WakeWaiter);
        if (!g_wait.Until(
                [this, empty0]
                { return BenchEmptyTakes() > empty0 && m_player.GetFramesAtWorkers() == 0; },
                kDrainWaitMs))
            fprintf(stderr, "the decode thread went on after the streams stopped\n");
        BenchSetEmptyTakeHook(nullptr);
    }

    CFakeLiveConsole m_console;
    TimingDisplay m_display;
    CLivePlayThread m_player;
    CLiveSiteSet m_sites;
    bool m_bOk = true;
};

// The plain decode and conversion of about nFrames frames, in whole passes over them (one at
// least).
PlainFigures Plain(const BenchStream& stream, const std::vector<BenchFrame>& frames, long nFrames)
{
    const long size = long(frames.size());
    PlainFigures figures;
    for (long i = 0, n = std::max(1L, (nFrames + size / 2) / size); i < n; ++i)
        figures.Add(PlainDecode(stream, frames, 1, kTileWidth, kTileHeight));
    return figures;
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

// One figure of every round.
std::vector<double> RoundsOf(const std::vector<Round>& rounds, double (Round::*figure)() const)
{
    std::vector<double> values;
    for (const Round& r : rounds)
        values.push_back((r.*figure)());
    return values;
}

std::vector<double> RoundsOf(const std::vector<Round>& rounds, double Round::*figure)
{
    std::vector<double> values;
    for (const Round& r : rounds)
        values.push_back(r.*figure);
    return values;
}

void PrintRounds(const std::vector<Round>& rounds)
{
    const std::vector<double> ratios = RoundsOf(rounds, &Round::Ratio);
    printf("round_ratios:");
    for (size_t i = 0; i < ratios.size(); ++i)
        printf("%s%.3f", i ? "," : " ", ratios[i]);
    printf("\n");
    printf("round_ratio_spread: %.3f\n", Spread(ratios));
    printf("round_shown_fps:");
    for (size_t i = 0; i < rounds.size(); ++i)
        printf("%s%.0f", i ? "," : " ", rounds[i].dShownFps);
    printf("\n");
    printf("live_spread: %.3f\n", Spread(RoundsOf(rounds, &Round::dLiveCpu)));
    printf("plain_spread: %.3f\n", Spread(RoundsOf(rounds, &Round::PlainCpu)));
}

void PrintLive(const LiveFigures& live)
{
    const std::vector<double> latencies = StageOf(live.frames, &FrameStages::total);
    printf("shown_fps: %.1f\n", double(live.nFrames) / live.dSeconds);
    printf("live_cpu_s_per_frame: %.6f\n", live.dCpuSeconds / double(live.nFrames));
    printf("ui_cpu_s_per_frame: %.6f\n", live.dUiCpuSeconds / double(live.nFrames));
    printf("ui_wakeups_per_s: %.0f\n", double(live.nUiWakeUps) / live.dSeconds);
    printf("latency_p50_ms: %.3f\n", Percentile(latencies, 0.50) * 1e3);
    printf("latency_p99_ms: %.3f\n", Percentile(latencies, 0.99) * 1e3);
    printf("latency_queue_p99_ms: %.3f\n",
           Percentile(StageOf(live.frames, &FrameStages::queue), 0.99) * 1e3);
    printf("latency_decode_p99_ms: %.3f\n",
           Percentile(StageOf(live.frames, &FrameStages::decode), 0.99) * 1e3);
    printf("latency_display_p99_ms: %.3f\n",
           Percentile(StageOf(live.frames, &FrameStages::display), 0.99) * 1e3);
    PrintLateStages(live.frames);
    printf("untimed_frames: %ld\n", live.nUntimed);
    printf("dropped_frames: %ld\n", live.nDropped);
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
}
} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? atof(argv[1]) : kDefaultLiveSeconds;
    if (!(seconds > 0))
    {
        fprintf(stderr, "usage: bench_display [total live seconds]\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const TempFolder home("norvale-bench-display");
    setenv("NORVALE_HOME", home.String().c_str(), 1);
    AfxEnsureApplication();
    DDrawSetScreenSize(kScreenWidth, kScreenHeight);

    // The same clips the sites stream, decoded and converted tile by tile.
    const BenchStream& stream = g_aBenchStream[0];
    std::vector<int> cameras;
    for (int t = 0; t < kTiles; ++t)
        cameras.push_back(t % kCamerasPerSite);
    const auto frames = MakeBenchFrames(stream, cameras, kSimLiveClipLength, kSimLiveGop);

    const double sliceSeconds = seconds / kRounds;
    const long plainFrames = long(sliceSeconds * kTiles * kFps / 2);
    LiveFigures live;
    std::vector<Round> rounds;
    {
        LiveRig rig;
        if (!rig.Connected())
        {
            fprintf(stderr, "the simulated sites did not come up\n");
            return 1;
        }
        for (int i = 0; i < kRounds; ++i)
        {
            // Half of the plain decode on each side of the slice: the middle of both falls in
            // the slice, whichever way the machine's speed drifts meanwhile.
            Round round;
            round.before = Plain(stream, frames, plainFrames);
            const long shown0 = live.nFrames;
            const double seconds0 = live.dSeconds;
            round.dLiveCpu = rig.Slice(sliceSeconds, live);
            if (round.dLiveCpu <= 0)
            {
                fprintf(stderr, "the live path showed no frames\n");
                return 1;
            }
            round.dShownFps = double(live.nFrames - shown0) / (live.dSeconds - seconds0);
            round.after = Plain(stream, frames, plainFrames);
            rounds.push_back(round);
        }
    }

    printf("stream: %s\n", stream.pszName);
    printf("tiles: %d\n", kTiles);
    printf("offered_fps: %d\n", kTiles * kFps);
    printf("rounds: %d\n", kRounds);
    printf("slice_s: %.2f\n", sliceSeconds);
    PrintLive(live);
    printf("plain_decode_convert_fps: %.1f\n", Mean(RoundsOf(rounds, &Round::PlainFps)));
    printf("plain_decode_convert_cpu_s_per_frame: %.6f\n",
           Mean(RoundsOf(rounds, &Round::PlainCpu)));
    printf("plain_before_cpu_s_per_frame: %.6f\n", Mean(RoundsOf(rounds, &Round::BeforeCpu)));
    printf("plain_after_cpu_s_per_frame: %.6f\n", Mean(RoundsOf(rounds, &Round::AfterCpu)));
    PrintRounds(rounds);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    printf("peak_rss_kb: %ld\n", usage.ru_maxrss);
    printf("ratio: %.3f\n", Median(RoundsOf(rounds, &Round::Ratio)));
    return 0;
}
