// The tile scaler: a YUY2 picture packed from 4:2:0 planes comes out as libswscale makes it from
// those planes; any picture whose chroma rows are its own comes out as made from the packed rows.
#include "ffload/FFmpegLoader.h"
#include "live/FrameScaler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
struct Planes
{
    int w, h;
    std::vector<BYTE> y, u, v;
};

Planes MakePlanes(int w, int h)
{
    Planes p{w, h, std::vector<BYTE>(size_t(w) * h), std::vector<BYTE>(size_t(w / 2) * (h / 2)),
             std::vector<BYTE>(size_t(w / 2) * (h / 2))};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.y[size_t(y) * w + x] = BYTE(16 + (x * 7 + y * 3) % 220);
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w / 2; ++x)
        {
            p.u[size_t(y) * (w / 2) + x] = BYTE(40 + (x * 5 + y * 11) % 180);
            p.v[size_t(y) * (w / 2) + x] = BYTE(30 + (x * 13 + y * 2) % 190);
        }
    return p;
}

// Packed as a decoder's picture is: each chroma row serves two luma rows.
std::vector<BYTE> Pack(const Planes& p)
{
    std::vector<BYTE> out(size_t(p.w) * p.h * 2);
    for (int y = 0; y < p.h; ++y)
        for (int i = 0; i < p.w / 2; ++i)
        {
            BYTE* d = &out[(size_t(y) * p.w + 2 * i) * 2];
            d[0] = p.y[size_t(y) * p.w + 2 * i];
            d[1] = p.u[size_t(y / 2) * (p.w / 2) + i];
            d[2] = p.y[size_t(y) * p.w + 2 * i + 1];
            d[3] = p.v[size_t(y / 2) * (p.w / 2) + i];
        }
    return out;
}

std::vector<BYTE> Reference(int format, const uint8_t* const* planes, const int* strides, int w,
                            int h, int dw, int dh)
{
    const FFmpegApi* ff = LoadFFmpeg();
    SwsContext* c =
        ff->sws_getCachedContext(nullptr, w, h, AVPixelFormat(format), dw, dh, AV_PIX_FMT_RGB32,
                                 SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    std::vector<BYTE> out(size_t(dw) * dh * 4);
    uint8_t* const dst[4] = {out.data(), nullptr, nullptr, nullptr};
    const int dstStrides[4] = {dw * 4, 0, 0, 0};
    ff->sws_scale(c, planes, strides, 0, h, dst, dstStrides);
    ff->sws_freeContext(c);
    return out;
}

std::vector<BYTE> FromPlanes(const Planes& p, int dw, int dh)
{
    const uint8_t* const planes[4] = {p.y.data(), p.u.data(), p.v.data(), nullptr};
    const int strides[4] = {p.w, p.w / 2, p.w / 2, 0};
    return Reference(AV_PIX_FMT_YUV420P, planes, strides, p.w, p.h, dw, dh);
}

std::vector<BYTE> FromPacked(const std::vector<BYTE>& packed, int w, int h, int dw, int dh)
{
    const uint8_t* const planes[4] = {packed.data(), nullptr, nullptr, nullptr};
    const int strides[4] = {w * 2, 0, 0, 0};
    return Reference(AV_PIX_FMT_YUYV422, planes, strides, w, h, dw, dh);
}

std::vector<BYTE> Scaled(CFrameScaler& scaler, const std::vector<BYTE>& packed, int w, int h,
                         int dw, int dh)
{
    std::vector<BYTE> out(size_t(dw) * dh * 4);
    EXPECT_TRUE(scaler.Scale(packed.data(), w, h, out.data(), dw * 4, dw, dh));
    return out;
}
} // namespace

TEST(FrameScalerTest, QuarterChromaPicturesAsFromPlanesOthersAsPacked)
{
    if (!LoadFFmpeg())
        GTEST_SKIP() << "FFmpeg not loaded";
    struct Case
    {
        int w, h, dw, dh;
    };
    // CIF to a grid cell, and a width whose last pairs fall outside whole blocks.
    for (const Case c : {Case{352, 288, 320, 240}, Case{70, 20, 40, 16}})
    {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        CFrameScaler scaler;
        const Planes planes = MakePlanes(c.w, c.h);
        std::vector<BYTE> packed = Pack(planes);
        EXPECT_EQ(Scaled(scaler, packed, c.w, c.h, c.dw, c.dh), FromPlanes(planes, c.dw, c.dh));

        // One chroma byte of the last lower row changed, in a whole block and in the last pair.
        const size_t lastRow = size_t(c.h - 1) * c.w * 2;
        for (const size_t at : {lastRow + 1, lastRow + size_t(c.w) * 2 - 1})
        {
            std::vector<BYTE> own = packed;
            own[at] ^= 0x40;
            EXPECT_EQ(Scaled(scaler, own, c.w, c.h, c.dw, c.dh),
                      FromPacked(own, c.w, c.h, c.dw, c.dh));
        }
        // The planes' picture again after the packed one: each layout keeps its own context.
        EXPECT_EQ(Scaled(scaler, packed, c.w, c.h, c.dw, c.dh), FromPlanes(planes, c.dw, c.dh));
        EXPECT_EQ(scaler.GetContextCount(), 2);
    }
}

