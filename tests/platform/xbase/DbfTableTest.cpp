/*
 * Checks dBase tables in both directions: the exact bytes written, tables made by other software
 * read in, and our own tables read by a Python reader. Most tests build a table in memory,
 * serialise it and parse the bytes again, while others start from fixture files. Damaged copies of
 * a good table must be refused with a message. Rows and fields count from 0, and text comes back
 * padded to the width of its field.
 */
#include "xbase/DbfTable.h"

#include "FileBytes.h"
#include "TempFolder.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using xbase::CDbfTable;

namespace
{

const std::string kFixtures = XBASE_FIXTURES;

// The widths add up to 72, and the deletion mark in front makes a record of 73 bytes; the layout
// checks rely on these numbers.
std::vector<xbase::DbfField> SiteFields()
{
    return {
        {"CODE", 'C', 7, 0}, {"PHONE", 'C', 20, 0}, {"NAME", 'C', 40, 0}, {"PASSWORD", 'N', 5, 0}};
}

CDbfTable Load(const std::string& path)
{
    CDbfTable table;
    std::string error;
    // A failed load is reported but does not end the test, since a function that returns a value
    // cannot use ASSERT. The caller then goes on with whatever the table holds.
    EXPECT_TRUE(table.Load(path, &error)) << path << ": " << error;
    return table;
}

// What another dBase implementation reads from a file: its field list and one line per record.
std::string ReadWithPythonDbf(const std::string& path)
{
    const std::string command =
        "/usr/bin/python3 " + kFixtures + "/read-table.py '" + path + "' 2>/dev/null";
    // The script's error output is thrown away, so if Python or the script fails the text comes
    // back empty or cut short and the caller's comparison fails.
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "";
    std::string out;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

} // namespace

TEST(DbfTableTest, WritesTheDbase3Layout)
{
    CDbfTable table;
    ASSERT_TRUE(table.Create(SiteFields()));
    // A fixed date keeps the bytes predictable. The year counts from 1900, and the three numbers
    // are stored as the bytes 7e 0c 0f.
    table.SetUpdateDate(126, 12, 15);
    size_t r = table.AppendBlank();
    table.SetText(r, 0, "100-000");
    table.SetText(r, 1, "5550001");
    table.SetText(r, 2, "Depot");
    table.SetNumber(r, 3, 8067);
    r = table.AppendBlank();
    table.SetText(r, 0, "12345678"); // one over the width: cut
    table.SetNumber(r, 3, 123456);   // does not fit: asterisks, as dBase writes
    table.Delete(r);

    const std::string bytes = table.Serialise();
    // The header is 32 bytes, four descriptors of 32 and one terminator, 161 in all. Two records
    // of 73 and the end mark bring the total to 308.
    const size_t headerLength = 32 + 4 * 32 + 1, recordSize = 1 + 7 + 20 + 40 + 5;
    ASSERT_EQ(headerLength + 2 * recordSize + 1, bytes.size());
    EXPECT_EQ(0x03, bytes[0]);
    EXPECT_EQ(std::string("\x7e\x0c\x0f", 3), bytes.substr(1, 3));
    EXPECT_EQ(2u, Le(bytes, 4, 4));
    EXPECT_EQ(headerLength, Le(bytes, 8, 2));
    EXPECT_EQ(recordSize, Le(bytes, 10, 2));
    EXPECT_EQ(std::string(20, '\0'), bytes.substr(12, 20));
    // A descriptor starts with 11 bytes of name padded with zeros, then the type letter; the width
    // is at offset 16 and the decimals at 17.
    EXPECT_EQ(std::string("PASSWORD\0\0\0N", 12), bytes.substr(32 + 3 * 32, 12));
    EXPECT_EQ(5, bytes[32 + 3 * 32 + 16]);
    EXPECT_EQ(0, bytes[32 + 3 * 32 + 17]);
    EXPECT_EQ('\r', bytes[headerLength - 1]);
    // The leading blank marks an active record and an asterisk a deleted one. Text stands at the
    // left of its field and numbers at the right.
    EXPECT_EQ(" 100-0005550001             Depot                                    8067",
              bytes.substr(headerLength, recordSize));
    EXPECT_EQ("*1234567", bytes.substr(headerLength + recordSize, 8));
    EXPECT_EQ("*****", bytes.substr(headerLength + 2 * recordSize - 5, 5));
    EXPECT_EQ('\x1a', bytes.back());

    // Read back: the same table, the same bytes.
    CDbfTable again;
    std::string error;
    ASSERT_TRUE(again.Parse(bytes.data(), bytes.size(), &error)) << error;
    // Set to the same date again, so the comparison does not depend on what date the parsed table
    // would write.
    again.SetUpdateDate(126, 12, 15);
    EXPECT_EQ(bytes, again.Serialise());
    EXPECT_EQ(8067, again.GetNumber(0, 3));
    // The asterisks of a number that did not fit read back as 0, so the value itself is lost.
    EXPECT_EQ(0, again.GetNumber(1, 3));
    EXPECT_TRUE(again.IsDeleted(1));
}

TEST(DbfTableTest, ReadsTablesOfAnotherImplementation)
{
    CDbfTable t = Load(kFixtures + "/coninfo-foreign.dbf");
    ASSERT_EQ(4u, t.Fields().size());
    EXPECT_EQ("PASSWORD", t.Fields()[3].name);
    EXPECT_EQ('N', t.Fields()[3].type);
    EXPECT_EQ(2, t.FindField("name"));
    EXPECT_EQ(-1, t.FindField("ADDRESS"));
    ASSERT_EQ(5u, t.RecordCount());
    const struct
    {
        const char* code;
        const char* phone;
        long long password;
        bool deleted;
    } expected[] = {{"300-002", "0312345678", 8067, false},
                    {"100-000", "5550001", 65535, false},
                    {"200-001", "5550002", 1, true},
                    {"150    ", "123", 0, false}, // a blank number reads as 0
                    {"100-000", "5550009", 42, false}};
    for (size_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].code, t.GetField(i, 0));
        // The expected phone is padded to the full 20 characters, because GetField does not trim.
        EXPECT_EQ(std::string(expected[i].phone).append(20 - std::strlen(expected[i].phone), ' '),
                  t.GetField(i, 1));
        EXPECT_EQ(expected[i].password, t.GetNumber(i, 3));
        EXPECT_EQ(expected[i].deleted, t.IsDeleted(i));
    }
    // The single byte e9 comes back as it is in the file, without conversion to UTF-8.
    EXPECT_EQ("Caf\xe9 corner", t.GetField(3, 2).substr(0, 11)); // its code page's bytes

    CDbfTable wide = Load(kFixtures + "/coninfo-wide.dbf");
    ASSERT_EQ(7u, wide.Fields().size());
    EXPECT_EQ(123456, wide.GetNumber(0, wide.FindField("PASSWORD")));
    EXPECT_EQ(-5, wide.GetNumber(1, wide.FindField("PASSWORD")));
    EXPECT_EQ("20240229", wide.GetField(0, wide.FindField("ADDED")));

    CDbfTable empty = Load(kFixtures + "/coninfo-empty.dbf");
    EXPECT_EQ(0u, empty.RecordCount());
    EXPECT_EQ(4u, empty.Fields().size());
}

