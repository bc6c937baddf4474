/*
 * Keeps the start-up flag for connect arguments and passes it to CModemConfig, which decides the
 * mode.
 */
#include "session/LanMode.h"

#include "session/ModemConfig.h"

#include <atomic>

namespace
{
std::atomic<bool> g_bConnectArguments{false};
} // namespace

void SetStartedWithConnectArguments(BOOL bStarted)
{
    g_bConnectArguments = bStarted != FALSE;
}

BOOL IsLanMode()
{
    return CModemConfig::IsLanMode(g_bConnectArguments ? TRUE : FALSE);
}
