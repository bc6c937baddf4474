/*
 * Draws moving test pictures and encodes them one at a time through an FFmpeg loaded at run time.
 * Open finds the encoder for a codec byte and makes the context, one frame and one packet, which
 * every Encode call reuses until Close frees them. Each picture is stamped with its camera and
 * frame number, so it can be identified after decoding.
 */
#include "simmedia/SimVideoSource.h"

#include "simmedia/SimStamp.h"

#include "qdb/QCodecTable.h"

#include "ffload/FFmpegLoader.h"

#include <cstdio>

CSimVideoSource::~CSimVideoSource()
{
    Close();
}

bool CSimVideoSource::Open(DWORD dwCamera, BYTE byCodec, int nWidth, int nHeight, int nFps,
                           int nGop)
{
    Close();
    const char* pszWhy = "";
    const FFmpegApi* ff = LoadFFmpeg(&pszWhy);
    if (!ff)
    {
        fprintf(stderr, "sitesim: %s\n", pszWhy);
        return false;
    }
    // The encoders' statistics would bury the simulator's own output.
    if (ff->av_log_get_level() > AV_LOG_ERROR)
        ff->av_log_set_level(AV_LOG_ERROR);
    // An unknown codec byte gives no entry and so no encoder. The size must also hold the whole
    // stamp, as DrawSimStamp draws nothing on a smaller picture.
    const tagQCODEC_ENTRY* pEntry = QFindCodec(byCodec);
    const AVCodec* pCodec = pEntry ? ff->avcodec_find_encoder(pEntry->codecId) : nullptr;
    if (!pCodec || nWidth < kSimStampWidth || nHeight < kSimStampHeight || nFps <= 0 || nGop <= 0)
    {
        fprintf(stderr, "sitesim: no encoder for codec byte %u at %dx%d\n", byCodec, nWidth,
                nHeight);
        return false;
    }
    m_pContext = ff->avcodec_alloc_context3(pCodec);
    m_pFrame = ff->av_frame_alloc();
    m_pPacket = ff->av_packet_alloc();
    if (!m_pContext || !m_pFrame || !m_pPacket)
    {
        // Some of the three may exist already, and Close frees whichever do.
        Close();
        return false;
    }
    const bool bJpeg = pEntry->codecId == AV_CODEC_ID_MJPEG;
    m_pContext->width = nWidth;
    m_pContext->height = nHeight;
    // One tick is one picture, which lets Encode use the frame number as the timestamp.
    m_pContext->time_base = AVRational{1, nFps};
    m_pContext->framerate = AVRational{nFps, 1};
    m_pContext->pix_fmt = bJpeg ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    m_pContext->gop_size = nGop;
    // B-frames would be held back and put out in another order, while Encode expects one packet
    // for each picture it sends.
    m_pContext->max_b_frames = 0;
    m_pContext->thread_count = 1;
    if (bJpeg)
    {
        m_pContext->flags |= AV_CODEC_FLAG_QSCALE;
        m_pContext->global_quality = FF_QP2LAMBDA * 4;
    }
    else
    {
        // A recorder's live encoder: fast, no look-ahead, every picture out at once.
        ff->av_opt_set(m_pContext->priv_data, "preset", "veryfast", 0);
        // The results of these calls are not checked, so an encoder that lacks an option runs
        // without it.
        ff->av_opt_set(m_pContext->priv_data, "tune", "zerolatency", 0);
        ff->av_opt_set(m_pContext->priv_data, "profile", "main", 0);
        ff->av_opt_set(m_pContext->priv_data, "crf", "23", 0);
        ff->av_opt_set(m_pContext->priv_data, "forced-idr", "1", 0);
        // Keeps the encoder from adding keys of its own at scene changes, which would break the
        // regular groups.
        ff->av_opt_set(m_pContext->priv_data, "x264-params", "scenecut=0", 0);
    }
    if (ff->avcodec_open2(m_pContext, pCodec, nullptr) < 0)
    {
        fprintf(stderr, "sitesim: %s encoder does not open\n", pEntry->pszName);
        Close();
        return false;
    }
    // The format and size must be set before av_frame_get_buffer, which derives the planes from
    // them.
    m_pFrame->format = m_pContext->pix_fmt;
    m_pFrame->width = nWidth;
    m_pFrame->height = nHeight;
    if (ff->av_frame_get_buffer(m_pFrame, 0) < 0)
    {
        Close();
        return false;
    }
    m_dwCamera = dwCamera;
    m_byCodec = byCodec;
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    return true;
}

