// The CD writing tool: a backup's files gathered in a CD drive's folder written onto a disc (an
// image file here) by xorriso session after session, the disc formatted and ejected, the
// station's packet-writing programs preferred where installed, and which finished backups go
// onto a disc.
#include "DiscImage.h"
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
#include <map>

namespace fs = std::filesystem;

namespace
{
constexpr char kAppPaths[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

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
    static DWORD Finish(const CdToolStart& start)
    {
        EXPECT_EQ(start.result, CdToolStart::STARTED);
        if (!start.hProcess)
            return DWORD(-1);
        EXPECT_EQ(WaitForSingleObject(start.hProcess, DWORD(kWaitUntilLimit.count())),
                  WAIT_OBJECT_0);
        DWORD dwCode = 0;
        GetExitCodeProcess(start.hProcess, &dwCode);
        CloseHandle(start.hProcess);
        return dwCode;
    }

    // A program of the test's own in bin that writes its arguments, one a line, to said.
    void FakeProgram(const std::string& name)
    {
        fs::create_directories(bin);
        std::ofstream(bin + "/" + name)
            << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done >> '" << said << "'\n";
        chmod((bin + "/" + name).c_str(), 0755);
    }

    TempHome home;
    const std::string stage = home.root + "/cd stage";
    const std::string disc = home.root + "/disc.iso";
    const std::string bin = home.root + "/bin";
    const std::string said = home.root + "/said";
    ScopedEnv drive{"NORVALE_DRIVE_E", ("cdrom:" + stage).c_str()};
};

// Whether the image holds a file system: its first volume descriptor's "CD001" at 32769.
constexpr size_t kVolumeId = 32769;
bool HoldsFileSystem(const std::string& file)
{
    const std::string image = ReadAll(file);
    return image.size() > kVolumeId + 5 && image.compare(kVolumeId, 5, "CD001") == 0;
}
} // namespace

// Two backups gathered on drive E go onto the disc one after the other, each file where it lies
// in the drive's folder: the second is a session of its own that keeps the first's files, and
// the first session still reads as it was. A file outside the folder is not written. Format
// blanks the disc again.
TEST_F(CdWriteToolTest, WritesEachBackupsFilesInASessionOfItsOwn)
{
    if (CdFormatCommand().empty())
        GTEST_SKIP() << "xorriso is not installed (scripts/deps installs it)";
    fs::create_directories(stage + "/Qdb/BACKUP/set");
    const std::string first = stage + "/Qdb/BACKUP/set/first [1]*.qbx";
    WriteAll(first, std::string("first-backup-bytes-1234\0\xFF", 25));
    WriteAll(home.root + "/elsewhere.qbx", std::string("not on the disc"));
    EXPECT_EQ(Finish(RunCdFormatTool(nullptr, 'e', {first, home.root + "/elsewhere.qbx"})), 0u);
    const std::string second = stage + "/Qdb/BACKUP/set/second.qbx";
    WriteAll(second, std::string("second-backup-bytes-5678"));
    // The first backup's file is not given again: it stays on the disc all the same.
    fs::remove(first);
    EXPECT_EQ(Finish(RunCdFormatTool(nullptr, 'e', {second})), 0u);

    using Files = std::map<std::string, std::string>;
    EXPECT_EQ(
        ReadDiscImage(disc),
        (Files{{"/Qdb/BACKUP/set/first [1]*.qbx", std::string("first-backup-bytes-1234\0\xFF", 25)},
               {"/Qdb/BACKUP/set/second.qbx", "second-backup-bytes-5678"}}));
    EXPECT_EQ(ReadDiscImage(disc, 1), (Files{{"/Qdb/BACKUP/set/first [1]*.qbx",
                                              std::string("first-backup-bytes-1234\0\xFF", 25)}}));

    EXPECT_EQ(Finish(RunCdFormatTool(nullptr)), 0u);
    EXPECT_FALSE(HoldsFileSystem(disc));
    // Nothing of the folder to write: no tool runs.
    EXPECT_EQ(RunCdFormatTool(nullptr, 'e', {home.root + "/elsewhere.qbx"}).result,
              CdToolStart::FAILED);
}

