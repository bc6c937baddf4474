// The index file beside a dBase table: the tag of one field in the table's order, its bytes as
// docs/formats.md gives them, and files that do not hold together refused.
#include "xbase/DbfIndex.h"

#include "FileBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using xbase::CDbfIndex;
using xbase::CDbfTable;
using xbase::DbfIndexTag;

namespace
{

// Codes in the order they were added; the third record is deleted.
CDbfTable SiteTable()
{
    // The codes are out of order, one occurs twice and one is shorter than its field, so sorting,
    // ties and padding can all be checked.
    CDbfTable table;
    EXPECT_TRUE(table.Create({{"CODE", 'C', 7, 0}, {"NAME", 'C', 40, 0}}));
    for (const char* code : {"300-002", "100-000", "200-001", "100-000", "050"})
        table.SetText(table.AppendBlank(), 0, code);
    // Rows count from 0 here, so this is "200-001", while the index numbers records from 1 and
    // would call it record 3.
    table.Delete(2);
    return table;
}

// Gives the bytes of an index with the single tag CODE_TAG on the first field, the starting point
// for the layout and damage checks.
std::string CodeIndexBytes(const CDbfTable& table)
{
    CDbfIndex index;
    index.SetTags(table, {CDbfIndex::FieldTag(table, 0, "CODE_TAG")});
    return index.Serialise();
}

} // namespace

TEST(DbfIndexTest, TheCodeTagListsTheActiveRecordsInCodeOrderInOurLayout)
{
    const CDbfTable table = SiteTable();
    const DbfIndexTag tag = CDbfIndex::FieldTag(table, 0, "CODE_TAG");
    EXPECT_EQ("CODE", tag.expression);
    EXPECT_EQ(7, tag.keyLength);
    std::vector<std::pair<std::string, uint32_t>> entries;
    // Keys are padded with blanks to the field width, so "050" becomes seven characters, and the
    // record is the one-based number.
    for (const auto& e : tag.entries)
        entries.emplace_back(e.key, e.record);
    // Equal codes by record number; the deleted record is not listed.
    EXPECT_EQ((std::vector<std::pair<std::string, uint32_t>>{
                  {"050    ", 5}, {"100-000", 2}, {"100-000", 4}, {"300-002", 1}}),
              entries);

    const std::string bytes = CodeIndexBytes(table);
    // A 32-byte header, one 64-byte tag descriptor and four entries of 7 key bytes plus a 4-byte
    // record number make 140 bytes.
    ASSERT_EQ(32u + 64u + 4u * 11u, bytes.size());
    EXPECT_EQ(std::string("NVIDX\x1A\x01\x00", 8), bytes.substr(0, 8));
    // The deleted record counts here, giving 5, but has no entry, so the tag's own count further
    // down is 4.
    EXPECT_EQ(5u, Le(bytes, 8, 4));  // records of the table
    EXPECT_EQ(1u, Le(bytes, 12, 2)); // tags
    EXPECT_EQ(64u, Le(bytes, 14, 2));
    EXPECT_EQ(std::string("CODE_TAG\0\0\0", 11), bytes.substr(32, 11));
    EXPECT_EQ(0u, Le(bytes, 32 + 11, 1)); // ascending, not unique
    EXPECT_EQ(7u, Le(bytes, 32 + 12, 2));
    EXPECT_EQ(4u, Le(bytes, 32 + 16, 4));
    // The entries start right behind the descriptor, at 32 + 64 = 96. The first record number
    // follows its 7-byte key, at 103.
    EXPECT_EQ(96u, Le(bytes, 32 + 20, 4));
    EXPECT_EQ("CODE", bytes.substr(32 + 24, 4));
    EXPECT_EQ("050    ", bytes.substr(96, 7));
    EXPECT_EQ(5u, Le(bytes, 103, 4));

    CDbfIndex again;
    std::string error;
    ASSERT_TRUE(again.Parse(bytes.data(), bytes.size(), &error)) << error;
    // Tag names are found whatever their case.
    ASSERT_NE(nullptr, again.FindTag("code_tag"));
    EXPECT_TRUE(CDbfIndex::TagFits(*again.FindTag("CODE_TAG"), table, 0));
    EXPECT_EQ(bytes, again.Serialise());

    // A table changed since: the tag no longer fits it.
    CDbfTable changed = table;
    changed.SetText(changed.AppendBlank(), 0, "000");
    EXPECT_FALSE(CDbfIndex::TagFits(*again.FindTag("CODE_TAG"), changed, 0));
    changed = table;
    // The number of records stays the same here, so a fit cannot be judged by the count alone; the
    // keys have to be compared too.
    changed.SetText(0, 0, "999");
    EXPECT_FALSE(CDbfIndex::TagFits(*again.FindTag("CODE_TAG"), changed, 0));
    EXPECT_FALSE(CDbfIndex::TagFits(*again.FindTag("CODE_TAG"), table, 1)) << "another field";
}

TEST(DbfIndexTest, FilesThatDoNotHoldTogetherAreRefused)
{
    const std::string good = CodeIndexBytes(SiteTable());
    // Each case spoils one thing in an otherwise good index, so a refusal points to that one
    // check.
    const auto with = [&good](size_t at, const std::string& bytes)
    { return With(good, at, bytes); };
    const struct
    {
        const char* name;
        // The numbers sit just past a limit where they can. Two tags would need 32 + 2 x 64 = 160
        // of the 140 bytes, entries starting at 0x61 = 97 would end at 141, and record 6 is one
        // past the table's 5.
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"short header", good.substr(0, 31)},
        {"another magic", with(0, "NDX")},
        {"no tags", with(12, std::string("\0\0", 2))},
        {"more tags than the file holds", with(12, std::string("\2\0", 2))},
        {"another descriptor size", with(14, std::string("\x20\0", 2))},
        {"tag without a name", with(32, std::string(11, '\0'))},
        {"name without its zero", with(32, "CODE_TAG_XY")},
        {"unknown flag", with(32 + 11, "\x04")},
        {"key length zero", with(32 + 12, std::string("\0\0", 2))},
        {"more entries than records", with(32 + 16, std::string("\6\0\0\0", 4))},
        {"entries past the end", with(32 + 20, std::string("\x61\0\0\0", 4))},
        {"record number zero", with(103, std::string("\0\0\0\0", 4))},
        {"record past the table", with(103, std::string("\6\0\0\0", 4))},
        {"keys out of order", with(96, "999    ")},
        {"cut entries", good.substr(0, good.size() - 1)},
    };
    for (const auto& c : cases)
    {
        CDbfIndex index;
        std::string error;
        EXPECT_FALSE(index.Parse(c.bytes.data(), c.bytes.size(), &error)) << c.name;
        // A refusal must also give a reason, not just return false.
        EXPECT_FALSE(error.empty()) << c.name;
    }
}
