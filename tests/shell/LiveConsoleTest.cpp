// The console's live camera buttons and Camera_Toggle against a simulated site: a camera the
// video memory cannot hold goes back unchecked with the message, the toggle turns a 32-camera
// site's buttons to its second page and back; neither asks the site for a stream. The reconnect
// list follows the cameras shown; a camera the user may not see is never shown. Closing the window
// while live ends the decode thread before the view goes.
#include "afx/AfxWin.h"
#include "ctrl/PPToolTip.h"
#include "live/SkinButton.h"
#include "session/AutoReconnectManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "session/UserManagementClient.h"
#include "shell/MainSkinDlg.h"
#include "umserver/UmServer.h"

#include "ConnectedConsole.h"
#include "NarrowVideoMemory.h"
#include "PumpUntil.h"
#include "SiteTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
class LiveConsoleTest : public ConnectedConsoleTest
{
protected:
    void SetUp() override
    {
        ConnectedConsoleTest::SetUp();
        if (HasFatalFailure())
            return;
        AfxSetMessageBoxHook(
            [this](const AfxMessageBoxInfo& box)
            {
                m_boxes.push_back(box.text);
                return IDOK;
            });
    }
    void TearDown() override
    {
        AfxSetMessageBoxHook(nullptr);
        // The view's tiles go with the site, for the next test in this process.
        g_liveTileSet = CBitSet(CLiveStreamController::TILES, 0);
        ConnectedConsoleTest::TearDown();
    }
    // A 32-camera site whose first nPresent cameras exist, its buttons laid out.
    void MakeSite(int nModel, int nPresent)
    {
        CSiteContext& context = *g_pSiteContext;
        context.m_nSiteModel = nModel;
        for (int c = 0; c < 32; ++c)
            context.m_HardwareSetup.byCamera[c] = c < nPresent ? 1 : 0;
        context.m_bHardwareSetupLoaded = 1;
        m_console.RefreshSiteControls();
    }
    CSkinButton& Button(UINT nID) { return *m_console.GetButton(nID); }
    CSkinButton& Camera(int c) { return Button(IDC_LIVE_CAMERA_FIRST + UINT(c)); }
    // The operator's click: the button flips, then tells the console.
    void Click(CSkinButton& button)
    {
        button.SetCheck(!button.GetCheck());
        m_console.SendMessage(WM_COMMAND, MAKEWPARAM(button.GetDlgCtrlID(), BN_CLICKED),
                              LPARAM(button.m_hWnd));
    }
    static bool Shown(CSkinButton& button) { return (button.GetStyle() & WS_VISIBLE) != 0; }
    using Lines = std::vector<std::string>;
    // The stream starts and stops the site logged, in order.
    Lines StreamRequests() const
    {
        Lines lines;
        std::istringstream log(Log());
        for (std::string line; std::getline(log, line);)
            if (line.rfind("100 ", 0) == 0 || line == "101")
                lines.push_back(line);
        return lines;
    }
    static std::string Join(const Lines& lines)
    {
        std::string text;
        for (const std::string& line : lines)
            text += line + "; ";
        return text;
    }

    std::vector<std::string> m_boxes;
};
} // namespace

// A camera button's tip is the camera's title as the site keeps it, read in the station's code
// page.
TEST_F(LiveConsoleTest, CameraTipsReadTheSitesCodePage)
{
    MakeSite(1016, 4);
    for (const SiteTextCase& c : kSiteTextCases)
    {
        SCOPED_TRACE(SiteTextTrace(c));
        ScopedAnsiCodePage codePage(c.codePage);
        tagHWSETUP hardware = g_pSiteContext->GetHardwareSetup();
        PutSiteText(hardware.szCameraName[1], c.bytes);
        g_pSiteContext->SetHardwareSetup(hardware);
        m_console.UpdateSessionButtons();
        CSkinButton& button = Camera(1);
        ASSERT_NE(button.GetToolTip(), nullptr);
        EXPECT_EQ(std::string(button.GetToolTip()->GetTipTextAt(&button, CPoint(3, 3))),
                  std::string("<font face = \"Tahoma\" size = \"13\">") + c.shown + "</font>");
    }
}

