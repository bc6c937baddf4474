// The play thread base's display step over a source held in memory: a camera's first picture
// after a jump decoded up from its key frame, the fallbacks when that key frame is gone, the
// sound's pacing taking, refusing or handing back frames, the decoder type and the site's bias.
// Every frame the source hands out is counted, so a frame left behind on any path shows.
#include "IdlePlayThread.h"
#include "playengine/QThreadPlay.h"
#include "playengine/ThreadBehindSearch.h"
#include "simmedia/SimStamp.h"
#include "simmedia/SimVideoClip.h"
#include "TestZones.h"
#include "WaitUntil.h"
#include "win/Sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
constexpr DWORD kDay = 20423;
constexpr int kClip = 10; // a key frame, then nine frames that depend on it
constexpr int kMissing = 2701;

// A frame that counts the frames alive.
class CountedFrame : public CQFrame2
{
public:
    explicit CountedFrame(int* pnAlive) : m_pnAlive(pnAlive) { ++*m_pnAlive; }
    ~CountedFrame() override { --*m_pnAlive; }

private:
    int* m_pnAlive;
};

// Camera 1's clip as a source: frame k at second k of the day.
class MemoryPlay : public CIdlePlayThread
{
public:
    MemoryPlay() : CIdlePlayThread(nullptr)
    {
        CSimVideoClip clip;
        EXPECT_TRUE(clip.Open(0, QCODEC_H264, 320, 240, 10, kClip, kClip));
        m_records.resize(kClip);
        for (int k = 0; k < kClip; ++k)
            EXPECT_TRUE(clip.MakeRecord(DWORD(k), kDay, DWORD(k) * 100, m_records[k]));
        m_dwCameraMask = 0x1;
    }
    ~MemoryPlay() override { FreeCurrentFrame(); }

    // Makes frame k current and runs the display step on it; the pictures' stamps shown.
    int Show(int k, int nRestart)
    {
        m_pCurrentFrame = Make(k);
        return DisplayCurrentFrame(nRestart);
    }
    CQFrame2* Make(int k)
    {
        auto pFrame = std::make_unique<CountedFrame>(&m_nAlive);
        EXPECT_TRUE(pFrame->Create(m_records[k].data(), DWORD(m_records[k].size()), 1));
        pFrame->GetIndex()->dwBoxPos = DWORD(k);
        m_nPosition = k;
        return pFrame.release();
    }
    using CQThreadPlay::IsIndexSkip;

    int ReadFrame(DWORD dwMode, const CQTime&, int, const tagBOX_FRAMEID2* pStart,
                  CQFrame2** ppFrame) override
    {
        int k = m_nPosition + 1;
        if (dwMode == READ_KEY_OF && !m_bKeys)
            return kMissing;
        if (dwMode != READ_NEXT_CAMERA)
            k = int(QFrameIdCSec(*pStart) / 100);
        if (k == m_nGone && dwMode != READ_KEY_OF)
            ++k; // the nearest frame the source still has
        if (k >= kClip)
            return kMissing;
        *ppFrame = Make(k);
        return 0;
    }
    void ShowPlayFrame(const BYTE* pPicture, int nWidth, int nHeight, int, const CQTime&) override
    {
        DWORD dwCamera = 0, dwPicture = 0;
        m_shown.push_back(
            ReadSimStamp(pPicture, nWidth, nHeight, &dwCamera, &dwPicture) ? int(dwPicture) : -1);
    }
    BOOL IsAudioActive() override { return m_nPacing >= 0; }
    BOOL PaceAudio(int) override
    {
        switch (m_nPacing)
        {
            case kKeep: // the player takes the frame
                m_kept.emplace_back(m_pCurrentFrame);
                m_pCurrentFrame = nullptr;
                return FALSE;
            case kHandBack: // the player takes it and hands back the oldest it holds
                m_kept.emplace_back(m_pCurrentFrame);
                m_pCurrentFrame = m_kept.front().release();
                m_kept.erase(m_kept.begin());
                return TRUE;
            default: // refused: the frame stays with the step
                return FALSE;
        }
    }

