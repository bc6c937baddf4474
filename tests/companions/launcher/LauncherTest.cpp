// The launcher against windows of this process and against the real main program, on the
// offscreen platform.
#include "launcher/LauncherWnd.h"

#include "TempFolder.h"
#include "RunEventsUntil.h"
#include "TempHome.h"
#include "TestFiles.h"
#include "WaitUntil.h"

#include "afx/AfxQt.h"
#include "win/Registry.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
CString TitleOf(CWnd& wnd)
{
    CString title;
    wnd.GetWindowText(title);
    return title;
}

void SetMainProgramValues(const char* caption, const char* path)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kMainProgramKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                             nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(key, "DVRCaption", 0, REG_SZ, reinterpret_cast<const BYTE*>(caption),
                  static_cast<DWORD>(strlen(caption) + 1));
    RegSetValueEx(key, "DVRPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(path),
                  static_cast<DWORD>(strlen(path) + 1));
    RegCloseKey(key);
}

TEST(LauncherTitles, AnyTitleHoldingTheFirst64CharactersOfTheCaption)
{
    struct
    {
        const char* title;
        bool main;
    } cases[] = {
        {"Norvale Station", true},
        {"Norvale Station - SITE : 0001(Front gate)", true},
        {"Norvale Station Backup", true},
        {"Editing Norvale Station notes", true},
        {"norvale station", false},
        {"Norvale Statio", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsMainWindowTitle(c.title, "Norvale Station"), c.main) << c.title;
    EXPECT_FALSE(IsMainWindowTitle("anything", ""));
    const std::string longCaption = std::string(64, 'a') + "bcd";
    EXPECT_EQ(SearchTextOf(longCaption.c_str()), CString(std::string(64, 'a').c_str()));
    EXPECT_EQ(SearchTextOf("Norvale Station"), "Norvale Station");
}

class LauncherTest : public ::testing::Test
{
protected:
    void SetUp() override { std::filesystem::create_directories("screenshots"); }

    TempHome m_home;
    // Windows of other programs the user runs (other tests among them) stay out of sight.
    TempFolder m_runtime;
    ScopedEnv m_runtimeEnv{"NORVALE_RUNTIME_DIR", m_runtime.String().c_str()};
};

TEST_F(LauncherTest, ARunningMainWindowIsRestoredAndTheLauncherEnds)
{
    SetMainProgramValues("Ignita Test Console", "/nonexistent/norvale");
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, AfxRegisterWndClass(0), "Ignita Test Console",
                              WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr, 0));
    main.ShowWindow(SW_MINIMIZE);
    TForm1 launcher;
    ASSERT_TRUE(launcher.FormCreate());
    EXPECT_EQ(TitleOf(launcher), kLauncherCaption);
    ASSERT_TRUE(RunEventsUntil([&] { return !::IsWindow(launcher.m_hWnd); }));
    EXPECT_FALSE(main.IsIconic());
}

