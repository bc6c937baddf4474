// The console's PTZ panel against a simulated site: every button's code reaches the site's command
// log as the panel sends it (hold-and-release order, presets, auxiliary outputs, a special
// camera's settings dialog), the layout follows the camera's specification file, and a report of
// the site about a camera it does not have changes nothing.
#include "afx/AfxQt.h"
#include "live/CoviSettingsDlg.h"
#include "live/DisplayManager.h"
#include "live/GamePadPtz.h"
#include "live/LiveStreamController.h"
#include "live/PtzSpec.h"
#include "live/PtzSpecHolder.h"
#include "live/VideoViewDlg.h"
#include "mt/MTManager.h"
#include "qdb/QFrame2.h"
#include "session/CommDrv.h"
#include "session/CommM.h"
#include "session/ProtocolTimeout.h"
#include "session/SessionMessages.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteCommander.h"
#include "session/SiteContext.h"
#include "shell/ConsoleGamePad.h"
#include "shell/MainApp.h"
#include "shell/MainSkinDlg.h"
#include "shell/OemProfile.h"
#include "live/SkinButton.h"
#include "win/Path.h"
#include "xinput/XInput.h"

#include "cdrv/Cdrv.h"

#include "PumpUntil.h"
#include "TileSets.h"
#include "ConnectedConsole.h"
#include "TempHome.h"
#include "TestFiles.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr int kCamera = 3;
constexpr int kPictureWidth = 320;
constexpr int kPictureHeight = 240;

class PtzPanelTest : public ConnectedConsoleTest
{
protected:
    void SetUp() override
    {
        ConnectedConsoleTest::SetUp();
        m_console.SetPtzCamera(kCamera);
    }
    void TearDown() override
    {
        AfxSetModalHook(nullptr);
        // The view's tiles and enlarged camera go with the site, for the next test here.
        g_liveTileSet = CBitSet(CLiveStreamController::TILES, 0);
        g_nZoomedLiveTile = -1;
        ConnectedConsoleTest::TearDown();
    }
    CSkinButton& Button(UINT id) { return *m_console.GetButton(id); }
    void Press(UINT id) { Button(id).SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2)); }
    void Release(UINT id) { Button(id).SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2)); }
    // A toggle flipped by the operator, then its command.
    void Toggle(UINT id)
    {
        Button(id).SetCheck(!Button(id).GetCheck());
        Click(id);
    }
    void Click(UINT id)
    {
        m_console.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(Button(id).m_hWnd));
    }
    // The camera commands the site got, as "command/value", in order.
    std::vector<std::string> Sent()
    {
        std::vector<std::string> out;
        std::istringstream lines(Log());
        std::string line;
        while (std::getline(lines, line))
        {
            unsigned value = 0, camera = 0;
            int command = 0;
            if (std::sscanf(line.c_str(), "600 value=%u camera=%u command=%d", &value, &camera,
                            &command) == 3)
            {
                EXPECT_EQ(camera, unsigned(kCamera)) << line;
                out.push_back(std::to_string(command) + "/" + std::to_string(value));
            }
        }
        return out;
    }
    // Waits until the site logged n camera commands (the sends return once written).
    std::vector<std::string> SentWhen(size_t n)
    {
        EXPECT_TRUE(PumpUntil([&] { return Sent().size() >= n; })) << n;
        return Sent();
    }
    // Writes the site's PTZ specification file with every camera's record as given.
    void WriteSpecFile(const tagPTZSPEC& record)
    {
        std::vector<tagPTZSPEC> table(PTZ_SPEC_CAMERAS, record);
        const std::string path = win::NativePath(g_pServiceManager->GetRemoteFolder() +
                                                 g_pServiceManager->GetPtzSpecFileName());
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WriteAll(path, std::string(reinterpret_cast<const char*>(table.data()),
                                   table.size() * sizeof(tagPTZSPEC)));
    }
    // Cameras 1 to 3 on pan/tilt receivers and camera 4 not, all four live; their pictures
    // delivered as the live decode thread does (the first one opens the view), so that the tiles
    // learn their cameras and PAN/TILT marks.
    void ShowLivePtzCameras()
    {
        {
            CSessionPoolLock pool;
            for (int c = 0; c < 4; ++c)
                g_pSiteContext->m_HardwareSetup.byCamera[c] = c < 3 ? 0x11 : 0x01;
            g_pSiteContext->m_bHardwareSetupLoaded = 1;
        }
        for (int c = 0; c < 4; ++c)
            m_console.SelectLiveCamera(TRUE, c);
        m_console.OnCurrentScreen();
        ASSERT_TRUE(g_bCurrentScreenOn);
        CDisplayManager* display = m_console.GetOwnDisplayManager();
        ASSERT_NE(display->GetView(), nullptr);
        std::vector<BYTE> grey(size_t(kPictureWidth) * kPictureHeight * 2, 0x80);
        for (int c = 0; c < 4; ++c)
        {
            CSIBoxIndex index{};
            index.id.dwID1 = DWORD(c) << 24 | 9000;
            index.wWidth = kPictureWidth;
            index.wHeight = kPictureHeight;
            CQFrame2 frame;
            const BYTE video[4] = {0, 0, 0, 1};
            ASSERT_TRUE(frame.Build(index, video, sizeof video, nullptr, 0));
            const WORD code = WORD(c << 8 | g_nCurrentSite);
            for (int n = 0; n < 2; ++n)
                display->OnFrameReceived(&m_console, grey.data(), &frame, "100-001", &code,
                                         CTime::GetCurrentTime(), 0, 0);
        }
    }
    // The site's log of the panel's requests (status, control on or off, camera number) after
    // the first `skip` of them.
    std::vector<std::string> PanelRequests(size_t skip = 0)
    {
        std::vector<std::string> lines;
        std::istringstream log(Log());
        size_t index = 0;
        for (std::string line; std::getline(log, line);)
            if ((line.rfind("604 ", 0) == 0 || line.rfind("618 ", 0) == 0 ||
                 line.rfind("850 ", 0) == 0 || line.rfind("851 ", 0) == 0) &&
                index++ >= skip)
                lines.push_back(line);
        return lines;
    }
};
} // namespace