TEST(DbfTableTest, RewritingAForeignTableKeepsWhatItDoesNotKnow)
{
    const std::string original = ReadAll(kFixtures + "/coninfo-wide.dbf");
    CDbfTable t;
    ASSERT_TRUE(t.Parse(original.data(), original.size()));
    // The file's own date is put back so that it cannot cause a difference. The cast keeps a year
    // byte of 128 or more from turning negative where char is signed.
    t.SetUpdateDate(static_cast<unsigned char>(original[1]), original[2], original[3]);
    EXPECT_EQ(original, t.Serialise()) << "an unchanged table is written back byte for byte";

    const size_t r = t.AppendBlank();
    t.SetText(r, t.FindField("CODE"), "NEW");
    // Sorting moves whole records: "keep me" must still stand beside LONGCODE99 afterwards.
    t.SortBy(t.FindField("CODE"));
    const std::string changed = t.Serialise();
    EXPECT_EQ(original.substr(12, 20), changed.substr(12, 20)) << "reserved header bytes kept";
    // Seven descriptors and the terminator must be unchanged. The bytes before offset 12 are left
    // out, as they hold the date and the record count, which do change.
    EXPECT_EQ(original.substr(32, 7 * 32 + 1), changed.substr(32, 7 * 32 + 1));
    CDbfTable back;
    ASSERT_TRUE(back.Parse(changed.data(), changed.size()));
    ASSERT_EQ(3u, back.RecordCount());
    const int code = back.FindField("CODE"), note = back.FindField("NOTE");
    EXPECT_EQ("B1        ", back.GetField(0, code));
    EXPECT_EQ("LONGCODE99", back.GetField(1, code));
    EXPECT_EQ("keep me     ", back.GetField(1, note));
    EXPECT_EQ("NEW       ", back.GetField(2, code));
    // A field that was not set in a new record is blank, here the eight characters of a date.
    EXPECT_EQ("        ", back.GetField(2, back.FindField("ADDED")));
}

