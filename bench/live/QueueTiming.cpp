#include "QueueTiming.h"

#include "session/FrameQueue.h"

using Clock = std::chrono::steady_clock;

namespace
{
// Put time of the frame the decode thread took last.
thread_local Clock::time_point t_takenPut;
} // namespace

extern "C"
{
    int __wrap__ZN11CFrameQueue3GetEPPhPiS2_(CFrameQueue* pQueue, BYTE** frame, int* length,
                                             int* tag)
    {
        return pQueue->Get(frame, length, tag, &t_takenPut);
    }
}

Clock::time_point BenchTakenPutTime()
{
    return t_takenPut;
}
