// The console as the wave output sees it: sound enabled, the enlarged tile and the audio camera
// the test sets, the playback calls it receives recorded.
#pragma once

#include "live/WaveOutConsole.h"
#include "session/AudioPlayConfig.h"

#include <utility>
#include <vector>

struct WaveOutConsoleStub : CWaveOutConsole
{
    CAudioPlayConfig config;
    int nEnlargedTile = 0;
    int nAudioCamera = 0;
    std::vector<std::pair<int, int>> playbackCalls;
    WaveOutConsoleStub() { config.GetRecord()->nAudioEnabled = 1; }
    CAudioPlayConfig& GetAudioOptions() override { return config; }
    int GetPlaybackEnlargedTile() override { return nEnlargedTile; }
    int GetAudioPlayingCamera() override { return nAudioCamera; }
    void SetAudioPlayback(int nEnabled, int nCamera) override
    {
        playbackCalls.emplace_back(nEnabled, nCamera);
        nAudioCamera = nCamera;
    }
    CPoint GetMixerPosition() override { return CPoint(9, 424); }
};
