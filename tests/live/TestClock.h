// The clock of the renderer's and the view's 30 ms limits, moved only by the test, so the limits
// are tested without racing the real clock on a loaded machine.
#pragma once

#include "live/DDrawRenderer.h"

#include <atomic>

class CTestClock
{
public:
    // A start far from 0: the limits treat a last time of 0 as never.
    static constexpr DWORD START = 1000000;

    CTestClock()
    {
        s_now = START;
        DDrawSetTickSource(&Now);
    }
    ~CTestClock() { DDrawSetTickSource(nullptr); }
    CTestClock(const CTestClock&) = delete;
    CTestClock& operator=(const CTestClock&) = delete;

    static void Advance(DWORD ms) { s_now += ms; }
    // Just past the 30 ms limit.
    static void Later() { Advance(DDRAW_MIN_INTERVAL_MS + 1); }

private:
    static DWORD Now() { return s_now; }
    static inline std::atomic<DWORD> s_now{START};
};
