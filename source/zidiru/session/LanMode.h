#pragma once

#include "win/WinTypes.h"

// TRUE when the station reaches its sites over the LAN: the line type of "Data\ModemA.cfg" is 3,
// or the file is missing.
BOOL IsLanMode();
