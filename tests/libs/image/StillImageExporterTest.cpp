// Still pictures: BMP and JPEG files read back, captions burned in, printing to a PDF file, the
// scaling edges and the JPEG header and packed-conversion additions.
#include "afx/PrintDialog.h"
#include "image/ColorConversion.h"
#include "image/JpegAdditions.h"
#include "image/StillImageExporter.h"
#include "StillPictures.h"
#include "TempFolder.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// A packed Y0 U Y1 V picture: luma rising left to right, chroma by row band.
std::vector<BYTE> Pattern(int w, int h)
{
    // Two pixels share four bytes, so the width must be even; an odd one would write past the end
    // of the last row. At width 352 the luma climbs from 16 to 16 + 351 * 200 / 352 = 215. One
    // chroma value changes at half the height and the other at a third, so rows stored in the
    // wrong order show up.
    std::vector<BYTE> p(size_t(w) * h * 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; x += 2)
        {
            BYTE* q = p.data() + (size_t(y) * w + x) * 2;
            q[0] = BYTE(16 + x * 200 / w);
            q[1] = BYTE(y < h / 2 ? 90 : 160);
            q[2] = BYTE(16 + (x + 1) * 200 / w);
            q[3] = BYTE(y < h / 3 ? 200 : 110);
        }
    return p;
}

// A chroma of 128 is neutral, so each pixel converts to a grey and only the captions can add
// near-white or near-black.
std::vector<BYTE> GreyYuv(int w, int h, BYTE luma)
{
    std::vector<BYTE> p(size_t(w) * h * 2);
    for (size_t i = 0; i < p.size(); i += 2)
    {
        p[i] = luma;
        p[i + 1] = 128;
    }
    return p;
}

// Counts pixels of the rectangle whose three colours are all above (or all below) a level.
int Count(const DecodedPicture& p, int x0, int y0, int x1, int y1, bool bright)
{
    // The right and bottom edges are exclusive, and the rectangle is clipped to the picture. A
    // pixel between the two levels counts as neither, which is why a mid-grey background gives 0
    // both ways.
    int n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, p.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, p.width); ++x)
        {
            const uint8_t* c = p.At(x, y);
            const bool white = c[0] > 220 && c[1] > 220 && c[2] > 220;
            const bool black = c[0] < 40 && c[1] < 40 && c[2] < 40;
            n += bright ? white : black;
        }
    return n;
}
} // namespace

TEST(StillImageExporterTest, RowSizesAndCaptionFontHeights)
{
    // Rows are rounded up to a multiple of four bytes: 352 * 3 = 1056 already is one, 350 * 3 =
    // 1050 grows to 1052, and a single pixel's 3 bytes grow to 4.
    EXPECT_EQ(CStillImageExporter::BmpRowBytes(352), 1056);
    EXPECT_EQ(CStillImageExporter::BmpRowBytes(350), 1052);
    EXPECT_EQ(CStillImageExporter::BmpRowBytes(1), 4);
    // Pairs of picture width and font height, taken on both sides of each step: 200, 500 and 700
    // still belong to the smaller font.
    const int heights[][2] = {{200, 12}, {201, 16}, {500, 16}, {501, 20}, {700, 20}, {701, 25}};
    for (const auto& h : heights)
        EXPECT_EQ(CStillImageExporter::CaptionFontHeight(h[0]), h[1]) << h[0];
}

