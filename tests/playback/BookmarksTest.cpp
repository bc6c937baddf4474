// The bookmark list and its file "Bookmark.qbk": the file's exact bytes, the order of added
// bookmarks, the minute of a time text, and a damaged file or a failed save losing nothing.
#include "DiskFull.h"
#include "TempFolder.h"
#include "TestZones.h"
#include "search/Bookmarks.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{
// Binary mode brings CR LF back untouched, which the byte comparisons rest on. A file that cannot
// be opened reads as an empty string.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const std::string& path, const std::string& text)
{
    // The unnamed stream is closed at the end of this statement, so the bytes are on file before
    // the caller reads them.
    std::ofstream(path, std::ios::binary) << text;
}

// Each row is three CR LF lines and a blank one, and one more CR LF ends the file. That is why an
// empty list is just "\r\n".
const std::string TWO_ROWS = "[BOOKMARK]\r\nTIME=2024/01/05-09:03:00\r\nDESC=Gate opened\r\n\r\n"
                             "[BOOKMARK]\r\nTIME=2024/01/05-13:05:00\r\nDESC=\r\n\r\n\r\n";
} // namespace

TEST(BookmarkFile, RoundTripsByteForByteAndDescriptionsKeepTheirText)
{
    TempFolder dir("bookmarks");
    const std::string path = bookmark::FilePath(dir.String() + "/");
    struct Case
    {
        const char* name;
        std::string file;
    } cases[] = {
        {"empty list", "\r\n"},
        {"two rows", TWO_ROWS},
        {"keys inside a description",
         "[BOOKMARK]\r\nTIME=2024/02/29-23:59:00\r\nDESC=a TIME=b DESC=c [BOOKMARK] d\r\n\r\n\r\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteAll(path, c.file);
        // Read and saved twice: a value never grows a CR.
        for (int round = 0; round < 2; ++round)
        {
            bookmark::Rows rows;
            ASSERT_EQ(bookmark::ReadFile(path, rows), bookmark::ReadResult::Read);
            ASSERT_TRUE(bookmark::SaveBookmarks(path, rows));
            EXPECT_EQ(ReadAll(path), c.file);
        }
    }
    bookmark::Rows rows;
    // The round trip alone would miss a CR kept inside a value and written back, so the parsed
    // values are checked too.
    ASSERT_TRUE(bookmark::ParseText(TWO_ROWS.data(), TWO_ROWS.size(), rows));
    EXPECT_EQ(rows, (bookmark::Rows{{"2024/01/05-09:03:00", "Gate opened"},
                                    {"2024/01/05-13:05:00", ""}}));
}

TEST(BookmarkFile, ReadsLooseLinesAsTheDialogDoes)
{
    // LF-only ends, stray lines, a line before the first row and a last line without an end.
    const std::string text = "DESC=lost\nnoise\n[BOOKMARK]\nDESC=first\nTIME=2024/03/01-10:00:00\n"
                             "other\n\n[BOOKMARK]\nTIME=2024/01/01-00:00:00\n[BOOKMARK]\nDESC=cut";
    bookmark::Rows rows;
    ASSERT_TRUE(bookmark::ParseText(text.data(), text.size(), rows));
    // "DESC=lost" comes before any [BOOKMARK] and is dropped. The keys may stand in either order,
    // a missing one stays empty, and "DESC=cut" has no line end, so the third row is empty.
    EXPECT_EQ(rows, (bookmark::Rows{
                        {"2024/03/01-10:00:00", "first"}, {"2024/01/01-00:00:00", ""}, {"", ""}}));
    // A value longer than the list hands over is cut when saved.
    const std::string saved = bookmark::BuildText({{"t", std::string(600, 'd')}});
    // The key in front and the CR LF behind pin the cut to exactly MAX_VALUE_BYTES.
    EXPECT_NE(saved.find("DESC=" + std::string(bookmark::MAX_VALUE_BYTES, 'd') + "\r\n"),
              std::string::npos);
    EXPECT_EQ(saved.find(std::string(bookmark::MAX_VALUE_BYTES + 1, 'd')), std::string::npos);
}

TEST(BookmarkFile, DamagedOrMissingFileIsReportedAndKept)
{
    TempFolder dir("bookmarks");
    const std::string path = dir / "Bookmark.qbk";
    // One row is there beforehand, so a read that fails but clears or fills the list is noticed.
    bookmark::Rows rows{{"2024/01/05-09:03:00", "kept"}};
    EXPECT_EQ(bookmark::ReadFile(path, rows), bookmark::ReadResult::Missing);
    EXPECT_EQ(rows.size(), 1u);

    std::string tooMany;
    // The <= makes MAX_ROWS + 1 headers, one row too many; a header alone already counts as a row.
    for (size_t i = 0; i <= bookmark::MAX_ROWS; ++i)
        tooMany += "[BOOKMARK]\n";
    // The length is given because the text holds a NUL, where a plain literal would end: 12 + 5 +
    // 1 + 4 = 22 bytes.
    const std::string notText("[BOOKMARK]\r\nTIME=\0\r\n\r\n", 22);
    for (const std::string& damaged : {notText, tooMany})
    {
        WriteAll(path, damaged);
        EXPECT_EQ(bookmark::ReadFile(path, rows), bookmark::ReadResult::Damaged);
        EXPECT_EQ(rows.size(), 1u);
        EXPECT_EQ(ReadAll(path), damaged);
    }
}

TEST(BookmarkFile, FailedSaveKeepsTheOldFile)
{
    TempFolder dir("bookmarks");
    const std::string path = dir / "Bookmark.qbk";
    WriteAll(path, TWO_ROWS);
    {
        ScopedDiskFull full(64);
        // Without this check, a save that succeeds because the disk was never full would look like
        // a bookmark failure.
        ASSERT_TRUE(full.IsActive());
        EXPECT_FALSE(
            bookmark::SaveBookmarks(path, {{"2024/01/05-09:03:00", std::string(400, 'x')}}));
    }
    EXPECT_EQ(ReadAll(path), TWO_ROWS);
    // A missing folder makes the save fail even with no rows to write.
    EXPECT_FALSE(bookmark::SaveBookmarks(dir / "missing-folder/Bookmark.qbk", {}));
}

TEST(BookmarkList, AddedTimesGoInTextOrderAndAMinuteOnlyOnce)
{
    // File order kept (not sorted); an empty time text is skipped.
    const bookmark::Rows rows{{"2024/01/05-10:00:00", ""},
                              {"", ""},
                              {"2024/01/05-08:00:00", ""},
                              {"2024/01/05-12:00:00", ""}};
    // The place is the index to insert at, or -1 for a time already listed. 11:00 passes 10:00,
    // the empty text and 08:00, and stops before 12:00 at index 3; 13:00 passes all four rows and
    // gives 4.
    struct Case
    {
        const char* time;
        int place;
    } cases[] = {
        {"2024/01/05-09:00:00", 0},  {"2024/01/05-11:00:00", 3},  {"2024/01/05-13:00:00", 4},
        {"2024/01/05-10:00:00", -1}, {"2024/01/05-12:00:00", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bookmark::InsertPlace(rows, c.time), c.place) << c.time;
    EXPECT_EQ(bookmark::InsertPlace({}, "2024/01/05-10:00:00"), 0);
}

TEST(BookmarkTime, SiteMinuteFormattedAndReadBack)
{
    // A site nine hours ahead of UTC, and one with daylight saving (March to October).
    TIME_ZONE_INFORMATION east{};
    // Bias is in minutes and is added to local time to get UTC, so nine hours ahead is -540.
    east.Bias = -540;
    const TIME_ZONE_INFORMATION summer = Zone(0, Rule(3, 5, 0, 1), Rule(10, 5, 0, 2));

    CQTime played;
    ASSERT_TRUE(played.SetLocalTime(2024, 7, 15, 13, 5, 42, 17, &east, 1));
    EXPECT_EQ(bookmark::FormatBookmarkTime(played, &east), "2024/07/15-13:05:00");
    CQTime back;
    // The seconds differ on purpose, 42 played and 59 in the text: both must fall back to 13:05.
    ASSERT_TRUE(bookmark::ParseBookmarkTime("2024/07/15-13:05:59", &east, &back));
    EXPECT_EQ(back, played.ClearSecond());

    // July lies in daylight time, so formatting and parsing must both apply the extra hour.
    ASSERT_TRUE(played.SetLocalTime(2024, 7, 15, 13, 5, 0, 0, &summer, 1));
    EXPECT_EQ(bookmark::FormatBookmarkTime(played, &summer), "2024/07/15-13:05:00");
    ASSERT_TRUE(bookmark::ParseBookmarkTime("2024/07/15-13:05:00", &summer, &back));
    EXPECT_EQ(back, played);

    // Besides short texts and values out of range, a letter or a blank in place of a digit is
    // refused; number scanning that skips blanks would accept the last one.
    for (const char* bad : {"", "2024/07/15-13:0", "2024/13/15-13:05:00", "2024/07/15-25:05:00",
                            "20x4/07/15-13:05:00", "2024/07/15- 3:05:00"})
    {
        // A recognisable start value shows that a refused text leaves the caller's time alone.
        CQTime unchanged(CQTime::DAY_OF_1970, 5);
        EXPECT_FALSE(bookmark::ParseBookmarkTime(bad, &east, &unchanged)) << bad;
        EXPECT_EQ(unchanged, CQTime(CQTime::DAY_OF_1970, 5)) << bad;
    }
}
