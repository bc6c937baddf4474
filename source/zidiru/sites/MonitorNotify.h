// Tells the health monitor's window that the station's settings changed: the window whose title
// stands in "health.pid" in the current folder (found among the windows of every program of the
// station through the per-user runtime folder). Nothing happens when there is no such file or
// window. UI thread.
#pragma once

#include "win/WinTypes.h"

// The site directory changed.
constexpr UINT WM_MONITOR_SITES_CHANGED = 1725;
// The line type (LAN or telephone) changed.
constexpr UINT WM_MONITOR_LINE_CHANGED = 1726;

// Sends nMessage (wParam 0, lParam 0); TRUE when a window was found.
BOOL NotifyMonitorWindow(UINT nMessage);
