#include "qdb/DecodeManager.h"
#include "qdb/QCodecTable.h"
#include "qdb/QFrame2.h"

#include "simmedia/SimStamp.h"
#include "simmedia/SimVideoClip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>

namespace
{
struct ClipCase
{
    BYTE byCodec;
    int nWidth;
    int nHeight;
};

class DecodeRoundTrip : public ::testing::TestWithParam<ClipCase>
{
};

// The compressed picture of the clip's frame n, as a record carries it (empty when none).
std::vector<BYTE> ClipVideo(CSimVideoClip& clip, DWORD n)
{
    std::vector<BYTE> record;
    CQFrame2 frame;
    BYTE* pVideo = nullptr;
    DWORD dwVideo = 0;
    if (!clip.MakeRecord(n, 9000, 100000 + n * 3, record) ||
        !frame.Create(record.data(), DWORD(record.size()), 1) ||
        !frame.GetVideoBuffer(&pVideo, &dwVideo))
        return {};
    return std::vector<BYTE>(pVideo, pVideo + dwVideo);
}

// Every frame of a looped clip, wrapped as a record, decodes to its own stamped picture at once.
TEST_P(DecodeRoundTrip, EachFrameDecodesToItsStampAtOnce)
{
    const ClipCase c = GetParam();
    const DWORD dwCamera = 5;
    CSimVideoClip clip;
    ASSERT_TRUE(clip.Open(dwCamera, c.byCodec, c.nWidth, c.nHeight, 30, 12, 6));
    CDecodeManager decoder;
    ASSERT_TRUE(decoder.Create(c.byCodec, QDECODE_OUTPUT_YUY2));
    for (DWORD n = 0; n < 30; ++n) // more than two loops of the clip
    {
        std::vector<BYTE> record;
        ASSERT_TRUE(clip.MakeRecord(n, 9000, 100000 + n * 3, record));
        CQFrame2 frame;
        ASSERT_TRUE(frame.Create(record.data(), DWORD(record.size()), 1));
        const CSIBoxIndex* pIndex = frame.GetIndex();
        ASSERT_NE(pIndex, nullptr);
        EXPECT_EQ(pIndex->GetCamera(), dwCamera);
        EXPECT_EQ(pIndex->GetDay(), 9000u);
        EXPECT_EQ(pIndex->GetCSec(), 100000 + n * 3);
        EXPECT_EQ(pIndex->GetCodec(), c.byCodec);
        EXPECT_EQ(pIndex->IsKeyFrame(), c.byCodec == QCODEC_MJPEG || n % 6 == 0) << n;

        BYTE* pVideo = nullptr;
        DWORD dwVideo = 0;
        ASSERT_TRUE(frame.GetVideoBuffer(&pVideo, &dwVideo));
        BYTE* pPicture = nullptr;
        DWORD dwPicture = 0;
        ASSERT_EQ(decoder.SetFrame(pVideo, dwVideo, &pPicture, &dwPicture), 0) << "frame " << n;
        ASSERT_EQ(dwPicture, DWORD(c.nWidth * c.nHeight * 2));
        int nWidth = 0, nHeight = 0;
        ASSERT_TRUE(decoder.GetDecompressedImageRes(&nWidth, &nHeight));
        EXPECT_EQ(nWidth, c.nWidth);
        EXPECT_EQ(nHeight, c.nHeight);
        DWORD dwStampCamera = 0, dwStampFrame = 0;
        ASSERT_TRUE(ReadSimStamp(pPicture, nWidth, nHeight, &dwStampCamera, &dwStampFrame));
        EXPECT_EQ(dwStampCamera, dwCamera);
        EXPECT_EQ(dwStampFrame, n % 12);
        // A light stamp block keeps its level; JPEG's full range comes out in the video range.
        const int nLightY = c.byCodec == QCODEC_MJPEG ? 16 + 235 * 219 / 255 : 235;
        const DWORD dwTopBit = (dwCamera << 24) >> 31; // the first block shows the top bit
        const int nFirstBlockY = pPicture[(8 * nWidth + 4) * 2];
        EXPECT_NEAR(nFirstBlockY, dwTopBit ? nLightY : (c.byCodec == QCODEC_MJPEG ? 30 : 16), 4);
        const int nBelowY = pPicture[(24 * nWidth + 4) * 2];
        EXPECT_NEAR(nBelowY, dwTopBit ? (c.byCodec == QCODEC_MJPEG ? 30 : 16) : nLightY, 4);
    }
}

// The picture's I420 copy shows what its YUY2 form shows: the same luma (within rounding of
// the range change a JPEG picture takes), each chroma sample the two rows' chroma it covers.
void ExpectI420AsYuy2(const CDecodedPicture& picture, const std::vector<BYTE>& yuy2)
{
    const int w = picture.GetWidth(), h = picture.GetHeight();
    std::vector<BYTE> y(size_t(w) * h), u(size_t(w / 2) * (h / 2)), v(u.size());
    BYTE* const planes[3] = {y.data(), u.data(), v.data()};
    const int pitches[3] = {w, w / 2, w / 2};
    ASSERT_TRUE(picture.CopyI420(planes, pitches));
    int nFar = 0;
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x)
        {
            const BYTE* pPair = &yuy2[(size_t(row) * w + size_t(x & ~1)) * 2];
            nFar += std::abs(int(y[size_t(row) * w + x]) - int(pPair[(x & 1) * 2])) > 1;
            if (row % 2 || x % 2)
                continue;
            const size_t below = size_t(w) * 2;
            const int nU = (pPair[1] + pPair[below + 1] + 1) / 2;
            const int nV = (pPair[3] + pPair[below + 3] + 1) / 2;
            const size_t at = size_t(row / 2) * (w / 2) + x / 2;
            nFar += std::abs(int(u[at]) - nU) > 2 || std::abs(int(v[at]) - nV) > 2;
        }
    EXPECT_EQ(nFar, 0);
}

