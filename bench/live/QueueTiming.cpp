#include "QueueTiming.h"

#include "session/FrameQueue.h"

using Clock = std::chrono::steady_clock;

namespace
{
// Put time of the frame the decode thread took last, and when it was taken.
thread_local Clock::time_point t_takenPut;
thread_local Clock::time_point t_taken;
} // namespace

extern "C"
{
    int __wrap__ZN11CFrameQueue3GetEPPhPiS2_(CFrameQueue* pQueue, BYTE** frame, int* length,
                                             int* tag)
    {
        const int waiting = pQueue->Get(frame, length, tag, &t_takenPut);
        t_taken = Clock::now();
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
