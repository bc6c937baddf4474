// What the wave output asks of the console, which implements it: the audio play options, the
// enlarged tile of the playback grid, the engine's sound camera and where the volume window
// goes. User-interface thread.
#pragma once

#include "afx/Geometry.h"

class CAudioPlayConfig;

class CWaveOutConsole
{
public:
    virtual ~CWaveOutConsole() = default;

    virtual CAudioPlayConfig& GetAudioOptions() = 0;
    // The enlarged tile (1..36) while a play thread runs and one tile is enlarged, else 0.
    virtual int GetPlaybackEnlargedTile() = 0;
    // The play thread's sound camera, and its change (with the audio enabled option).
    virtual int GetAudioPlayingCamera() = 0;
    virtual void SetAudioPlayback(int nEnabled, int nCamera) = 0;
    // Where the volume window is shown (screen coordinates).
    virtual CPoint GetMixerPosition() = 0;
};
