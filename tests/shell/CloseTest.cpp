// Closing the console: what Close does in each state, that nothing but Close (and the system's
// own end request) ends the program, and the order in which the end stops everything.
#include "lang/LangManager.h"
#include "session/LinkReceiveThread.h"
#include "session/ProtocolTimeout.h"
#include "TestTimeouts.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "session/WaitWithMessagePump.h"
#include "shell/MainSkinDlg.h"
#include "backup/StationBackupLink.h"
#include "live/SkinButton.h"
#include "sites/SiteFiles.h"
#include "win/Sync.h"

#include "SimConnector.h"
#include "PumpUntil.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
void Say(const std::string& line)
{
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

// Tells on stderr each step of the console's end it takes.
class RecordingConsole : public CMainSkinDlg
{
public:
    std::function<void()> beforeEnd;

    void ExitBackupThread() override { Say("stop backup"); }
    void StopLogoAnimations() override
    {
        Say("stop logos");
        CMainSkinDlg::StopLogoAnimations();
    }
    void StopLiveDecode() override
    {
        Say("stop decode live=" + std::to_string(int(g_bCurrentScreenOn)));
    }
    void DisconnectSite() override
    {
        Say("disconnect " + g_pServiceManager->GetSiteCode() +
            " reconnect-list=" + std::to_string(m_autoReconnect.GetListCount()));
        CMainSkinDlg::DisconnectSite();
    }
    void EndProgram() override
    {
        Say("end slots=" + std::to_string(g_nLastSite + 1) +
            " connected=" + std::to_string(CountConnectedSessions()));
        if (beforeEnd)
            beforeEnd();
        CMainSkinDlg::EndProgram();
    }
};

// A station with the console open, and connected sites when asked.
struct Station
{
    std::optional<TempHome> home{std::in_place};
    std::vector<std::unique_ptr<SiteSimProcess>> sims;
    SimConnector connector;
    RecordingConsole console;

    Station()
    {
        SetProtocolTimeoutScale(kTestProtocolTimeoutScale);
        g_bLanMode = TRUE;
        g_bCurrentScreenOn = 0;
        g_bPacketComplete = 1;
        std::filesystem::current_path(home->root);
        std::filesystem::copy(std::string(NORVALE_SKIN_DIR) + "/image", home->root + "/image",
                              std::filesystem::copy_options::recursive);
        console.Create(CMainDlg::IDD, nullptr);
        console.ShowWindow(SW_SHOW);
        console.m_pSiteConnector = &connector;
        console.m_bConnectDone = 1;
        if (g_nCurrentSite == -1)
            AllocateSiteSession(&console);
        // Whatever the end leaves behind goes with it: the sites and the station's folder.
        console.beforeEnd = [this]
        {
            sims.clear();
            std::filesystem::current_path("/");
            home.reset();
        };
    }
    ~Station()
    {
        while (g_nCurrentSite != -1)
            ReleaseSiteSession();
        console.DestroyWindow();
        FreeSessionGlobals();
        SetProtocolTimeoutScale(1.0);
    }
    bool Connect(const std::vector<std::string>& codes)
    {
        for (const std::string& code : codes)
        {
            sims.push_back(std::make_unique<SiteSimProcess>());
            if (!sims.back()->Start({"--code", code}))
                return false;
            connector.sites[code] = sims.back().get();
            if (g_pServiceManager->IsConnected() && AllocateSiteSession(&console) < 0)
                return false;
            tagSITEINFO site{};
            site.wPassword = 8067;
            std::strcpy(site.szAddress, "127.0.0.1");
            SetField(site.szSiteCode, code.c_str());
            if (connector.Reconnect(&site) != 0)
                return false;
        }
        return true;
    }
};

// Records the message boxes and answers them.
struct Boxes
{
    std::vector<AfxMessageBoxInfo> shown;
    explicit Boxes(int answer)
    {
        AfxSetMessageBoxHook(
            [this, answer](const AfxMessageBoxInfo& box)
            {
                shown.push_back(box);
                return answer;
            });
    }
    ~Boxes() { AfxSetMessageBoxHook(nullptr); }
};

const std::string kExitQuestion = "_IDS_MSG_PRGEXIT";
} // namespace

