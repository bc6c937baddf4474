/*
 * Turns one frame record into the picture held. ParseFrame copies out the video bytes and codec,
 * DecoderFor provides a matching decoder, and Compose converts the decoded pixels to a bitmap. The
 * decoder is kept from frame to frame while the codec stays the same. Picture and decoder are
 * replaced only once their successor is ready, so a failure at any step leaves the earlier picture
 * in place.
 */
#include "devicesetup/MotionPicture.h"

#include "image/ColorConversion.h"
#include "image/ImageScale.h"
#include "image/StillImageExporter.h"
#include "qdb/DecodeManager.h"
#include "qdb/QFrame.h"
#include "qdb/QFrame2.h"

#include <cstdio>

namespace
{
// Bytes of a pixel: packed YUV 4:2:2 from the decoder, then R G B.
constexpr int kYuy2Bytes = 2;
constexpr int kRgbBytes = 3;
} // namespace

CMotionPicture::CMotionPicture() = default;
CMotionPicture::~CMotionPicture() = default;

CSize CMotionPicture::GetSize() const
{
    return m_pPicture ? m_pPicture->GetDimensions() : CSize(0, 0);
}

BOOL CMotionPicture::ParseFrame(const BYTE* pBlock, DWORD dwLength, BOOL bNewIndex,
                                std::vector<BYTE>& video, BYTE& codec)
{
    if (!pBlock || dwLength == 0)
        return FALSE;
    BYTE* data = nullptr;
    DWORD length = 0;
    if (bNewIndex)
    {
        CQFrame2 frame;
        if (!frame.Create(const_cast<BYTE*>(pBlock), dwLength, 1) || !frame.GetIndex() ||
            !frame.GetVideoBuffer(&data, &length))
            return FALSE;
        codec = frame.GetIndex()->GetCodec();
        // Copied, so the result does not depend on how long the frame object or the caller's block
        // lives.
        video.assign(data, data + length);
        return !video.empty();
    }
    CQFrame frame;
    if (!frame.SetBuffer(const_cast<BYTE*>(pBlock), dwLength, 1) || !frame.GetIndex() ||
        !frame.GetVideoBuffer(&data, &length))
        return FALSE;
    codec = frame.GetIndex()->byCodec;
    video.assign(data, data + length);
    return !video.empty();
}

BOOL CMotionPicture::DecoderFor(BYTE byCodec)
{
    // The pointer is tested too: m_byCodec starts at 0, which alone would look like a match for
    // codec 0.
    if (m_pDecoder && m_byCodec == byCodec)
        return TRUE;
    // A camera of another codec: a decoder of its own codec.
    auto decoder = std::make_unique<CDecodeManager>();
    // Created in a local first, so on failure the old decoder and m_byCodec remain a matching
    // pair.
    if (!decoder->Create(byCodec, QDECODE_OUTPUT_YUY2))
        return FALSE;
    m_pDecoder = std::move(decoder);
    m_byCodec = byCodec;
    return TRUE;
}

CMotionPicture::Result CMotionPicture::Take(const BYTE* pBlock, DWORD dwLength, BOOL bNewIndex)
{
    std::vector<BYTE> video;
    BYTE codec = 0;
    if (!ParseFrame(pBlock, dwLength, bNewIndex, video, codec))
    {
        std::fprintf(stderr, "motion setup: the site's picture is no frame record; not shown\n");
        return PICTURE_REFUSED;
    }
    if (!DecoderFor(codec))
        return PICTURE_KEPT;
    BYTE* picture = nullptr;
    DWORD pictureLength = 0;
    if (m_pDecoder->SetFrame(video.data(), DWORD(video.size()), &picture, &pictureLength) != 0)
        return PICTURE_KEPT;
    return Compose(picture, pictureLength);
}

CMotionPicture::Result CMotionPicture::Compose(const BYTE* pYuy2, DWORD dwLength)
{
    int width = 0, height = 0;
    // Packed 4:2:2 shares colour between two neighbouring pixels, hence the even width. A 352 x
    // 288 picture needs at least 202752 bytes; a longer buffer is accepted.
    if (!pYuy2 || !m_pDecoder->GetDecompressedImageRes(&width, &height) || width <= 0 ||
        height <= 0 || width > MAX_EDGE || height > MAX_EDGE || width % 2 != 0 ||
        size_t(dwLength) < size_t(width) * size_t(height) * kYuy2Bytes)
        return PICTURE_REFUSED;
    std::vector<BYTE> rgb(size_t(width) * size_t(height) * kRgbBytes);
    CColorConversion::YUV422_to_RGB24(pYuy2, rgb.data(), width, height);
    // Bottom-up, as a bitmap keeps its rows.
    CStillImageExporter::FlipVertical(rgb.data(), width * kRgbBytes, height);
    // Composed beside the held picture, which gives way only when this succeeds.
    std::unique_ptr<CDibEx> composed = CImageScale::DibExCompose(rgb.data(), CSize(width, height));
    if (!composed)
        return PICTURE_KEPT;
    m_pPicture = std::move(composed);
    return PICTURE_NEW;
}
