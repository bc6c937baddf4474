// The console window on the screen: it opens at 1024 x 768 with its skin, shows the controls of
// each layout in their places, paints the skin cells where they belong, keeps its clock.
#include "RegistryEx/RegistryEx.h"
#include "ConsoleButtons.h"
#include "image/DibEx.h"
#include "live/DisplayManager.h"
#include "live/PtzSpec.h"
#include "live/PtzSpecHolder.h"
#include "live/VideoViewDlg.h"
#include "session/LinkReceiveThread.h"
#include "lang/LangManager.h"
#include "session/OlderSiteConsole.h"
#include "session/SessionMessages.h"
#include "session/SessionPool.h"
#include "session/SiteInfo.h"
#include "session/SiteContext.h"
#include "shell/MainApp.h"
#include "shell/MainSkinDlg.h"
#include "shell/OemProfile.h"
#include "shell/Resource.h"
#include "live/SkinButton.h"
#include "shell/SkinCells.h"
#include "sitelog/LogViewConsole.h"

#include "TempHome.h"

#include "afx/AfxQt.h"
#include "win/Message.h"
#include "win/Registry.h"
#include "win/Sync.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <csignal>
#include <cstring>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Pumps the console's messages until the condition holds or five seconds pass.
template <typename Condition> bool PumpUntil(Condition done)
{
    for (int i = 0; i < 500 && !done(); ++i)
    {
        win::DispatchPending();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}
// A few rounds of the console's messages.
void Pump()
{
    for (int i = 0; i < 20; ++i)
    {
        win::DispatchPending();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
} // namespace

namespace
{
using skincells::Cell;

// The console, with the camera control codes it would send to the site kept instead.
class RecordingConsole : public CMainSkinDlg
{
public:
    std::vector<std::vector<int>> sent; // camera, code, value
    void SendPtzCode(int nCamera, int nCode, int nValue) override
    {
        sent.push_back({nCamera, nCode, nValue});
    }
};

// The bright pixels of an area: text written there.
int BrightPixels(const QImage& image, QRect area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += qGray(image.pixel(x, y)) > 200;
    return n;
}

class ConsoleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::current_path(home.root);
        std::filesystem::copy(std::string(NORVALE_SKIN_DIR) + "/image", home.root + "/image",
                              std::filesystem::copy_options::recursive);
        atlas = QImage(NORVALE_SKIN_DIR "/image/QD5Btns.Bmp").convertToFormat(QImage::Format_RGB32);
        savedContext = g_pSiteContext;
        ASSERT_TRUE(console.Create(CMainDlg::IDD, nullptr));
        // The console made its first slot; its site data is the test's.
        poolContext = g_pSiteContext;
        g_pSiteContext = &site;
        console.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        g_pSiteContext = poolContext;
        console.DestroyWindow();
        g_pSiteContext = savedContext;
    }
    QImage Shot(const std::string& name)
    {
        const QImage image = AfxGrabWindow(console.m_hWnd).convertToFormat(QImage::Format_RGB32);
        std::filesystem::create_directories(NORVALE_SCREENSHOT_DIR);
        image.save(QString::fromStdString(std::string(NORVALE_SCREENSHOT_DIR) + "/" + name));
        return image;
    }
    QImage Cell(const skincells::Cell& c, int state = 0) const
    {
        return atlas.copy(c.x + state * c.cx, c.y, c.cx, c.cy);
    }
    bool Shown(UINT id) { return ButtonShown(console, id); }
    CRect Where(UINT id) { return ButtonPlace(console, id); }

    TempHome home;
    CSiteContext site;
    CSiteContext* savedContext = nullptr;
    CSiteContext* poolContext = nullptr;
    QImage atlas;
    RecordingConsole console;
};

TEST_F(ConsoleTest, OpensAt1024x768AndPaintsTheLiveSkinWithItsCells)
{
    CRect client;
    console.GetClientRect(&client);
    EXPECT_EQ(client.Width(), 1024);
    EXPECT_EQ(client.Height(), 768);
    EXPECT_EQ(g_pMainDlgUi, &console);
    const QImage shot = Shot("console-live.png");
    struct Region
    {
        const char* name;
        int x, y;
        skincells::Cell cell;
    };
    const Region regions[] = {
        {"current screen", 915, 135, skincells::kCurrentScreenOff},
        {"search", 915, 195, skincells::kSearch},
        {"setup", 915, 255, skincells::kSetup},
        {"connect", 915, 315, skincells::kConnectIdle},
        {"close", 915, 483, skincells::kCloseLive},
        {"live label, unlit while the live view is off", 405, 9, skincells::kModeLiveIdle},
        {"two-way audio", 800, 3, skincells::CaptionCell(4)},
    };
    for (const Region& r : regions)
        EXPECT_EQ(shot.copy(r.x, r.y, r.cell.cx, r.cell.cy), Cell(r.cell)) << r.name;
    // Help sits one pixel under the minimise button beside it.
    EXPECT_EQ(shot.copy(820, 3, 17, 18), Cell(skincells::CaptionCell(3)).copy(0, 0, 17, 18));
    // The clock digits are drawn from their own picture (green on the dark well).
    const QRgb digit = shot.pixel(916 + 6, 99 + 9);
    EXPECT_GT(qGreen(digit), qRed(digit));
}

TEST_F(ConsoleTest, SearchLayoutShowsItsControlsAndPaintsTheSearchPieces)
{
    console.LayoutControls(TRUE);
    EXPECT_TRUE(console.m_bSearchMode);
    EXPECT_TRUE(g_bSearchLayout);
    const QImage shot = Shot("console-search.png");
    const COemProfile profile;
    const tagSKINELEMENT& mode = profile.m_modeSearch;
    EXPECT_EQ(shot.copy(mode.x, mode.y, mode.cx, mode.cy), Cell(skincells::kModeSearch));
    EXPECT_EQ(shot.copy(322, 719, 28, 29), Cell(skincells::kCloseSearch));
    EXPECT_EQ(shot.copy(925, 549, 16, 15), Cell(skincells::kPlay[0]));
    // The right-hand panel's top rows come from the atlas's top-left corner.
    EXPECT_EQ(shot.copy(901, 259, 40, 6), atlas.copy(0, 0, 40, 6));
    // The background is the search face's own picture (read when that face is first painted),
    // not the live one.
    const QImage search =
        QImage(NORVALE_SKIN_DIR "/image/QD5Search.Bmp").convertToFormat(QImage::Format_RGB32);
    const QImage live =
        QImage(NORVALE_SKIN_DIR "/image/QD5Main.Bmp").convertToFormat(QImage::Format_RGB32);
    int onlySearch = 0, onlyLive = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
        {
            const QRgb got = shot.pixel(x, y);
            onlySearch += got == search.pixel(x, y) && got != live.pixel(x, y);
            onlyLive += got == live.pixel(x, y) && got != search.pixel(x, y);
        }
    EXPECT_GT(onlySearch, 10000);
    EXPECT_LT(onlyLive, 100);
    EXPECT_FALSE(Shown(1007));
    EXPECT_FALSE(Shown(IDC_EMAP_SETUP));
    console.LayoutControls(FALSE);
    EXPECT_TRUE(Shown(1007));
    EXPECT_FALSE(g_bSearchLayout);
}

// Nothing of either layout lies over its video area: the operator sees every picture whole.
TEST_F(ConsoleTest, NoControlNorLogoLiesOverTheVideoAreaInEitherLayout)
{
    const COemProfile profile;
    const HWND view = console.GetOwnDisplayManager()->GetView()->m_hWnd;
    for (const BOOL search : {FALSE, TRUE})
    {
        console.LayoutControls(search);
        const tagSKINAREA& v = search ? profile.m_rcSearchVideo : profile.m_rcLiveVideo;
        const CRect area(CPoint(v.a, v.b), CSize(v.c, v.d));
        int visible = 0;
        for (HWND child = ::GetWindow(console.m_hWnd, GW_CHILD); child;
             child = ::GetWindow(child, GW_HWNDNEXT))
        {
            if (child == view || !::IsWindowVisible(child))
                continue;
            ++visible;
            CRect rc;
            ::GetWindowRect(child, &rc);
            console.ScreenToClient(&rc);
            CRect over;
            EXPECT_FALSE(over.IntersectRect(&rc, &area))
                << (search ? "search" : "live") << " layout: control " << ::GetDlgCtrlID(child)
                << " at " << rc.left << "," << rc.top << " " << rc.Width() << "x" << rc.Height();
        }
        EXPECT_GT(visible, 10);
        // The layout's logo among them.
        CAnimateCtrl& logo = search ? console.m_searchLogo : console.m_liveLogo;
        EXPECT_TRUE(logo.IsWindowVisible());
    }
    console.LayoutControls(FALSE);
}

// The PTZ panel writes its camera number in its "CAMERA" box and shows the label of each group
// its camera's specification offers, as the specification stands at each paint.
TEST_F(ConsoleTest, ThePtzPanelShowsItsCameraNumberAndTheGroupsItsCameraOffers)
{
    const COemProfile profile;
    const QRect number(profile.m_ptPtzCamera.x, profile.m_ptPtzCamera.y, 20, 16);
    const auto label = [&](const QImage& shot, int g)
    {
        const tagSKINELEMENT& e = profile.m_aPtzLabel[g];
        return shot.copy(e.x, e.y, e.cx, e.cy);
    };
    console.SetPtzCamera(7);
    console.LayoutPtzPanel(TRUE);
    QImage shot = Shot("ptz-panel-number.png");
    EXPECT_GT(BrightPixels(shot, number), 20) << "camera 07 written in the box";
    // The defaults: zoom and focus, no iris.
    EXPECT_EQ(label(shot, 0), Cell(skincells::kLabelZoom));
    EXPECT_EQ(label(shot, 1), Cell(skincells::kLabelFocus));
    EXPECT_NE(label(shot, 2), Cell(skincells::kLabelIris));
    const QImage seven = shot.copy(number);
    // The camera's specification changes under the panel: the next paint follows it.
    tagPTZSPEC record = CPtzSpec::DefaultRecord();
    record.nZoom = 0;
    record.nIris = 1;
    console.m_pPtzSpecHolder->GetCurrentSpec()->CopyFromRecord(record);
    console.SetPtzCamera(12);
    console.Invalidate(FALSE);
    shot = Shot("ptz-panel-number-12.png");
    EXPECT_NE(label(shot, 0), Cell(skincells::kLabelZoom));
    EXPECT_EQ(label(shot, 2), Cell(skincells::kLabelIris));
    EXPECT_NE(shot.copy(number), seven) << "camera 12 written over camera 07";
    EXPECT_GT(BrightPixels(shot, number), 20);
    console.LayoutPtzPanel(FALSE);
}

TEST_F(ConsoleTest, TheSearchFaceShowsThePlayPositionSpeedAndDelay)
{
    console.LayoutControls(TRUE);
    const QRect year(936, 293, 40, 17), minute(972, 376, 20, 17), speed(921, 626, 20, 17);
    QImage shot = Shot("console-search-empty.png");
    EXPECT_EQ(BrightPixels(shot, year), 0) << "no play position yet";
    const int noSpeed = BrightPixels(shot, speed);
    EXPECT_GT(noSpeed, 0) << "the steps show from the start";

    TIME_ZONE_INFORMATION zone{};
    console.GetPlaySiteTimeZone(&zone);
    CQTime playTime;
    ASSERT_TRUE(playTime.SetLocalTime(2024, 3, 5, 14, 7, 0, 0, &zone, 1));
    console.SetPlayTime(playTime);
    console.SetSkipCount(1);
    console.Invalidate(FALSE);
    console.UpdateWindow();
    shot = Shot("console-search.png");
    EXPECT_GT(BrightPixels(shot, year), 20);
    EXPECT_GT(BrightPixels(shot, minute), 10);
    EXPECT_NE(BrightPixels(shot, speed), noSpeed) << "01 instead of 00";
    console.LayoutControls(FALSE);
}

TEST_F(ConsoleTest, CameraControlMessagesOfOtherProgramsBecomeTheirCodes)
{
    struct Step
    {
        UINT message;
        LPARAM lParam;
        std::vector<int> sent; // code, value; empty: nothing sent
        WPARAM camera = 7;
    };
    const std::vector<Step> steps = {
        // Messages naming no camera or no control code change nothing: no motion is left
        // running, so the stop after them is dropped too.
        {0x464, 20, {}, 0},
        {0x464, 20, {}, 33},
        {0x464, 20, {}, WPARAM(-1)},
        {0x464, -2, {}},
        {0x464, 52, {}},
        {0x464, 0x10014, {}},
        {0x464, 21, {}},
        {0x465, 6, {}, 0},
        {0x467, 0, {}, 33},
        {0x469, 7, {}, WPARAM(-7)},
        {0x46A, 2, {}, 0},
        {0x464, 23, {}},      // a stop while nothing runs
        {0x464, 20, {20, 0}}, // Up starts
        {0x464, 20, {}},      // the same start again
        {0x464, 22, {}},      // another start while Up runs
        {0x464, 21, {21, 0}}, // a stop ends the motion
        {0x464, 18, {18, 0}}, // a start code below the motions: sent, nothing runs
        {0x464, 19, {}},      // so its stop is dropped
        {0x464, 50, {50, 0}}, // the last motion
        {0x464, 27, {27, 0}}, // any stop ends it
        {0x464, 20, {20, 0}}, // a motion runs, then
        {0x464, -1, {}},      // a stop that is no code, or names no camera,
        {0x464, 21, {}, 0},   // leaves it running
        {0x464, 21, {21, 0}},
        {0x465, 0x10006, {9, 6}},
        {0x466, 3, {9, 3}},
        {0x467, 99, {16, 4}},
        {0x468, 99, {16, 8}},
        {0x469, 7, {10, 7}},
        {0x46A, 2, {11, 2}},
        {0x46B, 5, {}},
    };
    for (const Step& step : steps)
    {
        console.sent.clear();
        console.SendMessage(step.message, step.camera, step.lParam);
        if (step.sent.empty())
            EXPECT_TRUE(console.sent.empty())
                << std::hex << step.message << " " << step.lParam << " camera " << step.camera;
        else
            EXPECT_EQ(console.sent, (std::vector<std::vector<int>>{
                                        {int(step.camera), step.sent[0], step.sent[1]}}))
                << std::hex << step.message << " " << step.lParam << " camera " << step.camera;
    }
    EXPECT_EQ(console.m_wPtzMessageMotion, 0);
}

TEST_F(ConsoleTest, LayoutFollowsTheSiteModelAsItsTableSays)
{
    struct Case
    {
        int model;
        int searchCameras; // shown in the search layout
        bool caret;
    };
    const Case cases[] = {
        {1004, 4, false}, {4000, 4, false}, {1008, 8, false}, {1016, 16, true}, {1032, 16, true}};
    for (const Case& c : cases)
    {
        site.m_nSiteModel = c.model;
        console.LayoutControls(TRUE);
        int shown = 0;
        for (UINT n = 0; n < 32; ++n)
            shown += Shown(IDC_SEARCH_CAMERA_FIRST + n);
        EXPECT_EQ(shown, c.searchCameras) << c.model;
        EXPECT_EQ(Shown(IDC_CARET), c.caret) << c.model;
        for (UINT n = 16; n < 32; ++n)
            EXPECT_FALSE(Shown(IDC_SEARCH_CAMERA_FIRST + n)) << c.model;
        // Without a connected site Full Screen sits in the search place.
        EXPECT_TRUE(Shown(IDC_FULL_SCREEN));
        EXPECT_EQ(Where(IDC_FULL_SCREEN).TopLeft(), CPoint(248, 715));
        console.LayoutControls(FALSE);
        EXPECT_FALSE(Shown(IDC_FULL_SCREEN)) << c.model;
        for (UINT n = 0; n < 32; ++n)
            EXPECT_FALSE(Shown(IDC_SEARCH_CAMERA_FIRST + n));
    }
    // The site layout without counts hides every sensor and relay; the camera toggle hides and
    // unchecks without a connected 32-camera site.
    console.GetButton(IDC_CAMERA_TOGGLE)->SetCheck(TRUE);
    console.LayoutSiteControls(TRUE, 0xFFFFFFFF, 0, 0);
    for (UINT n = 0; n < 16; ++n)
    {
        EXPECT_FALSE(Shown(IDC_RELAY_FIRST + n));
        EXPECT_FALSE(Shown(IDC_SENSOR_FIRST + n));
    }
    EXPECT_FALSE(Shown(IDC_CAMERA_TOGGLE));
    EXPECT_FALSE(console.GetButton(IDC_CAMERA_TOGGLE)->GetCheck());
}

TEST_F(ConsoleTest, DateFormatsAndTheirRepaint)
{
    const CTime time(2026, 12, 14, 9, 5, 7);
    const char* expected[3] = {"2026/12/14-Mon", "12/14/2026-Mon", "14/12/2026-Mon"};
    for (int k = 0; k < 3; ++k)
    {
        console.SetDateFormat(k);
        EXPECT_EQ(console.GetDateFormat(), k);
        EXPECT_EQ(console.FormatDate(time), CString(expected[k]));
    }
}
} // namespace

