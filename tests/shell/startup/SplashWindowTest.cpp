// The start-up logo: shown once, over its owner, for its timer's time; none without a logo.
#include "afx/AfxWin.h"
#include "shell/MainApp.h"
#include "shell/SplashWindow.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

class Owner : public CWnd
{
public:
    Owner()
    {
        CreateEx(0, nullptr, "Owner", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, nullptr, nullptr);
    }
};

class SplashWindowTest : public ::testing::Test
{
protected:
    void TearDown() override { g_strImageFolder.Empty(); }
    // A folder holding the skin's logo under the given name.
    void UseLogoAs(const char* name)
    {
        std::filesystem::copy_file(NORVALE_SKIN_DIR "/image/QD5Logo.Bmp", m_folder / name);
        g_strImageFolder = m_folder.String().c_str();
    }
    TempFolder m_folder{"splash"};
};

TEST_F(SplashWindowTest, ShowsTheLogoOnceUntilItsTimerEnds)
{
    UseLogoAs("QD5Logo.Bmp");
    Owner owner;
    CSplashWindow::ShowSplash(&owner);
    CSplashWindow* splash = CSplashWindow::GetShowing();
    ASSERT_NE(splash, nullptr);
    const HWND hwnd = splash->GetSafeHwnd();
    ASSERT_TRUE(::IsWindowVisible(hwnd));
    EXPECT_EQ(::GetParent(hwnd), owner.GetSafeHwnd());
    // The logo's own size, centred over the console.
    CRect rc;
    splash->GetWindowRect(&rc);
    EXPECT_EQ(rc.Width(), 420);
    EXPECT_EQ(rc.Height(), 240);
    EXPECT_EQ(rc.left, (1024 - rc.Width()) / 2);
    EXPECT_EQ(rc.top, (768 - rc.Height()) / 2);
    EXPECT_TRUE(AfxSaveWindowPng(hwnd, "splash.png"));

    // A second start-up call while it shows changes nothing.
    CSplashWindow::ShowSplash(&owner);
    EXPECT_EQ(CSplashWindow::GetShowing(), splash);
    // Keys and clicks do not end it; its timer does, and the object goes with the window.
    ::SendMessage(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
    ::SendMessage(hwnd, WM_LBUTTONDOWN, 0, 0);
    EXPECT_TRUE(::IsWindow(hwnd));
    ::SendMessage(hwnd, WM_TIMER, CSplashWindow::TIMER_SPLASH, 0);
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(CSplashWindow::GetShowing(), nullptr);
}

TEST_F(SplashWindowTest, TakesTheOtherLogoNameAndGoesWithItsOwner)
{
    UseLogoAs("WTLogo.Bmp");
    {
        Owner owner;
        CSplashWindow::ShowSplash(&owner);
        ASSERT_NE(CSplashWindow::GetShowing(), nullptr);
        owner.DestroyWindow();
    }
    EXPECT_EQ(CSplashWindow::GetShowing(), nullptr);
}

TEST_F(SplashWindowTest, NoLogoMeansNoSplash)
{
    g_strImageFolder = m_folder.String().c_str();
    Owner owner;
    CSplashWindow::ShowSplash(&owner);
    EXPECT_EQ(CSplashWindow::GetShowing(), nullptr);
}

} // namespace
