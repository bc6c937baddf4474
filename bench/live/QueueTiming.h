// When each frame of the live frame queue was put, for the benchmarks that time frames from
// their arrival. The queue's put and take are wrapped at link time (BENCH_QUEUE_WRAP_OPTIONS);
// a program links norvale_bench_queue with those options.
#pragma once

#include <chrono>

// The put time of the frame the calling thread took from the live frame queue last.
std::chrono::steady_clock::time_point BenchTakenPutTime();
// Forgets the put times of the frames queued now (before a run).
void BenchClearPutTimes();
