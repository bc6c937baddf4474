/*
 * Checks how pictures are read, written, divided into cells and drawn. The tests build BMP files
 * in memory with makeBmp, or GS files through SaveGS, write them to a temporary folder, open them
 * again and compare headers, palettes and pixel bytes. Drawing is checked on a Canvas, a white
 * bitmap whose pixels are read back. Damaged variants are made by patching or cutting a valid
 * file, so that each refusal can be traced to one change. The last tests compare pictures opened
 * straight into a section bitmap with those opened in two steps or mapped from the file.
 */
#include "ctrl/Image.h"

#include "afx/AfxQt.h"
#include "MappedFile.h"
#include "TempFolder.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

class DibImageTest : public ::testing::Test
{
protected:
    std::string path(const char* name) const { return (dir / name).string(); }
    // Copies through memcpy because header fields may sit at unaligned offsets, such as the BMP
    // width at 18. There is no bounds check: at + sizeof(T) must not exceed the vector's size.
    template <class T> static void put(std::vector<BYTE>& v, size_t at, T value)
    {
        std::memcpy(v.data() + at, &value, sizeof value);
    }
    template <class T> static T get(const std::vector<BYTE>& v, size_t at)
    {
        T value;
        std::memcpy(&value, v.data() + at, sizeof value);
        return value;
    }
    // Declared before dir, which takes its path from it.
    TempFolder folder{"dib"};
    const fs::path dir = folder.Path();
};

// A BMP file: rows given top-down; written bottom-up unless topDown.
std::vector<BYTE> makeBmp(int w, int bpp, const std::vector<std::vector<BYTE>>& rowsTopDown,
                          bool topDown, const std::vector<RGBQUAD>& colours = {}, DWORD clrUsed = 0)
{
    // The height comes from the number of rows, so the rows and the header cannot disagree.
    const int h = int(rowsTopDown.size());
    const int stride = CDibImage::StrideOf(w, bpp);
    // 54 is the 14-byte file header plus the 40-byte info header. With 256 colours the pixels
    // start at 54 + 1024 = 1078.
    const DWORD offBits = 54 + DWORD(colours.size() * 4);
    // Zero-filled, so row padding and any bytes a short row leaves out are zero.
    std::vector<BYTE> file(offBits + size_t(stride) * h, 0);
    BITMAPFILEHEADER fh{0x4D42, DWORD(file.size()), 0, 0, offBits};
    // A negative height marks a top-down file. clrUsed is written as given, even when it differs
    // from the number of colours that follow.
    BITMAPINFOHEADER ih{40, w, topDown ? -h : h, 1, WORD(bpp), BI_RGB, 0, 0, 0, clrUsed, 0};
    std::memcpy(file.data(), &fh, 14);
    std::memcpy(file.data() + 14, &ih, 40);
    if (!colours.empty())
        std::memcpy(file.data() + 54, colours.data(), colours.size() * 4);
    for (int r = 0; r < h; ++r)
    {
        // Bottom-up files hold the last row first: with h = 3, row 0 goes to file row 2 and row 2
        // to file row 0.
        int fileRow = topDown ? r : h - 1 - r;
        std::memcpy(file.data() + offBits + size_t(fileRow) * stride, rowsTopDown[r].data(),
                    rowsTopDown[r].size());
    }
    return file;
}

// Entry i has blue i, green 255 - i and red i / 2, in the byte order of RGBQUAD. Entry 200 is
// therefore blue 200, green 55, red 100, and a swapped channel shows up at once.
std::vector<RGBQUAD> greyRamp()
{
    std::vector<RGBQUAD> q(256);
    for (int i = 0; i < 256; ++i)
        q[i] = {BYTE(i), BYTE(255 - i), BYTE(i / 2), 0};
    return q;
}

