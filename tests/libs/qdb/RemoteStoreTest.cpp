// The store a remote playback fills from the site: moves through boxes whose headers, index
// blocks and frames arrive on demand, refreshes of a growing box, frames kept and taken up
// again, and records that do not fit refused.
#include "qdb/QUtil.h"
#include "qdb/RCZidiruRemoteSearch2.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace
{
using Store = CRCZidiruRemoteSearch2;
constexpr LONG kDay = 740000;

// A box of nItems frames, camera p % 2, one every second, a key frame every 5th of a camera.
CSIhBoxFileIndex Header(DWORD dwBox, DWORD nItems)
{
    CSIhBoxFileIndex h;
    h.dwBoxID = dwBox;
    h.dwFrameCount = h.dwIndexCount = nItems;
    h.start = QMakeFrameId(0, kDay, 0);
    h.end = QMakeFrameId((nItems - 1) % 2, kDay, (nItems - 1) * 100);
    return h;
}

CSIBoxIndex Entry(int nPosition)
{
    CSIBoxIndex e{};
    e.dwBoxPos = 7000 + nPosition; // the site's own position, not the store's
    e.id = QMakeFrameId(nPosition % 2, kDay, nPosition * 100);
    e.byFrameType = (nPosition / 2) % 5 == 0 ? QFRAME_TYPE_KEY : QFRAME_TYPE_DEPENDENT;
    e.byCodec = QCODEC_H264;
    return e;
}

std::vector<CSIBoxIndex> Block(int nBlock, int nCount)
{
    std::vector<CSIBoxIndex> entries;
    for (int i = 0; i < nCount; ++i)
        entries.push_back(Entry(nBlock * Store::INDEX_BLOCK + i));
    return entries;
}

// One move; *pnPosition gets the frame's position (from its time), -1 without a frame.
int Move(Store& store, DWORD dwMode, DWORD dwBox, int* pnPosition, int* pnBlock = nullptr,
         const CSIBoxFrameID* pId = nullptr, int nBlock = 0, bool* pbPicture = nullptr)
{
    tagIDENTIFY out{};
    int outBlock = -1;
    CQFrame2* pFrame = nullptr;
    const int r =
        store.MoveFrame(dwMode, 0, pId, 0, tagIDENTIFY{dwBox}, nBlock, &out, &outBlock, &pFrame);
    std::unique_ptr<CQFrame2> frame(pFrame);
    *pnPosition = frame ? int(frame->GetIndex()->GetCSec() / 100) : -1;
    if (pnBlock)
        *pnBlock = outBlock;
    if (pbPicture)
        *pbPicture = frame && frame->GetIndex()->HasPicture();
    return r;
}

class RemoteStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(m_store.Create(m_tmp.String().c_str(), nullptr), 0); }

    // Moves until the box ends, fetching each missing block as a play thread does; the
    // positions shown, in order.
    std::vector<int> PlayBox(DWORD dwMode, DWORD dwBox, DWORD nItems)
    {
        std::vector<int> shown;
        int pos = -1, block = -1;
        DWORD mode = dwMode | ((dwMode & Store::MOVE_BACKWARD) ? Store::MOVE_BOX_LAST
                                                               : Store::MOVE_BOX_FIRST);
        for (int guard = 0; guard < 10000; ++guard)
        {
            const int r = Move(m_store, mode, dwBox, &pos, &block);
            mode &= ~(Store::MOVE_BOX_FIRST | Store::MOVE_BOX_LAST | Store::MOVE_INCLUDE);
            if (r == Store::RC_INDEX_MISSING)
            {
                const int n =
                    std::min<int>(Store::INDEX_BLOCK, nItems - block * Store::INDEX_BLOCK);
                EXPECT_EQ(m_store.AddIndex(block, Block(block, n).data(), n), 0);
                mode |= Store::MOVE_INCLUDE;
                continue;
            }
            if (r != 0)
            {
                EXPECT_EQ(r, Store::RC_END_OF_BOX);
                break;
            }
            shown.push_back(pos);
        }
        return shown;
    }

    TempFolder m_tmp{"norvale-remotestore"};
    Store m_store;
};
} // namespace

