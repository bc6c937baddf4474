// The base of every play thread: the play loop, the play status, the play position, the 32
// decoders and the state the source classes share. A subclass binds it to one source of
// recorded data and gives the steps the loop calls.
//
// The loop runs one step per turn for the current status: forward or backward play repeat
// their step; a step, a jump to the day's start or end runs once and the play stops; stopped
// and paused wait for the next status without spinning. Statuses are set from any thread
// (SetPlayStatus) and taken up by the loop at its next turn; a stop request ends the loop.
#pragma once

#include "qdb/DecodeManager.h"
#include "qdb/QFrame2.h"
#include "qdb/QIFManager.h"
#include "tools/QThread.h"
#include "tools/QTime.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

// What a play data set is, for the backup dialog.
struct tagPLAYDATAINFO
{
    void* pConstitution; // the source's constitution data (none for a site's recordings)
    void* pIndexManager; // the source's index manager (none for a site's recordings)
    GUID siteSUID;
    char szDataPath[260];
    int nSourceKind; // 1002 stored live, 1003 backup, 1004 removable disk, 1005 site, 1006 kept
};

class CQThreadPlay : public CQThread
{
public:
    enum
    {
        STATUS_NONE = 0,
        STATUS_PLAY = 1,
        STATUS_STEP_FORWARD = 2,
        STATUS_BACK_PLAY = 3,
        STATUS_STEP_BACKWARD = 4,
        STATUS_DAY_START = 5,
        STATUS_PAUSE = 6, // before a jump: no picture is delivered
        STATUS_STOPPED = 7,
        STATUS_PLAY_FROM_TIME = 8,
        STATUS_INDEX_ITEM = 9,
        STATUS_DAY_END = 10,
    };
    // Results of the steps besides the sources' own.
    enum
    {
        RESULT_NOT_SUPPORTED = 3101,
        RESULT_NO_FRAME = 3201,
        RESULT_BAD_CAMERA = 3202,
        RESULT_SKIPPED = 3203,
        RESULT_STOPPED = 3204,
        RESULT_OTHER_DAY = 3205,
        RESULT_SITE_FAILED = 3001,
    };
    static constexpr int MAX_CAMERA = 32;

    // The site information is copied (none given: an empty one).
    explicit CQThreadPlay(const CQIFManager* pSiteInfo);
    ~CQThreadPlay() override;

    DWORD Run() override;
    // Any thread: asks the loop to end and wakes it; the owner then waits for GetEndEvent.
    void Exit() override;

    // Any thread.
    virtual void SetPlayStatus(int nStatus, void* pData);
    virtual int GetCurrPlayStatus();
    int GetNextPlayStatus();
    // From now on nMessage is posted to hWnd (wParam: the status now) each time the current
    // status changes; a null window ends it.
    void SetStatusNotify(HWND hWnd, UINT nMessage);
    BOOL IsPlaying() { return GetCurrPlayStatus() == STATUS_PLAY; }
    BOOL IsBackPlaying() { return GetCurrPlayStatus() == STATUS_BACK_PLAY; }
    // FALSE while a jump or step runs: a position change asked meanwhile is dropped.
    BOOL IsPossibleTimeChange();
    // The next read seeks to the play position.
    void SetPlayFirst();
    // Sets the play position (every shown frame's time comes here too: it never restarts play).
    void SetPlayStartTime(const CQTime& time);
    CQTime GetPlayStartTime();
    virtual void SetFrameSkipCnt(long nCount);
    BOOL IsFrameSkip(int nCamera);
    void SetCameraFirst(int nCamera);
    void SetWaterMarkCheck(bool bCheck) { m_bWaterMarkCheck = bCheck; }
    int GetWaterMarkStatus(int nCamera);
    void EnableAudio(bool bEnable) { m_bAudioEnabled = bEnable; }
    BOOL IsAudioEnabled() const { return m_bAudioEnabled; }
    virtual void SetAudioPlayback(int nCamera) { m_nAudioCamera = nCamera; }
    virtual int GetAudioPlayingCamera() { return m_nAudioCamera; }
    BOOL IsReadControllerCreate() const { return m_bReadControllerCreated; }
    const tagPLAYDATAINFO& GetCurrentPlayDataInfo() const { return m_playData; }
    CQIFManager* GetQSiteInformation() { return &m_siteInfo; }
    // The frame being shown; play thread only (the display path reads it while it shows).
    CQFrame2* GetQFrame() { return m_pCurrentFrame; }

