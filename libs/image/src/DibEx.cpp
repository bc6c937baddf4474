#include "image/DibEx.h"

#include "ctrl/DibImage.h"

BOOL CDibEx::DrawArea(CDC* pDC, CPoint dest, CPoint source, CSize size, DWORD dwRop)
{
    if (!m_pImage || !pDC || size.cx <= 0 || size.cy <= 0 || source.x < 0 || source.y < 0 ||
        source.x + size.cx > m_pImage->GetWidth() || source.y + size.cy > m_pImage->GetHeight())
        return FALSE;
    return m_pImage->BlitFromSection(dest.x, dest.y, source.x, source.y, size.cx, size.cy, dwRop,
                                     pDC->GetSafeHdc());
}
