// Playing a site's recordings against the site simulator on 127.0.0.1: forward and backward
// across boxes, steps and jumps, the growing box of today. Each shown picture's stamp is read
// back from the decoded picture, so what is checked is what the operator would see.
#include "PictureDifference.h"
#include "PlaybackConsoleStub.h"
#include "SimSiteSession.h"
#include "SiteSimProcess.h"
#include "playthreads/PlayThreadZidiruRemote.h"
#include "qdb/QFrame2.h"
#include "qdb/QIFManager.h"
#include "qdb/QUtil.h"
#include "session/ProtocolTimeout.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "simmedia/SimStamp.h"
#include "tools/ActiveMinutes.h"
#include "ResidentMemory.h"
#include "TempFolder.h"
#include "WaitUntil.h"
#include "win/Path.h"
#include "win/Message.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
constexpr const char* kGuid = "0123456789ABCDEF0123456789ABCDEF";
const LONG kDay = CQTime::DAY_OF_1970 + 20423; // 2025-12-01, a recorded day
constexpr auto kWait = std::chrono::seconds(60);

CQTime At(LONG day, int hour, int minute, int second)
{
    return CQTime(day, ((hour * 60 + minute) * 60 + second) * 100);
}

struct Shown
{
    int camera;
    DWORD stampCamera, stampPicture;
    CQTime time;
    int controls = -1; // the search controls' state as it was shown
    bool operator==(const Shown& o) const
    {
        return camera == o.camera && stampPicture == o.stampPicture && time == o.time;
    }
};

std::ostream& operator<<(std::ostream& os, const Shown& s)
{
    return os << "{camera " << s.camera << " picture " << s.stampPicture << " at "
              << s.time.GetCSecPDay() / 100 << " s}";
}

// The console as the play thread sees it: records what is shown, lets the test wait for it.
class RecordingConsole : public CPlaybackConsoleStub
{
public:
    BOOL ShowPlayFrame(const BYTE* pPicture, int nWidth, int nHeight, int nCamera,
                       const CQTime& time) override
    {
        Shown s{nCamera, 99, 999, time, m_notices.GetSearchControlsTold()};
        ReadSimStamp(pPicture, nWidth, nHeight, &s.stampCamera, &s.stampPicture);
        if (m_onShown)
            m_onShown(s);
        std::lock_guard<std::mutex> guard(m_lock);
        m_shown.push_back(s);
        if (m_bKeepPictures)
            m_pictures.emplace_back(pPicture, pPicture + size_t(nWidth) * nHeight * 2);
        m_changed.notify_all();
        return TRUE;
    }
    // The pictures shown (packed YUY2), in their order, once kept.
    std::vector<std::vector<BYTE>> Pictures()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_pictures;
    }
    // Before the pictures come.
    bool m_bKeepPictures = false;
    // Runs on the play thread for each picture shown; set before the thread starts.
    std::function<void(const Shown&)> m_onShown;
    // The pictures shown once at least n were.
    std::vector<Shown> WaitFor(size_t n)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait_for(lock, kWait, [&] { return m_shown.size() >= n; });
        return m_shown;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_shown.clear();
        m_pictures.clear();
    }
    // The controls' state when each picture was shown: as the console would leave them
    // (disabled by a play or a jump under way, enabled again at its end).
    std::vector<int> ControlsAtShow()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        std::vector<int> states;
        for (const Shown& s : m_shown)
            states.push_back(s.controls);
        return states;
    }
    // The position the console shows: given to a thread that is to play one day only (any day
    // is taken without it), a frame of another day is refused as the console's is.
    CPlayPosition m_position;

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Shown> m_shown;
    std::vector<std::vector<BYTE>> m_pictures;
};

class RemotePlaybackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(m_dir / "station");
        setenv("NORVALE_HOME", (m_dir / "station").c_str(), 1);
        m_oldCwd = fs::current_path();
        fs::current_path(m_dir / "station");
        SetProtocolTimeoutScale(0.2);
    }
    void TearDown() override
    {
        EndThread();
        m_session.reset();
        SetProtocolTimeoutScale(1.0);
        fs::current_path(m_oldCwd);
        unsetenv("NORVALE_HOME");
    }

    void Open(std::vector<std::string> args = {})
    {
        args.insert(args.end(), {"--cameras", "4", "--guid", kGuid, "--command-log",
                                 (m_dir / "cmd.log").string()});
        ASSERT_TRUE(m_sim.Start(args));
        m_session = LogInToSimSite(m_sim);
        ASSERT_NE(m_session, nullptr);
        // The site information names the site as its login reply does, so that each test's
        // store is the site's own folder and not the one of an all-zero id.
        m_info.GetSiteInformation()->siteSUID = m_session->GetSiteSUID();
        ASSERT_NE(m_info.GetSiteInformation()->siteSUID.Data1, 0u) << "the --guid given";
        m_thread = std::make_unique<CPlayThreadZidiruRemote>(
            &m_console, m_session->GetIndexRequester(), &m_info);
        m_thread->SetPlayNotices(&m_console.m_notices);
        ASSERT_TRUE(m_thread->IsReadControllerCreate());
    }

    // Before Start: the play shows the day only.
    void ShowDay(LONG nDay)
    {
        m_console.m_position.Set(At(nDay, 12, 0, 0));
        m_thread->SetPlayPosition(&m_console.m_position);
    }

    void Start(DWORD dwCameras)
    {
        m_thread->SelectCameras(dwCameras);
        ASSERT_TRUE(m_thread->CreateQThread(nullptr, 0));
    }

    // Moves to the time and runs a status from there.
    void Go(const CQTime& time, int nStatus)
    {
        // The step under way ends before the pause is taken up: nothing of it is counted.
        m_thread->SetPlayStatus(CQThreadPlay::STATUS_PAUSE, nullptr);
        ASSERT_TRUE(
            WaitUntil([&] { return m_thread->GetCurrPlayStatus() == CQThreadPlay::STATUS_PAUSE; }));
        m_console.Clear();
        m_thread->SetPlayFirst();
        m_thread->SetPlayStartTime(time);
        m_thread->SetPlayStatus(nStatus, nullptr);
    }

    void EndThread()
    {
        if (!m_thread)
            return;
        m_thread->Exit();
        WaitForSingleObject(m_thread->GetEndEvent(), INFINITE);
        m_thread.reset();
    }

    std::string CommandLog() const
    {
        std::ifstream in(m_dir / "cmd.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TempFolder m_tmp{"norvale-playback"};
    const fs::path m_dir = m_tmp.Path();
    fs::path m_oldCwd;
    SiteSimProcess m_sim;
    std::unique_ptr<CServiceManager> m_session;
    CQIFManager m_info;
    RecordingConsole m_console;
    std::unique_ptr<CPlayThreadZidiruRemote> m_thread;
};

// Camera 4's last 20 seconds of continuous recording (box 10:00, second index block) and then,
// in the next box, camera 1's motion frames (one every 2 s): in order, each once.
std::vector<Shown> ForwardAcrossBoxes()
{
    std::vector<Shown> want;
    for (int s = 280; s < 300; ++s)
        want.push_back({3, 3, DWORD(s % 30), At(kDay, 10, 34, s - 240)});
    for (int k = 0; k < 10; ++k)
        want.push_back({0, 0, DWORD(k), At(kDay, 12, 0, 2 * k)});
    return want;
}
} // namespace

