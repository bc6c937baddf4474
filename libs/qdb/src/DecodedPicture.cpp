/*
 * Holds one decoded picture as a reference to an FFmpeg frame and converts it to packed YUY2 or
 * planar I420. Take moves a decoder's frame in and Reference shares another object's picture; both
 * let the previous one go first. The common planar layouts are converted by loops here, and other
 * formats go through libswscale with a context kept between calls.
 */
#include "qdb/DecodedPicture.h"

#include "ffload/FFmpegLoader.h"

#include <cstdint>
#include <cstring>

namespace
{
// Packs planar 4:2:0 or 4:2:2 rows into YUY2. Full-range (JPEG) samples are brought to the video
// range YUY2 consumers expect. Written as plain loops the compiler vectorises.
template <bool bFullRange>
__attribute__((optimize("tree-vectorize"))) void
PackRow(BYTE* __restrict pDest, const BYTE* __restrict pY, const BYTE* __restrict pU,
        const BYTE* __restrict pV, int nPairs)
{
    for (int i = 0; i < nPairs; ++i)
    {
        uint16_t y0 = pY[2 * i], y1 = pY[2 * i + 1], u = pU[i], v = pV[i];
        if (bFullRange)
        {
            // 16 + 219/255 and 16 + 224/255 of the sample as n/256 with 16-bit lanes (no sum
            // exceeds 65535); neutral chroma 128 stays 128.
            y0 = uint16_t(y0 * 220 + 4224) >> 8;
            // White 255 gives 60324 >> 8 = 235 and black 0 gives 4224 >> 8 = 16.
            y1 = uint16_t(y1 * 220 + 4224) >> 8;
            // Chroma 255 gives 61471 >> 8 = 240, and 0 gives 16.
            u = uint16_t(u * 225 + 4096) >> 8;
            v = uint16_t(v * 225 + 4096) >> 8;
        }
        // YUY2 stores two pixels in four bytes, Y0 U Y1 V, so both share one chroma pair.
        pDest[4 * i] = BYTE(y0);
        pDest[4 * i + 1] = BYTE(u);
        pDest[4 * i + 2] = BYTE(y1);
        pDest[4 * i + 3] = BYTE(v);
    }
}

// The planar layouts decoders give: vertical chroma step (1 or 2) and range, or 0 when the
// picture needs the general converter.
int PlanarChromaStep(int nFormat, bool* pbFullRange)
{
    *pbFullRange = nFormat == AV_PIX_FMT_YUVJ420P || nFormat == AV_PIX_FMT_YUVJ422P;
    // 4:2:0 has one chroma row for two picture rows, 4:2:2 one for each.
    switch (nFormat)
    {
        case AV_PIX_FMT_YUV420P:
        case AV_PIX_FMT_YUVJ420P:
            return 2;
        case AV_PIX_FMT_YUV422P:
        case AV_PIX_FMT_YUVJ422P:
            return 1;
        default:
            return 0;
    }
}
} // namespace

CDecodedPicture::~CDecodedPicture()
{
    // Either was made only once FFmpeg was loaded.
    if (m_pFrame || m_pPacker)
    {
        const FFmpegApi* ff = LoadFFmpeg();
        // Both calls accept null, so it does not matter which of the two was made.
        ff->av_frame_free(&m_pFrame);
        ff->sws_freeContext(m_pPacker);
    }
}

BOOL CDecodedPicture::IsValid() const
{
    // After Release the frame structure remains but its data pointers are null, which is how an
    // empty picture is told apart.
    return m_pFrame && m_pFrame->data[0] && m_pFrame->width > 0 && m_pFrame->height > 0;
}

int CDecodedPicture::GetWidth() const
{
    return IsValid() ? m_pFrame->width : 0;
}

int CDecodedPicture::GetHeight() const
{
    return IsValid() ? m_pFrame->height : 0;
}

BOOL CDecodedPicture::GetPlanes(QPICTUREPLANES* pPlanes) const
{
    if (!pPlanes || !IsValid())
        return FALSE;
    for (int i = 0; i < 3; ++i)
    {
        // The pointers are borrowed: they hold only while this object keeps the picture, so
        // Release, Take or Reference ends their use.
        pPlanes->apPlane[i] = m_pFrame->data[i];
        pPlanes->anPitch[i] = m_pFrame->linesize[i];
    }
    pPlanes->nFormat = m_pFrame->format;
    pPlanes->nWidth = m_pFrame->width;
    pPlanes->nHeight = m_pFrame->height;
    return TRUE;
}

BOOL CDecodedPicture::EnsureFrame()
{
    // The structure is allocated once and reused, since Release drops only the picture inside it.
    if (m_pFrame)
        return TRUE;
    const FFmpegApi* ff = LoadFFmpeg();
    m_pFrame = ff ? ff->av_frame_alloc() : nullptr;
    return m_pFrame != nullptr;
}

BOOL CDecodedPicture::Reference(const CDecodedPicture& other)
{
    // Without this test Release would drop the very picture about to be referenced.
    if (&other == this)
        return IsValid();
    Release();
    if (!other.IsValid() || !EnsureFrame())
        return FALSE;
    const FFmpegApi* ff = LoadFFmpeg();
    if (ff->av_frame_ref(m_pFrame, other.m_pFrame) < 0)
    {
        // Leaves the object empty, so IsValid is false after a failure.
        ff->av_frame_unref(m_pFrame);
        return FALSE;
    }
    return TRUE;
}