TEST(DbfTableTest, AnotherImplementationReadsOurTables)
{
    TempFolder folder("xbase");
    CDbfTable t;
    ASSERT_TRUE(t.Create(SiteFields()));
    // The first phone has 22 digits and is cut to 20, the second name holds UTF-8 characters of
    // two and three bytes, and the third row has an empty phone.
    const struct
    {
        const char* code;
        const char* phone;
        const char* name;
        int password;
    } rows[] = {{"200-001", "0312345678901234567890", "North gate", 8067},
                {"100-000", "5550001", "Caf\xc3\xa9 \xe2\x82\xac", 0},
                {"150", "", "Gone", 7}};
    for (const auto& row : rows)
    {
        const size_t r = t.AppendBlank();
        t.SetText(r, 0, row.code);
        t.SetText(r, 1, row.phone);
        t.SetText(r, 2, row.name);
        t.SetNumber(r, 3, row.password);
    }
    // The row number means the order before sorting, so the delete must come first. The mark then
    // moves with "150" to the second place, and the deleted record is still written.
    t.Delete(2);
    t.SortBy(0);
    const std::string path = folder / "table.dbf";
    ASSERT_TRUE(t.Save(path));
    EXPECT_EQ("fields code C(7);phone C(20);name C(40);password N(5,0)\n"
              " 100-000|5550001|Caf\xc3\xa9 \xe2\x82\xac|0\n"
              "*150||Gone|7\n"
              " 200-001|03123456789012345678|North gate|8067\n",
              ReadWithPythonDbf(path));
}

TEST(DbfTableTest, RefusesFilesThatDoNotHoldTogether)
{
    CDbfTable good;
    ASSERT_TRUE(good.Create(SiteFields()));
    good.SetText(good.AppendBlank(), 0, "1");
    const std::string base = good.Serialise();
    // 32 + 4 x 32 + 1, written out so that the terminator can be found at offset 160.
    const size_t headerLength = 161;

    auto with = [&](size_t at, const std::string& bytes) { return With(base, at, bytes); };
    const struct
    {
        const char* name;
        // The good table has 235 bytes. A second record would need 161 + 2 x 73 = 307, a record
        // size of 0x48 is 72 instead of 73, and a header length of 0x50 = 80 ends inside the
        // second descriptor. The count of ffffffff times 73 exceeds 32 bits, so a size worked out
        // in 32 bits would wrap.
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"only a header", base.substr(0, 32)},
        {"not a dBase version", with(0, "\x02")},
        {"header length past the end", with(8, std::string("\xff\x7f", 2))},
        {"header length too small", with(8, std::string("\x20\x00", 2))},
        {"record size differs from the fields", with(10, std::string("\x48\x00", 2))},
        {"more records than the file holds", with(4, std::string("\x02\x00\x00\x00", 4))},
        {"a huge record count", with(4, "\xff\xff\xff\xff")},
        {"truncated record", base.substr(0, base.size() - 3)},
        {"no terminator", with(headerLength - 1, " ")},
        {"a field without a width", with(32 + 16, std::string(1, '\0'))},
        {"a field without a name", with(32, std::string(1, '\0'))},
        {"a descriptor runs past the header", with(8, std::string("\x50\x00", 2))},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CDbfTable t;
        std::string error;
        EXPECT_FALSE(t.Parse(c.bytes.data(), c.bytes.size(), &error));
        EXPECT_FALSE(error.empty());
    }
    // The end mark is optional, and bytes behind the records are ignored.
    CDbfTable t;
    // Cutting one byte removes just the end mark. The truncated case above cuts three and so
    // reaches into the record.
    const std::string noEnd = base.substr(0, base.size() - 1);
    EXPECT_TRUE(t.Parse(noEnd.data(), noEnd.size()));
    const std::string padded = base + std::string(100, '\0');
    EXPECT_TRUE(t.Parse(padded.data(), padded.size()));
    EXPECT_EQ(1u, t.RecordCount());
}

