// AVI backups read back with FFmpeg: a stream per chosen camera with the cameras' picture size,
// a frame per 1/30 s of the period, and the period's length; the division of a long period into
// files; the compressors listed for the backup dialog.
#include "BackupDataSet.h"
#include "TempHome.h"
#include "WaitUntil.h"
#include "ffload/FFmpegLoader.h"
#include "qdb/AviCaption.h"
#include "qdb/BackupDataSetSource.h"
#include "qdb/QThreadBackup.h"
#include "simmedia/SimStamp.h"
#include "simmedia/SimVideoClip.h"
#include "vfw/Vfw.h"
#include "win/Sync.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>

namespace
{
constexpr char kSource[] = "C:\\Qdb\\NOWSCREEN\\set";

struct StreamFacts
{
    int nWidth = 0, nHeight = 0;
    int nPackets = 0;
    double seconds = 0;
};

// What FFmpeg reads of an AVI file, stream by stream; empty when it cannot open it.
std::vector<StreamFacts> ReadBack(const std::string& path)
{
    const FFmpegApi* ff = LoadFFmpeg();
    const FFmpegFormatApi* fmt = LoadFFmpegFormat();
    AVFormatContext* pFormat = nullptr;
    if (!ff || !fmt || fmt->avformat_open_input(&pFormat, path.c_str(), nullptr, nullptr) < 0)
        return {};
    std::vector<StreamFacts> facts;
    if (fmt->avformat_find_stream_info(pFormat, nullptr) >= 0)
    {
        facts.resize(pFormat->nb_streams);
        AVPacket* pPacket = ff->av_packet_alloc();
        while (fmt->av_read_frame(pFormat, pPacket) >= 0)
        {
            if (pPacket->size > 0)
                ++facts[size_t(pPacket->stream_index)].nPackets;
            ff->av_packet_unref(pPacket);
        }
        ff->av_packet_free(&pPacket);
        for (unsigned i = 0; i < pFormat->nb_streams; ++i)
        {
            const AVStream* st = pFormat->streams[i];
            facts[i].nWidth = st->codecpar->width;
            facts[i].nHeight = st->codecpar->height;
            facts[i].seconds = double(st->duration) * st->time_base.num / st->time_base.den;
        }
    }
    fmt->avformat_close_input(&pFormat);
    return facts;
}

// The encoder of the first compressor listed; false when none is.
bool FirstEncoder(IcEncoderChoice& choice)
{
    ICINFO info{};
    HIC hic = ICInfo(ICTYPE_VIDEO, 0, &info)
                  ? ICOpen(ICTYPE_VIDEO, info.fccHandler, ICMODE_COMPRESS)
                  : nullptr;
    const bool ok = hic && ICGetEncoderChoice(hic, &choice);
    if (hic)
        ICClose(hic);
    return ok;
}

// The mean luma of each picture of an AVI file's first stream, at most nMost of them; empty when
// the file cannot be read.
std::vector<double> PictureLumas(const std::string& path, size_t nMost = SIZE_MAX)
{
    const FFmpegApi* ff = LoadFFmpeg();
    const FFmpegFormatApi* fmt = LoadFFmpegFormat();
    AVFormatContext* pFormat = nullptr;
    if (!ff || !fmt || fmt->avformat_open_input(&pFormat, path.c_str(), nullptr, nullptr) < 0)
        return {};
    std::vector<double> lumas;
    const AVCodecParameters* par = pFormat->streams[0]->codecpar;
    AVCodecContext* c = ff->avcodec_alloc_context3(ff->avcodec_find_decoder(par->codec_id));
    AVPacket* packet = ff->av_packet_alloc();
    AVFrame* picture = ff->av_frame_alloc();
    ff->avcodec_parameters_to_context(c, par);
    const auto take = [&]
    {
        while (lumas.size() < nMost && ff->avcodec_receive_frame(c, picture) >= 0)
        {
            double sum = 0;
            for (int y = 0; y < picture->height; ++y)
                for (int x = 0; x < picture->width; ++x)
                    sum += picture->data[0][y * picture->linesize[0] + x];
            lumas.push_back(sum / (double(picture->width) * picture->height));
        }
    };
    if (ff->avcodec_open2(c, nullptr, nullptr) >= 0)
    {
        while (lumas.size() < nMost && fmt->av_read_frame(pFormat, packet) >= 0)
        {
            if (packet->stream_index == 0 && ff->avcodec_send_packet(c, packet) >= 0)
                take();
            ff->av_packet_unref(packet);
        }
        if (ff->avcodec_send_packet(c, nullptr) >= 0)
            take();
    }
    ff->av_frame_free(&picture);
    ff->av_packet_free(&packet);
    ff->avcodec_free_context(&c);
    fmt->avformat_close_input(&pFormat);
    return lumas;
}

// The mean luma of the first picture of an AVI file's first stream; -1 when it gives none.
double FirstPictureLuma(const std::string& path)
{
    const std::vector<double> lumas = PictureLumas(path, 1);
    return lumas.empty() ? -1 : lumas[0];
}

// The clip frame each picture of an AVI file shows, stream by stream, read from its stamp; -1
// for a picture without one (black).
std::vector<std::vector<int>> ShownStamps(const std::string& path)
{
    const FFmpegApi* ff = LoadFFmpeg();
    const FFmpegFormatApi* fmt = LoadFFmpegFormat();
    AVFormatContext* pFormat = nullptr;
    if (!ff || !fmt || fmt->avformat_open_input(&pFormat, path.c_str(), nullptr, nullptr) < 0)
        return {};
    std::vector<std::vector<int>> shown(pFormat->nb_streams);
    std::vector<AVCodecContext*> decoders;
    for (unsigned i = 0; i < pFormat->nb_streams; ++i)
    {
        const AVCodecParameters* par = pFormat->streams[i]->codecpar;
        decoders.push_back(ff->avcodec_alloc_context3(ff->avcodec_find_decoder(par->codec_id)));
        ff->avcodec_parameters_to_context(decoders.back(), par);
        ff->avcodec_open2(decoders.back(), nullptr, nullptr);
    }
    AVPacket* packet = ff->av_packet_alloc();
    AVFrame* picture = ff->av_frame_alloc();
    std::vector<BYTE> yuy2;
    auto take = [&](size_t stream)
    {
        while (ff->avcodec_receive_frame(decoders[stream], picture) >= 0)
        {
            // The stamp lies in the luma: the chroma is left neutral.
            yuy2.assign(size_t(picture->width) * picture->height * 2, 128);
            for (int y = 0; y < picture->height; ++y)
                for (int x = 0; x < picture->width; ++x)
                    yuy2[(size_t(y) * picture->width + x) * 2] =
                        picture->data[0][y * picture->linesize[0] + x];
            DWORD dwCamera = 0, dwFrame = 0;
            shown[stream].push_back(
                ReadSimStamp(yuy2.data(), picture->width, picture->height, &dwCamera, &dwFrame)
                    ? int(dwFrame)
                    : -1);
        }
    };
    while (fmt->av_read_frame(pFormat, packet) >= 0)
    {
        const size_t stream = size_t(packet->stream_index);
        if (ff->avcodec_send_packet(decoders[stream], packet) >= 0)
            take(stream);
        ff->av_packet_unref(packet);
    }
    for (size_t i = 0; i < decoders.size(); ++i)
    {
        ff->avcodec_send_packet(decoders[i], nullptr);
        take(i);
        ff->avcodec_free_context(&decoders[i]);
    }
    ff->av_frame_free(&picture);
    ff->av_packet_free(&packet);
    fmt->avformat_close_input(&pFormat);
    return shown;
}

// The clip frame camera c's stream shows at frame j when cameras 0 and 1 take turns every 5 cs
// from the start: picture k of camera c lies at (2k + c) * 5 cs, frame j at j * 100 / 30 cs, so
// it shows the k with 2k + c <= 2j / 3; -1 (black) before the camera's first picture.
int ShownAtMoment(int c, int j, int nClip)
{
    const int nTurn = 2 * j / 3 - c;
    return nTurn < 0 ? -1 : (nTurn / 2) % nClip;
}

// Two streams of nSeconds of frames, each frame j of camera c showing expected(c, j)
// (kEither: black or a picture).
constexpr int kEither = -2;
void ExpectTwoStreams(const std::vector<std::vector<int>>& shown, int nSeconds,
                      const std::function<int(int, int)>& expected)
{
    ASSERT_EQ(shown.size(), 2u);
    for (int c = 0; c < 2; ++c)
    {
        ASSERT_EQ(shown[size_t(c)].size(),
                  size_t(nSeconds * CQThreadBackup::AVI_FRAMES_PER_SECOND));
        for (int j = 0; j < int(shown[size_t(c)].size()); ++j)
        {
            const int nExpected = expected(c, j);
            if (nExpected != kEither)
            {
                EXPECT_EQ(shown[size_t(c)][size_t(j)], nExpected)
                    << "camera " << c << " frame " << j;
            }
        }
    }
}

class BackupAviTest : public ::testing::Test
{
protected:
    // The export reads the data set with the video of some of a camera's frames lost (zeros):
    // those of the turns (0, 1, 2... of the camera) for which lost(turn) holds.
    void LoseFrames(DWORD dwCamera, std::function<bool(int)> lost)
    {
        struct LosingSource : IBackupFrameSource
        {
            std::unique_ptr<CBackupDataSetSource> inner;
            DWORD dwCamera = 0;
            std::function<bool(int)> lost;
            int nTurn = 0;
            int ReadNext(std::unique_ptr<CQFrame2>& frame) override
            {
                const int nResult = inner->ReadNext(frame);
                BYTE* pVideo = nullptr;
                DWORD dwVideo = 0;
                if (nResult == 0 && frame->GetIndex()->GetCamera() == dwCamera && lost(nTurn++) &&
                    frame->GetVideoBuffer(&pVideo, &dwVideo))
                    std::memset(pVideo, 0, dwVideo);
                return nResult;
            }
            std::vector<tagBACKUP_FILE> GetFiles() override { return inner->GetFiles(); }
        };
        thread.SetSourceFactory(
            [dwCamera, lost](const tagBACKUP_SOURCE& source) -> std::unique_ptr<IBackupFrameSource>
            {
                auto p = std::make_unique<LosingSource>();
                p->inner = std::make_unique<CBackupDataSetSource>();
                p->dwCamera = dwCamera;
                p->lost = lost;
                if (!p->inner->Open(source, source.pSiteInfo))
                    return nullptr;
                return p;
            });
    }

