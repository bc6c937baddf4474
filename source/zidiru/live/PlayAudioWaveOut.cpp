#include "live/PlayAudioWaveOut.h"

#include "qdb/QUtil.h"

CPlayAudioWaveOut::~CPlayAudioWaveOut()
{
    if (m_pWaveOut)
    {
        m_pWaveOut->CloseDevice();
        m_pWaveOut->BindPlayerState(nullptr, nullptr);
    }
}

int CPlayAudioWaveOut::SetWaveOut(CWaveOut* pWaveOut)
{
    if (m_pWaveOut && m_pWaveOut != pWaveOut)
        m_pWaveOut->BindPlayerState(nullptr, nullptr);
    m_pWaveOut = pWaveOut;
    if (pWaveOut)
        pWaveOut->BindPlayerState(&m_nState, GetProgressEvent());
    return 0;
}

int CPlayAudioWaveOut::AudioStop()
{
    // Stopped too while the sound fills before the device opens: the close drops that sound, so
    // that it is not heard at the next play's position. A close that fails (no device) leaves
    // the state as it was.
    if (m_pWaveOut && m_pWaveOut->CloseDevice() == 0)
        m_nState = AUDIO_STOPPED;
    return 0;
}

int CPlayAudioWaveOut::AudioPause()
{
    if (GetAudioState() == AUDIO_PLAYING && m_pWaveOut && m_pWaveOut->Pause() == 0)
        m_nState = AUDIO_PAUSED;
    return 0;
}

int CPlayAudioWaveOut::AudioResume()
{
    if (GetAudioState() == AUDIO_PAUSED && m_pWaveOut && m_pWaveOut->Restart() == 0)
    {
        m_nState = AUDIO_PLAYING;
        m_timeSync.UpdateStartTickCount();
    }
    return 0;
}

int CPlayAudioWaveOut::QueueAudioFrame(CQFrame2* pFrame)
{
    if (m_pWaveOut)
        m_pWaveOut->PutAudioFrame(pFrame);
    return 0;
}

int CPlayAudioWaveOut::IsAudioFrameIDOver(const tagBOX_FRAMEID2* pId, int* pnDifference)
{
    const tagBOX_FRAMEID2* pCurrent = pId ? GetCurrentAudioFrameID() : nullptr;
    if (!pCurrent)
        return 1;
    if (CQUtil::FrameIDCompareTime(*pId, *pCurrent) > 0)
        return 1;
    // Only the time of day counts, as the sound and the picture lie on one day.
    if (pnDifference)
        *pnDifference = int(QFrameIdCSec(*pId)) - int(QFrameIdCSec(*pCurrent));
    return 0;
}

int CPlayAudioWaveOut::IsAudioPositionReached(const tagBOX_FRAMEID2* pId)
{
    if (!pId || !m_pWaveOut)
        return 0;
    const tagBOX_FRAMEID2 reference = m_pWaveOut->GetCurrentFrameIDCopy();
    if (QFrameIdDay(reference) == 0 && QFrameIdCSec(reference) == 0)
        return 0; // nothing heard since the last reset
    return CQUtil::FrameIDCompareTime(*pId, reference) >= 0 ? 1 : 0;
}

int CPlayAudioWaveOut::CompareAudioPosition(const tagBOX_FRAMEID2* pId)
{
    const tagBOX_FRAMEID2* pCurrent = pId ? GetCurrentAudioFrameID() : nullptr;
    if (!pCurrent)
        return POSITION_NONE;
    return m_timeSync.FrameRangeCompare(*pId, *pCurrent);
}

int CPlayAudioWaveOut::GetQueuedFrameCount()
{
    return m_pWaveOut ? m_pWaveOut->GetQueuedFrameCount() : 0;
}

int CPlayAudioWaveOut::IsPrebuffering()
{
    return m_pWaveOut ? m_pWaveOut->IsPrebuffering() : 0;
}

tagBOX_FRAMEID2* CPlayAudioWaveOut::GetCurrentAudioFrameID()
{
    DWORD dwStart = 0;
    if (!m_pWaveOut || !m_pWaveOut->GetCurrentFrameIDItem(&m_current, &dwStart))
        return nullptr;
    m_timeSync.SetCurrentStart(m_current, dwStart);
    return &m_current;
}
