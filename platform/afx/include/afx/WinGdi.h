// Win32-shaped GDI: pens, brushes, fonts, bitmaps, regions, palettes and device contexts,
// drawn with Qt's raster painter into images in memory. Any thread may draw into its own
// memory contexts; a window's context belongs to the UI thread.
#pragma once

#include "win/WinTypes.h"
#include "win/WinError.h"

// ---- records kept with their Win32 sizes (they are read from and written to files) ----
#pragma pack(push, 1)
typedef struct tagBITMAPFILEHEADER
{
    // One-byte packing matters here: with default alignment two bytes of padding would follow this
    // WORD, the record would grow from 14 to 16 bytes, and the later fields would miss their
    // places in the file.
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    // Counts from the start of the file, so a 24-bit picture without a colour table has 14 + 40 =
    // 54 here.
    DWORD bfOffBits;
} BITMAPFILEHEADER, *LPBITMAPFILEHEADER;
#pragma pack(pop)

// Needs no packing: the two WORDs together fill one 4-byte slot, so the fields fall on natural
// boundaries and add up to 40 bytes.
typedef struct tagBITMAPINFOHEADER
{
    DWORD biSize;
    LONG biWidth;
    // The sign carries the row order of a DIB: positive means the bottom row comes first, negative
    // the top row. Take the absolute value before using it as a row count.
    LONG biHeight;
    WORD biPlanes;
    // Together with the width this fixes the row stride, which a DIB rounds up to 4 bytes: 5
    // pixels at 24 bits need 15 bytes and occupy 16.
    WORD biBitCount;
    DWORD biCompression;
    // May be 0 for BI_RGB pictures, so a reader has to work the size out from the stride and the
    // height.
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    // 0 stands for the full table at 8 bits or fewer, so an 8-bit picture with 0 here has 256
    // entries.
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER, *LPBITMAPINFOHEADER;

// Blue comes first, while PALETTEENTRY starts with red; converting between the two needs a swap of
// red and blue, not a plain copy of the 4 bytes.
typedef struct tagRGBQUAD
{
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD;

// The one-element array stands for a table of variable length, so sizeof covers one colour only.
// Allocate the header plus 4 bytes per entry: 256 colours take 40 + 1024 = 1064 bytes.
typedef struct tagBITMAPINFO
{
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
} BITMAPINFO, *LPBITMAPINFO;

typedef struct tagPALETTEENTRY
{
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
} PALETTEENTRY, *LPPALETTEENTRY;

// Variable length like BITMAPINFO: 4 bytes of header and 4 per entry, so 16 colours need 68 bytes,
// and palNumEntries must match what was allocated.
typedef struct tagLOGPALETTE
{
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
} LOGPALETTE, *LPLOGPALETTE;

// Contains a pointer, so its size changes with the pointer width (24 bytes with 4-byte pointers,
// 32 with 8-byte ones); it describes a bitmap in memory and is no file record.
typedef struct tagBITMAP
{
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
} BITMAP, *LPBITMAP;

#define LF_FACESIZE 32
typedef struct tagLOGFONTA
{
    // By the Win32 convention a negative value asks for a character height and a positive one for
    // a cell height including internal leading; 9 points at 96 pixels per inch is -12.
    LONG lfHeight;
    LONG lfWidth;
    // In tenths of a degree, so 900 is a quarter turn.
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    // The terminating null counts, which leaves 31 characters for the name.
    CHAR lfFaceName[LF_FACESIZE];
} LOGFONTA, LOGFONT, *LPLOGFONT;

typedef struct tagLOGBRUSH
{
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
} LOGBRUSH, *LPLOGBRUSH;

typedef struct tagLOGPEN
{
    UINT lopnStyle;
    // A pen has a single width, taken from x; y has no meaning.
    POINT lopnWidth;
    COLORREF lopnColor;
} LOGPEN, *LPLOGPEN;

typedef struct tagTEXTMETRICA
{
    // The sum of ascent and descent. External leading is not part of it and has to be added for
    // the distance between lines.
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
} TEXTMETRICA, TEXTMETRIC, *LPTEXTMETRIC;

// These checks stop the build when a basic type has the wrong width: a LONG of 8 bytes, as plain
// long is on 64-bit Linux, would break the header layouts and with them the reading of files.
static_assert(sizeof(BITMAPFILEHEADER) == 14, "BITMAPFILEHEADER is 14 bytes");
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER is 40 bytes");
static_assert(sizeof(RGBQUAD) == 4 && sizeof(PALETTEENTRY) == 4, "colour entries are 4 bytes");
static_assert(sizeof(LOGFONTA) == 60, "LOGFONTA is 60 bytes");

// ---- constants ----
#define BI_RGB 0L
#define BI_RLE8 1L
#define BI_RLE4 2L
#define BI_BITFIELDS 3L
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1
#define CBM_INIT 0x04L

// Raster operations (ternary codes: bits 16-23 give the result for each pattern/source/dest)
#define SRCCOPY 0x00CC0020u
// The result byte follows from pattern 0xF0, source 0xCC and destination 0xAA. Source OR
// destination gives 0xEE here, AND gives 0x88 for SRCAND, and XOR gives 0x66 for SRCINVERT.
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u
#define SRCINVERT 0x00660046u
#define SRCERASE 0x00440328u
#define NOTSRCCOPY 0x00330008u
#define NOTSRCERASE 0x001100A6u
#define MERGECOPY 0x00C000CAu
#define MERGEPAINT 0x00BB0226u
#define PATCOPY 0x00F00021u
// Combines three operands, pattern OR inverted source OR destination: 0xF0 | 0x33 | 0xAA = 0xFB.
#define PATPAINT 0x00FB0A09u
#define PATINVERT 0x005A0049u
#define DSTINVERT 0x00550009u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u

#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_DELETESCANS COLORONCOLOR

#define TRANSPARENT 1
#define OPAQUE 2

// Each mode is one more than the result bits for pen 1100 and destination 1010: R2_XORPEN is 0110
// + 1 = 7 and R2_COPYPEN is 1100 + 1 = 13.
#define R2_BLACK 1
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_COPYPEN 13
#define R2_WHITE 16

#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6

#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2

#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900

// Zero names the ANSI set, not the default one, so a LOGFONT that was merely cleared asks for
// ANSI_CHARSET.
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define HANGUL_CHARSET 129
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define OEM_CHARSET 255

#define OUT_DEFAULT_PRECIS 0
#define OUT_TT_PRECIS 4
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
// The family sits in the upper four bits and the pitch in the lowest two, so they are ORed into
// one byte: FIXED_PITCH | FF_MODERN is 0x31.
#define FF_DONTCARE (0 << 4)
#define FF_ROMAN (1 << 4)
#define FF_SWISS (2 << 4)
#define FF_MODERN (3 << 4)
#define FF_SCRIPT (4 << 4)
#define FF_DECORATIVE (5 << 4)

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
#define DC_BRUSH 18
#define DC_PEN 19

#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
// A memory context has its own type number, so a test for OBJ_DC alone does not match it.
#define OBJ_MEMDC 10

#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
// Contains the bit of TA_RIGHT, as TA_BASELINE contains that of TA_BOTTOM. Mask with TA_CENTER or
// TA_BASELINE and compare the whole value; a test of a single bit would take centred text for
// right-aligned.
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

// DrawText formats
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
// Vertical centring and DT_BOTTOM take effect only together with DT_SINGLELINE.
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
// Measures instead of drawing: the rectangle is adjusted to the text, which is why DrawText takes
// it as writable.
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
#define DT_MODIFYSTRING 0x00010000
#define DT_RTLREADING 0x00020000
#define DT_WORD_ELLIPSIS 0x00040000

// Region combination and results
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
// The one mode here where the order of the sources matters: it keeps the part of the first that
// lies outside the second.
#define RGN_COPY 5
#define RGN_ERROR 0
#define ERROR 0
// An empty region is a successful result with a nonzero code, so a test against 0 finds failure
// but not emptiness.
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3

// Colours use only the low 24 bits, so this value cannot be mistaken for a real one.
#define CLR_INVALID 0xFFFFFFFFu
#define GDI_ERROR 0xFFFFFFFFu
// The cast through intptr_t widens -1 to pointer size before it becomes a handle. It is not null,
// so a null check does not catch it.
#define HGDI_ERROR ((HGDIOBJ)(intptr_t)-1)

// Edges for DrawEdge
#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
// Each named edge joins one outer and one inner border: raised is 0x5, sunken 0xA, etched 0x6 and
// bump 0x9.
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)

// System colours
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_BTNHILIGHT COLOR_BTNHIGHLIGHT

// Pixels per inch, the factor that turns points into pixels: 12 points at 96 are 12 * 96 / 72 =
// 16.
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define RASTERCAPS 38
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113

// ---- objects ----
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* lp);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb);
// The arguments follow the field order of LOGFONTA, so a call and a filled-in record can be
// compared item by item.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face);
#define CreateFont CreateFontA
HFONT CreateFontIndirectA(const LOGFONTA* lf);
#define CreateFontIndirect CreateFontIndirectA
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
// Hands the address of the pixels back through bits. That memory belongs to the bitmap, so the
// pointer must not be used after the bitmap is deleted.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* bmi, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
// A device bitmap of the header's size; with CBM_INIT it starts with the DIB's pixels.
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* bmi, UINT usage);
// Copies lines rows of a bitmap, from row start counted as the DIB counts them (from the bottom
// for a positive height), into bits as 24- or 32-bit DIB rows padded to 4 bytes. Without bits it
// only fills in the header's image size. The number of rows copied, 0 on failure.
int GetDIBits(HDC hdc, HBITMAP bmp, UINT start, UINT lines, void* bits, BITMAPINFO* bmi,
              UINT usage);
