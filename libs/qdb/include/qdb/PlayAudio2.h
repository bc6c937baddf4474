// Paces recorded pictures by recorded sound. The play thread puts every frame it reads in
// (PutFrame): the sound of the heard camera goes to the output (QueueAudioFrame, a subclass's),
// pictures wait in a queue until the sound reaches their time (IsFrameDisplay), and the play
// thread takes them out (GetFrame) to show them. The output side (opening a device, what is
// heard now) belongs to the subclass; this class keeps the picture queue, the state word and the
// time synchronisation.
//
// Play thread, except where said. The state word is shared with the output, which may change it
// on its own thread.
#pragma once

#include "qdb/BufferPlay2.h"
#include "qdb/PlayTimeSyncManager2.h"
#include "qdb/QFrame2.h"

#include <atomic>

class CPlayAudio2
{
public:
    enum
    {
        AUDIO_PLAYING = 1,
        AUDIO_OPENED = 2,
        AUDIO_STOPPED = 3,
        AUDIO_PAUSED = 4,
    };
    // PutFrame's results besides 0 (the player keeps the frame until the sound reaches it).
    enum
    {
        RC_QUEUE_FULL = CBufferPlay2::RC_FULL, // show the oldest picture (after waiting for it)
        RC_NO_SOUND = 3206,                    // no sound paces the pictures: show it now
    };
    // Result of CompareAudioPosition without sound.
    static constexpr int POSITION_NONE = 3;
    // Pictures held while the sound plays: about two seconds of four cameras at 25 a second.
    static constexpr int VIDEO_QUEUE_FULL = 200;
    // Sound frames waiting for the output that are enough read ahead (two seconds of
    // quarter-second frames): the play thread then shows pictures instead of reading on.
    static constexpr int SOUND_AHEAD_FRAMES = 8;

    CPlayAudio2();
    virtual ~CPlayAudio2();
    CPlayAudio2(const CPlayAudio2&) = delete;
    CPlayAudio2& operator=(const CPlayAudio2&) = delete;

    virtual int ResetPlayer() { return StopAndReset(); }
    virtual int StopAndReset();
    virtual int AudioStop() = 0;
    virtual int AudioPause() = 0;
    virtual int AudioResume() = 0;
    // The frame stays the caller's.
    virtual int QueueAudioFrame(CQFrame2* pFrame) = 0;
    virtual int IsAudioFrameIDOver(const tagBOX_FRAMEID2* pId, int* pnDifference);
    virtual int IsAudioPositionReached(const tagBOX_FRAMEID2* pId) = 0;
    virtual int CompareAudioPosition(const tagBOX_FRAMEID2* pId) = 0;
    virtual int GetAudioState() { return m_nState; }
    // Sound frames waiting for the output.
    virtual int GetQueuedFrameCount() = 0;
    virtual int IsPrebuffering() = 0;
    // TRUE when the sound has reached the picture (or no sound paces it).
    virtual int IsFrameDisplay(const tagBOX_FRAMEID2* pId);
    // TRUE once for each camera whose held pictures the last reset dropped: its decoder must
    // start again at a key frame.
    virtual int IsAudioStopFirstPlay(int nCamera);
    virtual int AudioSyncInit();
    // The id of the sound heard now; null when nothing plays.
    virtual tagBOX_FRAMEID2* GetCurrentAudioFrameID() = 0;

    // Takes the frame over; 0, RC_QUEUE_FULL (enough is read ahead: show the oldest picture)
    // or RC_NO_SOUND.
    int PutFrame(CQFrame2* pFrame, BOOL bAudioCamera);
    // The oldest held picture, now the caller's; CBufferPlay2::RC_EMPTY when none.
    int GetFrame(CQFrame2** ppFrame);
    // Enough is read ahead of the sound heard (or the picture queue is full).
    BOOL IsAudioBufferFull();
    int GetHeldPictureCount();
    // The picture shown last while sound played (where the sound was), or null.
    void SetCurVideoPlayBoxFrameID(const tagBOX_FRAMEID2& id);
    const tagBOX_FRAMEID2* GetCurVideoPlayBoxFrameID() const;
    void ReleaseCurVideoPlayBoxFrameID();
    // Drops the held pictures and the last picture's id.
    void _InitMember();

    // Set (any thread) each time the sound heard moves on or stops: a play thread waiting for
    // the sound to reach a picture waits on it. Auto-reset.
    HANDLE GetProgressEvent() const { return m_hProgress; }
    // Milliseconds until the sound reaches the picture at its pace; INFINITE without sound.
    DWORD GetTimeUntilHeard(const tagBOX_FRAMEID2& id);

protected:
    std::atomic<int> m_nState{AUDIO_STOPPED};
    CPlayTimeSyncManager2 m_timeSync;

private:
    CBufferPlay2 m_pictures;
    tagBOX_FRAMEID2 m_curVideoId{};
    bool m_bCurVideoId = false;
    std::atomic<DWORD> m_dwDroppedCameras{0};
    HANDLE m_hProgress;
};
