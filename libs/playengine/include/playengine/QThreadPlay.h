// The base of every play thread: the play loop, the play status, the play position, the 32
// decoders and the state the source classes share. A subclass binds it to one source of
// recorded data and gives the steps the loop calls.
//
// The loop runs one step per turn for the current status: forward or backward play repeat
// their step; a step, a jump to the day's start or end runs once and the play stops; stopped
// and paused wait for the next status without spinning. Statuses are set from any thread
// (SetPlayStatus) and taken up by the loop at its next turn; a stop request ends the loop.
#pragma once

#include "playengine/PlayStatus.h"
#include "qdb/DecodeManager.h"
#include "qdb/PlayAudio2.h"
#include "qdb/QFrame2.h"
#include "qdb/QIFManager.h"
#include "tools/ActiveMinutes.h"
#include "tools/QThread.h"
#include "tools/QTime.h"

#include <atomic>
#include <deque>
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
    using enum PlayStatus;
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
    // Read modes of the display step's catch-up (the source's ReadFrame).
    enum : DWORD
    {
        READ_KEY_OF = 0x5C0010,      // the key frame a frame id depends on, one camera
        READ_NEXT_CAMERA = 0x4A0000, // the next frame of one camera
        READ_AT_ID = 0x5A0000,       // the frame with a frame id, one camera
        READ_AT_ID_FIRST = 0xDA0000, // the same, the first fallback of the catch-up
    };
    enum
    {
        SEARCH_TIME_LINE = 0,
        SEARCH_INDEX = 1,
    };
    static constexpr int MAX_CAMERA = 32;

    // The site information is copied (none given: an empty one).
    explicit CQThreadPlay(const CQIFManager* pSiteInfo);
    ~CQThreadPlay() override;

    DWORD Run() override;
    // Any thread: asks the loop to end and wakes it; the owner then waits for GetEndEvent.
    void Exit() override;

    // Any thread. Status 8 plays from the play position as it stands now; status 9 shows the
    // index-search item pData points to (a tagBOX_INDEX2, copied here).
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
    // Any thread: the play position jumps to the time. The next read seeks there, and before it
    // (or at the loop's next turn, if that comes first) the play thread clears every shown
    // picture, so no tile keeps a picture of the old position; an idle loop is woken for it.
    void MoveTo(const CQTime& time);
    // Any thread, after the selected cameras changed: at its next turn the play thread clears
    // the shown pictures of the cameras taken away or up since its turn before (a selection
    // made anew camera by camera in between clears nothing that stays).
    void NoteCamerasChanged();
    static constexpr DWORD ALL_CAMERAS = 0xFFFFFFFF;
    CQTime GetPlayStartTime();
    virtual void SetFrameSkipCnt(long nCount);
    BOOL IsFrameSkip(int nCamera);
    void SetCameraFirst(int nCamera);
    void SetWaterMarkCheck(bool bCheck) { m_bWaterMarkCheck = bCheck; }
    BOOL IsWaterMarkCheck() const { return m_bWaterMarkCheck; }
    int GetWaterMarkStatus(int nCamera);
    void EnableAudio(bool bEnable) { m_bAudioEnabled = bEnable; }
    BOOL IsAudioEnabled() const { return m_bAudioEnabled; }
    // Sound is being heard: the audio enabled and the audio player playing. Any thread.
    BOOL IsAudioPlaying();
    // Any thread: the sound of the camera plays while nEnabled (the console's "audio enabled"
    // option) is nonzero. Sound heard till now that is switched off or given to another camera
    // stops at the loop's next turn, with the pictures the player held.
    virtual void SetAudioPlayback(int nEnabled, int nCamera);
    virtual int GetAudioPlayingCamera() { return m_nAudioCamera; }
    BOOL IsReadControllerCreate() const { return m_bReadControllerCreated; }
    const tagPLAYDATAINFO& GetCurrentPlayDataInfo() const { return m_playData; }
    CQIFManager* GetQSiteInformation() { return &m_siteInfo; }
    // The frame being shown; play thread only (the display path reads it while it shows).
    CQFrame2* GetQFrame() { return m_pCurrentFrame; }
    // Before the thread starts: the codec (a design code or codec byte) the decoders open with
    // and their output form (202, packed YUY2). FALSE, nothing changed, for one not decoded here.
    BOOL ChangeDecompressType(int nCodec, int nOutputForm);
    // The site's bias (minutes, UTC = local + bias, daylight saving included) at the start and
    // at the end of a span; 0, or RESULT_NOT_SUPPORTED without a zone. Any thread.
    virtual int GetTimeZone(const CQTime& start, const CQTime& end, long* plStartBias,
                            long* plEndBias);

    // The search window's mode (SEARCH_INDEX or SEARCH_TIME_LINE) and the index search's
    // selection. Any thread.
    void SetSearchMode(int nMode) { m_nSearchMode = nMode; }
    int GetSearchMode() const { return m_nSearchMode; }
    // The selected masks of the index options of kinds 2 and 3; other kinds are ignored.
    virtual void ISearchSetSelectedMask(int nKind, DWORD dwMask);
    DWORD ISearchGetSelectedMask(int nKind) const;
    // The minutes of the shown day that hold what the index search selected, per camera (the
    // table is copied; null clears it). In index search a frame of another minute is skipped.
    virtual void ISearchSetActiveMinute(const CActiveMinutes* pMinutes);
    // Play thread: status 8, the play goes on forward from the chosen time.
    virtual int DisplayFrameNiceSearch();
    // Play thread: status 9, the chosen index item's picture is shown, then the play stops.
    virtual int DisplayFrameIndexSearch(const tagBOX_INDEX2& item);

    // Any thread: raises (1) or clears (0) the stop that ends the source's move under way.
    virtual int StopSource(int nStop) = 0;
    // The source's steps, on the play thread.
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
    // Any thread, as the selected cameras change: at its next turn the play thread stops the
    // sound and, when the picture shown last with it is of a selected camera, shows that picture
    // again from the source; the pictures the player held go, and the reads go on from there.
    void AskAudioResync();
    // The source's read at the play start time: with nCheck only whether a frame is there (0),
    // without it the frame is shown. Not the console's GoToPlayTime, which sets that time from
    // a date and time the operator chose. Sources that cannot look return RESULT_NOT_SUPPORTED.
    virtual int GotoPlayTime(int /*nCheck*/) { return RESULT_NOT_SUPPORTED; }
    // Play thread: the console's check of a shown frame's time (FALSE: another day, not shown).
    virtual BOOL SetPlayTimeSameDay(const CQTime& /*time*/, int /*nMode*/) { return TRUE; }
    // What the loop does with a step's result: a source that has nothing more stops the play.
    virtual void CheckPlayReturnValue(long nResult, int nForward);
    // Before the thread starts, or on the play thread: the play state back to its start
    // (stopped, no status or resync asked, no seek, no frame, every camera from its next key
    // frame, watermarks unchecked, no frame skip). What the owner set up stays: the site, the
    // source, the selected cameras, the sound and the search mode.
    virtual void _InitMember();

    // Any thread: runs a long request of the source (a site's day summary, a time check) on
    // the play thread, between its steps, so that no other thread uses the source meanwhile.
    // wait(done) waits for the manual-reset event done: the console's waits pump messages.
    // Run inline when called on the play thread or while no play thread runs; the job's
    // result, or RESULT_STOPPED when the thread ends before it ran.
    int RunOnPlayThread(const std::function<int()>& job, const std::function<void(HANDLE)>& wait);

    // Sound. The audio player paces the pictures by the sound of the audio camera; it is given
    // before the thread starts and owned by the engine. Audio on is the console's "audio
    // enabled" option, given with the audio camera (SetAudioPlayback).
    enum
    {
        RESULT_NO_WAVE_OUT = 1003,
        RESULT_AUDIO_CAMERA_OFF = 3210,
    };
    void SetAudioPlayer(std::unique_ptr<CPlayAudio2> pPlayer);
    CPlayAudio2* GetAudioPlayer() { return m_pAudioPlayer.get(); }
    // Any thread: one camera selected plays its sound.
    void SetAudioPlayMode(BOOL bSingleCamera) { m_bAudioPlayMode = bSingleCamera != FALSE; }

