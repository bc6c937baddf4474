/*
 * Static helpers that keep no state between calls: registry strings, GUID text, a checksum mark on
 * a frame's picture, frame ordering, disk and folder queries, and frame copying. Failures come
 * back as FALSE, an empty string, zero or a failure code. Two pairs must stay in step: the GUID
 * formatter with its parser, and the mark's writer with its checker, which share one tag and one
 * hash.
 */
#include "qdb/QUtil.h"

#include "qdb/QFrame2.h"
#include "win/File.h"
#include "win/Path.h"
#include "win/Registry.h"

#include <sys/stat.h>
#include <algorithm>
#include <memory>
#include <tuple>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

// Returns an empty string when the key or value is missing or isn't text, so callers can't tell
// those cases from a stored empty string. REG_EXPAND_SZ text comes back with its %variables%
// unexpanded.
CString CQUtil::GetRegValueString(HKEY hRoot, LPCSTR pszKey, LPCSTR pszValue)
{
    HKEY hKey = nullptr;
    if (RegOpenKeyEx(hRoot, pszKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return CString();
    CString text;
    DWORD dwType = 0;
    DWORD dwSize = 0;
    // The first query fetches only type and size, so the buffer can be sized before the second one
    // reads the data.
    if (RegQueryValueEx(hKey, pszValue, nullptr, &dwType, nullptr, &dwSize) == ERROR_SUCCESS &&
        (dwType == REG_SZ || dwType == REG_EXPAND_SZ) && dwSize > 0)
    {
        // The extra zero byte ends the text even if the value was stored without a terminator,
        // which the registry permits.
        std::vector<BYTE> data(dwSize + 1, 0);
        if (RegQueryValueEx(hKey, pszValue, nullptr, &dwType, data.data(), &dwSize) ==
            ERROR_SUCCESS)
            text = CString(reinterpret_cast<const char*>(data.data()));
    }
    RegCloseKey(hKey);
    return text;
}

BOOL CQUtil::SetRegValue(HKEY hRoot, LPCSTR pszKey, LPCSTR pszValue, LPCSTR pszText)
{
    HKEY hKey = nullptr;
    if (RegCreateKeyEx(hRoot, pszKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                       &hKey, nullptr) != ERROR_SUCCESS)
        return FALSE;
    // A null text is stored as an empty string; the length passed below counts the terminator, as
    // REG_SZ expects.
    const char* pszData = pszText ? pszText : "";
    const LONG lResult =
        RegSetValueEx(hKey, pszValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(pszData),
                      DWORD(strlen(pszData) + 1));
    RegCloseKey(hKey);
    return lResult == ERROR_SUCCESS;
}

CString CQUtil::SUIDToString(const GUID& suid)
{
    CString text;
    text.Format("%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", suid.Data1, suid.Data2,
                suid.Data3, suid.Data4[0], suid.Data4[1], suid.Data4[2], suid.Data4[3],
                suid.Data4[4], suid.Data4[5], suid.Data4[6], suid.Data4[7]);
    return text;
}

// Accepts the 36-character form SUIDToString writes, with or without braces, in either case.
// *pSUID is written only after the whole text has parsed, so a FALSE leaves it untouched.
BOOL CQUtil::StringToSUID(LPCSTR pszText, GUID* pSUID)
{
    if (!pszText || !pSUID)
        return FALSE;
    std::string text(pszText);
    if (text.size() == 38 && text.front() == '{' && text.back() == '}')
        text = text.substr(1, 36);
    if (text.size() != 36)
        return FALSE;
    BYTE abyValue[16];
    size_t nByte = 0;
    for (size_t i = 0; i < text.size();)
    {
        // The groups between hyphens have even lengths, so a digit pair never straddles one. The
        // last pair starts at 34, which keeps i + 1 inside the text, and the 32 digits fill
        // abyValue exactly.
        if (i == 8 || i == 13 || i == 18 || i == 23)
        {
            if (text[i] != '-')
                return FALSE;
            ++i;
            continue;
        }
        // Checked before std::stoi, which would throw on a non-digit or accept a sign or a lone
        // leading digit.
        if (!isxdigit(static_cast<unsigned char>(text[i])) ||
            !isxdigit(static_cast<unsigned char>(text[i + 1])))
            return FALSE;
        abyValue[nByte++] = BYTE(std::stoi(text.substr(i, 2), nullptr, 16));
        i += 2;
    }
    // The text has the high byte first: "12345678" gives bytes 12 34 56 78 and Data1 0x12345678,
    // whatever the machine's byte order.
    pSUID->Data1 =
        DWORD(abyValue[0]) << 24 | DWORD(abyValue[1]) << 16 | DWORD(abyValue[2]) << 8 | abyValue[3];
    pSUID->Data2 = WORD(abyValue[4] << 8 | abyValue[5]);
    pSUID->Data3 = WORD(abyValue[6] << 8 | abyValue[7]);
    memcpy(pSUID->Data4, abyValue + 8, 8);
    return TRUE;
}

namespace
{
constexpr DWORD kWaterMarkTag = 0x4B4D5751; // "QWMK"

// FNV-1a over the picture: cheap enough for every shown frame, and any changed byte shows.
DWORD PictureMark(const BYTE* p, DWORD n)
{
    DWORD h = 2166136261u;
    for (DWORD i = 0; i < n; ++i)
        h = (h ^ p[i]) * 16777619u;
    return h;
}
} // namespace

// Stores the tag and the picture's hash in the index's reserved bytes. The picture must be final
// by then: WaterMarkCheck hashes the frame's video again and compares.
void CQUtil::WaterMarkSet(tagBOX_INDEX2& index, const BYTE* pVideo, DWORD dwLength)
{
    const DWORD mark[2] = {kWaterMarkTag, PictureMark(pVideo, dwLength)};
    memcpy(index.abyReserved, mark, sizeof mark);
}

int CQUtil::WaterMarkCheck(const CQFrame2* pFrame, void* /*pReserved*/)
{
    const CSIBoxIndex* pIndex = pFrame ? pFrame->GetIndex() : nullptr;
    BYTE* pVideo = nullptr;
    DWORD dwLength = 0;
    if (!pIndex || !pFrame->GetVideoBuffer(&pVideo, &dwLength))
        return WATERMARK_FAILED;
    DWORD mark[2];
    memcpy(mark, pIndex->abyReserved, sizeof mark);
    return mark[0] == kWaterMarkTag && mark[1] == PictureMark(pVideo, dwLength) ? WATERMARK_OK
                                                                                : WATERMARK_FAILED;
}

// Orders by day, then centisecond, then camera, so two cameras' frames of the same moment still
// have a fixed order: camera 2 before camera 5 gives -1.
int CQUtil::FrameIDCompareTime(const tagBOX_FRAMEID2& a, const tagBOX_FRAMEID2& b)
{
    const auto key = [](const tagBOX_FRAMEID2& id)
    { return std::make_tuple(QFrameIdDay(id), QFrameIdCSec(id), QFrameIdCamera(id)); };
    return key(a) < key(b) ? -1 : key(b) < key(a) ? 1 : 0;
}

BOOL CQUtil::GetDiskFreeSpaceA(LPCSTR pszRoot, void* /*pReserved*/, ULONGLONG* pqwFreeMB)
{
    // Receives the bytes available to the caller, which a quota can make fewer than the disk's
    // free total. The shift rounds down to whole megabytes: 1,572,864 bytes give 1.
    ULARGE_INTEGER avail{};
    if (!pqwFreeMB || !GetDiskFreeSpaceEx(pszRoot, &avail, nullptr, nullptr))
        return FALSE;
    *pqwFreeMB = avail.QuadPart >> 20;
    return TRUE;
}

BOOL CQUtil::IsDirectory(LPCSTR pszPath)
{
    const std::string path = win::NativePath(pszPath);
    struct stat st;
    // lstat doesn't follow links, so a symbolic link to a folder gives FALSE.
    return !path.empty() && lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

BOOL CQUtil::MakeDirectory(LPCSTR pszPath)
{
    const std::string path = win::NativePath(pszPath);
    return !path.empty() && win::MakeFolders(path);
}

int CQUtil::GetLocalDrives(int bRemovable, int bFixed, int bRemote, int bCdRom, int bRamDisk,
                           char* pszBuffer, int nBufferSize)
{
    if (!pszBuffer || nBufferSize < 1)
        return 0;
    const DWORD mask = GetLogicalDrives();
    int n = 0;
    // Bit 0 of the mask is A:, so 0x0C means C: and D:, written as "CD" if their types are wanted.
    // One place is kept for the terminator; letters that don't fit are dropped.
    for (char letter = 'A'; letter <= 'Z' && n < nBufferSize - 1; ++letter)
    {
        if (!(mask & (1u << (letter - 'A'))))
            continue;
        const char root[] = {letter, ':', '\\', '\0'};
        const UINT type = GetDriveType(root);
        const bool wanted = (type == DRIVE_REMOVABLE && bRemovable) ||
                            (type == DRIVE_FIXED && bFixed) || (type == DRIVE_REMOTE && bRemote) ||
                            (type == DRIVE_CDROM && bCdRom) || (type == DRIVE_RAMDISK && bRamDisk);
        if (wanted)
            pszBuffer[n++] = letter;
    }
    pszBuffer[n] = '\0';
    return n;
}

int CQUtil::GetDelay(int nStep)
{
    return std::clamp(nStep, 0, DELAY_STEP_MAX) * DELAY_MS_PER_STEP;
}

// On TRUE the caller owns the new frame and must delete it; on FALSE *ppCopy is unchanged.
BOOL CQUtil::CopyQFrame(CQFrame2** ppCopy, const CQFrame2* pFrame)
{
    BYTE* pData = nullptr;
    DWORD dwLength = 0;
    if (!ppCopy || !pFrame || !pFrame->GetBuffer(&pData, &dwLength))
        return FALSE;
    auto pCopy = std::make_unique<CQFrame2>();
    if (!pCopy->Create(pData, dwLength, 1))
        return FALSE;
    *ppCopy = pCopy.release();
    return TRUE;
}
