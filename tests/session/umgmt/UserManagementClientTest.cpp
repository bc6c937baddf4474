/*
 * Drives CUserManagementClient over a real local connection to a UmServer that the fixture starts
 * anew for each test. The client greets the server while it is constructed, so the read timeout,
 * the message box hook and a scripted greeting must be in place before Connect(). Tests then
 * compare three views of a call: what the client returns, what its error text or the recorded
 * boxes say, and which lines or table entries reached the server. SetFault replaces the server's
 * answer to one command, which is how odd, silent and endless replies are produced.
 */
#include "session/TcpSocket.h"
#include "session/UserManagementClient.h"
#include "umserver/UmServer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{
std::vector<std::string> g_boxes;

// Stands in for the message box, so a failing connection can't block the run on a dialog. The hook
// is a plain function pointer without context, hence the global list. Both texts must be non-null;
// the 1 returned is IDOK.
int RecordBox(HWND, LPCSTR lpszText, LPCSTR lpszCaption, UINT)
{
    g_boxes.push_back(std::string(lpszCaption) + ": " + lpszText);
    return 1;
}

class UserManagementTest : public ::testing::Test
{
protected:
    // Replies of a loaded machine come well within this; a test that needs a reply wait to run
    // out shortens it around that wait only.
    static constexpr DWORD READ_TIMEOUT_MS = 6000;
    static constexpr DWORD EXPIRING_READ_TIMEOUT_MS = 300;

    void SetUp() override
    {
        // The timeout is static in CTcpSocket and outlives the fixture, so TearDown has to put the
        // default back for other tests in the same process.
        CTcpSocket::SetReadTimeout(READ_TIMEOUT_MS);
        g_boxes.clear();
        g_pfnUserManagementMessageBox = RecordBox;
        ASSERT_TRUE(m_server.Start());
    }
    void TearDown() override
    {
        CTcpSocket::SetReadTimeout(CTcpSocket::DEFAULT_READ_TIMEOUT);
        // Some tests have already stopped the server themselves, so Stop() must bear a second
        // call.
        m_server.Stop();
    }
    std::unique_ptr<CUserManagementClient> Connect()
    {
        return std::make_unique<CUserManagementClient>("127.0.0.1", m_server.Port());
    }
    // Lines the server received after the greeting.
    std::vector<std::string> Requests() const
    {
        // Drops a single greeting from the front. With two clients the second "Connect" would stay
        // in the list.
        auto lines = m_server.Received();
        if (!lines.empty() && lines.front() == "Connect")
            lines.erase(lines.begin());
        return lines;
    }

    UmServer m_server;
};
} // namespace

TEST_F(UserManagementTest, GreetingDecidesTheConnection)
{
    struct Case
    {
        const char* reply;
        // A reply that begins with "OK" is accepted whatever follows it, and the case of the
        // letters matters: "ok" is refused like "NO".
        bool connected;
    } cases[] = {{"OK\n", true}, {"OK, version 5\n", true}, {"ok\n", false}, {"NO\n", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reply);
        g_boxes.clear();
        m_server.SetFault("Connect", UmServer::Fault::Raw, c.reply);
        auto client = Connect();
        EXPECT_EQ(client->IsConnected(), c.connected);
        if (c.connected)
        {
            EXPECT_TRUE(g_boxes.empty());
            EXPECT_EQ(client->GetErrorText(), "");
        }
        else
        {
            EXPECT_EQ(g_boxes,
                      std::vector<std::string>{"Error: Could not connect to user management"});
            EXPECT_EQ(client->GetErrorText(), "Could not connect to server.");
        }
    }
}

TEST_F(UserManagementTest, UnreachableServerIsSilent)
{
    // The port is kept from the running server, so the client dials a place where nothing listens
    // any more. This failure shows no box and leaves no error text, unlike a refused greeting.
    int port = m_server.Port();
    m_server.Stop();
    CUserManagementClient client("127.0.0.1", port);
    EXPECT_FALSE(client.IsConnected());
    EXPECT_EQ(client.GetErrorText(), "");
    EXPECT_TRUE(g_boxes.empty());
    // The client object still exists here, so a failed connect must release its socket at once and
    // not in the destructor.
    EXPECT_EQ(CTcpSocket::GetLiveCount(), 0);
}