TEST_F(RemotePlaybackTest, PlaysForwardAndBackwardAcrossBoxes)
{
    Open();
    Start(0xF);
    Go(At(kDay, 10, 34, 40), CQThreadPlay::STATUS_PLAY);
    const std::vector<Shown> want = ForwardAcrossBoxes();
    std::vector<Shown> shown = m_console.WaitFor(want.size());
    ASSERT_GE(shown.size(), want.size());
    shown.resize(want.size());
    EXPECT_EQ(shown, want);

    // Backward plays key frames only, back across the boxes.
    Go(At(kDay, 12, 0, 30), CQThreadPlay::STATUS_BACK_PLAY);
    const std::vector<Shown> back = {{0, 0, 10, At(kDay, 12, 0, 20)},
                                     {0, 0, 0, At(kDay, 12, 0, 0)},
                                     {3, 3, 20, At(kDay, 10, 34, 50)},
                                     {3, 3, 10, At(kDay, 10, 34, 40)}};
    shown = m_console.WaitFor(back.size());
    ASSERT_GE(shown.size(), back.size());
    shown.resize(back.size());
    EXPECT_EQ(shown, back);
}

// A recorded frame (308) whose index says 65535 x 65535 is refused before anything is sized from
// it, and counted, as a damaged reply; leaving the search ends and the process stays small.
TEST_F(RemotePlaybackTest, ARecordedFrameOfAnImpossiblePictureSizeIsRefused)
{
    Open({"--fault", "huge-picture@307"});
    const unsigned long refusedBefore = CQFrame2::GetRefusedPictureSizes();
    Start(0xF);
    Go(At(kDay, 10, 34, 40), CQThreadPlay::STATUS_PLAY);
    EXPECT_TRUE(WaitUntil([&] { return CQFrame2::GetRefusedPictureSizes() == refusedBefore + 1; }));
    EndThread();
    EXPECT_LT(ResidentBytes(), kMostResidentBytes);
}

// Steps, a jump onto a dependent frame (decoded up from its key frame), the day's start and end,
// and the time check the console asks before it plays from a time.
TEST_F(RemotePlaybackTest, StepsAndJumps)
{
    Open();
    m_thread->SelectCameras(0xF);
    m_thread->SetPlayFirst();
    m_thread->SetPlayStartTime(At(kDay, 10, 10, 0));
    EXPECT_EQ(m_thread->GotoPlayTime(1), 0) << "camera 2 records from 10:10";
    m_thread->SetPlayFirst();
    m_thread->SetPlayStartTime(At(kDay, 10, 5, 30));
    EXPECT_EQ(m_thread->GotoPlayTime(1), 2801) << "the next frame is minutes away";
    ASSERT_TRUE(m_thread->CreateQThread(nullptr, 0));

    const struct
    {
        CQTime at;
        int status;
        Shown want;
    } cases[] = {
        {At(kDay, 10, 10, 5), CQThreadPlay::STATUS_STEP_FORWARD, {1, 1, 5, At(kDay, 10, 10, 5)}},
        {At(kDay, 10, 10, 25), CQThreadPlay::STATUS_STEP_FORWARD, {1, 1, 25, At(kDay, 10, 10, 25)}},
        {At(kDay, 10, 20, 0), CQThreadPlay::STATUS_STEP_FORWARD, {2, 2, 0, At(kDay, 10, 20, 0)}},
        {At(kDay, 10, 20, 15),
         CQThreadPlay::STATUS_STEP_BACKWARD,
         {2, 2, 10, At(kDay, 10, 20, 10)}},
        // The day's last key frame comes first (the camera's pictures after it follow).
        {At(kDay, 9, 0, 0), CQThreadPlay::STATUS_DAY_END, {3, 3, 20, At(kDay, 12, 3, 40)}},
        {At(kDay, 15, 0, 0), CQThreadPlay::STATUS_DAY_START, {0, 0, 0, At(kDay, 10, 0, 0)}},
    };
    for (const auto& c : cases)
    {
        Go(c.at, c.status);
        const std::vector<Shown> shown = m_console.WaitFor(1);
        ASSERT_FALSE(shown.empty()) << c.status;
        EXPECT_EQ(shown[0], c.want) << c.status;
    }
    // The day's end is asked from its last second, not from the start of its last minute.
    EXPECT_NE(CommandLog().find("311 day=" + std::to_string(kDay) + " csec=86399"),
              std::string::npos)
        << CommandLog();
    // A step forward without a jump: the next frame of the stream.
    m_console.Clear();
    m_thread->SetPlayStatus(CQThreadPlay::STATUS_STEP_FORWARD, nullptr);
    const std::vector<Shown> next = m_console.WaitFor(1);
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(next[0].time, At(kDay, 10, 0, 1));
}

