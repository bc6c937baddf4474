// CDib: a picture read from a BMP (or GS) file, drawn whole onto a device context. An empty or
// unread picture draws nothing.
#pragma once

#include "afx/DC.h"

#include <memory>

class CDibImage;

class CDib
{
public:
    CDib();
    virtual ~CDib();
    CDib(const CDib&) = delete;
    CDib& operator=(const CDib&) = delete;

    // How a read picture holds its pixels: a copy, or (MapFile) the file's own pages when its
    // rows lie there as drawn. MapFile is for the station's installed skins only, files that are
    // replaced by rename and never rewritten in place (CDibImage::OpenHBitmap).
    enum class PixelSource
    {
        Copy,
        MapFile,
    };
    // Reads the file (a station path); TRUE when it was read. A failed read leaves the picture
    // empty.
    bool ReadDib(LPCSTR lpszPath, PixelSource source = PixelSource::Copy);
    void Empty();
    BOOL IsEmpty() const;
    CSize GetDimensions() const;
    // Draws the whole picture at the point, stretched to the size when that differs.
    BOOL Draw(CDC* pDC, CPoint origin, CSize size, DWORD dwRop = SRCCOPY);

protected:
    // The picture, null while empty.
    std::unique_ptr<CDibImage> m_pImage;
};
