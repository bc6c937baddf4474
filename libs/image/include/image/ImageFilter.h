// Smoothing and sharpening of 24-bit RGB pictures (rows of width x 3 bytes).
#pragma once

#include "win/WinTypes.h"

class CImageFilter
{
public:
    // Strength 0..5: a box blur of radius strength + 1.
    static void Smooth(const BYTE* pSrc, BYTE* pDest, int nWidth, int nHeight, int nStrength);
    // Strength 0..5: an unsharp mask of amount (strength + 1) / 2.
    static void Sharp(const BYTE* pSrc, BYTE* pDest, int nWidth, int nHeight, int nStrength);
};