// The log windows ask the console through g_pLogViewConsole: the station's date format, the
// model name, the user level name, the working folder and the console's one wait popup.
TEST_F(ConsoleTest, TheLogWindowsAskTheConsole)
{
    ASSERT_NE(g_pLogViewConsole, nullptr);
    for (int k = 0; k < 3; ++k)
    {
        console.SetDateFormat(k);
        EXPECT_EQ(g_pLogViewConsole->GetDateFormat(), k);
    }
    EXPECT_EQ(g_pLogViewConsole->GetModelName(), std::string(console.GetModelName()));
    EXPECT_EQ(g_pLogViewConsole->GetUserLevelName(), std::string(console.GetUserLevelName()));
    EXPECT_EQ(g_pLogViewConsole->GetWorkingFolder(), console.GetWorkingFolder());
    ASSERT_TRUE(g_pLogViewConsole->ShowWaitPopup(&console, "Receiving Log Data", ""));
    EXPECT_FALSE(g_pLogViewConsole->ShowWaitPopup(&console, "again", "")) << "one at a time";
    g_pLogViewConsole->HideWaitPopup();
    EXPECT_TRUE(g_pLogViewConsole->ShowWaitPopup(&console, "again", ""));
    g_pLogViewConsole->HideWaitPopup();
}

