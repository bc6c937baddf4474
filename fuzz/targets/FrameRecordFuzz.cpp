// Frame records as the video link and the recorded data bring them: the index checked against
// the length, the older form converted, and the picture handed to the decoder of its codec as
// the live path does.
#include "FuzzFrames.h"
#include "FuzzSeeds.h"
#include "qdb/DecodeManager.h"
#include "qdb/QDBFormat.h"
#include "qdb/QFrame.h"
#include "qdb/QFrame2.h"
#include "qdb/QIFManager.h"
#include "simmedia/SimVideoSource.h"

#include <string>
#include <vector>

namespace
{
void Decode(BYTE codec, const BYTE* video, DWORD length)
{
    CDecodeManager decoder;
    if (!decoder.Create(codec, QDECODE_OUTPUT_YUY2))
        return;
    BYTE* picture = nullptr;
    DWORD pictureLength = 0;
    // Twice: the second call also goes through a decoder that has seen the first.
    for (int i = 0; i < 2; ++i)
        if (decoder.SetFrame(video, length, &picture, &pictureLength) == 0)
        {
            int width = 0, height = 0;
            if (!decoder.GetDecompressedImageRes(&width, &height) ||
                pictureLength != DWORD(width) * DWORD(height) * 2)
                __builtin_trap();
            volatile BYTE last = picture[pictureLength - 1];
            (void)last;
        }
}

std::string Record(BYTE codec, DWORD camera, const std::vector<BYTE>& video)
{
    CSIBoxIndex index{};
    index.id = QMakeFrameId(camera, 740000, 100 * camera);
    index.byCodec = codec;
    index.byFrameType = QFRAME_TYPE_KEY;
    return FrameRecordBytes(index, video, {});
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<BYTE> bytes(data, data + size);
    CQFrame2 frame;
    if (frame.Create(bytes.data(), DWORD(bytes.size()), 1))
    {
        BYTE* video = nullptr;
        DWORD length = 0;
        BYTE* audio = nullptr;
        DWORD audioLength = 0;
        frame.GetAudioBuffer(&audio, &audioLength);
        if (frame.GetVideoBuffer(&video, &length) && length > 0)
            Decode(frame.GetIndex()->GetCodec(), video, length);
    }

    // The same bytes as a record of an older site.
    CQFrame old;
    if (old.SetBuffer(bytes.data(), DWORD(bytes.size()), 1))
    {
        CQFrame2 converted;
        CQIFManager siteInfo;
        CQFrame2::Convert(old, converted, siteInfo);
    }
    return 0;
}

void NorvaleFuzzSeeds(CFuzzSeeds& seeds)
{
    // Real pictures from the simulated cameras' encoders, a key frame and the one after it.
    for (BYTE codec : {BYTE(QCODEC_H264), BYTE(QCODEC_MJPEG)})
    {
        CSimVideoSource source;
        if (!source.Open(1, codec, kSimCifWidth, kSimCifHeight, 5, 10))
            continue;
        for (DWORD n = 0; n < 2; ++n)
        {
            SimEncodedFrame picture;
            if (source.Encode(n, picture))
                seeds.Add(std::string(codec == QCODEC_H264 ? "h264-" : "mjpeg-") +
                              std::to_string(n),
                          Record(codec, 1, picture.data));
        }
    }
    seeds.Add("empty-picture", Record(QCODEC_NONE, 0, {}));
}
