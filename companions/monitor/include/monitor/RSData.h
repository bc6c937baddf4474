// The health monitor's four settings, one value each for the whole program, and the clock its
// state machine reads. Everything here is used on the monitor's one window thread.
#pragma once

#include "win/WinTypes.h"

#include <functional>

// Milliseconds without a reply after which an active server is "unknown" (and a shutting-down
// one "shut down").
inline constexpr int kDefaultDelayedResponseThreshold = 3000;
// Milliseconds without a reply after which an unknown server is "not seen".
inline constexpr int kDefaultNonResponsiveThreshold = 5000;
// The recorders' health-check port and the port on which the monitor hears their replies.
inline constexpr int kDefaultPollPort = 8094;
inline constexpr int kDefaultResponsePort = 8095;

struct RSData
{
    static int DelayedResponseThreshold;
    static int NonResponsiveThreshold;
    static int PollPort;
    static int ResponsePort;

    // Back to the defaults, as at program start.
    static void SetDefaults();

    // The millisecond tick count the state machine ages by; tests put their own clock here.
    static std::function<DWORD()> TickCount;
};