TEST_F(ConsoleTest, TerminateSignalEndsTheProgramAsTheConfirmedCloseCommandDoes)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_TRUE(::IsWindow(console.m_hWnd));
    EXPECT_EXIT(
        {
            ::raise(SIGTERM);
            PumpUntil([] { return false; });
            std::exit(3); // not reached
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ConsoleTest, EnterAndEscapeFromTheKeyboardLeaveTheConsoleOpen)
{
    QWindow* window = AfxWidgetOf(console.m_hWnd)->windowHandle();
    ASSERT_NE(window, nullptr);
    for (HWND focus : {console.m_hWnd, console.GetButton(IDC_CAMERA_TOGGLE)->GetSafeHwnd()})
    {
        ::SetFocus(focus);
        QTest::keyClick(window, Qt::Key_Escape);
        QTest::keyClick(window, Qt::Key_Return);
        Pump();
        EXPECT_TRUE(console.IsWindowVisible());
        EXPECT_TRUE(::IsWindow(console.m_hWnd));
    }
}

TEST(ConsoleEnd, DeletingTheApplicationsConsoleEndsTheProcessWithExitCode0)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            g_pMainDlg = new CMainSkinDlg;
            delete g_pMainDlg;
            std::exit(3); // not reached
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ConsoleStart, ARegistryThatCannotBeWrittenLeavesNoHalfBuiltConsole)
{
    TempHome home;
    std::filesystem::current_path(home.root);
    // A folder where the registry's database should be: no key can be opened or made.
    std::filesystem::create_directories(home.root + "/registry.db");
    CMainSkinDlg console;
    EXPECT_FALSE(console.Create(CMainDlg::IDD, nullptr));
    EXPECT_EQ(console.m_hWnd, nullptr);
    EXPECT_EQ(console.GetButton(IDC_SEARCH), nullptr); // no skin, no controls
    EXPECT_EQ(g_pMainDlgUi, nullptr);
}

