/*
 * Loads GS and BMP pictures, or makes empty ones, as a single block of top-down rows, and draws it
 * whole, in part or cell by cell. The block lies either on the heap or inside a DIB section;
 * m_hSection tells which, and so how it must be released. Open picks the reader by the file's
 * first bytes. StretchDraw and Draw work from the pixels alone, while BlitFromSection needs the
 * section that CreateHBitmap or OpenHBitmap makes. Sizes are worked out from the header, so
 * header, stride and pixels must change together.
 */
#include "image/DibImage.h"
#include "win/AtomicFileWriter.h"
#include "win/File.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace
{

// Largest picture side and pixel block a file may ask for; beyond them a header is taken to lie.
constexpr int kMaxSide = 32767;
constexpr long long kMaxBytes = 256LL << 20;

// A file opened for reading; closes itself. Reads return the bytes done.
class CGsFile
{
public:
    explicit CGsFile(const std::string& path)
        : m_h(::CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~CGsFile()
    {
        if (IsOpen())
            ::CloseHandle(m_h);
    }
    CGsFile(const CGsFile&) = delete;
    CGsFile& operator=(const CGsFile&) = delete;
    bool IsOpen() const { return m_h != INVALID_HANDLE_VALUE; }
    HANDLE Handle() const { return m_h; }
    long long Size() const
    {
        LARGE_INTEGER size;
        return ::GetFileSizeEx(m_h, &size) ? size.QuadPart : -1;
    }
    size_t Read(void* buf, size_t n)
    {
        DWORD done = 0;
        // No read is larger than the largest pixel block, which fits a DWORD count.
        return n <= size_t(kMaxBytes) && ::ReadFile(m_h, buf, DWORD(n), &done, nullptr) ? done : 0;
    }
    bool Seek(long long pos)
    {
        LARGE_INTEGER to;
        to.QuadPart = pos;
        return ::SetFilePointerEx(m_h, to, nullptr, FILE_BEGIN);
    }

private:
    HANDLE m_h;
};

bool ValidDepth(int bpp)
{
    return bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}

bool ValidSize(long long w, long long h, int bpp)
{
    // Sides are checked before the cast to int, and bound a row to 32767 * 4 = 131068 bytes; the
    // product with the 64-bit height cannot overflow.
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || !ValidDepth(bpp))
        return false;
    return CDibImage::StrideOf(int(w), bpp) * h <= kMaxBytes;
}

WORD Probe(const std::string& path)
{
    CGsFile f(path);
    BYTE magic[4] = {};
    if (!f.IsOpen() || f.Read(magic, 4) != 4)
        return 0;
    // The bytes are joined low first, so a file starting with B M gives 0x4D42. Zero, for a file
    // that cannot be opened or has under 4 bytes, matches neither format.
    return WORD(magic[0] | (magic[1] << 8));
}

} // namespace

// BITMAPINFO with room for 256 colours, as the Windows structure itself declares only one.
struct CDibImage::Info
{
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
};

CDibImage::CDibImage()
{
    std::memset(&m_header, 0, sizeof m_header);
}

CDibImage::~CDibImage()
{
    Free();
}

bool CDibImage::HasPalette() const
{
    // The palette is the caller's object and is not deleted here, so it must outlive its use by
    // the picture.
    return m_header.wBitsPerPixel == 8 && m_pPalette && m_pPalette->GetHandle();
}

void CDibImage::BuildInfo(Info& info) const
{
    std::memset(&info, 0, sizeof info);
    info.header.biSize = 40;
    info.header.biWidth = m_header.nWidth;
    info.header.biHeight = -m_header.nHeight; // rows are top-down in memory
    info.header.biPlanes = 1;
    info.header.biBitCount = m_header.wBitsPerPixel;
    info.header.biCompression = BI_RGB;
    info.header.biSizeImage = DWORD(m_nStride) * DWORD(m_header.nHeight);
    info.header.biXPelsPerMeter = 3000;
    info.header.biYPelsPerMeter = 3000;
    if (HasPalette())
        m_pPalette->ToRgbQuads(info.colors);
}

