// The console as a play thread sees it, answering with fixed values; a test or benchmark
// overrides what it watches (ShowPlayFrame at least). What the thread tells the console goes to
// the stub's notices once the test gives them to the thread (SetPlayNotices).
#pragma once

#include "playthreads/PlayNotices.h"
#include "playthreads/PlaybackConsole.h"
#include "win/Sync.h"

#include <atomic>

// The console's notices, counting the play thread's reports of its buttons.
class CCountingPlayNotices : public CPlayNotices
{
public:
    void SetPlayButtonState(int nForward, int nChecked) override
    {
        ++m_nButtonReports;
        CPlayNotices::SetPlayButtonState(nForward, nChecked);
    }
    std::atomic<int> m_nButtonReports{0};
};

class CPlaybackConsoleStub : public CPlaybackConsole
{
public:
    char GetSaveDrive() override { return 'C'; }
    BOOL GetSaveRemoteSearch() override { return m_bSave; }
    void WaitForPlayThread(HANDLE hDone) override { WaitForSingleObject(hDone, INFINITE); }

    BOOL m_bSave = FALSE; // "Remote search data save"
    CCountingPlayNotices m_notices;
};
