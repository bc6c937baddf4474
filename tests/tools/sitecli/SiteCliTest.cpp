// sitecli's verbs against the simulator: what they print, what they write and their exit status.
#include "SiteSimProcess.h"
#include "TestFiles.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace
{
// The member order matters. m_tmp makes the folder before m_dir copies its path, and m_sim,
// declared last, is destroyed first, so the folder is removed after the simulator object is gone.
class SiteCliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Type 6 is refused for the sake of SetupRecordsGoBothWays, and the four cameras give the
        // four lines LogAndDayIndex expects. A failed assertion here makes the test framework skip
        // the test body.
        ASSERT_TRUE(m_sim.Start(
            {"--data", (m_dir / "data").string(), "--cameras", "4", "--refuse-setup", "6"}));
    }

    // Runs sitecli with the verb; gives its exit status and what it printed.
    int Run(const std::string& verb, std::string& out)
    {
        // The verb goes in unquoted and last, so it can bring arguments and further options.
        // RefusedLoginFailsEveryVerb relies on this to give a second --password after the right
        // one. With 2>&1 the failure messages land in the same text as the normal output.
        const std::string command = "NORVALE_HOME='" + (m_dir / "station").string() + "' " +
                                    SITECLI_EXE + " --host 127.0.0.1 --control-port " +
                                    std::to_string(m_sim.ControlPort()) + " --video-port " +
                                    std::to_string(m_sim.VideoPort()) +
                                    " --code 100-000 --password 8067 " + verb + " 2>&1";
        FILE* p = popen(command.c_str(), "r");
        out.clear();
        char buf[512];
        size_t n;
        // Reads until the pipe closes, which has to come before pclose so that the tool can write
        // all it has to say.
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        // pclose gives a wait status, not an exit code. -1 stands for a command that did not exit
        // normally and so equals neither the 0 nor the 1 the tests expect.
        const int status = pclose(p);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Path(const char* name) const { return (m_dir / name).string(); }

    TempFolder m_tmp{"norvale-sitecli"};
    const fs::path m_dir = m_tmp.Path();
    SiteSimProcess m_sim;
};
} // namespace

// Type 45 is kept as LogOption.dat in the simulator's data folder, so both directions are checked
// against the file on disk and not just against what the tool prints.
TEST_F(SiteCliTest, SetupRecordsGoBothWays)
{
    std::string out;
    ASSERT_EQ(Run("get-setup 45 " + Path("log.bin"), out), 0) << out;
    EXPECT_EQ(out, "bytes: 52\n");
    EXPECT_EQ(ReadAll(Path("log.bin")), ReadAll(m_dir / "data" / "LogOption.dat"));

    std::string changed(52, '\x01');
    // The unnamed stream is closed at the end of this statement, so the bytes are on disk before
    // sitecli opens the file.
    std::ofstream(Path("new.bin"), std::ios::binary) << changed;
    ASSERT_EQ(Run("put-setup 45 " + Path("new.bin"), out), 0) << out;
    EXPECT_EQ(ReadAll(m_dir / "data" / "LogOption.dat"), changed);

    // The same 52-byte file is offered as type 2, whose record is 2804 bytes long.
    EXPECT_EQ(Run("put-setup 2 " + Path("new.bin"), out), 1);
    EXPECT_NE(out.find("failed: setup type 2 takes 2804 bytes"), std::string::npos) << out;
    // Type 6 is the one the fixture refuses; a failed get must not leave an output file behind.
    EXPECT_EQ(Run("get-setup 6 " + Path("x.bin"), out), 1);
    EXPECT_NE(out.find("failed:"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(Path("x.bin")));
}

TEST_F(SiteCliTest, FilesGoBothWays)
{
    std::string out;
    ASSERT_EQ(Run("get-file qsinfo.qif " + Path("q.qif"), out), 0) << out;
    EXPECT_EQ(out, "bytes: 4608\n");
    EXPECT_EQ(ReadAll(Path("q.qif")), ReadAll(m_dir / "data" / "qsinfo.qif"));

    std::ofstream(Path("notes.txt")) << "notes of the station";
    ASSERT_EQ(Run("put-file notes.txt " + Path("notes.txt"), out), 0) << out;
    EXPECT_EQ(ReadAll(m_dir / "data" / "notes.txt"), "notes of the station");

    EXPECT_EQ(Run("get-file missing.dat " + Path("m"), out), 1);
    EXPECT_NE(out.find("failed: the site did not give missing.dat"), std::string::npos) << out;
}

// Camera n records five minutes from 10:00 plus 10(n - 1) minutes, and one minute at 12:00 plus n
// - 1. Camera 3 thus shows 10:20-10:24, the end minute included, and 12:02.
TEST_F(SiteCliTest, LogAndDayIndex)
{
    std::string out;
    ASSERT_EQ(Run("log", out), 0) << out;
    EXPECT_EQ(out, "2026-01-01 00:00:00\tAdmin\tSite\t127.0.0.1\tSystem\tSystem On\n"
                   "2026-01-01 01:00:00\tAdmin\tSite\t127.0.0.1\tSetup\tSetup\n"
                   "2026-01-01 02:00:00\tAdmin\tSite\t127.0.0.1\tSystem\tRestart\n");
    ASSERT_EQ(Run("index 2025-12-01", out), 0) << out;
    EXPECT_EQ(out, "camera 1: 10:00-10:04 12:00\ncamera 2: 10:10-10:14 12:01\n"
                   "camera 3: 10:20-10:24 12:02\ncamera 4: 10:30-10:34 12:03\n");
    // A day without recordings is a success with nothing printed, not a failure.
    ASSERT_EQ(Run("index 2025-12-11", out), 0) << out;
    EXPECT_EQ(out, "");
}

TEST_F(SiteCliTest, RefusedLoginFailsEveryVerb)
{
    std::string out;
    const std::string command = "--password wrong get-setup 2 " + Path("hw.bin");
    EXPECT_EQ(Run(command, out), 1);
    EXPECT_NE(out.find("refusal:"), std::string::npos) << out;
}

// 0x5 has bits 0 and 2 set, so the lines are for cameras 0 and 2. This verb counts cameras from 0,
// while index prints them from 1.
TEST_F(SiteCliTest, LiveCountsFramesPerCamera)
{
    std::string out;
    ASSERT_EQ(Run("live --cameras 0x5 --seconds 3", out), 0) << out;
    unsigned camera[2] = {}, received[2] = {}, decoded[2] = {};
    // Six conversions mean that both camera lines were there and in this form.
    ASSERT_EQ(std::sscanf(out.c_str(),
                          "camera %u: received %u decoded %u\ncamera %u: received %u decoded %u",
                          &camera[0], &received[0], &decoded[0], &camera[1], &received[1],
                          &decoded[1]),
              6)
        << out;
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(camera[i], unsigned(i * 2));
        EXPECT_GT(received[i], 3u) << out;
        EXPECT_EQ(decoded[i], received[i]) << out;
    }
    // An empty camera mask has to fail; which status it gives is left open.
    EXPECT_NE(Run("live --cameras 0 --seconds 1", out), 0);
}
