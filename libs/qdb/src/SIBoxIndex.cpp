#include "qdb/SIBoxIndex.h"

#include "qdb/SIBoxFrameID.h"

#include "QdbTrace.h"

BOOL CSIBoxIndex::Convert(const tagBOX_INDEX& oldIndex, const CQIFManager& siteInfo)
{
    CSIBoxFrameID frameId;
    CSIBoxFrameID keyId;
    if (!frameId.Convert(oldIndex.id, siteInfo) || !keyId.Convert(oldIndex.keyId, siteInfo))
        return FALSE;
    if (oldIndex.dwVideoLength > QFRAME_MAX_VIDEO || oldIndex.dwAudioLength > QFRAME_MAX_AUDIO)
    {
        QdbTrace("older index refused: picture %u or sound %u bytes", oldIndex.dwVideoLength,
                 oldIndex.dwAudioLength);
        return FALSE;
    }
    tagBOX_INDEX2& index = *this;
    index = tagBOX_INDEX2{};
    dwBoxPos = oldIndex.dwBoxPos;
    id = frameId;
    this->keyId = keyId;
    dwVideoLength = oldIndex.dwVideoLength;
    dwAudioLength = oldIndex.dwAudioLength;
    wWidth = oldIndex.wWidth;
    wHeight = oldIndex.wHeight;
    dwFrameNo = oldIndex.wFrameNo;
    dwFlags = oldIndex.dwFlags;
    dwPicture = oldIndex.dwVideoLength != 0;
    byCodec = oldIndex.byCodec;
    byFrameType = oldIndex.byFrameType;
    return TRUE;
}