TEST_F(PtzPanelTest, OneMotionRunsAtATimeAndAnyReleaseStopsIt)
{
    m_console.LayoutPtzPanel(1);
    Press(CMainDlg::IDC_PTZ_UP);
    Press(CMainDlg::IDC_PTZ_LEFT);   // ignored: Up runs
    Release(CMainDlg::IDC_PTZ_LEFT); // Left's stop: some motion runs
    Release(CMainDlg::IDC_PTZ_UP);
    Press(CMainDlg::IDC_PTZ_IRIS_CLOSE);
    Release(CMainDlg::IDC_PTZ_IRIS_CLOSE);
    Press(CMainDlg::IDC_PTZ_ZOOM_OUT);
    Release(CMainDlg::IDC_PTZ_ZOOM_OUT);
    EXPECT_EQ(SentWhen(7),
              (std::vector<std::string>{"20/0", "25/0", "21/0", "38/0", "39/0", "28/0", "29/0"}));
    EXPECT_FALSE(m_console.IsPtzMotionHeld());
}

TEST_F(PtzPanelTest, PresetsFollowTheToggleC2AndTheSpecificationsMode)
{
    // The default specification (no file): one preset stored per press of "Presset".
    m_console.LayoutPtzPanel(1);
    ASSERT_EQ(m_console.m_pPtzSpec->GetMode(), CPtzSpec::MODE_DEFAULT);
    Toggle(CMainDlg::IDC_PTZ_PRESET_TOGGLE);
    EXPECT_EQ(m_console.m_nPresetCommand, 10);
    Click(CMainDlg::IDC_PTZ_PRESET_FIRST + 2);
    EXPECT_FALSE(Button(CMainDlg::IDC_PTZ_PRESET_TOGGLE).GetCheck());
    EXPECT_EQ(m_console.m_nPresetCommand, 11);
    Click(CMainDlg::IDC_PTZ_PRESET_FIRST + 2);
    EXPECT_EQ(SentWhen(2), (std::vector<std::string>{"10/3", "11/3"}));

    // A specification from the site's file: "Presset" stays until the operator clears it.
    WriteSpecFile(CPtzSpec::DefaultRecord());
    m_console.LayoutPtzPanel(1);
    ASSERT_EQ(m_console.m_pPtzSpec->GetMode(), 0);
    Toggle(CMainDlg::IDC_PTZ_PRESET_TOGGLE);
    Click(CMainDlg::IDC_PTZ_PRESET_FIRST + 2);
    Click(CMainDlg::IDC_PTZ_PRESET_FIRST + 3);
    EXPECT_TRUE(Button(CMainDlg::IDC_PTZ_PRESET_TOGGLE).GetCheck());
    // With C2 checked every preset goes as 18.
    Button(CMainDlg::IDC_PTZ_AUX_FIRST + 1).SetCheck(1);
    Click(CMainDlg::IDC_PTZ_PRESET_FIRST + 9);
    EXPECT_EQ(SentWhen(5), (std::vector<std::string>{"10/3", "11/3", "10/3", "10/4", "18/10"}));
}

TEST_F(PtzPanelTest, AuxiliaryOutputsWaitForTheSitesStatusAndSendTheirMask)
{
    m_console.LayoutPtzPanel(1);
    Toggle(CMainDlg::IDC_PTZ_AUX_FIRST);
    Click(CMainDlg::IDC_PTZ_AUX_FIRST + 4);
    // The site's status for another camera, then for the panel's: bit 0 checks C1.
    m_console.OnSitePtzAux(kCamera + 1, 0x0F, "");
    EXPECT_FALSE(m_console.m_bPtzAuxStatusKnown);
    m_console.OnSitePtzAux(kCamera, 0x01, "");
    ASSERT_TRUE(m_console.m_bPtzAuxStatusKnown);
    EXPECT_TRUE(Button(CMainDlg::IDC_PTZ_AUX_FIRST).GetCheck());
    EXPECT_FALSE(Button(CMainDlg::IDC_PTZ_AUX_FIRST + 1).GetCheck());
    // C1 alone sends 0x02; with C3, C5 sends 0x06; with "Presset" checked the code is 17.
    Click(CMainDlg::IDC_PTZ_AUX_FIRST);
    Toggle(CMainDlg::IDC_PTZ_AUX_FIRST + 2);
    Click(CMainDlg::IDC_PTZ_AUX_FIRST + 4);
    Toggle(CMainDlg::IDC_PTZ_PRESET_TOGGLE);
    Click(CMainDlg::IDC_PTZ_AUX_FIRST + 4);
    EXPECT_EQ(SentWhen(4), (std::vector<std::string>{"9/2", "9/6", "9/6", "17/6"}));

    // An entry of kind 1002 makes its button a hold button: a press sends 16 with its bit.
    tagPTZSPEC record = CPtzSpec::DefaultRecord();
    record.anAuxKind[2] = CSkinButton::TYPE_REPEAT; // entry 3 is C2's
    WriteSpecFile(record);
    m_console.LayoutPtzPanel(1);
    ASSERT_EQ(Button(CMainDlg::IDC_PTZ_AUX_FIRST + 1).GetButtonType(),
              CSkinButton::TYPE_PRESS_RELEASE);
    Press(CMainDlg::IDC_PTZ_AUX_FIRST + 1);
    Release(CMainDlg::IDC_PTZ_AUX_FIRST + 1);
    EXPECT_EQ(SentWhen(5).back(), "16/1");
    EXPECT_EQ(Sent().size(), 5u);
}

