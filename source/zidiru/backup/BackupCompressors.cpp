/*
 * Builds the list of video compressors offered for AVI backups and reads one compressor's state.
 * InstalledCompressors walks the system's listing, opens each entry for compression and keeps
 * those that pass both the picture query and the description filter. An entry carries the handler
 * code rather than an open handle, so CompressorState opens the compressor again by that code.
 * Both functions close the handles they open.
 */
#include "backup/BackupCompressors.h"

#include "vfw/Vfw.h"
#include "win/TextField.h"

#include <cstring>
#include <string>

namespace
{
// The picture a compressor must take to be offered: 320 x 240, 24-bit RGB.
constexpr LONG kQueryWidth = 320;
constexpr LONG kQueryHeight = 240;
constexpr WORD kQueryBits = 24;
// Indexes asked before giving up; the system lists far fewer.
constexpr DWORD kMaxCompressorIndex = 256;
// The longest description kept (the system's is 128 wide characters).
constexpr size_t kMaxDescriptionBytes = 256;

// The description as UTF-8, cut to fit.
std::string Narrow(const WCHAR* text, size_t count)
{
    std::string out;
    for (size_t i = 0; i < count && text[i]; ++i)
    {
        const unsigned c = text[i];
        if (c < 0x80)
            out += char(c);
        else if (c < 0x800)
        {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
        else
        {
            // Three bytes cover the rest of a 16-bit unit: U+D55C becomes ED 95 9C here, while
            // U+00E9 becomes C3 A9 in the branch above.
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out.substr(0, win::FitUtf8(out, kMaxDescriptionBytes));
}

BOOL TakesRgbPictures(HIC hic)
{
    BITMAPINFOHEADER input{};
    input.biSize = sizeof input;
    input.biWidth = kQueryWidth;
    input.biHeight = kQueryHeight;
    input.biPlanes = 1;
    input.biBitCount = kQueryBits;
    input.biCompression = BI_RGB;
    // 320 * 240 * 3 = 230400 bytes. A row of 960 bytes is already a multiple of 4, so no row
    // padding has to be counted.
    input.biSizeImage = DWORD(kQueryWidth * kQueryHeight * (kQueryBits / 8));
    return ICSendMessage(hic, ICM_COMPRESS_QUERY, reinterpret_cast<DWORD_PTR>(&input), 0) ==
           ICERR_OK;
}
} // namespace

BOOL IsOfferedCompressor(const char* pszDescription)
{
    if (!pszDescription)
        return FALSE;
    // The match is case-sensitive and may lie anywhere in the text.
    for (const char* kind : {"MPEG", "MPG", "Microsoft", "DivX"})
        if (std::strstr(pszDescription, kind))
            return TRUE;
    return FALSE;
}

std::vector<CBackupDlg::CompressorEntry> InstalledCompressors()
{
    std::vector<CBackupDlg::CompressorEntry> entries;
    ICINFO listed{};
    for (DWORD index = 0; index < kMaxCompressorIndex && ICInfo(ICTYPE_VIDEO, index, &listed);
         ++index)
    {
        // An entry that does not open for compression is passed over, and the walk goes on.
        HIC hic = ICOpen(ICTYPE_VIDEO, listed.fccHandler, ICMODE_COMPRESS);
        if (!hic)
            continue;
        ICINFO info{};
        info.dwSize = sizeof info;
        ICGetInfo(hic, &info, sizeof info);
        const std::string description = Narrow(info.szDescription, std::size(info.szDescription));
        if (TakesRgbPictures(hic) && IsOfferedCompressor(description.c_str()))
        {
            CBackupDlg::CompressorEntry entry{};
            entry.fccHandler = listed.fccHandler;
            win::SetTextField(entry.szDescription, sizeof entry.szDescription, description.c_str());
            entries.push_back(entry);
        }
        ICClose(hic);
    }
    return entries;
}

BOOL CompressorState(DWORD fccHandler, std::vector<BYTE>& state)
{
    state.clear();
    HIC hic = ICOpen(ICTYPE_VIDEO, fccHandler, ICMODE_COMPRESS);
    if (!hic)
        return FALSE;
    // Without a buffer ICM_GETSTATE returns the size needed; the second call fills the buffer. A
    // compressor that reports no state leaves the vector empty and still gives TRUE.
    const LRESULT size = ICSendMessage(hic, ICM_GETSTATE, 0, 0);
    if (size > 0)
    {
        state.resize(size_t(size));
        ICSendMessage(hic, ICM_GETSTATE, reinterpret_cast<DWORD_PTR>(state.data()),
                      DWORD_PTR(state.size()));
    }
    ICClose(hic);
    return TRUE;
}
