/*
 * Builds streams of simulated camera records and measures how fast they decode, once with plain
 * libavcodec calls and once through CDecodeManager, so that the two can be compared.
 * MakeBenchFrames makes the records first, one for each tile in every round. PlainDecode and
 * ManagerDecode then give each tile a decoder of its own and hand Measure a step that decodes one
 * record, and Measure runs the loops and takes the wall and CPU time. PlainDecodeParallel splits
 * the tiles over threads that each run PlainDecode and merges their figures.
 */
#include "DecodeBench.h"

#include "qdb/DecodeManager.h"
#include "qdb/QCodecTable.h"
#include "qdb/QFrame2.h"
#include "simmedia/SimVideoClip.h"

#include "ffload/FFmpegLoader.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <thread>

const BenchStream g_aBenchStream[3] = {
    {"h264_cif", QCODEC_H264, kSimCifWidth, kSimCifHeight},
    {"h264_d1", QCODEC_H264, kSimD1Width, kSimD1Height},
    {"mjpeg_cif", QCODEC_MJPEG, kSimCifWidth, kSimCifHeight},
};

// CPU time of the calling thread alone: work a decoder does on threads of its own is not in it.
double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Reads one byte in every 64, enough to pull the picture through the cache at little cost. The sum
// is returned so that the caller can use it and the reads are not optimised away.
unsigned TouchPicture(const BYTE* pPicture, size_t nBytes)
{
    unsigned nSum = 0;
    for (size_t i = 0; i < nBytes; i += 64)
        nSum += pPicture[i];
    return nSum;
}

unsigned TouchPlanes(const QPICTUREPLANES& planes)
{
    // Only the 4:2:0 formats have chroma planes of half the height. An odd height rounds up, so 5
    // luma rows have 3 chroma rows.
    const bool bQuarter =
        planes.nFormat == AV_PIX_FMT_YUV420P || planes.nFormat == AV_PIX_FMT_YUVJ420P;
    unsigned nSum = 0;
    for (int i = 0; i < 3 && planes.apPlane[i]; ++i)
    {
        const int nRows = i > 0 && bQuarter ? (planes.nHeight + 1) / 2 : planes.nHeight;
        nSum += TouchPicture(planes.apPlane[i], size_t(planes.anPitch[i]) * nRows);
    }
    return nSum;
}

std::vector<BenchFrame> MakeBenchFrames(const BenchStream& stream, const std::vector<int>& anCamera,
                                        int nFrames, int nGop)
{
    std::map<int, CSimVideoClip> clips;
    for (int nCamera : anCamera)
    {
        // A camera shown on several tiles is opened once, and its tiles share the clip.
        if (clips.count(nCamera))
            continue;
        if (!clips[nCamera].Open(DWORD(nCamera), stream.byCodec, stream.nWidth, stream.nHeight, 30,
                                 nFrames, nGop))
            return {};
    }
    std::vector<BenchFrame> frames;
    frames.reserve(size_t(nFrames) * anCamera.size());
    for (int i = 0; i < nFrames; ++i)
    {
        // Tiles alternate within each picture number, as pictures of live cameras do; the pacing
        // in ManagerDecode counts on this order.
        for (size_t nTile = 0; nTile < anCamera.size(); ++nTile)
        {
            BenchFrame frame{int(nTile), {}};
            if (!clips[anCamera[nTile]].MakeRecord(DWORD(i), 1, DWORD(i) * 3, frame.record))
                return {};
            frames.push_back(std::move(frame));
        }
    }
    return frames;
}

namespace
{
// The highest tile number plus one, not the number of different tiles, so the result can size a
// vector indexed by tile; 0 for no frames.
int TileCount(const std::vector<BenchFrame>& frames)
{
    int nTiles = 0;
    for (const BenchFrame& frame : frames)
        nTiles = std::max(nTiles, frame.nTile + 1);
    return nTiles;
}

// The clock starts here, after the caller has set up its decoders, so their opening is not timed.
// A step returns true only when it got a picture, and only those are counted.
template <typename Step>
DecodeFigures Measure(const std::vector<BenchFrame>& frames, int nLoops, Step step)
{
    DecodeFigures figures;
    const auto start = std::chrono::steady_clock::now();
    const double dCpuStart = ThreadCpuSeconds();
    for (int loop = 0; loop < nLoops; ++loop)
    {
        for (const BenchFrame& frame : frames)
        {
            // Only the picture goes to the decoder, as on the live path.
            const BYTE* pVideo = frame.record.data() + sizeof(tagBOX_INDEX2);
            const DWORD dwVideo = DWORD(frame.record.size() - sizeof(tagBOX_INDEX2));
            if (step(frame.nTile, pVideo, dwVideo))
                ++figures.nFrames;
        }
    }
    figures.dCpuSeconds = ThreadCpuSeconds() - dCpuStart;
    figures.dSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return figures;
}
} // namespace

