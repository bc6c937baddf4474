// Pumping the console's messages (its windows' and its message windows') until a condition
// holds, for tests whose sessions, timers and signals reach the console as posted messages.
#pragma once

#include "session/WaitWithMessagePump.h"

#include "WaitUntil.h"

#include <chrono>
#include <functional>

// Whether `done()` became true; the limit only keeps a broken build from hanging.
inline bool PumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = kWaitUntilLimit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        WaitWithMessagePump(10);
    }
    return true;
}
