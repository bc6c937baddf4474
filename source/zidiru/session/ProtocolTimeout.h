// The protocol's long waits (30 s for a reply, minutes for playback requests) pass through
// ProtocolTimeout, so tests can shorten every one of them at once.
#pragma once

#include "win/WinTypes.h"

// The wait to use for a wait the protocol gives as `ms` (INFINITE stays INFINITE).
DWORD ProtocolTimeout(DWORD ms);
// 1.0 is the protocol's own time; 0.01 turns 30 s into 300 ms.
void SetProtocolTimeoutScale(double scale);
