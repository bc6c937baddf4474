// bench/local: a backup data set played on this station, and the scan of a drive's data sets.
// Prints "name: value" lines:
//   local_fps, plain_fps, ratio   camera 1's pictures a second through the play thread, the
//                                 console's hand-over and the display manager, against the plain
//                                 libavcodec decode of the same records (bench_decode's loop),
//                                 each the median of fifteen rounds over the records;
//                                 ratio the median of the rounds' plain_fps / local_fps;
//                                 yuy2_fps, ratio_yuy2 the same against the decode through
//                                 CDecodeManager with its YUY2 picture;
//                                 thread_fps, ratio_thread the play thread to a console that shows
//                                 nothing (what the display manager adds is the difference)
//   scan_ms, scan_ms_one_thread   the search source choice's reading of 100 data sets of 1,000
//                                 boxes each (site information, every box header, the period)
//                                 by its own scan, on the readers it uses and on one
//   underruns_per_minute          gaps in the sound while camera 1 plays with its sound
//   av_offset_ms_mean, _p95, _max  the sound heard against each picture's time when shown (the
//                                 mean with its sign, sound ahead positive; p95 and max of its
//                                 size)
// The bench's own thread stands for the console's user-interface thread: it sleeps in the event
// loop until a message or a wake comes, as the console's does.
// Usage: [TMPDIR=folder] bench_local [sound seconds]
#include "DecodeBench.h"
#include "PlaybackConsoleStub.h"
#include "DisplayPlaybackConsole.h"
#include "TempFolder.h"
#include "WaveOutConsoleStub.h"
#include "EventWait.h"
#include "afx/AfxQt.h"
#include "ddraw/DDraw.h"
#include "live/DDrawRenderer.h"
#include "live/DisplayManager.h"
#include "live/VideoViewDlg.h"
#include "live/WaveOut.h"
#include "playthreads/PlayThreadBoxUnit.h"
#include "qdb/BoxIndexWriter.h"
#include "qdb/QIFManager.h"
#include "qdb/QUtil.h"
#include "qdb/SearchDataSetScan.h"
#include "session/SessionConsole.h"
#include "fakeconsole/FakeSessionConsole.h"
#include "simmedia/SimDataSets.h"
#include "win/Message.h"
#include "wmm/WaveOut.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace
{
constexpr int kDataSets = 100;
constexpr int kBoxes = 1000;
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 960;
constexpr double kPcmBytesPerMs = 16.0; // 8 kHz, 16-bit mono
// Rounds over the records: each round plays them once every way of decoding, one right after the
// other, so the machine's speed, which drifts over seconds, is alike for the figures a ratio
// compares; the median round counts. Rounds of the same code differ by a tenth and more here:
// fifteen keep the median within a few per cent from one run to the next, in about a minute.
constexpr int kRounds = 15;

// The user-interface thread waits in Qt's event loop as the console's does (the view's repaints
// and the window queue run meanwhile); the threads that bring what it waits for wake it.
EventWait g_wait;

template <class Done> bool PumpUntil(Done done, double seconds)
{
    return g_wait.Until(done, unsigned(seconds * 1000));
}

// Waits for the play thread's end, which may need the window queue's answers; false after the
// time (seconds).
bool PumpUntilEnded(CQThreadPlay& thread, double seconds)
{
    // Nothing wakes the loop at the thread's end: it is looked at between short slices.
    constexpr unsigned kEndLookMs = 10;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    const auto ended = [&]
    { return WaitForSingleObject(thread.GetEndEvent(), 0) == WAIT_OBJECT_0; };
    while (!g_wait.Until(ended, kEndLookMs))
    {
        if (Clock::now() > end)
            return false;
    }
    return true;
}

LONG FirstDay(const SimDataSetOptions& options)
{
    CQTime t;
    TIME_ZONE_INFORMATION utc{};
    t.SetLocalTime(options.nStartYear, options.nStartMonth, 1, 0, 0, 0, 0, &utc, 0);
    return t.GetTotalDay();
}

// The median of the figures (of an odd count).
double Median(std::vector<double> figures)
{
    if (figures.empty())
        return 0;
    std::nth_element(figures.begin(), figures.begin() + figures.size() / 2, figures.end());
    return figures[figures.size() / 2];
}

// Pictures a second of each way of decoding, round by round.
struct DecodeRounds
{
    std::vector<double> plain, yuy2, local, thread;
    // The median over the rounds of one figure divided by another of the same round.
    static double MedianRatio(const std::vector<double>& a, const std::vector<double>& b)
    {
        std::vector<double> ratios;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            ratios.push_back(b[i] > 0 ? a[i] / b[i] : 0);
        return Median(ratios);
    }
};

// The video view over the screen, as the console shows a search.
struct Screen
{
    CFakeSessionConsole owner;
    CDisplayManager display{&owner};
    Screen()
    {
        DDrawSetScreenSize(kScreenWidth, kScreenHeight);
        DDrawResetState();
        owner.m_pDisplayManager = &display;
        g_pMainDlgLink = &owner;
        display.SetDisplayAreas(0, 0, kScreenWidth, kScreenHeight, 0, 0, kScreenWidth,
                                kScreenHeight);
        display.CreateView();
        SetVideoViewMode(2);
        display.SetCameraSet(CBitSet(CDisplayManager::TILES, 0x1));
        display.SetDivision(1);
    }
    ~Screen()
    {
        display.DestroyView();
        QCoreApplication::processEvents();
        g_pMainDlgLink = nullptr;
        SetVideoViewMode(0);
    }
};

// Camera 1's picture records of the data set, in order.
std::vector<BenchFrame> PictureRecords(const std::string& folder, const CQIFManager& site, LONG day)
{
    std::vector<BenchFrame> frames;
    CRCBoxUnitSearch2 source;
    if (source.Create(folder.c_str(), site.GetSiteInformation()->siteSUID, &site) != 0)
        return frames;
    source.SetCameraSelect(0x1);
    const CQTime start(day, 0);
    CQFrame2* p = nullptr;
    for (int r = source.ReadFrame(0xE30000, &start, -1, nullptr, &p); r == 0;
         r = source.ReadFrame(0x420000, nullptr, -1, nullptr, &p))
    {
        std::unique_ptr<CQFrame2> frame(p);
        BYTE* pData = nullptr;
        DWORD dwLength = 0;
        if (!frame->GetIndex()->IsAudioFrame() && frame->GetBuffer(&pData, &dwLength))
            frames.push_back({0, std::vector<BYTE>(pData, pData + dwLength)});
    }
    return frames;
}

// Counts the pictures a play thread hands over, showing none.
class CountingConsole : public CPlaybackConsoleStub
{
public:
    BOOL ShowPlayPlanes(const CDecodedPicture&, int, const CQTime& time) override
    {
        return ShowPlayFrame(nullptr, 0, 0, 0, time);
    }
    BOOL ShowPlayFrame(const BYTE*, int, int, int, const CQTime& time) override
    {
        ++m_nShown;
        if (m_onShown)
            m_onShown(time);
        return TRUE;
    }
    std::atomic<long> m_nShown{0};
    std::function<void(const CQTime&)> m_onShown;
};

// Pictures a second of camera 1 played through the play thread into the console.
template <class Console>
double PlayFps(Console& console, const std::string& folder, const CQIFManager& site, LONG day,
               long nPictures, std::function<void(CQThreadPlay*)> bind)
{
    CPlayThreadBoxUnit thread(&console, folder.c_str(), site.GetSiteInformation()->siteSUID, &site);
    bind(&thread);
    Clock::time_point first, last;
    console.m_onShown = [&](const CQTime&)
    {
        const auto now = Clock::now();
        if (console.m_nShown == 1)
            first = now;
        last = now;
        if (console.m_nShown >= nPictures)
            g_wait.Wake();
    };
    thread.SelectCameras(0x1);
    thread.CreateQThread(nullptr, 0);
    thread.SetPlayFirst();
    thread.SetPlayStartTime(CQTime(day, 0));
    thread.SetPlayStatus(STATUS_PLAY, nullptr);
    PumpUntil([&] { return console.m_nShown >= nPictures; }, 120);
    thread.Exit();
    WaitForSingleObject(thread.GetEndEvent(), INFINITE);
    const double seconds = std::chrono::duration<double>(last - first).count();
    return seconds > 0 ? double(console.m_nShown - 1) / seconds : 0;
}

// ... into the display manager, as the console hands them over.
double LocalFps(const std::string& folder, const CQIFManager& site, LONG day, long nPictures)
{
    Screen screen;
    CDisplayPlaybackConsole console(screen.display, &screen.owner);
    return PlayFps(console, folder, site, day, nPictures,
                   [&](CQThreadPlay* p) { console.SetThread(p); });
}

// ... to a console that shows none (the play thread and the source alone).
double ThreadFps(const std::string& folder, const CQIFManager& site, LONG day, long nPictures)
{
    CountingConsole console;
    return PlayFps(console, folder, site, day, nPictures, [](CQThreadPlay*) {});
}

// Every way of decoding, kRounds times over the records. A round plays the ways in an order
// that puts the two figures of each ratio next to each other (thread, plain, local, yuy2), and
// every other round plays them backwards: a drift of the machine's speed within a round then
// weighs on both figures of a ratio alike, and neither figure always comes first.
DecodeRounds PlayRounds(const std::vector<BenchFrame>& records, const std::string& folder,
                        const CQIFManager& site, LONG day)
{
    const long nRecords = long(records.size());
    DecodeRounds rounds;
    const std::function<void()> ways[] = {
        [&] { rounds.thread.push_back(ThreadFps(folder, site, day, nRecords)); },
        [&] { rounds.plain.push_back(PlainDecode(g_aBenchStream[0], records, 1).Fps()); },
        [&] { rounds.local.push_back(LocalFps(folder, site, day, nRecords)); },
        [&] { rounds.yuy2.push_back(ManagerDecode(g_aBenchStream[0], records, 1).Fps()); },
    };
    for (int i = 0; i < kRounds; ++i)
    {
        if (i % 2 == 0)
            std::for_each(std::begin(ways), std::end(ways), [](const auto& way) { way(); });
        else
            std::for_each(std::rbegin(ways), std::rend(ways), [](const auto& way) { way(); });
    }
    return rounds;
}

double ScanSetsMs(const std::vector<fs::path>& sets, int nThreads);

// Writes 100 data sets of 1,000 boxes under the source folder; the data sets.
std::vector<fs::path> WriteScanSets(const fs::path& source)
{
    tagQDBSITEINFORMATION_3 info = CQIFManager::NewSiteInformation();
    info.dwTimeZonePresent = 1;
    CSIBoxIndex index{};
    index.byFrameType = QFRAME_TYPE_KEY;
    for (int d = 0; d < kDataSets; ++d)
    {
        const fs::path set = source / ("SET" + std::to_string(d));
        fs::create_directories(set);
        CQIFManager().WriteQIF((set / "qsinfo.qif").c_str(), &info);
        for (int b = 0; b < kBoxes; ++b)
        {
            // Two records a box: the header's first and last times are read from them.
            CBoxIndexWriter writer(b % 3 == 0 ? 0x100 : 0x300, DWORD(b), LONG(b), "BENCH");
            index.id = QMakeFrameId(0, 740000 + DWORD(b), 100);
            writer.Add(index, 0, 64);
            index.id = QMakeFrameId(0, 740000 + DWORD(b), 200);
            writer.Add(index, 64, 64);
            const std::vector<BYTE> bytes = writer.Build();
            char name[32];
            snprintf(name, sizeof name, "/%08d.bix", b);
            if (FILE* f = fopen((set.string() + name).c_str(), "wb"))
            {
                fwrite(bytes.data(), 1, bytes.size(), f);
                fclose(f);
            }
        }
    }
    std::vector<fs::path> sets;
    for (const auto& entry : fs::directory_iterator(source))
        sets.push_back(entry.path());
    return sets;
}

// Reads the data sets as the search source choice does, through its own scan of the source
// folder (each data set's site information, every box header, the period), on nThreads readers.
double ScanSetsMs(const std::vector<fs::path>& sets, int nThreads)
{
    const std::string source = sets.empty() ? std::string() : sets.front().parent_path().string();
    CSearchDataSetScan::DataSets found;
    const auto start = Clock::now();
    CSearchDataSetScan::ScanSourceFolder(source.c_str(), SST_BACKUP_DATA, found, nThreads);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (found.size() != sets.size())
        fprintf(stderr, "scan listed %zu data sets of %zu\n", found.size(), sets.size());
    return ms;
}

struct SoundFigures
{
    double dUnderrunsPerMinute = 0;
    double dOffsetMeanMs = 0;
    double dOffsetMaxMs = 0;
    double dOffsetP95Ms = 0; // of the offsets' sizes
};

// Camera 1 with its sound: the gaps in the sound and the sound heard at each picture against
// the picture's own time.
SoundFigures Sound(const std::string& folder, const CQIFManager& site, LONG day, long nPictures)
{
    SoundFigures figures;
    auto recording = std::make_shared<wmm::WaveRecording>();
    const wmm::WaveDeviceMaker previous =
        wmm::SetWaveDeviceMakerForTest(wmm::MakeRecordingWaveDevices(recording));
    WaveOutConsoleStub waveConsole;
    auto wave = std::make_unique<CWaveOut>(nullptr, &waveConsole);
    Screen screen;
    CDisplayPlaybackConsole console(screen.display, &screen.owner);
    std::mutex lock;
    std::vector<std::pair<LONG, ULONGLONG>> shown; // picture centisecond, sound heard
    console.m_onShown = [&](const CQTime& time)
    {
        // The pictures shown after the count, while the play is being stopped, hear a sound
        // that is no longer fed.
        if (console.m_nShown > nPictures)
            return;
        const ULONGLONG heard = recording->PlayedBytes();
        std::lock_guard<std::mutex> guard(lock);
        shown.emplace_back(time.GetCSecPDay(), heard);
        if (console.m_nShown >= nPictures)
            g_wait.Wake();
    };
    {
        CPlayThreadBoxUnit thread(&console, folder.c_str(), site.GetSiteInformation()->siteSUID,
                                  &site);
        console.SetThread(&thread);
        thread.AttachWaveOut(wave.get());
        thread.EnableAudio(true);
        thread.SetAudioPlayback(1, 0);
        thread.SelectCameras(0x1);
        thread.CreateQThread(nullptr, 0);
        thread.SetPlayFirst();
        thread.SetPlayStartTime(CQTime(day, 0));
        const auto start = Clock::now();
        thread.SetPlayStatus(CQThreadPlay::STATUS_PLAY, nullptr);
        PumpUntil([&] { return console.m_nShown >= nPictures; }, 600);
        const double minutes = std::chrono::duration<double>(Clock::now() - start).count() / 60.0;
        figures.dUnderrunsPerMinute = minutes > 0 ? recording->Underruns() / minutes : 0;
        thread.SetPlayStatus(CQThreadPlay::STATUS_STOPPED, nullptr);
        thread.Exit();
        PumpUntilEnded(thread, 60);
    }
    wave.reset();
    win::DispatchPending();
    wmm::SetWaveDeviceMakerForTest(previous);
    // The sound starts with the first picture; each later picture is compared with it.
    double sum = 0;
    size_t n = 0;
    std::vector<double> sizes;
    for (size_t i = 1; i < shown.size(); ++i)
    {
        const double pictureMs = double(shown[i].first - shown[0].first) * 10.0;
        const double soundMs = double(shown[i].second) / kPcmBytesPerMs;
        const double offset = soundMs - pictureMs;
        sum += offset;
        figures.dOffsetMaxMs = std::max(figures.dOffsetMaxMs, std::fabs(offset));
        sizes.push_back(std::fabs(offset));
        ++n;
    }
    figures.dOffsetMeanMs = n ? sum / double(n) : 0;
    std::sort(sizes.begin(), sizes.end());
    if (!sizes.empty())
        figures.dOffsetP95Ms = sizes[sizes.size() * 95 / 100];
    return figures;
}
} // namespace

