// Frames per second through the whole live path: simulated sites on 127.0.0.1, their links and
// sessions, the live frame queue, the decode threads and a display that reads every picture;
// beside the plain libavcodec decode of the same stream in the same run.
// Each case runs flooded, in rounds alternating with the plain decode: the sites offer twice what
// the plain decode manages, the stream controller pauses and resumes them as the queue fills and
// drains, and the path runs flat out like the plain decode loop it is compared with. Then it runs
// paced at the cameras' own rate: what the decode threads carry at that rate, and the queue
// latency of a real load. Beside the plain decode on one thread, the same plain decode split among
// as many threads decoding at once as the live decode uses (`parallel_ratio:`).
// Usage: bench_live [seconds per run] [case name, e.g. h264_cif; all when none]

#include "DecodeBench.h"
#include "QueueTiming.h"
#include "LiveSiteSet.h"
#include "live/DisplayManager.h"
#include "qdb/QDBFormat.h"
#include "qdb/QFrame2.h"
#include "simmedia/SimCameraSet.h"
#include "session/FrameQueue.h"
#include "session/LivePlayThread.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "session/VideoStreamWorker.h"
#include "fakeconsole/FakeLiveConsole.h"
#include "TempFolder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

std::mutex g_latencyLock;
std::vector<double> g_latencies; // seconds from put to decoded picture
} // namespace

namespace
{
// Touches every picture as drawing it would, and times the frame.
class TouchingDisplay : public CDisplayManager
{
public:
    std::atomic<long> m_nShown{0};
    std::atomic<unsigned> m_nSum{0};
    // The decode threads that delivered pictures (the live decode thread and its workers).
    static constexpr int kMostThreads = CLivePlayThread::MOST_DECODE_THREADS;
    std::atomic<pid_t> m_anThread[kMostThreads] = {};

protected:
    void DisplayFrame(CSessionConsole*, const BYTE* pPicture, CQFrame2* pFrame, const std::string&,
                      const WORD*, const CTime&, int, int) override
    {
        Clock::time_point put, taken;
        BYTE* pBlock = nullptr;
        DWORD dwLength = 0;
        const bool timed =
            pFrame->GetBuffer(&pBlock, &dwLength) && BenchFrameTimes(pBlock, &put, &taken);
        const double latency = std::chrono::duration<double>(Clock::now() - put).count();
        const CSIBoxIndex* index = pFrame->GetIndex();
        QPICTUREPLANES planes;
        if (pPicture)
            m_nSum += TouchPicture(pPicture, size_t(index->wWidth) * index->wHeight * 2); // YUY2
        else if (pFrame->GetPicture() && pFrame->GetPicture()->GetPlanes(&planes))
            m_nSum += TouchPlanes(planes); // the decoder's planes, as the view converts them
        ++m_nShown;
        NoteThread(gettid());
        if (!timed)
            return;
        std::lock_guard<std::mutex> guard(g_latencyLock);
        g_latencies.push_back(latency);
    }

private:
    // Keeps the thread in the first free slot unless a slot holds it already.
    void NoteThread(pid_t nThread)
    {
        for (std::atomic<pid_t>& slot : m_anThread)
        {
            pid_t seen = 0; // a failed exchange loads the slot's thread into it
            if (slot.compare_exchange_strong(seen, nThread) || seen == nThread)
                return;
        }
    }
};

struct LiveCase
{
    const BenchStream* pStream;
    std::vector<int> sites; // cameras streamed by each site
    int fps;                // of each camera in the paced run
};

// Frames offered in the flooded runs, as a share of what the plain decode manages.
constexpr double kFlood = 2.0;
constexpr int kRounds = 3;

struct LiveFigures
{
    DecodeFigures figures;
    double dDecodeCpu = 0; // the decode threads' share of figures.dCpuSeconds
    std::vector<double> latencies;
};

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU seconds one thread of this process has run, or 0 when it is gone.
double ThreadCpuSeconds(pid_t nThread)
{
    const std::string path = "/proc/self/task/" + std::to_string(nThread) + "/schedstat";
    FILE* pFile = fopen(path.c_str(), "r");
    if (!pFile)
        return 0;
    unsigned long long nsRun = 0;
    if (fscanf(pFile, "%llu", &nsRun) != 1)
        nsRun = 0;
    fclose(pFile);
    return double(nsRun) / 1e9;
}

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * values.size()))];
}

