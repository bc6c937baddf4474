// What the play threads of data sets on a drive share: the play steps over a local read
// controller (CReadController2), the display of pictures and of sound frames through the
// engine's audio pacing, and the console's checks. CPlayThreadBoxUnit, CPlayThreadBackupDrive and
// CPlayThreadZidiruLocal give their source and their variants. Created by the console when it
// leaves the search source choice with a data set; started with CreateQThread once
// IsReadControllerCreate answers TRUE; ended with Exit and a wait for its end, then deleted.
#pragma once

#include "playthreads/PlayThreadControl.h"
#include "playthreads/PlaybackConsole.h"
#include "qdb/ReadController2.h"

class CWaveOut;

class CPlayThreadLocal : public CPlayThreadControl
{
public:
    ~CPlayThreadLocal() override;

    // Before the thread starts: the console's wave output, wrapped in the audio player the
    // pictures are paced by. 1003 without one.
    int AttachWaveOut(CWaveOut* pWaveOut);

    // Any thread.
    int GetTimeZone(const CQTime& start, const CQTime& end, long* plStartBias,
                    long* plEndBias) override;
    int SelectCameras(DWORD dwMask) override;
    int GetMonthInDay(const CQTime& month, int nValue, DWORD* pdwDayMask) override;

    // Play thread.
    int StopSource(int nStop) override;
    int PlayForward() override;
    int PlayBackward() override;
    int GotoDayStart() override;
    int GotoDayEnd() override;
    int StepBackward() override { return Step(FALSE); }
    int StepForward() override { return Step(TRUE); }
    int IdleStopped() override;
    int IdlePaused() override;

    // The data folder this thread plays (as the console gave it).
    const char* GetDataPath() const { return m_playData.szDataPath; }

protected:
    // The source kind code goes to the play data record with the folder and the site's id.
    CPlayThreadLocal(CPlaybackConsole* pConsole, CReadController2& source, LPCSTR pszFolder,
                     const GUID& suid, const CQIFManager* pSiteInfo, int nSourceKind);
    // The subclass's constructor, once its source is created (result 0 or not): the thread is
    // created when the source is and the folder fitted the play data record.
    void SetCreated(int nCreateResult);
    // The subclass's destructor, before its source goes: ends the thread if it still runs.
    void EndThread();

    int ReadFrame(DWORD dwMode, const CQTime& time, int nCamera, const tagBOX_FRAMEID2* pStart,
                  CQFrame2** ppFrame) override;
    BOOL ShowPlayPlanes(const CDecodedPicture& picture, int nCamera, const CQTime& time) override;
    void ShowPlayFrame(const BYTE* pPicture, int nWidth, int nHeight, int nCamera,
                       const CQTime& time) override;
    // Backward reads take key frames only always (kept remote-search data), or only while the
    // frames are skipped.
    virtual BOOL IsBackwardKeysOnly() { return m_nFrameSkipCnt > 0; }
    CReadController2& Source() { return m_source; }

private:
    // Shows the current frame: a picture through the engine's display step, a sound frame
    // through the audio player (which may hand back a picture whose sound has come).
    int Display(int nRestart);
    int DisplaySound(int nRestart);
    int ReadAndDisplay(DWORD dwMode, const CQTime& time, int nRestart);
    // Waits the play delay, or less when a stop or another status comes.
    void PlayDelay();
    BOOL HasAudioPosition();
    int Step(BOOL bForward);

    CPlaybackConsole* m_pConsole;
    CReadController2& m_source;
    bool m_bFolderKept = false; // the folder fits the play data record
};
