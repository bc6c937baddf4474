// Ids of the console's search-layout controls (template 102).
#pragma once

#include "win/WinTypes.h"

enum : UINT
{
    IDC_SELECT_DATE = 1113,
    // Year, month, day, hour and minute, each up then down.
    IDC_SPIN_FIRST = 1201,
    IDC_YEAR_UP = 1201,
    IDC_YEAR_DOWN = 1202,
    IDC_MONTH_UP = 1203,
    IDC_MONTH_DOWN = 1204,
    IDC_DAY_UP = 1205,
    IDC_DAY_DOWN = 1206,
    IDC_HOUR_UP = 1207,
    IDC_HOUR_DOWN = 1208,
    IDC_MINUTE_UP = 1209,
    IDC_MINUTE_DOWN = 1210,
    // The play buttons, backward play first.
    IDC_BACK_PLAY = 1213,
    IDC_STOP = 1214,
    IDC_PLAY = 1215,
    IDC_FIRST_FRAME = 1216,
    IDC_STEP_BACK = 1217,
    IDC_STEP_FORWARD = 1218,
    IDC_LAST_FRAME = 1219,
    IDC_SPEED_UP = 1220,
    IDC_SPEED_DOWN = 1221,
    IDC_DELAY_UP = 1222,
    IDC_DELAY_DOWN = 1223,
    IDC_BRIGHTNESS_RESET = 1226,
    IDC_ORIGINAL_SIZE = 1227,
    IDC_SEARCH_CAMERA_FIRST = 4101,
    IDC_CALENDAR_DAY_FIRST = 4201,
};
