#pragma once

#include "win/WinTypes.h"

// TRUE when the station reaches its sites over the LAN: it was started with connect arguments
// (a web start), or the line type of "Data\ModemA.cfg" is 3, or the file is missing.
BOOL IsLanMode();
// The application says once at start-up whether it was started with connect arguments.
void SetStartedWithConnectArguments(BOOL bStarted);
