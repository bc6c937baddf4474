/*
 * Uncompressed AVI clips are made here with the ffmpeg program and read back through
 * ReadPlainAviClip and ReadAviFrame. Known pixels go to disk as raw RGB, ffmpeg wraps them in an
 * AVI, and the resulting bytes are parsed into an AviClip. The clip holds byte offsets of its
 * frames, so ReadAviFrame has to be given the same bytes again. Damaged, compressed and oversized
 * input is derived from such clips. The tests need ffmpeg on the path and a shell that understands
 * single quotes.
 */
#include "afx/AviClip.h"

#include "TempFolder.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// The second value bounds the number of frames; the last test passes 1 in its place to have a clip
// of two frames refused.
constexpr AviClipLimits kLimits{1024, 2000, size_t(128) << 20};

// Pixel (x, y) of frame f: every pixel of every frame differs, so a flipped or shifted row shows.
uint32_t Expected(int f, int x, int y)
{
    // Frame goes to red, x to green, y to blue: (1, 2, 3) gives 0xFF281221. No channel spills into
    // its neighbour up to frame 6, x 28 and y 23. Alpha is always 0xFF, so the reader must deliver
    // opaque pixels.
    return 0xFF000000u | uint32_t(f * 40) << 16 | uint32_t(x * 9) << 8 | uint32_t(y * 11);
}

// An uncompressed clip as the ffmpeg program writes one (the skin's clips are made so).
std::string WriteClip(const TempFolder& folder, int w, int h, int frames, const char* format)
{
    std::string raw;
    for (int f = 0; f < frames; ++f)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const uint32_t p = Expected(f, x, y);
                // The casts keep the low eight bits, which leaves red, green and blue in rgb24
                // order and drops alpha.
                raw += char(p >> 16);
                raw += char(p >> 8);
                raw += char(p);
            }
    WriteAll(folder / "frames.rgb", raw);
    const std::string clip = folder / "clip.avi";
    const std::string command = "ffmpeg -v error -y -f rawvideo -pix_fmt rgb24 -s " +
                                std::to_string(w) + "x" + std::to_string(h) + " -r 8 -i '" +
                                folder / "frames.rgb" + "' -c:v rawvideo -pix_fmt " + format +
                                " '" + clip + "'";
    // A failed ffmpeg run gives an empty string, so callers assert on that before parsing.
    return std::system(command.c_str()) == 0 ? ReadAll(clip) : std::string();
}

bool Read(const std::string& bytes, AviClip& clip)
{
    return ReadPlainAviClip(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), kLimits,
                            clip);
}

TEST(AviClip, ReadsEveryPixelOfAnUncompressedClip)
{
    for (const char* format : {"bgr24", "bgra"})
    {
        SCOPED_TRACE(format);
        TempFolder folder("avi");
        // With bgra a row is 28 bytes and needs no padding, so the two formats cover both kinds of
        // row.
        const int w = 7, h = 5, frames = 3; // 7 * 3 bytes: rows padded to 4 bytes
        const std::string bytes = WriteClip(folder, w, h, frames, format);
        ASSERT_FALSE(bytes.empty());
        AviClip clip;
        ASSERT_TRUE(Read(bytes, clip));
        EXPECT_EQ(clip.nWidth, w);
        EXPECT_EQ(clip.nHeight, h);
        // The clip is written at 8 frames a second, and 1000 / 8 = 125.
        EXPECT_EQ(clip.nFrameMs, 125u);
        ASSERT_EQ(clip.frames.size(), size_t(frames));
        // Asked for out of order: each frame is read on its own.
        for (int f = frames - 1; f >= 0; --f)
        {
            std::vector<uint32_t> pixels(size_t(w * h));
            ASSERT_TRUE(ReadAviFrame(clip, reinterpret_cast<const uint8_t*>(bytes.data()),
                                     bytes.size(), size_t(f), pixels.data()));
            // The output is packed: row y starts at y * w, without the padding the file has.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(pixels[size_t(y * w + x)], Expected(f, x, y))
                        << f << " " << x << " " << y;
        }
    }
}

