/*
 * Scales packed YUY2 frames by fixed ratios while writing them into a bounded surface. One
 * function turns the scaling flags and frame width into a copy kind, the next turns that kind into
 * output dimensions, and the copy function clips these once and runs one loop per kind. The
 * scaling loops read groups of four pixels and hand each output group to Put with the bytes left
 * in the row.
 */
#include "live/OverlayCopy.h"

#include <algorithm>
#include <cstring>

namespace
{
// Frame widths that decide the copy with up-scaling on: below the first the frame is doubled,
// above the second halved across.
constexpr int kDoubleBelow = 192;
constexpr int kHalveAbove = 384;
constexpr int kBytesPerPixel = 2;
constexpr int kGroupPixels = 4; // the copies work on groups of two pixel pairs
constexpr int kGroupBytes = kGroupPixels * kBytesPerPixel;

BYTE Mean(int a, int b)
{
    return BYTE((a + b) / 2);
}

// Copies up to `limit` bytes of the `count` made, so a group that crosses the surface's right
// edge is cut there.
void Put(BYTE* pOut, const BYTE* pMade, int count, int limit)
{
    // Groups wholly past the edge arrive with a zero or negative limit; cast to size_t, a negative
    // one would become a huge length.
    if (limit > 0)
        std::memcpy(pOut, pMade, size_t(std::min(count, limit)));
}
} // namespace

OverlayCopy DDrawChooseOverlayCopy(bool bUpScaling, bool bFullWidth, int nWidth)
{
    if (!bUpScaling)
        return OverlayCopy::HalvedBoth;
    if (bFullWidth)
        return OverlayCopy::Direct;
    // Both bounds belong to the 1:1 range: 191 is doubled, 192 and 384 are copied directly, 385 is
    // halved across.
    if (nWidth < kDoubleBelow)
        return OverlayCopy::Doubled;
    if (nWidth <= kHalveAbove)
        return OverlayCopy::Direct;
    return OverlayCopy::HalvedAcross;
}

SIZE DDrawOverlayCopySize(OverlayCopy copy, int nWidth, int nHeight)
{
    switch (copy)
    {
        case OverlayCopy::Direct:
            return SIZE{nWidth, nHeight};
        case OverlayCopy::HalvedAcross:
            return SIZE{nWidth / 2, nHeight};
        case OverlayCopy::HalvedBoth:
            return SIZE{nWidth / 2, nHeight / 2};
        case OverlayCopy::Doubled:
            return SIZE{nWidth * 2, nHeight * 2};
    }
    return SIZE{0, 0};
}

BOOL DDrawCopyOverlay(const OVERLAYTARGET& t, int x, int y, OverlayCopy copy, const BYTE* p, int w,
                      int h)
{
    // The scaling loops make nothing from less than one group, and an origin inside the surface
    // keeps the room computed below from going negative.
    if (!t.pBits || !p || w < kGroupPixels || h < 1 || x < 0 || y < 0 || x >= t.nWidth ||
        y >= t.nHeight)
        return FALSE;
    const SIZE out = DDrawOverlayCopySize(copy, w, h);
    // Whole pixel pairs only: a pair cut in two would mix chroma of two pairs.
    const int rowBytes = std::min<int>(out.cx, (t.nWidth - x) & ~1) * kBytesPerPixel;
    const int rows = std::min<int>(out.cy, t.nHeight - y);
    const int srcPitch = w * kBytesPerPixel;
    const int groups = w / kGroupPixels;
    auto outRow = [&](int r) { return t.pBits + size_t(y + r) * t.lPitch + size_t(x) * 2; };

    switch (copy)
    {
        case OverlayCopy::Direct:
            for (int r = 0; r < rows; ++r)
                std::memcpy(outRow(r), p + size_t(r) * srcPitch, size_t(rowBytes));
            break;
        case OverlayCopy::HalvedAcross:
            for (int r = 0; r < rows; ++r)
            {
                const BYTE* in = p + size_t(r) * srcPitch;
                BYTE* o = outRow(r);
                // Keeps the first pixel pair of each group with its own chroma and drops the
                // second; dropping single pixels would break the Y U Y V order.
                for (int g = 0; g < groups; ++g)
                    Put(o + g * 4, in + g * kGroupBytes, 4, rowBytes - g * 4);
            }
            break;
        case OverlayCopy::HalvedBoth:
            for (int r = 0; r < rows; ++r)
            {
                const BYTE* in = p + size_t(2 * r) * srcPitch;
                BYTE* o = outRow(r);
                for (int g = 0; g < groups; ++g)
                {
                    const BYTE* q = in + g * kGroupBytes;
                    // Pixels 0 and 2 of the group form the new pair, and both take the first
                    // pair's chroma.
                    const BYTE made[4] = {q[0], q[1], q[4], q[3]};
                    Put(o + g * 4, made, 4, rowBytes - g * 4);
                }
            }
            break;
        case OverlayCopy::Doubled:
            // Each source row yields two output rows; with rows clipped to 5, the third pass
            // writes an upper row and no lower one.
            for (int r = 0; 2 * r < rows; ++r)
            {
                const BYTE* in = p + size_t(r) * srcPitch;
                // The last row's neighbour below is itself.
                const BYTE* next = r + 1 < h ? in + srcPitch : in;
                BYTE* upper = outRow(2 * r);
                BYTE* lower = 2 * r + 1 < rows ? outRow(2 * r + 1) : nullptr;
                for (int g = 0; g < groups; ++g)
                {
                    const BYTE* q = in + g * kGroupBytes;
                    const BYTE* n = next + g * kGroupBytes;
                    // The fifth luma is the neighbour that the group's last pixel is blended with.
                    // In the row's last group that pixel stands in for it, so nothing past the row
                    // is read.
                    const int Y[5] = {q[0], q[2], q[4], q[6], g + 1 < groups ? q[8] : q[6]};
                    const int qY[5] = {n[0], n[2], n[4], n[6], g + 1 < groups ? n[8] : n[6]};
                    const BYTE U0 = q[1], V0 = q[3], U1 = q[5], V1 = q[7];
                    BYTE m[4];
                    for (int k = 0; k < 4; ++k)
                        m[k] = Mean(Y[k], qY[k]);
                    // Each pixel is followed by its mean with the next: lumas 10, 20, 30, 40
                    // before a 50 give 10, 15, 20, 25, 30, 35, 40, 45. Each chroma pair serves two
                    // output pairs.
                    const BYTE up[16] = {
                        BYTE(Y[0]), U0, Mean(Y[0], Y[1]), V0, BYTE(Y[1]), U0, Mean(Y[1], Y[2]), V0,
                        BYTE(Y[2]), U1, Mean(Y[2], Y[3]), V1, BYTE(Y[3]), U1, Mean(Y[3], Y[4]), V1};
                    // Luma here is blended with the source row below, while chroma still comes
                    // from the current row alone.
                    const BYTE down[16] = {m[0],
                                           U0,
                                           Mean(m[0], m[1]),
                                           V0,
                                           m[1],
                                           U0,
                                           Mean(m[1], m[2]),
                                           V0,
                                           m[2],
                                           U1,
                                           Mean(m[2], m[3]),
                                           V1,
                                           m[3],
                                           U1,
                                           Mean(m[3], Mean(qY[3], qY[4])),
                                           V1};
                    const int at = g * 16;
                    Put(upper + at, up, 16, rowBytes - at);
                    if (lower)
                        Put(lower + at, down, 16, rowBytes - at);
                }
            }
            break;
    }
    return TRUE;
}
