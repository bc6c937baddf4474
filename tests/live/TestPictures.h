// Pictures the live tests hand to the renderer and the view.
#pragma once

#include "win/WinTypes.h"

#include <vector>

// A w x h packed YUY2 picture of one grey (chroma neutral).
inline std::vector<BYTE> Grey(int w, int h, BYTE luma)
{
    std::vector<BYTE> p(size_t(w) * h * 2);
    for (size_t i = 0; i < p.size(); i += 2)
    {
        p[i] = luma;
        p[i + 1] = 128;
    }
    return p;
}
