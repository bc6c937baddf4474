/*
 * Checks how recorded frames and box headers are built, validated and converted from their older
 * forms. MakeRecord and MakeOldRecord produce well-formed records as plain bytes, and the tests
 * then load them as they are or overwrite single fields by offset to see them refused. A newer
 * record is a 64-byte index followed by the picture and then the sound, and the offsets used here
 * depend on that layout. Older frames and headers go through Convert with a default CQIFManager,
 * and the results are compared with values worked out by hand.
 */
#include "qdb/QFrame.h"
#include "qdb/QFrame2.h"
#include "qdb/QIFManager.h"
#include "qdb/SIBoxFrameID.h"
#include "qdb/SIhBoxFileIndex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
std::vector<BYTE> MakeRecord(BYTE byCodec = QCODEC_H264, DWORD dwVideo = 100, DWORD dwAudio = 20)
{
    CSIBoxIndex index{};
    // Centisecond 3600000 is 10:00:00 (36000 seconds). The frame is a key frame, so its keyId is
    // its own id.
    index.id = QMakeFrameId(4, 740000, 3600000);
    index.keyId = index.id;
    index.dwPicture = 1;
    index.byCodec = byCodec;
    index.byFrameType = QFRAME_TYPE_KEY;
    // Different fill bytes let a test tell the last picture byte from the first sound byte.
    std::vector<BYTE> video(dwVideo, 0x11), audio(dwAudio, 0x22);
    CQFrame2 frame;
    // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not compile in a
    // function that returns a vector.
    EXPECT_TRUE(frame.Build(index, video.data(), dwVideo, audio.data(), dwAudio));
    BYTE* pData = nullptr;
    DWORD dwLength = 0;
    frame.GetBuffer(&pData, &dwLength);
    // GetBuffer lends the frame's own memory, so the bytes are copied out before the frame is
    // destroyed.
    return std::vector<BYTE>(pData, pData + dwLength);
}

TEST(QFrame2, GivesItsParts)
{
    std::vector<BYTE> record = MakeRecord();
    ASSERT_EQ(record.size(), 64u + 100 + 20);
    CQFrame2 frame;
    ASSERT_TRUE(frame.Create(record.data(), DWORD(record.size()), 1));
    const CSIBoxIndex* pIndex = frame.GetIndex();
    ASSERT_NE(pIndex, nullptr);
    EXPECT_EQ(pIndex->dwRecordSize, record.size());
    EXPECT_EQ(pIndex->GetCamera(), 4u);
    EXPECT_EQ(pIndex->GetDay(), 740000u);
    EXPECT_EQ(pIndex->GetCSec(), 3600000u);
    // The playback side reads these bytes and words directly.
    EXPECT_EQ(record[49], QCODEC_H264);
    EXPECT_EQ(record[50], QFRAME_TYPE_KEY);
    DWORD dwWord1 = 0;
    memcpy(&dwWord1, record.data() + 4, 4);
    // The camera sits in the top byte and the day in the lower 24 bits: 0x040B4AA0. In
    // little-endian order the camera is therefore byte 7 of the record, the byte that the "camera
    // 32" damage below overwrites.
    EXPECT_EQ(dwWord1, (4u << 24) | 740000u);
    const CQTime time = pIndex->GetFrameTime();
    EXPECT_EQ(time.GetTotalDay(), 740000);
    EXPECT_EQ(time.GetCSecPDay(), 3600000);

    BYTE* pVideo = nullptr;
    BYTE* pAudio = nullptr;
    DWORD dwVideo = 0, dwAudio = 0;
    ASSERT_TRUE(frame.GetVideoBuffer(&pVideo, &dwVideo));
    ASSERT_TRUE(frame.GetAudioBuffer(&pAudio, &dwAudio));
    EXPECT_EQ(dwVideo, 100u);
    EXPECT_EQ(dwAudio, 20u);
    // The last picture byte and the first sound byte together fix the border between the two
    // parts, at 64 + 100.
    EXPECT_EQ(pVideo[99], 0x11);
    EXPECT_EQ(pAudio[0], 0x22);

    // Adopting takes the block itself; Destroy releases it.
    BYTE* pBlock = new BYTE[record.size()];
    memcpy(pBlock, record.data(), record.size());
    CQFrame2 adopted;
    ASSERT_TRUE(adopted.Create(pBlock, DWORD(record.size()), 0));
    BYTE* pWhole = nullptr;
    DWORD dwWhole = 0;
    ASSERT_TRUE(adopted.GetBuffer(&pWhole, &dwWhole));
    // The same address shows that no copy was made. After Destroy, both pBlock and pWhole point to
    // released memory and must not be used.
    EXPECT_EQ(pWhole, pBlock);
    adopted.Destroy();
    EXPECT_EQ(adopted.GetIndex(), nullptr);
}

