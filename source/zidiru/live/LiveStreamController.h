// Starts, stops, pauses and resumes the live streams of every connected site together and keeps
// the tiles of the current-screen view in step with the cameras chosen at each site. The decode
// thread and the stream workers pause and resume it as the live frame queue fills and drains;
// the user-interface thread does everything else.
//
// Its lock m_csState comes first in the live path's lock order (docs/locks.md): the session pool's
// lock and the sessions' are taken inside it, and the display manager is only called with neither
// held.
#pragma once

#include "afx/CriticalSection.h"
#include "session/BitSet.h"
#include "win/WinTypes.h"

#include <atomic>

class CLiveStreamController
{
public:
    static constexpr int TILES = 36;
    static constexpr int CAMERAS = 32;
    // The one picture of a one-camera view is shown at this size, centred in the live area.
    static constexpr int SINGLE_WIDTH = 320;
    static constexpr int SINGLE_HEIGHT = 240;

    CLiveStreamController();
    virtual ~CLiveStreamController();
    CLiveStreamController(const CLiveStreamController&) = delete;
    CLiveStreamController& operator=(const CLiveStreamController&) = delete;

    // User-interface thread. Stop also drops the frames a pause left queued.
    BOOL Start(CBitSet tileSet);
    void Stop();
    // Decode thread and stream workers. Several threads may ask at once: only the call that
    // finds the streams running sends. Resume acts only on paused streams (FALSE otherwise):
    // streams stopped by Stop stay stopped until the next Start.
    void Pause(BOOL bClearQueue);
    BOOL Resume();
    // Any thread.
    BOOL IsStopped() const { return m_bStopped; }
    BOOL IsStarted() const { return m_bStarted; }
    // User-interface thread.
    CBitSet GetCameraSet() const;
    // Replaces the tile set (nothing else: the pictures are laid out over g_liveTileSet).
    void SetCameraSet(CBitSet tileSet);
    // Camera nCamera (0-based) of the current site joins the view in the lowest free tile.
    // FALSE, and nothing changes, when every tile is taken: a camera without a tile would never
    // be shown and would shift the tiles of the site's later cameras. A camera already shown
    // keeps its tile (TRUE).
    BOOL AddCamera(int nCamera);
    // Camera nCamera (0-based) of the current site leaves the view and frees its tile; a camera
    // that is not shown changes nothing. A site's shown cameras and its tiles only ever change
    // together here: the k-th camera of a site is shown in the site's k-th tile.
    void RemoveCamera(int nCamera);
    // Every camera of the current site leaves the view (the site went away).
    void RemoveSiteCameras();
    // Lays the view out over the tiles; one tile alone is shown enlarged at 320 x 240.
    void ApplyCameraSet(CBitSet tileSet);
    // One camera control code to camera nCamera (1 to 32) of the current site; codes up to 4
    // always go with the value 30 and codes 5 to 8 with 5. Returns once the site has answered.
    // User-interface thread.
    void SendPtzCommand(int nCamera, int nCommand, int nValue);
    // The same with a 32-bit value (codes 10 and above); code 9 is not sent this way.
    // User-interface thread.
    void SendPtzCommandEx(int nCamera, int nCommand, int nValue);
    // One game-pad byte (command 1 to 4) to camera nCamera (0-based) of the current site, as
    // the session's game-pad command (LiveStreamControllerPtz.cpp). Game-pad poll thread.
    void SendGamePadPtzCommand(int nCamera, int nCommand, BYTE bySpeed);

private:
    // The view changed (nTile taken or freed, -1 for none): publishes the tiles to the
    // delivering thread, tells the console to store the sites' masks and re-lays the view out
    // while streaming.
    void AfterCameraChange(BOOL bAdded, BOOL bRemoved, int nTile);

    mutable CCriticalSection m_csState;
    CBitSet m_tileSet;
    std::atomic<BOOL> m_bStopped{TRUE};
    std::atomic<BOOL> m_bStarted{FALSE};
    // Stopped by Pause (not by Stop); written under m_csState.
    BOOL m_bPaused = FALSE;
};

// The live view's tiles that hold a camera (bit t: tile t); user-interface thread only: the
// delivering thread reads the copy PublishLiveTileSet hands it (GetLiveTileSet). Not to be
// mixed up with the session pool's g_LiveSiteBits, which has one bit per site slot whose cameras
// are in the live view.
extern CBitSet g_liveTileSet;
// User-interface thread: hands a copy of g_liveTileSet to the delivering thread; called after
// every change of g_liveTileSet.
void PublishLiveTileSet();