TEST_F(UserManagementTest, UnconnectedClientSendsNothing)
{
    m_server.SetFault("Connect", UmServer::Fault::Raw, "busy\n");
    auto client = Connect();
    ASSERT_FALSE(client->IsConnected());
    // The 99 is a marker: a CreateUser that fails before sending must leave the caller's id as it
    // was.
    int id = 99;
    EXPECT_FALSE(client->Login("admin", "admin"));
    EXPECT_FALSE(client->IsFunctionAllowed(1));
    EXPECT_FALSE(client->CheckVersion());
    EXPECT_FALSE(client->WriteLog());
    EXPECT_FALSE(client->CreateUser(id, "x", "y"));
    EXPECT_EQ(id, 99);
    EXPECT_EQ(client->GetUserCount(), 0);
    EXPECT_EQ(client->GetUserName(0), "");
    client->ClearLocalState();
    // ErrorReason has to answer from the text the client holds, since the next check allows no
    // request at all, not even one asking for the reason.
    EXPECT_EQ(client->ErrorReason(), "Could not connect to server.");
    EXPECT_TRUE(Requests().empty());
}

TEST_F(UserManagementTest, LoginAndPermissions)
{
    auto client = Connect();
    ASSERT_TRUE(client->IsConnected());
    EXPECT_FALSE(client->IsLoggedIn());
    EXPECT_FALSE(client->IsFunctionAllowed(CUserManagementClient::FUNC_SEARCH));

    EXPECT_FALSE(client->Login("guard", "wrong"));
    // Server texts keep their line end. ErrorReason is called first, and GetErrorText then gives
    // the same text.
    EXPECT_EQ(client->ErrorReason(), "Invalid user name or password.\n");
    EXPECT_EQ(client->GetErrorText(), "Invalid user name or password.\n");

    ASSERT_TRUE(client->Login("guard", "guard1"));
    EXPECT_TRUE(client->IsLoggedIn());
    // The name comes back untrimmed, as the user list gives it.
    EXPECT_EQ(client->LoggedInAs(), "guard\n");
    EXPECT_EQ(client->LoggedInAs(), client->GetUserName(1));

    EXPECT_TRUE(client->IsFunctionAllowed(CUserManagementClient::FUNC_SEARCH));
    EXPECT_FALSE(client->IsFunctionAllowed(CUserManagementClient::FUNC_SETUP));
    EXPECT_TRUE(client->IsFunctionAllowed(CUserManagementClient::FUNC_PTZ));
    for (int camera = 0; camera < 32; ++camera)
        EXPECT_EQ(client->IsCameraAllowed(camera), camera < 4) << camera;

    // A guard may not administer users.
    int id = -5;
    EXPECT_FALSE(client->CreateUser(id, "night", "n1ght"));
    EXPECT_EQ(client->ErrorReason(), "Permission denied.\n");
    // Counted in the server's own table, so the refusal is proved there and not just by the
    // client's return value.
    EXPECT_EQ(m_server.Table().users.size(), 3u);
}

TEST_F(UserManagementTest, RequestsGoOutAsTheirLines)
{
    auto client = Connect();
    client->IsFunctionAllowed(7);
    EXPECT_EQ(Requests(), (std::vector<std::string>{"IsFunctionAllowed", "7"}));
    // The value 0x101 is 257, yet it must go out as "1" and not as "257".
    client->SetUserCamera(3, 5, 0x101);
    EXPECT_EQ(Requests(),
              (std::vector<std::string>{"IsFunctionAllowed", "7", "SetUserCamera", "3", "5", "1"}));
}

