/*
 * Keeps a 256-entry colour table and a GDI palette made from it. Both loaders refuse null, release
 * the old handle, fill the table and create a new palette, while the way back to RGBQUADs reads
 * only the table. The object owns the handle and deletes it when destroyed.
 */
#include "image/DibPalette.h"

#include <cstring>

CDibPalette::CDibPalette()
{
    std::memset(&m_logPalette, 0, sizeof m_logPalette);
}

CDibPalette::~CDibPalette()
{
    Release();
}

BOOL CDibPalette::FromLogPalette(const void* block)
{
    if (!block)
        return FALSE;
    Release();
    // Copies the full size of m_logPalette whatever entry count the block states, so the block
    // must be at least that long.
    std::memcpy(&m_logPalette, block, sizeof m_logPalette);
    // The entry count comes from the file: CreatePalette refuses 0 or more than 256.
    m_hPalette = ::CreatePalette(reinterpret_cast<const LOGPALETTE*>(&m_logPalette));
    return m_hPalette != nullptr;
}

BOOL CDibPalette::FromRgbQuads(const RGBQUAD* quads)
{
    if (!quads)
        return FALSE;
    Release();
    m_logPalette.palVersion = 0x0300;
    m_logPalette.palNumEntries = 256;
    for (int i = 0; i < 256; ++i)
        m_logPalette.palPalEntry[i] = {quads[i].rgbRed, quads[i].rgbGreen, quads[i].rgbBlue, 0};
    m_hPalette = ::CreatePalette(reinterpret_cast<const LOGPALETTE*>(&m_logPalette));
    return m_hPalette != nullptr;
}

void CDibPalette::ToRgbQuads(RGBQUAD* quads) const
{
    for (int i = 0; i < 256; ++i)
    {
        const PALETTEENTRY& e = m_logPalette.palPalEntry[i];
        quads[i] = {e.peBlue, e.peGreen, e.peRed, 0};
    }
}

void CDibPalette::Release()
{
    if (m_hPalette)
    {
        ::DeleteObject(m_hPalette);
        // Cleared so that a later Release or the destructor does not delete the same handle twice.
        m_hPalette = nullptr;
    }
}
