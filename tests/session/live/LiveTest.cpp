// The live path end to end on loopback: simulated sites stream stamped frames through their
// sessions, the live frame queue and the decode thread to a recording display.
#include "LiveSiteSet.h"
#include "fakeconsole/FakeLiveConsole.h"
#include "live/DisplayManager.h"
#include "qdb/ControllerNowScreenWrite2.h"
#include "qdb/DecodedPicture.h"
#include "qdb/QFrame2.h"
#include "session/LivePlayThread.h"
#include "session/ProtocolTimeout.h"
#include "TestTimeouts.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "protocol/SiteCommands.h"
#include "session/SiteContext.h"
#include "session/VideoStreamWorker.h"
#include "simmedia/SimStamp.h"
#include "win/Path.h"
#include "ResidentMemory.h"
#include "TempHome.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bitset>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <numeric>
#include <memory>
#include <optional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
struct Shown
{
    int tile;
    int slot;
    DWORD camera; // from the frame's index
    CQTime time;
    CTime local;
    bool stamped;
    DWORD stampCamera;
    DWORD stampFrame;
    std::thread::id thread; // the decode thread that delivered it
};

// Records every picture handed to the view.
class RecordingDisplay : public CDisplayManager
{
public:
    std::vector<Shown> Take()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_shown;
    }
    // Holds the delivering thread of each picture of a tile `hold` answers true for, while it
    // does (asked again every millisecond): the frames behind it wait at that thread.
    void SetHold(std::function<bool(int nTile)> hold)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_hold = std::move(hold);
    }
    // Pictures whose display began while another picture of their tile was being displayed.
    int Overlaps()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_nOverlaps;
    }

protected:
    void DisplayFrame(CSessionConsole*, const BYTE* pPicture, CQFrame2* pFrame, const std::string&,
                      const WORD* pTileCode, const CTime& time, int, int) override
    {
        const int tile = *pTileCode >> 8;
        // Two threads in one tile's display at once would share its decoder.
        const bool bOverlap = tile >= 0 && tile < kTiles && m_anInDisplay[tile]++ != 0;
        while (Holds(tile))
            Sleep(1);
        const CSIBoxIndex* index = pFrame->GetIndex();
        Shown s{tile,
                *pTileCode & 0xFF,
                index->GetCamera(),
                index->GetFrameTime(),
                time,
                false,
                0,
                0,
                std::this_thread::get_id()};
        // The live decode thread hands its decoder's planes over with the frame: the stamp is
        // read from their YUY2 form, as a still image would take it.
        std::vector<BYTE> packed;
        const BYTE* picture = pPicture;
        CDecodedPicture held;
        if (!picture && pFrame->GetPicture() && held.Reference(*pFrame->GetPicture()))
        {
            packed.resize(size_t(index->wWidth) * index->wHeight * 2);
            if (held.PackYUY2(packed.data(), index->wWidth, index->wHeight))
                picture = packed.data();
        }
        s.stamped = picture && ReadSimStamp(picture, index->wWidth, index->wHeight, &s.stampCamera,
                                            &s.stampFrame);
        if (tile >= 0 && tile < kTiles)
            --m_anInDisplay[tile];
        std::lock_guard<std::mutex> guard(m_lock);
        m_shown.push_back(s);
        m_nOverlaps += bOverlap;
    }

private:
    bool Holds(int nTile)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_hold && m_hold(nTile);
    }

    static constexpr int kTiles = CLivePlayThread::TILES;
    std::mutex m_lock;
    std::vector<Shown> m_shown;
    std::function<bool(int)> m_hold;
    std::atomic<int> m_anInDisplay[kTiles] = {};
    int m_nOverlaps = 0;
};

std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

int Count(const std::vector<std::string>& lines, const std::string& text)
{
    return int(std::count(lines.begin(), lines.end(), text));
}

// The site logs commands as it reads them: waits until `text` is there n times.
std::vector<std::string> WaitForLog(const std::string& path, const std::string& text, int n)
{
    std::vector<std::string> lines;
    WaitUntil(
        [&]
        {
            lines = ReadLines(path);
            return Count(lines, text) >= n;
        });
    return lines;
}

class LiveTest : public ::testing::Test
{
protected:
    // A site of the set and the file its simulator logs its commands in.
    struct Site
    {
        std::unique_ptr<CServiceManager>& session;
        std::string log;
    };

    static void SetUpTestSuite()
    {
        s_home.emplace();
        // Local times of the view are read back as they were made.
        setenv("TZ", "UTC", 1);
        tzset();
    }
    static void TearDownTestSuite() { s_home.reset(); }

    void SetUp() override
    {
        SetProtocolTimeoutScale(kTestProtocolTimeoutScale);
        m_console.m_bConnectDone = 1;
        m_console.m_pDisplayManager = &m_display;
        g_pMainDlgLink = &m_console;
        g_LiveFrameQueue.Clear();
        g_LiveFrameQueue.Enable();
        g_bCurrentScreenOn = 1;
    }