// A memory context with a white bitmap to draw on.
struct Canvas
{
    CDC dc;
    CBitmap bmp;
    CBitmap* old;
    // The bitmap the context came with is kept in old, to be put back at the end. The white fill
    // lets a test tell an untouched pixel from a drawn one.
    Canvas(int w, int h)
    {
        dc.CreateCompatibleDC(nullptr);
        bmp.CreateCompatibleBitmap(&dc, w, h);
        old = dc.SelectObject(&bmp);
        dc.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
    }
    // Runs before the members are destroyed, so bmp is no longer selected into dc when it is
    // deleted.
    ~Canvas() { dc.SelectObject(old); }
    COLORREF at(int x, int y) { return dc.GetPixel(x, y); }
};

TEST_F(DibImageTest, StrideIsPaddedToFourBytes)
{
    struct
    {
        // Three pixels of 24 bits take 9 bytes, rounded up to 12; four of 8 bits take 4 and stay
        // at 4, so an already aligned row gains no padding.
        int w, bpp, stride;
    } cases[] = {{3, 24, 12}, {1, 8, 4}, {4, 8, 4}, {5, 8, 8}, {3, 16, 8}, {3, 32, 12}};
    for (auto& k : cases)
        EXPECT_EQ(CDibImage::StrideOf(k.w, k.bpp), k.stride) << k.w << "x" << k.bpp;
}

TEST_F(DibImageTest, SaveGSWritesTheExactLayout)
{
    // 8 bits, 2 x 2, with a palette: 128 + 40 + 1028 + 4 * 2 = 1204 bytes.
    CDibPalette pal;
    std::vector<RGBQUAD> quads = greyRamp();
    ASSERT_TRUE(pal.FromRgbQuads(quads.data()));
    CDibImage a;
    // The 7 and 9 are arbitrary marks, found again in the file at offsets 148 and 152.
    ASSERT_TRUE(a.CreateBlank(2, 2, 8, 7, 9, &pal));
    // Eight bytes are the whole pixel block: two rows of stride 4, padding included.
    std::memset(const_cast<BYTE*>(a.GetBits()), 0x11, 8);
    ASSERT_TRUE(a.SaveGS(path("a.gs").c_str()));
    auto fa = ReadAll<std::vector<BYTE>>(path("a.gs"));
    ASSERT_EQ(fa.size(), 1204u);
    EXPECT_EQ(get<WORD>(fa, 0), 0x5347);
    EXPECT_EQ(get<WORD>(fa, 2), 0x0100);
    // Offset of the palette: 128 + 40 = 168, right after the two headers.
    EXPECT_EQ(get<DWORD>(fa, 4), 168u);
    // Offset of the pixels: 168 + 1028 = 1196, where 1028 is a 4-byte palette head and 256 entries
    // of 4 bytes.
    EXPECT_EQ(get<DWORD>(fa, 8), 1196u);
    EXPECT_EQ(get<WORD>(fa, 128), 40);
    EXPECT_EQ(get<WORD>(fa, 130), 8);
    EXPECT_EQ(get<LONG>(fa, 132), 2);
    EXPECT_EQ(get<DWORD>(fa, 148), 7u);
    EXPECT_EQ(get<DWORD>(fa, 152), 9u);
    EXPECT_EQ(get<WORD>(fa, 168), 0x0300);
    EXPECT_EQ(get<WORD>(fa, 170), 256);
    // Entries start at 172, after the palette's version and count, and hold red first, unlike the
    // quads they came from.
    EXPECT_EQ(fa[172 + 4 * 5], 5 / 2); // entry 5: red from the quad's red byte
    EXPECT_EQ(fa[1196], 0x11);

    // 24 bits, 3 x 2, no palette: 128 + 40 + 12 * 2 = 192 bytes.
    CDibImage b;
    ASSERT_TRUE(b.CreateBlank(3, 2, 24, 0, 0, nullptr));
    ASSERT_TRUE(b.SaveGS(path("b.gs").c_str()));
    auto fb = ReadAll<std::vector<BYTE>>(path("b.gs"));
    ASSERT_EQ(fb.size(), 192u);
    // A palette offset of 0 means there is none; the pixels then follow the headers directly at
    // 168.
    EXPECT_EQ(get<DWORD>(fb, 4), 0u);
    EXPECT_EQ(get<DWORD>(fb, 8), 168u);

    // An existing longer file is replaced whole.
    WriteAll(path("c.gs"), std::vector<BYTE>(5000, 0xEE));
    ASSERT_TRUE(b.SaveGS(path("c.gs").c_str()));
    // Equality with the 192-byte file proves that nothing of the 5000 old bytes is left behind the
    // new ones.
    EXPECT_EQ(ReadAll<std::vector<BYTE>>(path("c.gs")), fb);
}

