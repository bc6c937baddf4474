// The remote setup of a simulated site: the sheet's pages by version, overlay and mode, greying
// by each page's own right, the setup password and the close paths with the audit records.
#include "SetupSiteFixture.h"
#include "TempHome.h"

#include "afx/AfxQt.h"
#include "afx/Dialog.h"
#include "afx/PumpingWait.h"
#include "afx/WinApp.h"
#include "devicesetup/SessionSetupSite.h"
#include "devicesetup/RemoteSetupConsole.h"
#include "devicesetup/RemoteSetupPage.h"
#include "lang/LangManager.h"
#include "live/DDrawRenderer.h"
#include "remotesetup/RemoteDivideSetup.h"
#include "remotesetup/RemoteEtcSetup.h"
#include "remotesetup/RemoteRecordingSetup.h"
#include "remotesetup/RemoteSetupLauncher.h"
#include "remotesetup/RemoteSetupSheet.h"
#include "remotesetup/RemoteSiteInfo.h"
#include "remotesetup/RemoteSystem.h"
#include "sitelog/LogViewConsole.h"
#include "sitelog/LogViewDlg.h"
#include "backupschedule/RemoteBackupScheduleDlg.h"
#include "setup/SetupManager.h"
#include "remotesetup/SetupPasswordDlg.h"
#include "session/CommDrv.h"
#include "session/CommM.h"
#include "session/SiteContext.h"
#include "session/UserManagementClient.h"
#include "tools/QProfile.h"
#include "umserver/UmServer.h"
#include "win/Message.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <csignal>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// The console as the remote setup sees it, recording what it was told.
class FakeConsole : public CRemoteSetupConsole
{
public:
    CWnd* GetSetupParent() override { return nullptr; }
    BOOL ShowWaitPopup(CWnd*, LPCTSTR, UINT, LPCTSTR) override { return FALSE; }
    void HideWaitPopup() override {}
    void SetUserLevel(int nLevel) override { m_nLevel = nLevel; }
    CString GetUserLevelName() const override
    {
        return m_nLevel == 2 ? "Level 1" : m_nLevel == 0 ? "Level 2" : "Level 3";
    }
    CString GetModelName() override { return "Model"; }
    void AllowSecureSearch(BOOL bAllow) override { m_bSecureSearch = bAllow; }
    BOOL Supports32Cameras() override { return TRUE; }
    BOOL UsesNetworkSetupCaption() override { return FALSE; }
    BOOL IsJapaneseVariant() override { return FALSE; }
    BOOL HasProductInfoPage() override { return FALSE; }
    BOOL IsBrandVariant() override { return FALSE; }
    void OpenLocalSetup() override { ++m_nLocalSetups; }
    CString LoadResString(UINT) override { return ""; }
    BOOL GetSetupPasswordSkin(tagSETUPPASSWORDSKIN* pSkin) override
    {
        if (!m_pSkin)
            return FALSE;
        *pSkin = *m_pSkin;
        return TRUE;
    }
    int m_nLevel = -1;
    const tagSETUPPASSWORDSKIN* m_pSkin = nullptr;
    BOOL m_bSecureSearch = FALSE;
    int m_nLocalSetups = 0;
};

// The console as the log window sees it, recording the wait popups asked of it.
class FakeLogConsole : public CLogViewConsole
{
public:
    BOOL ShowWaitPopup(CWnd*, LPCSTR pszCaption, LPCSTR) override
    {
        m_popups.push_back(pszCaption ? pszCaption : "");
        return TRUE;
    }
    void HideWaitPopup() override { ++m_nHidden; }
    int GetDateFormat() override { return 1; }
    std::string GetWorkingFolder() override { return "."; }
    std::string GetUserLevelName() override { return "Level 1"; }
    std::string GetModelName() override { return "Model"; }
    std::vector<std::string> m_popups;
    int m_nHidden = 0;
};

