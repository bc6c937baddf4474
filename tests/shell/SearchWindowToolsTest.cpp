// The search window's display, image and tool controls against a simulated site of four
// cameras: the divisions and their popup, panorama, the zoom mode and level, the image spinners
// on the enlarged played picture, which controls are enabled when, the bookmarks of the played
// site and Exit. The simulator records days 1 to 7 of every month; camera c records minutes
// 10:00+10c to 10:04+10c once a second.
#include "PumpUntil.h"
#include "SearchConsoleTest.h"

#include "afx/AfxQt.h"
#include "afx/Time.h"
#include "ctrl/CtrlMessages.h"
#include "lang/LangManager.h"
#include "live/DDrawRenderer.h"
#include "live/DisplayManager.h"
#include "live/PopupButtonMenu.h"
#include "live/VideoViewDlg.h"
#include "playthreads/PlayThreadZidiruRemote.h"
#include "search/BookmarkDlg.h"
#include "search/SearchDlg.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "shell/OemProfile.h"
#include "win/Path.h"

#include <QImage>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <string>
#include <vector>

namespace
{
class SearchWindowToolsTest : public SearchConsoleTest
{
protected:
    void TearDown() override
    {
        AfxSetModalHook(nullptr);
        SearchConsoleTest::TearDown();
    }
    // Search mode at 2 December 2025, hh:mm of the site's clock, cameras 1 to 4 chosen, once
    // the play thread may move.
    CSearchDlg* Enter(int hour, int minute)
    {
        EXPECT_TRUE(m_console.EnterSearchMode(0xF, CTime(2025, 12, 2, hour, minute, 0)));
        EXPECT_TRUE(PumpUntil([&] { return m_console.GetPlayThread()->IsPossibleTimeChange(); }));
        return m_console.GetSearchDlg();
    }
    static void Click(CSearchDlg* dlg, CSearchDlg::Button b)
    {
        dlg->SendMessage(WM_CTRL_EXTBUTTON, 1, LPARAM(dlg->GetButton(b).GetSafeHwnd()));
    }
    static void Spin(CSearchDlg* dlg, int nID, int nDirection, int nValue)
    {
        const WORD value = WORD(nValue & 0xFFFF);
        dlg->SendMessage(WM_CTRL_SPIN, MAKEWPARAM(nDirection, value), nID);
    }
    static bool SpinEnabled(CSearchDlg* dlg, CSearchDlg::Spin s)
    {
        return dlg->GetSpin(s).GetUpButton().IsWindowEnabled() != 0;
    }
    CVideoViewDlg* View()
    {
        CDisplayManager* display = m_console.GetDisplayManager();
        return display ? display->GetView() : nullptr;
    }
    std::vector<BYTE> Picture(int nTile)
    {
        SIZE size{};
        return View() ? View()->GetTilePicture(nTile, &size) : std::vector<BYTE>();
    }
    // The mean luma of a packed YUY2 picture.
    static double MeanLuma(const std::vector<BYTE>& yuy2)
    {
        double sum = 0;
        for (size_t i = 0; i < yuy2.size(); i += 2)
            sum += yuy2[i];
        return yuy2.empty() ? 0 : sum / double(yuy2.size() / 2);
    }
    // Plays from 10:00, stops at the first picture and enlarges camera 1's tile.
    void EnlargeStillPicture(CSearchDlg* dlg)
    {
        Click(dlg, CSearchDlg::BTN_FIRST);
        ASSERT_TRUE(PumpUntil([&] { return !Picture(0).empty(); }));
        ASSERT_TRUE(PumpUntil([&] { return m_console.GetPlayThread()->IsPossibleTimeChange(); }));
        ASSERT_TRUE(View()->ToggleSingleCamera(1));
        ASSERT_TRUE(PumpUntil([&] { return m_console.GetSelectedTile() == 0; }));
    }
    std::string ReadAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};
} // namespace

TEST(SearchWindowZoom, ThePictureGrowsByItsWidthsStepAroundTheVideoAreasCentre)
{
    const RECT video{100, 50, 740, 530}; // centre (420, 290)
    struct Case
    {
        int level, width;
        LONG cx, cy;
    } cases[] = {
        {0, 160, 160, 120}, {1, 192, 280, 210}, {0, 352, 320, 240}, {7, 352, 880, 660},
        {3, 384, 560, 420}, {2, 640, 704, 528}, {7, 768, 864, 648}, {1, 320, 400, 300},
    };
    for (const Case& c : cases)
    {
        const CRect rc = CSearchDlg::ZoomRect(c.level, c.width, video);
        EXPECT_EQ(rc.Width(), c.cx) << c.level << " " << c.width;
        EXPECT_EQ(rc.Height(), c.cy) << c.level << " " << c.width;
        EXPECT_EQ(rc.left, 420 - c.cx / 2);
        EXPECT_EQ(rc.top, 290 - c.cy / 2);
    }
}

