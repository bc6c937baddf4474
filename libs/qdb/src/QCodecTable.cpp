#include "qdb/QCodecTable.h"

#include "qdb/QDBFormat.h"

namespace
{
const tagQCODEC_ENTRY s_aCodec[] = {
    {QCODEC_H264, AV_CODEC_ID_H264, "H.264"},
    {QCODEC_MJPEG, AV_CODEC_ID_MJPEG, "MJPEG"},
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

BYTE QCodecOfDesignCode(int nCode)
{
    switch (nCode)
    {
        case QDESIGN_CODEC_H264:
        case QCODEC_H264:
            return QCODEC_H264;
        case QDESIGN_CODEC_MJPEG:
        case QCODEC_MJPEG:
            return QCODEC_MJPEG;
        default:
            return QCODEC_NONE;
    }
}
