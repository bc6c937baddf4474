// Connecting the console to simulated sites through its real dialogs: the site tree picks the
// site, the connecting dialog connects, logs in and fetches the site's records and files, the
// title names the site; several sites, site switching, refused logins, a silent site, preset
// connects with their own ports, and disconnecting.
#include "afx/AfxQt.h"
#include "afx/AfxWin.h"
#include "afx/CommCtrl.h"
#include "afx/Dialog.h"
#include "afx/Time.h"
#include "ctrl/ProcessManager.h"
#include "emap/EMapConfigManager.h"
#include "emap/EMapSetting.h"
#include "lang/LangManager.h"
#include "live/DisplayManager.h"
#include "live/LiveStreamController.h"
#include "live/SkinButton.h"
#include "live/VideoViewDlg.h"
#include "search/SearchDlg.h"
#include "session/AudioPlayConfig.h"
#include "session/AutoReconnectManager.h"
#include "session/ModemConfig.h"
#include "session/ProtocolTimeout.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "session/WaitWithMessagePump.h"
#include "shell/MainApp.h"
#include "shell/MainSkinDlg.h"
#include "shell/OemProfile.h"
#include "shell/SkinCells.h"
#include "sites/ConnectingLanDlg.h"
#include "sites/ConnectingPhoneDlg.h"
#include "sites/SiteConnector.h"
#include "sites/SiteFiles.h"
#include "sites/PortSettings.h"
#include "sites/SiteTreeDlg.h"
#include "session/UserManagementClient.h"
#include "sites/AutoLoginFile.h"
#include "sites/UserLoginDlg.h"
#include "remotesetup/RemoteSetupLauncher.h"
#include "remotesetup/RemoteSetupSheet.h"
#include "remotesetup/SetupPasswordDlg.h"
#include "umserver/UmServer.h"
#include "win/Path.h"

#include "FreePort.h"
#include "RunEventsUntil.h"
#include "ScriptedRasBackend.h"
#include "SiteSimProcess.h"
#include "sites/EmergencyMessage.h"
#include "FreePort.h"
#include "RawEmergencySite.h"
#include "ReleaseSites.h"
#include "TempHome.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>

#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace std::chrono_literals;

// The connecting dialog's second before the attempt starts and after it ends, shortened: it is
// a pause for the eye, and each test connects several times.
constexpr UINT kConnectTickMs = 50;

struct SimSite
{
    std::string code;
    std::string name;
    WORD password;
    std::vector<std::string> options; // extra simulator options
    WORD userPort = 0;                // the user-management port of the entry
    std::string host = "127.0.0.1";   // where the simulator listens, as the directory lists it
};

// The console on a fresh station root whose LAN directory lists the simulated sites.
class ConnectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::current_path(home.root);
        std::filesystem::copy(std::string(NORVALE_SKIN_DIR) + "/image", home.root + "/image",
                              std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(home.root + "/data");
        savedProfile = g_pOemProfile;
        g_pOemProfile = &profile;
        AfxSetMessageBoxHook(
            [this](const AfxMessageBoxInfo& box)
            {
                boxes.push_back(box.text);
                return box.type & MB_YESNO ? yesNoAnswer : IDOK;
            });
        AfxSetModalHook([this](CWnd& dialog) { return Answer(dialog); });
        CConnectingLanDlg::SetTickMs(kConnectTickMs);
    }
    void TearDown() override
    {
        if (console.m_hWnd)
            console.DestroyWindow();
        // Whatever a test left connected, and the live tiles its sites took, go with it: the
        // next test in this process starts with every slot and tile free.
        ReleaseEverySiteAndLiveTile();
        AfxSetModalHook(nullptr);
        AfxSetMessageBoxHook(nullptr);
        CConnectingLanDlg::SetAttemptTimeout(180000);
        CConnectingLanDlg::SetTickMs(CConnectingLanDlg::TICK_MS);
        g_pOemProfile = savedProfile;
    }

    // Starts the simulators and lists them (on their own ports) in the LAN directory.
    void StartSites(const std::vector<SimSite>& list)
    {
        std::vector<tagSITECINFO> entries(1);
        entries[0].nKind = tagSITECINFO::KIND_GROUP;
        SetField(entries[0].site.szName, "Sites");
        for (const SimSite& s : list)
        {
            auto sim = std::make_unique<SiteSimProcess>();
            std::vector<std::string> args = {"--code", s.code,      "--password",
                                             "8067",   "--cameras", "4"};
            args.insert(args.end(), s.options.begin(), s.options.end());
            args.insert(args.end(), {"--host", s.host});
            ASSERT_TRUE(sim->Start(args));
            tagSITECINFO entry{};
            entry.nKind = tagSITECINFO::KIND_SITE;
            SetField(entry.site.szSiteCode, s.code.c_str());
            SetField(entry.site.szName, s.name.c_str());
            SetField(entry.site.szAddress, s.host.c_str());
            SetField(entry.szHost, s.host.c_str());
            entry.site.wPassword = s.password;
            entry.site.wControlPort = WORD(sim->ControlPort());
            entry.wVideoPort = WORD(sim->VideoPort());
            entry.wUserMgmtPort = s.userPort;
            entries.push_back(entry);
            sims.push_back(std::move(sim));
        }
        ASSERT_EQ(WriteSiteTreeFile(entries, FALSE), 0);
    }
    void OpenConsole()
    {
        ASSERT_TRUE(console.Create(CMainDlg::IDD, nullptr));
        console.ShowWindow(SW_SHOW);
    }

    // The operator's answers: the site tree picks the entry named `pick` and presses Connect;
    // the connecting dialog is watched until it closes.
    INT_PTR Answer(CWnd& dialog)
    {
        CString caption;
        dialog.GetWindowText(caption);
        dialogs.push_back(std::string(caption));
        if (auto* tree = dynamic_cast<CSiteTreeDlg*>(&dialog))
        {
            CTreeCtrl* control = tree->GetTree();
            for (HTREEITEM group = control->GetRootItem(); group;
                 group = control->GetNextSiblingItem(group))
                for (HTREEITEM item = control->GetChildItem(group); item;
                     item = control->GetNextSiblingItem(item))
                    if (std::string(control->GetItemText(item)).find(pick) != std::string::npos)
                        control->SelectItem(item);
            tree->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return IDCANCEL; // only when nothing was picked
        }
        if (auto* login = dynamic_cast<CUserLoginDlg*>(&dialog))
            return onLogin ? onLogin(*login) : IDCANCEL;
        if (auto* dialling = dynamic_cast<CConnectingPhoneDlg*>(&dialog))
        {
            EXPECT_TRUE(RunEventsUntil([&] { return !dialling->IsWindowVisible(); }, 120s));
            return IDCANCEL;
        }
        if (auto* connecting = dynamic_cast<CConnectingLanDlg*>(&dialog))
        {
            if (beforeLan)
                beforeLan(*connecting);
            if (duringLan)
                duringLan(*connecting);
            EXPECT_TRUE(RunEventsUntil([&] { return !connecting->IsWindowVisible(); }, 120s));
            endCodes.push_back(connecting->GetEndCode());
            return IDCANCEL;
        }
        return onOther ? onOther(dialog) : IDCANCEL;
    }

    // Emergency calls connect to this simulator (the LAN connect's ports) and come in on a free
    // emergency port, which is returned. Before the console opens its listener.
    static unsigned UseEmergencySite(const SiteSimProcess& sim)
    {
        const std::string key = "SOFTWARE\\DAZ4\\PORT\\";
        WritePortRegValue(HKEY_LOCAL_MACHINE, key.c_str(), "Main_Control_Port",
                          std::to_string(sim.ControlPort()).c_str());
        WritePortRegValue(HKEY_LOCAL_MACHINE, key.c_str(), "Main_Video_Port",
                          std::to_string(sim.VideoPort()).c_str());
        const unsigned port = FreePort();
        WritePortRegValue(HKEY_LOCAL_MACHINE, key.c_str(), "Emergency_Connect",
                          std::to_string(port).c_str());
        return port;
    }
    // A site's emergency message; the address it carries is never the one connected to.
    static tagEMERGENCYMSG EmergencyMessage(const char* code, int32_t password, int32_t seconds,
                                            uint32_t camera)
    {
        tagEMERGENCYMSG msg{};
        SetField(msg.szSiteCode, code);
        SetField(msg.szAddress, "10.9.9.9");
        msg.nPassword = password;
        msg.nDisplayTime = seconds;
        msg.nCamera = camera;
        return msg;
    }
    static std::string Bytes(const tagEMERGENCYMSG& msg)
    {
        return std::string(reinterpret_cast<const char*>(&msg), sizeof msg);
    }

    BOOL Connect(const std::string& code)
    {
        pick = code;
        return console.ConnectToSite(FALSE);
    }
    std::string Title()
    {
        CString title;
        console.GetWindowText(title);
        return std::string(title);
    }
    std::string Model() { return std::string(profile.GetModelName()); }
    static std::string Text(const char* key) { return std::string(CLangManager::LoadString(key)); }

    TempHome home;
    COemProfile profile;
    COemProfile* savedProfile = nullptr;
    std::vector<std::unique_ptr<SiteSimProcess>> sims;
    CMainSkinDlg console;
    std::string pick;
    std::vector<std::string> dialogs;
    std::vector<std::string> boxes;
    std::vector<int> endCodes;
    // The operator's answer to every Yes/No question.
    int yesNoAnswer = IDYES;
    std::function<INT_PTR(CUserLoginDlg&)> onLogin;
    // Runs as a LAN connecting dialog shows, before its worker starts.
    std::function<void(CConnectingLanDlg&)> beforeLan;
    // Runs after beforeLan; it may let events through while the connect goes on.
    std::function<void(CConnectingLanDlg&)> duringLan;
    // Answers the dialogs the site tree and the connect do not show.
    std::function<INT_PTR(CWnd&)> onOther;
};

