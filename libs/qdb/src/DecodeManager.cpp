#include "qdb/DecodeManager.h"

#include "qdb/QCodecTable.h"
#include "qdb/QDBFormat.h"

#include "QdbTrace.h"

#include "ffload/FFmpegLoader.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace
{
// Sites send CIF to D1 pictures; anything beyond the largest shown is damage, not a picture.
constexpr int64_t kMaxPixels = int64_t(QPICTURE_MAX_WIDTH) * QPICTURE_MAX_HEIGHT;
// A packet buffer grows to twice its size at least, so a stream whose key frames grow a little
// at a time remakes the pool a few times only; it never exceeds the largest frame a record holds.
constexpr size_t kPacketGrowth = 2;
constexpr size_t kSmallestPacketBuffer = 16 * 1024;
constexpr size_t kLargestPacketBuffer = size_t(QFRAME_MAX_VIDEO) + AV_INPUT_BUFFER_PADDING_SIZE;

// Damaged frames are reported once by our own trace; libavcodec's lines would only repeat it.
void QuietCodecLog(const FFmpegApi& ff)
{
    static std::once_flag once;
    std::call_once(once, [&ff] { ff.av_log_set_level(AV_LOG_FATAL); });
}
// A packet the decoder refused: traced with libavcodec's reason.
long Refused(const FFmpegApi& ff, int nResult)
{
    char szError[AV_ERROR_MAX_STRING_SIZE];
    ff.av_strerror(nResult, szError, sizeof(szError));
    QdbTrace("frame not decoded: %s", szError);
    return QDECODE_BAD_FRAME;
}
} // namespace

CDecodeManager::~CDecodeManager()
{
    Destroy();
}

BOOL CDecodeManager::Create(BYTE byCodec, int nOutputForm)
{
    Destroy();
    const char* pszWhy = "";
    const FFmpegApi* ff = LoadFFmpeg(&pszWhy);
    if (!ff)
    {
        QdbTrace("decoder not created: %s", pszWhy);
        return FALSE;
    }
    QuietCodecLog(*ff);
    m_pFF = ff;
    if (nOutputForm != QDECODE_OUTPUT_YUY2)
    {
        QdbTrace("decoder not created: output form %d", nOutputForm);
        return FALSE;
    }
    const tagQCODEC_ENTRY* pEntry = QFindCodec(byCodec);
    if (!pEntry)
    {
        QdbTrace("decoder not created: unknown codec byte %u", byCodec);
        return FALSE;
    }
    const AVCodec* pCodec = ff->avcodec_find_decoder(pEntry->codecId);
    if (!pCodec)
    {
        QdbTrace("decoder not created: libavcodec has no %s decoder", pEntry->pszName);
        return FALSE;
    }
    m_pContext = ff->avcodec_alloc_context3(pCodec);
    m_pFrame = ff->av_frame_alloc();
    m_pPacket = ff->av_packet_alloc();
    if (!m_pContext || !m_pFrame || !m_pPacket)
    {
        Destroy();
        return FALSE;
    }
    // One decoder per tile, each decoding on one thread: no frame threads, no reordering delay. A
    // decoder given threads decodes frames at once on them (low delay would forbid that).
    m_pContext->thread_count = m_nThreads;
    if (m_nThreads == 1)
        m_pContext->flags |= AV_CODEC_FLAG_LOW_DELAY;
    else
        m_pContext->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    m_pContext->max_pixels = kMaxPixels;
    if (ff->avcodec_open2(m_pContext, pCodec, nullptr) < 0)
    {
        QdbTrace("decoder not created: %s does not open", pEntry->pszName);
        Destroy();
        return FALSE;
    }
    m_byCodec = byCodec;
    return TRUE;
}

void CDecodeManager::Destroy()
{
    // Nothing of FFmpeg's was made before it was loaded.
    if (const FFmpegApi* ff = m_pFF)
    {
        ff->avcodec_free_context(&m_pContext);
        ff->av_frame_free(&m_pFrame);
        ff->av_packet_free(&m_pPacket);
        // Buffers the decoder still held would go with their last reference.
        ff->av_buffer_pool_uninit(&m_pPacketPool);
        ff->av_free(m_pPicture);
    }
    m_pPacketPool = nullptr;
    m_nPacketBufferSize = 0;
    m_picture.Release();
    m_pPicture = nullptr;
    m_nPictureCapacity = 0;
    m_byCodec = 0;
    m_nWidth = 0;
    m_nHeight = 0;
}