TEST_F(SearchWindowToolsTest, DivisionsPanoramaAndTheZoomModeDriveTheConsolesCameras)
{
    // The station measures the video memory as it starts: divisions are checked against it.
    DDrawProbeMaxSurface();
    {
        // A site with cameras enough for division 9: the panel selects only the site's cameras.
        CSessionPoolLock pool;
        g_apSiteContext[g_nCurrentSite]->m_nSiteModel = 1016;
    }
    CSearchDlg* dlg = Enter(10, 0);
    ASSERT_NE(dlg, nullptr);
    // The popup offers the divisions of the site's model.
    struct Model
    {
        int code, items;
    } models[] = {{1004, 1}, {1008, 2}, {1016, 3}, {1032, m_console.SupportsAllCameras() ? 4 : 3}};
    for (const Model& m : models)
    {
        {
            CSessionPoolLock pool;
            g_apSiteContext[g_nCurrentSite]->m_nSiteModel = m.code;
        }
        dlg->CreateDivideMenu();
        ASSERT_NE(dlg->GetDivideMenu(), nullptr);
        EXPECT_EQ(dlg->GetDivideMenu()->GetItemCount(), m.items) << m.code;
    }

    // Division 9 from the popup: cameras 1 to 9 but an excluded one, as the panel selected
    // them; the button shows 9.
    dlg->GetSearchPanel().EnableSelectedCamera(0x2, FALSE);
    dlg->SendMessage(WM_POPUP_MENU_ITEM, 0, 9);
    const DWORD chosen = dlg->GetSearchPanel().GetSelectedCamera();
    EXPECT_EQ(m_console.GetSearchCameraMask(), chosen);
    EXPECT_EQ(chosen, 0x1FDu);
    EXPECT_EQ(View()->m_nDivision, 9);
    EXPECT_EQ(dlg->GetDivideCell(), dlg->GetLayout()->GetDivideCell(9));
    dlg->SendMessage(WM_POPUP_MENU_ITEM, 0, 5); // no such division
    EXPECT_EQ(View()->m_nDivision, 9);

    // Panorama starts on the lowest camera that may be chosen; leaving it takes the cameras
    // the console's buttons show again.
    m_console.m_dwSecureCameras = 0x1;
    dlg->GetButton(CSearchDlg::BTN_PANORAMA).SetCheck(1);
    Click(dlg, CSearchDlg::BTN_PANORAMA);
    EXPECT_EQ(m_console.GetSearchCameraMask(), 0x2u);
    EXPECT_EQ(View()->m_nPanoramaMode, 1);
    EXPECT_EQ(dlg->GetViewMode(), 2);
    dlg->GetButton(CSearchDlg::BTN_PANORAMA).SetCheck(0);
    Click(dlg, CSearchDlg::BTN_PANORAMA);
    EXPECT_EQ(m_console.GetSearchCameraMask(), 0x2u);
    EXPECT_EQ(View()->m_nPanoramaMode, 0);
    EXPECT_EQ(dlg->GetDivideCell(), dlg->GetLayout()->GetDivideCell(4));
    // Every camera excluded: panorama is refused.
    m_console.m_dwSecureCameras = 0xFFFFFFFF;
    dlg->GetButton(CSearchDlg::BTN_PANORAMA).SetCheck(1);
    Click(dlg, CSearchDlg::BTN_PANORAMA);
    EXPECT_EQ(dlg->GetButton(CSearchDlg::BTN_PANORAMA).GetCheck(), 0);
    EXPECT_EQ(View()->m_nPanoramaMode, 0);
    m_console.m_dwSecureCameras = 0;

    // Three clicks on the zoom mode come back to zoom in.
    EXPECT_EQ(dlg->GetZoomMode(), 0);
    for (int expected : {1, 2, 0})
    {
        Click(dlg, CSearchDlg::BTN_ZOOM_MODE);
        EXPECT_EQ(dlg->GetZoomMode(), expected);
        EXPECT_EQ(m_console.GetSearchZoomMode(), expected);
    }
}