TEST_F(ConnectTest, ConnectFromTheSiteTreeTitlesTheConsoleFetchesTheSiteAndDisconnects)
{
    StartSites({{"100-000", "Harbour gate", 8067, {}}});
    OpenConsole();
    ASSERT_EQ(g_nLastSite, 0);

    console.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CONNECT, BN_CLICKED), 0);
    EXPECT_EQ(dialogs, (std::vector<std::string>{Text("_IDS_STR_CONNECT_MODE_LAN"),
                                                 "Connecting SITE - LAN"}));
    EXPECT_EQ(endCodes, std::vector<int>{CConnectingLanDlg::END_CONNECTED});
    ASSERT_TRUE(g_pServiceManager && g_pServiceManager->IsConnected());
    EXPECT_EQ(Title(), Model() + " - SITE : 100-000(Harbour gate)");
    EXPECT_EQ(std::string(console.m_strSiteCaption), "SITE : 100-000(Harbour gate)");
    EXPECT_EQ(console.m_bConnectDone, 1);
    EXPECT_FALSE(console.m_bConnecting);
    EXPECT_EQ(g_bConnectDialogIdle, 1);
    // The site's records and files came with the connect.
    EXPECT_TRUE(g_pSiteContext->m_bHardwareSetupLoaded);
    EXPECT_TRUE(g_pSiteContext->m_bControlOutputLoaded);
    EXPECT_EQ(g_pSiteContext->GetCameraCount(), 4);
    for (const char* file : {"qsinfo.qif", "CameraType.Dat", "CCSetup.dat"})
        EXPECT_TRUE(
            std::filesystem::exists(win::NativePath(g_pServiceManager->GetRemoteFolder() + file)))
            << file;
    EXPECT_EQ(FieldText(g_pSiteContext->m_pSiteInfo->szSiteCode), "100-000");
    std::filesystem::create_directories(NORVALE_SCREENSHOT_DIR);
    AfxGrabWindow(console.m_hWnd).save(NORVALE_SCREENSHOT_DIR "/console-connected.png");

    console.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DISCONNECT, BN_CLICKED), 0);
    EXPECT_EQ(boxes, std::vector<std::string>{Text("_IDS_MSG_C_DISCONNECT_Q")});
    EXPECT_FALSE(g_pServiceManager && g_pServiceManager->IsConnected());
    EXPECT_EQ(g_nLastSite, 0);
    EXPECT_EQ(Title(), Model() + " - (LAN)"); // the line type, no site
    EXPECT_TRUE(console.m_strSiteCaption.IsEmpty());
}

TEST_F(ConnectTest, SeveralSitesTakeTheirOwnSlotsAndSiteUpAndDownSwitchBetweenThem)
{
    StartSites({{"100-001", "North", 8067, {}}, {"100-002", "South", 8067, {}}});
    OpenConsole();
    ASSERT_TRUE(Connect("100-001"));
    ASSERT_TRUE(Connect("100-002"));
    ASSERT_EQ(g_nLastSite, 1);
    EXPECT_EQ(g_nCurrentSite, 1);
    EXPECT_EQ(CountConnectedSessions(), 2);
    EXPECT_EQ(Title(), Model() + " - SITE : 100-002(South)");

    console.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SITE_UP, BN_CLICKED), 0);
    EXPECT_EQ(g_nCurrentSite, 0); // past the last slot comes the first
    EXPECT_EQ(g_pServiceManager->GetSiteCode(), "100-001");
    EXPECT_EQ(Title(), Model() + " - SITE : 100-001(North)");
    console.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SITE_DOWN, BN_CLICKED), 0);
    EXPECT_EQ(g_nCurrentSite, 1);
    EXPECT_EQ(g_pServiceManager->GetSiteCode(), "100-002");

    console.RequestDisconnect(TRUE);
    EXPECT_EQ(g_nLastSite, 0);
    EXPECT_EQ(g_pServiceManager->GetSiteCode(), "100-001");
    EXPECT_TRUE(g_pServiceManager->IsConnected());
    console.RequestDisconnect(TRUE);
    EXPECT_EQ(CountConnectedSessions(), 0);
    EXPECT_TRUE(boxes.empty());
}

// The console's two-way audio program, standing in: it leaves its process id in a file.
class ChildProgramTest : public ConnectTest
{
protected:
    void SetUp() override
    {
        ConnectTest::SetUp();
        const std::string program = home.root + "/p2p";
        // exec: the id written is the one of the process that goes on running.
        WriteAll(program, "#!/bin/sh\necho $$ > '" + pidTemp + "' && mv '" + pidTemp + "' '" +
                              pidFile + "'\nexec sleep 30\n");
        chmod(program.c_str(), 0755);
    }
    void TearDown() override
    {
        // A child left behind would hold the test's output open until it ends.
        if (console.m_pProcessManager)
            console.m_pProcessManager->KillProcess();
        ConnectTest::TearDown();
    }
    // Starts the program through the console's button; its process id.
    pid_t StartChild()
    {
        std::filesystem::remove(pidFile);
        console.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TWO_WAY_AUDIO, BN_CLICKED), 0);
        if (!RunEventsUntil([&] { return std::filesystem::exists(pidFile); }))
            return 0;
        return pid_t(std::stol(ReadAll(pidFile)));
    }
    // Running and not merely waiting to be reaped.
    static bool Alive(pid_t pid)
    {
        const std::string stat = ReadAll("/proc/" + std::to_string(pid) + "/stat");
        const size_t name = stat.rfind(')');
        return name != std::string::npos && name + 2 < stat.size() && stat[name + 2] != 'Z';
    }

    const std::string pidTemp = home.root + "/p2p.pid.tmp";
    const std::string pidFile = home.root + "/p2p.pid";
};

TEST_F(ChildProgramTest, LeavingTheSiteEndsTheTwoWayAudioProgramAndNothingElseDoes)
{
    StartSites({{"100-001", "North", 8067, {}}, {"100-002", "South", 8067, {}}});
    OpenConsole();
    ASSERT_TRUE(Connect("100-001"));
    // Site up and down do nothing with one site, and the program keeps talking to it.
    pid_t child = StartChild();
    ASSERT_NE(child, 0);
    console.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SITE_UP, BN_CLICKED), 0);
    console.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SITE_DOWN, BN_CLICKED), 0);
    EXPECT_TRUE(Alive(child));
    EXPECT_TRUE(console.IsChildProgramRunning());

    ASSERT_TRUE(Connect("100-002"));
    for (UINT command : {IDC_SITE_UP, IDC_SITE_DOWN})
    {
        child = StartChild();
        ASSERT_NE(child, 0);
        const int before = g_nCurrentSite;
        console.SendMessage(WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0);
        EXPECT_NE(g_nCurrentSite, before);
        EXPECT_FALSE(Alive(child)) << command;
        EXPECT_FALSE(console.IsChildProgramRunning()) << command;
    }

    // Disconnect ends the program before it asks; answered No, the site stays.
    child = StartChild();
    ASSERT_NE(child, 0);
    yesNoAnswer = IDNO;
    console.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DISCONNECT, BN_CLICKED), 0);
    EXPECT_EQ(boxes, std::vector<std::string>{Text("_IDS_MSG_C_DISCONNECT_Q")});
    EXPECT_FALSE(Alive(child));
    EXPECT_EQ(CountConnectedSessions(), 2);
    yesNoAnswer = IDYES;
    console.RequestDisconnect(TRUE);
    console.RequestDisconnect(TRUE);
    ASSERT_EQ(CountConnectedSessions(), 0);

    // With no site connected, Disconnect leaves a running program alone.
    child = StartChild();
    ASSERT_NE(child, 0);
    console.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DISCONNECT, BN_CLICKED), 0);
    EXPECT_TRUE(Alive(child));
}

// A second start's request for a site connected in another slot selects that slot, and the
// program started for the site that was current ends as when the operator switches sites; a
// request for the current site leaves it running.
TEST_F(ChildProgramTest, ARequestThatSelectsAnotherConnectedSiteEndsTheProgram)
{
    StartSites({{"100-001", "North", 8067, {}}, {"100-002", "South", 8067, {}, 0, "127.0.0.2"}});
    OpenConsole();
    ASSERT_TRUE(Connect("100-001"));
    ASSERT_TRUE(Connect("100-002"));
    ASSERT_EQ(g_nCurrentSite, 1);
    const auto request = [](const char* address)
    {
        tagSITEINFO site{};
        SetField(site.szAddress, address);
        std::ofstream(win::NativePath("ZidiruDConnect.dat"), std::ios::binary)
            .write(reinterpret_cast<const char*>(&site), sizeof site);
    };
    const struct
    {
        const char* address;
        int slot;   // current afterwards
        bool alive; // the program goes on
    } cases[] = {{"127.0.0.1", 0, false}, {"127.0.0.1", 0, true}};
    for (const auto& c : cases)
    {
        const pid_t child = StartChild();
        ASSERT_NE(child, 0);
        request(c.address);
        console.SendMessage(WM_CONNECT_REQUEST, 3, 0); // "/C" stops once the site is selected
        EXPECT_EQ(g_nCurrentSite, c.slot);
        EXPECT_EQ(Alive(child), c.alive);
        EXPECT_EQ(console.IsChildProgramRunning() != 0, c.alive);
    }
    EXPECT_EQ(CountConnectedSessions(), 2);
    EXPECT_TRUE(boxes.empty());
}