int main(int argc, char** argv)
{
    const int nSoundSeconds = argc > 1 ? std::max(5, atoi(argv[1])) : 20;
    TempFolder home("norvale-bench-local"); // much data: TMPDIR may place it elsewhere
    setenv("NORVALE_HOME", (home.Path() / "station").c_str(), 1);
    fs::create_directories(home.Path() / "station");
    fs::current_path(home.Path() / "station");
    AfxEnsureApplication();

    SimDataSetOptions options;
    options.nCameras = 2;
    options.nMonths = 1;
    options.nDaysPerMonth = 1;
    options.nSeconds = std::max(nSoundSeconds, 60);
    options.nFps = 25;
    const std::string drive = (home.Path() / "drive").string();
    std::string error;
    if (!WriteSimDataSet("BACKUP", drive, options, &error))
    {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const std::string folder = SimDataSetFolder("BACKUP", drive);
    CQIFManager site;
    site.ReadQIF((folder + "/qsinfo.qif").c_str(), 0);
    const LONG day = FirstDay(options);

    const std::vector<BenchFrame> records = PictureRecords(folder, site, day);
    const DecodeRounds rounds = PlayRounds(records, folder, site, day);
    printf("local_pictures: %zu\n", records.size());
    printf("local_fps: %.1f\n", Median(rounds.local));
    printf("plain_fps: %.1f\n", Median(rounds.plain));
    printf("ratio: %.3f\n", DecodeRounds::MedianRatio(rounds.plain, rounds.local));
    printf("yuy2_fps: %.1f\n", Median(rounds.yuy2));
    printf("ratio_yuy2: %.3f\n", DecodeRounds::MedianRatio(rounds.yuy2, rounds.local));
    printf("thread_fps: %.1f\n", Median(rounds.thread));
    printf("ratio_thread: %.3f\n", DecodeRounds::MedianRatio(rounds.plain, rounds.thread));

    const std::vector<fs::path> sets = WriteScanSets(home.Path() / "scan");
    ScanSetsMs(sets, 1); // the first read of the files after writing them is not the scan's
    printf("scan_ms_one_thread: %.1f\n", ScanSetsMs(sets, 1));
    printf("scan_ms: %.1f\n", ScanSetsMs(sets, CSearchDataSetScan::ScanReaders()));

    const SoundFigures sound = Sound(folder, site, day, long(nSoundSeconds) * options.nFps);
    printf("underruns_per_minute: %.2f\n", sound.dUnderrunsPerMinute);
    printf("av_offset_ms_mean: %.1f\n", sound.dOffsetMeanMs);
    printf("av_offset_ms_p95: %.1f\n", sound.dOffsetP95Ms);
    printf("av_offset_ms_max: %.1f\n", sound.dOffsetMaxMs);
    return 0;
}
