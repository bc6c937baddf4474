// Pictures the live tests hand to the renderer and the view.
#pragma once

#include "ffload/FFmpegLoader.h"
#include "image/StillImageExporter.h"
#include "qdb/DecodedPicture.h"
#include "qdb/QFrame2.h"
#include "ddraw/DDraw.h"
#include "win/WinTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// A w x h picture of one grey in a decoder's 4:2:0 planes, as the live decode thread hands it over
// (null when FFmpeg cannot be loaded or gives no memory).
inline std::unique_ptr<CDecodedPicture> DecodedGrey(int w, int h, BYTE luma)
{
    const FFmpegApi* ff = LoadFFmpeg();
    AVFrame* frame = ff ? ff->av_frame_alloc() : nullptr;
    if (!frame)
        return nullptr;
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = w;
    frame->height = h;
    auto picture = std::make_unique<CDecodedPicture>();
    if (ff->av_frame_get_buffer(frame, 0) < 0)
        picture.reset();
    for (int p = 0; picture && p < 3; ++p)
    {
        const int rows = p ? (h + 1) / 2 : h;
        std::fill_n(frame->data[p], size_t(frame->linesize[p]) * rows, p ? BYTE(128) : luma);
    }
    if (picture && !picture->Take(frame))
        picture.reset();
    ff->av_frame_free(&frame);
    return picture;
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
