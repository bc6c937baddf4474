// A device-independent raster kept top-down in memory, read from BMP and GS files and drawn
// onto device contexts. Owned by CImage.
#pragma once

#include "image/DibPalette.h"

#pragma pack(push, 1)
// The image header of a GS file, kept verbatim in memory (40 bytes, little-endian).
struct tagGSIMAGEHEADER
{
    WORD wSize; // always 40
    WORD wBitsPerPixel;
    LONG nWidth;
    LONG nHeight;
    WORD wCellCount;
    WORD wCellWidth;
    WORD wCellHeight;
    WORD wReserved;
    DWORD dwValue1;
    DWORD dwValue2;
    BYTE reserved[12];
};

// The file header of a GS file (128 bytes).
struct tagGSFILEHEADER
{
    WORD wMagic; // "GS"
    WORD wVersion;
    DWORD dwPaletteOffset;
    DWORD dwPixelOffset;
    BYTE reserved[116];
};
#pragma pack(pop)
static_assert(sizeof(tagGSIMAGEHEADER) == 40, "the GS image header is 40 bytes");
static_assert(sizeof(tagGSFILEHEADER) == 128, "the GS file header is 128 bytes");

constexpr WORD GS_MAGIC = 0x5347;
constexpr WORD GS_VERSION = 0x0100;
constexpr WORD BMP_MAGIC = 0x4D42;

class CDibImage
{
public:
    CDibImage();
    virtual ~CDibImage();
    CDibImage(const CDibImage&) = delete;
    CDibImage& operator=(const CDibImage&) = delete;

    virtual BOOL StretchDraw(int x, int y, int w, int h, int srcX, int srcY, int srcW, int srcH,
                             DWORD rop, HDC hdc);
    virtual BOOL ClearCells();
    virtual BOOL SetCells(int cellWidth, int cellHeight, int cellCount);
    virtual BOOL Open(LPCSTR path, CDibPalette* palette, BOOL readPalette);
    virtual BOOL CreateCells(int cellWidth, int cellHeight, int cellsPerRow, int cellCount,
                             int bitsPerPixel, DWORD, DWORD, CDibPalette* palette);
    virtual BOOL CreateBlank(int width, int height, int bitsPerPixel, DWORD value1, DWORD value2,
                             CDibPalette* palette);
    virtual BOOL GrowCells(int cellCount, HDC hdc);
    virtual BOOL BlitFromSection(int x, int y, int srcX, int srcY, int w, int h, DWORD rop,
                                 HDC hdc);
    virtual BOOL BlitFromSection(int x, int y, DWORD rop, HDC hdc);
    virtual BOOL BlitFromSection(int x, int y, int cell, DWORD rop, HDC hdc);
    virtual void Free();
    virtual BOOL CreateHBitmap(HDC hdc);
    // Open(path, nullptr, FALSE) followed by CreateHBitmap(nullptr), with the pixels read
    // straight into the section: a big skin is neither held twice nor copied once more.
    // With mapFile, a top-down BMP whose pixels start on a whole DWORD is not read at all: the
    // section is the file's own pages, mapped copy-on-write (what is drawn into it never reaches
    // the file). Only for files that are replaced by rename and never rewritten in place while
    // a picture may show them (see CreateFileMapping): the station's installed skins.
    BOOL OpenHBitmap(LPCSTR path, bool mapFile = false);
    virtual BOOL LoadCell(int cell, LPCSTR path);
    virtual BOOL FlipRows();
    virtual BOOL SetValues(DWORD value1, DWORD value2);
    virtual BOOL SaveGS(LPCSTR path);
    virtual BOOL InitHeader(int width, int height, int bitsPerPixel, DWORD value1, DWORD value2);
    virtual BOOL InitHeader8(int width, int height, DWORD value);
    virtual BOOL BuildFileHeader(void* header128);
    virtual BOOL SetHeaderFromBmp(const BITMAPINFOHEADER& bih);
    virtual BOOL ReadBmp(LPCSTR path, CDibPalette* palette, BOOL readPalette);

    BOOL ReadGS(LPCSTR path, CDibPalette* palette, BOOL readPalette);
    // Scan lines drawn (0 when nothing was): the rectangle (srcX, srcY, w, h) of the picture,
    // counted from its top-left corner, lands at (x, y).
    int Draw(int x, int y, int srcX, int srcY, int w, int h, HDC hdc);
    int Draw(int x, int y, HDC hdc);
    int Draw(int x, int y, int cell, HDC hdc);

    const BYTE* GetBits() const { return m_pBits; }
    const tagGSIMAGEHEADER& GetHeader() const { return m_header; }
    int GetStride() const { return m_nStride; }
    int GetWidth() const { return m_header.nWidth; }
    int GetHeight() const { return m_header.nHeight; }
    int GetBitsPerPixel() const { return m_header.wBitsPerPixel; }
    HBITMAP GetSection() const { return m_hSection; }
    void SetPalette(CDibPalette* palette) { m_pPalette = palette; }
    // Bytes per row: width times bytes per pixel, padded to 4.
    static int StrideOf(int width, int bitsPerPixel)
    {
        return (width * (bitsPerPixel / 8) + 3) & ~3;
    }

private:
    struct Info;
    void BuildInfo(Info& info) const;
    bool CellOrigin(int cell, int& x, int& y) const;
    bool HasPalette() const;
    BOOL AllocatePixels(bool clear);
    // Places the pixels in a new section: zeroed memory, or with a mapping the file's pixels at
    // offset. False leaves the picture without one.
    bool PixelsInNewSection(HANDLE mapping, DWORD offset);
    bool MapPixels(HANDLE file, DWORD offset);

    BYTE* m_pBits = nullptr;
    tagGSIMAGEHEADER m_header;
    int m_nStride = 0;
    CDibPalette* m_pPalette = nullptr;
    HBITMAP m_hSection = nullptr;
    // While set, AllocatePixels places the pixels in a new section instead of the heap.
    bool m_bPixelsInSection = false;
    // While set (with m_bPixelsInSection), ReadBmp maps a file whose pixels can be used as they
    // lie.
    bool m_bMapFile = false;
};