class RemoteSetupTest : public SetupSiteFixture
{
protected:
    void SetUp() override
    {
        SetupSiteFixture::SetUp();
        CLangManager::LoadLanguage(
            (std::string(NORVALE_SOURCE_DIR) + "/res/lang/English(US).txt").c_str(), 2);
        g_pRemoteSetupConsole = &m_console;
        g_pLogViewConsole = &m_logConsole;
        g_pSiteContext = &m_context;
        m_savedLanMode = g_bLanMode;
        AfxSetMessageBoxHook(
            [this](const AfxMessageBoxInfo& info)
            {
                m_boxes.push_back(info.text);
                return IDOK;
            });
        AfxSetModalHook(
            [this](CWnd& window) -> INT_PTR
            {
                if (auto* dlg = dynamic_cast<CSetupPasswordDlg*>(&window))
                    return m_password ? m_password(*dlg) : IDCANCEL;
                if (auto* sheet = dynamic_cast<CRemoteSetupSheet*>(&window))
                    return m_sheet ? m_sheet(*sheet) : IDCANCEL;
                return IDCANCEL;
            });
    }
    void TearDown() override
    {
        AfxSetModalHook(nullptr);
        AfxSetMessageBoxHook(nullptr);
        g_bLanMode = m_savedLanMode;
        g_pSiteContext = nullptr;
        g_pRemoteSetupConsole = nullptr;
        g_pLogViewConsole = nullptr;
        SetupSiteFixture::TearDown();
    }
    void OpenSite(const std::string& version, std::vector<std::string> args = {})
    {
        args.insert(args.end(), {"--version", version, "--command-log", CommandLogPath()});
        Open(args);
        // As every connect does: the site's log options decide the audit records.
        ASSERT_TRUE(m_session->LoadSetupFromSite(&m_session->m_LogOptions, ST_cfgLogOption));
    }
    void CloseSite()
    {
        g_pServiceManager = nullptr;
        m_session.reset();
        ASSERT_TRUE(m_sim.Kill(SIGTERM));
    }
    std::string CommandLogPath() const { return (m_dir / "cmd.log").string(); }
    // The simulator's command log once what the session sent before has arrived: audit records
    // go without an answer, so a request with one follows them through the same link.
    std::string CommandLog()
    {
        if (m_session)
        {
            tagLOGOPTION options{};
            EXPECT_TRUE(m_session->LoadSetupFromSite(&options, ST_cfgLogOption));
        }
        return ReadAll(m_dir / "cmd.log");
    }
    fs::path Local(const char* name) const
    {
        return m_dir / "station" / "remote" / "100-000" / name;
    }
    // The site's password file with a Level 1 (and optionally a Level 2) password.
    void SeedPasswords(const char* level = "User3")
    {
        fs::create_directories(m_dir / "data");
        CQProfile site(CQProfile::SITE_PASSWORD_FILE);
        const std::string path = (m_dir / "data" / "DPassword.ini").string();
        site.SetProfileName(path.c_str());
        ASSERT_TRUE(site.SavePasswd(1, "1234"));
        ASSERT_TRUE(site.SavePasswd(2, "2222"));
        ASSERT_TRUE(site.WriteProfileStringA("init", "User", level));
    }
    // Setup with the Level 1 password, and the sheet closed at once unless a test drives it.
    void RunThrough(CRemoteSetupLauncher* pLauncher = nullptr)
    {
        if (!m_password)
            m_password = [](CSetupPasswordDlg& dlg) -> INT_PTR
            {
                dlg.SetDlgItemText(135, "1234");
                dlg.SendMessage(WM_COMMAND, IDOK, 0);
                return IDCANCEL;
            };
        if (!m_sheet)
            m_sheet = [this](CRemoteSetupSheet& sheet) -> INT_PTR
            {
                m_sheetShown = true;
                sheet.CloseSheet();
                return IDOK;
            };
        CRemoteSetupLauncher own;
        (pLauncher ? *pLauncher : own).Run(nullptr);
    }
    // The texts of the sheet's tabs as shown.
    static std::vector<std::string> TabTexts(CRemoteSetupSheet& sheet)
    {
        std::vector<std::string> texts;
        const HWND tabs = HWND(sheet.SendMessage(PSM_GETTABCONTROL));
        const int count = int(::SendMessage(tabs, TCM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i)
        {
            char text[128] = {};
            TCITEM item{};
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = int(sizeof text);
            ::SendMessage(tabs, TCM_GETITEM, WPARAM(i), reinterpret_cast<LPARAM>(&item));
            texts.emplace_back(text);
        }
        return texts;
    }
    static std::string Key(const char* key) { return std::string(CLangManager::LoadString(key)); }
    // The tabs' captions as the language file gives them.
    struct Captions
    {
        std::string hw = Key("_IDS_REMOTE_HARDWARE_SETUP_CAPTION"),
                    motion = Key("_IDS_REMOTE_MOTION_CAPTION"),
                    rec = Key("_IDS_REMOTE_RECORDING_CAPTION"), sc = Key("_IDS_SETUP_SC_CAPTION"),
                    div = Key("_IDS_DIVIDE_SET_CAPTION"),
                    modem = Key("_IDS_MODEM_CONFIG_DLG_CAPTION"),
                    info = Key("_IDS_REMOTE_SITE_INFO_CAPTION"),
                    users = Key("_IDD_USER_MANAGEMENT_DIALOG_CAPTION"),
                    audio = Key("_IDS_AUDIO_DLG_CAPTION"), sys = Key("_IDS_REMOTE_SYSTEM_CAPTION"),
                    etc = Key("_IDS_REMOTE_OTHERS_CAPTION"), remote = "Remote Control";
    };

    FakeConsole m_console;
    FakeLogConsole m_logConsole;
    CSiteContext m_context;
    BOOL m_savedLanMode = FALSE;
    std::vector<std::string> m_boxes;
    std::function<INT_PTR(CSetupPasswordDlg&)> m_password;
    std::function<INT_PTR(CRemoteSetupSheet&)> m_sheet;
    bool m_sheetShown = false; // by RunThrough's own sheet operator
};

TEST_F(RemoteSetupTest, PagesFollowVersionOverlayAndMode)
{
    const auto [hw, motion, rec, sc, div, modem, info, users, audio, sys, etc, remote] = Captions();
    const struct
    {
        const char* version;
        BYTE overlay;
        BOOL lan;
        bool newHardware;
        std::vector<std::string> captions;
    } cases[] = {
        {"4.010", 0, TRUE, false, {hw, motion, rec, sc, div, modem, info, sys, etc}},
        {"4.030", 1, TRUE, false, {hw, motion, rec, sc, modem, info, audio, sys, etc}},
        {"4.120 Alpha4",
         0,
         FALSE,
         true,
         {hw, motion, rec, sc, div, modem, info, audio, sys, etc, remote}},
        {"5.0", 1, FALSE, true, {hw, motion, rec, sc, modem, info, audio, sys, etc, remote}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        OpenSite(c.version);
        m_context.m_bOverlaySite = c.overlay;
        g_bLanMode = c.lan;
        std::vector<std::string> shown;
        int active = -1;
        std::string title;
        m_sheet = [&](CRemoteSetupSheet& sheet) -> INT_PTR
        {
            shown = TabTexts(sheet);
            active = sheet.GetActiveIndex();
            CString text;
            sheet.GetWindowText(text);
            title = std::string(text);
            sheet.CloseSheet();
            return IDOK;
        };
        {
            CRemoteSetupSheet sheet("Setup Site", nullptr, c.lan ? 5 : 6);
            EXPECT_EQ(g_pRemoteSetupSheet, &sheet);
            EXPECT_EQ(sheet.m_bNewHardwarePage != 0, c.newHardware);
            EXPECT_EQ(sheet.m_pDivide == nullptr, c.overlay != 0);
            EXPECT_TRUE(sheet.m_pCurrentScreen && sheet.m_pUserManagement); // made, not added
            EXPECT_TRUE(sheet.m_psh.dwFlags & PSH_NOAPPLYNOW);
            EXPECT_EQ(sheet.DoModal(), IDOK);
        }
        EXPECT_EQ(shown, c.captions);
        EXPECT_EQ(active, 0);
        EXPECT_EQ(title, Key("_IDS_SZ_SITE_SETUP"));
        EXPECT_EQ(g_pRemoteSetupSheet, nullptr);
        CloseSite();
    }
}

// A user-managed site (version 5, its users on the user-management server): no setup password is
// asked, and the logged-in user's functions decide which pages the sheet offers; no tab is greyed
// by a setup level.
TEST_F(RemoteSetupTest, UserManagedSiteOffersThePagesItsUserMayUse)
{
    const auto [hw, motion, rec, sc, div, modem, info, users, audio, sys, etc, remote] = Captions();
    const struct
    {
        const char* functions; // 1 to 20: search, setup, hardware ... system ... ISONAS
        bool oldServer;        // knows no "CheckVersion"
        BYTE overlay;
        std::vector<std::string> captions;
    } cases[] = {
        {"11111111111100000000",
         false,
         0,
         {hw, motion, rec, sc, div, modem, info, users, audio, sys, etc}},
        // Hardware, schedule and system refused: the motion page stands first.
        {"11011011111000000000", false, 0, {motion, rec, div, modem, info, users, audio}},
        {"11111111111100000000", true, 1, {hw, motion, rec, sc, modem, info, audio, sys, etc}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.functions);
        UmTable table = UmDefaultTable();
        table.users.push_back(
            {9, "setup", "setup9", std::string(c.functions) + std::string(32, '1')});
        UmServer server(table);
        ASSERT_TRUE(server.Start());
        server.SetOldVersion(c.oldServer);
        OpenSite("5.0");
        m_context.m_bOverlaySite = c.overlay;
        g_bLanMode = TRUE;
        auto client = std::make_unique<CUserManagementClient>("127.0.0.1", server.Port());
        ASSERT_TRUE(client->Login("setup", "setup9"));
        const int savedSite = g_nCurrentSite;
        g_nCurrentSite = 0;
        g_abUserMgmtSite[0] = TRUE;
        g_apUserMgmtClient[0] = client.get();

        int passwordAsked = 0;
        m_password = [&](CSetupPasswordDlg&) -> INT_PTR
        {
            ++passwordAsked;
            return IDCANCEL;
        };
        std::vector<std::string> shown;
        bool anyGreyed = false;
        m_sheet = [&](CRemoteSetupSheet& sheet) -> INT_PTR
        {
            shown = TabTexts(sheet);
            for (int i = 0; sheet.m_tabCtrl.m_hWnd && i < sheet.GetPageCount(); ++i)
                anyGreyed |= !sheet.m_tabCtrl.IsItemEnabled(i);
            EXPECT_EQ(sheet.m_bUserManagementPage != 0, !c.oldServer);
            sheet.CloseSheet();
            return IDOK;
        };
        CRemoteSetupLauncher launcher;
        launcher.Run(nullptr);
        g_apUserMgmtClient[0] = nullptr;
        g_abUserMgmtSite[0] = FALSE;
        g_nCurrentSite = savedSite;

        EXPECT_EQ(passwordAsked, 0);
        EXPECT_EQ(shown, c.captions);
        EXPECT_FALSE(anyGreyed);
        EXPECT_FALSE(fs::exists(Local("DPassword.ini")));
        // Each function was asked of the server for the logged-in user.
        const auto received = server.Received();
        EXPECT_NE(std::find(received.begin(), received.end(), "IsFunctionAllowed"), received.end());
        client.reset();
        server.Stop();
        CloseSite();
    }
}

// Each page is greyed by its own right, wherever it stands: on an overlay site the system page
// stands where audio stands elsewhere.
TEST_F(RemoteSetupTest, LevelRightsGreyEachPageByItsOwnByte)
{
    const struct
    {
        const char* level;
        const char* file;
        BYTE overlay;
        std::vector<int> allowed; // rights bytes set
    } cases[] = {
        {"User1", "PSUser1.Dat", 1, {5}},
        {"User2", "PSUser2.Dat", 0, {0, 7, 11}},
        {"User1", nullptr, 0, {}}, // no rights file: only the pages every level has
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.level) + (c.file ? c.file : " none"));
        fs::remove_all(m_dir / "data");
        fs::create_directories(m_dir / "data");
        std::string rights(RIGHTS_SIZE, '\0');
        for (int byte : c.allowed)
            rights[size_t(byte)] = 1;
        if (c.file)
            WriteAll(m_dir / "data" / c.file, rights);
        OpenSite("4.130 Patch5 Alpha1");
        if (!c.file) // a fresh site holds both rights files: this one has none
            for (const char* name : {"PSUser1.Dat", "PSUser2.Dat"})
                fs::remove(m_dir / "data" / name);
        m_context.m_bOverlaySite = c.overlay;
        g_bLanMode = TRUE;
        fs::create_directories(Local(""));
        CQProfile local(CQProfile::SITE_PASSWORD_FILE);
        const std::string path = Local("DPassword.ini").string();
        local.SetProfileName(path.c_str());
        local.WriteProfileStringA("init", "User", c.level);
        // A stale rights file of full rights must not count.
        WriteAll(Local(c.file ? c.file : "PSUser1.Dat"), std::string(RIGHTS_SIZE, '\1'));

        std::vector<std::pair<int, bool>> seen;
        m_sheet = [&](CRemoteSetupSheet& sheet) -> INT_PTR
        {
            for (int i = 0; i < sheet.GetPageCount(); ++i)
                seen.emplace_back(sheet.RightOf(sheet.GetPage(i)),
                                  sheet.m_tabCtrl.m_hWnd ? sheet.m_tabCtrl.IsItemEnabled(i) != 0
                                                         : true);
            sheet.CloseSheet();
            return IDOK;
        };
        {
            CRemoteSetupSheet sheet("Setup Site", nullptr, 5);
            EXPECT_EQ(sheet.DoModal(), IDOK);
        }
        ASSERT_FALSE(seen.empty());
        for (const auto& [right, enabled] : seen)
        {
            const bool expected =
                right == CRemoteSetupSheet::RIGHT_ALWAYS ||
                std::find(c.allowed.begin(), c.allowed.end(), right) != c.allowed.end();
            EXPECT_EQ(enabled, expected) << "right " << right;
        }
        for (const char* name : {"DPassword.ini", "PSUser1.Dat", "PSUser2.Dat"})
            EXPECT_FALSE(fs::exists(Local(name))) << name;
        CloseSite();
    }
}

