// Pixels of the screen as the renderer presented it (the primary surface): how many of a
// rectangle are of a mark's saturated colour. Pictures never reach those colours.
#pragma once

#include "ddraw/DDraw.h"

#include <algorithm>

// The pixels of the rectangle whose red, green and blue satisfy `is(r, g, b)`.
template <class Is> int ScreenPixels(const RECT& rc, Is is)
{
    int count = 0;
    DDrawReadPrimary(
        [&](const BYTE* bits, LONG pitch, int w, int h)
        {
            for (int y = std::max(0, int(rc.top)); y < std::min(int(rc.bottom), h); ++y)
                for (int x = std::max(0, int(rc.left)); x < std::min(int(rc.right), w); ++x)
                {
                    const DWORD v = reinterpret_cast<const DWORD*>(bits + size_t(y) * pitch)[x];
                    count += is(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)) ? 1 : 0;
                }
        });
    return count;
}

// The marks' pure red.
inline int RedScreenPixels(const RECT& rc)
{
    return ScreenPixels(rc, [](int r, int g, int b) { return r > 0xC0 && g < 0x50 && b < 0x50; });
}