TEST_F(RemoteStoreTest, MovesThroughABoxFetchingItsBlocksOnDemand)
{
    int pos = 0;
    EXPECT_EQ(Move(m_store, Store::MOVE_FORWARD | Store::MOVE_BOX_FIRST, 5, &pos),
              Store::RC_BOX_MISSING);
    ASSERT_EQ(m_store.AddBox(Header(5, 2500)), 0);
    EXPECT_EQ(m_store.IsSubIDExist(tagIDENTIFY{5}, 2), Store::RC_INDEX_MISSING);

    const struct
    {
        DWORD mode, mask;
        size_t count;
        int first, second, last;
    } cases[] = {
        {Store::MOVE_FORWARD, 0xFFFFFFFF, 2500, 0, 1, 2499},
        {Store::MOVE_BACKWARD, 0xFFFFFFFF, 2500, 2499, 2498, 0},
        {Store::MOVE_FORWARD, 0x2, 1250, 1, 3, 2499},                        // camera 2 only
        {Store::MOVE_FORWARD | Store::MOVE_KEY_ONLY, 0x1, 250, 0, 10, 2490}, // its key frames
    };
    for (const auto& c : cases)
    {
        m_store.SetCameraSelect(c.mask);
        const std::vector<int> shown = PlayBox(c.mode, 5, 2500);
        ASSERT_EQ(shown.size(), c.count) << std::hex << c.mode;
        EXPECT_EQ(shown[0], c.first);
        EXPECT_EQ(shown[1], c.second);
        EXPECT_EQ(shown.back(), c.last);
        for (size_t i = 1; i < shown.size(); ++i)
            ASSERT_NE(shown[i], shown[i - 1]) << "no frame twice";
    }
    EXPECT_EQ(m_store.IsSubIDExist(tagIDENTIFY{5}, 2), 0);

    // A frame found by the site's answer: its id in the box and block named.
    m_store.SetCameraSelect(0xFFFFFFFF);
    const CSIBoxFrameID id(Entry(1500).id);
    int block = -1;
    ASSERT_EQ(Move(m_store, Store::MOVE_FORWARD | Store::MOVE_AT_ID, 5, &pos, &block, &id, 1), 0);
    EXPECT_EQ(pos, 1500);
    EXPECT_EQ(block, 1);
    ASSERT_EQ(Move(m_store, Store::MOVE_BACKWARD, 0, &pos), 0);
    EXPECT_EQ(pos, 1499) << "relative moves go on from there";
    const CSIBoxFrameID absent(QMakeFrameId(3, kDay, 1));
    EXPECT_EQ(Move(m_store, Store::MOVE_FORWARD | Store::MOVE_AT_ID, 5, &pos, nullptr, &absent, 0),
              Store::RC_NOT_FOUND);
}

// A growing box: a refresh with more items fetches its partial block again; one with fewer
// items (the site lost recordings) starts the box afresh.
TEST_F(RemoteStoreTest, ARefreshedBoxFetchesItsPartialBlockAgain)
{
    ASSERT_EQ(m_store.AddBox(Header(9, 1100)), 0);
    EXPECT_EQ(PlayBox(Store::MOVE_FORWARD, 9, 1100).size(), 1100u);
    ASSERT_EQ(m_store.AddBox(Header(9, 1500)), 0);
    EXPECT_EQ(m_store.IsSubIDExist(tagIDENTIFY{9}, 0), 0) << "a whole block stays";
    EXPECT_NE(m_store.IsSubIDExist(tagIDENTIFY{9}, 1), 0);
    const std::vector<int> grown = PlayBox(Store::MOVE_FORWARD, 9, 1500);
    ASSERT_EQ(grown.size(), 1500u);
    EXPECT_EQ(grown.back(), 1499);
    UINT items = 0;
    ASSERT_EQ(m_store.AddBox(Header(9, 200)), 0);
    ASSERT_EQ(m_store.GetItemCount(tagIDENTIFY{9}, &items), 0);
    EXPECT_EQ(items, 200u);
    EXPECT_NE(m_store.IsSubIDExist(tagIDENTIFY{9}, 0), 0);
}

// Fetched frames are kept with their pictures, taken up again by a new store on the same
// folder, and removed a box at a time (never the box being played).
TEST_F(RemoteStoreTest, KeptFramesOutliveTheStoreAndGoBoxByBox)
{
    for (DWORD box : {3u, 4u})
    {
        ASSERT_EQ(m_store.AddBox(Header(box, 10)), 0);
        ASSERT_EQ(m_store.AddIndex(tagIDENTIFY{box}, 0, Block(0, 10).data(), 10), 0);
    }
    int pos = -1;
    bool picture = true;
    ASSERT_EQ(Move(m_store, Store::MOVE_FORWARD | Store::MOVE_BOX_FIRST, 4, &pos, nullptr, nullptr,
                   0, &picture),
              0);
    EXPECT_FALSE(picture) << "only the index so far";
    CQFrame2 fetched;
    const std::vector<BYTE> video(3000, 0x5A);
    ASSERT_TRUE(fetched.Build(Entry(0), video.data(), DWORD(video.size()), nullptr, 0));
    fetched.GetIndex()->dwPicture = 1;
    ULONGLONG written = 0;
    ASSERT_EQ(m_store.WriteFrame(&fetched, &written), 0);
    EXPECT_EQ(written, 64u + 3000);

    Store reopened;
    ASSERT_EQ(reopened.Create(m_tmp.String().c_str(), nullptr), 0);
    ASSERT_EQ(reopened.IsBoxExist(tagIDENTIFY{3}), 0);
    ASSERT_EQ(Move(reopened, Store::MOVE_FORWARD | Store::MOVE_BOX_FIRST, 4, &pos, nullptr, nullptr,
                   0, &picture),
              0);
    EXPECT_TRUE(picture);

    ULONGLONG freed = 0;
    ASSERT_EQ(reopened.RemoveFirstBox(&freed), 0);
    EXPECT_GT(freed, 1116u);
    EXPECT_NE(reopened.IsBoxExist(tagIDENTIFY{3}), 0);
    EXPECT_EQ(reopened.RemoveFirstBox(&freed), Store::RC_BOX_MISSING) << "box 4 is played";
    EXPECT_TRUE(std::filesystem::exists(m_tmp.String() + "/box4/frame0.qfr"));
}