TEST_F(SearchWindowToolsTest, ImageToolsAndZoomActOnTheEnlargedPlayedPicture)
{
    CSearchDlg* dlg = Enter(10, 0);
    ASSERT_NE(dlg, nullptr);
    // No tile enlarged: the image and zoom tools are off, also when the controls are enabled.
    dlg->EnableSearchControls(FALSE);
    dlg->EnableSearchControls(TRUE);
    EXPECT_FALSE(SpinEnabled(dlg, CSearchDlg::SPIN_BRIGHTNESS));
    EXPECT_FALSE(SpinEnabled(dlg, CSearchDlg::SPIN_ZOOM));
    EXPECT_FALSE(dlg->GetButton(CSearchDlg::BTN_ZOOM_MODE).IsWindowEnabled());

    EnlargeStillPicture(dlg);
    EXPECT_TRUE(SpinEnabled(dlg, CSearchDlg::SPIN_BRIGHTNESS));
    EXPECT_TRUE(SpinEnabled(dlg, CSearchDlg::SPIN_ZOOM));
    EXPECT_TRUE(dlg->GetButton(CSearchDlg::BTN_ZOOM_MODE).IsWindowEnabled());
    dlg->EnableSearchControls(FALSE);
    EXPECT_FALSE(SpinEnabled(dlg, CSearchDlg::SPIN_BRIGHTNESS));
    EXPECT_FALSE(dlg->GetButton(CSearchDlg::BTN_BOOKMARK).IsWindowEnabled());
    dlg->EnableSearchControls(TRUE);
    EXPECT_TRUE(SpinEnabled(dlg, CSearchDlg::SPIN_BRIGHTNESS));
    EXPECT_TRUE(dlg->GetButton(CSearchDlg::BTN_BOOKMARK).IsWindowEnabled());

    // The smooth/sharp spinner's arrows are named by what they do: up sharpens.
    auto tip = [](CExtButton& arrow)
    { return std::string(arrow.GetToolTip().GetTipTextAt(&arrow, CPoint(2, 2))); };
    CQSpinCtrl& sharpness = dlg->GetSpin(CSearchDlg::SPIN_SHARPNESS);
    const std::string sharpen(CLangManager::LoadString("_IDS_I_SEARCH_TOOLTIP_ZOVIZE_SHARPNESS"));
    const std::string smooth(CLangManager::LoadString("_IDS_I_SEARCH_TOOLTIP_ZOVIZE_SMOOTH"));
    EXPECT_NE(tip(sharpness.GetUpButton()).find(sharpen), std::string::npos);
    EXPECT_EQ(tip(sharpness.GetUpButton()).find(smooth), std::string::npos);
    EXPECT_NE(tip(sharpness.GetDownButton()).find(smooth), std::string::npos);

    // Brightness up lightens the played picture; the rotation's down arrow does nothing; the
    // undo button gives the picture back and the spinners their defaults.
    const std::vector<BYTE> original = Picture(0);
    ASSERT_FALSE(original.empty());
    for (int value = 2; value <= 30; value += 2)
        Spin(dlg, CSearchDlg::IDC_SPIN_BRIGHTNESS, 1, value);
    const std::vector<BYTE> brighter = Picture(0);
    EXPECT_GT(MeanLuma(brighter), MeanLuma(original) + 5);
    Spin(dlg, CSearchDlg::IDC_SPIN_ROTATION, 2, 0);
    EXPECT_EQ(Picture(0), brighter);
    dlg->GetSpin(CSearchDlg::SPIN_CONTRAST).SetValue(6);
    Click(dlg, CSearchDlg::BTN_IMAGE_UNDO);
    EXPECT_EQ(Picture(0), original);
    EXPECT_EQ(dlg->GetSpin(CSearchDlg::SPIN_CONTRAST).GetValue(), 0);
    Shot("search-tools-brightness.png");

    // Zoom level 2 shows the picture larger, centred in the search video area.
    const std::vector<BYTE> picture = Picture(0);
    SIZE size{};
    View()->GetTilePicture(0, &size);
    Spin(dlg, CSearchDlg::IDC_SPIN_ZOOM, 1, 2);
    const RECT video = m_console.GetProfileArea(CSearchConsole::AREA_VIDEO);
    const CRect expected = CSearchDlg::ZoomRect(2, int(size.cx), video);
    const RECT zoom = m_console.GetZoomRect();
    EXPECT_EQ(zoom.left, expected.left);
    EXPECT_EQ(zoom.top, expected.top);
    EXPECT_EQ(zoom.right, expected.Width());
    EXPECT_EQ(zoom.bottom, expected.Height());
    EXPECT_GT(expected.Width(), size.cx);
    Shot("search-tools-zoom.png");

    // Back in the grid the tools are off again.
    ASSERT_TRUE(View()->ToggleSingleCamera(1));
    ASSERT_TRUE(PumpUntil([&] { return !SpinEnabled(dlg, CSearchDlg::SPIN_ZOOM); }));
    EXPECT_FALSE(SpinEnabled(dlg, CSearchDlg::SPIN_BRIGHTNESS));
}

