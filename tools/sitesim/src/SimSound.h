// The simulated site's recorded sound: a steady tone per camera (300 Hz + 100 Hz x camera),
// 8 kHz mono, its phase taken from the time of day so that frames join without a click.
#pragma once

#include "win/WinTypes.h"

#include <vector>

// The sound of dwLengthCSec centiseconds from dwCSec of the day, in the coding of the audio
// format code (QAUDIO_FORMAT_PCM, _MULAW or _ALAW); false for another code.
bool MakeSimSound(int nFormat, DWORD dwCamera, LONG day, DWORD dwCSec, DWORD dwLengthCSec,
                  std::vector<BYTE>& sound);
