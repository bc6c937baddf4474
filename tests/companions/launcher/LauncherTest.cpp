// The launcher against windows of this process and against the real main program, on the
// offscreen platform.
#include "launcher/LauncherWnd.h"

#include "TempFolder.h"
#include "RunEventsUntil.h"
#include "TempHome.h"
#include "TestFiles.h"

#include "afx/AfxQt.h"
#include "win/Registry.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>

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

TEST(LauncherTitles, TheCaptionItselfOrTheCaptionWithTheSitePart)
{
    struct
    {
        const char* title;
        bool main;
    } cases[] = {
        {"Norvale Station", true},
        {"Norvale Station - SITE : 0001(Front gate)", true},
        {"Norvale Station - ", false},
        {"Norvale Station Backup", false},
        {"Editing Norvale Station notes", false},
        {"norvale station", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsMainWindowTitle(c.title, "Norvale Station"), c.main) << c.title;
    EXPECT_FALSE(IsMainWindowTitle("anything", ""));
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

TEST_F(LauncherTest, AConsoleWithASiteIsFoundByTheTitleItKeeps)
{
    SetMainProgramValues("Ignita Test Console", "/nonexistent/norvale");
    const char* title = "Ignita Test Console - SITE : 0001(Front gate)";
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, AfxRegisterWndClass(0), title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                              0, 400, 300, nullptr, 0));
    EXPECT_EQ(FindWindowByCaption("Ignita Test Console"), nullptr);
    std::filesystem::create_directories(m_home.root + "/data");
    WriteAll(m_home.root + "/data/PID.dat", std::string(title) + '\0');
    EXPECT_EQ(FindWindowByCaption("Ignita Test Console"), main.m_hWnd);
    // A title that merely begins with the caption is not the console's.
    WriteAll(m_home.root + "/data/PID.dat", std::string("Ignita Test Console Backup") + '\0');
    EXPECT_EQ(FindWindowByCaption("Ignita Test Console"), nullptr);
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
    EXPECT_EQ(text, "Could not start norvale");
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
} // namespace
