// CImageScale: pictures made from decoded pixels. Any thread, one picture per thread.
#pragma once

#include "afx/Geometry.h"
#include "image/DibEx.h"

#include <memory>

class CImageScale
{
public:
    // A new picture of a 24-bit R G B picture of the size, rows bottom-up (as a device-independent
    // bitmap keeps them); null for a size out of range.
    static std::unique_ptr<CDibEx> DibExCompose(const BYTE* pPicture, CSize size);
};
