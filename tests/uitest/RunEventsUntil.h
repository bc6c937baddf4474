// Running the UI thread's event loop (Qt's events and, through them, the window layer's queue)
// until a condition holds, for UI tests whose windows react to timers, sockets or other programs.
#pragma once

#include "WaitUntil.h"

#include <QApplication>
#include <QTimer>

#include <chrono>

// Whether `done()` became true within `limit`; the limit only keeps a broken build from hanging.
// The loop sleeps until an event comes: a loop that only looks for events would keep a processor
// busy for the whole wait, taken from the other tests and the build running beside them. A timer
// wakes it every step, as what `done()` reads may change on another thread without an event here.
template <class Done>
bool RunEventsUntil(Done done, std::chrono::milliseconds limit = kWaitUntilLimit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    QTimer wake;
    wake.start(kWaitUntilStep);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}