    void TearDown() override
    {
        m_player.Stop();
        m_console.m_liveStreamController.Stop();
        m_sites.Clear();
        m_logs.clear();
        g_pMainDlgLink = nullptr;
        g_bCurrentScreenOn = 0;
        g_LiveFrameQueue.Clear();
        SetProtocolTimeoutScale(1.0);
    }

    // A site in the next slot streaming `requested` (shown in tiles from firstTile on).
    Site& AddSite(std::vector<std::string> args, DWORD requested, int firstTile)
    {
        const std::string log = s_home->root + "/cmd-" + std::to_string(m_sites.Count()) + ".log";
        std::filesystem::remove(log);
        args.insert(args.end(), {"--command-log", log});
        CLiveSiteSet::Site* site = m_sites.Add(args, requested, firstTile);
        EXPECT_NE(site, nullptr);
        m_logs.push_back(std::make_unique<Site>(Site{m_sites[m_sites.Count() - 1].session, log}));
        return *m_logs.back();
    }

    CBitSet AllTiles() { return m_sites.AllTiles(); }

    // Pictures shown so far, by tile.
    std::map<int, size_t> ShownPerTile()
    {
        std::map<int, size_t> perTile;
        for (const Shown& s : m_display.Take())
            ++perTile[s.tile];
        return perTile;
    }

    CFakeLiveConsole m_console;
    RecordingDisplay m_display;
    // All decode threads, whatever the machine running the tests has.
    CLivePlayThread m_player{CLivePlayThread::MOST_DECODE_THREADS};
    CLiveSiteSet m_sites{m_console.m_adwStreamMask};
    std::vector<std::unique_ptr<Site>> m_logs;
    static inline std::optional<TempHome> s_home; // the station root of the suite
};

// The body's block itself goes on to the queue holding only the frame (part 2); every frame put
// wakes the decode thread, which takes the one put last too.
TEST(LiveStreamWorkerTest, HandsTheBodyOnAndWakesForEveryFrame)
{
    CFrameQueue queue;
    CVideoStreamWorker worker(nullptr);
    ASSERT_TRUE(worker.StartRelay(CVideoStreamWorker::MODE_RELAY, nullptr, &queue, 0));
    ResetEvent(g_evStreamStarted);
    const std::string bodies[] = {"p1frame-1", "p1frame-2"};
    std::vector<BYTE*> given;
    for (const std::string& text : bodies)
    {
        BYTE* body = new BYTE[text.size()];
        std::memcpy(body, text.data(), text.size());
        given.push_back(body);
        worker.OnFrame(SITE_CMD_LIVE_FRAME, 2, int(text.size()) - 2, &body, 3);
        EXPECT_EQ(body, nullptr);
        EXPECT_EQ(WaitForSingleObject(g_evStreamStarted, 0), DWORD(WAIT_OBJECT_0));
    }
    BYTE* frame = nullptr;
    int length = 0;
    int tag = 0;
    ASSERT_EQ(queue.Get(&frame, &length, &tag), 2);
    std::unique_ptr<BYTE[]> owned(frame);
    EXPECT_EQ(frame, given[0]);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(frame), size_t(length)), "frame-1");
    EXPECT_EQ(tag, 3);

    // A stopped stream leaves the body with the session.
    worker.SetStreamStopped();
    BYTE* body = new BYTE[4]{};
    worker.OnFrame(SITE_CMD_LIVE_FRAME, 0, 4, &body, 3);
    EXPECT_NE(body, nullptr);
    delete[] body;
    EXPECT_EQ(queue.GetCount(), 1);
    worker.Stop();
}

TEST(LiveTileTest, CamerasFillTheSiteTilesInOrder)
{
    struct Case
    {
        int camera;
        DWORD mask;
        std::vector<int> tiles;
        int expected;
    } cases[] = {
        {2, (1u << 2) | (1u << 5), {4, 9}, 4},
        {5, (1u << 2) | (1u << 5), {4, 9}, 9},
        {5, (1u << 1) | (1u << 2) | (1u << 5), {4, 9}, -1}, // third camera, two tiles
        {3, (1u << 5), {4, 9}, -1},                         // no shown camera up to 3
        {31, 0x80000000u, {35}, 35},
    };
    for (const Case& c : cases)
    {
        std::bitset<CLivePlayThread::TILES> tiles;
        for (int t : c.tiles)
            tiles.set(size_t(t));
        EXPECT_EQ(CLivePlayThread::FindTile(c.camera << 8 | 1, c.mask, tiles), c.expected)
            << "camera " << c.camera;
    }
}

// Records the frames a decode worker hands it, by their tile numbers, and can hold the worker in
// a decode.
class RecordingTileDecoder : public CLiveTileDecoder
{
public:
    void DecodeTileFrame(LiveTileFrame& tileFrame) override
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_decoded.push_back(tileFrame.nTile);
        }
        while (m_bHold)
            Sleep(1);
    }
    void DropUndecoded(int nFrames) override { m_nDropped += nFrames; }
    void TileFrameDone(int nTile) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_done.push_back(nTile);
    }
    void WorkerIdle() override { ++m_nIdle; }
    std::vector<int> Decoded()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_decoded;
    }
    std::vector<int> Done()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_done;
    }

    std::atomic<bool> m_bHold{false};
    std::atomic<int> m_nDropped{0};
    std::atomic<int> m_nIdle{0};

