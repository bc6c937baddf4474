// bench/playback: plays camera 1 of a simulated site's recorded day through the remote play
// thread and prints "name: value" lines:
//   remote_fps_rttN           pictures per second with N ms before each of the site's replies
//                             (at 0 ms the median of several plays)
//   remote_bound_ratio_rttN   those against one frame request (307) round trip per picture
//   jump_round_trips_rttN, jump_ms_rttN   requests and time from a jump to a box not yet seen
//                             to its first picture
//   jump_between_keys_round_trips_rttN, jump_between_keys_ms_rttN   the same for a jump to a
//                             picture five past its key frame (the one asked is shown)
//   warm_fps                  pictures per second from the store kept on the drive
//   warm_cpu_us, decode_cpu_us, ratio   CPU per picture played warm against a plain decode
//   intelli_ms                the day summary (655, 384,000 bytes) fetched and a time line filled
#include "PlaybackConsoleStub.h"
#include "SimSiteSession.h"
#include "SiteSimProcess.h"
#include "playthreads/PlayThreadZidiruRemote.h"
#include "qdb/QUtil.h"
#include "session/ServiceManager.h"
#include "tools/ActiveMinutes.h"
#include "win/Path.h"
#include "TempFolder.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace
{
constexpr const char* kGuid = "0123456789ABCDEF0123456789ABCDEF";
const LONG kDay = CQTime::DAY_OF_1970 + 20423; // a recorded day
constexpr int kPictures = 60;
constexpr int kSlowPictures = 20; // at 100 ms a round trip
// A jump five pictures past a key frame: half way to the next one.
constexpr int kBetweenKeysSecond = 5;

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

class TimingConsole : public CPlaybackConsoleStub
{
public:
    BOOL ShowPlayFrame(const BYTE*, int, int, int, const CQTime&) override
    {
        // Counted here, before the play thread asks for the next picture.
        const size_t requests = m_requests ? m_requests() : 0;
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_times.empty())
            m_nFirstRequests = requests;
        m_times.push_back(Clock::now());
        m_changed.notify_all();
        return TRUE;
    }

    std::vector<Clock::time_point> WaitFor(size_t n)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait_for(lock, std::chrono::seconds(120), [&] { return m_times.size() >= n; });
        return m_times;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_times.clear();
    }
    std::function<size_t()> m_requests; // the site's requests so far
    size_t m_nFirstRequests = 0;        // ... when the first picture was shown

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Clock::time_point> m_times;
};

// A simulated site at a round-trip time, a session on it and a play thread of camera 1.
struct Rig
{
    Rig(const fs::path& dir, int nLatencyMs, BOOL bSave)
        : m_log(dir / ("cmd" + std::to_string(nLatencyMs) + ".log"))
    {
        m_console.m_bSave = bSave;
        m_console.m_requests = [this] { return Requests(); };
        if (!m_sim.Start({"--cameras", "4", "--guid", kGuid, "--latency",
                          std::to_string(nLatencyMs), "--command-log", m_log.string()}))
            std::exit(1);
        m_session = LogInToSimSite(m_sim);
        if (!m_session)
            std::exit(1);
        CQUtil::StringToSUID(kGuid, &m_info.GetSiteInformation()->siteSUID);
        m_thread = std::make_unique<CPlayThreadZidiruRemote>(
            &m_console, m_session->GetIndexRequester(), &m_info);
        m_thread->SelectCameras(0x1);
        m_thread->CreateQThread(nullptr, 0);
    }
    ~Rig()
    {
        m_thread->Exit();
        WaitForSingleObject(m_thread->GetEndEvent(), INFINITE);
    }
    size_t Requests() const
    {
        std::ifstream in(m_log);
        return size_t(std::count(std::istreambuf_iterator<char>(in), {}, '\n'));
    }
    // Plays forward from camera 1's first recorded second (or nSecond seconds later); the times
    // of the pictures shown.
    std::vector<Clock::time_point> Play(LONG day, int nPictures, Clock::time_point* pStart,
                                        size_t* pnFirstRequests, int nSecond = 0)
    {
        m_thread->SetPlayStatus(CQThreadPlay::STATUS_PAUSE, nullptr);
        while (m_thread->GetCurrPlayStatus() != CQThreadPlay::STATUS_PAUSE)
            std::this_thread::yield();
        m_console.Clear();
        const size_t before = Requests();
        *pStart = Clock::now();
        m_thread->SetPlayFirst();
        m_thread->SetPlayStartTime(CQTime(day, 600 * 6000 + nSecond * 100));
        m_thread->SetPlayStatus(CQThreadPlay::STATUS_PLAY, nullptr);
        const auto times = m_console.WaitFor(size_t(nPictures));
        if (pnFirstRequests)
            *pnFirstRequests = m_console.m_nFirstRequests - before;
        return times;
    }

    fs::path m_log;
    SiteSimProcess m_sim;
    std::unique_ptr<CServiceManager> m_session;
    CQIFManager m_info;
    TimingConsole m_console;
    std::unique_ptr<CPlayThreadZidiruRemote> m_thread;
};

double PerSecond(const std::vector<Clock::time_point>& times)
{
    if (times.size() < 2)
        return 0;
    return double(times.size() - 1) /
           std::chrono::duration<double>(times.back() - times.front()).count();
}

