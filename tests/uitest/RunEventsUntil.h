// Running the UI thread's event loop (Qt's events and, through them, the window layer's queue)
// until a condition holds, for UI tests whose windows react to timers, sockets or other programs.
#pragma once

#include "WaitUntil.h"

#include <QApplication>

#include <chrono>

// Whether `done()` became true within `limit`; the limit only keeps a broken build from hanging.
template <class Done>
bool RunEventsUntil(Done done, std::chrono::milliseconds limit = kWaitUntilLimit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}
