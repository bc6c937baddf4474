// CFrameSaveChannel: the save throttle of one channel. A second of the tick counter is cut into
// slots of (1000 div rate) milliseconds and at most one frame is let through per slot.
#pragma once

#include "win/WinTypes.h"

class CFrameSaveChannel
{
public:
    typedef DWORD (*TickSource)();

    CFrameSaveChannel() = default;
    virtual ~CFrameSaveChannel() = default;

    void SetFramePSec(int framesPerSecond) { m_nFramePSec = static_cast<short>(framesPerSecond); }
    void SetFramePSecFull(int full) { m_bFull = full; }
    // 1 when a frame arriving now may be saved.
    int CheckEnableSave(TickSource tick);

private:
    short m_nFramePSec = 0; // 0 = saving off
    short m_nLastSlot = 0;  // -1 = none in the current second
    DWORD m_dwLastTick = 0; // tick of the last check
    int m_bFull = 0;        // non-zero = every frame may be saved
};
