// The older links' notices to the console (message 0x23A4): the modem link's emergency call
// names its site in the title, an ended call brings the no-site look back only when no site is
// connected, and the transfer progress bar is shown and hidden on request.
#include "ConnectedConsole.h"
#include "PumpUntil.h"

#include "session/CommM.h"
#include "session/OlderSiteConsole.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class ModemLinkEventsTest : public ConnectedConsoleTest
{
protected:
    std::string Title()
    {
        CString title;
        m_console.GetWindowText(title);
        return std::string(title);
    }
    void Event(LPARAM code) { m_console.SendMessage(WM_SITE_CONNECTING, 0, code); }
    bool ProgressShown()
    {
        HWND bar = ::GetDlgItem(m_console.m_hWnd, CMainDlg::IDC_TRANSFER_PROGRESS);
        return bar && ::IsWindowVisible(bar);
    }
};

TEST_F(ModemLinkEventsTest, AnEmergencyCallIsTitledAndAnEndedCallLeavesAConnectedSiteAlone)
{
    ASSERT_NE(g_pCommM, nullptr);
    ASSERT_TRUE(g_pServiceManager && g_pServiceManager->IsConnected());
    // The modem link's own notice, posted from the line's message.
    g_pCommM->HandleEmergency("BSANG123-456");
    const std::string calling = " - Connecting from 123-456...";
    ASSERT_TRUE(PumpUntil([&] { return Title().ends_with(calling); })) << Title();

    for (LPARAM code : {SITE_CONNECTING_DROPPED, SITE_CONNECTING_ANSWERED, LPARAM(7)})
    {
        Event(code);
        EXPECT_TRUE(Title().ends_with(calling)) << code << ": " << Title();
    }

    m_console.RequestDisconnect(TRUE);
    ASSERT_FALSE(g_pServiceManager && g_pServiceManager->IsConnected());
    Event(SITE_CONNECTING_EMERGENCY);
    ASSERT_TRUE(Title().ends_with(" - Connecting from 123-456...")) << Title();
    Event(SITE_CONNECTING_DROPPED);
    EXPECT_TRUE(Title().ends_with(" - (LAN)")) << Title();
}

TEST_F(ModemLinkEventsTest, TheTransferBarIsShownAndHiddenOnRequest)
{
    ASSERT_TRUE(ProgressShown());
    Event(CMainDlg::MODEM_PROGRESS_HIDE);
    EXPECT_FALSE(ProgressShown());
    Event(CMainDlg::MODEM_PROGRESS_SHOW);
    EXPECT_TRUE(ProgressShown());
}
} // namespace
