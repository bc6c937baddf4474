// A play thread over frames from a source of the test's (memory, a site's box), with the
// engine's sound pacing: sound frames go to the audio player, pictures are shown once the sound
// reaches them. Only forward play; it records what it showed and when. Shared by the sound
// tests and bench/sound.
#pragma once

#include "IdlePlayThread.h"

#include <functional>
#include <mutex>
#include <vector>

class CFramePlayThread : public CIdlePlayThread
{
public:
    // The next frame (the caller's, on the play thread): 0 and *ppFrame, or nonzero at the end.
    using Source = std::function<int(CQFrame2** ppFrame)>;
    // What a picture is recorded with as it is shown (the sound heard by then, say).
    using Stamp = std::function<double(const CQTime& time)>;

    CFramePlayThread(Source source, Stamp stamp)
        : CIdlePlayThread(nullptr), m_source(std::move(source)), m_stamp(std::move(stamp))
    {
    }
    ~CFramePlayThread() override { EndThread(); }
    int PlayForward() override
    {
        CPlayAudio2* pPlayer = GetAudioPlayer();
        // Enough read ahead, or all read and pictures still waiting: the next picture is shown
        // once its sound is heard.
        int r;
        if (IsAudioActive() && pPlayer->GetAudioState() == CPlayAudio2::AUDIO_PLAYING &&
            (pPlayer->IsAudioBufferFull() || (m_bEnd && pPlayer->GetHeldPictureCount() > 0)))
            r = PlayAudioFrame();
        else if (!m_bEnd)
        {
            FreeCurrentFrame();
            r = m_source(&m_pCurrentFrame);
            if (r == 0)
                r = Display();
            else
            {
                // At the end the pictures still held are shown as their sound comes.
                m_bEnd = true;
                if (IsAudioActive() && pPlayer->GetHeldPictureCount() > 0)
                    r = RESULT_SKIPPED;
            }
        }
        else
            r = RESULT_NO_FRAME;
        CheckPlayReturnValue(r, 1);
        return r;
    }
    void ShowPlayFrame(const BYTE*, int, int, int, const CQTime& time) override
    {
        const double stamp = m_stamp ? m_stamp(time) : 0;
        std::lock_guard<std::mutex> guard(m_lock);
        m_shown.push_back({time, stamp});
    }
    struct Shown
    {
        CQTime time;
        double stamp;
    };
    std::vector<Shown> GetShown()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_shown;
    }
    // Plays camera nCamera's pictures paced by its sound (the audio player attached before).
    void StartWithSound(int nCamera)
    {
        EnableAudio(true);
        SetAudioPlayback(1, nCamera);
        SelectCameras(1u << nCamera);
        CreateQThread(nullptr, 0);
        SetPlayStatus(STATUS_PLAY, nullptr);
    }

private:
    int Display()
    {
        const CSIBoxIndex index = *m_pCurrentFrame->GetIndex();
        if (!index.IsAudioFrame())
            return DisplayCurrentFrame(0);
        // Sound goes to the player, which may hand back a picture whose time has come.
        const int nCamera = int(index.GetCamera());
        int r = 0;
        if (IsFrameSkip(nCamera) || !IsAudioActive() || !PaceByAudio(nCamera, &r))
        {
            FreeCurrentFrame();
            return r;
        }
        const int nShown = int(m_pCurrentFrame->GetIndex()->GetCamera());
        ReadyDecoder(nShown, m_pCurrentFrame->GetIndex()->GetCodec());
        return ShowCurrentFrame(nShown);
    }

    Source m_source;
    Stamp m_stamp;
    bool m_bEnd = false;
    std::mutex m_lock;
    std::vector<Shown> m_shown;
};