TEST_F(DibImageTest, GSRoundTripKeepsPixelsPaletteAndCells)
{
    CDibPalette pal;
    std::vector<RGBQUAD> quads = greyRamp();
    pal.FromRgbQuads(quads.data());
    CDibImage a;
    // Cells of 2 x 3, two to a row, three in all: the third needs a second row, so the picture is
    // 4 x 6 with one cell position spare.
    ASSERT_TRUE(a.CreateCells(2, 3, 2, 3, 8, 0, 0, &pal));
    EXPECT_EQ(a.GetWidth(), 4);
    EXPECT_EQ(a.GetHeight(), 6);
    BYTE* bits = const_cast<BYTE*>(a.GetBits());
    // The block is 4 * 6 = 24 bytes and 23 * 7 = 161, so no value repeats and a shifted or swapped
    // byte is noticed.
    for (int i = 0; i < a.GetStride() * a.GetHeight(); ++i)
        bits[i] = BYTE(i * 7);
    ASSERT_TRUE(a.SaveGS(path("r.gs").c_str()));

    CDibPalette pal2;
    CDibImage b;
    ASSERT_TRUE(b.Open(path("r.gs").c_str(), &pal2, TRUE));
    // All 40 header bytes are compared, which covers the cell fields as well as the size and
    // depth.
    EXPECT_EQ(std::memcmp(&a.GetHeader(), &b.GetHeader(), 40), 0);
    EXPECT_EQ(std::memcmp(a.GetBits(), b.GetBits(), size_t(a.GetStride() * a.GetHeight())), 0);
    EXPECT_NE(pal2.GetHandle(), nullptr);
    // 1028 bytes take in the version, the count and all 256 entries.
    EXPECT_EQ(std::memcmp(&pal.GetLogPalette(), &pal2.GetLogPalette(), 1028), 0);
}

TEST_F(DibImageTest, BmpRowOrderAndColourTable)
{
    std::vector<std::vector<BYTE>> rows = {
        {1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}, {13, 14, 15, 16, 17, 18}};
    WriteAll(path("up.bmp"), makeBmp(2, 24, rows, false));
    WriteAll(path("down.bmp"), makeBmp(2, 24, rows, true));
    CDibImage up, down;
    ASSERT_TRUE(up.Open(path("up.bmp").c_str(), nullptr, FALSE));
    ASSERT_TRUE(down.Open(path("down.bmp").c_str(), nullptr, FALSE));
    ASSERT_EQ(up.GetHeight(), 3);
    // 24 bytes are three rows of 6 bytes padded to 8. Both files must give the same memory
    // although their rows are stored in opposite order.
    EXPECT_EQ(std::memcmp(up.GetBits(), down.GetBits(), 24), 0);
    EXPECT_EQ(up.GetBits()[0], 1); // top row first in memory

    // The 256 quads after the header are the colours, whatever biClrUsed says.
    std::vector<RGBQUAD> quads = greyRamp();
    // The header claims 16 colours while 256 follow. Pixel value 200 lies beyond the claim, so a
    // reader that trusted it would lose that entry.
    WriteAll(path("p.bmp"), makeBmp(4, 8, {{200, 0, 0, 0}}, false, quads, 16));
    CDibPalette pal;
    CDibImage p;
    ASSERT_TRUE(p.Open(path("p.bmp").c_str(), &pal, TRUE));
    EXPECT_EQ(pal.GetLogPalette().palPalEntry[200].peRed, 100);
    EXPECT_EQ(pal.GetLogPalette().palPalEntry[200].peGreen, 55);
    EXPECT_EQ(pal.GetLogPalette().palPalEntry[200].peBlue, 200);
}

