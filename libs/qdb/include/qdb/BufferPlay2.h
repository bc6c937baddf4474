// Frames waiting to be played, oldest first. The buffer owns the frames it holds: GetFrame
// hands the oldest over to the caller, RemoveAll deletes them. Any thread: one lock guards it.
#pragma once

#include "afx/CriticalSection.h"
#include "qdb/QFrame2.h"

#include <deque>

class CBufferPlay2
{
public:
    enum
    {
        RC_EMPTY = 2401,
        RC_FULL = 2402,
    };
    // GetBufferStatus's question: the number of frames held.
    static constexpr int STATUS_ITEM_COUNT = 2;

    CBufferPlay2() = default;
    CBufferPlay2(const CBufferPlay2&) = delete;
    CBufferPlay2& operator=(const CBufferPlay2&) = delete;
    ~CBufferPlay2() { RemoveAll(); }

    // nMaxFrames bounds what it holds (0: no bound); the other two values are hints.
    BOOL Create(int nBlockFrames, int nGrow, int nMaxFrames);
    // Takes the frame over (nTakeOver 1) or a copy of it (0); RC_FULL (the frame not taken)
    // when the buffer is full.
    int PutFrame(CQFrame2* pFrame, int nTakeOver, int nReserved);
    // The oldest frame, now the caller's; RC_EMPTY when none.
    int GetFrame(CQFrame2** ppFrame);
    int GetItemCount();
    // nWhat STATUS_ITEM_COUNT: *pnValue = the frames held.
    BOOL GetBufferStatus(int nWhat, int* pnValue);
    void RemoveAll();

private:
    CCriticalSection m_lock;
    int m_nMaxFrames = 0;
    std::deque<CQFrame2*> m_frames; // owned
};
