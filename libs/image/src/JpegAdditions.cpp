/*
 * Keeps a process-wide JPEG header buffer and luma order flag, and splits packed 4:2:2 rows into
 * three component planes for libjpeg. The buffer is created on first use and overwritten by each
 * read, and pointers to it die when it is freed. The flag must be set before the conversion runs,
 * which reads it once per call.
 */
#include "image/JpegAdditions.h"

#include <atomic>
#include <memory>

namespace
{
std::unique_ptr<BYTE[]>& HeaderBuffer()
{
    static std::unique_ptr<BYTE[]> buffer;
    return buffer;
}

std::atomic<bool>& YIsEven()
{
    static std::atomic<bool> even{true};
    return even;
}
} // namespace

void JpegHeaderAlloc()
{
    if (!HeaderBuffer())
        HeaderBuffer() = std::make_unique<BYTE[]>(JPEG_HEADER_BYTES);
}

void JpegHeaderFree()
{
    HeaderBuffer().reset();
}

// The buffer is allocated even when the stream is null. A short read returns false but may already
// have replaced the start of the buffer.
bool JpegHeaderRead(FILE* pStream)
{
    JpegHeaderAlloc();
    if (!pStream)
        return false;
    return std::fread(HeaderBuffer().get(), 1, JPEG_HEADER_BYTES, pStream) == JPEG_HEADER_BYTES;
}

const BYTE* JpegHeaderBuffer()
{
    return HeaderBuffer().get();
}

void JC_YDataIsEvenIndex(bool bEven)
{
    YIsEven() = bEven;
}

void yuv422_packed_convert(j_compress_ptr cinfo, JSAMPARRAY input_buf, JSAMPIMAGE output_buf,
                           JDIMENSION output_row, int num_rows)
{
    // True means the byte order Y0 Cb Y1 Cr, false Cb Y0 Cr Y1.
    const bool even = YIsEven();
    // Byte positions of the two lumas and the two chromas within a pixel pair.
    const int y0 = even ? 0 : 1, y1 = even ? 2 : 3, cb = even ? 1 : 0, cr = even ? 3 : 2;
    const JDIMENSION width = cinfo->image_width;
    for (int i = 0; i < num_rows; ++i)
    {
        const JSAMPLE* in = input_buf[i];
        JSAMPLE* outY = output_buf[0][output_row + JDIMENSION(i)];
        JSAMPLE* outCb = output_buf[1][output_row + JDIMENSION(i)];
        JSAMPLE* outCr = output_buf[2][output_row + JDIMENSION(i)];
        // Works in pixel pairs: a width of 5 reads 12 bytes and writes 6 samples, so rows need
        // room for an even count.
        for (JDIMENSION done = 0; done < width; done += 2, in += 4)
        {
            outY[done] = in[y0];
            outY[done + 1] = in[y1];
            // Each chroma sample is doubled, so all three planes come out at full width.
            outCb[done] = outCb[done + 1] = in[cb];
            outCr[done] = outCr[done + 1] = in[cr];
        }
    }
}
