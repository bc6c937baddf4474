#include "qdb/SearchDataSetScan.h"

#include "qdb/BoxIndexFile.h"
#include "win/File.h"
#include "win/System.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
// The folders under a drive's Qdb folder that are sources of their own, never data sets.
constexpr const char* kSourceNames[] = {"NOWSCREEN", "REMOTESEARCH", "BACKUP"};
// The source folder of each source type, after the drive text.
constexpr const char* kSourceSuffix[SST_COUNT] = {"Qdb\\BACKUP", "Qdb", "Qdb\\NOWSCREEN",
                                                  "Qdb\\REMOTESEARCH"};

std::string Upper(const char* text)
{
    std::string s(text);
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Copies a text into a fixed field; false (the field untouched) when it does not fit whole.
template <size_t N> bool CopyField(char (&field)[N], const char* text)
{
    const size_t length = std::strlen(text);
    if (length >= N)
        return false;
    std::memcpy(field, text, length + 1);
    return true;
}

// The first record in use counting up from record 0 or down from the last; its time through
// timeOf. False when no record is in use.
template <class Index, class TimeOf>
bool FindInUse(const Index& index, bool fromEnd, TimeOf timeOf, CQTime* pTime)
{
    const int count = index.GetCount();
    for (int k = 0; k < count; ++k)
    {
        const auto* record = index.GetAt(fromEnd ? count - 1 - k : k);
        if (record && record->dwInUse != 0)
        {
            *pTime = timeOf(*record);
            return true;
        }
    }
    return false;
}

template <class Index, class TimeOf>
int FindTimesIn(const tagBOXFILEENTRY* pEntry, TimeOf timeOf, CQTime* pFirst, CQTime* pLast)
{
    Index index;
    if (!index.Open(pEntry))
        return 0;
    int found = 0;
    if (pFirst && FindInUse(index, false, timeOf, pFirst))
        found |= CSearchDataSetScan::FOUND_FIRST;
    if (pLast && FindInUse(index, true, timeOf, pLast))
        found |= CSearchDataSetScan::FOUND_LAST;
    return found;
}

// Data kept from remote searches may hold boxes whose records are not in use yet: the records
// themselves are read, box by box from either end.
void FindRecordPeriod(const CBoxFileList& boxes, const CQIFManager& site, CQTime* pFirst,
                      bool* pbFirst, CQTime* pLast, bool* pbLast)
{
    const int count = boxes.GetCount();
    for (int i = 0; i < count && !*pbFirst; ++i)
        *pbFirst = CSearchDataSetScan::FindBoxRecordTimes(boxes.GetAt(i), &site, pFirst, nullptr) &
                   CSearchDataSetScan::FOUND_FIRST;
    for (int i = count - 1; i >= 0 && !*pbLast; --i)
        *pbLast = CSearchDataSetScan::FindBoxRecordTimes(boxes.GetAt(i), &site, nullptr, pLast) &
                  CSearchDataSetScan::FOUND_LAST;
}
// The sub-folders of a source folder that may be data sets, in the order the folder lists them.
std::vector<std::string> CandidateNames(LPCSTR pszSourceFolder)
{
    std::vector<std::string> names;
    const std::string pattern = std::string(pszSourceFolder) + "\\*.*";
    WIN32_FIND_DATA find{};
    HANDLE h = FindFirstFile(pattern.c_str(), &find);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do
    {
        if ((find.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            CSearchDataSetScan::IsDataSetCandidate(find.cFileName))
            names.emplace_back(find.cFileName);
    } while (FindNextFile(h, &find));
    FindClose(h);
    return names;
}

} // namespace

std::string CSearchDataSetScan::SourceFolder(LPCSTR pszDriveText, int nSourceType)
{
    if (!pszDriveText || nSourceType < 0 || nSourceType >= SST_COUNT)
        return std::string();
    return std::string(pszDriveText) + kSourceSuffix[nSourceType];
}

bool CSearchDataSetScan::IsDataSetCandidate(const char* pszName)
{
    if (!pszName || !*pszName || std::strcmp(pszName, ".") == 0 || std::strcmp(pszName, "..") == 0)
        return false;
    const std::string name = Upper(pszName);
    if (name.find("AVI") != std::string::npos)
        return false;
    return std::none_of(std::begin(kSourceNames), std::end(kSourceNames),
                        [&](const char* source) { return name == source; });
}

void CSearchDataSetScan::ScanSourceFolder(LPCSTR pszSourceFolder, int nSourceType,
                                          DataSets& dataSets, int nReaders)
{
    if (!pszSourceFolder)
        return;
    const std::vector<std::string> names = CandidateNames(pszSourceFolder);
    // Each data set is read on its own (its box files are many small reads): a few readers
    // take them in turn, and the list keeps the folder's order.
    DataSets found(names.size());
    std::atomic<size_t> next{0};
    const auto reader = [&]
    {
        for (size_t i = next++; i < names.size(); i = next++)
            found[i] = ReadDataSet(pszSourceFolder, names[i].c_str(), nSourceType);
    };
    const size_t nThreads =
        std::min<size_t>(size_t(nReaders > 0 ? nReaders : ScanReaders()), names.size());
    std::vector<std::thread> threads;
    for (size_t t = 1; t < nThreads; ++t)
        threads.emplace_back(reader);
    reader();
    for (std::thread& thread : threads)
        thread.join();
    for (auto& dataSet : found)
        if (dataSet)
            dataSets.push_back(std::move(dataSet));
}

int CSearchDataSetScan::ScanReaders()
{
    return std::clamp(GetUsableProcessorCount(), int(MIN_SCAN_READERS), int(MAX_SCAN_READERS));
}

std::unique_ptr<tagSEARCHDATASET> CSearchDataSetScan::ReadDataSet(LPCSTR pszSourceFolder,
                                                                  LPCSTR pszName, int nSourceType)
{
    auto dataSet = std::make_unique<tagSEARCHDATASET>();
    *dataSet = tagSEARCHDATASET{};
    if (!pszSourceFolder || !pszName || !CopyField(dataSet->szFolderName, pszName))
        return nullptr;
    const std::string folder = std::string(pszSourceFolder) + "\\" + pszName;
    CQIFManager site;
    if (!site.ReadQIF((folder + "\\qsinfo.qif").c_str(), 0))
        return nullptr;
    if (!FindDataSetPeriod(folder.c_str(), nSourceType, site, &dataSet->stFirst, &dataSet->stLast))
        return nullptr;
    // The site's title where its information gives one, else its code.
    const tagQDBSITEINFORMATION_3* info = site.GetSiteInformation();
    const bool titled = info->szSiteTitle[0] != '\0';
    const char* name = titled ? info->szSiteTitle : info->szSiteCode;
    const size_t length =
        strnlen(name, titled ? sizeof info->szSiteTitle : sizeof info->szSiteCode);
    std::memcpy(dataSet->szSiteTitle, name, length);
    dataSet->szSiteTitle[length] = '\0';
    return dataSet;
}

BOOL CSearchDataSetScan::FindDataSetPeriod(LPCSTR pszFolder, int nSourceType,
                                           const CQIFManager& site, SYSTEMTIME* pstFirst,
                                           SYSTEMTIME* pstLast)
{
    if (!pszFolder)
        return FALSE;
    CQTime first, last;
    bool bFirst = false, bLast = false;
    if (nSourceType == SST_SITE_SEARCH_DATA)
    {
        CBoxFileList boxes;
        if (!boxes.Load(pszFolder))
            return FALSE;
        FindRecordPeriod(boxes, site, &first, &bFirst, &last, &bLast);
    }
    else
    {
        // Box headers are trusted: the first and last boxes that hold records give the period.
        tagBOXFILEENTRY firstBox{}, lastBox{};
        if (!CBoxFileList::FindRecordedEnds(pszFolder, &site, &firstBox, &lastBox))
            return FALSE;
        first = firstBox.first;
        last = lastBox.last;
        bFirst = bLast = true;
    }
    if (!bFirst && !bLast)
        return FALSE;
    const TIME_ZONE_INFORMATION& zone = site.GetTimeZoneInfo();
    *pstFirst = SYSTEMTIME{};
    *pstLast = SYSTEMTIME{};
    first.GetLocalSystemTime(&zone, pstFirst, nullptr);
    last.GetLocalSystemTime(&zone, pstLast, nullptr);
    return TRUE;
}

int CSearchDataSetScan::FindBoxRecordTimes(const tagBOXFILEENTRY* pEntry, const CQIFManager* pSite,
                                           CQTime* pFirst, CQTime* pLast)
{
    if (!pEntry)
        return 0;
    switch (DWORD(pEntry->nVersion))
    {
        case QBIX_VERSION_40:
            return FindTimesIn<CBoxIndex40File>(
                pEntry,
                [pSite](const tagBIX_RECORD40& record)
                {
                    CQTime time;
                    return BoxRecordTimeToQTime(time, &record.dwSeconds, pSite);
                },
                pFirst, pLast);
        case QBIX_VERSION_60:
        case QBIX_VERSION_60B:
            return FindTimesIn<CBoxIndex60File>(
                pEntry, [](const tagBIX_RECORD60& record) { return BoxRecord60Time(record); },
                pFirst, pLast);
        default:
            return 0;
    }
}

namespace
{
// "dd/mm/yyyy hh:mm" and its sisters: one end of a period.
std::string FormatPeriodEnd(const SYSTEMTIME& t, int nDateOrder)
{
    char text[32];
    if (nDateOrder == CSearchDataSetScan::DATE_MDY)
        std::snprintf(text, sizeof text, "%02d/%02d/%4d %02d:%02d", t.wMonth, t.wDay, t.wYear,
                      t.wHour, t.wMinute);
    else if (nDateOrder == CSearchDataSetScan::DATE_DMY)
        std::snprintf(text, sizeof text, "%02d/%02d/%4d %02d:%02d", t.wDay, t.wMonth, t.wYear,
                      t.wHour, t.wMinute);
    else
        std::snprintf(text, sizeof text, "%4d/%02d/%02d %02d:%02d", t.wYear, t.wMonth, t.wDay,
                      t.wHour, t.wMinute);
    return text;
}
} // namespace

std::string CSearchDataSetScan::FormatPeriod(const SYSTEMTIME& first, const SYSTEMTIME& last,
                                             int nDateOrder)
{
    return FormatPeriodEnd(first, nDateOrder) + "~" + FormatPeriodEnd(last, nDateOrder);
}
