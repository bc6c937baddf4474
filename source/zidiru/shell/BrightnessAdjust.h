// CBrightnessAdjust: brightens or darkens a packed YUV 4:2:2 picture in five levels by moving
// its luma; chroma is copied unchanged. Any thread.
#pragma once

#include "win/WinTypes.h"

class CBrightnessAdjust
{
public:
    // Luma moves this much per level.
    static constexpr int LUMA_STEP = 40;
    static constexpr int MIN_LEVEL = -2;
    static constexpr int MAX_LEVEL = 2;

    CBrightnessAdjust() = default;
    virtual ~CBrightnessAdjust() = default;

    // Rows of nUnits two-byte units (luma, then chroma) follow each other without padding;
    // source and destination have that size. Level 0 copies.
    void Apply(const BYTE* pSource, BYTE* pDest, int nUnits, int nRows, int nLevel) const;
};
