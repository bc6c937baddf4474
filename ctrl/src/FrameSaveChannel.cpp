#include "ctrl/FrameSaveChannel.h"

int CFrameSaveChannel::CheckEnableSave(TickSource tick)
{
    if (m_nFramePSec == 0)
        return 0;
    if (m_bFull)
        return 1;
    const DWORD now = tick();
    if (now / 1000 != m_dwLastTick / 1000)
        m_nLastSlot = -1;
    m_dwLastTick = now;
    // Rates above 1000 or below 0 would give a slot width of 0 or less; such a channel lets every
    // frame through (above 1000) or none (below 0) instead of dividing by zero.
    const int width = 1000 / m_nFramePSec;
    if (width <= 0)
        return m_nFramePSec > 0 ? 1 : 0;
    const short slot = static_cast<short>((now % 1000) / static_cast<DWORD>(width));
    if (slot == m_nLastSlot)
        return 0;
    m_nLastSlot = slot;
    return 1;
}