BOOL CDibImage::AllocatePixels(bool clear)
{
    // The header must be filled in and the former pixels released beforehand: the size comes from
    // the one, and the pointer to the other is overwritten.
    m_nStride = StrideOf(m_header.nWidth, m_header.wBitsPerPixel);
    const size_t bytes = size_t(m_nStride) * size_t(m_header.nHeight);
    if (m_bPixelsInSection)
        return PixelsInNewSection(nullptr, 0); // a section's pixels start out zero
    m_pBits = new (std::nothrow) BYTE[bytes];
    if (!m_pBits)
        return FALSE;
    if (clear)
        std::memset(m_pBits, 0, bytes);
    return TRUE;
}

bool CDibImage::CellOrigin(int cell, int& x, int& y) const
{
    const int cw = m_header.wCellWidth, ch = m_header.wCellHeight;
    if (m_header.wCellCount == 0 || cw == 0 || cw > m_header.nWidth || cell < 0)
        return false;
    // Cells run left to right, then down: in a picture 100 wide with cells of 30 x 20, perRow is 3
    // and cell 7 lies at (30, 40). The cell is not held against wCellCount or the height.
    const int perRow = m_header.nWidth / cw;
    x = cw * (cell % perRow);
    y = ch * (cell / perRow);
    return true;
}

BOOL CDibImage::StretchDraw(int x, int y, int w, int h, int srcX, int srcY, int srcW, int srcH,
                            DWORD rop, HDC hdc)
{
    if (!m_pBits)
        return FALSE;
    Info info;
    BuildInfo(info);
    HPALETTE old = HasPalette() ? ::SelectPalette(hdc, m_pPalette->GetHandle(), TRUE) : nullptr;
    // srcY counts from the top, while the call gets the distance from the bottom edge: with height
    // 100, srcY 10 and srcH 20 it is 70.
    int lines = ::StretchDIBits(hdc, x, y, w, h, srcX, m_header.nHeight - srcY - srcH, srcW, srcH,
                                m_pBits, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, rop);
    if (old)
        ::SelectPalette(hdc, old, TRUE);
    return lines != 0;
}

BOOL CDibImage::ClearCells()
{
    m_header.wCellCount = m_header.wCellWidth = m_header.wCellHeight = 0;
    return TRUE;
}

BOOL CDibImage::SetCells(int cellWidth, int cellHeight, int cellCount)
{
    m_header.wCellWidth = WORD(cellWidth);
    m_header.wCellHeight = WORD(cellHeight);
    m_header.wCellCount = WORD(cellCount);
    return TRUE;
}

BOOL CDibImage::Open(LPCSTR path, CDibPalette* palette, BOOL readPalette)
{
    BOOL ok = FALSE;
    if (path)
    {
        // The content decides, not the file name. The readers release the former picture
        // themselves; a file of neither kind leaves its pixels in place.
        switch (Probe(path))
        {
            case GS_MAGIC:
                ok = ReadGS(path, palette, readPalette);
                break;
            case BMP_MAGIC:
                ok = ReadBmp(path, palette, readPalette);
                break;
            default:
                break;
        }
    }
    m_pPalette = palette;
    return ok;
}

