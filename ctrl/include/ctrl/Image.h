// CImage: a skin picture (BMP or GS file) loaded once by its owner and drawn piece by piece onto
// the controls that borrow it.
#pragma once

#include "afx/DC.h"
#include "image/DibImage.h"

class CImage
{
public:
    CImage();
    virtual ~CImage();
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;

    // 1 loaded, 0 failed.
    long Open(LPCSTR path);
    void Close();

    // The scan lines drawn, 0 on failure.
    long Draw(long x, long y, long srcX, long srcY, long width, long height, CDC* dc);
    long Draw(CPoint dest, CPoint src, CSize size, CDC* dc);
    long Draw(CDC* dc);
    long Draw(long x, long y, CDC* dc);
    long Draw(long x, long y, long cell, CDC* dc);

    // Through the section bitmap made by CreateHBitmap, with a raster operation.
    long DrawEx(long x, long y, long srcX, long srcY, long width, long height, DWORD rop, CDC* dc);
    long DrawEx(long x, long y, DWORD rop, CDC* dc);
    long DrawEx(long x, long y, long cell, DWORD rop, CDC* dc);

    long ChangeAnimation(long cellWidth, long cellHeight, long cellCount);
    long CreateHBitmap(CDC* dc);

    long GetWidth() const;
    long GetHeight() const;
    long GetCellWidth() const;
    long GetCellHeight() const;

private:
    static HDC Hdc(CDC* dc) { return dc ? dc->GetSafeHdc() : nullptr; }

    CDibImage* m_pDib;
    CDibPalette* m_pPalette;
};