// Streams the case for `seconds` with every camera at `fps`; false when a site does not come up.
bool RunLive(const LiveCase& c, int fps, double seconds, LiveFigures& result)
{
    CFakeLiveConsole console;
    TouchingDisplay display;
    CLivePlayThread player;
    console.m_pDisplayManager = &display;
    g_pMainDlgLink = &console;
    g_LiveFrameQueue.Clear();
    g_LiveFrameQueue.Enable();
    g_bCurrentScreenOn = 1;
    {
        std::lock_guard<std::mutex> guard(g_latencyLock);
        g_latencies.clear();
    }

    const BenchStream& stream = *c.pStream;
    CLiveSiteSet sites(console.m_adwStreamMask);
    bool ok = true;
    int tile = 0;
    for (size_t slot = 0; slot < c.sites.size() && ok; ++slot)
    {
        const int cameras = c.sites[slot];
        const int simCameras = cameras <= 4 ? 4 : cameras <= 8 ? 8 : cameras <= 16 ? 16 : 32;
        ok = sites.Add({"--cameras", std::to_string(simCameras), "--fps", std::to_string(fps),
                        "--codec", stream.byCodec == QCODEC_MJPEG ? "mjpeg" : "h264", "--size",
                        stream.nWidth > 400 ? "d1" : "cif"},
                       cameras >= 32 ? 0xFFFFFFFFu : (1u << cameras) - 1, tile) != nullptr;
        tile += cameras;
    }
    const CBitSet allTiles = sites.AllTiles();

    if (ok)
    {
        player.Start(&console);
        console.m_liveStreamController.Start(allTiles);
        for (size_t slot = 0; slot < sites.Count(); ++slot)
            ok = ok && sites[slot].session->StartLiveStream(console.m_adwStreamMask[slot]) == 0;
        // Let the decoders reach their first key frames before counting.
        Sleep(1000);
        const long shown0 = display.m_nShown;
        const auto decodeThreadsCpu = [&display]
        {
            double sum = 0;
            for (const std::atomic<pid_t>& thread : display.m_anThread)
                sum += thread != 0 ? ThreadCpuSeconds(thread) : 0;
            return sum;
        };
        const double decodeCpu0 = decodeThreadsCpu();
        const double cpu0 = ProcessCpuSeconds();
        const auto start = Clock::now();
        {
            std::lock_guard<std::mutex> guard(g_latencyLock);
            g_latencies.clear();
        }
        Sleep(DWORD(seconds * 1000));
        result.figures.nFrames = int(display.m_nShown - shown0);
        result.figures.dCpuSeconds = ProcessCpuSeconds() - cpu0;
        result.dDecodeCpu = decodeThreadsCpu() - decodeCpu0;
        result.figures.dSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        {
            std::lock_guard<std::mutex> guard(g_latencyLock);
            result.latencies = g_latencies;
        }
        console.m_liveStreamController.Stop();
        player.Stop();
    }

    sites.Clear();
    g_pMainDlgLink = nullptr;
    g_bCurrentScreenOn = 0;
    g_LiveFrameQueue.Clear();
    return ok;
}
} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? atof(argv[1]) : 3.0;
    const TempFolder home("norvale-bench-live");
    setenv("NORVALE_HOME", home.String().c_str(), 1);

    // 36 tiles of CIF H.264 at 30 fps on the decode threads; fewer D1 and MJPEG tiles.
    const LiveCase cases[] = {
        {&g_aBenchStream[0], {16, 16, 4}, 30},
        {&g_aBenchStream[1], {4}, 30},
        {&g_aBenchStream[2], {8}, 30},
    };
    double liveCpu = 0;
    double plainCpu = 0;
    double parallelPlainCpu = 0;
    const int decodeThreads = CLivePlayThread().GetDecodeThreads();
    printf("decode_threads: %d\n", decodeThreads);
    double pacedLiveCpu = 0;
    double pacedCpu = 0;
    int result = 0;
    for (const LiveCase& c : cases)
    {
        const char* name = c.pStream->pszName;
        if (argc > 2 && std::string(argv[2]) != name)
            continue;
        // The same clips the sites stream, each tile with a decoder of its own, in turn.
        std::vector<int> cameras;
        for (int n : c.sites)
            for (int camera = 0; camera < n; ++camera)
                cameras.push_back(camera);
        const auto frames = MakeBenchFrames(*c.pStream, cameras, kSimLiveClipLength, kSimLiveGop);
        const double plainFps = PlainDecode(*c.pStream, frames, 1).Fps();
        const int floodFps =
            std::clamp(int(kFlood * plainFps / double(cameras.size())), c.fps, kSimMostFps);
        // Flooded live runs alternate with plain decodes of as many frames; the medians of the
        // rounds are printed, so a burst of load from elsewhere on the machine skews one round
        // at most.
        std::vector<double> liveFps, liveCpuPerFrame, decodeCpuPerFrame, plainFpsOf,
            plainCpuPerFrame, yuy2CpuPerFrame, parallelCpuPerFrame;
        bool ok = true;
        for (int round = 0; round < kRounds && ok; ++round)
        {
            LiveFigures flooded;
            ok = RunLive(c, floodFps, seconds, flooded) && flooded.figures.nFrames > 0;
            if (!ok)
                break;
            const DecodeFigures& live = flooded.figures;
            const int loops = std::max(1, live.nFrames / std::max(1, int(frames.size())));
            const DecodeFigures plain = PlainDecode(*c.pStream, frames, loops);
            // Decode with the tiles' YUY2 conversion but no links, sessions or queue.
            const DecodeFigures converted = ManagerDecode(*c.pStream, frames, loops);
            // The plain decode as the live one runs it, several decodes at once.
            const DecodeFigures parallel =
                PlainDecodeParallel(*c.pStream, frames, loops, decodeThreads);
            liveFps.push_back(live.Fps());
            liveCpuPerFrame.push_back(live.CpuPerFrame());
            decodeCpuPerFrame.push_back(flooded.dDecodeCpu / live.nFrames);
            plainFpsOf.push_back(plain.Fps());
            plainCpuPerFrame.push_back(plain.CpuPerFrame());
            yuy2CpuPerFrame.push_back(converted.CpuPerFrame());
            parallelCpuPerFrame.push_back(parallel.CpuPerFrame());
        }
        LiveFigures paced;
        if (!ok || !RunLive(c, c.fps, seconds, paced) || paced.figures.nFrames == 0)
        {
            fprintf(stderr, "%s: the live path showed no frames\n", name);
            result = 1;
            continue;
        }
        const double live = Percentile(liveCpuPerFrame, 0.5);
        const double plain = Percentile(plainCpuPerFrame, 0.5);
        const double parallelPlain = Percentile(parallelCpuPerFrame, 0.5);
        // The same paced as the sites send, so the decoder sleeps between rounds as the paced
        // live decode thread must: what the paced live path cannot do better than.
        const DecodeFigures pacedDecode = ManagerDecode(
            *c.pStream, frames, std::max(1, int(seconds * c.fps) / kSimLiveClipLength), c.fps);
        printf("%s_tiles: %zu\n", name, cameras.size());
        printf("%s_rounds: %d\n", name, kRounds);
        printf("%s_offered_fps: %zu\n", name, cameras.size() * size_t(floodFps));
        printf("%s_live_fps: %.1f\n", name, Percentile(liveFps, 0.5));
        printf("%s_live_cpu_s_per_frame: %.6f\n", name, live);
        printf("%s_live_decode_thread_cpu_s_per_frame: %.6f\n", name,
               Percentile(decodeCpuPerFrame, 0.5));
        printf("%s_plain_fps: %.1f\n", name, Percentile(plainFpsOf, 0.5));
        printf("%s_plain_cpu_s_per_frame: %.6f\n", name, plain);
        printf("%s_yuy2_cpu_s_per_frame: %.6f\n", name, Percentile(yuy2CpuPerFrame, 0.5));
        printf("%s_plain_parallel_cpu_s_per_frame: %.6f\n", name, parallelPlain);
        printf("%s_paced_offered_fps: %zu\n", name, cameras.size() * size_t(c.fps));
        printf("%s_paced_live_fps: %.1f\n", name, paced.figures.Fps());
        printf("%s_paced_live_cpu_s_per_frame: %.6f\n", name, paced.figures.CpuPerFrame());
        printf("%s_queue_latency_p50_ms: %.3f\n", name, Percentile(paced.latencies, 0.50) * 1e3);
        printf("%s_queue_latency_p99_ms: %.3f\n", name, Percentile(paced.latencies, 0.99) * 1e3);
        printf("%s_paced_yuy2_cpu_s_per_frame: %.6f\n", name, pacedDecode.CpuPerFrame());
        // Against the paced decode: what the links, sessions, queue and hand-overs add at the
        // cameras' own rate.
        printf("%s_paced_ratio: %.3f\n", name,
               paced.figures.CpuPerFrame() / pacedDecode.CpuPerFrame());
        printf("%s_ratio: %.3f\n", name, live / plain);
        // Against the plain decode on as many threads at once as the live one: what the path
        // adds beyond what decodes running together cost each other.
        printf("%s_parallel_ratio: %.3f\n", name, live / parallelPlain);
        liveCpu += live;
        plainCpu += plain;
        parallelPlainCpu += parallelPlain;
        pacedLiveCpu += paced.figures.CpuPerFrame();
        pacedCpu += pacedDecode.CpuPerFrame();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    printf("peak_rss_kb: %ld\n", usage.ru_maxrss);
    printf("paced_ratio: %.3f\n", pacedCpu > 0 ? pacedLiveCpu / pacedCpu : 0);
    printf("parallel_ratio: %.3f\n", parallelPlainCpu > 0 ? liveCpu / parallelPlainCpu : 0);
    printf("ratio: %.3f\n", plainCpu > 0 ? liveCpu / plainCpu : 0);
    return result;
}