private:
    std::mutex m_lock;
    std::vector<int> m_decoded;
    std::vector<int> m_done;
};

LiveTileFrame NumberedFrame(int n)
{
    LiveTileFrame tileFrame;
    tileFrame.frame = std::make_unique<CQFrame2>();
    tileFrame.nTile = n;
    return tileFrame;
}

// The hand-off to a decode worker: the frames in order, at most CAPACITY waiting, the live
// decode thread waiting for room beyond that; a stop frees a thread waiting for room and drops
// what was left; the worker begins again after it.
TEST(LiveDecodeWorkerTest, FramesInOrderWithinTheRoomAndTheRestDroppedAtAStop)
{
    constexpr int kCapacity = CLiveDecodeWorker::CAPACITY;
    RecordingTileDecoder decoder;
    CLiveDecodeWorker worker(decoder);
    const auto addFrames = [&](int first, int count)
    {
        for (int n = first; n < first + count; ++n)
        {
            LiveTileFrame tileFrame = NumberedFrame(n);
            ASSERT_TRUE(worker.Add(tileFrame));
            EXPECT_FALSE(tileFrame.frame) << "handed over";
        }
    };
    ASSERT_TRUE(worker.Begin());

    // Held in frame 0, the worker has room for kCapacity more; one beyond waits for room.
    decoder.m_bHold = true;
    addFrames(0, 1);
    worker.Wake();
    ASSERT_TRUE(WaitUntil([&] { return decoder.Decoded().size() == 1; }));
    addFrames(1, kCapacity);
    EXPECT_EQ(worker.GetWaiting(), kCapacity + 1);
    std::atomic<bool> adding{false};
    std::thread beyond(
        [&]
        {
            adding = true;
            LiveTileFrame tileFrame = NumberedFrame(kCapacity + 1);
            EXPECT_TRUE(worker.Add(tileFrame));
        });
    ASSERT_TRUE(WaitUntil([&] { return adding.load(); }));
    decoder.m_bHold = false;
    beyond.join();
    worker.Wake();
    ASSERT_TRUE(WaitUntil([&] { return worker.GetWaiting() == 0; }));
    std::vector<int> expected(kCapacity + 2);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(decoder.Decoded(), expected);
    EXPECT_EQ(decoder.Done(), expected) << "each tile told done after its frame";
    EXPECT_TRUE(WaitUntil([&] { return decoder.m_nIdle > 0; })) << "idle once done";

    // Stopped while held with frames waiting: a thread waiting for room is let go, the waiting
    // frames are dropped and counted, a frame added after the stop stays with its caller.
    decoder.m_bHold = true;
    addFrames(100000, 1);
    worker.Wake();
    ASSERT_TRUE(WaitUntil([&] { return decoder.Decoded().size() == expected.size() + 1; }));
    addFrames(100001, kCapacity);
    std::thread refused(
        [&]
        {
            LiveTileFrame tileFrame = NumberedFrame(-1);
            EXPECT_FALSE(worker.Add(tileFrame));
            EXPECT_TRUE(tileFrame.frame) << "left with the caller";
        });
    worker.Close();
    refused.join();
    decoder.m_bHold = false;
    worker.Join();
    EXPECT_EQ(decoder.Decoded().size(), expected.size() + 1);
    EXPECT_EQ(decoder.m_nDropped, kCapacity);
    EXPECT_EQ(worker.GetWaiting(), 0);

    // A new run of the worker.
    ASSERT_TRUE(worker.Begin());
    addFrames(7, 1);
    worker.Wake();
    ASSERT_TRUE(WaitUntil([&] { return decoder.Decoded().size() == expected.size() + 2; }));
    EXPECT_EQ(decoder.Decoded().back(), 7);
    worker.Join();
}