// Every kind of damage is refused, whether the bytes are copied or adopted; an adopted block is
// still released (the address sanitizer run checks that nothing leaks).
TEST(QFrame2, RefusesDamagedRecords)
{
    struct Damage
    {
        const char* pszName;
        // std::function is needed because some of the lambdas capture setDword and so cannot
        // become plain function pointers.
        std::function<void(std::vector<BYTE>&)> damage;
    };
    auto setDword = [](std::vector<BYTE>& r, size_t at, DWORD v) { memcpy(&r[at], &v, 4); };
    // The intact record is 184 bytes (64 + 100 + 20). A picture length of 101 would need 185. The
    // huge lengths also try 32-bit arithmetic: 64 + 0xFFFFFFC0 wraps to 0, and 64 + 100 +
    // 0xFFFFFFFF wraps to 163, so a sum that wraps must not pass for a fitting size.
    const Damage aDamage[] = {
        {"truncated", [](std::vector<BYTE>& r) { r.pop_back(); }},
        {"trailing byte", [](std::vector<BYTE>& r) { r.push_back(0); }},
        {"shorter than the index", [](std::vector<BYTE>& r) { r.resize(40); }},
        {"empty", [](std::vector<BYTE>& r) { r.clear(); }},
        {"magic", [](std::vector<BYTE>& r) { r[52] ^= 0xFF; }},
        {"unknown codec", [](std::vector<BYTE>& r) { r[49] = 9; }},
        {"camera 32", [](std::vector<BYTE>& r) { r[7] = 32; }},
        {"record size", [&](std::vector<BYTE>& r) { setDword(r, 40, DWORD(r.size() + 1)); }},
        {"picture length", [&](std::vector<BYTE>& r) { setDword(r, 20, 101); }},
        {"huge picture", [&](std::vector<BYTE>& r) { setDword(r, 20, 0xFFFFFFC0); }},
        {"huge sound", [&](std::vector<BYTE>& r) { setDword(r, 24, 0xFFFFFFFF); }},
    };
    for (const Damage& d : aDamage)
    {
        SCOPED_TRACE(d.pszName);
        // A fresh record for each case, so that a refusal comes from one damage alone.
        std::vector<BYTE> record = MakeRecord();
        d.damage(record);
        CQFrame2 copied;
        EXPECT_FALSE(copied.Create(record.data(), DWORD(record.size()), 1));
        EXPECT_EQ(copied.GetIndex(), nullptr);
        BYTE* pData = nullptr;
        DWORD dwLength = 0;
        EXPECT_FALSE(copied.GetVideoBuffer(&pData, &dwLength));

        BYTE* pBlock = new BYTE[record.size() + 1];
        // An empty vector may give a null pointer, which memcpy must not receive even for zero
        // bytes.
        if (!record.empty())
            memcpy(pBlock, record.data(), record.size());
        CQFrame2 adopted;
        // Ownership passes with the call even when it fails; a delete[] here would release the
        // block twice.
        EXPECT_FALSE(adopted.Create(pBlock, DWORD(record.size()), 0));
        EXPECT_EQ(adopted.GetIndex(), nullptr);
    }
    // A frame without a picture needs no codec.
    std::vector<BYTE> silent = MakeRecord(QCODEC_NONE, 0, 20);
    CQFrame2 frame;
    EXPECT_TRUE(frame.Create(silent.data(), DWORD(silent.size()), 1));
}

