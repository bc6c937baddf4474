#include "live/DisplayManager.h"

void CDisplayManager::OnFrameReceived(CSessionConsole* pOwner, const BYTE* pPicture,
                                      CQFrame2* pFrame, const std::string& strSite,
                                      const WORD* pTileCode, const CTime& time, int nParam1,
                                      int nParam2)
{
    // Copies, so the view may keep them beyond the caller's buffers.
    const std::string site = strSite;
    const CTime frameTime = time;
    DisplayFrame(pOwner, pPicture, pFrame, site, pTileCode, frameTime, nParam1, nParam2);
}

void CDisplayManager::DisplayFrame(CSessionConsole*, const BYTE*, CQFrame2*, const std::string&,
                                   const WORD*, const CTime&, int, int)
{
    // No view yet: the picture is dropped.
}
