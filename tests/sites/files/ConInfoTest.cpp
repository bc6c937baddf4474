/*
 * Tests the connection list kept in a dBase table together with its production index. List walks
 * the table the way a caller does: ConInfoInit, ConInfoOpen, ConInfoGoTop, then ConInfoReadRecord
 * and ConInfoSkipNext until the end, then ConInfoClose. These calls take no handle, so they share
 * one current listing. ConInfoAppend and ConInfoDelete need no open listing and save the table
 * themselves. Results are checked both through List and by loading the files with the xbase
 * classes.
 */
#include "DiskFull.h"
#include "StationFixture.h"
#include "sites/ConInfo.h"
#include "xbase/DbfIndex.h"
#include "xbase/DbfTable.h"

#include <filesystem>
#include <string>
#include <vector>

namespace
{

// One record as the reader hands it out. The texts keep the spaces that fill their fields, so
// comparing two rows checks the padding too.
struct Row
{
    std::string code, phone, name;
    int password;
    bool operator==(const Row&) const = default;
};

// GoogleTest prints rows with this when a comparison fails. The bars and brackets make trailing
// spaces visible.
std::ostream& operator<<(std::ostream& os, const Row& r)
{
    return os << "[" << r.code << "|" << r.phone << "|" << r.name << "|" << r.password << "]";
}

// The text must not be longer than the width: the subtraction is unsigned and would wrap to a huge
// count.
std::string Padded(const std::string& text, size_t width)
{
    return text + std::string(width - text.size(), ' ');
}

// The row expected for values that were appended unpadded: the code "100", for example, comes back
// with four spaces behind it to fill its 7 characters.
Row Stored(const char* code, const char* phone, const char* name, int password)
{
    return {Padded(code, CONINFO_CODE_WIDTH), Padded(phone, CONINFO_PHONE_WIDTH),
            Padded(name, CONINFO_NAME_WIDTH), password};
}

// The table as a caller lists it: every record from the top in code order.
std::vector<Row> List(int* pCount = nullptr)
{
    // The listing is opened and closed in here, so a test may change or replace the files between
    // two calls. The checks are EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    std::vector<Row> rows;
    EXPECT_EQ(1, ConInfoInit());
    EXPECT_EQ(1, ConInfoOpen());
    if (pCount)
        *pCount = ConInfoRecCount();
    for (int r = ConInfoGoTop(); r == CONINFO_SUCCESS; r = ConInfoSkipNext())
    {
        char code[CONINFO_CODE_BUFFER], phone[CONINFO_PHONE_BUFFER], name[CONINFO_NAME_BUFFER];
        // No record in these tests has the password -1, so a read that leaves it unset shows up in
        // the row.
        int password = -1;
        EXPECT_EQ(1, ConInfoReadRecord(code, phone, name, &password));
        rows.push_back({code, phone, name, password});
    }
    EXPECT_EQ(1, ConInfoClose());
    return rows;
}

class ConInfoTest : public StationFilesTest
{
protected:
    std::string TablePath() const { return Native(CONINFO_FILE); }
    void CopyFixture(const char* name)
    {
        // Tests work on a copy under the fixture's home, so the source table stays as it is.
        // Without overwrite_existing the copy would fail where a table is already in place.
        std::filesystem::copy_file(std::string(XBASE_FIXTURES) + "/" + name,
                                   m_home.root + "/data/conInfo.dbf",
                                   std::filesystem::copy_options::overwrite_existing);
    }
};

} // namespace