DecodeFigures PlainDecode(const BenchStream& stream, const std::vector<BenchFrame>& frames,
                          int nLoops, int nConvertWidth, int nConvertHeight)
{
    const FFmpegApi* ff = LoadFFmpeg();
    if (!ff)
        return {};
    const bool convert = nConvertWidth > 0 && nConvertHeight > 0;
    // Scalers and decoders are kept per tile, since an H.264 picture may refer to earlier ones of
    // its own stream.
    std::vector<SwsContext*> scalers(size_t(TileCount(frames)), nullptr);
    std::vector<BYTE> rgb(convert ? size_t(nConvertWidth) * nConvertHeight * 4 : 0);
    const AVCodec* pCodec = ff->avcodec_find_decoder(QFindCodec(stream.byCodec)->codecId);
    std::vector<AVCodecContext*> contexts(size_t(TileCount(frames)));
    for (AVCodecContext*& pContext : contexts)
    {
        pContext = ff->avcodec_alloc_context3(pCodec);
        // One thread keeps the decoding on the calling thread, where ThreadCpuSeconds can count
        // it.
        pContext->thread_count = 1;
        pContext->flags |= AV_CODEC_FLAG_LOW_DELAY;
        ff->avcodec_open2(pContext, pCodec, nullptr);
    }
    AVPacket* pPacket = ff->av_packet_alloc();
    AVFrame* pFrame = ff->av_frame_alloc();
    volatile BYTE bySink = 0;
    DecodeFigures figures =
        Measure(frames, nLoops,
                [&](int nTile, const BYTE* pData, DWORD dwLength)
                {
                    AVCodecContext* pContext = contexts[size_t(nTile)];
                    // The copy gives the data the zeroed padding FFmpeg requires behind a packet,
                    // which the record does not promise.
                    ff->av_new_packet(pPacket, int(dwLength));
                    memcpy(pPacket->data, pData, dwLength);
                    ff->avcodec_send_packet(pContext, pPacket);
                    ff->av_packet_unref(pPacket);
                    if (ff->avcodec_receive_frame(pContext, pFrame) < 0)
                        return false;
                    bySink = pFrame->data[0][0];
                    if (convert)
                    {
                        SwsContext*& pScaler = scalers[size_t(nTile)];
                        // Returns the same scaler while sizes and format stay the same, otherwise
                        // frees it and makes another, so the result must be stored back.
                        pScaler = ff->sws_getCachedContext(
                            pScaler, pFrame->width, pFrame->height, AVPixelFormat(pFrame->format),
                            nConvertWidth, nConvertHeight, AV_PIX_FMT_RGB32, SWS_FAST_BILINEAR,
                            nullptr, nullptr, nullptr);
                        uint8_t* const planes[4] = {rgb.data()};
                        const int strides[4] = {nConvertWidth * 4};
                        ff->sws_scale(pScaler, pFrame->data, pFrame->linesize, 0, pFrame->height,
                                      planes, strides);
                        bySink = rgb[0];
                    }
                    ff->av_frame_unref(pFrame);
                    return true;
                });
    ff->av_frame_free(&pFrame);
    ff->av_packet_free(&pPacket);
    for (AVCodecContext*& pContext : contexts)
        ff->avcodec_free_context(&pContext);
    for (SwsContext* pScaler : scalers)
        ff->sws_freeContext(pScaler);
    return figures;
}

DecodeFigures PlainDecodeParallel(const BenchStream& stream, const std::vector<BenchFrame>& frames,
                                  int nLoops, int nThreads, int nConvertWidth, int nConvertHeight)
{
    nThreads = std::max(1, nThreads);
    std::vector<std::vector<BenchFrame>> shares(static_cast<size_t>(nThreads));
    // A tile always goes to the same thread, which keeps its pictures in order: with 4 tiles on 2
    // threads, tiles 0 and 2 go to the first and 1 and 3 to the second.
    for (const BenchFrame& frame : frames)
        shares[static_cast<size_t>(frame.nTile % nThreads)].push_back(frame);
    // Sized before the threads start, so each writes its own element without a lock.
    std::vector<DecodeFigures> parts(shares.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < shares.size(); ++i)
        threads.emplace_back(
            [&, i]
            { parts[i] = PlainDecode(stream, shares[i], nLoops, nConvertWidth, nConvertHeight); });
    for (std::thread& thread : threads)
        thread.join();
    DecodeFigures figures;
    for (const DecodeFigures& part : parts)
    {
        figures.nFrames += part.nFrames;
        figures.dCpuSeconds += part.dCpuSeconds;
        // The shares run side by side, so the longest gives the wall time, while pictures and CPU
        // time add up.
        figures.dSeconds = std::max(figures.dSeconds, part.dSeconds);
    }
    return figures;
}

DecodeFigures ManagerDecode(const BenchStream& stream, const std::vector<BenchFrame>& frames,
                            int nLoops, int nPaceFps)
{
    const int nTiles = TileCount(frames);
    std::vector<CDecodeManager> decoders(static_cast<size_t>(nTiles));
    for (CDecodeManager& decoder : decoders)
        decoder.Create(stream.byCodec, QDECODE_OUTPUT_YUY2);
    volatile unsigned nSink = 0;
    auto due = std::chrono::steady_clock::now();
    int nInRound = 0;
    return Measure(
        frames, nLoops,
        [&](int nTile, const BYTE* pData, DWORD dwLength)
        {
            // With 4 tiles, the first four calls pass at once and the fifth starts a new round and
            // waits. At 30 a second, rounds are due 33333 microseconds apart, counted from the
            // last due time and not from now, so a late round is caught up. The waiting adds to
            // the wall time but hardly to the CPU time; a pace of 0 decodes without pause.
            if (nPaceFps > 0 && nInRound++ == nTiles)
            {
                nInRound = 1;
                due += std::chrono::microseconds(1000000 / nPaceFps);
                std::this_thread::sleep_until(due);
            }
            BYTE* pPicture = nullptr;
            DWORD dwPicture = 0;
            if (decoders[size_t(nTile)].SetFrame(pData, dwLength, &pPicture, &dwPicture) != 0)
                return false;
            nSink = nSink + TouchPicture(pPicture, dwPicture);
            return true;
        });
}