// The picture size a record announces (bytes 28-31) is held to the largest shown before anything
// is sized from it, in both record forms; each refusal is counted.
TEST(QFrame2, PictureSizesBeyondTheLargestShownAreRefusedAndCounted)
{
    const struct
    {
        WORD wWidth, wHeight;
        bool bKept;
    } aCases[] = {
        {352, 240, true},
        {704, 576, true},
        {QPICTURE_MAX_WIDTH, QPICTURE_MAX_HEIGHT, true},
        {0, 0, true},
        {0xFFFF, 0xFFFF, false},
        {QPICTURE_MAX_WIDTH + 1, 480, false},
        {704, QPICTURE_MAX_HEIGHT + 1, false},
        {0xFFFF, 1, false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(std::to_string(c.wWidth) + "x" + std::to_string(c.wHeight));
        std::vector<BYTE> record = MakeRecord();
        // The size is written into the finished bytes because MakeRecord goes through Build, which
        // refuses the same sizes.
        memcpy(&record[28], &c.wWidth, 2);
        memcpy(&record[30], &c.wHeight, 2);
        // The counter is shared by all frames, so only its growth is compared. It is read again in
        // each pass, as a refusal by Build further down may also raise it.
        const unsigned long before = CQFrame2::GetRefusedPictureSizes();
        CQFrame2 frame;
        EXPECT_EQ(frame.Create(record.data(), DWORD(record.size()), 1) != FALSE, c.bKept);
        EXPECT_EQ(CQFrame2::GetRefusedPictureSizes(), before + (c.bKept ? 0 : 1));
        // Built from an index with that size: the same answer.
        CSIBoxIndex index{};
        // The copied index still carries the lengths of the 184-byte record, yet Build accepts 4
        // bytes of video with it: the lengths come from the arguments, not from the index passed
        // in.
        memcpy(&index, record.data(), sizeof index);
        CQFrame2 built;
        const BYTE video[4] = {1, 2, 3, 4};
        EXPECT_EQ(built.Build(index, video, sizeof video, nullptr, 0) != FALSE, c.bKept);
    }
}

// An older frame: GMT seconds 2026-03-29 00:59:59 and 50 centiseconds, camera 3.
std::vector<BYTE> MakeOldRecord(DWORD dwVideo, DWORD dwAudio)
{
    tagBOX_INDEX index{};
    index.dwBoxPos = 77;
    // The next second, 01:00:00 GMT, is when summer time begins in the European Union. The frame
    // depends on an earlier one, so its keyId differs from its id and lies one second back.
    index.id = tagBOX_FRAMEID{1774745999, 50, 3, 0};
    index.keyId = tagBOX_FRAMEID{1774745998, 0, 3, 0};
    index.dwVideoLength = dwVideo;
    index.dwAudioLength = dwAudio;
    index.wWidth = 352;
    index.wHeight = 288;
    index.byCodec = QCODEC_MJPEG;
    index.byFrameType = QFRAME_TYPE_DEPENDENT;
    index.wFrameNo = 12;
    std::vector<BYTE> record(sizeof(index) + dwVideo + dwAudio, 0x33);
    memcpy(record.data(), &index, sizeof(index));
    return record;
}

TEST(QFrame, ConvertsToTheNewerRecord)
{
    std::vector<BYTE> old = MakeOldRecord(200, 8);
    CQIFManager siteInfo;
    // Both forms of SetBuffer must load the same record; without a length, the size has to come
    // from the lengths in the record's index.
    for (bool bLengthGiven : {true, false})
    {
        CQFrame oldFrame;
        ASSERT_TRUE(bLengthGiven ? oldFrame.SetBuffer(old.data(), DWORD(old.size()), 1)
                                 : oldFrame.SetBuffer(old.data(), 1));
        CQFrame2 frame;
        ASSERT_TRUE(CQFrame2::Convert(oldFrame, frame, siteInfo));
        const CSIBoxIndex* pIndex = frame.GetIndex();
        ASSERT_NE(pIndex, nullptr);
        EXPECT_EQ(pIndex->GetCamera(), 3u);
        EXPECT_EQ(pIndex->GetFrameTime().GetGMTTimeT(), 1774745999);
        // GetCSec counts from the start of the day, so the remainder by 100 is the part below a
        // second, whatever the hour.
        EXPECT_EQ(pIndex->GetCSec() % 100, 50u);
        EXPECT_EQ(CSIBoxFrameID(pIndex->keyId).GetFrameTime().GetGMTTimeT(), 1774745998);
        EXPECT_EQ(pIndex->dwBoxPos, 77u);
        EXPECT_EQ(pIndex->GetCodec(), QCODEC_MJPEG);
        EXPECT_EQ(pIndex->GetFrameType(), QFRAME_TYPE_DEPENDENT);
        EXPECT_EQ(pIndex->dwFrameNo, 12u);
        EXPECT_TRUE(pIndex->HasPicture());
        BYTE* pData = nullptr;
        DWORD dwLength = 0;
        ASSERT_TRUE(frame.GetBuffer(&pData, &dwLength));
        EXPECT_EQ(dwLength, 64u + 200 + 8);
        EXPECT_TRUE(CQFrame2::CheckRecord(pData, dwLength));
        EXPECT_EQ(pData[64], 0x33);
    }
}

TEST(QFrame, RefusesDamagedOlderRecords)
{
    CQIFManager siteInfo;
    std::vector<BYTE> old = MakeOldRecord(200, 0);
    CQFrame frame;
    EXPECT_FALSE(frame.SetBuffer(old.data(), DWORD(old.size() - 1), 1));
    EXPECT_FALSE(frame.SetBuffer(old.data(), 39, 1));
    EXPECT_FALSE(frame.SetBuffer(nullptr, 1));

    std::vector<BYTE> huge = MakeOldRecord(0, 0);
    const DWORD dwHuge = 0x7FFFFFFF;
    memcpy(&huge[20], &dwHuge, 4);
    // With no length given there is nothing to compare against, so the announced 0x7FFFFFFF must
    // be refused by itself.
    EXPECT_FALSE(frame.SetBuffer(huge.data(), 1));

    // A record whose id cannot be right loads but does not convert.
    for (size_t nAt : {size_t(9), size_t(8)}) // camera 40, centisecond 150
    {
        std::vector<BYTE> bad = MakeOldRecord(10, 0);
        bad[nAt] = nAt == 9 ? 40 : 150;
        // SetBuffer accepts these ids, so a loaded older frame may still hold an impossible camera
        // or time; Convert is where they are refused, and it leaves the target without an index.
        ASSERT_TRUE(frame.SetBuffer(bad.data(), DWORD(bad.size()), 1));
        CQFrame2 converted;
        EXPECT_FALSE(CQFrame2::Convert(frame, converted, siteInfo));
        EXPECT_EQ(converted.GetIndex(), nullptr);
    }
    CQFrame empty;
    CQFrame2 converted;
    EXPECT_FALSE(CQFrame2::Convert(empty, converted, siteInfo));
}

TEST(SIhBoxFileIndex, ConvertsTheOlderHeader)
{
    CQIFManager siteInfo;
    tagBOX_FILE_INDEXHDR old{};
    old.dwMagic = QBOXHDR_MAGIC;
    old.dwBoxID = 42;
    old.dwStartTime = 86400 * 3;
    old.dwEndTime = 86400 * 3 + 60;
    // Bits 0 and 2 are set but only camera 2 is given frames, which leaves camera 0 as the
    // selected camera without any.
    old.dwCameraMask = 0x5;
    old.dwFrameCount = 90;
    old.adwCameraFrames[2] = 30;
    old.adwCameraFirst[2] = 86400 * 3 + 1;
    old.adwCameraLast[2] = 86400 * 3 + 59;
    memset(old.szSiteCode, 'A', sizeof(old.szSiteCode)); // no terminating zero
    CSIhBoxFileIndex header;
    ASSERT_TRUE(header.Convert(old, siteInfo));
    EXPECT_EQ(header.dwMagic, QBOXHDR2_MAGIC);
    EXPECT_EQ(header.dwBoxID, 42u);
    EXPECT_EQ(QFrameIdDay(header.start), DWORD(CQTime::DAY_OF_1970 + 3));
    // 60 seconds past midnight become 6000 centiseconds; camera 2's last frame, at 59 seconds,
    // becomes 5900 below.
    EXPECT_EQ(QFrameIdCSec(header.end), 6000u);
    EXPECT_EQ(header.adwCameraFrames[2], 30u);
    EXPECT_EQ(QFrameIdCamera(header.aCameraLast[2]), 2u);
    EXPECT_EQ(QFrameIdCSec(header.aCameraLast[2]), 5900u);
    // The last character gives way to the terminating zero; without it, strlen would read past the
    // field.
    EXPECT_EQ(strlen(header.szSiteCode), sizeof(header.szSiteCode) - 1);

    // Back to the older form: the same box, times to the second, the code ended in its field.
    tagBOX_FILE_INDEXHDR back;
    // back is declared without an initialiser, so the checks below rely on ConvertToOld writing
    // the zeros for cameras without frames too.
    header.ConvertToOld(back);
    EXPECT_EQ(back.dwMagic, QBOXHDR_MAGIC);
    EXPECT_EQ(back.dwBoxID, 42u);
    EXPECT_EQ(back.dwStartTime, old.dwStartTime);
    EXPECT_EQ(back.dwEndTime, old.dwEndTime);
    EXPECT_EQ(back.dwCameraMask, old.dwCameraMask);
    EXPECT_EQ(back.dwFrameCount, old.dwFrameCount);
    EXPECT_EQ(back.adwCameraFrames[2], 30u);
    EXPECT_EQ(back.adwCameraFirst[2], old.adwCameraFirst[2]);
    EXPECT_EQ(back.adwCameraLast[2], old.adwCameraLast[2]);
    // Cameras without frames have no ids: they stay 0 instead of wrapping below 1970.
    EXPECT_EQ(back.adwCameraFirst[0], 0u);
    EXPECT_EQ(back.szSiteCode[sizeof(back.szSiteCode) - 1], 0);

    old.dwMagic = 0;
    EXPECT_FALSE(header.Convert(old, siteInfo));
}
} // namespace
