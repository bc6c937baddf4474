// A play thread's AttachWaveOut: the console's wave output wrapped in the audio player the
// engine paces its pictures by. Before the thread starts.
#pragma once

#include "live/PlayAudioWaveOut.h"
#include "playengine/QThreadPlay.h"

#include <memory>

// RESULT_NO_WAVE_OUT without a wave output (nothing is attached), else 0.
inline int AttachWaveOut(CQThreadPlay& engine, CWaveOut* pWaveOut)
{
    if (!pWaveOut)
        return CQThreadPlay::RESULT_NO_WAVE_OUT;
    auto player = std::make_unique<CPlayAudioWaveOut>();
    player->SetWaveOut(pWaveOut);
    engine.SetAudioPlayer(std::move(player));
    return 0;
}
