#include "QueueTiming.h"

#include "session/FrameQueue.h"

#include <atomic>

using Clock = std::chrono::steady_clock;

namespace
{
// Put time of the frame the decode thread took last, and when it was taken.
thread_local Clock::time_point t_takenPut;
thread_local Clock::time_point t_taken;
std::atomic<long> g_nEmptyTakes{0};
std::atomic<void (*)()> g_emptyTakeHook{nullptr};
} // namespace

extern "C"
{
    int __wrap__ZN11CFrameQueue3GetEPPhPiS2_(CFrameQueue* pQueue, BYTE** frame, int* length,
                                             int* tag)
    {
        const int waiting = pQueue->Get(frame, length, tag, &t_takenPut);
        t_taken = Clock::now();
        if (waiting == 0)
        {
            ++g_nEmptyTakes;
            if (void (*hook)() = g_emptyTakeHook)
                hook();
        }
        return waiting;
    }
}

Clock::time_point BenchTakenPutTime()
{
    return t_takenPut;
}

Clock::time_point BenchTakenTime()
{
    return t_taken;
}

long BenchEmptyTakes()
{
    return g_nEmptyTakes;
}

void BenchSetEmptyTakeHook(void (*hook)())
{
    g_emptyTakeHook = hook;
}
