// sitecli as a program against the simulator: the exact output of the login verb.
#include "SiteSimProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Runs sitecli with its own station root; returns its output and exit status.
std::string RunCli(const SiteSimProcess& sim, const std::string& password, int& status)
{
    std::string root =
        std::filesystem::temp_directory_path() / ("norvale-sitecli-" + std::to_string(getpid()));
    std::string cmd = "NORVALE_HOME=" + root + " " + SITECLI_EXE +
                      " --host 127.0.0.1 --control-port " + std::to_string(sim.ControlPort()) +
                      " --video-port " + std::to_string(sim.VideoPort()) +
                      " --code 100-000 --password " + password + " login 2>/dev/null";
    FILE* out = popen(cmd.c_str(), "r");
    std::string text;
    char buf[256];
    while (out && fgets(buf, sizeof buf, out))
        text += buf;
    int raw = out ? pclose(out) : -1;
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return text;
}
} // namespace

TEST(SiteCli, LoginPrintsTheSiteIdentity)
{
    SiteSimProcess sim;
    ASSERT_TRUE(sim.Start({"--version", "4.130 Patch5 Alpha1", "--model", "12", "--guid",
                           "000102030405060708090a0b0c0d0e0f", "--timezone",
                           "ffeeddccbbaa99887766554433221100"}));
    int status = -1;
    EXPECT_EQ(RunCli(sim, "8067", status), "result: 1\n"
                                           "version: 4.130 Patch5 Alpha1\n"
                                           "suid: 000102030405060708090a0b0c0d0e0f\n"
                                           "model: 12\n"
                                           "timezone: ffeeddccbbaa99887766554433221100\n");
    EXPECT_EQ(status, 0);
}

TEST(SiteCli, ARefusedLoginSaysWhyAndFails)
{
    SiteSimProcess sim;
    ASSERT_TRUE(sim.Start());
    int status = -1;
    std::string out = RunCli(sim, "wrong", status);
    EXPECT_EQ(out.substr(0, out.find("version:")), "result: 0\nrefusal: 206\n");
    EXPECT_NE(out.find("timezone: none\n"), std::string::npos);
    EXPECT_EQ(status, 1);
}
