#include "afx/AfxQt.h"
#include "afx/DC.h"
#include "win/File.h"
#include "TempFolder.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QFontInfo>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// A memory context with a bitmap of its own, filled with one colour.
struct Canvas
{
    CDC dc;
    CBitmap bmp;
    CBitmap* old = nullptr;
    Canvas(int w, int h, COLORREF fill = RGB(255, 255, 255))
    {
        dc.CreateCompatibleDC(nullptr);
        bmp.CreateCompatibleBitmap(&dc, w, h);
        old = dc.SelectObject(&bmp);
        dc.FillSolidRect(0, 0, w, h, fill);
    }
    ~Canvas() { dc.SelectObject(old); }
    COLORREF at(int x, int y) { return dc.GetPixel(x, y); }
    // How many pixels of a row have the colour.
    int countRow(int y, COLORREF c, int w)
    {
        int n = 0;
        for (int x = 0; x < w; ++x)
            n += at(x, y) == c;
        return n;
    }
};

TEST(Gdi, ShapesCoverWin32Pixels)
{
    // Rectangles cover [left, right) x [top, bottom); with a null pen the fill is one smaller.
    Canvas c(20, 20);
    CBrush red(RGB(255, 0, 0));
    CPen blue(PS_SOLID, 1, RGB(0, 0, 255));
    c.dc.SelectObject(&red);
    c.dc.SelectObject(&blue);
    c.dc.Rectangle(2, 2, 8, 8);
    EXPECT_EQ(c.at(2, 2), RGB(0, 0, 255));
    EXPECT_EQ(c.at(7, 7), RGB(0, 0, 255));
    EXPECT_EQ(c.at(8, 8), RGB(255, 255, 255));
    EXPECT_EQ(c.at(4, 4), RGB(255, 0, 0));

    RECT rc{10, 10, 15, 12};
    c.dc.FillRect(&rc, &red);
    EXPECT_EQ(c.at(10, 10), RGB(255, 0, 0));
    EXPECT_EQ(c.at(14, 11), RGB(255, 0, 0));
    EXPECT_EQ(c.at(15, 11), RGB(255, 255, 255));
    EXPECT_EQ(c.at(14, 12), RGB(255, 255, 255));

    c.dc.SelectStockObject(NULL_PEN);
    c.dc.Rectangle(0, 14, 6, 20);
    EXPECT_EQ(c.at(4, 18), RGB(255, 0, 0));
    EXPECT_EQ(c.at(5, 18), RGB(255, 255, 255));

    // LineTo leaves its end point out.
    Canvas l(10, 3);
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    l.dc.SelectObject(&black);
    l.dc.MoveTo(1, 1);
    l.dc.LineTo(6, 1);
    EXPECT_EQ(l.countRow(1, RGB(0, 0, 0), 10), 5);
    EXPECT_EQ(l.at(6, 1), RGB(255, 255, 255));
    l.dc.MoveTo(8, 0);
    l.dc.LineTo(8, 2);
    EXPECT_EQ(l.at(8, 0), RGB(0, 0, 0));
    EXPECT_EQ(l.at(8, 2), RGB(255, 255, 255));
    l.dc.SelectStockObject(BLACK_PEN);
    c.dc.SelectStockObject(BLACK_PEN);
    c.dc.SelectStockObject(WHITE_BRUSH);
}