    // Cameras 0..3 in turn every 2 cs from 01:00:00, H.264 pictures of 352 x 288.
    void WriteSet(int nCameras, int nFrames, int nStep, int nClipLength = 10)
    {
        spec.nCameras = nCameras;
        spec.nFrames = nFrames;
        spec.nStepCSec = nStep;
        spec.dwBoxSize = 1 << 20;
        clips = std::make_unique<CSimVideoClip[]>(size_t(nCameras));
        for (int c = 0; c < nCameras; ++c)
            ASSERT_TRUE(
                clips[size_t(c)].Open(DWORD(c), QCODEC_H264, 352, 288, 30, nClipLength, 10));
        spec.record = [this](int n, DWORD camera, DWORD day, DWORD csec, std::vector<BYTE>& rec)
        { return clips[camera].MakeRecord(DWORD(n / spec.nCameras), day, csec, rec); };
        ASSERT_TRUE(WriteBackupDataSet(kSource, spec));
    }

    // Runs an AVI backup of [from, to] centiseconds after 01:00:00 and gives its last state.
    int Run(LONG from, LONG to, DWORD dwMask, int nDivision, const std::string& path,
            BYTE byOverwrite = 0)
    {
        BACKUP_SCHEDULE3 s{};
        s.byOverwrite = byOverwrite;
        s.nStartDay = s.nEndDay = spec.nDay;
        s.nStartCSec = spec.nFirstCSec + from;
        s.nEndCSec = spec.nFirstCSec + to;
        std::strcpy(s.media[0].szDrive, "d:");
        std::snprintf(s.szAviPath, sizeof s.szAviPath, "%s", path.c_str());
        tagBACKUP_AVIOPTION option{};
        option.nEnable = 1;
        option.dwCameraMask = dwMask;
        option.nDivision = nDivision;
        ICINFO info{};
        if (ICInfo(ICTYPE_VIDEO, 0, &info))
        {
            option.fccType = BACKUP_AVI_STREAM_VIDEO;
            option.fccHandler = info.fccHandler;
        }
        SetBackupAviOption(s, option);
        tagBACKUP_DATA_EX data{};
        data.nVersion = 1;
        EXPECT_TRUE(
            thread.Init(nullptr, nullptr, nullptr, nullptr, kSource, spec.suid, 1002, nullptr, 1));
        EXPECT_TRUE(thread.StartBackup(s, &data));
        EXPECT_EQ(WaitForSingleObject(thread.GetEndEvent(), DWORD(kWaitUntilLimit.count())),
                  WAIT_OBJECT_0);
        return thread.GetLastState();
    }

