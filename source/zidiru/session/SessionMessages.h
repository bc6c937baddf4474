// Private window messages the site sessions post to the main console.
#pragma once

#include "win/WinTypes.h"

// A new transfer rate was measured; wParam 0, lParam the TransferRateCalculator.
constexpr UINT WM_TRANSFER_RATE = 0x8B0;
// A site session has closed; wParam the session's connection id, lParam the reason (0).
constexpr UINT WM_SITE_SESSION_CLOSED = 0x2502;
