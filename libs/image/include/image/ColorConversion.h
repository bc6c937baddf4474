// Conversions between packed YUV 4:2:2 (Y0 U Y1 V, video range) and 24-bit RGB (R G B bytes,
// rows of width x 3 bytes), for the picture work that needs RGB.
#pragma once

#include "win/WinTypes.h"

class CColorConversion
{
public:
    // The width must be even; w x h pixels are read and written.
    static void YUV422_to_RGB24(const BYTE* pYuv, BYTE* pRgb, int nWidth, int nHeight);
    static void RGB24_to_YUV422(const BYTE* pRgb, BYTE* pYuv, int nWidth, int nHeight);
};