BOOL CDibImage::CreateCells(int cellWidth, int cellHeight, int cellsPerRow, int cellCount,
                            int bitsPerPixel, DWORD, DWORD, CDibPalette* palette)
{
    // Released first, so a refused size leaves no pixels; m_pBits then tells that there is no
    // picture, as the header still describes the former one.
    Free();
    if (cellWidth <= 0 || cellHeight <= 0 || cellsPerRow <= 0 || cellCount <= 0 ||
        cellCount > 0xFFFF || cellWidth > 0xFFFF || cellHeight > 0xFFFF)
        return FALSE;
    const long long w = 1LL * cellWidth * cellsPerRow;
    const long long h = 1LL * cellHeight * ((cellCount - 1) / cellsPerRow + 1);
    if (!ValidSize(w, h, bitsPerPixel))
        return FALSE;
    std::memset(&m_header, 0, sizeof m_header);
    m_header.wSize = 40;
    m_header.wCellCount = WORD(cellCount);
    m_header.wCellWidth = WORD(cellWidth);
    m_header.wCellHeight = WORD(cellHeight);
    m_header.wBitsPerPixel = WORD(bitsPerPixel);
    m_header.nWidth = LONG(w);
    m_header.nHeight = LONG(h);
    m_pPalette = palette;
    return AllocatePixels(true);
}

BOOL CDibImage::CreateBlank(int width, int height, int bitsPerPixel, DWORD value1, DWORD value2,
                            CDibPalette* palette)
{
    Free();
    if (!ValidSize(width, height, bitsPerPixel))
        return FALSE;
    InitHeader(width, height, bitsPerPixel, value1, value2);
    m_pPalette = palette;
    // Heap pixels are left uninitialised here, so the caller has to write them all before drawing.
    return AllocatePixels(false);
}

BOOL CDibImage::GrowCells(int cellCount, HDC hdc)
{
    if (!m_pBits || m_header.wCellWidth == 0 || m_header.wCellHeight == 0 ||
        cellCount <= m_header.wCellCount || cellCount > 0xFFFF ||
        m_header.wCellWidth > m_header.nWidth)
        return FALSE;
    m_header.wCellCount = WORD(cellCount);
    const int perRow = m_header.nWidth / m_header.wCellWidth;
    if (cellCount < perRow * (m_header.nHeight / m_header.wCellHeight))
        return TRUE;
    if (m_hSection && !hdc)
        return FALSE;
    // With 4 cells per row, each 20 high, 13 cells need 12 / 4 + 1 = 4 rows, or 80 lines.
    const long long newHeight = 1LL * m_header.wCellHeight * ((cellCount - 1) / perRow + 1);
    // A picture whose height is not a whole number of cells may already hold the new rows:
    // it keeps its rows rather than losing the part row (or being copied into a smaller block).
    if (newHeight <= m_header.nHeight)
        return TRUE;
    if (!ValidSize(m_header.nWidth, newHeight, m_header.wBitsPerPixel))
        return FALSE;
    // The width and stride stay, so the old rows are simply the start of the larger block and the
    // added ones follow as zeros.
    const size_t oldBytes = size_t(m_nStride) * size_t(m_header.nHeight);
    const size_t newBytes = size_t(m_nStride) * size_t(newHeight);
    if (m_hSection)
    {
        Info info;
        // BuildInfo takes the height from the header, so the new one is set first and put back if
        // the section fails, to match the pixels still held.
        const LONG keep = m_header.nHeight;
        m_header.nHeight = LONG(newHeight);
        BuildInfo(info);
        void* bits = nullptr;
        HBITMAP section = ::CreateDIBSection(hdc, reinterpret_cast<BITMAPINFO*>(&info),
                                             DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!section || !bits)
        {
            m_header.nHeight = keep;
            if (section)
                ::DeleteObject(section);
            return FALSE;
        }
        std::memset(bits, 0, newBytes);
        // m_pBits points into the old section, so the copy has to come before that section is
        // deleted.
        std::memcpy(bits, m_pBits, oldBytes);
        ::DeleteObject(m_hSection);
        m_hSection = section;
        m_pBits = static_cast<BYTE*>(bits);
        return TRUE;
    }
    BYTE* grown = new (std::nothrow) BYTE[newBytes];
    if (!grown)
        return FALSE;
    std::memset(grown, 0, newBytes);
    std::memcpy(grown, m_pBits, oldBytes);
    delete[] m_pBits;
    m_pBits = grown;
    m_header.nHeight = LONG(newHeight);
    return TRUE;
}

