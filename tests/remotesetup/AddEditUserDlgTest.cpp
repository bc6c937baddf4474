// The Add/Edit user dialog driven headless against the user-management server (tools/umserver):
// editing round trip, a user list that changes on the server while the dialog is open, the
// checks of a new user, and users that cannot be loaded.
#include "afx/AfxWin.h"
#include "lang/LangManager.h"
#include "remotesetup/AddEditUserDlg.h"
#include "remotesetup/UserListOwner.h"
#include "session/SessionPool.h"
#include "session/UserManagementClient.h"
#include "umserver/UmServer.h"

#include "OneDialogTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// The user-management page as the dialog sees it: its function names and user list.
class FakeUserPage : public CUserListOwner
{
public:
    std::vector<std::string> users;
    // One entry for each change the dialog reports, in call order: "add <name>" or "update <index>
    // <name>". Tests compare the whole list, so an extra or missing call fails as well as a wrong
    // one.
    std::vector<std::string> updates;

    CString GetFunctionName(int nFunction) const override
    {
        // The index counts from 0 and the name from 1, so function 0 reads "Function 1". The
        // temporary string lives until the CString to return has been built from it.
        return ("Function " + std::to_string(nFunction + 1)).c_str();
    }
    CString GetUserListEntry(int nIndex) const override
    {
        // An index outside the list, such as -1 for a new user or 99, gives an empty name instead
        // of reading past the vector.
        return nIndex >= 0 && nIndex < int(users.size()) ? users[size_t(nIndex)].c_str() : "";
    }
    void AddUserToLists(const CString& strName) override
    {
        users.push_back(std::string(strName));
        updates.push_back("add " + std::string(strName));
    }
    void UpdateUserInLists(const CString& strName, int nIndex) override
    {
        // There is no range check here, unlike in GetUserListEntry: the index must be one already
        // in the list.
        users[size_t(nIndex)] = std::string(strName);
        updates.push_back("update " + std::to_string(nIndex) + " " + std::string(strName));
    }
};

std::string Text(CWnd& dialog, int id)
{
    CString text;
    dialog.GetDlgItemText(id, text);
    return std::string(text);
}

// The check states of a check list as '0'/'1'.
std::string Checks(CCheckListBox& list)
{
    std::string states;
    for (int i = 0; i < list.GetCount(); ++i)
        states += list.GetCheck(i) == BST_CHECKED ? '1' : '0';
    return states;
}

// Sends the click notification to the dialog and returns after its handler has run, so results can
// be checked on the next line. It does not flip a check box: callers set the box with
// CheckDlgButton first.
void Click(CWnd& dialog, int id)
{
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                       LPARAM(dialog.GetDlgItem(id)->GetSafeHwnd()));
}

// Gives each test its own server, a site session and a client logged in as admin. A test puts the
// operator's actions in m_operator, calls Run, then compares the server's table, the page's log
// and the message boxes.
class AddEditUserDlgTest : public OneDialogTest<CAddEditUserDlg>
{
protected:
    void SetUp() override
    {
        OneDialogTest::SetUp();
        m_shots = NORVALE_SCREENSHOT_DIR;
        fs::create_directories(m_shots);
        // The server has to run before the client is made, because the client needs its port and
        // logs in at once.
        ASSERT_TRUE(m_server.Start());
        ASSERT_GE(AllocateSiteSession(nullptr), 0);
        g_apUserMgmtClient[g_nCurrentSite] =
            new CUserManagementClient("127.0.0.1", m_server.Port());
        ASSERT_TRUE(Client().Login("admin", "admin"));
        // Copied in the server's order, so that an index means the same user in the page and on
        // the server: 1 is "guard", 2 is "viewer".
        for (const UmUser& user : m_server.Table().users)
            m_page.users.push_back(user.name);
    }
    void TearDown() override
    {
        OneDialogTest::TearDown();
        // Releases every session still allocated, not just the one from SetUp; -1 means none is
        // left. The globals are freed only after that.
        while (g_nCurrentSite != -1)
            ReleaseSiteSession();
        FreeSessionGlobals();
    }

