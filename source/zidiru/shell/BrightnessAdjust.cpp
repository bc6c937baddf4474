/*
 * Shifts luma bytes by a fixed step per level and copies chroma bytes.
 */
#include "shell/BrightnessAdjust.h"

#include <algorithm>
#include <cstddef>

void CBrightnessAdjust::Apply(const BYTE* pSource, BYTE* pDest, int nUnits, int nRows,
                              int nLevel) const
{
    if (!pSource || !pDest || nUnits <= 0 || nRows <= 0)
        return;
    const int shift = LUMA_STEP * nLevel;
    const size_t units = size_t(nUnits) * size_t(nRows);
    for (size_t i = 0; i < units; ++i)
    {
        // At level 2 the shift is 80: luma 200 stops at 255, where a bare cast would wrap 280 to
        // 24.
        pDest[2 * i] = BYTE(std::clamp(int(pSource[2 * i]) + shift, 0, 255));
        pDest[2 * i + 1] = pSource[2 * i + 1];
    }
}