TEST_F(DibImageTest, LyingHeadersAreRefused)
{
    CDibPalette pal;
    std::vector<RGBQUAD> quads = greyRamp();
    pal.FromRgbQuads(quads.data());
    CDibImage good;
    ASSERT_TRUE(good.CreateBlank(4, 4, 8, 0, 0, &pal));
    ASSERT_TRUE(good.SaveGS(path("good.gs").c_str()));
    // 128 + 40 + 1028 + 16 = 1212 bytes. The offsets in the cases lean on this: pixels moved to
    // 1200 would end at 1216.
    const auto gs = ReadAll<std::vector<BYTE>>(path("good.gs"));
    // 54 + 2 * 8 = 70 bytes, so a height of 3 needs 78 and a pixel offset of 60 needs 76, both
    // past the end.
    const auto bmp = makeBmp(2, 24, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}, false);

    // One field to overwrite in an otherwise valid file: its byte offset, its width of 2 or 4
    // bytes and the false value. Among the values are sizes whose byte count overflows 32 bits and
    // INT32_MIN, which cannot be negated to a positive height.
    struct Case
    {
        const char* name;
        bool isGs;
        size_t at;
        int size;
        int64_t value;
    } cases[] = {
        {"gs magic", true, 0, 2, 0x1234},
        {"gs header size", true, 128, 2, 41},
        {"gs depth", true, 130, 2, 12},
        {"gs depth 0", true, 130, 2, 0},
        {"gs width huge", true, 132, 4, 0x7FFFFFFF},
        {"gs width negative", true, 132, 4, -4},
        {"gs height huge", true, 136, 4, 100000},
        {"gs height zero", true, 136, 4, 0},
        {"gs height beyond file", true, 136, 4, 40},
        {"gs pixels beyond file", true, 8, 4, 1200},
        {"gs pixels inside header", true, 8, 4, 4},
        {"gs palette beyond file", true, 4, 4, 1000},
        {"gs palette count", true, 170, 2, 0},
        {"gs palette count huge", true, 170, 2, 5000},
        {"bmp magic", false, 0, 2, 0x4D43},
        {"bmp info size", false, 14, 4, 12},
        {"bmp depth 4", false, 28, 2, 4},
        {"bmp depth 12", false, 28, 2, 12},
        {"bmp compression", false, 30, 4, BI_RLE8},
        {"bmp width zero", false, 18, 4, 0},
        {"bmp width huge", false, 18, 4, 0x40000000},
        {"bmp height min", false, 22, 4, INT32_MIN},
        {"bmp height beyond file", false, 22, 4, 3},
        {"bmp offset beyond file", false, 10, 4, 60},
        {"bmp pixels inside header", false, 10, 4, 20},
        {"bmp planes", false, 26, 2, 3},
    };
    for (const Case& k : cases)
    {
        // A fresh copy for each case, so that damage never adds up.
        auto bytes = k.isGs ? gs : bmp;
        if (k.size == 2)
            put<int16_t>(bytes, k.at, int16_t(k.value));
        else
            put<int32_t>(bytes, k.at, int32_t(k.value));
        WriteAll(path("bad"), bytes);
        CImage image;
        EXPECT_EQ(image.Open(path("bad").c_str()), 0) << k.name;
        Canvas c(4, 4);
        // Drawing after a refused Open has to be harmless, so it is tried for each case.
        image.Draw(&c.dc); // draws nothing or what was read, never past the block
    }
    // Truncated files of every length are refused too.
    for (size_t n = 0; n < gs.size(); n += 97)
    {
        // The GS file is cut in steps of 97 bytes, from 0 to 1164; the BMP below is cut at each
        // length.
        WriteAll(path("cut"), std::vector<BYTE>(gs.begin(), gs.begin() + long(n)));
        CImage image;
        EXPECT_EQ(image.Open(path("cut").c_str()), 0) << n;
    }
    for (size_t n = 0; n < bmp.size(); ++n)
    {
        WriteAll(path("cut.bmp"), std::vector<BYTE>(bmp.begin(), bmp.begin() + long(n)));
        CImage image;
        // The longest cut, 69 of 70 bytes, lacks only a padding byte of the last stored row, and
        // is refused all the same.
        EXPECT_EQ(image.Open(path("cut.bmp").c_str()), 0) << n;
    }
    CImage missing;
    EXPECT_EQ(missing.Open(path("none").c_str()), 0);
}