    CUserManagementClient& Client() { return *g_apUserMgmtClient[g_nCurrentSite]; }
    // Runs a fresh dialog for the user at the index, or for a new user with -1. The index and the
    // list must be set before DoModal.
    INT_PTR Run(int nIndex)
    {
        CAddEditUserDlg dlg;
        dlg.SetUserIndex(nIndex);
        dlg.SetUserList(&m_page);
        return dlg.DoModal();
    }
    // Reads the server's own table, not the client, so it shows what was really stored. The string
    // has 20 function flags followed by 32 camera flags, 52 in all; an unknown name gives an empty
    // string.
    std::string Attributes(const std::string& name)
    {
        for (const UmUser& user : m_server.Table().users)
            if (user.name == name)
                return user.attributes;
        return "";
    }
    static std::string Key(const char* key) { return std::string(CLangManager::LoadString(key)); }

    UmServer m_server;
    FakeUserPage m_page;
};

TEST_F(AddEditUserDlgTest, EditingShowsTheUserAndSavesWhatIsChecked)
{
    m_operator = [&](CAddEditUserDlg& dlg)
    {
        EXPECT_EQ(Text(dlg, CAddEditUserDlg::IDC_USER_NAME), "guard");
        EXPECT_FALSE(dlg.GetDlgItem(CAddEditUserDlg::IDC_USER_NAME)->IsWindowEnabled());
        EXPECT_FALSE(dlg.GetDlgItem(CAddEditUserDlg::IDC_PASSWORD)->IsWindowEnabled());
        EXPECT_TRUE(dlg.GetDlgItem(CAddEditUserDlg::IDC_CHANGE_PASSWORD)->IsWindowEnabled());
        EXPECT_EQ(Text(dlg, CAddEditUserDlg::IDC_PASSWORD_LABEL), "New Password:");
        EXPECT_EQ(Checks(dlg.m_functions), "10000000000000000010");
        EXPECT_EQ(Checks(dlg.m_cameras), "1111000000000000"); // the server's 16 cameras
        CString camera;
        dlg.m_cameras.GetText(15, camera);
        EXPECT_EQ(std::string(camera), "Position 16");
        EXPECT_TRUE(AfxSaveWindowPng(dlg.m_hWnd, (m_shots / "user-edit.png").c_str()));
        dlg.m_cameras.SetCheck(3, BST_UNCHECKED);
        dlg.m_cameras.SetCheck(15, BST_CHECKED);
        dlg.m_functions.SetCheck(4, BST_CHECKED);
        Click(dlg, CAddEditUserDlg::IDC_SAVE);
        // The opposite of the result expected from Run, so the test passes only if Save itself
        // closed the dialog with IDOK.
        return IDCANCEL;
    };
    EXPECT_EQ(Run(1), IDOK);
    // Function 4 is now set beside 0 and 18. Among the cameras, index 3 is cleared and 15 set; the
    // 16 flags past the server's cameras stay '0'.
    EXPECT_EQ(Attributes("guard"), "10001000000000000010"
                                   "11100000000000010000000000000000");
    EXPECT_EQ(m_page.updates, (std::vector<std::string>{"update 1 guard"}));
    EXPECT_TRUE(m_boxes.empty());

    // Opened again it shows what was saved; Restore brings that back after changes.
    m_operator = [&](CAddEditUserDlg& dlg)
    {
        EXPECT_EQ(Checks(dlg.m_cameras), "1110000000000001");
        dlg.CheckDlgButton(CAddEditUserDlg::IDC_ALL_CAMERAS, BST_CHECKED);
        Click(dlg, CAddEditUserDlg::IDC_ALL_CAMERAS);
        EXPECT_EQ(Checks(dlg.m_cameras), "1111111111111111");
        Click(dlg, CAddEditUserDlg::IDC_RESTORE);
        EXPECT_EQ(Checks(dlg.m_cameras), "1110000000000001");
        EXPECT_EQ(Checks(dlg.m_functions), "10001000000000000010");
        // Restore must clear the "all cameras" box too, or it would contradict the list.
        EXPECT_EQ(dlg.IsDlgButtonChecked(CAddEditUserDlg::IDC_ALL_CAMERAS), UINT(BST_UNCHECKED));
        Click(dlg, CAddEditUserDlg::IDC_CANCEL);
        return IDOK;
    };
    EXPECT_EQ(Run(1), IDCANCEL);
}