TEST_F(RemoteSetupTest, SetupAsksThePasswordAndLogsEnterAndExit)
{
    SeedPasswords("User1");
    OpenSite("4.130 Patch5 Alpha1");
    g_bLanMode = TRUE;
    int preselected = -1;
    m_password = [&](CSetupPasswordDlg& dlg) -> INT_PTR
    {
        preselected = dlg.m_nLevel;
        dlg.CheckRadioButton(1346, 1348, 1348); // Level 1
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(1348, BN_CLICKED), 0);
        dlg.SetDlgItemText(135, "1234");
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
        return IDCANCEL; // only if OK did not end it
    };
    bool closedByPage = false;
    m_sheet = [&](CRemoteSetupSheet& sheet) -> INT_PTR
    {
        EXPECT_TRUE(fs::exists(Local("DPassword.ini")));
        // The active page's Close button ends the sheet.
        CPropertyPage* page = sheet.GetActivePage();
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        if (page)
            page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SETUP_PAGE_CLOSE, BN_CLICKED),
                              LPARAM(page->GetDlgItem(IDC_SETUP_PAGE_CLOSE)->m_hWnd));
        closedByPage = true;
        return IDCANCEL;
    };
    CRemoteSetupLauncher launcher;
    launcher.Run(nullptr);
    EXPECT_TRUE(closedByPage);
    EXPECT_EQ(preselected, CSetupPasswordDlg::RADIO_LEVEL2); // "User1" in the site's file
    EXPECT_EQ(m_console.m_nLevel, CSetupPasswordDlg::RADIO_LEVEL1);
    EXPECT_TRUE(m_console.m_bSecureSearch);
    EXPECT_FALSE(g_bRemoteSetupRunning);
    EXPECT_EQ(g_pRemoteSetupSheet, nullptr);
    const std::string log = CommandLog();
    const size_t enter = log.find("844 user=Level 1 category=Setup message=Enter");
    const size_t exit = log.find("844 user=Level 1 category=Setup message=Exit");
    EXPECT_NE(enter, std::string::npos) << log;
    EXPECT_NE(exit, std::string::npos) << log;
    EXPECT_LT(enter, exit);
    for (const char* name : {"DPassword.ini", "DPassword.dat", "PSUser1.Dat", "PSUser2.Dat"})
        EXPECT_FALSE(fs::exists(Local(name))) << name;
}

TEST_F(RemoteSetupTest, ThreeWrongPasswordsCancelWithoutSheetOrRecords)
{
    SeedPasswords();
    OpenSite("4.130 Patch5 Alpha1");
    int tries = 0;
    m_password = [&](CSetupPasswordDlg& dlg) -> INT_PTR
    {
        // The language file's texts unlock nothing: there is no master password.
        for (const char* entry : {"9999", "_IDS_MSG_PWROOT", "_ids_msg_pwroot", "1234"})
        {
            if (!dlg.m_hWnd || !dlg.IsWindowVisible())
                break;
            ++tries;
            dlg.SetDlgItemText(135, entry);
            dlg.SendMessage(WM_COMMAND, IDOK, 0);
        }
        return IDOK;
    };
    RunThrough();
    EXPECT_EQ(tries, 3);
    EXPECT_FALSE(m_sheetShown);
    EXPECT_EQ(CommandLog().find("844 "), std::string::npos);
    EXPECT_FALSE(fs::exists(Local("DPassword.ini")));
}

TEST_F(RemoteSetupTest, AFailedDownloadNeverUsesAStaleCopy)
{
    SeedPasswords();
    OpenSite("4.130 Patch5 Alpha1", {"--refuse-file", "DPassword.ini"});
    // A copy of an earlier run that would let "1234" in.
    fs::create_directories(Local(""));
    fs::copy_file(m_dir / "data" / "DPassword.ini", Local("DPassword.ini"));
    RunThrough(); // with "1234"
    EXPECT_FALSE(m_sheetShown);
    ASSERT_EQ(m_boxes.size(), 1U);
    // Said as a failed download, not as a site without a password.
    EXPECT_EQ(m_boxes[0], Key("_IDS_SETUPPASSWORD_DOWNLOAD_FAIL"));
    EXPECT_FALSE(fs::exists(Local("DPassword.ini")));
}