    TempHome home;
    BackupDataSetSpec spec;
    std::unique_ptr<CSimVideoClip[]> clips;
    CQThreadBackup thread;
};
} // namespace

// Cameras 1, 2 and 4 of a 2-second period: three streams of 352 x 288 with 60 frames and
// 2 seconds each, in a file FFmpeg plays; camera 3 is left out.
TEST_F(BackupAviTest, PlaysBackWithTheFrameCountSizeAndLength)
{
    WriteSet(4, 160, 2);
    ASSERT_EQ(Run(0, 200, 0b1011, 0, "D:\\avi\\out.avi"), BACKUP_STATE_DONE)
        << thread.GetLastError();
    const std::vector<StreamFacts> facts = ReadBack(home.root + "/drives/d/avi/out.avi");
    ASSERT_EQ(facts.size(), 3u);
    for (const StreamFacts& f : facts)
    {
        EXPECT_EQ(f.nWidth, 352);
        EXPECT_EQ(f.nHeight, 288);
        EXPECT_EQ(f.nPackets, 2 * CQThreadBackup::AVI_FRAMES_PER_SECOND);
        EXPECT_NEAR(f.seconds, 2.0, 0.001);
    }
    EXPECT_FALSE(std::filesystem::exists(home.root + "/drives/d/avi/out.avi.part"));
}

