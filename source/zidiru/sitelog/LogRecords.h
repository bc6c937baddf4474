// The site's event log as the log window keeps it: the record store of one search, the query
// text the site parses, the day files of older sites, the row texts, their order and the text
// file "Save As" writes. No window here, so all of it can be checked and fuzzed alone.
#pragma once

#include "protocol/SiteLog.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace logview
{
// A site announces the size of a result before sending it; a store is never made larger than
// this (23.6 MB of records), whatever the site claims. A larger result (or day file) shows its
// first MAX_RECORDS records and the operator is told how many were left out.
constexpr int MAX_RECORDS = 100000;
// A day file larger than this is no log of one day: it is refused unread.
constexpr size_t MAX_DAY_FILE_BYTES = 64u << 20;
// Day files are read in pieces of at most this many characters; a longer line goes on in the
// next piece.
constexpr size_t DAY_FILE_READ_CHARS = 254;

constexpr int COLUMNS = 7;
using RowTexts = std::array<std::string, COLUMNS>;

// The query of a period: "SELECT * FROM [NEWSYSTEMLOG] WHERE (abdatetime >= '...') AND ...".
// A text the site parses; the station runs no SQL.
std::string BuildQueryText(const SYSTEMTIME& start, const SYSTEMTIME& end);

// Parses a day file's text (TAB-separated fields per line) into records, appended to `out`;
// lines without a TAB or whose date or time does not read are skipped. Records that would take
// `out` past MAX_RECORDS are counted in *pnLeftOut (when given), not kept; false when there were
// such records.
bool ParseDayText(const char* pText, size_t nLength, std::vector<tagSITELOG>& out,
                  int* pnLeftOut = nullptr);
// Reads and parses a day file; false when it cannot be read, is too large or is no regular file
// (nothing appended). Records past MAX_RECORDS are counted in *pnLeftOut as above.
bool ReadDayFile(const std::string& path, std::vector<tagSITELOG>& out, int* pnLeftOut = nullptr);

// Date and time of a record in the station's local time: 1 month first, 2 day first, otherwise
// year first.
std::string FormatTime(int32_t nTime, int nDateFormat);
// The seven column texts of a record's row.
RowTexts RowOf(const tagSITELOG& record, int nDateFormat);

// Order of two records under a sort column (0 to 6) and direction (1 ascending, else
// descending): the column's key, then the keys of columns 1 to 6.
int Compare(const tagSITELOG& a, const tagSITELOG& b, int nColumn, int nDirection);

// One line of the saved file, CR LF included; the dash line under the header.
std::string SaveLine(const RowTexts& texts);
std::string DashLine(const std::string& header);

// Pages of a result; an empty result has one (empty) page.
int PageCount(int nRecords, int nPageSize);

// Records of one search, indexed by their place in the result; a slot whose record has not
// arrived holds -1 in its first field. UI thread only.
class CRecordStore
{
public:
    void Clear()
    {
        m_records.clear();
        m_nLeftOut = 0;
    }
    int Size() const { return static_cast<int>(m_records.size()); }
    bool Empty() const { return m_records.empty(); }
    const tagSITELOG& At(int i) const { return m_records[static_cast<size_t>(i)]; }
    bool Arrived(int i) const { return At(i).nRecord != -1; }
    // A page of the query reply, starting at result index `nFirst`; the first page of a search
    // sizes the store by `nTotal`, at most MAX_RECORDS (the rest of a larger result is left
    // out: its records are not kept). False, storing nothing, when the total is negative or a
    // record falls outside the result the first page announced.
    bool AddQueryPage(int nFirst, int nTotal, const tagSITELOG* pRecords, int nCount);
    // Records of a day file, appended; those past MAX_RECORDS are left out. False, storing
    // nothing, for a negative count or no records.
    bool AddDayRecords(const tagSITELOG* pRecords, int nCount);
    // Records of the search's result that the store does not hold (past MAX_RECORDS).
    int LeftOut() const { return m_nLeftOut; }
    // The records of the search's result, those left out included.
    int ResultSize() const { return Size() + m_nLeftOut; }
    // Whether every slot from nFirst to nLast (inclusive, clipped to the store) has arrived.
    bool RangeArrived(int nFirst, int nLast) const;
    // The distinct non-empty texts of a field (0 user, 1 access, 2 category) of the arrived
    // records, case-insensitively sorted, duplicates ignoring case dropped.
    std::vector<std::string> DistinctTexts(int nField) const;

private:
    std::vector<tagSITELOG> m_records;
    int m_nLeftOut = 0;
};

// Case-insensitive equality of two texts (filters).
bool SameText(const std::string& a, const char* b);
} // namespace logview
