// Waiting for a condition another thread or process brings about, where no event tells of it.
#pragma once

#include <chrono>
#include <thread>

// Generous, as builds and sanitizers load the machine: a test checks what arrives, not how fast.
constexpr std::chrono::milliseconds kWaitUntilLimit{30000};
constexpr std::chrono::milliseconds kWaitUntilStep{5};

// Whether `done()` became true within `limit`; tests it a last time at the end.
template <class Done> bool WaitUntil(Done done, std::chrono::milliseconds limit = kWaitUntilLimit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end)
    {
        if (done())
            return true;
        std::this_thread::sleep_for(kWaitUntilStep);
    }
    return done();
}
