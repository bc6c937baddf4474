// The install step lays out what the start-up checks for, and lists it for the uninstaller.
#include "image/DibImage.h"
#include "MappedFile.h"
#include "TempHome.h"
#include "TestFiles.h"
#include "win/Registry.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

namespace
{

// Runs the install step on a root; its exit status.
int Install(const std::string& root)
{
    const std::string command = std::string("NORVALE_BUILD_DIR=") + BUILD_DIR + " " +
                                INSTALL_STATION + " " + root + " >/dev/null 2>&1";
    // std::system gives a wait status rather than the plain exit code, so callers compare it with
    // 0 and nothing else.
    return std::system(command.c_str());
}

TEST(InstallStationTest, LaysOutTheRootAndListsIt)
{
    TempHome home;
    ASSERT_EQ(Install(home.root), 0);
    namespace fs = std::filesystem;
    for (const char* file : {"Picn1220.ssm", "Picn1820.ssm", "icon.ico", "image/QD5Main.Bmp",
                             "image/QD5Btns.Bmp", "lang/English(US).txt", "flist.lst"})
        EXPECT_TRUE(fs::exists(fs::path(home.root) / file)) << file;
    HKEY hKey = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "software\\daz4", 0, KEY_READ, &hKey),
              ERROR_SUCCESS);
    DWORD type = 0, value = 0, size = sizeof value;
    EXPECT_EQ(
        RegQueryValueEx(hKey, "coemtype", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
        ERROR_SUCCESS);
    RegCloseKey(hKey);
    EXPECT_EQ(type, DWORD(REG_DWORD));
    // The same type the start-up tests write for a start that succeeds.
    EXPECT_EQ(value, 44u);
    const std::string list = ReadAll(fs::path(home.root) / "flist.lst");
    EXPECT_NE(list.find("FILE Picn1220.ssm\n"), std::string::npos);
    EXPECT_NE(list.find("FILE image\\QD5Main.Bmp\n"), std::string::npos);
    EXPECT_NE(list.find("REGE HKEY_LOCAL_MACHINE\\software\\daz4\\coemtype\n"), std::string::npos);
    // Every file listed exists in the root.
    size_t at = 0;
    // Each entry runs from behind the five characters of "FILE " to the end of its line. With
    // "FILE image\QD5Main.Bmp" at 0 the line ends at 22, so 22 - 0 - 5 = 17 characters are taken.
    while ((at = list.find("FILE ", at)) != std::string::npos)
    {
        std::string entry = list.substr(at + 5, list.find('\n', at) - at - 5);
        // Without this step the next search would find the same entry again and the loop would not
        // end.
        at += 5;
        // The list is written with backslashes, which a POSIX path takes as part of a name.
        for (char& c : entry)
            if (c == '\\')
                c = '/';
        EXPECT_TRUE(fs::exists(fs::path(home.root) / entry)) << entry;
    }
}

TEST(InstallStationTest, ARunAgainReplacesSkinsByNewFilesAndLeavesMappedOnesWhole)
{
    TempHome home;
    ASSERT_EQ(Install(home.root), 0);
    namespace fs = std::filesystem;
    const fs::path image = fs::path(home.root) / "image";
    std::map<std::string, ino_t> before;
    for (const auto& entry : fs::directory_iterator(image))
    {
        struct stat st;
        ASSERT_EQ(::stat(entry.path().c_str(), &st), 0);
        // The inode number identifies the file behind the name, so a later difference shows a new
        // file rather than new contents in the old one.
        before[entry.path().filename()] = st.st_ino;
    }
    const std::string skinPath = (image / "QD5Btns.Bmp").string();
    CDibImage skin;
    ASSERT_TRUE(skin.OpenHBitmap(skinPath.c_str(), true));
    // The comparison at the end means something only if the pixels are read through the file's
    // mapping; a private copy would survive a rewrite as well.
    ASSERT_TRUE(IsMappedFrom(skin.GetBits(), skinPath));
    const std::string file = ReadAll(skinPath);
    // The pixels are the last stride times height bytes of the file. They are copied before the
    // second install, while the name still leads to the mapped file.
    const std::string pixels =
        file.substr(file.size() - size_t(skin.GetStride()) * skin.GetHeight());

    // A console may be showing the old files: each is replaced, never cut short and rewritten.
    ASSERT_EQ(Install(home.root), 0);
    for (const auto& [name, inode] : before)
    {
        struct stat st;
        ASSERT_EQ(::stat((image / name).c_str(), &st), 0) << name;
        EXPECT_NE(st.st_ino, inode) << name;
    }
    // A mapping keeps the old file's contents alive after its name has gone to another file, so
    // the bitmap must still match the copy.
    EXPECT_EQ(std::memcmp(skin.GetBits(), pixels.data(), pixels.size()), 0);
}

} // namespace
