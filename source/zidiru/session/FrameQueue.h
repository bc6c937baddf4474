// A 250-slot ring of received frames between the session threads (many producers) and the live
// decode thread (one consumer). Each frame is one heap block handed on whole: a put copies the
// caller's bytes into it or takes the caller's block over, a get hands it out, so no caller holds
// a pointer into the ring.
#pragma once

#include "afx/CriticalSection.h"
#include "win/Win32.h"

#include <atomic>
#include <chrono>

class CFrameQueue
{
public:
    static constexpr int SLOTS = 250;

    CFrameQueue();
    CFrameQueue(const CFrameQueue&) = delete;
    CFrameQueue& operator=(const CFrameQueue&) = delete;
    virtual ~CFrameQueue();

    // Frames held after the put, or 0 when the frame was dropped (full or disabled).
    int Put(const void* frame, int length, int tag);
    // The same with a block of new[] (at least `length` bytes, or null for none), which the
    // queue takes over whatever the answer: no copy.
    int PutBlock(BYTE* block, int length, int tag);
    // The oldest frame as a new block the caller frees with delete[]; returns the frames held
    // before the take, the one handed out among them (at least 1), or 0 when nothing was held.
    // `put`, when given, receives when the frame was put (read under the queue's own lock, so a
    // caller that times frames from their arrival needs no lock of its own).
    int Get(BYTE** frame, int* length, int* tag,
            std::chrono::steady_clock::time_point* put = nullptr);
    // Discards the oldest frame but the one put last; returns the frames still held, or 0 when
    // nothing was discarded.
    int DropOldest();
    int GetCount() const { return m_nCount; }
    void Clear();
    void Disable();
    void Enable();
    int GetSlotLength(int slot);

private:
    std::atomic<int> m_bEnabled{1};
    CCriticalSection m_cs;
    std::atomic<int> m_nCount{0};
    int m_nWrite = 0;
    int m_nRead = 0;
    int m_anTag[SLOTS] = {};
    int m_anLength[SLOTS] = {};
    BYTE* m_apFrame[SLOTS] = {};
    std::chrono::steady_clock::time_point m_aPut[SLOTS] = {};
};