// Two sites of four cameras each; three cameras requested in all, two of them at one site.
// One site also streams cameras nobody requested and sends a stale copy of some frames.
TEST_F(LiveTest, RequestedCamerasReachTheirTilesInTimeOrder)
{
    // The simulator's stale copies are this much older than the frame they copy.
    constexpr LONGLONG kStaleCsec = 100;
    Site& a = AddSite({"--cameras", "4", "--fps", "20", "--live-fault", "stale:4"}, 0x5, 0);
    Site& b = AddSite({"--cameras", "4", "--fps", "20", "--codec", "mjpeg"}, 0x2, 2);
    m_player.Start(&m_console);
    m_console.m_liveStreamController.Start(AllTiles());
    // Site a streams all four cameras; the console shows only 0 and 2 of it.
    ASSERT_EQ(a.session->StartLiveStream(0xF), 0);
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            std::map<int, size_t> perTile;
            for (const Shown& s : m_display.Take())
                ++perTile[s.tile];
            return m_player.GetFramesDropped() > 10 && perTile[0] > 10 && perTile[1] > 10 &&
                   perTile[2] > 10;
        }));
    m_console.m_liveStreamController.Stop();
    m_player.Stop();

    const std::vector<Shown> shown = m_display.Take();
    // tile -> (slot, camera)
    const std::map<int, std::pair<int, DWORD>> expected = {{0, {0, 0}}, {1, {0, 2}}, {2, {1, 1}}};
    std::map<int, std::vector<Shown>> perTile;
    for (const Shown& s : shown)
        perTile[s.tile].push_back(s);
    ASSERT_EQ(perTile.size(), expected.size());
    for (const auto& [tile, frames] : perTile)
    {
        const auto want = expected.at(tile);
        EXPECT_GT(frames.size(), 10u) << "tile " << tile;
        for (size_t i = 0; i < frames.size(); ++i)
        {
            const Shown& s = frames[i];
            EXPECT_EQ(s.slot, want.first);
            EXPECT_EQ(s.camera, want.second);
            ASSERT_TRUE(s.stamped) << "tile " << tile << " picture " << i;
            EXPECT_EQ(s.stampCamera, want.second);
            if (i > 0)
            {
                EXPECT_GE(s.time, frames[i - 1].time) << "tile " << tile << " picture " << i;
                // A stale copy (a second older than the frame it copies, sent just before it)
                // is shown only when it is still no older than the tile's last picture (checked
                // above): after the queue dropped more than a second of pictures, as a loaded
                // machine can. Then the frame it copies follows it.
                if (s.stampFrame == frames[i - 1].stampFrame)
                {
                    EXPECT_EQ(CQTime::GetDiffCSec(s.time, frames[i - 1].time), kStaleCsec)
                        << "tile " << tile << " picture " << i;
                }
            }
        }
    }
    // The stale copies and the unrequested cameras were taken and dropped.
    EXPECT_GT(m_player.GetFramesDropped(), 10);
    // The stop reaches the site's log a moment after it was sent.
    EXPECT_GE(Count(WaitForLog(b.log, "101", 1), "101"), 1);
}

// Two pictures shown one after the other at a tile are two frames. The simulated site loops a
// short clip and, when it falls a second behind (a loaded machine), skips ahead to a key frame,
// which can land on the clip picture shown last: equal stamps are then a later frame.
void ExpectANewPicture(const Shown& previous, const Shown& next, int tile)
{
    if (next.stampFrame == previous.stampFrame)
    {
        EXPECT_GT(CQTime::GetDiffCSec(next.time, previous.time), 0) << "tile " << tile;
    }
}

// Holds the live decode thread in its first picture until `backlog` frames have waited in the
// queue for the spill time (the workers get them); from then on holds the workers' pictures while
// `holdWorkers` answers true, and never the live decode thread's. The hold of RecordingDisplay.
std::function<bool(int)> BacklogThenWorkers(int backlog, std::function<bool()> holdWorkers)
{
    using Clock = std::chrono::steady_clock;
    struct State
    {
        bool bBacklog = false;
        std::thread::id decodeThread;
        std::optional<Clock::time_point> filled; // when `backlog` frames were first queued
    };
    auto state = std::make_shared<State>();
    return [state, backlog, holdWorkers](int)
    {
        // The display's lock is held: one call at a time.
        const std::thread::id me = std::this_thread::get_id();
        if (!state->bBacklog)
        {
            state->decodeThread = me; // nothing went to a worker before the backlog
            const Clock::time_point now = Clock::now();
            if (!state->filled && g_LiveFrameQueue.GetCount() >= backlog)
                state->filled = now;
            // The frames queued by then have all waited that long since.
            state->bBacklog =
                state->filled &&
                now - *state->filled >= std::chrono::milliseconds(CLivePlayThread::SPILL_AFTER_MS);
            return !state->bBacklog;
        }
        return me != state->decodeThread && holdWorkers();
    };
}

