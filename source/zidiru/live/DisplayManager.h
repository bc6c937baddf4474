// The live display manager as the decode threads see it: the one road by which decoded pictures
// reach the video view. The view itself builds on this class and overrides DisplayFrame.
#pragma once

#include "afx/Time.h"
#include "win/WinTypes.h"

#include <string>

class CSessionConsole;
class CQFrame2;

class CDisplayManager
{
public:
    CDisplayManager() = default;
    CDisplayManager(const CDisplayManager&) = delete;
    CDisplayManager& operator=(const CDisplayManager&) = delete;
    virtual ~CDisplayManager() = default;

    // Live decode thread or a playback thread: a decoded picture (packed YUY2 of the frame's
    // size) for the tile code (tile << 8 | site slot) at the site's local time. The picture
    // and the frame are the caller's and valid for the call only.
    void OnFrameReceived(CSessionConsole* pOwner, const BYTE* pPicture, CQFrame2* pFrame,
                         const std::string& strSite, const WORD* pTileCode, const CTime& time,
                         int nParam1, int nParam2);
    // Paints every tile of the video view again.
    virtual void RedrawView() {}

protected:
    virtual void DisplayFrame(CSessionConsole* pOwner, const BYTE* pPicture, CQFrame2* pFrame,
                              const std::string& strSite, const WORD* pTileCode, const CTime& time,
                              int nParam1, int nParam2);
};
