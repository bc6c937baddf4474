// The bodies of a site's replies on its recordings, checked before anything of them is used: a
// header of another box, a frame id outside its box or the day, an index list longer than its
// body or the caller's room, a day summary of another size are refused.
#include "qdb/SIBoxFrameID.h"
#include "qdb/SIBoxIndex.h"
#include "qdb/SIhBoxFileIndex.h"
#include "session/RemoteIndexRequester.h"
#include "tools/QTime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace
{
using Requester = CRemoteIndexRequester;

// Copies the object's memory as it stands, so T must be plain data. The size follows the static
// type: callers cast a CSIhBoxFileIndex down to its tag structure to get only the bytes that are
// sent, and an array passed by reference keeps its full length.
template <typename T> std::vector<BYTE> Bytes(const T& v)
{
    const BYTE* p = reinterpret_cast<const BYTE*>(&v);
    return std::vector<BYTE>(p, p + sizeof v);
}

// Builds a reply of five 32-bit numbers (20 bytes) followed by the frame id. The id is made from
// the same day and time as the numbers, so a case that changes one argument is not refused merely
// because the two disagree.
std::vector<BYTE> FrameIdReply(int32_t day, int32_t csec, int32_t box, int32_t block, int32_t items,
                               DWORD camera)
{
    const int32_t head[5] = {day, csec, box, block, items};
    std::vector<BYTE> body = Bytes(head);
    const std::vector<BYTE> id = Bytes(QMakeFrameId(camera, DWORD(day), DWORD(csec)));
    body.insert(body.end(), id.begin(), id.end());
    return body;
}
} // namespace

TEST(RemoteIndexReplies, BoxHeaderOfTheAskedBox)
{
    CSIhBoxFileIndex sent;
    sent.dwBoxID = 77;
    sent.dwIndexCount = 1200;
    // Starts from a header that is good for box 77, applies one change and parses the result as
    // the answer to a request for box "asked". True means that the header was accepted and its
    // index count came through unchanged.
    const auto check = [](std::function<void(tagBOX_FILE_INDEXHDR2&)> change, DWORD asked)
    {
        CSIhBoxFileIndex h;
        h.dwBoxID = 77;
        h.dwIndexCount = 1200;
        change(h);
        std::vector<BYTE> body = Bytes(static_cast<tagBOX_FILE_INDEXHDR2&>(h));
        CSIhBoxFileIndex out;
        return Requester::ParseBoxHeader(body.data(), body.size(), asked, &out) &&
               out.dwIndexCount == h.dwIndexCount;
    };
    EXPECT_TRUE(check([](auto&) {}, 77));
    EXPECT_FALSE(check([](auto&) {}, 78)) << "another box";
    // This magic belongs to the older header, which has a parser of its own, tested at the end.
    EXPECT_FALSE(check([](auto& h) { h.dwMagic = QBOXHDR_MAGIC; }, 77));
    EXPECT_TRUE(check([](auto& h) { h.dwVersion = 1; }, 77)) << "the version is the station's";
    EXPECT_FALSE(check([](auto& h) { h.dwIndexCount = Requester::MAX_BOX_ITEMS + 1; }, 77));
    std::vector<BYTE> body = Bytes(static_cast<tagBOX_FILE_INDEXHDR2&>(sent));
    CSIhBoxFileIndex out;
    EXPECT_FALSE(Requester::ParseBoxHeader(body.data(), body.size() - 1, 77, &out));

    // Bytes 60 to 1083 (the per-camera tables) are cleared; the site code after them stays.
    std::vector<BYTE> filled(sizeof(tagBOX_FILE_INDEXHDR2), 0x5A);
    // The first 60 bytes are valid, so the header is accepted; the 0x5A filler behind them shows
    // which bytes the parser clears and which it keeps.
    memcpy(filled.data(), &static_cast<tagBOX_FILE_INDEXHDR2&>(sent), 60);
    CSIhBoxFileIndex taken;
    ASSERT_TRUE(Requester::ParseBoxHeader(filled.data(), filled.size(), 77, &taken));
    const BYTE* p = reinterpret_cast<const BYTE*>(static_cast<tagBOX_FILE_INDEXHDR2*>(&taken));
    EXPECT_EQ(std::vector<BYTE>(p, p + 60), std::vector<BYTE>(filled.begin(), filled.begin() + 60));
    EXPECT_EQ(std::vector<BYTE>(p + 60, p + 1084), std::vector<BYTE>(1024, 0));
    EXPECT_EQ(std::vector<BYTE>(p + 1084, p + 1116), std::vector<BYTE>(32, 0x5A));

    tagBOX_FILE_INDEXHDR old{};
    old.dwMagic = QBOXHDR_MAGIC;
    old.dwBoxID = 5;
    tagBOX_FILE_INDEXHDR oldOut;
    body = Bytes(old);
    // The older header passes the same test of the box number: 5 is accepted when 5 was asked for
    // and refused for 6.
    EXPECT_TRUE(Requester::ParseBoxHeaderOld(body.data(), body.size(), 5, &oldOut));
    EXPECT_FALSE(Requester::ParseBoxHeaderOld(body.data(), body.size(), 6, &oldOut));
}

