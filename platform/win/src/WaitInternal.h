// The wait loop shared by the waiting functions of this layer.
#pragma once

#include "win/Handle.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <vector>

namespace win
{

using WaitClock = std::chrono::steady_clock;

struct Waiter
{
    std::condition_variable cv;
    DWORD threadId = 0;
    // Set by PulseEvent: the object that released this waiter although it is not signalled now.
    const Waitable* pulsedBy = nullptr;
    bool waitAll = false;
};

// Waits for any (or all) of `objects`, or, when `extra` is given, for `extra` alone (result
// WAIT_OBJECT_0 + objects.size(); `extra` is tested but not acquired). Returns WAIT_OBJECT_0 + n
// or WAIT_TIMEOUT.
DWORD WaitObjects(const std::vector<std::shared_ptr<Waitable>>& objects, bool waitAll,
                  WaitClock::time_point deadline, Waitable* extra = nullptr);

// Resolves handles to waitable objects; false (with the last error set) if one is not waitable.
bool ResolveWaitables(DWORD count, const HANDLE* handles,
                      std::vector<std::shared_ptr<Waitable>>& objects);

// Wait deadline from a millisecond time-out (INFINITE gives time_point::max()).
WaitClock::time_point DeadlineAfter(DWORD milliseconds);

} // namespace win