// A disconnect request from another program (message 0x246C, lParam 1) disconnects the current
// site; the operator is not asked.
TEST_F(ConnectTest, ADisconnectRequestDisconnectsWithoutAsking)
{
    StartSites({{"100-001", "North", 8067, {}}});
    OpenConsole();
    ASSERT_TRUE(Connect("100-001"));
    yesNoAnswer = IDNO; // a question answered No would keep the site
    console.SendMessage(WM_SITE_RESTARTED, 0, SITE_RESTARTED_DISCONNECT);
    EXPECT_EQ(CountConnectedSessions(), 0);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(Title(), Model() + " - (LAN)");
}

// A console that goes takes the program it started with it; with no window of its own it is
// not the application's console, so its end leaves the test's process running.
TEST_F(ChildProgramTest, TheConsolesEndEndsItsProgram)
{
    auto other = std::make_unique<CMainSkinDlg>();
    std::filesystem::remove(pidFile);
    other->OnTwoWayAudio();
    ASSERT_TRUE(RunEventsUntil([&] { return std::filesystem::exists(pidFile); }));
    const pid_t child = pid_t(std::stol(ReadAll(pidFile)));
    ASSERT_TRUE(Alive(child));
    other.reset();
    const bool ended = !Alive(child);
    if (!ended)
        kill(child, SIGKILL); // left behind, it would hold the test's output open
    EXPECT_TRUE(ended);
    EXPECT_TRUE(boxes.empty());
}

struct Refusal
{
    const char* name;
    WORD password;                    // in the directory; the sites' is 8067
    std::vector<std::string> options; // of the simulator
    std::vector<const char*> keys;    // the box's text, joined by line breaks
};

class ConnectRefusalTest : public ConnectTest, public ::testing::WithParamInterface<Refusal>
{
};