TEST_F(PtzPanelTest, TheLayoutFollowsTheCamerasSpecification)
{
    tagPTZSPEC record = CPtzSpec::DefaultRecord();
    record.nDirections = 0;
    record.nIris = 1;
    record.anAuxPicture2to4[0] = 0; // C1 shows entry 2's name
    std::strcpy(record.aszAuxName[1], "PUMP");
    record.nPresets = 0;
    WriteSpecFile(record);
    m_console.LayoutPtzPanel(1);
    ASSERT_TRUE(m_console.m_pPtzSpec->IsLoaded());
    const auto shown = [&](UINT id) { return bool(Button(id).IsWindowVisible()); };
    EXPECT_FALSE(shown(CMainDlg::IDC_PTZ_UP));
    EXPECT_TRUE(shown(CMainDlg::IDC_PTZ_ZOOM_IN));
    EXPECT_TRUE(shown(CMainDlg::IDC_PTZ_IRIS_OPEN));
    EXPECT_FALSE(shown(CMainDlg::IDC_PTZ_PRESET_TOGGLE));
    EXPECT_FALSE(shown(CMainDlg::IDC_PTZ_PRESET_FIRST));
    EXPECT_TRUE(shown(CMainDlg::IDC_PTZ_AUX_FIRST));
    EXPECT_EQ(std::string(Button(CMainDlg::IDC_PTZ_AUX_FIRST).GetCaption()), "PUMP");
    EXPECT_EQ(std::string(Button(CMainDlg::IDC_PTZ_AUX_FIRST + 3).GetCaption()), "");
    EXPECT_FALSE(shown(CMainDlg::IDC_PTZ_UTIL));
    EXPECT_FALSE(shown(IDC_SEARCH));
    std::filesystem::create_directories(NORVALE_SCREENSHOT_DIR);
    AfxGrabWindow(m_console.m_hWnd).save(NORVALE_SCREENSHOT_DIR "/ptz-panel.png");

    // Back to the normal face.
    m_console.LayoutPtzPanel(0);
    EXPECT_FALSE(shown(CMainDlg::IDC_PTZ_ZOOM_IN));
    EXPECT_FALSE(shown(CMainDlg::IDC_PTZ_AUX_FIRST));
    EXPECT_TRUE(shown(IDC_SEARCH));
    // A panel without a camera stops after the fixed part.
    std::strcpy(m_console.m_szPtzCamera, "00");
    m_console.m_pPtzSpec = nullptr;
    m_console.LayoutPtzPanel(1);
    EXPECT_EQ(m_console.m_pPtzSpec, nullptr);
}

