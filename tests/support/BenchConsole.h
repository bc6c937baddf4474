// Benchmarks of the console against one simulated site: the console's window with its skin in
// a station root of its own, connected to the simulator's site "100-001" on loopback.
#pragma once

#include "SimConnector.h"
#include "SiteSimProcess.h"
#include "TempFolder.h"

#include "afx/AfxQt.h"
#include "session/SessionPool.h"
#include "session/WaitWithMessagePump.h"
#include "shell/MainDlg.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Pumps the console's messages until done() holds; false after a minute (a broken build).
inline bool PumpUntil(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        WaitWithMessagePump(1);
    }
    return true;
}

inline double MsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Runs `run` with the console connected; its result, or 1 when the console or the site did not
// come up. Console: the console class, CMainSkinDlg or a benchmark's class over it.
template <class Console>
int RunWithConnectedConsole(const char* pszName, const std::string& skinDir,
                            std::vector<std::string> simArgs,
                            const std::function<int(Console&, const std::string& log)>& run)
{
    namespace fs = std::filesystem;
    const TempFolder folder(std::string("norvale-") + pszName);
    const fs::path& root = folder.Path();
    fs::copy(skinDir + "/image", root / "image", fs::copy_options::recursive);
    ::setenv("NORVALE_HOME", root.c_str(), 1);
    fs::current_path(root);
    AfxEnsureApplication();
    g_bLanMode = TRUE;

    const std::string log = (root / "commands.log").string();
    simArgs.insert(simArgs.begin(), {"--code", "100-001", "--command-log", log});
    SiteSimProcess sim;
    if (!sim.Start(simArgs))
    {
        std::fprintf(stderr, "%s: the simulator did not start\n", pszName);
        return 1;
    }
    SimConnector connector;
    connector.sites["100-001"] = &sim;
    int code = 1;
    {
        Console console;
        if (console.Create(CMainDlg::IDD, nullptr))
        {
            console.ShowWindow(SW_SHOW);
            console.m_pSiteConnector = &connector;
            console.m_bConnectDone = 1;
            tagSITEINFO site{};
            site.wPassword = 8067;
            std::strcpy(site.szAddress, "127.0.0.1");
            std::strcpy(site.szSiteCode, "100-001");
            if ((g_nCurrentSite != -1 || AllocateSiteSession(&console) == 0) &&
                connector.Reconnect(&site) == 0)
                code = run(console, log);
            while (g_nCurrentSite != -1)
                ReleaseSiteSession();
            console.DestroyWindow();
        }
    }
    FreeSessionGlobals();
    std::error_code ec;
    fs::current_path("/", ec);
    return code;
}
