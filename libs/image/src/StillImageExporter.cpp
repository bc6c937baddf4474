/*
 * Turns a YUV 4:2:2 frame into a scaled, captioned still and saves it as BMP or JPEG or prints it.
 * The export first converts the frame to blue-first, bottom-up rows, the layout that captioning,
 * BMP saving and printing rely on; JPEG saving turns it back just before compression. Pictures
 * pass between the steps without row padding, and padding to 4 bytes is added only for GDI calls
 * and the BMP file.
 */
#include "image/StillImageExporter.h"

#include "afx/DC.h"
#include "afx/PrintDialog.h"
#include "afx/WinGdi.h"
#include "image/ColorConversion.h"
#include "lang/LangManager.h"
#include "win/AtomicFileWriter.h"

#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Fixed-point scaling works in 1/1024 steps.
constexpr int kScaleOne = 1024;
// The work pictures get this much beyond their pixels.
constexpr size_t kWorkSlack = 1024;
// These sizes serve both as the byte counts written to a BMP file and as the offset of its pixels,
// 14 + 40 = 54.
constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kInfoHeaderBytes = 40;
// Blanks after the longest print text when the caption block is centred.
constexpr int kCaptionBlanks = 20;
// Printed caption font and line spacing, in printer pixels.
constexpr int kPrintFontHeight = 100;
constexpr int kPrintLineGap = 10;
// Where the separator and the value of a printed caption line start, in blanks.
constexpr int kPrintSeparatorColumn = 15;
constexpr int kPrintValueColumn = 19;
// The page is laid out as if it were 1024 x 768 (portrait) or 768 x 1024 pixels.
constexpr int kReferenceLong = 1024;
constexpr int kReferenceShort = 768;
constexpr COLORREF kBarColour = 0xFF0000; // blue
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xFFFFFF;

size_t PixelBytes(int width, int height)
{
    return size_t(width) * size_t(height) * 3;
}

// The positive height tells GDI that the first row in memory is the bottom one, so pictures
// described by this must already be flipped.
BITMAPINFO DibInfo(int width, int height)
{
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = width;
    bmi.bmiHeader.biHeight = height; // bottom-up
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 24;
    bmi.bmiHeader.biCompression = BI_RGB;
    return bmi;
}

// The picture with each row padded to 4 bytes, as DIB calls read it.
std::vector<BYTE> PaddedRows(const BYTE* pPicture, int width, int height)
{
    const size_t row = size_t(width) * 3;
    const size_t padded = size_t(CStillImageExporter::BmpRowBytes(width));
    std::vector<BYTE> out(padded * size_t(height), 0);
    for (int y = 0; y < height; ++y)
        std::memcpy(out.data() + padded * y, pPicture + row * y, row);
    return out;
}

// The reverse of PaddedRows: at width 5 it takes 15 bytes from each 16-byte row and skips the
// last.
void UnpadRows(const std::vector<BYTE>& padded, BYTE* pPicture, int width, int height)
{
    const size_t row = size_t(width) * 3;
    const size_t stride = size_t(CStillImageExporter::BmpRowBytes(width));
    for (int y = 0; y < height; ++y)
        std::memcpy(pPicture + row * y, padded.data() + stride * y, row);
}

bool HasText(LPCTSTR text)
{
    return text && *text;
}

// The caller owns the font, and must select it out of its DC before deleting it.
HFONT MakeFont(int height)
{
    const CString face = CLangManager::LoadString("_IDS_MSG_FONT");
    return ::CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, face);
}

// Measures with the font selected in hdc at that moment, so select the right one first.
SIZE TextSize(HDC hdc, const CString& text)
{
    SIZE size{};
    ::GetTextExtentPoint32(hdc, text, text.GetLength(), &size);
    return size;
}

