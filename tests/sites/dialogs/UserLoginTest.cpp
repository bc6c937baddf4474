// The user-management step of a LAN connect, driven headless against a simulated version-5 site
// (tools/sitesim) and the user-management server (tools/umserver): automatic login file, the
// "Log In..." dialog (right, wrong, cancelled), an unreachable server, and older sites.
#include "FreePort.h"
#include "OneDialogTest.h"
#include "SiteSimProcess.h"
#include "TempHome.h"

#include "afx/AfxWin.h"
#include "session/ProtocolTimeout.h"
#include "TestTimeouts.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/UserManagementClient.h"
#include "sites/AutoLoginFile.h"
#include "sites/SiteFiles.h"
#include "sites/UserLoginDlg.h"
#include "sites/UserManagementLogin.h"
#include "umserver/UmServer.h"
#include "win/Path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// One message box as the tests compare it, text first and caption second. The defaulted comparison
// lets whole lists of boxes be checked with a single EXPECT_EQ.
struct Box
{
    std::string text, caption;
    bool operator==(const Box&) const = default;
};

std::string Text(CWnd& dialog, int id)
{
    CString text;
    dialog.GetDlgItemText(id, text);
    return std::string(text);
}

// Types the two texts and presses OK, as the operator would.
void Enter(CUserLoginDlg& dlg, const char* user, const char* password)
{
    dlg.SetDlgItemText(CUserLoginDlg::IDC_USER_NAME, user);
    dlg.SetDlgItemText(CUserLoginDlg::IDC_PASSWORD, password);
    // SendMessage returns only after the dialog has handled OK, so a caller can check the outcome
    // on its next line.
    dlg.SendMessage(WM_COMMAND, IDOK);
}

// Each test connects a simulated site, sets m_login to play the operator if a dialog is expected,
// then runs Step() and checks its result, the boxes, the slot's client and the counters.
class UserLoginTest : public OneDialogTest<CUserLoginDlg>
{
protected:
    void SetUp() override
    {
        OneDialogTest::SetUp();
        ASSERT_TRUE(win::EnterStationRoot());
        fs::create_directories(m_home.root + "/Data");
        // The scale is global to the process, so TearDown puts it back to 1.0 for the tests that
        // follow.
        SetProtocolTimeoutScale(kTestProtocolTimeoutScale);
        ASSERT_TRUE(m_server.Start());
        g_pfnUserManagementMessageBox = ::MessageBox;
        // Counts the login dialogs as they open.
        m_operator = [this](CUserLoginDlg& dlg)
        {
            ++m_dialogs;
            // Without an m_login the dialog is cancelled, so one that opens unexpectedly still
            // ends and shows up in m_dialogs instead of waiting for input.
            return m_login ? m_login(dlg) : IDCANCEL;
        };
    }
    void TearDown() override
    {
        OneDialogTest::TearDown();
        // Releases sessions until no slot is current, which -1 stands for. This comes before the
        // shared session globals are freed.
        while (g_nCurrentSite != -1)
            ReleaseSiteSession();
        FreeSessionGlobals();
        SetProtocolTimeoutScale(1.0);
    }

    // A new slot connected and logged in to a simulated site reporting the version.
    void ConnectSite(const char* version)
    {
        // The order matters: the simulator must run before its ports can be asked for, and a slot
        // must be allocated before the service manager connects in it.
        ASSERT_TRUE(m_sim.Start({"--version", version}));
        ASSERT_GE(AllocateSiteSession(nullptr), 0);
        ASSERT_EQ(g_pServiceManager->Connect("127.0.0.1", m_sim.VideoPort(), m_sim.ControlPort(),
                                             "100-000", nullptr),
                  0);
        // The two calls report success differently: Connect returns 0, Login returns 1.
        ASSERT_EQ(g_pServiceManager->Login("100-000", "8067"), 1);
        ASSERT_EQ(g_pServiceManager->GetSiteVersion(), version);
    }
    int Step(int nResult = CONNECT_RESULT_DONE, int nPort = 0)
    {
        // A port of 0 stands for the test server's own port. The callback only counts its calls:
        // the tests expect one when the step ends without a login and none after a successful one.
        return LogInToUserManagement(nullptr, "127.0.0.1", nPort ? nPort : m_server.Port(), nResult,
                                     [this] { ++m_hidden; });
    }
    // Null when the current slot holds no client. Needs an allocated slot, as g_nCurrentSite is
    // used directly as the index.
    CUserManagementClient* Client() { return g_apUserMgmtClient[g_nCurrentSite]; }

    // The boxes shown, with their captions.
    std::vector<Box> Boxes() const
    {
        // Text and caption are paired by index, so a test that clears m_boxes must clear
        // m_captions with it.
        std::vector<Box> boxes;
        for (size_t i = 0; i < m_boxes.size(); ++i)
            boxes.push_back({m_boxes[i], m_captions[i]});
        return boxes;
    }

