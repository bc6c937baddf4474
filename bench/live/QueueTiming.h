// When each frame of the live frame queue was put, for the benchmarks that time frames from
// their arrival. The queue's take is wrapped at link time (the --wrap options of
// norvale_bench_queue): the wrapper asks the queue for the frame's put time, which the queue
// keeps beside the frame under its own lock, so the timing adds no lock that can invert with it.
#pragma once

#include "win/WinTypes.h"

#include <chrono>

// The put time of the frame the calling thread took from the live frame queue last.
std::chrono::steady_clock::time_point BenchTakenPutTime();
// When the calling thread took that frame.
std::chrono::steady_clock::time_point BenchTakenTime();
// Takes from the live frame queue that found it empty, counted since the start; any thread.
long BenchEmptyTakes();
// Called on the taking thread after each take that found the queue empty, or null for nothing;
// any thread may set it. The caller keeps the function valid while it is set.
void BenchSetEmptyTakeHook(void (*hook)());
// The put and take times of the frame whose record block (CQFrame2::GetBuffer) is pBlock, on
// whichever thread decodes it; false when the block was not taken from the queue. Forgets them.
bool BenchFrameTimes(const BYTE* pBlock, std::chrono::steady_clock::time_point* pPut,
                     std::chrono::steady_clock::time_point* pTaken);