TEST_F(ConsoleTest, SiteReportsReachTheRelayButtonsAndSensorIndicators)
{
    site.m_nCameraCount = 16;
    const auto relayChecks = [&]
    {
        DWORD mask = 0;
        for (UINT n = 0; n < 16; ++n)
            mask |= DWORD(console.GetButton(IDC_RELAY_FIRST + n)->GetCheck() ? 1 : 0) << n;
        return mask;
    };
    // Before the site's control outputs are known a report changes nothing.
    console.SendMessage(WM_SITE_RELAY_STATUS, WPARAM(-1), 0x0005);
    Pump();
    EXPECT_EQ(relayChecks(), 0u);
    site.m_bControlOutputLoaded = 1;
    console.SendMessage(WM_SITE_RELAY_STATUS, WPARAM(-1), 0x0005);
    EXPECT_TRUE(PumpUntil([&] { return relayChecks() == 0x0005; }));
    EXPECT_EQ(site.m_dwRelayStates, 0x0005u);

    // A sensor alarm lights its indicator for a second; sensors outside 0..15 are dropped.
    console.SendMessage(WM_SITE_SENSOR_ALARM, WPARAM(-1), 3);
    EXPECT_TRUE(console.GetButton(IDC_SENSOR_FIRST + 3)->GetCheck());
    console.SendMessage(WM_TIMER, CMainDlg::TIMER_SENSOR_FIRST + 3, 0); // a second later
    EXPECT_FALSE(console.GetButton(IDC_SENSOR_FIRST + 3)->GetCheck());
    console.SendMessage(WM_SITE_SENSOR_ALARM, WPARAM(-1), 16);
    console.SendMessage(WM_SITE_SENSOR_ALARM, WPARAM(-1), -1);

    // The clock result and a port change are told in boxes, with the texts of the keys.
    std::vector<AfxMessageBoxInfo> boxes;
    AfxSetMessageBoxHook(
        [&](const AfxMessageBoxInfo& box)
        {
            boxes.push_back(box);
            return IDOK;
        });
    console.SendMessage(WM_SITE_CLOCK_SET_RESULT, WPARAM(-1), 1);
    console.SendMessage(WM_SITE_CLOCK_SET_RESULT, WPARAM(-1), 0);
    console.SendMessage(WM_SITE_PORT_CHANGED, WPARAM(-1), 0);
    AfxSetMessageBoxHook(nullptr);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text,
              std::string(CLangManager::LoadString("_IDS_SITE_TIME_UPDATE_SUCCESS")));
    EXPECT_EQ(boxes[1].text,
              std::string(CLangManager::LoadString("_IDS_SITE_TIME_UPDATE_FAIL_MSG")));
    EXPECT_EQ(boxes[2].text, std::string(CLangManager::LoadString("_IDS_MSG_ZIDIRU_PORT_CHANGE")));

    // The older links report from their own threads through the console's interface; the
    // status is kept in the current site's per-camera table.
    EXPECT_EQ(g_pOlderSiteConsole, &console);
    std::thread([] { g_pOlderSiteConsole->OnPtzAuxStatus(0x0A, "07"); }).join();
    EXPECT_TRUE(PumpUntil([&] { return site.m_abyPtzAuxStatus[7] == 0x0A; }));
    std::thread([] { g_pOlderSiteConsole->OnPtzAuxStatus(0x0B, "33"); }).join();
    Pump();
    EXPECT_EQ(site.m_abyPtzAuxStatus[7], 0x0A);
}