    int SelectCameras(DWORD dwMask) override { return int(m_dwCameraMask = dwMask); }

    static constexpr int kKeep = 0, kHandBack = 1, kRefuse = 2;
    std::vector<std::vector<BYTE>> m_records;
    std::vector<std::unique_ptr<CQFrame2>> m_kept;
    std::vector<int> m_shown;
    int m_nAlive = 0;
    int m_nPosition = -1;
    BOOL m_bKeys = TRUE;
    int m_nGone = -1;   // a frame the source no longer has
    int m_nPacing = -1; // no sound
};
} // namespace

// A jump onto a dependent frame: the camera is decoded up from its key frame and only the
// target is shown; when the key frame is gone the target (or the camera's next frame) is read
// instead and shown; when nothing can be read nothing is left behind either.
TEST(PlayEngine, AJumpCatchesUpFromTheKeyFrame)
{
    const struct
    {
        const char* what;
        BOOL keys;
        int gone;
        int want;     // result
        size_t shown; // pictures
        int stamp;    // of the picture when the decoder had what it depends on, else -1
    } cases[] = {
        {"key frame read", TRUE, -1, 0, 1, 5},
        {"target gone on the way: the camera's next frame", TRUE, 5, 0, 1, -1},
        {"key frame gone: the target itself", FALSE, -1, 0, 1, -1},
        {"key frame and target gone: the next frame", FALSE, 5, 0, 1, -1},
        {"nothing left to read", FALSE, 9, kMissing, 0, -1},
    };
    for (const auto& c : cases)
    {
        MemoryPlay play;
        play.m_bKeys = c.keys;
        play.m_nGone = c.gone;
        const int r = play.Show(c.gone == 9 ? 9 : 5, 1);
        // A frame decoded without what it depends on may be refused by the decoder.
        if (c.stamp < 0 && c.want == 0 && (r < 0 || r == QDECODE_NO_PICTURE))
            EXPECT_TRUE(play.m_shown.empty()) << c.what;
        else
        {
            EXPECT_EQ(r, c.want) << c.what;
            EXPECT_EQ(play.m_shown.size(), c.shown) << c.what;
            if (c.stamp >= 0 && !play.m_shown.empty())
            {
                EXPECT_EQ(play.m_shown[0], c.stamp) << c.what;
            }
        }
        EXPECT_EQ(play.GetQFrame(), nullptr) << c.what;
        EXPECT_EQ(play.m_nAlive, 0) << c.what << ": a frame left behind";
    }
}

// Past the first picture the sound paces the frames: one the player takes is neither shown nor
// freed, one it refuses is freed, and one it hands back is shown in its turn.
TEST(PlayEngine, TheSoundsPacingOwnsOrFreesEachFrame)
{
    const struct
    {
        int pacing;
        std::vector<int> shown; // after the key frame 0
        int kept;
    } cases[] = {
        {MemoryPlay::kKeep, {0}, 3},
        {MemoryPlay::kRefuse, {0}, 0},
        {MemoryPlay::kHandBack, {0, 1, 2}, 1},
    };
    for (const auto& c : cases)
    {
        MemoryPlay play;
        ASSERT_EQ(play.Show(0, 1), 0);
        play.m_nPacing = c.pacing;
        if (c.pacing == MemoryPlay::kHandBack)
            play.m_kept.emplace_back(play.Make(1));
        for (int k = c.pacing == MemoryPlay::kHandBack ? 2 : 1; k <= 3; ++k)
            EXPECT_EQ(play.Show(k, 0), 0) << c.pacing;
        EXPECT_EQ(play.m_shown, c.shown) << c.pacing;
        EXPECT_EQ(int(play.m_kept.size()), c.kept) << c.pacing;
        EXPECT_EQ(play.m_nAlive, c.kept)
            << c.pacing << ": every frame the player did not take freed";
        EXPECT_EQ(play.GetQFrame(), nullptr);
    }
}