TEST(DbfTableTest, LoadSaysWhatIsWrong)
{
    TempFolder folder("xbase");
    CDbfTable t;
    std::string error;
    // Tells a file that is not there apart from one that cannot be read as a table; both make Load
    // return false.
    bool missing = false;
    EXPECT_FALSE(t.Load(folder / "none.dbf", &error, &missing));
    EXPECT_TRUE(missing);
    WriteAll(folder / "text.dbf",
             std::string("CODE,PHONE,NAME,PASSWORD\n100-000,5550001,Depot,8067\n"));
    EXPECT_FALSE(t.Load(folder / "text.dbf", &error, &missing));
    // The flag was true from the call before, so Load has to clear it as well as set it.
    EXPECT_FALSE(missing);
    EXPECT_EQ("the file is not a dBase table", error);
    EXPECT_FALSE(t.Load(folder.String(), &error, &missing)) << "a folder is no table";

    // Nothing that cannot be described is created.
    EXPECT_FALSE(t.Create({}));
    EXPECT_FALSE(t.Create({{"", 'C', 1, 0}}));
    // Eleven characters would leave no room for the closing zero in the 11-byte name, so ten is
    // the longest.
    EXPECT_FALSE(t.Create({{"ELEVENCHARS", 'C', 1, 0}}));
    EXPECT_FALSE(t.Create({{"A", 'C', 0, 0}}));
    EXPECT_FALSE(t.Create(std::vector<xbase::DbfField>(256, {"A", 'C', 1, 0})));
}

TEST(DbfTableTest, TextsAndNumbers)
{
    CDbfTable t;
    ASSERT_TRUE(t.Create({{"T", 'C', 4, 0}, {"N", 'N', 6, 2}}));
    const size_t r = t.AppendBlank();
    // Widths are counted in bytes: the accented letter takes two, so these three characters fill
    // all four.
    t.SetText(r, 0, "ab\xc3\xa9z"); // "abé" fits, the z does not
    EXPECT_EQ("ab\xc3\xa9", t.GetField(r, 0));
    t.SetText(r, 0, "abc\xc3\xa9"); // the é would be cut in two: it goes whole
    EXPECT_EQ("abc ", t.GetField(r, 0));
    t.SetNumber(r, 1, 12);
    EXPECT_EQ(" 12.00", t.GetField(r, 1));
    EXPECT_EQ(12, t.GetNumber(r, 1));
    // With two decimals this is "-999.00", seven characters for a width of six, so the field is
    // filled with asterisks.
    t.SetNumber(r, 1, -999);
    EXPECT_EQ("******", t.GetField(r, 1));
    EXPECT_EQ(0, t.GetNumber(r, 1));
    EXPECT_EQ("", t.GetField(r, 2)) << "no such field";
    EXPECT_EQ("", t.GetField(5, 0)) << "no such record";
    // Writing to or deleting a record that does not exist does nothing and, above all, does not
    // add one.
    t.SetText(5, 0, "x");
    t.Delete(5);
    EXPECT_EQ(1u, t.RecordCount());
}