TEST_P(ConnectRefusalTest, ShowsWhyAndLeavesNoSessionOpen)
{
    const Refusal& r = GetParam();
    StartSites({{"100-000", "Refusing", r.password, r.options}});
    OpenConsole();
    EXPECT_FALSE(Connect("100-000"));
    EXPECT_EQ(endCodes, std::vector<int>{CConnectingLanDlg::END_REFUSED});
    std::string text;
    for (const char* key : r.keys)
        text += (text.empty() ? "" : "\n") + Text(key);
    EXPECT_EQ(boxes, std::vector<std::string>{text});
    EXPECT_EQ(g_nLastSite, 0);
    EXPECT_FALSE(g_pServiceManager->IsConnected());
    EXPECT_EQ(Title(), Model());
    EXPECT_FALSE(console.m_bConnecting);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, ConnectRefusalTest,
    ::testing::Values(
        Refusal{"WrongPassword", 1234, {}, {"_IDS_MSG_C_CODE_PASSWORD2", "_IDS_MSG_C_DISCONNECT"}},
        Refusal{"TooManyUsers", 8067, {"--max-users", "0"}, {"_IDS_MSG_C_CODE_OVERUSER"}},
        Refusal{"InSetup", 8067, {"--in-setup"}, {"_IDS_SITE_SETUP_STATE"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnectTest, ASiteWhoseUserManagementCannotBeReachedIsDisconnectedAgain)
{
    // A site of version 5 keeps its users on a user-management server; here none answers.
    StartSites({{"100-005", "Managed", 8067, {"--version", "5.010 Patch1"}, WORD(FreePort())}});
    OpenConsole();
    EXPECT_FALSE(Connect("100-005"));
    EXPECT_EQ(endCodes, std::vector<int>{CConnectingLanDlg::END_CONNECTED});
    EXPECT_NE(std::find(boxes.begin(), boxes.end(),
                        "Could not connect to user management on the server!"),
              boxes.end());
    EXPECT_EQ(CountConnectedSessions(), 0);
    EXPECT_EQ(g_nLastSite, 0);
    EXPECT_EQ(Title(), Model() + " - (LAN)"); // the line type, no site
}

TEST_F(ConnectTest, ASiteThatNeverAnswersEndsWithTheTimeOut)
{
    CConnectingLanDlg::SetAttemptTimeout(1500);
    StartSites({{"100-000", "Silent", 8067, {"--fault", "silence"}}});
    OpenConsole();
    EXPECT_FALSE(Connect("100-000"));
    EXPECT_EQ(endCodes, std::vector<int>{CConnectingLanDlg::END_FAILED});
    EXPECT_EQ(boxes, std::vector<std::string>{Text("_IDS_MSG_CON_FAIL")});
    EXPECT_EQ(g_nLastSite, 0);
    EXPECT_FALSE(g_pServiceManager->IsConnected());
    EXPECT_EQ(console.m_bConnectDone, 1);
}

TEST_F(ConnectTest, ASlowSiteThatTookTheLoginIsNotTimedOutWhileItsRecordsCome)
{
    // The hardware setup comes 3 s after its request, well past the attempt's 1 s: the login
    // was taken, so the attempt waits for the records (they have their own time-out).
    CConnectingLanDlg::SetAttemptTimeout(1000);
    StartSites({{"100-000", "Slow", 8067, {"--fault", "late:3000@833"}}});
    OpenConsole();
    EXPECT_TRUE(Connect("100-000"));
    EXPECT_EQ(endCodes, std::vector<int>{CConnectingLanDlg::END_CONNECTED});
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_TRUE(g_pServiceManager->IsConnected());
    EXPECT_TRUE(g_pSiteContext->m_bHardwareSetupLoaded);
}

TEST_F(ConnectTest, AConnectThatFailsAfterTheLoginLeavesNoSessionLoggedIn)
{
    // The site takes one station at a time and refuses its first file once: a session left
    // logged in by the failed attempt would make it refuse the next one as over its users.
    StartSites(
        {{"100-000", "Once short", 8067, {"--max-users", "1", "--fault", "refuse:402@400"}}});
    UseEmergencySite(*sims[0]);
    OpenConsole();
    tagSITEINFO site{};
    SetField(site.szSiteCode, "100-000");
    SetField(site.szName, "Once short");
    SetField(site.szAddress, "127.0.0.1");
    site.wPassword = 8067;
    EXPECT_EQ(console.GetConnector().Reconnect(&site), CConnectingLanDlg::END_NO_SETUP);
    EXPECT_FALSE(g_pServiceManager->IsConnected());
    EXPECT_TRUE(Connect("100-000"));
    EXPECT_EQ(endCodes, (std::vector<int>{CConnectingLanDlg::END_NO_SETUP,
                                          CConnectingLanDlg::END_CONNECTED}));
    EXPECT_TRUE(g_pServiceManager->IsConnected());
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(ConnectTest, TheLiveViewLightsItsLabelAndRefusesAFurtherSiteWithTheButtonUp)
{
    StartSites({{"100-000", "Live", 8067, {}}});
    OpenConsole();
    ASSERT_TRUE(Connect("100-000"));
    // The face's LIVE label is lit only while the live view is on.
    const QImage atlas =
        QImage(NORVALE_SKIN_DIR "/image/QD5Btns.Bmp").convertToFormat(QImage::Format_RGB32);
    const auto label = [&]
    {
        const tagSKINELEMENT& e = profile.m_modeLive;
        return AfxGrabWindow(console.m_hWnd)
            .convertToFormat(QImage::Format_RGB32)
            .copy(e.x, e.y, e.cx, e.cy);
    };
    const auto cell = [&](const skincells::Cell& c) { return atlas.copy(c.x, c.y, c.cx, c.cy); };
    EXPECT_EQ(label(), cell(skincells::kModeLiveIdle));
    console.SelectLiveCamera(TRUE, 0);
    console.OnCurrentScreen();
    ASSERT_TRUE(g_bCurrentScreenOn);
    EXPECT_EQ(label(), cell(skincells::kModeLive));
    // A further site is refused while the live view is on; the button does not stay down.
    dialogs.clear();
    CSkinButton& button = *console.GetButton(IDC_CONNECT);
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_TRUE(RunEventsUntil([&] { return button.GetStateCell() == 0; }, 20s))
        << button.GetStateCell();
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(CountConnectedSessions(), 1);
    console.OnCurrentScreen();
    EXPECT_EQ(label(), cell(skincells::kModeLiveIdle));
}

struct BrokenConnect
{
    const char* name;
    std::vector<std::string> fault; // of the simulator
    int endCode;
    std::vector<const char*> boxes; // the texts told, by key
};

class BrokenConnectTest : public ConnectTest, public ::testing::WithParamInterface<BrokenConnect>
{
};

// A site that closes its link or sends a damaged record in the middle of the connect: the
// attempt ends as soon as that happens, and says why, long before any reply's time is up.
TEST_P(BrokenConnectTest, EndsAtOnceAndTellsTheOperator)
{
    const BrokenConnect& c = GetParam();
    // The waits for the replies would outlast the test: only the closed link may end them.
    SetProtocolTimeoutScale(5.0);
    StartSites({{"100-000", "Broken", 8067, c.fault}});
    OpenConsole();
    EXPECT_FALSE(Connect("100-000"));
    SetProtocolTimeoutScale(1.0);
    EXPECT_EQ(endCodes, std::vector<int>{c.endCode});
    std::vector<std::string> texts;
    for (const char* key : c.boxes)
        texts.push_back(Text(key));
    EXPECT_EQ(boxes, texts);
    EXPECT_EQ(g_nLastSite, 0);
    EXPECT_FALSE(g_pServiceManager->IsConnected());
    EXPECT_FALSE(console.m_bConnecting);
    EXPECT_EQ(Title(), Model());
}

INSTANTIATE_TEST_SUITE_P(Faults, BrokenConnectTest,
                         ::testing::Values(BrokenConnect{"ClosedDuringTheLogin",
                                                         {"--fault", "close-mid-body@200"},
                                                         CConnectingLanDlg::END_FAILED,
                                                         {"_IDS_MSG_CON_FAIL"}},
                                           BrokenConnect{"ClosedDuringTheSetup",
                                                         {"--fault", "close-mid-body@833"},
                                                         CConnectingLanDlg::END_FAILED,
                                                         {"_IDS_MSG_CON_FAIL"}},
                                           BrokenConnect{"ClosedDuringAFile",
                                                         {"--fault", "close-mid-body@400"},
                                                         CConnectingLanDlg::END_FAILED,
                                                         {"_IDS_MSG_CON_FAIL"}},
                                           BrokenConnect{"ShortHardwareSetup",
                                                         {"--fault", "short-reply@833"},
                                                         CConnectingLanDlg::END_NO_SETUP,
                                                         {"_IDS_MSG_C_FILE_HW"}},
                                           BrokenConnect{"ShortControlOutputSetup",
                                                         {"--fault", "late:0@833", "--fault",
                                                          "short-reply@833"},
                                                         CConnectingLanDlg::END_NO_SETUP,
                                                         {"_IDS_MSG_C_FILE_AC"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnectTest, ANoticeDuringTheConnectIsToldOnceTheConnectIsDone)
{
    // The site tells of changed ports right before its hardware setup.
    StartSites({{"100-000", "Notices", 8067, {"--fault", "unknown-first:810@833"}}});
    OpenConsole();
    std::vector<bool> shownInConnect;
    AfxSetMessageBoxHook(
        [&](const AfxMessageBoxInfo& box)
        {
            boxes.push_back(box.text);
            shownInConnect.push_back(console.m_bConnecting || g_bConnectDialogIdle == 0);
            return IDOK;
        });
    EXPECT_TRUE(Connect("100-000"));
    EXPECT_EQ(endCodes, std::vector<int>{CConnectingLanDlg::END_CONNECTED});
    ASSERT_TRUE(RunEventsUntil([&] { return !boxes.empty(); }));
    EXPECT_EQ(boxes, std::vector<std::string>{Text("_IDS_MSG_ZIDIRU_PORT_CHANGE")});
    EXPECT_EQ(shownInConnect, std::vector<bool>{false});
    EXPECT_TRUE(g_pServiceManager->IsConnected());
}

TEST_F(ConnectTest, APresetConnectTakesThePortsOfItsOwnSite)
{
    // The start-up site is another site on other ports: its ports are not the preset site's.
    StartSites({{"100-007", "Preset", 8067, {}}});
    tagSITECINFO startup{};
    startup.nKind = tagSITECINFO::KIND_SITE;
    SetField(startup.site.szSiteCode, "200-000");
    SetField(startup.site.szAddress, "127.0.0.1");
    startup.site.wControlPort = 1;
    startup.wVideoPort = 2;
    ASSERT_TRUE(SaveAutoConnectSite(startup, TRUE));
    // Started with "/D": the console does not connect the start-up site itself.
    theApp.m_bNoStartupSite = 1;
    OpenConsole();
    theApp.m_bNoStartupSite = 0;
    std::vector<tagSITECINFO> entries;
    ASSERT_EQ(ReadSiteDirectory(sitefiles::LAN_DIRECTORY, entries), 1);
    console.GetConnector().SetTargetSite(entries[1].site);
    EXPECT_TRUE(console.ConnectToSite(TRUE));
    EXPECT_EQ(dialogs, std::vector<std::string>{"Connecting SITE - LAN"});
    EXPECT_TRUE(g_pServiceManager->IsConnected());
    EXPECT_EQ(Title(), Model() + " - SITE : 100-007(Preset)");
}

// The automatic reconnection connects a site on the ports the directory keeps for it, as the
// operator's connect did: the stored ports lead to no recorder here.
TEST_F(ConnectTest, AReconnectTakesThePortsOfItsOwnSite)
{
    StartSites({{"100-007", "Own ports", 8067, {}}});
    const std::string key = "SOFTWARE\\DAZ4\\PORT\\";
    const std::string nowhere = std::to_string(FreePort());
    WritePortRegValue(HKEY_LOCAL_MACHINE, key.c_str(), "Main_Control_Port", nowhere.c_str());
    WritePortRegValue(HKEY_LOCAL_MACHINE, key.c_str(), "Main_Video_Port", nowhere.c_str());
    OpenConsole();
    std::vector<tagSITECINFO> entries;
    ASSERT_EQ(ReadSiteDirectory(sitefiles::LAN_DIRECTORY, entries), 1);
    tagSITEINFO site = entries[1].site; // as a connect of it listed it for reconnection
    EXPECT_EQ(console.GetConnector().Reconnect(&site), 0);
    EXPECT_EQ(endCodes, std::vector<int>{CConnectingLanDlg::END_CONNECTED});
    ASSERT_TRUE(g_pServiceManager && g_pServiceManager->IsConnected());
    EXPECT_EQ(Title(), Model() + " - SITE : 100-007(Own ports)");
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// The reconnection's options are read from "AutomatedConnect.Dat" and its list kept in
// "AutomatedConnectList.Dat", each file in its own form.
TEST_F(ConnectTest, TheReconnectionOptionsAndListKeepToTheirOwnFiles)
{
    StartSites({{"100-000", "Listed", 8067, {}}});
    const std::string options = home.root + "/data/AutomatedConnect.Dat";
    const std::string list = home.root + "/data/AutomatedConnectList.Dat";
    const int32_t stored[2] = {1, 3};
    {
        std::ofstream out(options, std::ios::binary);
        out.write(reinterpret_cast<const char*>(stored), sizeof stored);
    }
    OpenConsole();
    EXPECT_TRUE(console.GetAutoReconnect().IsEnabled());
    EXPECT_EQ(console.GetAutoReconnect().GetRetryCount(), 3);
    // A connect lists its site: one entry of 180 bytes after the list's 8-byte header.
    ASSERT_TRUE(Connect("100-000"));
    EXPECT_EQ(std::filesystem::file_size(list), 8u + sizeof(tagRECONNECTSITE));
    std::ifstream in(options, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(stored), sizeof stored));
}

TEST_F(ConnectTest, AFavouriteConnectsItsReachableSitesWithTheirCameras)
{
    StartSites({{"100-001", "North", 8067, {}}, {"100-002", "South", 8067, {}}});
    std::vector<tagSITECINFO> entries;
    ASSERT_EQ(ReadSiteDirectory(sitefiles::LAN_DIRECTORY, entries), 2);
    OpenConsole();
    tagFAVORITE favorite{};
    favorite.sites[0] = {entries[1].site, 0x3, 0};
    favorite.sites[1] = {entries[2].site, 0x0, 0};
    favorite.sites[1].site.wControlPort = WORD(FreePort()); // this one has gone
    favorite.sites[2] = {entries[2].site, 0x8, 0};
    favorite.nLastSite = 2;
    favorite.nCurrentSite = 0;
    EXPECT_TRUE(console.ConnectFavorite(favorite, FALSE));
    EXPECT_EQ(CountConnectedSessions(), 2);
    EXPECT_EQ(g_nLastSite, 1);
    EXPECT_EQ(g_nCurrentSite, 0);
    EXPECT_EQ(g_pServiceManager->GetSiteCode(), "100-001");
    EXPECT_EQ(g_apSiteContext[0]->m_dwShownCameras, 0x3u);
    EXPECT_EQ(g_apSiteContext[1]->m_dwShownCameras, 0x8u);
    // Saving the set gives the connected sites back, in slot order.
    tagFAVORITE saved{};
    EXPECT_TRUE(console.FillFavorite(saved));
    EXPECT_EQ(FieldText(saved.sites[0].site.szSiteCode), "100-001");
    EXPECT_EQ(FieldText(saved.sites[1].site.szSiteCode), "100-002");
    EXPECT_EQ(saved.sites[1].dwCameraMask, 0x8u);
}

TEST_F(ConnectTest, ASecondStartsLiveRequestConnectsItsSiteAndShowsItsCameras)
{
    StartSites({{"100-000", "Requested", 8067, {}}});
    // The hand-over connects on the stored ports.
    const std::string key = "SOFTWARE\\DAZ4\\PORT\\";
    WritePortRegValue(HKEY_LOCAL_MACHINE, key.c_str(), "Main_Control_Port",
                      std::to_string(sims[0]->ControlPort()).c_str());
    WritePortRegValue(HKEY_LOCAL_MACHINE, key.c_str(), "Main_Video_Port",
                      std::to_string(sims[0]->VideoPort()).c_str());
    OpenConsole();
    tagSITEINFO request{};
    SetField(request.szSiteCode, "100-000");
    SetField(request.szAddress, "127.0.0.1");
    SetField(request.szName, "127.0.0.1");
    request.wPassword = 8067;
    request.wControlPort = WORD(sims[0]->ControlPort());
    const int32_t camera[2] = {0, 0x5}; // start time, cameras 1 and 3
    {
        std::ofstream(win::NativePath("ZidiruDConnect.dat"), std::ios::binary)
            .write(reinterpret_cast<const char*>(&request), sizeof request);
        std::ofstream(win::NativePath(".\\rcam.dat"), std::ios::binary)
            .write(reinterpret_cast<const char*>(camera), sizeof camera);
    }
    console.SendMessage(WM_CONNECT_REQUEST, 1, 0);
    EXPECT_TRUE(g_pServiceManager->IsConnected());
    EXPECT_EQ(Title(), Model() + " - SITE : 100-000(127.0.0.1)");
    EXPECT_EQ(g_pSiteContext->m_dwShownCameras, 0x5u);
    EXPECT_TRUE(g_bCurrentScreenOn); // the requested cameras are shown live
    console.OnCurrentScreen();
    // Both request files are used up.
    EXPECT_FALSE(std::filesystem::exists(win::NativePath("ZidiruDConnect.dat")));
    EXPECT_FALSE(std::filesystem::exists(win::NativePath(".\\rcam.dat")));
    // Without its file a request only says so.
    boxes.clear();
    console.SendMessage(WM_CONNECT_REQUEST, 1, 0);
    EXPECT_EQ(boxes, std::vector<std::string>{"File open fail"});
    EXPECT_EQ(CountConnectedSessions(), 1);
    // That request's live mode ended with it: a later setup request of the same, connected
    // site only selects it; the old live request does not run with the new cameras.
    const int32_t others[2] = {0, 0x2};
    {
        std::ofstream(win::NativePath("ZidiruDConnect.dat"), std::ios::binary)
            .write(reinterpret_cast<const char*>(&request), sizeof request);
        std::ofstream(win::NativePath(".\\rcam.dat"), std::ios::binary)
            .write(reinterpret_cast<const char*>(others), sizeof others);
    }
    console.SendMessage(WM_CONNECT_REQUEST, 3, 0);
    EXPECT_EQ(boxes, std::vector<std::string>{"File open fail"});
    EXPECT_FALSE(g_bCurrentScreenOn);
    EXPECT_EQ(g_pSiteContext->m_dwShownCameras, 0x5u);
    EXPECT_TRUE(std::filesystem::exists(win::NativePath(".\\rcam.dat")));
    std::filesystem::remove(win::NativePath(".\\rcam.dat"));
    EXPECT_EQ(theApp.m_bStartLive + theApp.m_bStartSearch + theApp.m_bStartSetup +
                  theApp.m_bStartRemote,
              0);
    EXPECT_EQ(CountConnectedSessions(), 1);
}

// A second start's request reaches a console that plays the site back: live view and the
// site's setup are opened from the live layout, so search mode is left first. The console comes
// over every other window while the request is taken, and is an ordinary window afterwards.
TEST_F(ConnectTest, ARequestForLiveOrSetupLeavesSearchModeFirst)
{
    StartSites({{"100-000", "Searched", 8067, {}}});
    OpenConsole();
    ASSERT_TRUE(Connect("100-000"));
    QWidget* window = AfxWidgetOf(console.m_hWnd);
    ASSERT_NE(window, nullptr);
    // Whether search mode was on when the site's setup showed its first window or box.
    std::vector<bool> setupInSearchMode;
    onOther = [&](CWnd&) -> INT_PTR
    {
        if (g_bSetupRunning)
            setupInSearchMode.push_back(console.m_bSearchMode != 0);
        return IDCANCEL;
    };
    AfxSetMessageBoxHook(
        [&](const AfxMessageBoxInfo& box)
        {
            if (g_bSetupRunning)
                setupInSearchMode.push_back(console.m_bSearchMode != 0);
            else
                boxes.push_back(box.text);
            return IDOK;
        });
    struct Case
    {
        const char* name;
        WPARAM mode;
        bool live;  // the requested cameras shown live
        bool setup; // the site's setup opened
    };
    for (const Case& c : {Case{"live", 1, true, false}, Case{"setup", 3, false, true}})
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(console.EnterSearchMode(0, CTime(2025, 12, 2, 10, 0, 0)));
        tagSITEINFO site{};
        SetField(site.szAddress, "127.0.0.1");
        SetField(site.szSiteCode, "100-000");
        const int32_t cameras[2] = {0, 0x3};
        std::ofstream(win::NativePath("ZidiruDConnect.dat"), std::ios::binary)
            .write(reinterpret_cast<const char*>(&site), sizeof site);
        std::ofstream(win::NativePath(".\\rcam.dat"), std::ios::binary)
            .write(reinterpret_cast<const char*>(cameras), sizeof cameras);
        setupInSearchMode.clear();
        bool onTopDuringRequest = false;
        QTimer::singleShot(
            0, [&] { onTopDuringRequest = window->windowFlags() & Qt::WindowStaysOnTopHint; });
        console.SendMessage(WM_CONNECT_REQUEST, c.mode, 0);
        EXPECT_TRUE(onTopDuringRequest);
        EXPECT_FALSE(window->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_FALSE(console.m_bSearchMode);
        EXPECT_FALSE(g_bSearchLayout);
        EXPECT_EQ(g_bCurrentScreenOn != 0, c.live);
        if (c.live)
        {
            EXPECT_EQ(g_pSiteContext->m_dwShownCameras, 0x3u);
        }
        EXPECT_EQ(!setupInSearchMode.empty(), c.setup);
        for (bool searching : setupInSearchMode)
            EXPECT_FALSE(searching);
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        if (g_bCurrentScreenOn)
            console.OnCurrentScreen();
        std::filesystem::remove(win::NativePath(".\\rcam.dat"));
    }
    onOther = nullptr;
    AfxSetMessageBoxHook(nullptr);
}

// A listed site reports an emergency through the emergency port: the station connects to the
// sender (not the message's address) with the message's code and password, shows the camera alone
// and disconnects the site when the display time is over.
TEST_F(ConnectTest, AnEmergencyCallConnectsItsSiteShowsTheCameraAndEndsTheDisplay)
{
    StartSites({{"100-009", "Calling", 8067, {}}});
    const unsigned port = UseEmergencySite(*sims[0]);
    OpenConsole();
    console.m_nEmergencyPauseMs = 0;
    // The message's 2 s of display last 5 s here: the connect and the camera are seen on a
    // loaded machine before the display ends.
    console.m_nEmergencySecondMs = 2500;

    RawEmergencySite site(port, {Bytes(EmergencyMessage("100-009", 8067, 2, 2))});
    ASSERT_TRUE(
        RunEventsUntil([] { return g_pServiceManager && g_pServiceManager->IsConnected(); }, 60s));
    EXPECT_EQ(Title(), Model() + " - SITE : 100-009(Emergency)");
    EXPECT_EQ(FieldText(g_pSiteContext->m_pSiteInfo->szName), "Emergency");
    EXPECT_EQ(FieldText(g_pSiteContext->m_pSiteInfo->szAddress), "127.0.0.1");
    EXPECT_TRUE(
        RunEventsUntil([&] { return console.GetLiveCameras(g_nCurrentSite) == 0x4u; }, 60s));
    // The display time over, the site the message connected is disconnected.
    EXPECT_TRUE(RunEventsUntil([] { return CountConnectedSessions() == 0; }, 60s));
}

// An emergency call while another site is connected: the caller gets a slot of its own, its
// camera is shown alone (enlarged, and the only camera streamed), and the end of the display
// time disconnects the site the message connected, never the one connected before.
TEST_F(ConnectTest, AnEmergencyCallShowsItsCameraAloneAndItsEndLeavesTheOtherSite)
{
    StartSites({{"100-001", "North", 8067, {}, 0, "127.0.0.2"}, {"100-009", "Calling", 8067, {}}});
    const unsigned port = UseEmergencySite(*sims[1]);
    OpenConsole();
    ASSERT_TRUE(Connect("100-001"));
    // Long enough for the caller's first pictures between the steps; the display time is
    // ended below by the timer's handler, not waited for.
    console.m_nEmergencyPauseMs = 2000;
    RawEmergencySite site(port, {Bytes(EmergencyMessage("100-009", 8067, 600, 1))});
    ASSERT_TRUE(RunEventsUntil([] { return CountConnectedSessions() == 2; }, 60s));
    EXPECT_EQ(g_nCurrentSite, 1);
    CVideoViewDlg* view = console.GetOwnDisplayManager()->GetView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(
        RunEventsUntil([&] { return view->m_nEnlargedTile != 0 && g_nZoomedLiveTile != -1; }, 60s));
    const int tile = view->m_nEnlargedTile - 1;
    EXPECT_EQ(g_nZoomedLiveTile, tile);
    EXPECT_EQ(view->GetTileTag(tile), WORD(1 << 8 | 1)) << "camera 2 of the second slot";
    const CBitSet streamed = console.m_liveStreamController.GetCameraSet();
    EXPECT_EQ(streamed.CountSet(), 1);
    EXPECT_TRUE(streamed.IsSet(tile));
    EXPECT_TRUE(console.m_bEmergencyTimer);

    console.m_nEmergencyPauseMs = 0;
    // The operator is asked, as by the Disconnect button; a No keeps the site and the live view.
    boxes.clear();
    AfxSetMessageBoxHook(
        [this](const AfxMessageBoxInfo& box)
        {
            boxes.push_back(box.text);
            return box.type & MB_YESNO ? IDNO : IDOK;
        });
    console.OnEmergencyDisplayTimer();
    EXPECT_EQ(boxes, std::vector<std::string>{Text("_IDS_MSG_C_DISCONNECT_Q")});
    EXPECT_EQ(CountConnectedSessions(), 2);
    EXPECT_TRUE(g_bCurrentScreenOn);
    AfxSetMessageBoxHook(
        [this](const AfxMessageBoxInfo& box)
        {
            boxes.push_back(box.text);
            return box.type & MB_YESNO ? IDYES : IDOK;
        });
    console.OnEmergencyDisplayTimer();
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], Text("_IDS_MSG_C_DISCONNECT_Q"));
    EXPECT_EQ(CountConnectedSessions(), 1);
    EXPECT_EQ(g_nLastSite, 0);
    ASSERT_NE(g_apServiceManager[0], nullptr);
    EXPECT_EQ(g_apServiceManager[0]->GetSiteCode(), "100-001");
    EXPECT_TRUE(g_apServiceManager[0]->IsConnected());
    EXPECT_FALSE(console.m_bEmergencyTimer);
}

// A message from the address of a site already connected selects that site's slot; its display
// time never disconnects it. A caller that cannot be logged in gets no slot kept: the slot taken
// for it is given back and the site current before stays current.
TEST_F(ConnectTest, AnEmergencyCallOfAConnectedSiteKeepsItAndAFailedOneGivesItsSlotBack)
{
    StartSites({{"100-001", "North", 8067, {}, 0, "127.0.0.2"}, {"100-009", "Calling", 8067, {}}});
    const unsigned port = UseEmergencySite(*sims[1]);
    OpenConsole();
    ASSERT_TRUE(Connect("100-009"));
    ASSERT_TRUE(Connect("100-001"));
    console.m_nEmergencyPauseMs = 0;
    console.m_nEmergencySecondMs = 1;

    {
        RawEmergencySite site(port, {Bytes(EmergencyMessage("100-009", 8067, 5, 0))});
        ASSERT_TRUE(
            RunEventsUntil([] { return g_pSiteContext && g_pSiteContext->m_bEmergencyKeep; }, 60s));
    }
    EXPECT_EQ(g_nCurrentSite, 0) << "the calling site's slot is selected";
    EXPECT_EQ(g_nLastSite, 1);
    EXPECT_FALSE(console.m_bEmergencyTimer) << "no display time for a site connected before";
    WaitWithMessagePump(50); // ten display times
    EXPECT_EQ(CountConnectedSessions(), 2);

    // The caller's connection is closed; it calls again with a wrong password.
    if (g_bCurrentScreenOn)
        console.OnCurrentScreen();
    console.RequestDisconnect(TRUE);
    ASSERT_EQ(g_nLastSite, 0);
    ASSERT_EQ(g_apServiceManager[0]->GetSiteCode(), "100-001");
    const size_t attempts = endCodes.size();
    {
        RawEmergencySite site(port, {Bytes(EmergencyMessage("100-009", 1111, 5, 0))});
        ASSERT_TRUE(RunEventsUntil(
            [&] { return endCodes.size() == attempts + 1 && g_nLastSite == 0; }, 60s));
    }
    EXPECT_EQ(g_nCurrentSite, 0);
    EXPECT_EQ(g_apServiceManager[0]->GetSiteCode(), "100-001");
    EXPECT_TRUE(g_apServiceManager[0]->IsConnected());
    EXPECT_EQ(CountConnectedSessions(), 1);
}

// A call from a site whose slot is connected but not logged in yet (its connect still waits for
// the login) takes nothing: the slot is neither selected nor kept and nothing else is connected;
// the connect goes on until the operator ends it.
TEST_F(ConnectTest, AnEmergencyCallOfASiteNotYetLoggedInLeavesItsConnectAlone)
{
    // The site never answers the login; the operator cancels the connect in the end.
    StartSites({{"100-009", "Calling", 8067, {"--fault", "silence@200"}}});
    const unsigned port = UseEmergencySite(*sims[0]);
    OpenConsole();
    console.m_nEmergencyPauseMs = 0;
    console.m_nEmergencySecondMs = 1;
    duringLan = [&](CConnectingLanDlg& connecting)
    {
        ASSERT_TRUE(RunEventsUntil(
            [] { return g_pServiceManager && g_pServiceManager->IsConnected(); }, 60s));
        ASSERT_EQ(g_pServiceManager->GetLoginResult(), 0);
        ASSERT_EQ(g_bConnectDialogIdle, 0);
        const int lastSite = g_nLastSite;
        const size_t shown = dialogs.size();
        console.m_bEmergencyActive = 0;
        RawEmergencySite site(port, {Bytes(EmergencyMessage("100-009", 8067, 5, 1))});
        ASSERT_TRUE(RunEventsUntil([&] { return console.m_bEmergencyActive != 0; }, 60s));
        EXPECT_EQ(g_nLastSite, lastSite) << "no slot taken";
        EXPECT_EQ(dialogs.size(), shown) << "no second connect";
        EXPECT_FALSE(g_pSiteContext->m_bEmergencyKeep);
        EXPECT_FALSE(console.m_bEmergencyTimer);
        EXPECT_FALSE(console.m_bEmergencyBusy);
        connecting.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    };
    EXPECT_FALSE(Connect("100-009"));
    EXPECT_EQ(endCodes, std::vector<int>{CConnectingLanDlg::END_CANCELLED});
    EXPECT_EQ(CountConnectedSessions(), 0);
    EXPECT_EQ(g_nLastSite, 0);
}

// A remote setup of one site, its password asked or its sheet open, ends before an emergency
// call of another site connects: neither the password nor the pages may reach the caller. The
// caller is then connected and current.
TEST_F(ConnectTest, AnEmergencyCallEndsTheRemoteSetupBeforeItConnects)
{
    StartSites({{"100-001", "North", 8067, {"--setup-password", "1:1234"}, 0, "127.0.0.2"},
                {"100-009", "Calling", 8067, {}}});
    const unsigned port = UseEmergencySite(*sims[1]);
    OpenConsole();
    ASSERT_TRUE(Connect("100-001"));
    console.m_nEmergencyPauseMs = 0;
    for (const bool callDuringPassword : {false, true})
    {
        SCOPED_TRACE(callDuringPassword ? "password asked" : "sheet open");
        ASSERT_EQ(g_pServiceManager->GetSiteCode(), "100-001");
        CWnd* open = nullptr; // the setup dialog the call comes into
        bool endedFirst = false, sheetShown = false;
        beforeLan = [&](CConnectingLanDlg&) { endedFirst = open && !open->IsWindowVisible(); };
        const auto call = [&](CWnd& dialog)
        {
            open = &dialog;
            RawEmergencySite site(port, {Bytes(EmergencyMessage("100-009", 8067, 0, 1))});
            EXPECT_TRUE(RunEventsUntil([] { return CountConnectedSessions() == 2; }, 60s));
            open = nullptr;
        };
        onOther = [&](CWnd& dialog) -> INT_PTR
        {
            if (auto* password = dynamic_cast<CSetupPasswordDlg*>(&dialog))
            {
                if (callDuringPassword)
                    call(dialog);
                // The operator's password, typed after the call or before it.
                password->SetDlgItemText(135, "1234");
                password->SendMessage(WM_COMMAND, IDOK, 0);
                return IDCANCEL;
            }
            if (dynamic_cast<CRemoteSetupSheet*>(&dialog))
            {
                sheetShown = true;
                if (!callDuringPassword)
                    call(dialog);
                return IDOK;
            }
            return IDCANCEL;
        };
        console.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SETUP, BN_CLICKED), 0);
        EXPECT_TRUE(endedFirst);
        EXPECT_EQ(sheetShown, !callDuringPassword) << "no sheet after the call";
        EXPECT_FALSE(console.m_remoteSetup.IsSheetOpen());
        EXPECT_FALSE(g_bRemoteSetupRunning);
        EXPECT_FALSE(g_bSetupRunning);
        ASSERT_EQ(CountConnectedSessions(), 2);
        EXPECT_EQ(g_pServiceManager->GetSiteCode(), "100-009");
        beforeLan = nullptr;
        onOther = nullptr;
        // The caller goes for the next round; the first site is current again.
        if (g_bCurrentScreenOn)
            console.OnCurrentScreen();
        console.RequestDisconnect(TRUE);
        ASSERT_EQ(CountConnectedSessions(), 1);
    }
}

TEST_F(ConnectTest, SetupWithoutASiteOpensTheLocalSetupSheet)
{
    StartSites({});
    OpenConsole();
    console.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SETUP, BN_CLICKED), 0);
    EXPECT_EQ(dialogs, std::vector<std::string>{"Setup"});
    EXPECT_FALSE(g_bSetupRunning);
}

TEST_F(ConnectTest, AVersionFiveSiteLogsTheOperatorInToItsUserManagement)
{
    UmServer users;
    ASSERT_TRUE(users.Start());
    g_pfnUserManagementMessageBox = ::MessageBox;
    StartSites({{"100-005", "Vault", 8067, {"--version", "5.010 Patch1"}, WORD(users.Port())}});
    OpenConsole();
    const auto loggedInAs = [&]
    {
        CUserManagementClient* client = g_apUserMgmtClient[g_nCurrentSite];
        return client ? client->LoggedInAs() : std::string("(no client)");
    };

    // Through the login dialog.
    onLogin = [](CUserLoginDlg& login)
    {
        login.SetDlgItemText(CUserLoginDlg::IDC_USER_NAME, "admin");
        login.SetDlgItemText(CUserLoginDlg::IDC_PASSWORD, "admin");
        login.SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
    };
    ASSERT_TRUE(Connect("100-005"));
    EXPECT_EQ(dialogs, (std::vector<std::string>{Text("_IDS_STR_CONNECT_MODE_LAN"),
                                                 "Connecting SITE - LAN", "Log In..."}));
    EXPECT_TRUE(g_abUserMgmtSite[g_nCurrentSite]);
    EXPECT_EQ(loggedInAs(), "admin\n");
    console.RequestDisconnect(TRUE);

    // With the automatic login file, nothing is asked.
    ASSERT_TRUE(WriteAutoLoginFile(sitefiles::AUTO_LOGIN, "guard", "guard1"));
    dialogs.clear();
    ASSERT_TRUE(Connect("100-005"));
    EXPECT_EQ(dialogs, (std::vector<std::string>{Text("_IDS_STR_CONNECT_MODE_LAN"),
                                                 "Connecting SITE - LAN"}));
    EXPECT_EQ(loggedInAs(), "guard\n");
    // The search window's time line offers only the cameras the user may view (1 to 4).
    ASSERT_TRUE(console.EnterSearchMode(0, CTime(2025, 12, 2, 10, 0, 0)));
    ASSERT_NE(console.GetSearchDlg(), nullptr);
    CNiceSearchCtrl& panel = console.GetSearchDlg()->GetSearchPanel();
    panel.SetSelectedCamera(0xFF, TRUE);
    EXPECT_EQ(panel.GetSelectedCamera(), 0x0Fu);
    console.LeaveSearchMode();
    console.RequestDisconnect(TRUE);

    // A cancelled login leaves the site disconnected.
    DeleteAutoLoginFile(sitefiles::AUTO_LOGIN);
    boxes.clear();
    onLogin = [](CUserLoginDlg&) { return IDCANCEL; };
    EXPECT_FALSE(Connect("100-005"));
    EXPECT_EQ(boxes, std::vector<std::string>{"Login Failed"});
    EXPECT_EQ(CountConnectedSessions(), 0);
    EXPECT_EQ(Title(), Model() + " - (LAN)"); // the line type, no site
}

// Telephone connects: the phone directory lists the simulated site under its number and the
// dial-up backend is scripted. On a real line the dial-up link routes the site-side address to
// the site; here the LAN connecting dialog that follows the dial is pointed from that address to
// the simulator on the loopback before its worker starts, once the test has seen the address.
class PhoneConnectTest : public ConnectTest
{
protected:
    void SetUp() override
    {
        ConnectTest::SetUp();
        RasSetBackend(&ras);
        ras.devices = {{"modem", "Modem A"}};
        CConnectingPhoneDlg::SetDefaultTiming(kTickMs, kAttemptTicks);
        savedLanMode = g_bLanMode;
        beforeLan = [this](CConnectingLanDlg& lan)
        {
            lanAddresses.push_back(std::string(lan.GetSiteAddress()));
            lan.SetSiteAddress("127.0.0.1");
        };
    }
    void TearDown() override
    {
        // A line left up would be found by the next test's first dial.
        console.GetConnector().HangUp();
        ConnectTest::TearDown();
        g_bLanMode = savedLanMode;
        CConnectingPhoneDlg::SetDefaultTiming(CConnectingPhoneDlg::TICK_MS,
                                              CConnectingPhoneDlg::ATTEMPT_SECONDS);
        RasSetBackend(nullptr);
    }
    // The station works by telephone; the simulated site is in the phone directory under a
    // number, and the station's registry ports (those of every dial-up site) are the simulator's.
    void StartPhoneSite(const char* code, const char* name, const char* number)
    {
        CModemConfig modem;
        modem.SetLineType(0);
        ASSERT_TRUE(modem.Save());
        auto sim = std::make_unique<SiteSimProcess>();
        ASSERT_TRUE(sim->Start({"--code", code, "--password", "8067", "--cameras", "4"}));
        WritePortRegValue(HKEY_LOCAL_MACHINE, portsettings::KEY, "Main_Control_Port",
                          std::to_string(sim->ControlPort()).c_str());
        WritePortRegValue(HKEY_LOCAL_MACHINE, portsettings::KEY, "Main_Video_Port",
                          std::to_string(sim->VideoPort()).c_str());
        sims.push_back(std::move(sim));
        std::vector<tagSITECINFO> entries(2);
        entries[0].nKind = tagSITECINFO::KIND_GROUP;
        SetField(entries[0].site.szName, "Dial-up");
        entries[1].nKind = tagSITECINFO::KIND_SITE;
        SetField(entries[1].site.szSiteCode, code);
        SetField(entries[1].site.szName, name);
        SetField(entries[1].site.szAddress, number);
        SetField(entries[1].szHost, number);
        entries[1].site.wPassword = 8067;
        ASSERT_EQ(WriteSiteTreeFile(entries, TRUE), 0);
    }

    // Quick ticks; an attempt may last 10 s, far longer than a scripted dial takes on a loaded
    // machine (the failures these tests need are scripted, not waited for).
    static constexpr UINT kTickMs = 20;
    static constexpr int kAttemptTicks = 500;
    ScriptedRasBackend ras;
    BOOL savedLanMode = TRUE;
    std::vector<std::string> lanAddresses;
};

TEST_F(PhoneConnectTest, ConnectDialsTheSiteThenConnectsAtTheDialUpAddress)
{
    StartPhoneSite("300-000", "Farm", "0312345678");
    ras.script = {{RASCS_OpenPort}, {RASCS_ConnectDevice}, {RASCS_Authenticate}, {RASCS_Connected}};
    OpenConsole();
    ASSERT_FALSE(g_bLanMode) << "the modem settings say telephone";
    pick = "300-000";
    console.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CONNECT, BN_CLICKED), 0);
    EXPECT_EQ(dialogs, (std::vector<std::string>{Text("_IDS_STR_CONNECT_MODE_MODEM"),
                                                 Text("_IDS_SITE_CONNECTING_CAPTION"),
                                                 "Connecting SITE - LAN"}));
    ASSERT_EQ(ras.Calls().size(), 1u);
    EXPECT_EQ(ras.Calls()[0].number, "0312345678");
    EXPECT_EQ(ras.Calls()[0].user, "Guest");
    EXPECT_EQ(lanAddresses, std::vector<std::string>{CSiteConnector::DIAL_UP_SITE_ADDRESS});
    EXPECT_EQ(endCodes, std::vector<int>{CConnectingLanDlg::END_CONNECTED});
    ASSERT_TRUE(g_pServiceManager && g_pServiceManager->IsConnected());
    EXPECT_EQ(Title(), Model() + " - SITE : 300-000(Farm)");
    EXPECT_TRUE(g_bLanMode);
    EXPECT_TRUE(console.GetConnector().m_bPhoneLineUp);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PhoneConnectTest, ReconnectDialsFirstAndGivesUpAfterThreeFailedDials)
{
    StartPhoneSite("300-001", "Mill", "0700123456");
    OpenConsole();
    const struct
    {
        const char* name;
        std::vector<ScriptedRasBackend::Step> script;
        int result;
        size_t dials;
        std::vector<std::string> lanAddresses;
        const char* address; // of the caller's record afterwards
    } cases[] = {
        {"a line that is always busy",
         {{RASCS_OpenPort}, {RASCS_ConnectDevice, ERROR_LINE_BUSY}},
         CSiteConnector::RECONNECT_DIAL_FAILED,
         3,
         {},
         "0700123456"},
        {"a site that answers",
         {{RASCS_OpenPort}, {RASCS_Connected}},
         0,
         1,
         {CSiteConnector::DIAL_UP_SITE_ADDRESS},
         CSiteConnector::DIAL_UP_SITE_ADDRESS},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptedRasBackend backend;
        backend.devices = ras.devices;
        backend.script = c.script;
        RasSetBackend(&backend);
        lanAddresses.clear();
        g_bLanMode = FALSE;
        tagSITEINFO site{};
        SetField(site.szSiteCode, "300-001");
        SetField(site.szName, "Mill");
        SetField(site.szAddress, "0700123456");
        site.wPassword = 8067;
        EXPECT_EQ(console.GetConnector().Reconnect(&site), c.result);
        EXPECT_EQ(backend.Calls().size(), c.dials);
        EXPECT_EQ(backend.MaxRunning(), 1) << "one dial at a time";
        EXPECT_EQ(lanAddresses, c.lanAddresses);
        EXPECT_EQ(FieldText(site.szAddress), c.address);
        RasSetBackend(&ras);
    }
    EXPECT_TRUE(g_pServiceManager->IsConnected());
    EXPECT_EQ(Title(), Model() + " - SITE : 300-001(Mill)");
}

