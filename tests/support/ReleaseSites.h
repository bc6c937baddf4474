// After a run that connected sites through the console: every site session is released and the
// live tiles its sites took are free again, so the next run in the same process starts clean.
#pragma once

#include "live/LiveStreamController.h"
#include "session/SessionPool.h"
#include "shell/MainDlg.h"

inline void ReleaseEverySiteAndLiveTile()
{
    while (g_nCurrentSite != -1)
        ReleaseSiteSession();
    FreeSessionGlobals();
    g_liveTileSet = CBitSet(CLiveStreamController::TILES, 0);
    g_nZoomedLiveTile = -1;
}