namespace
{
// Records the Connect commands the console gets.
class ConnectRecordingConsole : public CMainSkinDlg
{
public:
    int connects = 0;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (LOWORD(wParam) == IDC_CONNECT)
        {
            ++connects;
            return TRUE;
        }
        return CMainSkinDlg::OnCommand(wParam, lParam);
    }
};
} // namespace

TEST(ConsoleWebStart, ConnectFollowsFromATimerWhileTheWindowKeepsRunning)
{
    TempHome home;
    std::filesystem::current_path(home.root);
    std::filesystem::copy(std::string(NORVALE_SKIN_DIR) + "/image", home.root + "/image",
                          std::filesystem::copy_options::recursive);
    theApp.m_bWebStart = 1;
    ConnectRecordingConsole console;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(console.Create(CMainDlg::IDD, nullptr));
    // Initialisation returns at once instead of sleeping five seconds on the window's thread.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_EQ(win::DispatchPending().nextTimerMs <= CMainSkinDlg::WEB_START_CONNECT_DELAY_MS, true);
    Pump();
    EXPECT_EQ(console.connects, 0);
    console.SendMessage(WM_TIMER, CMainSkinDlg::TIMER_WEB_START_CONNECT, 0); // five seconds on
    EXPECT_TRUE(PumpUntil([&] { return console.connects == 1; }));
    // The connection buttons and two-way audio are not part of a web start.
    for (UINT id : {UINT(IDC_CONNECT), 1010u, UINT(IDC_SITE_UP), UINT(IDC_SITE_DOWN),
                    UINT(IDC_TWO_WAY_AUDIO)})
        EXPECT_FALSE(console.GetButton(id)->IsWindowVisible()) << id;
    theApp.m_bWebStart = 0;
    console.DestroyWindow();
}

TEST(ConsoleWindow, TheProgramFoldersIconIsTheWindowsSmallAndBigIconAndTwoWayAudioShows)
{
    TempHome home;
    std::filesystem::current_path(home.root);
    std::filesystem::copy(std::string(NORVALE_SKIN_DIR) + "/image", home.root + "/image",
                          std::filesystem::copy_options::recursive);
    QImage picture(48, 48, QImage::Format_ARGB32);
    picture.fill(QColor(200, 30, 40));
    ASSERT_TRUE(picture.save(QString::fromStdString(home.root + "/icon.ico"), "ICO"));
    CMainSkinDlg console;
    ASSERT_TRUE(console.Create(CMainDlg::IDD, nullptr));
    for (BOOL big : {FALSE, TRUE})
    {
        const QImage icon = AfxIconImage(console.GetIcon(big));
        ASSERT_FALSE(icon.isNull()) << big;
        EXPECT_EQ(icon.size(), QSize(32, 32));
        EXPECT_EQ(QColor(icon.pixel(16, 16)), QColor(200, 30, 40));
    }
    console.ShowWindow(SW_SHOW);
    EXPECT_TRUE(console.GetButton(IDC_TWO_WAY_AUDIO)->IsWindowVisible());
    console.DestroyWindow();
}

namespace
{
// Stands in for the outside backup server's window: it keeps the messages 10024 it is sent.
class BackupServerWindow : public CWnd
{
public:
    std::vector<std::pair<WPARAM, LPARAM>> told;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == CMainSkinDlg::WM_BACKUP_SERVER_CONSOLE_UP)
            told.emplace_back(wParam, lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};
} // namespace

// As the console opens it starts the file transfer server of the program folder and tells the
// backup server's window that it is up.
TEST(ConsoleWindow, TheOutsideServersHearOfTheConsoleAsItOpens)
{
    TempHome home;
    std::filesystem::current_path(home.root);
    const std::string started = home.root + "/transfer-server-started";
    const std::string program = home.root + "/QFileTransServer.exe";
    {
        std::ofstream(program) << "#!/bin/sh\necho started > '" << started << "'\n";
    }
    ::chmod(program.c_str(), 0755);
    BackupServerWindow server;
    ASSERT_TRUE(server.CreateEx(0, "STATIC", CMainSkinDlg::kBackupServerTitle, WS_POPUP, 0, 0, 10,
                                10, nullptr, nullptr));
    CMainSkinDlg console;
    ASSERT_TRUE(console.Create(CMainDlg::IDD, nullptr));
    EXPECT_TRUE(PumpUntil([&] { return std::filesystem::exists(started); }));
    EXPECT_TRUE(PumpUntil([&] { return !server.told.empty(); }));
    EXPECT_EQ(server.told, (std::vector<std::pair<WPARAM, LPARAM>>{{0, 0}}));
    console.DestroyWindow();
    server.DestroyWindow();
}

