// Recorded sound: each audio format code names a coding, each coding decodes into the device's
// 8 kHz 16-bit mono PCM (the tone encoded by libavcodec's own encoders comes back as a tone of
// about the same loudness and length), and damaged sound is refused without harm.
#include "audioengine/AudEngineACM.h"
#include "qdb/QDBFormat.h"
#include "qdb/QUtilConfig.h"

#include "ffload/FFmpegLoader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
constexpr int kRate = 8000;

std::vector<int16_t> Tone(int nSamples)
{
    std::vector<int16_t> samples(static_cast<size_t>(nSamples));
    for (int i = 0; i < nSamples; ++i)
        samples[size_t(i)] = int16_t(8000 * std::sin(2 * M_PI * 440.0 * i / kRate));
    return samples;
}

double Rms(const int16_t* p, size_t n)
{
    double sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += double(p[i]) * p[i];
    return n ? std::sqrt(sum / double(n)) : 0;
}

// The tone encoded by libavcodec's encoder of the codec: one packet per encoder frame.
std::vector<std::vector<BYTE>> Encode(AVCodecID id, const std::vector<int16_t>& tone,
                                      const char* pszBlockSize = nullptr, int nBitRate = 0)
{
    const FFmpegApi* ff = LoadFFmpeg();
    std::vector<std::vector<BYTE>> packets;
    const AVCodec* codec = ff ? ff->avcodec_find_encoder(id) : nullptr;
    if (!codec)
        return packets;
    AVCodecContext* c = ff->avcodec_alloc_context3(codec);
    c->sample_rate = kRate;
    c->ch_layout = AV_CHANNEL_LAYOUT_MONO;
    c->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    c->bit_rate = nBitRate;
    if (pszBlockSize)
        ff->av_opt_set(c->priv_data, "block_size", pszBlockSize, 0);
    if (ff->avcodec_open2(c, codec, nullptr) < 0)
    {
        ff->avcodec_free_context(&c);
        return packets;
    }
    const int nFrame = c->frame_size > 0 ? c->frame_size : 800;
    AVFrame* f = ff->av_frame_alloc();
    AVPacket* p = ff->av_packet_alloc();
    for (size_t at = 0; at + size_t(nFrame) <= tone.size(); at += size_t(nFrame))
    {
        f->nb_samples = nFrame;
        f->format = c->sample_fmt;
        f->ch_layout = AV_CHANNEL_LAYOUT_MONO;
        f->sample_rate = kRate;
        ff->av_frame_get_buffer(f, 0);
        std::memcpy(f->data[0], tone.data() + at, size_t(nFrame) * 2);
        ff->avcodec_send_frame(c, f);
        ff->av_frame_unref(f);
        while (ff->avcodec_receive_packet(c, p) == 0)
        {
            packets.emplace_back(p->data, p->data + p->size);
            ff->av_packet_unref(p);
        }
    }
    ff->av_frame_free(&f);
    ff->av_packet_free(&p);
    ff->avcodec_free_context(&c);
    return packets;
}

