// Index of one frame: the head of every frame record (see tagBOX_INDEX2).
#pragma once

#include "qdb/QDBFormat.h"

class CSIBoxIndex : public tagBOX_INDEX2
{
public:
    DWORD GetCamera() const { return QFrameIdCamera(id); }
    DWORD GetDay() const { return QFrameIdDay(id); }
    DWORD GetCSec() const { return QFrameIdCSec(id); }
    BYTE GetCodec() const { return byCodec; }
    BYTE GetFrameType() const { return byFrameType; }
    BOOL IsKeyFrame() const { return byFrameType == QFRAME_TYPE_KEY; }
    BOOL IsAudioFrame() const { return (dwFlags & QINDEX_FLAG_AUDIO) != 0; }
    BOOL HasPicture() const { return dwPicture != 0; }
};

static_assert(sizeof(CSIBoxIndex) == sizeof(tagBOX_INDEX2));