// Once the console is up, a registry listing that fails is told to the operator in a box: the
// error's text as caption, an information box with OK only.
TEST(ConsoleWindow, AFailedRegistryListingIsToldInABox)
{
    TempHome home;
    std::filesystem::current_path(home.root);
    CMainSkinDlg console;
    ASSERT_TRUE(console.Create(CMainDlg::IDD, nullptr));
    std::vector<AfxMessageBoxInfo> boxes;
    AfxSetMessageBoxHook(
        [&](const AfxMessageBoxInfo& box)
        {
            boxes.push_back(box);
            return IDOK;
        });
    // A name longer than a listing reads.
    const std::string key = "Listed\\" + std::string(220, 'k');
    HKEY made = nullptr;
    ASSERT_EQ(::RegCreateKeyEx(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                               nullptr, &made, nullptr),
              ERROR_SUCCESS);
    ::RegCloseKey(made);
    RegistryEx registry(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(registry.Open(HKEY_LOCAL_MACHINE, "", KEY_READ));
    CStringArray names;
    EXPECT_FALSE(registry.EnumSubKeys("Listed", names));
    AfxSetMessageBoxHook(nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("234 RegEnumKeyEx\n", 0), 0u) << boxes[0].text;
    EXPECT_EQ(boxes[0].caption, "More data is available.");
    EXPECT_EQ(boxes[0].type, UINT(MB_OK | MB_ICONINFORMATION));
    console.DestroyWindow();
}

namespace
{
// Records the start-up requests and disconnects the console gets.
class RequestRecordingConsole : public CMainSkinDlg
{
public:
    std::vector<WPARAM> requests;
    int disconnects = 0;
    void DisconnectSite() override { ++disconnects; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CONNECT_REQUEST)
        {
            requests.push_back(wParam);
            return 0;
        }
        return CMainSkinDlg::WindowProc(message, wParam, lParam);
    }
};
} // namespace

TEST(ConsoleTimers, StartupRequestTimerAndDisconnectRequest)
{
    TempHome home;
    std::filesystem::current_path(home.root);
    RequestRecordingConsole console;
    ASSERT_TRUE(console.Create(CMainDlg::IDD, nullptr));
    struct Case
    {
        BYTE live, search, setup, remote;
        std::vector<WPARAM> expected;
    };
    const Case cases[] = {{0, 0, 0, 0, {}},
                          {1, 0, 0, 0, {1}},
                          {0, 1, 0, 0, {2}},
                          {0, 0, 1, 0, {3}},
                          {0, 0, 0, 1, {4}}};
    for (const Case& c : cases)
    {
        theApp.m_bStartLive = c.live;
        theApp.m_bStartSearch = c.search;
        theApp.m_bStartSetup = c.setup;
        theApp.m_bStartRemote = c.remote;
        console.requests.clear();
        console.SetTimer(TIMER_STARTUP_CONNECT, 2000, nullptr);
        console.SendMessage(WM_TIMER, TIMER_STARTUP_CONNECT, 0);
        EXPECT_EQ(console.requests, c.expected);
    }
    theApp.m_bStartLive = theApp.m_bStartSearch = theApp.m_bStartSetup = theApp.m_bStartRemote = 0;
    // 2 shows the line type in the title again.
    const BOOL lanMode = g_bLanMode;
    console.SetWindowText("");
    console.SendMessage(WM_SITE_RESTARTED, 0, SITE_RESTARTED_RETITLE);
    CString title;
    console.GetWindowText(title);
    EXPECT_TRUE(title.Find("(PSTN)") >= 0 || title.Find("(LAN)") >= 0) << title;
    g_bLanMode = lanMode;
    EXPECT_EQ(console.disconnects, 0);
    console.SendMessage(CMainSkinDlg::WM_DISCONNECT_REQUEST, 0, 1);
    EXPECT_EQ(console.disconnects, 1);
    console.DestroyWindow();
}

TEST(ConsoleProfile, ControlsAndPiecesSitWhereTheApplicationsProfileSays)
{
    TempHome home;
    std::filesystem::current_path(home.root);
    std::filesystem::copy(std::string(NORVALE_SKIN_DIR) + "/image", home.root + "/image",
                          std::filesystem::copy_options::recursive);
    const QImage atlas =
        QImage(NORVALE_SKIN_DIR "/image/QD5Btns.Bmp").convertToFormat(QImage::Format_RGB32);
    COemProfile profile;
    profile.m_search.x -= 40;
    profile.m_search.y += 10;
    profile.m_modeLive.x += 30;
    profile.m_aPreset[3] = {20, 30};
    g_pOemProfile = &profile;
    CMainSkinDlg console;
    ASSERT_TRUE(console.Create(CMainDlg::IDD, nullptr));
    console.ShowWindow(SW_SHOW);
    const auto where = [&](UINT id)
    {
        CRect rc;
        console.GetButton(id)->GetWindowRect(&rc);
        console.ScreenToClient(&rc);
        return rc;
    };
    EXPECT_EQ(where(IDC_SEARCH), CRect(CPoint(profile.m_search.x, profile.m_search.y),
                                       CSize(profile.m_search.cx, profile.m_search.cy)));
    // The presets belong to a camera's panel.
    std::strcpy(console.m_szPtzCamera, "01");
    console.LayoutPtzPanel(TRUE);
    EXPECT_EQ(where(IDC_PRESET_FIRST + 3).TopLeft(), CPoint(20, 30));
    console.LayoutPtzPanel(FALSE);
    // The live label at its moved place, unlit while the live view is off.
    const tagSKINELEMENT& mode = profile.m_modeLive;
    const QImage shot = AfxGrabWindow(console.m_hWnd).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shot.copy(mode.x, mode.y, mode.cx, mode.cy),
              atlas.copy(profile.m_ptModeLiveIdleCell.x, profile.m_ptModeLiveIdleCell.y, mode.cx,
                         mode.cy));
    console.DestroyWindow();
    g_pOemProfile = nullptr;
}