// Each frame of each stream shows its camera's latest picture at the frame's moment
// (ShownAtMoment), though the pictures are decoded some frames late on threads.
TEST_F(BackupAviTest, EachFrameShowsItsCamerasPictureOfThatMoment)
{
    constexpr int kClip = 40;
    WriteSet(2, 160, 5, kClip);
    ASSERT_EQ(Run(0, 200, 0b11, 0, "D:\\avi\\moments.avi"), BACKUP_STATE_DONE)
        << thread.GetLastError();
    ExpectTwoStreams(ShownStamps(home.root + "/drives/d/avi/moments.avi"), 2,
                     [](int c, int j) { return ShownAtMoment(c, j, kClip); });
}

// A camera whose pictures stop decoding (their data lost) keeps its last picture while the other
// camera's stream goes on showing each picture at its moment: frames without a picture hold no
// other camera's pictures back for good.
TEST_F(BackupAviTest, ACameraWhosePicturesAreLostKeepsItsLastOne)
{
    constexpr int kClip = 40;
    constexpr int kGoodTurns = 3; // camera 1's pictures 0..2 decode, the rest are zeros
    WriteSet(2, 160, 5, kClip);
    LoseFrames(1, [](int nTurn) { return nTurn >= kGoodTurns; });
    ASSERT_EQ(Run(0, 200, 0b11, 0, "D:\\avi\\lost.avi"), BACKUP_STATE_DONE)
        << thread.GetLastError();
    ExpectTwoStreams(ShownStamps(home.root + "/drives/d/avi/lost.avi"), 2,
                     [](int c, int j)
                     {
                         const int shown = ShownAtMoment(c, j, kClip);
                         return c == 1 ? std::min(shown, kGoodTurns - 1) : shown;
                     });
}

// A camera whose first pictures are lost for longer than the export keeps decoded pictures
// waiting still has its stream, black until its first picture, beside the other camera's. (The
// decoder may take a turn or two after the lost stretch to give pictures again.)
TEST_F(BackupAviTest, ACameraWhoseFirstPicturesAreLostStillHasItsStream)
{
    constexpr int kClip = 40;
    constexpr int kLostTurns = 70; // camera 1's first 7 seconds; a key frame follows
    constexpr int kSeconds = 8;
    constexpr int kRecoveryTurns = 2;
    WriteSet(2, 170, 5, kClip);
    LoseFrames(1, [](int nTurn) { return nTurn < kLostTurns; });
    ASSERT_EQ(Run(0, kSeconds * 100, 0b11, 0, "D:\\avi\\late.avi"), BACKUP_STATE_DONE)
        << thread.GetLastError();
    ExpectTwoStreams(ShownStamps(home.root + "/drives/d/avi/late.avi"), kSeconds,
                     [](int c, int j)
                     {
                         const int shown = ShownAtMoment(c, j, kClip);
                         const int nTurn = (2 * j / 3 - c) / 2;
                         if (c == 1 && nTurn < kLostTurns)
                             return -1;
                         return c == 1 && nTurn < kLostTurns + kRecoveryTurns ? kEither : shown;
                     });
}

// A period longer than the division is written as one file per division, the later ones
// numbered; no recording in the period writes nothing and is no success.
TEST_F(BackupAviTest, DivisionsMakeFilesAndAnEmptyPeriodNone)
{
    WriteSet(1, 80, 100); // one camera, a picture a second for 80 seconds
    ASSERT_EQ(Run(0, 7000, 1, 1, "D:\\avi\\long.avi"), BACKUP_STATE_DONE) << thread.GetLastError();
    const auto first = ReadBack(home.root + "/drives/d/avi/long.avi");
    const auto second = ReadBack(home.root + "/drives/d/avi/long_02.avi");
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0].nPackets, 60 * CQThreadBackup::AVI_FRAMES_PER_SECOND);
    EXPECT_EQ(second[0].nPackets, 10 * CQThreadBackup::AVI_FRAMES_PER_SECOND);

    EXPECT_EQ(Run(900000, 900100, 1, 0, "D:\\avi\\none.avi"), BACKUP_STATE_NO_DATA);
    EXPECT_FALSE(std::filesystem::exists(home.root + "/drives/d/avi/none.avi"));
}

