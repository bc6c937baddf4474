/*
 * Drives a set of three simulated cameras with made-up times, so no test waits on a real clock.
 * Start and Stop choose cameras by bit mask, and TakeDue hands out the frames that have fallen due
 * since the last call, so the order and times of the calls decide every expected list. MakeRecord
 * then turns a due frame into a record, which is parsed and decoded to check its time, camera and
 * picture.
 */
#include "simmedia/SimCameraSet.h"

#include "qdb/DecodeManager.h"
#include "qdb/QFrame2.h"
#include "simmedia/SimStamp.h"

#include <gtest/gtest.h>

#include <algorithm>

using Due = CSimCameraSet::Due;

void PrintTo(const Due& due, std::ostream* os)
{
    *os << "camera " << due.dwCamera << " frame " << due.dwRunning;
}

namespace
{
using namespace std::chrono_literals;

// 10 frames per second, clips of 10 pictures with a key frame every 5.
class SimCameraSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_set.Open(3, QCODEC_H264, kSimCifWidth, kSimCifHeight, 10, 10, 5));
    }
    CSimCameraSet m_set;
    const CSimCameraSet::Clock::time_point m_t0{};
};

TEST_F(SimCameraSetTest, PacesRunningCamerasInTimeOrder)
{
    ASSERT_TRUE(m_set.Start(0b101, m_t0));
    EXPECT_EQ(m_set.GetRunningMask(), 0b101u);
    EXPECT_EQ(m_set.TakeDue(m_t0), (std::vector<Due>{{0, 0}, {2, 0}}));
    // At 100 ms a frame, 250 ms covers frames 1 and 2; frame 3 waits for 300 ms.
    EXPECT_EQ(m_set.TakeDue(m_t0 + 250ms), (std::vector<Due>{{0, 1}, {2, 1}, {0, 2}, {2, 2}}));
    EXPECT_TRUE(m_set.TakeDue(m_t0 + 299ms).empty());

    m_set.Stop(0b001);
    EXPECT_EQ(m_set.TakeDue(m_t0 + 300ms), (std::vector<Due>{{2, 3}}));
    // A camera started again resumes on its next key frame.
    ASSERT_TRUE(m_set.Start(0b001, m_t0 + 350ms));
    EXPECT_EQ(m_set.TakeDue(m_t0 + 400ms), (std::vector<Due>{{0, 5}, {2, 4}}));

    // Far behind: each camera skips to a key frame instead of sending a burst.
    std::vector<Due> late = m_set.TakeDue(m_t0 + 5s);
    const std::vector<Due> later = m_set.TakeDue(m_t0 + 5500ms);
    late.insert(late.end(), later.begin(), later.end());
    // Two cameras with at most six frames each, 50 to 55; the key frame to resume on may come up
    // to 500 ms after the first late call, so both calls are joined.
    EXPECT_LE(late.size(), 12u);
    for (DWORD dwCamera : {0u, 2u})
    {
        auto first = std::find_if(late.begin(), late.end(),
                                  [&](const Due& d) { return d.dwCamera == dwCamera; });
        ASSERT_NE(first, late.end());
        EXPECT_EQ(first->dwRunning % 5, 0u);
        EXPECT_GE(first->dwRunning, 50u);
    }
}

TEST_F(SimCameraSetTest, RecordsCarryTheSiteTimeAndDecodeToTheirStamp)
{
    ASSERT_TRUE(m_set.Start(0b010, m_t0));
    CDecodeManager decoder;
    ASSERT_TRUE(decoder.Create(QCODEC_H264, QDECODE_OUTPUT_YUY2));
    std::vector<Due> due = m_set.TakeDue(m_t0 + 900ms);
    const std::vector<Due> more = m_set.TakeDue(m_t0 + 1200ms);
    due.insert(due.end(), more.begin(), more.end());
    // Frames 0 to 9, then 10 to 12, which run past the clip's end.
    ASSERT_EQ(due.size(), 13u);
    CQTime time(740000, CQTime::CSEC_PER_DAY - 50); // across midnight
    for (const Due& d : due)
    {
        std::vector<BYTE> record;
        ASSERT_TRUE(m_set.MakeRecord(d, time, record));
        CQFrame2 frame;
        ASSERT_TRUE(frame.Create(record.data(), DWORD(record.size()), 1));
        EXPECT_EQ(frame.GetIndex()->GetFrameTime(), time);
        EXPECT_EQ(frame.GetIndex()->GetCamera(), 1u);
        BYTE* pVideo = nullptr;
        DWORD dwVideo = 0;
        frame.GetVideoBuffer(&pVideo, &dwVideo);
        BYTE* pPicture = nullptr;
        DWORD dwPicture = 0;
        // One decoder takes the records in order, since frames between key frames build on earlier
        // ones.
        ASSERT_EQ(decoder.SetFrame(pVideo, dwVideo, &pPicture, &dwPicture), 0);
        DWORD dwCamera = 0, dwFrame = 0;
        ASSERT_TRUE(ReadSimStamp(pPicture, kSimCifWidth, kSimCifHeight, &dwCamera, &dwFrame));
        EXPECT_EQ(dwCamera, 1u);
        // The clip repeats: running frame 12 shows picture 2.
        EXPECT_EQ(dwFrame, d.dwRunning % 10);
        time.OffsetCSecond(10);
    }

    std::vector<BYTE> picture;
    // Camera 2 was not started here, yet it still gives a picture.
    ASSERT_TRUE(m_set.MakePictureRecord(2, time, picture));
    CQFrame2 frame;
    ASSERT_TRUE(frame.Create(picture.data(), DWORD(picture.size()), 1));
    EXPECT_TRUE(frame.GetIndex()->IsKeyFrame());
    EXPECT_FALSE(m_set.MakePictureRecord(3, time, picture));
}
} // namespace