TEST(ConsoleProgress, TheBarShowsThePacketsShareAndNothingOnceItIsComplete)
{
    const struct
    {
        int received, size, position;
    } cases[] = {
        {0, 0, 0},     {0, 100, 0},
        {50, 0, 0},    {100, 100, 0},
        {150, 100, 0}, {50, 100, 49},
        {1, 1000, 0},  {99, 100, 98},
        {-5, 100, 0},  {2000000000, 2100000000, 95}, // no overflow on large packets
    };
    for (const auto& c : cases)
        EXPECT_EQ(CMainSkinDlg::DataProgressPosition(c.received, c.size), c.position)
            << c.received << " of " << c.size;
}

TEST_F(ConsoleTest, InitialisationGivesTheConsoleItsVideoViewProgressThreadAndRegistryValues)
{
    // The console owns the display manager and its view from initialisation on.
    CDisplayManager* display = console.GetOwnDisplayManager();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(console.GetDisplayManager(), display);
    EXPECT_NE(display->GetView(), nullptr);

    // The data-progress thread moves the bar as packets arrive; a complete one shows nothing.
    const HWND bar = ::GetDlgItem(console.m_hWnd, IDC_PROGRESS);
    ASSERT_NE(bar, nullptr);
    g_nPacketSize = 200;
    g_nBytesReceived = 100;
    ::SetEvent(g_evBytesReceived);
    EXPECT_TRUE(PumpUntil([&] { return ::SendMessage(bar, PBM_GETPOS, 0, 0) == 49; }));
    g_nBytesReceived = 200;
    ::SetEvent(g_evBytesReceived);
    EXPECT_TRUE(PumpUntil([&] { return ::SendMessage(bar, PBM_GETPOS, 0, 0) == 0; }));
    g_nPacketSize = 0;
    g_nBytesReceived = 0;

    // The launcher's values: the caption and the program.
    HKEY key = nullptr;
    ASSERT_EQ(::RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\ZIV5", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    char value[256] = {};
    DWORD size = sizeof value;
    DWORD type = 0;
    EXPECT_EQ(
        ::RegQueryValueEx(key, "DVRCaption", nullptr, &type, reinterpret_cast<BYTE*>(value), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_SZ));
    EXPECT_STREQ(value, CLangManager::LoadString("_IDS_OEM_MODEL_NAME"));
    size = sizeof value;
    EXPECT_EQ(
        ::RegQueryValueEx(key, "DVRPath", nullptr, &type, reinterpret_cast<BYTE*>(value), &size),
        ERROR_SUCCESS);
    // The program's own file, which the launcher can start (not a name in the station root).
    EXPECT_LT(std::strlen(value), 80u);
    std::error_code error;
    EXPECT_TRUE(std::filesystem::equivalent(value, "/proc/self/exe", error)) << value;
    ::RegCloseKey(key);

    // Tool tips come from the language file.
    EXPECT_NE(console.GetButton(IDC_SEARCH)->GetToolTip(), nullptr);

    // The window's end takes the view and the thread with it.
    console.DestroyWindow();
    EXPECT_EQ(console.GetOwnDisplayManager(), nullptr);
    EXPECT_EQ(console.GetDisplayManager(), nullptr);
}

TEST_F(ConsoleTest, TheVideoViewIsAChildOfTheConsoleOverItsGridWhereverTheConsoleSits)
{
    // Wherever the console sits on the screen (a larger screen, a window manager), the
    // pictures are in its grid: the view is its child, placed in its client pixels.
    CVideoViewDlg* view = console.GetOwnDisplayManager()->GetView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(::GetParent(view->m_hWnd), console.m_hWnd);
    EXPECT_TRUE(view->GetStyle() & WS_CHILD);
    const COemProfile profile;
    const CRect grid(CPoint(profile.m_rcLiveVideo.a, profile.m_rcLiveVideo.b),
                     CSize(profile.m_rcLiveVideo.c, profile.m_rcLiveVideo.d));
    for (const CPoint at : {CPoint(0, 0), CPoint(128, 128), CPoint(448, 156)})
    {
        console.SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        view->SetCameraSet(CBitSet(CVideoViewDlg::TILES, 0xF));
        CRect placed;
        view->GetWindowRect(&placed);
        console.ScreenToClient(&placed);
        EXPECT_EQ(placed, grid) << at.x << "," << at.y;
    }
    view->CloseView();
}

TEST_F(ConsoleTest, FullScreenCoversTheScreenTheConsoleIsOnAndGoesBackExactly)
{
    // On a screen larger than the console the pictures must cover the whole screen, not only the
    // console; leaving puts the console and its grid back where they were.
    CVideoViewDlg* view = console.GetOwnDisplayManager()->GetView();
    ASSERT_NE(view, nullptr);
    const QRect g = QGuiApplication::primaryScreen()->geometry();
    const CRect screen(g.left(), g.top(), g.right() + 1, g.bottom() + 1);
    const COemProfile profile;
    const CRect grid(CPoint(profile.m_rcLiveVideo.a, profile.m_rcLiveVideo.b),
                     CSize(profile.m_rcLiveVideo.c, profile.m_rcLiveVideo.d));
    view->SetCameraSet(CBitSet(CVideoViewDlg::TILES, 0xF));
    for (const CPoint at : {CPoint(0, 0), CPoint(128, 96)})
    {
        SCOPED_TRACE(::testing::Message() << "console at " << at.x << "," << at.y);
        console.SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        CRect before;
        console.GetWindowRect(&before);

        ASSERT_TRUE(console.SetFullScreen(TRUE));
        CRect covered;
        view->GetWindowRect(&covered);
        EXPECT_EQ(covered, screen);
        console.GetWindowRect(&covered);
        EXPECT_EQ(covered, screen);
        // Above every other control of the console.
        EXPECT_EQ(::ChildWindowFromPoint(console.m_hWnd, CPoint(5, 5)), view->m_hWnd);

        ASSERT_TRUE(console.SetFullScreen(FALSE));
        CRect back;
        console.GetWindowRect(&back);
        EXPECT_EQ(back, before);
        view->GetWindowRect(&back);
        console.ScreenToClient(&back);
        EXPECT_EQ(back, grid);
    }
    view->CloseView();
}

TEST_F(ConsoleTest, TheSiteTitleWritesTheSitesAddressAndNameAndNarrowsForGoodForALongAddress)
{
    tagSITEINFO info{};
    std::strcpy(info.szAddress, "10.0.0.5");
    std::strcpy(info.szName, "Gate");
    site.m_pSiteInfo = &info;
    const tagSKINELEMENT& panel = COemProfile().m_siteTitle;
    const auto drawnPixels = [&]
    {
        CClientDC screen(nullptr);
        CDC dc;
        dc.CreateCompatibleDC(&screen);
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(&screen, CMainDlg::CONSOLE_WIDTH, CMainDlg::CONSOLE_HEIGHT);
        CBitmap* old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, CMainDlg::CONSOLE_WIDTH, CMainDlg::CONSOLE_HEIGHT, 0);
        console.DrawSiteTitle(&dc);
        dc.SelectObject(old);
        const QImage image =
            AfxBitmapImage(HBITMAP(bitmap))->copy(panel.x, panel.y, panel.cx, panel.cy);
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) != 0;
        return n;
    };
    EXPECT_GT(drawnPixels(), 0);
    EXPECT_EQ(console.m_szSiteTitleFont, CSize(8, 11));
    std::strcpy(info.szAddress, "192.168.100.200");
    drawnPixels();
    EXPECT_EQ(console.m_szSiteTitleFont, CSize(5, 11));
    std::strcpy(info.szAddress, "10.0.0.5");
    drawnPixels();
    EXPECT_EQ(console.m_szSiteTitleFont, CSize(5, 11));
    // A record whose texts fill their fields without an end is read within them.
    std::memset(info.szAddress, '7', sizeof info.szAddress);
    std::memset(info.szName, 'N', sizeof info.szName);
    EXPECT_GT(drawnPixels(), 0);
    site.m_pSiteInfo = nullptr;
}

