// The live view's E-maps against a simulated site: the console loads the E-map settings, the
// live grid shows the plan in its cell, the site's sensor alarm blinks its icon for a second
// and sounds the chosen wave file once, a relay switched at the site blinks its icon while on,
// and a click on a camera icon enlarges that camera.
#include "devicesetup/SkinLayout.h"
#include "emap/EMapConfigManager.h"
#include "image/StillImageExporter.h"
#include "live/DisplayManager.h"
#include "live/EMapViewWnd.h"
#include "live/LiveStreamController.h"
#include "live/SkinButton.h"
#include "live/VideoViewDlg.h"
#include "session/SessionConsole.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "session/VideoStreamWorker.h"
#include "shell/MainApp.h"
#include "shell/MainSkinDlg.h"
#include "win/Path.h"
#include "wmm/PlaySound.h"

#include "ConnectedConsole.h"
#include "PumpUntil.h"

#include "afx/AfxQt.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
constexpr char kSite[] = "100-001";
// The plan's cell in the grid of four, and its objects: camera 1, relay 2, sensor 3.
constexpr int kCell = 1;
enum
{
    kCameraObject,
    kRelayObject,
    kSensorObject,
    kOtherSiteRelayObject,
    kOtherSiteSensorObject
};
// A site connected beside the first, whose reports reach the console too.
constexpr char kOtherSite[] = "100-002";

class EMapLiveTest : public ConnectedConsoleTest
{
protected:
    void SetUp() override
    {
        m_pipe = m_home.root + "/sim-events";
        m_extraSimArgs = {"--cameras", "4", "--fps", "10", "--command-pipe", m_pipe};
        m_connector.frameQueue = &g_LiveFrameQueue;
        // The skin pictures and the icons' places in them, as the program's start-up makes them.
        g_strImageFolder = ".\\image";
        g_pSkinLayout = &m_layout;
        // Saved E-map settings, which the console loads as it opens.
        WriteEMapSettings();
        ConnectedConsoleTest::SetUp();
        if (HasFatalFailure())
            return;
        // As the connecting dialog does: the relays' setup from the site.
        ASSERT_TRUE(g_pSiteContext->LoadControlOutputSetup());
        m_previousSound = wmm::SetSoundBackendForTest(m_sound);
    }
    void TearDown() override
    {
        if (g_bCurrentScreenOn)
            m_console.OnCurrentScreen();
        // The live view's globals as a fresh start has them, for the tests that follow.
        g_liveTileSet = CBitSet(CLiveStreamController::TILES, 0);
        g_LiveFrameQueue.Clear();
        g_nZoomedLiveTile = -1;
        SetVideoViewMode(0);
        wmm::SetSoundBackendForTest(m_previousSound);
        g_pSkinLayout = nullptr;
        ConnectedConsoleTest::TearDown();
        g_strImageFolder.Empty();
    }

    // The setting "Floor 1" as the E-map setup saves it: a plan on cell 1 of four, current,
    // with the alarm sound.
    void WriteEMapSettings()
    {
        const std::string map = m_home.root + "/floor.bmp";
        std::vector<BYTE> pixels(size_t(640) * 480 * 3);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = BYTE((i / 3) % 640 < 320 ? 0xD0 : 0xA0); // two rooms
        ASSERT_TRUE(CStillImageExporter::SaveBmp(pixels.data(), 640, 480, map.c_str()));
        m_sound_file = m_home.root + "\\alarm.wav";
        EMapConfigManager& manager = *EMapConfigManager::GetInstance();
        std::filesystem::create_directories(win::StationRoot() + "/Data");
        manager.SetBaseDirectory(win::StationRoot() + "/Data/EMap");
        manager.LoadAll();
        while (manager.GetSettingCount() > 0)
            manager.RemoveSetting(0);
        EMapSetting* setting = manager.AddSetting("Floor 1");
        setting->SetEMapImage(4, kCell, map);
        EMap& plan = *setting->GetEMap(4, kCell);
        plan.AddOrUpdateObject(EMapObject(kSite, EMapObject::KIND_CAMERA, 0, 40, 60, 2));
        plan.AddOrUpdateObject(EMapObject(kSite, EMapObject::KIND_CONTROL, 1, 160, 60, 0));
        plan.AddOrUpdateObject(EMapObject(kSite, EMapObject::KIND_SENSOR, 2, 240, 160, 1));
        plan.AddOrUpdateObject(EMapObject(kOtherSite, EMapObject::KIND_CONTROL, 0, 160, 200, 1));
        plan.AddOrUpdateObject(EMapObject(kOtherSite, EMapObject::KIND_SENSOR, 0, 40, 200, 2));
        manager.SetCurrentSetting(setting);
        manager.SetSoundFile(m_sound_file);
        manager.SaveAll();
    }
    CVideoViewDlg& View() { return *m_console.EMapView(); }
    CEMapViewWnd* Plan() { return View().GetEMapWindow(kCell); }
    CSkinButton& Icon(int object) { return *Plan()->GetObjectButton(object); }
    CSkinButton& Camera(int c) { return *m_console.GetButton(IDC_LIVE_CAMERA_FIRST + UINT(c)); }
    void Click(CSkinButton& button)
    {
        button.SetCheck(!button.GetCheck());
        m_console.SendMessage(WM_COMMAND, MAKEWPARAM(button.GetDlgCtrlID(), BN_CLICKED),
                              LPARAM(button.m_hWnd));
    }
    // One event line to the simulator.
    void Raise(const std::string& line) { std::ofstream(m_pipe) << line << '\n'; }
    void Shoot(HWND hWnd, const std::string& name)
    {
        std::filesystem::create_directories(NORVALE_SCREENSHOT_DIR);
        EXPECT_TRUE(AfxSaveWindowPng(hWnd, (NORVALE_SCREENSHOT_DIR "/" + name).c_str()));
    }