TEST_F(AddEditUserDlgTest, AUserListThatChangesMeanwhileCannotTurnTheSaveOntoAnotherUser)
{
    int nNightId = 0;
    ASSERT_TRUE(Client().CreateUser(nNightId, "night", "night1"));
    m_page.users.push_back("night");
    // Kept for comparison: after the deletion "night" sits at index 2, where a save by the old
    // index would land.
    const std::string night = Attributes("night");
    m_operator = [&](CAddEditUserDlg& dlg)
    {
        EXPECT_EQ(Text(dlg, CAddEditUserDlg::IDC_USER_NAME), "viewer");
        // Another station deletes "guard": "viewer" moves up to index 1, "night" to 2.
        CUserManagementClient other("127.0.0.1", m_server.Port());
        EXPECT_TRUE(other.Login("admin", "admin"));
        EXPECT_TRUE(other.DeleteUser(other.GetUserID(1)));
        dlg.m_cameras.SetCheck(9, BST_CHECKED);
        Click(dlg, CAddEditUserDlg::IDC_SAVE);
        return IDCANCEL;
    };
    EXPECT_EQ(Run(2), IDOK);
    // Camera flags start at position 20: the first two were already on, and the last of these ten
    // is camera index 9, checked above.
    EXPECT_EQ(Attributes("viewer").substr(20, 10), "1100000001");
    EXPECT_EQ(Attributes("night"), night);
}

TEST_F(AddEditUserDlgTest, NewUserIsCheckedThenCreatedWithItsPermissions)
{
    // All cases go through one open dialog, so the one that succeeds must come last: it closes the
    // dialog. The lengths sit at the limits: 2 letters are refused and 3 accepted for a name, 5
    // and 6 for a password.
    const struct
    {
        std::string name;
        const char *password, *confirm;
        const char* refusal; // null: sent to the server
    } cases[] = {
        {"ann", "secret1", "secret2", "_IDD_ADD_EDIT_USER_DIALOG_PASWORDS_DO_NOT_MATCH"},
        {"an", "secret1", "secret1", "_IDD_ADD_EDIT_USER_DIALOG_USERNAME_LENGTH"},
        {"ann", "secre", "secre", "_IDD_ADD_EDIT_USER_DIALOG_PASSWORD_LENGTH"},
        {"guard", "secret", "secret", nullptr}, // the server refuses a name in use
        {"ann", "secret", "secret", nullptr},
    };
    m_operator = [&](CAddEditUserDlg& dlg)
    {
        EXPECT_FALSE(dlg.GetDlgItem(CAddEditUserDlg::IDC_CHANGE_PASSWORD)->IsWindowEnabled());
        EXPECT_EQ(Text(dlg, CAddEditUserDlg::IDC_USER_LABEL), "Username:");
        EXPECT_EQ(Checks(dlg.m_functions), std::string(20, '0'));
        for (const auto& c : cases)
        {
            // Each case must see only its own message.
            m_boxes.clear();
            const std::string& name = c.name;
            dlg.SetDlgItemText(CAddEditUserDlg::IDC_USER_NAME, name.c_str());
            dlg.SetDlgItemText(CAddEditUserDlg::IDC_PASSWORD, c.password);
            dlg.SetDlgItemText(CAddEditUserDlg::IDC_CONFIRM, c.confirm);
            if (name == "ann" && !c.refusal)
            {
                // Search without any camera: the search permission goes, the save goes on.
                dlg.m_functions.SetCheck(0, BST_CHECKED);
                // Function 0 is the search permission that gets dropped; 18 does not depend on
                // cameras and must survive, as the stored string shows.
                dlg.m_functions.SetCheck(18, BST_CHECKED);
                EXPECT_TRUE(AfxSaveWindowPng(dlg.m_hWnd, (m_shots / "user-add.png").c_str()));
            }
            Click(dlg, CAddEditUserDlg::IDC_SAVE);
            const std::string expected = c.refusal ? Key(c.refusal)
                                         : name == "guard"
                                             ? "User name already exists.\n"
                                             : Key("_IDD_ADD_EDIT_USER_DIALOG_ERR_SEARCHPERMISSON");
            EXPECT_EQ(m_boxes, std::vector<std::string>{expected}) << name;
        }
        return IDCANCEL;
    };
    EXPECT_EQ(Run(-1), IDOK);
    // Five saves but one entry: neither the local refusals nor the server's may reach the page's
    // lists.
    EXPECT_EQ(m_page.updates, (std::vector<std::string>{"add ann"}));
    // 16 cameras: positions 36 to 51 stay '0'.
    EXPECT_EQ(Attributes("ann"), "00000000000000000010" + std::string(32, '0'));
    EXPECT_TRUE(CUserManagementClient("127.0.0.1", m_server.Port()).Login("ann", "secret"));
}