TEST_F(RemoteSetupTest, NoAuditRecordsUnlessTheSiteAsksAndCanTakeThem)
{
    const struct
    {
        const char* version;
        const char* logWord;
    } cases[] = {{"4.130 Patch3 Alpha9", "1"}, {"4.130 Patch4 Alpha1", "0"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        fs::remove_all(m_dir / "data");
        fs::remove(CommandLogPath());
        SeedPasswords();
        OpenSite(c.version, {"--remote-setup-log", c.logWord});
        RunThrough();
        EXPECT_EQ(CommandLog().find("844 "), std::string::npos);
        CloseSite();
    }
}

// The version text compared byte by byte, as sites have always been told apart here, decides
// which sites cannot take the recording page: "10.0" sorts before "4.010 Patch 1".
TEST_F(RemoteSetupTest, RecordingPageIsGreyedUpToItsVersion)
{
    const struct
    {
        const char* version;
        bool greyed;
    } cases[] = {{"4.010", true},          {"4.010 Patch 1", true}, {"4.010 Patch 1 Alpha2", false},
                 {"4.010 Patch 2", false}, {"4.020", false},        {"10.0", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        OpenSite(c.version);
        bool enabled = true;
        m_sheet = [&](CRemoteSetupSheet& sheet) -> INT_PTR
        {
            const int index = sheet.GetPageIndex(sheet.m_pRecording.get());
            enabled = !sheet.m_tabCtrl.m_hWnd || sheet.m_tabCtrl.IsItemEnabled(index);
            sheet.CloseSheet();
            return IDOK;
        };
        {
            CRemoteSetupSheet sheet("Setup Site", nullptr, 5);
            sheet.DoModal();
        }
        EXPECT_EQ(!enabled, c.greyed);
        CloseSite();
    }
}

// The console ends the run from outside when the site goes away, and then shows its own box
// before the modal loops return: the local password files are gone before that box.
TEST_F(RemoteSetupTest, TheSheetClosedFromOutsideEndsWithoutItsPages)
{
    SeedPasswords();
    OpenSite("4.130 Patch5 Alpha1");
    CRemoteSetupLauncher launcher;
    bool closed = false;
    std::vector<std::string> leftWhileBoxOpen;
    const auto closeFromOutside = [&]
    {
        launcher.CloseSheet(); // as the console does when the site goes away
        for (const char* name : {"DPassword.ini", "PSUser1.Dat"})
            if (fs::exists(Local(name)))
                leftWhileBoxOpen.emplace_back(name);
    };
    m_sheet = [&](CRemoteSetupSheet& sheet) -> INT_PTR
    {
        EXPECT_TRUE(g_bRemoteSetupRunning);
        EXPECT_TRUE(launcher.IsSheetOpen());
        EXPECT_TRUE(fs::exists(Local("DPassword.ini")));
        WriteAll(Local("PSUser1.Dat"), std::string(RIGHTS_SIZE, '\1'));
        closeFromOutside();
        closed = !sheet.IsWindowVisible();
        return IDCANCEL;
    };
    RunThrough(&launcher);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(leftWhileBoxOpen.empty()) << leftWhileBoxOpen.front();
    EXPECT_FALSE(launcher.IsSheetOpen());
    EXPECT_FALSE(g_bRemoteSetupRunning);
    EXPECT_FALSE(fs::exists(Local("DPassword.ini")));
    const std::string log = CommandLog();
    EXPECT_NE(log.find("message=Exit"), std::string::npos) << log;

    // The site goes while the password is still asked: the dialog ends, no sheet follows even
    // for a password accepted afterwards, and the fetched file is gone at once.
    m_sheetShown = false;
    bool passwordEnded = false;
    m_password = [&](CSetupPasswordDlg& dlg) -> INT_PTR
    {
        EXPECT_TRUE(fs::exists(Local("DPassword.ini")));
        closeFromOutside();
        passwordEnded = !dlg.IsWindowVisible();
        dlg.SetDlgItemText(135, "1234");
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
        return IDOK;
    };
    RunThrough(&launcher);
    EXPECT_TRUE(passwordEnded);
    EXPECT_FALSE(m_sheetShown);
    EXPECT_TRUE(leftWhileBoxOpen.empty()) << leftWhileBoxOpen.front();
    EXPECT_FALSE(fs::exists(Local("DPassword.ini")));
}

TEST_F(RemoteSetupTest, ExitGoesToTheSiteOfEnterOrNowhere)
{
    SeedPasswords();
    OpenSite("4.130 Patch5 Alpha1");
    std::string logWhileOpen;
    m_sheet = [&](CRemoteSetupSheet& sheet) -> INT_PTR
    {
        logWhileOpen = CommandLog();
        // The site's session goes while the sheet is open, and another one becomes current.
        g_pServiceManager = nullptr;
        m_session.reset();
        Connect();
        EXPECT_TRUE(m_session->LoadSetupFromSite(&m_session->m_LogOptions, ST_cfgLogOption));
        sheet.CloseSheet();
        return IDOK;
    };
    RunThrough();
    EXPECT_NE(logWhileOpen.find("message=Enter"), std::string::npos) << logWhileOpen;
    // "Exit" belongs to the session that went; the current one is another.
    EXPECT_EQ(CommandLog().find("message=Exit"), std::string::npos);
}

TEST_F(RemoteSetupTest, LevelWithoutAPasswordIsNotOpened)
{
    SeedPasswords();
    OpenSite("4.130 Patch5 Alpha1");
    m_password = [&](CSetupPasswordDlg& dlg) -> INT_PTR
    {
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(1347, BN_CLICKED), 0); // Level 3: none stored
        dlg.SetDlgItemText(135, "");
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(dlg.IsWindowVisible());
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(1346, BN_CLICKED), 0); // Level 2: "2222"
        dlg.SetDlgItemText(135, "2222");
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
        return IDCANCEL;
    };
    RunThrough();
    EXPECT_TRUE(m_sheetShown);
    EXPECT_EQ(m_console.m_nLevel, CSetupPasswordDlg::RADIO_LEVEL2);
    ASSERT_EQ(m_boxes.size(), 1U);
    EXPECT_EQ(m_boxes[0], Key("_IDS_MSG_PD_INVALID_MSG"));
}

TEST_F(RemoteSetupTest, SiteWithoutLevelOnePasswordGetsOneConfirmedTwice)
{
    fs::create_directories(m_dir / "data");
    WriteAll(m_dir / "data" / "DPassword.ini", std::string("[init]\r\nUser=User3\r\ndata1=\r\n"));
    OpenSite("4.130 Patch5 Alpha1");
    std::string afterMismatch;
    AfxSetMessageBoxHook(
        [this](const AfxMessageBoxInfo& info)
        {
            m_boxes.push_back(info.text);
            return info.text == Key("_IDS_MSG_PD_CREATE_MSG") ? IDYES : IDOK;
        });
    m_password = [&](CSetupPasswordDlg& dlg) -> INT_PTR
    {
        dlg.SetDlgItemText(135, "1111");
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(dlg.m_bConfirm);
        dlg.SetDlgItemText(135, "2222");
        dlg.SendMessage(WM_COMMAND, IDOK, 0); // mismatch: the first entry is back
        CString text;
        dlg.GetDlgItemText(135, text);
        afterMismatch = std::string(text);
        dlg.SetDlgItemText(135, "1111");
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(dlg.m_bConfirm);
        dlg.SetDlgItemText(135, "1111");
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
        return IDCANCEL;
    };
    bool sheetShown = false;
    m_sheet = [&](CRemoteSetupSheet& sheet) -> INT_PTR
    {
        sheetShown = true;
        CQProfile local(CQProfile::SITE_PASSWORD_FILE);
        const std::string path = Local("DPassword.ini").string();
        local.SetProfileName(path.c_str());
        EXPECT_TRUE(local.CheckPasswd(1, "1111"));
        sheet.CloseSheet();
        return IDOK;
    };
    CRemoteSetupLauncher launcher;
    launcher.Run(nullptr);
    EXPECT_TRUE(sheetShown);
    EXPECT_EQ(afterMismatch, "1111");
    EXPECT_NE(std::find(m_boxes.begin(), m_boxes.end(), Key("_IDS_MSG_PD_MISMATCH_MSG")),
              m_boxes.end());
}

TEST_F(RemoteSetupTest, KeypadEditsThePassword)
{
    SeedPasswords();
    OpenSite("4.130 Patch5 Alpha1");
    std::vector<std::string> texts;
    m_password = [&](CSetupPasswordDlg& dlg) -> INT_PTR
    {
        dlg.GetDlgItem(135)->SetFocus();
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(135, EN_SETFOCUS), 0);
        const auto press = [&](std::initializer_list<UINT> keys)
        {
            for (UINT key : keys)
                dlg.SendMessage(WM_COMMAND, MAKEWPARAM(key, BN_CLICKED), 0);
            CString text;
            dlg.GetDlgItemText(135, text);
            texts.emplace_back(text);
        };
        press({1327, 1328, 1329, 1330, 1343, 1341}); // 1 2 3 4 0 back
        press({1342, 1335});                         // , 9
        press({1340});                               // Del
        press({1341});                               // back on nothing
        press({1327, 1328, 1329, 1330});
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
        return IDCANCEL;
    };
    RunThrough();
    EXPECT_EQ(texts, (std::vector<std::string>{"1234", "1234,9", "", "", "1234"}));
    EXPECT_TRUE(m_sheetShown);
}