TEST_F(DibImageTest, DrawPlacesTheSourceRectangle)
{
    // 24 bits, 4 x 4: pixel (x, y) has blue = x * 60, green = y * 60, red = 9.
    std::vector<std::vector<BYTE>> rows;
    for (int y = 0; y < 4; ++y)
    {
        std::vector<BYTE> r;
        for (int x = 0; x < 4; ++x)
            r.insert(r.end(), {BYTE(x * 60), BYTE(y * 60), 9});
        rows.push_back(r);
    }
    WriteAll(path("s.bmp"), makeBmp(4, 24, rows, false));
    CImage img;
    ASSERT_EQ(img.Open(path("s.bmp").c_str()), 1);

    Canvas a(10, 10), b(10, 10);
    // Arguments are the target corner, the source corner and the size; the result equals the
    // number of rows drawn. The overload with points must do the same.
    EXPECT_EQ(img.Draw(5, 6, 1, 2, 2, 2, &a.dc), 2);
    EXPECT_EQ(img.Draw(CPoint(5, 6), CPoint(1, 2), CSize(2, 2), &b.dc), 2);
    // Source pixel (1, 2) has blue 60 and green 120. Its neighbour at (6, 7) comes from (2, 3),
    // blue 120 and green 180.
    EXPECT_EQ(a.at(5, 6), RGB(9, 120, 60));
    EXPECT_EQ(a.at(6, 7), RGB(9, 180, 120));
    EXPECT_EQ(a.at(4, 6), RGB(255, 255, 255));
    EXPECT_EQ(a.at(7, 6), RGB(255, 255, 255));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(a.at(x, y), b.at(x, y));

    // A rectangle partly outside the picture draws the part inside.
    Canvas c(10, 10);
    // Only 2 x 2 pixels exist from (2, 2) on. Target (1, 1) receives the last one, (3, 3), and
    // target (2, 2) stays white.
    EXPECT_GT(img.Draw(0, 0, 2, 2, 5, 5, &c.dc), 0);
    EXPECT_EQ(c.at(1, 1), RGB(9, 180, 180));
    EXPECT_EQ(c.at(2, 2), RGB(255, 255, 255));

    // Cells: none set draws nothing; then cell 3 of 2 x 2 cells is the bottom-right quarter.
    Canvas d(4, 4);
    EXPECT_EQ(img.Draw(0, 0, 3, &d.dc), 0);
    EXPECT_EQ(d.at(0, 0), RGB(255, 255, 255));
    img.ChangeAnimation(2, 2, 4);
    // Two cells fit in a row, so cell 3 is column 1, row 1 and starts at pixel (2, 2). The result
    // is again the rows drawn, here the cell's 2.
    EXPECT_EQ(img.Draw(0, 0, 3, &d.dc), 2);
    EXPECT_EQ(d.at(0, 0), RGB(9, 120, 120));
    // A width of 5 leaves no whole column in 4 pixels, so the column count is zero and the draw
    // must return before using it.
    img.ChangeAnimation(5, 2, 4); // a cell wider than the picture
    EXPECT_EQ(img.Draw(0, 0, 0, &d.dc), 0);

    // The section bitmap draws the same through a raster operation.
    Canvas e(4, 4);
    EXPECT_EQ(img.DrawEx(0, 0, SRCCOPY, &e.dc), 0); // no section yet
    ASSERT_TRUE(img.CreateHBitmap(&e.dc));
    EXPECT_TRUE(img.DrawEx(0, 0, SRCCOPY, &e.dc));
    EXPECT_EQ(e.at(3, 1), RGB(9, 60, 180));
    // Combining the picture with its own copy by exclusive or gives black, which shows that the
    // raster operation is really applied.
    EXPECT_TRUE(img.DrawEx(0, 0, SRCINVERT, &e.dc));
    EXPECT_EQ(e.at(3, 1), RGB(0, 0, 0));
    EXPECT_EQ(img.Draw(0, 0, &e.dc), 4); // pixels now live in the section

    img.Close();
    // Close gives up the pixels but leaves the size in the header, so a width alone does not prove
    // that there is something to draw.
    EXPECT_EQ(img.GetWidth(), 4);
    EXPECT_EQ(img.Draw(&e.dc), 0);
}

