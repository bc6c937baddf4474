// The video view's E-map cells: the cameras flow around them, the windows follow the layout
// and the setting, site states reach every window once (sound included) and in order from any
// thread, and clicks on a camera icon or on the map enlarge as the operator expects.
#include "live/VideoViewDlg.h"

#include "emap/EMap.h"
#include "emap/EMapConfigManager.h"
#include "emap/EMapSetting.h"
#include "image/DibEx.h"
#include "live/EMapViewWnd.h"
#include "live/SkinButton.h"
#include "session/ServiceManager.h"
#include "session/SessionConsole.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "wmm/PlaySound.h"

#include "RunEventsUntil.h"
#include "TempFolder.h"
#include "TempHome.h"
#include "TestClock.h"
#include "TestPictures.h"
#include "afx/AfxQt.h"
#include "ddraw/DDraw.h"
#include "qdb/QFrame2.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

namespace
{
constexpr char kSite[] = "100-001";
constexpr CEMapViewWnd::IconColumn kColumns[CEMapViewWnd::ICON_KINDS] = {
    {0, 0, 25, 25}, {26, 0, 16, 16}, {43, 0, 16, 16}};

CBitSet Tiles(int count)
{
    CBitSet set(CVideoViewDlg::TILES, 0);
    for (int t = 0; t < count; ++t)
        set.SetBit(t, TRUE);
    return set;
}

class VideoViewEMapTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_home.emplace(); }
    static void TearDownTestSuite() { s_home.reset(); }
    static inline std::optional<TempHome> s_home;

    void SetUp() override
    {
        CEMapViewWnd::SetIconColumns(kColumns);
        ASSERT_TRUE(WriteBmpPicture(m_folder / "skin.bmp", 60, 450, 0x80));
        ASSERT_TRUE(m_skin.ReadDib((m_folder / "skin.bmp").c_str()));
        ASSERT_TRUE(WriteBmpPicture(m_folder / "map.bmp", 320, 240, 0x30));
        m_previousSound = wmm::SetSoundBackendForTest(m_sound);
        EMapConfigManager::GetInstance()->SetSoundFile(m_folder / "alarm.wav");
        // A plan on cell 4 of nine and one on cell 7, with a camera, a relay and a sensor.
        for (int cell : {4, 7})
        {
            m_setting.SetEMapImage(9, cell, m_folder / "map.bmp");
            EMap& map = *m_setting.GetEMap(9, cell);
            map.AddOrUpdateObject(EMapObject(kSite, EMapObject::KIND_CAMERA, 1, 20, 20, 0));
            map.AddOrUpdateObject(EMapObject(kSite, EMapObject::KIND_CONTROL, 2, 100, 20, 0));
            map.AddOrUpdateObject(EMapObject(kSite, EMapObject::KIND_SENSOR, 3, 200, 20, 0));
        }
        ASSERT_EQ(AllocateSiteSession(nullptr), 0);
        g_pServiceManager->SetSiteCode(kSite);

        DDrawResetState();
        m_view = std::make_unique<CVideoViewDlg>(&m_skin, nullptr, nullptr);
        const RECT area{0, 0, 960, 720};
        m_view->SetAreas(area, area);
        SetVideoViewMode(1);
        ASSERT_TRUE(m_view->OpenView());
        g_bCurrentScreenOn = 1;
        g_nScreenDivision = 9;
        m_view->SetEMapSetting(&m_setting);
        m_view->SetCameraSet(Tiles(5));
        // Camera 2 of the site (number 1) shows in tile 1.
        for (int t = 0; t < 5; ++t)
            m_view->SetTileTag(t, WORD(t << 8 | 0));
    }
    void TearDown() override
    {
        m_view.reset();
        g_bCurrentScreenOn = 0;
        SetVideoViewMode(0);
        while (g_nCurrentSite != -1)
            ReleaseSiteSession();
        EMapConfigManager::GetInstance()->SetSoundFile("");
        wmm::SetSoundBackendForTest(m_previousSound);
    }
    CSkinButton& Button(int cell, int index)
    {
        return *m_view->GetEMapWindow(cell)->GetObjectButton(index);
    }
    static CRect ChildRect(CWnd& child)
    {
        CRect rc;
        child.GetWindowRect(&rc);
        child.GetParent()->ScreenToClient(&rc);
        return rc;
    }

    TempFolder m_folder{"viewemap"};
    CTestClock m_clock;
    CDibEx m_skin;
    EMapSetting m_setting{"plan"};
    std::shared_ptr<wmm::RecordingSoundBackend> m_sound =
        std::make_shared<wmm::RecordingSoundBackend>();
    std::shared_ptr<wmm::SoundBackend> m_previousSound;
    std::unique_ptr<CVideoViewDlg> m_view;
};
} // namespace