// The skinned dialog: the face's size, every keypad key a skin button at its place, and a click
// on a key (press and release of the pointer) types into the box after what was typed there.
TEST_F(RemoteSetupTest, SkinnedPasswordDialogTakesItsFaceAndKeypadFromTheSkin)
{
    tagSETUPPASSWORDSKIN skin{};
    skin.dialog = {0, 0, 400, 516, 300, 200};
    skin.keypad = {170, 33, 637, 397, 99, 105};
    for (int k = 0; k < tagSETUPPASSWORDSKIN::KEYS; ++k)
        skin.keys[k] = {175 + 30 * (k % 3), 40 + 21 * (k / 3), 20 + 116 * (k % 3), 20, 28, 19};
    const struct
    {
        const char* folder;
        bool skinned;
    } cases[] = {{NORVALE_SKIN_DIR "/image", true}, {NORVALE_SKIN_DIR "/none", false}};
    SeedPasswords();
    OpenSite("4.130 Patch5 Alpha1");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.folder);
        skin.strImageFolder = c.folder;
        m_console.m_pSkin = &skin;
        CRect client, key2;
        bool keysAreSkinButtons = true;
        std::string typed;
        m_password = [&](CSetupPasswordDlg& dlg) -> INT_PTR
        {
            dlg.GetClientRect(&client);
            for (int k = 0; k < CSetupPasswordDlg::KEYS; ++k)
                keysAreSkinButtons &= dlg.m_aKeys[size_t(k)].m_hWnd != nullptr;
            if (!c.skinned)
                return IDCANCEL;
            // The key's place against the password box's (12, 54) from the template.
            CRect box;
            dlg.GetDlgItem(135)->GetWindowRect(&box);
            dlg.m_aKeys[2].GetWindowRect(&key2);
            key2.OffsetRect(12 - box.left, 54 - box.top);
            dlg.GetDlgItem(135)->SetFocus();
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(135, EN_SETFOCUS), 0);
            dlg.SetDlgItemText(135, "1"); // typed, the box keeping the focus
            for (int k : {2, 2, 2})       // the key "2" three times
            {
                dlg.m_aKeys[size_t(k)].SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
                dlg.m_aKeys[size_t(k)].SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
            }
            CString text;
            dlg.GetDlgItemText(135, text);
            typed = std::string(text);
            return IDCANCEL;
        };
        RunThrough();
        EXPECT_EQ(keysAreSkinButtons, c.skinned);
        if (c.skinned)
        {
            EXPECT_EQ(client.Size(), CSize(300, 200));
            EXPECT_EQ(key2, CRect(235, 40, 263, 59));
            EXPECT_EQ(typed, "1222");
        }
    }
    m_console.m_pSkin = nullptr;
}

// However the operator leaves the sheet (its pages' Close buttons of either id, Escape on a page
// or on the tab row, the title bar's close or the window manager's close key, which both arrive
// as WM_CLOSE), it ends through its own close path: no page is applied and no password or rights
// copy stays.
TEST_F(RemoteSetupTest, TheSheetEndsByEveryPathWithoutApplyingAndWithoutCopies)
{
    SeedPasswords("User1");
    OpenSite("4.130 Patch5 Alpha1");
    // The page's keys go through the window layer's own pre-translation, as typed keys do.
    const auto typeKey = [](HWND target, WPARAM key)
    {
        ::PostMessage(target, WM_KEYDOWN, key, 0);
        win::DispatchPending(&AfxPreTranslateMessage);
    };
    const struct
    {
        const char* name;
        std::function<void(CRemoteSetupSheet&)> leave;
    } paths[] = {
        {"page Close",
         [](CRemoteSetupSheet& sheet)
         {
             sheet.GetActivePage()->SendMessage(
                 WM_COMMAND, MAKEWPARAM(IDC_SETUP_PAGE_CLOSE, BN_CLICKED),
                 LPARAM(sheet.GetActivePage()->GetDlgItem(IDC_SETUP_PAGE_CLOSE)->m_hWnd));
         }},
        {"Escape on a page", [&](CRemoteSetupSheet& sheet)
         { typeKey(sheet.GetActivePage()->GetDlgItem(IDC_SETUP_PAGE_CLOSE)->m_hWnd, VK_ESCAPE); }},
        {"Escape on the tabs", [&](CRemoteSetupSheet& sheet)
         { typeKey(HWND(sheet.SendMessage(PSM_GETTABCONTROL)), VK_ESCAPE); }},
        {"title bar", [](CRemoteSetupSheet& sheet) { sheet.SendMessage(WM_CLOSE); }},
        {"Cancel command", [](CRemoteSetupSheet& sheet)
         { sheet.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }},
    };
    for (const auto& path : paths)
    {
        SCOPED_TRACE(path.name);
        bool ended = false, copiesWhileOpen = false;
        WriteAll(m_dir / "data" / "PSUser1.Dat", std::string(RIGHTS_SIZE, '\1'));
        m_sheet = [&](CRemoteSetupSheet& sheet) -> INT_PTR
        {
            copiesWhileOpen =
                fs::exists(Local("DPassword.ini")) && fs::exists(Local("PSUser1.Dat"));
            // Their owner's alone while they are there.
            for (const char* name : {"DPassword.ini", "PSUser1.Dat"})
                EXPECT_EQ(fs::status(Local(name)).permissions() & fs::perms::all,
                          fs::perms::owner_read | fs::perms::owner_write)
                    << name;
            path.leave(sheet);
            // Ended through its close path: hidden, its window still there for DoModal, and the
            // copies gone at once, not when the sheet object goes.
            ended = sheet.m_hWnd && !sheet.IsWindowVisible() &&
                    !fs::exists(Local("DPassword.ini")) && !fs::exists(Local("PSUser1.Dat"));
            return -2; // what DoModal answers when nothing above ended the sheet
        };
        m_password = [](CSetupPasswordDlg& dlg) -> INT_PTR
        {
            dlg.SetDlgItemText(135, "2222");
            dlg.SendMessage(WM_COMMAND, IDOK, 0);
            return IDCANCEL;
        };
        RunThrough();
        EXPECT_TRUE(copiesWhileOpen);
        EXPECT_TRUE(ended);
        EXPECT_FALSE(fs::exists(Local("DPassword.ini")));
        EXPECT_FALSE(fs::exists(Local("DPassword.dat")));
        EXPECT_FALSE(fs::exists(Local("PSUser1.Dat")));
    }
}

// A user who may use none of the pages gets a sheet without tabs: its Close button is still there.
TEST_F(RemoteSetupTest, ASheetWithoutPagesKeepsAWayOut)
{
    UmTable table = UmDefaultTable();
    table.users.push_back({9, "setup", "setup9", std::string(52, '0')});
    UmServer server(table);
    ASSERT_TRUE(server.Start());
    OpenSite("5.0");
    g_bLanMode = TRUE;
    auto client = std::make_unique<CUserManagementClient>("127.0.0.1", server.Port());
    ASSERT_TRUE(client->Login("setup", "setup9"));
    const int savedSite = g_nCurrentSite;
    g_nCurrentSite = 0;
    g_abUserMgmtSite[0] = TRUE;
    g_apUserMgmtClient[0] = client.get();
    int pages = -1;
    bool closeShown = false, ended = false;
    m_sheet = [&](CRemoteSetupSheet& sheet) -> INT_PTR
    {
        pages = sheet.GetPageCount();
        CWnd* close = sheet.GetDlgItem(IDCANCEL);
        closeShown = close && close->IsWindowVisible();
        if (close)
            sheet.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(close->m_hWnd));
        ended = !sheet.IsWindowVisible();
        return -2;
    };
    CRemoteSetupLauncher launcher;
    launcher.Run(nullptr);
    g_apUserMgmtClient[0] = nullptr;
    g_abUserMgmtSite[0] = FALSE;
    g_nCurrentSite = savedSite;
    EXPECT_EQ(pages, 0);
    EXPECT_TRUE(closeShown);
    EXPECT_TRUE(ended);
    client.reset();
    server.Stop();
}

