// CFrameSaveManager: keeps each of 32 channels to a set number of saved frames per second.
#pragma once

#include "ctrl/FrameSaveChannel.h"

class CFrameSaveManager
{
public:
    static constexpr int kChannels = 32;

    CFrameSaveManager();
    CFrameSaveManager(const CFrameSaveManager& other);
    CFrameSaveManager& operator=(const CFrameSaveManager& other);
    virtual ~CFrameSaveManager();

    // 0 for a channel outside 0-31, else 1.
    int SetFramePSec(int channel, int framesPerSecond);
    int SetFramePSecFull(int channel, int full);
    // 0 for a channel outside 0-31; else 1 when a frame of that channel may be saved now.
    int CheckEnableSave(int channel);

    // The millisecond counter the slots are cut from (GetTickCount unless a test sets another).
    void SetTickSource(CFrameSaveChannel::TickSource tick) { m_pfnTick = tick; }

private:
    CFrameSaveChannel* m_apChannel[kChannels];
    CFrameSaveChannel::TickSource m_pfnTick;
};
