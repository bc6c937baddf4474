// The console's search mode with no site connected: a data set of each search source on a drive
// of the station plays in the grid, each camera in its own tile, and leaving ends it.
#include "live/DisplayManager.h"
#include "live/VideoViewDlg.h"
#include "playback/PlayThreadControl.h"
#include "qdb/QIFManager.h"
#include "session/SessionPool.h"
#include "shell/MainSkinDlg.h"
#include "shell/SearchControlIds.h"
#include "simmedia/SimDataSets.h"
#include "simmedia/SimStamp.h"

#include "PumpUntil.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
class LocalSearchModeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::current_path(m_home.root);
        std::filesystem::copy(std::string(NORVALE_SKIN_DIR) + "/image", m_home.root + "/image",
                              std::filesystem::copy_options::recursive);
        ASSERT_TRUE(m_console.Create(CMainDlg::IDD, nullptr));
        m_console.ShowWindow(SW_SHOW);
        m_console.m_bConnectDone = 1;
    }
    void TearDown() override
    {
        if (m_console.m_bSearchMode)
            m_console.LeaveSearchMode();
        m_console.DestroyWindow();
        FreeSessionGlobals();
        SetVideoViewMode(0);
    }
    // Whether the camera's tile shows the camera's picture of the clip's number.
    bool TileShows(int nCamera, DWORD dwFrame)
    {
        CDisplayManager* display = m_console.GetDisplayManager();
        if (!display || !display->GetView())
            return false;
        SIZE size{};
        const std::vector<BYTE> picture = display->GetView()->GetTilePicture(nCamera, &size);
        DWORD dwCamera = 0xFF, dwShown = 0;
        return !picture.empty() &&
               ReadSimStamp(picture.data(), size.cx, size.cy, &dwCamera, &dwShown) &&
               dwCamera == DWORD(nCamera) && dwShown == dwFrame;
    }

    TempHome m_home;
    CMainSkinDlg m_console;
};
} // namespace

TEST_F(LocalSearchModeTest, ADataSetOfEachSourcePlaysInTheGrid)
{
    SimDataSetOptions options;
    options.nMonths = 1;
    options.nDaysPerMonth = 1;
    options.nSeconds = 2;
    const std::string drive = m_home.root + "/drive";
    const int kinds[] = {1003, 1004, 1002, 1006}; // the play data's kind per source type
    for (int nType = 0; nType < 4; ++nType)
    {
        const std::string kind = SimDataSetKinds()[size_t(nType)];
        SCOPED_TRACE(kind);
        std::string error;
        ASSERT_TRUE(WriteSimDataSet(kind, drive, options, &error)) << error;
        const std::string folder = SimDataSetFolder(kind, drive);
        CQIFManager site;
        ASSERT_TRUE(site.ReadQIF((folder + "/qsinfo.qif").c_str(), 0));
        ASSERT_TRUE(m_console.EnterLocalSearchMode(nType, folder.c_str(),
                                                   site.GetSiteInformation()->siteSUID, site, 0x3,
                                                   CTime(2026, 9, 1, 10, 0, 0)));
        ASSERT_NE(m_console.GetPlayThread(), nullptr);
        EXPECT_EQ(m_console.GetPlayThread()->GetCurrentPlayDataInfo().nSourceKind, kinds[nType]);
        ASSERT_TRUE(PumpUntil([&] { return m_console.GetPlayThread()->IsPossibleTimeChange(); }));
        m_console.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PLAY, BN_CLICKED), 0);
        // Both cameras play on to their last pictures of the day, each in its own tile.
        EXPECT_TRUE(PumpUntil([&] { return TileShows(0, 9) && TileShows(1, 9); }));
        m_console.LeaveSearchMode();
        EXPECT_EQ(m_console.GetPlayThread(), nullptr);
    }
    // A folder without a data set enters nothing.
    CQIFManager none;
    EXPECT_FALSE(m_console.EnterLocalSearchMode(0, (drive + "/none").c_str(), GUID{}, none, 0x1,
                                                CTime(2026, 9, 1, 10, 0, 0)));
    EXPECT_EQ(m_console.GetPlayThread(), nullptr);
}