BOOL CDibImage::BlitFromSection(int x, int y, int srcX, int srcY, int w, int h, DWORD rop, HDC hdc)
{
    if (!m_pBits || !m_hSection)
        return FALSE;
    HDC mem = ::CreateCompatibleDC(hdc);
    if (!mem)
        return FALSE;
    HPALETTE oldPal = nullptr;
    if (HasPalette())
    {
        oldPal = ::SelectPalette(hdc, m_pPalette->GetHandle(), FALSE);
        ::RealizePalette(hdc);
    }
    // A bitmap cannot be deleted while selected into a device context, so the former object goes
    // back before mem is deleted and Free can release the section later.
    HGDIOBJ old = ::SelectObject(mem, m_hSection);
    BOOL ok = ::BitBlt(hdc, x, y, w, h, mem, srcX, srcY, rop);
    if (oldPal)
        ::SelectPalette(hdc, oldPal, FALSE);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    return ok;
}

BOOL CDibImage::BlitFromSection(int x, int y, DWORD rop, HDC hdc)
{
    return BlitFromSection(x, y, 0, 0, m_header.nWidth, m_header.nHeight, rop, hdc);
}

BOOL CDibImage::BlitFromSection(int x, int y, int cell, DWORD rop, HDC hdc)
{
    int cx = 0, cy = 0;
    if (!CellOrigin(cell, cx, cy))
        return FALSE;
    return BlitFromSection(x, y, cx, cy, m_header.wCellWidth, m_header.wCellHeight, rop, hdc);
}

void CDibImage::Free()
{
    // m_pBits belongs to the section when there is one and must not be passed to delete[] then. A
    // second call in a row does nothing; header, stride and palette stay as they were.
    if (m_hSection)
    {
        ::DeleteObject(m_hSection); // the pixels live in the section
        m_hSection = nullptr;
    }
    else
        delete[] m_pBits;
    m_pBits = nullptr;
}

BOOL CDibImage::CreateHBitmap(HDC hdc)
{
    if (!m_pBits)
        return FALSE;
    Info info;
    BuildInfo(info);
    void* bits = nullptr;
    // The colours go in as RGB values; the pixels come out the same as through the palette.
    HBITMAP section = ::CreateDIBSection(hdc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                         &bits, nullptr, 0);
    if (!section || !bits)
    {
        if (section)
            ::DeleteObject(section);
        return FALSE;
    }
    // StrideOf pads rows to 4 bytes just as a section does, so one copy moves the whole picture.
    // The old storage is released only after it, so a failed section leaves the picture as it was,
    // while pointers from GetBits go stale on success.
    std::memcpy(bits, m_pBits, size_t(m_nStride) * size_t(m_header.nHeight));
    if (m_hSection)
        ::DeleteObject(m_hSection);
    else
        delete[] m_pBits;
    m_hSection = section;
    m_pBits = static_cast<BYTE*>(bits);
    return TRUE;
}

bool CDibImage::PixelsInNewSection(HANDLE mapping, DWORD offset)
{
    Info info;
    BuildInfo(info);
    void* bits = nullptr;
    // No device context is needed, since the colours are given as RGB values. The members are
    // overwritten below without a release, so the former pixels must be freed beforehand.
    HBITMAP section = ::CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info),
                                         DIB_RGB_COLORS, &bits, mapping, offset);
    if (!section || !bits)
    {
        if (section)
            ::DeleteObject(section);
        return false;
    }
    m_hSection = section;
    m_pBits = static_cast<BYTE*>(bits);
    return true;
}

bool CDibImage::MapPixels(HANDLE file, DWORD offset)
{
    // PAGE_WRITECOPY needs only read access to the file, and the zero sizes make the mapping as
    // long as the file.
    HANDLE mapping = ::CreateFileMapping(file, nullptr, PAGE_WRITECOPY, 0, 0, nullptr);
    if (!mapping)
        return false;
    // The section checks that its rows lie inside the file before it maps them.
    const bool ok = PixelsInNewSection(mapping, offset);
    ::CloseHandle(mapping); // the section's view keeps the pages
    return ok;
}