// Named auxiliary buttons show their names whole (a name gets a caption area of 59 x 17 in Arial
// 12/6), and every auxiliary button of the PTZ face lies inside the console, none over another
// control of the face.
TEST_F(PtzPanelTest, AuxiliaryButtonsShowTheirNamesWholeInsideTheConsole)
{
    tagPTZSPEC record = CPtzSpec::DefaultRecord();
    for (int32_t& picture : record.anAuxPicture2to4)
        picture = 0;
    record.nAuxPicture1 = 0;
    WriteSpecFile(record);
    m_console.LayoutPtzPanel(1);
    ASSERT_TRUE(m_console.m_pPtzSpec->IsLoaded());
    CRect console;
    m_console.GetClientRect(&console);
    CClientDC screen(&m_console);
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
    CFont font;
    font.CreateFont(12, 6, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
    CFont* old = dc.SelectObject(&font);
    const auto place = [&](UINT id)
    {
        CRect rc;
        m_console.GetDlgItem(id)->GetWindowRect(&rc);
        m_console.ScreenToClient(&rc);
        return rc;
    };
    const char* names[] = {"POWER", "WIPER", "LIGHT", "AUTO"};
    std::vector<UINT> face{IDC_CLOSE_BUTTON, CMainDlg::IDC_PTZ_IRIS_OPEN,
                           CMainDlg::IDC_PTZ_IRIS_CLOSE, CMainDlg::IDC_PTZ_AUX_FIRST + 4};
    for (int n = 0; n < 4; ++n)
    {
        const UINT id = CMainDlg::IDC_PTZ_AUX_FIRST + UINT(n);
        SCOPED_TRACE(names[n]);
        ASSERT_TRUE(Button(id).IsWindowVisible());
        EXPECT_EQ(std::string(Button(id).GetCaption()), names[n]);
        const CRect rc = place(id);
        EXPECT_TRUE(rc.left >= console.left && rc.right <= console.right && rc.top >= console.top &&
                    rc.bottom <= console.bottom)
            << rc.left << "," << rc.top << " " << rc.Width() << "x" << rc.Height();
        // Centred in the 59-pixel caption area, the name must lie within the button.
        const CSize text = dc.GetTextExtent(names[n]);
        const int left = 59 / 2 - text.cx / 2;
        EXPECT_GE(left, 0);
        EXPECT_LE(left + text.cx, rc.Width());
        for (UINT other : face)
        {
            CRect both;
            EXPECT_FALSE(both.IntersectRect(rc, place(other))) << other;
        }
        face.push_back(id);
    }
    dc.SelectObject(old);
    std::filesystem::create_directories(NORVALE_SCREENSHOT_DIR);
    AfxGrabWindow(m_console.m_hWnd).save(NORVALE_SCREENSHOT_DIR "/ptz-aux-names.png");
}

TEST_F(PtzPanelTest, EachFaceShowsAndHidesTheFixedControlsAsItsCaseSays)
{
    // The modem link's line type comes from the dial mode it was opened with; no port opens.
    cdrv::CdrvSetPortDevice(0, "/nonexistent/norvale-test-port");
    const auto setLineType = [](int type) { g_pCommM->OpenPort(type, 1, 4, 9600); };
    ASSERT_NE(g_pCommM, nullptr);
    struct Station
    {
        bool webStart, lan, directLine, connected;
    };
    constexpr Station kLan{false, true, false, true}, kModem{false, false, false, true},
        kWebStart{true, true, false, true}, kDirectLine{false, true, true, true},
        kNotConnected{false, true, false, false};
    // The normal face's commands, and the PTZ face's motion and auxiliary buttons.
    const std::vector<UINT> commands{IDC_PROGRESS, IDC_CURRENT_SCREEN, IDC_SEARCH, IDC_SETUP};
    const std::vector<UINT> siteStepping{IDC_DISCONNECT, IDC_SITE_UP, IDC_SITE_DOWN};
    const std::vector<UINT> siteRow{IDC_FULL_SCREEN, IDC_DIVISION4, IDC_DIVISION36};
    const std::vector<UINT> ptz{CMainDlg::IDC_PTZ_UP, CMainDlg::IDC_PTZ_FOCUS_OUT,
                                CMainDlg::IDC_PTZ_AUX_FIRST + 3};
    const std::vector<UINT> all{IDC_PROGRESS,    IDC_CONNECT,   IDC_DISCONNECT, IDC_SITE_UP,
                                IDC_SITE_DOWN,   IDC_SEARCH,    IDC_SETUP,      IDC_CURRENT_SCREEN,
                                IDC_FULL_SCREEN, IDC_DIVISION4, IDC_DIVISION36};
    const auto join = [](std::initializer_list<std::vector<UINT>> parts)
    {
        std::vector<UINT> out;
        for (const auto& part : parts)
            out.insert(out.end(), part.begin(), part.end());
        return out;
    };
    const std::vector<UINT> every = join({all, ptz});
    const struct
    {
        const char* name;
        BYTE face;
        const char* camera;
        Station station;
        std::vector<UINT> shown; // the others of `every` are hidden
    } cases[] = {
        {"normal face over LAN: the site's controls show Full Screen and the divisions", 0, "03",
         kLan, join({commands, {IDC_CONNECT}, siteStepping, siteRow})},
        {"normal face without LAN: no Disconnect nor site stepping", 0, "03", kModem,
         join({commands, {IDC_CONNECT}, siteRow})},
        {"normal face in a web start: Connect, Disconnect and Full Screen hidden", 0, "03",
         kWebStart, join({commands, {IDC_SITE_UP, IDC_SITE_DOWN}})},
        {"PTZ face: Full Screen on the panel, motion and auxiliary buttons", 1, "03", kLan,
         join({{IDC_FULL_SCREEN}, ptz})},
        {"PTZ face without a camera stops after the fixed part", 1, "00", kLan,
         join({{IDC_FULL_SCREEN}, ptz})},
        {"PTZ face in a web start: no Full Screen", 1, "00", kWebStart, ptz},
        // Over a direct line Connect is left as it stood before (here: the other face's way).
        {"normal face over a direct line: Connect untouched", 0, "03", kDirectLine,
         join({commands, siteStepping, siteRow})},
        {"PTZ face over a direct line: Connect untouched", 1, "03", kDirectLine,
         join({{IDC_CONNECT, IDC_FULL_SCREEN}, ptz})},
        {"PTZ face, site not connected: no Full Screen", 1, "00", kNotConnected, ptz},
    };
    const COemProfile defaults;
    const COemProfile& profile = g_pOemProfile ? *g_pOemProfile : defaults;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        theApp.m_bWebStart = c.station.webStart;
        g_bLanMode = c.station.lan;
        setLineType(c.station.directLine ? 2 : -1);
        if (!c.station.connected)
            g_pServiceManager->Disconnect();
        std::strcpy(m_console.m_szPtzCamera, c.camera);
        CWnd* connect = m_console.GetDlgItem(IDC_CONNECT);
        connect->ShowWindow(c.face ? SW_SHOW : SW_HIDE);
        m_console.LayoutPtzPanel(c.face);
        for (UINT id : every)
        {
            const bool expected = std::find(c.shown.begin(), c.shown.end(), id) != c.shown.end();
            EXPECT_EQ(bool(m_console.GetDlgItem(id)->IsWindowVisible()), expected) << id;
        }
        // Close takes the face's own place.
        const tagSKINELEMENT& close = c.face ? profile.m_closePtz : profile.m_closeLive;
        CRect rc;
        m_console.GetDlgItem(IDC_CLOSE_BUTTON)->GetWindowRect(&rc);
        m_console.ScreenToClient(&rc);
        EXPECT_EQ(rc, CRect(close.x, close.y, close.x + close.cx, close.y + close.cy));
        EXPECT_TRUE(m_console.GetDlgItem(IDC_CLOSE_BUTTON)->IsWindowVisible());
        if (c.face && c.camera[1] == '3' && c.station.lan && !c.station.directLine)
        {
            std::filesystem::create_directories(NORVALE_SCREENSHOT_DIR);
            AfxGrabWindow(m_console.m_hWnd).save(NORVALE_SCREENSHOT_DIR "/ptz-face-fixed.png");
        }
    }
    theApp.m_bWebStart = FALSE;
    g_bLanMode = TRUE;
    setLineType(-1);
    cdrv::CdrvSetPortDevice(0, nullptr);
}