BOOL CDecodeManager::IsMatchCurrentDecompress(BYTE byCodec) const
{
    // A codec byte the station stored before decodes as the site's byte of its codec.
    return IsCreated() && QCanonicalCodec(byCodec) == QCanonicalCodec(m_byCodec);
}

BOOL CDecodeManager::RestartDecompress(BYTE byCodec, const int* pOutputForm)
{
    return Create(byCodec, pOutputForm ? *pOutputForm : QDECODE_OUTPUT_YUY2);
}

BOOL CDecodeManager::GetDecompressedImageRes(int* pnWidth, int* pnHeight) const
{
    if (!m_nWidth || !pnWidth || !pnHeight)
        return FALSE;
    *pnWidth = m_nWidth;
    *pnHeight = m_nHeight;
    return TRUE;
}

long CDecodeManager::SetFrame(const BYTE* pData, DWORD dwLength, BYTE** ppPicture,
                              DWORD* pdwPictureLength)
{
    if (IsCreated() && (!ppPicture || !pdwPictureLength))
    {
        QdbTrace("frame not decoded: no place for the picture");
        return QDECODE_BAD_FRAME;
    }
    const long lResult = Decode(pData, dwLength);
    return lResult == 0 ? PackPicture(ppPicture, pdwPictureLength) : lResult;
}

long CDecodeManager::Decode(const BYTE* pData, DWORD dwLength)
{
    if (!IsCreated())
        return QDECODE_NOT_CREATED;
    const FFmpegApi* ff = m_pFF;
    // The picture before is let go: a reader that kept it holds its own reference.
    m_picture.Release();
    if (!pData || !dwLength || dwLength > QFRAME_MAX_VIDEO)
    {
        QdbTrace("frame not decoded: %u bytes", dwLength);
        return QDECODE_BAD_FRAME;
    }
    if (!FillPacket(pData, dwLength))
        return QDECODE_BAD_FRAME;
    int nResult = ff->avcodec_send_packet(m_pContext, m_pPacket);
    // A packet that held more than one picture leaves pictures behind; the newest one counts,
    // so older ones are let go rather than the new packet.
    for (int nTry = 0; nResult == AVERROR(EAGAIN) && nTry < 16; ++nTry)
    {
        if (ff->avcodec_receive_frame(m_pContext, m_pFrame) >= 0)
            ff->av_frame_unref(m_pFrame);
        nResult = ff->avcodec_send_packet(m_pContext, m_pPacket);
    }
    ff->av_packet_unref(m_pPacket);
    if (nResult < 0)
        return Refused(*ff, nResult);
    nResult = ff->avcodec_receive_frame(m_pContext, m_pFrame);
    if (nResult == AVERROR(EAGAIN))
        return QDECODE_NO_PICTURE;
    if (nResult < 0)
    {
        QdbTrace("frame not decoded: no picture (%d)", nResult);
        return QDECODE_BAD_FRAME;
    }
    return TakePicture();
}

bool CDecodeManager::FitPacketPool(size_t nBytes)
{
    if (m_pPacketPool && nBytes <= m_nPacketBufferSize)
        return true;
    if (nBytes > kLargestPacketBuffer)
        return false; // more than a record holds: no buffer could take it
    const FFmpegApi* ff = m_pFF;
    ff->av_buffer_pool_uninit(&m_pPacketPool);
    const size_t nSize = std::clamp(std::max(nBytes, m_nPacketBufferSize * kPacketGrowth),
                                    kSmallestPacketBuffer, kLargestPacketBuffer);
    m_pPacketPool = ff->av_buffer_pool_init(nSize, nullptr);
    m_nPacketBufferSize = m_pPacketPool ? nSize : 0;
    return m_pPacketPool != nullptr;
}

