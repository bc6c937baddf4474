/*
 * Softens or sharpens packed pictures of three bytes per pixel with one shared box blur. Smoothing
 * outputs the blur itself and lets the strength set its radius; sharpening keeps the radius at 1
 * and adds a share of the difference between source and blur. Strength is clamped to 0..5, and
 * even 0 changes the picture.
 */
#include "image/ImageFilter.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr int kChannels = 3;
constexpr int kMaxStrength = 5;

// A box blur of the radius, rows then columns, with the edges repeated.
void Blur(const BYTE* src, BYTE* dst, int w, int h, int radius)
{
    // The row pass needs its own buffer, because the column pass reads row averages above and
    // below the current pixel.
    std::vector<BYTE> across(size_t(w) * h * kChannels);
    const int n = 2 * radius + 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < kChannels; ++c)
            {
                int sum = 0;
                for (int d = -radius; d <= radius; ++d)
                    sum += src[(size_t(y) * w + std::clamp(x + d, 0, w - 1)) * kChannels + c];
                across[(size_t(y) * w + x) * kChannels + c] = BYTE(sum / n);
            }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < kChannels; ++c)
            {
                int sum = 0;
                for (int d = -radius; d <= radius; ++d)
                    sum += across[(size_t(std::clamp(y + d, 0, h - 1)) * w + x) * kChannels + c];
                dst[(size_t(y) * w + x) * kChannels + c] = BYTE(sum / n);
            }
}
} // namespace

void CImageFilter::Smooth(const BYTE* pSrc, BYTE* pDest, int w, int h, int nStrength)
{
    if (!pSrc || !pDest || w <= 0 || h <= 0)
        return;
    // The radius runs from 1 to 6, so the averaged window is 3 to 13 pixels wide.
    Blur(pSrc, pDest, w, h, std::clamp(nStrength, 0, kMaxStrength) + 1);
}

void CImageFilter::Sharp(const BYTE* pSrc, BYTE* pDest, int w, int h, int nStrength)
{
    if (!pSrc || !pDest || w <= 0 || h <= 0)
        return;
    const size_t n = size_t(w) * h * kChannels;
    std::vector<BYTE> blurred(n);
    Blur(pSrc, blurred.data(), w, h, 1);
    // amount = (strength + 1) / 2, in halves
    const int halves = std::clamp(nStrength, 0, kMaxStrength) + 1;
    // With strength 2 there are 3 halves: source 100 over blur 90 gives 100 + 10 * 3 / 2 = 115.
    // Strong edges can leave the byte range, hence the clamp.
    for (size_t i = 0; i < n; ++i)
        pDest[i] = BYTE(std::clamp(pSrc[i] + (pSrc[i] - blurred[i]) * halves / 2, 0, 255));
}
