// What the sessions ask of the live display: take a decoded picture for a tile, and paint the
// view again. The display manager implements it; the sessions reach it through the console's
// GetDisplayManager, so the session layer needs nothing of the display code.
#pragma once

#include "afx/Time.h"
#include "win/WinTypes.h"

#include <string>

class CQFrame2;
class CSessionConsole;

class CLiveDisplay
{
public:
    virtual ~CLiveDisplay() = default;

    // Delivering thread: a decoded picture (packed YUY2 of the decoder's size, or null when the
    // frame carries the picture in its decoder's planes: CQFrame2::GetPicture) for the tile code
    // (tile << 8 | site slot) at the site's local time. The picture and the frame are the
    // caller's and valid for the call only.
    virtual void OnFrameReceived(CSessionConsole* pOwner, const BYTE* pPicture, CQFrame2* pFrame,
                                 const std::string& strSite, const WORD* pTileCode,
                                 const CTime& time, int nParam1, int nParam2) = 0;
    // User-interface thread: paints every tile of the view again.
    virtual void RedrawView() = 0;
};