BOOL CDibImage::OpenHBitmap(LPCSTR path, bool mapFile)
{
    m_pPalette = nullptr; // as Open(path, nullptr, ...) leaves it for CreateHBitmap
    // Both flags hold for this one Open and are cleared after it, so a later Open puts its pixels
    // on the heap again.
    m_bPixelsInSection = true;
    m_bMapFile = mapFile;
    const BOOL ok = Open(path, nullptr, FALSE);
    m_bPixelsInSection = false;
    m_bMapFile = false;
    // A read can fail after the section was made; the partly filled pixels are dropped.
    if (!ok)
        Free();
    return ok;
}

BOOL CDibImage::LoadCell(int cell, LPCSTR path)
{
    if (!m_pBits || m_header.wCellWidth == 0 || !path)
        return FALSE;
    int cx = 0, cy = 0;
    // CellOrigin does not look at the height, so a cell below the last row is refused here, before
    // the row count could turn negative.
    if (!CellOrigin(cell, cx, cy) || cy >= m_header.nHeight)
        return FALSE;
    // The file is loaded into a picture of its own, without its palette: 8-bit indices are copied
    // as they are and take their colours from this picture's palette.
    CDibImage part;
    if (!part.Open(path, nullptr, FALSE) || part.m_header.wBitsPerPixel != m_header.wBitsPerPixel)
        return FALSE;
    // Whatever part of the loaded picture lies outside the cell or the picture is left out.
    const int bpp = m_header.wBitsPerPixel / 8;
    const int cols =
        std::min({part.m_header.nWidth, int(m_header.wCellWidth), m_header.nWidth - cx});
    // In a picture 100 high, a cell 30 high at cy 90 takes at most 10 rows. A smaller file leaves
    // the rest of the cell unchanged.
    const int rows =
        std::min({part.m_header.nHeight, int(m_header.wCellHeight), m_header.nHeight - cy});
    for (int r = 0; r < rows; ++r)
        std::memcpy(m_pBits + size_t(cy + r) * m_nStride + size_t(cx) * bpp,
                    part.m_pBits + size_t(r) * part.m_nStride, size_t(cols) * bpp);
    return TRUE;
}

BOOL CDibImage::FlipRows()
{
    if (!m_pBits)
        return TRUE;
    std::string row(size_t(m_nStride), '\0');
    const int h = m_header.nHeight;
    // Stopping at h / 2 leaves the middle row of an odd height alone: with 5 rows, 0 and 4, then 1
    // and 3 change places.
    for (int i = 0; i < h / 2; ++i)
    {
        BYTE* a = m_pBits + size_t(i) * m_nStride;
        BYTE* b = m_pBits + size_t(h - 1 - i) * m_nStride;
        std::memcpy(row.data(), a, size_t(m_nStride));
        std::memcpy(a, b, size_t(m_nStride));
        std::memcpy(b, row.data(), size_t(m_nStride));
    }
    return TRUE;
}

BOOL CDibImage::SetValues(DWORD value1, DWORD value2)
{
    m_header.dwValue1 = value1;
    m_header.dwValue2 = value2;
    return TRUE;
}

BOOL CDibImage::SaveGS(LPCSTR path)
{
    if (!path || !m_pBits)
        return FALSE;
    win::AtomicFileWriter f;
    if (!f.Open(path))
        return FALSE;
    BYTE fileHeader[128];
    BuildFileHeader(fileHeader);
    // The blocks follow one another in the order that BuildFileHeader's offsets describe: file
    // header, image header, palette if there is one, pixels. Commit is reached only when the
    // writes before it succeeded.
    bool ok = f.Write(fileHeader, sizeof fileHeader) && f.Write(&m_header, sizeof m_header);
    if (ok && HasPalette())
        ok = f.Write(&m_pPalette->GetLogPalette(), sizeof(tagGSLOGPALETTE));
    const size_t bytes = size_t(m_nStride) * size_t(m_header.nHeight);
    return ok && f.Write(m_pBits, bytes) && f.Commit();
}