HPALETTE CreatePalette(const LOGPALETTE* lp);
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rc);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int w, int h);
HRGN CreatePolygonRgn(const POINT* pts, int count, int fillMode);
#define ALTERNATE 1
#define WINDING 2
// The destination must already be a region; its former shape is replaced, and the return value is
// one of the region result codes above.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
int OffsetRgn(HRGN rgn, int dx, int dy);
BOOL PtInRegion(HRGN rgn, int x, int y);
BOOL RectInRegion(HRGN rgn, const RECT* rc);
BOOL EqualRgn(HRGN a, HRGN b);
int GetRgnBox(HRGN rgn, LPRECT rc);
// Select an object out of its context before deleting it.
BOOL DeleteObject(HGDIOBJ obj);
HGDIOBJ GetStockObject(int which);
int GetObjectA(HGDIOBJ obj, int size, LPVOID out);
// The macro replaces the bare word wherever it appears later, methods of that name included, so a
// declaration and its callers must both see this header. The same holds for the other unsuffixed
// names.
#define GetObject GetObjectA
DWORD GetObjectType(HGDIOBJ obj);
UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, LPPALETTEENTRY entries);
LONG GetBitmapBits(HBITMAP bmp, LONG size, LPVOID bits);

COLORREF GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);

// ---- device contexts ----
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
// Returns the object that was selected before. Callers keep it and select it again before they
// delete their own, so that the context never holds a dead handle.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL forceBackground);
UINT RealizePalette(HDC hdc);
int SaveDC(HDC hdc);
// Takes the number SaveDC returned, or a negative one counted back from the latest state, -1 being
// the last. Going back to an earlier state also drops those saved after it.
BOOL RestoreDC(HDC hdc, int saved);
int GetDeviceCaps(HDC hdc, int index);

COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
int SetROP2(HDC hdc, int mode);
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);
UINT SetTextAlign(HDC hdc, UINT align);
// The origins combine as device = logical - window origin + viewport origin: with window x 10 and
// viewport x 100, logical 15 lands on device 105.
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old);
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT old);
BOOL GetViewportOrgEx(HDC hdc, LPPOINT org);
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old);
BOOL GetWindowOrgEx(HDC hdc, LPPOINT org);

// A null region removes the clipping, whereas IntersectClipRect and ExcludeClipRect only narrow
// what is there.
int SelectClipRgn(HDC hdc, HRGN rgn);
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
int GetClipBox(HDC hdc, LPRECT rc);

// ---- drawing ----
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old);
// Starts at the current position, leaves out the end pixel, and makes the end point the new
// position, so chained calls join up.
BOOL LineTo(HDC hdc, int x, int y);
BOOL Polyline(HDC hdc, const POINT* pts, int count);
BOOL Polygon(HDC hdc, const POINT* pts, int count);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int w, int h);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
int FillRect(HDC hdc, const RECT* rc, HBRUSH brush);
int FrameRect(HDC hdc, const RECT* rc, HBRUSH brush);
BOOL InvertRect(HDC hdc, const RECT* rc);
BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush);
BOOL DrawEdge(HDC hdc, LPRECT rc, UINT edge, UINT flags);
// Draws by XOR, so a second call with the same rectangle removes the first; calls have to come in
// pairs with unchanged coordinates.
BOOL DrawFocusRect(HDC hdc, const RECT* rc);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC hdc, int x, int y);
BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
BOOL BitBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                DWORD rop);
BOOL TransparentBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                    UINT transparent);
// ySrc counts from the bottom of the picture as on Win32, whatever the row order in memory.
int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD w, DWORD h, int xSrc, int ySrc, UINT startScan,
                      UINT lines, const void* bits, const BITMAPINFO* bmi, UINT usage);
