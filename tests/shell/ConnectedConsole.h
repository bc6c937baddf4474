// A fixture for tests of the console's commands against one simulated site: the console's window
// with its skin (or a test's console class over it), connected to the simulator's site "100-001"
// on loopback, whose command log the test reads.
#pragma once

#include "live/LiveStreamController.h"
#include "live/VideoViewDlg.h"
#include "session/ProtocolTimeout.h"
#include "TestTimeouts.h"
#include "session/ServiceManager.h"
#include "session/SessionConsole.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "session/VideoStreamWorker.h"
#include "shell/MainSkinDlg.h"

#include "SimConnector.h"
#include "TempHome.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// Console: the console class, CMainSkinDlg or a test's class over it.
template <class Console> class ConnectedConsoleOf : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetProtocolTimeoutScale(kTestProtocolTimeoutScale);
        g_bLanMode = TRUE;
        std::filesystem::current_path(m_home.root);
        std::filesystem::copy(std::string(NORVALE_SKIN_DIR) + "/image", m_home.root + "/image",
                              std::filesystem::copy_options::recursive);
        m_log = m_home.root + "/commands.log";
        std::vector<std::string> args{"--code", "100-001", "--command-log", m_log};
        args.insert(args.end(), m_extraSimArgs.begin(), m_extraSimArgs.end());
        ASSERT_TRUE(m_sim.Start(args));
        m_connector.sites["100-001"] = &m_sim;
        ASSERT_TRUE(m_console.Create(CMainDlg::IDD, nullptr));
        m_console.ShowWindow(SW_SHOW);
        m_console.m_pSiteConnector = &m_connector;
        m_console.m_bConnectDone = 1;
        if (g_nCurrentSite == -1)
        {
            ASSERT_EQ(AllocateSiteSession(&m_console), 0);
        }
        tagSITEINFO site{};
        site.wPassword = 8067;
        std::strcpy(site.szAddress, "127.0.0.1");
        std::strcpy(site.szSiteCode, "100-001");
        ASSERT_EQ(m_connector.Reconnect(&site), 0);
    }
    void TearDown() override
    {
        if (g_bCurrentScreenOn)
            m_console.OnCurrentScreen();
        while (g_nCurrentSite != -1)
            ReleaseSiteSession();
        m_console.DestroyWindow();
        FreeSessionGlobals();
        // The live view's globals as a fresh start has them: the tiles a test's cameras took
        // would otherwise move the next test's cameras to other tiles.
        g_liveTileSet = CBitSet(CLiveStreamController::TILES, 0);
        g_LiveFrameQueue.Clear();
        g_nZoomedLiveTile = -1;
        SetVideoViewMode(0);
        SetProtocolTimeoutScale(1.0);
    }
    std::string Log() const { return ReadAll(m_log); }

    TempHome m_home;
    // More simulator options, set by a test's fixture before SetUp.
    std::vector<std::string> m_extraSimArgs;
    SiteSimProcess m_sim;
    SimConnector m_connector;
    Console m_console;
    std::string m_log;
};

using ConnectedConsoleTest = ConnectedConsoleOf<CMainSkinDlg>;