// The decoder type of stored live pictures: known codecs in packed YUY2 only.
TEST(PlayEngine, ChangeDecompressTypeTakesOnlyWhatItDecodes)
{
    MemoryPlay play;
    EXPECT_FALSE(play.ChangeDecompressType(7, QDECODE_OUTPUT_YUY2));
    EXPECT_FALSE(play.ChangeDecompressType(QCODEC_MJPEG, 201));
    EXPECT_TRUE(play.ChangeDecompressType(QCODEC_MJPEG, QDECODE_OUTPUT_YUY2));
    // The frame's own codec still decides: the H.264 clip plays.
    EXPECT_EQ(play.Show(0, 1), 0);
    EXPECT_EQ(play.m_shown, std::vector<int>{0});
}

// The site's bias at both ends of a span that crosses the start of daylight saving, and the
// index search leaving out the minutes where the camera holds nothing selected.
TEST(PlayEngine, TimeZoneAndIndexSearchMinutes)
{
    CQIFManager info;
    info.SetTimeZoneInfo(Zone(300, Rule(3, 2, 0, 2), Rule(11, 1, 0, 2)));
    struct Play : MemoryPlay
    {
        explicit Play(const CQIFManager& i) { m_siteInfo = i; }
    } play(info);
    CQTime winter, summer;
    ASSERT_TRUE(winter.SetLocalTime(2026, 1, 10, 12, 0, 0, 0, &info.GetTimeZoneInfo(), 0));
    ASSERT_TRUE(summer.SetLocalTime(2026, 7, 10, 12, 0, 0, 0, &info.GetTimeZoneInfo(), 1));
    long start = 0, end = 0;
    ASSERT_EQ(play.GetTimeZone(winter, summer, &start, &end), 0);
    EXPECT_EQ(start, 300);
    EXPECT_EQ(end, 240);

    CSIBoxIndex index{};
    CQTime at;
    ASSERT_TRUE(at.SetLocalTime(2026, 1, 10, 10, 1, 30, 0, &info.GetTimeZoneInfo(), 0));
    index.id = QMakeFrameId(2, DWORD(at.GetTotalDay()), DWORD(at.GetCSecPDay()));
    CActiveMinutes minutes;
    minutes.SetActive(601, 1, 1u << 2);
    play.ISearchSetActiveMinute(&minutes);
    EXPECT_FALSE(play.IsIndexSkip(index)) << "the time line plays every minute";
    play.SetSearchMode(CQThreadPlay::SEARCH_INDEX);
    EXPECT_FALSE(play.IsIndexSkip(index)) << "10:01 holds camera 3's events";
    index.id = QMakeFrameId(1, DWORD(at.GetTotalDay()), DWORD(at.GetCSecPDay()));
    EXPECT_TRUE(play.IsIndexSkip(index)) << "camera 2 holds none";
    play.ISearchSetActiveMinute(nullptr);
    EXPECT_FALSE(play.IsIndexSkip(index)) << "no table: nothing left out";
}