TEST_F(VideoViewEMapTest, CamerasFlowAroundTheEMapCellsWhichGetTheirWindows)
{
    // Five cameras of nine cells with plans on cells 4 and 7: cells 0..3, then 5.
    const int cells[] = {0, 1, 2, 3, 5};
    for (int p = 0; p < 5; ++p)
    {
        EXPECT_EQ(m_view->GetTileRect(p), m_view->GetGridCellRect(cells[p], 3)) << p;
        const POINT origin = DDrawGetTileOrigin(p);
        EXPECT_EQ(origin.x, CVideoViewDlg::CELL_WIDTH * (cells[p] % 3)) << p;
        EXPECT_EQ(origin.y, CVideoViewDlg::CELL_HEIGHT * (cells[p] / 3)) << p;
    }
    // Painting (its text pass, at most once a second) makes the windows, each on its cell, with
    // its map's buttons.
    CTestClock::Advance(CVideoViewDlg::TEXT_INTERVAL_MS + 1);
    m_view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ASSERT_NE(m_view->GetEMapWindow(4), nullptr);
    ASSERT_NE(m_view->GetEMapWindow(7), nullptr);
    EXPECT_EQ(m_view->GetEMapWindow(0), nullptr);
    EXPECT_EQ(ChildRect(*m_view->GetEMapWindow(4)), m_view->GetGridCellRect(4, 3));
    EXPECT_TRUE(m_view->GetEMapWindow(7)->IsWindowVisible());
    EXPECT_EQ(m_view->GetEMapWindow(4)->GetButtonCount(), 3);

    std::filesystem::create_directories(NORVALE_SCREENSHOT_DIR);
    EXPECT_TRUE(AfxSaveWindowPng(m_view->m_hWnd, NORVALE_SCREENSHOT_DIR "/view-emap-cells.png"));

    // A new division: the next paint makes the windows of the new layout (none for 16 here).
    g_nScreenDivision = 16;
    m_view->m_bDivisionChanged = 1;
    m_view->SetCameraSet(Tiles(5));
    CTestClock::Advance(CVideoViewDlg::TEXT_INTERVAL_MS + 1);
    m_view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(m_view->GetEMapWindow(4), nullptr);
    EXPECT_EQ(m_view->GetTileRect(4), m_view->GetGridCellRect(4, 4));

    // Closing the view takes the windows away.
    g_nScreenDivision = 9;
    m_view->SetCameraSet(Tiles(5));
    CTestClock::Advance(CVideoViewDlg::TEXT_INTERVAL_MS + 1);
    m_view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ASSERT_NE(m_view->GetEMapWindow(4), nullptr);
    m_view->CloseView();
    EXPECT_EQ(m_view->GetEMapWindow(4), nullptr);
}

TEST_F(VideoViewEMapTest, SiteStatesReachEveryWindowOnceAndInTheOrderTheyCame)
{
    m_view->CreateEMapWindows();
    // An empty site code is the current site's; one alarm sounds once for both windows.
    m_view->SetEMapSensorState(3, TRUE, "");
    EXPECT_TRUE(Button(4, 2).GetCheck());
    EXPECT_TRUE(Button(7, 2).GetCheck());
    EXPECT_EQ(m_sound->Played().size(), 1u);
    m_view->SetEMapControlState(2, TRUE, kSite);
    EXPECT_TRUE(Button(7, 1).GetCheck());
    // Another site's states change nothing here.
    m_view->SetEMapControlState(2, FALSE, "100-002");
    EXPECT_TRUE(Button(7, 1).GetCheck());

    // From a session's thread: applied on the user-interface thread, in order.
    std::thread(
        [&]
        {
            m_view->SetEMapControlState(2, FALSE, kSite);
            m_view->SetEMapControlState(2, TRUE, kSite);
            m_view->SetEMapControlState(2, FALSE, kSite);
            m_view->SetEMapSensorState(3, TRUE, kSite);
        })
        .join();
    EXPECT_TRUE(Button(7, 1).GetCheck()) << "not before the user-interface thread takes them";
    ASSERT_TRUE(RunEventsUntil([&] { return m_sound->Played().size() == 2; }));
    EXPECT_FALSE(Button(7, 1).GetCheck());

    // Outside the live view nothing is passed on.
    g_bCurrentScreenOn = 0;
    m_view->SetEMapSensorState(3, TRUE, kSite);
    EXPECT_EQ(m_sound->Played().size(), 2u);
}