// Text in white over a one-pixel black outline: (x, y) is where the white text goes.
void OutlinedText(HDC hdc, int x, int y, const CString& text)
{
    // The four shifted black copies go first and the white text covers their middle, leaving only
    // a rim. This needs the transparent background mode; otherwise each copy would paint its box
    // over the earlier ones.
    static constexpr int kAround[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    ::SetTextColor(hdc, kBlack);
    for (const auto& d : kAround)
        ::TextOut(hdc, x + d[0], y + d[1], text, text.GetLength());
    ::SetTextColor(hdc, kWhite);
    ::TextOut(hdc, x, y, text, text.GetLength());
}

// libjpeg's own handler ends the process on a library error; this one returns to the save.
struct JpegError
{
    // Must stay the first member: JpegFail casts the jpeg_error_mgr pointer held by cinfo back to
    // JpegError.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// libjpeg expects error_exit not to return. The jump is valid only while the CompressJpeg call
// that filled err.jump is still running.
[[noreturn]] void JpegFail(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(err->jump, 1);
}

// Compresses the top-down RGB picture into memory. False on a library error.
bool CompressJpeg(const BYTE* pRgb, int width, int height, int quality, std::string& out)
{
    jpeg_compress_struct cinfo{};
    JpegError err{};
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegFail;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Set before the first libjpeg call that can fail, so that JpegFail has somewhere to land. The
    // first pass returns 0 and carries on; a jump comes back here with 1.
    if (setjmp(err.jump))
    {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return false;
    }
    jpeg_create_compress(&cinfo);
    // With a null buffer libjpeg allocates the memory itself, and this function has to free it.
    // Pointer and size are final only after jpeg_finish_compress, which is why the copy into out
    // waits until then.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set before this call. Quality comes after
    // it, because the defaults would overwrite the quantisation tables.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, FALSE);
    jpeg_start_compress(&cinfo, TRUE);
    const size_t row = size_t(width) * 3;
    while (cinfo.next_scanline < cinfo.image_height)
    {
        // JSAMPROW is not const, but compression only reads the samples.
        JSAMPROW rows[1] = {const_cast<JSAMPLE*>(pRgb + row * cinfo.next_scanline)};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    out.assign(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return true;
}
} // namespace

// The other methods rely on this check before they multiply sides, so MAX_SIDE must stay low
// enough for a row's byte count to fit an int.
bool CStillImageExporter::ValidSize(int nWidth, int nHeight)
{
    return nWidth > 0 && nHeight > 0 && nWidth <= MAX_SIDE && nHeight <= MAX_SIDE;
}

// Rounds three bytes per pixel up to a multiple of 4. Width 5 needs 15 bytes: 5 * 24 / 32 is 3
// whole words, the remainder adds one, and the result is 16. Width 4 fills exactly 3 words, 12
// bytes.
int CStillImageExporter::BmpRowBytes(int nWidth)
{
    return 4 * (nWidth * 24 / 32 + (nWidth % 4 ? 1 : 0));
}

// The limits are inclusive: width 500 still gets 16, 501 gets 20.
int CStillImageExporter::CaptionFontHeight(int nWidth)
{
    if (nWidth <= 200)
        return 12;
    if (nWidth <= 500)
        return 16;
    if (nWidth <= 700)
        return 20;
    return 25;
}

BOOL CStillImageExporter::Export(const BYTE* pYuv, int srcW, int srcH, int dstW, int dstH,
                                 int nMode, LPCTSTR lpszPath, LPCTSTR lpszBottom,
                                 LPCTSTR lpszTopRight, CDC* pDC, const CString* pPrintTexts)
{
    if (!pYuv || !ValidSize(srcW, srcH) || !ValidSize(dstW, dstH))
        return FALSE;
    // Zeroed: an odd width leaves its last column to the conversion's discretion.
    std::vector<BYTE> source(size_t(srcW) * srcH * 4 + kWorkSlack, 0);
    std::vector<BYTE> picture(size_t(dstW) * dstH * 4 + kWorkSlack, 0);
    CColorConversion::YUV422_to_RGB24(pYuv, source.data(), srcW, srcH);
    // The conversion gives red first; the working picture is in DIB order.
    SwapRedBlue(source.data(), srcW, srcH);
    // Done before the captions are drawn, because GDI takes the first row as the bottom one;
    // without the flip the picture would be upside down against its text.
    FlipVertical(source.data(), srcW * 3, srcH);
    Resize(source.data(), picture.data(), srcW, srcH, dstW, dstH);
    DrawCaptions(picture.data(), dstW, dstH, lpszBottom, lpszTopRight, pDC);
    switch (nMode)
    {
        case MODE_BMP:
            return lpszPath && SaveBmp(picture.data(), dstW, dstH, lpszPath);
        case MODE_PRINT:
            return Print(picture.data(), dstW, dstH, pDC, pPrintTexts);
        case MODE_JPEG:
            // SaveJpeg rearranges the picture in place, which does no harm here because nothing
            // uses it afterwards.
            return lpszPath && SaveJpeg(picture.data(), dstW, dstH, JPEG_QUALITY, lpszPath);
        default:
            // Any other mode counts as success, although the finished picture goes nowhere.
            return TRUE;
    }
}

// Swaps rows from the outside inwards through one spare row. Of 5 rows, 0 changes with 4 and 1
// with 3, while the middle one stays. No rows or a negative count leaves the picture alone.
BOOL CStillImageExporter::FlipVertical(BYTE* pPicture, int nRowBytes, int nRows)
{
    if (!pPicture)
        return FALSE;
    // Tested before the allocation, since a negative count would turn into a huge size_t.
    if (nRowBytes <= 0)
        return TRUE;
    std::vector<BYTE> spare(static_cast<size_t>(nRowBytes));
    for (int i = 0; i < nRows / 2; ++i)
    {
        BYTE* a = pPicture + size_t(nRowBytes) * i;
        BYTE* b = pPicture + size_t(nRowBytes) * (nRows - 1 - i);
        std::memcpy(spare.data(), a, spare.size());
        std::memcpy(a, b, spare.size());
        std::memcpy(b, spare.data(), spare.size());
    }
    return TRUE;
}

// Scales in two passes, blending two neighbouring pixels in each: first every source row to the
// new width, then the columns to the new height. Only two samples are blended however far the
// picture shrinks, so going from 8 columns to 2 reads columns 0 and 4 and ignores the others.
BOOL CStillImageExporter::Resize(const BYTE* pSrc, BYTE* pDst, int srcW, int srcH, int dstW,
                                 int dstH)
{
    if (!pSrc || !pDst || !ValidSize(srcW, srcH) || !ValidSize(dstW, dstH))
        return FALSE;
    if (srcW == dstW && srcH == dstH)
    {
        std::memcpy(pDst, pSrc, PixelBytes(srcW, srcH));
        return TRUE;
    }
    std::vector<BYTE> middle;
    try
    {
        middle.resize(PixelBytes(dstW, srcH));
    }
    catch (const std::bad_alloc&)
    {
        // pDst has not been touched yet at this point.
        return FALSE;
    }
    // Horizontal pass: dstW x srcH.
    const int stepX = int(float(kScaleOne) / (float(dstW) / float(srcW)));
    for (int y = 0; y < srcH; ++y)
    {
        const BYTE* in = pSrc + size_t(srcW) * 3 * y;
        BYTE* out = middle.data() + size_t(dstW) * 3 * y;
        for (int k = 0; k < dstW; ++k)
        {
            // g is the source position in 1/1024 pixels. From 4 columns to 8 the step is 512: k =
            // 3 gives 1536, so i = 1 and f = 512, an equal mix of columns 1 and 2. At k = 7, i is
            // 3 and j is held at 3, which repeats the last column.
            const long long g = (long long)k * stepX;
            // Float steps may round up by one; the last pixel is as far as it goes.
            const int i = int(std::min<long long>(g / kScaleOne, srcW - 1));
            const int f = int(g % kScaleOne);
            const int j = std::min(i + 1, srcW - 1);
            for (int c = 0; c < 3; ++c)
                out[k * 3 + c] =
                    BYTE((in[i * 3 + c] * (kScaleOne - f) + in[j * 3 + c] * f) / kScaleOne);
        }
    }
    // Vertical pass: dstW x dstH.
    const int stepY = int(float(kScaleOne) / (float(dstH) / float(srcH)));
    const size_t row = size_t(dstW) * 3;
    for (int k = 0; k < dstH; ++k)
    {
        const long long g = (long long)k * stepY;
        const int i = int(std::min<long long>(g / kScaleOne, srcH - 1));
        const int f = int(g % kScaleOne);
        const int j = std::min(i + 1, srcH - 1);
        // The position is the same for the entire row, so one weight serves all its bytes,
        // whatever channel they belong to.
        const BYTE* a = middle.data() + row * i;
        const BYTE* b = middle.data() + row * j;
        BYTE* out = pDst + row * k;
        for (size_t x = 0; x < row; ++x)
            out[x] = BYTE((a[x] * (kScaleOne - f) + b[x] * f) / kScaleOne);
    }
    return TRUE;
}

// Copies the picture into a bitmap, lets GDI draw the texts there and reads the pixels back. A
// null or empty text is skipped, and with neither text present no GDI object is created.
BOOL CStillImageExporter::DrawCaptions(BYTE* pPicture, int nWidth, int nHeight, LPCTSTR lpszBottom,
                                       LPCTSTR lpszTopRight, CDC* pDC)
{
    if (!pPicture || !ValidSize(nWidth, nHeight))
        return FALSE;
    if (!HasText(lpszBottom) && !HasText(lpszTopRight))
        return TRUE;
    HDC hdcCaller = pDC ? pDC->GetSafeHdc() : nullptr;
    BITMAPINFO bmi = DibInfo(nWidth, nHeight);
    std::vector<BYTE> rows = PaddedRows(pPicture, nWidth, nHeight);
    HBITMAP hBitmap =
        ::CreateDIBitmap(hdcCaller, &bmi.bmiHeader, CBM_INIT, rows.data(), &bmi, DIB_RGB_COLORS);
    if (!hBitmap)
        return FALSE;
    HDC hdc = ::CreateCompatibleDC(hdcCaller);
    HGDIOBJ hOldBitmap = hdc ? ::SelectObject(hdc, hBitmap) : nullptr;
    // Null covers two cases, no DC or a bitmap that could not be selected, so the DC is deleted
    // only if it exists.
    if (!hOldBitmap)
    {
        if (hdc)
            ::DeleteDC(hdc);
        ::DeleteObject(hBitmap);
        return FALSE;
    }
    ::SetBkMode(hdc, TRANSPARENT);
    const int fontHeight = CaptionFontHeight(nWidth);
    HFONT hFont = MakeFont(fontHeight);
    // The old font and bitmap are kept so that they can be selected back before the new ones are
    // deleted; GDI objects should not be deleted while a DC still holds them.
    HGDIOBJ hOldFont = ::SelectObject(hdc, hFont);
    // GDI counts y from the visible top although the rows are stored bottom-up. A 640 x 480
    // picture gets font height 20, so the text starts at y = 458.
    if (HasText(lpszBottom))
        OutlinedText(hdc, 8, nHeight - fontHeight - 2, lpszBottom);
    if (HasText(lpszTopRight))
    {
        const CString text = lpszTopRight;
        // Measured after the caption font is selected, so the text ends 5 pixels from the right
        // edge: at width 640, a text 100 wide starts at 535.
        const int w = TextSize(hdc, text).cx;
        OutlinedText(hdc, nWidth - w - 5, 2, text);
    }
    ::GetDIBits(hdc, hBitmap, 0, UINT(nHeight), rows.data(), &bmi, DIB_RGB_COLORS);
    // The caller's picture is written only here, so each earlier FALSE return leaves it as it was.
    UnpadRows(rows, pPicture, nWidth, nHeight);
    ::SelectObject(hdc, hOldFont);
    ::DeleteObject(hFont);
    ::SelectObject(hdc, hOldBitmap);
    ::DeleteDC(hdc);
    ::DeleteObject(hBitmap);
    return TRUE;
}

BOOL CStillImageExporter::SaveBmp(const BYTE* pPicture, int nWidth, int nHeight, LPCTSTR lpszPath)
{
    if (!pPicture || !lpszPath || !ValidSize(nWidth, nHeight))
        return FALSE;
    const DWORD rowBytes = DWORD(BmpRowBytes(nWidth));
    const DWORD offBits = DWORD(kFileHeaderBytes + kInfoHeaderBytes);
    BITMAPFILEHEADER fh{};
    fh.bfType = 0x4D42; // "BM"
    // The padded row size counts, not width * 3: a 5 x 2 picture gives 54 + 2 * 16 = 86 bytes.
    fh.bfSize = offBits + DWORD(nHeight) * rowBytes;
    fh.bfOffBits = offBits;
    const BITMAPINFO bmi = DibInfo(nWidth, nHeight);
    std::vector<BYTE> rows = PaddedRows(pPicture, nWidth, nHeight);
    win::AtomicFileWriter file;
    if (!file.Open(lpszPath))
        return FALSE;
    if (!file.Write(&fh, kFileHeaderBytes) || !file.Write(&bmi.bmiHeader, kInfoHeaderBytes) ||
        !file.Write(rows.data(), rows.size()))
        return FALSE;
    // Reached only when the file was opened and both headers and the pixels were written, in that
    // order.
    return file.Commit();
}

BOOL CStillImageExporter::SaveJpeg(BYTE* pPicture, int nWidth, int nHeight, int nQuality,
                                   LPCTSTR lpszPath)
{
    if (!pPicture || !lpszPath || !ValidSize(nWidth, nHeight))
        return FALSE;
    // Undoes the DIB layout, because CompressJpeg expects the top row first and red first. The
    // caller's buffer stays changed: saving it a second time would give an upside-down picture
    // with red and blue exchanged.
    FlipVertical(pPicture, nWidth * 3, nHeight);
    SwapRedBlue(pPicture, nWidth, nHeight);
    std::string jpeg;
    // The path is touched only after compression has succeeded, because the || stops at the first
    // failure.
    if (!CompressJpeg(pPicture, nWidth, nHeight, nQuality, jpeg) ||
        !win::SaveFileAtomic(lpszPath, jpeg))
    {
        std::fprintf(stderr, "can't open %s\n", lpszPath);
        return FALSE;
    }
    return TRUE;
}

// Its own inverse, so the same call converts from RGB to DIB order and back.
BOOL CStillImageExporter::SwapRedBlue(BYTE* pPicture, int nWidth, int nHeight)
{
    if (!pPicture)
        return FALSE;
    // Negative sides are raised to 0 before the cast, which would otherwise make them huge counts.
    const size_t pixels = size_t(std::max(nWidth, 0)) * size_t(std::max(nHeight, 0));
    for (size_t i = 0; i < pixels; ++i)
        std::swap(pPicture[i * 3], pPicture[i * 3 + 2]);
    return TRUE;
}

// Returns the widest text with the blanks added, or 0 without texts or a DC. pPrintTexts must
// point to at least PRINT_TEXTS strings.
int CStillImageExporter::CaptionWidth(const CString* pPrintTexts, CDC* pDC)
{
    if (!pPrintTexts || !pDC)
        return 0;
    const CString blanks(' ', kCaptionBlanks);
    int width = 0;
    for (int i = 0; i < PRINT_TEXTS; ++i)
        width = std::max<int>(width, TextSize(pDC->GetSafeHdc(), pPrintTexts[i] + blanks).cx);
    return width;
}

void CStillImageExporter::PrintCaptionLines(const CString* pPrintTexts, int x, int y, CDC* pDC)
{
    if (!pPrintTexts || !pDC)
        return;
    HDC hdc = pDC->GetSafeHdc();
    HFONT hFont = MakeFont(kPrintFontHeight);
    HGDIOBJ hOld = ::SelectObject(hdc, hFont);
    ::SetBkMode(hdc, TRANSPARENT);
    ::SetTextColor(hdc, kBlack);
    // Line and column positions derive from this blank, so it is measured after the print font is
    // selected.
    const SIZE blank = TextSize(hdc, " ");
    static const LPCTSTR kTitles[3] = {"_IDS_PRINT_SITE_TITLE", "_IDS_PRINT_TIME_TITLE",
                                       "_IDS_PRINT_CAMERA_TITLE"};
    const CString separator = CLangManager::LoadString("_IDS_PRINT_SEPARATOR");
    for (int n = 0; n < 3; ++n)
    {
        // A blank 100 high puts the lines at y, y + 110 and y + 220. Columns are counted in blank
        // widths, so separators and values line up whatever the title lengths: a blank 25 wide
        // puts them at x + 375 and x + 475. Index n picks both title and text, so pPrintTexts must
        // follow the order of kTitles.
        const int lineY = y + n * (blank.cy + kPrintLineGap);
        const CString title = CLangManager::LoadString(kTitles[n]);
        ::TextOut(hdc, x, lineY, title, title.GetLength());
        ::TextOut(hdc, x + kPrintSeparatorColumn * blank.cx, lineY, separator,
                  separator.GetLength());
        ::TextOut(hdc, x + kPrintValueColumn * blank.cx, lineY, pPrintTexts[n],
                  pPrintTexts[n].GetLength());
    }
    ::SelectObject(hdc, hOld);
    ::DeleteObject(hFont);
}

// Asks for a printer with the print dialog and draws on the DC it returns; the unnamed CDC
// parameter is not used. Cancelling the dialog returns FALSE.
BOOL CStillImageExporter::Print(const BYTE* pPicture, int nWidth, int nHeight, CDC*,
                                const CString* pPrintTexts)
{
    if (!pPicture || !ValidSize(nWidth, nHeight))
        return FALSE;
    CPrintDialog dialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIESANDCOLLATE | PD_NOPAGENUMS |
                                   PD_HIDEPRINTTOFILE | PD_NOSELECTION);
    if (dialog.DoModal() != IDOK || !dialog.GetPrinterDC())
        return FALSE;
    CDC printer;
    printer.Attach(dialog.GetPrinterDC());
    const LPDEVMODE pMode = dialog.GetDevMode();

    const int pageW = printer.GetDeviceCaps(HORZRES);
    const int pageH = printer.GetDeviceCaps(VERTRES);
    // Without a DEVMODE the page counts as landscape.
    const bool portrait = pMode && pMode->dmOrientation == DMORIENT_PORTRAIT;
    const int refW = portrait ? kReferenceLong : kReferenceShort;
    const int refH = portrait ? kReferenceShort : kReferenceLong;
    // The division is done in whole numbers before the cast, so fractions are dropped: 4800 / 1024
    // gives 4.
    float sx = float(pageW / refW);
    float sy = float(pageH / refH);
    if (sx * 1.5f < pageW * 0.9f && sy * 1.5f < pageH * 0.9f)
    {
        sx *= 1.5f;
        sy *= 1.5f;
    }
    // One factor for both directions keeps the picture's proportions.
    const float s = std::min(sx, sy);

    // Both bars cover the middle 60 percent of the width and are 1 percent of the page high. On a
    // page 5000 high the upper one runs from 450 to 500 and the lower one from 4500 to 4550.
    const RECT upperBar{pageW * 20 / 100, pageH * 10 / 100 - pageH / 100, pageW * 80 / 100,
                        pageH * 10 / 100};
    const int lowerTop = pageH - pageH * 10 / 100;
    const RECT lowerBar{pageW * 20 / 100, lowerTop, pageW * 80 / 100, lowerTop + pageH / 100};
    const int blankH = TextSize(printer.GetSafeHdc(), " ").cy;
    const int x = int(float(pageW) - float(nWidth) * s) / 2;
    // Reserves five text lines below the picture, so picture and captions are centred together. On
    // a page 5000 high, a picture scaled to 2880 and a blank 50 high give (5000 - 2880 - 300) / 2
    // = 910.
    const int y = int(float(pageH) - float(nHeight) * s - float((blankH + 10) * 5)) / 2;
    const int captionX = pPrintTexts ? (pageW - CaptionWidth(pPrintTexts, &printer)) / 2 : 0;

    DOCINFO doc{};
    doc.cbSize = 20;
    doc.lpszDocName = "Printing Image...";
    // Both calls report failure with zero or less, and StartPage is tried only inside a started
    // document.
    if (printer.StartDoc(&doc) > 0 && printer.StartPage() > 0)
    {
        printer.SetStretchBltMode(COLORONCOLOR);
        HBRUSH hBar = ::CreateSolidBrush(kBarColour);
        ::FillRect(printer.GetSafeHdc(), &upperBar, hBar);
        const BITMAPINFO bmi = DibInfo(nWidth, nHeight);
        const std::vector<BYTE> rows = PaddedRows(pPicture, nWidth, nHeight);
        ::StretchDIBits(printer.GetSafeHdc(), x, y, short(int(float(nWidth) * s)),
                        short(int(float(nHeight) * s)), 0, 0, short(nWidth), short(nHeight),
                        rows.data(), &bmi, DIB_RGB_COLORS, SRCCOPY);
        // The captions start 100 printer pixels below the scaled picture: 910 + 2880 + 100 = 3890
        // in the example above.
        if (pPrintTexts)
            PrintCaptionLines(pPrintTexts, captionX, y + int(float(nHeight) * s) + 100, &printer);
        ::FillRect(printer.GetSafeHdc(), &lowerBar, hBar);
        ::DeleteObject(hBar);
        printer.EndPage();
    }
    printer.EndDoc();
    printer.DeleteDC();
    return TRUE;
}
