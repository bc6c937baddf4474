// The CD writing tool: the gathered folder of a CD drive written onto a disc (an image file
// here) by xorriso, the disc ejected by eject, and which finished backups go onto a disc.
#include "TempHome.h"
#include "backup/CdWriteTool.h"
#include "qdb/QUtil.h"
#include "win/Process.h"
#include "win/Registry.h"
#include "win/Sync.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{
class CdWriteToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(stage);
        CQUtil::SetRegValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\DAZ4\\SETTINGS", "CdWriter",
                            ("stdio:" + disc).c_str());
    }

    // Waits for a started tool and gives its exit code.
    static DWORD Finish(HANDLE hProcess)
    {
        EXPECT_NE(hProcess, nullptr);
        if (!hProcess)
            return DWORD(-1);
        EXPECT_EQ(WaitForSingleObject(hProcess, DWORD(kWaitUntilLimit.count())), WAIT_OBJECT_0);
        DWORD dwCode = 0;
        GetExitCodeProcess(hProcess, &dwCode);
        CloseHandle(hProcess);
        return dwCode;
    }

    TempHome home;
    const std::string stage = home.root + "/cd stage";
    const std::string disc = home.root + "/disc.iso";
    ScopedEnv drive{"NORVALE_DRIVE_E", ("cdrom:" + stage).c_str()};
};

bool Holds(const std::string& file, const std::string& bytes)
{
    return ReadAll(file).find(bytes) != std::string::npos;
}

// Whether the image holds a file system: its first volume descriptor's "CD001" at 32769.
constexpr size_t kVolumeId = 32769;
bool HoldsFileSystem(const std::string& file)
{
    const std::string image = ReadAll(file);
    return image.size() > kVolumeId + 5 && image.compare(kVolumeId, 5, "CD001") == 0;
}
} // namespace

// Two backups gathered on drive E: go onto the disc one after the other; the second keeps the
// first's files. Format blanks the disc again.
TEST_F(CdWriteToolTest, WritesTheGatheredFolderAndKeepsWhatTheDiscHolds)
{
    if (CdFormatCommand('e').empty())
        GTEST_SKIP() << "xorriso is not installed (scripts/deps installs it)";
    std::ofstream(stage + "/first.qbx") << "first-backup-bytes-1234";
    EXPECT_EQ(Finish(RunCdFormatTool(nullptr, 'e')), 0u);
    fs::remove(stage + "/first.qbx");
    std::ofstream(stage + "/second.qbx") << "second-backup-bytes-5678";
    EXPECT_EQ(Finish(RunCdFormatTool(nullptr, 'e')), 0u);
    EXPECT_TRUE(HoldsFileSystem(disc));
    EXPECT_TRUE(Holds(disc, "first-backup-bytes-1234"));
    EXPECT_TRUE(Holds(disc, "second-backup-bytes-5678"));

    EXPECT_EQ(Finish(RunCdFormatTool(nullptr)), 0u);
    EXPECT_FALSE(HoldsFileSystem(disc));
}

// Eject starts eject on the writer, as a program of its own with the writer as one argument;
// without the tools nothing starts.
TEST_F(CdWriteToolTest, EjectStartsTheToolAndMissingToolsArePassedOver)
{
    const std::string bin = home.root + "/bin";
    fs::create_directories(bin);
    const std::string said = home.root + "/said";
    std::ofstream(bin + "/eject") << "#!/bin/sh\nprintf '%s|' \"$@\" > '" << said << "'\n";
    chmod((bin + "/eject").c_str(), 0755);
    {
        ScopedEnv path("PATH", bin.c_str());
        EXPECT_EQ(Finish(RunCdEjectTool()), 0u);
        EXPECT_EQ(ReadAll(said), "stdio:" + disc + "|");
        EXPECT_EQ(RunCdFormatTool(nullptr), nullptr); // no xorriso there
    }
    ScopedEnv none("PATH", (home.root + "/nothing").c_str());
    EXPECT_EQ(RunCdEjectTool(), nullptr);
}

// Only a time backup onto a CD drive is written onto a disc.
TEST_F(CdWriteToolTest, OnlyTimeBackupsOntoACdDriveGoOntoADisc)
{
    BACKUP_SCHEDULE3 schedule{};
    struct Case
    {
        int nKind;
        const char* drive;
        BOOL bDisc;
    };
    for (const Case& c : {Case{1, "e:", TRUE}, Case{1, "E:", TRUE}, Case{2, "e:", FALSE},
                          Case{0, "e:", FALSE}, Case{1, "d:", FALSE}, Case{1, "", FALSE}})
    {
        std::strcpy(schedule.media[0].szDrive, c.drive);
        EXPECT_EQ(IsCdBackup(c.nKind, schedule), c.bDisc) << c.nKind << " " << c.drive;
    }
}