BOOL CDibImage::InitHeader(int width, int height, int bitsPerPixel, DWORD value1, DWORD value2)
{
    // Old cell values are cleared as well. The pixels are not touched, so a block of another size
    // must be released first, as CreateBlank does.
    std::memset(&m_header, 0, sizeof m_header);
    m_header.wSize = 40;
    m_header.wBitsPerPixel = WORD(bitsPerPixel);
    m_header.nWidth = width;
    m_header.nHeight = height;
    m_header.dwValue1 = value1;
    m_header.dwValue2 = value2;
    m_nStride = StrideOf(width, bitsPerPixel);
    return TRUE;
}

BOOL CDibImage::InitHeader8(int width, int height, DWORD value)
{
    return InitHeader(width, height, 8, value, value);
}

BOOL CDibImage::BuildFileHeader(void* header128)
{
    tagGSFILEHEADER h{};
    h.wMagic = GS_MAGIC;
    h.wVersion = GS_VERSION;
    const bool palette = HasPalette();
    // 168 is the file header's 128 bytes plus the image header's 40; with a palette of 1028 bytes
    // the pixels start at 1196.
    h.dwPaletteOffset = palette ? 168 : 0;
    h.dwPixelOffset = palette ? 168 + sizeof(tagGSLOGPALETTE) : 168;
    std::memcpy(header128, &h, sizeof h);
    return TRUE;
}

BOOL CDibImage::SetHeaderFromBmp(const BITMAPINFOHEADER& bih)
{
    std::memset(&m_header, 0, sizeof m_header);
    m_header.wSize = 40;
    m_header.wBitsPerPixel = bih.biBitCount;
    m_header.nWidth = bih.biWidth;
    // The sign, which in a BMP tells top-down from bottom-up, is lost here; ReadBmp takes it from
    // bih. INT32_MIN has no positive counterpart and must be refused beforehand.
    m_header.nHeight = bih.biHeight < 0 ? -bih.biHeight : bih.biHeight;
    m_nStride = StrideOf(m_header.nWidth, m_header.wBitsPerPixel);
    return TRUE;
}

BOOL CDibImage::ReadGS(LPCSTR path, CDibPalette* palette, BOOL readPalette)
{
    Free();
    if (!path)
        return FALSE;
    CGsFile f(path);
    if (!f.IsOpen())
        return FALSE;
    const long long size = f.Size();
    tagGSFILEHEADER fh;
    tagGSIMAGEHEADER ih;
    if (f.Read(&fh, sizeof fh) != sizeof fh || fh.wMagic != GS_MAGIC)
        return FALSE;
    if (f.Read(&ih, sizeof ih) != sizeof ih || ih.wSize != 40)
        return FALSE;
    // A header that does not fit the file is refused before anything is read on its word.
    if (!ValidSize(ih.nWidth, ih.nHeight, ih.wBitsPerPixel))
        return FALSE;
    const long long pixelBytes = 1LL * StrideOf(ih.nWidth, ih.wBitsPerPixel) * ih.nHeight;
    if (fh.dwPixelOffset < sizeof fh + sizeof ih || fh.dwPixelOffset + pixelBytes > size)
        return FALSE;
    m_header = ih;
    m_nStride = StrideOf(ih.nWidth, ih.wBitsPerPixel);
    m_pPalette = palette;
    // A file without a palette block says so with offset 0.
    if (ih.wBitsPerPixel == 8 && palette && readPalette && fh.dwPaletteOffset != 0)
    {
        tagGSLOGPALETTE block;
        if (fh.dwPaletteOffset + (long long)sizeof block > size || !f.Seek(fh.dwPaletteOffset) ||
            f.Read(&block, sizeof block) != sizeof block || !palette->FromLogPalette(&block))
            return FALSE;
    }
    if (!AllocatePixels(false))
        return FALSE;
    // The rows are stored top-down with their padding, as in memory, so they are read in one
    // piece; a short read fails.
    return f.Seek(fh.dwPixelOffset) && f.Read(m_pBits, size_t(pixelBytes)) == size_t(pixelBytes);
}