// Outside LAN mode the sensor and relay rows follow the serial line, not the LAN session; over
// a direct line (line type 2) the console's layouts leave Connect as it stands.
TEST_F(PtzPanelTest, TheRowsFollowTheSerialLineOutsideLanAndADirectLineLeavesConnect)
{
    cdrv::CdrvSetPortDevice(0, "/nonexistent/norvale-test-port");
    const auto setLineType = [](int type) { g_pCommM->OpenPort(type, 1, 4, 9600); };
    ASSERT_NE(g_pCommDrv, nullptr);
    m_console.m_clientConfig.SetStatusBar(TRUE);
    const auto rowsShown = [&]
    {
        m_console.LayoutSiteControls(TRUE, 0xF, 4, 4);
        const bool relay = m_console.GetDlgItem(IDC_RELAY_FIRST)->IsWindowVisible();
        EXPECT_EQ(relay, bool(m_console.GetDlgItem(IDC_SENSOR_FIRST)->IsWindowVisible()));
        return relay;
    };
    const struct
    {
        const char* name;
        BOOL lan, serialOnline, sessionConnected;
        bool shown;
    } cases[] = {
        {"LAN, session connected", TRUE, FALSE, TRUE, true},
        {"modem, serial line down: the session does not count", FALSE, FALSE, TRUE, false},
        // From here on the session is gone.
        {"LAN, session gone: the serial line up does not count", TRUE, TRUE, FALSE, false},
        {"modem, serial line up", FALSE, TRUE, FALSE, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_bLanMode = c.lan;
        if (c.serialOnline)
            g_pCommDrv->SetOnline();
        else
            g_pCommDrv->ResetState();
        if (!c.sessionConnected)
            g_pServiceManager->Disconnect();
        EXPECT_EQ(rowsShown(), c.shown);
    }
    g_pCommDrv->ResetState();
    g_bLanMode = TRUE;

    CWnd* connect = m_console.GetDlgItem(IDC_CONNECT);
    for (const BOOL before : {FALSE, TRUE})
    {
        setLineType(2);
        connect->ShowWindow(before ? SW_SHOW : SW_HIDE);
        m_console.LayoutControls(FALSE);
        EXPECT_EQ(connect->IsWindowVisible(), before) << "direct line: left as it stood";
        setLineType(1);
        connect->ShowWindow(before ? SW_SHOW : SW_HIDE);
        m_console.LayoutControls(FALSE);
        EXPECT_TRUE(connect->IsWindowVisible()) << "dial-up: shown in the live layout";
    }
    setLineType(-1);
    cdrv::CdrvSetPortDevice(0, nullptr);
}

TEST_F(PtzPanelTest, ASpecialCamerasZupListAndSettingsDialogSendTheirCodes)
{
    tagPTZSPEC record = CPtzSpec::DefaultRecord();
    record.anAuxEnabled[2] = 0;
    std::memset(record.aszAuxName[2], 0, tagPTZSPEC::NAME_SIZE);
    std::strcpy(record.aszAuxName[2], "COVI");
    WriteSpecFile(record);
    m_console.LayoutPtzPanel(1);
    ASSERT_TRUE(m_console.m_pPtzSpec->IsSpecialDevice());
    EXPECT_TRUE(Button(CMainDlg::IDC_PTZ_UTIL).IsWindowVisible());
    // Filled once: the first layout sends ZUP 1 (code 0, value 30); the second nothing.
    m_console.LayoutPtzPanel(1);
    auto* zup = static_cast<CComboBox*>(m_console.GetDlgItem(CMainDlg::IDC_PTZ_ZUP));
    ASSERT_NE(zup, nullptr);
    EXPECT_EQ(zup->GetCount(), 3);
    zup->SetCurSel(2);
    m_console.SendMessage(WM_COMMAND, MAKEWPARAM(CMainDlg::IDC_PTZ_ZUP, CBN_SELENDOK),
                          LPARAM(zup->m_hWnd));

    // Both commands have reached the site before the dialog opens, so the count at its
    // opening shows what the opening itself sent.
    ASSERT_EQ(SentWhen(2), (std::vector<std::string>{"0/30", "2/30"}));

    // The settings dialog: each control one command; opening it sends nothing.
    size_t sentAtOpen = 99;
    AfxSetModalHook(
        [&](CWnd& window) -> INT_PTR
        {
            auto* dlg = dynamic_cast<CCoviSettingsDlg*>(&window);
            if (!dlg)
                return IDCANCEL;
            sentAtOpen = Sent().size();
            const auto click = [&](UINT id) {
                dlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                                 LPARAM(dlg->GetDlgItem(id)->m_hWnd));
            };
            const auto choose = [&](UINT id, int index)
            {
                auto* box = static_cast<CComboBox*>(dlg->GetDlgItem(id));
                box->SetCurSel(index);
                dlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), LPARAM(box->m_hWnd));
            };
            auto* exposure =
                static_cast<CButton*>(dlg->GetDlgItem(CCoviSettingsDlg::IDC_AUTO_EXPOSURE));
            exposure->SetCheck(BST_CHECKED);
            click(CCoviSettingsDlg::IDC_AUTO_EXPOSURE);
            exposure->SetCheck(BST_UNCHECKED);
            click(CCoviSettingsDlg::IDC_AUTO_EXPOSURE);
            choose(CCoviSettingsDlg::IDC_IR_FILTER, 2);
            choose(CCoviSettingsDlg::IDC_IR_FILTER, 2);
            choose(CCoviSettingsDlg::IDC_BACKLIGHT, 1);
            choose(CCoviSettingsDlg::IDC_ZUP_COUNT, 0);
            choose(CCoviSettingsDlg::IDC_IRIS_MODE, 2);
            for (UINT id :
                 {CCoviSettingsDlg::IDC_FACTORY_REBOOT, CCoviSettingsDlg::IDC_REBOOT,
                  CCoviSettingsDlg::IDC_COLOR_BARS, CCoviSettingsDlg::IDC_SWAP_BNC,
                  CCoviSettingsDlg::IDC_DARK_BOOST, CCoviSettingsDlg::IDC_BACKLIGHT_TOGGLE})
                click(id);
            std::filesystem::create_directories(NORVALE_SCREENSHOT_DIR);
            AfxGrabWindow(dlg->m_hWnd).save(NORVALE_SCREENSHOT_DIR "/covi-settings.png");
            return IDCANCEL;
        });
    Click(CMainDlg::IDC_PTZ_UTIL);
    EXPECT_EQ(sentAtOpen, 2u);
    const std::vector<std::string> expected{"0/30", "2/30", "41/0", "40/0", "50/0",
                                            "50/0", "45/0", "52/0", "58/0", "61/0",
                                            "60/0", "62/0", "63/0", "64/0", "65/0"};
    EXPECT_EQ(SentWhen(expected.size()), expected);
}