// A frame is only read from bytes that hold it all; nothing is written otherwise.
TEST(AviClip, ReadsNoFrameBeyondTheBytes)
{
    TempFolder folder("avi");
    const std::string bytes = WriteClip(folder, 6, 4, 2, "bgr24");
    ASSERT_FALSE(bytes.empty());
    AviClip clip;
    ASSERT_TRUE(Read(bytes, clip));
    ASSERT_EQ(clip.frames.size(), 2u);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    // Counted from the frame itself, since an AVI may carry an index behind its frames and cutting
    // the file's last byte would then leave the frame whole.
    const size_t lastEnd = clip.frames[1] + clip.nStride * 4;
    const struct
    {
        const char* name;
        size_t frame;
        size_t size;
    } cases[] = {
        {"no such frame", 2, bytes.size()},
        {"bytes cut in the frame", 1, lastEnd - 1},
        {"bytes cut before the frame", 1, clip.frames[1] - 1},
        {"no bytes", 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A marker value in the buffer shows whether a refused read wrote anything.
        std::vector<uint32_t> pixels(6 * 4, 0x12345678u);
        EXPECT_FALSE(ReadAviFrame(clip, data, c.size, c.frame, pixels.data()));
        EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0x12345678u), 6 * 4);
    }
    // Exactly enough bytes must do, where one byte less was refused above.
    std::vector<uint32_t> pixels(6 * 4);
    EXPECT_TRUE(ReadAviFrame(clip, data, lastEnd, 1, pixels.data()));
    EXPECT_EQ(pixels[0], Expected(1, 0, 0));
}

TEST(AviClip, RefusesWhatItCannotPlayWithoutACodec)
{
    TempFolder folder("avi");
    const std::string good = WriteClip(folder, 4, 4, 2, "bgr24");
    ASSERT_FALSE(good.empty());
    TempFolder other("avi");
    std::string png;
    {
        const std::string raw(4 * 4 * 3, char(0x40));
        WriteAll(other / "f.rgb", raw);
        const std::string command = "ffmpeg -v error -y -f rawvideo -pix_fmt rgb24 -s 4x4 -i '" +
                                    other / "f.rgb" + "' -c:v png '" + other / "c.avi" + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        png = ReadAll(other / "c.avi");
    }
    std::string wide = good;
    const size_t strf = wide.find("strf");
    ASSERT_NE(strf, std::string::npos);
    // The chunk name and size take 8 bytes and the width starts 4 bytes into the header, low byte
    // first. Setting its second byte turns 4 into 0x1004, over the limit of 1024.
    wide[strf + 8 + 5] = 0x10; // 4096 pixels wide
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", "RIFF but not really a clip"},
        {"header only", good.substr(0, 12)},
        {"compressed", png},
        {"too wide", wide},
        {"cut in the headers", good.substr(0, good.find("movi"))},
        {"cut in the first frame", good.substr(0, good.find("00dc", good.find("movi")) + 20)},
    };
    // The frame cut leaves 8 bytes of chunk header and 12 of the 48 pixel bytes, so no whole frame
    // remains. Its search for 00dc starts at movi because the headers may mention that name too.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        AviClip clip;
        EXPECT_FALSE(Read(c.bytes, clip));
        EXPECT_TRUE(clip.frames.empty());
    }
    // Past the frame limit.
    AviClip clip;
    // Two frames against a limit of one: the clip is refused, not shortened.
    EXPECT_FALSE(ReadPlainAviClip(reinterpret_cast<const uint8_t*>(good.data()), good.size(),
                                  {1024, 1, size_t(128) << 20}, clip));
    // A clip cut within its last frame keeps the whole ones.
    const size_t second = good.find("00dc", good.find("00dc", good.find("movi")) + 4);
    ASSERT_NE(second, std::string::npos);
    // The same clip object is filled after the refusal above, now from bytes that hold 12 of the
    // second frame's 48.
    ASSERT_TRUE(Read(good.substr(0, second + 20), clip));
    EXPECT_EQ(clip.frames.size(), 1u);
}
} // namespace