bool CDecodeManager::FillPacket(const BYTE* pData, DWORD dwLength)
{
    // The caller has checked the length against QFRAME_MAX_VIDEO.
    const size_t nBytes = size_t(dwLength) + AV_INPUT_BUFFER_PADDING_SIZE;
    AVBufferRef* pBuffer =
        FitPacketPool(nBytes) ? m_pFF->av_buffer_pool_get(m_pPacketPool) : nullptr;
    if (!pBuffer)
        return false;
    memcpy(pBuffer->data, pData, dwLength);
    // The decoder reads past the packet's end; a used buffer holds an older frame's bytes there.
    memset(pBuffer->data + dwLength, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    m_pPacket->buf = pBuffer;
    m_pPacket->data = pBuffer->data;
    m_pPacket->size = int(dwLength);
    return true;
}

long CDecodeManager::SendFrame(const BYTE* pData, DWORD dwLength, int64_t nTag)
{
    if (!IsCreated())
        return QDECODE_NOT_CREATED;
    if (!pData || !dwLength || dwLength > QFRAME_MAX_VIDEO || !FillPacket(pData, dwLength))
    {
        QdbTrace("frame not decoded: %u bytes", dwLength);
        return QDECODE_BAD_FRAME;
    }
    // The tag rides as the time stamp, which the decoder hands to the frame's picture.
    m_pPacket->pts = nTag;
    m_pPacket->dts = nTag;
    const int nResult = m_pFF->avcodec_send_packet(m_pContext, m_pPacket);
    m_pFF->av_packet_unref(m_pPacket);
    return nResult < 0 ? Refused(*m_pFF, nResult) : 0;
}

void CDecodeManager::SendEnd()
{
    if (IsCreated())
        m_pFF->avcodec_send_packet(m_pContext, nullptr);
}

long CDecodeManager::ReceivePicture(BYTE** ppPicture, DWORD* pdwPictureLength, int64_t* pnTag)
{
    if (!ppPicture || !pdwPictureLength)
        return IsCreated() ? QDECODE_NO_PICTURE : QDECODE_NOT_CREATED;
    const long lResult = ReceivePicture(pnTag);
    return lResult == 0 ? PackPicture(ppPicture, pdwPictureLength) : lResult;
}

long CDecodeManager::ReceivePicture(int64_t* pnTag)
{
    if (!IsCreated())
        return QDECODE_NOT_CREATED;
    m_picture.Release();
    if (!pnTag || m_pFF->avcodec_receive_frame(m_pContext, m_pFrame) < 0)
        return QDECODE_NO_PICTURE;
    *pnTag = m_pFrame->pts;
    return TakePicture();
}

long CDecodeManager::TakePicture()
{
    const int nWidth = m_pFrame->width;
    const int nHeight = m_pFrame->height;
    if (nWidth <= 0 || nHeight <= 0 || nWidth > QPICTURE_MAX_WIDTH ||
        nHeight > QPICTURE_MAX_HEIGHT || !m_picture.Take(m_pFrame))
    {
        m_pFF->av_frame_unref(m_pFrame);
        QdbTrace("frame not decoded: picture %dx%d", nWidth, nHeight);
        return QDECODE_BAD_FRAME;
    }
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    return 0;
}

long CDecodeManager::PackPicture(BYTE** ppPicture, DWORD* pdwPictureLength)
{
    const FFmpegApi* ff = m_pFF;
    if (!ff || !ppPicture || !pdwPictureLength || !m_picture.IsValid())
        return QDECODE_BAD_FRAME;
    const size_t nSize = size_t(m_nWidth) * m_nHeight * 2;
    if (nSize > m_nPictureCapacity)
    {
        ff->av_free(m_pPicture);
        m_pPicture = static_cast<BYTE*>(ff->av_malloc(nSize));
        m_nPictureCapacity = m_pPicture ? nSize : 0;
        if (!m_pPicture)
            return QDECODE_BAD_FRAME;
    }
    if (!m_picture.PackYUY2(m_pPicture, m_nWidth, m_nHeight))
    {
        QdbTrace("frame not decoded: no conversion of the picture to YUY2");
        return QDECODE_BAD_FRAME;
    }
    *ppPicture = m_pPicture;
    *pdwPictureLength = DWORD(nSize);
    return 0;
}
