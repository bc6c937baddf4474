// The data sets of a playback source on a local drive: the sub-folders of the source folder, each
// one site's recordings named by the site's unique id, with the site's title and the period from
// its first to its last recorded picture. The search mode selection lists them; with no site
// connected the station plays one of them. Any thread; nothing is shared between calls (a scan
// reads its data sets on a few threads of its own and has ended them when it returns).
#pragma once

#include "qdb/QIFManager.h"
#include "tools/QTime.h"
#include "win/WinTypes.h"

#include <memory>
#include <string>
#include <vector>

struct tagBOXFILEENTRY;

// Where recorded video is played from when no site is connected.
enum SearchSourceType
{
    SST_BACKUP_DATA = 0,      // "<drive>Qdb\BACKUP"
    SST_REMOVABLE_HDD = 1,    // "<drive>Qdb": a recorder's removable disk
    SST_SITE_NOWSCREEN = 2,   // "<drive>Qdb\NOWSCREEN": live pictures the station stored
    SST_SITE_SEARCH_DATA = 3, // "<drive>Qdb\REMOTESEARCH": kept from earlier remote searches
    SST_COUNT = 4
};

// One data set as the list shows it; times in the site's local time.
struct tagSEARCHDATASET
{
    char szSiteTitle[260];
    char szFolderName[260];
    SYSTEMTIME stFirst;
    SYSTEMTIME stLast;
};

class CSearchDataSetScan
{
public:
    using DataSets = std::vector<std::unique_ptr<tagSEARCHDATASET>>;

    // The source folder of a source type on a drive given as "%c:\" text; empty for a type
    // outside 0..3.
    static std::string SourceFolder(LPCSTR pszDriveText, int nSourceType);
    // Whether a sub-folder of a source folder may be a data set: not "." or "..", no "AVI" in
    // its name and not one of the sources under Qdb ("NOWSCREEN", "REMOTESEARCH", "BACKUP"),
    // in any case.
    static bool IsDataSetCandidate(const char* pszName);
    // Appends the data sets of a source folder in the order the folder lists them. A folder
    // that does not exist adds nothing; a sub-folder without a readable site information file
    // or without a recorded time is left out. The data sets are read by nReaders threads at once
    // (each data set is many small box file reads), ScanReaders() when 0.
    static void ScanSourceFolder(LPCSTR pszSourceFolder, int nSourceType, DataSets& dataSets,
                                 int nReaders = 0);
    // The data set of one sub-folder; nullptr when it is not one.
    static std::unique_ptr<tagSEARCHDATASET> ReadDataSet(LPCSTR pszSourceFolder, LPCSTR pszName,
                                                         int nSourceType);
    // The first and last recorded times of a data set folder, each in the site's local time;
    // FALSE when neither is found. A time not found is left as a new CQTime gives it.
    static BOOL FindDataSetPeriod(LPCSTR pszFolder, int nSourceType, const CQIFManager& site,
                                  SYSTEMTIME* pstFirst, SYSTEMTIME* pstLast);
    // The first and last in-use record time of one box file; bit 0 of the result is set when
    // the first was found, bit 1 when the last was. Either pointer may be null (not asked).
    static int FindBoxRecordTimes(const tagBOXFILEENTRY* pEntry, const CQIFManager* pSite,
                                  CQTime* pFirst, CQTime* pLast);
    // The orders of a date's fields, as the console's date format setting numbers them.
    enum DateOrder
    {
        DATE_YMD = 0, // yyyy/mm/dd
        DATE_MDY = 1, // mm/dd/yyyy
        DATE_DMY = 2, // dd/mm/yyyy
    };
    // "mm/dd/yyyy hh:mm~mm/dd/yyyy hh:mm" of a data set's period, its dates in the order given
    // (an unknown order: DATE_YMD, as the console takes it).
    static std::string FormatPeriod(const SYSTEMTIME& first, const SYSTEMTIME& last,
                                    int nDateOrder = DATE_MDY);

    enum
    {
        FOUND_FIRST = 1,
        FOUND_LAST = 2,
    };
    // Readers of a scan: one for each processor the station may use (opening thousands of box
    // files costs the system more than the reads), within these bounds.
    static int ScanReaders();
    // A disk answers several reads at once, also on a station of one or two processors.
    static constexpr int MIN_SCAN_READERS = 4;
    // Beyond this many the disk is the limit.
    static constexpr int MAX_SCAN_READERS = 8;
};