// Twelve cameras of two sites, the live decode thread held until a backlog waits: the late frames
// are shared out among the three decode threads, each tile's pictures still come in their time
// order and never from two threads at once, and the counters agree per tile.
TEST_F(LiveTest, ABacklogIsSharedOutAmongTheDecodeThreadsEachTileInOrder)
{
    constexpr int kCamerasPerSite = 6;
    AddSite({"--cameras", "8", "--fps", "15"}, 0x3F, 0);
    AddSite({"--cameras", "8", "--fps", "15", "--codec", "mjpeg"}, 0x3F, kCamerasPerSite);
    m_display.SetHold(BacklogThenWorkers(40, [] { return false; }));
    m_player.Start(&m_console);
    m_console.m_liveStreamController.Start(AllTiles());
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            const std::map<int, size_t> perTile = ShownPerTile();
            return perTile.size() == 2 * kCamerasPerSite &&
                   std::all_of(perTile.begin(), perTile.end(),
                               [](const auto& tile) { return tile.second > 10; });
        }));
    // Every frame so far was in order at its tile (an older one would have been dropped).
    EXPECT_EQ(m_player.GetFramesDropped(), 0);
    // Nothing is held from here: a wait that ran out before the backlog came must not leave a
    // thread held for a backlog that the stop ends.
    m_display.SetHold(nullptr);
    m_console.m_liveStreamController.Stop();
    m_player.Stop();
    EXPECT_EQ(m_player.GetFramesAtWorkers(), 0);
    EXPECT_EQ(m_display.Overlaps(), 0);

    std::map<int, std::vector<Shown>> perTile;
    std::set<std::thread::id> threads;
    for (const Shown& s : m_display.Take())
    {
        perTile[s.tile].push_back(s);
        threads.insert(s.thread);
    }
    ASSERT_EQ(perTile.size(), size_t(2 * kCamerasPerSite));
    EXPECT_EQ(threads.size(), size_t(m_player.GetDecodeThreads()));
    LONG decoded = 0;
    for (const auto& [tile, frames] : perTile)
    {
        EXPECT_EQ(m_player.GetTileDecoded(tile), LONG(frames.size())) << "tile " << tile;
        decoded += m_player.GetTileDecoded(tile);
        for (size_t i = 0; i < frames.size(); ++i)
        {
            const Shown& s = frames[i];
            EXPECT_EQ(s.slot, tile / kCamerasPerSite);
            ASSERT_TRUE(s.stamped) << "tile " << tile << " picture " << i;
            EXPECT_EQ(s.stampCamera, DWORD(tile % kCamerasPerSite));
            if (i > 0)
            {
                EXPECT_GE(s.time, frames[i - 1].time) << "tile " << tile << " picture " << i;
                ExpectANewPicture(frames[i - 1], s, tile);
            }
        }
    }
    EXPECT_EQ(decoded, m_player.GetFramesDecoded());
}

// A stop while frames wait at the decode workers (their threads held in a picture's display):
// the waiting frames are dropped and counted, nothing is decoded after the decoders are gone,
// and the next start decodes again on the same tiles.
TEST_F(LiveTest, StopWithFramesWaitingAtTheWorkersDropsThemAndStartsAgain)
{
    // MJPEG: every frame taken is decoded or dropped, none kept back by the decoder.
    AddSite({"--cameras", "4", "--fps", "50", "--codec", "mjpeg"}, 0xF, 0);
    std::atomic<bool> held{true};
    // The hold ends when the stop is asked for (the workers are closed by then), as a slow
    // display's picture would.
    class StoppingPlayer : public CLivePlayThread
    {
    public:
        using CLivePlayThread::CLivePlayThread;
        bool ExitAsked() const { return m_bExit; }
    } player(CLivePlayThread::MOST_DECODE_THREADS);
    // A backlog goes to the workers, and the tiles' later frames follow it there.
    m_display.SetHold(BacklogThenWorkers(20, [&] { return held && !player.ExitAsked(); }));
    player.Start(&m_console);
    m_console.m_liveStreamController.Start(AllTiles());
    EXPECT_TRUE(WaitUntil([&] { return player.GetFramesAtWorkers() >= 20; }));
    player.Stop();
    EXPECT_EQ(player.GetFramesAtWorkers(), 0);
    EXPECT_EQ(player.GetFramesTaken(), player.GetFramesDecoded() + player.GetFramesDropped());
    // Of the 20 and more waiting, the two held were decoded; the rest were dropped.
    EXPECT_GE(player.GetFramesDropped(), 18);
    EXPECT_EQ(m_display.Overlaps(), 0);
    const size_t shownAtStop = m_display.Take().size();

    held = false;
    const LONG decodedAtStop = player.GetFramesDecoded();
    player.Start(&m_console);
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            std::set<int> tiles;
            const std::vector<Shown> shown = m_display.Take();
            for (size_t i = shownAtStop; i < shown.size(); ++i)
                tiles.insert(shown[i].tile);
            return tiles.size() == 4;
        }));
    m_console.m_liveStreamController.Stop();
    player.Stop();
    EXPECT_GT(player.GetFramesDecoded(), decodedAtStop);
    EXPECT_EQ(player.GetFramesTaken(), player.GetFramesDecoded() + player.GetFramesDropped());
    m_display.SetHold(nullptr); // its captures end with the test
}

// Frames piling up at the decode workers (held in a slow display) pause the site; once they
// are decoded the site resumes, though no frame comes to the queue meanwhile to bring it.
TEST_F(LiveTest, APauseForFramesAtTheWorkersEndsWhenTheyAreDecoded)
{
    AddSite({"--cameras", "8", "--fps", "50", "--codec", "mjpeg"}, 0xFF, 0);
    std::atomic<bool> held{true};
    m_display.SetHold(BacklogThenWorkers(20, [&] { return held.load(); }));
    m_player.Start(&m_console);
    m_console.m_liveStreamController.Start(AllTiles());
    // Paused (by the frames waiting in all, or by the queue's own threshold as the frames came
    // faster than the live decode thread took them) with more frames held at the workers than
    // a resume allows: only their decode can bring it.
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            return m_console.m_liveStreamController.IsStopped() &&
                   m_player.GetFramesAtWorkers() >= CLivePlayThread::RESUME_QUEUED;
        }));
    held = false;
    EXPECT_TRUE(WaitUntil([&] { return !m_console.m_liveStreamController.IsStopped(); }));
    m_console.m_liveStreamController.Stop();
    m_player.Stop();
    m_display.SetHold(nullptr); // its captures end with the test
}