int StretchDIBits(HDC hdc, int x, int y, int w, int h, int xSrc, int ySrc, int srcW, int srcH,
                  const void* bits, const BITMAPINFO* bmi, UINT usage, DWORD rop);

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int count);
#define TextOut TextOutA
BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rc, LPCSTR text, UINT count,
                 const INT* dx);
#define ExtTextOut ExtTextOutA
// A count of -1 means the text ends at its null character. The result is the height of the text, 0
// on failure.
int DrawTextA(HDC hdc, LPCSTR text, int count, LPRECT rc, UINT format);
#define DrawText DrawTextA
BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, LPSIZE size);
#define GetTextExtentPoint32 GetTextExtentPoint32A
BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRIC tm);
#define GetTextMetrics GetTextMetricsA

// ---- printing: a document of pages on a printer context ----
typedef struct tagDOCINFOA
{
    int cbSize;
    LPCSTR lpszDocName;
    LPCSTR lpszOutput;
    LPCSTR lpszDatatype;
    DWORD fwType;
} DOCINFO, DOCINFOA, *LPDOCINFO;
#define SP_ERROR (-1)
// Opens the document; each page then goes between StartPage and EndPage, and EndDoc finishes the
// job, or AbortDoc gives it up.
int StartDocA(HDC hdc, const DOCINFOA* info);
#define StartDoc StartDocA
int EndDoc(HDC hdc);
int AbortDoc(HDC hdc);
int StartPage(HDC hdc);
int EndPage(HDC hdc);

// ---- rectangles ----
BOOL SetRect(LPRECT rc, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT rc);
BOOL CopyRect(LPRECT dst, const RECT* src);
BOOL IsRectEmpty(const RECT* rc);
// Left and top belong to the rectangle, right and bottom do not: from 0 to 10, x = 9 is inside and
// x = 10 is outside, so adjoining rectangles share no point.
BOOL PtInRect(const RECT* rc, POINT pt);
BOOL OffsetRect(LPRECT rc, int dx, int dy);
// Moves both opposite sides, so the width grows by twice dx; negative values shrink the rectangle.
BOOL InflateRect(LPRECT rc, int dx, int dy);
// FALSE and an empty destination when the two do not overlap; rectangles that merely touch count
// as not overlapping.
BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b);
BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b);
BOOL EqualRect(const RECT* a, const RECT* b);

// ---- icons and state drawing ----
typedef struct _ICONINFO
{
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask; // white where the icon is transparent
    HBITMAP hbmColor;
} ICONINFO, *PICONINFO;
HICON CreateIconIndirect(PICONINFO info);
// New bitmaps the caller deletes.
BOOL GetIconInfo(HICON icon, PICONINFO info);
BOOL DestroyIcon(HICON icon);
#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003
BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flicker,
                UINT flags);
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);

#define DST_COMPLEX 0x0000
#define DST_TEXT 0x0001
#define DST_PREFIXTEXT 0x0002
#define DST_ICON 0x0003
#define DST_BITMAP 0x0004
#define DSS_NORMAL 0x0000
// The state bits lie above the kind of data, so the two are ORed: DST_ICON | DSS_DISABLED is 0x23.
#define DSS_DISABLED 0x0020
typedef BOOL(CALLBACK* DRAWSTATEPROC)(HDC hdc, LPARAM data, WPARAM wData, int cx, int cy);
// Icons (data = HICON) and bitmaps (data = HBITMAP), plain or greyed (DSS_DISABLED).
BOOL DrawStateA(HDC hdc, HBRUSH brush, DRAWSTATEPROC proc, LPARAM data, WPARAM wData, int x, int y,
                int cx, int cy, UINT flags);
#define DrawState DrawStateA
