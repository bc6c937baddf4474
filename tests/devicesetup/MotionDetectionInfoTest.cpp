// The motion areas' block: packed slots, bounds of a picture, the older 16-camera file and the
// motion grid.
#include "TempFolder.h"
#include "TestFiles.h"

#include "devicesetup/MotionDetectionInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

namespace
{
// Exercises the block of motion areas, five slots for each of 32 cameras, without a site. Areas go
// in through SetArea and come out through GetArea, and the tests also reach into MDSetupEx to
// plant or compare raw bytes. The file test sends the block through WriteOld and ReadOld in a
// temporary folder, so the 16-camera layout is checked in both directions.
tagRECT Rect(int l, int t, int r, int b)
{
    return tagRECT{l, t, r, b};
}

bool operator==(const tagRECT& a, const tagRECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(MotionDetectionInfoTest, DeletingAnAreaMovesTheLaterOnesDown)
{
    CMotionDetectionInfoEx info;
    // Left is the slot number, so after a delete it tells which area ended up in which slot.
    for (int slot = 0; slot < 5; ++slot)
        ASSERT_TRUE(info.SetArea(3, slot, Rect(slot, slot, 10 + slot, 10 + slot)));
    const struct
    {
        int deleted;
        std::vector<int> left;
    } cases[] = {{0, {1, 2, 3, 4, 0}}, {2, {0, 1, 3, 4, 0}}, {4, {0, 1, 2, 3, 0}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.deleted);
        // Each case deletes from a fresh copy, so one deletion cannot shift the slots of the next.
        CMotionDetectionInfoEx copy = info;
        ASSERT_TRUE(copy.DeleteElement(3, c.deleted));
        for (int slot = 0; slot < 5; ++slot)
        {
            tagRECT r{};
            ASSERT_TRUE(copy.GetArea(3, slot, &r));
            // Deleting slot 2 of 0,1,2,3,4 leaves 0,1,3,4 and an emptied last slot, whose left
            // reads 0.
            EXPECT_EQ(r.left, c.left[size_t(slot)]);
            if (slot == 4)
            {
                EXPECT_TRUE(r == Rect(0, 0, 0, 0));
            }
        }
        // The other cameras keep theirs.
        EXPECT_EQ(std::memcmp(&copy.MDSetupEx.area[2], &info.MDSetupEx.area[2],
                              sizeof info.MDSetupEx.area[2]),
                  0);
    }
    // Cameras run from 0 to 31 and slots from 0 to 4, so both calls are one past the end.
    EXPECT_FALSE(info.DeleteElement(32, 0));
    EXPECT_FALSE(info.DeleteElement(0, 5));
}

TEST(MotionDetectionInfoTest, AreasOutsideAPictureAreNeitherStoredNorRead)
{
    CMotionDetectionInfoEx info;
    // One refusal per rule: negative left, right before left, bottom before top, and each side
    // beyond 4096.
    const tagRECT refused[] = {Rect(-1, 0, 10, 10), Rect(10, 0, 5, 10), Rect(0, 10, 10, 5),
                               Rect(0, 0, 4097, 10), Rect(0, 0, 10, 5000)};
    for (const tagRECT& r : refused)
        EXPECT_FALSE(info.SetArea(0, 0, r)) << r.left << "," << r.top << "," << r.right;
    EXPECT_FALSE(info.SetArea(-1, 0, Rect(0, 0, 1, 1)));
    EXPECT_FALSE(info.SetArea(0, -1, Rect(0, 0, 1, 1)));
    // The last camera, the last slot and the largest picture are still accepted.
    EXPECT_TRUE(info.SetArea(31, 4, Rect(0, 0, 4096, 4096)));

    // What a site sends beyond a picture reads as no area.
    info.MDSetupEx.area[1].rect[0][0] = -50;
    // Written straight into the block, past SetArea's check, as data from a site would be.
    info.MDSetupEx.area[1].rect[0][3] = 40;
    // Starts as ones, so the zeros expected below prove that GetArea wrote the result.
    tagRECT r{1, 1, 1, 1};
    ASSERT_TRUE(info.GetArea(1, 0, &r));
    EXPECT_TRUE(r == Rect(0, 0, 0, 0));
}

TEST(MotionDetectionInfoTest, TheOlderFileHoldsTheFirstSixteenCamerasExactly)
{
    TempFolder tmp("norvale-mdsetup");
    CMotionDetectionInfoEx info;
    for (int camera = 0; camera < 32; ++camera)
    {
        ASSERT_TRUE(info.SetArea(camera, 0, Rect(camera, 1, camera + 8, 9)));
        info.MDSetupEx.bySensitivity[camera] = BYTE(camera + 1);
        info.MDSetupEx.byUpdate[camera] = 1;
    }
    const std::string path = (tmp.Path() / "MDSetup.dat").string();
    ASSERT_TRUE(info.WriteOld(path.c_str()));
    const auto file = ReadAll<std::vector<BYTE>>(path);
    ASSERT_EQ(file.size(), size_t(kMotionSetupFileBytes));

    CMotionDetectionInfoEx read;
    // A marker outside the older file's cameras, to show that ReadOld leaves the rest alone.
    read.MDSetupEx.bySensitivity[20] = 77; // cameras 17 to 32 stay as they are
    ASSERT_TRUE(read.ReadOld(path.c_str()));
    for (int camera = 0; camera < 16; ++camera)
    {
        tagRECT r{};
        ASSERT_TRUE(read.GetArea(camera, 0, &r));
        EXPECT_EQ(r.left, camera);
        EXPECT_EQ(read.MDSetupEx.bySensitivity[camera], camera + 1);
    }
    EXPECT_EQ(read.MDSetupEx.bySensitivity[20], 77);

    // A file of another size is refused and changes nothing.
    for (size_t size : {size_t(0), size_t(kMotionSetupFileBytes - 1),
                        size_t(kMotionSetupFileBytes + 1), sizeof(tagMDSETUPEX)})
    {
        // Filled with a nonzero byte, so even a partial read would alter the copy compared below.
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(std::string(size, '\x7f').data(), std::streamsize(size));
        CMotionDetectionInfoEx other = read;
        EXPECT_FALSE(other.ReadOld(path.c_str())) << size;
        EXPECT_TRUE(CMotionDetectionInfoEx::SameData(other.MDSetupEx, read.MDSetupEx));
    }
    EXPECT_FALSE(read.ReadOld((tmp.Path() / "missing.dat").string().c_str()));
}

TEST(MotionDetectionInfoTest, TheGridIsThePictureInCells)
{
    CMotionDetectionInfoEx info;
    ASSERT_TRUE(info.UpdateSize(640, 480, 8, 31));
    // 640 / 8 = 80 cells across and 480 / 8 = 60 down.
    EXPECT_EQ(info.MDSetupEx.area[31].nValue[0], 80);
    EXPECT_EQ(info.MDSetupEx.area[31].nValue[1], 60);
    EXPECT_FALSE(info.UpdateSize(640, 480, 0, 0));
    EXPECT_FALSE(info.UpdateSize(640, 480, 8, 32));
    EXPECT_FALSE(info.UpdateSize(-1, 480, 8, 0));
    // The refused calls for camera 0 left its grid untouched.
    EXPECT_EQ(info.MDSetupEx.area[0].nValue[0], 0);
}
} // namespace
