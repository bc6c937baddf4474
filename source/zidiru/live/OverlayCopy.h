// The renderer's copies of a packed YUY2 picture (Y0 U Y1 V, rows of width x 2 bytes, width a
// multiple of 4) into a YUY2 surface: 1:1, halved across, halved both ways and doubled. Every
// copy is clipped to the surface: nothing is written right of or below it, and an origin
// outside it writes nothing.
#pragma once

#include "win/WinTypes.h"

// The locked destination: pixel (0, 0) at pBits, rows lPitch bytes apart.
struct OVERLAYTARGET
{
    BYTE* pBits;
    LONG lPitch;
    int nWidth;  // pixels
    int nHeight; // rows
};

enum class OverlayCopy
{
    Direct,       // w x h
    HalvedAcross, // w/2 x h
    HalvedBoth,   // w/2 x h/2
    Doubled       // 2w x 2h
};

// Which copy the renderer makes of a frame w pixels wide (see its copy table).
OverlayCopy DDrawChooseOverlayCopy(bool bUpScaling, bool bFullWidth, int nWidth);
// The size a copy writes of a w x h frame, before clipping.
SIZE DDrawOverlayCopySize(OverlayCopy copy, int nWidth, int nHeight);
// Writes the copy of the frame with its pixel (0, 0) at (x, y); FALSE when nothing could be
// written (no target, no picture, a size below 4 x 1 or an origin outside the surface).
BOOL DDrawCopyOverlay(const OVERLAYTARGET& target, int x, int y, OverlayCopy copy,
                      const BYTE* pFrame, int nWidth, int nHeight);
