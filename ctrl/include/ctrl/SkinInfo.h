// Records shared by the skinned controls and their owners.
#pragma once

#include "win/WinTypes.h"

// One piece of a skin picture: its size and the top-left corner of its first cell. A button's
// four state cells lie side by side from there: normal, pressed, disabled, hover.
struct tagBTNSKININFO
{
    LONG nWidth;
    LONG nHeight;
    LONG nX;
    LONG nY;
};
static_assert(sizeof(tagBTNSKININFO) == 16);

struct tagFONTSTRUCT
{
    char szFaceName[128];
    LONG nWidth;
    LONG nHeight;
    LONG bBold;
    LONG bItalic;
    LONG bUnderline;
};
static_assert(sizeof(tagFONTSTRUCT) == 148);