// A decoder's planes are scaled as they stand, whatever their row pitch, the same as libswscale
// makes them; sizes beyond the planes and planes that are not there are refused.
TEST(FrameScalerTest, DecoderPlanesAreScaledAsTheyStandAndOnlyWithinThem)
{
    if (!LoadFFmpeg())
        GTEST_SKIP() << "FFmpeg not loaded";
    constexpr int w = 352, h = 288, dw = 320, dh = 240, pad = 40;
    const Planes planes = MakePlanes(w, h);
    // Rows padded as decoders pad them.
    std::vector<BYTE> y(size_t(w + pad) * h), u(size_t(w / 2 + pad) * (h / 2)), v(u.size());
    for (int r = 0; r < h; ++r)
        std::copy_n(&planes.y[size_t(r) * w], w, &y[size_t(r) * (w + pad)]);
    for (int r = 0; r < h / 2; ++r)
    {
        std::copy_n(&planes.u[size_t(r) * (w / 2)], w / 2, &u[size_t(r) * (w / 2 + pad)]);
        std::copy_n(&planes.v[size_t(r) * (w / 2)], w / 2, &v[size_t(r) * (w / 2 + pad)]);
    }
    QPICTUREPLANES src;
    src.apPlane[0] = y.data();
    src.apPlane[1] = u.data();
    src.apPlane[2] = v.data();
    src.anPitch[0] = w + pad;
    src.anPitch[1] = src.anPitch[2] = w / 2 + pad;
    src.nFormat = AV_PIX_FMT_YUV420P;
    src.nWidth = w;
    src.nHeight = h;
    CFrameScaler scaler;
    std::vector<BYTE> out(size_t(dw) * dh * 4);
    ASSERT_TRUE(scaler.ScalePlanes(src, w, h, out.data(), dw * 4, dw, dh));
    EXPECT_EQ(out, FromPlanes(planes, dw, dh));

    struct Refused
    {
        const char* what;
        int w, h;
        QPICTUREPLANES planes;
    };
    QPICTUREPLANES none = src, unknown = src;
    none.apPlane[0] = nullptr;
    unknown.nFormat = -1;
    for (const Refused& r :
         {Refused{"wider", w + 2, h, src}, Refused{"taller", w, h + 1, src},
          Refused{"no planes", w, h, none}, Refused{"unknown format", w, h, unknown}})
        EXPECT_FALSE(scaler.ScalePlanes(r.planes, r.w, r.h, out.data(), dw * 4, dw, dh)) << r.what;
}

// An odd width goes through libswscale's slow full-chroma path: the picture is scaled to the
// even width below and its last column repeated, and nothing right of the width is written.
TEST(FrameScalerTest, AnOddWidthIsTheEvenWidthBelowWithItsLastColumnRepeated)
{
    if (!LoadFFmpeg())
        GTEST_SKIP() << "FFmpeg not loaded";
    constexpr int w = 352, h = 288, dh = 160, pitchPixels = 220;
    constexpr DWORD kUntouched = 0x12345678;
    const Planes planes = MakePlanes(w, h);
    QPICTUREPLANES src;
    src.apPlane[0] = planes.y.data();
    src.apPlane[1] = planes.u.data();
    src.apPlane[2] = planes.v.data();
    src.anPitch[0] = w;
    src.anPitch[1] = src.anPitch[2] = w / 2;
    src.nFormat = AV_PIX_FMT_YUV420P;
    src.nWidth = w;
    src.nHeight = h;
    CFrameScaler scaler;
    for (int dw : {213, 214})
    {
        SCOPED_TRACE(dw);
        const int even = dw & ~1;
        std::vector<DWORD> out(size_t(pitchPixels) * dh, kUntouched);
        ASSERT_TRUE(scaler.ScalePlanes(src, w, h, reinterpret_cast<BYTE*>(out.data()),
                                       pitchPixels * 4, dw, dh));
        const std::vector<BYTE> reference = FromPlanes(planes, even, dh);
        for (int y = 0; y < dh; ++y)
        {
            const DWORD* row = &out[size_t(y) * pitchPixels];
            ASSERT_EQ(std::memcmp(row, &reference[size_t(y) * even * 4], size_t(even) * 4), 0)
                << "row " << y;
            if (dw != even)
            {
                ASSERT_EQ(row[dw - 1], row[dw - 2]) << "row " << y;
            }
            ASSERT_EQ(row[dw], kUntouched) << "row " << y;
        }
    }
}
