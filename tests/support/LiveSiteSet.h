// Simulated sites streaming into the session pool's slots, for the live tests and benchmarks:
// each site runs its simulator on 127.0.0.1, is connected and logged in, and takes the next slot
// with the cameras the console shows of it and the tiles they fill.
#pragma once

#include "SiteSimProcess.h"
#include "session/BitSet.h"
#include "session/ServiceManager.h"
#include "session/SiteContext.h"

#include <memory>
#include <string>
#include <vector>

class CDisplayManager;
class CMainDlg;

// The console's current-screen live view over a screen area of width x height, as the live tests
// and benchmarks show it; user-interface thread. OpenLiveView hooks the console and its display
// manager up, empties the live frame queue and opens the view; CloseLiveView closes the view,
// unhooks the console and empties the queue.
void OpenLiveView(CMainDlg& console, CDisplayManager& display, int width, int height);
void CloseLiveView(CDisplayManager& display);

class CLiveSiteSet
{
public:
    struct Site
    {
        SiteSimProcess sim;
        CSiteContext context;
        std::unique_ptr<CServiceManager> session;
    };

    explicit CLiveSiteSet(CMainDlg& console) : m_console(console) {}
    ~CLiveSiteSet() { Clear(); }
    CLiveSiteSet(const CLiveSiteSet&) = delete;
    CLiveSiteSet& operator=(const CLiveSiteSet&) = delete;

    // Starts a site with the simulator options in the next slot; the cameras of the `shown` mask
    // fill the tiles from firstTile on, in order. Null when the site does not come up (it still
    // takes its slot, so the slots stay in step with the calls).
    Site* Add(const std::vector<std::string>& args, DWORD shown, int firstTile);
    // Every tile a site's camera fills.
    CBitSet AllTiles() const;
    // Takes the sites out of the pool's tables and disconnects them.
    void Clear();
    size_t Count() const { return m_sites.size(); }
    Site& operator[](size_t i) { return *m_sites[i]; }

private:
    CMainDlg& m_console;
    std::vector<std::unique_ptr<Site>> m_sites;
};
