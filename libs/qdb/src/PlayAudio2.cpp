/*
 * Sorts incoming frames into sound, which is queued for playing, and pictures, which wait in
 * m_pictures until GetFrame takes them. The sound position decides when a picture is due, and
 * PutFrame's result tells the feeder when enough is queued. A reset discards the waiting pictures
 * and remembers their cameras.
 */
#include "qdb/PlayAudio2.h"

#include "qdb/SIBoxIndex.h"
#include "win/Sync.h"

#include <memory>

CPlayAudio2::CPlayAudio2() : m_hProgress(CreateEvent(nullptr, FALSE, FALSE, nullptr))
{
    m_pictures.Create(8, 8, 0);
}

CPlayAudio2::~CPlayAudio2()
{
    m_pictures.RemoveAll();
    CloseHandle(m_hProgress);
}

int CPlayAudio2::StopAndReset()
{
    // Whatever the state: sound still buffered before it plays goes too.
    AudioStop();
    _InitMember();
    return 0;
}

int CPlayAudio2::IsAudioFrameIDOver(const tagBOX_FRAMEID2* /*pId*/, int* /*pnDifference*/)
{
    return 1;
}

int CPlayAudio2::IsFrameDisplay(const tagBOX_FRAMEID2* pId)
{
    // A picture is held back only while it lies after the sound position.
    return CompareAudioPosition(pId) != CPlayTimeSyncManager2::RANGE_AFTER;
}

int CPlayAudio2::IsAudioStopFirstPlay(int nCamera)
{
    if (nCamera < 0 || nCamera >= QDB_MAX_CAMERA)
        return FALSE;
    const DWORD dwBit = 1u << nCamera;
    // Reads and clears the bit in one atomic step, so each drop is reported once; camera 3 tests
    // bit value 8.
    return (m_dwDroppedCameras.fetch_and(~dwBit) & dwBit) != 0;
}

int CPlayAudio2::AudioSyncInit()
{
    m_timeSync.UpdateStartTickCount();
    return 0;
}

int CPlayAudio2::PutFrame(CQFrame2* pFrame, BOOL bAudioCamera)
{
    // Takes ownership at once: sound frames and frames without an index are deleted on return.
    std::unique_ptr<CQFrame2> frame(pFrame);
    const CSIBoxIndex* pIndex = frame ? frame->GetIndex() : nullptr;
    if (!pIndex)
        return 0;
    if (pIndex->IsAudioFrame())
    {
        // Sound of another camera than the one heard is not played.
        if (bAudioCamera)
            QueueAudioFrame(frame.get());
        return 0;
    }
    // The picture is queued before the state is checked, so RC_NO_SOUND and RC_QUEUE_FULL do not
    // mean it was refused, and the caller must not put or delete it again.
    m_pictures.PutFrame(frame.release(), 1, 0);
    if (GetAudioState() == AUDIO_STOPPED && !IsPrebuffering())
        return RC_NO_SOUND;
    return IsAudioBufferFull() ? RC_QUEUE_FULL : 0;
}

int CPlayAudio2::GetFrame(CQFrame2** ppFrame)
{
    return m_pictures.GetFrame(ppFrame);
}

BOOL CPlayAudio2::IsAudioBufferFull()
{
    return m_pictures.GetItemCount() >= VIDEO_QUEUE_FULL ||
           GetQueuedFrameCount() >= SOUND_AHEAD_FRAMES;
}

int CPlayAudio2::GetHeldPictureCount()
{
    return m_pictures.GetItemCount();
}

void CPlayAudio2::SetCurVideoPlayBoxFrameID(const tagBOX_FRAMEID2& id)
{
    m_curVideoId = id;
    m_bCurVideoId = true;
}

const tagBOX_FRAMEID2* CPlayAudio2::GetCurVideoPlayBoxFrameID() const
{
    return m_bCurVideoId ? &m_curVideoId : nullptr;
}

void CPlayAudio2::ReleaseCurVideoPlayBoxFrameID()
{
    m_bCurVideoId = false;
}

void CPlayAudio2::_InitMember()
{
    DWORD dwDropped = 0;
    CQFrame2* pFrame = nullptr;
    while (m_pictures.GetFrame(&pFrame) == 0)
    {
        // The range test keeps the shift within the mask.
        if (const CSIBoxIndex* pIndex = pFrame->GetIndex())
            if (pIndex->GetCamera() < DWORD(QDB_MAX_CAMERA))
                dwDropped |= 1u << pIndex->GetCamera();
        delete pFrame;
    }
    m_dwDroppedCameras |= dwDropped;
    ReleaseCurVideoPlayBoxFrameID();
}

DWORD CPlayAudio2::GetTimeUntilHeard(const tagBOX_FRAMEID2& id)
{
    const tagBOX_FRAMEID2* pCurrent = GetCurrentAudioFrameID();
    // Without a current sound frame there is no position to measure from.
    if (!pCurrent)
        return INFINITE;
    const tagBOX_FRAMEID2 current = *pCurrent;
    return m_timeSync.TimeUntil(id, current);
}