TEST_F(DibImageTest, EightBitPicturesDrawThroughTheirPalette)
{
    std::vector<RGBQUAD> quads = greyRamp();
    WriteAll(path("p.bmp"), makeBmp(2, 8, {{10, 20}}, true, quads));
    CImage img;
    ASSERT_EQ(img.Open(path("p.bmp").c_str()), 1);
    Canvas c(2, 1);
    img.Draw(&c.dc);
    // Pixel value 10 looks up blue 10, green 245, red 5. No palette is passed to Open here, so the
    // picture has to use the one it read itself.
    EXPECT_EQ(c.at(0, 0), RGB(5, 245, 10));
    EXPECT_EQ(c.at(1, 0), RGB(10, 235, 20));
}

TEST_F(DibImageTest, CellsGrowAndLoadWithinTheirBlock)
{
    CDibImage a;
    ASSERT_TRUE(a.CreateCells(2, 2, 2, 2, 24, 0, 0, nullptr)); // 4 x 2
    // There are two cells already; asking for no more than that is refused.
    EXPECT_FALSE(a.GrowCells(2, nullptr));
    // With two cells to a row, the third needs a new row, so the height goes from 2 to 4.
    ASSERT_TRUE(a.GrowCells(3, nullptr));
    EXPECT_EQ(a.GetHeight(), 4);
    EXPECT_EQ(a.GetHeader().wCellCount, 3);

    // A picture larger than the cell is cut to the cell; a cell beyond the picture is refused.
    std::vector<std::vector<BYTE>> big(3, std::vector<BYTE>(9, 0xAB));
    WriteAll(path("big.bmp"), makeBmp(3, 24, big, true));
    // The picture is 3 x 3 and the cell 2 x 2; the extra column and row must not be copied.
    ASSERT_TRUE(a.LoadCell(3, path("big.bmp").c_str()));
    const BYTE* px = a.GetBits();
    const int stride = a.GetStride();
    EXPECT_EQ(px[2 * stride + 2 * 3], 0xAB); // cell 3 starts at (2, 2)
    // Pixel (3, 3), red byte: 36 + 9 + 2 = 47, the last byte of the 48-byte block. A copy of the
    // third row would run past it.
    EXPECT_EQ(px[3 * stride + 3 * 3 + 2], 0xAB);
    EXPECT_EQ(px[2 * stride + 1 * 3], 0); // cell 2 untouched
    // Cell 9 would lie in row 4, and the picture has rows 0 and 1 only.
    EXPECT_FALSE(a.LoadCell(9, path("big.bmp").c_str()));

    // A picture of another depth is not loaded into a cell.
    WriteAll(path("p8.bmp"), makeBmp(2, 8, {{1, 2}}, true, greyRamp()));
    EXPECT_FALSE(a.LoadCell(0, path("p8.bmp").c_str()));
}

// A picture whose height is not a whole number of cells already holds the cells asked for: it
// keeps its rows and pixels, in memory or in a section bitmap.
TEST_F(DibImageTest, GrowingCellsNeverShrinksAPictureWithAPartRow)
{
    // Run for both kinds of pixel storage, since growing has to carry the rows over in either.
    for (bool section : {false, true})
    {
        CDibImage a;
        ASSERT_TRUE(a.CreateBlank(4, 5, 24, 0, 0, nullptr)); // 2 x 2 rows of 2 x 2 cells and a bit
        ASSERT_TRUE(a.SetCells(2, 2, 1));
        Canvas c(4, 5);
        if (section)
        {
            ASSERT_TRUE(a.CreateHBitmap(c.dc.m_hDC));
        }
        // Two columns by 5 / 2 = 2 whole rows already hold four cells. A height worked out from
        // the cells alone would be 4 and cut off the fifth row.
        ASSERT_TRUE(a.GrowCells(4, c.dc.m_hDC)) << section;
        EXPECT_EQ(a.GetHeight(), 5) << section;
        EXPECT_EQ(a.GetHeader().wCellCount, 4) << section;
        // The fifth cell needs a third row, and 3 * 2 = 6 is more than the present 5, so now the
        // picture does grow.
        ASSERT_TRUE(a.GrowCells(5, c.dc.m_hDC)) << section;
        EXPECT_EQ(a.GetHeight(), 6) << section;
    }
}

} // namespace

