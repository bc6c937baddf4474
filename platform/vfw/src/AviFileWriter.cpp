/*
 * Encodes pictures into the streams of one AVI file and gives the file its final name only once it
 * is complete. Create opens an encoder for each stream, then writes the header into a ".part" file
 * through CMuxerFile. The writing methods unpack, copy, scale or reference a picture as a 4:2:0
 * frame, number it and hand it to Impl::Encode, which passes the packets to the muxer. Close
 * drains the encoders, writes the trailer, waits for the medium and renames; Abandon drops the
 * file instead. Between these calls all state lives in m_pImpl, and without it the writing methods
 * fail.
 */
#include "vfw/Vfw.h"

#include "MuxerFile.h"
#include "ffload/FFmpegLoader.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace
{
// Picture quality when the compressor's state names none: MPEG-4 quantiser 4, x264 CRF 23.
constexpr int kDefaultQuantiser = 4;
// For MPEG-4 a smaller quantiser is finer, so the "most" is the worst picture and 2 the best that
// a quality can ask for.
constexpr int kMostQuantiser = 31;
constexpr int kBestQuantiser = 2;
constexpr int kDefaultCrf = 23;
constexpr int kMostSide = 4096;
// A key frame every this many seconds, so a player can seek.
constexpr int kKeySeconds = 1;
// Writing beside the target keeps an older file of the same name intact until the new one is
// whole.
constexpr char kPartSuffix[] = ".part";
// One encoder thread a stream: at the sizes sites send (CIF to D1) MPEG-4's slice threads cost
// more than they give (the ffmpeg program took 0.41 s for 600 CIF pictures with its automatic
// threads against 0.24 s with one), and the backup decodes beside it on threads of its own.
constexpr int kEncoderThreads = 1;

// YUY2 of the stream's own size into its planes: the luma as it is, the chroma of each pair of
// rows averaged. Plain loops the compiler vectorises; the general scaler costs as much as the
// encoder here.
__attribute__((optimize("tree-vectorize"))) void Unpack(const BYTE* __restrict pYuy2, int nWidth,
                                                        int nHeight, uint8_t* const planes[],
                                                        const int pitches[])
{
    // YUY2 holds two pixels in four bytes, Y0 U Y1 V, and its rows follow each other without
    // padding. WriteFrame calls this only when the size equals the frame's, which Create made
    // even, so the halved loops below leave out no column or row.
    const size_t pitch = size_t(nWidth) * 2;
    for (int y = 0; y < nHeight; ++y)
    {
        const BYTE* __restrict row = pYuy2 + size_t(y) * pitch;
        uint8_t* __restrict luma = planes[0] + size_t(y) * size_t(pitches[0]);
        for (int x = 0; x < nWidth; ++x)
            luma[x] = row[2 * x];
    }
    for (int y = 0; y < nHeight / 2; ++y)
    {
        const BYTE* __restrict top = pYuy2 + size_t(2 * y) * pitch;
        const BYTE* __restrict bottom = top + pitch;
        uint8_t* __restrict u = planes[1] + size_t(y) * size_t(pitches[1]);
        uint8_t* __restrict v = planes[2] + size_t(y) * size_t(pitches[2]);
        for (int x = 0; x < nWidth / 2; ++x)
        {
            // The added 1 rounds the average up: samples 10 and 13 give (10 + 13 + 1) >> 1 = 12.
            // Byte 1 of each group of four is U and byte 3 is V.
            u[x] = uint8_t((top[4 * x + 1] + bottom[4 * x + 1] + 1) >> 1);
            v[x] = uint8_t((top[4 * x + 3] + bottom[4 * x + 3] + 1) >> 1);
        }
    }
}

// A planar picture's planes of its size into the frame's planes of the same size.
void CopyPlanes(const IcPlanarPicture& picture, uint8_t* const planes[], const int pitches[])
{
    for (int plane = 0; plane < 3; ++plane)
    {
        // Chroma planes have half the size, rounded up: a width of 5 needs (5 + 1) >> 1 = 3
        // samples. Rows are copied one by one because the two pitches may differ.
        const int nShift = plane ? 1 : 0;
        const size_t nRow = size_t((picture.nWidth + nShift) >> nShift);
        const int nRows = (picture.nHeight + nShift) >> nShift;
        for (int y = 0; y < nRows; ++y)
            std::memcpy(planes[plane] + size_t(y) * size_t(pitches[plane]),
                        picture.apPlane[plane] + size_t(y) * size_t(picture.anPitch[plane]), nRow);
    }
}

// A planar picture the writer can read: all planes there, each pitch holding its row.
bool IsWhole(const IcPlanarPicture& picture)
{
    if (picture.nWidth <= 0 || picture.nHeight <= 0 || picture.nWidth > kMostSide ||
        picture.nHeight > kMostSide)
        return false;
    for (int plane = 0; plane < 3; ++plane)
    {
        const int nShift = plane ? 1 : 0;
        // A 352 wide picture needs pitches of at least 352, 176 and 176. A negative pitch, as for
        // a picture stored bottom up, is refused here too.
        if (!picture.apPlane[plane] || picture.anPitch[plane] < (picture.nWidth + nShift) >> nShift)
            return false;
    }
    return true;
}

// Black in limited-range YUV is luma 16 with both chroma planes at the neutral 128; zeros would
// show as green.
void FillBlack(AVFrame* f)
{
    for (int y = 0; y < f->height; ++y)
        std::memset(f->data[0] + y * f->linesize[0], 16, size_t(f->width));
    for (int plane = 1; plane < 3; ++plane)
        for (int y = 0; y < f->height / 2; ++y)
            std::memset(f->data[plane] + y * f->linesize[plane], 128, size_t(f->width / 2));
}

// A bare "clip.avi" has no parent path, and opening an empty name would fail, so the current
// folder stands in for it.
std::string FolderOf(const std::string& path)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

// Maps quality 1..100 onto quantisers 31..2, while 0 means none was set. Quality 50 gives 31 - 29
// * 50 / 100 = 31 - 14 = 17, since the integer division drops the remainder.
int QuantiserOf(int nQuality)
{
    if (nQuality <= 0)
        return kDefaultQuantiser;
    return kMostQuantiser - (kMostQuantiser - kBestQuantiser) * nQuality / 100;
}
// The same idea on x264's scale, where lower is also finer: quality 100 gives CRF 0, 50 gives 51 -
// 25 = 26, and 1 gives 51.
int CrfOf(int nQuality)
{
    return nQuality <= 0 ? kDefaultCrf : 51 - 51 * nQuality / 100;
}
} // namespace

