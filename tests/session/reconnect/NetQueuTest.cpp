/*
 * Checks a first-in, first-out queue of at most sixteen byte blocks, its stop switch, the wake
 * event that the queues share and its file form. A file is a header of two 32-bit numbers, block
 * count and block size, followed by the blocks. Push, Pop and the file methods return 0 on success
 * and a negative code that tells the reason for a failure.
 */
#include "session/NetQueu.h"

#include "DiskFull.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <iterator>

namespace
{
std::string Header(int32_t count, int32_t size)
{
    int32_t h[2] = {count, size};
    return std::string(reinterpret_cast<char*>(h), 8);
}
} // namespace

TEST(NetQueuTest, HoldsSixteenBlocksInOrder)
{
    CNetQueu queue;
    std::vector<BYTE> block;
    EXPECT_EQ(queue.Pop(block), -1);
    EXPECT_EQ(queue.GetFrontSize(), -1);
    for (int i = 0; i < CNetQueu::MAX_BLOCKS; ++i)
        ASSERT_EQ(queue.Push(&i, sizeof i), 0) << i;
    EXPECT_TRUE(queue.IsFull());
    int extra = 99;
    EXPECT_EQ(queue.Push(&extra, sizeof extra), -2);
    // The refused push left the front block alone; its size is that of one int.
    EXPECT_EQ(queue.GetFrontSize(), 4);

    // Wrapping round the ring keeps the order.
    for (int round = 0; round < 40; ++round)
    {
        // The queue is full at the start of each round, so the push below succeeds only because
        // this pop made room. Round 0 takes 0 and adds 16; round 39 takes 39 and adds 55.
        ASSERT_EQ(queue.Pop(block), 0);
        int value;
        memcpy(&value, block.data(), sizeof value);
        EXPECT_EQ(value, round);
        int next = round + CNetQueu::MAX_BLOCKS;
        ASSERT_EQ(queue.Push(&next, sizeof next), 0);
    }
    EXPECT_EQ(queue.GetCount(), CNetQueu::MAX_BLOCKS);
    queue.Clear();
    EXPECT_EQ(queue.GetCount(), 0);
    EXPECT_EQ(queue.Pop(block), -1);
}

TEST(NetQueuTest, StoppedQueueRefusesPushesUntilResumed)
{
    CNetQueu queue;
    char a = 'a';
    queue.Stop();
    // A stopped queue answers -1, a full one -2, so the caller can tell them apart.
    EXPECT_EQ(queue.Push(&a, 1), -1);
    EXPECT_EQ(queue.GetCount(), 0);
    queue.Resume();
    EXPECT_EQ(queue.Push(&a, 1), 0);
    EXPECT_EQ(queue.GetCount(), 1);
}

TEST(NetQueuTest, AnyPushWakesTheSharedEvent)
{
    CNetQueu first, second;
    // Pushes of earlier tests may have left the shared event set. Without draining it first, the
    // wait below could succeed without the new push.
    while (WaitForSingleObject(first.GetEvent(), 0) == WAIT_OBJECT_0)
    {
    }
    char a = 'a';
    second.Push(&a, 1);
    EXPECT_EQ(WaitForSingleObject(first.GetEvent(), 0), static_cast<DWORD>(WAIT_OBJECT_0));
    // The event doesn't say which queue got the block, so a woken thread must look into its own
    // queue and may find it empty.
    EXPECT_EQ(first.GetCount(), 0);
}