TEST(RemoteIndexReplies, FrameIdInsideItsBoxAndDay)
{
    // The time in the cases, 360000 hundredths of a second, is 01:00 on this day.
    const LONG day = 740000;
    const struct
    {
        // With 1200 items, block 1 is accepted and block 2 refused, as blocks count from 0. The
        // time must lie below CSEC_PER_DAY, so that value itself is already outside the day.
        // Cameras count from 0 too, which makes 32 the 33rd.
        std::vector<BYTE> body;
        bool ok;
    } cases[] = {
        {FrameIdReply(day, 360000, 9, 1, 1200, 3), true},
        {FrameIdReply(day, 360000, 9, 2, 1200, 3), false},                         // past the box
        {FrameIdReply(day, 360000, 9, -1, 1200, 3), false},                        //
        {FrameIdReply(day, 360000, 9, 0, 0, 3), false},                            // an empty box
        {FrameIdReply(day, 360000, 9, 0, Requester::MAX_BOX_ITEMS + 1, 3), false}, //
        {FrameIdReply(day, CQTime::CSEC_PER_DAY, 9, 0, 10, 3), false},             // past the day
        {FrameIdReply(day, 360000, 9, 0, 10, 32), false},                          // camera 33
    };
    for (const auto& c : cases)
    {
        CQTime t;
        int box = 0, block = 0, items = 0;
        CSIBoxFrameID id;
        EXPECT_EQ(bool(Requester::ParseFrameId(c.body.data(), c.body.size(), &t, &box, &block,
                                               &items, &id)),
                  c.ok)
            << &c - cases;
    }
    const std::vector<BYTE> good = FrameIdReply(day, 360000, 9, 1, 1200, 3);
    CQTime t;
    int box = 0, block = 0, items = 0;
    CSIBoxFrameID id;
    ASSERT_TRUE(Requester::ParseFrameId(good.data(), good.size(), &t, &box, &block, &items, &id));
    // Day and time come back joined in one CQTime.
    EXPECT_EQ(t, CQTime(day, 360000));
    EXPECT_EQ(box, 9);
    EXPECT_EQ(block, 1);
    EXPECT_EQ(items, 1200);
    EXPECT_EQ(id.GetCamera(), 3u);
    // A body one byte short is refused even though its five numbers are complete.
    EXPECT_FALSE(
        Requester::ParseFrameId(good.data(), good.size() - 1, &t, &box, &block, &items, &id));
}

TEST(RemoteIndexReplies, IndexListAndDaySummarySizes)
{
    // Entries of 60 bytes: a list of 3 is 4 + 180 bytes, and each entry lands whole in the
    // station's record, its magic and watermark left zero.
    std::vector<BYTE> body = Bytes(int32_t(3));
    // Each entry holds the values 1 to 60, so a shifted copy shows at once, and no byte sent is
    // zero, so a zero in the record was not copied from the reply.
    for (int i = 0; i < 3 * 60; ++i)
        body.push_back(BYTE(i % 60 + 1));
    ASSERT_EQ(body.size(), 184u);
    CSIBoxIndex entries[3];
    // Goes in as the room in the array and comes back as the number of entries, so it is set again
    // before each call.
    int count = 3;
    EXPECT_TRUE(Requester::ParseIndexList(body.data(), body.size(), entries, &count));
    EXPECT_EQ(count, 3);
    for (const CSIBoxIndex& e : entries)
    {
        const BYTE* p = reinterpret_cast<const BYTE*>(static_cast<const tagBOX_INDEX2*>(&e));
        // The entries are alike, so each is compared with the first one, which starts after the
        // 4-byte count. Record bytes 0 to 51 must hold 1 to 52, and the next 12 must be zero: the
        // 60 bytes are not copied as one run.
        EXPECT_EQ(std::vector<BYTE>(p, p + 52),
                  std::vector<BYTE>(body.begin() + 4, body.begin() + 56));
        EXPECT_EQ(std::vector<BYTE>(p + 52, p + 64), std::vector<BYTE>(12, 0));
    }
    count = 2;
    // The list is refused whole and not cut down to the two entries that would fit.
    EXPECT_FALSE(Requester::ParseIndexList(body.data(), body.size(), entries, &count))
        << "more than the room";
    count = 3;
    EXPECT_FALSE(Requester::ParseIndexList(body.data(), body.size() - 1, entries, &count));

    std::vector<BYTE> table(INTELLI_SEARCH_TABLE_SIZE);
    // Two sizes are accepted, the full table and half of it.
    for (const size_t size :
         {size_t(INTELLI_SEARCH_TABLE_SIZE), size_t(INTELLI_SEARCH_TABLE_SIZE / 2)})
    {
        std::vector<BYTE> reply(size, 0xFF);
        EXPECT_TRUE(Requester::ParseIntelliSearch(reply.data(), reply.size(), table.data()));
        EXPECT_EQ(table[0], 0xFF);
    }
    // Lengths that match neither size are refused, even one only 4 bytes under the full table.
    for (const size_t size : {size_t(1), size_t(INTELLI_SEARCH_TABLE_SIZE - 4)})
    {
        std::vector<BYTE> reply(size, 0xFF);
        EXPECT_FALSE(Requester::ParseIntelliSearch(reply.data(), reply.size(), table.data()))
            << size;
    }
}
