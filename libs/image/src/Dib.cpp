/*
 * Holds one picture read from a file and draws it through CDibImage. ReadDib replaces the picture,
 * and without one the size is 0 x 0 and Draw returns FALSE.
 */
#include "image/Dib.h"

#include "image/DibImage.h"
#include "win/Path.h"

CDib::CDib() = default;
CDib::~CDib() = default;

bool CDib::ReadDib(LPCSTR lpszPath, PixelSource source)
{
    auto image = std::make_unique<CDibImage>();
    // The pixels go into a bitmap once, so each draw is one block copy, not a conversion.
    if (!lpszPath ||
        !image->OpenHBitmap(win::NativePath(lpszPath).c_str(), source == PixelSource::MapFile))
    {
        // A failed read also drops the picture held before.
        m_pImage.reset();
        return false;
    }
    m_pImage = std::move(image);
    return true;
}

void CDib::Empty()
{
    m_pImage.reset();
}

BOOL CDib::IsEmpty() const
{
    return !m_pImage;
}

CSize CDib::GetDimensions() const
{
    return m_pImage ? CSize(m_pImage->GetWidth(), m_pImage->GetHeight()) : CSize(0, 0);
}

BOOL CDib::Draw(CDC* pDC, CPoint origin, CSize size, DWORD dwRop)
{
    if (!m_pImage || !pDC || size.cx <= 0 || size.cy <= 0)
        return FALSE;
    // At its own size the picture is copied from its section; any other size is stretched from the
    // pixels.
    if (size == GetDimensions())
        return m_pImage->BlitFromSection(origin.x, origin.y, dwRop, pDC->GetSafeHdc());
    return m_pImage->StretchDraw(origin.x, origin.y, size.cx, size.cy, 0, 0, m_pImage->GetWidth(),
                                 m_pImage->GetHeight(), dwRop, pDC->GetSafeHdc());
}