protected:
    // Play thread: the source's frame read (mode, time, camera or -1 for any selected, start id
    // or null); 0 and a new frame the caller owns.
    virtual int ReadFrame(DWORD /*dwMode*/, const CQTime& /*time*/, int /*nCamera*/,
                          const tagBOX_FRAMEID2* /*pStart*/, CQFrame2** /*ppFrame*/)
    {
        return RESULT_NOT_SUPPORTED;
    }
    // Play thread: hands a decoded picture of a camera to the console in the decoder's planes
    // (the frame being shown, GetQFrame, carries it too). The picture is the decoder's until the
    // call returns: a reader that keeps it takes a reference. FALSE when the console takes packed
    // YUY2 only: the same picture then goes to ShowPlayFrame.
    virtual BOOL ShowPlayPlanes(const CDecodedPicture& /*picture*/, int /*nCamera*/,
                                const CQTime& /*time*/)
    {
        return FALSE;
    }
    // Play thread: hands a decoded picture (packed YUY2) of a camera to the console.
    virtual void ShowPlayFrame(const BYTE* /*pPicture*/, int /*nWidth*/, int /*nHeight*/,
                               int /*nCamera*/, const CQTime& /*time*/)
    {
    }
    // Play thread: a frame of the camera was shown.
    virtual void OnFrameShown(const CSIBoxIndex& /*index*/) {}
    // Play thread: the cameras' shown pictures (bit n for camera n) are to be cleared: each
    // shows nothing until its next picture.
    virtual void ClearShownPictures(DWORD /*dwCameras*/) {}
    // The sound's part of the display step. Play thread. Sound is active with a player, the
    // console's "audio enabled" option on and the engine's audio enabled.
    virtual BOOL IsAudioActive() { return IsAudioOn() && m_bAudioEnabled; }
    // Paces the current frame (a camera past its first frame) against the sound: TRUE shows the
    // current frame now (the player may have handed back another); FALSE ends the step with 0,
    // and a frame still current then (one the player did not take) is freed by the step.
    virtual BOOL PaceAudio(int nCamera);

    // Play thread: shows the current frame, a camera's first after a jump decoded up from its
    // key frame; the current frame is freed on every path. 0 when shown.
    int DisplayCurrentFrame(int nRestart);
    // Play thread, the display step's parts: checks the current frame and readies the camera's
    // decoder (0 and the camera, or the result with the frame freed) ...
    int PrepareCurrentFrame(int nRestart, int* pnCamera);
    // ... decodes and shows it, then frees it.
    int ShowCurrentFrame(int nCamera);
    // Play thread: whether index search leaves out the frame (its minute holds nothing selected).
    BOOL IsIndexSkip(const CSIBoxIndex& index);
    // Play thread: takes up a status asked since the last turn; the status to run.
    int TakePlayStatus();
    // Play thread: runs the jobs callers wait for, in the order they came.
    void RunPendingJob();
    // Play thread, as the loop ends: the jobs not run are answered RESULT_STOPPED.
    void DropPendingJob();
    // Play thread: waits until a status is asked or a stop (no spinning while idle).
    void WaitForPlayStatus();
    // Play thread: the clears asked since the last turn (a jump, a camera change) are made.
    void TakePictureClear();
    // Play thread: the resync asked since the last turn (AskAudioResync) is made.
    void TakeAudioResync();
    // Play thread: the sound switched off or moved to another camera since the last turn stops.
    void TakeAudioStop();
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
    // Play thread: decodes the current frame, a camera's first after a jump, up from its key
    // frame. 0 with the target frame current, or the result with no frame current. A source
    // whose codecs need another catch-up gives its own.
    virtual int CatchUpKeyFrame(int nCamera);
    // Play thread, the catch-up's part after the key frame was read (the current frame): decodes
    // it and the camera's frames after it until the target, which is left current (0); or the
    // result with no frame current.
    int DecodeUpTo(int nCamera, const CSIBoxIndex& target);
    // Play thread: the camera's decoder, open for the codec.
    void ReadyDecoder(int nCamera, BYTE byCodec);
    // Play thread: the current frame decoded by the camera's decoder, its picture left in the
    // decoder's planes (GetPicture); 0 or the decoder's result.
    long DecodeCurrentFrame(int nCamera);
    // Play thread: the decoded current frame handed to the console, in planes when it takes them;
    // 0, or the decoder's result when its YUY2 form could not be made.
    int HandOverPicture(int nCamera, const CQTime& time);
    HANDLE GetStatusEvent() const { return m_hStatusEvent; }

    // Sound, on the play thread. Every use of the player is skipped when there is none.
    BOOL IsAudioOn() const { return m_bAudioOn && m_pAudioPlayer; }
    // Stops the sound and drops the pictures it held.
    int ResetAudio();
    // Stops the sound and shows the picture where it was (its camera must be selected).
    int ResyncAudio();
    // Shows the oldest picture the player holds once the sound reaches it.
    int PlayAudioFrame();
    // The display step's sound pacing of the current frame (camera nCamera): FALSE when the
    // player kept it (*pnResult 0) or the step ends (*pnResult its result); TRUE when the
    // current frame (possibly another one the player gave back) is to be shown now.
    BOOL PaceByAudio(int nCamera, int* pnResult);
    // Waits, on events, until the sound reaches the picture, the sound stops or another status
    // or a stop is asked; RESULT_STOPPED on a stop (the sound stopped), else 0.
    int WaitForSound(const tagBOX_FRAMEID2& id);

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
    std::unique_ptr<CPlayAudio2> m_pAudioPlayer;
    std::atomic<bool> m_bAudioOn{false};
    std::atomic<bool> m_bAudioPlayMode{false};
    std::atomic<bool> m_bAudioStopAsked{false}; // SetAudioPlayback, taken by the loop