// A click handed to the behind-search thread comes back on that thread with its owner, flags
// and point; while one is handled the next is refused, so that its caller handles it itself.
TEST(PlayEngine, TheBehindSearchThreadTakesOneClickAtATime)
{
    struct Owner
    {
        std::atomic<int> clicks{0};
        std::atomic<bool> onCaller{false};
        std::thread::id caller = std::this_thread::get_id();
        HANDLE release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
        UINT flags = 0;
        POINT point{};
    } owner;
    const auto callback = [](void* p, UINT nFlags, POINT point)
    {
        auto& o = *static_cast<Owner*>(p);
        o.onCaller = o.onCaller || std::this_thread::get_id() == o.caller;
        o.flags = nFlags;
        o.point = point;
        ++o.clicks;
        WaitForSingleObject(o.release, INFINITE);
    };
    auto pThread = std::make_unique<CThreadBehindSearch>();
    EXPECT_FALSE(pThread->behindClick(callback, &owner, 1, POINT{1, 1})) << "not started";
    ASSERT_TRUE(pThread->CreateThread());
    EXPECT_TRUE(pThread->IsCreated());
    ASSERT_TRUE(pThread->behindClick(callback, &owner, 0x1, POINT{40, 30}));
    ASSERT_TRUE(WaitUntil([&] { return owner.clicks == 1; }));
    EXPECT_FALSE(pThread->behindClick(callback, &owner, 0, POINT{})) << "busy with the first click";
    SetEvent(owner.release);
    ASSERT_TRUE(WaitUntil([&] { return pThread->behindClick(callback, &owner, 0, POINT{5, 6}); }));
    ASSERT_TRUE(WaitUntil([&] { return owner.clicks == 2; }));
    pThread.reset(); // waits for the click being handled
    EXPECT_FALSE(owner.onCaller);
    EXPECT_EQ(owner.point.x, 5);
    EXPECT_EQ(owner.point.y, 6);
    CloseHandle(owner.release);
}

namespace
{
// A play thread held in a job that its first stop lets go: that stop then waits until the
// thread has either begun the day-start step or gone idle, so that a step begun before the stop
// came is seen to be ended by it.
class StopRacePlay : public CIdlePlayThread
{
public:
    StopRacePlay() : CIdlePlayThread(nullptr) {}
    ~StopRacePlay() override
    {
        CloseHandle(m_hJobRelease);
        CloseHandle(m_hAsked);
    }
    int StopSource(int nStop) override
    {
        if (nStop && m_bArmed.exchange(false))
        {
            SetEvent(m_hJobRelease);
            EXPECT_TRUE(WaitUntil([this] { return m_nStepsBegun > 0 || m_nIdleAfterJob > 0; }));
        }
        m_nStop = nStop;
        return 0;
    }
    int GotoDayStart() override
    {
        m_nStop = 0; // as a source's move clears a stop left from an earlier step
        ++m_nStepsBegun;
        WaitForSingleObject(m_hAsked, INFINITE);
        m_bStepStopped = m_nStop != 0;
        ++m_nStepsDone;
        return 0;
    }
    int IdleStopped() override
    {
        if (m_bJobDone)
            ++m_nIdleAfterJob;
        return 0;
    }
    int RunJob()
    {
        return RunOnPlayThread(
            [this]
            {
                m_bJobRunning = true;
                WaitForSingleObject(m_hJobRelease, INFINITE);
                m_bJobDone = true;
                return 0;
            },
            [](HANDLE hDone) { WaitForSingleObject(hDone, INFINITE); });
    }

    HANDLE m_hJobRelease = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE m_hAsked = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> m_bArmed{false}, m_bJobRunning{false}, m_bJobDone{false};
    std::atomic<bool> m_bStepStopped{false};
    std::atomic<int> m_nStop{0}, m_nStepsBegun{0}, m_nStepsDone{0}, m_nIdleAfterJob{0};
};
} // namespace

// First pressed while the play thread ends a job (the search window's day being loaded): the
// stop meant for the step under way is raised before the thread can take the day-start step,
// so that step runs to its end instead of being stopped as it begins.
TEST(PlayEngine, TheStopOfAStatusNeverEndsTheStepItAsksFor)
{
    StopRacePlay play;
    ASSERT_TRUE(play.CreateQThread(nullptr, 0));
    std::thread caller([&] { play.RunJob(); });
    ASSERT_TRUE(WaitUntil([&] { return bool(play.m_bJobRunning); }));
    play.m_bArmed = true;
    play.SetPlayStatus(CQThreadPlay::STATUS_DAY_START, nullptr);
    SetEvent(play.m_hAsked);
    ASSERT_TRUE(WaitUntil([&] { return play.m_nStepsDone == 1; }));
    EXPECT_FALSE(play.m_bStepStopped);
    caller.join();
    play.Exit();
    WaitForSingleObject(play.GetEndEvent(), INFINITE);
}

