// Local sources: the client information file in the station root, and the play threads of
// backup data sets, removable disks, stored live pictures and kept remote-search data playing
// through the engine into the console, with their sound.
#include "playback/ClientInfoFile.h"

#include "win/File.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

TEST(ClientInfoFile, ReadsTheRecordFromTheStationRootOnly)
{
    TempHome home;
    const std::string path = CClientInfoFile::GetPath().GetString();
    EXPECT_EQ(win::NativePath(path), home.root + "/ConfigQFT/CfgClientInfo.cfq");
    // The folder is made in the station root; nothing is made in the system's folder.
    EXPECT_TRUE(fs::is_directory(home.root + "/ConfigQFT"));
    char szWindows[MAX_PATH] = {};
    GetWindowsDirectoryA(szWindows, sizeof szWindows);
    EXPECT_FALSE(fs::exists(win::NativePath(std::string(szWindows) + "\\ConfigQFT")));

    CClientInfoFile missing;
    EXPECT_FALSE(missing.Read());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(missing.GetRecord()), 44),
              std::string(44, '\0'));

    struct Case
    {
        std::string content;
        std::string record;
    };
    const std::string full = "ABCDEFGH" + std::string(36, 'x');
    for (const Case& c :
         {Case{"ABCDEFGH", "ABCDEFGH" + std::string(36, '\0')}, Case{full + "more", full}})
    {
        WriteStationFile(path, c.content);
        CClientInfoFile file;
        EXPECT_TRUE(file.Read());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.GetRecord()), 44), c.record);
    }
}
