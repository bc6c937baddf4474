// The console's relay buttons and sensor indicators against a simulated site: a press switches
// the relay at the site (its command log shows it), the site's answer sets the buttons, a press
// the site never gets leaves the relay as it was.
#include "session/ProtocolTimeout.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "session/WaitWithMessagePump.h"
#include "shell/MainSkinDlg.h"
#include "live/SkinButton.h"

#include "ConnectedConsole.h"
#include "SimConnector.h"
#include "PumpUntil.h"
#include "TempHome.h"
#include "TestFiles.h"

#include "afx/AfxQt.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace
{
class RelayButtonsTest : public ConnectedConsoleTest
{
protected:
    void SetUp() override
    {
        ConnectedConsoleTest::SetUp();
        if (HasFatalFailure())
            return;
        g_pSiteContext->m_nCameraCount = 4; // relays 1 to 4
        g_pSiteContext->m_nModelCode = 2;   // sensors 1 to 4
    }
    CSkinButton& Relay(int n)
    {
        return *m_console.GetButton(CMainDlg::IDC_RELAY_BUTTON_FIRST + n - 1);
    }
    CSkinButton& Sensor(int n)
    {
        return *m_console.GetButton(CMainDlg::IDC_SENSOR_INDICATOR_FIRST + n - 1);
    }
    // The operator's click on a relay button: it flips, then tells the console.
    void Press(int n)
    {
        Relay(n).SetCheck(!Relay(n).GetCheck());
        m_console.SendMessage(WM_COMMAND,
                              MAKEWPARAM(CMainDlg::IDC_RELAY_BUTTON_FIRST + n - 1, BN_CLICKED),
                              LPARAM(Relay(n).m_hWnd));
    }
    DWORD Checks()
    {
        DWORD mask = 0;
        for (int n = 1; n <= 16; ++n)
            mask |= DWORD(Relay(n).GetCheck() ? 1 : 0) << (n - 1);
        return mask;
    }
};
} // namespace

TEST_F(RelayButtonsTest, APressSwitchesTheRelayAtTheSiteAndAFailedOneChangesNothing)
{
    // Before the site's control outputs are known a press is undone and nothing is sent.
    Press(3);
    EXPECT_FALSE(Relay(3).GetCheck());
    EXPECT_EQ(g_pSiteContext->m_dwRelayStates, 0u);

    g_pSiteContext->m_bControlOutputLoaded = 1;
    Press(3);
    EXPECT_TRUE(Relay(3).GetCheck());
    EXPECT_EQ(g_pSiteContext->m_dwRelayStates, 0x4u);
    ASSERT_TRUE(
        PumpUntil([&] { return Log().find("606 state=1 relay=3\n") != std::string::npos; }));
    // The site answers with its relay states, which the buttons follow.
    ASSERT_TRUE(PumpUntil([&] { return Checks() == 0x4; }));
    EXPECT_EQ(Log().find("relay=1\n"), std::string::npos);

    // The link is gone: the command cannot leave, the button and the mask keep the old state.
    g_pServiceManager->Disconnect();
    Press(4);
    EXPECT_FALSE(Relay(4).GetCheck());
    EXPECT_EQ(g_pSiteContext->m_dwRelayStates, 0x4u);
    Press(3);
    EXPECT_TRUE(Relay(3).GetCheck());
    EXPECT_EQ(g_pSiteContext->m_dwRelayStates, 0x4u);
    EXPECT_EQ(Log().find("relay=4"), std::string::npos);
}

// The operator's click as the pointer gives it, on buttons set up from the site's own
// control-output setup as a connect sets them: the relay switches at the site and back.
TEST_F(RelayButtonsTest, AClickOnTheButtonOfASiteAsItIsSetUpSwitchesTheRelay)
{
    ASSERT_TRUE(g_pSiteContext->LoadControlOutputSetup());
    m_console.m_clientConfig.SetStatusBar(TRUE);
    m_console.ShowRelayAndSensorButtons(SW_SHOW);
    m_console.EnableRelayButtons();
    QWidget* button = AfxWidgetOf(Relay(2).m_hWnd);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    const QPoint inside = button->rect().center();
    for (int state : {1, 0})
    {
        SCOPED_TRACE(state);
        const std::string sent = "606 state=" + std::to_string(state) + " relay=2\n";
        const size_t before = Log().size();
        QTest::mouseMove(button, inside);
        QTest::mouseClick(button, Qt::LeftButton, {}, inside);
        ASSERT_TRUE(PumpUntil([&] { return Log().find(sent, before) != std::string::npos; }));
        EXPECT_EQ(Relay(2).GetCheck() != FALSE, state == 1);
        EXPECT_EQ((g_pSiteContext->m_dwRelayStates >> 1) & 1, DWORD(state));
    }
}

TEST_F(RelayButtonsTest, TheRowsShowAsManyButtonsAsTheSiteHasWhileItIsConnected)
{
    struct Case
    {
        const char* name;
        BOOL statusBar;
        int show;
        bool shown;
    } cases[] = {
        {"shown", TRUE, SW_SHOW, true},
        {"status bar off", FALSE, SW_SHOW, false},
        {"hidden", TRUE, SW_HIDE, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_console.m_clientConfig.SetStatusBar(c.statusBar);
        m_console.ShowRelayAndSensorButtons(c.show);
        for (int n = 1; n <= 16; ++n)
        {
            EXPECT_EQ(Relay(n).IsWindowVisible() != FALSE, c.shown && n <= 4) << n;
            EXPECT_EQ(Sensor(n).IsWindowVisible() != FALSE, c.shown && n <= 4) << n;
        }
    }
    // Without the link nothing shows.
    m_console.m_clientConfig.SetStatusBar(TRUE);
    g_pServiceManager->Disconnect();
    m_console.ShowRelayAndSensorButtons(SW_SHOW);
    EXPECT_FALSE(Relay(1).IsWindowVisible());
}