    // Declared before the simulator and the server, so it is destroyed after both of them.
    TempHome m_home;
    SiteSimProcess m_sim;
    UmServer m_server;
    std::function<INT_PTR(CUserLoginDlg&)> m_login;
    int m_dialogs = 0;
    int m_hidden = 0;
};

TEST(UserLoginVersion, LeadingNumberOfTheSiteVersion)
{
    // Only digits at the very start count: "4.130 Patch5 Alpha1" gives 4, while a letter or a
    // blank in front gives 0. A leading zero is harmless, and a number too long for an int comes
    // out as 999999.
    const struct
    {
        const char* version;
        int number;
    } cases[] = {{"4.130 Patch5 Alpha1", 4},
                 {"5.010 Patch1", 5},
                 {"5", 5},
                 {"12.0", 12},
                 {"", 0},
                 {"v5.0", 0},
                 {" 5.0", 0},
                 {"05.1", 5},
                 {"99999999999999999999", 999999}};
    for (const auto& c : cases)
        EXPECT_EQ(LeadingVersionNumber(c.version), c.number) << c.version;
}

TEST_F(UserLoginTest, OlderSiteNeedsNoLoginAndLosesAnEarlierSitesClient)
{
    ConnectSite("4.130 Patch5 Alpha1");
    // The slot still holds the client of a version-5 site connected there before.
    g_apUserMgmtClient[g_nCurrentSite] = new CUserManagementClient("127.0.0.1", m_server.Port());
    g_abUserMgmtSite[g_nCurrentSite] = TRUE;
    EXPECT_EQ(Step(), CONNECT_RESULT_DONE);
    // Client and flag must both go, or the slot would still look like one with user management.
    EXPECT_EQ(Client(), nullptr);
    EXPECT_FALSE(g_abUserMgmtSite[g_nCurrentSite]);
    EXPECT_EQ(m_dialogs, 0);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(UserLoginTest, AFailedConnectOpensNothing)
{
    ConnectSite("5.010 Patch1");
    // The failed result comes back unchanged and the server sees no connection, even though the
    // site is version 5.
    EXPECT_EQ(Step(CONNECT_RESULT_NONE), CONNECT_RESULT_NONE);
    EXPECT_EQ(Client(), nullptr);
    EXPECT_EQ(m_server.ConnectionCount(), 0);
}

TEST_F(UserLoginTest, AutoLoginFileLogsInWithoutAWord)
{
    ConnectSite("5.010 Patch1");
    // Written before Step(), which is where the file is used.
    ASSERT_TRUE(WriteAutoLoginFile(sitefiles::AUTO_LOGIN, "guard", "guard1"));
    EXPECT_EQ(Step(), CONNECT_RESULT_DONE);
    EXPECT_TRUE(g_abUserMgmtSite[g_nCurrentSite]);
    ASSERT_NE(Client(), nullptr);
    // The name is kept with a trailing newline.
    EXPECT_EQ(Client()->LoggedInAs(), "guard\n");
    EXPECT_EQ(m_dialogs, 0);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(m_hidden, 0);
    // The password is recorded masked: "guard1" has six characters but shows as five stars, so the
    // mask does not give its length. Only the first four entries are compared.
    const std::vector<std::string> expected = {"Connect", "Login", "guard", "*****"};
    const std::vector<std::string> received = m_server.Received();
    EXPECT_EQ(std::vector<std::string>(received.begin(), received.begin() + 4), expected);
}

TEST_F(UserLoginTest, WrongAutoLoginThenTheDialogWithAWrongAndARightPassword)
{
    ConnectSite("5.010 Patch1");
    ASSERT_TRUE(WriteAutoLoginFile(sitefiles::AUTO_LOGIN, "guard", "stale"));
    std::string passwordAfterRefusal;
    m_login = [&](CUserLoginDlg& dlg)
    {
        // The refused name from the file is not offered again; the dialog starts empty.
        EXPECT_EQ(Text(dlg, CUserLoginDlg::IDC_USER_NAME), "");
        EXPECT_TRUE(dlg.GetDlgItem(CUserLoginDlg::IDC_PASSWORD)->GetStyle() & ES_PASSWORD);
        dlg.SetDlgItemText(CUserLoginDlg::IDC_USER_NAME, "admin");
        dlg.SetDlgItemText(CUserLoginDlg::IDC_PASSWORD, "secret");
        EXPECT_TRUE(AfxSaveWindowPng(dlg.m_hWnd, (m_shots / "user-login.png").c_str()));
        dlg.SendMessage(WM_COMMAND, IDOK);
        // Refused: the dialog stays, with the password emptied.
        passwordAfterRefusal = Text(dlg, CUserLoginDlg::IDC_PASSWORD);
        EXPECT_FALSE(dlg.IsLoggedIn());
        Enter(dlg, "admin", "admin");
        EXPECT_TRUE(dlg.IsLoggedIn());
        return IDCANCEL; // not used: OK ended the dialog
    };
    EXPECT_EQ(Step(), CONNECT_RESULT_DONE);
    // Both attempts happen in the same dialog, so it is counted once.
    EXPECT_EQ(m_dialogs, 1);
    EXPECT_EQ(passwordAfterRefusal, "");
    // One box for the file's refusal and one for the dialog's. The second line is the same, and
    // only the first tells which login failed.
    const std::vector<Box> boxes = {
        {"Auto login user name and password is incorrect\nInvalid user name or password.\n",
         "Login Failed"},
        {"This user name and password is incorrect\nInvalid user name or password.\n",
         "Login Failed"}};
    EXPECT_EQ(Boxes(), boxes);
    EXPECT_EQ(Client()->LoggedInAs(), "admin\n");
    EXPECT_EQ(m_hidden, 0);
}

TEST_F(UserLoginTest, CancelledLoginLeavesTheSiteToBeDisconnected)
{
    ConnectSite("5.010 Patch1");
    m_login = [&](CUserLoginDlg& dlg)
    {
        Enter(dlg, "viewer", "wrong!");
        return IDCANCEL;
    };
    EXPECT_EQ(Step(), CONNECT_RESULT_NO_LOGIN);
    EXPECT_EQ(m_hidden, 1);
    // The first box refuses the wrong password, the second follows the cancel.
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(Boxes().back(), (Box{"Login Failed", "What should you do now?"}));
    EXPECT_FALSE(Client()->IsLoggedIn());
}

TEST_F(UserLoginTest, UnreachableOrRefusingServerEndsWithoutLogin)
{
    // With nobody listening on the port there is one box. A server that answers the greeting with
    // something else adds a box of its own before that one.
    const struct
    {
        bool bRefuseGreeting;
        std::vector<Box> boxes;
    } cases[] = {
        {false, {{"Could not connect to user management on the server!", "Connection Error!"}}},
        {true,
         {{"Could not connect to user management", "Error"},
          {"Could not connect to user management on the server!", "Connection Error!"}}},
    };
    ConnectSite("5.010 Patch1");
    for (const auto& c : cases)
    {
        // Both rows run in one test on the same slot, so what the first row recorded must be
        // cleared before the second.
        m_boxes.clear();
        m_captions.clear();
        m_hidden = 0;
        int port = int(FreePort());
        if (c.bRefuseGreeting)
        {
            m_server.SetFault("Connect", UmServer::Fault::Raw, "BUSY\n");
            port = m_server.Port();
        }
        EXPECT_EQ(Step(CONNECT_RESULT_DONE, port), CONNECT_RESULT_NO_LOGIN);
        EXPECT_EQ(m_hidden, 1);
        EXPECT_EQ(Boxes(), c.boxes);
        EXPECT_EQ(m_dialogs, 0);
        // The slot stays marked as a user-management site and keeps its client, though that client
        // is not connected.
        EXPECT_TRUE(g_abUserMgmtSite[g_nCurrentSite]);
        ASSERT_NE(Client(), nullptr);
        EXPECT_FALSE(Client()->IsConnected());
    }
}

TEST_F(UserLoginTest, SaveOnlyModeAsksTheServerNothing)
{
    m_login = [&](CUserLoginDlg& dlg)
    {
        CString title;
        dlg.GetWindowText(title);
        EXPECT_EQ(std::string(title), "Username and password");
        dlg.SetDlgItemText(CUserLoginDlg::IDC_USER_NAME, "guard");
        dlg.SetDlgItemText(CUserLoginDlg::IDC_PASSWORD, "guard1");
        EXPECT_TRUE(AfxSaveWindowPng(dlg.m_hWnd, (m_shots / "user-login-save.png").c_str()));
        dlg.SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
    };
    std::string user, password;
    // No site is connected here: the dialog only hands back what was typed. The server is running,
    // so its count of 0 shows that OK did not check the password with it.
    ASSERT_TRUE(CUserLoginDlg::AskForAutoLogin(user, password));
    EXPECT_EQ(user, "guard");
    EXPECT_EQ(password, "guard1");
    EXPECT_EQ(m_server.ConnectionCount(), 0);

    // Cancelling makes the call return false, which tells the caller there is nothing to save.
    m_login = [](CUserLoginDlg&) { return IDCANCEL; };
    EXPECT_FALSE(CUserLoginDlg::AskForAutoLogin(user, password));
}
} // namespace