void CSimVideoSource::Close()
{
    m_byCodec = QCODEC_NONE;
    // Nothing was made unless FFmpeg was loaded.
    const FFmpegApi* ff = m_pContext || m_pFrame || m_pPacket ? LoadFFmpeg() : nullptr;
    if (!ff)
        return;
    // These calls also set the pointers to null, so closing a second time does nothing.
    ff->avcodec_free_context(&m_pContext);
    ff->av_frame_free(&m_pFrame);
    ff->av_packet_free(&m_pPacket);
}

void CSimVideoSource::Draw(DWORD dwFrame)
{
    // Moving diagonal bands and a drifting colour, so the encoder has real work to do.
    const int nShift = int(dwFrame * 3 + m_dwCamera * 17);
    for (int y = 0; y < m_nHeight; ++y)
    {
        // A row may be padded beyond the width, hence linesize for the step.
        BYTE* pRow = m_pFrame->data[0] + size_t(y) * m_pFrame->linesize[0];
        // The mask keeps luma between 64 and 191, and the bands move three pixels a frame.
        for (int x = 0; x < m_nWidth; ++x)
            pRow[x] = BYTE(64 + ((x + y + nShift) & 0x7F));
    }
    for (int plane = 1; plane <= 2; ++plane)
    {
        for (int y = 0; y < m_nHeight / 2; ++y)
        {
            BYTE* pRow = m_pFrame->data[plane] + size_t(y) * m_pFrame->linesize[plane];
            // Chroma stays between 96 and 159. The mask works for a negative difference too: -5
            // becomes 59, which gives 155.
            for (int x = 0; x < m_nWidth / 2; ++x)
                pRow[x] = BYTE(128 + ((plane == 1 ? x - nShift : y + nShift) & 0x3F) - 32);
        }
    }
    // The stamp goes on last, or the bands would cover it.
    DrawSimStamp(m_pFrame->data[0], m_pFrame->linesize[0], m_nWidth, m_nHeight,
                 SimStampValue(m_dwCamera, dwFrame));
}

bool CSimVideoSource::Encode(DWORD dwFrame, SimEncodedFrame& out)
{
    const FFmpegApi* ff = LoadFFmpeg();
    // The context is tested first: it exists only if FFmpeg was loaded, so ff is usable after it.
    // The encoder may still refer to the last picture's buffer, and making the frame writable
    // gives it a separate one in that case.
    if (!m_pContext || ff->av_frame_make_writable(m_pFrame) < 0)
        return false;
    Draw(dwFrame);
    m_pFrame->pts = dwFrame;
    // H.264 starts a group of pictures exactly where asked, so clips loop cleanly.
    m_pFrame->pict_type = (m_byCodec == QCODEC_H264 && dwFrame % DWORD(m_pContext->gop_size) == 0)
                              ? AV_PICTURE_TYPE_I
                              : AV_PICTURE_TYPE_NONE;
    if (ff->avcodec_send_frame(m_pContext, m_pFrame) < 0)
        return false;
    if (ff->avcodec_receive_packet(m_pContext, m_pPacket) < 0)
        return false;
    // The bytes are copied out before the unref below releases the packet's buffer.
    out.data.assign(m_pPacket->data, m_pPacket->data + m_pPacket->size);
    out.bKey = (m_pPacket->flags & AV_PKT_FLAG_KEY) != 0;
    ff->av_packet_unref(m_pPacket);
    return true;
}
