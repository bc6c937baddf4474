// The play thread's sound: pictures wait in the audio player until the sound reaches them.
#include "playengine/QThreadPlay.h"

#include "qdb/QUtil.h"
#include "win/Sync.h"

#include <algorithm>

namespace
{
// A wait for the sound looks again at least this often: the sound's clock between two blocks
// is counted, not told.
constexpr DWORD kMaxSoundWaitMs = 40;
// The picture may run this far ahead of the sound while the sound is short of frames: the
// step ends and more is read instead (centiseconds).
constexpr LONGLONG kMaxLeadCSec = 310;
// "Short of frames": this many or fewer sound frames wait for the output.
constexpr int kFewQueuedFrames = 2;
constexpr LONGLONG kCSecPerDay = 8640000;
// The reads of the sound's position.
constexpr DWORD kReadAtAudioPosition = 0xDC0000;

LONGLONG Lead(const tagBOX_FRAMEID2& picture, const tagBOX_FRAMEID2& sound)
{
    return (LONGLONG(QFrameIdDay(picture)) - LONGLONG(QFrameIdDay(sound))) * kCSecPerDay +
           (LONGLONG(QFrameIdCSec(picture)) - LONGLONG(QFrameIdCSec(sound)));
}
} // namespace

void CQThreadPlay::SetAudioPlayer(std::unique_ptr<CPlayAudio2> pPlayer)
{
    m_pAudioPlayer = std::move(pPlayer);
}

void CQThreadPlay::SetAudioPlayback(int nEnabled, int nCamera)
{
    const bool bOn = nEnabled != 0;
    const bool bWasOn = m_bAudioOn.exchange(bOn);
    const int nWas = m_nAudioCamera.exchange(nCamera);
    // With the sound off the play steps leave the player alone: what it holds would be heard
    // to its end, or resumed later under another camera's pictures.
    if (bWasOn && (!bOn || nWas != nCamera))
        m_bAudioStopAsked = true;
}

void CQThreadPlay::TakeAudioStop()
{
    if (m_bAudioStopAsked.exchange(false) && m_pAudioPlayer)
        m_pAudioPlayer->StopAndReset();
}

int CQThreadPlay::ResetAudio()
{
    if (IsAudioOn())
        m_pAudioPlayer->StopAndReset();
    return 0;
}

int CQThreadPlay::ResyncAudio()
{
    CPlayAudio2* pPlayer = m_pAudioPlayer.get();
    const tagBOX_FRAMEID2* pId = pPlayer ? pPlayer->GetCurVideoPlayBoxFrameID() : nullptr;
    if (!pId)
        return RESULT_AUDIO_CAMERA_OFF;
    const tagBOX_FRAMEID2 id = *pId;
    pPlayer->AudioStop();
    const int nCamera = int(QFrameIdCamera(id));
    if (nCamera >= MAX_CAMERA || !((m_dwCameraMask.load() >> nCamera) & 1))
        return RESULT_AUDIO_CAMERA_OFF;
    FreeCurrentFrame();
    int r = ReadFrame(kReadAtAudioPosition, CQTime(), nCamera, &id, &m_pCurrentFrame);
    if (r == 0)
        r = DisplayCurrentFrame(1);
    if (r == 0)
        pPlayer->ReleaseCurVideoPlayBoxFrameID();
    FreeCurrentFrame();
    return r;
}

void CQThreadPlay::TakeAudioResync()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_bResyncAsked)
            return;
        m_bResyncAsked = false;
    }
    // Also when the sound was switched off meanwhile: the reads go on from the picture the sound
    // had reached, not from past the pictures the player held.
    if (!m_pAudioPlayer || !m_pAudioPlayer->GetCurVideoPlayBoxFrameID())
        return;
    // Shown again, the picture decodes from its key frame and leaves every other camera to
    // start from its next key frame; without it nothing is decoded up to where the reads go on.
    if (ResyncAudio() != 0)
        SetCameraFirstAll();
    // The source reads on from the picture shown again: the pictures the player held past it
    // would come a second time.
    ResetAudio();
}

BOOL CQThreadPlay::IsAudioPlaying()
{
    return m_bAudioEnabled && m_pAudioPlayer &&
           m_pAudioPlayer->GetAudioState() == CPlayAudio2::AUDIO_PLAYING;
}

