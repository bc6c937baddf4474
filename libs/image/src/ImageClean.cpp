/*
 * Adjusts tone, reduces noise, deskews and rotates packed pictures of three bytes per pixel with
 * no row padding. Each operation writes a picture of the source's size and leaves the destination
 * untouched when a pointer is null or a side is not positive. The two geometric operations work
 * backwards: for each destination pixel they compute a source position and fetch it through a
 * shared helper.
 */
#include "image/ImageClean.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr int kChannels = 3;
constexpr double kPi = 3.14159265358979323846;

size_t Bytes(int w, int h)
{
    return size_t(w) * h * kChannels;
}

// Copies the pixel at (sx, sy) of the source to the destination pixel, or black outside.
void Sample(const BYTE* src, int w, int h, int sx, int sy, BYTE* out)
{
    if (sx < 0 || sy < 0 || sx >= w || sy >= h)
    {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    std::memcpy(out, src + (size_t(sy) * w + sx) * kChannels, kChannels);
}

// Takes the median of each channel on its own, so a result pixel can mix values of different
// neighbours. src and dst must not overlap, because later pixels still need unfiltered neighbours.
void Median3(const BYTE* src, BYTE* dst, int w, int h)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < kChannels; ++c)
            {
                BYTE v[9];
                int n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                    {
                        // Repeating the edge pixels gives border pixels nine samples too, so v[4]
                        // is the median everywhere.
                        const int sx = std::clamp(x + dx, 0, w - 1);
                        const int sy = std::clamp(y + dy, 0, h - 1);
                        v[n++] = src[(size_t(sy) * w + sx) * kChannels + c];
                    }
                std::nth_element(v, v + 4, v + 9);
                dst[(size_t(y) * w + x) * kChannels + c] = v[4];
            }
}
} // namespace

void CImageClean::CleanBrightContrastGamma(const BYTE* pSrc, int w, int h, int, BYTE* pDest,
                                           int nBrightness, int nContrast, float fGamma)
{
    if (!pSrc || !pDest || w <= 0 || h <= 0)
        return;
    const double gamma = fGamma > 0 ? fGamma : 1.0;
    const double contrast =
        double(MAX_ADJUST + std::clamp(nContrast, -MAX_ADJUST, MAX_ADJUST)) / MAX_ADJUST;
    const double bright = 255.0 * std::clamp(nBrightness, -MAX_ADJUST, MAX_ADJUST) / MAX_ADJUST;
    BYTE table[256];
    for (int v = 0; v < 256; ++v)
    {
        // Contrast pivots on 128 before brightness is added. At the highest contrast the factor is
        // 2: 100 becomes 72, and 200 becomes 272, which the clamp cuts to 255. At the lowest it is
        // 0 and every value becomes 128.
        double x = (v - 128.0) * contrast + 128.0 + bright;
        x = std::clamp(x, 0.0, 255.0);
        // The clamp has to come first: pow of a negative base with a fractional exponent gives
        // NaN.
        x = 255.0 * std::pow(x / 255.0, 1.0 / gamma);
        table[v] = BYTE(std::lround(std::clamp(x, 0.0, 255.0)));
    }
    const size_t n = Bytes(w, h);
    for (size_t i = 0; i < n; ++i)
        pDest[i] = table[pSrc[i]];
}

void CImageClean::CleanNoiseReduction(const BYTE* pSrc, int w, int h, int nLevel, BYTE* pDest)
{
    if (!pSrc || !pDest || w <= 0 || h <= 0)
        return;
    const size_t n = Bytes(w, h);
    std::memcpy(pDest, pSrc, n);
    std::vector<BYTE> work(n);
    // Each level is another median pass over the previous result; zero or less leaves a plain
    // copy.
    for (int i = 0; i < nLevel; ++i)
    {
        Median3(pDest, work.data(), w, h);
        std::memcpy(pDest, work.data(), n);
    }
}

void CImageClean::CleanDeSkew(const BYTE* pSrc, int w, int h, int nDeSkew, BYTE* pDest)
{
    if (!pSrc || !pDest || w <= 0 || h <= 0)
        return;
    const double shear = std::tan(double(nDeSkew) / DESKEW_UNITS_PER_DEGREE * kPi / 180.0);
    for (int y = 0; y < h; ++y)
    {
        // Rows only slide sideways, in proportion to their distance from the middle. With h = 100
        // and a shear of 0.1, row 0 reads 5 pixels to the left and row 50 stays put.
        const int shift = int(std::lround((y - h / 2.0) * shear));
        for (int x = 0; x < w; ++x)
            Sample(pSrc, w, h, x + shift, y, pDest + (size_t(y) * w + x) * kChannels);
    }
}

void CImageClean::CleanRotate(const BYTE* pSrc, int w, int h, int nRotation, BYTE* pDest)
{
    if (!pSrc || !pDest || w <= 0 || h <= 0)
        return;
    const double a = double(nRotation) * ROTATION_STEP_DEGREES * kPi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    // The centre falls between pixels when a side is even: w = 4 gives 1.5, so a half turn maps
    // column 0 to column 3.
    const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // The source pixel that lands here: the inverse turn.
            const double dx = x - cx, dy = y - cy;
            const int sx = int(std::lround(cx + c * dx + s * dy));
            const int sy = int(std::lround(cy - s * dx + c * dy));
            Sample(pSrc, w, h, sx, sy, pDest + (size_t(y) * w + x) * kChannels);
        }
}