TEST_F(SearchWindowToolsTest, ThePausedPicturesNextPictureBringsTheImageSpinnersBack)
{
    CSearchDlg* dlg = Enter(10, 0);
    ASSERT_NE(dlg, nullptr);
    EnlargeStillPicture(dlg);
    const std::vector<BYTE> first = Picture(0);
    // The paused picture brightened, as the operator's spinner shows.
    for (int value = 2; value <= 10; value += 2)
        Spin(dlg, CSearchDlg::IDC_SPIN_BRIGHTNESS, 1, value);
    dlg->GetSpin(CSearchDlg::SPIN_BRIGHTNESS).SetValue(10);
    dlg->GetSpin(CSearchDlg::SPIN_GAMMA).SetValue(4);
    const std::vector<BYTE> brightened = Picture(0);
    ASSERT_NE(brightened, first);
    // The next picture is shown plain: the spinners say so.
    Click(dlg, CSearchDlg::BTN_NEXT);
    ASSERT_TRUE(PumpUntil([&] { return Picture(0) != brightened; }));
    EXPECT_TRUE(PumpUntil(
        [&]
        {
            return dlg->GetSpin(CSearchDlg::SPIN_BRIGHTNESS).GetValue() == 0 &&
                   dlg->GetSpin(CSearchDlg::SPIN_GAMMA).GetValue() == 0;
        }));
}

TEST_F(SearchWindowToolsTest, TheZoomSpinnerMovesTheConsolesZoomIndicatorTwoStepsALevel)
{
    CSearchDlg* dlg = Enter(10, 0);
    ASSERT_NE(dlg, nullptr);
    EnlargeStillPicture(dlg);
    const COemProfile profile;
    const int origin = profile.m_ptSizeTrack.x;
    const int step = profile.m_rcTrackExtent.a / 14;
    for (int level : {3, 7, 1, 0})
    {
        Spin(dlg, CSearchDlg::IDC_SPIN_ZOOM, 1, level);
        EXPECT_EQ(m_console.m_ptSizeThumb.x, origin + level * 2 * step) << level;
        EXPECT_EQ(m_console.m_ptSizeThumb.y, profile.m_ptSizeTrack.y) << level;
    }
}

TEST_F(SearchWindowToolsTest, BookmarksOfThePlayedSiteAreKeptInItsFolderAndMovePlayback)
{
    CSearchDlg* dlg = Enter(10, 0);
    ASSERT_NE(dlg, nullptr);
    std::string file;
    {
        CSessionPoolLock pool;
        file = win::NativePath(g_pServiceManager->GetRemoteFolder() + "Bookmark.qbk");
    }
    const auto press = [](CBookmarkDlg& b, UINT id)
    {
        b.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                      LPARAM(::GetDlgItem(b.GetSafeHwnd(), id)));
    };
    bool viewDisabled = false;
    AfxSetModalHook(
        [&](CWnd& window) -> INT_PTR
        {
            auto* b = dynamic_cast<CBookmarkDlg*>(&window);
            if (!b)
                return IDCANCEL;
            viewDisabled = !View()->IsWindowEnabled();
            press(*b, CBookmarkDlg::IDC_ADD);
            press(*b, IDOK);
            return IDOK;
        });
    Click(dlg, CSearchDlg::BTN_BOOKMARK);
    EXPECT_TRUE(viewDisabled);
    EXPECT_TRUE(View()->IsWindowEnabled());
    EXPECT_EQ(ReadAll(file), "[BOOKMARK]\r\nTIME=2025/12/02-10:00:00\r\nDESC=\r\n\r\n\r\n");

    // Elsewhere in the day, Goto on the bookmark brings playback back to its minute.
    CQTime later = m_console.GetSearchPlayTime();
    later.OffsetCSecond(2 * CSearchDlg::HOUR_CSEC);
    dlg->JumpToTime(later, TRUE);
    AfxSetModalHook(
        [&](CWnd& window) -> INT_PTR
        {
            auto* b = dynamic_cast<CBookmarkDlg*>(&window);
            if (!b)
                return IDCANCEL;
            EXPECT_EQ(b->GetRows().size(), 1u);
            b->GetList().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
            press(*b, CBookmarkDlg::IDC_GOTO);
            press(*b, IDOK);
            return IDOK;
        });
    Click(dlg, CSearchDlg::BTN_BOOKMARK);
    TIME_ZONE_INFORMATION zone{};
    m_console.GetPlaySiteTimeZone(&zone);
    SYSTEMTIME st{};
    m_console.GetSearchPlayTime().GetLocalSystemTime(&zone, &st, nullptr);
    EXPECT_EQ(st.wHour * 60 + st.wMinute, 10 * 60);
    EXPECT_EQ(dlg->GetSpin(CSearchDlg::SPIN_HOUR).GetValue(), 10);

    // Exit hides the window and leaves search mode through the console's Close.
    Click(dlg, CSearchDlg::BTN_EXIT);
    EXPECT_TRUE(PumpUntil([&] { return !m_console.m_bSearchMode; }));
}
