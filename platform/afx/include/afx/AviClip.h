// The pictures of an uncompressed AVI clip (24- or 32-bit DIB frames), read without a codec
// library: the animation control plays such clips at once, and only compressed ones wait for
// FFmpeg to load.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct AviClip
{
    int nWidth = 0;
    int nHeight = 0;
    unsigned nFrameMs = 0; // 0: the clip does not say
    // Each frame top row first, 0xAARRGGBB with alpha 0xFF.
    std::vector<std::vector<uint32_t>> frames;
};

struct AviClipLimits
{
    int nMaxSide;
    size_t nMaxFrames;
    size_t nMaxBytes; // of all decoded frames together
};

// Reads a whole clip file's bytes. False for anything else than a RIFF "AVI " file whose first
// video stream is uncompressed 24- or 32-bit DIB with at least one whole frame, or one beyond
// the limits; out is then left empty.
bool ReadPlainAviClip(const uint8_t* pData, size_t nSize, const AviClipLimits& limits,
                      AviClip& out);