// A window that counts its timer ticks and repaints, as the console's clock does, and the ticks
// that found a watched window taking no input.
class TickingWindow : public CWnd
{
public:
    int ticks = 0, paints = 0, ticksWatchedDisabled = 0;
    HWND watched = nullptr;
    // Paint at each tick rather than when the window system next repaints (it gathers repaints
    // for a few milliseconds): a short wait then shows its paints within the wait itself.
    bool paintAtTick = false;

protected:
    void OnTimer(UINT_PTR)
    {
        ++ticks;
        if (watched && !::IsWindowEnabled(watched))
            ++ticksWatchedDisabled;
        Invalidate();
        if (paintAtTick)
            UpdateWindow();
    }
    void OnPaint()
    {
        PAINTSTRUCT ps;
        ::BeginPaint(m_hWnd, &ps);
        ++paints;
        ::EndPaint(m_hWnd, &ps);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TickingWindow, CWnd)
ON_WM_TIMER()
ON_WM_PAINT()
END_MESSAGE_MAP()

// A window that counts the clicks it takes.
class ClickCountingWindow : public CWnd
{
public:
    int clicks = 0;

protected:
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override
    {
        if (msg == WM_LBUTTONDOWN)
            ++clicks;
        return CWnd::WindowProc(msg, w, l);
    }
};

// A site that answers Setup's password file 5 s late: the windows tick and repaint meanwhile, the
// waiting dialog takes no input, and the file still arrives.
TEST_F(RemoteSetupTest, ASlowSiteLeavesTheWindowsPaintingWhileSetupWaits)
{
    SeedPasswords();
    OpenSite("4.130 Patch5 Alpha1", {"--fault", "late:5000@400"});
    SetProtocolTimeoutScale(1.0); // the late reply comes well inside the real 30 s
    TickingWindow clock;
    ASSERT_TRUE(clock.CreateEx(0, AfxRegisterWndClass(0), "clock", WS_POPUP | WS_VISIBLE, 0, 0, 120,
                               40, nullptr, nullptr));
    constexpr UINT kTickMs = 200;
    clock.SetTimer(1, kTickMs, nullptr);
    ClickCountingWindow dialog;
    ASSERT_TRUE(dialog.CreateEx(0, AfxRegisterWndClass(0), "waiting", WS_POPUP | WS_VISIBLE, 0, 50,
                                120, 40, nullptr, nullptr));
    CSessionSetupSite site(m_session.get(), &dialog);
    const int ticksBefore = clock.ticks, paintsBefore = clock.paints;
    const BOOL fetched = site.DownloadFile("DPassword.ini", 0x1000);
    EXPECT_TRUE(fetched);
    EXPECT_GE(clock.ticks - ticksBefore, 10); // 5 s of 200 ms ticks, with room for a slow machine
    EXPECT_GE(clock.paints - paintsBefore, 5);
    EXPECT_TRUE(dialog.IsWindowEnabled());
    // While a request runs the waiting window takes no input, and is left as it was (a disabled
    // window would repaint every control before and after each request).
    BOOL enabledDuring = FALSE;
    HANDLE clicked = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    QTimer::singleShot(0,
                       [&]
                       {
                           QTest::mouseClick(AfxWidgetOf(dialog.m_hWnd)->windowHandle(),
                                             Qt::LeftButton, {}, QPoint(10, 10));
                           SetEvent(clicked);
                       });
    RunSessionRequest( // the wait every request of the site makes
        m_session.get(), &dialog,
        [&](CServiceManager&)
        {
            WaitForSingleObject(clicked, INFINITE);
            enabledDuring = ::IsWindowEnabled(dialog.m_hWnd);
            return TRUE;
        });
    CloseHandle(clicked);
    EXPECT_TRUE(enabledDuring);
    EXPECT_EQ(dialog.clicks, 0);
    clock.KillTimer(1);
    clock.DestroyWindow();
    dialog.DestroyWindow();
}

// The site's password file hashes its passwords with the most work the station accepts: the
// check of a typed password runs while the windows tick and repaint, and the dialog takes no
// second OK meanwhile.
TEST_F(RemoteSetupTest, ThePasswordCheckLeavesTheWindowsPaintingAndTakesNoInput)
{
    SeedPasswords();
    OpenSite("4.130 Patch5 Alpha1");
    TickingWindow clock;
    ASSERT_TRUE(clock.CreateEx(0, AfxRegisterWndClass(0), "clock", WS_POPUP | WS_VISIBLE, 0, 0, 120,
                               40, nullptr, nullptr));
    // Far shorter than one check of the station's own hash work.
    constexpr UINT kTickMs = 1;
    clock.paintAtTick = true;
    clock.SetTimer(1, kTickMs, nullptr);
    // A check is a few tens of milliseconds: on a machine too busy to give the window's thread
    // a turn within one, a second wrong password (the dialog takes two before it gives up) is
    // checked too. A thread that waits on the check without pumping ticks in neither.
    constexpr int kAttempts = 2;
    int ticks = 0, paints = 0, allTicks = 0, ticksDisabled = 0, enabledAfter = 0, attempts = 0;
    m_password = [&](CSetupPasswordDlg& dlg) -> INT_PTR
    {
        for (int attempt = 0; attempt < kAttempts && (ticks < 1 || paints < 1); ++attempt)
        {
            clock.watched = dlg.m_hWnd;
            // A wrong password: checked and refused, with nothing else that would wait.
            dlg.SetDlgItemText(135, "9999");
            const int ticksBefore = clock.ticks, paintsBefore = clock.paints,
                      disabledBefore = clock.ticksWatchedDisabled;
            dlg.SendMessage(WM_COMMAND, IDOK, 0);
            clock.watched = nullptr;
            ticks = clock.ticks - ticksBefore;
            paints = clock.paints - paintsBefore;
            allTicks += ticks;
            ticksDisabled += clock.ticksWatchedDisabled - disabledBefore;
            enabledAfter += dlg.IsWindowEnabled() ? 1 : 0;
            attempts = attempt + 1;
        }
        return IDCANCEL;
    };
    RunThrough();
    clock.KillTimer(1);
    clock.DestroyWindow();
    EXPECT_FALSE(m_sheetShown);
    EXPECT_EQ(m_boxes, std::vector<std::string>(size_t(attempts), Key("_IDS_MSG_PD_INVALID_MSG")));
    EXPECT_GE(ticks, 1);
    EXPECT_GE(paints, 1) << ticks << " ticks";
    // Each check held the dialog disabled throughout, and gave it back enabled.
    EXPECT_EQ(ticksDisabled, allTicks);
    EXPECT_EQ(enabledAfter, attempts);
}

CServiceManager* s_pReleasing = nullptr;

// The session goes away while a request waits on it (the site dropped and the console released
// it from within the wait): the request ends at once and the session is deleted only after it.
TEST_F(RemoteSetupTest, ASessionReleasedDuringAWaitEndsTheRequestFirst)
{
    OpenSite("4.130 Patch5 Alpha1", {"--fault", "silence@400"});
    AfxEnsureApplication(); // a window program, whose waits pump
    CSessionSetupSite site(m_session.get());
    // Releasing the session from the user-interface thread while the request waits, as the
    // console's disconnect handler does when it runs inside the wait.
    UINT_PTR timer = ::SetTimer(nullptr, 0, 300,
                                [](HWND, UINT, UINT_PTR id, DWORD)
                                {
                                    ::KillTimer(nullptr, id);
                                    g_pServiceManager = nullptr;
                                    delete s_pReleasing;
                                    s_pReleasing = nullptr;
                                });
    s_pReleasing = m_session.release();
    const BOOL fetched = site.DownloadFile("DPassword.ini", 0x1000);
    ::KillTimer(nullptr, timer);
    EXPECT_FALSE(fetched);
    EXPECT_EQ(s_pReleasing, nullptr); // deleted inside the wait, after the request ended
}

// A dialog a page runs over the sheet (the system page's backup schedules) ends with the sheet
// when the site goes away: it never outlives the sheet or its site.
constexpr UINT kPageDialogTemplate = 9911;
const AFX_DLGTEMPLATE kPageDialog = {
    kPageDialogTemplate, "Page dialog", 200, 100, 0, 0, nullptr, 0, {}};
const AFX_DLGTEMPLATE_REGISTRAR kPageDialogRegistrar(kPageDialog);

TEST_F(RemoteSetupTest, APageDialogEndsWithTheSheet)
{
    SeedPasswords();
    OpenSite("4.130 Patch5 Alpha1");
    CRemoteSetupLauncher launcher;
    INT_PTR dialogResult = 0;
    bool sheetEnded = false;
    CDialog pageDialog(kPageDialogTemplate);
    m_sheet = [&](CRemoteSetupSheet& sheet) -> INT_PTR
    {
        dialogResult = RunPageDialog(pageDialog);
        sheetEnded = !sheet.IsWindowVisible();
        return -2;
    };
    AfxSetModalHook(
        [&](CWnd& window) -> INT_PTR
        {
            if (auto* dlg = dynamic_cast<CSetupPasswordDlg*>(&window))
            {
                dlg->SetDlgItemText(135, "1234");
                dlg->SendMessage(WM_COMMAND, IDOK, 0);
                return IDCANCEL;
            }
            if (auto* sheet = dynamic_cast<CRemoteSetupSheet*>(&window))
                return m_sheet(*sheet);
            launcher.CloseSheet(); // the site went away while the page's dialog was open
            return IDOK;
        });
    launcher.Run(nullptr);
    EXPECT_EQ(dialogResult, IDCANCEL);
    EXPECT_TRUE(sheetEnded);
    EXPECT_FALSE(launcher.IsSheetOpen());
}

// Copies a run left behind (the program was ended under the sheet) go at the next start and at
// the program's end, from every site's folder; other files stay.
TEST_F(RemoteSetupTest, StationStartAndEndDeleteEverySitesPasswordCopies)
{
    const fs::path remote = m_dir / "station" / "remote";
    for (const char* site : {"100-000", "200-000"})
    {
        fs::create_directories(remote / site);
        for (const char* name :
             {"DPassword.ini", "dpassword.DAT", "PSUser1.Dat", "psuser2.dat", "CCSetup.dat"})
            WriteAll(remote / site / name, std::string("x"));
    }
    DeleteStationPasswordCopies();
    for (const char* site : {"100-000", "200-000"})
    {
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(remote / site))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"CCSetup.dat"}) << site;
    }
}

