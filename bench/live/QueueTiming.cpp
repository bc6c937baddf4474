#include "QueueTiming.h"

#include "session/FrameQueue.h"
#include "session/VideoStreamWorker.h"

#include <deque>
#include <mutex>

using Clock = std::chrono::steady_clock;

namespace
{
// Put times of the frames held by the queue, oldest first (the queue is first in, first out).
std::mutex g_putLock;
std::deque<Clock::time_point> g_putTimes;
// Put time of the frame the decode thread took last.
thread_local Clock::time_point t_takenPut;
} // namespace

extern "C"
{
    int __real__ZN11CFrameQueue3PutEPKvii(CFrameQueue*, const void*, int, int);
    int __real__ZN11CFrameQueue8PutBlockEPhii(CFrameQueue*, BYTE*, int, int);
    int __real__ZN11CFrameQueue3GetEPPhPiS2_(CFrameQueue*, BYTE**, int*, int*);
    int __real__ZN11CFrameQueue10DropOldestEv(CFrameQueue*);

    int __wrap__ZN11CFrameQueue3PutEPKvii(CFrameQueue* pQueue, const void* frame, int length,
                                          int tag)
    {
        std::lock_guard<std::mutex> guard(g_putLock);
        const int held = __real__ZN11CFrameQueue3PutEPKvii(pQueue, frame, length, tag);
        if (held > 0 && pQueue == &g_LiveFrameQueue)
            g_putTimes.push_back(Clock::now());
        return held;
    }

    int __wrap__ZN11CFrameQueue8PutBlockEPhii(CFrameQueue* pQueue, BYTE* block, int length, int tag)
    {
        std::lock_guard<std::mutex> guard(g_putLock);
        const int held = __real__ZN11CFrameQueue8PutBlockEPhii(pQueue, block, length, tag);
        if (held > 0 && pQueue == &g_LiveFrameQueue)
            g_putTimes.push_back(Clock::now());
        return held;
    }

    int __wrap__ZN11CFrameQueue3GetEPPhPiS2_(CFrameQueue* pQueue, BYTE** frame, int* length,
                                             int* tag)
    {
        std::lock_guard<std::mutex> guard(g_putLock);
        const int held = __real__ZN11CFrameQueue3GetEPPhPiS2_(pQueue, frame, length, tag);
        if (held > 0 && pQueue == &g_LiveFrameQueue && !g_putTimes.empty())
        {
            t_takenPut = g_putTimes.front();
            g_putTimes.pop_front();
        }
        return held;
    }

    int __wrap__ZN11CFrameQueue10DropOldestEv(CFrameQueue* pQueue)
    {
        std::lock_guard<std::mutex> guard(g_putLock);
        const int held = __real__ZN11CFrameQueue10DropOldestEv(pQueue);
        if (pQueue == &g_LiveFrameQueue && !g_putTimes.empty() &&
            int(g_putTimes.size()) > pQueue->GetCount())
            g_putTimes.pop_front();
        return held;
    }
}

Clock::time_point BenchTakenPutTime()
{
    return t_takenPut;
}

void BenchClearPutTimes()
{
    std::lock_guard<std::mutex> guard(g_putLock);
    g_putTimes.clear();
}