int CQThreadPlay::WaitForSound(const tagBOX_FRAMEID2& id)
{
    CPlayAudio2& player = *m_pAudioPlayer;
    // The status event also wakes for a stop (Exit sets it).
    const HANDLE events[2] = {player.GetProgressEvent(), GetStatusEvent()};
    for (;;)
    {
        if (IsStopping())
        {
            player.AudioStop();
            return RESULT_STOPPED;
        }
        if (GetNextPlayStatus() != STATUS_NONE ||
            player.GetAudioState() != CPlayAudio2::AUDIO_PLAYING || player.IsFrameDisplay(&id))
            return 0;
        // Woken as the sound moves on, stops, or the play is asked to change; otherwise when
        // the sound's clock says the picture is due.
        const DWORD dwWait = std::clamp<DWORD>(player.GetTimeUntilHeard(id), 1, kMaxSoundWaitMs);
        WaitForMultipleObjects(2, events, FALSE, dwWait);
    }
}

int CQThreadPlay::PlayAudioFrame()
{
    CPlayAudio2& player = *m_pAudioPlayer;
    if (player.GetAudioState() == CPlayAudio2::AUDIO_PAUSED)
        player.AudioResume();
    FreeCurrentFrame();
    if (player.GetFrame(&m_pCurrentFrame) != 0 || !m_pCurrentFrame->GetIndex())
    {
        // No picture waits: enough sound is read ahead, so the sound is let play on a while.
        FreeCurrentFrame();
        const HANDLE events[2] = {player.GetProgressEvent(), GetStatusEvent()};
        WaitForMultipleObjects(2, events, FALSE, kMaxSoundWaitMs);
        return RESULT_SKIPPED;
    }
    const tagBOX_FRAMEID2 id = m_pCurrentFrame->GetIndex()->id;
    if (player.GetAudioState() != CPlayAudio2::AUDIO_STOPPED)
    {
        player.CompareAudioPosition(&id);
        if (WaitForSound(id) == RESULT_STOPPED)
        {
            FreeCurrentFrame();
            return RESULT_STOPPED;
        }
    }
    else if (!player.IsPrebuffering())
        player.AudioSyncInit();
    const int nCamera = int(QFrameIdCamera(id));
    if (nCamera >= MAX_CAMERA)
    {
        FreeCurrentFrame();
        return RESULT_BAD_CAMERA;
    }
    ReadyDecoder(nCamera, m_pCurrentFrame->GetIndex()->GetCodec());
    return ShowCurrentFrame(nCamera);
}

BOOL CQThreadPlay::PaceAudio(int nCamera)
{
    if (!m_pAudioPlayer)
        return TRUE;
    int nResult = 0;
    return PaceByAudio(nCamera, &nResult);
}

BOOL CQThreadPlay::PaceByAudio(int nCamera, int* pnResult)
{
    CPlayAudio2& player = *m_pAudioPlayer;
    *pnResult = 0;
    if (player.GetAudioState() == CPlayAudio2::AUDIO_PAUSED)
        player.AudioResume();
    const tagBOX_FRAMEID2 id = m_pCurrentFrame->GetIndex()->id;
    CQFrame2* pFrame = m_pCurrentFrame;
    m_pCurrentFrame = nullptr;
    const int nPut = player.PutFrame(pFrame, nCamera == m_nAudioCamera);
    if (player.IsPrebuffering())
        return FALSE; // the player keeps it until the sound starts
    if (player.GetQueuedFrameCount() <= kFewQueuedFrames)
        if (const tagBOX_FRAMEID2* pSound = player.GetCurrentAudioFrameID())
            if (Lead(id, *pSound) <= kMaxLeadCSec)
                return FALSE; // read on: the sound needs frames more than the picture
    if (nPut != CPlayAudio2::RC_QUEUE_FULL && nPut != CPlayAudio2::RC_NO_SOUND)
        return FALSE;
    if (player.GetFrame(&m_pCurrentFrame) != 0 || !m_pCurrentFrame->GetIndex())
    {
        FreeCurrentFrame();
        return FALSE;
    }
    if (player.GetAudioState() != CPlayAudio2::AUDIO_STOPPED)
    {
        if (WaitForSound(m_pCurrentFrame->GetIndex()->id) == RESULT_STOPPED)
        {
            FreeCurrentFrame();
            *pnResult = RESULT_STOPPED;
            return FALSE;
        }
    }
    else if (!player.IsPrebuffering())
        player.AudioSyncInit();
    return TRUE;
}
