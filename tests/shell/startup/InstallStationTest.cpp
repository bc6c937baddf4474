// The install step lays out what the start-up checks for, and lists it for the uninstaller.
#include "TempHome.h"
#include "TestFiles.h"
#include "win/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

TEST(InstallStationTest, LaysOutTheRootAndListsIt)
{
    TempHome home;
    const std::string command = std::string("NORVALE_BUILD_DIR=") + BUILD_DIR + " " +
                                INSTALL_STATION + " " + home.root + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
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
    EXPECT_EQ(value, 44u);
    const std::string list = ReadAll(fs::path(home.root) / "flist.lst");
    EXPECT_NE(list.find("FILE Picn1220.ssm\n"), std::string::npos);
    EXPECT_NE(list.find("FILE image\\QD5Main.Bmp\n"), std::string::npos);
    EXPECT_NE(list.find("REGE HKEY_LOCAL_MACHINE\\software\\daz4\\coemtype\n"), std::string::npos);
    // Every file listed exists in the root.
    size_t at = 0;
    while ((at = list.find("FILE ", at)) != std::string::npos)
    {
        std::string entry = list.substr(at + 5, list.find('\n', at) - at - 5);
        at += 5;
        for (char& c : entry)
            if (c == '\\')
                c = '/';
        EXPECT_TRUE(fs::exists(fs::path(home.root) / entry)) << entry;
    }
}

} // namespace