// A dial that fails is told in a box, "Error: " and the error's text, once for each dial.
TEST_F(PhoneConnectTest, AFailedDialIsToldInABox)
{
    StartPhoneSite("300-003", "Dam", "0399999999");
    ras.script = {{RASCS_OpenPort}, {RASCS_ConnectDevice, ERROR_LINE_BUSY}};
    OpenConsole();
    pick = "300-003";
    console.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CONNECT, BN_CLICKED), 0);
    ASSERT_FALSE(ras.Calls().empty());
    EXPECT_EQ(boxes,
              std::vector<std::string>(ras.Calls().size(), "Error: The phone line is busy."));
    EXPECT_EQ(CountConnectedSessions(), 0);
}

// The Connect button's cell now: its skin's idle or connected picture.
bool ShowsCell(CMainSkinDlg& console, const skincells::Cell& cell)
{
    CSkinButton* connect = console.GetButton(IDC_CONNECT);
    return connect && connect->GetCellOrigin() == CPoint(cell.x, cell.y);
}

// A second start's request by telephone holds the line up: the Connect button shows it, and
// Connect hangs the line up again.
TEST_F(PhoneConnectTest, ARequestByTelephoneHoldsTheLineAndConnectShowsIt)
{
    StartPhoneSite("300-002", "Quarry", "0311112222");
    ras.script = {{RASCS_OpenPort}, {RASCS_Connected}};
    OpenConsole();
    EXPECT_TRUE(ShowsCell(console, skincells::kConnectIdle));
    tagSITEINFO site{};
    SetField(site.szSiteCode, "300-002");
    SetField(site.szName, "Quarry");
    SetField(site.szAddress, "0311112222");
    site.wPassword = 8067;
    std::ofstream(win::NativePath("ZidiruDConnect.dat"), std::ios::binary)
        .write(reinterpret_cast<const char*>(&site), sizeof site);
    console.SendMessage(WM_CONNECT_REQUEST, 2, 0); // "/S" without its camera file plays nothing
    ASSERT_TRUE(g_pServiceManager && g_pServiceManager->IsConnected());
    EXPECT_EQ(ras.Calls().size(), 1u);
    EXPECT_TRUE(console.GetConnector().m_bPhoneLineUp);
    EXPECT_TRUE(ShowsCell(console, skincells::kConnectOn));
    console.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CONNECT, BN_CLICKED), 0);
    EXPECT_EQ(CountConnectedSessions(), 0);
    EXPECT_FALSE(console.GetConnector().m_bPhoneLineUp);
    EXPECT_TRUE(ShowsCell(console, skincells::kConnectIdle));
    EXPECT_TRUE(boxes.empty());
}