TEST(ConsoleClose, CloseDoesWhatTheConsoleShowsAndAsksBeforeTheEnd)
{
    Station station;
    RecordingConsole& console = station.console;
    ASSERT_TRUE(::IsWindow(console.m_hWnd));
    Boxes boxes(IDNO);
    const std::string question = std::string(CLangManager::LoadString(kExitQuestion.c_str()));
    const std::string caption = std::string(CLangManager::LoadString("_IDS_MSG_PRGEXITHEAD"));

    // The live view runs without the PTZ panel: Close does nothing.
    g_bCurrentScreenOn = 1;
    console.OnCloseButton();
    EXPECT_TRUE(boxes.shown.empty());

    // With the PTZ panel open it closes the panel only; a second Close then does nothing.
    console.LayoutPtzPanel(TRUE);
    ASSERT_TRUE(console.IsPtzPanelShown());
    console.OnCloseButton();
    EXPECT_FALSE(console.IsPtzPanelShown());
    console.OnCloseButton();
    EXPECT_TRUE(boxes.shown.empty());
    g_bCurrentScreenOn = 0;

    // A packet half received: the command returns at once and runs as the packet completes.
    // The question it asks here is answered No.
    g_bPacketComplete = 0;
    console.OnCloseButton();
    EXPECT_TRUE(boxes.shown.empty());
    g_bPacketComplete = 1;
    console.SignalPacket(); // as the receive thread does
    ASSERT_TRUE(PumpUntil([&] { return boxes.shown.size() == 1u; }));
    EXPECT_EQ(boxes.shown[0].text, question);
    // One that does not complete in time: the command is dropped. Its time is counted from
    // after the press, which a loaded machine may delay, and past the millisecond its end may
    // be rounded up by.
    g_bPacketComplete = 0;
    console.OnCloseButton();
    const DWORD pressed = ::GetTickCount();
    ASSERT_TRUE(PumpUntil([&] { return ::GetTickCount() - pressed > ProtocolTimeout(3000) + 1; }));
    g_bPacketComplete = 1;
    console.SignalPacket();
    WaitWithMessagePump(50);
    EXPECT_EQ(boxes.shown.size(), 1u);
    boxes.shown.clear();

    // In search mode Close returns to the live layout.
    console.m_bSearchMode = 1;
    console.OnCloseButton();
    EXPECT_EQ(console.m_bSearchMode, 0);
    EXPECT_TRUE(boxes.shown.empty());

    // Otherwise it asks; No keeps the program running with the Close button released.
    console.GetButton(IDC_CLOSE_BUTTON)->SetCheck(TRUE);
    console.OnCloseButton();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, question);
    EXPECT_EQ(boxes.shown[0].caption, caption);
    EXPECT_EQ(boxes.shown[0].type & MB_TYPEMASK, UINT(MB_YESNO));
    EXPECT_FALSE(console.GetButton(IDC_CLOSE_BUTTON)->GetCheck());

    // The window's close request and the search layout's Close lead to the same question.
    console.SendMessage(WM_CLOSE, 0, 0);
    EXPECT_EQ(boxes.shown.size(), 2u);
    console.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SEARCH_CLOSE, BN_CLICKED), 0);
    EXPECT_TRUE(PumpUntil([&] { return boxes.shown.size() == 3u; }));

    // Enter and Escape never close it.
    for (WPARAM key : {WPARAM(VK_ESCAPE), WPARAM(VK_RETURN)})
        console.SendMessage(WM_KEYDOWN, key, 0);
    console.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    console.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    WaitWithMessagePump(50);
    EXPECT_TRUE(::IsWindow(console.m_hWnd));
    EXPECT_TRUE(console.IsWindowVisible());
    EXPECT_EQ(boxes.shown.size(), 3u);

    // The size the window may be given.
    MINMAXINFO limits{};
    console.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMaxTrackSize.x, 1024);
    EXPECT_EQ(limits.ptMaxTrackSize.y, 768);
    EXPECT_EQ(limits.ptMinTrackSize.x, 400);
    EXPECT_EQ(limits.ptMinTrackSize.y, 300);
}

namespace
{
// A backup that runs until it is asked to stop.
class RunningBackup : public CSaveBackupLink
{
public:
    int stops = 0;
    INT_PTR RunBackupDialog(const tagDIALOGSETUP&, tagCHOICE*) override { return IDCANCEL; }
    void CancelBackupDialog() override {}
    CString ReadClientInfo() override { return CString(); }
    BOOL IsBackupProcess() override { return stops == 0; }
    void StopBackup() override { ++stops; }
    int GetBackupType() override { return 1; }
    void ShowBackupProgress() override {}
    BOOL StartStationBackup(HWND, const tagPLAYDATAINFO&, CQIFManager*, BOOL,
                            const BACKUP_SCHEDULE3&, const tagCHOICE*) override
    {
        return FALSE;
    }
    void RunCdFormatTool(HWND) override {}
};
} // namespace

