#include "QueueTiming.h"

#include "session/FrameQueue.h"

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <utility>

using Clock = std::chrono::steady_clock;

namespace
{
// Put time of the frame the decode thread took last, and when it was taken.
thread_local Clock::time_point t_takenPut;
thread_local Clock::time_point t_taken;
std::atomic<long> g_nEmptyTakes{0};
std::atomic<void (*)()> g_emptyTakeHook{nullptr};

// The same by record block, for the decode threads the frame is handed to. A leaf lock, taken
// after the queue's is let go; a block freed undecoded leaves its entry until the allocator
// hands the address out again, so the table stays as small as the blocks in use.
std::mutex g_timesLock;
std::unordered_map<const BYTE*, std::pair<Clock::time_point, Clock::time_point>> g_times;
} // namespace

// The queue's take with the put time, under its mangled name.
#define REAL_GET                                                                                   \
    __real__ZN11CFrameQueue3GetEPPhPiS2_PNSt6chrono10time_pointINS3_3_V212steady_clockENS3_8durationIlSt5ratioILl1ELl1000000000EEEEEE
#define WRAP_GET                                                                                   \
    __wrap__ZN11CFrameQueue3GetEPPhPiS2_PNSt6chrono10time_pointINS3_3_V212steady_clockENS3_8durationIlSt5ratioILl1ELl1000000000EEEEEE

extern "C"
{
    int REAL_GET(CFrameQueue* pQueue, BYTE** frame, int* length, int* tag, Clock::time_point* put);

    int WRAP_GET(CFrameQueue* pQueue, BYTE** frame, int* length, int* tag, Clock::time_point* put)
    {
        const int waiting = REAL_GET(pQueue, frame, length, tag, &t_takenPut);
        t_taken = Clock::now();
        if (put)
            *put = t_takenPut;
        if (waiting == 0)
        {
            ++g_nEmptyTakes;
            if (void (*hook)() = g_emptyTakeHook)
                hook();
        }
        else if (*frame)
        {
            std::lock_guard<std::mutex> guard(g_timesLock);
            g_times[*frame] = {t_takenPut, t_taken};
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

bool BenchFrameTimes(const BYTE* pBlock, Clock::time_point* pPut, Clock::time_point* pTaken)
{
    std::lock_guard<std::mutex> guard(g_timesLock);
    const auto found = g_times.find(pBlock);
    if (found == g_times.end())
        return false;
    *pPut = found->second.first;
    *pTaken = found->second.second;
    g_times.erase(found);
    return true;
}
