#include "qdb/BoxFileList.h"

#include "qdb/BoxIndexFile.h"
#include "qdb/QIFManager.h"
#include "win/Path.h"
#include "win/WinError.h"

#include "BoxFileIo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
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

// The times of the first and the last record, read through reader(record bytes).
template <class Record, class Time>
DWORD ReadEdgeTimes(const CBoxFileIo& file, size_t nHeader, const tagBIX_HEADER_START& start,
                    tagBOXFILEENTRY* pEntry, Time time)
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
    if (file.ReadAt(&record, sizeof record, nHeader))
        pEntry->first = time(record);
    if (file.ReadAt(&record, sizeof record, nHeader + size_t(nCount - 1) * sizeof record))
        pEntry->last = time(record);
    return 0;
}
} // namespace

DWORD CBoxFileList::ReadEntry(LPCSTR pszBoxPath, const CQIFManager* pSiteInfo,
                              tagBOXFILEENTRY* pEntry)
{
    CBoxFileIo file(pszBoxPath);
    tagBIX_HEADER_START start{};
    if (!file.IsOpen())
        return ERROR_FILE_NOT_FOUND;
    if (!file.ReadAt(&start, sizeof start, 0))
        return ERROR_INVALID_PARAMETER;
    DWORD r;
    if (start.dwVersion == QBIX_VERSION_40)
    {
        if (!pSiteInfo)
            return ERROR_INVALID_DATA;
        if (!file.HasBytes(sizeof(tagBIX_HEADER40)))
            return ERROR_INVALID_DATA;
        r = ReadEdgeTimes<tagBIX_RECORD40>(file, sizeof(tagBIX_HEADER40), start, pEntry,
                                           [pSiteInfo](const tagBIX_RECORD40& record)
                                           {
                                               CQTime time;
                                               return BoxRecordTimeToQTime(time, &record.dwSeconds,
                                                                           pSiteInfo);
                                           });
    }
    else if (start.dwVersion == QBIX_VERSION_60 || start.dwVersion == QBIX_VERSION_60B)
    {
        if (!file.HasBytes(sizeof(tagBIX_HEADER60)))
            return ERROR_INVALID_DATA;
        r = ReadEdgeTimes<tagBIX_RECORD60>(file, sizeof(tagBIX_HEADER60), start, pEntry,
                                           BoxRecord60Time);
    }
    else
        return ERROR_INVALID_PARAMETER;
    pEntry->nVersion = int(start.dwVersion);
    pEntry->nSortValue = int(start.nSortValue);
    return r;
}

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
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        if (int(m_entries.size()) >= MAX_ENTRIES)
            break;
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        if (!IsBoxFileName(name) || it->is_directory(typeError))
            continue;
        const std::string path = it->path().string();
        auto pEntry = std::make_unique<tagBOXFILEENTRY>();
        const size_t nStem = path.size() - strlen(QBIX_INDEX_EXT);
        if (nStem >= sizeof pEntry->szPath)
            continue; // a path the entry cannot hold is left out, never cut
        if (ReadEntry(path.c_str(), bSiteInfo ? &siteInfo : nullptr, pEntry.get()) != 0)
            continue;
        memcpy(pEntry->szPath, path.c_str(), nStem);
        pEntry->szPath[nStem] = '\0';
        m_entries.push_back(std::move(pEntry));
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
