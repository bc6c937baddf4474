/*
 * Turns bookmarks into the text of a site's file and back, and their times into local time text
 * and back. Reading goes from ReadFile through ParseText, which hands over the lines one by one,
 * and saving goes through BuildText. Times are texts of fixed width, largest unit first, so
 * InsertPlace can order and match them by plain string comparison. Reading tells a missing file
 * from a damaged one, so that a caller can avoid writing over the latter.
 */
#include "search/Bookmarks.h"

#include "win/AtomicFileWriter.h"
#include "win/Path.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace bookmark
{
namespace
{
constexpr const char* ROW_TAG = "[BOOKMARK]";
constexpr const char* TIME_KEY = "TIME=";
constexpr const char* DESC_KEY = "DESC=";
constexpr const char* LINE_END = "\r\n";
// "YYYY/MM/DD-HH:MM": the positions the minute is read from.
constexpr size_t TIME_TEXT_MINUTE_END = 16;

// A line shorter than the key compares as different, so no length test is needed.
bool StartsWith(const std::string& line, const char* key)
{
    return line.compare(0, std::strlen(key), key) == 0;
}

// The decimal number of text[pos, pos + len); -1 when any character is no digit.
int FieldAt(const std::string& text, size_t pos, size_t len)
{
    // The caller vouches for the length: ParseBookmarkTime asks for 16 characters, and its last
    // field ends at 14 + 2 = 16.
    int value = 0;
    for (size_t i = pos; i < pos + len; ++i)
    {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

void AppendLine(std::string& out, const char* key, const std::string& value)
{
    out += key;
    // Cuts by bytes, which could split a character; rows from the dialog have already been cut at
    // a character's end.
    out.append(value, 0, MAX_VALUE_BYTES);
    out += LINE_END;
}

// Applies one line (its line end removed) to the rows read so far.
void TakeLine(const std::string& line, Rows& rows)
{
    // A tag opens a new row and the keys fill the latest one. Lines before the first tag and
    // unknown keys are skipped, and a repeated key replaces the earlier value.
    if (StartsWith(line, ROW_TAG))
        rows.emplace_back();
    else if (rows.empty())
        return;
    else if (StartsWith(line, TIME_KEY))
        rows.back().time = line.substr(std::strlen(TIME_KEY));
    else if (StartsWith(line, DESC_KEY))
        rows.back().description = line.substr(std::strlen(DESC_KEY));
}
} // namespace

std::string FormatBookmarkTime(const CQTime& time, const TIME_ZONE_INFORMATION* pZone)
{
    SYSTEMTIME st{};
    time.GetLocalSystemTime(pZone, &st, nullptr);
    char text[48]; // room for any WORD fields, though a real time needs 20
    // Seconds are written as 00, so any two times within a minute give the same text. The leading
    // zeros keep text order equal to time order.
    std::snprintf(text, sizeof text, "%.4d/%.2d/%.2d-%.2d:%.2d:%.2d", st.wYear, st.wMonth, st.wDay,
                  st.wHour, st.wMinute, 0);
    return text;
}

BOOL ParseBookmarkTime(const std::string& text, const TIME_ZONE_INFORMATION* pZone, CQTime* pTime)
{
    if (text.size() < TIME_TEXT_MINUTE_END)
        return FALSE;
    const int year = FieldAt(text, 0, 4), month = FieldAt(text, 5, 2), day = FieldAt(text, 8, 2);
    const int hour = FieldAt(text, 11, 2), minute = FieldAt(text, 14, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0)
        return FALSE;
    // SetLocalTime refuses fields out of range and leaves the value as it was.
    return pTime->SetLocalTime(year, month, day, hour, minute, 0, 0, pZone, 1);
}

// Expects rows in rising order and gives the index of the first later one, or -1 if the time is
// there. With 10:00 and 10:30, 10:15 gives 1, 11:00 gives 2 and 10:30 gives -1. Rows without a
// time are passed over.
int InsertPlace(const Rows& rows, const std::string& t)
{
    for (size_t i = 0; i < rows.size(); ++i)
    {
        if (rows[i].time.empty())
            continue;
        const int order = rows[i].time.compare(t);
        if (order == 0)
            return -1;
        if (order > 0)
            return static_cast<int>(i);
    }
    return static_cast<int>(rows.size());
}

// Fills out only on success; on a refusal the caller's rows stay as they were. Only lines ended by
// a line feed are taken, and BuildText ends every line with one.
bool ParseText(const char* pText, size_t nLength, Rows& out)
{
    if (nLength > MAX_FILE_BYTES || std::memchr(pText, '\0', nLength) != nullptr)
        return false;
    Rows rows;
    size_t start = 0;
    while (const void* lf = std::memchr(pText + start, '\n', nLength - start))
    {
        const size_t end = static_cast<size_t>(static_cast<const char*>(lf) - pText);
        std::string line(pText + start, end - start);
        start = end + 1;
        // The file is text with CR LF line ends: the CR is no part of a value, or a
        // description would grow one at every load and save.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        TakeLine(line, rows);
        if (rows.size() > MAX_ROWS)
            return false;
    }
    out = std::move(rows);
    return true;
}

std::string BuildText(const Rows& rows)
{
    std::string text;
    for (const Row& row : rows)
    {
        AppendLine(text, ROW_TAG, std::string());
        AppendLine(text, TIME_KEY, row.time);
        AppendLine(text, DESC_KEY, row.description);
        // The blank line after a row is for the layout only, as ParseText skips empty lines.
        text += LINE_END;
    }
    text += LINE_END;
    return text;
}

std::string FilePath(const std::string& folder)
{
    return folder + FILE_NAME;
}

ReadResult ReadFile(const std::string& path, Rows& out)
{
    const std::string native = win::NativePath(path);
    std::ifstream in(native, std::ios::binary);
    // Any failure to open other than a missing file counts as damaged, which keeps the dialog from
    // saving over a file it could not read.
    if (!in)
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Damaged;
    std::string text;
    char chunk[64 * 1024];
    // The last read usually comes up short and fails, yet its bytes count, hence the test of
    // gcount.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
    {
        text.append(chunk, static_cast<size_t>(in.gcount()));
        // Tested after every chunk, so an oversized file is given up early instead of being read
        // whole.
        if (text.size() > MAX_FILE_BYTES)
            return ReadResult::Damaged;
    }
    if (in.bad() || !ParseText(text.data(), text.size(), out))
        return ReadResult::Damaged;
    return ReadResult::Read;
}

BOOL SaveBookmarks(const std::string& path, const Rows& rows)
{
    return win::SaveFileAtomic(win::NativePath(path), BuildText(rows));
}
} // namespace bookmark