// A page of the sheet by its class; null when the sheet does not have it.
template <class Page> Page* FindPage(CRemoteSetupSheet& sheet)
{
    for (int i = 0; i < sheet.GetPageCount(); ++i)
        if (auto* page = dynamic_cast<Page*>(sheet.GetPage(i)))
            return page;
    return nullptr;
}

void Click(CWnd& page, UINT nID)
{
    page.SendMessage(WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED),
                     LPARAM(page.GetDlgItem(nID)->GetSafeHwnd()));
}

TEST_F(RemoteSetupTest, SiteInformationPageStoresItsEditsAndOpensTheSiteLog)
{
    SeedPasswords();
    // The log query's records come late: they are awaited under the console's wait popup (come
    // while the query goes out, they need none).
    OpenSite("4.130 Patch5 Alpha1", {"--fault", "late:500@842"});
    bool driven = false;
    m_sheet = [&](CRemoteSetupSheet& sheet) -> INT_PTR
    {
        auto* page = FindPage<CRemoteSiteInfo>(sheet);
        if (page && sheet.SetActivePage(page) && page->GetModel())
        {
            driven = true;
            page->SetDlgItemText(CRemoteSiteInfo::IDC_LOCATION, "North gate");
            page->CheckDlgButton(CRemoteSiteInfo::IDC_MOTION_BOX, BST_CHECKED);
            Click(*page, CRemoteSiteInfo::IDC_SEND);
            const auto stored = ReadAll<std::vector<BYTE>>(
                SiteFile(SetupManager::GetFileNameFromTypeName(ST_cfgSiteDesc)));
            const tagSITEDESC& desc = page->GetModel()->Description();
            EXPECT_STREQ(desc.szLocation, "North gate");
            EXPECT_EQ(desc.byShowMotionBox, 1);
            EXPECT_EQ(stored, std::vector<BYTE>(reinterpret_cast<const BYTE*>(&desc),
                                                reinterpret_cast<const BYTE*>(&desc + 1)));

            // The log window holds the sheet until it closes.
            Click(*page, CRemoteSiteInfo::IDC_LOG_VIEW);
            CLogViewDlg* log = page->GetLogView();
            EXPECT_NE(log, nullptr);
            EXPECT_FALSE(sheet.IsWindowEnabled());
            // It asks the console: the wait popup while the site answers a query.
            if (log)
                log->Search();
            EXPECT_EQ(m_logConsole.m_popups.size(), 1u) << "the console's wait popup";
            if (log)
                log->SendMessage(WM_CLOSE);
            EXPECT_TRUE(sheet.IsWindowEnabled());
        }
        sheet.CloseSheet();
        return IDOK;
    };
    RunThrough();
    EXPECT_TRUE(driven);
    EXPECT_NE(CommandLog().find("System Info setup change"), std::string::npos);
    EXPECT_TRUE(m_boxes.empty());
}

// Return typed in a page's field ends nothing: the sheet stays open with the edit, which the
// page's Send then stores.
TEST_F(RemoteSetupTest, EnterInAPagesFieldKeepsTheSheetAndItsEdits)
{
    SeedPasswords();
    OpenSite("4.130 Patch5 Alpha1");
    const fs::path stored = SiteFile(SetupManager::GetFileNameFromTypeName(ST_cfgSiteDesc));
    const std::string before = ReadAll(stored);
    bool driven = false;
    m_sheet = [&](CRemoteSetupSheet& sheet) -> INT_PTR
    {
        auto* page = FindPage<CRemoteSiteInfo>(sheet);
        if (page && sheet.SetActivePage(page) && page->GetModel())
        {
            driven = true;
            CWnd* location = page->GetDlgItem(CRemoteSiteInfo::IDC_LOCATION);
            auto* field = AfxWidgetOf(location->m_hWnd)->findChild<QLineEdit*>();
            location->SetFocus();
            QTest::keyClicks(field, "North gate");
            QTest::keyClick(field, Qt::Key_Return);
            EXPECT_TRUE(sheet.IsWindowVisible()) << "the sheet ended";
            CString text;
            page->GetDlgItemText(CRemoteSiteInfo::IDC_LOCATION, text);
            EXPECT_STREQ(text, "North gate");
            EXPECT_EQ(ReadAll(stored), before);
            Click(*page, CRemoteSiteInfo::IDC_SEND);
            EXPECT_STREQ(page->GetModel()->Description().szLocation, "North gate");
        }
        sheet.CloseSheet();
        return IDOK;
    };
    RunThrough();
    EXPECT_TRUE(driven);
    EXPECT_NE(ReadAll(stored), before);
    EXPECT_TRUE(m_boxes.empty());
}