// A site older than "4.030" streams frames in the older record form: they reach the view
// converted, decoded, with their cameras and times.
TEST_F(LiveTest, OlderSiteFramesAreConvertedAndShown)
{
    Site& a = AddSite({"--cameras", "4", "--fps", "20", "--version", "4.020"}, 0x3, 0);
    ASSERT_FALSE(a.session->IsNewIndexProtocol());
    const time_t started = time(nullptr);
    m_player.Start(&m_console);
    m_console.m_liveStreamController.Start(AllTiles());
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            std::map<int, size_t> perTile;
            for (const Shown& s : m_display.Take())
                ++perTile[s.tile];
            return perTile[0] > 10 && perTile[1] > 10;
        }));
    m_console.m_liveStreamController.Stop();
    m_player.Stop();

    std::map<int, std::vector<Shown>> perTile;
    for (const Shown& s : m_display.Take())
        perTile[s.tile].push_back(s);
    ASSERT_EQ(perTile.size(), 2u);
    for (const auto& [tile, frames] : perTile)
    {
        EXPECT_GT(frames.size(), 10u) << "tile " << tile;
        for (size_t i = 0; i < frames.size(); ++i)
        {
            const Shown& s = frames[i];
            EXPECT_EQ(s.slot, 0);
            EXPECT_EQ(s.camera, DWORD(tile));
            ASSERT_TRUE(s.stamped) << "tile " << tile << " picture " << i;
            EXPECT_EQ(s.stampCamera, DWORD(tile));
            // Older ids carry GMT seconds: the times are the site's clock, now.
            EXPECT_LE(std::llabs((long long)s.time.GetGMTTimeT() - (long long)started), 10);
            if (i > 0)
            {
                EXPECT_GE(s.time, frames[i - 1].time) << "tile " << tile << " picture " << i;
                ExpectANewPicture(frames[i - 1], s, tile);
            }
        }
    }
}

// A site whose clock passes the start of daylight saving: the view's times jump from 01:59 to
// 03:00 local time.
TEST_F(LiveTest, LocalTimeFollowsTheSiteZoneAcrossDaylightSaving)
{
    Site& a = AddSite({"--cameras", "4", "--fps", "10"}, 0x1, 0);
    TIME_ZONE_INFORMATION zone{};
    zone.Bias = 300; // five hours behind UTC, one more hour of daylight saving
    zone.DaylightBias = -60;
    zone.StandardDate.wMonth = 11; // first Sunday of November, 02:00
    zone.StandardDate.wDay = 1;
    zone.StandardDate.wHour = 2;
    zone.DaylightDate.wMonth = 3; // second Sunday of March, 02:00
    zone.DaylightDate.wDay = 2;
    zone.DaylightDate.wHour = 2;
    CQIFManager info = *a.session->GetIFManager();
    info.SetTimeZoneInfo(zone);
    a.session->SetIFManager(info);
    // 2026-03-08 06:59:55 UTC is 01:59:55 standard time; five seconds later it is 03:00 daylight
    // (time enough for the first pictures of a loaded machine to come before the change).
    SYSTEMTIME utc{};
    utc.wYear = 2026;
    utc.wMonth = 3;
    utc.wDay = 8;
    utc.wHour = 6;
    utc.wMinute = 59;
    utc.wSecond = 55;
    ASSERT_TRUE(a.session->SetSiteTime(utc));
    m_player.Start(&m_console);
    m_console.m_liveStreamController.Start(AllTiles());
    auto crossed = [&]
    {
        bool early = false, late = false;
        for (const Shown& s : m_display.Take())
        {
            early |= s.local.GetHour() == 1;
            late |= s.local.GetHour() == 3;
        }
        return early && late;
    };
    EXPECT_TRUE(WaitUntil(crossed));
    m_console.m_liveStreamController.Stop();
    m_player.Stop();

    bool before = false, after = false;
    for (const Shown& s : m_display.Take())
    {
        const int hhmm = s.local.GetHour() * 100 + s.local.GetMinute();
        EXPECT_TRUE(hhmm == 159 || hhmm == 300) << hhmm;
        EXPECT_EQ(s.local.GetDay(), 8);
        before |= hhmm == 159;
        after |= hhmm >= 300;
    }
    EXPECT_TRUE(before);
    EXPECT_TRUE(after);
}

