// The users of a user-managed site as the user management page edits them on the site's
// user-management server.
#include "remotesetup/UserManagementModel.h"
#include "session/UserManagementClient.h"
#include "umserver/UmServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
using M = CUserManagementModel;

class UserManagementTest : public ::testing::Test
{
protected:
    // Starts the server on the table and logs in as the user.
    void Open(UmTable table, const char* user = "admin", const char* password = "admin")
    {
        m_server = std::make_unique<UmServer>(std::move(table));
        ASSERT_TRUE(m_server->Start());
        m_client = std::make_unique<CUserManagementClient>("127.0.0.1", m_server->Port());
        ASSERT_TRUE(m_client->Login(user, password));
        m_model = std::make_unique<M>(m_client.get());
    }
    void TearDown() override
    {
        m_model.reset();
        m_client.reset();
        if (m_server)
            m_server->Stop();
    }
    std::unique_ptr<UmServer> m_server;
    std::unique_ptr<CUserManagementClient> m_client;
    std::unique_ptr<M> m_model;
};

TEST_F(UserManagementTest, LoadsUsersWithoutTheirPaddingAndTheSettings)
{
    UmTable table = UmDefaultTable();
    table.users[2].name = "viewer   ";
    table.nDefaultUser = 1;
    table.nLogoutTime = 5 * 60000;
    Open(table);
    m_model->Load();
    EXPECT_EQ(m_model->GetUserNames(), (std::vector<CString>{"admin", "guard", "viewer"}));
    EXPECT_EQ(m_model->GetDefaultUser(), 1);
    EXPECT_EQ(m_model->GetLogoutTime(), 5 * 60000);
}

TEST_F(UserManagementTest, LogoutMinutesAreCheckedWithoutOverflow)
{
    const struct
    {
        const char* text;
        M::LogoutCheck check;
        int ms;
    } cases[] = {
        {"180", M::LOGOUT_OK, 10800000},
        {"1", M::LOGOUT_OK, 60000},
        {"181", M::LOGOUT_TOO_LARGE, 0},
        {"0", M::LOGOUT_TOO_SMALL, 0},
        {"", M::LOGOUT_TOO_SMALL, 0},
        {"ten", M::LOGOUT_TOO_SMALL, 0},
        {"-3", M::LOGOUT_TOO_SMALL, 0},
        // 35792 minutes overflow 32 bits into a negative count, 71583 into a small one
        {"35792", M::LOGOUT_TOO_LARGE, 0},
        {"71583", M::LOGOUT_TOO_LARGE, 0},
        {"99999999999999999999999", M::LOGOUT_TOO_LARGE, 0},
        {"-99999999999999999999999", M::LOGOUT_TOO_SMALL, 0},
    };
    for (const auto& c : cases)
    {
        int ms = 0;
        EXPECT_EQ(M::CheckLogoutMinutes(c.text, &ms), c.check) << c.text;
        EXPECT_EQ(ms, c.ms) << c.text;
    }
}

// A refused logout time still sends the default user; an accepted one is stored as
// milliseconds, and a disabled logout as 0.
TEST_F(UserManagementTest, SetupStoresLogoutAndDefaultUser)
{
    UmTable table = UmDefaultTable();
    table.nLogoutTime = 60000;
    Open(table);
    m_model->Load();
    M::tagAPPLYRESULT result = m_model->Apply(FALSE, "181", 2);
    EXPECT_EQ(result.logout, M::LOGOUT_TOO_LARGE);
    EXPECT_FALSE(result.bFailed);
    EXPECT_EQ(m_server->Table().nLogoutTime, 60000);
    EXPECT_EQ(m_server->Table().nDefaultUser, 2);

    result = m_model->Apply(FALSE, "45", 1);
    EXPECT_EQ(result.logout, M::LOGOUT_OK);
    EXPECT_EQ(m_server->Table().nLogoutTime, 45 * 60000);
    EXPECT_EQ(m_server->Table().nDefaultUser, 1);

    result = m_model->Apply(TRUE, "45", 1);
    EXPECT_EQ(m_server->Table().nLogoutTime, 0);
    EXPECT_EQ(m_server->WriteLogCount(), 3);
}

