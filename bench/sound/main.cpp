// bench/sound: plays camera 1 of a simulated site with sound (G.711 mu-law, quarter-second
// frames, a picture a second) through the play thread's sound pacing, the wave output and the
// recording device (it plays by the clock as a sound card would), and prints:
//   sound_underruns_per_min_rttN      gaps in the sound (the device ran dry and closed, or
//                                     waited for sound) per minute of play, N ms a round trip
//   sound_picture_offset_ms_mean_rttN, sound_picture_offset_ms_max_rttN
//                                     how far the sound heard was from each picture's time when
//                                     the picture was shown (positive: the sound was ahead)
//   play_cpu_ms_per_s_rttN            CPU of the whole program per second of play
#include "SimSiteSession.h"
#include "SiteSimProcess.h"
#include "TempFolder.h"
#include "live/PlayAudioWaveOut.h"
#include "live/WaveOut.h"
#include "playthreads/WaveOutAttach.h"
#include "FramePlayThread.h"
#include "qdb/SIBoxFrameID.h"
#include "session/RemoteIndexAdapter.h"
#include "session/ServiceManager.h"

#include "afx/AfxQt.h"
#include "win/Message.h"
#include "win/Sync.h"
#include "wmm/WaveOut.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace
{
constexpr const char* kGuid = "0123456789ABCDEF0123456789ABCDEF";
const LONG kDay = CQTime::DAY_OF_1970 + 20423; // a recorded day
constexpr DWORD kHour = 10;                    // camera 1 records from 10:00
constexpr int kPlaySeconds = 20;
constexpr double kPcmBytesPerSecond = 16000; // 8 kHz, 16-bit mono

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void Run(const fs::path& dir, int nLatencyMs)
{
    SiteSimProcess sim;
    if (!sim.Start({"--cameras", "4", "--guid", kGuid, "--sound", "1", "--latency",
                    std::to_string(nLatencyMs)}))
        std::exit(1);
    auto session = LogInToSimSite(sim);
    if (!session)
        std::exit(1);
    CRemoteIndexAdapter adapter;
    adapter.SetRequester(session->GetIndexRequester());
    CQTime found;
    tagIDENTIFY box{};
    int nBlock = 0;
    UINT nItems = 0;
    CSIBoxFrameID id;
    if (adapter.FindFrameIdByTime(CQTime(kDay, kHour * 360000), TRUE, 0, &found, &box, &nBlock,
                                  &nItems, &id) != 0)
        std::exit(1);

    auto recording = std::make_shared<wmm::WaveRecording>();
    wmm::SetWaveDeviceMakerForTest(wmm::MakeRecordingWaveDevices(recording));
    {
        CWaveOut wave(nullptr, nullptr);
        // One box of the site read in order, as a local source reads its data.
        UINT nNext = 0;
        double dFirstSound = -1;
        CFramePlayThread thread(
            [&](CQFrame2** ppFrame)
            {
                if (nNext >= nItems)
                    return 1;
                const int r = adapter.GetFrame(box, nNext++, FALSE, ppFrame);
                if (r == 0 && dFirstSound < 0 && (*ppFrame)->GetIndex()->IsAudioFrame())
                    dFirstSound = double((*ppFrame)->GetIndex()->GetCSec()) / 100;
                return r;
            },
            // The sound heard when a picture is shown, against the picture's time (seconds).
            [&](const CQTime& time)
            {
                const double heard =
                    dFirstSound + double(recording->PlayedBytes()) / kPcmBytesPerSecond;
                return heard - double(time.GetCSecPDay()) / 100;
            });
        AttachWaveOut(thread, &wave);
        const double cpu0 = CpuSeconds();
        const auto start = Clock::now();
        thread.StartWithSound(0);
        // The wave output's notices are handled here, as on the console's thread.
        while (Clock::now() - start < std::chrono::seconds(kPlaySeconds))
        {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            win::DispatchPending();
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const double cpu = CpuSeconds() - cpu0;
        thread.SetPlayStatus(CQThreadPlay::STATUS_STOPPED, nullptr);
        std::vector<double> offsets;
        for (const auto& shown : thread.GetShown())
            offsets.push_back(shown.stamp * 1000);
        // The first picture is shown as the play starts, before any sound.
        if (!offsets.empty())
            offsets.erase(offsets.begin());
        double sum = 0, worst = 0;
        for (double o : offsets)
        {
            sum += o;
            worst = std::max(worst, std::fabs(o));
        }
        const int gaps = recording->Underruns() + std::max(0, recording->Opens() - 1);
        std::printf("sound_underruns_per_min_rtt%d: %.2f\n", nLatencyMs, gaps * 60.0 / seconds);
        std::printf("sound_picture_offset_ms_mean_rtt%d: %.1f\n", nLatencyMs,
                    offsets.empty() ? 0.0 : sum / double(offsets.size()));
        std::printf("sound_picture_offset_ms_max_rtt%d: %.1f\n", nLatencyMs, worst);
        std::printf("sound_pictures_rtt%d: %zu\n", nLatencyMs, offsets.size());
        std::printf("play_cpu_ms_per_s_rtt%d: %.1f\n", nLatencyMs, cpu * 1000 / seconds);
        std::fflush(stdout);
    }
    win::DispatchPending();
    wmm::SetWaveDeviceMakerForTest(nullptr);
    (void)dir;
}
} // namespace

int main()
{
    TempFolder home("norvale-bench-sound");
    setenv("NORVALE_HOME", (home.Path() / "station").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    fs::create_directories(home.Path() / "station");
    fs::current_path(home.Path() / "station");
    AfxEnsureApplication();
    for (const int latency : {0, 20})
        Run(home.Path(), latency);
    return 0;
}
