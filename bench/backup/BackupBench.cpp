// Prints, as "name: value" lines:
//  - backup_copy_mb_s: a time backup of a 256 MB data set onto a drive of the same file system,
//    which ends only when its files are on the medium (a removable disk may be pulled then);
//    cp_sync_copy_mb_s: /bin/cp of the same box files into another folder there followed by
//    sync of the copies, the same durable copy and so the backup's fair reference, and
//    backup_copy_vs_cp_sync their ratio (the aim); cp_copy_mb_s and backup_copy_vs_cp: plain cp,
//    which ends with the copies still in memory, for comparison only;
//  - avi_export_pictures_s: an AVI backup of 10 s of one H.264 CIF camera (30 frames a second),
//    direct_encode_pictures_s: the same decoded pictures encoded by libavcodec's encoder of the
//    backup with its settings and threads as the ffmpeg program gives an encoder (as many as it
//    takes), and avi_export_vs_direct their ratio (the aim); direct_encode_one_thread_pictures_s
//    and avi_export_vs_direct_one_thread: the same with the one encoder thread the backup uses;
//    h264_decode_pictures_s: decoding those pictures on one thread (the export decodes on
//    FFmpeg's frame threads while its encoder thread encodes); avi_export_fixed_ms and
//    avi_export_picture_us: the export's time apart from its pictures and for each picture,
//    from the export of the whole period and of its first second.
// Each is the best of three runs. Works in a temporary station root.
#include "BackupDataSet.h"
#include "TempHome.h"
#include "ffload/FFmpegLoader.h"
#include "qdb/DecodeManager.h"
#include "qdb/QThreadBackup.h"
#include "qdb/QUtil.h"
#include "simmedia/SimVideoClip.h"
#include "vfw/Vfw.h"
#include "win/Path.h"
#include "win/Sync.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace
{
constexpr char kCopySet[] = "C:\\Qdb\\NOWSCREEN\\copy";
constexpr char kAviSet[] = "C:\\Qdb\\NOWSCREEN\\avi";
constexpr int kRuns = 3;
constexpr int kAviSeconds = 10;
constexpr int kFps = 30;
// The threads the ffmpeg program gives an encoder unless told: as many as it takes.
constexpr int kFFmpegThreads = 0;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

int RunBackup(CQThreadBackup& thread, const char* pszSet, const BackupDataSetSpec& spec,
              LONG nEndCSec, const tagBACKUP_DATA_EX* pDataEx, const char* pszAvi)
{
    BACKUP_SCHEDULE3 s{};
    s.nStartDay = s.nEndDay = spec.nDay;
    s.nStartCSec = spec.nFirstCSec;
    s.nEndCSec = nEndCSec;
    s.byOverwrite = 1;
    std::strcpy(s.media[0].szDrive, "d:");
    if (pszAvi)
    {
        std::snprintf(s.szAviPath, sizeof s.szAviPath, "%s", pszAvi);
        tagBACKUP_AVIOPTION option{};
        option.nEnable = 1;
        option.dwCameraMask = 1;
        option.fccType = BACKUP_AVI_STREAM_VIDEO;
        option.fccHandler = mmioFOURCC('F', 'M', 'P', '4');
        SetBackupAviOption(s, option);
    }
    thread.Init(nullptr, nullptr, nullptr, nullptr, pszSet, spec.suid, 1002, nullptr, 1);
    if (!thread.StartBackup(s, pDataEx))
        return -1;
    WaitForSingleObject(thread.GetEndEvent(), INFINITE);
    return thread.GetLastState();
}

// Runs a program with its arguments; false when it fails.
bool RunProgram(std::vector<std::string> words)
{
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void CopyFigures(const std::string& root)
{
    // 4 cameras, 256 records of 1 MB in boxes of about 5 MB.
    BackupDataSetSpec spec;
    spec.nFrames = 256;
    spec.dwPictureBytes = 1u << 20;
    spec.dwBoxSize = 5u << 20;
    if (!WriteBackupDataSet(kCopySet, spec))
    {
        std::printf("backup_copy_mb_s: 0\n");
        return;
    }
    const std::string source = win::NativePath(kCopySet);
    std::vector<std::string> files;
    uint64_t bytes = 0;
    for (const auto& e : fs::directory_iterator(source))
        if (e.path().extension() == ".qbx" || e.path().extension() == ".bix")
        {
            files.push_back(e.path().string());
            bytes += e.file_size();
        }
    const LONG nEnd = spec.nFirstCSec + spec.nFrames * spec.nStepCSec;
    double backupBest = 0, cpBest = 0, cpSyncBest = 0;
    for (int run = 0; run < kRuns; ++run)
    {
        CQThreadBackup thread;
        const std::string target = root + "/drives/d/Qdb/BACKUP";
        fs::remove_all(target);
        auto start = Clock::now();
        if (RunBackup(thread, kCopySet, spec, nEnd, nullptr, nullptr) != BACKUP_STATE_DONE)
            std::fprintf(stderr, "backup failed: %s\n", thread.GetLastError().c_str());
        backupBest = std::max(backupBest, double(bytes) / 1e6 / Seconds(start));

        const std::string cpTarget = root + "/drives/d/cp";
        fs::remove_all(cpTarget);
        fs::create_directories(cpTarget);
        std::vector<std::string> cp = {"/bin/cp"};
        cp.insert(cp.end(), files.begin(), files.end());
        cp.push_back(cpTarget);
        start = Clock::now();
        if (!RunProgram(cp))
            std::fprintf(stderr, "cp failed\n");
        cpBest = std::max(cpBest, double(bytes) / 1e6 / Seconds(start));
        // The same copy made durable as the backup makes it: sync of the copied files.
        fs::remove_all(cpTarget);
        fs::create_directories(cpTarget);
        std::vector<std::string> sync = {"/bin/sync", "--data"};
        for (const std::string& file : files)
            sync.push_back(cpTarget + "/" + fs::path(file).filename().string());
        start = Clock::now();
        if (!RunProgram(cp) || !RunProgram(sync))
            std::fprintf(stderr, "cp and sync failed\n");
        cpSyncBest = std::max(cpSyncBest, double(bytes) / 1e6 / Seconds(start));
    }
    std::printf("backup_copy_mb_s: %.0f\n", backupBest);
    std::printf("cp_sync_copy_mb_s: %.0f\n", cpSyncBest);
    std::printf("backup_copy_vs_cp_sync: %.2f\n", cpSyncBest > 0 ? backupBest / cpSyncBest : 0.0);
    std::printf("cp_copy_mb_s: %.0f\n", cpBest);
    std::printf("backup_copy_vs_cp: %.2f\n", cpBest > 0 ? backupBest / cpBest : 0.0);
}

// The pictures of the data set, decoded and in the encoder's form.
std::vector<AVFrame*> DecodedPictures(const FFmpegApi* ff, CSimVideoClip& clip, int nCount)
{
    std::vector<AVFrame*> pictures;
    CDecodeManager decoder;
    decoder.Create(QCODEC_H264, QDECODE_OUTPUT_YUY2);
    SwsContext* pScaler = nullptr;
    for (int n = 0; n < nCount; ++n)
    {
        std::vector<BYTE> record;
        clip.MakeRecord(DWORD(n), 740000, DWORD(n), record);
        CQFrame2 frame;
        BYTE* pData = nullptr;
        DWORD dwLength = 0;
        if (!frame.Create(record.data(), DWORD(record.size()), 1) ||
            !frame.GetVideoBuffer(&pData, &dwLength))
            continue;
        BYTE* pPicture = nullptr;
        DWORD dwPicture = 0;
        int w = 0, h = 0;
        if (decoder.SetFrame(pData, dwLength, &pPicture, &dwPicture) != 0 ||
            !decoder.GetDecompressedImageRes(&w, &h))
            continue;
        AVFrame* f = ff->av_frame_alloc();
        f->format = AV_PIX_FMT_YUV420P;
        f->width = w;
        f->height = h;
        ff->av_frame_get_buffer(f, 0);
        pScaler =
            ff->sws_getCachedContext(pScaler, w, h, AV_PIX_FMT_YUYV422, w, h, AV_PIX_FMT_YUV420P,
                                     SWS_BILINEAR, nullptr, nullptr, nullptr);
        const uint8_t* src[1] = {pPicture};
        const int pitch[1] = {w * 2};
        ff->sws_scale(pScaler, src, pitch, 0, h, f->data, f->linesize);
        pictures.push_back(f);
    }
    ff->sws_freeContext(pScaler);
    return pictures;
}

// Encodes the pictures as the AVI writer does (mpeg4, quantiser 4, a key frame a second, no B
// frames) on nThreads threads (0: as many as the encoder takes, as the ffmpeg program gives it);
// pictures a second.
double DirectEncode(const FFmpegApi* ff, const std::vector<AVFrame*>& pictures, int nThreads)
{
    const AVCodec* codec = ff->avcodec_find_encoder_by_name("mpeg4");
    AVCodecContext* c = ff->avcodec_alloc_context3(codec);
    c->width = pictures[0]->width;
    c->height = pictures[0]->height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->time_base = AVRational{1, kFps};
    c->framerate = AVRational{kFps, 1};
    c->gop_size = kFps;
    c->max_b_frames = 0;
    c->thread_count = nThreads;
    c->flags |= AV_CODEC_FLAG_QSCALE;
    c->global_quality = FF_QP2LAMBDA * 4;
    ff->avcodec_open2(c, codec, nullptr);
    AVPacket* p = ff->av_packet_alloc();
    volatile size_t sink = 0;
    const auto start = Clock::now();
    for (size_t i = 0; i <= pictures.size(); ++i)
    {
        if (i < pictures.size())
            pictures[i]->pts = int64_t(i);
        ff->avcodec_send_frame(c, i < pictures.size() ? pictures[i] : nullptr);
        while (ff->avcodec_receive_packet(c, p) == 0)
        {
            sink = sink + size_t(p->size);
            ff->av_packet_unref(p);
        }
    }
    const double rate = double(pictures.size()) / Seconds(start);
    ff->av_packet_free(&p);
    ff->avcodec_free_context(&c);
    return rate;
}

// The best time of three AVI backups of the data set's one camera up to nEnd.
double BestExportSeconds(const BackupDataSetSpec& spec, LONG nEnd)
{
    double best = 0;
    for (int run = 0; run < kRuns; ++run)
    {
        CQThreadBackup thread;
        tagBACKUP_DATA_EX data{};
        data.nVersion = 1;
        const auto start = Clock::now();
        if (RunBackup(thread, kAviSet, spec, nEnd, &data, "D:\\avi\\bench.avi") !=
            BACKUP_STATE_DONE)
            std::fprintf(stderr, "AVI backup failed: %s\n", thread.GetLastError().c_str());
        const double seconds = Seconds(start);
        best = run == 0 ? seconds : std::min(best, seconds);
    }
    return best;
}

void AviFigures()
{
    const FFmpegApi* ff = LoadFFmpeg();
    CSimVideoClip clip;
    if (!ff || !clip.Open(0, QCODEC_H264, 352, 288, kFps, kFps, 10))
    {
        std::printf("avi_export_pictures_s: 0\n");
        return;
    }
    // One camera at 30 frames a second: every AVI frame is a recorded picture.
    BackupDataSetSpec spec;
    spec.nCameras = 1;
    spec.nFrames = kAviSeconds * kFps;
    spec.nStepCSec = 100 / kFps;
    spec.dwBoxSize = 4u << 20;
    spec.record = [&clip](int n, DWORD, DWORD day, DWORD csec, std::vector<BYTE>& record)
    { return clip.MakeRecord(DWORD(n), day, csec, record); };
    if (!WriteBackupDataSet(kAviSet, spec))
        return;
    const LONG nEnd = spec.nFirstCSec + spec.nFrames * spec.nStepCSec;
    const int nPictures = (nEnd - spec.nFirstCSec) * kFps / 100;
    const double exportSeconds = BestExportSeconds(spec, nEnd);
    const double exportBest = nPictures / exportSeconds;
    // Where the export's time goes: the same export of its first second gives its fixed cost
    // (starting the decoders and the encoder, finding the streams, ending the file on the
    // medium) and the cost of each further picture.
    const double shortSeconds = BestExportSeconds(spec, spec.nFirstCSec + 100);
    const double perPicture = (exportSeconds - shortSeconds) / (nPictures - kFps);
    CSimVideoClip again;
    again.Open(0, QCODEC_H264, 352, 288, kFps, kFps, 10);
    const auto decodeStart = Clock::now();
    std::vector<AVFrame*> pictures = DecodedPictures(ff, again, nPictures);
    const double decodeRate = nPictures / Seconds(decodeStart);
    double directBest = 0, oneThreadBest = 0;
    for (int run = 0; run < kRuns && !pictures.empty(); ++run)
    {
        directBest = std::max(directBest, DirectEncode(ff, pictures, kFFmpegThreads));
        oneThreadBest = std::max(oneThreadBest, DirectEncode(ff, pictures, 1));
    }
    for (AVFrame*& f : pictures)
        ff->av_frame_free(&f);
    std::printf("avi_export_pictures_s: %.0f\n", exportBest);
    std::printf("direct_encode_pictures_s: %.0f\n", directBest);
    std::printf("avi_export_vs_direct: %.2f\n", directBest > 0 ? exportBest / directBest : 0.0);
    std::printf("direct_encode_one_thread_pictures_s: %.0f\n", oneThreadBest);
    std::printf("avi_export_vs_direct_one_thread: %.2f\n",
                oneThreadBest > 0 ? exportBest / oneThreadBest : 0.0);
    // What the export does besides encoding: the recorded H.264 pictures are decoded first (here
    // on one thread).
    std::printf("h264_decode_pictures_s: %.0f\n", decodeRate);
    std::printf("avi_export_fixed_ms: %.1f\n", (shortSeconds - kFps * perPicture) * 1e3);
    std::printf("avi_export_picture_us: %.0f\n", perPicture * 1e6);
}
} // namespace

int main()
{
    const TempHome home;
    if (!win::EnterStationRoot())
        return 1;
    CopyFigures(home.root);
    AviFigures();
    return 0;
}