// Widths whose rows need padding in the file and the caption bitmap are written row by row,
// without shear.
TEST(StillImageExporterTest, BmpHoldsTheConvertedPictureForEveryRowPadding)
{
    TempFolder dir;
    // Width 352 needs no padding, while 350, 346 and 6 each need two bytes a row; 6 pixels, for
    // example, take 18 bytes and are stored as 20.
    for (int w : {352, 350, 346, 6})
    {
        const int h = 24;
        const std::vector<BYTE> yuv = Pattern(w, h);
        const std::string path = dir / ("still" + std::to_string(w) + ".bmp");
        CStillImageExporter exporter;
        ASSERT_TRUE(exporter.Export(yuv.data(), w, h, w, h, CStillImageExporter::MODE_BMP,
                                    path.c_str(), "12:00", nullptr, nullptr, nullptr))
            << w;
        const std::string file = ReadAll(path);
        // The 54 bytes are the 14-byte file header and the 40-byte info header. For width 350 the
        // whole file is 54 + 24 * 1052 = 25302 bytes.
        EXPECT_EQ(file.size(), 54 + size_t(h) * CStillImageExporter::BmpRowBytes(w)) << w;
        DecodedPicture bmp;
        ASSERT_TRUE(DecodeBmp24(file, bmp)) << w;
        ASSERT_EQ(bmp.width, w);
        ASSERT_EQ(bmp.height, h);
        std::vector<BYTE> rgb(size_t(w) * h * 3);
        CColorConversion::YUV422_to_RGB24(yuv.data(), rgb.data(), w, h);
        // Above the caption the picture went through the caption bitmap unchanged.
        const size_t kept = size_t(h - CStillImageExporter::CaptionFontHeight(w) - 4) * w * 3;
        // Only a bottom caption is given, so the upper rows must match a direct conversion
        // exactly. At width 352 the font is 16 high, which leaves 24 - 16 - 4 = 4 rows to compare;
        // at width 6 it is 12 high and leaves 8.
        EXPECT_EQ(std::vector<uint8_t>(rgb.begin(), rgb.begin() + kept),
                  std::vector<uint8_t>(bmp.rgb.begin(), bmp.rgb.begin() + kept))
            << w;
    }
}

TEST(StillImageExporterTest, JpegIsDecodableAtItsSizeWithBothCaptions)
{
    TempFolder dir;
    const std::string path = dir / "still.jpg";
    const std::vector<BYTE> yuv = GreyYuv(352, 240, 126);
    CStillImageExporter exporter;
    ASSERT_TRUE(exporter.Export(yuv.data(), 352, 240, 704, 480, CStillImageExporter::MODE_JPEG,
                                path.c_str(), "SITE 100 CAM 01", "2026-12-15 01:40:00", nullptr,
                                nullptr));
    // Leaves a copy in the working folder that can be looked at after the run. Overwriting is
    // asked for because copy_file fails on an existing target, which would break a second run.
    std::filesystem::create_directories("screenshots");
    std::filesystem::copy_file(path, "screenshots/still-export.jpg",
                               std::filesystem::copy_options::overwrite_existing);
    DecodedPicture jpeg;
    ASSERT_TRUE(DecodeJpeg(ReadAll(path), jpeg));
    ASSERT_EQ(jpeg.width, 704);
    ASSERT_EQ(jpeg.height, 480);
    // At this width the font is 25 high, so the bottom caption is looked for from row 480 - 25 - 4
    // = 451 down.
    const int font = CStillImageExporter::CaptionFontHeight(704);
    // The bottom caption: white text with a black outline from x 8, in the last font height.
    EXPECT_GT(Count(jpeg, 6, 480 - font - 4, 300, 480, true), 20);
    EXPECT_GT(Count(jpeg, 6, 480 - font - 4, 300, 480, false), 20);
    // The top-right caption ends 5 pixels before the right edge.
    EXPECT_GT(Count(jpeg, 400, 0, 704, font + 4, true), 20);
    // Columns 699 to 703 are the five that must stay free of white text.
    EXPECT_EQ(Count(jpeg, 699, 0, 704, font + 4, true), 0);
    // Elsewhere the picture is its grey.
    EXPECT_EQ(Count(jpeg, 0, 100, 704, 380, true), 0);
    EXPECT_EQ(Count(jpeg, 0, 100, 704, 380, false), 0);
    const uint8_t* mid = jpeg.At(352, 240);
    // Luma 126 stretched from the video range 16 to 235 gives (126 - 16) * 255 / 219, about 128.
    // The margin of 6 allows for JPEG loss.
    EXPECT_NEAR(mid[0], 128, 6);
    EXPECT_NEAR(mid[1], 128, 6);
    EXPECT_NEAR(mid[2], 128, 6);
}