TEST_F(DibImageTest, OpenHBitmapMatchesOpenThenSectionAndRefusesWhatOpenRefuses)
{
    std::vector<std::vector<BYTE>> rows = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};
    WriteAll(path("up.bmp"), makeBmp(2, 24, rows, false));
    WriteAll(path("down.bmp"), makeBmp(2, 24, rows, true));
    WriteAll(path("p.bmp"), makeBmp(2, 8, {{10, 20}, {30, 40}}, false, greyRamp()));
    CDibImage blank;
    ASSERT_TRUE(blank.CreateBlank(3, 2, 8, 0, 0, nullptr));
    ASSERT_TRUE(blank.SaveGS(path("blank.gs").c_str()));
    const auto bmp = ReadAll<std::vector<BYTE>>(path("up.bmp"));
    // Short by a single byte, to show that a nearly complete file is still refused.
    WriteAll(path("cut.bmp"), std::vector<BYTE>(bmp.begin(), bmp.end() - 1));
    struct
    {
        const char* name;
        bool readable;
    } cases[] = {{"up.bmp", true},   {"down.bmp", true}, {"p.bmp", true},
                 {"blank.gs", true}, {"cut.bmp", false}, {"none", false}};
    for (const auto& k : cases)
    {
        CDibImage direct, twoSteps;
        const BOOL ok = direct.OpenHBitmap(path(k.name).c_str());
        ASSERT_EQ(ok != FALSE, k.readable) << k.name;
        if (!k.readable)
        {
            // After a failure neither a section nor a pixel pointer may remain, so callers can
            // test either one.
            EXPECT_EQ(direct.GetSection(), nullptr) << k.name;
            EXPECT_EQ(direct.GetBits(), nullptr) << k.name;
            continue;
        }
        ASSERT_TRUE(twoSteps.Open(path(k.name).c_str(), nullptr, FALSE));
        ASSERT_TRUE(twoSteps.CreateHBitmap(nullptr));
        ASSERT_NE(direct.GetSection(), nullptr) << k.name;
        // The sizes must agree first, because the comparison below reads that many bytes from
        // both.
        ASSERT_EQ(direct.GetStride() * direct.GetHeight(),
                  twoSteps.GetStride() * twoSteps.GetHeight());
        EXPECT_EQ(std::memcmp(direct.GetBits(), twoSteps.GetBits(),
                              size_t(direct.GetStride() * direct.GetHeight())),
                  0)
            << k.name;
        // Both draw alike through their sections.
        Canvas a(4, 4), b(4, 4);
        direct.BlitFromSection(0, 0, SRCCOPY, a.dc.GetSafeHdc());
        twoSteps.BlitFromSection(0, 0, SRCCOPY, b.dc.GetSafeHdc());
        // 3 x 2 covers the largest picture here, blank.gs. For the 2-pixel-wide ones the third
        // column checks that both leave the canvas white.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(a.at(x, y), b.at(x, y)) << k.name << " " << x << "," << y;
    }
}

namespace
{
// The same BMP with its pixels moved to offBits (zeros in between).
std::vector<BYTE> movePixels(const std::vector<BYTE>& bmp, DWORD offBits)
{
    // Offset 10 of the file header holds the start of the pixels. The new offBits must not be
    // smaller, or the resize would cut the headers or colours.
    DWORD old = 0;
    std::memcpy(&old, bmp.data() + 10, 4);
    std::vector<BYTE> moved(bmp.begin(), bmp.begin() + old);
    moved.resize(offBits, 0);
    moved.insert(moved.end(), bmp.begin() + old, bmp.end());
    const DWORD size = DWORD(moved.size());
    // The file size at offset 2 is brought in line with the new offset: a 78-byte file moved from
    // 54 to 56 becomes 80 bytes long.
    std::memcpy(moved.data() + 2, &size, 4);
    std::memcpy(moved.data() + 10, &offBits, 4);
    return moved;
}
} // namespace