// The stream worker pauses once when a put leaves 100 frames queued; the decode thread pauses
// once at 240 waiting and resumes below 20. Each reaches the site as one command.
TEST_F(LiveTest, QueueThresholdsPauseAndResumeTheSites)
{
    Site& a = AddSite({"--cameras", "4", "--fps", "50", "--codec", "mjpeg"}, 0xF, 0);
    m_console.m_liveStreamController.Start(AllTiles());
    // No decode thread yet: the queue fills up to the worker's threshold.
    WaitUntil([&] { return m_console.m_liveStreamController.IsStopped(); });
    ASSERT_TRUE(m_console.m_liveStreamController.IsStopped());
    Sleep(300); // frames already under way arrive while stopped and are ignored
    EXPECT_GE(g_LiveFrameQueue.GetCount(), CVideoStreamWorker::PAUSE_QUEUED);
    EXPECT_LT(g_LiveFrameQueue.GetCount(), CVideoStreamWorker::PAUSE_QUEUED + 40);
    std::vector<std::string> log = WaitForLog(a.log, "101", 1);
    EXPECT_EQ(Count(log, "100 mask=0xf"), 1);
    EXPECT_EQ(Count(log, "101"), 1);

    // The decode thread drains the queue and resumes the site.
    m_player.Start(&m_console);
    WaitUntil([&] { return !m_console.m_liveStreamController.IsStopped(); });
    EXPECT_FALSE(m_console.m_liveStreamController.IsStopped());
    m_player.Stop();
    m_console.m_liveStreamController.Stop();
    log = WaitForLog(a.log, "100 mask=0xf", 2);
    EXPECT_EQ(Count(log, "100 mask=0xf"), 2);

    // 245 frames waiting: the first take leaves 244, which pauses the site once. (Stopped
    // streams are started again, not resumed.)
    m_console.m_liveStreamController.Start(AllTiles());
    a.session->GetStreamWorker().SetStreamStopped(); // only our frames in the queue
    // So far: start, pause, resume, stop, and the start just sent.
    log = WaitForLog(a.log, "100 mask=0xf", 3);
    ASSERT_EQ(Count(log, "101"), 2);
    g_LiveFrameQueue.Clear();
    std::vector<BYTE> junk(64, 0); // not a record: dropped after the flow control
    for (int i = 0; i < 245; ++i)
        ASSERT_GT(g_LiveFrameQueue.Put(junk.data(), int(junk.size()), 0), 0);
    m_player.Start(&m_console);
    SetEvent(g_evStreamStarted);
    WaitUntil([] { return g_LiveFrameQueue.GetCount() <= 1; });
    log = WaitForLog(a.log, "100 mask=0xf", 4);
    m_player.Stop();
    EXPECT_EQ(Count(log, "101"), 3);
    EXPECT_EQ(log.back(), "100 mask=0xf") << "resumed once the queue drained";
}

// Truncated records, unknown codec bytes and scrambled pictures are dropped; the decoders and
// the thread go on.
TEST_F(LiveTest, DamagedFramesAreDroppedAndTheThreadLivesOn)
{
    AddSite({"--cameras", "4", "--fps", "20", "--live-fault", "truncated:3", "--live-fault",
             "codec:4", "--live-fault", "garbage:5"},
            0x3, 0);
    m_player.Start(&m_console);
    m_console.m_liveStreamController.Start(AllTiles());
    // Frames go on decoding after damaged ones were dropped.
    EXPECT_TRUE(WaitUntil([&] { return m_player.GetFramesDropped() > 0; }));
    const LONG droppedEarly = m_player.GetFramesDropped();
    const LONG decodedEarly = m_player.GetFramesDecoded();
    const auto stampedNow = [&]
    {
        int stamped = 0;
        for (const Shown& s : m_display.Take())
            stamped += s.stamped && s.stampCamera == s.camera;
        return stamped;
    };
    EXPECT_TRUE(WaitUntil(
        [&] { return m_player.GetFramesDecoded() > decodedEarly + 10 && stampedNow() > 20; }));
    m_console.m_liveStreamController.Stop();
    m_player.Stop();
    EXPECT_GT(droppedEarly, 0);
    EXPECT_GT(m_player.GetFramesDecoded(), decodedEarly + 10);
    EXPECT_GT(stampedNow(), 20);
}

// Frames whose index says 65535 x 65535 are refused before anything is sized from them, and
// counted; the others are shown, and the process stays small.
TEST_F(LiveTest, FramesOfAnImpossiblePictureSizeAreRefusedAndCounted)
{
    AddSite({"--cameras", "4", "--fps", "20", "--live-fault", "huge:3"}, 0x3, 0);
    const unsigned long refusedBefore = CQFrame2::GetRefusedPictureSizes();
    m_player.Start(&m_console);
    m_console.m_liveStreamController.Start(AllTiles());
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            return CQFrame2::GetRefusedPictureSizes() >= refusedBefore + 5 &&
                   m_display.Take().size() > 20;
        }));
    m_console.m_liveStreamController.Stop();
    m_player.Stop();
    EXPECT_GT(m_player.GetFramesDropped(), 0);
    for (const Shown& s : m_display.Take())
        EXPECT_TRUE(s.stamped) << "only whole pictures are shown";
    EXPECT_LT(ResidentBytes(), kMostResidentBytes);
}

