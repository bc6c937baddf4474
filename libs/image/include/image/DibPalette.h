// The 256-colour palette of an 8-bit skin picture: a LOGPALETTE block and the handle made from it.
#pragma once

#include "afx/WinGdi.h"

#pragma pack(push, 1)
// LOGPALETTE with its 256 entries, as GS files store it (1028 bytes).
struct tagGSLOGPALETTE
{
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[256];
};
#pragma pack(pop)
static_assert(sizeof(tagGSLOGPALETTE) == 1028, "the palette block is 1028 bytes");

class CDibPalette
{
public:
    CDibPalette();
    ~CDibPalette();
    CDibPalette(const CDibPalette&) = delete;
    CDibPalette& operator=(const CDibPalette&) = delete;

    // From a 1028-byte LOGPALETTE block, copied as is.
    BOOL FromLogPalette(const void* block);
    // From 256 RGBQUAD, as a BMP colour table holds them.
    BOOL FromRgbQuads(const RGBQUAD* quads);
    void ToRgbQuads(RGBQUAD* quads) const;
    void Release();

    HPALETTE GetHandle() const { return m_hPalette; }
    const tagGSLOGPALETTE& GetLogPalette() const { return m_logPalette; }

private:
    tagGSLOGPALETTE m_logPalette;
    HPALETTE m_hPalette = nullptr;
};