TEST_F(LauncherTest, TheMainWindowIsTheFirstVisibleUnownedWindowWhoseTitleHoldsTheCaption)
{
    const CString search = "Ignita Test Console";
    const auto make =
        [](CWnd& wnd, const char* title, DWORD style, DWORD exStyle = 0, CWnd* owner = nullptr)
    {
        ASSERT_TRUE(wnd.CreateEx(exStyle, AfxRegisterWndClass(0), title, style, 0, 0, 400, 300,
                                 owner ? owner->m_hWnd : nullptr, 0));
    };
    // Windows that hold the caption but are not the main window: hidden, owned, a tool window.
    CWnd hidden, owner, owned, tool;
    make(hidden, "Ignita Test Console", WS_OVERLAPPEDWINDOW);
    make(owner, "Other program", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    make(owned, "Ignita Test Console", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, &owner);
    make(tool, "Ignita Test Console", WS_OVERLAPPEDWINDOW | WS_VISIBLE, WS_EX_TOOLWINDOW);
    EXPECT_EQ(FindWindowByCaption(search), nullptr);
    // The console with a site: its title goes on after the caption.
    CWnd main;
    make(main, "Ignita Test Console - SITE : 0001(Front gate)", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    EXPECT_EQ(FindWindowByCaption(search), main.m_hWnd);

    // A caption longer than 64 characters: found by its first 64 in a title read up to 127.
    const std::string caption = "Ignita " + std::string(57, 'x') + " and more";
    const std::string title = std::string(40, '-') + caption.substr(0, 64) + "!";
    CWnd longTitled;
    make(longTitled, title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    EXPECT_EQ(FindWindowByCaption(SearchTextOf(caption.c_str())), longTitled.m_hWnd);
    const std::string beyond = std::string(70, '-') + caption.substr(0, 64);
    longTitled.SetWindowText(beyond.c_str());
    EXPECT_EQ(FindWindowByCaption(SearchTextOf(caption.c_str())), nullptr)
        << "past the characters of a title that are read";
}

// Another program's windows are tested as this program's are: its hidden window and its tool
// window holding the caption are passed over; and of two main windows the one nearer the top of
// the z-order is found, whichever program has it.
TEST_F(LauncherTest, AnotherProgramsWindowsAreTestedAlikeAndTheTopmostIsFound)
{
    const std::string search = "Ignita Peer Console " + std::to_string(getpid());
    CWnd own;
    ASSERT_TRUE(own.CreateEx(0, AfxRegisterWndClass(0), (search + " here").c_str(),
                             WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr, 0));
    // The peer's hidden and tool windows come before its main window in its list.
    std::string exe = SHARED_WINDOW_PEER_EXE, title = search + " there",
                hidden = "hidden:" + search + " hidden", tool = "tool:" + search + " tool";
    char* argv[] = {exe.data(), title.data(), hidden.data(), tool.data(), nullptr};
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t peer = -1;
    ASSERT_EQ(posix_spawn(&peer, exe.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char ready[16] = {};
    const ssize_t n = read(fds[0], ready, sizeof ready - 1);
    close(fds[0]);
    ASSERT_GT(n, 0);

    HWND there = FindWindow(nullptr, title.c_str());
    ASSERT_NE(there, nullptr);
    // The peer's windows were made after this one's: its main window is on top.
    EXPECT_EQ(FindWindowByCaption(search.c_str()), there);
    own.ShowWindow(SW_SHOW);
    EXPECT_EQ(FindWindowByCaption(search.c_str()), own.m_hWnd);
    own.ShowWindow(SW_HIDE);
    EXPECT_EQ(FindWindowByCaption(search.c_str()), there) << "a hidden window is passed over";
    EXPECT_EQ(FindWindowByCaption((search + " hidden").c_str()), nullptr);
    EXPECT_EQ(FindWindowByCaption((search + " tool").c_str()), nullptr);
    kill(peer, SIGTERM);
    waitpid(peer, nullptr, 0);
}

TEST_F(LauncherTest, ValuesAreReadUpTo127Characters)
{
    const std::string caption127(127, 'c');
    const std::string path200 = "/opt/" + std::string(195, 'p');
    SetMainProgramValues(caption127.c_str(), path200.c_str());
    CString caption, path;
    ASSERT_TRUE(ReadMainProgramValues(caption, path));
    EXPECT_EQ(caption.str(), caption127);
    EXPECT_EQ(path.str(), path200.substr(0, 127));
}

TEST_F(LauncherTest, WithoutTheValuesTheLauncherStaysOnTopAndSaysSo)
{
    TForm1 launcher;
    launcher.m_times.dwStartWaitMs = 0;
    ASSERT_TRUE(launcher.FormCreate());
    launcher.ShowWindow(SW_SHOW);
    ASSERT_TRUE(RunEventsUntil([&] { return TitleOf(launcher) == kLauncherFailedCaption; }));
    CString text;
    launcher.Label1.GetWindowText(text);
    EXPECT_EQ(text, "Could not start Norvale2.exe");
    // Stays on top: the window's widget carries the flag.
    bool onTop = false;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == kLauncherFailedCaption)
            onTop = w->windowFlags() & Qt::WindowStaysOnTopHint;
    EXPECT_TRUE(onTop);
    // It can be closed without a window frame: its Close button shows with the failure.
    EXPECT_TRUE(launcher.CloseButton.IsWindowVisible());
    EXPECT_TRUE(AfxSaveWindowPng(launcher.m_hWnd, "screenshots/ignita-unsuccessful.png"));

    // The next launcher ends this one before it tries again.
    TForm1 next;
    next.m_times.dwStartWaitMs = 0;
    ASSERT_TRUE(next.FormCreate());
    ASSERT_TRUE(RunEventsUntil([&] { return !::IsWindow(launcher.m_hWnd); }));
    ASSERT_TRUE(RunEventsUntil([&] { return TitleOf(next) == kLauncherFailedCaption; }));
    // Its Close button ends it.
    next.CloseButton.SendMessage(BM_CLICK);
    EXPECT_TRUE(RunEventsUntil([&] { return !::IsWindow(next.m_hWnd); }));
}

TEST_F(LauncherTest, AProgramThatCannotBeStartedFailsWithoutWaiting)
{
    SetMainProgramValues("Ignita Test Console", "/nonexistent/norvale");
    // A wait would outlast the test's time limit.
    LaunchTimes longWait;
    longWait.dwStartWaitMs = 3600 * 1000;
    EXPECT_FALSE(LaunchMainProgram(true, longWait));
}
// The main program's path is handed over whole: quotes, blanks or a leading '-' in its folder
// never become arguments of the program, which gets none.
TEST_F(LauncherTest, TheMainProgramsPathIsNeverSplitIntoArguments)
{
    TempFolder root;
    const std::filesystem::path folder = root.Path() / "-q\" --injected \"z";
    std::filesystem::create_directories(folder);
    const std::string said = root / "arguments";
    const std::filesystem::path program = folder / "norvale";
    {
        std::ofstream script(program);
        script << "#!/bin/sh\necho \"$#\" > '" << said << ".part'\nmv '" << said << ".part' '"
               << said << "'\n";
    }
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    SetMainProgramValues("Ignita Test Console", program.string().c_str());
    LaunchTimes noWait;
    noWait.dwStartWaitMs = 0;
    LaunchMainProgram(true, noWait);
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(said); }));
    std::ifstream in(said);
    std::string count;
    std::getline(in, count);
    EXPECT_EQ(count, "0");
}

} // namespace
