/*
 * Indexes the uncompressed video frames of an AVI file held in memory and later converts one frame
 * at a time to 32-bit pixels. ReadPlainAviClip checks the RIFF header and lets a Reader walk the
 * nested chunks; header chunks fill a Header, and each frame chunk is checked against it, so
 * headers must come before frames. AviClip keeps only offsets and the shared format, no pixels, so
 * ReadAviFrame needs the same file bytes again.
 */
#include "afx/AviClip.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace
{
constexpr size_t kChunkHeader = 8;
constexpr size_t kAvihSize = 40;             // up to dwHeight
constexpr size_t kStrhSize = 28;             // up to dwRate
constexpr size_t kBitmapInfoHeaderSize = 20; // up to biCompression
constexpr uint32_t kBiRgb = 0;
constexpr unsigned kMicrosecondsPerMs = 1000;

// Reads little-endian bytes at any alignment; the caller must have checked that four are there.
// The casts come before the shifts so that a high top byte can't overflow a signed int.
uint32_t U32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t U16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

// Compares exactly four bytes, so the id must hold four characters, as "AVI " does with its
// trailing space.
bool Is(const uint8_t* p, std::string_view id)
{
    return std::memcmp(p, id.data(), 4) == 0;
}

// Values gathered from the header chunks as the walk meets them. Nothing is checked here; Frame
// judges them when a frame arrives.
struct Header
{
    unsigned nMicroSecPerFrame = 0;
    uint32_t nScale = 0, nRate = 0;
    bool bVideo = false, bFormat = false;
    int32_t nWidth = 0, nHeight = 0;
    uint16_t nBitCount = 0;
    uint32_t nCompression = 0;
};

class Reader
{
public:
    Reader(const uint8_t* pStart, const AviClipLimits& limits, AviClip& out)
        : m_pStart(pStart), m_limits(limits), m_out(out)
    {
    }

    // Walks the chunks of [p, p + n); false when the clip is refused.
    bool Walk(const uint8_t* p, size_t n, int depth)
    {
        // A clip nests three lists deep; more is no clip of ours.
        if (depth > 3)
            return false;
        // A tail too short for a chunk header ends the list without an error.
        while (n >= kChunkHeader)
        {
            // A cut-off end keeps the whole frames before it.
            const uint32_t size = uint32_t(std::min<size_t>(U32(p + 4), n - kChunkHeader));
            const uint8_t* data = p + kChunkHeader;
            if (!Chunk(p, data, size, depth))
                return false;
            // Chunks are padded to an even length: a size of 5 steps 8 + 5 + 1 = 14 bytes. The pad
            // byte may be missing at the end, so the test below stops before n could wrap below
            // zero.
            const size_t step = kChunkHeader + size + (size & 1);
            if (step >= n)
                break;
            p += step;
            n -= step;
        }
        return true;
    }

private:
    // Returns false only when the clip must be refused. Unknown chunks and header chunks that are
    // too short are skipped with true.
    bool Chunk(const uint8_t* id, const uint8_t* data, uint32_t size, int depth)
    {
        if (Is(id, "LIST"))
        {
            if (size < 4)
                return true;
            // Counting stream lists lets strh and strf be taken from the first stream only, so a
            // later audio stream can't overwrite the video format.
            if (Is(data, "strl"))
                ++m_nStream;
            return Walk(data + 4, size - 4, depth + 1);
        }
        if (Is(id, "avih") && size >= kAvihSize)
            m_header.nMicroSecPerFrame = U32(data);
        else if (Is(id, "strh") && size >= kStrhSize && m_nStream == 1)
        {
            m_header.bVideo = Is(data, "vids");
            m_header.nScale = U32(data + 20);
            m_header.nRate = U32(data + 24);
        }
        else if (Is(id, "strf") && size >= kBitmapInfoHeaderSize && m_nStream == 1)
        {
            m_header.bFormat = true;
            m_header.nWidth = int32_t(U32(data + 4));
            // The sign is kept because a negative height marks rows stored top down.
            m_header.nHeight = int32_t(U32(data + 8));
            m_header.nBitCount = U16(data + 14);
            m_header.nCompression = U32(data + 16);
        }
        else if (Is(id, "00db") || Is(id, "00dc"))
            return Frame(data, size);
        return true;
    }

    bool Frame(const uint8_t* data, uint32_t size)
    {
        const Header& h = m_header;
        if (!h.bVideo || !h.bFormat || h.nCompression != kBiRgb ||
            (h.nBitCount != 24 && h.nBitCount != 32))
            return false;
        const int64_t width = h.nWidth;
        // Widened before negating, since the lowest 32-bit value has no positive counterpart in 32
        // bits.
        const int64_t height = h.nHeight < 0 ? -int64_t(h.nHeight) : h.nHeight;
        if (width <= 0 || height <= 0 || width > m_limits.nMaxSide || height > m_limits.nMaxSide)
            return false;
        // One format for all frames: a clip whose format changes after its first frame is no
        // clip of ours.
        if (!m_out.frames.empty() &&
            (m_out.nWidth != width || m_out.nHeight != height || m_out.nBitCount != h.nBitCount ||
             m_out.bTopDown != (h.nHeight < 0)))
            return false;
        // Rows are padded to four bytes: 3 pixels of 24 bits give (72 + 31) / 32 * 4 = 12 bytes
        // for 9 bytes of colour.
        const size_t stride = (size_t(width) * h.nBitCount + 31) / 32 * 4;
        if (size < stride * size_t(height))
            return true; // a short frame is skipped, the others still play
        // The byte limit counts frames as decoded to 32 bits, not as stored: a 100 by 100 frame
        // costs 40000 bytes even at 24 bits.
        const size_t frameBytes = size_t(width) * size_t(height) * sizeof(uint32_t);
        if (m_out.frames.size() >= m_limits.nMaxFrames ||
            (m_out.frames.size() + 1) * frameBytes > m_limits.nMaxBytes)
            return false;
        m_out.nWidth = int(width);
        m_out.nHeight = int(height);
        m_out.nBitCount = h.nBitCount;
        m_out.bTopDown = h.nHeight < 0;
        m_out.nStride = stride;
        m_out.frames.push_back(size_t(data - m_pStart));
        return true;
    }

    const uint8_t* const m_pStart; // offsets of frames count from here
    const AviClipLimits& m_limits;
    AviClip& m_out;
    Header m_header;
    int m_nStream = 0;

public:
    unsigned FrameMs() const
    {
        // Scale over rate is the frame time in seconds, rounded here to the nearest millisecond: 1
        // over 15 gives (1000 + 7) / 15 = 67. If either is zero, the avih value is used and
        // rounded down.
        if (m_header.nScale && m_header.nRate)
            return unsigned((uint64_t(m_header.nScale) * kMicrosecondsPerMs + m_header.nRate / 2) /
                            m_header.nRate);
        return m_header.nMicroSecPerFrame / kMicrosecondsPerMs;
    }
};
} // namespace