namespace
{
// A play thread whose forward steps meet a given number of frames passed over before one is
// shown.
class SkippingStepPlay : public CIdlePlayThread
{
public:
    explicit SkippingStepPlay(int nSkipped) : CIdlePlayThread(nullptr), m_nSkipped(nSkipped) {}
    ~SkippingStepPlay() override { EndThread(); }
    int StepForward() override
    {
        ++m_nReads;
        if (m_nReads <= m_nSkipped)
            return RESULT_SKIPPED;
        ++m_nShown;
        return 0;
    }
    const int m_nSkipped;
    std::atomic<int> m_nReads{0}, m_nShown{0};
};
} // namespace

// A step whose next frames belong to cameras not played goes on until it shows one, and ends
// there.
TEST(PlayEngine, AStepGoesOnPastSkippedFramesToAShownOne)
{
    for (int skipped : {0, 1, 5})
    {
        SkippingStepPlay play(skipped);
        ASSERT_TRUE(play.CreateQThread(nullptr, 0));
        play.SetPlayStatus(CQThreadPlay::STATUS_STEP_FORWARD, nullptr);
        ASSERT_TRUE(WaitUntil(
            [&] {
                return play.GetCurrPlayStatus() == CQThreadPlay::STATUS_STOPPED &&
                       play.m_nShown > 0;
            }))
            << skipped;
        EXPECT_EQ(play.m_nShown, 1) << skipped;
        EXPECT_EQ(play.m_nReads, skipped + 1) << skipped;
    }
}

namespace
{
// A play thread whose play state a test spoils and reads back.
class SpoiltPlay : public CIdlePlayThread
{
public:
    SpoiltPlay() : CIdlePlayThread(nullptr) {}
    void Spoil()
    {
        m_pCurrentFrame = new CQFrame2;
        SetFrameSkipCnt(4);
        SetPlayFirst();
        SetPlayStatus(STATUS_PLAY, nullptr);
        for (int c = 0; c < MAX_CAMERA; ++c)
        {
            m_anWaterMark[c] = 0;
            m_bCameraFirst[c] = 0;
        }
    }
    bool IsAtStart()
    {
        bool bStart = GetQFrame() == nullptr && m_nFrameSkipCnt == 0 && !IsSeeking() &&
                      GetCurrPlayStatus() == STATUS_STOPPED && GetNextPlayStatus() == 0 &&
                      IsPossibleTimeChange();
        for (int c = 0; c < MAX_CAMERA; ++c)
            bStart = bStart && GetWaterMarkStatus(c) == 2 && m_bCameraFirst[c];
        return bStart;
    }
    DWORD GetCameras() const { return m_dwCameraMask; }
};
} // namespace

// The engine starts from its start values, and comes back to them, what its owner set up kept.
TEST(PlayEngine, InitMemberBringsThePlayStateBackToItsStart)
{
    SpoiltPlay play;
    EXPECT_TRUE(play.IsAtStart());
    play.SelectCameras(0x5);
    play.SetSearchMode(CQThreadPlay::SEARCH_INDEX);
    play.EnableAudio(true);
    play.Spoil();
    EXPECT_FALSE(play.IsAtStart());
    play._InitMember();
    EXPECT_TRUE(play.IsAtStart());
    EXPECT_EQ(play.GetCameras(), 0x5u);
    EXPECT_EQ(play.GetSearchMode(), CQThreadPlay::SEARCH_INDEX);
    EXPECT_TRUE(play.IsAudioEnabled());
    // Sound is heard only through a player that plays.
    EXPECT_FALSE(play.IsAudioPlaying());
}