// A picture taken in the decoder's planes packs to the YUY2 picture SetFrame gives (and copies
// as I420 showing the same), and a
// reference kept to it outlives the decoder's next pictures and the decoder itself unchanged.
TEST_P(DecodeRoundTrip, PlanesPackAsSetFrameAndAKeptPictureOutlivesTheDecoder)
{
    const ClipCase c = GetParam();
    CSimVideoClip clip;
    ASSERT_TRUE(clip.Open(3, c.byCodec, c.nWidth, c.nHeight, 30, 12, 6));
    CDecodeManager packing, planar;
    ASSERT_TRUE(packing.Create(c.byCodec, QDECODE_OUTPUT_YUY2));
    ASSERT_TRUE(planar.Create(c.byCodec, QDECODE_OUTPUT_YUY2));
    const size_t nBytes = size_t(c.nWidth) * c.nHeight * 2;
    CDecodedPicture kept;
    std::vector<BYTE> keptYuy2, packed(nBytes);
    for (DWORD n = 0; n < 8; ++n)
    {
        const std::vector<BYTE> video = ClipVideo(clip, n);
        ASSERT_FALSE(video.empty());
        BYTE* pPicture = nullptr;
        DWORD dwPicture = 0;
        ASSERT_EQ(packing.SetFrame(video.data(), DWORD(video.size()), &pPicture, &dwPicture), 0)
            << n;
        ASSERT_EQ(planar.Decode(video.data(), DWORD(video.size())), 0) << n;
        // Packed afterwards, for a reader that asks: the bytes SetFrame gives.
        BYTE* pLater = nullptr;
        DWORD dwLater = 0;
        ASSERT_EQ(planar.PackPicture(&pLater, &dwLater), 0) << n;
        ASSERT_EQ(dwLater, dwPicture);
        ASSERT_EQ(0, memcmp(pLater, pPicture, nBytes)) << "frame " << n;
        CDecodedPicture picture;
        ASSERT_TRUE(picture.Reference(planar.GetPicture()));
        EXPECT_EQ(picture.GetWidth(), c.nWidth);
        EXPECT_EQ(picture.GetHeight(), c.nHeight);
        ASSERT_TRUE(picture.PackYUY2(packed.data(), c.nWidth, c.nHeight));
        ASSERT_EQ(0, memcmp(packed.data(), pPicture, nBytes)) << "frame " << n;
        ExpectI420AsYuy2(picture, packed);
        if (n == 1)
        {
            ASSERT_TRUE(kept.Reference(planar.GetPicture()));
            keptYuy2.assign(pPicture, pPicture + nBytes);
        }
    }
    planar.Destroy();
    EXPECT_FALSE(planar.GetPicture().IsValid());
    BYTE* pNone = nullptr;
    DWORD dwNone = 0;
    EXPECT_EQ(planar.PackPicture(&pNone, &dwNone), QDECODE_BAD_FRAME); // nothing held
    ASSERT_TRUE(kept.PackYUY2(packed.data(), c.nWidth, c.nHeight));
    EXPECT_EQ(packed, keptYuy2);
    DWORD dwCamera = 0, dwFrame = 0;
    ASSERT_TRUE(ReadSimStamp(packed.data(), c.nWidth, c.nHeight, &dwCamera, &dwFrame));
    EXPECT_EQ(dwFrame, 1u);
    // Sizes beyond the picture are refused, never read.
    EXPECT_FALSE(kept.PackYUY2(packed.data(), c.nWidth + 2, c.nHeight));
    EXPECT_FALSE(kept.PackYUY2(packed.data(), c.nWidth, c.nHeight + 1));
}

