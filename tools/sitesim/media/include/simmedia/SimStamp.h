// The stamp drawn into every simulated picture: camera and frame number as black and white
// blocks along the top, with their complement below, readable back from a decoded picture.
#pragma once

#include "win/WinTypes.h"

// Size of one stamp block; two rows of 32 blocks cover 256 x 32 pixels at the top left.
constexpr int kSimStampBlockWidth = 8;
constexpr int kSimStampBlockHeight = 16;
constexpr int kSimStampWidth = 32 * kSimStampBlockWidth;
constexpr int kSimStampHeight = 2 * kSimStampBlockHeight;

// The stamped value: camera in the top byte, the frame's number in the clip below.
inline DWORD SimStampValue(DWORD dwCamera, DWORD dwFrame)
{
    return (dwCamera << 24) | (dwFrame & 0xFFFFFF);
}

// Draws the stamp into a luma plane (one byte per pixel, rows of nPitch bytes).
void DrawSimStamp(BYTE* pLuma, int nPitch, int nWidth, int nHeight, DWORD dwValue);

// Reads the stamp back from a packed YUY2 picture. False when the picture is too small or the
// two rows do not agree (the picture is not a simulated one, or it is damaged).
bool ReadSimStamp(const BYTE* pYuy2, int nWidth, int nHeight, DWORD* pdwCamera, DWORD* pdwFrame);