// A jump between two key frames shows the picture asked, and the pictures after it, each as it
// is decoded from its key frame: camera 4 records a picture a second, a key frame every 10 s,
// each other picture depending on the one before. The stamp of each picture shown tells its
// time.
TEST_F(RemotePlaybackTest, AfterAJumpBetweenKeyFramesEachPictureIsDecodedFromItsKeyFrame)
{
    m_console.m_bKeepPictures = true;
    Open();
    Start(0x8);
    // 10:34:40 to 10:34:50 played from their key frame.
    constexpr int kClean = 11;
    const auto stampOf = [](int second) { return DWORD((280 + second - 40) % 30); };
    Go(At(kDay, 10, 34, 40), CQThreadPlay::STATUS_PLAY);
    ASSERT_GE(m_console.WaitFor(kClean).size(), size_t(kClean));
    const std::vector<std::vector<BYTE>> clean = m_console.Pictures();
    const std::vector<Shown> cleanShown = m_console.WaitFor(0);
    for (int i = 0; i < kClean; ++i)
        ASSERT_EQ(cleanShown[i], (Shown{3, 3, stampOf(40 + i), At(kDay, 10, 34, 40 + i)})) << i;

    const auto expectClean = [&](int from, size_t count, const char* what)
    {
        const std::vector<Shown> shown = m_console.WaitFor(count);
        const std::vector<std::vector<BYTE>> pictures = m_console.Pictures();
        ASSERT_GE(shown.size(), count) << what;
        for (size_t i = 0; i < count; ++i)
        {
            const int second = from + int(i);
            EXPECT_EQ(shown[i], (Shown{3, 3, stampOf(second), At(kDay, 10, 34, second)}))
                << what << " " << i;
            EXPECT_LT(MeanDifference(pictures[i], clean[size_t(second - 40)]), kSamePicture)
                << what << " 10:34:" << second;
        }
    };
    // A play from 10:34:45 up to the next key frame and past it.
    Go(At(kDay, 10, 34, 45), CQThreadPlay::STATUS_PLAY);
    expectClean(45, 6, "play");
    // The spinner's time, then Next; and Next once more.
    Go(At(kDay, 10, 34, 47), CQThreadPlay::STATUS_STEP_FORWARD);
    expectClean(47, 1, "step");
    ASSERT_TRUE(
        WaitUntil([&] { return m_thread->GetCurrPlayStatus() == CQThreadPlay::STATUS_STOPPED; }));
    m_console.Clear();
    m_thread->SetPlayStatus(CQThreadPlay::STATUS_STEP_FORWARD, nullptr);
    expectClean(48, 1, "next step");
}

// Play stops where the day shown ends: the site's later days are neither shown nor fetched
// frame after frame.
TEST_F(RemotePlaybackTest, PlayStopsAtTheEndOfTheDayShown)
{
    Open();
    ShowDay(kDay);
    Start(0xF);
    Go(At(kDay, 12, 3, 30), CQThreadPlay::STATUS_PLAY);
    ASSERT_TRUE(
        WaitUntil([&] { return m_thread->GetCurrPlayStatus() == CQThreadPlay::STATUS_STOPPED; }));
    const std::vector<Shown> shown = m_console.WaitFor(0);
    ASSERT_FALSE(shown.empty()) << "the day's last minute was played";
    for (const Shown& s : shown)
        EXPECT_EQ(s.time.GetTotalDay(), kDay) << s;
    // Nothing of a later day's box is asked for: not its header, index or frames.
    const std::string log = CommandLog();
    size_t later = 0;
    for (const char* request : {"305 box=", "307 box=", "309 box="})
        for (size_t at = log.find(request); at != std::string::npos; at = log.find(request, at + 1))
            later += std::stoul(log.substr(at + 8)) / 24 > DWORD(kDay);
    EXPECT_EQ(later, 0u) << "nothing fetched past the day's edge\n" << log;
}

// Today's last box grows while it is played: the play follows it as the site writes more, at
// normal speed every picture, at a raised speed its key frames only.
TEST_F(RemotePlaybackTest, FollowsTodaysGrowingBox)
{
    const LONG today = CQTime::DAY_OF_1970 + 20463;
    const struct
    {
        long skip;
        int step; // between the pictures shown, of camera 4's motion pictures (one every 2 s)
    } speeds[] = {{0, 1}, {5, 10}};
    for (const auto& speed : speeds)
    {
        Open();
        const SYSTEMTIME clock{2026, 1, 0, 10, 11, 0, 0, 0};
        ASSERT_TRUE(m_session->SetSiteTime(clock));
        // The clock is set on the control link: the recordings are asked on the other one.
        ASSERT_TRUE(WaitUntil(
            [&] { return CommandLog().find("793 clock=2026-01-10") != std::string::npos; }));
        const size_t logStart = CommandLog().size();
        m_thread->SetFrameSkipCnt(speed.skip);
        Start(0x8); // camera 4's motion minute lies in the part of the box not yet written
        Go(At(today, 12, 0, 0), CQThreadPlay::STATUS_PLAY);
        const size_t count = size_t(30 / speed.step);
        std::vector<Shown> shown = m_console.WaitFor(count);
        ASSERT_GE(shown.size(), count) << speed.skip;
        for (size_t i = 0; i < count; ++i)
        {
            const int k = int(i) * speed.step;
            EXPECT_EQ(shown[i], (Shown{3, 3, DWORD(k), At(today, 12, 3, 2 * k)}))
                << speed.skip << " " << k;
        }
        const std::string log = CommandLog().substr(logStart);
        const std::string header = "305 box=" + std::to_string(today * 24 + 12);
        size_t reads = 0;
        for (size_t at = log.find(header); at != std::string::npos; at = log.find(header, at + 1))
            ++reads;
        EXPECT_GE(reads, 3u) << speed.skip << ": the box's header read again as it grew";
        EndThread();
        m_session.reset();
        m_sim.Kill(SIGTERM);
        m_console.Clear();
    }
}

