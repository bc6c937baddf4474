/*
 * Checks how Windows-style paths turn into Linux ones and back, and which names are accepted as a
 * single path component. The PathTest cases build most expected results from the root of a
 * TempHome, and several walk a table and print the input on a mismatch. Drive mappings come from
 * environment variables, and the last two fixture tests need real folders because they depend on
 * what is on disk.
 */
#include "win/Path.h"
#include "win/WinError.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace
{

void Touch(const std::string& path)
{
    std::ofstream(path).put('x');
}

class PathTest : public ::testing::Test
{
protected:
    TempHome home;
};

TEST_F(PathTest, StationRootComesFromTheEnvironment)
{
    EXPECT_EQ(win::StationRoot(), home.root);

    // With NORVALE_HOME out of the way the root is a norvale folder under XDG_DATA_HOME; the
    // trailing slash there must not be doubled.
    ScopedEnv noHome("NORVALE_HOME", nullptr);
    ScopedEnv xdg("XDG_DATA_HOME", "/srv/data/");
    EXPECT_EQ(win::StationRoot(), "/srv/data/norvale");
}

TEST_F(PathTest, DriveLettersMapUnderTheRootOrWhereConfigured)
{
    // The removable: prefix sets the kind of drive and is not part of the path; a value without it
    // means a fixed drive.
    ScopedEnv e("NORVALE_DRIVE_E", "removable:/media/usb0/");
    ScopedEnv f("NORVALE_DRIVE_F", "/srv/qdb");
    struct
    {
        const char* design;
        std::string native;
    } cases[] = {
        {"C:\\QDB\\ClientPort.dat", home.root + "/drives/c/QDB/ClientPort.dat"},
        {"c:\\qdb\\", home.root + "/drives/c/qdb"},
        {"D:", home.root + "/drives/d"},
        {"d:/x/y.dat", home.root + "/drives/d/x/y.dat"},
        {"E:\\qdb\\A001", "/media/usb0/qdb/A001"},
        {"f:\\x", "/srv/qdb/x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win::NativePath(c.design), c.native) << c.design;
    EXPECT_EQ(win::DriveKindOf('e'), win::DriveKind::Removable);
    EXPECT_EQ(win::DriveKindOf('F'), win::DriveKind::Fixed);
    EXPECT_EQ(win::DriveKindOf('C'), win::DriveKind::Fixed);
    EXPECT_EQ(win::DriveRoot('1'), "");
}

// A folder picked on the Linux side reads as a drive's path when it lies in that drive's folder.
TEST_F(PathTest, DesignPathsOfPickedFolders)
{
    ScopedEnv e("NORVALE_DRIVE_E", "removable:/media/usb0");
    struct
    {
        // drives/cd/x begins with the text of drives/c yet lies outside it, so a plain prefix
        // comparison would wrongly claim it for drive C.
        std::string native;
        std::string design;
    } cases[] = {
        {home.root + "/drives/d/qdb/BACKUP_AVI", "d:\\qdb\\BACKUP_AVI"},
        {home.root + "/drives/c", "c:\\"},
        {"/media/usb0/clips/", "e:\\clips\\"},
        {home.root + "/drives/cd/x", home.root + "/drives/cd/x"},
        {"/srv/elsewhere", "/srv/elsewhere"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win::DesignPath(c.native), c.design) << c.native;
    EXPECT_EQ(win::NativePath(win::DesignPath(home.root + "/drives/d/a/b")),
              home.root + "/drives/d/a/b");
}

TEST_F(PathTest, ProgramFolderRelativeAndLinuxPaths)
{
    struct
    {
        // A leading backslash means the station root, while a leading slash marks a Linux path
        // that only has its backslashes turned. Relative paths stay relative.
        const char* design;
        std::string native;
    } cases[] = {
        {"\\remote\\A001\\qsinfo.qif", home.root + "/remote/A001/qsinfo.qif"},
        {".\\data\\x.dat", "data/x.dat"},
        {"data\\x", "data/x"},
        {".", "."},
        {"/nonexistent-norvale/a\\b.txt", "/nonexistent-norvale/a/b.txt"},
        {"/", "/"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win::NativePath(c.design), c.native) << c.design;
    EXPECT_EQ(win::NativePath(nullptr), "");
}

TEST_F(PathTest, EnterStationRootMakesRelativePathsLandThere)
{
    // Has to come before the relative path is used: NativePath leaves .\data\PID.dat relative, so
    // the file lands under the root only once the process has moved there.
    ASSERT_TRUE(win::EnterStationRoot());
    struct stat st;
    ASSERT_EQ(stat((home.root + "/drives/c").c_str(), &st), 0);
    mkdir((home.root + "/data").c_str(), 0777);
    Touch(win::NativePath(".\\data\\PID.dat"));
    EXPECT_EQ(stat((home.root + "/data/PID.dat").c_str(), &st), 0);
}

TEST_F(PathTest, ExistingComponentsAreFoundWhateverTheirCase)
{
    mkdir((home.root + "/Data").c_str(), 0777);
    mkdir((home.root + "/Data/A001").c_str(), 0777);
    Touch(home.root + "/Data/A001/qsInfo.qif");

    EXPECT_EQ(win::NativePath("\\data\\a001\\QSINFO.QIF"), home.root + "/Data/A001/qsInfo.qif");
    // A new component keeps its name; folders above it are still found.
    EXPECT_EQ(win::NativePath("\\DATA\\A001\\New\\File.Dat"),
              home.root + "/Data/A001/New/File.Dat");
    // An exact match wins over another spelling.
    mkdir((home.root + "/data").c_str(), 0777);
    // Data and data now both exist. \DATA matches neither exactly, and Data is expected, the first
    // in byte order.
    EXPECT_EQ(win::NativePath("\\data"), home.root + "/data");
    // With no exact match the choice does not depend on directory order.
    EXPECT_EQ(win::NativePath("\\DATA"), home.root + "/Data");
}

TEST(SafeName, RefusesNamesThatLeaveTheirFolder)
{
    struct
    {
        // Only the whole names . and .. are special, so ..a passes. Separators of both systems,
        // colons and control characters are refused.
        const char* name;
        bool safe;
    } cases[] = {
        {"A001", true}, {"qsinfo.qif", true}, {"my site 1", true}, {"..a", true},   {"", false},
        {".", false},   {"..", false},        {"a/b", false},      {"a\\b", false}, {"C:", false},
        {"x:y", false}, {"a\nb", false},      {"\x7f", false},     {"/etc", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win::IsSafeName(c.name), c.safe) << c.name;
    EXPECT_FALSE(win::IsSafeName(nullptr));
    EXPECT_TRUE(win::IsSafeName(std::string(win::kMaxNameLength, 'a').c_str()));
    EXPECT_FALSE(win::IsSafeName(std::string(win::kMaxNameLength + 1, 'a').c_str()));
}

TEST(SafeName, JoinOnlyWhenSafe)
{
    std::string out = "unchanged";
    EXPECT_TRUE(win::JoinSafeName(".\\remote", "A001", out));
    EXPECT_EQ(out, ".\\remote\\A001");
    EXPECT_TRUE(win::JoinSafeName(".\\remote\\", "A001", out));
    EXPECT_EQ(out, ".\\remote\\A001");

    // Both are reset so that leftovers from the calls above cannot pass for the result of a
    // refusal, which must leave out alone and set the last error.
    out = "unchanged";
    SetLastError(0);
    EXPECT_FALSE(win::JoinSafeName(".\\remote", "..", out));
    EXPECT_EQ(out, "unchanged");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
    EXPECT_FALSE(win::JoinSafeName(".\\remote", "..\\..\\etc", out));
}

} // namespace