TEST_F(UserManagementTest, RepliesReadAsNumbersAndTexts)
{
    // A login reply is read as a leading number, and nonzero means success: "-1" gives TRUE, "
    // 12abc" reads as 12, and "yes" reads as 0.
    struct Case
    {
        const char* reply;
        BOOL result;
    } logins[] = {
        {"0\n", FALSE}, {"1\n", TRUE}, {"-1\n", TRUE}, {"yes\n", FALSE}, {"  12abc\n", TRUE}};
    auto client = Connect();
    for (const Case& c : logins)
    {
        SCOPED_TRACE(c.reply);
        m_server.SetFault("Login", UmServer::Fault::Raw, c.reply);
        EXPECT_EQ(client->Login("a", "b"), c.result);
    }

    // CheckVersion fails just on the text "Unknown command!", compared with its case and without
    // trailing blanks or line end. Other replies, even "unknown command!", count as a known
    // command.
    struct Known
    {
        const char* reply;
        BOOL result;
    } versions[] = {{"Unknown command!\r\n", FALSE},
                    {"Unknown command!  \n", FALSE},
                    {"unknown command!\n", TRUE},
                    {"5\n", TRUE}};
    for (const Known& c : versions)
    {
        SCOPED_TRACE(c.reply);
        m_server.SetFault("CheckVersion", UmServer::Fault::Raw, c.reply);
        EXPECT_EQ(client->CheckVersion(), c.result);
    }

    // CreateUser takes two reply lines, first the new id and then the result, so 17 lands in id
    // and 1 makes the call succeed.
    m_server.SetFault("CreateUser", UmServer::Fault::Raw, "17\n1\n");
    int id = 0;
    EXPECT_TRUE(client->CreateUser(id, "night", "n1ght"));
    EXPECT_EQ(id, 17);
}

TEST_F(UserManagementTest, OlderServerLacksUserPages)
{
    auto client = Connect();
    EXPECT_TRUE(client->CheckVersion());
    EXPECT_TRUE(client->WriteLog());
    EXPECT_EQ(m_server.WriteLogCount(), 1);
    // The switch must work on the connection already open, as the client is not made again.
    m_server.SetOldVersion(true);
    EXPECT_FALSE(client->CheckVersion());
    EXPECT_FALSE(client->WriteLog());
}

TEST_F(UserManagementTest, AdministerUsersAndCameras)
{
    auto client = Connect();
    ASSERT_TRUE(client->Login("admin", "admin"));
    EXPECT_EQ(client->GetUserCount(), 3);
    EXPECT_EQ(client->FunctionNameListCount(), 20);
    EXPECT_EQ(client->GetFunctionName(CUserManagementClient::FUNC_PTZ), "PTZ\n");
    EXPECT_EQ(client->CameraNameListCount(), 16);
    EXPECT_EQ(client->GetUserCameraCount(-1), 16);
    EXPECT_TRUE(client->SaveCamera(2, "Back door"));
    EXPECT_EQ(client->GetCameraName(2), "Back door\n");

    int id = 0;
    ASSERT_TRUE(client->CreateUser(id, "night", "n1ght"));
    EXPECT_EQ(client->GetUserCount(), 4);
    // List calls such as GetUserID and GetUserName take a position, while the camera and function
    // calls take an id. The new user is last, at position 3.
    EXPECT_EQ(client->GetUserID(3), id);
    // 20 function flags followed by 32 camera flags, 52 characters. Functions 0 and 1 and camera
    // 31 are set, so the camera mask below is bit 31 alone, a negative int.
    std::string attributes = "11000000000000000000" + std::string(31, '0') + "1";
    ASSERT_TRUE(client->SetUserAttributes(attributes, id));
    EXPECT_TRUE(client->GenerateScreenDiv(id));
    EXPECT_EQ(client->GetUserAttributes(3), attributes + "\n");
    EXPECT_EQ(client->GetUserCameraCount(id), 1);
    EXPECT_EQ(client->GetUserCamera(id), static_cast<int>(0x80000000u));
    EXPECT_TRUE(client->SetUserFunction(id, CUserManagementClient::FUNC_LOGS, 1));
    EXPECT_EQ(client->GetUserFunctionCount(id), 3);
    // Functions 0 and 1 give 0x3 and FUNC_LOGS adds bit 17, three functions in total. The shift
    // binds tighter than the or.
    EXPECT_EQ(client->GetUserFunction(id), 0x3 | 1 << 17);
    EXPECT_FALSE(client->SetUserAttributes("101", id));
    EXPECT_EQ(client->ErrorReason(), "Invalid attributes.\n");

    EXPECT_TRUE(client->SaveUser(id, "nightshift", "n3w"));
    EXPECT_EQ(client->GetUserName(3), "nightshift\n");

    EXPECT_TRUE(client->SetAutoLogoutTime(600000));
    EXPECT_EQ(client->GetLogoutTime(), 600000);
    // The default user is named by list position, whereas DeleteUser takes an id. Position 3 is
    // the user made above, so deleting it fails until the default moves to position 1.
    EXPECT_TRUE(client->SetDefaultUser(3));
    EXPECT_EQ(client->GetDefaultUser(), 3);

    // The administrator, the default user and the user logged in stay.
    EXPECT_FALSE(client->DeleteUser(client->GetUserID(0)));
    EXPECT_FALSE(client->DeleteUser(id));
    EXPECT_EQ(client->ErrorReason(), "The default user cannot be deleted.\n");
    EXPECT_TRUE(client->SetDefaultUser(1));
    EXPECT_TRUE(client->DeleteUser(id));
    EXPECT_EQ(client->GetUserCount(), 3);

    // Another station sees the change.
    auto other = Connect();
    ASSERT_TRUE(other->Login("nightshift", "n3w") == FALSE);
    EXPECT_EQ(other->GetCameraName(2), "Back door\n");
}