// The long form of a camera command: the speed and lens codes go with their fixed values, a
// higher code with its whole 32-bit value; the auxiliary-output code and cameras outside 1 to 32
// are not sent.
TEST_F(PtzPanelTest, TheLongFormSendsFixedSpeedAndLensValuesAndNoAuxiliaryCode)
{
    const struct
    {
        int camera, command, value;
    } sends[] = {{kCamera, 3, 99}, {kCamera, 7, 99},     {kCamera, 9, 99}, {0, 12, 1},
                 {33, 12, 1},      {kCamera, 12, 70000}, {kCamera, 10, 4}};
    for (const auto& c : sends)
        m_console.m_liveStreamController.SendPtzCommandEx(c.camera, c.command, c.value);
    const auto longSends = [&]
    {
        std::vector<std::string> out;
        std::istringstream lines(Log());
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("657 ", 0) == 0)
                out.push_back(line);
        return out;
    };
    const std::vector<std::string> expected{
        "657 value=30 camera=3 command=3", "657 value=5 camera=3 command=7",
        "657 value=70000 camera=3 command=12", "657 value=4 camera=3 command=10"};
    EXPECT_TRUE(PumpUntil([&] { return longSends().size() >= expected.size(); }));
    EXPECT_EQ(longSends(), expected);
}

TEST(PtzAuxReportTest, AReportAboutACameraOutsideOneToThirtyTwoIsRefused)
{
    const struct
    {
        int32_t camera;
        bool taken;
    } cases[] = {{1, true}, {32, true}, {0, false}, {33, false}, {257, false}, {-1, false}};
    for (const auto& c : cases)
    {
        char body[12] = {};
        std::memcpy(body, &c.camera, 4);
        std::memcpy(body + 4, "10000000", 8);
        BYTE mask = 0;
        std::string camera;
        EXPECT_EQ(bool(CSiteCommander::ParsePtzAuxStatus(body, sizeof body, mask, camera)), c.taken)
            << c.camera;
        if (c.taken)
        {
            EXPECT_EQ(mask, 0x01);
        }
    }
}

TEST_F(PtzPanelTest, TheGamePadPollsWhilePadZeroIsConnectedAndItsBytesReachTheSite)
{
    auto backend = std::make_unique<xinput::CTestPadBackend>();
    xinput::CTestPadBackend* pads = backend.get();
    std::unique_ptr<xinput::CPadBackend> previous = xinput::SetPadBackend(std::move(backend));
    CVideoViewDlg* view = m_console.GetOwnDisplayManager()->GetView();
    ASSERT_NE(view, nullptr);
    view->m_nEnlargedTile = 1;
    CConsoleGamePad& gamePad = m_console.GetGamePad();
    // No pad: no poll thread.
    gamePad.OnClockTick();
    EXPECT_FALSE(gamePad.IsPolling());
    // Left stick fully right: command 2 pan right, speeds 48, to camera 3 as the site's 2.
    pads->SetState(0, {0, 0, 0, 32767, 0, 0, 0});
    gamePad.OnClockTick();
    EXPECT_TRUE(gamePad.IsPolling());
    const std::string expected = "600 value=0 camera=2 command=70\n"
                                 "600 value=2 camera=2 command=71\n"
                                 "600 value=48 camera=2 command=72\n"
                                 "600 value=48 camera=2 command=73\n";
    EXPECT_TRUE(PumpUntil([&] { return Log().find(expected) != std::string::npos; })) << Log();
    // The pad goes: the thread ends, and the clock starts none.
    pads->Disconnect(0);
    EXPECT_TRUE(PumpUntil([&] { return !gamePad.IsPolling(); }));
    gamePad.OnClockTick();
    EXPECT_FALSE(gamePad.IsPolling());
    view->m_nEnlargedTile = 0;
    xinput::SetPadBackend(std::move(previous));
}

// What the game pad puts on the wire: command 600 for the PTZ camera less one, command numbers
// 70 to 73 for its four bytes, each byte sign-extended to 16 bits; with no PTZ camera chosen no
// command at all (not one for camera 0 - 1).
TEST_F(PtzPanelTest, TheGamePadsBytesGoSignExtendedAndNeverToACameraBelowOne)
{
    // The clock would start the game pad's own poll thread; the test polls by hand.
    m_console.KillTimer(CMainSkinDlg::TIMER_CLOCK);
    auto backend = std::make_unique<xinput::CTestPadBackend>();
    xinput::CTestPadBackend* pads = backend.get();
    std::unique_ptr<xinput::CPadBackend> previous = xinput::SetPadBackend(std::move(backend));
    CVideoViewDlg* view = m_console.GetOwnDisplayManager()->GetView();
    ASSERT_NE(view, nullptr);
    view->m_nEnlargedTile = 1;
    g_GamePadPtz.SetConsole(&m_console.GetGamePad());

    m_console.SetPtzCamera(0);
    pads->SetState(0, {0, 0, 0, 0, 0, 0, 0});
    g_GamePadPtz.Poll();
    // Left stick fully right, right stick fully left: pan right and focus far (0x82).
    pads->SetState(0, {0, 0, 0, 32767, 0, -32767, 0});
    g_GamePadPtz.Poll();
    m_console.SetPtzCamera(kCamera);
    g_GamePadPtz.Poll();
    const auto gamePadCommands = [&]
    {
        std::vector<std::string> out;
        std::istringstream lines(Log());
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("600 ", 0) == 0)
                out.push_back(line);
        return out;
    };
    const std::vector<std::string> expected{
        "600 value=0 camera=2 command=70", "600 value=65410 camera=2 command=71",
        "600 value=48 camera=2 command=72", "600 value=48 camera=2 command=73"};
    EXPECT_TRUE(PumpUntil([&] { return gamePadCommands().size() >= expected.size(); }));
    EXPECT_EQ(gamePadCommands(), expected);

    g_GamePadPtz.SetConsole(nullptr);
    view->m_nEnlargedTile = 0;
    xinput::SetPadBackend(std::move(previous));
}

