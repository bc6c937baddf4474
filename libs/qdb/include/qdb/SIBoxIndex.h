// Index of one frame: the head of every frame record (see tagBOX_INDEX2).
#pragma once

#include "qdb/QDBFormat.h"
#include "tools/QTime.h"

class CQIFManager;

class CSIBoxIndex : public tagBOX_INDEX2
{
public:
    DWORD GetCamera() const { return QFrameIdCamera(id); }
    DWORD GetDay() const { return QFrameIdDay(id); }
    DWORD GetCSec() const { return QFrameIdCSec(id); }
    BYTE GetCodec() const { return byCodec; }
    BYTE GetAudioFormat() const { return byAudioFormat; }
    BYTE GetFrameType() const { return byFrameType; }
    BOOL IsKeyFrame() const { return byFrameType == QFRAME_TYPE_KEY; }
    BOOL IsAudioFrame() const { return (dwFlags & QINDEX_FLAG_AUDIO) != 0; }
    BOOL HasPicture() const { return dwPicture != 0; }
    CQTime GetFrameTime() const { return CQTime(LONG(GetDay()), LONG(GetCSec())); }

    // From the index of a site older than "4.030". The record size, version and magic are left
    // for CQFrame2::Build. FALSE (with a trace) for a damaged index.
    BOOL Convert(const tagBOX_INDEX& oldIndex, const CQIFManager& siteInfo);

    // The entry as an index list (310) carries it: QINDEX_WIRE_SIZE bytes (see QDBFormat.h).
    void ToWire(BYTE* pWire) const;
    // From such an entry; what the wire does not carry (magic, watermark) is left zero.
    void FromWire(const BYTE* pWire);
};

static_assert(sizeof(CSIBoxIndex) == sizeof(tagBOX_INDEX2));
