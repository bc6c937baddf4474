#pragma once

#include "win/WinTypes.h"

// Waits that long while dispatching the calling thread's window messages, so a user-interface
// thread stays responsive during protocol steps.
void WaitWithMessagePump(DWORD dwMilliseconds);