INSTANTIATE_TEST_SUITE_P(Codecs, DecodeRoundTrip,
                         ::testing::Values(ClipCase{QCODEC_H264, 352, 288},
                                           ClipCase{QCODEC_H264, 720, 480},
                                           ClipCase{QCODEC_MJPEG, 352, 288},
                                           ClipCase{QCODEC_MJPEG, 720, 480}));

// A decoder with threads gives every picture back, some frames late, with its own frame's tag and
// in order; a damaged frame among them costs only its own picture; after the end it gives what
// it still held.
TEST(DecodeManager, ThreadedDecoderGivesEachPictureWithItsFramesTag)
{
    CSimVideoClip clip;
    ASSERT_TRUE(clip.Open(2, QCODEC_H264, 352, 288, 30, 20, 20));
    CDecodeManager decoder;
    decoder.SetDecodeThreads(4);
    ASSERT_TRUE(decoder.Create(QCODEC_H264, QDECODE_OUTPUT_YUY2));
    constexpr int64_t kBase = 1000; // tags are the caller's own numbers
    constexpr DWORD kDamaged = 19;  // the last of the clip: no frame refers to it
    std::vector<int64_t> tags;
    bool bLate = false;
    auto take = [&]
    {
        BYTE* pPicture = nullptr;
        DWORD dwPicture = 0;
        int64_t nTag = -1;
        while (decoder.ReceivePicture(&pPicture, &dwPicture, &nTag) == 0)
        {
            ASSERT_EQ(dwPicture, DWORD(352 * 288 * 2));
            tags.push_back(nTag);
            if (nTag == kBase + kDamaged)
                continue; // concealed: it may show anything
            DWORD dwCamera = 0, dwFrame = 0;
            ASSERT_TRUE(ReadSimStamp(pPicture, 352, 288, &dwCamera, &dwFrame)) << nTag;
            EXPECT_EQ(int64_t(dwFrame), (nTag - kBase) % 20) << nTag;
        }
    };
    for (DWORD n = 0; n < 30; ++n)
    {
        std::vector<BYTE> video = ClipVideo(clip, n);
        ASSERT_FALSE(video.empty());
        if (n == kDamaged)
            std::fill(video.begin() + 4, video.end(), BYTE(0xA5));
        const size_t nBefore = tags.size();
        decoder.SendFrame(video.data(), DWORD(video.size()), kBase + n);
        take();
        bLate |= tags.size() == nBefore;
    }
    decoder.SendEnd();
    take();
    EXPECT_TRUE(bLate) << "the threads gave every picture at once";
    EXPECT_TRUE(std::is_sorted(tags.begin(), tags.end()));
    EXPECT_EQ(std::adjacent_find(tags.begin(), tags.end()), tags.end());
    EXPECT_GE(tags.size(), 29u);
    EXPECT_EQ(tags.front(), kBase);
    EXPECT_EQ(tags.back(), kBase + 29);
}

