// The log window's data without a window: the query text, day files, the record store's bounds,
// the row order and the saved text.
#include "afx/Time.h"
#include "sitelog/LogRecords.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Checks the log data functions on records and texts built by hand, with no window or site
// connection. Texts go through the parser into records, and records go into a store either as
// numbered pages of an announced result or as day records appended one batch after another. The
// later tests take records on to what the user sees: page counts, sort order, saved lines and
// filter choices. Bounds are tested at the exact edge, so most sizes are written relative to the
// store's maximum.
tagSITELOG Record(int32_t time, const char* user, const char* category = "Setup")
{
    tagSITELOG r{};
    r.nTime = time;
    // The record starts zeroed and the copy stops one short of the field, so the text stays
    // terminated even when it is cut.
    std::strncpy(r.szUser, user, sizeof r.szUser - 1);
    std::strncpy(r.szCategory, category, sizeof r.szCategory - 1);
    return r;
}

// Builds the expected value from local time, as the parser's dates are read, so the checks hold in
// whatever time zone the test runs.
int32_t LocalTime(int y, int mo, int d, int h, int mi, int s)
{
    return static_cast<int32_t>(CTime(y, mo, d, h, mi, s).GetTime());
}
} // namespace

TEST(LogRecords, QueryTextIsTheOneTheSiteParses)
{
    SYSTEMTIME start{}, end{};
    start.wYear = 2024, start.wMonth = 1, start.wDay = 5, start.wHour = 9, start.wMinute = 3;
    start.wSecond = 7;
    end.wYear = 2024, end.wMonth = 12, end.wDay = 31, end.wHour = 23, end.wMinute = 59;
    end.wSecond = 59;
    EXPECT_EQ(logview::BuildQueryText(start, end),
              "SELECT * FROM [NEWSYSTEMLOG] WHERE (abdatetime >= '20240105090307') AND "
              "(abdatetime <= '20241231235959')");
    // Strictly less, to leave room for the terminating null in the fixed query field.
    EXPECT_LT(logview::BuildQueryText(start, end).size(), sizeof(tagLOGQUERY::szQuery));
}

TEST(LogRecords, DayFileLinesBecomeRecords)
{
    // Three of these six lines become records: the first, the one with only a date and time, and
    // the last. A line without a tab, a month 13 and a time that is not numeric are skipped.
    const std::string text = "2024-1-5\t9:3:7\tx\tadmin\tZididi\t10.0.0.2\tSetup\tchanged\r\n"
                             "no tab on this line\n"
                             "2024-13-5\t9:3:7\tx\tbad month\n"
                             "2024-1-5\tnoon\tx\tbad time\n"
                             "2024-1-6\t23:59:59\n"
                             "2024-1-6\t0:0:0\tx\tu\ta\tip\tc\tm\textra\tfields\n";
    std::vector<tagSITELOG> out;
    // Skipped lines do not make the parse fail.
    ASSERT_TRUE(logview::ParseDayText(text.data(), text.size(), out));
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].nTime, LocalTime(2024, 1, 5, 9, 3, 7));
    const logview::RowTexts row = logview::RowOf(out[0], 0);
    EXPECT_EQ(row[1], "2024/01/05 09:03:07");
    EXPECT_EQ(row[2], "admin");
    EXPECT_EQ(row[3], "Zididi");
    EXPECT_EQ(row[4], "10.0.0.2");
    EXPECT_EQ(row[5], "Setup");
    EXPECT_EQ(row[6], "changed") << "the third field is dropped, CR LF ends the content";
    EXPECT_STREQ(out[1].szUser, "") << "missing fields stay empty";
    EXPECT_STREQ(out[2].szMessage, "m") << "fields after the eighth are ignored";

    struct Format
    {
        int format;
        const char* text;
    };
    // Format 7 is not a known one and falls back to the year-first form of format 0.
    for (const Format& f : {Format{0, "2024/01/05 09:03:07"}, Format{1, "01/05/2024 09:03:07"},
                            Format{2, "05/01/2024 09:03:07"}, Format{7, "2024/01/05 09:03:07"}})
        EXPECT_EQ(logview::FormatTime(out[0].nTime, f.format), f.text) << f.format;
}