TEST_F(ConInfoTest, MissingTableIsCreatedEmptyWithItsFields)
{
    int count = -1;
    EXPECT_TRUE(List(&count).empty());
    EXPECT_EQ(0, count);
    // Loads the file without going through the ConInfo functions, to check what other dBase
    // readers would find in it.
    xbase::CDbfTable table;
    ASSERT_TRUE(table.Load(TablePath()));
    ASSERT_EQ(4u, table.Fields().size());
    const struct
    {
        const char* name;
        char type;
        int width;
    } fields[] = {{"CODE", 'C', 7}, {"PHONE", 'C', 20}, {"NAME", 'C', 40}, {"PASSWORD", 'N', 5}};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(fields[i].name, table.Fields()[i].name);
        EXPECT_EQ(fields[i].type, table.Fields()[i].type);
        EXPECT_EQ(fields[i].width, table.Fields()[i].length);
        EXPECT_EQ(0, table.Fields()[i].decimals);
    }
    // Moving in a closed or empty table finds nothing.
    EXPECT_EQ(CONINFO_EOF, ConInfoGoTop());
    EXPECT_EQ(CONINFO_EOF, ConInfoSkipNext());
    char code[CONINFO_CODE_BUFFER], phone[CONINFO_PHONE_BUFFER], name[CONINFO_NAME_BUFFER];
    // Set to 5 so that the failed read is seen to clear its outputs: the password becomes 0 and
    // the code an empty text.
    int password = 5;
    EXPECT_EQ(0, ConInfoReadRecord(code, phone, name, &password));
    EXPECT_EQ(0, password);
    EXPECT_STREQ("", code);
}

TEST_F(ConInfoTest, AppendKeepsOneRecordPerCodeInCodeOrder)
{
    EXPECT_EQ(1, ConInfoAppend("300-002", "0312345678", "North gate", 8067));
    // 65535 has five digits and so fills the PASSWORD field exactly.
    EXPECT_EQ(1, ConInfoAppend("100-000", "5550001", "Depot", 65535));
    EXPECT_EQ(1, ConInfoAppend("200-001", "5550002", "Yard", 0));
    EXPECT_EQ(1, ConInfoAppend("100-000", "5550009", "Depot moved", 42)); // replaces
    int count = 0;
    EXPECT_EQ((std::vector<Row>{Stored("100-000", "5550009", "Depot moved", 42),
                                Stored("200-001", "5550002", "Yard", 0),
                                Stored("300-002", "0312345678", "North gate", 8067)}),
              List(&count));
    EXPECT_EQ(3, count);

    // The file itself is in code order, without deleted records: any dBase reader lists it so.
    xbase::CDbfTable table;
    ASSERT_TRUE(table.Load(TablePath()));
    ASSERT_EQ(3u, table.RecordCount());
    EXPECT_EQ("100-000", table.GetField(0, 0));
    EXPECT_EQ("300-002", table.GetField(2, 0));

    // Texts longer than their fields are cut at the width: a 20-digit number stays whole in the
    // table (the site record holds only 15 of it), a long code keeps its first 7 characters.
    EXPECT_EQ(1,
              ConInfoAppend("ABCDEFGHIJ", "01234567890123456789", std::string(50, 'n').c_str(), 1));
    const std::vector<Row> rows = List();
    ASSERT_EQ(4u, rows.size());
    EXPECT_EQ(Stored("ABCDEFG", "01234567890123456789", std::string(40, 'n').c_str(), 1), rows[3]);
}