// The day's summary is asked while the play goes on: it runs on the play thread between two
// pictures, its records reach the caller, and the play goes on after it.
TEST_F(RemotePlaybackTest, DaySummaryRunsBetweenPictures)
{
    Open();
    Start(0x1);
    Go(At(kDay, 10, 0, 0), CQThreadPlay::STATUS_PLAY);
    ASSERT_FALSE(m_console.WaitFor(1).empty());
    int continuous = 0, motion = 0;
    ASSERT_EQ(m_thread->RunIntelliSearch(CQTime(kDay, 0),
                                         [&](int kind, int, const CQTime& minute, int)
                                         {
                                             EXPECT_EQ(minute.GetCSecPDay() % 6000, 0);
                                             (kind == 1 ? continuous : motion)++;
                                         }),
              0);
    EXPECT_EQ(continuous, 4 * 5);
    EXPECT_EQ(motion, 4);
    const size_t shown = m_console.WaitFor(1).size();
    EXPECT_GT(m_console.WaitFor(shown + 5).size(), shown) << "the play goes on";
}

// The video view learns of each status change from a posted message.
TEST_F(RemotePlaybackTest, StatusChangesArePostedToTheView)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "RemotePlaybackTestView";
    RegisterClass(&wc);
    const HWND hWnd = CreateWindowEx(0, wc.lpszClassName, "view", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                     nullptr, nullptr, nullptr);
    constexpr UINT kStatusMessage = WM_APP + 7;
    Open();
    CPlayControl& control = *m_thread;
    control.SetStatusNotify(hWnd, kStatusMessage);
    Start(0x1);
    control.SetPlayStatus(STATUS_PAUSE, 0);
    std::vector<int> told;
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            MSG msg;
            while (PeekMessage(&msg, hWnd, kStatusMessage, kStatusMessage, PM_REMOVE))
                told.push_back(int(msg.wParam));
            return !told.empty() && told.back() == STATUS_PAUSE;
        }));
    control.SetStatusNotify(nullptr, 0);
    EndThread();
    DestroyWindow(hWnd);
}

// Leaving playback while the site sits on a long request: the request is aborted, the caller
// told, and the thread ends without waiting the request's time out.
// An idle play thread waits for its next status: it reports its buttons once per wake, never in
// a loop, and its waits (the idle one, the play delay) end at Exit.
TEST_F(RemotePlaybackTest, AnIdleThreadWaitsAndReportsOncePerWake)
{
    Open();
    Start(0xF);
    ASSERT_TRUE(WaitUntil([&] { return m_console.m_notices.m_nButtonReports >= 2; }));
    EXPECT_EQ(WaitForSingleObject(m_thread->GetStopEvent(), 0), DWORD(WAIT_TIMEOUT));
    // Each job run on the play thread wakes it once: one idle turn, both buttons reported.
    constexpr int kWakes = 3;
    for (int i = 0; i < kWakes; ++i)
        m_thread->RunOnPlayThread([] { return 0; },
                                  [](HANDLE hDone) { WaitForSingleObject(hDone, INFINITE); });
    EXPECT_LE(m_console.m_notices.m_nButtonReports.load(), 2 * (1 + kWakes + 1));
    m_thread->Exit();
    EXPECT_EQ(WaitForSingleObject(m_thread->GetStopEvent(), 0), DWORD(WAIT_OBJECT_0));
}

TEST_F(RemotePlaybackTest, LeavingAbortsALongRequest)
{
    Open({"--fault", "silence@655"});
    Start(0x1);
    auto summary = std::async(std::launch::async,
                              [&] { return m_thread->RunIntelliSearch(CQTime(kDay, 0), nullptr); });
    ASSERT_TRUE(WaitUntil([&] { return CommandLog().find("655 day=") != std::string::npos; }));
    // The request would wait 240 s (1200 s scaled) for the site.
    m_thread->Exit();
    ASSERT_EQ(WaitForSingleObject(m_thread->GetEndEvent(), 60000), WAIT_OBJECT_0);
    ASSERT_EQ(summary.wait_for(kWait), std::future_status::ready);
    EXPECT_NE(summary.get(), 0);
}

// A search on a site older than "4.030" plays in the older forms with its own site's information
// while the console has another site current (here none). Its session ending under it (the
// console released the site) fails the request under way and every later one as a lost link
// does, and the search ends cleanly.
TEST_F(RemotePlaybackTest, ASearchKeepsToItsOwnSessionUntilThatEnds)
{
    Open({"--version", "4.025", "--fault", "silence@655"});
    ASSERT_EQ(g_pServiceManager, nullptr);
    Start(0x1);
    Go(At(kDay, 10, 0, 0), CQThreadPlay::STATUS_PLAY);
    ASSERT_GE(m_console.WaitFor(3).size(), 3u) << "played in the older forms";

    auto summary = std::async(std::launch::async,
                              [&] { return m_thread->RunIntelliSearch(CQTime(kDay, 0), nullptr); });
    ASSERT_TRUE(WaitUntil([&] { return CommandLog().find("655 day=") != std::string::npos; }));
    m_session.reset();
    ASSERT_EQ(summary.wait_for(kWait), std::future_status::ready);
    EXPECT_EQ(summary.get(), INDEX_REQUEST_FAILED);
    DWORD mask = 0;
    EXPECT_EQ(m_thread->GetMonthInDay(At(kDay, 12, 0, 0), 0, &mask), INDEX_REQUEST_FAILED);
    Go(At(kDay, 10, 30, 0), CQThreadPlay::STATUS_PLAY);
    m_thread->Exit();
    ASSERT_EQ(WaitForSingleObject(m_thread->GetEndEvent(), 60000), WAIT_OBJECT_0);
}