// A file of the AVI's name (or of a division's) in the folder is kept as it is unless the backup
// overwrites; the divisions without a file are written all the same.
TEST_F(BackupAviTest, AnExistingFileIsReplacedOnlyWhenOverwriting)
{
    struct Case
    {
        BYTE byOverwrite;
        const char* existing; // the file there before the backup
        bool bFirstPlays;     // long.avi is a backup afterwards
        bool bSecondPlays;    // long_02.avi is
    };
    const Case cases[] = {
        {0, "long.avi", false, true},
        {0, "long_02.avi", true, false},
        {1, "long.avi", true, true},
        {1, "long_02.avi", true, true},
    };
    WriteSet(1, 80, 100); // one camera, a picture a second for 80 seconds
    const std::string folder = home.root + "/drives/d/avi/";
    constexpr char kOld[] = "an earlier file";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.existing) + " overwrite " + std::to_string(c.byOverwrite));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        {
            std::ofstream(folder + c.existing) << kOld;
        }
        ASSERT_EQ(Run(0, 7000, 1, 1, "D:\\avi\\long.avi", c.byOverwrite), BACKUP_STATE_DONE)
            << thread.GetLastError();
        for (const auto& [name, bPlays] : {std::make_pair("long.avi", c.bFirstPlays),
                                           std::make_pair("long_02.avi", c.bSecondPlays)})
        {
            EXPECT_EQ(ReadBack(folder + name).size(), bPlays ? 1u : 0u) << name;
            if (!bPlays)
            {
                std::ifstream in(folder + name);
                const std::string content((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
                EXPECT_TRUE(content == kOld) << name << " was replaced";
            }
        }
    }
}

// A period that starts between two key frames still starts with the camera's picture: the
// frames from the key frame before the start are decoded first, not shown.
TEST_F(BackupAviTest, APeriodStartingBetweenKeyFramesStartsWithAPicture)
{
    WriteSet(1, 60, 3); // key frames at frames 0, 10, 20...: 30 cs apart
    ASSERT_EQ(Run(15, 115, 1, 0, "D:\\avi\\mid.avi"), BACKUP_STATE_DONE) << thread.GetLastError();
    const auto facts = ReadBack(home.root + "/drives/d/avi/mid.avi");
    ASSERT_EQ(facts.size(), 1u);
    EXPECT_EQ(facts[0].nPackets, CQThreadBackup::AVI_FRAMES_PER_SECOND);
    // A black picture is 16 throughout.
    EXPECT_GT(FirstPictureLuma(home.root + "/drives/d/avi/mid.avi"), 30.0);
}

// A stop during the export ends it as stopped, leaving a shorter file that plays; a stop before
// its first frame leaves no file at all (nor a part of one), though the file opened at once.
TEST_F(BackupAviTest, AStopLeavesAShorterFileThatPlaysOrNone)
{
    WriteSet(1, 100, 2);
    // The source asks for the stop itself at one of its frames, as an operator would meanwhile.
    struct StoppingSource : IBackupFrameSource
    {
        std::unique_ptr<CBackupDataSetSource> inner;
        CQThreadBackup* pThread;
        int nRead = 0, nStopAt = 0;
        int ReadNext(std::unique_ptr<CQFrame2>& frame) override
        {
            if (++nRead == nStopAt)
                pThread->StopBackup();
            return inner->ReadNext(frame);
        }
        std::vector<tagBACKUP_FILE> GetFiles() override { return inner->GetFiles(); }
    };
    for (const int nStopAt : {20, 1})
    {
        SCOPED_TRACE(nStopAt);
        thread.SetSourceFactory(
            [&](const tagBACKUP_SOURCE& source) -> std::unique_ptr<IBackupFrameSource>
            {
                auto p = std::make_unique<StoppingSource>();
                p->inner = std::make_unique<CBackupDataSetSource>();
                p->pThread = &thread;
                p->nStopAt = nStopAt;
                if (!p->inner->Open(source, source.pSiteInfo))
                    return nullptr;
                return p;
            });
        const std::string name = "stopped" + std::to_string(nStopAt) + ".avi";
        ASSERT_EQ(Run(0, 200, 1, 0, "D:\\avi\\" + name), BACKUP_STATE_STOPPED);
        const std::string path = home.root + "/drives/d/avi/" + name;
        EXPECT_FALSE(std::filesystem::exists(path + ".part"));
        if (nStopAt == 1)
        {
            EXPECT_FALSE(std::filesystem::exists(path));
            continue;
        }
        const auto facts = ReadBack(path);
        ASSERT_EQ(facts.size(), 1u);
        EXPECT_GT(facts[0].nPackets, 0);
        EXPECT_LT(facts[0].nPackets, 2 * CQThreadBackup::AVI_FRAMES_PER_SECOND);
    }
}