TEST_F(LiveConsoleTest, ACameraTheVideoMemoryCannotHoldGoesBackWithTheMessage)
{
    CNarrowVideoMemory narrow;
    ASSERT_TRUE(narrow.Ok());
    MakeSite(1032, 32);
    for (int c = 0; c < 17; ++c)
        Click(Camera(c));
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_NE(m_boxes[0].find("\n17"), std::string::npos) << m_boxes[0];
    EXPECT_FALSE(Camera(16).GetCheck());
    EXPECT_TRUE(Camera(15).GetCheck());
    EXPECT_EQ(g_pSiteContext->m_dwShownCameras, 0xFFFFu);
    EXPECT_EQ(g_pSiteContext->m_tileSet.CountSet(), 16);
    EXPECT_EQ(StreamRequests(), Lines{});
}

TEST_F(LiveConsoleTest, CameraToggleTurnsThePageOfA32CameraSiteOnly)
{
    // A 16-camera site: the toggle's click is undone and the page stays.
    MakeSite(1016, 16);
    CSkinButton& toggle = Button(IDC_CAMERA_TOGGLE);
    Click(toggle);
    EXPECT_FALSE(toggle.GetCheck());
    EXPECT_FALSE(g_pServiceManager->m_bCameraPage);

    // A 32-camera site with 20 cameras: cameras 17 to 20 on the second page.
    MakeSite(1032, 20);
    for (int c = 0; c < 32; ++c)
        ASSERT_EQ(Shown(Camera(c)), c < 16) << "camera " << c + 1;
    Click(toggle);
    EXPECT_TRUE(toggle.GetCheck());
    EXPECT_TRUE(g_pServiceManager->m_bCameraPage);
    for (int c = 0; c < 32; ++c)
        EXPECT_EQ(Shown(Camera(c)), c >= 16 && c < 20) << "camera " << c + 1;
    Click(toggle);
    EXPECT_FALSE(toggle.GetCheck());
    EXPECT_FALSE(g_pServiceManager->m_bCameraPage);
    for (int c = 0; c < 32; ++c)
        EXPECT_EQ(Shown(Camera(c)), c < 16) << "camera " << c + 1;
    EXPECT_EQ(StreamRequests(), Lines{});
}

// While automatic reconnection runs, the reconnect list keeps the cameras the site shows, so a
// site connected again shows them again.
TEST_F(LiveConsoleTest, TheReconnectListKeepsTheCamerasTheSiteShows)
{
    MakeSite(1016, 4);
    // The console started its reconnect worker as it opened; reconnection is switched on.
    CAutoReconnectManager& reconnect = m_console.m_autoReconnect;
    reconnect.SetOptions(1, 1);
    ASSERT_TRUE(PumpUntil([&] { return reconnect.IsRunning(); }));
    tagRECONNECTSITE listed{};
    std::strcpy(listed.site.szSiteCode, "100-001");
    ASSERT_EQ(reconnect.AddSite(&listed, 0), 0);

    Click(Camera(0));
    Click(Camera(2));
    Click(Camera(0));
    tagRECONNECTSITE entry{};
    ASSERT_EQ(reconnect.TakeEntry(&entry, "100-001"), 0);
    EXPECT_EQ(entry.dwLiveCameraMask, 0x4u);
}

// The Current screen switch asks the site for the shown cameras and disables the camera buttons;
// on a LAN station a camera button pressed meanwhile goes back and nothing changes; switching off
// stops the stream and gives the buttons back.
TEST_F(LiveConsoleTest, WhileLiveTheCameraButtonsChangeNothing)
{
    MakeSite(1016, 4);
    g_nScreenDivision = 4; // the operator's last division
    Click(Camera(0));
    Click(Camera(2));
    m_console.OnCurrentScreen();
    ASSERT_TRUE(g_bCurrentScreenOn);
    // The controller starts the stream; the division's cameras are the same, so it runs on.
    const Lines kOn{"100 mask=0x5"};
    EXPECT_TRUE(PumpUntil([&] { return StreamRequests() == kOn; })) << Join(StreamRequests());
    for (int c = 0; c < 4; ++c)
        EXPECT_FALSE(Camera(c).IsWindowEnabled()) << "camera " << c + 1;

    Click(Camera(1));
    Click(Camera(2));
    EXPECT_FALSE(Camera(1).GetCheck());
    EXPECT_TRUE(Camera(2).GetCheck());
    EXPECT_EQ(g_pSiteContext->m_dwShownCameras, 0x5u);

    m_console.OnCurrentScreen();
    EXPECT_FALSE(g_bCurrentScreenOn);
    Lines kOff = kOn;
    kOff.push_back("101");
    EXPECT_TRUE(PumpUntil([&] { return StreamRequests() == kOff; })) << Join(StreamRequests());
    for (int c = 0; c < 4; ++c)
        EXPECT_TRUE(Camera(c).IsWindowEnabled()) << "camera " << c + 1;
}