// Kept frames: written while the drive has room above the reserve; without room old boxes go
// first (never the one played), and a frame that still does not fit is shown but not kept.
TEST_F(RemotePlaybackTest, KeptFramesStayAboveTheReserve)
{
    m_console.m_bSave = TRUE;
    Open();
    const std::string folder = win::NativePath(m_thread->GetStoreFolder());
    const std::string siteName = CQUtil::SUIDToString(m_session->GetSiteSUID()).GetString();
    EXPECT_NE(folder.find(siteName), std::string::npos) << "the site's own store: " << folder;
    const auto kept = [&]
    {
        size_t frames = 0, boxes = 0;
        for (const auto& box : fs::directory_iterator(folder))
            if (box.is_directory())
            {
                ++boxes;
                for (const auto& f : fs::directory_iterator(box.path()))
                    frames += f.path().extension() == ".qfr";
            }
        return std::make_pair(boxes, frames);
    };
    Start(0xF);
    Go(At(kDay, 10, 34, 40), CQThreadPlay::STATUS_PLAY);
    ASSERT_GE(m_console.WaitFor(ForwardAcrossBoxes().size()).size(), ForwardAcrossBoxes().size());
    EndThread();
    const auto roomy = kept();
    EXPECT_EQ(roomy.first, 2u) << "two boxes played";
    EXPECT_GE(roomy.second, ForwardAcrossBoxes().size());

    // A reserve beyond the drive's free space: the other box goes, nothing more is kept.
    m_thread = std::make_unique<CPlayThreadZidiruRemote>(&m_console, m_session->GetIndexRequester(),
                                                         &m_info);
    m_thread->SetFreeSpaceReserve(ULONGLONG(1) << 60);
    Start(0xF);
    Go(At(kDay, 10, 0, 0), CQThreadPlay::STATUS_PLAY);
    ASSERT_GE(m_console.WaitFor(20).size(), 20u) << "shown all the same";
    EndThread();
    const auto full = kept();
    EXPECT_EQ(full.first, 1u) << "only the played box is left";
    EXPECT_LE(full.second, roomy.second);
    EXPECT_FALSE(fs::exists(folder + "/box" + std::to_string(kDay * 24 + 10) + "/frame0.qfr"))
        << "10:00:00 was shown, not kept";
}

// A forward play that follows a backward play starts each camera again from its key frame: the
// decoder did not follow the backward pictures, so the camera's first picture is decoded up from
// the key frame it depends on, the frames of that chain asked of the site.
TEST_F(RemotePlaybackTest, ForwardPlayAfterABackwardPlayStartsEachCameraFromItsKeyFrame)
{
    Open();
    Start(0x8);
    Go(At(kDay, 10, 34, 40), CQThreadPlay::STATUS_BACK_PLAY);
    ASSERT_GE(m_console.WaitFor(2).size(), 2u);
    m_thread->SetPlayStatus(CQThreadPlay::STATUS_PAUSE, nullptr);
    ASSERT_TRUE(
        WaitUntil([&] { return m_thread->GetCurrPlayStatus() == CQThreadPlay::STATUS_PAUSE; }));
    const size_t before = CommandLog().size();
    m_console.Clear();
    m_thread->SetPlayStatus(CQThreadPlay::STATUS_PLAY, nullptr);
    ASSERT_GE(m_console.WaitFor(1).size(), 1u);
    const std::string asked = CommandLog().substr(before);
    size_t frames = 0;
    for (size_t at = asked.find("307 box="); at != std::string::npos;
         at = asked.find("307 box=", at + 1))
        ++frames;
    EXPECT_GE(frames, 2u) << "the key frame and the frames after it\n" << asked;
}

// Another program fills the save drive while a search keeps its frames: the store measures the
// drive again within a hundred frames, sees it, and gives back its oldest box, so that the drive
// ends above the reserve instead of below it.
TEST_F(RemotePlaybackTest, AnotherWriterFillingTheDriveIsSeenAndTheReserveKept)
{
    m_console.m_bSave = TRUE;
    Open();
    const std::string folder = win::NativePath(m_thread->GetStoreFolder());
    const auto storeBytes = [&folder]
    {
        ULONGLONG bytes = 0;
        std::error_code error;
        for (const auto& f : fs::recursive_directory_iterator(folder, error))
            if (f.is_regular_file(error))
                bytes += f.file_size(error);
        return bytes;
    };
    // A drive of its own: what the store keeps and what the other writer wrote use it up.
    constexpr ULONGLONG kReserve = 10u << 20;
    constexpr ULONGLONG kCapacity = kReserve + (64u << 20);
    std::atomic<ULONGLONG> other{0};
    const auto freeBytes = [&]
    {
        const ULONGLONG used = storeBytes() + other;
        return used >= kCapacity ? 0 : kCapacity - used;
    };
    m_thread->SetFreeSpaceReserve(kReserve);
    m_thread->SetFreeSpaceMeasure(
        [&](const std::string&, ULONGLONG* pqwFree)
        {
            *pqwFree = freeBytes();
            return TRUE;
        });
    // Once the play reached the next box (camera 4's 300 pictures of 10:30 kept), the other
    // writer takes the drive down to a byte below the reserve.
    std::atomic<bool> filled{false};
    m_console.m_onShown = [&](const Shown& s)
    {
        if (!filled && s.time.GetCSecPDay() >= At(kDay, 12, 0, 0).GetCSecPDay())
        {
            other = kCapacity - kReserve + 1 - storeBytes();
            filled = true;
        }
    };
    Start(0xF);
    Go(At(kDay, 10, 30, 0), CQThreadPlay::STATUS_PLAY);
    // Camera 4's 300 pictures, then the 120 motion pictures of the next box.
    ASSERT_GE(m_console.WaitFor(400).size(), 400u);
    EndThread();
    ASSERT_TRUE(filled);
    EXPECT_GE(freeBytes(), kReserve) << "the drive's free space at the end";
    EXPECT_FALSE(fs::exists(folder + "/box" + std::to_string(kDay * 24 + 10)))
        << "the oldest box was given back";
}

// Without site information the current session names the site and its store; the temporary
// store goes when the thread does.
TEST_F(RemotePlaybackTest, TheSessionNamesTheStoreWithoutSiteInformation)
{
    Open();
    EndThread();
    g_pServiceManager = m_session.get();
    auto thread = std::make_unique<CPlayThreadZidiruRemote>(
        &m_console, m_session->GetIndexRequester(), nullptr);
    g_pServiceManager = nullptr;
    ASSERT_TRUE(thread->IsReadControllerCreate());
    const std::string folder = thread->GetStoreFolder();
    const GUID suid = m_session->GetSiteSUID();
    ASSERT_NE(suid.Data1, 0u) << "the site's id from its login reply";
    const std::string name = CQUtil::SUIDToString(suid).GetString();
    EXPECT_NE(folder.find("qdb\\RemoteSearchTemp\\" + name), std::string::npos) << folder;
    CQIFManager written;
    ASSERT_TRUE(written.ReadQIF((folder + "\\qsInfo.qif").c_str(), 0));
    EXPECT_STREQ(written.GetSiteInformation()->szSiteCode, "100-000");
    thread.reset();
    EXPECT_FALSE(fs::exists(win::NativePath(folder)));
}

