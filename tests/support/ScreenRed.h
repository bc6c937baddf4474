// The marks' pure red as the renderer presented it: how many pixels of a rectangle of the
// primary surface (the screen) show it. Pictures never reach it: their colours are not that
// saturated.
#pragma once

#include "ddraw/DDraw.h"

#include <algorithm>

inline int RedScreenPixels(const RECT& rc)
{
    int count = 0;
    DDrawReadPrimary(
        [&](const BYTE* bits, LONG pitch, int w, int h)
        {
            for (int y = std::max(0, int(rc.top)); y < std::min(int(rc.bottom), h); ++y)
                for (int x = std::max(0, int(rc.left)); x < std::min(int(rc.right), w); ++x)
                {
                    const DWORD v = reinterpret_cast<const DWORD*>(bits + size_t(y) * pitch)[x];
                    const int r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
                    count += r > 0xC0 && g < 0x50 && b < 0x50 ? 1 : 0;
                }
        });
    return count;
}