// An emergency call to a station that works by telephone holds the line as a request does.
TEST_F(PhoneConnectTest, AnEmergencyCallByTelephoneHoldsTheLineAndConnectShowsIt)
{
    // The caller is a site of the LAN directory (emergency calls are taken from those only).
    StartSites({{"300-009", "Caller", 8067, {}}});
    StartPhoneSite("300-009", "Caller", "0312345678");
    const unsigned port = UseEmergencySite(*sims[1]);
    OpenConsole();
    console.m_nEmergencyPauseMs = 0;
    EXPECT_TRUE(ShowsCell(console, skincells::kConnectIdle));
    RawEmergencySite caller(port, {Bytes(EmergencyMessage("300-009", 8067, 600, 0))});
    ASSERT_TRUE(RunEventsUntil([&] { return console.GetConnector().m_bPhoneLineUp != 0; }, 60s));
    EXPECT_TRUE(g_pServiceManager && g_pServiceManager->IsConnected());
    EXPECT_TRUE(ShowsCell(console, skincells::kConnectOn));
}

TEST(SiteFolderNameTest, ACodeNeverLeadsOutOfTheRemoteFolder)
{
    const std::pair<const char*, const char*> cases[] = {
        {"100-000", "100-000"}, {"..", "_.."},   {".", "_."}, {"", "_"},
        {"../x", ".._x"},       {"a\\b", "a_b"}, {"C:", "C_"}};
    for (const auto& [code, name] : cases)
        EXPECT_EQ(CServiceManager::SiteFolderName(code), name) << code;
}
} // namespace