// The console's window closed while the live view is on: the decode thread, which draws into the
// view and reads the sessions, has ended by the time both are gone.
TEST_F(LiveConsoleTest, ClosingTheWindowWhileLiveEndsTheDecodeThreadFirst)
{
    MakeSite(1016, 4);
    Click(Camera(0));
    m_console.OnCurrentScreen();
    ASSERT_TRUE(g_bCurrentScreenOn);
    ASSERT_EQ(WaitForSingleObject(m_console.m_livePlayer.GetEndEvent(), 0), WAIT_TIMEOUT);
    m_console.DestroyWindow();
    EXPECT_EQ(WaitForSingleObject(m_console.m_livePlayer.GetEndEvent(), 0), WAIT_OBJECT_0);
    // The window that would switch the live view off has gone with it.
    g_bCurrentScreenOn = 0;
}

// A division pressed while the live view is off chooses that many cameras, and the live view
// then shows them in that division: the site is asked for all of them, not for the cameras of
// the division shown before.
TEST_F(LiveConsoleTest, TheDivisionChosenWhileLiveIsOffHoldsWhenLiveStarts)
{
    MakeSite(1016, 16);
    g_nScreenDivision = 4; // the division of the last live view
    const struct
    {
        UINT command;
        int division;
        const char* request;
    } cases[] = {
        {IDC_DIVISION9, 9, "100 mask=0x1ff"},
        {IDC_DIVISION16, 16, "100 mask=0xffff"},
        {IDC_DIVISION4, 4, "100 mask=0xf"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.division);
        Click(Button(c.command));
        EXPECT_EQ(g_nScreenDivision, c.division);
        const size_t before = StreamRequests().size();
        m_console.OnCurrentScreen();
        ASSERT_TRUE(g_bCurrentScreenOn);
        // Asked for the division's cameras (a slow machine's live view may pause and resume
        // the stream meanwhile, so the request need not be the last one).
        EXPECT_TRUE(PumpUntil(
            [&]
            {
                const Lines requests = StreamRequests();
                return std::find(requests.begin() + std::min(before, requests.size()),
                                 requests.end(), c.request) != requests.end();
            }))
            << Join(StreamRequests());
        EXPECT_EQ(g_nScreenDivision, c.division);
        m_console.OnCurrentScreen();
        ASSERT_FALSE(g_bCurrentScreenOn);
    }
}

// One press of Live asks the site for its stream once: no stop and second start follow the
// first, which the site could take so that its stream ends stopped.
TEST_F(LiveConsoleTest, OnePressOfLiveStartsTheStreamOnce)
{
    MakeSite(1016, 16);
    Click(Button(IDC_DIVISION4));
    const size_t before = StreamRequests().size();
    m_console.OnCurrentScreen();
    ASSERT_TRUE(g_bCurrentScreenOn);
    m_console.OnCurrentScreen();
    ASSERT_FALSE(g_bCurrentScreenOn);
    // A request behind them on the same link: once the site has it, it has them all.
    ASSERT_TRUE(g_pServiceManager->ChangeScreenDivision(16));
    ASSERT_TRUE(PumpUntil([&] { return Log().find("650 division=16") != std::string::npos; }));
    const Lines requests = StreamRequests();
    EXPECT_EQ(Lines(requests.begin() + std::min(before, requests.size()), requests.end()),
              (Lines{"100 mask=0xf", "101"}))
        << Join(requests);
}

