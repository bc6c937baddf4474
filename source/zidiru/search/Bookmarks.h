// The bookmarks of a site's recordings as the bookmark dialog keeps them: rows of a minute's
// time text and a description, their order, and the text file "Bookmark.qbk" they are kept in.
// No window here, so all of it can be checked and fuzzed alone.
#pragma once

#include "tools/QTime.h"
#include "win/WinTypes.h"

#include <cstddef>
#include <string>
#include <vector>

namespace bookmark
{
// The list hands each value over in a 512-byte buffer: no more of a value than this is saved.
constexpr size_t MAX_VALUE_BYTES = 511;
// A bookmark takes well under 1 KB on disk; a larger file is no bookmark list and is refused
// unread, as is one with more rows than an operator could mark by hand.
constexpr size_t MAX_FILE_BYTES = 8u << 20;
constexpr size_t MAX_ROWS = 20000;

constexpr const char* FILE_NAME = "Bookmark.qbk";

struct Row
{
    std::string time; // "YYYY/MM/DD-HH:MM:00", the site's local minute
    std::string description;
    bool operator==(const Row& o) const { return time == o.time && description == o.description; }
};
using Rows = std::vector<Row>;

// The time text of a time in the zone's local time; the seconds are always written as 00.
std::string FormatBookmarkTime(const CQTime& time, const TIME_ZONE_INFORMATION* pZone);
// The minute of a time text, read by fixed positions (the seconds are never read). FALSE,
// *pTime unchanged, for a text too short, with a field that is no number or out of range.
BOOL ParseBookmarkTime(const std::string& text, const TIME_ZONE_INFORMATION* pZone, CQTime* pTime);

// Where a row of time text t goes: before the first row whose text is larger (empty texts
// skipped), the end when none is; -1 when t is already listed.
int InsertPlace(const Rows& rows, const std::string& t);

enum class ReadResult
{
    Read,    // rows hold the file's bookmarks
    Missing, // no file: rows untouched
    Damaged  // unreadable, too large, not text or too many rows: rows untouched
};
// Parses the file's text: lines cut at each line feed (a carriage return before it dropped, a
// last line without one ignored); "[BOOKMARK]" starts a row, "TIME=" and "DESC=" fill the last
// one. False, out untouched, when the text is not a bookmark list (see ReadResult::Damaged).
bool ParseText(const char* pText, size_t nLength, Rows& out);
// The file's text: per row "[BOOKMARK]", "TIME=...", "DESC=..." and an empty line, then one
// more empty line; every line ends in CR LF. Values longer than MAX_VALUE_BYTES are cut.
std::string BuildText(const Rows& rows);

// The file of a folder ending in a separator (a site's remote folder).
std::string FilePath(const std::string& folder);
ReadResult ReadFile(const std::string& path, Rows& out);
// Writes a temporary file and renames it over the old one; FALSE (the old file kept) on failure.
BOOL SaveBookmarks(const std::string& path, const Rows& rows);
} // namespace bookmark
