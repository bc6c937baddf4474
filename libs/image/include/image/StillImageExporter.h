// Still pictures of one decoded frame: converted to 24-bit colour, scaled, captioned, then saved
// as a BMP or JPEG file or printed. Stateless: construct one where it is needed.
//
// The working picture has 3 bytes per pixel in the order blue, green, red and rows of exactly
// width x 3 bytes; Export turns it bottom-up (row 0 is the bottom row), as a DIB holds it. Rows
// are padded to 4 bytes only where a GDI call or the BMP file wants them, so any width works.
#pragma once

#include "afx/String.h"
#include "win/WinTypes.h"

class CDC;

class CStillImageExporter
{
public:
    enum
    {
        MODE_BMP = 1,
        MODE_PRINT = 2,
        MODE_JPEG = 3
    };
    // The quality of saved JPEG pictures.
    static constexpr int JPEG_QUALITY = 95;
    // Pictures beyond this side are refused: a frame of any camera fits, and the size of the
    // work pictures stays far from overflowing.
    static constexpr int MAX_SIDE = 8192;
    // Print texts: site, time, camera and one more that only counts for the caption's width.
    static constexpr int PRINT_TEXTS = 4;

    CStillImageExporter() = default;
    virtual ~CStillImageExporter() = default;

    // Any thread (printing: the user-interface thread). Converts the YUV 4:2:2 picture (Y0 U Y1
    // V) of srcW x srcH, scales it to dstW x dstH, burns in the captions (either may be null) and
    // writes it by nMode (MODE_*: lpszPath for BMP and JPEG, the print texts for printing; other
    // modes write nothing). FALSE when a size is out of range, the picture could not be written
    // or printing was cancelled.
    BOOL Export(const BYTE* pYuv, int srcW, int srcH, int dstW, int dstH, int nMode,
                LPCTSTR lpszPath, LPCTSTR lpszBottom, LPCTSTR lpszTopRight, CDC* pDC,
                const CString* pPrintTexts);

    // Swaps row i with row rows - 1 - i. FALSE for a null picture.
    static BOOL FlipVertical(BYTE* pPicture, int nRowBytes, int nRows);
    // Linear scaling in 1/1024 steps, one pass per axis. FALSE when a size is out of range or
    // the intermediate picture cannot be allocated.
    static BOOL Resize(const BYTE* pSrc, BYTE* pDst, int srcW, int srcH, int dstW, int dstH);
    // Draws the bottom text at the lower left and the other at the upper right, white with a
    // black outline, into the bottom-up picture. FALSE when the bitmap cannot be made.
    static BOOL DrawCaptions(BYTE* pPicture, int nWidth, int nHeight, LPCTSTR lpszBottom,
                             LPCTSTR lpszTopRight, CDC* pDC);
    // Writes the bottom-up picture as a 24-bit BMP file (saved whole or not at all).
    static BOOL SaveBmp(const BYTE* pPicture, int nWidth, int nHeight, LPCTSTR lpszPath);
    // Turns the bottom-up picture top-down and into red, green, blue order (the caller's buffer
    // is changed), then writes it as a JPEG file (saved whole or not at all).
    static BOOL SaveJpeg(BYTE* pPicture, int nWidth, int nHeight, int nQuality, LPCTSTR lpszPath);
    // User-interface thread: prints one page on the printer the operator chooses. FALSE when
    // the dialog is cancelled.
    static BOOL Print(const BYTE* pPicture, int nWidth, int nHeight, CDC* pDC,
                      const CString* pPrintTexts);
    static BOOL SwapRedBlue(BYTE* pPicture, int nWidth, int nHeight);
    // The site, time and camera lines from (x, y) on the printer context.
    static void PrintCaptionLines(const CString* pPrintTexts, int x, int y, CDC* pDC);
    // The width of the longest print text followed by 20 blanks, in the context's font.
    static int CaptionWidth(const CString* pPrintTexts, CDC* pDC);

    // The caption font's height for a picture of this width.
    static int CaptionFontHeight(int nWidth);
    // Bytes of one BMP row: width x 3 rounded up to a multiple of 4.
    static int BmpRowBytes(int nWidth);
    static bool ValidSize(int nWidth, int nHeight);
};