// The export's current time follows the frames written: from the period's start (not the key
// frame before it, which is read first), never back, never past the frames read, and between
// start and end while the export runs; the end once done.
TEST_F(BackupAviTest, CurrentTimeFollowsTheFramesWritten)
{
    WriteSet(1, 100, 3); // key frames 30 cs apart; the period starts between two
    const CQTime start(spec.nDay, spec.nFirstCSec + 15), end(spec.nDay, spec.nFirstCSec + 215);
    struct Seen
    {
        CQTime read, current;
    };
    std::vector<Seen> seen;
    struct WatchingSource : IBackupFrameSource
    {
        std::unique_ptr<CBackupDataSetSource> inner;
        CQThreadBackup* pThread = nullptr;
        std::vector<Seen>* pSeen = nullptr;
        int ReadNext(std::unique_ptr<CQFrame2>& frame) override
        {
            const int nResult = inner->ReadNext(frame);
            Seen s;
            pThread->GetTimeFrameCurrent(&s.current);
            if (nResult == 0)
                s.read = frame->GetIndex()->GetFrameTime();
            pSeen->push_back(s);
            return nResult;
        }
        std::vector<tagBACKUP_FILE> GetFiles() override { return inner->GetFiles(); }
    };
    thread.SetSourceFactory(
        [&](const tagBACKUP_SOURCE& source) -> std::unique_ptr<IBackupFrameSource>
        {
            auto p = std::make_unique<WatchingSource>();
            p->inner = std::make_unique<CBackupDataSetSource>();
            p->pThread = &thread;
            p->pSeen = &seen;
            if (!p->inner->Open(source, source.pSiteInfo))
                return nullptr;
            return p;
        });
    ASSERT_EQ(Run(15, 215, 1, 0, "D:\\avi\\progress.avi"), BACKUP_STATE_DONE)
        << thread.GetLastError();
    ASSERT_FALSE(seen.empty());
    bool bBetween = false;
    for (size_t i = 0; i < seen.size(); ++i)
    {
        EXPECT_GE(seen[i].current, start) << "read " << i;
        EXPECT_LT(seen[i].current, end) << "read " << i;
        if (i > 0)
        {
            EXPECT_GE(seen[i].current, seen[i - 1].current) << "read " << i;
        }
        if (!seen[i].read.IsNull() && seen[i].current > start)
        {
            EXPECT_LE(seen[i].current, seen[i].read) << "read " << i;
        }
        bBetween = bBetween || seen[i].current > start;
    }
    // The encoder holds a few frames at most: before the last reads some were written.
    EXPECT_TRUE(bBetween);
    CQTime current;
    thread.GetTimeFrameCurrent(&current);
    EXPECT_EQ(current, end);
}

// The compressors the backup dialog lists: FFmpeg's AVI encoders by FOURCC, described by their
// long names, each taking an RGB picture of 320 x 240 and keeping its state.
TEST(VideoCompressors, ListOpenQueryAndKeepState)
{
    std::vector<DWORD> listed;
    ICINFO info{};
    for (DWORD i = 0; ICInfo(ICTYPE_VIDEO, i, &info); ++i)
        listed.push_back(info.fccHandler);
    ASSERT_FALSE(listed.empty()) << "FFmpeg's mpeg4 encoder is missing";
    EXPECT_EQ(listed[0], mmioFOURCC('F', 'M', 'P', '4'));
    EXPECT_FALSE(ICInfo(ICTYPE_VIDEO, DWORD(listed.size()), &info));

    HIC hic = ICOpen(ICTYPE_VIDEO, listed[0], ICMODE_COMPRESS);
    ASSERT_NE(hic, nullptr);
    ASSERT_EQ(ICGetInfo(hic, &info, sizeof info), LRESULT(sizeof info));
    std::string description;
    for (const WCHAR* p = info.szDescription; *p; ++p)
        description += char(*p);
    EXPECT_NE(description.find("MPEG"), std::string::npos) << description;

    BITMAPINFOHEADER in{40, 320, 240, 1, 24, 0, 230400, 0, 0, 0, 0};
    EXPECT_EQ(ICSendMessage(hic, ICM_COMPRESS_QUERY, DWORD_PTR(&in), 0), ICERR_OK);
    in.biWidth = 5000;
    EXPECT_EQ(ICSendMessage(hic, ICM_COMPRESS_QUERY, DWORD_PTR(&in), 0), ICERR_BADFORMAT);

    const LRESULT size = ICSendMessage(hic, ICM_GETSTATE, 0, 0);
    ASSERT_GT(size, 0);
    std::vector<BYTE> state(static_cast<size_t>(size));
    EXPECT_EQ(ICSendMessage(hic, ICM_GETSTATE, DWORD_PTR(state.data()), state.size()), size);
    EXPECT_EQ(ICSendMessage(hic, ICM_SETSTATE, DWORD_PTR(state.data()), state.size()), size);
    state[0] ^= 0xFF; // not this compressor's
    EXPECT_EQ(ICSendMessage(hic, ICM_SETSTATE, DWORD_PTR(state.data()), state.size()), 0);
    EXPECT_EQ(ICClose(hic), ICERR_OK);
    EXPECT_EQ(ICOpen(ICTYPE_VIDEO, mmioFOURCC('N', 'O', 'N', 'E'), ICMODE_COMPRESS), nullptr);
}

