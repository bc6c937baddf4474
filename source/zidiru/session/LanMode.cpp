#include "session/LanMode.h"

#include "win/Path.h"

#include <atomic>
#include <cstdint>
#include <fstream>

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
    if (g_bConnectArguments)
        return TRUE;
    std::ifstream file(win::NativePath("Data\\ModemA.cfg"), std::ios::binary);
    if (!file)
        return TRUE;
    int32_t lineType = -1;
    file.read(reinterpret_cast<char*>(&lineType), sizeof lineType);
    return file && lineType == 3;
}