TEST_F(ConnectTest, TheStartupSiteIsConnectedAsTheConsoleOpens)
{
    StartSites({{"100-005", "Depot", 8067, {}}});
    std::vector<tagSITECINFO> entries;
    ASSERT_EQ(ReadSiteDirectory(sitefiles::LAN_DIRECTORY, entries), 1);
    ASSERT_TRUE(SaveAutoConnectSite(entries[1], TRUE));
    OpenConsole();
    EXPECT_EQ(dialogs, std::vector<std::string>{"Connecting SITE - LAN"});
    EXPECT_EQ(endCodes, std::vector<int>{CConnectingLanDlg::END_CONNECTED});
    ASSERT_TRUE(g_pServiceManager && g_pServiceManager->IsConnected());
    EXPECT_EQ(Title(), Model() + " - SITE : 100-005(Depot)");
    // Its four cameras are chosen for the live view.
    EXPECT_EQ(console.m_adwStreamMask[g_nCurrentSite], 0xFu);
}

TEST_F(ConnectTest, TheStoredEMapSettingReachesTheViewBeforeTheStartupSiteConnects)
{
    StartSites({{"100-005", "Depot", 8067, {}}});
    std::vector<tagSITECINFO> entries;
    ASSERT_EQ(ReadSiteDirectory(sitefiles::LAN_DIRECTORY, entries), 1);
    ASSERT_TRUE(SaveAutoConnectSite(entries[1], TRUE));
    EMapConfigManager& manager = *EMapConfigManager::GetInstance();
    manager.SetBaseDirectory(win::StationRoot() + "/Data/EMap");
    manager.LoadAll();
    manager.SetCurrentSetting(manager.AddSetting("Floor 1"));
    manager.SaveAll();
    manager.Clear();
    manager.SetCurrentSetting(nullptr);
    std::string settingWhileConnecting = "none";
    beforeLan = [&](CConnectingLanDlg&)
    {
        CVideoViewDlg* view = console.EMapView();
        if (view && view->GetEMapSetting())
            settingWhileConnecting = view->GetEMapSetting()->GetName();
    };
    OpenConsole();
    EXPECT_EQ(endCodes, std::vector<int>{CConnectingLanDlg::END_CONNECTED});
    EXPECT_EQ(settingWhileConnecting, "Floor 1");
    console.DestroyWindow();
    manager.Clear();
    manager.SetCurrentSetting(nullptr);
}

