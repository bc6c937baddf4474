/*
 * Carries an index record from its older layout into the current one, and between memory and its
 * wire form. Convert checks both frame ids and both lengths before it writes a member, so a
 * refused record leaves the object as it was.
 */
#include "qdb/SIBoxIndex.h"

#include "qdb/SIBoxFrameID.h"

#include "QdbTrace.h"

#include <cstring>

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
    // The local keyId hides the member of the same name, hence this->.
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

void CSIBoxIndex::ToWire(BYTE* pWire) const
{
    memcpy(pWire, static_cast<const tagBOX_INDEX2*>(this), QINDEX_WIRE_FIELDS);
    memset(pWire + QINDEX_WIRE_FIELDS, 0, QINDEX_WIRE_SIZE - QINDEX_WIRE_FIELDS);
}

void CSIBoxIndex::FromWire(const BYTE* pWire)
{
    // Clearing first leaves zero in whatever lies beyond the QINDEX_WIRE_FIELDS bytes copied.
    tagBOX_INDEX2& index = *this;
    index = tagBOX_INDEX2{};
    memcpy(&index, pWire, QINDEX_WIRE_FIELDS);
}