TEST_F(PtzPanelTest, ASendOverALinkThatIsGoneReturnsWithinTheSessionsBound)
{
    m_console.LayoutPtzPanel(1);
    g_pServiceManager->Disconnect();
    // Each send waits for its packet to leave at most the session's bound (scaled down here).
    Press(CMainDlg::IDC_PTZ_UP);
    Release(CMainDlg::IDC_PTZ_UP);
    Click(CMainDlg::IDC_PTZ_PRESET_FIRST);
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(m_console.IsPtzMotionHeld());
}

// The live view's tile selection and the game pad's D-pad open the panel for the PTZ cameras the
// view shows: the site is told which camera is released and which one the panel steers now.
TEST_F(PtzPanelTest, TileSelectionAndTheDPadMoveThePanelAcrossTheLivePtzCameras)
{
    // The clock would start the game pad's own poll thread; the test polls by hand.
    m_console.KillTimer(CMainSkinDlg::TIMER_CLOCK);
    auto backend = std::make_unique<xinput::CTestPadBackend>();
    xinput::CTestPadBackend* pads = backend.get();
    std::unique_ptr<xinput::CPadBackend> previous = xinput::SetPadBackend(std::move(backend));
    ASSERT_NO_FATAL_FAILURE(ShowLivePtzCameras());
    CVideoViewDlg* view = m_console.GetOwnDisplayManager()->GetView();
    ASSERT_STREQ(view->GetPanTiltMark(2), "PAN/TILT");
    ASSERT_STREQ(view->GetPanTiltMark(3), "");
    for (int c = 1; c <= 4; ++c)
        EXPECT_EQ(g_GamePadPtz.GetTileOfCamera(c), c) << c;
    // The site's log of the panel's requests: status, control on or off, camera number.
    size_t taken = 0;
    const auto panelRequests = [&](size_t n)
    {
        std::vector<std::string> lines;
        EXPECT_TRUE(PumpUntil(
            [&]
            {
                lines = PanelRequests(taken);
                return lines.size() >= n;
            }))
            << n;
        taken += lines.size();
        return lines;
    };

    // A double click on camera 2's tile enlarges it and opens the panel for it.
    view->ToggleSingleCamera(2);
    ASSERT_TRUE(PumpUntil([&] { return m_console.IsPtzPanelShown() != FALSE; }));
    EXPECT_STREQ(m_console.m_szPtzCamera, "02");
    EXPECT_EQ(g_nZoomedLiveTile, 1);
    EXPECT_EQ(panelRequests(3),
              (std::vector<std::string>{"604 camera=2", "850 camera=2", "618 value=2"}));

    // The D-pad steps to the next live PTZ camera: camera 4 has no PAN/TILT mark and 5 to 32
    // are not shown, so the search goes round to camera 1.
    CConsoleGamePad& gamePad = m_console.GetGamePad();
    g_GamePadPtz.SetConsole(&gamePad);
    const struct
    {
        WORD button;
        int camera;
        const char* text;
        std::vector<std::string> requests;
    } steps[] = {
        {XINPUT_GAMEPAD_DPAD_RIGHT,
         3,
         "03",
         {"851 camera=2", "604 camera=3", "850 camera=3", "618 value=3"}},
        {XINPUT_GAMEPAD_DPAD_RIGHT,
         1,
         "01",
         {"851 camera=3", "604 camera=1", "850 camera=1", "618 value=1"}},
        {XINPUT_GAMEPAD_DPAD_LEFT,
         3,
         "03",
         {"851 camera=1", "604 camera=3", "850 camera=3", "618 value=3"}},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.text);
        pads->SetState(0, {step.button, 0, 0, 0, 0, 0, 0});
        g_GamePadPtz.Poll();
        pads->SetState(0, {});
        ASSERT_TRUE(PumpUntil([&] { return std::string(m_console.m_szPtzCamera) == step.text; }));
        EXPECT_EQ(view->m_nEnlargedTile.load(), step.camera);
        EXPECT_EQ(g_nZoomedLiveTile, step.camera - 1);
        EXPECT_TRUE(m_console.IsPtzPanelShown());
        EXPECT_EQ(panelRequests(step.requests.size()), step.requests);
    }

    // Leaving the enlarged tile selects its camera again; then a right click on camera 4's
    // tile, not a PTZ camera, closes the panel.
    view->ToggleSingleCamera(3);
    ASSERT_TRUE(PumpUntil([&] { return g_nZoomedLiveTile == -1; }));
    EXPECT_EQ(panelRequests(4), (std::vector<std::string>{"851 camera=3", "604 camera=3",
                                                          "850 camera=3", "618 value=3"}));
    m_console.OnTileSelect(
        0, MAKELPARAM(WORD(g_nCurrentSite << 8 | 3), WORD(CVideoViewDlg::TILE_RIGHT_SELECTED)));
    EXPECT_FALSE(m_console.IsPtzPanelShown());
    EXPECT_EQ(panelRequests(2), (std::vector<std::string>{"851 camera=3", "851 camera=4"}));
    // A right click on camera 1's tile opens the panel again, asking in its own order.
    m_console.OnTileSelect(
        0, MAKELPARAM(WORD(g_nCurrentSite << 8 | 0), WORD(CVideoViewDlg::TILE_RIGHT_SELECTED)));
    EXPECT_STREQ(m_console.m_szPtzCamera, "01");
    EXPECT_EQ(panelRequests(3),
              (std::vector<std::string>{"604 camera=1", "618 value=1", "850 camera=1"}));
    // A camera relayed from another site is steered there: enlarging it closes the panel.
    auto relays = std::make_shared<CMTManager>();
    tagMT_CONFIG* relay = relays->GetConfig()->GetConfig(1);
    relay->nSourceSite = 2;
    relay->nSourceCamera = 5;
    {
        CSessionPoolLock pool;
        g_pSiteContext->m_pMTManager = relays;
    }
    view->ToggleSingleCamera(2);
    ASSERT_TRUE(PumpUntil([&] { return g_nZoomedLiveTile == 1; }));
    EXPECT_FALSE(m_console.IsPtzPanelShown());
    EXPECT_EQ(panelRequests(1), std::vector<std::string>{"851 camera=1"});

    g_GamePadPtz.SetConsole(nullptr);
    m_console.OnCurrentScreen();
    xinput::SetPadBackend(std::move(previous));
}

