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

// The codec byte a site names a codec by (QCODEC_H264 or QCODEC_MJPEG) for any codec byte or
// decoder code the station reads, the values it stored before included; QCODEC_NONE for
// anything else. Two codec bytes of one codec decode alike.
BYTE QCanonicalCodec(int nCode);
