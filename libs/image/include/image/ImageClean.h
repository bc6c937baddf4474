// Picture cleaning on 24-bit RGB pictures (rows of width x 3 bytes): brightness, contrast and
// gamma, noise reduction, de-skewing and rotation. Each call reads the source and writes the
// destination (both w x h x 3 bytes, never the same block).
#pragma once

#include "win/WinTypes.h"

class CImageClean
{
public:
    // The range of the brightness and contrast values (a percentage of the full swing).
    static constexpr int MAX_ADJUST = 100;
    // De-skew is given in tenths of a degree; rotation in steps of 45 degrees.
    static constexpr int DESKEW_UNITS_PER_DEGREE = 10;
    static constexpr int ROTATION_STEP_DEGREES = 45;

    // nFlags is kept for the callers' sake (0); brightness and contrast -100..100, gamma > 0.
    void CleanBrightContrastGamma(const BYTE* pSrc, int nWidth, int nHeight, int nFlags,
                                  BYTE* pDest, int nBrightness, int nContrast, float fGamma);
    // A 3 x 3 median, repeated nLevel times (1..4).
    void CleanNoiseReduction(const BYTE* pSrc, int nWidth, int nHeight, int nLevel, BYTE* pDest);
    // Shears the rows so a picture skewed by nDeSkew tenths of a degree stands straight.
    void CleanDeSkew(const BYTE* pSrc, int nWidth, int nHeight, int nDeSkew, BYTE* pDest);
    // Turns the picture about its centre by nRotation x 45 degrees, keeping its size; the
    // corners left uncovered are black.
    void CleanRotate(const BYTE* pSrc, int nWidth, int nHeight, int nRotation, BYTE* pDest);
};
