// Pictures the live tests hand to the renderer and the view.
#pragma once

#include "image/StillImageExporter.h"
#include "qdb/QFrame2.h"
#include "ddraw/DDraw.h"
#include "win/WinTypes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A w x h packed YUY2 picture of one grey (chroma neutral).
inline std::vector<BYTE> Grey(int w, int h, BYTE luma)
{
    std::vector<BYTE> p(size_t(w) * h * 2);
    for (size_t i = 0; i < p.size(); i += 2)
    {
        p[i] = luma;
        p[i + 1] = 128;
    }
    return p;
}

// Writes a w x h 24-bit BMP file of one shade (maps and skins of the E-map tests); its success.
inline bool WriteBmpPicture(const std::string& path, int w, int h, BYTE shade)
{
    const std::vector<BYTE> pixels(size_t(w) * h * 3, shade);
    return CStillImageExporter::SaveBmp(pixels.data(), w, h, path.c_str()) != FALSE;
}

// A frame record of the camera with the picture size and the index value byte.
inline std::unique_ptr<CQFrame2> Frame(int camera, int w, int h, BYTE indexValue = 0)
{
    constexpr int kIndexValueByte = 51;
    CSIBoxIndex index{};
    index.id.dwID1 = DWORD(camera) << 24 | 9000;
    index.wWidth = WORD(w);
    index.wHeight = WORD(h);
    auto frame = std::make_unique<CQFrame2>();
    const BYTE video[4] = {0, 0, 0, 1};
    EXPECT_TRUE(frame->Build(index, video, sizeof(video), nullptr, 0));
    reinterpret_cast<BYTE*>(frame->GetIndex())[kIndexValueByte] = indexValue;
    return frame;
}

// The screen's pixel (0xRRGGBB) as the last present left it.
inline DWORD ScreenPixel(int x, int y)
{
    DWORD v = 0;
    DDrawReadPrimary(
        [&](const BYTE* bits, LONG pitch, int w, int h)
        {
            if (x >= 0 && y >= 0 && x < w && y < h)
                v = reinterpret_cast<const DWORD*>(bits + size_t(y) * pitch)[x];
        });
    return v & 0xFFFFFF;
}

// The red (= green = blue) value a grey picture of that luma shows as.
inline int GreyLevel(BYTE luma)
{
    return (int(luma) - 16) * 1164 / 1000;
}