TEST(StillImageExporterTest, OutOfRangeSizesAndOtherModesWriteNothing)
{
    TempFolder dir;
    const std::vector<BYTE> yuv = GreyYuv(64, 16, 80);
    const std::string path = dir / "never.bmp";
    CStillImageExporter exporter;
    // Source width and height, then target width and height. Each row breaks just one of them, by
    // zero, a negative or too large a number, and the export must refuse it.
    const int sizes[][4] = {{0, 16, 64, 16},  {64, -1, 64, 16},   {64, 16, 0, 16},
                            {64, 16, 64, -5}, {64, 16, 9000, 16}, {64, 16, 64, 100000}};
    for (const auto& s : sizes)
        EXPECT_FALSE(exporter.Export(yuv.data(), s[0], s[1], s[2], s[3],
                                     CStillImageExporter::MODE_BMP, path.c_str(), nullptr, nullptr,
                                     nullptr, nullptr))
            << s[0] << "x" << s[1] << " to " << s[2] << "x" << s[3];
    EXPECT_FALSE(CStillImageExporter::SaveBmp(yuv.data(), 0, 4, path.c_str()));
    // A mode that produces no file is not an error: the call reports success, and the folder check
    // at the end shows that it wrote nothing.
    for (int mode : {0, 4})
        EXPECT_TRUE(exporter.Export(yuv.data(), 64, 16, 64, 16, mode, path.c_str(), "x", "y",
                                    nullptr, nullptr));
    EXPECT_TRUE(FolderNames(dir.Path()).empty());
}

TEST(StillImageExporterTest, AnUnwritableJpegIsReportedAndTheBufferIsTopDownRgb)
{
    // Two rows of two pixels, bottom-up in blue, green, red order.
    BYTE picture[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // The buffer is converted in place even though the file cannot be created, so a caller must
    // not go on using it as a bottom-up picture after SaveJpeg.
    EXPECT_FALSE(CStillImageExporter::SaveJpeg(picture, 2, 2, 95, "/nonexistent-folder/x.jpg"));
    // The last row, 7 to 12, comes first, and each pixel is reversed: 7 8 9 becomes 9 8 7.
    const BYTE expected[12] = {9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4};
    EXPECT_EQ(0, std::memcmp(picture, expected, sizeof picture));
}

TEST(StillImageExporterTest, DoublingBlendsTheLastColumnWithItself)
{
    // The largest value is 351 * 2 / 3 + 2 = 236, so nothing wraps in a byte.
    std::vector<BYTE> src(352 * 3 * 2);
    for (int x = 0; x < 352; ++x)
        for (int y = 0; y < 2; ++y)
            for (int c = 0; c < 3; ++c)
                src[(y * 352 + x) * 3 + c] = BYTE(x * 2 / 3 + c);
    std::vector<BYTE> dst(704 * 3 * 2);
    ASSERT_TRUE(CStillImageExporter::Resize(src.data(), dst.data(), 352, 2, 704, 2));
    // Target column 702 falls exactly on source column 351. Column 703 would lie between 351 and a
    // column 352 that does not exist, so it has to repeat 351 rather than read into the next row.
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_EQ(dst[703 * 3 + c], src[351 * 3 + c]);
        EXPECT_EQ(dst[702 * 3 + c], src[351 * 3 + c]);
        // Column 1 lies half way between source pixels 0 and 1.
        EXPECT_EQ(dst[1 * 3 + c], (src[c] + src[3 + c]) / 2);
    }
    // Shrinking never reads past the source.
    std::vector<BYTE> small(7 * 3 * 1);
    EXPECT_TRUE(CStillImageExporter::Resize(src.data(), small.data(), 352, 2, 7, 1));
}