TEST(AudioDecode, EachCodeNamesACodingThatDecodesToTheDevicesPcm)
{
    struct Case
    {
        int nCode;
        WORD wTag;
        AVCodecID encoder;
        const char* pszBlockSize;
        int nBitRate;
    };
    const Case cases[] = {
        {QAUDIO_FORMAT_MULAW, WAVE_FORMAT_MULAW, AV_CODEC_ID_PCM_MULAW, nullptr, 0},
        {QAUDIO_FORMAT_ALAW, WAVE_FORMAT_ALAW, AV_CODEC_ID_PCM_ALAW, nullptr, 0},
        {QAUDIO_FORMAT_IMA_ADPCM, WAVE_FORMAT_IMA_ADPCM, AV_CODEC_ID_ADPCM_IMA_WAV, "256", 0},
        {QAUDIO_FORMAT_G723, WAVE_FORMAT_MSG723, AV_CODEC_ID_G723_1, nullptr, 6300},
        {QAUDIO_FORMAT_G726, WAVE_FORMAT_G726_ADPCM, AV_CODEC_ID_ADPCM_G726, nullptr,
         CAudEngineACM::G726_BIT_RATE},
    };
    const std::vector<int16_t> tone = Tone(kRate);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nCode);
        EXPECT_EQ(CQUtilConfig::GetQWaveFormat(c.nCode), c.wTag);
        WAVEFORMATEX* pFormat = CAudEngineACM::GetDriverFormat(c.wTag);
        ASSERT_NE(pFormat, nullptr);
        EXPECT_EQ(pFormat->wFormatTag, WAVE_FORMAT_PCM);
        EXPECT_EQ(pFormat->nSamplesPerSec, DWORD(kRate));
        EXPECT_EQ(pFormat->nChannels, 1);
        EXPECT_EQ(pFormat->wBitsPerSample, 16);
        std::free(pFormat);

        const auto packets = Encode(c.encoder, tone, c.pszBlockSize, c.nBitRate);
        ASSERT_FALSE(packets.empty());
        CAudEngineACM engine;
        std::vector<BYTE> all, pcm;
        for (const auto& packet : packets)
        {
            ASSERT_TRUE(engine.Decode(c.wTag, packet.data(), DWORD(packet.size()), &pcm));
            all.insert(all.end(), pcm.begin(), pcm.end());
        }
        const size_t nSamples = all.size() / 2;
        // Encoders hold back their last frame: at least three quarters come out.
        EXPECT_GT(nSamples, size_t(kRate) * 3 / 4);
        EXPECT_LE(nSamples, size_t(kRate));
        // Lossy codings keep the tone's loudness, roughly (after their first few samples).
        const auto* pDecoded = reinterpret_cast<const int16_t*>(all.data());
        const double ratio = Rms(pDecoded + 800, nSamples - 800) / Rms(tone.data(), tone.size());
        EXPECT_GT(ratio, 0.5);
        EXPECT_LT(ratio, 1.5);
    }
}

TEST(AudioDecode, PcmPassesAndWhatCannotBeDecodedIsRefused)
{
    CAudEngineACM engine;
    std::vector<BYTE> pcm;
    const BYTE samples[5] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(engine.Decode(WAVE_FORMAT_PCM, samples, 5, &pcm));
    EXPECT_EQ(pcm, (std::vector<BYTE>{1, 2, 3, 4})); // whole samples only
    EXPECT_EQ(CQUtilConfig::GetQWaveFormat(QAUDIO_FORMAT_PCM), WAVE_FORMAT_PCM);
    EXPECT_EQ(CQUtilConfig::GetQWaveFormat(QAUDIO_FORMAT_TRUESPEECH),
              WAVE_FORMAT_DSPGROUP_TRUESPEECH);
    // Codes that name no coding, and tags no decoder takes.
    EXPECT_EQ(CQUtilConfig::GetQWaveFormat(QAUDIO_FORMAT_REFUSED), 0);
    EXPECT_EQ(CQUtilConfig::GetQWaveFormat(200), 0);
    EXPECT_EQ(CAudEngineACM::GetDriverFormat(0x1234), nullptr);
    EXPECT_FALSE(engine.Decode(0x1234, samples, 5, &pcm));
    EXPECT_TRUE(pcm.empty());
    // Damaged or cut sound of each coding: refused or decoded, never more than it can hold,
    // and the engine decodes good sound afterwards.
    const std::vector<BYTE> junk(97, 0xA5);
    for (WORD tag : {WAVE_FORMAT_IMA_ADPCM, WAVE_FORMAT_MSG723, WAVE_FORMAT_G726_ADPCM,
                     WAVE_FORMAT_DSPGROUP_TRUESPEECH})
    {
        engine.Decode(tag, junk.data(), DWORD(junk.size()), &pcm);
        EXPECT_LE(pcm.size(), size_t(60) * kRate * 2);
        engine.Decode(tag, junk.data(), 1, &pcm);
    }
    EXPECT_FALSE(engine.Decode(WAVE_FORMAT_MULAW, junk.data(), 0, &pcm));
    ASSERT_TRUE(engine.Decode(WAVE_FORMAT_MULAW, junk.data(), DWORD(junk.size()), &pcm));
    EXPECT_EQ(pcm.size(), junk.size() * 2);
}

} // namespace