TEST_F(DibImageTest, MappedSkinsKeepTheFilesPagesReadAsCopiesAndNeverWriteTheFile)
{
    const std::vector<std::vector<BYTE>> rows = {{1, 2, 3, 4, 5, 6, 7, 8, 9},
                                                 {10, 11, 12, 13, 14, 15, 16, 17, 18}};
    // Asked at run time because page sizes differ between machines, and a file mapping can only
    // begin on a page boundary.
    const DWORD page = DWORD(sysconf(_SC_PAGESIZE));
    const auto topDown = makeBmp(3, 24, rows, true);
    // Mapping needs rows already in memory order and pixels on a multiple of 4: 56 qualifies, 54
    // does not, and bottom-up rows have to be turned over. The case at page + 60 starts inside a
    // page, so the pixel address has to be offset from the mapping's start.
    struct
    {
        const char* name;
        std::vector<BYTE> file;
        bool mapped;
    } cases[] = {
        {"top-down, pixels on a DWORD", movePixels(topDown, 56), true},
        {"top-down, pixels inside the second page", movePixels(topDown, page + 60), true},
        {"top-down, pixels off a DWORD", topDown, false},
        {"bottom-up", movePixels(makeBmp(3, 24, rows, false), 56), false},
    };
    for (const auto& k : cases)
    {
        const std::string file = path("skin.bmp");
        WriteAll(file, k.file);
        CDibImage mapped, copied;
        // The flag only asks for a mapping: where the layout does not allow one, the picture is
        // copied and the call still succeeds.
        ASSERT_TRUE(mapped.OpenHBitmap(file.c_str(), true)) << k.name;
        ASSERT_TRUE(copied.OpenHBitmap(file.c_str())) << k.name;
        EXPECT_EQ(IsMappedFrom(mapped.GetBits(), file), k.mapped) << k.name;
        EXPECT_FALSE(IsMappedFrom(copied.GetBits(), file)) << k.name;
        ASSERT_EQ(mapped.GetStride(), 12);
        for (const CDibImage* image : {&mapped, &copied})
            for (size_t r = 0; r < rows.size(); ++r)
                EXPECT_EQ(std::memcmp(image->GetBits() + r * 12, rows[r].data(), 9), 0)
                    << k.name << " row " << r;

        // Drawing into the picture changes the picture only.
        HDC dc = ::CreateCompatibleDC(nullptr);
        HGDIOBJ old = ::SelectObject(dc, mapped.GetSection());
        ::SetPixel(dc, 0, 0, RGB(0xAA, 0xBB, 0xCC));
        ::SelectObject(dc, old);
        ::DeleteDC(dc);
        // Blue comes first in memory, so byte 0 is the 0xCC of the new pixel. The next check shows
        // that the file on disk did not receive it.
        EXPECT_EQ(mapped.GetBits()[0], 0xCC) << k.name;
        EXPECT_EQ(ReadAll<std::vector<BYTE>>(file), k.file) << k.name;
    }

    // A cut file is refused before a pixel is touched, whatever its length.
    const auto whole = movePixels(topDown, 56);
    // Up to one byte short of the full 80. Touching a mapped page beyond the file's end would stop
    // the program with a signal, so the length has to be checked beforehand.
    for (size_t n = 0; n < whole.size(); ++n)
    {
        WriteAll(path("cut.bmp"), std::vector<BYTE>(whole.begin(), whole.begin() + long(n)));
        CDibImage cut;
        EXPECT_FALSE(cut.OpenHBitmap(path("cut.bmp").c_str(), true)) << n;
        EXPECT_EQ(cut.GetSection(), nullptr) << n;
    }
}
