#include "DecodeBench.h"

#include "qdb/DecodeManager.h"
#include "qdb/QCodecTable.h"
#include "qdb/QFrame2.h"
#include "simmedia/SimVideoClip.h"

extern "C"
{
#include <libavcodec/avcodec.h>
}

#include <chrono>
#include <cstdio>
#include <ctime>

const BenchStream g_aBenchStream[3] = {
    {"h264_cif", QCODEC_H264, kSimCifWidth, kSimCifHeight},
    {"h264_d1", QCODEC_H264, kSimD1Width, kSimD1Height},
    {"mjpeg_cif", QCODEC_MJPEG, kSimCifWidth, kSimCifHeight},
};

double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

std::vector<std::vector<BYTE>> MakeBenchRecords(const BenchStream& stream, int nFrames)
{
    std::vector<std::vector<BYTE>> records;
    CSimVideoClip clip;
    if (!clip.Open(0, stream.byCodec, stream.nWidth, stream.nHeight, 30, nFrames, 30))
        return records;
    records.resize(size_t(nFrames));
    for (int i = 0; i < nFrames; ++i)
        clip.MakeRecord(DWORD(i), 1, DWORD(i) * 3, records[size_t(i)]);
    return records;
}

namespace
{
template <typename Step>
DecodeFigures Measure(const std::vector<std::vector<BYTE>>& records, int nLoops, Step step)
{
    DecodeFigures figures;
    const auto start = std::chrono::steady_clock::now();
    const double dCpuStart = ThreadCpuSeconds();
    for (int loop = 0; loop < nLoops; ++loop)
    {
        for (const std::vector<BYTE>& record : records)
        {
            // Only the picture goes to the decoder, as on the live path.
            const BYTE* pVideo = record.data() + sizeof(tagBOX_INDEX2);
            const DWORD dwVideo = DWORD(record.size() - sizeof(tagBOX_INDEX2));
            if (step(pVideo, dwVideo))
                ++figures.nFrames;
        }
    }
    figures.dCpuSeconds = ThreadCpuSeconds() - dCpuStart;
    figures.dSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return figures;
}
} // namespace

DecodeFigures PlainDecode(const BenchStream& stream, const std::vector<std::vector<BYTE>>& records,
                          int nLoops)
{
    const AVCodec* pCodec = avcodec_find_decoder(QFindCodec(stream.byCodec)->codecId);
    AVCodecContext* pContext = avcodec_alloc_context3(pCodec);
    pContext->thread_count = 1;
    pContext->flags |= AV_CODEC_FLAG_LOW_DELAY;
    avcodec_open2(pContext, pCodec, nullptr);
    AVPacket* pPacket = av_packet_alloc();
    AVFrame* pFrame = av_frame_alloc();
    volatile BYTE bySink = 0;
    DecodeFigures figures = Measure(records, nLoops,
                                    [&](const BYTE* pData, DWORD dwLength)
                                    {
                                        av_new_packet(pPacket, int(dwLength));
                                        memcpy(pPacket->data, pData, dwLength);
                                        avcodec_send_packet(pContext, pPacket);
                                        av_packet_unref(pPacket);
                                        if (avcodec_receive_frame(pContext, pFrame) < 0)
                                            return false;
                                        bySink = pFrame->data[0][0];
                                        av_frame_unref(pFrame);
                                        return true;
                                    });
    av_frame_free(&pFrame);
    av_packet_free(&pPacket);
    avcodec_free_context(&pContext);
    return figures;
}

DecodeFigures ManagerDecode(const BenchStream& stream,
                            const std::vector<std::vector<BYTE>>& records, int nLoops)
{
    CDecodeManager decoder;
    decoder.Create(stream.byCodec, QDECODE_OUTPUT_YUY2);
    volatile BYTE bySink = 0;
    return Measure(records, nLoops,
                   [&](const BYTE* pData, DWORD dwLength)
                   {
                       BYTE* pPicture = nullptr;
                       DWORD dwPicture = 0;
                       if (decoder.SetFrame(pData, dwLength, &pPicture, &dwPicture) != 0)
                           return false;
                       bySink = pPicture[dwPicture / 2];
                       return true;
                   });
}
