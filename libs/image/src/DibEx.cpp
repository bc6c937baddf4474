/*
 * Draws parts of a picture and builds one from R G B pixels in memory. ComposeRgb fills a blank
 * 24-bit image and then gives it the section that DrawArea copies from.
 */
#include "image/DibEx.h"

#include "image/DibImage.h"

#include <memory>

BOOL CDibEx::DrawArea(CDC* pDC, CPoint dest, CPoint source, CSize size, DWORD dwRop)
{
    // The area must lie wholly inside the picture; nothing is clipped.
    if (!m_pImage || !pDC || size.cx <= 0 || size.cy <= 0 || source.x < 0 || source.y < 0 ||
        source.x + size.cx > m_pImage->GetWidth() || source.y + size.cy > m_pImage->GetHeight())
        return FALSE;
    return m_pImage->BlitFromSection(dest.x, dest.y, source.x, source.y, size.cx, size.cy, dwRop,
                                     pDC->GetSafeHdc());
}

BOOL CDibEx::ComposeRgb(const BYTE* pRgb, int nWidth, int nHeight)
{
    constexpr int kBitsPerPixel = 24;
    m_pImage.reset();
    auto image = std::make_unique<CDibImage>();
    if (!pRgb || nWidth <= 0 || nHeight <= 0 ||
        !image->CreateBlank(nWidth, nHeight, kBitsPerPixel, 0, 0, nullptr))
        return FALSE;
    // The image's rows lie top-down in memory, its pixels as B G R.
    BYTE* const bits = const_cast<BYTE*>(image->GetBits());
    const int stride = image->GetStride();
    for (int row = 0; row < nHeight; ++row)
    {
        // The source is bottom-up and unpadded, the image top-down and padded: for 5 x 3 pixels,
        // row 0 takes source row 2 at byte 30, and the image's rows lie 16 bytes apart.
        const BYTE* source = pRgb + size_t(nHeight - 1 - row) * size_t(nWidth) * 3;
        BYTE* dest = bits + size_t(row) * size_t(stride);
        for (int x = 0; x < nWidth; ++x, source += 3, dest += 3)
        {
            dest[0] = source[2];
            dest[1] = source[1];
            dest[2] = source[0];
        }
    }
    // Drawn whole through its section, stretched from its pixels.
    if (!image->CreateHBitmap(nullptr))
        return FALSE;
    m_pImage = std::move(image);
    return TRUE;
}