// The codec bytes sites name and those this station stored before land on one codec each,
// which the decoder knows; a decoder of one byte takes the other byte of its codec as its own.
TEST(DecodeManager, SiteAndStoredCodecBytesMapOntoTheTable)
{
    const struct
    {
        int code;
        BYTE codec;
    } cases[] = {{0x65, QCODEC_H264},
                 {0x79, QCODEC_MJPEG},
                 {121, QCODEC_MJPEG},
                 {'e', QCODEC_H264},
                 {QCODEC_STORED_H264, QCODEC_H264},
                 {QCODEC_STORED_MJPEG, QCODEC_MJPEG},
                 {0, QCODEC_NONE},
                 {202, QCODEC_NONE},
                 {3, QCODEC_NONE},
                 {-1, QCODEC_NONE}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(QCanonicalCodec(c.code), c.codec) << c.code;
        EXPECT_EQ(QFindCodec(BYTE(c.code)) != nullptr, c.codec != QCODEC_NONE && c.code >= 0)
            << c.code;
    }
    EXPECT_EQ(QCODEC_H264, 0x65);
    EXPECT_EQ(QCODEC_MJPEG, 0x79);
    CDecodeManager decoder;
    ASSERT_TRUE(decoder.Create(QCODEC_STORED_H264, QDECODE_OUTPUT_YUY2));
    EXPECT_TRUE(decoder.IsMatchCurrentDecompress(0x65));
    EXPECT_FALSE(decoder.IsMatchCurrentDecompress(0x79));
}

TEST(DecodeManager, RefusesUnknownCodecAndOutputForm)
{
    CDecodeManager decoder;
    EXPECT_FALSE(decoder.Create(0, QDECODE_OUTPUT_YUY2));
    EXPECT_FALSE(decoder.Create(77, QDECODE_OUTPUT_YUY2));
    EXPECT_FALSE(decoder.Create(QCODEC_H264, 201));
    EXPECT_FALSE(decoder.IsCreated());
    BYTE byData[4] = {0, 0, 0, 1};
    BYTE* pPicture = nullptr;
    DWORD dwPicture = 0;
    EXPECT_EQ(decoder.SetFrame(byData, 4, &pPicture, &dwPicture), QDECODE_NOT_CREATED);
}

TEST(DecodeManager, RestartFollowsTheCodec)
{
    CDecodeManager decoder;
    ASSERT_TRUE(decoder.Create(QCODEC_H264, QDECODE_OUTPUT_YUY2));
    EXPECT_TRUE(decoder.IsMatchCurrentDecompress(QCODEC_H264));
    EXPECT_FALSE(decoder.IsMatchCurrentDecompress(QCODEC_MJPEG));
    ASSERT_TRUE(decoder.RestartDecompress(QCODEC_MJPEG, nullptr));
    EXPECT_TRUE(decoder.IsMatchCurrentDecompress(QCODEC_MJPEG));

    CSimVideoClip clip;
    ASSERT_TRUE(clip.Open(1, QCODEC_MJPEG, 352, 288, 25, 1, 1));
    BYTE* pPicture = nullptr;
    DWORD dwPicture = 0;
    const SimEncodedFrame& picture = *clip.GetPicture(0);
    EXPECT_EQ(
        decoder.SetFrame(picture.data.data(), DWORD(picture.data.size()), &pPicture, &dwPicture),
        0);
}