TEST(StillImageExporterTest, PrintingGoesToThePdfFile)
{
    TempFolder dir;
    const std::string pdf = dir / "still.pdf";
    // Sends printing to a file, so no printer is needed. The setting belongs to no exporter
    // object, so it is cleared below before any ASSERT can leave the test early.
    AfxSetPrintToFile(pdf.c_str());
    const std::vector<BYTE> yuv = Pattern(352, 240);
    const CString texts[CStillImageExporter::PRINT_TEXTS] = {"100 (Head office)",
                                                             "2026-12-15 01:40:00", "CAM 01", ""};
    CStillImageExporter exporter;
    // The file path is null because a print does not use one; the picture goes where
    // AfxSetPrintToFile points.
    EXPECT_TRUE(exporter.Export(yuv.data(), 352, 240, 704, 480, CStillImageExporter::MODE_PRINT,
                                nullptr, "bottom", "top", nullptr, texts));
    AfxSetPrintToFile(nullptr);
    std::filesystem::create_directories("screenshots");
    std::filesystem::copy_file(pdf, "screenshots/still-print.pdf",
                               std::filesystem::copy_options::overwrite_existing);
    const std::string file = ReadAll(pdf);
    ASSERT_GT(file.size(), 1000u);
    EXPECT_EQ(file.compare(0, 5, "%PDF-"), 0);
    // One page, the picture on it.
    EXPECT_NE(file.find("/Count 1"), std::string::npos);
    EXPECT_NE(file.find("/Image"), std::string::npos);
}

TEST(JpegAdditionsTest, HeaderBufferReadsWhatComesAndFreesOnce)
{
    TempFolder dir;
    // 600 bytes is less than a full header. Since 7 and 256 share no factor, the values repeat
    // only after 256 bytes, so data copied to a wrong offset would be noticed.
    std::string bytes(600, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    WriteAll(dir / "short.hdr", bytes);
    FILE* f = std::fopen((dir / "short.hdr").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // A short file makes the read return false, yet the bytes that did arrive are kept in the
    // buffer, as the comparison below shows.
    EXPECT_FALSE(JpegHeaderRead(f));
    std::fclose(f);
    ASSERT_NE(JpegHeaderBuffer(), nullptr);
    EXPECT_EQ(0, std::memcmp(JpegHeaderBuffer(), bytes.data(), bytes.size()));

    bytes.resize(JPEG_HEADER_BYTES, 'x');
    WriteAll(dir / "whole.hdr", bytes);
    f = std::fopen((dir / "whole.hdr").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // This read starts while the buffer of the first one is still held, so reading again without a
    // free in between must work.
    EXPECT_TRUE(JpegHeaderRead(f));
    std::fclose(f);
    JpegHeaderFree();
    EXPECT_EQ(JpegHeaderBuffer(), nullptr);
    // The first free sets the pointer to null, which makes this second one harmless.
    JpegHeaderFree();
    EXPECT_EQ(JpegHeaderBuffer(), nullptr);
}

TEST(JpegAdditionsTest, PackedRowsBecomeFullWidthPlanesInEitherOrder)
{
    // With even set, bytes 0 and 2 of 10 20 30 40 are luma, giving Y 10 30, Cb 20 and Cr 40.
    // Otherwise luma is in bytes 1 and 3, giving Y 20 40, Cb 10 and Cr 30. The pair has one chroma
    // value of each kind, which is repeated for both columns.
    struct Case
    {
        bool even;
        BYTE y[2], cb[2], cr[2];
    } cases[] = {{true, {10, 30}, {20, 20}, {40, 40}}, {false, {20, 40}, {10, 10}, {30, 30}}};
    for (const Case& c : cases)
    {
        // No compressor is created; the struct is zeroed and the width is the only field filled
        // in, as the conversion is called directly.
        jpeg_compress_struct cinfo{};
        cinfo.image_width = 2;
        BYTE in[4] = {10, 20, 30, 40};
        BYTE planes[3][2] = {};
        JSAMPROW inRows[1] = {in};
        // libjpeg's layout for planes: one array of row pointers for each component, here with a
        // single row each.
        JSAMPROW rows[3][1] = {{planes[0]}, {planes[1]}, {planes[2]}};
        JSAMPARRAY out[3] = {rows[0], rows[1], rows[2]};
        JC_YDataIsEvenIndex(c.even);
        yuv422_packed_convert(&cinfo, inRows, out, 0, 1);
        EXPECT_EQ(0, std::memcmp(planes[0], c.y, 2)) << c.even;
        EXPECT_EQ(0, std::memcmp(planes[1], c.cb, 2)) << c.even;
        EXPECT_EQ(0, std::memcmp(planes[2], c.cr, 2)) << c.even;
    }
    // The byte order is a setting outside cinfo and stays in force after the call, so the value
    // from the last case must not reach later tests.
    JC_YDataIsEvenIndex(true);
}