// Everything that belongs to one file being written. Create builds it locally and moves it into
// m_pImpl only after the header is written, so a failed Create leaves the writer without a file.
struct CAviFileWriter::Impl
{
    struct Stream
    {
        AVCodecContext* pCodec = nullptr;
        AVStream* pStream = nullptr;
        AVFrame* pFrame = nullptr;
        SwsContext* pScaler = nullptr;
        // The next picture's number, used as its timestamp in units of 1/nFps seconds.
        int64_t nNext = 0;
    };
    const FFmpegApi* ff = nullptr;
    const FFmpegFormatApi* fmt = nullptr;
    AVFormatContext* pFormat = nullptr;
    AVPacket* pPacket = nullptr;
    AVFrame* pShared = nullptr; // a reference to a caller's frame while it is encoded
    std::vector<Stream> streams;
    std::string path, partPath;
    CMuxerFile file; // under the muxer, closed after it
    bool bHeader = false;

    ~Impl()
    {
        for (Stream& s : streams)
        {
            if (s.pScaler)
                ff->sws_freeContext(s.pScaler);
            ff->av_frame_free(&s.pFrame);
            ff->avcodec_free_context(&s.pCodec);
        }
        if (pPacket)
            ff->av_packet_free(&pPacket);
        ff->av_frame_free(&pShared);
        // The format context goes while the file member still exists, as members are destroyed
        // after this body. After Close, Finish has already freed the I/O context that pb points
        // to, so the pointer is cleared rather than left dangling.
        if (pFormat)
        {
            pFormat->pb = nullptr; // the file's own
            fmt->avformat_free_context(pFormat);
        }
    }

    std::string Why(const char* what, int error) const
    {
        char text[128] = "";
        ff->av_strerror(error, text, sizeof text);
        return std::string(what) + ": " + text;
    }

    // The stream's frame, ready to be filled; null for a stream not in the file.
    AVFrame* NextFrame(int nStream)
    {
        if (nStream < 0 || size_t(nStream) >= streams.size())
            return nullptr;
        AVFrame* f = streams[size_t(nStream)].pFrame;
        // The encoder may still hold a reference to the previous picture's buffer. Making the
        // frame writable then gives it a new buffer, so that filling it cannot change a picture
        // not yet encoded.
        return ff->av_frame_make_writable(f) < 0 ? nullptr : f;
    }