TEST(Gdi, BitBltRasterOperations)
{
    struct Case
    {
        DWORD rop;
        COLORREF expected;
    } cases[] = {
        {SRCCOPY, RGB(0xF0, 0x0F, 0x33)},
        {SRCAND, RGB(0xF0 & 0x3C, 0x0F & 0xC3, 0x33 & 0x55)},
        {SRCPAINT, RGB(0xF0 | 0x3C, 0x0F | 0xC3, 0x33 | 0x55)},
        {SRCINVERT, RGB(0xF0 ^ 0x3C, 0x0F ^ 0xC3, 0x33 ^ 0x55)},
        {NOTSRCCOPY, RGB(0x0F, 0xF0, 0xCC)},
        {DSTINVERT, RGB(0xC3, 0x3C, 0xAA)},
        {SRCERASE, RGB(0xF0 & 0xC3, 0x0F & 0x3C, 0x33 & 0xAA)},
        {PATCOPY, RGB(0x12, 0x34, 0x56)},
        {MERGECOPY, RGB(0xF0 & 0x12, 0x0F & 0x34, 0x33 & 0x56)},
        {BLACKNESS, RGB(0, 0, 0)},
        {WHITENESS, RGB(255, 255, 255)},
    };
    Canvas src(4, 4, RGB(0xF0, 0x0F, 0x33));
    for (const Case& k : cases)
    {
        Canvas dst(4, 4, RGB(0x3C, 0xC3, 0x55));
        CBrush pattern(RGB(0x12, 0x34, 0x56));
        dst.dc.SelectObject(&pattern);
        ASSERT_TRUE(dst.dc.BitBlt(1, 1, 2, 2, &src.dc, 0, 0, k.rop)) << std::hex << k.rop;
        EXPECT_EQ(dst.at(1, 1), k.expected) << std::hex << k.rop;
        EXPECT_EQ(dst.at(2, 2), k.expected) << std::hex << k.rop;
        EXPECT_EQ(dst.at(0, 0), RGB(0x3C, 0xC3, 0x55)) << std::hex << k.rop;
        EXPECT_EQ(dst.at(3, 3), RGB(0x3C, 0xC3, 0x55)) << std::hex << k.rop;
        dst.dc.SelectStockObject(WHITE_BRUSH);
    }
}