// Damaged pictures give no picture and a trace; the same decoder then decodes the next good
// key frame.
TEST(DecodeManager, SurvivesDamagedPictures)
{
    for (BYTE byCodec : {QCODEC_H264, QCODEC_MJPEG})
    {
        SCOPED_TRACE(int(byCodec));
        CSimVideoClip clip;
        ASSERT_TRUE(clip.Open(3, byCodec, 352, 288, 30, 4, 2));
        CDecodeManager decoder;
        ASSERT_TRUE(decoder.Create(byCodec, QDECODE_OUTPUT_YUY2));
        BYTE* pPicture = nullptr;
        DWORD dwPicture = 0;

        std::mt19937 random(7);
        std::vector<BYTE> garbage(5000);
        for (BYTE& b : garbage)
            b = BYTE(random());
        EXPECT_NE(decoder.SetFrame(garbage.data(), DWORD(garbage.size()), &pPicture, &dwPicture),
                  0);
        EXPECT_EQ(decoder.SetFrame(nullptr, 10, &pPicture, &dwPicture), QDECODE_BAD_FRAME);
        EXPECT_EQ(decoder.SetFrame(garbage.data(), 0, &pPicture, &dwPicture), QDECODE_BAD_FRAME);

        // A key frame cut short, then one with its middle overwritten.
        const std::vector<BYTE>& key = clip.GetPicture(0)->data;
        decoder.SetFrame(key.data(), DWORD(key.size() / 3), &pPicture, &dwPicture);
        std::vector<BYTE> scribbled = key;
        for (size_t i = scribbled.size() / 4; i < scribbled.size() * 3 / 4; ++i)
            scribbled[i] = BYTE(random());
        decoder.SetFrame(scribbled.data(), DWORD(scribbled.size()), &pPicture, &dwPicture);

        for (DWORD n = 2; n < 4; ++n) // the next key frame and the one after it
        {
            const std::vector<BYTE>& good = clip.GetPicture(n)->data;
            ASSERT_EQ(decoder.SetFrame(good.data(), DWORD(good.size()), &pPicture, &dwPicture), 0);
            DWORD dwStampCamera = 0, dwStampFrame = 0;
            ASSERT_TRUE(ReadSimStamp(pPicture, 352, 288, &dwStampCamera, &dwStampFrame));
            EXPECT_EQ(dwStampFrame, n);
        }
    }
}
} // namespace