// A division chooses its cameras on the first press after a reconnect (the site's cameras were
// given back at the disconnect), so Live shows them; pressed again it clears them as before.
TEST_F(LiveConsoleTest, TheFirstDivisionAfterAReconnectChoosesItsCameras)
{
    MakeSite(1016, 16);
    Click(Button(IDC_DIVISION4));
    m_console.DisconnectSite();
    tagSITEINFO site{};
    site.wPassword = 8067;
    std::strcpy(site.szAddress, "127.0.0.1");
    std::strcpy(site.szSiteCode, "100-001");
    ASSERT_EQ(m_connector.Reconnect(&site), 0);
    MakeSite(1016, 16);

    Click(Button(IDC_DIVISION4));
    EXPECT_EQ(g_pSiteContext->m_dwShownCameras, 0xfu);
    const size_t before = StreamRequests().size();
    m_console.OnCurrentScreen();
    EXPECT_TRUE(g_bCurrentScreenOn);
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
    EXPECT_TRUE(PumpUntil(
        [&]
        {
            const Lines requests = StreamRequests();
            return std::find(requests.begin() + std::min(before, requests.size()), requests.end(),
                             "100 mask=0xf") != requests.end();
        }))
        << Join(StreamRequests());
    m_console.OnCurrentScreen();
    ASSERT_FALSE(g_bCurrentScreenOn);

    Click(Button(IDC_DIVISION4));
    EXPECT_EQ(g_pSiteContext->m_dwShownCameras, 0u);
}

// On a site under user management a camera the user may not see is not shown: its button goes
// back unchecked, and the other commands that choose cameras leave it out too.
TEST_F(LiveConsoleTest, ACameraTheUserMayNotSeeIsNotShown)
{
    UmServer users;
    ASSERT_TRUE(users.Start());
    auto client = std::make_unique<CUserManagementClient>("127.0.0.1", users.Port());
    ASSERT_TRUE(client->Login("viewer", "viewer1")); // cameras 1 and 2
    MakeSite(1016, 4);
    // The slot's user management, taken back whatever the test's outcome.
    struct UserManagement
    {
        int slot;
        explicit UserManagement(int n, CUserManagementClient* pClient) : slot(n)
        {
            g_apUserMgmtClient[slot] = pClient;
            g_abUserMgmtSite[slot] = TRUE;
        }
        ~UserManagement()
        {
            g_abUserMgmtSite[slot] = FALSE;
            g_apUserMgmtClient[slot] = nullptr;
        }
    } userManagement(g_nCurrentSite, client.get());

    Click(Camera(1));
    Click(Camera(2));
    m_console.SelectLiveCamera(TRUE, 3);
    EXPECT_TRUE(Camera(1).GetCheck());
    EXPECT_FALSE(Camera(2).GetCheck());
    EXPECT_FALSE(Camera(3).GetCheck());
    EXPECT_EQ(g_pSiteContext->m_dwShownCameras, 0x2u);
    EXPECT_EQ(g_pSiteContext->m_tileSet.CountSet(), 1);
}

namespace
{
// Counts the Current screen switches the console makes.
class CSwitchCountingConsole : public CMainSkinDlg
{
public:
    void OnCurrentScreen() override
    {
        ++switches;
        CMainSkinDlg::OnCurrentScreen();
    }
    int switches = 0;
};
using EmergencyLiveTest = ConnectedConsoleOf<CSwitchCountingConsole>;
} // namespace

// An emergency of the connected site while its cameras are live: the live view goes off and on
// again only for a camera the site does not show, which is then chosen; a camera the site shows
// keeps the view on, even when the division leaves it without a stream.
TEST_F(EmergencyLiveTest, TheLiveViewRestartsOnlyForACameraTheSiteDoesNotShow)
{
    CSiteContext& context = *g_pSiteContext;
    context.m_nSiteModel = 1016;
    for (int c = 0; c < 16; ++c)
        context.m_HardwareSetup.byCamera[c] = c < 8 ? 1 : 0;
    context.m_bHardwareSetupLoaded = 1;
    m_console.RefreshSiteControls();
    for (int c = 0; c < 5; ++c)
        m_console.SelectLiveCamera(TRUE, c);
    m_console.OnCurrentScreen();
    ASSERT_TRUE(g_bCurrentScreenOn);
    m_console.SetDivision(4);
    ASSERT_EQ(m_console.GetLiveCameras(g_nCurrentSite), 0xFu) << "camera 5 has no stream";
    m_console.m_nEmergencyPauseMs = 0;
    const struct
    {
        int camera;
        int switches;
    } cases[] = {{4, 0}, {6, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.camera);
        m_console.switches = 0;
        m_console.OnEmergencyMessage("127.0.0.1", c.camera, 0);
        EXPECT_EQ(m_console.switches, c.switches);
        EXPECT_TRUE(g_bCurrentScreenOn);
        EXPECT_TRUE(m_console.GetButton(IDC_LIVE_CAMERA_FIRST + UINT(c.camera))->GetCheck());
        EXPECT_TRUE(context.m_dwShownCameras & (1u << c.camera));
    }
}