TEST_F(UserManagementTest, LineBreaksInTextsAreRefusedUnsent)
{
    auto client = Connect();
    int id = 0;
    // Requests are made of lines, so a break inside a text would be read as a further line. The
    // cases put it in the middle, at the end and alone.
    const char* bad[] = {"ad\nmin", "admin\r", "\n"};
    for (const char* text : bad)
    {
        SCOPED_TRACE(::testing::PrintToString(text));
        EXPECT_FALSE(client->Login(text, "admin"));
        EXPECT_FALSE(client->Login("admin", text));
        EXPECT_FALSE(client->CreateUser(id, text, "pw"));
        EXPECT_FALSE(client->SaveUser(1, "admin", text));
        EXPECT_FALSE(client->SaveCamera(1, text));
        EXPECT_FALSE(client->SetUserAttributes(text, 1));
        EXPECT_EQ(client->GetErrorText(), "A text sent to the server may not hold a line break.");
    }
    EXPECT_TRUE(Requests().empty());
    // The connection is still good.
    EXPECT_TRUE(client->Login("admin", "admin"));
}

TEST_F(UserManagementTest, SilentOrEndlessReplyGivesAnErrorNotAHang)
{
    for (UmServer::Fault fault : {UmServer::Fault::Silent, UmServer::Fault::Endless})
    {
        m_server.SetFault("GetUserCount", fault);
        m_server.SetFault("GetUserName", fault);
        auto client = Connect();
        ASSERT_TRUE(client->IsConnected());
        // Shortened after the greeting, which keeps the long timeout, and lengthened again before
        // the next pass connects.
        CTcpSocket::SetReadTimeout(EXPIRING_READ_TIMEOUT_MS);
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(client->GetUserCount(), 0);
        EXPECT_EQ(client->GetUserName(0), "");
        // The connection is over: later replies read as from a closed server.
        EXPECT_FALSE(client->Login("admin", "admin"));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        CTcpSocket::SetReadTimeout(READ_TIMEOUT_MS);
    }
}

TEST_F(UserManagementTest, ClosedServerReadsEmptyReplies)
{
    auto client = Connect();
    ASSERT_TRUE(client->Login("admin", "admin"));
    m_server.Stop();
    // IsConnected still tells how the greeting went, not whether the server is there now. Calls
    // that need a reply read an empty one, as 0 or "".
    EXPECT_TRUE(client->IsConnected());
    EXPECT_FALSE(client->IsLoggedIn());
    EXPECT_EQ(client->GetLogoutTime(), 0);
    EXPECT_EQ(client->LoggedInAs(), "");
}

TEST_F(UserManagementTest, PasswordsAreNotWrittenOut)
{
    // Capturing starts before the client exists, and the inner block destroys it before the output
    // is fetched, so what its constructor and destructor print is searched too.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    {
        auto client = Connect();
        client->Login("admin", "S3cretPw");
        client->Login("admin", "admin");
        int id = 0;
        client->CreateUser(id, "night", "S3cretPw");
        client->SaveUser(id, "night", "S3cretPw");
        client->ErrorReason();
    }
    std::string out =
        testing::internal::GetCapturedStderr() + testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("S3cretPw"), std::string::npos);
    for (const std::string& line : m_server.Received())
        EXPECT_EQ(line.find("S3cretPw"), std::string::npos);
    // The server itself did receive it.
    auto table = m_server.Table();
    // The created user is last in the table. Its password arrived, so the searches above did not
    // pass merely because nothing was sent.
    EXPECT_EQ(table.users.back().password, "S3cretPw");
}
