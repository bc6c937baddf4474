// Simulated sites streaming into the session pool's slots, for the live tests and benchmarks:
// each site runs its simulator on 127.0.0.1, is connected and logged in, and takes the next slot
// with the cameras the console shows of it and the tiles they fill.
#pragma once

#include "SiteSimProcess.h"
#include "session/BitSet.h"
#include "session/ServiceManager.h"
#include "session/SessionConsole.h"
#include "session/SiteContext.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class CDisplayManager;
class CFakeLiveConsole;

// The current-screen live view over a screen area of width x height, as the live tests and
// benchmarks show it, on the console stand-in; user-interface thread. OpenLiveView hooks the
// console and its display manager up, empties the live frame queue and opens the view;
// CloseLiveView closes the view, unhooks the console and empties the queue.
void OpenLiveView(CFakeLiveConsole& console, CDisplayManager& display, int width, int height);
void CloseLiveView(CDisplayManager& display);

// A console's cameras requested in the live view, per slot (the console's m_adwStreamMask).
using LiveCameraTable = std::atomic<DWORD>[CSessionConsole::MAX_SITES];

class CLiveSiteSet
{
public:
    struct Site
    {
        SiteSimProcess sim;
        CSiteContext context;
        std::unique_ptr<CServiceManager> session;
    };

    // liveCameras: the table of the console the sites stream to, which Add fills.
    explicit CLiveSiteSet(LiveCameraTable& liveCameras) : m_liveCameras(liveCameras) {}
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
    LiveCameraTable& m_liveCameras;
    std::vector<std::unique_ptr<Site>> m_sites;
};