TEST_F(ConsoleTest, EachLayoutShowsItsOwnPlayingLogo)
{
    const COemProfile profile;
    EXPECT_EQ(console.m_nLiveLogoFlag, UINT(SWP_SHOWWINDOW | SWP_NOREDRAW));
    EXPECT_EQ(console.m_nSearchLogoFlag, UINT(SWP_SHOWWINDOW | SWP_NOREDRAW));
    const auto where = [&](CWnd& w)
    {
        CRect rc;
        w.GetWindowRect(&rc);
        console.ScreenToClient(&rc);
        return rc;
    };
    ASSERT_TRUE(console.m_liveLogo.m_hWnd);
    EXPECT_TRUE(console.m_liveLogo.IsWindowVisible());
    EXPECT_TRUE(console.m_liveLogo.IsPlaying());
    EXPECT_EQ(where(console.m_liveLogo),
              CRect(CPoint(profile.m_rcLogoLive.a, profile.m_rcLogoLive.b),
                    CSize(profile.m_rcLogoLive.c, profile.m_rcLogoLive.d)));
    EXPECT_FALSE(console.m_searchLogo.IsWindowVisible());
    // The clip's background turns into the skin's logo well, not a grey box.
    const QImage logo =
        AfxGrabWindow(console.m_liveLogo.m_hWnd).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(logo.pixel(1, 1) & 0xFFFFFF, 0x11161Au);
    console.LayoutControls(TRUE);
    EXPECT_FALSE(console.m_liveLogo.IsWindowVisible());
    EXPECT_TRUE(console.m_searchLogo.IsWindowVisible());
    EXPECT_EQ(where(console.m_searchLogo).TopLeft(),
              CPoint(profile.m_rcLogoSearch.a, profile.m_rcLogoSearch.b));
    console.LayoutControls(FALSE);
    EXPECT_TRUE(console.m_liveLogo.IsWindowVisible());
    EXPECT_FALSE(console.m_searchLogo.IsWindowVisible());
}

TEST(ConsoleLogo, WithoutTheClipTheLogoAreaKeepsTheBackground)
{
    TempHome home;
    std::filesystem::current_path(home.root);
    std::filesystem::copy(std::string(NORVALE_SKIN_DIR) + "/image", home.root + "/image",
                          std::filesystem::copy_options::recursive);
    std::filesystem::remove(home.root + "/image/logo.avi");
    CMainSkinDlg console;
    ASSERT_TRUE(console.Create(CMainDlg::IDD, nullptr));
    console.ShowWindow(SW_SHOW);
    EXPECT_EQ(console.m_nLiveLogoFlag, UINT(SWP_HIDEWINDOW | SWP_NOREDRAW));
    EXPECT_EQ(console.m_nSearchLogoFlag, UINT(SWP_HIDEWINDOW | SWP_NOREDRAW));
    EXPECT_FALSE(console.m_liveLogo.IsWindowVisible());
    EXPECT_EQ(console.m_searchLogo.m_hWnd, nullptr);
    console.LayoutControls(TRUE);
    console.LayoutControls(FALSE);
    EXPECT_FALSE(console.m_liveLogo.IsWindowVisible());
    console.DestroyWindow();
}