TEST_F(AddEditUserDlgTest, ChangedPasswordReachesTheServer)
{
    m_operator = [&](CAddEditUserDlg& dlg)
    {
        dlg.CheckDlgButton(CAddEditUserDlg::IDC_CHANGE_PASSWORD, BST_CHECKED);
        Click(dlg, CAddEditUserDlg::IDC_CHANGE_PASSWORD);
        EXPECT_TRUE(dlg.GetDlgItem(CAddEditUserDlg::IDC_PASSWORD)->IsWindowEnabled());
        // Ticking the box unlocks the name as well as the password fields.
        EXPECT_TRUE(dlg.GetDlgItem(CAddEditUserDlg::IDC_USER_NAME)->IsWindowEnabled());
        dlg.SetDlgItemText(CAddEditUserDlg::IDC_PASSWORD, "viewer22");
        dlg.SetDlgItemText(CAddEditUserDlg::IDC_CONFIRM, "viewer22");
        Click(dlg, CAddEditUserDlg::IDC_SAVE);
        return IDCANCEL;
    };
    EXPECT_EQ(Run(2), IDOK);
    EXPECT_TRUE(CUserManagementClient("127.0.0.1", m_server.Port()).Login("viewer", "viewer22"));
    // The password went to the server only, never into its request log.
    for (const std::string& line : m_server.Received())
        EXPECT_EQ(line.find("viewer22"), std::string::npos);
}

TEST_F(AddEditUserDlgTest, UserThatCannotBeLoadedIsNotEdited)
{
    // Four flags instead of 52: the reply is too short to be a user's attributes.
    m_server.SetFault("GetUserAttributes", UmServer::Fault::Raw, "1111\n");
    for (int index : {1, 99})
    {
        m_boxes.clear();
        // Now the reply has the full length, so what stops the loading is index 99, which no user
        // has.
        if (index == 99)
            m_server.SetFault("GetUserAttributes", UmServer::Fault::Raw,
                              std::string(52, '1') + "\n");
        // IDOK here cannot be mistaken for the IDCANCEL expected from a dialog that failed to
        // load.
        m_operator = [](CAddEditUserDlg&) { return IDOK; };
        EXPECT_EQ(Run(index), IDCANCEL) << index;
        EXPECT_EQ(m_boxes, std::vector<std::string>{"Error Loading User!"}) << index;
    }
    EXPECT_TRUE(m_page.updates.empty());
}
} // namespace