// A web start connects the site its link names; as the connect ends the slot's site record takes
// the link's code, address and name with the control port, so that a reconnect finds the site.
TEST_F(ConnectTest, AWebStartConnectsTheLinksSiteAndTheSlotRecordsIt)
{
    StartSites({{"100-007", "Harbour", 8067, {}}});
    UseEmergencySite(*sims[0]);
    theApp.m_bWebStart = 1;
    SetField(theApp.m_aszWebArguments[0], "100-007");
    SetField(theApp.m_aszWebArguments[1], "127.0.0.1");
    SetField(theApp.m_aszWebArguments[2], "Harbour");
    OpenConsole();
    console.SendMessage(WM_TIMER, CMainSkinDlg::TIMER_WEB_START_CONNECT, 0);
    const bool ended = RunEventsUntil([&] { return !endCodes.empty(); }, 120s);
    theApp.m_bWebStart = 0;
    std::memset(theApp.m_aszWebArguments, 0, sizeof theApp.m_aszWebArguments);
    ASSERT_TRUE(ended);
    EXPECT_EQ(endCodes, std::vector<int>{CConnectingLanDlg::END_CONNECTED});
    ASSERT_TRUE(g_pSiteContext);
    const tagSITEINFO site = g_pSiteContext->GetSiteInfo();
    EXPECT_STREQ(site.szSiteCode, "100-007");
    EXPECT_STREQ(site.szAddress, "127.0.0.1");
    EXPECT_STREQ(site.szName, "Harbour");
    EXPECT_EQ(site.wControlPort, sims[0]->ControlPort());
    EXPECT_EQ(site.wPassword, 8067);
    EXPECT_EQ(Title(), Model() + " - SITE : 100-007(Harbour)");
}

TEST_F(ConnectTest, StartedWithDTheConsoleConnectsNoStartupSite)
{
    StartSites({{"100-005", "Depot", 8067, {}}});
    std::vector<tagSITECINFO> entries;
    ASSERT_EQ(ReadSiteDirectory(sitefiles::LAN_DIRECTORY, entries), 1);
    ASSERT_TRUE(SaveAutoConnectSite(entries[1], TRUE));
    theApp.m_bNoStartupSite = 1;
    OpenConsole();
    theApp.m_bNoStartupSite = 0;
    EXPECT_TRUE(dialogs.empty());
    EXPECT_FALSE(g_pServiceManager && g_pServiceManager->IsConnected());
    EXPECT_EQ(Title(), Model());
}

TEST_F(ConnectTest, TheConsoleTakesItsAudioOptionsOrWritesTheirDefaults)
{
    StartSites({});
    OpenConsole();
    EXPECT_TRUE(console.GetAudioOptions().IsAudioEnabled());
    CAudioPlayConfig stored;
    ASSERT_TRUE(stored.Load());
    EXPECT_EQ(stored.GetRecord()->nAudioEnabled, CAudioPlayConfig::DEFAULT_AUDIO_ENABLED);
    EXPECT_EQ(stored.GetRecord()->nSecondValue, CAudioPlayConfig::DEFAULT_SECOND_VALUE);
    console.DestroyWindow();

    // The operator's stored choice is taken as it is, and the file is left alone.
    stored.GetRecord()->nAudioEnabled = 0;
    ASSERT_TRUE(stored.Save());
    OpenConsole();
    EXPECT_FALSE(console.GetAudioOptions().IsAudioEnabled());
    console.DestroyWindow();

    // A file shorter than the record is taken too: sound stays off and the file is not rewritten.
    const std::string shortFile("\0\0\0\0\x0a\0", 6);
    WriteStationFile(CAudioPlayConfig::FILE_NAME, shortFile);
    OpenConsole();
    EXPECT_FALSE(console.GetAudioOptions().IsAudioEnabled());
    EXPECT_EQ(ReadStationFile(CAudioPlayConfig::FILE_NAME), shortFile);
}
