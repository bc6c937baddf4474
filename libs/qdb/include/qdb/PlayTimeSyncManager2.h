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
    // The sound frame heard now began to be heard at that tick, as the output tells it: a notice
    // is never early but may be late, so while the sound plays on its clock keeps to the
    // earliest of the last NOTICE_WINDOW notices at the sound's own pace.
    void SetCurrentStart(const tagBOX_FRAMEID2& current, DWORD dwStartTick);
    // Where the picture id stands against the sound heard: pCurrent is the sound frame now
    // heard, which began at the start tick (a new pCurrent restarts the clock). The sound has
    // reached the picture when the picture's time is at most the sound frame's start plus the
    // time it has played.
    int FrameRangeCompare(const tagBOX_FRAMEID2& id, const tagBOX_FRAMEID2& current);
    // Milliseconds until the sound reaches the picture at the current pace (0 when reached).
    DWORD TimeUntil(const tagBOX_FRAMEID2& id, const tagBOX_FRAMEID2& current);

    // Sound frames whose notices together set the clock: about a second of quarter-second
    // frames, so a break in the sound that the notices did not tell is made good within it.
    static constexpr int NOTICE_WINDOW = 4;

private:
    // Under m_lock: the earliest origin of the notices kept.
    DWORD EarliestOrigin() const;
    // Under m_lock: milliseconds heard of the current sound frame.
    LONGLONG ElapsedMs(const tagBOX_FRAMEID2& current);
    // Picture time minus sound position, in milliseconds.
    LONGLONG LeadMs(const tagBOX_FRAMEID2& id, const tagBOX_FRAMEID2& current);

    CCriticalSection m_lock;
    DWORD m_dwStartTick = 0;
    tagBOX_FRAMEID2 m_current{};
    // The ticks at which the sound's time 0 would have been heard, from the last notices.
    DWORD m_adwOrigins[NOTICE_WINDOW]{};
    int m_nOrigins = 0;
    int m_nNextOrigin = 0;
};
