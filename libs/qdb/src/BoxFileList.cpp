#include "qdb/BoxFileList.h"

#include "qdb/BoxIndexFile.h"
#include "qdb/QIFManager.h"
#include "win/Path.h"
#include "win/WinError.h"

#include "BoxFileIo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <strings.h>

namespace fs = std::filesystem;

namespace
{
bool IsBoxFileName(const std::string& name)
{
    const size_t n = strlen(QBIX_INDEX_EXT);
    return name.size() > n && strcasecmp(name.c_str() + name.size() - n, QBIX_INDEX_EXT) == 0;
}

// The bytes a box's header and first record take in either form: read at once, since a scan
// of a drive reads thousands of boxes.
constexpr size_t kHeadBytes = sizeof(tagBIX_HEADER60) + sizeof(tagBIX_RECORD60);
static_assert(sizeof(tagBIX_HEADER40) + sizeof(tagBIX_RECORD40) <= kHeadBytes);

// The times of the first and the last record, each turned into a time by time(record).
template <class Record, class Time>
DWORD ReadEdgeTimes(const CBoxFileIo& file, const BYTE* pHead, size_t nHead, size_t nHeader,
                    const tagBIX_HEADER_START& start, tagBOXFILEENTRY* pEntry, Time time)
{
    const LONG nCount = file.BoundCount(nHeader, sizeof(Record), start.nRecordCount);
    pEntry->nRecordCount = int(nCount);
    if (nCount < 1)
    {
        pEntry->first.SetTime(0, 0);
        pEntry->last.SetTime(0, 0);
        return 0;
    }
    Record record;
    if (nHead >= nHeader + sizeof record)
    {
        memcpy(&record, pHead + nHeader, sizeof record);
        pEntry->first = time(record);
    }
    if (nCount == 1
            ? nHead >= nHeader + sizeof record
            : file.ReadAt(&record, sizeof record, nHeader + size_t(nCount - 1) * sizeof record))
        pEntry->last = time(record);
    return 0;
}
} // namespace

namespace
{
DWORD ReadOpenEntry(const CBoxFileIo& file, const CQIFManager* pSiteInfo, tagBOXFILEENTRY* pEntry);
} // namespace

DWORD CBoxFileList::ReadEntry(LPCSTR pszBoxPath, const CQIFManager* pSiteInfo,
                              tagBOXFILEENTRY* pEntry)
{
    return ReadOpenEntry(CBoxFileIo(pszBoxPath), pSiteInfo, pEntry);
}

namespace
{
DWORD ReadOpenEntry(const CBoxFileIo& file, const CQIFManager* pSiteInfo, tagBOXFILEENTRY* pEntry)
{
    if (!file.IsOpen())
        return ERROR_FILE_NOT_FOUND;
    BYTE head[kHeadBytes];
    const size_t nHead = file.ReadSome(head, sizeof head, 0);
    tagBIX_HEADER_START start{};
    if (nHead < sizeof start)
        return ERROR_INVALID_PARAMETER;
    memcpy(&start, head, sizeof start);
    DWORD r;
    if (start.dwVersion == QBIX_VERSION_40)
    {
        if (!pSiteInfo || nHead < sizeof(tagBIX_HEADER40))
            return ERROR_INVALID_DATA;
        r = ReadEdgeTimes<tagBIX_RECORD40>(
            file, head, nHead, sizeof(tagBIX_HEADER40), start, pEntry,
            [pSiteInfo](const tagBIX_RECORD40& record)
            {
                CQTime time;
                return BoxRecordTimeToQTime(time, &record.dwSeconds, pSiteInfo);
            });
    }
    else if (start.dwVersion == QBIX_VERSION_60 || start.dwVersion == QBIX_VERSION_60B)
    {
        if (nHead < sizeof(tagBIX_HEADER60))
            return ERROR_INVALID_DATA;
        r = ReadEdgeTimes<tagBIX_RECORD60>(file, head, nHead, sizeof(tagBIX_HEADER60), start,
                                           pEntry, BoxRecord60Time);
    }
    else
        return ERROR_INVALID_PARAMETER;
    pEntry->nVersion = int(start.dwVersion);
    pEntry->nSortValue = int(start.nSortValue);
    return r;
}
} // namespace

BOOL CBoxFileList::Load(LPCSTR pszFolder)
{
    if (m_bLoaded)
    {
        SetLastError(ERROR_ALREADY_INITIALIZED);
        return FALSE;
    }
    if (!pszFolder)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string folder = win::NativePath(pszFolder);
    std::error_code error;
    if (!fs::is_directory(folder, error))
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // The folder's site information, read once for all its boxes of the older form.
    CQIFManager siteInfo;
    const bool bSiteInfo = siteInfo.ReadQIF((folder + "/qsinfo.qif").c_str(), 0) != FALSE;
    m_entries.clear();
    if (DIR* pDir = opendir(folder.c_str()))
    {
        while (const dirent* pFound = int(m_entries.size()) < MAX_ENTRIES ? readdir(pDir) : nullptr)
        {
            const std::string name = pFound->d_name;
            if (!IsBoxFileName(name))
                continue;
            const std::string path = folder + "/" + name;
            auto pEntry = std::make_unique<tagBOXFILEENTRY>();
            const size_t nStem = path.size() - strlen(QBIX_INDEX_EXT);
            if (nStem >= sizeof pEntry->szPath)
                continue; // a path the entry cannot hold is left out, never cut
            // Opened by name in the folder; a folder named so is no box (not a regular file).
            if (ReadOpenEntry(CBoxFileIo(dirfd(pDir), name.c_str()),
                              bSiteInfo ? &siteInfo : nullptr, pEntry.get()) != 0)
                continue;
            memcpy(pEntry->szPath, path.c_str(), nStem);
            pEntry->szPath[nStem] = '\0';
            m_entries.push_back(std::move(pEntry));
        }
        closedir(pDir);
    }
    if (m_entries.empty())
    {
        SetLastError(ERROR_NO_BOX_FILES);
        return FALSE;
    }
    // By comparison, not by difference: a difference of two sort values can overflow.
    std::sort(m_entries.begin(), m_entries.end(),
              [](const auto& a, const auto& b) { return a->nSortValue < b->nSortValue; });
    m_bLoaded = true;
    SetLastError(0);
    return TRUE;
}

const tagBOXFILEENTRY* CBoxFileList::GetAt(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetCount())
        return nullptr;
    return m_entries[size_t(nIndex)].get();
}
