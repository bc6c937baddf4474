// Recorded sound frames as a site's recordings bring them: the record checked against its
// length, its sound decoded by the coding its audio format code names (as the wave output does
// before it plays it), and the same bytes as raw sound of the coding their first byte picks.
#include "FuzzFrames.h"
#include "FuzzSeeds.h"
#include "audioengine/AudEngineACM.h"
#include "qdb/QDBFormat.h"
#include "qdb/QFrame2.h"
#include "qdb/QUtilConfig.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
// A frame decodes to at most this much sound (a minute at 8 kHz, 16-bit).
constexpr size_t kMaxPcm = 60 * 8000 * 2;

void Check(const std::vector<BYTE>& pcm)
{
    if (pcm.size() > kMaxPcm || pcm.size() % 2)
        __builtin_trap();
}

std::string Record(BYTE format, const std::vector<BYTE>& sound)
{
    CSIBoxIndex index{};
    index.id = index.keyId = QMakeFrameId(0, 740000, 360000);
    index.dwPicture = 1;
    index.dwFlags = QINDEX_FLAG_AUDIO;
    index.byFrameType = QFRAME_TYPE_KEY;
    index.byAudioFormat = format;
    return FrameRecordBytes(index, {}, sound);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<BYTE> bytes(data, data + size);
    std::vector<BYTE> pcm;
    CQFrame2 frame;
    if (frame.Create(bytes.data(), DWORD(bytes.size()), 1))
    {
        BYTE* sound = nullptr;
        DWORD length = 0;
        const WORD tag = CQUtilConfig::GetQWaveFormat(frame.GetIndex()->GetAudioFormat());
        if (tag && frame.GetAudioBuffer(&sound, &length) && length)
        {
            CAudEngineACM engine;
            // Twice: the second sound follows the first in the decoder's state.
            for (int i = 0; i < 2; ++i)
                if (engine.Decode(tag, sound, length, &pcm))
                    Check(pcm);
        }
    }
    // The first byte picks the coding the rest is decoded as raw sound: decoding every input
    // in every coding cost eight decodes an input where one explores the same.
    if (size > 1)
    {
        constexpr int kCodings = QAUDIO_FORMAT_TRUESPEECH - QAUDIO_FORMAT_PCM + 1;
        const int code = QAUDIO_FORMAT_PCM + data[0] % kCodings;
        CAudEngineACM engine;
        if (engine.Decode(CQUtilConfig::GetQWaveFormat(code), bytes.data() + 1,
                          DWORD(bytes.size() - 1), &pcm))
            Check(pcm);
    }
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    // A quarter second of a tone in each coding's bytes (for the compressed codings the bytes
    // are not the tone's, but they decode), and a refused code.
    std::vector<BYTE> pcm;
    for (int i = 0; i < 2000; ++i)
    {
        const auto v = int16_t(8000 * std::sin(i * 0.35));
        pcm.push_back(BYTE(v & 0xFF));
        pcm.push_back(BYTE((v >> 8) & 0xFF));
    }
    seeds.Add("pcm", Record(QAUDIO_FORMAT_PCM, pcm));
    const std::vector<BYTE> half(pcm.begin(), pcm.begin() + 2000);
    seeds.Add("mulaw", Record(QAUDIO_FORMAT_MULAW, half));
    seeds.Add("alaw", Record(QAUDIO_FORMAT_ALAW, half));
    seeds.Add("ima-adpcm",
              Record(QAUDIO_FORMAT_IMA_ADPCM, std::vector<BYTE>(pcm.begin(), pcm.begin() + 1024)));
    seeds.Add("g723",
              Record(QAUDIO_FORMAT_G723, std::vector<BYTE>(pcm.begin(), pcm.begin() + 240)));
    seeds.Add("g726",
              Record(QAUDIO_FORMAT_G726, std::vector<BYTE>(pcm.begin(), pcm.begin() + 1000)));
    seeds.Add("truespeech",
              Record(QAUDIO_FORMAT_TRUESPEECH, std::vector<BYTE>(pcm.begin(), pcm.begin() + 256)));
    seeds.Add("refused", Record(QAUDIO_FORMAT_REFUSED, half));
}