// The console has its station's backups from the start. Before the end question a running
// backup is named: No keeps both the backup and the program; Yes stops it, then the question.
TEST(ConsoleClose, ARunningBackupIsStoppedOnlyWhenTheOperatorAgrees)
{
    Station station;
    RecordingConsole& console = station.console;
    EXPECT_NE(dynamic_cast<CStationBackupLink*>(console.m_pBackupLink.get()), nullptr);
    auto backup = std::make_unique<RunningBackup>();
    RunningBackup& running = *backup;
    console.m_pBackupLink = std::move(backup);
    std::vector<std::string> texts;
    int stopAnswer = IDNO;
    AfxSetMessageBoxHook(
        [&](const AfxMessageBoxInfo& box)
        {
            texts.push_back(box.text);
            return box.text == std::string(CLangManager::LoadString("_IDS_MSG_STOP_BACKUP_WORKING"))
                       ? stopAnswer
                       : IDNO;
        });
    const std::vector<std::string> asked = {
        std::string(CLangManager::LoadString("_IDS_MSG_OTHER_BACKUP_WORKING")),
        std::string(CLangManager::LoadString("_IDS_MSG_STOP_BACKUP_WORKING"))};
    console.OnCloseButton();
    EXPECT_EQ(texts, asked);
    EXPECT_EQ(running.stops, 0);
    texts.clear();
    stopAnswer = IDYES;
    console.OnCloseButton();
    EXPECT_EQ(running.stops, 1);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[2], std::string(CLangManager::LoadString(kExitQuestion.c_str())));
    EXPECT_TRUE(::IsWindow(console.m_hWnd)) << "the end question was answered No";
    AfxSetMessageBoxHook(nullptr);
}

TEST(ConsoleClose, ExitStopsEverythingInOrderDisconnectsEverySiteAndEndsWithCode0)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Station station;
            if (!station.Connect({"100-001", "100-002", "100-003"}))
                std::_Exit(3);
            Say("connected " + std::to_string(CountConnectedSessions()));
            tagRECONNECTSITE listed{};
            std::strcpy(listed.site.szSiteCode, "100-009");
            station.console.m_autoReconnect.AddSite(&listed, 0);
            SelectSiteSession(1);
            Boxes boxes(IDYES);
            station.console.OnCloseButton();
            std::_Exit(4); // not reached
        },
        ::testing::ExitedWithCode(0),
        "connected 3\n(.*\n)?stop backup\nstop logos\nstop decode live=0\n"
        "disconnect 100-00[123] reconnect-list=0\ndisconnect 100-00[123] reconnect-list=0\n"
        "disconnect 100-00[123] reconnect-list=0\nend slots=0 connected=0\n");
}

TEST(ConsoleClose, TheSystemsEndRequestEndsTheProgramEvenWhileTheLiveViewRuns)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Station station;
            if (!station.Connect({"100-001"}))
                std::_Exit(3);
            g_bCurrentScreenOn = 1;
            // Close alone would not end it now.
            station.console.OnCloseButton();
            Say("still running");
            ::raise(SIGTERM);
            PumpUntil([] { return false; });
            std::_Exit(4); // not reached
        },
        ::testing::ExitedWithCode(0),
        "still running\nstop backup\nstop logos\nstop decode live=0\n"
        "disconnect 100-001 reconnect-list=0\nend slots=0 connected=0\n");
}

// The system's end request while a sheet's copy of a site's password file lies in the station's
// folder: the copy is gone when the program ends, whichever way the end comes.
std::filesystem::path g_copy;
TEST(ConsoleClose, TheSystemsEndRequestLeavesNoCopyOfASitesPasswords)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Station station;
            if (!station.Connect({"100-001"}))
                std::_Exit(3);
            const std::filesystem::path folder =
                std::filesystem::path(station.home->root) / "remote" / "100-001";
            std::filesystem::create_directories(folder);
            g_copy = folder / "DPassword.ini";
            std::FILE* file = std::fopen(g_copy.c_str(), "w");
            if (!file)
                std::_Exit(5);
            std::fputs("[init]\ndata1=x\n", file);
            std::fclose(file);
            // The station's folder stays until the copy was looked for.
            station.console.beforeEnd = [&] { station.sims.clear(); };
            std::at_quick_exit(
                []
                {
                    std::error_code ec;
                    Say("copy left=" + std::to_string(int(std::filesystem::exists(g_copy, ec))));
                    std::filesystem::remove_all(g_copy.parent_path().parent_path().parent_path(),
                                                ec);
                });
            ::raise(SIGTERM);
            PumpUntil([] { return false; });
            std::_Exit(4); // not reached
        },
        ::testing::ExitedWithCode(0), "copy left=0\n");
}

// The system's end request while the console's thread is held by a wait that does not end (a
// file or a site that never answers): the program ends all the same, with code 0, soon after.
TEST(ConsoleClose, TheSystemsEndRequestEndsTheProgramWhileTheConsoleIsHeld)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr unsigned kGiveUpSeconds = 20; // far past the program's own deadline
    EXPECT_EXIT(
        {
            Station station;
            // Without an end in time, the alarm ends the child with a signal, not with code 0.
            ::alarm(kGiveUpSeconds);
            ::raise(SIGTERM);
            Say("held");
            const HANDLE never = CreateEvent(nullptr, TRUE, FALSE, nullptr);
            WaitForSingleObject(never, INFINITE);
            std::_Exit(4); // not reached
        },
        ::testing::ExitedWithCode(0), "held\n");
}
