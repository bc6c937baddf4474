// Recorded sound as the wave output plays it. Sites record telephone-band sound (8 kHz mono) in
// one of a few codings; each is decoded with libavcodec into 16-bit PCM at 8 kHz, mono, which is
// the one format the device is opened with. One object decodes one stream of sound (ADPCM
// codings carry state from frame to frame); one thread at a time.
#pragma once

#include "wmm/WaveOut.h"

#include <memory>
#include <vector>

// Wave format tags of the codings in use (the registered values).
enum : WORD
{
    WAVE_FORMAT_ALAW = 0x0006,
    WAVE_FORMAT_MULAW = 0x0007,
    WAVE_FORMAT_IMA_ADPCM = 0x0011,
    WAVE_FORMAT_DSPGROUP_TRUESPEECH = 0x0022,
    WAVE_FORMAT_MSG723 = 0x0042,
    WAVE_FORMAT_G726_ADPCM = 0x0064,
};

class CAudEngineACM
{
public:
    // Sample rate of every recorded coding, and so of the device.
    static constexpr DWORD SAMPLE_RATE = 8000;
    // IMA ADPCM blocks of a recorded frame: 256 bytes (505 samples) each.
    static constexpr int IMA_BLOCK_ALIGN = 256;
    // TrueSpeech frames: 32 bytes each.
    static constexpr int TRUESPEECH_BLOCK_ALIGN = 32;
    // G.726 at 32 kbit/s (4 bits a sample).
    static constexpr int G726_BIT_RATE = 32000;

    CAudEngineACM();
    ~CAudEngineACM();
    CAudEngineACM(const CAudEngineACM&) = delete;
    CAudEngineACM& operator=(const CAudEngineACM&) = delete;

    // The device format for sound of that tag, allocated with malloc (the caller frees it with
    // free); null for a tag this engine cannot decode.
    static WAVEFORMATEX* GetDriverFormat(WORD wFormatTag);

    // Decodes one frame's sound of that tag into 16-bit PCM samples (replacing *pPcm). FALSE for
    // an unknown tag, when libavcodec cannot be loaded or the sound is damaged; what decoded
    // before the damage is kept.
    BOOL Decode(WORD wFormatTag, const BYTE* pData, DWORD dwLength, std::vector<BYTE>* pPcm);

    // Forgets the decoder's state (the next sound does not follow the last one).
    void Reset();

private:
    struct Decoder;
    BOOL Open(WORD wFormatTag);

    std::unique_ptr<Decoder> m_pDecoder;
};
