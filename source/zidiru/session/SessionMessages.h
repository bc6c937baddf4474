// Private window messages the site sessions post to the main console.
#pragma once

#include "win/WinTypes.h"

// A new transfer rate was measured; wParam 0, lParam the TransferRateCalculator.
constexpr UINT WM_TRANSFER_RATE = 0x8B0;
