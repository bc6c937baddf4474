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
bool IsBoxFileName(const char* pszName, size_t nLength)
{
    const size_t n = strlen(QBIX_INDEX_EXT);
    return nLength > n && strcasecmp(pszName + nLength - n, QBIX_INDEX_EXT) == 0;
}

// The bytes a box's header and first record take in either form: read at once, since a scan
// of a drive reads thousands of boxes.
constexpr size_t kHeadBytes = sizeof(tagBIX_HEADER60) + sizeof(tagBIX_RECORD60);
static_assert(sizeof(tagBIX_HEADER40) + sizeof(tagBIX_RECORD40) <= kHeadBytes);

// A box file's first bytes: its header's start and, when whole, the header of its form and its
// first record.
struct BoxHead
{
    BYTE bytes[kHeadBytes];
    size_t nBytes = 0;
    tagBIX_HEADER_START start{};
    size_t nHeader = 0; // the header size of its form
    size_t nRecord = 0; // the record size of its form
};

// Reads a box file's first bytes and tells its form: 0, or ERROR_FILE_NOT_FOUND (not open),
// ERROR_INVALID_PARAMETER (short header, unknown form), ERROR_INVALID_DATA (short header of its
// form, or a version-0x100 box without its folder's site information).
DWORD ReadHead(const CBoxFileIo& file, bool bSiteInfo, BoxHead* pHead)
{
    if (!file.IsOpen())
        return ERROR_FILE_NOT_FOUND;
    pHead->nBytes = file.ReadSome(pHead->bytes, sizeof pHead->bytes, 0);
    if (pHead->nBytes < sizeof pHead->start)
        return ERROR_INVALID_PARAMETER;
    memcpy(&pHead->start, pHead->bytes, sizeof pHead->start);
    if (pHead->start.dwVersion == QBIX_VERSION_40)
    {
        if (!bSiteInfo)
            return ERROR_INVALID_DATA;
        pHead->nHeader = sizeof(tagBIX_HEADER40);
        pHead->nRecord = sizeof(tagBIX_RECORD40);
    }
    else if (pHead->start.dwVersion == QBIX_VERSION_60 ||
             pHead->start.dwVersion == QBIX_VERSION_60B)
    {
        pHead->nHeader = sizeof(tagBIX_HEADER60);
        pHead->nRecord = sizeof(tagBIX_RECORD60);
    }
    else
        return ERROR_INVALID_PARAMETER;
    return pHead->nBytes < pHead->nHeader ? ERROR_INVALID_DATA : 0;
}

// Whether the box holds a record by its header and size (what Load would count), from its
// first bytes alone: the first record lies within them.
bool HoldsRecords(const BoxHead& head)
{
    return head.start.nRecordCount > 0 && head.nBytes >= head.nHeader + head.nRecord;
}

// The times of the first and the last record, each turned into a time by time(record).
template <class Record, class Time>
void ReadEdgeTimes(const CBoxFileIo& file, const BoxHead& head, tagBOXFILEENTRY* pEntry, Time time)
{
    const size_t nHeader = head.nHeader;
    const LONG nCount = file.BoundCount(nHeader, sizeof(Record), head.start.nRecordCount);
    pEntry->nRecordCount = int(nCount);
    if (nCount < 1)
    {
        pEntry->first.SetTime(0, 0);
        pEntry->last.SetTime(0, 0);
        return;
    }
    Record record;
    if (head.nBytes >= nHeader + sizeof record)
    {
        memcpy(&record, head.bytes + nHeader, sizeof record);
        pEntry->first = time(record);
    }
    if (nCount == 1
            ? head.nBytes >= nHeader + sizeof record
            : file.ReadAt(&record, sizeof record, nHeader + size_t(nCount - 1) * sizeof record))
        pEntry->last = time(record);
}

// The entry of a box whose first bytes were read (ReadHead gave 0): form, sort value, count and
// the times of its first and last records.
void EntryFromHead(const CBoxFileIo& file, const BoxHead& head, const CQIFManager* pSiteInfo,
                   tagBOXFILEENTRY* pEntry)
{
    if (head.start.dwVersion == QBIX_VERSION_40)
        ReadEdgeTimes<tagBIX_RECORD40>(file, head, pEntry,
                                       [pSiteInfo](const tagBIX_RECORD40& record)
                                       {
                                           CQTime time;
                                           return BoxRecordTimeToQTime(time, &record.dwSeconds,
                                                                       pSiteInfo);
                                       });
    else
        ReadEdgeTimes<tagBIX_RECORD60>(file, head, pEntry, BoxRecord60Time);
    pEntry->nVersion = int(head.start.dwVersion);
    pEntry->nSortValue = int(head.start.nSortValue);
}

// Where the entry of a box named so in the folder would not hold its path whole.
bool PathTooLong(const std::string& folder, size_t nNameLength)
{
    return folder.size() + 1 + nNameLength - strlen(QBIX_INDEX_EXT) >=
           sizeof(tagBOXFILEENTRY::szPath);
}

