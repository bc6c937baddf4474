/*
 * These tests drive a Windows-style file API (files, folders, searches, profiles, drives, mapped
 * views) running on a POSIX system, and check both its results and its error codes. The fixture
 * gives a test a temporary home folder that acts as the station's root; Windows paths resolve
 * inside it, with drive C: at drives/c. Many tests act through the Windows calls and then look at
 * the same file by its native path, so a mistake in path translation cannot hide itself. Within a
 * test the steps build on each other: files, folders and file positions left by one step are what
 * the next one expects. The last two tests need no fixture and cover system information and
 * temporary file names.
 */
#include "win/File.h"
#include "win/ProfileText.h"
#include "win/Sync.h"

#include "DiskFull.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string_view>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

class FileTest : public ::testing::Test
{
protected:
    // Relative paths such as .\data count from the current folder, so the station's root must be
    // entered before a test body runs. DrivesFoldersAndProgramPath ends in another folder, which
    // makes this needed again for the next test. A fatal failure here keeps the body from running.
    void SetUp() override { ASSERT_TRUE(win::EnterStationRoot()); }

    // Creates the file, or empties an existing one, and writes the text through the API under
    // test. It returns void because ASSERT macros need that; a failed ASSERT leaves only this
    // helper, and the calling test goes on.
    static void Put(const char* design, const std::string& text)
    {
        HANDLE h = CreateFile(design, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << design;
        DWORD n = 0;
        ASSERT_TRUE(WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &n, nullptr));
        CloseHandle(h);
    }
    // Collects the matching names in the order the search gives them, so callers can check sorting
    // as well as matching.
    std::vector<std::string> Find(const char* pattern)
    {
        std::vector<std::string> names;
        WIN32_FIND_DATA fd;
        HANDLE h = FindFirstFile(pattern, &fd);
        // A failed search also gives an empty list. Tests that care about the reason call
        // FindFirstFile themselves and read the error.
        if (h == INVALID_HANDLE_VALUE)
            return names;
        // FindFirstFile has already filled fd with the first match, so the name is taken before
        // the search is advanced.
        do
            names.push_back(fd.cFileName);
        while (FindNextFile(h, &fd));
        // FindNextFile returns FALSE both at the end and on a failure; only this code tells that
        // the list is complete. It is read before FindClose can change it.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
        EXPECT_TRUE(FindClose(h));
        return names;
    }

    // GoogleTest builds a new fixture object for each test, so files of one test do not show up in
    // another.
    TempHome home;
};