// Close while the panel steers an enlarged live camera: the panel goes, the site is told the
// camera is released, the cameras shown before come back in the grid, and the session's
// buttons are there again.
TEST_F(PtzPanelTest, CloseWithThePanelOpenReleasesItsCameraAndGoesBackToTheGrid)
{
    ASSERT_NO_FATAL_FAILURE(ShowLivePtzCameras());
    CVideoViewDlg* view = m_console.GetOwnDisplayManager()->GetView();
    const std::string before = TileText(m_console.m_liveStreamController.GetCameraSet());
    view->ToggleSingleCamera(2);
    ASSERT_TRUE(PumpUntil([&] { return m_console.IsPtzPanelShown() != FALSE; }));
    ASSERT_NE(g_nZoomedLiveTile, -1);
    ASSERT_TRUE(PumpUntil([&] { return PanelRequests().size() >= 3; }));
    const size_t opened = PanelRequests().size();
    Button(IDC_DISCONNECT).ShowWindow(SW_HIDE);

    // Live pictures keep arriving: with a packet half received the command comes back once the
    // packet is complete.
    m_console.SendMessage(WM_COMMAND, MAKEWPARAM(3, BN_CLICKED), 0);
    ASSERT_TRUE(PumpUntil([&] { return !m_console.IsPtzPanelShown(); }));
    EXPECT_EQ(g_nZoomedLiveTile, -1);
    EXPECT_EQ(view->m_nEnlargedTile.load(), 0);
    EXPECT_EQ(TileText(m_console.m_liveStreamController.GetCameraSet()), before);
    EXPECT_EQ(TileText(m_console.GetOwnDisplayManager()->GetShownSet()), before);
    EXPECT_TRUE(g_bCurrentScreenOn);
    EXPECT_TRUE(PumpUntil([&] { return PanelRequests(opened).size() >= 1; }));
    EXPECT_EQ(PanelRequests(opened), std::vector<std::string>{"851 camera=2"});
    EXPECT_TRUE(Button(IDC_DISCONNECT).GetStyle() & WS_VISIBLE);
    m_console.OnCurrentScreen();
}

// Every motion button of the panel sends its own start code on press and the next code on
// release, and each auxiliary button alone its own bit of the output mask.
TEST_F(PtzPanelTest, EveryPanelButtonSendsItsOwnCode)
{
    m_console.LayoutPtzPanel(1);
    const struct
    {
        UINT id;
        int start;
    } motions[] = {
        {CMainDlg::IDC_PTZ_UP, 20},        {CMainDlg::IDC_PTZ_DOWN, 22},
        {CMainDlg::IDC_PTZ_LEFT, 24},      {CMainDlg::IDC_PTZ_RIGHT, 26},
        {CMainDlg::IDC_PTZ_ZOOM_OUT, 28},  {CMainDlg::IDC_PTZ_ZOOM_IN, 30},
        {CMainDlg::IDC_PTZ_FOCUS_IN, 32},  {CMainDlg::IDC_PTZ_FOCUS_OUT, 34},
        {CMainDlg::IDC_PTZ_IRIS_OPEN, 36}, {CMainDlg::IDC_PTZ_IRIS_CLOSE, 38},
    };
    std::vector<std::string> expected;
    for (const auto& m : motions)
    {
        Press(m.id);
        Release(m.id);
        expected.push_back(std::to_string(m.start) + "/0");
        expected.push_back(std::to_string(m.start + 1) + "/0");
    }
    // C1 to C4 toggled on alone, after the site told the outputs are all off.
    m_console.OnSitePtzAux(kCamera, 0x00, "");
    ASSERT_TRUE(m_console.m_bPtzAuxStatusKnown);
    const int bits[] = {0x02, 0x01, 0x04, 0x08};
    for (int n = 0; n < 4; ++n)
    {
        Toggle(CMainDlg::IDC_PTZ_AUX_FIRST + UINT(n));
        Toggle(CMainDlg::IDC_PTZ_AUX_FIRST + UINT(n));
        expected.push_back("9/" + std::to_string(bits[n]));
        expected.push_back("9/0");
    }
    EXPECT_EQ(SentWhen(expected.size()), expected);
}

// A preset button held down repeats its command until it is let go.
TEST_F(PtzPanelTest, AHeldPresetButtonRepeatsItsCommand)
{
    m_console.LayoutPtzPanel(1);
    Press(CMainDlg::IDC_PTZ_PRESET_FIRST + 4);
    const std::vector<std::string> held = SentWhen(3);
    Release(CMainDlg::IDC_PTZ_PRESET_FIRST + 4);
    for (const std::string& sent : held)
        EXPECT_EQ(sent, "11/5");
}