// The own writer's commands: each argument whole, the writer from the registry; without xorriso
// nothing starts and the start says it is missing.
TEST_F(CdWriteToolTest, CommandsOfTheOwnWriterAndAMissingOne)
{
    FakeProgram("xorriso");
    {
        ScopedEnv path("PATH", bin.c_str());
        EXPECT_EQ(Finish(RunCdFormatTool(nullptr)), 0u);
        EXPECT_EQ(Finish(RunCdEjectTool()), 0u);
        EXPECT_EQ(ReadAll(said), "-outdev\nstdio:" + disc + "\n-blank\nas_needed\n" +
                                     "-outdev\nstdio:" + disc + "\n-eject\nall\n");
    }
    ScopedEnv none("PATH", (home.root + "/nothing").c_str());
    for (const CdToolStart& start :
         {RunCdFormatTool(nullptr), RunCdEjectTool(), RunCdFormatTool(nullptr, 'e', {stage})})
    {
        EXPECT_EQ(start.result, CdToolStart::MISSING);
        EXPECT_EQ(start.hProcess, nullptr);
    }
}

// A packet-writing program whose application path names an installed program is started and
// the own writer is not; one whose path names nothing is passed over. Eject leaves the disc to
// an installed packet-writing program.
TEST_F(CdWriteToolTest, AnInstalledPacketWritingProgramIsStartedInsteadOfTheOwnWriter)
{
    FakeProgram("xorriso");
    ScopedEnv path("PATH", bin.c_str());
    const auto setAppPath = [](const char* name, const std::string& folder)
    {
        CQUtil::SetRegValue(HKEY_LOCAL_MACHINE, (std::string(kAppPaths) + name).c_str(), "Path",
                            folder.c_str());
    };
    setAppPath("DIRECTCD.EXE", home.root + "/no such folder");
    EXPECT_EQ(Finish(RunCdFormatTool(nullptr)), 0u) << "passed over: the own writer formats";

    const std::string tool = home.root + "/packet tool";
    fs::create_directories(tool);
    std::ofstream(tool + "/DrgToDsc") << "#!/bin/sh\necho started >> '" << tool << "/ran'\n";
    chmod((tool + "/DrgToDsc").c_str(), 0755);
    setAppPath("DrgToDsc.exe", tool);
    fs::remove(said);
    for (const CdToolStart& start :
         {RunCdFormatTool(nullptr), RunCdFormatTool(nullptr, 'e', {stage + "/x"}),
          RunCdEjectTool()})
    {
        EXPECT_EQ(start.result, CdToolStart::PACKET_TOOL);
        EXPECT_EQ(start.hProcess, nullptr);
    }
    EXPECT_TRUE(WaitUntil([&] { return ReadAll(tool + "/ran") == "started\nstarted\n"; }))
        << "started for each format";
    EXPECT_FALSE(fs::exists(said)) << "the own writer did not run";
}

// The packet-writing program is started by its path as it stands: a folder whose name holds
// quotes, blanks and a leading '-' gives the program no arguments.
TEST_F(CdWriteToolTest, APacketWritingProgramsPathIsNeverSplitIntoArguments)
{
    const std::string tool = home.root + "/-q\" --injected \"z";
    fs::create_directories(tool);
    const std::string heard = home.root + "/heard";
    std::ofstream(tool + "/DirectCd") << "#!/bin/sh\necho \"$# $*\" >> '" << heard << "'\n";
    chmod((tool + "/DirectCd").c_str(), 0755);
    CQUtil::SetRegValue(HKEY_LOCAL_MACHINE, (std::string(kAppPaths) + "DIRECTCD.EXE").c_str(),
                        "Path", tool.c_str());
    EXPECT_EQ(RunCdFormatTool(nullptr).result, CdToolStart::PACKET_TOOL);
    EXPECT_TRUE(WaitUntil([&] { return !ReadAll(heard).empty(); }));
    EXPECT_EQ(ReadAll(heard), "0 \n");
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
