// The audio player of the play threads over the console's wave output: the base keeps the
// picture queue and the time synchronisation, the wave output plays the sound. It does not own
// the wave output. Play thread, except where said.
#pragma once

#include "live/WaveOut.h"
#include "qdb/PlayAudio2.h"

class CPlayAudioWaveOut : public CPlayAudio2
{
public:
    CPlayAudioWaveOut() { m_nState = AUDIO_STOPPED; }
    // The sound stops and the wave output (which outlives the player) forgets it.
    ~CPlayAudioWaveOut() override;

    int SetWaveOut(CWaveOut* pWaveOut);
    CWaveOut* GetWaveOut() const { return m_pWaveOut; }
    int AudioStop() override;
    int AudioPause() override;
    int AudioResume() override;
    int QueueAudioFrame(CQFrame2* pFrame) override;
    int IsAudioFrameIDOver(const tagBOX_FRAMEID2* pId, int* pnDifference) override;
    int IsAudioPositionReached(const tagBOX_FRAMEID2* pId) override;
    int CompareAudioPosition(const tagBOX_FRAMEID2* pId) override;
    int GetQueuedFrameCount() override;
    int IsPrebuffering() override;
    tagBOX_FRAMEID2* GetCurrentAudioFrameID() override;

private:
    CWaveOut* m_pWaveOut = nullptr;
    tagBOX_FRAMEID2 m_current{}; // the last answer of GetCurrentAudioFrameID
};
