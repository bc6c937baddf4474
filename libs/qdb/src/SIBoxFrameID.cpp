/*
 * Turns GMT seconds into frame ids that hold a day number and the centisecond within that day, and
 * reads such an id back as a time.
 */
#include "qdb/SIBoxFrameID.h"

#include "QdbTrace.h"

CQTime CSIBoxFrameID::GetFrameTime() const
{
    return CQTime(LONG(QFrameIdDay(*this)), LONG(QFrameIdCSec(*this)));
}

tagBOX_FRAMEID2 QFrameIdFromGMT(DWORD dwGMTSeconds, DWORD dwCSec, DWORD dwCamera)
{
    // 90061 seconds and 5 centiseconds give DAY_OF_1970 + 1 and centisecond 3661 * 100 + 5 =
    // 366105.
    const DWORD dwDay = CQTime::DAY_OF_1970 + dwGMTSeconds / 86400;
    return QMakeFrameId(dwCamera, dwDay, (dwGMTSeconds % 86400) * 100 + dwCSec);
}

BOOL CSIBoxFrameID::Convert(const tagBOX_FRAMEID& oldId, const CQIFManager& /*siteInfo*/)
{
    // Older ids are GMT already; the site's zone only matters for showing them.
    if (oldId.byCamera >= QDB_MAX_CAMERA || oldId.byCSec > 99)
    {
        QdbTrace("older frame id refused: camera %u, centisecond %u", oldId.byCamera, oldId.byCSec);
        return FALSE;
    }
    *this = QFrameIdFromGMT(oldId.dwTime, oldId.byCSec, oldId.byCamera);
    return TRUE;
}
