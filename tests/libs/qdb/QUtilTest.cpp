// The recorded-data library's small helpers: frame order, the delay steps, folders (never
// through a symbolic link), free space past 4 GB, frame copies and the picture's mark.
#include "qdb/QFrame2.h"
#include "qdb/QUtil.h"

#include "TempFolder.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

// The day and the centisecond outrank the camera: camera 3 at 499 sorts before camera 0 at 500,
// and the first moment of day 740001 sorts after centisecond 8639999, the last of day 740000 (24 *
// 3600 * 100 - 1). The camera decides only between equal times.
TEST(QUtil, FrameIdsCompareByTimeThenCamera)
{
    const struct
    {
        tagBOX_FRAMEID2 a, b;
        int sign;
    } cases[] = {
        {QMakeFrameId(3, 740000, 500), QMakeFrameId(3, 740000, 500), 0},
        {QMakeFrameId(3, 740000, 499), QMakeFrameId(0, 740000, 500), -1},
        {QMakeFrameId(0, 740001, 0), QMakeFrameId(9, 740000, 8639999), 1},
        {QMakeFrameId(1, 740000, 500), QMakeFrameId(2, 740000, 500), -1},
    };
    for (const auto& c : cases)
    {
        const int r = CQUtil::FrameIDCompareTime(c.a, c.b);
        // Reduces the result to -1, 0 or 1, since only its sign is fixed here, not its size.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a.dwID2 << " " << c.b.dwID2;
    }
}

// Each step is worth 20, so step 50 gives 1000; step 51 is held there, and -3 gives 0 rather than
// -60.
TEST(QUtil, DelayStepsAreHeldAtTheirEnds)
{
    EXPECT_EQ(CQUtil::GetDelay(0), 0);
    EXPECT_EQ(CQUtil::GetDelay(1), 20);
    EXPECT_EQ(CQUtil::GetDelay(50), 1000);
    EXPECT_EQ(CQUtil::GetDelay(51), 1000);
    EXPECT_EQ(CQUtil::GetDelay(-3), 0);
}

TEST(QUtil, FoldersAndFreeSpace)
{
    TempFolder tmp("norvale-qutil");
    const std::string deep = tmp.String() + "/a/b/c";
    ASSERT_TRUE(CQUtil::MakeDirectory(deep.c_str()));
    EXPECT_TRUE(CQUtil::IsDirectory(deep.c_str()));
    const std::string link = tmp.String() + "/link";
    // The link points to a folder that exists, so the refusal below can only come from the link
    // itself.
    std::filesystem::create_directory_symlink(deep, link);
    EXPECT_FALSE(CQUtil::IsDirectory(link.c_str())) << "a link to a folder is not one";
    EXPECT_FALSE(CQUtil::IsDirectory((tmp.String() + "/none").c_str()));

    ULONGLONG mb = 0;
    ASSERT_TRUE(CQUtil::GetDiskFreeSpaceA(tmp.String().c_str(), nullptr, &mb));
    const auto space = std::filesystem::space(tmp.String());
    // The shift by 20 turns bytes into MB. The margin of 64 MB allows for other programs changing
    // the free space between the two readings.
    EXPECT_NEAR(double(mb), double(space.available >> 20), 64.0) << "whole MB, 64-bit";
    EXPECT_FALSE(CQUtil::GetDiskFreeSpaceA((tmp.String() + "/none").c_str(), nullptr, &mb));
}

TEST(QUtil, CopiesAndMarksOfAFrame)
{
    CSIBoxIndex index{};
    index.id = index.keyId = QMakeFrameId(2, 740000, 100);
    index.byFrameType = QFRAME_TYPE_KEY;
    index.byCodec = QCODEC_H264;
    index.dwPicture = 1;
    std::vector<BYTE> video(500, 0x33);
    // The mark lives in the index (clearing abyReserved[0] below loses it), so it must be set
    // before Build takes the index into the frame.
    CQUtil::WaterMarkSet(index, video.data(), DWORD(video.size()));
    CQFrame2 frame;
    ASSERT_TRUE(frame.Build(index, video.data(), DWORD(video.size()), nullptr, 0));
    EXPECT_EQ(CQUtil::WaterMarkCheck(&frame, nullptr), CQUtil::WATERMARK_OK);

    CQFrame2* pCopy = nullptr;
    ASSERT_TRUE(CQUtil::CopyQFrame(&pCopy, &frame));
    // The caller owns the frame that CopyQFrame hands back.
    std::unique_ptr<CQFrame2> copy(pCopy);
    EXPECT_EQ(memcmp(copy->GetIndex(), frame.GetIndex(), sizeof(CSIBoxIndex)), 0);
    BYTE* pVideo = nullptr;
    DWORD dwLength = 0;
    ASSERT_TRUE(copy->GetVideoBuffer(&pVideo, &dwLength));
    // pVideo points into the copy's own buffer, so this turns one picture byte from 0x33 to 0x32
    // in the copy alone.
    pVideo[10] ^= 1;
    EXPECT_EQ(CQUtil::WaterMarkCheck(copy.get(), nullptr), CQUtil::WATERMARK_FAILED)
        << "a changed picture";
    EXPECT_EQ(CQUtil::WaterMarkCheck(&frame, nullptr), CQUtil::WATERMARK_OK) << "its own copy";

    index.abyReserved[0] = 0;
    ASSERT_TRUE(frame.Build(index, video.data(), DWORD(video.size()), nullptr, 0));
    EXPECT_EQ(CQUtil::WaterMarkCheck(&frame, nullptr), CQUtil::WATERMARK_FAILED) << "no mark";
    EXPECT_EQ(CQUtil::WaterMarkCheck(nullptr, nullptr), CQUtil::WATERMARK_FAILED);
    CQFrame2 empty;
    EXPECT_FALSE(CQUtil::CopyQFrame(&pCopy, &empty));
}

TEST(QUtil, LocalDrivesOfTheChosenKinds)
{
    TempHome home;
    TempFolder removable("usb");
    std::filesystem::create_directories(home.root + "/drives/d");
    const std::string usb = "removable:" + removable.String();
    ScopedEnv e("NORVALE_DRIVE_E", usb.c_str());
    const struct
    {
        int removable, fixed;
        int size;
        const char* letters;
    } cases[] = {
        {1, 1, 32, "CDE"}, {0, 1, 32, "CD"}, {1, 0, 32, "E"}, {1, 1, 3, "CD"}, {1, 1, 1, ""},
    };
    for (const auto& c : cases)
    {
        char buffer[40];
        // The known fill makes a write at buffer[c.size] visible; the largest size, 32, still
        // leaves that byte inside the array.
        std::fill(std::begin(buffer), std::end(buffer), 'x');
        // The result counts the letters written, not the drives that match: with size 3, "CDE" and
        // its zero would need 4 bytes, so E is dropped and 2 is returned. Size 1 holds just the
        // terminating zero.
        const int n = CQUtil::GetLocalDrives(c.removable, c.fixed, 1, 1, 0, buffer, c.size);
        EXPECT_STREQ(buffer, c.letters) << c.removable << c.fixed << c.size;
        EXPECT_EQ(n, int(std::strlen(c.letters)));
        EXPECT_EQ(buffer[c.size], 'x') << "nothing written past the buffer";
    }
}
