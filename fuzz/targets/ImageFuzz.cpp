// GS and BMP pictures (skins, saved frames, pictures a user picks): opened, drawn whole, by cell
// and stretched onto a memory context, grown by cells and saved again; opened mapped as the
// console opens its skins, and drawn into.
#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "afx/AfxQt.h"
#include "afx/AfxWin.h"
#include "ctrl/Image.h"
#include "image/DibImage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int CANVAS = 64;

struct Canvas
{
    CDC dc;
    CBitmap bitmap;
    CBitmap* old;
    Canvas()
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, CANVAS, CANVAS);
        old = dc.SelectObject(&bitmap);
    }
    ~Canvas() { dc.SelectObject(old); }
};

// A BMP file as a painting program writes it, bottom-up unless told otherwise; the pixels follow
// the headers unless pixelsAt places them further on.
std::string Bmp(int width, int height, int bitsPerPixel, bool topDown, DWORD pixelsAt = 0)
{
    const int stride = CDibImage::StrideOf(width, bitsPerPixel);
    const int colours = bitsPerPixel == 8 ? 256 : 0;
    const DWORD offBits = std::max<DWORD>(14 + 40 + colours * 4, pixelsAt);
    std::string file(offBits + size_t(stride) * height, '\0');
    BITMAPFILEHEADER fh{BMP_MAGIC, DWORD(file.size()), 0, 0, offBits};
    BITMAPINFOHEADER ih{
        40, width, topDown ? -height : height, 1, WORD(bitsPerPixel), BI_RGB, 0, 0, 0, 0, 0};
    std::memcpy(file.data(), &fh, 14);
    std::memcpy(file.data() + 14, &ih, 40);
    for (int i = 0; i < colours; ++i)
    {
        RGBQUAD q{BYTE(i), BYTE(255 - i), BYTE(i / 2), 0};
        std::memcpy(file.data() + 54 + i * 4, &q, 4);
    }
    for (size_t i = offBits; i < file.size(); ++i)
        file[i] = static_cast<char>(i * 13);
    return file;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool app = []
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        AfxEnsureApplication();
        return true;
    }();
    (void)app;
    const std::string path = NorvaleFuzzWriteFile("picture.img", data, size);
    Canvas canvas;

    CImage image;
    if (image.Open(path.c_str()) == 1)
    {
        image.Draw(&canvas.dc);
        image.Draw(3, 3, 1, &canvas.dc);
        image.DrawEx(0, 0, SRCCOPY, &canvas.dc);
    }

    // The skins' way: the file's own pages when its rows allow it, drawn from and drawn into.
    CDibImage mapped;
    if (mapped.OpenHBitmap(path.c_str(), true))
    {
        mapped.BlitFromSection(-2, -2, SRCCOPY, canvas.dc.m_hDC);
        CDC into;
        into.CreateCompatibleDC(nullptr);
        HGDIOBJ old = ::SelectObject(into.m_hDC, mapped.GetSection());
        into.FillSolidRect(1, 1, 3, 3, RGB(1, 2, 3));
        ::SelectObject(into.m_hDC, old);
    }

    CDibPalette palette;
    CDibImage dib;
    if (!dib.Open(path.c_str(), &palette, TRUE))
        return 0;
    HDC hdc = canvas.dc.m_hDC;
    dib.Draw(0, 0, hdc);
    dib.Draw(-5, -5, 2, 2, CANVAS, CANVAS, hdc);
    dib.StretchDraw(0, 0, CANVAS, CANVAS / 2, 0, 0, dib.GetWidth(), dib.GetHeight(), SRCCOPY, hdc);
    if (dib.SetCells(4, 4, 1) && dib.GrowCells(2 + dib.GetHeight() / 2, nullptr))
        dib.Draw(0, 0, 1, hdc);
    dib.FlipRows();
    dib.SaveGS((NorvaleFuzzRoot() + "/again.gs").c_str());
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    seeds.Add("bmp24-bottom-up", Bmp(5, 3, 24, false));
    seeds.Add("bmp8-top-down", Bmp(4, 4, 8, true));
    seeds.Add("bmp32", Bmp(2, 2, 32, false));
    seeds.Add("bmp24-top-down-mapped", Bmp(5, 3, 24, true, 56));

    // GS files saved by the picture class itself: 24 bits, and 8 bits with a palette.
    CDibImage cells;
    cells.CreateCells(3, 2, 2, 5, 24, 0x11, 0x22, nullptr);
    const std::string gs = NorvaleFuzzRoot() + "/seed.gs";
    cells.SaveGS(gs.c_str());
    seeds.Add("gs24-cells", NorvaleFuzzReadFile(gs));
    std::vector<RGBQUAD> quads(256);
    for (int i = 0; i < 256; ++i)
        quads[i] = {BYTE(i), BYTE(i), BYTE(255 - i), 0};
    CDibPalette palette;
    palette.FromRgbQuads(quads.data());
    CDibImage grey;
    grey.CreateBlank(6, 3, 8, 7, 0, &palette);
    grey.SaveGS(gs.c_str());
    seeds.Add("gs8-palette", NorvaleFuzzReadFile(gs));
}

// fontconfig keeps a few blocks of its match caches until exit; they are not ours to free.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

// Qt keeps caches of its own from one picture to the next, so nearly every input ends with more
// blocks than it found and libFuzzer would scan for leaks after each: thirty times the cost of
// the picture. A leak of the picture code still shows as memory that grows past the limit.
extern "C" const char* NorvaleFuzzDefaultFlags()
{
    return "-detect_leaks=0";
}
