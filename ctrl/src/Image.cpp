/*
 * Wraps a CDibImage and a CDibPalette, created and deleted together with the CImage, behind calls
 * that take long coordinates and a CDC. The Draw overloads forward to the DIB's own Draw, while
 * DrawEx adds a raster operation and goes through BlitFromSection. Overloads with a cell argument
 * pick a frame by number, and ChangeAnimation sets the frame size and count.
 */
#include "ctrl/Image.h"

CImage::CImage() : m_pDib(new CDibImage), m_pPalette(new CDibPalette) {}

CImage::~CImage()
{
    delete m_pDib;
    delete m_pPalette;
}

long CImage::Open(LPCSTR path)
{
    return m_pDib->Open(path, m_pPalette, TRUE) ? 1 : 0;
}

// Empties the palette and the DIB but keeps both objects, so m_pDib and m_pPalette stay valid
// pointers until the destructor runs.
void CImage::Close()
{
    m_pPalette->Release();
    m_pDib->Free();
}

long CImage::Draw(long x, long y, long srcX, long srcY, long width, long height, CDC* dc)
{
    return m_pDib->Draw(int(x), int(y), int(srcX), int(srcY), int(width), int(height), Hdc(dc));
}

long CImage::Draw(CPoint dest, CPoint src, CSize size, CDC* dc)
{
    return Draw(dest.x, dest.y, src.x, src.y, size.cx, size.cy, dc);
}

long CImage::Draw(CDC* dc)
{
    return m_pDib->Draw(0, 0, Hdc(dc));
}

long CImage::Draw(long x, long y, CDC* dc)
{
    return m_pDib->Draw(int(x), int(y), Hdc(dc));
}

long CImage::Draw(long x, long y, long cell, CDC* dc)
{
    return m_pDib->Draw(int(x), int(y), int(cell), Hdc(dc));
}

long CImage::DrawEx(long x, long y, long srcX, long srcY, long width, long height, DWORD rop,
                    CDC* dc)
{
    return m_pDib->BlitFromSection(int(x), int(y), int(srcX), int(srcY), int(width), int(height),
                                   rop, Hdc(dc));
}

long CImage::DrawEx(long x, long y, DWORD rop, CDC* dc)
{
    return m_pDib->BlitFromSection(int(x), int(y), rop, Hdc(dc));
}

long CImage::DrawEx(long x, long y, long cell, DWORD rop, CDC* dc)
{
    return m_pDib->BlitFromSection(int(x), int(y), int(cell), rop, Hdc(dc));
}

// SetCells reports nothing back, so the result is 1 whatever sizes are passed.
long CImage::ChangeAnimation(long cellWidth, long cellHeight, long cellCount)
{
    m_pDib->SetCells(int(cellWidth), int(cellHeight), int(cellCount));
    return 1;
}

long CImage::CreateHBitmap(CDC* dc)
{
    return m_pDib->CreateHBitmap(Hdc(dc));
}

long CImage::GetWidth() const
{
    return m_pDib->GetWidth();
}

long CImage::GetHeight() const
{
    return m_pDib->GetHeight();
}

long CImage::GetCellWidth() const
{
    return m_pDib->GetHeader().wCellWidth;
}

long CImage::GetCellHeight() const
{
    return m_pDib->GetHeader().wCellHeight;
}
