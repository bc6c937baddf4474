/*
 * Multiplies finite waits by one process-wide atomic factor, giving at least 1 ms even for a wait
 * of 0.
 */
#include "session/ProtocolTimeout.h"

#include "win/Sync.h"

#include <atomic>

namespace
{
std::atomic<double> g_scale{1.0};
}

DWORD ProtocolTimeout(DWORD ms)
{
    if (ms == INFINITE)
        return INFINITE;
    double scaled = ms * g_scale.load();
    return scaled < 1.0 ? 1 : static_cast<DWORD>(scaled);
}

void SetProtocolTimeoutScale(double scale)
{
    g_scale = scale > 0 ? scale : 1.0;
}