// The days of a month that hold recordings, from a site on the newer index requests and from
// one older than "4.030", which is asked in the older form (the month as seconds since 1970).
TEST_F(RemotePlaybackTest, MonthDaysFromNewerAndOlderSites)
{
    for (const char* version : {"4.130 Patch5 Alpha1", "4.020"})
    {
        const fs::path log = m_dir / (std::string("month-") + version + ".log");
        SiteSimProcess sim;
        ASSERT_TRUE(sim.Start({"--cameras", "4", "--guid", kGuid, "--version", version,
                               "--command-log", log.string()}));
        auto session = LogInToSimSite(sim);
        ASSERT_NE(session, nullptr) << version;
        CPlayThreadZidiruRemote thread(&m_console, session->GetIndexRequester(), &m_info);
        // No session is current: the search asks its own session's site in its own form.
        DWORD mask = 0;
        const int r = thread.GetMonthInDay(At(kDay + 9, 12, 0, 0), 0, &mask);
        EXPECT_EQ(r, 0) << version;
        EXPECT_EQ(mask, 0x7Fu) << version << ": days 1 to 7 hold recordings";
        std::ifstream in(log);
        const std::string text(std::istreambuf_iterator<char>(in), {});
        EXPECT_NE(text.find("313 month=2025-12"), std::string::npos) << text;
        EXPECT_EQ(text.find("313 older form") != std::string::npos, version[2] == '0') << text;
    }
}

// A chosen time plays on from there (status 8); a chosen index item's picture is shown and the
// play stops (status 9); in index search only the minutes that hold what was selected play.
TEST_F(RemotePlaybackTest, PlayFromATimeAnIndexItemAndIndexSearch)
{
    Open();
    Start(0xF);
    Go(At(kDay, 10, 0, 0), CQThreadPlay::STATUS_PAUSE);
    m_thread->SetPlayStartTime(At(kDay, 10, 20, 0));
    m_thread->SetPlayStatus(CQThreadPlay::STATUS_PLAY_FROM_TIME, nullptr);
    std::vector<Shown> shown = m_console.WaitFor(3);
    ASSERT_GE(shown.size(), 3u);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(shown[k], (Shown{2, 2, DWORD(k), At(kDay, 10, 20, k)})) << k;
    EXPECT_TRUE(WaitUntil([&] { return m_thread->IsPlaying(); }));

    Go(At(kDay, 10, 0, 0), CQThreadPlay::STATUS_PAUSE);
    CSIBoxIndex item{};
    item.id = QMakeFrameId(1, DWORD(kDay), 10 * 360000 + 10 * 6000 + 2000);
    m_thread->SetPlayStatus(CQThreadPlay::STATUS_INDEX_ITEM, &item);
    shown = m_console.WaitFor(1);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], (Shown{1, 1, 20, At(kDay, 10, 10, 20)}));
    EXPECT_TRUE(
        WaitUntil([&] { return m_thread->GetCurrPlayStatus() == CQThreadPlay::STATUS_STOPPED; }));

    // Camera 1's events lie in 10:01 only: its minutes 10:00 and 10:02 to 10:04 are left out.
    CActiveMinutes minutes;
    CQTime dayStart;
    ASSERT_TRUE(At(kDay, 10, 0, 0).GetLocalDayZone(&m_info.GetTimeZoneInfo(), &dayStart, nullptr));
    const int minute601 = int(CQTime::GetDiffCSec(At(kDay, 10, 1, 0), dayStart) / 6000);
    minutes.SetActive(minute601, 1, 0x1);
    m_thread->ISearchSetActiveMinute(&minutes);
    m_thread->SetSearchMode(CQThreadPlay::SEARCH_INDEX);
    Go(At(kDay, 10, 0, 0), CQThreadPlay::STATUS_PLAY);
    shown = m_console.WaitFor(60);
    ASSERT_GE(shown.size(), 60u);
    for (int k = 0; k < 60; ++k)
        EXPECT_EQ(shown[k], (Shown{0, 0, DWORD(k % 30), At(kDay, 10, 1, k)})) << k;
    // The table is the shown day's: nothing more of the day is selected, and the play stops at
    // the day's edge without offering a picture of another day.
    EXPECT_TRUE(
        WaitUntil([&] { return m_thread->GetCurrPlayStatus() == CQThreadPlay::STATUS_STOPPED; }));
    EXPECT_EQ(m_console.WaitFor(0).size(), 60u) << "nothing more of the day";
}

// The store's temporary folder goes with everything in it, but a link inside leads nowhere
// further: what it points at stays.
TEST(RemotePlaybackFolders, DeleteFolderTreeNeverFollowsALink)
{
    TempFolder tmp("norvale-deltree");
    const fs::path tree = tmp.Path() / "tree", outside = tmp.Path() / "outside";
    fs::create_directories(tree / "a" / "b");
    fs::create_directories(outside);
    std::ofstream(tree / "a" / "b" / "f.qfr") << "frame";
    std::ofstream(outside / "keep.dat") << "keep";
    fs::create_directory_symlink(outside, tree / "a" / "link");
    fs::create_directory_symlink(outside, tmp.Path() / "rootlink");

    EXPECT_FALSE(CPlayThreadZidiruRemote::DeleteFolderTree((tmp.Path() / "rootlink").c_str()))
        << "a link is not a folder";
    EXPECT_TRUE(CPlayThreadZidiruRemote::DeleteFolderTree(tree.c_str()));
    EXPECT_FALSE(fs::exists(tree));
    EXPECT_TRUE(fs::exists(outside / "keep.dat"));
    EXPECT_FALSE(CPlayThreadZidiruRemote::DeleteFolderTree(tree.c_str()));
}