// The caption drawn into a planar 4:2:0 picture of tinted grey: the same luma as into YUY2 and
// neutral chroma in exactly the 2 x 2 blocks the text touches.
namespace
{
void ExpectPlanarCaptionAsYuy2(CAviCaption& caption, const std::vector<BYTE>& yuy2, int nPlace)
{
    constexpr int w = 320, h = 240;
    constexpr BYTE kTint = 90;
    std::vector<BYTE> y(size_t(w) * h, 128), u(size_t(w / 2) * (h / 2), kTint), v(u);
    BYTE* const planes[3] = {y.data(), u.data(), v.data()};
    const int pitches[3] = {w, w / 2, w / 2};
    ASSERT_TRUE(caption.Draw(planes, pitches, w, h, "[01] [Gate]", nPlace, 0, 0));
    std::vector<bool> touched(u.size());
    int nLumaDiffers = 0;
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x)
        {
            const BYTE luma = y[size_t(row) * w + x];
            nLumaDiffers += luma != yuy2[(size_t(row) * w + x) * 2];
            if (luma != 128)
                touched[size_t(row / 2) * (w / 2) + x / 2] = true;
        }
    EXPECT_EQ(nLumaDiffers, 0) << nPlace;
    int nChromaWrong = 0;
    for (size_t i = 0; i < u.size(); ++i)
        nChromaWrong += (u[i] == 128) != touched[i] || u[i] != v[i];
    EXPECT_EQ(nChromaWrong, 0) << nPlace;
}
} // namespace

// The caption's text from its pattern, and where it is drawn: white on a black outline in the
// corner its place names, nothing elsewhere, no tint.
TEST(AviCaption, ExpandsThePatternAndDrawsAtItsPlace)
{
    const SYSTEMTIME t{2026, 12, 2, 15, 9, 5, 7, 0};
    EXPECT_EQ(CAviCaption::Expand("[<NO>] [<NC>] [<DT>] [<TM>]", 2, "Gate", t),
              "[03] [Gate] [2026/12/15] [09:05:07]");
    EXPECT_EQ(CAviCaption::Expand("[<NC>]", 0, "<NO>", t), "[<NO>]");
    EXPECT_EQ(CAviCaption::Expand("", 0, "Gate", t), "");

    constexpr int w = 320, h = 240;
    CAviCaption caption;
    struct Case
    {
        int nPlace;
        bool bLeft, bTop; // the quarter the caption lies in
    };
    for (const Case& c : {Case{2, true, true}, Case{10, false, false}, Case{4, true, false}})
    {
        std::vector<BYTE> picture(size_t(w) * h * 2, 128);
        ASSERT_TRUE(caption.Draw(picture.data(), w, h, "[01] [Gate]", c.nPlace, 0, 0))
            << "no sans face: scripts/deps installs fonts-dejavu-core";
        int bright[2][2] = {}, dark = 0, tinted = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const BYTE luma = picture[(size_t(y) * w + x) * 2];
                bright[y < h / 2][x < w / 2] += luma > 200;
                dark += luma < 40;
            }
        for (size_t i = 1; i < picture.size(); i += 2)
            tinted += picture[i] != 128;
        EXPECT_GT(bright[c.bTop][c.bLeft], 50) << c.nPlace;
        EXPECT_EQ(bright[!c.bTop][c.bLeft] + bright[c.bTop][!c.bLeft] + bright[!c.bTop][!c.bLeft],
                  0)
            << c.nPlace;
        EXPECT_GT(dark, 50) << c.nPlace;
        EXPECT_EQ(tinted, 0) << c.nPlace;
        ExpectPlanarCaptionAsYuy2(caption, picture, c.nPlace);
    }
    std::vector<BYTE> picture(size_t(w) * h * 2, 128);
    EXPECT_FALSE(caption.Draw(picture.data(), w, h, "x", 11, 0, 0));
    BYTE* const missing[3] = {picture.data(), nullptr, picture.data()};
    const int pitches[3] = {w, w / 2, w / 2};
    EXPECT_FALSE(caption.Draw(missing, pitches, w, h, "x", 2, 0, 0));
    EXPECT_EQ(std::count(picture.begin(), picture.end(), BYTE(128)),
              std::ptrdiff_t(picture.size()));
}