// A description that did not load is never stored; one the site refused is reported.
TEST_F(RemoteSetupTest, SiteInformationPageReportsWhatTheSiteDidNotGiveOrTake)
{
    const struct
    {
        const char* option;
        const char* box; // the text the operator is shown
        bool editable;
    } cases[] = {{"--refuse-setup", "_IDS_SETUP_LOAD_FAILED", false},
                 {"--refuse-store", "_IDS_SETUP_SEND_FAILED", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.option);
        TearDown();
        SetUp();
        SeedPasswords();
        OpenSite("4.130 Patch5 Alpha1", {c.option, std::to_string(ST_cfgSiteDesc)});
        const auto before = ReadAll<std::vector<BYTE>>(
            SiteFile(SetupManager::GetFileNameFromTypeName(ST_cfgSiteDesc)));
        bool driven = false;
        m_sheet = [&](CRemoteSetupSheet& sheet) -> INT_PTR
        {
            auto* page = FindPage<CRemoteSiteInfo>(sheet);
            if (page && sheet.SetActivePage(page))
            {
                driven = true;
                EXPECT_EQ(bool(page->GetDlgItem(CRemoteSiteInfo::IDC_LOCATION)->IsWindowEnabled()),
                          c.editable);
                page->SetDlgItemText(CRemoteSiteInfo::IDC_LOCATION, "Changed");
                Click(*page, CRemoteSiteInfo::IDC_SEND);
            }
            sheet.CloseSheet();
            return IDOK;
        };
        RunThrough();
        EXPECT_TRUE(driven);
        EXPECT_EQ(ReadAll<std::vector<BYTE>>(
                      SiteFile(SetupManager::GetFileNameFromTypeName(ST_cfgSiteDesc))),
                  before);
        EXPECT_NE(std::find(m_boxes.begin(), m_boxes.end(), Key(c.box)), m_boxes.end());
        CloseSite();
    }
}

TEST_F(RemoteSetupTest, SystemPageStoresItsEdits)
{
    TempHome home; // the page writes the station's display type
    SeedPasswords();
    OpenSite("4.130 Patch5 Alpha1");
    bool driven = false;
    m_sheet = [&](CRemoteSetupSheet& sheet) -> INT_PTR
    {
        auto* page = FindPage<CRemoteSystem>(sheet);
        if (page && sheet.SetActivePage(page) && page->GetModel())
        {
            driven = true;
            page->CheckDlgButton(CRemoteSystem::IDC_WATERMARK, BST_CHECKED);
            page->CheckDlgButton(CRemoteSystem::IDC_SHUTDOWN_FIRST + 3, BST_CHECKED);
            Click(*page, CRemoteSystem::IDC_SEND);
            EXPECT_EQ(page->GetModel()->Watermark().nUse, 1);
            EXPECT_EQ(page->GetModel()->System().byShutdownUse[3], 1);
            const auto system = ReadAll<std::vector<BYTE>>(SiteFile("sSystem.dat"));
            const tagSYSTEMSETUP& body = page->GetModel()->System();
            EXPECT_TRUE(system.size() == sizeof(tagSYSTEMFILE) &&
                        std::memcmp(system.data() + sizeof(tagSYSFILEHEADER), &body, sizeof body) ==
                            0);
            const auto watermark = ReadAll<std::vector<BYTE>>(
                SiteFile(SetupManager::GetFileNameFromTypeName(ST_cfgWatermark)));
            EXPECT_TRUE(watermark.size() == sizeof(tagWATERMARK) &&
                        std::memcmp(watermark.data(), &page->GetModel()->Watermark(),
                                    sizeof(tagWATERMARK)) == 0);
        }
        sheet.CloseSheet();
        return IDOK;
    };
    RunThrough();
    DDrawCloseSurfaces(); // the page started the renderer again with the display type
    EXPECT_TRUE(driven);
    EXPECT_TRUE(m_boxes.empty());
}

// The system page's backup schedules, open over the sheet when the site goes away, end with the
// sheet: they are not left showing a site that is gone.
TEST_F(RemoteSetupTest, TheBackupSchedulesEndWithTheSheetWhenTheSiteGoes)
{
    TempHome home; // the page writes the station's display type
    SeedPasswords();
    OpenSite("4.130 Patch5 Alpha1");
    CRemoteSetupLauncher launcher;
    bool opened = false;
    bool shownAfterTheSheet = true;
    bool sheetEnded = false;
    AfxSetModalHook(
        [&](CWnd& window) -> INT_PTR
        {
            if (auto* dlg = dynamic_cast<CSetupPasswordDlg*>(&window))
            {
                dlg->SetDlgItemText(135, "1234");
                dlg->SendMessage(WM_COMMAND, IDOK, 0);
                return IDCANCEL;
            }
            if (auto* sheet = dynamic_cast<CRemoteSetupSheet*>(&window))
            {
                auto* page = FindPage<CRemoteSystem>(*sheet);
                if (page && sheet->SetActivePage(page))
                    Click(*page, CRemoteSystem::IDC_BACKUP_SCHEDULE);
                sheetEnded = !sheet->IsWindowVisible();
                return -2;
            }
            if (auto* schedules = dynamic_cast<CRemoteBackupScheduleDlg*>(&window))
            {
                opened = true;
                launcher.CloseSheet(); // as the console does when the site's link drops
                shownAfterTheSheet = schedules->IsWindowVisible();
                return IDOK;
            }
            return IDCANCEL;
        });
    launcher.Run(nullptr);
    DDrawCloseSurfaces();
    EXPECT_TRUE(opened);
    EXPECT_FALSE(shownAfterTheSheet);
    EXPECT_TRUE(sheetEnded);
    EXPECT_FALSE(launcher.IsSheetOpen());
}

// A modem link of the given line type as the station's settings would open it, in place of the
// station's own while it lives; no serial driver is given it, so no port is opened.
class LineType
{
public:
    explicit LineType(int nType) : m_pSaved(g_pCommM)
    {
        CCommDrv* const driver = g_pCommDrv;
        g_pCommDrv = nullptr;
        m_link.OpenPort(nType, 0, 0, 0);
        g_pCommDrv = driver;
        g_pCommM = &m_link;
    }
    ~LineType() { g_pCommM = m_pSaved; }
    LineType(const LineType&) = delete;
    LineType& operator=(const LineType&) = delete;

private:
    CCommM* const m_pSaved;
    CCommM m_link;
};

// The miscellaneous page offers the station's own setup on a leased circuit only; its button
// opens it through the console.
TEST_F(RemoteSetupTest, OthersPageOpensTheLocalSetupOnALeasedCircuit)
{
    SeedPasswords();
    OpenSite("4.130 Patch5 Alpha1");
    for (const int type : {-1, 0, 2})
    {
        SCOPED_TRACE(type);
        LineType line(type);
        bool driven = false;
        m_console.m_nLocalSetups = 0;
        m_sheet = [&](CRemoteSetupSheet& sheet) -> INT_PTR
        {
            auto* page = FindPage<CRemoteEtcSetup>(sheet);
            if (page && sheet.SetActivePage(page))
            {
                driven = true;
                CWnd* button = page->GetDlgItem(CRemoteEtcSetup::IDC_LOCAL_SETUP);
                EXPECT_EQ(bool(button->IsWindowVisible()), type == 2);
                if (type == 2)
                    Click(*page, CRemoteEtcSetup::IDC_LOCAL_SETUP);
            }
            sheet.CloseSheet();
            return IDOK;
        };
        RunThrough();
        EXPECT_TRUE(driven);
        EXPECT_EQ(m_console.m_nLocalSetups, type == 2 ? 1 : 0);
    }
}

} // namespace

namespace
{
// The sheet tells its class by name (it cannot be made by name); the screen division page can be
// made through its class.
TEST(RemoteSetupClassTest, TheSheetAndTheDivisionPageHaveTheirRuntimeClasses)
{
    const CRuntimeClass* sheet = CRuntimeClass::FromName("CRemoteSetupSheet");
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->IsDerivedFrom(RUNTIME_CLASS(CPropertySheet)));
    EXPECT_EQ(sheet->CreateObject(), nullptr);
    std::unique_ptr<CObject> page(CRuntimeClass::CreateObject("CRemoteDivideSetup"));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsKindOf(RUNTIME_CLASS(CPropertyPage)));
    EXPECT_NE(dynamic_cast<CRemoteDivideSetup*>(page.get()), nullptr);
    EXPECT_EQ(page->GetRuntimeClass(), RUNTIME_CLASS(CRemoteDivideSetup));
}
} // namespace