// A site that records sound: its pictures play in their order, the sound frames between them
// left aside (the site's recordings play without sound), whichever frame a jump lands on.
TEST_F(RemotePlaybackTest, ASiteThatRecordsSoundPlaysItsPictures)
{
    Open({"--sound", "1"});
    Start(0x1);
    Go(At(kDay, 10, 0, 0), CQThreadPlay::STATUS_PLAY);
    std::vector<Shown> shown = m_console.WaitFor(6);
    ASSERT_GE(shown.size(), 6u);
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(shown[size_t(s)], (Shown{0, 0, DWORD(s), At(kDay, 10, 0, s)})) << s;
    Go(At(kDay, 10, 0, 20), CQThreadPlay::STATUS_STEP_FORWARD);
    shown = m_console.WaitFor(1);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], (Shown{0, 0, 20, At(kDay, 10, 0, 20)}));
}

// A jump the site refuses leaves the jump pending: the next play asks for the same time again
// and shows its pictures, never those after the position before the jump.
TEST_F(RemotePlaybackTest, AfterARefusedJumpPlayAsksForTheSameTimeAgain)
{
    Open({"--fault", "refuse:304@311"});
    Start(0x1);
    Go(At(kDay, 10, 0, 10), CQThreadPlay::STATUS_PLAY);
    ASSERT_TRUE(
        WaitUntil([&] { return m_thread->GetCurrPlayStatus() == CQThreadPlay::STATUS_STOPPED; }));
    EXPECT_NE(CommandLog().find("311 "), std::string::npos);
    m_thread->SetPlayStatus(CQThreadPlay::STATUS_PLAY, nullptr);
    const std::vector<Shown> shown = m_console.WaitFor(3);
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0], (Shown{0, 0, 10, At(kDay, 10, 0, 10)}));
    EXPECT_EQ(CommandLog().find("305 box=0"), std::string::npos) << "a box the site never named";
}

// A broken site's index cannot make the play ask again and again: when every entry of an index
// block carries the same frame id, or every frame asked by time is the same one, the read that
// brings back the position already held ends the play at once.
TEST_F(RemotePlaybackTest, ABrokenIndexEndsThePlayWithoutARequestStorm)
{
    constexpr size_t kMostSameRequests = 2; // a frame, and once more after a jump
    constexpr size_t kMostTimeRequests = 4;
    for (const char* answers : {"same-id", "same-frame"})
    {
        SCOPED_TRACE(answers);
        Open({"--index-answers", answers});
        Start(0xF);
        Go(At(kDay, 10, 34, 40), CQThreadPlay::STATUS_PLAY);
        EXPECT_TRUE(WaitUntil(
            [&] { return m_thread->GetCurrPlayStatus() == CQThreadPlay::STATUS_STOPPED; }));
        EndThread();
        std::map<std::string, size_t> frames;
        size_t byTime = 0;
        std::istringstream log(CommandLog());
        for (std::string line; std::getline(log, line);)
        {
            if (line.rfind("307 ", 0) == 0)
                ++frames[line];
            byTime += line.rfind("311 ", 0) == 0;
        }
        size_t most = 0;
        for (const auto& [line, n] : frames)
            most = std::max(most, n);
        EXPECT_LE(most, kMostSameRequests);
        EXPECT_LE(byTime, kMostTimeRequests);
        m_session.reset();
        EXPECT_TRUE(m_sim.Kill(SIGTERM));
        fs::remove(m_dir / "cmd.log");
    }
}

// Last on a site that records sound: the camera's last picture of the day is what stays on
// screen (its pictures decode from their key frame 18 s earlier), and a play from there stops at
// once without showing anything past it.
TEST_F(RemotePlaybackTest, LastShowsTheCamerasLastPictureOfTheDay)
{
    Open({"--sound", "1", "--split-replies", "7"});
    ShowDay(kDay);
    Start(0x1);
    Go(At(kDay, 10, 2, 0), CQThreadPlay::STATUS_DAY_END);
    const Shown last{0, 0, 29, At(kDay, 12, 0, 58)};
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            const std::vector<Shown> shown = m_console.WaitFor(0);
            return !shown.empty() && shown.back() == last &&
                   m_thread->GetCurrPlayStatus() == CQThreadPlay::STATUS_STOPPED;
        }));
    const std::vector<Shown> shown = m_console.WaitFor(0);
    EXPECT_EQ(shown.front(), (Shown{0, 0, 20, At(kDay, 12, 0, 40)})) << "the last key frame";

    m_console.Clear();
    const int reports = m_console.m_notices.m_nButtonReports;
    m_thread->SetPlayStatus(CQThreadPlay::STATUS_PLAY, nullptr);
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            return m_console.m_notices.m_nButtonReports > reports + 2 &&
                   m_thread->GetCurrPlayStatus() == CQThreadPlay::STATUS_STOPPED;
        }));
    EXPECT_TRUE(m_console.WaitFor(0).empty()) << m_console.WaitFor(0).front();
}

// The play thread with the source's read that the engine's own reads use open to the test.
class ReadingThread : public CPlayThreadZidiruRemote
{
public:
    using CPlayThreadZidiruRemote::CPlayThreadZidiruRemote;
    using CPlayThreadZidiruRemote::ReadFrame;
    using CPlayThreadZidiruRemote::ResetPendingCameras;
};

// A jump onto a dependent frame whose key frame the site does not give shows nothing of that
// camera until its next key frame: its pictures in between would be damaged. The key frame is
// asked for once, and the pictures passed over not at all.
TEST_F(RemotePlaybackTest, WithoutItsKeyFrameACameraWaitsForItsNextOne)
{
    Open({"--fault", "refuse:304@307"});
    Start(0x8);
    Go(At(kDay, 10, 34, 45), CQThreadPlay::STATUS_STEP_FORWARD);
    std::vector<Shown> shown = m_console.WaitFor(1);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], (Shown{3, 3, 20, At(kDay, 10, 34, 50)})) << "the next key frame";
    ASSERT_TRUE(
        WaitUntil([&] { return m_thread->GetCurrPlayStatus() == CQThreadPlay::STATUS_STOPPED; }));
    std::vector<std::string> asked;
    std::istringstream log(CommandLog());
    for (std::string line; std::getline(log, line);)
        if (line.rfind("307 ", 0) == 0)
            asked.push_back(line);
    ASSERT_EQ(asked.size(), 2u) << CommandLog();
    EXPECT_NE(asked[0], asked[1]) << "10:34:40 refused, then 10:34:50";
    // The pictures after the key frame follow it.
    m_console.Clear();
    m_thread->SetPlayStatus(CQThreadPlay::STATUS_STEP_FORWARD, nullptr);
    shown = m_console.WaitFor(1);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], (Shown{3, 3, 21, At(kDay, 10, 34, 51)}));
}