TEST(Gdi, BlitsClipToSourceRegionAndOrigin)
{
    Canvas src(4, 4, RGB(10, 20, 30));
    Canvas dst(10, 10);
    // A source rectangle hanging off the source bitmap copies only what exists.
    dst.dc.BitBlt(0, 0, 6, 6, &src.dc, 2, 2, SRCCOPY);
    EXPECT_EQ(dst.at(1, 1), RGB(10, 20, 30));
    EXPECT_EQ(dst.at(2, 2), RGB(255, 255, 255));

    // A clip region and a moved origin apply to raster operations as to copies.
    Canvas d2(10, 10);
    CRgn clip;
    clip.CreateRectRgn(0, 0, 5, 10);
    d2.dc.SelectClipRgn(&clip);
    d2.dc.SetViewportOrg(2, 0);
    d2.dc.BitBlt(0, 0, 4, 4, &src.dc, 0, 0, SRCINVERT);
    EXPECT_EQ(d2.at(0, 0), RGB(255 ^ 10, 255 ^ 20, 255 ^ 30)); // device (2,0)
    EXPECT_EQ(d2.at(3, 0), RGB(255, 255, 255));                // device (5,0): clipped
    d2.dc.SelectClipRgn(nullptr);
    d2.dc.SetViewportOrg(0, 0);
    EXPECT_EQ(d2.at(1, 0), RGB(255, 255, 255));

    // StretchBlt doubles with whole pixels.
    Canvas s2(2, 1);
    s2.dc.SetPixel(0, 0, RGB(255, 0, 0));
    s2.dc.SetPixel(1, 0, RGB(0, 0, 255));
    Canvas d3(4, 2);
    d3.dc.StretchBlt(0, 0, 4, 2, &s2.dc, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(d3.at(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(d3.at(2, 0), RGB(0, 0, 255));
}

TEST(Gdi, DibsDrawTheSameWhateverTheirRowOrder)
{
    // 2 x 3 pixels, 24 bits: rows of 6 bytes padded to 8.
    const BYTE rows[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}; // B, G, R of each row
    std::vector<BYTE> topDown, bottomUp;
    for (int r = 0; r < 3; ++r)
        for (int pass = 0; pass < 1; ++pass)
        {
            const BYTE* p = rows[r];
            BYTE line[8] = {p[0], p[1], p[2], p[0], p[1], p[2], 0, 0};
            topDown.insert(topDown.end(), line, line + 8);
        }
    for (int r = 2; r >= 0; --r)
        bottomUp.insert(bottomUp.end(), topDown.begin() + r * 8, topDown.begin() + r * 8 + 8);
    BITMAPINFO bmi{};
    bmi.bmiHeader = {40, 2, -3, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    Canvas a(4, 4), b(4, 4);
    EXPECT_EQ(SetDIBitsToDevice(a.dc, 1, 1, 2, 3, 0, 0, 0, 3, topDown.data(), &bmi, DIB_RGB_COLORS),
              3);
    bmi.bmiHeader.biHeight = 3;
    EXPECT_EQ(
        SetDIBitsToDevice(b.dc, 1, 1, 2, 3, 0, 0, 0, 3, bottomUp.data(), &bmi, DIB_RGB_COLORS), 3);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(a.at(x, y), b.at(x, y)) << x << "," << y;
    EXPECT_EQ(a.at(1, 1), RGB(0, 0, 255));
    EXPECT_EQ(a.at(2, 3), RGB(255, 0, 0));

    // The source row is counted from the bottom: ySrc 0 with one line is the bottom row.
    Canvas c(2, 1);
    bmi.bmiHeader.biHeight = -3;
    SetDIBitsToDevice(c.dc, 0, 0, 2, 1, 0, 0, 0, 3, topDown.data(), &bmi, DIB_RGB_COLORS);
    EXPECT_EQ(c.at(0, 0), RGB(255, 0, 0));

    // 8 bits take their colours from the table.
    struct
    {
        BITMAPINFOHEADER h;
        RGBQUAD colors[256];
    } info8{};
    info8.h = {40, 1, -1, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
    info8.colors[7] = {1, 2, 3, 0};
    BYTE px[4] = {7, 0, 0, 0};
    Canvas d(1, 1);
    SetDIBitsToDevice(d.dc, 0, 0, 1, 1, 0, 0, 0, 1, px, reinterpret_cast<BITMAPINFO*>(&info8),
                      DIB_RGB_COLORS);
    EXPECT_EQ(d.at(0, 0), RGB(3, 2, 1));

    // Unsupported pictures draw nothing.
    bmi.bmiHeader.biCompression = BI_RLE8;
    EXPECT_EQ(SetDIBitsToDevice(d.dc, 0, 0, 1, 1, 0, 0, 0, 3, topDown.data(), &bmi, DIB_RGB_COLORS),
              0);
}

TEST(Gdi, WindowsFacesMapToInstalledFaces)
{
    struct
    {
        const char* face;
        const char* family;
    } cases[] = {{"Arial", "Liberation Sans"},
                 {"Tahoma", "DejaVu Sans"},
                 {"MS Sans Serif", "Liberation Sans"},
                 {"\xea\xb5\xb4\xeb\xa6\xbc", "Noto Sans CJK KR"}}; // Gulim in Korean
    for (auto& k : cases)
    {
        CFont f;
        f.CreateFont(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FF_SWISS, k.face);
        QFont q = AfxQFont(f);
        EXPECT_EQ(QFontInfo(q).family(), QString(k.family)) << k.face;
        EXPECT_EQ(q.pixelSize(), 12);
        EXPECT_TRUE(q.bold());
    }
    // A positive height is the whole cell.
    CFont cell;
    cell.CreateFont(20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    Canvas c(10, 10);
    c.dc.SelectObject(&cell);
    TEXTMETRIC tm{};
    c.dc.GetTextMetrics(&tm);
    EXPECT_LE(tm.tmHeight, 20);
    EXPECT_GE(tm.tmHeight, 18);
    c.dc.SelectStockObject(SYSTEM_FONT);
}

TEST(Gdi, DrawTextPlacesAndMeasures)
{
    Canvas c(100, 30);
    CFont f;
    f.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    c.dc.SelectObject(&f);
    CRect calc(0, 0, 0, 0);
    int h = c.dc.DrawText("Hello", &calc, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(h, calc.Height());
    EXPECT_GT(calc.Width(), 20);
    EXPECT_LT(calc.Width(), 40);
    // "&&" draws one ampersand, so the prefixed text measures like the plain one.
    CRect amp1(0, 0, 0, 0), amp2(0, 0, 0, 0);
    c.dc.DrawText("A&&B", &amp1, DT_CALCRECT | DT_SINGLELINE);
    c.dc.DrawText("A&B", &amp2, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(amp1.Width(), amp2.Width());

    // Centred text leaves both ends of its rectangle untouched; right-aligned ink ends late.
    c.dc.SetBkMode(TRANSPARENT);
    c.dc.SetTextColor(RGB(0, 0, 0));
    CRect box(0, 0, 100, 30);
    c.dc.DrawText("Hello", &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    auto inkColumns = [&](int from, int to)
    {
        int n = 0;
        for (int x = from; x < to; ++x)
            for (int y = 0; y < 30; ++y)
                if (c.at(x, y) != RGB(255, 255, 255))
                {
                    ++n;
                    break;
                }
        return n;
    };
    EXPECT_EQ(inkColumns(0, 25), 0);
    EXPECT_EQ(inkColumns(75, 100), 0);
    EXPECT_GT(inkColumns(35, 65), 10);
    c.dc.FillSolidRect(0, 0, 100, 30, RGB(255, 255, 255));
    c.dc.DrawText("Hello", &box, DT_RIGHT | DT_SINGLELINE);
    EXPECT_EQ(inkColumns(0, 60), 0);
    EXPECT_GT(inkColumns(90, 100), 0);
    // An opaque background fills behind the text.
    c.dc.FillSolidRect(0, 0, 100, 30, RGB(255, 255, 255));
    c.dc.SetBkMode(OPAQUE);
    c.dc.SetBkColor(RGB(0, 255, 0));
    c.dc.DrawText("Hello", &box, DT_LEFT | DT_TOP | DT_SINGLELINE);
    EXPECT_EQ(c.at(0, 0), RGB(0, 255, 0));
    EXPECT_EQ(c.at(90, 25), RGB(255, 255, 255));
    c.dc.SelectStockObject(SYSTEM_FONT);
}

TEST(Gdi, HandlesAreCheckedAndCounted)
{
    HDC probe = CreateCompatibleDC(nullptr);
    const int fonts = AfxGdiObjectCount(OBJ_FONT);
    HFONT f = CreateFont(-10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    EXPECT_EQ(AfxGdiObjectCount(OBJ_FONT), fonts + 1);
    EXPECT_TRUE(DeleteObject(f));
    EXPECT_EQ(AfxGdiObjectCount(OBJ_FONT), fonts);
    EXPECT_FALSE(DeleteObject(f)); // stale
    EXPECT_EQ(SelectObject(probe, f), nullptr);
    DeleteDC(probe);

    // A bitmap stays while a context holds it, and lives in one context at a time.
    HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(a, 4, 4);
    HGDIOBJ old = SelectObject(a, bmp);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(SelectObject(b, bmp), nullptr);
    EXPECT_FALSE(DeleteObject(bmp));
    SelectObject(a, old);
    EXPECT_TRUE(DeleteObject(bmp));
    EXPECT_TRUE(DeleteDC(a));
    EXPECT_TRUE(DeleteDC(b));
    EXPECT_FALSE(DeleteDC(a));

    // Hostile sizes fail instead of allocating.
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 100000, 100000), nullptr);
    BITMAPINFO bmi{};
    bmi.bmiHeader = {40, 4, 4, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    EXPECT_EQ(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    bmi.bmiHeader.biHeight = -4;
    HBITMAP dib = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    ASSERT_NE(bits, nullptr);
    static_cast<uint32_t*>(bits)[5] = 0x00112233; // pixel (1,1), B=0x33 G=0x22 R=0x11
    HDC m = CreateCompatibleDC(nullptr);
    SelectObject(m, dib);
    EXPECT_EQ(GetPixel(m, 1, 1), RGB(0x11, 0x22, 0x33));
    DeleteDC(m);
    DeleteObject(dib);
}

TEST(Gdi, ASectionOverAFileShowsItsPixelsAndKeepsWhatIsDrawnToItself)
{
    // A 4 x 2 picture of 32-bit pixels that starts a little way into the file's second page.
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const DWORD offset = DWORD(page + 56);
    std::string bytes(offset + 4 * 4 * 2, '\0');
    for (size_t i = offset; i < bytes.size(); ++i)
        bytes[i] = char(i - offset + 1);
    TempFolder folder("gdi-section");
    WriteAll(folder.Path() / "pixels", bytes);
    HANDLE file = CreateFile((folder / "pixels").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    HANDLE mapping = CreateFileMapping(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    CloseHandle(file);
    ASSERT_NE(mapping, nullptr);
    BITMAPINFO bmi{};
    bmi.bmiHeader = {40, 4, -2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};

    // The pixels must start on a whole DWORD and end inside the file.
    void* bits = nullptr;
    EXPECT_EQ(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, mapping, offset + 2), nullptr);
    EXPECT_EQ(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, mapping, offset + 4), nullptr);
    EXPECT_EQ(bits, nullptr);

    HBITMAP dib = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, mapping, offset);
    CloseHandle(mapping); // the section keeps its view
    ASSERT_NE(dib, nullptr);
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(std::memcmp(bits, bytes.data() + offset, 32), 0);
    HDC m = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(m, dib);
    EXPECT_EQ(GetPixel(m, 0, 1), RGB(0x13, 0x12, 0x11)); // first pixel of the second row
    SetPixel(m, 0, 0, RGB(200, 100, 50));
    EXPECT_EQ(GetPixel(m, 0, 0), RGB(200, 100, 50));
    SelectObject(m, old);
    DeleteDC(m);
    EXPECT_EQ(ReadAll(folder.Path() / "pixels"), bytes);
    EXPECT_TRUE(DeleteObject(dib));
}

TEST(Gdi, RegionsCombine)
{
    CRgn a, b, c;
    a.CreateRectRgn(0, 0, 10, 10);
    b.CreateRectRgn(5, 5, 15, 15);
    c.CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(c.CombineRgn(&a, &b, RGN_AND), SIMPLEREGION);
    CRect box;
    c.GetRgnBox(&box);
    EXPECT_EQ(box, CRect(5, 5, 10, 10));
    EXPECT_EQ(c.CombineRgn(&a, &b, RGN_OR), COMPLEXREGION);
    EXPECT_TRUE(c.PtInRegion(14, 14));
    EXPECT_FALSE(c.PtInRegion(14, 2));
    EXPECT_EQ(c.CombineRgn(&a, &a, RGN_DIFF), NULLREGION);
}

// Straight one-pixel lines and solid fills take a short way to the pixels; they must cover what
// the general line stroker (Polyline) covers, in either direction, under a clip of several
// rectangles, with a moved origin and with ends far outside the bitmap.
TEST(Gdi, StraightLinesAndFillsMatchTheGeneralPainter)
{
    struct Line
    {
        int x0, y0, x1, y1;
    } lines[] = {{2, 3, 17, 3},
                 {17, 5, 2, 5},
                 {4, 1, 4, 18},
                 {6, 18, 6, 1},
                 {-50, 9, 9, 9},
                 {12, -70000, 12, 90000},
                 {-2000000000, 14, 2000000000, 14},
                 {3, 16, 4, 16}};
    CRgn clip;
    clip.CreateRectRgn(0, 0, 9, 20);
    CRgn lower;
    lower.CreateRectRgn(9, 12, 20, 20);
    clip.CombineRgn(&clip, &lower, RGN_OR);
    for (bool clipped : {false, true})
        for (const Line& l : lines)
        {
            Canvas fast(20, 20), general(20, 20);
            CPen pen(PS_SOLID, 1, RGB(200, 30, 90));
            for (Canvas* c : {&fast, &general})
            {
                c->dc.SetViewportOrg(1, -1);
                if (clipped)
                    c->dc.SelectClipRgn(&clip);
                c->dc.SelectObject(&pen);
            }
            fast.dc.MoveTo(l.x0, l.y0);
            fast.dc.LineTo(l.x1, l.y1);
            const POINT pts[2] = {{l.x0, l.y0}, {l.x1, l.y1}};
            general.dc.Polyline(pts, 2);
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 20; ++x)
                    ASSERT_EQ(fast.at(x - 1, y + 1), general.at(x - 1, y + 1))
                        << "line " << l.x0 << "," << l.y0 << " to " << l.x1 << "," << l.y1
                        << (clipped ? " clipped" : "") << " at " << x << "," << y;
            for (Canvas* c : {&fast, &general})
            {
                c->dc.SelectStockObject(BLACK_PEN);
                c->dc.SelectClipRgn(nullptr);
            }
        }

    // A fill under the same clip covers exactly the clip's part of it.
    Canvas c(20, 20);
    c.dc.SelectClipRgn(&clip);
    CBrush green(RGB(0, 200, 0));
    RECT rc{4, 4, 16, 16};
    c.dc.FillRect(&rc, &green);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
        {
            const bool inside = x >= 4 && x < 16 && y >= 4 && y < 16 && clip.PtInRegion(x, y);
            ASSERT_EQ(c.at(x, y), inside ? RGB(0, 200, 0) : RGB(255, 255, 255)) << x << "," << y;
        }
    c.dc.SelectClipRgn(nullptr);
}

// The painter keeps the pen, brush and mode it was last given; each call must still draw with
// the context's own: a new pen at a deleted one's address, a raster mode switched back and
// forth, and fills, lines and shapes in turn each land in the order they were made.
TEST(Gdi, EachCallDrawsWithTheContextsCurrentObjects)
{
    Canvas c(20, 20);
    for (COLORREF colour : {RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 128, 0)})
    {
        CPen pen(PS_SOLID, 1, colour);
        CPen* old = c.dc.SelectObject(&pen);
        c.dc.MoveTo(0, 0);
        c.dc.LineTo(10, 10); // diagonal: the general stroker
        EXPECT_EQ(c.at(5, 5), colour);
        c.dc.SelectObject(old);
    }

    // XOR twice restores, then plain copying works again with the same pen.
    CPen green(PS_SOLID, 1, RGB(0, 255, 0));
    c.dc.SelectObject(&green);
    c.dc.SetROP2(R2_XORPEN);
    c.dc.MoveTo(0, 15);
    c.dc.LineTo(20, 15);
    EXPECT_EQ(c.at(3, 15), RGB(255, 0, 255));
    c.dc.MoveTo(0, 15);
    c.dc.LineTo(20, 15);
    EXPECT_EQ(c.at(3, 15), RGB(255, 255, 255));
    c.dc.SetROP2(R2_COPYPEN);
    c.dc.MoveTo(0, 15);
    c.dc.LineTo(20, 15);
    EXPECT_EQ(c.at(3, 15), RGB(0, 255, 0));
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));

    // Shape, fill, shape over the same pixels: the last one shows.
    CBrush red(RGB(255, 0, 0)), blue(RGB(0, 0, 255));
    c.dc.SelectStockObject(NULL_PEN);
    c.dc.SelectObject(&red);
    c.dc.Rectangle(12, 0, 20, 8);
    RECT rc{14, 0, 20, 8};
    c.dc.FillRect(&rc, &blue);
    c.dc.SelectObject(&red);
    c.dc.Rectangle(16, 0, 21, 9);
    EXPECT_EQ(c.at(12, 3), RGB(255, 0, 0));
    EXPECT_EQ(c.at(15, 3), RGB(0, 0, 255));
    EXPECT_EQ(c.at(17, 3), RGB(255, 0, 0));
    c.dc.SelectStockObject(BLACK_PEN);
    c.dc.SelectStockObject(WHITE_BRUSH);

    // A 16-bit picture is filled by the painter, with the same result.
    BITMAPINFO bmi{};
    bmi.bmiHeader = {40, 8, -8, 1, 16, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    CDC m;
    m.CreateCompatibleDC(nullptr);
    HGDIOBJ oldBitmap = ::SelectObject(m.m_hDC, dib);
    RECT all{0, 0, 8, 8};
    m.FillRect(&all, &blue);
    m.SelectObject(&black);
    m.MoveTo(0, 4);
    m.LineTo(8, 4);
    EXPECT_EQ(m.GetPixel(2, 2), RGB(0, 0, 255));
    EXPECT_EQ(m.GetPixel(2, 4), RGB(0, 0, 0));
    m.SelectStockObject(BLACK_PEN);
    ::SelectObject(m.m_hDC, oldBitmap);
    DeleteObject(dib);
}

TEST(Gdi, PicturesFromFilesAreReadWhateverTheirNamesSay)
{
    // Read by the format their name gives, or, when the name misdescribes them, by their contents.
    TempFolder folder("norvale-pictures");
    QImage picture(7, 5, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    const struct
    {
        const char* name;
        const char* format;
    } files[] = {{"right.png", "PNG"},  {"right.bmp", "BMP"}, {"png-as.bmp", "PNG"},
                 {"bmp-as.png", "BMP"}, {"UPPER.PNG", "PNG"}, {"nameless", "PNG"}};
    for (const auto& file : files)
    {
        const std::string path = folder.String() + "/" + file.name;
        ASSERT_TRUE(picture.save(QString::fromStdString(path), file.format)) << file.name;
        HANDLE h = LoadImage(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
        ASSERT_NE(h, nullptr) << file.name;
        BITMAP bm{};
        ASSERT_EQ(GetObject(h, sizeof bm, &bm), int(sizeof bm)) << file.name;
        EXPECT_EQ(bm.bmWidth, 7) << file.name;
        EXPECT_EQ(bm.bmHeight, 5) << file.name;
        DeleteObject(h);
    }
}

} // namespace
