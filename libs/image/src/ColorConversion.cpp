/*
 * Converts whole pictures between packed YUV 4:2:2 and 24-bit RGB in integer arithmetic. Both
 * directions walk pixel pairs, 4 bytes against 6, as one run without row padding, so the width
 * must be even.
 */
#include "image/ColorConversion.h"

#include <algorithm>

namespace
{
// BT.601 in video range, in fixed point with 8 fraction bits.
constexpr int kShift = 8;
constexpr int kRound = 1 << (kShift - 1);

BYTE Clamp(int v)
{
    return BYTE(std::clamp(v, 0, 255));
}

void ToRgb(int y, int u, int v, BYTE* out)
{
    // Luma 16..235 is stretched to 0..255: y = 235 gives 298 * 219 = 65262, and (65262 + 128) >> 8
    // = 255.
    const int c = 298 * (y - 16);
    const int d = u - 128, e = v - 128;
    out[0] = Clamp((c + 409 * e + kRound) >> kShift);
    out[1] = Clamp((c - 100 * d - 208 * e + kRound) >> kShift);
    out[2] = Clamp((c + 516 * d + kRound) >> kShift);
}

int Luma(const BYTE* p)
{
    return ((66 * p[0] + 129 * p[1] + 25 * p[2] + kRound) >> kShift) + 16;
}
} // namespace

void CColorConversion::YUV422_to_RGB24(const BYTE* pYuv, BYTE* pRgb, int w, int h)
{
    const size_t pairs = size_t(w / 2) * h;
    for (size_t i = 0; i < pairs; ++i)
    {
        const BYTE* q = pYuv + i * 4;
        ToRgb(q[0], q[1], q[3], pRgb + i * 6);
        ToRgb(q[2], q[1], q[3], pRgb + i * 6 + 3);
    }
}

void CColorConversion::RGB24_to_YUV422(const BYTE* pRgb, BYTE* pYuv, int w, int h)
{
    const size_t pairs = size_t(w / 2) * h;
    for (size_t i = 0; i < pairs; ++i)
    {
        const BYTE* a = pRgb + i * 6;
        const BYTE* b = a + 3;
        // The pair shares one U and one V, taken from the average of its two colours.
        const int r = (a[0] + b[0]) / 2, g = (a[1] + b[1]) / 2, bl = (a[2] + b[2]) / 2;
        BYTE* q = pYuv + i * 4;
        q[0] = Clamp(Luma(a));
        q[2] = Clamp(Luma(b));
        q[1] = Clamp(((-38 * r - 74 * g + 112 * bl + kRound) >> kShift) + 128);
        q[3] = Clamp(((112 * r - 94 * g - 18 * bl + kRound) >> kShift) + 128);
    }
}
