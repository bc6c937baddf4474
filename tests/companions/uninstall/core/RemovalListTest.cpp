/*
 * Checks the text side of the removal list on plain strings, without a worker or a list on disk. A
 * raw line goes through PrepareLine and then SplitEntry, which says whether it is an entry and
 * hands back its keyword and argument. The remaining tests take the root key off a registry path
 * and cut paths into pieces.
 */
#include "uninstall/RemovalList.h"

#include <gtest/gtest.h>

namespace
{
struct LineCase
{
    const char* line;
    bool entry;
    const char* keyword;
    const char* argument;
};

// Keywords match in upper case only. A // cuts the line wherever it stands, even inside a path:
// "FILE a//b.dat" yields "a".
const LineCase kLines[] = {
    {"FILE image\\a.bmp\r\n", true, "FILE", "image\\a.bmp"},
    {"   FILE    Data\\   ", true, "FILE", "Data\\"},
    {"REGE HKEY_LOCAL_MACHINE\\SOFTWARE\\DAZ4\\ // the product key", true, "REGE",
     "HKEY_LOCAL_MACHINE\\SOFTWARE\\DAZ4\\"},
    {"FILE\ta.dat", true, "FILE", "a.dat"},
    {"\tFILE a.dat", false, "", ""}, // a leading tab becomes a space after the trim
    {"file a.dat", false, "", ""},
    {"File a.dat", false, "", ""},
    {"// FILE a.dat", false, "", ""},
    {"", false, "", ""},
    {"   \r\n", false, "", ""},
    {"FIL", false, "", ""},
    {"COPY a.dat", false, "", ""},
    {"FILE a//b.dat", true, "FILE", "a"},
};

TEST(RemovalList, LinesAreReadAsTheListMeansThem)
{
    for (const LineCase& c : kLines)
    {
        std::string keyword, argument;
        bool entry = SplitEntry(PrepareLine(c.line), keyword, argument);
        EXPECT_EQ(entry, c.entry) << c.line;
        // After a refusal the contents of keyword and argument are left open, so they are compared
        // only for accepted lines.
        if (entry && c.entry)
        {
            EXPECT_EQ(keyword, c.keyword) << c.line;
            EXPECT_EQ(argument, c.argument) << c.line;
        }
    }
}

TEST(RemovalList, RootKeysAreKnownByTheirExactNames)
{
    std::string path = "HKEY_LOCAL_MACHINE\\SOFTWARE\\DAZ4";
    EXPECT_EQ(ParseRootKey(path), HKEY_LOCAL_MACHINE);
    // A known root is cut off the path in place together with its backslash; an unknown one such
    // as HKLM leaves the path as it was.
    EXPECT_EQ(path, "SOFTWARE\\DAZ4");
    path = "HKLM\\SOFTWARE";
    EXPECT_EQ(ParseRootKey(path), nullptr);
    EXPECT_EQ(path, "HKLM\\SOFTWARE");
    path = "HKEY_CURRENT_USER"; // a root alone, without a backslash
    EXPECT_EQ(ParseRootKey(path), nullptr);
    path = "hkey_users\\x";
    EXPECT_EQ(ParseRootKey(path), nullptr);
    path = "HKEY_DYN_DATA\\x";
    EXPECT_EQ(ParseRootKey(path), HKEY_DYN_DATA);
}

TEST(RemovalList, PathPieces)
{
    EXPECT_EQ(ParentPath("a\\b\\c"), "a\\b");
    EXPECT_EQ(ParentPath("a"), "");
    EXPECT_EQ(FirstComponent("a\\b\\c"), "a");
    EXPECT_EQ(FirstComponent("a"), "");
    EXPECT_EQ(ParentOfParent("a\\b\\c"), "a");
    EXPECT_EQ(ParentOfParent("a\\b"), "");
}
} // namespace
