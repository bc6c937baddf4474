// Starts, stops, pauses and resumes the live streams of every connected site together. The
// decode thread and the stream workers pause and resume it as the live frame queue fills and
// drains; the user-interface thread starts and stops it.
#pragma once

#include "session/BitSet.h"
#include "win/WinTypes.h"

#include <atomic>

class CLiveStreamController
{
public:
    CLiveStreamController();
    virtual ~CLiveStreamController();
    CLiveStreamController(const CLiveStreamController&) = delete;
    CLiveStreamController& operator=(const CLiveStreamController&) = delete;

    BOOL Start(CBitSet tileSet);
    void Stop();
    // Several threads may ask at once: only the call that finds the streams running sends.
    void Pause(BOOL bClearQueue);
    BOOL Resume();
    BOOL IsStopped() const { return m_bStopped; }
    CBitSet GetCameraSet() const { return m_tileSet; }
    void SetCameraSet(CBitSet tileSet);
    // One camera control code to camera nCamera (1 to 32) of the current site; codes up to 4
    // always go with the value 30 and codes 5 to 8 with 5. Returns once the site has answered.
    // User-interface thread.
    void SendPtzCommand(int nCamera, int nCommand, int nValue);
    // One game-pad byte (command 1 to 4) to camera nCamera (0-based) of the current site, as
    // the session's game-pad command (LiveStreamControllerPtz.cpp). Game-pad poll thread.
    void SendGamePadPtzCommand(int nCamera, int nCommand, BYTE bySpeed);

private:
    CBitSet m_tileSet;
    std::atomic<BOOL> m_bStopped{TRUE};
    std::atomic<BOOL> m_bStarted{FALSE};
};

// The live view's tiles that hold a camera (bit t: tile t). Not to be mixed up with the session
// pool's g_LiveSiteBits, which has one bit per site slot whose cameras are in the live view.
extern CBitSet g_LiveTileSet;
