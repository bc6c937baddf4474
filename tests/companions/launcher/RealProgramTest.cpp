// The launcher against the real main program, in a station root the install step lays out, on
// Qt's offscreen platform.
#include "launcher/Launcher.h"

#include "TempFolder.h"
#include "TempHome.h"

#include "afx/AfxWin.h"
#include "win/Registry.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

#include "WaitUntil.h"

namespace
{
class RealProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string command = std::string("NORVALE_BUILD_DIR='") + NORVALE_BUILD_DIR + "' bash '" +
                              NORVALE_SOURCE_DIR + "/scripts/install-station' '" + m_home.root +
                              "' >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kMainProgramKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                 nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        for (auto [name, value] : {std::pair{"DVRCaption", kModelName}, {"DVRPath", NORVALE_EXE}})
            RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                          static_cast<DWORD>(strlen(value) + 1));
        RegCloseKey(key);
    }
    void TearDown() override
    {
        // The station this test started ends by its process id.
        if (HWND console = FindWindowByCaption(kModelName))
        {
            DWORD pid = 0;
            GetWindowThreadProcessId(console, &pid);
            if (pid)
                kill(static_cast<pid_t>(pid), SIGTERM);
            EXPECT_TRUE(WaitUntil([&] { return !FindWindowByCaption(kModelName); }));
        }
    }

    static void SetValue(const char* name, const char* value)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kMainProgramKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                 nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                      static_cast<DWORD>(strlen(value) + 1));
        RegCloseKey(key);
    }
    static CString ProgramPath()
    {
        CString caption, path;
        ReadMainProgramValues(caption, path);
        return path;
    }

    // The console's title while no site is connected: the model name.
    static constexpr const char* kModelName = "Norvale Station";
    TempHome m_home;
    // The station's window is looked for among this test's programs only.
    TempFolder m_runtime;
    ScopedEnv m_runtimeEnv{"NORVALE_RUNTIME_DIR", m_runtime.String().c_str()};
    ScopedEnv m_offscreen{"QT_QPA_PLATFORM", "offscreen"};
};

TEST_F(RealProgramTest, StartsTheStationAndWaitsForItsWindowThenFindsItRunning)
{
    LaunchTimes generous; // a loaded machine may take long to start the station
    generous.dwStartWaitMs = 120 * 1000;
    ASSERT_TRUE(LaunchMainProgram(true, generous));
    HWND console = FindWindowByCaption(kModelName);
    ASSERT_NE(console, nullptr);
    // Running: found (and raised) again, nothing started.
    EXPECT_TRUE(LaunchMainProgram(false));
    EXPECT_EQ(FindWindowByCaption(kModelName), console);
}
TEST_F(RealProgramTest, TheLauncherStartsTheStationByThePathTheStationLeft)
{
    // A start by hand ("/D": no site connects) leaves the station's own program path.
    SetValue("DVRPath", "");
    char program[] = NORVALE_EXE;
    char noSite[] = "/D";
    char* argv[] = {program, noSite, nullptr};
    pid_t station = 0;
    ASSERT_EQ(posix_spawn(&station, program, nullptr, nullptr, argv, environ), 0);
    const bool left =
        WaitUntil([&] { return !ProgramPath().IsEmpty() && FindWindowByCaption(kModelName); },
                  std::chrono::seconds(120));
    kill(station, SIGTERM);
    int status = 0;
    waitpid(station, &status, 0);
    ASSERT_TRUE(left);
    EXPECT_TRUE(WaitUntil([&] { return !FindWindowByCaption(kModelName); }));
    // The launcher starts it again by that path.
    LaunchTimes generous;
    generous.dwStartWaitMs = 120 * 1000;
    EXPECT_TRUE(LaunchMainProgram(true, generous)) << ProgramPath();
}
} // namespace