    CSkinLayout m_layout;
    std::string m_pipe;
    std::string m_sound_file;
    std::shared_ptr<wmm::RecordingSoundBackend> m_sound =
        std::make_shared<wmm::RecordingSoundBackend>();
    std::shared_ptr<wmm::SoundBackend> m_previousSound;
};
} // namespace

TEST_F(EMapLiveTest, AlarmsAndRelaysOfTheSiteBlinkOnThePlanAndACameraIconEnlargesItsCamera)
{
    // The console loaded the saved settings as it opened and gave the view the current one.
    ASSERT_NE(m_console.EMapView(), nullptr);
    ASSERT_NE(View().GetEMapSetting(), nullptr);
    EXPECT_EQ(View().GetEMapSetting(), EMapConfigManager::GetInstance()->GetCurrentSetting());
    EXPECT_EQ(View().GetEMapSetting()->GetName(), "Floor 1");
    // Cameras 1 and 2 live: the plan takes cell 1, the cameras cells 0 and 2.
    Click(Camera(0));
    Click(Camera(1));
    m_console.OnCurrentScreen();
    ASSERT_TRUE(g_bCurrentScreenOn);
    ASSERT_TRUE(PumpUntil([&] { return Plan() && Plan()->IsWindowVisible(); }));
    EXPECT_EQ(View().GetTileRect(1), View().GetGridCellRect(2, 2));
    ASSERT_EQ(Plan()->GetButtonCount(), 5);
    EXPECT_TRUE(Plan()->HasImage());

    // The sensor alarm: its icon blinks for a second, the sound plays once.
    Raise("sensor 2");
    ASSERT_TRUE(PumpUntil([&] { return Icon(kSensorObject).GetCheck() != FALSE; }));
    const auto alarm = Clock::now();
    ASSERT_EQ(m_sound->Played().size(), 1u);
    EXPECT_EQ(m_sound->Played()[0], win::NativePath(m_sound_file));
    Shoot(View().m_hWnd, "emap-live-alarm.png");
    ASSERT_TRUE(PumpUntil([&] { return !Icon(kSensorObject).GetCheck(); }));
    // Later under load, never earlier.
    EXPECT_GE(Clock::now() - alarm, std::chrono::milliseconds(900));
    EXPECT_EQ(m_sound->Played().size(), 1u);
    EXPECT_FALSE(Icon(kRelayObject).GetCheck());
    EXPECT_FALSE(Icon(kCameraObject).GetCheck());

    // Relay 2 on at the site: its icon blinks until the site reports it off.
    Raise("relay 2 1");
    ASSERT_TRUE(PumpUntil([&] { return Icon(kRelayObject).GetCheck() != FALSE; }));
    ASSERT_TRUE(PumpUntil([&] { return Icon(kRelayObject).IsLit() != FALSE; }));
    Raise("relay 2 0");
    ASSERT_TRUE(PumpUntil([&] { return !Icon(kRelayObject).GetCheck(); }));
    EXPECT_EQ(m_sound->Played().size(), 1u);

    // Another site's reports (as its session hands them to the console) reach its objects only.
    m_console.OnRelayStatus(0x1, kOtherSite);
    EXPECT_TRUE(Icon(kOtherSiteRelayObject).GetCheck());
    EXPECT_FALSE(Icon(kRelayObject).GetCheck());
    m_console.OnSiteSensorAlarm(0, kOtherSite);
    EXPECT_TRUE(Icon(kOtherSiteSensorObject).GetCheck());
    EXPECT_EQ(m_sound->Played().size(), 2u);
    m_console.OnRelayStatus(0x0, kOtherSite);
    EXPECT_FALSE(Icon(kOtherSiteRelayObject).GetCheck());

    // The camera icon enlarges camera 1 once its tile has a picture.
    const int tile = View().FindTileBySiteCamera(kSite, 0);
    ASSERT_GE(tile, 0);
    ASSERT_TRUE(PumpUntil([&] { return View().GetTileTime(tile).GetTime() != 0; }));
    Shoot(View().m_hWnd, "emap-live-grid.png");
    const HWND hCamera = Icon(kCameraObject).m_hWnd;
    ::SendMessage(hCamera, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    ::SendMessage(hCamera, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    ::SendMessage(hCamera, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(View().m_nEnlargedTile, tile + 1);
    EXPECT_FALSE(Plan()->IsWindowVisible());
}
