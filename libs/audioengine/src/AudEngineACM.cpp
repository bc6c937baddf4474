/*
 * Turns compressed sound blocks, chosen by wave format tag, into mono 16-bit PCM through
 * libavcodec's function table. Decode is the working path: it copies PCM straight through, and for
 * other tags it gets a decoder from Open, feeds the block in as one packet and drains the frames
 * into the caller's buffer. The decoder stays in m_pDecoder between calls, so consecutive blocks
 * of one tag continue the same codec state. Reset, a change of tag or damage found while draining
 * drops that state. GetDriverFormat describes the output and leaves the decoder alone.
 */
#include "audioengine/AudEngineACM.h"

#include "ffload/FFmpegLoader.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace
{
// A frame's sound is at most a few seconds: anything decoding to more is damage.
constexpr size_t kMaxPcmBytes = 60 * CAudEngineACM::SAMPLE_RATE * 2;

struct TagCodec
{
    WORD wTag;
    AVCodecID codecId;
    int nBlockAlign;   // 0: none needed
    int nBitsPerCoded; // 0: none needed
};

constexpr TagCodec kCodecs[] = {
    {WAVE_FORMAT_ALAW, AV_CODEC_ID_PCM_ALAW, 0, 0},
    {WAVE_FORMAT_MULAW, AV_CODEC_ID_PCM_MULAW, 0, 0},
    {WAVE_FORMAT_IMA_ADPCM, AV_CODEC_ID_ADPCM_IMA_WAV, CAudEngineACM::IMA_BLOCK_ALIGN, 4},
    {WAVE_FORMAT_DSPGROUP_TRUESPEECH, AV_CODEC_ID_TRUESPEECH, CAudEngineACM::TRUESPEECH_BLOCK_ALIGN,
     0},
    {WAVE_FORMAT_MSG723, AV_CODEC_ID_G723_1, 0, 0},
    // 32 kbit/s: 4 bits a sample.
    {WAVE_FORMAT_G726_ADPCM, AV_CODEC_ID_ADPCM_G726, 0, 4},
};

// PCM has no entry in the table, so callers test for it separately. The result points into static
// data and stays valid.
const TagCodec* FindTag(WORD wTag)
{
    for (const TagCodec& c : kCodecs)
        if (c.wTag == wTag)
            return &c;
    return nullptr;
}

// Damaged sound is reported by the caller's result; libavcodec's own lines would only repeat it.
void QuietCodecLog(const FFmpegApi& ff)
{
    // The log level is global to libavutil, so one call per process is enough.
    static std::once_flag once;
    std::call_once(once, [&ff] { ff.av_log_set_level(AV_LOG_FATAL); });
}

// Appends the decoded samples as packed 16-bit (mono: the first plane is the sound).
bool AppendSamples(const AVFrame& frame, std::vector<BYTE>* pPcm)
{
    const size_t nBytes = size_t(frame.nb_samples) * 2;
    // The limit covers the whole sound collected so far, not just this frame.
    if (!frame.data[0] || pPcm->size() + nBytes > kMaxPcmBytes)
        return false;
    if (frame.format == AV_SAMPLE_FMT_S16 || frame.format == AV_SAMPLE_FMT_S16P)
    {
        pPcm->insert(pPcm->end(), frame.data[0], frame.data[0] + nBytes);
        return true;
    }
    if (frame.format == AV_SAMPLE_FMT_FLT || frame.format == AV_SAMPLE_FMT_FLTP)
    {
        const float* pIn = reinterpret_cast<const float*>(frame.data[0]);
        for (int i = 0; i < frame.nb_samples; ++i)
        {
            const float v = pIn[i] < -1.f ? -1.f : pIn[i] > 1.f ? 1.f : pIn[i];
            // The conversion cuts towards zero: 0.5 gives 16383, stored as FF 3F, low byte first.
            // Without the clamp above, a sample beyond 1.0 would not fit int16_t.
            const int16_t s = int16_t(v * 32767.f);
            pPcm->push_back(BYTE(s & 0xFF));
            pPcm->push_back(BYTE((s >> 8) & 0xFF));
        }
        return true;
    }
    return false;
}
} // namespace

// Owns the libavcodec objects of one open codec. ff has to be set before them, because the
// destructor frees through it; the free calls accept null pointers, so a half-built Decoder can be
// dropped at any point of Open.
struct CAudEngineACM::Decoder
{
    const FFmpegApi* ff = nullptr;
    WORD wTag = 0;
    AVCodecContext* pContext = nullptr;
    AVFrame* pFrame = nullptr;
    AVPacket* pPacket = nullptr;

    ~Decoder()
    {
        if (ff)
        {
            ff->avcodec_free_context(&pContext);
            ff->av_frame_free(&pFrame);
            ff->av_packet_free(&pPacket);
        }
    }
};