// What a site or a damaged folder gives that does not fit is refused or left out.
TEST_F(RemoteStoreTest, RecordsThatDoNotFitAreRefused)
{
    CSIhBoxFileIndex bad = Header(1, 10);
    bad.dwMagic = 0;
    EXPECT_EQ(m_store.AddBox(bad), Store::RC_BAD_RECORD);
    EXPECT_EQ(m_store.AddBox(Header(1, Store::MAX_BOX_ITEMS + 1)), Store::RC_BAD_RECORD);
    ASSERT_EQ(m_store.AddBox(Header(1, 10)), 0);
    std::vector<CSIBoxIndex> entries = Block(0, 1025);
    EXPECT_EQ(m_store.AddIndex(tagIDENTIFY{1}, 0, entries.data(), 1025), Store::RC_BAD_RECORD);
    EXPECT_EQ(m_store.AddIndex(tagIDENTIFY{1}, 1, entries.data(), 1), Store::RC_BAD_RECORD);
    EXPECT_EQ(m_store.AddIndex(tagIDENTIFY{1}, -1, entries.data(), 1), Store::RC_BAD_RECORD);
    entries[3].id = QMakeFrameId(40, kDay, 0);
    EXPECT_EQ(m_store.AddIndex(tagIDENTIFY{1}, 0, entries.data(), 10), Store::RC_BAD_RECORD);
    EXPECT_EQ(m_store.AddIndex(tagIDENTIFY{2}, 0, entries.data(), 1), Store::RC_BOX_MISSING);
    // A box the site goes on writing: the entries past its header wait for its refresh.
    entries = Block(0, 12);
    ASSERT_EQ(m_store.AddIndex(tagIDENTIFY{1}, 0, entries.data(), 12), 0);
    int pos = -1;
    std::vector<int> shown;
    for (DWORD mode = Store::MOVE_FORWARD | Store::MOVE_BOX_FIRST;
         Move(m_store, mode, 1, &pos) == 0; mode = Store::MOVE_FORWARD)
        shown.push_back(pos);
    EXPECT_EQ(shown.size(), 10u);

    // Damaged files: a header of another box, an index of a size no entries make.
    ASSERT_EQ(m_store.AddBox(Header(2, 10)), 0);
    ASSERT_EQ(m_store.AddIndex(tagIDENTIFY{1}, 0, Block(0, 10).data(), 10), 0);
    std::filesystem::copy_file(m_tmp.String() + "/box2/header.qbh",
                               m_tmp.String() + "/box1/header.qbh",
                               std::filesystem::copy_options::overwrite_existing);
    std::ofstream(m_tmp.String() + "/box2/index0.qbi") << "short";
    Store reopened;
    ASSERT_EQ(reopened.Create(m_tmp.String().c_str(), nullptr), 0);
    EXPECT_NE(reopened.IsBoxExist(tagIDENTIFY{1}), 0);
    EXPECT_EQ(reopened.IsBoxExist(tagIDENTIFY{2}), 0);
    EXPECT_NE(reopened.IsSubIDExist(tagIDENTIFY{2}, 0), 0);
    EXPECT_EQ(Store().Create((m_tmp.String() + "/missing").c_str(), nullptr),
              Store::RC_NOT_CREATED);
}

// The site's recordings play without sound: a move passes over a sound frame that carries no
// picture, also when the site names it as the frame to start at; a picture that carries sound
// is a frame like any other.
TEST_F(RemoteStoreTest, MovesPassOverSoundFramesWithoutPicture)
{
    ASSERT_EQ(m_store.AddBox(Header(6, 12)), 0);
    std::vector<CSIBoxIndex> entries = Block(0, 12);
    for (int p : {2, 3, 7})
    {
        entries[p].dwFlags = QINDEX_FLAG_AUDIO;
        entries[p].byCodec = QCODEC_NONE;
    }
    entries[9].dwFlags = QINDEX_FLAG_AUDIO; // a picture with its sound
    entries[9].dwVideoLength = 100;
    ASSERT_EQ(m_store.AddIndex(tagIDENTIFY{6}, 0, entries.data(), 12), 0);
    m_store.SetCameraSelect(0xFFFFFFFF);
    EXPECT_EQ(PlayBox(Store::MOVE_FORWARD, 6, 12), (std::vector<int>{0, 1, 4, 5, 6, 8, 9, 10, 11}));
    EXPECT_EQ(PlayBox(Store::MOVE_BACKWARD, 6, 12),
              (std::vector<int>{11, 10, 9, 8, 6, 5, 4, 1, 0}));
    int pos = -1;
    const CSIBoxFrameID sound(entries[2].id);
    ASSERT_EQ(Move(m_store, Store::MOVE_FORWARD | Store::MOVE_AT_ID, 6, &pos, nullptr, &sound, 0),
              0);
    EXPECT_EQ(pos, 4);
}
