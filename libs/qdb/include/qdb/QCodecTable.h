// The one table from a frame's codec byte to its libavcodec codec, shared by the decoder and
// by the site simulator's encoder.
#pragma once

#include "win/WinTypes.h"

extern "C"
{
#include <libavcodec/codec_id.h>
}

struct tagQCODEC_ENTRY
{
    BYTE byCodec;        // QCODEC_*
    AVCodecID codecId;   // libavcodec's decoder
    const char* pszName; // for traces
};

// The entry of a codec byte, or null for a byte the station does not decode.
const tagQCODEC_ENTRY* QFindCodec(BYTE byCodec);

// The codec byte of a codec code the design's callers give (QDESIGN_CODEC_*, or a codec byte
// itself); QCODEC_NONE for anything else.
BYTE QCodecOfDesignCode(int nCode);