void SetStem(tagBOXFILEENTRY* pEntry, const std::string& folder, const char* pszName)
{
    const size_t nStem = strlen(pszName) - strlen(QBIX_INDEX_EXT);
    memcpy(pEntry->szPath, folder.data(), folder.size());
    pEntry->szPath[folder.size()] = '/';
    memcpy(pEntry->szPath + folder.size() + 1, pszName, nStem);
    pEntry->szPath[folder.size() + 1 + nStem] = '\0';
}

// Calls visit(name, file, head) for each box file of the folder a list holds, at most
// MAX_ENTRIES of them, in the order the folder lists them.
template <class Visit> void ForEachBox(const std::string& folder, bool bSiteInfo, Visit visit)
{
    DIR* pDir = opendir(folder.c_str());
    if (!pDir)
        return;
    int nListed = 0;
    while (const dirent* pFound = nListed < CBoxFileList::MAX_ENTRIES ? readdir(pDir) : nullptr)
    {
        const size_t nName = strlen(pFound->d_name);
        if (!IsBoxFileName(pFound->d_name, nName) || PathTooLong(folder, nName))
            continue; // a path the entry cannot hold is left out, never cut
        // Opened by name in the folder; a folder or a pipe named so is no box.
        const CBoxFileIo file(dirfd(pDir), pFound->d_name, pFound->d_type == DT_REG);
        BoxHead head;
        if (ReadHead(file, bSiteInfo, &head) != 0)
            continue;
        ++nListed;
        visit(pFound->d_name, file, head);
    }
    closedir(pDir);
}

// The folder as a Linux path, or the error of Load for it.
DWORD CheckFolder(LPCSTR pszFolder, std::string* pFolder)
{
    if (!pszFolder)
        return ERROR_INVALID_PARAMETER;
    *pFolder = win::NativePath(pszFolder);
    std::error_code error;
    return fs::is_directory(*pFolder, error) ? 0 : ERROR_PATH_NOT_FOUND;
}

BOOL Result(DWORD dwError)
{
    SetLastError(dwError);
    return dwError == 0;
}
} // namespace

DWORD CBoxFileList::ReadEntry(LPCSTR pszBoxPath, const CQIFManager* pSiteInfo,
                              tagBOXFILEENTRY* pEntry)
{
    const CBoxFileIo file(pszBoxPath);
    BoxHead head;
    if (const DWORD r = ReadHead(file, pSiteInfo != nullptr, &head))
        return r;
    EntryFromHead(file, head, pSiteInfo, pEntry);
    return 0;
}

BOOL CBoxFileList::Load(LPCSTR pszFolder)
{
    std::string folder;
    if (m_bLoaded)
        return Result(ERROR_ALREADY_INITIALIZED);
    if (const DWORD r = CheckFolder(pszFolder, &folder))
        return Result(r);
    // The folder's site information, read once for all its boxes of the older form.
    CQIFManager siteInfo;
    const bool bSiteInfo = siteInfo.ReadQIF((folder + "/qsinfo.qif").c_str(), 0) != FALSE;
    m_entries.clear();
    ForEachBox(folder, bSiteInfo,
               [&](const char* pszName, const CBoxFileIo& file, const BoxHead& head)
               {
                   auto pEntry = std::make_unique<tagBOXFILEENTRY>();
                   EntryFromHead(file, head, bSiteInfo ? &siteInfo : nullptr, pEntry.get());
                   SetStem(pEntry.get(), folder, pszName);
                   m_entries.push_back(std::move(pEntry));
               });
    if (m_entries.empty())
        return Result(ERROR_NO_BOX_FILES);
    // By comparison, not by difference: a difference of two sort values can overflow.
    std::sort(m_entries.begin(), m_entries.end(),
              [](const auto& a, const auto& b) { return a->nSortValue < b->nSortValue; });
    m_bLoaded = true;
    return Result(0);
}

BOOL CBoxFileList::FindRecordedEnds(LPCSTR pszFolder, const CQIFManager* pSiteInfo,
                                    tagBOXFILEENTRY* pFirst, tagBOXFILEENTRY* pLast)
{
    std::string folder;
    if (!pFirst || !pLast)
        return Result(ERROR_INVALID_PARAMETER);
    if (const DWORD r = CheckFolder(pszFolder, &folder))
        return Result(r);
    // Only a box that takes an end is read further; ties keep either, as the sort does.
    bool bRecorded = false;
    ForEachBox(folder, pSiteInfo != nullptr,
               [&](const char* pszName, const CBoxFileIo& file, const BoxHead& head)
               {
                   const LONG nSort = head.start.nSortValue;
                   if (nSort < 0 || !HoldsRecords(head))
                       return;
                   const bool bFirst = !bRecorded || nSort < pFirst->nSortValue;
                   const bool bLast = !bRecorded || nSort >= pLast->nSortValue;
                   if (!bFirst && !bLast)
                       return;
                   tagBOXFILEENTRY* pEnd = bFirst ? pFirst : pLast;
                   EntryFromHead(file, head, pSiteInfo, pEnd);
                   SetStem(pEnd, folder, pszName);
                   if (bFirst && bLast)
                       *pLast = *pFirst;
                   bRecorded = true;
               });
    return Result(bRecorded ? 0 : ERROR_NO_BOX_FILES);
}

const tagBOXFILEENTRY* CBoxFileList::GetAt(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetCount())
        return nullptr;
    return m_entries[size_t(nIndex)].get();
}