TEST(NetQueuTest, FileFormRoundTrip)
{
    TempHome home;
    win::MakeFolders(win::NativePath("\\data"));
    CNetQueu queue;
    ASSERT_EQ(queue.SaveToFile("\\data\\q.dat"), 0);
    // With no blocks the size in the header is 0 too.
    EXPECT_EQ(ReadStationFile("\\data\\q.dat"), Header(0, 0));

    std::string a(180, 'a'), b(180, 'b');
    queue.Push(a.data(), 180);
    queue.Push(b.data(), 180);
    // A stopped queue is still written whole and keeps its blocks.
    queue.Stop();
    ASSERT_EQ(queue.SaveToFile("\\data\\q.dat"), 0);
    EXPECT_EQ(ReadStationFile("\\data\\q.dat"), Header(2, 180) + a + b);
    EXPECT_EQ(queue.GetCount(), 2);
    queue.Resume();

    CNetQueu loaded;
    ASSERT_EQ(loaded.LoadFromFile("\\data\\q.dat"), 0);
    std::vector<BYTE> block;
    ASSERT_EQ(loaded.Pop(block), 0);
    EXPECT_EQ(std::string(block.begin(), block.end()), a);
    ASSERT_EQ(loaded.Pop(block), 0);
    EXPECT_EQ(std::string(block.begin(), block.end()), b);
    // Saving does not create the folder, which is why the test makes \data first.
    EXPECT_EQ(queue.SaveToFile("\\nofolder\\q.dat"), -1);
}

TEST(NetQueuTest, SaveOnAFullDiskKeepsTheListSavedBefore)
{
    TempHome home;
    win::MakeFolders(win::NativePath("\\data"));
    CNetQueu queue;
    std::string a(180, 'a');
    queue.Push(a.data(), 180);
    ASSERT_EQ(queue.SaveToFile("\\data\\q.dat"), 0);
    // Starts at 1 because one block is already queued. The full queue needs 8 + 16 * 180 = 2888
    // bytes, more than the 1024 allowed below, while the file saved before has 188.
    for (int i = 1; i < CNetQueu::MAX_BLOCKS; ++i)
        queue.Push(a.data(), 180);
    {
        ScopedDiskFull full(1024);
        // Without the limit in force the save would succeed and the test would prove nothing.
        ASSERT_TRUE(full.IsActive());
        EXPECT_EQ(queue.SaveToFile("\\data\\q.dat"), -1);
    }
    // The old file must survive a failed save byte for byte, so a save may not overwrite it before
    // the new contents are completely written.
    EXPECT_EQ(ReadStationFile("\\data\\q.dat"), Header(1, 180) + a);
}

TEST(NetQueuTest, BadFilesLoadWhatIsThereAndSayWhy)
{
    TempHome home;
    win::MakeFolders(win::NativePath("\\data"));
    std::string entry(180, 'e');
    std::string seventeen;
    for (int i = 0; i < 17; ++i)
        seventeen += entry;
    // A refused header gives -2 and loads nothing. Data that ends too early gives -3 but keeps the
    // whole blocks before the end: a count of 2 followed by 280 bytes leaves one block of 180.
    // Blocks beyond the sixteenth are dropped without an error, and a block size of 112 is as good
    // as 180.
    struct Case
    {
        const char* name;
        std::string bytes;
        int result;
        int count;
    } cases[] = {
        {"short header", Header(1, 180).substr(0, 6), -2, 0},
        {"negative count", Header(-1, 180), -2, 0},
        {"huge entry size", Header(1, 0x7FFFFFFF) + entry, -2, 0},
        {"zero entry size", Header(2, 0), -2, 0},
        {"short entry", Header(2, 180) + entry + entry.substr(0, 100), -3, 1},
        {"count beyond the file", Header(1000000, 180) + entry, -3, 1},
        {"more than sixteen", Header(17, 180) + seventeen, 0, 16},
        {"older entries", Header(1, 112) + entry.substr(0, 112), 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteStationFile("\\data\\q.dat", c.bytes);
        CNetQueu queue;
        EXPECT_EQ(queue.LoadFromFile("\\data\\q.dat"), c.result);
        EXPECT_EQ(queue.GetCount(), c.count);
    }
    CNetQueu queue;
    EXPECT_EQ(queue.LoadFromFile("\\data\\missing.dat"), -1);
}