BOOL CDibImage::ReadBmp(LPCSTR path, CDibPalette* palette, BOOL readPalette)
{
    Free();
    if (!path)
        return FALSE;
    CGsFile f(path);
    if (!f.IsOpen())
        return FALSE;
    const long long size = f.Size();
    BITMAPFILEHEADER fh;
    BITMAPINFOHEADER bih;
    if (f.Read(&fh, sizeof fh) != sizeof fh || fh.bfType != BMP_MAGIC)
        return FALSE;
    if (f.Read(&bih, sizeof bih) != sizeof bih || bih.biSize != 40 || bih.biPlanes != 1 ||
        bih.biBitCount < 8 || bih.biCompression != BI_RGB)
        return FALSE;
    if (bih.biHeight == INT32_MIN ||
        !ValidSize(bih.biWidth, bih.biHeight < 0 ? -bih.biHeight : bih.biHeight, bih.biBitCount))
        return FALSE;
    SetHeaderFromBmp(bih);
    const long long pixelBytes = 1LL * m_nStride * m_header.nHeight;
    // The pixels lie after the headers and within the file.
    if (fh.bfOffBits < sizeof fh + sizeof bih || fh.bfOffBits + pixelBytes > size)
        return FALSE;
    if (bih.biBitCount == 8 && palette && readPalette)
    {
        // The colour table is taken to follow the info header and to hold 256 entries.
        RGBQUAD quads[256];
        // The file position still stands after the info header, so the table must be read before
        // the seek to the pixels.
        if (f.Read(quads, sizeof quads) != sizeof quads || !palette->FromRgbQuads(quads))
            return FALSE;
    }
    // Top-down rows starting on a whole DWORD lie in the file as the section keeps them, so
    // the section may be the file's own pages; a file that cannot be mapped is read instead.
    if (m_bMapFile && bih.biHeight < 0 && fh.bfOffBits % sizeof(DWORD) == 0 &&
        MapPixels(f.Handle(), fh.bfOffBits))
        return TRUE;
    // A file whose pixels follow its headers directly, at 14 + 40 = 54, comes this way even when
    // mapping is asked for, as 54 % 4 = 2.
    if (!AllocatePixels(false))
        return FALSE;
    if (!f.Seek(fh.bfOffBits) || f.Read(m_pBits, size_t(pixelBytes)) != size_t(pixelBytes))
        return FALSE;
    if (bih.biHeight > 0)
        FlipRows();
    return TRUE;
}

int CDibImage::Draw(int x, int y, int srcX, int srcY, int w, int h, HDC hdc)
{
    if (!m_pBits || w <= 0 || h <= 0)
        return 0;
    Info info;
    BuildInfo(info);
    HPALETTE old = HasPalette() ? ::SelectPalette(hdc, m_pPalette->GetHandle(), TRUE) : nullptr;
    ::SetStretchBltMode(hdc, COLORONCOLOR);
    int lines = ::SetDIBitsToDevice(hdc, x, y, DWORD(w), DWORD(h), srcX,
                                    m_header.nHeight - srcY - h, 0, UINT(m_header.nHeight), m_pBits,
                                    reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    if (old)
        ::SelectPalette(hdc, old, TRUE);
    return lines;
}

int CDibImage::Draw(int x, int y, HDC hdc)
{
    return Draw(x, y, 0, 0, m_header.nWidth, m_header.nHeight, hdc);
}

int CDibImage::Draw(int x, int y, int cell, HDC hdc)
{
    int cx = 0, cy = 0;
    if (!m_pBits || !CellOrigin(cell, cx, cy))
        return 0;
    return Draw(x, y, cx, cy, m_header.wCellWidth, m_header.wCellHeight, hdc);
}