// Both are defined below Decoder because destroying m_pDecoder needs the complete type.
CAudEngineACM::CAudEngineACM() = default;
CAudEngineACM::~CAudEngineACM() = default;

WAVEFORMATEX* CAudEngineACM::GetDriverFormat(WORD wFormatTag)
{
    if (wFormatTag != WAVE_FORMAT_PCM && !FindTag(wFormatTag))
        return nullptr;
    // The caller gets calloc memory, to be released with std::free. Fields not set below stay
    // zero.
    auto* pFormat = static_cast<WAVEFORMATEX*>(std::calloc(1, sizeof(WAVEFORMATEX)));
    if (!pFormat)
        return nullptr;
    pFormat->wFormatTag = WAVE_FORMAT_PCM;
    pFormat->nChannels = 1;
    pFormat->nSamplesPerSec = SAMPLE_RATE;
    pFormat->wBitsPerSample = 16;
    pFormat->nBlockAlign = 2;
    pFormat->nAvgBytesPerSec = SAMPLE_RATE * 2;
    return pFormat;
}

void CAudEngineACM::Reset()
{
    m_pDecoder.reset();
}

BOOL CAudEngineACM::Open(WORD wFormatTag)
{
    if (m_pDecoder && m_pDecoder->wTag == wFormatTag)
        return TRUE;
    // The old decoder goes first, so a failed Open leaves none behind.
    m_pDecoder.reset();
    const TagCodec* pEntry = FindTag(wFormatTag);
    const FFmpegApi* ff = pEntry ? LoadFFmpeg() : nullptr;
    if (!ff)
        return FALSE;
    QuietCodecLog(*ff);
    const AVCodec* pCodec = ff->avcodec_find_decoder(pEntry->codecId);
    if (!pCodec)
        return FALSE;
    auto d = std::make_unique<Decoder>();
    d->ff = ff;
    d->wTag = wFormatTag;
    d->pContext = ff->avcodec_alloc_context3(pCodec);
    d->pFrame = ff->av_frame_alloc();
    d->pPacket = ff->av_packet_alloc();
    if (!d->pContext || !d->pFrame || !d->pPacket)
        return FALSE;
    // These fields have to be in place before avcodec_open2, where the codecs read them to set
    // themselves up.
    d->pContext->sample_rate = SAMPLE_RATE;
    d->pContext->ch_layout = AV_CHANNEL_LAYOUT_MONO;
    d->pContext->block_align = pEntry->nBlockAlign;
    d->pContext->bits_per_coded_sample = pEntry->nBitsPerCoded;
    if (pEntry->codecId == AV_CODEC_ID_ADPCM_G726)
        d->pContext->bit_rate = G726_BIT_RATE;
    if (ff->avcodec_open2(d->pContext, pCodec, nullptr) < 0)
        return FALSE;
    m_pDecoder = std::move(d);
    return TRUE;
}

BOOL CAudEngineACM::Decode(WORD wFormatTag, const BYTE* pData, DWORD dwLength,
                           std::vector<BYTE>* pPcm)
{
    pPcm->clear();
    if (wFormatTag == WAVE_FORMAT_PCM)
    {
        // Already the device's format: whole samples only.
        pPcm->assign(pData, pData + (dwLength & ~1u));
        return TRUE;
    }
    if (!dwLength || !Open(wFormatTag))
        return FALSE;
    Decoder& d = *m_pDecoder;
    // The input is copied because libavcodec may read past its end; av_new_packet adds the padding
    // for that.
    if (d.ff->av_new_packet(d.pPacket, int(dwLength)) < 0)
        return FALSE;
    std::memcpy(d.pPacket->data, pData, dwLength);
    const int nSent = d.ff->avcodec_send_packet(d.pContext, d.pPacket);
    d.ff->av_packet_unref(d.pPacket);
    if (nSent < 0)
        return FALSE;
    BOOL bOk = TRUE;
    for (;;)
    {
        const int r = d.ff->avcodec_receive_frame(d.pContext, d.pFrame);
        // EAGAIN means the packet is used up and the decoder wants the next one, which is the
        // normal way out of the loop.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            break;
        if (r < 0)
        {
            bOk = FALSE;
            break;
        }
        const bool bAppended = AppendSamples(*d.pFrame, pPcm);
        d.ff->av_frame_unref(d.pFrame);
        if (!bAppended)
        {
            bOk = FALSE;
            break;
        }
    }
    // Reset destroys the object d refers to, so d must not be used below. After a failure pPcm can
    // still hold samples decoded before the damage.
    if (!bOk)
        Reset(); // a damaged stream starts afresh with the next sound
    return bOk && !pPcm->empty();
}