    // The source's steps, on the play thread.
    virtual int StopSource(int nStop) = 0;
    virtual int PlayForward() = 0;
    virtual int PlayBackward() = 0;
    virtual int GotoDayStart() = 0;
    virtual int GotoDayEnd() = 0;
    virtual int StepBackward() = 0;
    virtual int StepForward() = 0;
    virtual int IdleStopped() = 0;
    virtual int IdlePaused() = 0;
    // Any thread.
    virtual int SelectCameras(DWORD dwMask) = 0;
    virtual int GotoPlayTime(int /*nCheck*/) { return RESULT_NOT_SUPPORTED; }
    // What the loop does with a step's result: a source that has nothing more stops the play.
    virtual void CheckPlayReturnValue(long nResult, int nForward);

    // Any thread: runs a long request of the source (a site's day summary, a time check) on
    // the play thread, between its steps, so that no other thread uses the source meanwhile.
    // wait(done) waits for the manual-reset event done: the console's waits pump messages.
    // Run inline when called on the play thread or while no play thread runs; the job's
    // result, or RESULT_STOPPED when the thread ends before it ran.
    int RunOnPlayThread(const std::function<int()>& job, const std::function<void(HANDLE)>& wait);

protected:
    // Play thread: takes up a status asked since the last turn; the status to run.
    int TakePlayStatus();
    // Play thread: runs the job a caller waits for, if any.
    void RunPendingJob();
    // Play thread, as the loop ends: a job not run is answered RESULT_STOPPED.
    void DropPendingJob();
    // Play thread: waits until a status is asked or a stop (no spinning while idle).
    void WaitForPlayStatus();
    // Play thread: the seek flag, taken (cleared) by a read that seeks.
    BOOL TakeSeek();
    BOOL IsSeeking() const { return m_bSeek; }
    BOOL IsStopping() const { return m_bStopRequest; }
    void FreeCurrentFrame();
    // Under m_lock: the current status becomes nStatus, told to the window that asked.
    void ChangeStatusLocked(int nStatus);
    // Play thread: the status becomes nStatus unless it changed from nWas meanwhile.
    void SetPlayStatusIfUnchanged(int nWas, int nStatus);
    void SetCameraFirstAll();

    std::atomic<bool> m_bStopRequest{false};
    std::unique_ptr<CDecodeManager> m_apDecoder[MAX_CAMERA];
    std::atomic<long> m_nFrameSkipCnt{0};
    CQFrame2* m_pCurrentFrame = nullptr; // play thread
    std::atomic<bool> m_bWaterMarkCheck{false};
    std::atomic<int> m_anWaterMark[MAX_CAMERA];
    std::atomic<BYTE> m_bCameraFirst[MAX_CAMERA];
    std::atomic<DWORD> m_dwCameraMask{0};
    BOOL m_bReadControllerCreated = FALSE;
    tagPLAYDATAINFO m_playData{};
    CQIFManager m_siteInfo;
    std::atomic<int> m_nAudioCamera{-1};
    std::atomic<bool> m_bAudioEnabled{false};

private:
    std::mutex m_lock; // the status, the next status, the position and the seek flag
    int m_nStatus = STATUS_STOPPED;
    int m_nNextStatus = -1; // none asked
    HWND m_hNotify = nullptr;
    UINT m_nNotifyMessage = 0;
    CQTime m_playPosition;
    std::atomic<bool> m_bSeek{false};
    std::atomic<bool> m_bJumping{false};
    HANDLE m_hStatusEvent;             // auto-reset: a status was asked, a job posted or a stop
    std::atomic<bool> m_bEnded{false}; // the loop has ended: jobs are answered at once
    std::mutex m_jobLock;              // the job, its result and its event
    const std::function<int()>* m_pJob = nullptr;
    int m_nJobResult = 0;
    HANDLE m_hJobDone = nullptr; // manual-reset, the waiting caller's
};
