// Where the sound being heard is within its frame: the tick at which the current sound frame
// began, and the comparison of a picture's frame id with that sound. Any thread (one lock).
#pragma once

#include "afx/CriticalSection.h"
#include "qdb/QDBFormat.h"

class CPlayTimeSyncManager2
{
public:
    // Results of FrameRangeCompare.
    enum
    {
        RANGE_BEFORE = -1, // the picture's time has been heard already
        RANGE_WITHIN = 0,  // it is being heard now
        RANGE_AFTER = 1,   // it is still to come
    };

    // The clock of the sound restarts now (the sound starts or resumes).
    void UpdateStartTickCount();
    // The sound frame heard now began to be heard at that tick (the output tells it).
    void SetCurrentStart(const tagBOX_FRAMEID2& current, DWORD dwStartTick);
    // Where the picture id stands against the sound heard: pCurrent is the sound frame now
    // heard, which began at the start tick (a new pCurrent restarts the clock). The sound has
    // reached the picture when the picture's time is at most the sound frame's start plus the
    // time it has played.
    int FrameRangeCompare(const tagBOX_FRAMEID2& id, const tagBOX_FRAMEID2& current);
    // Milliseconds until the sound reaches the picture at the current pace (0 when reached).
    DWORD TimeUntil(const tagBOX_FRAMEID2& id, const tagBOX_FRAMEID2& current);

private:
    // Under m_lock: centiseconds heard of the current sound frame.
    LONGLONG ElapsedCSec(const tagBOX_FRAMEID2& current);
    // Picture time minus sound position, in centiseconds.
    LONGLONG Lead(const tagBOX_FRAMEID2& id, const tagBOX_FRAMEID2& current);

    CCriticalSection m_lock;
    DWORD m_dwStartTick = 0;
    tagBOX_FRAMEID2 m_current{};
};
