// The station's audio play options: eleven little-endian 32-bit integers (44 bytes) kept as they
// are in "Data\AudioPlayCfg.Dat" (relative to the program folder). Only the first, "audio
// enabled", is read by the station; the second is written with the defaults. The console owns
// one; changes of the first field after start-up live in memory only. User-interface thread.
#pragma once

#include "win/WinTypes.h"

#include <cstdint>
#include <string>

struct tagAUDIOPLAYCONFIG
{
    int32_t nAudioEnabled; // nonzero: playback sound is on
    int32_t nSecondValue;  // written with the defaults, not read
    int32_t anReserved[9];
};
static_assert(sizeof(tagAUDIOPLAYCONFIG) == 44, "the file holds the record as it is");

class CAudioPlayConfig
{
public:
    static constexpr const char* FILE_NAME = "Data\\AudioPlayCfg.Dat";
    // What the start-up writes when the file cannot be read.
    static constexpr int32_t DEFAULT_AUDIO_ENABLED = 1;
    static constexpr int32_t DEFAULT_SECOND_VALUE = 10;

    CAudioPlayConfig();
    virtual ~CAudioPlayConfig() = default;

    // Reads the record: a file shorter than 44 bytes gives the bytes it holds and zero for the
    // rest. FALSE (the record unchanged) when the file cannot be opened or read.
    BOOL Load(const std::string& designPath = FILE_NAME);
    // Takes the given record first when there is one, then writes the record (through a
    // temporary file renamed over the old one). FALSE when it cannot be written.
    BOOL Save(const tagAUDIOPLAYCONFIG* pSource = nullptr,
              const std::string& designPath = FILE_NAME);

    tagAUDIOPLAYCONFIG* GetRecord() { return &m_record; }
    const tagAUDIOPLAYCONFIG* GetRecord() const { return &m_record; }
    BOOL IsAudioEnabled() const { return m_record.nAudioEnabled != 0; }

private:
    tagAUDIOPLAYCONFIG m_record;
};
