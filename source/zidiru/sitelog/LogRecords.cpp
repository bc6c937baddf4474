/*
 * Turns site log data into records and rows of text. Records come from two sources: day files,
 * split into tab-separated fields by ParseDayText, and pages of a query's result. CRecordStore
 * holds either kind up to MAX_RECORDS, numbers the records by their place and counts those left
 * out. The remaining functions sort, format and page these records, and treat upper and lower case
 * alike when they compare texts.
 */
#include "sitelog/LogRecords.h"

#include "afx/Time.h"
#include "win/RegularFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <strings.h>

namespace logview
{
namespace
{
// Copies a day-file field into a record field, cut to leave room for the NUL.
template <size_t N> void CopyField(char (&dest)[N], const std::string& text)
{
    // At most N - 1 bytes are copied, so the terminator written below stays inside the field.
    const size_t n = std::min(text.size(), N - 1);
    std::memcpy(dest, text.data(), n);
    dest[n] = '\0';
}

// Empty fields are kept, so positions stay fixed: two tabs in a row give an empty text between
// them. A line without a tab gives one field, and an empty line one empty field.
std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;)
    {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

// The local time of a day file's date and time fields; false when they do not read or name no
// real moment.
bool ReadStamp(const std::string& date, const std::string& time, int32_t& out)
{
    // The ranges are checked before CTime sees the numbers. Text after the third number of either
    // field is ignored.
    int y, mo, d, h, mi, s;
    if (std::sscanf(date.c_str(), "%d-%d-%d", &y, &mo, &d) != 3 ||
        std::sscanf(time.c_str(), "%d:%d:%d", &h, &mi, &s) != 3)
        return false;
    if (y < 1970 || y > 2037 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 ||
        mi > 59 || s < 0 || s > 59)
        return false;
    // The system decides whether daylight saving applies.
    const time_t t = CTime(y, mo, d, h, mi, s).GetTime();
    // The record holds the time in 32 bits, so a moment outside 0 to INT32_MAX is refused rather
    // than cut.
    if (t < 0 || t > INT32_MAX)
        return false;
    out = static_cast<int32_t>(t);
    return true;
}

// One piece of a day file: fields 1 and 2 the date and time, 3 unused, 4 to 8 the texts.
bool ParseLine(const std::string& line, tagSITELOG& record)
{
    // A piece without a tab cannot hold both date and time.
    if (line.find('\t') == std::string::npos)
        return false;
    const std::vector<std::string> f = SplitTabs(line);
    record = tagSITELOG{};
    if (f.size() < 2 || !ReadStamp(f[0], f[1], record.nTime))
        return false;
    // Only date and time are required. A shorter line leaves its later texts empty.
    auto field = [&f](size_t i) { return i < f.size() ? f[i] : std::string(); };
    CopyField(record.szUser, field(3));
    CopyField(record.szSource, field(4));
    CopyField(record.szAddress, field(5));
    CopyField(record.szCategory, field(6));
    CopyField(record.szMessage, field(7));
    return true;
}

template <size_t N> std::string Text(const char (&field)[N])
{
    // The length is bounded by the array, so a field filled to its end without a NUL is still read
    // correctly.
    return std::string(field, strnlen(field, N));
}

int KeyOrder(const tagSITELOG& a, const tagSITELOG& b, int nColumn)
{
    // The parameters are references to the arrays themselves, so sizeof gives the field's full
    // size. Passing pointers would compare only the first few bytes.
    auto text = [](const auto& x, const auto& y)
    {
        const int r = strncasecmp(x, y, sizeof x);
        return r < 0 ? -1 : r > 0;
    };
    switch (nColumn)
    {
        case 1:
            return a.nTime < b.nTime ? -1 : a.nTime > b.nTime;
        case 2:
            return text(a.szUser, b.szUser);
        case 3:
            return text(a.szSource, b.szSource);
        case 4:
            return text(a.szAddress, b.szAddress);
        case 5:
            return text(a.szCategory, b.szCategory);
        case 6:
            return text(a.szMessage, b.szMessage);
        default:
            // Column 0, the record number, has no key of its own and counts as equal, which leaves
            // the order to Compare's other columns.
            return 0;
    }
}
} // namespace

std::string BuildQueryText(const SYSTEMTIME& s, const SYSTEMTIME& e)
{
    // The buffer has the size of the query field it is meant for, so snprintf cuts a longer text
    // to what that field can hold. Both times are zero-padded to a fixed width (month 3 becomes
    // 03), which makes text order agree with time order.
    char text[sizeof(tagLOGQUERY::szQuery)];
    snprintf(text, sizeof text,
             "SELECT * FROM [NEWSYSTEMLOG] WHERE (abdatetime >= '%04d%02d%02d%02d%02d%02d') AND "
             "(abdatetime <= '%04d%02d%02d%02d%02d%02d')",
             s.wYear, s.wMonth, s.wDay, s.wHour, s.wMinute, s.wSecond, e.wYear, e.wMonth, e.wDay,
             e.wHour, e.wMinute, e.wSecond);
    return text;
}

// Appends the records found and returns false when some did not fit. Pieces that do not parse are
// skipped without affecting the result.
bool ParseDayText(const char* pText, size_t nLength, std::vector<tagSITELOG>& out, int* pnLeftOut)
{
    bool bAllKept = true;
    size_t pos = 0;
    while (pos < nLength)
    {
        // One read: up to a line feed or DAY_FILE_READ_CHARS characters.
        size_t end = pos;
        // A line longer than the limit is divided, and its rest is parsed as a piece of its own.
        while (end < nLength && end - pos < DAY_FILE_READ_CHARS && pText[end] != '\n')
            ++end;
        // The line feed is stepped over only when it ended the piece. After a cut at the limit,
        // the next piece starts with the very next character.
        const size_t next = end < nLength && pText[end] == '\n' ? end + 1 : end;
        std::string piece(pText + pos, end - pos);
        // The explicit length 2 makes the NUL part of the search set. Whatever follows the first
        // carriage return or NUL in the piece is dropped.
        const size_t cut = piece.find_first_of(std::string("\r\0", 2));
        if (cut != std::string::npos)
            piece.resize(cut);
        pos = next;
        tagSITELOG record;
        if (!ParseLine(piece, record))
            continue;
        // Parsing goes on after the list is full, so that the records left out can be counted. The
        // counter adds to the caller's value and stops at INT32_MAX.
        if (out.size() < static_cast<size_t>(MAX_RECORDS))
            out.push_back(record);
        else
        {
            bAllKept = false;
            if (pnLeftOut && *pnLeftOut < INT32_MAX)
                ++*pnLeftOut;
        }
    }
    return bAllKept;
}

bool ReadDayFile(const std::string& path, std::vector<tagSITELOG>& out, int* pnLeftOut)
{
    // The day file is the site's: only a regular file of a bounded size is read, never waited on.
    std::string text;
    if (!win::ReadRegularFile(path, MAX_DAY_FILE_BYTES, text))
        return false;
    // A separate list makes the MAX_RECORDS limit apply to this file alone, whatever the caller
    // has already collected. When the file cannot be read, the caller's list is left as it was.
    std::vector<tagSITELOG> records;
    ParseDayText(text.data(), text.size(), records, pnLeftOut);
    out.insert(out.end(), records.begin(), records.end());
    return true;
}

std::string FormatTime(int32_t nTime, int nDateFormat)
{
    const time_t t = nTime;
    std::tm tm{};
    if (!localtime_r(&t, &tm))
        return std::string();
    // Format 1 puts the month first and 2 the day; any other value gives the year first.
    const char* format = nDateFormat == 1   ? "%m/%d/%Y %H:%M:%S"
                         : nDateFormat == 2 ? "%d/%m/%Y %H:%M:%S"
                                            : "%Y/%m/%d %H:%M:%S";
    char text[64];
    return std::string(text, std::strftime(text, sizeof text, format, &tm));
}

RowTexts RowOf(const tagSITELOG& r, int nDateFormat)
{
    // Records are numbered from 0 but shown from 1.
    return {std::to_string(r.nRecord + 1),
            FormatTime(r.nTime, nDateFormat),
            Text(r.szUser),
            Text(r.szSource),
            Text(r.szAddress),
            Text(r.szCategory),
            Text(r.szMessage)};
}

// Orders by the chosen column and breaks ties by the others, from the time on. Any direction other
// than 1 reverses the whole result, ties included, so one order is the exact mirror of the other.
// Only records equal in every compared field give 0.
int Compare(const tagSITELOG& a, const tagSITELOG& b, int nColumn, int nDirection)
{
    int result = KeyOrder(a, b, nColumn);
    for (int c = 1; c < COLUMNS && result == 0; ++c)
        if (c != nColumn)
            result = KeyOrder(a, b, c);
    return nDirection == 1 ? result : -result;
}

// Pads the columns before the last to their width and never cuts: a record number 12 gets four
// spaces to fill 6, while a longer text pushes the rest of its line to the right.
std::string SaveLine(const RowTexts& t)
{
    std::string line;
    static constexpr int kWidths[COLUMNS - 1] = {6, 23, 10, 15, 17, 12};
    for (int c = 0; c < COLUMNS - 1; ++c)
    {
        line += t[static_cast<size_t>(c)];
        if (t[static_cast<size_t>(c)].size() < static_cast<size_t>(kWidths[c]))
            line.append(static_cast<size_t>(kWidths[c]) - t[static_cast<size_t>(c)].size(), ' ');
    }
    return line + t[COLUMNS - 1] + "\r\n";
}

std::string DashLine(const std::string& header)
{
    return std::string(header.size(), '-') + "\r\n";
}

// Rounds up: 101 records at 50 a page give (101 + 49) / 50 = 3. An empty list still has one page,
// and a page size of 0 or less does not reach the division.
int PageCount(int nRecords, int nPageSize)
{
    if (nPageSize <= 0 || nRecords <= 0)
        return 1;
    return (nRecords + nPageSize - 1) / nPageSize;
}

// Pages may arrive in any order. While the store is empty, a page's total sets its size; for later
// pages the total is not looked at.
bool CRecordStore::AddQueryPage(int nFirst, int nTotal, const tagSITELOG* pRecords, int nCount)
{
    if (nCount < 0 || nFirst < 0 || (nCount > 0 && !pRecords))
        return false;
    if (m_records.empty())
    {
        if (nTotal < 0)
            return false;
        tagSITELOG missing{};
        // Places are created before their records come, and -1 marks one that is still empty.
        missing.nRecord = -1;
        m_records.assign(static_cast<size_t>(std::min(nTotal, MAX_RECORDS)), missing);
        m_nLeftOut = nTotal - Size();
    }
    const int nResult = ResultSize();
    // The count is checked first, so the subtraction cannot go below zero. Adding nFirst and
    // nCount instead could overflow.
    if (nCount > nResult || nFirst > nResult - nCount)
        return false; // a record past the result the first page announced
    // Records of a result's part that was left out are not kept.
    nCount = std::min(nCount, std::max(Size() - nFirst, 0));
    for (int i = 0; i < nCount; ++i)
    {
        tagSITELOG& slot = m_records[static_cast<size_t>(nFirst + i)];
        slot = pRecords[i];
        // The number comes from the place in the result and replaces whatever the incoming record
        // held.
        slot.nRecord = nFirst + i;
    }
    return true;
}

bool CRecordStore::AddDayRecords(const tagSITELOG* pRecords, int nCount)
{
    if (nCount < 0 || (nCount > 0 && !pRecords))
        return false;
    // Only the room left up to MAX_RECORDS is used; the excess is added to the count of records
    // left out, and the call still succeeds.
    const int nKept = std::min(nCount, MAX_RECORDS - Size());
    m_nLeftOut += nCount - nKept;
    nCount = nKept;
    for (int i = 0; i < nCount; ++i)
    {
        m_records.push_back(pRecords[i]);
        // The size already includes the new record, so its number is one less. Records of several
        // files are thus numbered on without a gap.
        m_records.back().nRecord = Size() - 1;
    }
    return true;
}

// The range is first limited to the records held, so one that lies wholly outside them counts as
// arrived.
bool CRecordStore::RangeArrived(int nFirst, int nLast) const
{
    for (int i = std::max(nFirst, 0); i <= std::min(nLast, Size() - 1); ++i)
        if (!Arrived(i))
            return false;
    return true;
}

// Collects the user texts for field 0, the source texts for 1 and the categories for any other
// value. Records that have not arrived and empty texts are left out.
std::vector<std::string> CRecordStore::DistinctTexts(int nField) const
{
    std::vector<std::string> texts;
    for (int i = 0; i < Size(); ++i)
    {
        if (!Arrived(i))
            continue;
        const tagSITELOG& r = At(i);
        std::string t = nField == 0   ? Text(r.szUser)
                        : nField == 1 ? Text(r.szSource)
                                      : Text(r.szCategory);
        if (!t.empty())
            texts.push_back(std::move(t));
    }
    auto less = [](const std::string& a, const std::string& b)
    { return strcasecmp(a.c_str(), b.c_str()) < 0; };
    // Sorting brings spellings that differ only in case next to each other, as unique requires.
    // Being stable, it keeps them in record order, so the spelling met first is the one that
    // remains.
    std::stable_sort(texts.begin(), texts.end(), less);
    texts.erase(std::unique(texts.begin(), texts.end(),
                            [](const std::string& a, const std::string& b)
                            { return strcasecmp(a.c_str(), b.c_str()) == 0; }),
                texts.end());
    return texts;
}

// Uses the same comparison as DistinctTexts, so a text from that list matches all the spellings
// merged into it.
bool SameText(const std::string& a, const char* b)
{
    return strcasecmp(a.c_str(), b) == 0;
}
} // namespace logview