// Replies that are no number leave a setting unloaded, and Setup leaves it as the server has it;
// a time of parts of a minute goes back whole while its box shows it unchanged.
TEST_F(UserManagementTest, SettingsThatDidNotLoadAreNeverSent)
{
    UmTable table = UmDefaultTable();
    table.nLogoutTime = 90000; // a minute and a half
    table.nDefaultUser = 2;
    Open(table);
    m_model->Load();
    EXPECT_TRUE(m_model->IsLogoutTimeLoaded());
    EXPECT_EQ(M::MinutesText(m_model->GetLogoutTime()), CString("1"));
    EXPECT_EQ(m_model->Apply(FALSE, "1", 2).logout, M::LOGOUT_OK);
    EXPECT_EQ(m_server->Table().nLogoutTime, 90000);

    for (const char* reply : {"\n", "   \n", "Unknown command!\n", "12abc\n", "99999999999\n"})
    {
        SCOPED_TRACE(reply);
        m_server->SetFault("GetLogoutTime", UmServer::Fault::Raw, reply);
        m_server->SetFault("GetDefaultUser", UmServer::Fault::Raw, reply);
        m_model->Load();
        EXPECT_FALSE(m_model->IsLogoutTimeLoaded());
        EXPECT_FALSE(m_model->IsDefaultUserLoaded());
        EXPECT_FALSE(m_model->Apply(TRUE, "", 0).bFailed);
        EXPECT_EQ(m_server->Table().nLogoutTime, 90000);
        EXPECT_EQ(m_server->Table().nDefaultUser, 2);
    }
}

// A server that refuses the changes (a user without user administration) is reported.
TEST_F(UserManagementTest, RefusedSetupIsReported)
{
    Open(UmDefaultTable(), "guard", "guard1");
    m_model->Load();
    const M::tagAPPLYRESULT result = m_model->Apply(FALSE, "10", 1);
    EXPECT_TRUE(result.bFailed);
    EXPECT_EQ(m_server->Table().nLogoutTime, 0);
    EXPECT_EQ(m_server->Table().nDefaultUser, 0);
}

// The checks before a deletion, in their order; the names are compared without the padding a
// server gives them, so the user logged in is never deleted.
TEST_F(UserManagementTest, DeletionChecks)
{
    UmTable table = UmDefaultTable();
    table.users.push_back({7, "boss   ", "boss7", std::string(52, '1')});
    table.users.push_back({8, "temp", "temp8", std::string(52, '0')});
    table.nDefaultUser = 1;
    Open(table);
    m_server->SetFault("LoggedInAs", UmServer::Fault::Raw, "boss\n");
    EXPECT_EQ(m_model->CheckDelete(-1), M::DELETE_NO_SELECTION);
    EXPECT_EQ(m_model->CheckDelete(3), M::DELETE_LOGGED_IN);
    EXPECT_EQ(m_model->CheckDelete(0), M::DELETE_ADMIN);
    EXPECT_EQ(m_model->CheckDelete(1), M::DELETE_DEFAULT);
    EXPECT_EQ(m_model->CheckDelete(4), M::DELETE_OK);
}

TEST_F(UserManagementTest, DeletedUserLeavesServerAndLists)
{
    Open(UmDefaultTable());
    m_model->Load();
    ASSERT_TRUE(m_model->DeleteUser(2));
    EXPECT_EQ(m_model->GetUserNames(), (std::vector<CString>{"admin", "guard"}));
    ASSERT_EQ(m_server->Table().users.size(), 2u);
    EXPECT_EQ(m_server->Table().users[1].name, "guard");
    // The server refuses the administrator: the lists stay.
    EXPECT_FALSE(m_model->DeleteUser(0));
    EXPECT_EQ(m_model->GetUserNames().size(), 2u);
}

TEST(UserAttributesText, ListsPermittedFunctionsAndCameras)
{
    std::vector<CString> functions;
    for (int f = 1; f <= 20; ++f)
        functions.push_back(CString(("F" + std::to_string(f)).c_str()));
    std::string reply = std::string(20, '0') + std::string(32, '0');
    reply[0] = '1';
    reply[19] = '1';
    reply[20] = '1'; // camera 1
    reply[51] = '1'; // camera 32
    const CString text =
        M::AttributesText(reply + "  \n", "guard", functions, "User: ", "Functions", "Cameras");
    EXPECT_EQ(std::string(text), "User: guard\r\n\r\nFunctions\r\n     F1\r\n     F20\r\n\r\n"
                                 "Cameras\r\n     Position 1\r\n     Position 32\r\n");
    for (const std::string& bad : {std::string(51, '1'), std::string(53, '1'), std::string()})
        EXPECT_EQ(std::string(M::AttributesText(bad, "guard", functions, "", "", "")),
                  "Error Loading User!");
}
} // namespace
