#include "afx/Archive.h"
#include "afx/Array.h"
#include "afx/File.h"
#include "afx/FileFind.h"
#include "afx/StdioFile.h"
#include "win/WinError.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
void Spill(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are on disk when Spill
    // returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

// The CFileException a call throws (cause and Win32 code), or {-1, 0} when none.
template <class F> std::pair<int, LONG> FileFailure(F f)
{
    try
    {
        f();
    }
    catch (CFileException* e)
    {
        // Both values are copied out before Delete frees the exception.
        std::pair<int, LONG> r{e->m_cause, e->m_lOsError};
        e->Delete();
        return r;
    }
    return {-1, 0};
}
} // namespace

// gtest builds a new fixture for each test, so every test starts with its own home folder.
class CFileTest : public ::testing::Test
{
protected:
    TempHome home;
};

TEST_F(CFileTest, BinaryRoundTripSeekAndLength)
{
    std::filesystem::create_directories(home.root + "/drives/c");
    CFile f;
    ASSERT_TRUE(f.Open("C:\\data.bin", CFile::modeCreate | CFile::modeReadWrite));
    f.Write("0123456789", 10);
    EXPECT_EQ(f.GetLength(), 10u);
    // Four back from the end of ten bytes is offset 6.
    EXPECT_EQ(f.Seek(-4, CFile::end), 6u);
    char buf[16] = {};
    // Sixteen bytes are asked for and four are left: a short count marks the end, not an error.
    // The zeroed buffer ends the text for the comparison.
    EXPECT_EQ(f.Read(buf, sizeof buf), 4u);
    EXPECT_STREQ(buf, "6789");
    f.SeekToBegin();
    f.Write("ab", 2);
    // Overwriting the start gave "ab23456789"; cutting to five bytes leaves "ab234".
    f.SetLength(5);
    EXPECT_EQ(f.SeekToEnd(), 5u);
    EXPECT_EQ(f.GetFileName(), "data.bin");
    EXPECT_EQ(f.GetFileTitle(), "data");
    EXPECT_EQ(f.GetFilePath(), "C:\\data.bin");
    f.Close();
    EXPECT_EQ(ReadAll(home.root + "/drives/c/data.bin"), "ab234");

    // modeNoTruncate keeps the contents; modeCreate alone empties the file.
    ASSERT_TRUE(
        f.Open("c:\\DATA.BIN", CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite));
    // The name was given in other case than at creation; the length of 5 shows that the same file
    // was opened.
    EXPECT_EQ(f.GetLength(), 5u);
    f.Close();
    CFile again("C:\\data.bin", CFile::modeCreate | CFile::modeWrite);
    EXPECT_EQ(again.GetLength(), 0u);

    // Reading from a file open only for writing fails with an exception, not a crash.
    EXPECT_NE(FileFailure([&] { again.Read(buf, 1); }).first, -1);
}

