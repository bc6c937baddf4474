/*
 * Converts a box file's header between its older form, which keeps times as GMT seconds, and the
 * current one, which keeps them as frame ids. Both directions copy the counts, sizes and camera
 * mask unchanged and rebuild the times, camera by camera where needed. The older form has no room
 * for centiseconds in its times, so going to it and back rounds each time down to a whole second.
 */
#include "qdb/SIhBoxFileIndex.h"

#include "qdb/SIBoxFrameID.h"
#include "win/TextField.h"

#include "QdbTrace.h"

#include <algorithm>

namespace
{
// GMT seconds of a frame id, the inverse of QFrameIdFromGMT without the centiseconds.
DWORD GMTOfFrameId(const tagBOX_FRAMEID2& id)
{
    // Signed 64-bit arithmetic lets a day before 1970 go negative here instead of wrapping to a
    // huge value; the clamp below then makes it 0.
    const int64_t days = int64_t(QFrameIdDay(id)) - CQTime::DAY_OF_1970;
    // Day DAY_OF_1970 + 1 with centisecond 366105 gives 86400 + 3661 = 90061.
    const int64_t seconds = days * 86400 + QFrameIdCSec(id) / 100;
    return DWORD(std::clamp<int64_t>(seconds, 0, 0xFFFFFFFF));
}
} // namespace

BOOL CSIhBoxFileIndex::Convert(const tagBOX_FILE_INDEXHDR& oldHeader,
                               const CQIFManager& /*siteInfo*/)
{
    // Checked before the object is reset, so a refused header leaves the current contents alone.
    if (oldHeader.dwMagic != QBOXHDR_MAGIC)
    {
        QdbTrace("older box header refused: magic %08x", oldHeader.dwMagic);
        return FALSE;
    }
    *this = CSIhBoxFileIndex();
    dwBoxID = oldHeader.dwBoxID;
    // The box's own ends belong to no single camera, so both ids carry camera 0.
    start = QFrameIdFromGMT(oldHeader.dwStartTime, 0, 0);
    end = QFrameIdFromGMT(oldHeader.dwEndTime, 0, 0);
    dwCameraMask = oldHeader.dwCameraMask;
    dwFrameCount = oldHeader.dwFrameCount;
    dwIndexCount = oldHeader.dwIndexCount;
    dwDataSize = oldHeader.dwDataSize;
    for (DWORD camera = 0; camera < QDB_MAX_CAMERA; ++camera)
    {
        adwCameraFrames[camera] = oldHeader.adwCameraFrames[camera];
        aCameraFirst[camera] = QFrameIdFromGMT(oldHeader.adwCameraFirst[camera], 0, camera);
        aCameraLast[camera] = QFrameIdFromGMT(oldHeader.adwCameraLast[camera], 0, camera);
    }
    // The older field may lack its terminating zero.
    win::SetTextField(
        szSiteCode, sizeof(szSiteCode),
        win::GetTextField(oldHeader.szSiteCode, sizeof(oldHeader.szSiteCode)).c_str());
    return TRUE;
}

void CSIhBoxFileIndex::ConvertToOld(tagBOX_FILE_INDEXHDR& oldHeader) const
{
    oldHeader = tagBOX_FILE_INDEXHDR{};
    oldHeader.dwMagic = QBOXHDR_MAGIC;
    oldHeader.dwBoxID = dwBoxID;
    oldHeader.dwStartTime = GMTOfFrameId(start);
    oldHeader.dwEndTime = GMTOfFrameId(end);
    oldHeader.dwCameraMask = dwCameraMask;
    oldHeader.dwFrameCount = dwFrameCount;
    oldHeader.dwIndexCount = dwIndexCount;
    oldHeader.dwDataSize = dwDataSize;
    for (DWORD camera = 0; camera < QDB_MAX_CAMERA; ++camera)
    {
        oldHeader.adwCameraFrames[camera] = adwCameraFrames[camera];
        oldHeader.adwCameraFirst[camera] = GMTOfFrameId(aCameraFirst[camera]);
        oldHeader.adwCameraLast[camera] = GMTOfFrameId(aCameraLast[camera]);
    }
    win::SetTextField(oldHeader.szSiteCode, sizeof(oldHeader.szSiteCode),
                      win::GetTextField(szSiteCode, sizeof(szSiteCode)).c_str());
}
