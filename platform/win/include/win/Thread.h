// Threads. Thread ids are numbered by this process (never reused while it runs); every thread has
// one, including threads not started by CreateThread.
#pragma once

#include "win/WinTypes.h"
#include "win/WinError.h"

DWORD GetCurrentThreadId();