TEST_F(CFileTest, FailuresReportCauseAndCode)
{
    CFile f;
    CFileException error;
    EXPECT_FALSE(f.Open("\\x.dat", CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(error.m_lOsError, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(error.m_strFileName, "\\x.dat");
    // The code is also left in GetLastError, for callers that pass no exception object.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(f.m_hFile, CFile::hFileNull);
    // A missing folder is told apart from a missing file in an existing folder.
    EXPECT_FALSE(f.Open("\\missing\\x.dat", CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::badPath);

    // A folder is not a file.
    std::filesystem::create_directories(home.root + "/folder");
    EXPECT_FALSE(f.Open("\\folder", CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::accessDenied);

    auto thrown =
        FileFailure([] { CFile g("\\missing.dat", CFile::modeRead | CFile::typeBinary); });
    EXPECT_EQ(thrown.first, CFileException::fileNotFound);
    EXPECT_EQ(FileFailure([] { CFile::Remove("\\missing.dat"); }).first,
              CFileException::fileNotFound);
    CFile closed;
    EXPECT_EQ(FileFailure([&] { closed.Write("x", 1); }).first, CFileException::invalidFile);

    char text[200];
    CFileException named(CFileException::fileNotFound, ERROR_FILE_NOT_FOUND, "a.dat");
    EXPECT_TRUE(named.GetErrorMessage(text, sizeof text));
    EXPECT_STREQ(text, "a.dat was not found.");
    // A buffer of 4 takes three characters and the terminator.
    EXPECT_TRUE(named.GetErrorMessage(text, 4));
    EXPECT_STREQ(text, "a.d");
}

TEST_F(CFileTest, RenameRemoveAndStatus)
{
    Spill(home.root + "/a.txt", "hello");
    Spill(home.root + "/b.txt", "other");
    CFileStatus st;
    ASSERT_TRUE(CFile::GetStatus("\\A.TXT", st));
    EXPECT_EQ(st.m_size, 5u);
    EXPECT_EQ(st.m_attribute & CFile::directory, 0);
    EXPECT_GT(st.m_mtime.GetTime(), 0);
    EXPECT_FALSE(CFile::GetStatus("\\nothing", st));

    // Renaming onto an existing file is refused, as Windows does; nothing is lost.
    EXPECT_EQ(FileFailure([] { CFile::Rename("\\a.txt", "\\b.txt"); }).first,
              CFileException::accessDenied);
    EXPECT_EQ(ReadAll(home.root + "/b.txt"), "other");
    // The refused rename left a.txt where it was, so it can still be renamed here.
    CFile::Rename("\\a.txt", "\\c.txt");
    EXPECT_EQ(ReadAll(home.root + "/c.txt"), "hello");
    CFile::Remove("\\c.txt");
    EXPECT_FALSE(std::filesystem::exists(home.root + "/c.txt"));
}

TEST_F(CFileTest, ArchiveOverADiskFile)
{
    CDWordArray a;
    a.Add(1);
    a.Add(0xFFFFFFFF);
    {
        // The archive is declared after the file and so destroyed first, while the file is still
        // open to take what it has buffered.
        CFile f("\\arr.bin", CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&f, CArchive::store);
        a.Serialize(ar);
    }
    // A 16-bit count of 2, then two 32-bit values, low byte first: 2 + 4 + 4 = 10 bytes. The
    // length is given because the text holds NULs.
    EXPECT_EQ(ReadAll(home.root + "/arr.bin"),
              std::string("\x02\x00\x01\x00\x00\x00\xFF\xFF\xFF\xFF", 10));
    CFile f("\\arr.bin", CFile::modeRead);
    CArchive ar(&f, CArchive::load);
    CDWordArray back;
    back.Serialize(ar);
    ASSERT_EQ(back.GetSize(), 2);
    EXPECT_EQ(back[1], 0xFFFFFFFFu);
}

TEST_F(CFileTest, StdioTextLines)
{
    {
        CStdioFile f("\\log.txt", CFile::modeCreate | CFile::modeWrite | CFile::typeText);
        f.WriteString("one\n");
        f.WriteString("two\r\n"); // already a Windows line end: not doubled
        f.WriteString("three");
    }
    // In text mode a bare newline gains a carriage return; binary mode below writes it unchanged.
    EXPECT_EQ(ReadAll(home.root + "/log.txt"), "one\r\ntwo\r\nthree");
    {
        CStdioFile f("\\bin.txt", CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
        f.WriteString("a\nb\n");
    }
    EXPECT_EQ(ReadAll(home.root + "/bin.txt"), "a\nb\n");

    // Reading accepts both line ends; a last line without one still counts; empty lines stay.
    Spill(home.root + "/mixed.txt", "unix\nwindows\r\n\r\nlast");
    CStdioFile f;
    ASSERT_TRUE(f.Open("\\MIXED.txt", CFile::modeRead | CFile::typeText));
    std::vector<std::string> lines;
    CString line;
    // The return value marks the end, not the text: an empty line still returns TRUE. The final
    // failing call leaves the string empty.
    while (f.ReadString(line))
        lines.push_back(line.GetString());
    EXPECT_EQ(lines, (std::vector<std::string>{"unix", "windows", "", "last"}));
    EXPECT_TRUE(line.IsEmpty());

    f.SeekToBegin();
    char buf[6];
    // Six bytes hold five characters and the terminator, so "unix\n" just fits. Unlike the CString
    // form, this one keeps the newline.
    EXPECT_STREQ(f.ReadString(buf, sizeof buf), "unix\n");
    EXPECT_STREQ(f.ReadString(buf, sizeof buf), "windo"); // cut at the buffer, the rest follows
    EXPECT_STREQ(f.ReadString(buf, sizeof buf), "ws\n");
    // The length counts bytes on disk, carriage returns included: 5 + 9 + 2 + 4 = 20.
    EXPECT_EQ(f.GetLength(), 20u);
}

TEST_F(CFileTest, StdioReadAheadKeepsPositionsExact)
{
    Spill(home.root + "/rw.txt", "ab\ncd\nef");
    CStdioFile f("\\rw.txt", CFile::modeReadWrite | CFile::typeBinary);
    CString line;
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(line, "ab");
    EXPECT_EQ(f.GetPosition(), 3u); // not where the read-ahead left the file
    // The write replaces "cd" at offsets 3 and 4, and the read after it must go on at 5. Any text
    // read ahead therefore has to be given up before writing.
    f.Write("XY", 2);               // goes exactly after the line read
    char rest[8] = {};
    EXPECT_EQ(f.Read(rest, sizeof rest), 3u);
    EXPECT_STREQ(rest, "\nef");
    f.Close();
    EXPECT_EQ(ReadAll(home.root + "/rw.txt"), "ab\nXY\nef");
}

TEST_F(CFileTest, FindFilesByWildcard)
{
    for (const char* name : {"b.DAT", "a.dat", "c.txt", "noext"})
        Spill(home.root + "/drives/c/qdb/" + name, "12");
    // A folder whose name fits the pattern is reported as well.
    std::filesystem::create_directories(home.root + "/drives/c/qdb/sub.dat");

    CFileFind find;
    ASSERT_TRUE(find.FindFile("C:\\QDB\\*.dat"));
    std::vector<std::string> got;
    // FindNextFile loads an entry and tells whether another follows. The last entry comes with
    // FALSE, so it must be used before the loop ends.
    for (BOOL more = TRUE; more;)
    {
        more = find.FindNextFile();
        got.push_back(find.GetFilePath().GetString() + std::string(find.IsDirectory() ? "/" : ""));
    }
    // The folder keeps the spelling of the query, while names keep the spelling on disk.
    EXPECT_EQ(got,
              (std::vector<std::string>{"C:\\QDB\\a.dat", "C:\\QDB\\b.DAT", "C:\\QDB\\sub.dat/"}));
    EXPECT_EQ(find.GetFileTitle(), "sub");

    ASSERT_TRUE(find.FindFile("C:\\QDB\\*.*"));
    int files = 0, dots = 0;
    while (true)
    {
        BOOL more = find.FindNextFile();
        if (find.IsDots())
            ++dots;
        else if (!find.IsDirectory())
        {
            ++files;
            EXPECT_EQ(find.GetLength(), 2u);
        }
        if (!more)
            break;
    }
    // As on Windows, *.* also matches a name without a dot, here noext.
    EXPECT_EQ(files, 4);
    EXPECT_EQ(dots, 2);

    EXPECT_FALSE(find.FindFile("C:\\QDB\\*.none"));
    EXPECT_FALSE(find.FindFile("C:\\nowhere\\*.*"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}
