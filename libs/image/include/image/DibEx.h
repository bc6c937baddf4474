// CDibEx: a picture that also draws parts of itself, the cells of a skin.
#pragma once

#include "image/Dib.h"

class CDibEx : public CDib
{
public:
    CDibEx() = default;
    // Copies the part of the picture at source (size as given) to dest; nothing when the
    // picture is empty or the part lies outside it.
    BOOL DrawArea(CDC* pDC, CPoint dest, CPoint source, CSize size, DWORD dwRop = SRCCOPY);
    // Takes a 24-bit picture of w x h pixels, rows of 3 x w bytes (R G B) in the bottom-up order
    // of a device-independent bitmap. FALSE (the picture then empty) for a size out of range.
    BOOL ComposeRgb(const BYTE* pRgb, int nWidth, int nHeight);
};