    // A picture of another size (or form) scaled into the stream's frame.
    bool Scale(Stream& s, const uint8_t* const planes[], const int pitches[], AVPixelFormat format,
               int nWidth, int nHeight)
    {
        AVFrame* f = s.pFrame;
        // The cached context is reused while size and format stay the same and is replaced when
        // they change. The result must be stored back, because the old pointer may have been
        // freed.
        s.pScaler =
            ff->sws_getCachedContext(s.pScaler, nWidth, nHeight, format, f->width, f->height,
                                     AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!s.pScaler)
            return false;
        ff->sws_scale(s.pScaler, planes, pitches, 0, nHeight, f->data, f->linesize);
        return true;
    }

    // Sends a frame (null: the end) and writes what the encoder gives.
    int Encode(Stream& s, AVFrame* pFrame)
    {
        // Each picture sent is followed by reading packets until the encoder wants more input
        // (EAGAIN) or has ended (EOF), so the next send finds room. Both count as success; one
        // picture may yield no packet at all yet.
        int error = ff->avcodec_send_frame(s.pCodec, pFrame);
        if (error < 0)
            return error;
        for (;;)
        {
            error = ff->avcodec_receive_packet(s.pCodec, pPacket);
            if (error == AVERROR(EAGAIN) || error == AVERROR_EOF)
                return 0;
            if (error < 0)
                return error;
            // The encoder counts in 1/nFps, but the muxer may have chosen another time base for
            // the stream when it wrote the header, so the timestamps are converted.
            ff->av_packet_rescale_ts(pPacket, s.pCodec->time_base, s.pStream->time_base);
            pPacket->stream_index = s.pStream->index;
            error = fmt->av_interleaved_write_frame(pFormat, pPacket);
            ff->av_packet_unref(pPacket);
            if (error < 0)
                return error;
        }
    }
};

CAviFileWriter::CAviFileWriter() = default;

// Destroying the writer finishes the file and renames it; a caller that does not want it must call
// Abandon first.
CAviFileWriter::~CAviFileWriter()
{
    if (m_pImpl)
        Close();
}

