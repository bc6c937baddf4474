// The poll schedule: one server polled per tick of the poll timer, in configured order, and
// every server's state aged every kAgeEveryTicks ticks. Runs on the monitor's window thread.
#pragma once

#include "monitor/RemoteSystemRecType.h"

// The poll timer's period: one datagram per period, so polling never bursts.
inline constexpr UINT kPollIntervalMs = 55;
// States are aged once every this many ticks (about 1.1 s).
inline constexpr int kAgeEveryTicks = 20;

class CPollSchedule
{
public:
    // Whenever the list is (re)connected.
    void Reset()
    {
        PollIndex = 0;
        m_nTick = 0;
    }
    // One tick of the poll timer.
    void Tick(const RemoteSystemList& list);

    size_t PollIndex = 0;

private:
    unsigned m_nTick = 0;
};