bool ReadPlainAviClip(const uint8_t* pData, size_t nSize, const AviClipLimits& limits, AviClip& out)
{
    out = AviClip();
    if (!pData || nSize < 12 || !Is(pData, "RIFF") || !Is(pData + 8, "AVI "))
        return false;
    // The RIFF size counts from byte 8 and so includes the four bytes of "AVI "; the walk starts
    // after them with riff - 4. A size beyond the buffer is cut to what is there.
    const size_t riff = std::min<size_t>(U32(pData + 4), nSize - kChunkHeader);
    Reader reader(pData, limits, out);
    if (riff < 4 || !reader.Walk(pData + 12, riff - 4, 0) || out.frames.empty())
    {
        // A refusal can come after some frames were indexed, so the partial result is dropped.
        out = AviClip();
        return false;
    }
    out.nFrameMs = reader.FrameMs();
    return true;
}

// Fills pOut with width * height pixels, top row first, so the caller must provide that much room.
bool ReadAviFrame(const AviClip& clip, const uint8_t* pData, size_t nSize, size_t nFrame,
                  uint32_t* pOut)
{
    if (!pData || !pOut || nFrame >= clip.frames.size() || clip.nWidth <= 0 || clip.nHeight <= 0 ||
        (clip.nBitCount != 24 && clip.nBitCount != 32))
        return false;
    const size_t width = size_t(clip.nWidth);
    const size_t height = size_t(clip.nHeight);
    const size_t pixelBytes = size_t(clip.nBitCount) / 8;
    const size_t start = clip.frames[nFrame];
    // Dividing avoids an overflow in stride * height. The first test makes sure that the stride
    // isn't zero before the division.
    if (clip.nStride < width * pixelBytes || start > nSize ||
        (nSize - start) / clip.nStride < height)
        return false;
    const uint8_t* data = pData + start;
    for (size_t y = 0; y < height; ++y)
    {
        // Rows go bottom up unless the height was negative.
        const uint8_t* row = data + clip.nStride * (clip.bTopDown ? y : height - 1 - y);
        uint32_t* outRow = pOut + y * width;
        for (size_t x = 0; x < width; ++x)
        {
            const uint8_t* px = row + x * pixelBytes;
            // Stored pixels run blue, green, red. Alpha is set to opaque, and the fourth byte of a
            // 32-bit pixel is ignored.
            outRow[x] = 0xFF000000u | uint32_t(px[2]) << 16 | uint32_t(px[1]) << 8 | px[0];
        }
    }
    return true;
}
