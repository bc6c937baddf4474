/*
 * Brings up simulated sites one at a time and publishes each one's session and context to the
 * session pool's global tables, which hold plain pointers while m_sites keeps ownership. Clear
 * therefore withdraws the pointers before it frees anything. The two view functions set up and
 * take down the live view, and empty the same frame queue that each session is connected with.
 */
#include "LiveSiteSet.h"

#include "fakeconsole/FakeLiveConsole.h"
#include "live/DisplayManager.h"
#include "live/VideoViewDlg.h"
#include "session/LivePlayThread.h"
#include "session/SessionPool.h"
#include "session/VideoStreamWorker.h"

#include <QCoreApplication>

namespace
{
constexpr int kCameras = 32;
const char* const kSiteCode = "100-000";
const char* const kPassword = "8067";
} // namespace

CLiveSiteSet::Site* CLiveSiteSet::Add(const std::vector<std::string>& args, DWORD shown,
                                      int firstTile)
{
    auto site = std::make_unique<Site>();
    const int slot = int(m_sites.size());
    bool ok = site->sim.Start(args);
    site->session = std::make_unique<CServiceManager>();
    site->session->SetSiteIndex(slot);
    // Each step runs only if the one before it succeeded; Connect reports success with 0, Login
    // with a nonzero value.
    ok = ok &&
         site->session->Connect("127.0.0.1", site->sim.VideoPort(), site->sim.ControlPort(),
                                kSiteCode, &g_LiveFrameQueue) == 0 &&
         site->session->Login(kSiteCode, kPassword) != 0;
    site->context.m_dwShownCameras = shown;
    CBitSet tiles(CLivePlayThread::TILES, 0);
    int tile = firstTile;
    // With shown 0xA and firstTile 4, camera 1 gets tile 4 and camera 3 tile 5: hidden cameras
    // leave no gap.
    for (int c = 0; c < kCameras; ++c)
        if (shown & (1u << c))
            tiles.SetBit(tile++, TRUE);
    site->context.m_tileSet = tiles;
    m_liveCameras[slot] = shown;
    {
        CSessionPoolLock lock;
        g_apServiceManager[slot] = site->session.get();
        g_apSiteContext[slot] = &site->context;
        g_nLastSite = slot;
    }
    // Moving the pointer leaves the Site at its address, so the pointers published above stay
    // valid.
    m_sites.push_back(std::move(site));
    return ok ? m_sites.back().get() : nullptr;
}

CBitSet CLiveSiteSet::AllTiles() const
{
    CBitSet tiles(CLivePlayThread::TILES, 0);
    for (const auto& site : m_sites)
        for (int t = 0; t < CLivePlayThread::TILES; ++t)
            if (site->context.m_tileSet.IsSet(t))
                tiles.SetBit(t, TRUE);
    return tiles;
}

void CLiveSiteSet::Clear()
{
    {
        CSessionPoolLock lock;
        // Empties every slot, not just those this set filled.
        for (int i = 0; i < MAX_SITE_SLOTS; ++i)
        {
            // The current slot's pointers go too when they are ours, so no later test reads
            // a session freed here.
            if (g_pServiceManager && g_pServiceManager == g_apServiceManager[i])
                g_pServiceManager = nullptr;
            if (g_pSiteContext && g_pSiteContext == g_apSiteContext[i])
                g_pSiteContext = nullptr;
            g_apServiceManager[i] = nullptr;
            g_apSiteContext[i] = nullptr;
        }
        g_nLastSite = -1;
    }
    // Sessions disconnect while all contexts and simulators still exist.
    for (auto& site : m_sites)
        site->session->Disconnect();
    m_sites.clear();
}

void OpenLiveView(CFakeLiveConsole& console, CDisplayManager& display, int width, int height)
{
    console.m_bConnectDone = 1;
    console.m_pDisplayManager = &display;
    g_pMainDlgLink = &console;
    g_bLanMode = TRUE;
    g_LiveFrameQueue.Clear();
    g_LiveFrameQueue.Enable();
    display.SetDisplayAreas(0, 0, width, height, 0, 0, width, height);
    display.CreateView();
    SetVideoViewMode(1);
    g_bCurrentScreenOn = 1;
}

void CloseLiveView(CDisplayManager& display)
{
    display.DestroyView();
    // Handles events still queued while the console is hooked up.
    QCoreApplication::processEvents();
    g_pMainDlgLink = nullptr;
    g_bCurrentScreenOn = 0;
    SetVideoViewMode(0);
    g_LiveFrameQueue.Clear();
}