// The day file the site handed over is read only when it is a regular file: a pipe under its
// name (nobody writing it) or a link to a device is refused at once, nothing appended.
TEST(LogRecords, DayFilesAreReadOnlyAsRegularFiles)
{
    TempFolder dir("day-files");
    // The temporary stream closes at the end of the statement, so the text is on disk before it is
    // read.
    std::ofstream(dir / "20240105.txt", std::ios::binary) << "2024-1-5\t9:3:7\tx\tadmin\n";
    // Opening a pipe for plain reading waits for a writer, so a reader that did not check the file
    // type would hang here.
    ASSERT_EQ(mkfifo((dir / "20240106.txt").c_str(), 0600), 0);
    // This device never reaches an end of file, so following the link would read without limit.
    std::filesystem::create_symlink("/dev/zero", dir / "20240107.txt");
    std::vector<tagSITELOG> out;
    EXPECT_FALSE(logview::ReadDayFile(dir / "20240106.txt", out));
    EXPECT_FALSE(logview::ReadDayFile(dir / "20240107.txt", out));
    EXPECT_TRUE(out.empty());
    ASSERT_TRUE(logview::ReadDayFile(dir / "20240105.txt", out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_STREQ(out[0].szUser, "admin");
}

// Texts longer than their fields are cut inside them; a line longer than one read goes on as
// the next piece, which (without its date) is not a record.
TEST(LogRecords, DayFileFieldsAndLinesAreBounded)
{
    const std::string longUser(100, 'u');
    const std::string longLine =
        "2024-1-5\t9:0:0\tx\t" + longUser + "\ta\tb\tc\t" + std::string(300, 'm') + "\n";
    std::vector<tagSITELOG> out;
    ASSERT_TRUE(logview::ParseDayText(longLine.data(), longLine.size(), out));
    ASSERT_EQ(out.size(), 1u);
    // Exactly one less than the field: 100 characters are cut to fit and the last byte stays null.
    EXPECT_EQ(std::strlen(out[0].szUser), sizeof out[0].szUser - 1);
    EXPECT_LT(std::strlen(out[0].szMessage), sizeof out[0].szMessage);

    std::string many;
    // The <= makes one line more than the bound, so exactly one record has to be left out.
    for (int i = 0; i <= logview::MAX_RECORDS; ++i)
        many += "2024-1-5\t9:0:0\n";
    out.clear();
    int leftOut = 0;
    // False here means the result is incomplete, not empty: the records up to the bound are still
    // delivered.
    EXPECT_FALSE(logview::ParseDayText(many.data(), many.size(), out, &leftOut));
    EXPECT_EQ(out.size(), size_t(logview::MAX_RECORDS)) << "keeps the first ones";
    EXPECT_EQ(leftOut, 1) << "and counts the rest";
}

TEST(LogRecords, StoreTakesOnlyPagesThatFitTheAnnouncedResult)
{
    std::vector<tagSITELOG> page(100, Record(1000, "admin"));
    logview::CRecordStore store;
    struct Case
    {
        const char* name;
        int first, total, count;
        bool taken;
    };
    const Case cases[] = {
        {"negative total", 0, -1, 0, false},
        {"negative count", 0, 10, -1, false},
    };
    // Both cases share one store, so the check after each also shows that a refused page leaves
    // nothing behind.
    for (const Case& c : cases)
    {
        EXPECT_EQ(store.AddQueryPage(c.first, c.total, page.data(), c.count), c.taken) << c.name;
        EXPECT_TRUE(store.Empty()) << c.name;
    }

    ASSERT_TRUE(store.AddQueryPage(0, 250, page.data(), 100));
    EXPECT_EQ(store.Size(), 250) << "the first page sizes the store";
    EXPECT_TRUE(store.RangeArrived(0, 99));
    EXPECT_FALSE(store.RangeArrived(100, 199));
    EXPECT_EQ(store.At(99).nRecord, 99) << "each record numbered by its place";
    // A slot whose page has not come yet is marked by record number -1.
    EXPECT_EQ(store.At(100).nRecord, -1);

    // These run in order on the store already sized to 250. Slots 200 to 299 overrun it and are
    // refused, and a start of 251 is refused even with no records. The two accepted pages fill 100
    // to 199 and 200 to 249, which completes the range checked after the loop.
    const Case later[] = {
        {"slots past the end", 200, 250, 100, false},
        {"first past the end", 251, 250, 0, false},
        {"a larger total later changes nothing", 100, 100000, 100, true},
        {"the last page", 200, 250, 50, true},
    };
    for (const Case& c : later)
        EXPECT_EQ(store.AddQueryPage(c.first, c.total, page.data(), c.count), c.taken) << c.name;
    EXPECT_EQ(store.Size(), 250);
    EXPECT_TRUE(store.RangeArrived(0, 249));

    logview::CRecordStore days;
    EXPECT_TRUE(days.AddDayRecords(page.data(), 2));
    EXPECT_TRUE(days.AddDayRecords(page.data(), 1));
    // Day records are numbered on across calls: two, then one, so the third gets number 2.
    EXPECT_EQ(days.At(2).nRecord, 2);
    EXPECT_FALSE(days.AddDayRecords(page.data(), -1));
    EXPECT_EQ(days.Size(), 3);
}

// A result larger than the store keeps its first records, and says how many were left out.
TEST(LogRecords, AResultPastTheBoundKeepsItsFirstRecordsAndCountsTheRest)
{
    constexpr int kMax = logview::MAX_RECORDS;
    std::vector<tagSITELOG> page(300, Record(1000, "admin"));
    logview::CRecordStore store;
    ASSERT_TRUE(store.AddQueryPage(0, kMax + 250, page.data(), 100));
    EXPECT_EQ(store.Size(), kMax);
    EXPECT_EQ(store.LeftOut(), 250);
    // The announced size, stored and left-out records together.
    EXPECT_EQ(store.ResultSize(), kMax + 250);
    EXPECT_TRUE(store.RangeArrived(0, 99));
    // The page that crosses the bound keeps what fits; a page past it, nothing.
    ASSERT_TRUE(store.AddQueryPage(kMax - 100, kMax + 250, page.data(), 300));
    EXPECT_TRUE(store.RangeArrived(kMax - 100, kMax - 1));
    EXPECT_EQ(store.At(kMax - 1).nRecord, kMax - 1);
    // Records kMax + 100 to kMax + 199 lie within the announced kMax + 250, so the page is
    // accepted although none of it is stored.
    EXPECT_TRUE(store.AddQueryPage(kMax + 100, kMax + 250, page.data(), 100));
    // This one would end at kMax + 300, beyond the announced kMax + 250.
    EXPECT_FALSE(store.AddQueryPage(kMax + 200, kMax + 250, page.data(), 100))
        << "still past the result announced";
    EXPECT_EQ(store.Size(), kMax);
    store.Clear();
    EXPECT_EQ(store.LeftOut(), 0);

    logview::CRecordStore days;
    std::vector<tagSITELOG> many(size_t(kMax) + 5, Record(1000, "admin"));
    ASSERT_TRUE(days.AddDayRecords(many.data(), kMax - 1));
    // One slot is free, so the first of the six is stored and five are counted as left out; the
    // call still succeeds.
    ASSERT_TRUE(days.AddDayRecords(many.data(), 6));
    EXPECT_EQ(days.Size(), kMax);
    EXPECT_EQ(days.LeftOut(), 5);
}

TEST(LogRecords, PagesOfAResult)
{
    struct Case
    {
        int records, pageSize, pages;
    };
    // The division rounds up, 250 at 100 giving 3 pages, and an empty result still has one page.
    for (const Case& c : {Case{0, 100, 1}, Case{250, 100, 3}, Case{200, 100, 2}, Case{1, 50, 1},
                          Case{250, 50, 5}, Case{500, 500, 1}})
        EXPECT_EQ(logview::PageCount(c.records, c.pageSize), c.pages)
            << c.records << " at " << c.pageSize;
}

// The sort column's key first, then the other columns from 1 on; the number column has no key
// of its own; descending turns the order round.
TEST(LogRecords, RowsCompareByColumnThenTheOthers)
{
    const tagSITELOG early = Record(100, "Bob", "b"), late = Record(200, "alice", "a"),
                     lateBob = Record(200, "bob", "a");
    struct Case
    {
        const char* name;
        // References, so the records above must outlive the table.
        const tagSITELOG &a, &b;
        int column, direction, sign;
    };
    // Direction 1 is ascending and 0 descending. "alice" sorts before "Bob" only because case is
    // ignored, since a capital B has the lower character code. "Bob" and "bob" tie, so the times
    // 100 and 200 decide. In the category case "b" against "a" gives 1 although the first record
    // is earlier.
    const Case cases[] = {
        {"number sorts by time", early, late, 0, 1, -1},
        {"time", early, late, 1, 1, -1},
        {"time descending", early, late, 1, 0, 1},
        {"user ignores case", late, early, 2, 1, -1},
        {"same user in other case, then time", early, lateBob, 2, 1, -1},
        {"category then time", early, late, 5, 1, 1},
        {"equal", late, late, 3, 1, 0},
    };
    for (const Case& c : cases)
    {
        const int r = logview::Compare(c.a, c.b, c.column, c.direction);
        // Reduces the result to -1, 0 or 1, as only its sign matters.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.name;
    }
}

TEST(LogRecords, SavedLinesArePaddedColumnsWithADashLine)
{
    const logview::RowTexts header{"No <", "Date/Time", "User",   "Access",
                                   "IP",   "Category",  "Content"};
    const std::string line = logview::SaveLine(header);
    EXPECT_EQ(line, "No <  Date/Time              User      Access         IP               "
                    "Category    Content\r\n");
    // The length counts the line's own CR LF, so the dashes run two characters past the visible
    // text.
    EXPECT_EQ(logview::DashLine(line), std::string(line.size(), '-') + "\r\n");
    const logview::RowTexts wide{"1234567", "x", "", "", "", "", ""};
    // The number column is 6 wide; a text of 7 pushes the next column along instead of losing a
    // digit.
    EXPECT_EQ(logview::SaveLine(wide).substr(0, 8), "1234567x") << "no cut, as printf pads";
}

TEST(LogRecords, FilterTextsAreDistinctIgnoringCase)
{
    logview::CRecordStore store;
    const std::vector<tagSITELOG> page = {Record(1, "bob"), Record(2, "Alice"), Record(3, "BOB"),
                                          Record(4, ""), Record(5, "alice")};
    // Announces 6 records but delivers 5, so one slot stays unfilled and must add no entry to the
    // lists.
    ASSERT_TRUE(store.AddQueryPage(0, 6, page.data(), int(page.size())));
    // The empty user is left out, the result is sorted, and of "bob" and "BOB" the spelling met
    // first is kept.
    EXPECT_EQ(store.DistinctTexts(0), (std::vector<std::string>{"Alice", "bob"}));
    EXPECT_EQ(store.DistinctTexts(2), (std::vector<std::string>{"Setup"}));
}