TEST_F(ConInfoTest, TheProductionIndexFollowsTheTableAndIsMadeAgainWhenOutOfStep)
{
    // Loads table and index from disk and checks that the tag is keyed on CODE at the code's width
    // and fits the table's records. An AssertionResult carries the reason into the failure
    // message, which a plain bool could not.
    const auto indexFits = [this]
    {
        xbase::CDbfTable table;
        xbase::CDbfIndex index;
        std::string error;
        EXPECT_TRUE(table.Load(TablePath()));
        if (!index.Load(Native(CONINFO_INDEX_FILE), &error))
            return testing::AssertionFailure() << error;
        const xbase::DbfIndexTag* tag = index.FindTag(CONINFO_TAG);
        if (!tag || tag->expression != "CODE" || tag->keyLength != CONINFO_CODE_WIDTH ||
            !xbase::CDbfIndex::TagFits(*tag, table, table.FindField("CODE")))
            return testing::AssertionFailure() << "the index does not list the table";
        return testing::AssertionSuccess();
    };
    // Made with the table, kept with every change.
    EXPECT_TRUE(List().empty());
    EXPECT_TRUE(indexFits());
    EXPECT_EQ(1, ConInfoAppend("300", "3", "Three", 3));
    EXPECT_EQ(1, ConInfoAppend("100", "1", "One", 1));
    EXPECT_TRUE(indexFits());
    EXPECT_EQ(1, ConInfoDelete("300"));
    EXPECT_TRUE(indexFits());

    // Missing, damaged, or left from before the table changed: the listing goes by the table
    // and the index is made again.
    const std::string index = ReadAll(Native(CONINFO_INDEX_FILE));
    // Comes after the index was read, so that copy knows only "100" while the table now holds
    // "200" as well. It is the stale case below.
    EXPECT_EQ(1, ConInfoAppend("200", "2", "Two", 2));
    const std::string stale = index;
    const struct
    {
        const char* name;
        std::string bytes; // empty: no file
    } cases[] = {{"missing", ""}, {"damaged", "not an index"}, {"stale", stale}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Removing the index first gives the missing case its state, and keeps the index rebuilt
        // in the previous round out of this one.
        std::filesystem::remove(Native(CONINFO_INDEX_FILE));
        if (!c.bytes.empty())
            WriteAll(Native(CONINFO_INDEX_FILE), c.bytes);
        // A listing that trusted the stale index would lose "200". List runs before indexFits
        // because opening the table is what makes the index again.
        EXPECT_EQ((std::vector<Row>{Stored("100", "1", "One", 1), Stored("200", "2", "Two", 2)}),
                  List());
        EXPECT_TRUE(indexFits());
    }

    // A table written elsewhere, without an index: listed in code order, indexed at opening.
    std::filesystem::remove(Native(CONINFO_INDEX_FILE));
    CopyFixture("coninfo-foreign.dbf");
    // Four records are listed from a table that came without an index, so the index checked next
    // was made by this opening.
    EXPECT_EQ(4u, List().size());
    EXPECT_TRUE(indexFits());
}

TEST_F(ConInfoTest, DeleteTakesExactlyThatCode)
{
    ConInfoAppend("100", "1", "Short", 1);
    ConInfoAppend("100-000", "2", "Long", 2);
    const std::string before = ReadAll(TablePath());
    // Codes are compared whole once the padding is left out of account: "10" matches neither
    // record, while "100" matches the stored "100    " and leaves "100-000" alone.
    EXPECT_EQ(0, ConInfoDelete("10")) << "a code is not a prefix of another";
    EXPECT_EQ(0, ConInfoDelete("999"));
    EXPECT_EQ(before, ReadAll(TablePath())) << "deleting a missing code changes nothing";
    EXPECT_EQ(1, ConInfoDelete("100"));
    EXPECT_EQ((std::vector<Row>{Stored("100-000", "2", "Long", 2)}), List());
    EXPECT_EQ(1, ConInfoDelete("100-000"));
    EXPECT_TRUE(List().empty());
}

TEST_F(ConInfoTest, ReadsATableWrittenByAnotherProgram)
{
    // Records in the order they were added, a deleted one, a duplicate code, a blank password.
    CopyFixture("coninfo-foreign.dbf");
    int count = 0;
    // The file holds five records but four are listed, since the deleted one is passed over. Both
    // records with the code "100-000" appear, and the blank password reads as 0.
    EXPECT_EQ((std::vector<Row>{Stored("100-000", "5550001", "Depot", 65535),
                                Stored("100-000", "5550009", "Depot, second line", 42),
                                Stored("150", "123", "Caf\xe9 corner", 0),
                                Stored("300-002", "0312345678", "North gate", 8067)}),
              List(&count));
    EXPECT_EQ(4, count);

    // Changing it keeps the other program's header bytes (its code page mark) and packs nothing
    // it did not have to.
    const std::string original = ReadAll(TablePath());
    EXPECT_EQ(1, ConInfoAppend("120", "9", "New", 9));
    const std::string changed = ReadAll(TablePath());
    // In a dBase header the date, the record count and the two lengths lie in bytes 1 to 11. An
    // append changes the count and may change the date, so the comparison starts at byte 12 and
    // runs to the end of the 32-byte header.
    EXPECT_EQ(original.substr(12, 20), changed.substr(12, 20));
    xbase::CDbfTable table;
    ASSERT_TRUE(table.Load(TablePath()));
    // Four listed records, the deleted one and the new one make six: an append neither packs the
    // table nor merges duplicates of another code.
    EXPECT_EQ(6u, table.RecordCount());

    // A table of wider fields in another order: the readers get the stored texts, cut to their
    // buffers only where a buffer ends.
    CopyFixture("coninfo-wide.dbf");
    const std::vector<Row> rows = List();
    ASSERT_EQ(2u, rows.size());
    // This table's fields are 10, 25 and 60 characters wide instead of 7, 20 and 40, and the
    // padding follows the table's own widths.
    EXPECT_EQ((Row{"B1        ", Padded("7", 25), Padded("Short", 60), -5}), rows[0]);
    EXPECT_EQ("LONGCODE99", rows[1].code);
    EXPECT_EQ(123456, rows[1].password);
    // Finds the code although it is stored with eight spaces behind it here.
    EXPECT_EQ(1, ConInfoDelete("B1"));
    EXPECT_EQ(1u, List().size());
    ASSERT_TRUE(table.Load(TablePath()));
    EXPECT_EQ(7u, table.Fields().size()) << "fields we do not use stay";
}