// The AVI writer takes planar 4:2:0 pictures as they are, scales those of another size (also an
// odd one), writes null as black and refuses planes it cannot read without writing a frame.
TEST(AviFileWriter, WritesPlanarPicturesAndRefusesBrokenOnes)
{
    TempHome home;
    IcEncoderChoice choice;
    ASSERT_TRUE(FirstEncoder(choice)) << "FFmpeg's mpeg4 encoder is missing";
    const std::string path = home.root + "/planar.avi";
    CAviFileWriter writer;
    ASSERT_TRUE(writer.Create(path, choice, 30, {{65, 49}})) << writer.GetLastError();

    // A grey picture of w x h in planes of a wider pitch.
    const auto grey = [](int w, int h, BYTE luma, std::vector<BYTE>& data)
    {
        const int pitch = w + 16, chromaPitch = w / 2 + 8;
        const size_t nLuma = size_t(pitch) * h, nChroma = size_t(chromaPitch) * ((h + 1) / 2);
        data.assign(nLuma, luma);
        data.resize(nLuma + 2 * nChroma, 128);
        IcPlanarPicture p;
        p.apPlane[0] = data.data();
        p.apPlane[1] = data.data() + nLuma;
        p.apPlane[2] = data.data() + nLuma + nChroma;
        p.anPitch[0] = pitch;
        p.anPitch[1] = p.anPitch[2] = chromaPitch;
        p.nWidth = w;
        p.nHeight = h;
        return p;
    };
    std::vector<BYTE> a, b, c;
    const IcPlanarPicture same = grey(64, 48, 200, a), odd = grey(65, 49, 100, b);
    EXPECT_TRUE(writer.WriteFrame(0, &same));
    EXPECT_TRUE(writer.WriteFrame(0, &odd));
    EXPECT_TRUE(writer.WriteFrame(0, nullptr));
    IcPlanarPicture broken = grey(64, 48, 50, c);
    broken.apPlane[2] = nullptr;
    EXPECT_FALSE(writer.WriteFrame(0, &broken));
    broken = grey(64, 48, 50, c);
    broken.anPitch[1] = 31;
    EXPECT_FALSE(writer.WriteFrame(0, &broken));
    broken = grey(64, 48, 50, c);
    EXPECT_FALSE(writer.WriteFrame(1, &broken));
    ASSERT_TRUE(writer.Close()) << writer.GetLastError();

    const std::vector<StreamFacts> facts = ReadBack(path);
    ASSERT_EQ(facts.size(), 1u);
    EXPECT_EQ(facts[0].nWidth, 64);
    EXPECT_EQ(facts[0].nHeight, 48);
    EXPECT_EQ(facts[0].nPackets, 3);
    EXPECT_NEAR(FirstPictureLuma(path), 200, 3);
}

// FFmpeg frames of the stream's size go to the encoder by reference: the caller may let its
// frame go at once and the file still shows it, as often as it was written. Other sizes are
// scaled, null is black, and another pixel format or a frame without buffers is refused without
// writing a frame.
TEST(AviFileWriter, EncodesSharedFramesAndRefusesOthers)
{
    TempHome home;
    const FFmpegApi* ff = LoadFFmpeg();
    IcEncoderChoice choice;
    ASSERT_TRUE(ff && FirstEncoder(choice)) << "FFmpeg's mpeg4 encoder is missing";
    const std::string path = home.root + "/shared.avi";
    CAviFileWriter writer;
    ASSERT_TRUE(writer.Create(path, choice, 30, {{64, 48}})) << writer.GetLastError();

    const auto grey = [ff](int w, int h, BYTE luma, int format = AV_PIX_FMT_YUV420P)
    {
        AVFrame* f = ff->av_frame_alloc();
        f->format = format;
        f->width = w;
        f->height = h;
        EXPECT_GE(ff->av_frame_get_buffer(f, 0), 0);
        for (int plane = 0; plane < 3 && f->data[plane]; ++plane)
            std::memset(f->data[plane], plane ? 128 : luma,
                        size_t(f->linesize[plane]) * size_t(plane ? (h + 1) / 2 : h));
        return f;
    };
    AVFrame* same = grey(64, 48, 200);
    AVFrame* other = grey(66, 50, 100);
    AVFrame* packed = grey(64, 48, 50, AV_PIX_FMT_YUYV422);
    AVFrame* empty = ff->av_frame_alloc();
    empty->format = AV_PIX_FMT_YUV420P;
    empty->width = 64;
    empty->height = 48;
    EXPECT_TRUE(writer.WriteSharedFrame(0, same));
    EXPECT_TRUE(writer.WriteSharedFrame(0, same));
    ff->av_frame_free(&same);
    EXPECT_TRUE(writer.WriteSharedFrame(0, other));
    EXPECT_TRUE(writer.WriteSharedFrame(0, nullptr));
    EXPECT_FALSE(writer.WriteSharedFrame(0, packed));
    EXPECT_FALSE(writer.WriteSharedFrame(0, empty));
    EXPECT_FALSE(writer.WriteSharedFrame(1, other));
    for (AVFrame* f : {other, packed, empty})
        ff->av_frame_free(&f);
    ASSERT_TRUE(writer.Close()) << writer.GetLastError();

    const std::vector<double> lumas = PictureLumas(path);
    const double expected[] = {200, 200, 100, 16};
    ASSERT_EQ(lumas.size(), std::size(expected));
    for (size_t i = 0; i < lumas.size(); ++i)
        EXPECT_NEAR(lumas[i], expected[i], 3) << "frame " << i;
}
