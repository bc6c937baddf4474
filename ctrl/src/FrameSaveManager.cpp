/*
 * A fixed set of kChannels frame-rate limiters is kept here, and each call is passed to the
 * channel it names. The constructors create every channel, so a valid index has an object behind
 * it. An invalid index returns 0 and changes nothing.
 */
#include "ctrl/FrameSaveManager.h"

#include "win/Time.h"

namespace
{
bool ValidChannel(int channel)
{
    return channel >= 0 && channel < CFrameSaveManager::kChannels;
}
} // namespace

CFrameSaveManager::CFrameSaveManager() : m_pfnTick(&GetTickCount)
{
    for (auto& channel : m_apChannel)
        channel = new CFrameSaveChannel;
}

CFrameSaveManager::CFrameSaveManager(const CFrameSaveManager& other) : m_pfnTick(other.m_pfnTick)
{
    // Each manager owns its channels, so the objects are copied; shared pointers would be deleted
    // twice.
    for (int i = 0; i < kChannels; ++i)
        m_apChannel[i] = new CFrameSaveChannel(*other.m_apChannel[i]);
}

CFrameSaveManager& CFrameSaveManager::operator=(const CFrameSaveManager& other)
{
    // Values are copied into the existing objects, which also makes self-assignment harmless.
    for (int i = 0; i < kChannels; ++i)
        *m_apChannel[i] = *other.m_apChannel[i];
    m_pfnTick = other.m_pfnTick;
    return *this;
}

CFrameSaveManager::~CFrameSaveManager()
{
    for (auto* channel : m_apChannel)
        delete channel;
}

int CFrameSaveManager::SetFramePSec(int channel, int framesPerSecond)
{
    if (!ValidChannel(channel))
        return 0;
    m_apChannel[channel]->SetFramePSec(framesPerSecond);
    return 1;
}

int CFrameSaveManager::SetFramePSecFull(int channel, int full)
{
    if (!ValidChannel(channel))
        return 0;
    m_apChannel[channel]->SetFramePSecFull(full);
    return 1;
}

int CFrameSaveManager::CheckEnableSave(int channel)
{
    if (!ValidChannel(channel))
        return 0;
    return m_apChannel[channel]->CheckEnableSave(m_pfnTick);
}