TEST_F(FileTest, CreateDispositionsAndTheirErrors)
{
    ASSERT_TRUE(CreateDirectory(".\\data", nullptr));
    // The rows run in order and depend on each other. The third row creates a.dat, so the fourth,
    // spelled in capitals, opens that same file and reports ERROR_ALREADY_EXISTS although it
    // succeeds; CREATE_NEW then fails on it. Moving a row changes the expected results.
    struct
    {
        const char* path;
        DWORD disposition;
        bool opens;
        DWORD error;
    } cases[] = {
        {".\\data\\a.dat", OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND},
        {".\\nofolder\\a.dat", OPEN_EXISTING, false, ERROR_PATH_NOT_FOUND},
        {".\\data\\a.dat", OPEN_ALWAYS, true, ERROR_SUCCESS},
        {".\\DATA\\A.DAT", OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS},
        {".\\data\\a.dat", CREATE_NEW, false, ERROR_FILE_EXISTS},
        {".\\data\\a.dat", CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS},
        {".\\data\\b.dat", CREATE_NEW, true, ERROR_SUCCESS},
        {".\\data", OPEN_EXISTING, false, ERROR_ACCESS_DENIED},
        {".\\data\\b.dat", 9, false, ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases)
    {
        // A value that no row expects. A successful open of a new file must set ERROR_SUCCESS
        // itself; if it left the old error alone, 12345 would show up here.
        SetLastError(12345);
        HANDLE h =
            CreateFile(c.path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.disposition, 0, nullptr);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens) << c.path << " " << c.disposition;
        EXPECT_EQ(GetLastError(), c.error) << c.path << " " << c.disposition;
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
    struct stat st;
    // The native stat is case-sensitive, so it would find a second folder made for the row spelled
    // DATA. That row must have reused data instead.
    EXPECT_NE(stat((home.root + "/DATA").c_str(), &st), 0);
}

TEST_F(FileTest, ReadWriteSeekAndTruncate)
{
    EXPECT_EQ(
        CreateFile("C:\\QDB\\ClientPort.dat", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
        INVALID_HANDLE_VALUE); // no folder yet
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    ASSERT_TRUE(CreateDirectory("C:\\QDB", nullptr));
    Put("C:\\QDB\\ClientPort.dat", "0123456789");
    // Reading by the native path shows where drive C: lies below the home folder and that the
    // bytes arrive unchanged.
    EXPECT_EQ(ReadAll(home.root + "/drives/c/QDB/ClientPort.dat"), "0123456789");

    HANDLE h = CreateFile("c:\\qdb\\clientport.dat", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                          OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileSize(h, nullptr), 10u);
    // Ten bytes less four puts the position at 6, so the following read gets "6789" and stops at
    // the end of the file.
    EXPECT_EQ(SetFilePointer(h, -4, nullptr, FILE_END), 6u);
    // The zeroed buffer supplies the terminator that EXPECT_STREQ needs, since ReadFile adds none
    // after its four bytes.
    char buf[16] = {};
    DWORD n = 0;
    ASSERT_TRUE(ReadFile(h, buf, sizeof(buf), &n, nullptr));
    EXPECT_EQ(n, 4u);
    EXPECT_STREQ(buf, "6789");
    ASSERT_TRUE(ReadFile(h, buf, sizeof(buf), &n, nullptr)); // end of file: TRUE with nothing read
    EXPECT_EQ(n, 0u);

    EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
    // With a pointer for the high half, the distance is a 64-bit number made of both parts. A high
    // part of 0 leaves it at 3.
    LONG high = 0;
    EXPECT_EQ(SetFilePointer(h, 3, &high, FILE_BEGIN), 3u);
    // The file is cut at the current position, which the seek just set to 3, leaving "012".
    ASSERT_TRUE(SetEndOfFile(h));
    EXPECT_EQ(GetFileSize(h, nullptr), 3u);

    // The read takes its position from this structure and not from the handle. The handle stands
    // at 3, the end of the file, so a read that ignored Offset would return nothing; offset 1 of
    // "012" gives "12".
    OVERLAPPED at = {};
    at.Offset = 1;
    at.hEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(ReadFile(h, buf, 2, &n, &at));
    EXPECT_EQ(std::string(buf, 2), "12");
    // The event was created unsignalled, and a wait of 0 ms does not block, so this passes only if
    // ReadFile had signalled it by the time it returned.
    EXPECT_EQ(WaitForSingleObject(at.hEvent, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(at.hEvent);
    CloseHandle(h);
    EXPECT_FALSE(ReadFile(h, buf, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    // The handle is valid but was opened for writing only, hence ERROR_ACCESS_DENIED where the
    // closed handle above gave ERROR_INVALID_HANDLE.
    h = CreateFile("C:\\QDB\\ClientPort.dat", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_FALSE(ReadFile(h, buf, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(h);

    // The flag travels in the same argument as the attributes. The file must be visible while the
    // handle is open and gone as soon as it is closed.
    h = CreateFile(".\\scratch.tmp", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                   FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_NE(GetFileAttributes(".\\scratch.tmp"), INVALID_FILE_ATTRIBUTES);
    CloseHandle(h);
    EXPECT_EQ(GetFileAttributes(".\\scratch.tmp"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(FileTest, CopyMoveDeleteAndFolders)
{
    Put(".\\a.txt", "alpha");
    Put(".\\b.txt", "beta");
    // The last argument TRUE means fail if the target exists, so b.txt keeps "beta" until the next
    // copy overwrites it.
    EXPECT_FALSE(CopyFile(".\\a.txt", ".\\b.txt", TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_TRUE(CopyFileA(".\\a.txt", ".\\B.TXT", FALSE)); // finds b.txt whatever the case
    EXPECT_EQ(ReadAll(home.root + "/b.txt"), "alpha");
    // Copying a file over itself must not empty it.
    EXPECT_FALSE(CopyFile(".\\a.txt", ".\\A.txt", FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(ReadAll(home.root + "/a.txt"), "alpha");
    EXPECT_FALSE(CopyFile(".\\missing.txt", ".\\c.txt", FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // A plain move does not replace an existing target; the next call needs
    // MOVEFILE_REPLACE_EXISTING to do so. After that a.txt is gone and b.txt holds "alpha".
    EXPECT_FALSE(MoveFile(".\\a.txt", ".\\b.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(MoveFileEx(".\\a.txt", ".\\b.txt", MOVEFILE_REPLACE_EXISTING));
    EXPECT_TRUE(MoveFile(".\\b.txt", ".\\B.txt")); // a change of case only
    EXPECT_EQ(ReadAll(home.root + "/B.txt"), "alpha");
    EXPECT_TRUE(DeleteFile(".\\b.TXT"));
    EXPECT_FALSE(DeleteFile(".\\b.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    EXPECT_TRUE(CreateDirectoryA(".\\Remote", nullptr));
    EXPECT_FALSE(CreateDirectory(".\\remote", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // Only the last folder of a path is created. As x does not exist, the error names a missing
    // path and not a missing file.
    EXPECT_FALSE(CreateDirectory(".\\x\\y", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // A path that starts with a backslash but no drive begins at the station's root, so it reaches
    // the folder made above as .\Remote, again whatever the case.
    EXPECT_EQ(_mkdir("\\remote\\A001"), 0);
    EXPECT_EQ(GetFileAttributes("\\REMOTE\\a001"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    Put("\\remote\\A001\\qsinfo.qif", "q");
    EXPECT_FALSE(RemoveDirectory("\\remote\\A001"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
    EXPECT_FALSE(DeleteFile("\\remote\\A001"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

    EXPECT_EQ(GetFileAttributes("\\remote\\A001\\qsInfo.qif"),
              static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(SetFileAttributes("\\remote\\A001\\qsInfo.qif", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributes("\\remote\\A001\\qsInfo.qif"),
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    // On Windows a read-only file cannot be deleted, so the attribute is taken off before
    // DeleteFile. The folder in turn can be removed only once the file is gone.
    EXPECT_TRUE(SetFileAttributes("\\remote\\A001\\qsInfo.qif", FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFile("\\remote\\A001\\qsinfo.qif"));
    EXPECT_TRUE(RemoveDirectory("\\remote\\A001"));
}

TEST_F(FileTest, FindFilesWithWildcards)
{
    ASSERT_TRUE(CreateDirectory(".\\logs", nullptr));
    for (const char* name : {"b.LOG", "a.log", "C.log", "notes.txt", "README"})
        Put((std::string(".\\logs\\") + name).c_str(), "x");
    ASSERT_TRUE(CreateDirectory(".\\logs\\Old", nullptr));

    // The names come sorted without regard to case. Plain byte order would put C.log first,
    // because capitals come before small letters in ASCII.
    EXPECT_EQ(Find(".\\LOGS\\*.log"), (std::vector<std::string>{"a.log", "b.LOG", "C.log"}));
    EXPECT_EQ(Find(".\\logs\\?.LOG"), (std::vector<std::string>{"a.log", "b.LOG", "C.log"}));
    // By the Windows rule *.* matches every name, including README and Old, which have no dot.
    EXPECT_EQ(Find(".\\logs\\*.*"), (std::vector<std::string>{".", "..", "a.log", "b.LOG", "C.log",
                                                              "notes.txt", "Old", "README"}));
    // A pattern without wildcards finds one entry and returns the name as it is stored, not as it
    // was asked for.
    EXPECT_EQ(Find(".\\logs\\readme"), (std::vector<std::string>{"README"}));

    WIN32_FIND_DATA fd;
    HANDLE h = FindFirstFile(".\\logs\\old", &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(fd.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    FindClose(h);

    // A drive's root has no "." and "..".
    Put("C:\\root.dat", "12345");
    EXPECT_EQ(Find("C:\\*"), (std::vector<std::string>{"root.dat"}));
    h = FindFirstFile("c:\\ROOT.DAT", &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(fd.nFileSizeLow, 5u);
    // A FILETIME counts units of 100 ns since 1601, so the high half of any present-day time is
    // far from 0. A zero would mean the field was not filled in.
    EXPECT_NE(fd.ftLastWriteTime.dwHighDateTime, 0u);
    FindClose(h);

    // The two failures differ: a folder without a match gives ERROR_FILE_NOT_FOUND, while a folder
    // that does not exist gives ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(FindFirstFile(".\\logs\\*.bak", &fd), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(FindFirstFile(".\\nothere\\*", &fd), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    // A file handle is not a search handle.
    HANDLE file = CreateFile(".\\logs\\a.log", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_FALSE(FindClose(file));
    EXPECT_FALSE(FindNextFile(file, &fd));
    CloseHandle(file);
}

// A profile is replaced whole or not at all: a write that fails half way (here a full disk)
// leaves the profile as it was, and writers of several threads lose none of each other's keys.
TEST_F(FileTest, ProfileWritesReplaceTheWholeFile)
{
    const char* ini = ".\\Shared.ini";
    const std::string native = home.root + "/Shared.ini";
    WriteAll(native, std::string("[Main]\r\nName=Front door\r\n"));
    const std::string old = ReadAll(native);
    {
        // The old text is 25 bytes, so the limit is 33. The new line "Long=" with 200 letters and
        // its line end needs 207 more, 232 in all, so the write cannot complete. The scope closes
        // before the later writes, which must succeed.
        ScopedDiskFull full(old.size() + 8);
        ASSERT_TRUE(full.IsActive());
        EXPECT_FALSE(WritePrivateProfileString("Main", "Long", std::string(200, 'x').c_str(), ini));
    }
    EXPECT_EQ(ReadAll(native), old);

    constexpr int kKeysPerThread = 40;
    // The tag keeps the two threads' keys apart (a0 to a39 and b0 to b39), so they compete for the
    // file but not for a key. If one thread saved a text it had read before the other's write,
    // that other key would vanish.
    auto writer = [&](char tag)
    {
        for (int i = 0; i < kKeysPerThread; ++i)
        {
            const std::string key = std::string(1, tag) + std::to_string(i);
            EXPECT_TRUE(WritePrivateProfileString("Keys", key.c_str(), "1", ini)) << key;
        }
    };
    std::thread a(writer, 'a'), b(writer, 'b');
    a.join();
    b.join();
    for (char tag : {'a', 'b'})
        for (int i = 0; i < kKeysPerThread; ++i)
        {
            const std::string key = std::string(1, tag) + std::to_string(i);
            // The default 0 differs from the stored 1, so a lost key is noticed.
            EXPECT_EQ(GetPrivateProfileInt("Keys", key.c_str(), 0, ini), 1u) << key;
        }
    char name[64];
    GetPrivateProfileString("Main", "Name", "", name, sizeof name, ini);
    EXPECT_STREQ(name, "Front door");
}

TEST_F(FileTest, ProfileFilesReadAndWrite)
{
    const char* ini = ".\\LNKPST.ini";
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the first profile call reads it.
    std::ofstream(home.root + "/LNKPST.ini")
        << "; kept comment\r\n[Main]\r\nName = \"Front door\" \r\n"
           "Count=0x10\r\n\r\n[Other]\r\nx=1\r\n";
    char buf[64];
    // Section and key names match without regard to case. The blanks around the value and its pair
    // of quotes are dropped, which leaves the 10 characters of "Front door".
    EXPECT_EQ(GetPrivateProfileString("main", "NAME", "", buf, sizeof(buf), ini), 10u);
    EXPECT_STREQ(buf, "Front door");
    // The number is read as hexadecimal because of its 0x prefix: 0x10 is 16.
    EXPECT_EQ(GetPrivateProfileInt("Main", "Count", 7, ini), 16u);
    EXPECT_EQ(GetPrivateProfileInt("Main", "Missing", 7, ini), 7u);
    // Trailing blanks are cut from the default too, so "dflt" with two blanks counts 4.
    EXPECT_EQ(GetPrivateProfileString("Main", "Missing", "dflt  ", buf, sizeof(buf), ini), 4u);
    EXPECT_STREQ(buf, "dflt");
    EXPECT_EQ(GetPrivateProfileString("Main", "Name", "", buf, 6, ini), 5u); // cut to fit
    EXPECT_STREQ(buf, "Front");

    // These five writes cover each kind of change: Count is replaced where it stands, Added goes
    // after the last line of [Main] that is not blank, [Third] is appended, a null key removes the
    // whole section [Other], and a null value removes one key. The comment and the blank line
    // before the next section survive.
    ASSERT_TRUE(WritePrivateProfileString("Main", "Count", "3", ini));
    ASSERT_TRUE(WritePrivateProfileString("Main", "Added", "new value", ini));
    ASSERT_TRUE(WritePrivateProfileString("Third", "k", "v", ini));
    ASSERT_TRUE(WritePrivateProfileString("Other", nullptr, nullptr, ini));
    ASSERT_TRUE(WritePrivateProfileString("Main", "Name", nullptr, ini));
    EXPECT_EQ(ReadAll(home.root + "/LNKPST.ini"),
              "; kept comment\r\n[Main]\r\nCount=3\r\nAdded=new value\r\n\r\n[Third]\r\nk=v\r\n");

    // Names of sections and keys as lists ending with an empty name.
    DWORD n = GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof(buf), ini);
    // The count takes in the NUL after each name but not the extra one that ends the list: 5 for
    // Main and 6 for Third make 11. The string is built with a length because it contains NULs.
    EXPECT_EQ(std::string(buf, n), std::string("Main\0Third\0", 11));
    n = GetPrivateProfileString("Main", nullptr, "", buf, sizeof(buf), ini);
    EXPECT_EQ(std::string(buf, n), std::string("Count\0Added\0", 12));
    // A list that does not fit returns the size less 2, here 6: "Count" with its NUL, followed by
    // the two closing NULs.
    n = GetPrivateProfileString("Main", nullptr, "", buf, 8, ini);
    EXPECT_EQ(n, 6u);

    // Text that would change the file's structure is refused.
    EXPECT_FALSE(WritePrivateProfileString("Main", "k", "a\r\n[Evil]", ini));
    // Read back, such a line would split at the first equals sign into key a with the value "b=c".
    EXPECT_FALSE(WritePrivateProfileString("Main", "a=b", "c", ini));
    EXPECT_FALSE(WritePrivateProfileString("Ma]in", "k", "c", ini));
    EXPECT_FALSE(WritePrivateProfileString("Main", " ;k", "c", ini)); // would be a comment
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    // A bare name lives in the Windows folder; a missing file gives the default.
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "v", "monitor.ini"));
    EXPECT_EQ(ReadAll(home.root + "/drives/c/WINDOWS/monitor.ini"), "[S]\r\nk=v\r\n");
    EXPECT_EQ(GetPrivateProfileString("S", "k", "d", buf, sizeof(buf), ".\\none.ini"), 1u);
    EXPECT_STREQ(buf, "d");
    // A write creates a missing file but not a missing folder.
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", ".\\nofolder\\x.ini"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

// A list cut where a name ends exactly one byte before the buffer's end: the names that fit and
// two NULs, nothing written past the buffer.
TEST_F(FileTest, ProfileListsCutRightAfterAName)
{
    std::ofstream(home.root + "/cut.ini", std::ios::binary) << "[Main]\r\nab=1\r\ncd=2\r\n[X]\r\n";
    // The full section list is "Main", NUL, "X", NUL and a closing NUL, 8 bytes, so size 8 holds
    // it and returns 7. Size 7 leaves room for 5 characters before the two closing NULs: "Main"
    // and its own NUL. Size 6 leaves 4, just the letters. The expected text is a std::string with
    // a given length, since a C string would stop at the first NUL.
    struct
    {
        const char* section;
        DWORD size;
        DWORD result;
        std::string text;
    } cases[] = {
        {nullptr, 6, 4, std::string("Main\0\0", 6)},
        {nullptr, 7, 5, std::string("Main\0\0\0", 7)},
        {nullptr, 8, 7, std::string("Main\0X\0\0", 8)},
        {"Main", 4, 2, std::string("ab\0\0", 4)},
        {"Main", 5, 3, std::string("ab\0\0\0", 5)},
    };
    for (const auto& c : cases)
    {
        // Guard bytes after the buffer show any write past it.
        std::vector<char> buf(c.size + 8, '#');
        EXPECT_EQ(GetPrivateProfileString(c.section, nullptr, "", buf.data(), c.size, ".\\cut.ini"),
                  c.result)
            << c.size;
        EXPECT_EQ(std::string(buf.data(), c.size), c.text) << c.size;
        EXPECT_EQ(std::string(buf.data() + c.size, 8), std::string(8, '#')) << c.size;
    }
}

// A section's entries read and replaced in one pass each, as the single calls would leave them:
// the dropped keys go wherever they stood, the new ones follow the section's last line that is
// not blank, and other sections and lines stay as they were.
TEST(ProfileTextTest, EntriesAreReadAndReplacedInOnePass)
{
    win::ProfileText profile("[A]\r\nk1 = 'one'\r\n; note\r\nK2=two\r\nkeep=3\r\nk1=again\r\n\r\n"
                             "[B]\r\nk1=b\r\n");
    using Entries = std::vector<std::pair<std::string, std::string>>;
    // Entries keeps file order, the spelling of the keys and duplicates such as the second k1. The
    // comment line is skipped, and quotes are removed from the value.
    EXPECT_EQ(profile.Entries("a"),
              (Entries{{"k1", "one"}, {"K2", "two"}, {"keep", "3"}, {"k1", "again"}}));
    EXPECT_TRUE(profile.Entries("missing").empty());
    EXPECT_TRUE(profile.Entries(nullptr).empty());

    // Picks the keys to drop: two characters starting with k or K. That takes both k1 lines and K2
    // but spares keep, which is longer.
    const auto isK = [](std::string_view key) { return key.size() == 2 && tolower(key[0]) == 'k'; };
    ASSERT_TRUE(profile.ReplaceEntries("A", isK, {{"k1", "new"}, {" k3 ", "x"}}));
    EXPECT_EQ(profile.Text(), "[A]\r\n; note\r\nkeep=3\r\nk1=new\r\nk3=x\r\n\r\n[B]\r\nk1=b\r\n");
    // A new section goes at the end; an entry that would change the structure changes nothing.
    ASSERT_TRUE(profile.ReplaceEntries("C", isK, {{"k1", "c"}}));
    // Taken after [C] was added, so the refused calls below are compared with the latest state.
    // Its last 11 bytes are the new section: 5 for the header line and 6 for the entry.
    const std::string before = profile.Text();
    EXPECT_FALSE(profile.ReplaceEntries("A", isK, {{"k1", "a\r\n[B]"}}));
    EXPECT_FALSE(profile.ReplaceEntries(nullptr, isK, {}));
    EXPECT_EQ(profile.Text(), before);
    EXPECT_EQ(before.substr(before.size() - 11), "[C]\r\nk1=c\r\n");
}

// Profile files also come from sites ("LNKPST.ini"): any bytes must read without harm, and the
// calls answer and save exactly what the same text parsed in memory does (the fuzz target
// parses the text in memory only).
TEST_F(FileTest, ProfileFilesOfArbitraryBytes)
{
    // The fixed seed and the wrapping 32-bit arithmetic give the same texts on each run, so the
    // round number printed by a failure is enough to reproduce it.
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    // The characters are those that matter to the format, plus a NUL and a byte outside ASCII.
    // Because of the NUL, the length must come from sizeof less the terminator, 17, and not from
    // strlen.
    const char alphabet[] = "[]=;\"' \t\r\nabcAB\0\xff";
    for (int round = 0; round < 200; ++round)
    {
        std::string text;
        size_t n = next() % 300;
        // The shift drops the lowest bits, which repeat after a short cycle in this kind of
        // generator and would make the texts too regular.
        for (size_t i = 0; i < n; ++i)
            text += alphabet[(next() >> 8) % (sizeof(alphabet) - 1)];
        std::ofstream(home.root + "/fuzz.ini", std::ios::binary | std::ios::trunc) << text;
        win::ProfileText inMemory(text);
        // In order: the list of sections, the keys of one section, one value, and the same value
        // asked for in the other case.
        const char* queries[][2] = {{nullptr, nullptr}, {"a", nullptr}, {"a", "b"}, {"A", "B"}};
        for (const auto& q : queries)
        {
            // Buffers of only 16 bytes make long answers go through the cutting code as well.
            char buf[16], expected[16];
            const DWORD n =
                GetPrivateProfileString(q[0], q[1], "d", buf, sizeof buf, ".\\fuzz.ini");
            ASSERT_EQ(n, inMemory.GetString(q[0], q[1], "d", expected, sizeof expected)) << round;
            // One more byte than the count is compared, so the terminator must match too. The
            // count is at most 15, which keeps this inside the buffers.
            ASSERT_EQ(std::string(buf, n + 1), std::string(expected, n + 1)) << round;
            ASSERT_EQ(GetPrivateProfileInt(q[0], q[1], 1, ".\\fuzz.ini"),
                      inMemory.GetInt(q[0], q[1], 1));
        }
        ASSERT_TRUE(WritePrivateProfileString("a", "b", "v", ".\\fuzz.ini"));
        ASSERT_TRUE(inMemory.Write("a", "b", "v"));
        // Whatever the random text was, the saved file must equal the in-memory result byte for
        // byte, not merely give the same answer when read.
        ASSERT_EQ(ReadAll(home.root + "/fuzz.ini"), inMemory.Text()) << round;
        char buf[16];
        ASSERT_EQ(GetPrivateProfileString("a", "b", "d", buf, sizeof(buf), ".\\fuzz.ini"), 1u);
        EXPECT_STREQ(buf, "v");
    }
}

TEST_F(FileTest, DrivesFoldersAndProgramPath)
{
    // The variable maps drive E: to a folder and marks it removable. The folder does not exist
    // yet, so the drive is not reported at first.
    ScopedEnv e("NORVALE_DRIVE_E", ("removable:" + home.root + "/usb").c_str());
    // Bit 0 stands for A:, so C: is bit 2. Once the two folders are made, D: and E: add bits 3 and
    // 4.
    EXPECT_EQ(GetLogicalDrives(), 1u << 2);
    EXPECT_EQ(GetDriveType("E:\\"), static_cast<UINT>(DRIVE_NO_ROOT_DIR));
    mkdir((home.root + "/usb").c_str(), 0777);
    mkdir((home.root + "/drives/d").c_str(), 0777);
    EXPECT_EQ(GetLogicalDrives(), (1u << 2) | (1u << 3) | (1u << 4));
    char drives[32];
    DWORD n = GetLogicalDriveStrings(sizeof(drives), drives);
    // Each entry such as "C:\" takes 4 bytes with its NUL, so three drives count 12. The closing
    // NUL is left out here but included in the 13 returned when the buffer is too small.
    EXPECT_EQ(std::string(drives, n), std::string("C:\\\0D:\\\0E:\\\0", 12));
    EXPECT_EQ(GetLogicalDriveStrings(4, drives), 13u);
    EXPECT_EQ(GetDriveType("e:\\"), static_cast<UINT>(DRIVE_REMOVABLE));
    EXPECT_EQ(GetDriveType("C:"), static_cast<UINT>(DRIVE_FIXED));
    EXPECT_EQ(GetDriveType("Q:\\"), static_cast<UINT>(DRIVE_NO_ROOT_DIR));

    ULARGE_INTEGER avail, total;
    ASSERT_TRUE(GetDiskFreeSpaceEx("C:\\", &avail, &total, nullptr));
    EXPECT_GT(total.QuadPart, 0u);
    EXPECT_LE(avail.QuadPart, total.QuadPart);
    DWORD spc, bps, freeClusters, clusters;
    ASSERT_TRUE(GetDiskFreeSpaceA("C:\\", &spc, &bps, &freeClusters, &clusters));
    EXPECT_EQ(spc * bps, 4096u);
    EXPECT_FALSE(GetDiskFreeSpace("Q:\\", &spc, &bps, &freeClusters, &clusters));

    char path[512];
    n = GetModuleFileName(nullptr, path, sizeof(path));
    std::string module(path, n);
    EXPECT_EQ(module, home.root + "\\test_platform_win");
    // A path that is cut returns the buffer size itself, 5, with four characters and a NUL stored.
    EXPECT_EQ(GetModuleFileName(nullptr, path, 5), 5u);
    EXPECT_STREQ(path, module.substr(0, 4).c_str());

    EXPECT_EQ(GetCurrentDirectory(sizeof(path), path), home.root.size());
    EXPECT_EQ(path, home.root);
    // On success the call returns the length without the NUL; for a buffer that is too small it
    // returns the size needed, one more. GetSystemDirectory below follows the same rule with 19
    // and 20.
    EXPECT_EQ(GetCurrentDirectory(3, path), home.root.size() + 1);
    ASSERT_TRUE(SetCurrentDirectory("C:\\"));
    GetCurrentDirectory(sizeof(path), path);
    EXPECT_EQ(std::string(path), home.root + "/drives/c");
    EXPECT_FALSE(SetCurrentDirectory(".\\nowhere"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    EXPECT_EQ(GetWindowsDirectoryA(path, sizeof(path)), 10u);
    EXPECT_STREQ(path, "C:\\WINDOWS");
    EXPECT_EQ(GetSystemDirectory(path, 3), 20u); // the size needed
    EXPECT_EQ(GetSystemDirectoryA(path, sizeof(path)), 19u);
    EXPECT_EQ(GetFileAttributes(path), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
}

TEST(SplitPath, PartsOfWindowsPaths)
{
    // The extension starts at the last dot, so "a.b.c" gives "a.b" and ".c". Both kinds of slash
    // end the folder part, which keeps its closing slash.
    struct
    {
        const char* path;
        const char* drive;
        const char* dir;
        const char* fname;
        const char* ext;
    } cases[] = {
        {"C:\\QDB\\ClientPort.dat", "C:", "\\QDB\\", "ClientPort", ".dat"},
        {".\\data\\a.b.c", "", ".\\data\\", "a.b", ".c"},
        {"name", "", "", "name", ""},
        {"d:", "d:", "", "", ""},
        {"/tmp/x.tar", "", "/tmp/", "x", ".tar"},
    };
    for (const auto& c : cases)
    {
        char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
        _splitpath(c.path, drive, dir, fname, ext);
        EXPECT_STREQ(drive, c.drive) << c.path;
        EXPECT_STREQ(dir, c.dir) << c.path;
        EXPECT_STREQ(fname, c.fname) << c.path;
        EXPECT_STREQ(ext, c.ext) << c.path;
    }
    // The folder part is 402 characters, more than the buffer holds, so it must be cut to leave
    // room for the terminator. Parts passed as null are not wanted and are skipped.
    std::string longDir = "\\" + std::string(400, 'x') + "\\f.e";
    char dir[_MAX_DIR];
    _splitpath(longDir.c_str(), nullptr, dir, nullptr, nullptr);
    EXPECT_EQ(strlen(dir), static_cast<size_t>(_MAX_DIR - 1));
}

TEST_F(FileTest, MappedViewsShowTheFileAndCopyViewsNeverWriteIt)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    // Two full pages and 10 bytes, so that a view can start on a page boundary and still end
    // inside a partly filled page.
    std::string text(2 * page + 10, '\0');
    // The 26-letter cycle does not divide the page size, so the pages differ. With 4096-byte pages
    // the second starts with 'o', and a view at the wrong offset would be noticed.
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = char('a' + i % 26);
    Put(".\\pages.dat", text);
    HANDLE file = CreateFile(".\\pages.dat", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    HANDLE mapping = CreateFileMapping(file, nullptr, PAGE_WRITECOPY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    CloseHandle(file); // the mapping keeps the file

    // The offset is one page, and a length of 0 means up to the end of the mapping, which leaves
    // one page and 10 bytes.
    auto* copy = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_COPY, 0, DWORD(page), 0));
    ASSERT_NE(copy, nullptr);
    auto* whole = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(whole, nullptr);
    CloseHandle(mapping); // the views stay
    EXPECT_EQ(std::string(copy, page + 10), text.substr(page));
    EXPECT_EQ(std::string(whole, text.size()), text);
    // What is written into a copy view stays in it.
    std::memset(copy, '#', page + 10);
    EXPECT_EQ(ReadAll(home.root + "/pages.dat"), text);
    EXPECT_EQ(std::string(whole, text.size()), text);
    EXPECT_TRUE(UnmapViewOfFile(copy));
    EXPECT_TRUE(UnmapViewOfFile(whole));
    // The address was released by the line before, so it no longer names a view and is refused.
    EXPECT_FALSE(UnmapViewOfFile(whole));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
}

TEST_F(FileTest, MappingsThatWriteGrowOrReachPastTheFileAreRefused)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    Put(".\\two.dat", std::string(2 * page, 'x'));
    Put(".\\empty.dat", "");
    auto open = [](const char* path, DWORD access)
    { return CreateFile(path, access, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr); };
    HANDLE two = open(".\\two.dat", GENERIC_READ);
    HANDLE writeOnly = open(".\\two.dat", GENERIC_WRITE);
    HANDLE empty = open(".\\empty.dat", GENERIC_READ);
    // Each row breaks one rule. A size of 0 stands for the file's own size, which leaves nothing
    // to map for an empty file; one byte more than the two pages would need the file to grow.
    struct
    {
        const char* name;
        HANDLE file;
        DWORD protect, sizeLow;
        const char* mapName;
        DWORD error;
    } mappings[] = {
        {"writes through", two, PAGE_READWRITE, 0, nullptr, ERROR_NOT_SUPPORTED},
        {"named", two, PAGE_READONLY, 0, "Local\\skin", ERROR_NOT_SUPPORTED},
        {"larger than the file", two, PAGE_READONLY, DWORD(2 * page + 1), nullptr,
         ERROR_INVALID_PARAMETER},
        {"empty file", empty, PAGE_READONLY, 0, nullptr, ERROR_FILE_INVALID},
        {"file not readable", writeOnly, PAGE_WRITECOPY, 0, nullptr, ERROR_ACCESS_DENIED},
        {"no file", INVALID_HANDLE_VALUE, PAGE_READONLY, 0, nullptr, ERROR_INVALID_HANDLE},
    };
    for (const auto& k : mappings)
    {
        // Failure is a null handle here, unlike CreateFile, which gives INVALID_HANDLE_VALUE.
        EXPECT_EQ(CreateFileMapping(k.file, nullptr, k.protect, 0, k.sizeLow, k.mapName), nullptr)
            << k.name;
        EXPECT_EQ(GetLastError(), k.error) << k.name;
    }

    // A mapping of the first page only: views stay inside it.
    HANDLE mapping = CreateFileMapping(two, nullptr, PAGE_READONLY, 0, DWORD(page), nullptr);
    ASSERT_NE(mapping, nullptr);
    // The mapping is exactly one page long. Offset 56 is not a multiple of the page size, page + 1
    // bytes reach one byte too far, and an offset of one page leaves no bytes to show.
    struct
    {
        const char* name;
        DWORD access, offset;
        SIZE_T bytes;
        DWORD error;
    } views[] = {
        {"offset inside a page", FILE_MAP_READ, 56, 8, ERROR_MAPPED_ALIGNMENT},
        {"past the mapping", FILE_MAP_READ, 0, page + 1, ERROR_ACCESS_DENIED},
        {"at the mapping's end", FILE_MAP_COPY, DWORD(page), 0, ERROR_ACCESS_DENIED},
        {"writing", FILE_MAP_WRITE, 0, 8, ERROR_ACCESS_DENIED},
        {"no access", 0, 0, 8, ERROR_INVALID_PARAMETER},
    };
    for (const auto& k : views)
    {
        EXPECT_EQ(MapViewOfFile(mapping, k.access, 0, k.offset, k.bytes), nullptr) << k.name;
        EXPECT_EQ(GetLastError(), k.error) << k.name;
    }
    EXPECT_EQ(MapViewOfFile(two, FILE_MAP_READ, 0, 0, 0), nullptr); // a file is no mapping
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    for (HANDLE h : {mapping, two, writeOnly, empty})
        CloseHandle(h);
}

} // namespace

#include "win/System.h"

// What the About page shows of the machine: the system, the processor and the memory.
TEST(SystemInfo, VersionProcessorAndMemory)
{
    OSVERSIONINFO version{};
    EXPECT_FALSE(GetVersionEx(&version)); // the caller must give the size
    version.dwOSVersionInfoSize = sizeof version;
    ASSERT_TRUE(GetVersionEx(&version));
    EXPECT_EQ(version.dwPlatformId, DWORD(VER_PLATFORM_WIN32_NT));
    // GetVersion packs the major number into the lowest byte and the minor into the next one, so
    // both calls must report the same system.
    EXPECT_EQ(version.dwMajorVersion, DWORD(LOBYTE(LOWORD(GetVersion()))));
    EXPECT_EQ(version.dwMinorVersion, DWORD(HIBYTE(LOWORD(GetVersion()))));
    EXPECT_STREQ(version.szCSDVersion, "");
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    EXPECT_EQ(system.dwProcessorType, DWORD(PROCESSOR_AMD_X8664));
    EXPECT_GE(system.dwNumberOfProcessors, 1u);
    MEMORYSTATUS memory{};
    GlobalMemoryStatus(&memory);
    EXPECT_GT(memory.dwTotalPhys, SIZE_T(0));
    EXPECT_LE(memory.dwAvailPhys, memory.dwTotalPhys);
    EXPECT_LE(memory.dwMemoryLoad, 100u);
}

TEST(File, TempFileNamesAreNewFilesWithTheirPrefix)
{
    TempFolder folder("tempname");
    char first[MAX_PATH];
    char second[MAX_PATH];
    // The number 0 asks for a free name, creates the file and returns the number used. Only the
    // first three letters of the prefix count, so "dnxyz" becomes "dnx".
    const UINT a = GetTempFileNameA(folder.String().c_str(), "dnxyz", 0, first);
    const UINT b = GetTempFileNameA(folder.String().c_str(), "dnxyz", 0, second);
    ASSERT_NE(0u, a);
    ASSERT_NE(0u, b);
    EXPECT_NE(std::string(first), std::string(second));
    char expected[16];
    // The number is written as at least four hexadecimal digits in capitals, padded with zeros.
    snprintf(expected, sizeof expected, "\\dnx%04X.TMP", a);
    EXPECT_EQ(folder.String() + expected, first);
    // Both exist, empty, so that nobody else takes the names.
    EXPECT_EQ(2u, FolderNames(folder.Path()).size());
    EXPECT_EQ("", ReadAll(std::string(first)));

    // A given number only formats the name.
    char formatted[MAX_PATH];
    // No file is created in this case, so the folder need not exist. The given number comes back
    // as the result, and 0x12 is padded to 0012.
    EXPECT_EQ(0x12u, GetTempFileNameA("C:\\T", "ab", 0x12, formatted));
    EXPECT_STREQ("C:\\T\\ab0012.TMP", formatted);
    // A missing folder fails.
    EXPECT_EQ(0u, GetTempFileNameA((folder / "missing").c_str(), "dn", 0, formatted));
    EXPECT_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND), GetLastError());
}
