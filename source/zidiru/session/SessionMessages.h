// Private window messages the site sessions post to the main console.
#pragma once

#include "win/WinTypes.h"

// A new transfer rate was measured; wParam 0, lParam the TransferRateCalculator.
constexpr UINT WM_TRANSFER_RATE = 0x8B0;
// A site session has closed; wParam the session's connection id, lParam the reason (0).
constexpr UINT WM_SITE_SESSION_CLOSED = 0x2502;
// A site showed it is alive; wParam the site's slot.
constexpr UINT WM_SITE_ALIVE = 0x2729;
// Live-view notices. lParam 1: the live view's camera set became empty (wParam 0). lParam 2: a
// current-screen picture of an older LAN site is stored in the console's picture table;
// wParam = picture index x 100 + site slot.
constexpr UINT WM_SELECT_CAMERA_TILE = 0x2342;
constexpr LPARAM CAMERA_TILE_SET_EMPTY = 1;
constexpr LPARAM CAMERA_TILE_PICTURE = 2;

// Console commands that the sessions run by posting WM_COMMAND with the id in wParam and the
// console's window in lParam.
constexpr UINT IDC_CURRENT_SCREEN = 1007;
constexpr UINT IDC_DISCONNECT = 1010;

// Notices of a site, posted so the session thread never waits on a window; wParam is the site
// slot of the session.
// The site took (lParam 1) or refused (lParam 0) the clock the station set.
constexpr UINT WM_SITE_CLOCK_SET_RESULT = 0x2520;
// The site's ports changed.
constexpr UINT WM_SITE_PORT_CHANGED = 0x2521;
// The relay outputs: lParam the state mask, bit r - 1 for relay r.
constexpr UINT WM_SITE_RELAY_STATUS = 0x2522;
// A sensor alarm: lParam the site's value.
constexpr UINT WM_SITE_SENSOR_ALARM = 0x2523;
// The auxiliary outputs of a PTZ camera: lParam the output mask in bits 0-7, the camera in bits
// 8-15.
constexpr UINT WM_SITE_PTZ_AUX_STATUS = 0x2524;
// A page of the site's event log for the log window: wParam a tagLOGBATCH the window frees with
// FreeLogBatch, lParam its record count.
constexpr UINT WM_LOG_RECORDS = 0x272A;
