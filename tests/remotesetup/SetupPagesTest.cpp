// The password setup, user management, current screen, remote terminal and product information
// pages in a sheet of the test's own, driven by their controls against the site simulator and the
// user-management server; what the site keeps is read back byte for byte.
#include "RunEventsUntil.h"
#include "PageSheetFixture.h"
#include "SetupSiteFixture.h"

#include "afx/AfxWin.h"
#include "afx/Dialog.h"
#include "afx/PropertySheet.h"
#include "devicesetup/RemoteSetupConsole.h"
#include "devicesetup/RemoteSetupSheetLink.h"
#include "lang/LangManager.h"
#include "remotesetup/CurrentScreenModel.h"
#include "remotesetup/RemoteControlTerminal.h"
#include "remotesetup/RemoteCopyright.h"
#include "remotesetup/RemoteCurrentScreen.h"
#include "remotesetup/RemotePasswordSetup.h"
#include "remotesetup/UserManagementPage.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "session/UserManagementClient.h"
#include "tools/QProfile.h"
#include "umserver/UmServer.h"
#include "win/Message.h"

#include <functional>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// A sheet holding one page, with the site of the fixture's session and the rights records.
class PageSheet : public OnePageSheet
{
public:
    using OnePageSheet::OnePageSheet;
    BYTE* GetLevelRights(int nLevel) override
    {
        return nLevel == 2 ? m_abUser1 : nLevel == 3 ? m_abUser2 : nullptr;
    }
    BYTE m_abUser1[RIGHTS_SIZE] = {};
    BYTE m_abUser2[RIGHTS_SIZE] = {};
};

class SetupPagesTest : public PageSheetFixture
{
protected:
    void SetUp() override
    {
        PageSheetFixture::SetUp();
        m_console.m_resStrings = {{61207, "5.3.1838.1"}, {61208, "icon.ico"}};
    }
    // Shows the page in its own sheet, runs the steps on it and closes the sheet.
    void RunPage(CPropertyPage& page, const std::function<void()>& steps, const char* shot)
    {
        PageSheet sheet(&Site());
        sheet.AddPage(&page);
        g_pRemoteSetupSheet = &sheet;
        m_pSheet = &sheet;
        AfxSetModalHook(
            [&](CWnd& window) -> INT_PTR
            {
                if (&window != &sheet)
                    return IDCANCEL;
                steps();
                fs::create_directories(NORVALE_SCREENSHOT_DIR);
                AfxSaveWindowPng(sheet.m_hWnd,
                                 (std::string(NORVALE_SCREENSHOT_DIR) + "/" + shot).c_str());
                // The page's Close: the kit's, or its template's own Cancel.
                Click(page,
                      page.GetDlgItem(IDC_SETUP_PAGE_CLOSE) ? IDC_SETUP_PAGE_CLOSE : IDCANCEL);
                return IDCANCEL;
            });
        sheet.DoModal();
        g_pRemoteSetupSheet = nullptr;
        m_pSheet = nullptr;
    }
    void SeedRights(const std::string& level2, const std::string& level3)
    {
        fs::create_directories(m_dir / "data");
        WriteAll(SiteFile("PSUser1.Dat"), level2);
        WriteAll(SiteFile("PSUser2.Dat"), level3);
    }
    // The password file as the sheet's password dialog leaves it.
    void FetchPasswordFile(const char* level = "User3")
    {
        ASSERT_TRUE(Site().DownloadFile("DPassword.ini", 4096));
        CQProfile profile(CQProfile::SITE_PASSWORD_FILE);
        profile.SetProfileName((Site().GetRemoteFolder() + "DPassword.ini").c_str());
        profile.WriteProfileStringA("init", "User", level);
    }

    PageSheet* m_pSheet = nullptr;
};

CString ItemText(CWnd& page, int nID)
{
    CString text;
    page.GetDlgItemText(nID, text);
    return text;
}

std::string Bytes(std::initializer_list<int> bytes)
{
    std::string record(RIGHTS_SIZE, '\0');
    size_t i = 0;
    for (int b : bytes)
        record[i++] = char(b);
    return record;
}