TEST_F(LiveTest, CameraPictureOnRequest)
{
    // The picture is the whole body, whichever part the site puts it in.
    Site& inPart1 = AddSite({"--cameras", "4", "--body-in-part1"}, 0x1, 0);
    Site& a = AddSite({"--cameras", "4"}, 0x1, 1);
    SetProtocolTimeoutScale(0.5); // the site makes the camera's clip first
    int length = 0;
    for (Site* site : {&a, &inPart1})
    {
        std::unique_ptr<BYTE[]> picture(site->session->RequestCameraImage(2, &length));
        ASSERT_TRUE(picture);
        CQFrame2 frame;
        ASSERT_TRUE(frame.Create(picture.get(), DWORD(length), 1));
        EXPECT_EQ(frame.GetIndex()->GetCamera(), 2u);
        EXPECT_TRUE(frame.GetIndex()->IsKeyFrame());
    }
    // A camera the site does not have: no reply, null after the (shortened) wait.
    SetProtocolTimeoutScale(0.01);
    EXPECT_EQ(a.session->RequestCameraImage(9, &length), nullptr);
    EXPECT_EQ(a.session->StartLiveStream(0), -1);
}
} // namespace

namespace
{
// The PTZ table request carries the whole mask to sites that read 32 cameras, the low 16 bits to
// older ones; it is sent without waiting and becomes the live camera mask.
TEST_F(LiveTest, PtzSpecRequestCarriesTheCameraMask)
{
    struct Case
    {
        std::vector<std::string> args;
        DWORD mask;
        std::string logged;
    } cases[] = {
        {{"--cameras", "32"}, 0x80000005u, "610 mask=0x80000005 bytes=4"},
        {{"--cameras", "16", "--version", "4.130 Alpha12"}, 0x80000005u, "610 mask=0x5 bytes=2"},
    };
    for (const Case& c : cases)
    {
        Site& site = AddSite(c.args, 0x1, int(m_sites.Count()));
        EXPECT_EQ(site.session->RequestPtzSpec(0), -1);
        ASSERT_EQ(site.session->RequestPtzSpec(c.mask), 0);
        EXPECT_EQ(site.session->GetLiveCameraMask(), c.mask);
        const std::vector<std::string> log = WaitForLog(site.log, c.logged, 1);
        EXPECT_EQ(Count(log, c.logged), 1) << c.logged;
    }
}
} // namespace

namespace
{
// With the console's option on, the frames streamed while the store is open land in box files
// of the site's folder on the save drive, beside its information file; with it off nothing is
// written.
TEST_F(LiveTest, NowScreenStoreKeepsStreamedFramesWhenTheOptionIsOn)
{
    for (const BOOL bSave : {TRUE, FALSE})
    {
        m_console.m_bSaveNowScreen = bSave;
        m_console.m_cSaveDrive = 'E';
        Site& site = AddSite({"--cameras", "4", "--fps", "20"}, 0x5, int(m_sites.Count()) * 2);
        const std::filesystem::path folder =
            win::NativePath(CVideoStreamWorker::NowScreenFolder('E', site.session->GetSiteSUID()));
        std::filesystem::remove_all(folder);
        site.session->StartNowScreenStore();
        g_LiveFrameQueue.Clear();
        ASSERT_EQ(site.session->StartLiveStream(0x5), 0);
        // No decode thread runs: every frame the store saw waits in the queue.
        EXPECT_TRUE(WaitUntil([] { return g_LiveFrameQueue.GetCount() > 10; }));
        site.session->StopLiveStream(TRUE);
        site.session->StopNowScreenStore();
        if (!bSave)
        {
            EXPECT_FALSE(std::filesystem::exists(folder));
            continue;
        }
        EXPECT_TRUE(std::filesystem::exists(folder / "qsInfo.qif"));
        std::ifstream in(folder / CControllerNowScreenWrite2::BoxFileName(0), std::ios::binary);
        const std::vector<char> box((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
        ASSERT_GE(box.size(), sizeof(tagBOX_FILE_INDEXHDR2));
        tagBOX_FILE_INDEXHDR2 header;
        memcpy(&header, box.data(), sizeof header);
        EXPECT_EQ(header.dwMagic, QBOXHDR2_MAGIC);
        EXPECT_GT(header.dwFrameCount, 5u);
        EXPECT_EQ(header.dwCameraMask, 0x5u);
        EXPECT_EQ(header.dwDataSize, box.size() - sizeof header);
        // The first record is a whole frame of camera 0 or 2.
        CSIBoxIndex index;
        memcpy(&index, box.data() + sizeof header, sizeof index);
        EXPECT_EQ(index.dwBoxPos, sizeof header);
        EXPECT_TRUE(index.GetCamera() == 0 || index.GetCamera() == 2);
    }
}
} // namespace
