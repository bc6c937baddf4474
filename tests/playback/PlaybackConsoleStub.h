// The console as a play thread sees it, answering with fixed values; a test or benchmark
// overrides what it watches (ShowPlayFrame at least).
#pragma once

#include "playthreads/PlaybackConsole.h"
#include "win/Sync.h"

class CPlaybackConsoleStub : public CPlaybackConsole
{
public:
    void SetPlayButtonState(int, int) override {}
    void NotifyPlaySearch(BOOL, int) override {}
    void NotifySearchControls(BOOL) override {}
    char GetSaveDrive() override { return 'C'; }
    BOOL GetSaveRemoteSearch() override { return m_bSave; }
    void WaitForPlayThread(HANDLE hDone) override { WaitForSingleObject(hDone, INFINITE); }

    BOOL m_bSave = FALSE; // "Remote search data save"
};