TEST_F(ConInfoTest, AnUnreadableTableIsKeptAsideAndReplaced)
{
    // Two ways of being unusable: bytes that are no dBase table at all, and a well-formed table
    // that has CODE but lacks PHONE, NAME and PASSWORD.
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"not a table", "CODE,PHONE,NAME,PASSWORD\n100-000,5550001,Depot,8067\n"},
        {"a table without the site fields",
         []
         {
             xbase::CDbfTable t;
             t.Create({{"CODE", 'C', 7, 0}, {"OTHER", 'C', 3, 0}});
             t.SetText(t.AppendBlank(), 0, "100-000");
             return t.Serialise();
         }()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteAll(TablePath(), c.bytes);
        EXPECT_TRUE(List().empty());
        // In the second round this has to be the second case's bytes, so a newer damaged file
        // replaces the copy kept earlier.
        EXPECT_EQ(c.bytes, ReadAll(TablePath() + ".damaged"));
        EXPECT_EQ(1, ConInfoAppend("1", "2", "3", 4));
        EXPECT_EQ(1u, List().size());
    }
}

TEST_F(ConInfoTest, AChangeDuringAListingLeavesTheListingAlone)
{
    ConInfoAppend("200", "2", "Two", 2);
    ConInfoInit();
    ASSERT_EQ(1, ConInfoOpen());
    ASSERT_EQ(CONINFO_SUCCESS, ConInfoGoTop());
    // "100" sorts before the record the listing stands on. The open listing must still read "200"
    // and then end, and the new record appears only when the table is opened again.
    EXPECT_EQ(1, ConInfoAppend("100", "1", "One", 1));
    char code[CONINFO_CODE_BUFFER], phone[CONINFO_PHONE_BUFFER], name[CONINFO_NAME_BUFFER];
    int password = 0;
    EXPECT_EQ(1, ConInfoReadRecord(code, phone, name, &password));
    EXPECT_STREQ("200    ", code);
    EXPECT_EQ(CONINFO_EOF, ConInfoSkipNext());
    ConInfoClose();
    EXPECT_EQ(2u, List().size());
}

TEST_F(ConInfoTest, AFailedSaveSaysSoAndKeepsTheTable)
{
    ConInfoAppend("100", "1", "One", 1);
    const std::string before = ReadAll(TablePath());
    {
        // The limit lasts as long as this object. The inner block ends it before the table is read
        // back for the comparison.
        ScopedDiskFull full(64);
        ASSERT_TRUE(full.IsActive());
        EXPECT_EQ(0, ConInfoAppend("200", "2", "Two", 2));
        // "100" is in the table, so the 0 here comes from the failed save and not from a code that
        // was not found.
        EXPECT_EQ(0, ConInfoDelete("100"));
    }
    EXPECT_EQ(before, ReadAll(TablePath()));
}