// Boxes ticked by clicks reach the site's rights file byte for byte, and a new level-2 password
// the site's password file; the rights the site has are the sheet's afterwards.
TEST_F(SetupPagesTest, PasswordPageSendsRightsAndPasswords)
{
    SeedRights(Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), Bytes({}));
    Open({"--setup-password", "1:1111"});
    FetchPasswordFile();
    CRemotePasswordSetup page;
    RunPage(
        page,
        [&]
        {
            EXPECT_TRUE(page.IsDlgButtonChecked(1347)); // hardware, level "User1"
            Click(page, 1349);                          // motion, level "User1"
            Click(page, 1374);                          // secure channels, level "User2"
            page.SetDlgItemText(2128, "4321");
            page.SetDlgItemText(2131, "4321");
            Click(page, CRemotePasswordSetup::IDC_SEND);
            EXPECT_EQ(ItemText(page, 2128), CString()); // emptied after the send
        },
        "password-setup.png");
    EXPECT_EQ(ReadAll(SiteFile("PSUser1.Dat")), Bytes({1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(ReadAll(SiteFile("PSUser2.Dat")), Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    CQProfile site(CQProfile::SITE_PASSWORD_FILE);
    site.SetProfileName(SiteFile("DPassword.ini").c_str());
    EXPECT_TRUE(site.CheckPasswd(2, "4321"));
    EXPECT_TRUE(site.CheckPasswd(1, "1111"));
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
}

// What a level may touch: "User1" sets only its own password, with the old one, and sees the
// rights greyed; a four-camera model has no screen division to grant.
TEST_F(SetupPagesTest, PasswordPageEnablesWhatTheLevelMayChange)
{
    SeedRights(Bytes({1, 1, 1}), Bytes({}));
    Open({"--setup-password", "2:2222"});
    FetchPasswordFile("User1");
    CSiteContext context;
    context.m_nSiteModel = 1004;
    g_pSiteContext = &context;
    CRemotePasswordSetup page;
    RunPage(
        page,
        [&]
        {
            const struct
            {
                UINT id;
                bool enabled;
            } controls[] = {{1347, false}, {1348, false}, {1351, false}, {1352, false},
                            {2125, true},  {2128, true},  {2131, true},  {2127, false},
                            {2130, false}, {2133, false}, {2126, false}, {2129, false},
                            {2132, false}};
            for (const auto& c : controls)
                EXPECT_EQ(page.GetDlgItem(int(c.id))->IsWindowEnabled() != FALSE, c.enabled)
                    << c.id;
            EXPECT_TRUE(page.IsDlgButtonChecked(1351)); // greyed, still showing the rights
        },
        "password-setup-level2.png");
    g_pSiteContext = nullptr;
}

// A level-3 password that fails its check stops the whole send of passwords: the level-1 password
// typed beside it is kept nowhere.
TEST_F(SetupPagesTest, PasswordPageKeepsNoPasswordWhenOneFails)
{
    SeedRights(Bytes({}), Bytes({}));
    Open({"--setup-password", "1:1111"});
    FetchPasswordFile();
    const std::string before = ReadAll(SiteFile("DPassword.ini"));
    CRemotePasswordSetup page;
    RunPage(
        page,
        [&]
        {
            page.SetDlgItemText(2127, "1111");
            page.SetDlgItemText(2130, "5555");
            page.SetDlgItemText(2133, "5555");
            page.SetDlgItemText(2129, "77");
            page.SetDlgItemText(2132, "77");
            Click(page, CRemotePasswordSetup::IDC_SEND);
            EXPECT_EQ(ItemText(page, 2130), CString("5555")); // left as typed
        },
        "password-setup-refused.png");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], Key("_IDS_MSG_PS_VALID_ERROR"));
    EXPECT_EQ(ReadAll(SiteFile("DPassword.ini")), before);
    CQProfile local(CQProfile::SITE_PASSWORD_FILE);
    local.SetProfileName((Site().GetRemoteFolder() + "DPassword.ini").c_str());
    EXPECT_TRUE(local.CheckPasswd(1, "1111"));
}

// A rights file that did not come leaves its column greyed and unsent; a refused store is told.
TEST_F(SetupPagesTest, PasswordPageFailedLoadAndRefusedStore)
{
    const std::string level3 = Bytes({1, 1, 1});
    SeedRights(Bytes({1}), level3);
    Open({"--refuse-file", "PSUser1.Dat", "--refuse-upload", "PSUser2.Dat", "--setup-password",
          "1:1111"});
    FetchPasswordFile();
    CRemotePasswordSetup page;
    RunPage(
        page,
        [&]
        {
            EXPECT_FALSE(page.GetDlgItem(1347)->IsWindowEnabled());
            EXPECT_TRUE(page.GetDlgItem(1348)->IsWindowEnabled());
            Click(page, 1354);
            Click(page, CRemotePasswordSetup::IDC_SEND);
        },
        "password-setup-failed.png");
    EXPECT_EQ(m_boxes, (std::vector<std::string>{Key("_IDS_SETUP_LOAD_FAILED"),
                                                 Key("_IDS_SETUP_SEND_FAILED")}));
    EXPECT_EQ(ReadAll(SiteFile("PSUser1.Dat")), Bytes({1}));
    EXPECT_EQ(ReadAll(SiteFile("PSUser2.Dat")), level3);
}

TEST_F(SetupPagesTest, UserManagementPageListsSetsAndDeletes)
{
    Open();
    UmServer server;
    ASSERT_TRUE(server.Start());
    CUserManagementClient client("127.0.0.1", server.Port());
    ASSERT_TRUE(client.Login("admin", "admin"));
    CUserManagementPage page(&client);
    m_answer = IDYES;
    RunPage(
        page,
        [&]
        {
            CListBox* list =
                static_cast<CListBox*>(page.GetDlgItem(CUserManagementPage::IDC_USER_LIST));
            ASSERT_EQ(list->GetCount(), 3);
            EXPECT_TRUE(page.IsDlgButtonChecked(CUserManagementPage::IDC_NO_LOGOUT));
            list->SetCurSel(1);
            page.SendMessage(WM_COMMAND,
                             MAKEWPARAM(CUserManagementPage::IDC_USER_LIST, LBN_SELCHANGE),
                             LPARAM(list->GetSafeHwnd()));
            const std::string text(ItemText(page, CUserManagementPage::IDC_ATTRIBUTES));
            EXPECT_NE(text.find("Position 4"), std::string::npos) << text;
            EXPECT_EQ(text.find("Position 5"), std::string::npos) << text;

            Click(page, CUserManagementPage::IDC_NO_LOGOUT);
            page.SetDlgItemText(CUserManagementPage::IDC_MINUTES, "30");
            static_cast<CComboBox*>(page.GetDlgItem(CUserManagementPage::IDC_DEFAULT_USER))
                ->SetCurSel(1);
            Click(page, CUserManagementPage::IDC_SETUP);

            list->SetCurSel(2);
            Click(page, CUserManagementPage::IDC_DELETE_USER);
            EXPECT_EQ(list->GetCount(), 2);
        },
        "user-management.png");
    const UmTable table = server.Table();
    EXPECT_EQ(table.nLogoutTime, 30 * 60000);
    EXPECT_EQ(table.nDefaultUser, 1);
    ASSERT_EQ(table.users.size(), 2u);
    EXPECT_EQ(table.users[1].name, "guard");
    server.Stop();
}

// A logout time or default user that did not come (an empty reply) is neither shown nor sent:
// the server keeps its 30 minutes and its default user, and the operator is told.
TEST_F(SetupPagesTest, UserManagementPageNeverSendsWhatDidNotLoad)
{
    Open();
    UmTable table = UmDefaultTable();
    table.nLogoutTime = 30 * 60000;
    table.nDefaultUser = 2;
    UmServer server(table);
    ASSERT_TRUE(server.Start());
    server.SetFault("GetLogoutTime", UmServer::Fault::Raw, "\n");
    server.SetFault("GetDefaultUser", UmServer::Fault::Raw, "\n");
    CUserManagementClient client("127.0.0.1", server.Port());
    ASSERT_TRUE(client.Login("admin", "admin"));
    CUserManagementPage page(&client);
    RunPage(
        page,
        [&]
        {
            using P = CUserManagementPage;
            EXPECT_FALSE(page.IsDlgButtonChecked(P::IDC_NO_LOGOUT));
            EXPECT_FALSE(page.GetDlgItem(P::IDC_NO_LOGOUT)->IsWindowEnabled());
            EXPECT_FALSE(page.GetDlgItem(P::IDC_MINUTES)->IsWindowEnabled());
            auto* users = static_cast<CComboBox*>(page.GetDlgItem(P::IDC_DEFAULT_USER));
            EXPECT_EQ(users->GetCurSel(), CB_ERR);
            EXPECT_FALSE(users->IsWindowEnabled());
            Click(page, P::IDC_SETUP);
        },
        "user-management-not-loaded.png");
    EXPECT_EQ(m_boxes, (std::vector<std::string>{Key("_IDS_SETUP_LOAD_FAILED")}));
    EXPECT_EQ(server.Table().nLogoutTime, 30 * 60000);
    EXPECT_EQ(server.Table().nDefaultUser, 2);
    server.Stop();
}

TEST_F(SetupPagesTest, CurrentScreenPageKeepsItsOptions)
{
    Open(); // four cameras
    CRemoteCurrentScreen page;
    RunPage(
        page,
        [&]
        {
            CComboBox* cameras =
                static_cast<CComboBox*>(page.GetDlgItem(CRemoteCurrentScreen::IDC_CAMERA));
            ASSERT_EQ(cameras->GetCount(), 4);
            Click(page, CRemoteCurrentScreen::IDC_NEXT); // camera 2
            Click(page, CRemoteCurrentScreen::IDC_MONO);
            Click(page, CRemoteCurrentScreen::IDC_PREVIOUS);
            Click(page, CRemoteCurrentScreen::IDC_PREVIOUS); // camera 4, round
            Click(page, CRemoteCurrentScreen::IDC_MONO);
            Click(page, IDOK);
        },
        "current-screen.png");
    tagCAPTUREOPTIONS options{};
    ASSERT_TRUE(ReadCaptureOptions(&options, CaptureOptionsPath()));
    EXPECT_EQ(options.wMonoMask, 0x000A);
    EXPECT_EQ(options.byQuality, CCurrentScreenModel::INITIAL_QUALITY);
}

TEST_F(SetupPagesTest, CurrentScreenPageWithoutHardwareRecord)
{
    Open({"--refuse-setup", "2"});
    CRemoteCurrentScreen page;
    RunPage(
        page, [&] { EXPECT_FALSE(page.GetDlgItem(IDOK)->IsWindowEnabled()); },
        "current-screen-failed.png");
    EXPECT_EQ(m_boxes, (std::vector<std::string>{Key("_IDS_MSG_C_FILE_HW")}));
}

TEST(CaptureOptions, MonochromeMaskAndDigest)
{
    CCurrentScreenModel model;
    const BYTE hardware[32] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    model.SetCameras(hardware, sizeof hardware);
    model.SwitchTo(5, FALSE);
    model.SwitchTo(12, TRUE); // camera 5 in monochrome
    model.SwitchTo(17, TRUE); // camera 12
    model.SwitchTo(1, TRUE);  // camera 17 keeps none
    EXPECT_EQ(model.Options().wMonoMask, 0x0810);
    EXPECT_EQ(MakeSha1Text("", "abc"),
              "A9 99 3E 36 47 06 81 6A BA 3E 25 71 78 50 C2 6C 9C D0 D8 9D");
}

TEST_F(SetupPagesTest, TerminalAnswersEveryLineWithTheTerminalError)
{
    Open();
    CRemoteControlTerminal page;
    RunPage(
        page,
        [&]
        {
            page.SetDlgItemText(CRemoteControlTerminal::IDC_COMMAND, "ATZ");
            CWnd* combo = page.GetDlgItem(CRemoteControlTerminal::IDC_COMMAND);
            combo->SetFocus();
            MSG msg{combo->GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
            combo->PreTranslateMessage(&msg); // the terminal's combo box takes Enter
            EXPECT_TRUE(RunEventsUntil(
                [&] { return ItemText(page, CRemoteControlTerminal::IDC_COMMAND).IsEmpty(); }));
            CComboBox* box = static_cast<CComboBox*>(combo);
            CString top;
            box->GetLBText(0, top);
            EXPECT_EQ(top, CString("ATZ"));
            page.SendMessage(WM_CHAR, '+', 0);
        },
        "remote-terminal.png");
    EXPECT_EQ(m_boxes, std::vector<std::string>(2, Key("_IDS_MSG_TERMINAL_ERROR")));
}

TEST_F(SetupPagesTest, ProductInformationNamesTheProgram)
{
    Open();
    CRemoteCopyright page;
    RunPage(
        page,
        [&]
        {
            EXPECT_EQ(ItemText(page, CRemoteCopyright::IDC_PRODUCT),
                      CString("Pelmora Norvale 5.3.1838.1"));
            EXPECT_FALSE(page.HasIcon()); // no "icon.ico" in the working folder
        },
        "product-information.png");
}
} // namespace
