/*
 * Maps the codec byte of a frame to its decoder id and display text, and folds the stored variant
 * of a code into its plain one.
 */
#include "qdb/QCodecTable.h"

#include "qdb/QDBFormat.h"

namespace
{
const tagQCODEC_ENTRY s_aCodec[] = {
    {QCODEC_H264, AV_CODEC_ID_H264, "H.264"},
    {QCODEC_MJPEG, AV_CODEC_ID_MJPEG, "MJPEG"},
    {QCODEC_STORED_H264, AV_CODEC_ID_H264, "H.264"},
    {QCODEC_STORED_MJPEG, AV_CODEC_ID_MJPEG, "MJPEG"},
};
} // namespace

const tagQCODEC_ENTRY* QFindCodec(BYTE byCodec)
{
    for (const tagQCODEC_ENTRY& entry : s_aCodec)
    {
        if (entry.byCodec == byCodec)
            return &entry;
    }
    return nullptr;
}

// Takes an int, so a code outside the byte range gives QCODEC_NONE instead of wrapping onto a
// known one.
BYTE QCanonicalCodec(int nCode)
{
    switch (nCode)
    {
        case QCODEC_H264:
        case QCODEC_STORED_H264:
            return QCODEC_H264;
        case QCODEC_MJPEG:
        case QCODEC_STORED_MJPEG:
            return QCODEC_MJPEG;
        default:
            return QCODEC_NONE;
    }
}