BOOL CAviFileWriter::Create(const std::string& path, const IcEncoderChoice& choice, int nFps,
                            const std::vector<std::pair<int, int>>& streamSizes)
{
    if (m_pImpl)
        Close();
    m_error.clear();
    const char* pszLoad = nullptr;
    auto impl = std::make_unique<Impl>();
    impl->ff = LoadFFmpeg(&pszLoad);
    impl->fmt = impl->ff ? LoadFFmpegFormat(&pszLoad) : nullptr;
    if (!impl->ff || !impl->fmt)
    {
        m_error = pszLoad ? pszLoad : "FFmpeg is missing";
        return FALSE;
    }
    const FFmpegApi* ff = impl->ff;
    const AVCodec* codec = ff->avcodec_find_encoder_by_name(choice.encoder.c_str());
    // nFps becomes the denominator of the time base below, so it must be positive.
    if (!codec || nFps <= 0 || streamSizes.empty())
    {
        m_error = "no encoder " + choice.encoder;
        return FALSE;
    }
    impl->path = path;
    impl->partPath = path + kPartSuffix;
    int error = impl->fmt->avformat_alloc_output_context2(&impl->pFormat, nullptr, "avi",
                                                          impl->partPath.c_str());
    impl->pPacket = ff->av_packet_alloc();
    impl->pShared = ff->av_frame_alloc();
    if (error < 0 || !impl->pFormat || !impl->pPacket || !impl->pShared)
    {
        m_error = "no AVI muxer";
        return FALSE;
    }
    for (const auto& [nWidth, nHeight] : streamSizes)
    {
        if (nWidth <= 0 || nHeight <= 0 || nWidth > kMostSide || nHeight > kMostSide)
        {
            m_error = "a picture size no stream takes";
            return FALSE;
        }
        Impl::Stream s;
        s.pCodec = ff->avcodec_alloc_context3(codec);
        // Stored before the checks so that Impl's destructor frees the encoder on each early
        // return below.
        impl->streams.push_back(s);
        Impl::Stream& st = impl->streams.back();
        if (!st.pCodec)
        {
            m_error = "out of memory";
            return FALSE;
        }
        // Encoders of 4:2:0 pictures take even sizes.
        st.pCodec->width = nWidth & ~1;
        st.pCodec->height = nHeight & ~1;
        st.pCodec->pix_fmt = AV_PIX_FMT_YUV420P;
        st.pCodec->time_base = AVRational{1, nFps};
        st.pCodec->framerate = AVRational{nFps, 1};
        // At 25 pictures a second this allows at most 25 pictures from one key frame to the next.
        st.pCodec->gop_size = nFps * kKeySeconds;
        st.pCodec->max_b_frames = 0; // AVI keeps no presentation order of its own
        st.pCodec->thread_count = kEncoderThreads;
        if (choice.encoder == "libx264")
        {
            ff->av_opt_set(st.pCodec->priv_data, "preset", "veryfast", 0);
            ff->av_opt_set(st.pCodec->priv_data, "crf",
                           std::to_string(CrfOf(choice.nQuality)).c_str(), 0);
        }
        else
        {
            st.pCodec->flags |= AV_CODEC_FLAG_QSCALE;
            // With the QSCALE flag the encoder holds a constant quantiser, which it expects in
            // lambda units: quantiser 4 becomes 4 * 118 = 472.
            st.pCodec->global_quality = FF_QP2LAMBDA * QuantiserOf(choice.nQuality);
        }
        if (impl->pFormat->oformat->flags & AVFMT_GLOBALHEADER)
            st.pCodec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        // The size, rate, quality and flags above have to be set before this call, since the
        // encoder reads them as it opens.
        error = ff->avcodec_open2(st.pCodec, codec, nullptr);
        if (error < 0)
        {
            m_error = impl->Why("encoder not opened", error);
            return FALSE;
        }
        st.pStream = impl->fmt->avformat_new_stream(impl->pFormat, nullptr);
        st.pFrame = ff->av_frame_alloc();
        if (!st.pStream || !st.pFrame)
        {
            m_error = "out of memory";
            return FALSE;
        }
        st.pStream->time_base = st.pCodec->time_base;
        ff->avcodec_parameters_from_context(st.pStream->codecpar, st.pCodec);
        // Must follow the copy of the parameters, which overwrites the tag with the encoder's own.
        // This is the FOURCC players look up.
        st.pStream->codecpar->codec_tag = choice.fccHandler;
        st.pFrame->format = AV_PIX_FMT_YUV420P;
        st.pFrame->width = st.pCodec->width;
        st.pFrame->height = st.pCodec->height;
        if (ff->av_frame_get_buffer(st.pFrame, 0) < 0)
        {
            m_error = "out of memory";
            return FALSE;
        }
    }
    // The file is created only after all encoders have opened, so an encoder that refuses its
    // settings leaves no ".part" behind.
    if (!impl->file.Create(ff, impl->fmt, impl->partPath))
    {
        m_error = impl->file.Error();
        return FALSE;
    }
    // The muxer needs its I/O before the header, and the header needs every stream to be in place.
    impl->pFormat->pb = impl->file.Io();
    error = impl->fmt->avformat_write_header(impl->pFormat, nullptr);
    if (error < 0)
    {
        m_error = impl->Why("AVI header not written", error);
        std::remove(impl->partPath.c_str());
        return FALSE;
    }
    impl->bHeader = true;
    m_pImpl = std::move(impl);
    return TRUE;
}

// A missing picture or one of an impossible size becomes a black one, so the stream keeps its
// timing. A stream created as 353 wide has a 352 wide frame, so its 353 wide pictures go through
// the scaler.
BOOL CAviFileWriter::WriteFrame(int nStream, const BYTE* pYuy2, int nWidth, int nHeight)
{
    AVFrame* f = m_pImpl ? m_pImpl->NextFrame(nStream) : nullptr;
    if (!f)
        return FALSE;
    Impl::Stream& s = m_pImpl->streams[size_t(nStream)];
    if (!pYuy2 || nWidth <= 0 || nHeight <= 0 || nWidth > kMostSide || nHeight > kMostSide)
        FillBlack(f);
    else if (nWidth == f->width && nHeight == f->height)
        Unpack(pYuy2, nWidth, nHeight, f->data, f->linesize);
    else
    {
        const uint8_t* src[1] = {pYuy2};
        const int pitch[1] = {nWidth * 2};
        if (!m_pImpl->Scale(s, src, pitch, AV_PIX_FMT_YUYV422, nWidth, nHeight))
            return FALSE;
    }
    return EncodeNext(nStream);
}

// Null asks for a black picture, but a picture with missing planes or short pitches is refused,
// before the stream's frame is touched.
BOOL CAviFileWriter::WriteFrame(int nStream, const IcPlanarPicture* pPicture)
{
    if (pPicture && !IsWhole(*pPicture))
        return FALSE;
    AVFrame* f = m_pImpl ? m_pImpl->NextFrame(nStream) : nullptr;
    if (!f)
        return FALSE;
    Impl::Stream& s = m_pImpl->streams[size_t(nStream)];
    if (!pPicture)
        FillBlack(f);
    else if (pPicture->nWidth == f->width && pPicture->nHeight == f->height)
        CopyPlanes(*pPicture, f->data, f->linesize);
    else if (!m_pImpl->Scale(s, pPicture->apPlane, pPicture->anPitch, AV_PIX_FMT_YUV420P,
                             pPicture->nWidth, pPicture->nHeight))
        return FALSE;
    return EncodeNext(nStream);
}