namespace
{
// The decoder keeps its packet buffers from frame to frame. Pictures stay right whatever the
// order of sizes: small frames after a large one (the buffer holds the older frame's bytes past
// the new end), a frame larger than every buffer so far, refused frames of any size between them.
TEST(DecodeManager, KeptPacketBuffersGivePicturesOfEverySize)
{
    for (BYTE byCodec : {QCODEC_MJPEG, QCODEC_H264})
    {
        SCOPED_TRACE(int(byCodec));
        CSimVideoClip cif, d1;
        ASSERT_TRUE(cif.Open(4, byCodec, 352, 288, 30, 4, 4));
        ASSERT_TRUE(d1.Open(9, byCodec, 704, 576, 30, 4, 4));
        std::mt19937 random(5);
        std::vector<BYTE> garbage(300 * 1024);
        for (BYTE& b : garbage)
            b = BYTE(random());
        struct Step
        {
            CSimVideoClip* pClip; // null: the garbage, cut to nGarbage bytes
            DWORD nFrame;
            size_t nGarbage;
        };
        // CIF, then D1 key frames larger than the buffers CIF frames made, garbage larger than
        // any picture, then small frames again.
        const Step steps[] = {{&cif, 0, 0}, {&cif, 1, 0},       {&d1, 0, 0},
                              {&d1, 1, 0},  {&cif, 0, 0},       {nullptr, 0, 40},
                              {&d1, 0, 0},  {&d1, 1, 0},        {nullptr, 0, garbage.size()},
                              {&cif, 0, 0}, {&cif, 1, 0},       {&cif, 2, 0},
                              {&d1, 0, 0},  {nullptr, 0, 1000}, {&cif, 0, 0}};
        CDecodeManager decoder;
        ASSERT_TRUE(decoder.Create(byCodec, QDECODE_OUTPUT_YUY2));
        for (size_t i = 0; i < std::size(steps); ++i)
        {
            SCOPED_TRACE(i);
            const Step& step = steps[i];
            BYTE* pPicture = nullptr;
            DWORD dwPicture = 0;
            if (!step.pClip)
            {
                EXPECT_NE(
                    decoder.SetFrame(garbage.data(), DWORD(step.nGarbage), &pPicture, &dwPicture),
                    0);
                continue;
            }
            const std::vector<BYTE>& data = step.pClip->GetPicture(step.nFrame)->data;
            ASSERT_EQ(decoder.SetFrame(data.data(), DWORD(data.size()), &pPicture, &dwPicture), 0);
            int nWidth = 0, nHeight = 0;
            ASSERT_TRUE(decoder.GetDecompressedImageRes(&nWidth, &nHeight));
            EXPECT_EQ(nWidth, step.pClip == &cif ? 352 : 704);
            ASSERT_EQ(dwPicture, DWORD(nWidth * nHeight * 2));
            DWORD dwCamera = 0, dwFrame = 0;
            ASSERT_TRUE(ReadSimStamp(pPicture, nWidth, nHeight, &dwCamera, &dwFrame));
            EXPECT_EQ(dwCamera, step.pClip == &cif ? 4u : 9u);
            EXPECT_EQ(dwFrame, step.nFrame);
        }
    }
}

// Pictures the packer does not take (odd width) go through the general converter.
TEST(DecodeManager, OddSizedPictures)
{
    CSimVideoClip clip;
    ASSERT_TRUE(clip.Open(2, QCODEC_MJPEG, 353, 289, 25, 1, 1));
    CDecodeManager decoder;
    ASSERT_TRUE(decoder.Create(QCODEC_MJPEG, QDECODE_OUTPUT_YUY2));
    const std::vector<BYTE>& data = clip.GetPicture(0)->data;
    BYTE* pPicture = nullptr;
    DWORD dwPicture = 0;
    ASSERT_EQ(decoder.SetFrame(data.data(), DWORD(data.size()), &pPicture, &dwPicture), 0);
    EXPECT_EQ(dwPicture, 353u * 289 * 2);
    DWORD dwCamera = 0, dwFrame = 0;
    ASSERT_TRUE(ReadSimStamp(pPicture, 353, 289, &dwCamera, &dwFrame));
    EXPECT_EQ(dwCamera, 2u);
}

// Flipped bytes anywhere in a stream's pictures never bring the decoder down; once the damage
// stops, the next key frame decodes to its own stamp.
TEST(DecodeManager, LivesThroughRandomDamage)
{
    for (BYTE byCodec : {QCODEC_H264, QCODEC_MJPEG})
    {
        SCOPED_TRACE(int(byCodec));
        CSimVideoClip clip;
        ASSERT_TRUE(clip.Open(6, byCodec, 352, 288, 30, 8, 4));
        CDecodeManager decoder;
        ASSERT_TRUE(decoder.Create(byCodec, QDECODE_OUTPUT_YUY2));
        std::mt19937 random(11);
        BYTE* pPicture = nullptr;
        DWORD dwPicture = 0;
        for (DWORD n = 0; n < 160; ++n)
        {
            std::vector<BYTE> data = clip.GetPicture(n)->data;
            const size_t nFlips = 1 + random() % 8;
            for (size_t i = 0; i < nFlips; ++i)
                data[random() % data.size()] ^= BYTE(1u << (random() % 8));
            if (random() % 4 == 0)
                data.resize(random() % data.size() + 1);
            if (decoder.SetFrame(data.data(), DWORD(data.size()), &pPicture, &dwPicture) == 0)
            {
                int nWidth = 0, nHeight = 0;
                ASSERT_TRUE(decoder.GetDecompressedImageRes(&nWidth, &nHeight));
                ASSERT_EQ(dwPicture, DWORD(nWidth * nHeight * 2));
                volatile BYTE byLast = pPicture[dwPicture - 1]; // the whole picture is ours
                (void)byLast;
            }
        }
        for (DWORD n = 160; n < 162; ++n) // a key frame and the one after it
        {
            const std::vector<BYTE>& good = clip.GetPicture(n)->data;
            ASSERT_EQ(decoder.SetFrame(good.data(), DWORD(good.size()), &pPicture, &dwPicture), 0);
            DWORD dwCamera = 0, dwFrame = 0;
            ASSERT_TRUE(ReadSimStamp(pPicture, 352, 288, &dwCamera, &dwFrame));
            EXPECT_EQ(dwFrame, n % 8);
        }
    }
}
} // namespace