// The engine's reads that name a frame id (a frame by its id, the key frame it depends on) find
// that frame in the box played, and the play goes on from there; an id of no box played is not
// found, and nothing is asked of the site for it.
TEST_F(RemotePlaybackTest, ReadsFromAFrameIdTheEngineNames)
{
    Open();
    EndThread();
    ReadingThread thread(&m_console, m_session->GetIndexRequester(), &m_info);
    thread.SelectCameras(0xF);
    const auto read = [&](DWORD dwMode, const CQTime& time, int nCamera,
                          const tagBOX_FRAMEID2* pStart, std::unique_ptr<CQFrame2>* pFrame)
    {
        CQFrame2* pRead = nullptr;
        const int r = thread.ReadFrame(dwMode, time, nCamera, pStart, &pRead);
        pFrame->reset(pRead);
        return r;
    };
    std::unique_ptr<CQFrame2> frame;
    const tagBOX_FRAMEID2 unknown = QMakeFrameId(3, DWORD(kDay), 10 * 360000 + 34 * 6000 + 4500);
    EXPECT_EQ(read(CQThreadPlay::READ_AT_ID, CQTime(), 3, &unknown, &frame),
              CRCZidiruRemoteSearch2::RC_NOT_FOUND)
        << "no box played yet";
    EXPECT_EQ(frame, nullptr);

    // Camera 4 records every second there, a key frame every 10 s.
    ASSERT_EQ(read(0xE30000, At(kDay, 10, 34, 45), -1, nullptr, &frame), 0);
    const CSIBoxIndex target = *frame->GetIndex();
    ASSERT_EQ(target.GetFrameTime(), At(kDay, 10, 34, 45));
    ASSERT_FALSE(target.IsKeyFrame());
    // In this order: each read starts where the one before left the play.
    const struct
    {
        const char* what;
        DWORD mode;
        const tagBOX_FRAMEID2* start;
        CQTime want;
    } cases[] = {
        {"the key frame it depends on", CQThreadPlay::READ_KEY_OF, &target.keyId,
         At(kDay, 10, 34, 40)},
        {"the frame of the id", CQThreadPlay::READ_AT_ID, &target.id, At(kDay, 10, 34, 45)},
        {"the camera's next frame", CQThreadPlay::READ_NEXT_CAMERA, nullptr, At(kDay, 10, 34, 46)},
        {"the frame of the id, the catch-up's fallback", CQThreadPlay::READ_AT_ID_FIRST, &target.id,
         At(kDay, 10, 34, 45)},
    };
    for (const auto& c : cases)
    {
        ASSERT_EQ(read(c.mode, CQTime(), 3, c.start, &frame), 0) << c.what;
        EXPECT_EQ(frame->GetIndex()->GetFrameTime(), c.want) << c.what;
        EXPECT_EQ(frame->GetIndex()->GetCamera(), 3u) << c.what;
        EXPECT_TRUE(frame->GetIndex()->HasPicture()) << c.what;
    }
    const tagBOX_FRAMEID2 otherDay = QMakeFrameId(3, DWORD(kDay + 1), 10 * 360000);
    EXPECT_EQ(read(CQThreadPlay::READ_AT_ID, CQTime(), 3, &otherDay, &frame),
              CRCZidiruRemoteSearch2::RC_NOT_FOUND);
    EXPECT_EQ(CommandLog().find("305 box=0"), std::string::npos) << "a box the site never named";
}

// Forward and backward play keep the search window's time line, day and cameras as they are
// while the pictures come, and give them back once the play stops.
TEST_F(RemotePlaybackTest, PlayHoldsTheSearchControlsUntilItStops)
{
    Open();
    Start(0x1);
    for (const int status : {CQThreadPlay::STATUS_PLAY, CQThreadPlay::STATUS_BACK_PLAY})
    {
        Go(At(kDay, 10, 4, 50), status);
        ASSERT_GE(m_console.WaitFor(3).size(), 3u) << status;
        m_thread->SetPlayStatus(CQThreadPlay::STATUS_STOPPED, nullptr);
        EXPECT_TRUE(WaitUntil([&] { return m_console.m_notices.GetSearchControlsTold() == 1; }))
            << status << ": enabled again once stopped";
        for (const int controls : m_console.ControlsAtShow())
            EXPECT_EQ(controls, 0) << status << ": disabled while it played";
    }
}

// The store is named by the id the site logged in with, whatever id its site information carries
// (none, or another site's): two sites whose information names no id keep apart.
TEST_F(RemotePlaybackTest, TheSessionsSiteIdNamesTheStore)
{
    Open();
    EndThread();
    const GUID suid = m_session->GetSiteSUID();
    const std::string name = CQUtil::SUIDToString(suid).GetString();
    GUID other = suid;
    other.Data1 ^= 0xFFFF;
    for (const GUID& told : {GUID{}, other})
    {
        CQIFManager info = m_info;
        info.GetSiteInformation()->siteSUID = told;
        CPlayThreadZidiruRemote thread(&m_console, m_session->GetIndexRequester(), &info);
        ASSERT_TRUE(thread.IsReadControllerCreate());
        const std::string folder = thread.GetStoreFolder();
        EXPECT_NE(folder.find("qdb\\RemoteSearchTemp\\" + name), std::string::npos) << folder;
        EXPECT_EQ(memcmp(&thread.GetCurrentPlayDataInfo().siteSUID, &suid, sizeof suid), 0)
            << "the backup takes the same site";
    }
}