// Avoids copying when the caller's frame already has the stream's size: the encoder gets a
// reference to the same buffers. This needs a reference-counted 4:2:0 frame; one of another size
// goes through WriteFrame to be scaled.
BOOL CAviFileWriter::WriteSharedFrame(int nStream, const AVFrame* pFrame)
{
    if (!pFrame)
        return WriteFrame(nStream, static_cast<const IcPlanarPicture*>(nullptr));
    if (!m_pImpl || nStream < 0 || size_t(nStream) >= m_pImpl->streams.size() ||
        pFrame->format != AV_PIX_FMT_YUV420P || !pFrame->buf[0])
        return FALSE;
    IcPlanarPicture planes;
    for (int i = 0; i < 3; ++i)
    {
        planes.apPlane[i] = pFrame->data[i];
        planes.anPitch[i] = pFrame->linesize[i];
    }
    planes.nWidth = pFrame->width;
    planes.nHeight = pFrame->height;
    Impl::Stream& s = m_pImpl->streams[size_t(nStream)];
    if (!IsWhole(planes) || pFrame->width != s.pFrame->width || pFrame->height != s.pFrame->height)
        return WriteFrame(nStream, &planes);
    // The encoder takes a reference of its own where it keeps the picture; ours goes at once.
    AVFrame* pShared = m_pImpl->pShared;
    int error = m_pImpl->ff->av_frame_ref(pShared, pFrame);
    if (error >= 0)
    {
        // The timestamp is set on our reference, so the caller's frame keeps its own.
        pShared->pts = s.nNext++;
        error = m_pImpl->Encode(s, pShared);
        m_pImpl->ff->av_frame_unref(pShared);
    }
    if (error < 0)
    {
        m_error = m_pImpl->Why("picture not written", error);
        return FALSE;
    }
    return TRUE;
}

// Expects a stream number that NextFrame has accepted and a filled frame. The number is used up
// even when encoding fails.
BOOL CAviFileWriter::EncodeNext(int nStream)
{
    Impl::Stream& s = m_pImpl->streams[size_t(nStream)];
    s.pFrame->pts = s.nNext++;
    const int error = m_pImpl->Encode(s, s.pFrame);
    if (error < 0)
    {
        m_error = m_pImpl->Why("picture not written", error);
        return FALSE;
    }
    return TRUE;
}

BOOL CAviFileWriter::Close()
{
    if (!m_pImpl)
        return FALSE;
    // Taking the state out first leaves the writer without a file whichever way this ends, and
    // frees everything on return.
    std::unique_ptr<Impl> impl = std::move(m_pImpl);
    bool ok = true;
    for (Impl::Stream& s : impl->streams)
    {
        // A null frame drains the encoder. The other streams are still drained after one fails.
        const int error = impl->Encode(s, nullptr);
        if (error < 0)
        {
            m_error = impl->Why("last pictures not written", error);
            ok = false;
        }
    }
    // The trailer also flushes packets held back for interleaving and goes back to complete the
    // header, so it must come before Finish closes the file.
    if (impl->fmt->av_write_trailer(impl->pFormat) < 0)
        ok = false;
    if (!impl->file.Finish() && ok)
    {
        m_error = impl->file.Error();
        ok = false;
    }
    // A whole file replaces one of the same name at once; a broken one is not left.
    if (ok && std::rename(impl->partPath.c_str(), impl->path.c_str()) != 0)
    {
        m_error = "cannot rename " + impl->partPath;
        ok = false;
    }
    // Done means on the medium: the new name too.
    if (ok && !SyncFolder(FolderOf(impl->path)))
    {
        m_error = "the file's folder could not be written to the medium";
        ok = false;
    }
    if (!ok)
    {
        if (m_error.empty())
            m_error = "cannot finish " + impl->partPath;
        // If only the folder's sync failed, the rename has already happened: the complete file
        // stays under its final name although Close reports failure.
        std::remove(impl->partPath.c_str());
    }
    return ok;
}

void CAviFileWriter::Abandon()
{
    if (!m_pImpl)
        return;
    // The name is copied because reset destroys it. Reset also ends the writing thread and closes
    // the file before the removal; a file already at the final path is not touched.
    const std::string partPath = m_pImpl->partPath;
    m_pImpl.reset();
    std::remove(partPath.c_str());
}
