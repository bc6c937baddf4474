// A logged-in session on the site simulator, made the pool's current session, for the records the
// remote setup pages load and store.
#pragma once

#include "SiteSimProcess.h"
#include "TempFolder.h"
#include "TestFiles.h"

#include "devicesetup/SessionSetupSite.h"
#include "session/ProtocolTimeout.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class SetupSiteFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        fs::create_directories(m_dir / "station" / "remote");
        m_oldCwd = fs::current_path();
        fs::current_path(m_dir / "station"); // the session's working folder
        // A request that goes wrong waits 6 s instead of 30; a loaded machine still answers.
        SetProtocolTimeoutScale(0.2);
    }
    void TearDown() override
    {
        g_pServiceManager = nullptr;
        m_site.reset();
        m_session.reset();
        SetProtocolTimeoutScale(1.0);
        std::filesystem::current_path(m_oldCwd);
    }
    // Starts the simulator (its default version unless the arguments say) and a session on it.
    void Open(std::vector<std::string> args = {})
    {
        args.insert(args.end(), {"--data", (m_dir / "data").string(), "--cameras", "4"});
        ASSERT_TRUE(m_sim.Start(args));
        Connect();
    }
    // A new session on the running simulator, made current.
    void Connect()
    {
        m_session = std::make_unique<CServiceManager>();
        ASSERT_EQ(m_session->Connect("127.0.0.1", m_sim.VideoPort(), m_sim.ControlPort(), "100-000",
                                     nullptr),
                  0);
        m_session->SetConnecting();
        ASSERT_NE(m_session->Login("100-000", "8067"), 0);
        m_session->ClearConnecting();
        g_pServiceManager = m_session.get();
        m_site = std::make_unique<CSessionSetupSite>(m_session.get());
    }
    // The site as a remote setup run bound to the session sees it.
    CSetupSite& Site() { return *m_site; }
    std::filesystem::path SiteFile(const char* name) const { return m_dir / "data" / name; }

    TempFolder m_tmp{"norvale-devicesetup"};
    const std::filesystem::path m_dir = m_tmp.Path();
    std::filesystem::path m_oldCwd;
    SiteSimProcess m_sim;
    std::unique_ptr<CServiceManager> m_session;
    std::unique_ptr<CSessionSetupSite> m_site;
};
