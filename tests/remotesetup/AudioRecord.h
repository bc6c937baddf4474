// An audio record of the card kind and masks, the recording switch following the save mask; a
// byte the pages never touch is set, so that a test sees it go back as it came.
#pragma once

#include "setup/SetupRecords.h"

#include <cstdint>

inline tagAUDIOSETUP Audio(BYTE kind, uint32_t save, uint32_t live)
{
    tagAUDIOSETUP audio{};
    audio.byCardKind = kind;
    audio.byAudioSave = save != 0;
    audio.dwSaveMask = save;
    audio.dwLiveMask = live;
    audio.byReserved3[5] = 0x77; // the rest of the record goes back as it came
    return audio;
}