TEST_F(VideoViewEMapTest, ACameraIconEnlargesItsTileAndTheMapEnlargesItself)
{
    const std::vector<BYTE> grey = Grey(320, 240, 120);
    const auto frame = Frame(1, 320, 240);
    CTestClock::Later();
    m_view->ShowFrame(grey.data(), frame.get(), 1, "", Tiles(5), CTime(1000));
    m_view->CreateEMapWindows();

    // A camera of a site that is not connected, and a camera without a tile: nothing.
    m_view->OnObjectClicked(EMapObject("100-009", EMapObject::KIND_CAMERA, 1, 0, 0, 0), 4);
    m_view->OnObjectClicked(EMapObject(kSite, EMapObject::KIND_CAMERA, 9, 0, 0, 0), 4);
    EXPECT_EQ(m_view->m_nEnlargedTile, 0);
    EXPECT_EQ(m_view->FindTileBySiteCamera(kSite, 1), 1);
    EXPECT_EQ(m_view->FindTileBySiteCamera("100-009", 1), -1);

    // The map: it fills the view, the other windows hide, no picture is drawn under it.
    m_view->OnMapClicked(CPoint(10, 10), 4);
    EXPECT_TRUE(m_view->IsEMapEnlarged());
    EXPECT_EQ(ChildRect(*m_view->GetEMapWindow(4)).Size(), m_view->GetViewRect().Size());
    EXPECT_FALSE(m_view->GetEMapWindow(7)->IsWindowVisible());
    EXPECT_FALSE(m_view->DrawFrame(grey.data(), frame.get(), 1, CTime(1000)));
    m_view->OnMapClicked(CPoint(10, 10), 4);
    EXPECT_FALSE(m_view->IsEMapEnlarged());
    EXPECT_EQ(ChildRect(*m_view->GetEMapWindow(4)), m_view->GetGridCellRect(4, 3));
    EXPECT_TRUE(m_view->GetEMapWindow(7)->IsWindowVisible());

    // The camera icon (a real click on its button): its tile is enlarged, the E-maps hide.
    m_view->OnMapClicked(CPoint(10, 10), 4);
    const HWND hCamera = Button(4, 0).m_hWnd;
    ::SendMessage(hCamera, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    ::SendMessage(hCamera, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    ::SendMessage(hCamera, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(m_view->m_nEnlargedTile, 2);
    EXPECT_FALSE(m_view->IsEMapEnlarged());
    EXPECT_FALSE(m_view->GetEMapWindow(7)->IsWindowVisible());
    // Back to the grid: the E-maps show again.
    m_view->ToggleSingleCamera(2);
    EXPECT_EQ(m_view->m_nEnlargedTile, 0);
    EXPECT_TRUE(m_view->GetEMapWindow(7)->IsWindowVisible());
}

TEST_F(VideoViewEMapTest, SuspendingKeepsTheSettingAndANewSettingRemakesTheWindows)
{
    m_view->CreateEMapWindows();
    m_view->SuspendEMap(TRUE);
    m_view->SuspendEMap(TRUE);
    EXPECT_EQ(m_view->GetEMapSetting(), nullptr);
    EXPECT_FALSE(m_view->GetEMapWindow(4)->IsWindowVisible());
    EXPECT_EQ(m_view->GetTileRect(4), m_view->GetGridCellRect(4, 3)) << "no E-map cells now";
    m_view->SuspendEMap(FALSE);
    EXPECT_EQ(m_view->GetEMapSetting(), &m_setting);
    EXPECT_TRUE(m_view->GetEMapWindow(4)->IsWindowVisible());

    // Another setting (the setup dialog's result): the old windows go, and so may the old
    // setting; the next paint makes the new ones.
    auto other = std::make_unique<EMapSetting>("other");
    other->SetEMapImage(9, 0, m_folder / "map.bmp");
    m_view->SetEMapSetting(other.get());
    EXPECT_EQ(m_view->GetEMapWindow(4), nullptr);
    m_view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ASSERT_NE(m_view->GetEMapWindow(0), nullptr);
    m_view->SetEMapSetting(nullptr);
    other.reset();
    CTestClock::Advance(CVideoViewDlg::TEXT_INTERVAL_MS + 1);
    m_view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(m_view->GetEMapWindow(0), nullptr);
    EXPECT_EQ(m_view->GetTileRect(0), m_view->GetGridCellRect(0, 3));
}
