#include "qdb/SIhBoxFileIndex.h"

#include "qdb/SIBoxFrameID.h"
#include "win/TextField.h"

#include "QdbTrace.h"

BOOL CSIhBoxFileIndex::Convert(const tagBOX_FILE_INDEXHDR& oldHeader, CQIFManager& /*siteInfo*/)
{
    if (oldHeader.dwMagic != QBOXHDR_MAGIC)
    {
        QdbTrace("older box header refused: magic %08x", oldHeader.dwMagic);
        return FALSE;
    }
    tagBOX_FILE_INDEXHDR2& header = *this;
    header = tagBOX_FILE_INDEXHDR2{};
    dwMagic = QBOXHDR2_MAGIC;
    dwBoxID = oldHeader.dwBoxID;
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