BOOL CDecodedPicture::Take(AVFrame* pFrame)
{
    // av_frame_move_ref overwrites its target without freeing it, so the old picture must go
    // first. The move leaves pFrame blank and ready for the decoder's next picture.
    Release();
    if (!pFrame || !EnsureFrame())
        return FALSE;
    LoadFFmpeg()->av_frame_move_ref(m_pFrame, pFrame);
    return IsValid();
}

void CDecodedPicture::Release()
{
    if (m_pFrame)
        LoadFFmpeg()->av_frame_unref(m_pFrame);
}

BOOL CDecodedPicture::PackYUY2(BYTE* pDest, int nWidth, int nHeight)
{
    // A smaller size than the picture's is allowed and takes its top left part. pDest must hold
    // nWidth * nHeight * 2 bytes.
    if (!pDest || !IsValid() || nWidth <= 0 || nHeight <= 0 || nWidth > m_pFrame->width ||
        nHeight > m_pFrame->height)
        return FALSE;
    bool bFullRange = false;
    const int nChromaStep = PlanarChromaStep(m_pFrame->format, &bFullRange);
    // PackRow writes whole pixel pairs, so an odd width goes to the general converter.
    if (nChromaStep && nWidth % 2 == 0)
    {
        for (int y = 0; y < nHeight; ++y)
        {
            BYTE* pRow = pDest + size_t(y) * nWidth * 2;
            const BYTE* pY = m_pFrame->data[0] + size_t(y) * m_pFrame->linesize[0];
            // Picture row 5 uses chroma row 2 with step 2, and row 5 with step 1.
            const BYTE* pU = m_pFrame->data[1] + size_t(y / nChromaStep) * m_pFrame->linesize[1];
            const BYTE* pV = m_pFrame->data[2] + size_t(y / nChromaStep) * m_pFrame->linesize[2];
            if (bFullRange)
                PackRow<true>(pRow, pY, pU, pV, nWidth / 2);
            else
                PackRow<false>(pRow, pY, pU, pV, nWidth / 2);
        }
        return TRUE;
    }
    const FFmpegApi* ff = LoadFFmpeg();
    if (!ff->sws_isSupportedInput(AVPixelFormat(m_pFrame->format)))
        return FALSE;
    // The call returns the old context if the parameters match and otherwise frees it and makes
    // another, so the result must replace m_pPacker.
    m_pPacker = ff->sws_getCachedContext(m_pPacker, nWidth, nHeight,
                                         AVPixelFormat(m_pFrame->format), nWidth, nHeight,
                                         AV_PIX_FMT_YUYV422, SWS_POINT, nullptr, nullptr, nullptr);
    if (!m_pPacker)
        return FALSE;
    uint8_t* apDest[4] = {pDest, nullptr, nullptr, nullptr};
    int anDestPitch[4] = {nWidth * 2, 0, 0, 0};
    ff->sws_scale(m_pPacker, m_pFrame->data, m_pFrame->linesize, 0, nHeight, apDest, anDestPitch);
    return TRUE;
}

BOOL CDecodedPicture::CopyI420(BYTE* const apDest[3], const int anDestPitch[3]) const
{
    if (!apDest || !anDestPitch || !IsValid())
        return FALSE;
    const int nWidth = m_pFrame->width, nHeight = m_pFrame->height;
    if (m_pFrame->format == AV_PIX_FMT_YUV420P)
    {
        for (int plane = 0; plane < 3; ++plane)
        {
            const int nShift = plane ? 1 : 0;
            // Chroma sizes round up, so a width of 5 has 3 samples and the last column keeps its
            // colour. Rows are copied singly because the pitches may differ.
            const size_t nRow = size_t((nWidth + nShift) >> nShift);
            for (int y = 0; y < (nHeight + nShift) >> nShift; ++y)
                std::memcpy(apDest[plane] + size_t(y) * size_t(anDestPitch[plane]),
                            m_pFrame->data[plane] + size_t(y) * size_t(m_pFrame->linesize[plane]),
                            nRow);
        }
        return TRUE;
    }
    // Other layouts and the full range through the general converter.
    const FFmpegApi* ff = LoadFFmpeg();
    if (!ff->sws_isSupportedInput(AVPixelFormat(m_pFrame->format)))
        return FALSE;
    // Shares m_pPacker with PackYUY2; alternating between the two on a picture that needs the
    // converter remakes the context each time.
    m_pPacker = ff->sws_getCachedContext(
        m_pPacker, nWidth, nHeight, AVPixelFormat(m_pFrame->format), nWidth, nHeight,
        AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_pPacker)
        return FALSE;
    uint8_t* apPlanes[4] = {apDest[0], apDest[1], apDest[2], nullptr};
    int anPitches[4] = {anDestPitch[0], anDestPitch[1], anDestPitch[2], 0};
    ff->sws_scale(m_pPacker, m_pFrame->data, m_pFrame->linesize, 0, nHeight, apPlanes, anPitches);
    return TRUE;
}