private:
    std::atomic<BYTE> m_byDecompressCodec{0};
    std::atomic<int> m_nOutputForm{QDECODE_OUTPUT_YUY2};
    std::atomic<int> m_nSearchMode{SEARCH_TIME_LINE};
    std::atomic<DWORD> m_adwSelectedMask[2] = {0, 0}; // option kinds 2 and 3
    std::mutex m_indexLock;                           // the index search's table
    std::unique_ptr<CActiveMinutes> m_pActiveMinutes;

    std::mutex m_lock; // the status, the next status, the position, the seek flag, the resync asked
    int m_nStatus = STATUS_STOPPED;
    int m_nNextStatus = -1; // none asked
    HWND m_hNotify = nullptr;
    UINT m_nNotifyMessage = 0;
    CQTime m_playPosition;
    CQTime m_playFrom;           // status 8's time, taken when it is asked
    tagBOX_INDEX2 m_indexItem{}; // status 9's item
    bool m_bResyncAsked = false; // AskAudioResync, taken by the loop
    std::atomic<bool> m_bSeek{false};
    std::atomic<bool> m_bJumping{false};
    std::atomic<DWORD> m_dwClearPending{0}; // cameras whose shown pictures are to be cleared
    DWORD m_dwCamerasSeen = 0;              // the selected cameras at the last turn, play thread
    HANDLE m_hStatusEvent;             // auto-reset: a status was asked, a job posted or a stop
    std::atomic<bool> m_bEnded{false}; // the loop has ended: jobs are answered at once
    // A job waited for: its caller owns it (on its stack) until its event is set.
    struct PendingJob
    {
        const std::function<int()>* pJob;
        int nResult;
        HANDLE hDone; // manual-reset, the waiting caller's
    };
    std::mutex m_jobLock; // the queue, and each job's result until its event is set
    // Jobs of several callers (the console, the search window's loader) wait their turn here.
    std::deque<PendingJob*> m_jobs;
};
