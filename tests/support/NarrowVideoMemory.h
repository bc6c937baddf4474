// The memory surfaces' video memory narrowed, for a test's scope, to what a 4 x 4 grid of
// 320 x 240 tiles needs (one overlay, or an off-screen picture and text surface), never a 6 x 6
// grid; the renderer's largest surface is measured again under it, and again at the end, which
// must come once the video view's surfaces are closed (the probe opens its own).
#pragma once

#include "ddraw/DDraw.h"
#include "live/DDrawRenderer.h"

class CNarrowVideoMemory
{
public:
    static constexpr DWORD SIXTEEN_TILES_MEMORY = 10u << 20;

    CNarrowVideoMemory() : m_dwSaved(TotalVideoMemory())
    {
        DDrawSetVideoMemory(SIXTEEN_TILES_MEMORY);
        DDrawResetState();
        m_bOk = DDrawProbeMaxSurface() == DDRAW_PROBE_OK &&
                DDrawCanFitTiles(16, kTileWidth, kTileHeight) &&
                !DDrawCanFitTiles(36, kTileWidth, kTileHeight);
    }
    ~CNarrowVideoMemory()
    {
        DDrawSetVideoMemory(m_dwSaved);
        DDrawResetState();
        DDrawProbeMaxSurface();
    }
    CNarrowVideoMemory(const CNarrowVideoMemory&) = delete;
    CNarrowVideoMemory& operator=(const CNarrowVideoMemory&) = delete;

    // The renderer holds 16 tiles and not 36.
    bool Ok() const { return m_bOk; }

private:
    static constexpr int kTileWidth = 320;
    static constexpr int kTileHeight = 240;

    static DWORD TotalVideoMemory()
    {
        IDirectDraw2* pDD = nullptr;
        DWORD total = 0, free = 0;
        if (DirectDrawCreate(nullptr, &pDD, nullptr) == DD_OK)
        {
            pDD->GetAvailableVidMem(nullptr, &total, &free);
            pDD->Release();
        }
        return total;
    }

    DWORD m_dwSaved;
    bool m_bOk = false;
};