// Without a round trip to wait for, one play of kPictures lasts some 50 ms, and a busy machine
// moves its figure by a third from run to run: the median of the first play and
// kSteadyPlays - 1 more, between the two days, is what is printed.
constexpr int kSteadyPlays = 9;
double MedianFps(Rig& rig, double first)
{
    std::vector<double> fps = {first};
    Clock::time_point start;
    for (int i = 1; i < kSteadyPlays; ++i)
        fps.push_back(PerSecond(rig.Play(kDay + (i & 1), kPictures, &start, nullptr)));
    std::nth_element(fps.begin(), fps.begin() + kSteadyPlays / 2, fps.end());
    return fps[kSteadyPlays / 2];
}

// CPU per picture of a plain decode of the frames the store kept.
double PlainDecodeCpuUs(const std::string& folder)
{
    std::vector<std::vector<BYTE>> records;
    for (const auto& box : fs::directory_iterator(folder))
        for (int pos = 0; box.is_directory() && pos < 2000; ++pos)
        {
            std::ifstream in(box.path() / ("frame" + std::to_string(pos) + ".qfr"),
                             std::ios::binary);
            if (in)
                records.emplace_back(std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>());
        }
    CDecodeManager decoder;
    decoder.Create(QCODEC_H264, QDECODE_OUTPUT_YUY2);
    const double start = CpuSeconds();
    for (auto& record : records)
    {
        CQFrame2 frame;
        BYTE* pVideo = nullptr;
        DWORD dwVideo = 0;
        BYTE* pPicture = nullptr;
        DWORD dwPicture = 0;
        if (frame.Create(record.data(), DWORD(record.size()), 1) &&
            frame.GetVideoBuffer(&pVideo, &dwVideo))
            decoder.SetFrame(pVideo, dwVideo, &pPicture, &dwPicture);
    }
    return records.empty() ? 0 : (CpuSeconds() - start) * 1e6 / double(records.size());
}
} // namespace

int main()
{
    TempFolder home("norvale-bench-playback");
    setenv("NORVALE_HOME", (home.Path() / "station").c_str(), 1);
    fs::create_directories(home.Path() / "station");
    fs::current_path(home.Path() / "station");

    for (const int latency : {0, 20, 100})
    {
        Rig rig(home.Path(), latency, FALSE);
        Clock::time_point start;
        size_t requests = 0;
        // The first play warms the site (its clips are encoded on first use); the jump is
        // measured to another day, whose box the store has not seen.
        const int pictures = latency >= 100 ? kSlowPictures : kPictures;
        rig.Play(kDay, 2, &start, nullptr);
        const auto times = rig.Play(kDay + 1, pictures, &start, &requests);
        const double fps = latency == 0 ? MedianFps(rig, PerSecond(times)) : PerSecond(times);
        std::printf("remote_fps_rtt%d: %.1f\n", latency, fps);
        if (latency > 0)
            std::printf("remote_bound_ratio_rtt%d: %.2f\n", latency, fps / (1000.0 / latency));
        if (!times.empty())
        {
            std::printf("jump_round_trips_rtt%d: %zu\n", latency, requests);
            std::printf("jump_ms_rtt%d: %.1f\n", latency,
                        std::chrono::duration<double, std::milli>(times.front() - start).count());
        }
        // Camera 1 has a key frame every 10 s from 10:00:00; another day's box again.
        const auto between = rig.Play(kDay + 2, 1, &start, &requests, kBetweenKeysSecond);
        if (!between.empty())
        {
            std::printf("jump_between_keys_round_trips_rtt%d: %zu\n", latency, requests);
            std::printf("jump_between_keys_ms_rtt%d: %.1f\n", latency,
                        std::chrono::duration<double, std::milli>(between.front() - start).count());
        }
    }

    {
        Rig rig(home.Path(), 0, TRUE);
        Clock::time_point start;
        rig.Play(kDay, kPictures * 2, &start, nullptr); // fetches and keeps the frames
        const double cpu = CpuSeconds();
        const auto times = rig.Play(kDay, kPictures * 2, &start, nullptr);
        const double warmUs = (CpuSeconds() - cpu) * 1e6 / double(times.size());
        std::printf("warm_fps: %.1f\n", PerSecond(times));
        const double decodeUs =
            PlainDecodeCpuUs(fs::path(win::NativePath(rig.m_thread->GetStoreFolder())).string());
        std::printf("warm_cpu_us: %.1f\ndecode_cpu_us: %.1f\nratio: %.2f\n", warmUs, decodeUs,
                    decodeUs > 0 ? warmUs / decodeUs : 0.0);

        const auto t0 = Clock::now();
        CActiveMinutes minutes;
        rig.m_thread->RunIntelliSearch(CQTime(kDay, 0),
                                       [&](int, int camera, const CQTime& minute, int)
                                       {
                                           const int m = int(minute.GetCSecPDay() / 6000);
                                           minutes.SetActive(m, 1,
                                                             minutes.GetActive(m) | (1u << camera));
                                       });
        std::printf("intelli_ms: %.1f\n",
                    std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    return 0;
}
