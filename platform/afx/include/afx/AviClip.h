// The pictures of an uncompressed AVI clip (24- or 32-bit DIB frames), read without a codec
// library: the animation control plays such clips at once, and only compressed ones wait for
// FFmpeg to load. Reading a clip checks its headers and finds its frames; a frame's pixels are
// converted only when it is asked for, so a clip costs nothing until it is shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct AviClip
{
    int nWidth = 0;
    int nHeight = 0;
    unsigned nFrameMs = 0; // 0: the clip does not say
    // Where each whole frame's rows start in the clip's bytes.
    std::vector<size_t> frames;
    int nBitCount = 0; // 24 or 32
    bool bTopDown = false;
    size_t nStride = 0; // bytes a row, padded to 4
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

// Writes frame nFrame of a clip read from the same bytes into pOut, nWidth pixels a row, top row
// first, each 0xAARRGGBB with alpha 0xFF. False, with nothing written, for a frame the clip has
// not or whose rows lie beyond nSize.
bool ReadAviFrame(const AviClip& clip, const uint8_t* pData, size_t nSize, size_t nFrame,
                  uint32_t* pOut);
