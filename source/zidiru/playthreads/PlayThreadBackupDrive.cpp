/*
 * Plays a local data set through m_source, which the base receives by reference before it is
 * constructed, so the source is opened only in the constructor body. The class answers month
 * queries from the source's index and chooses by codec how a camera's first picture is reached.
 */
#include "playthreads/PlayThreadBackupDrive.h"

#include "qdb/QCodecTable.h"
#include "qdb/TotalIndexManager2.h"

CPlayThreadBackupDrive::CPlayThreadBackupDrive(CPlaybackConsole* pConsole, LPCSTR pszFolder,
                                               const GUID& suid, const CQIFManager* pSiteInfo,
                                               int bNowScreen)
    : CPlayThreadLocal(pConsole, m_source, pszFolder, suid, pSiteInfo,
                       bNowScreen ? SOURCE_KIND_NOWSCREEN : SOURCE_KIND_REMOVABLE)
{
    SetCreated(m_source.Create(pszFolder, suid, &m_siteInfo));
}

CPlayThreadBackupDrive::~CPlayThreadBackupDrive()
{
    // The thread must end here: m_source is destroyed before the base class that refers to it.
    EndThread();
}

int CPlayThreadBackupDrive::GetMonthInDay(const CQTime& month, int nValue, DWORD* pdwDayMask)
{
    const CTotalIndexManager2* pIndex = m_source.GetIndexManager();
    // A missing index or a nonzero search result both clear the mask, so the caller never reads
    // leftover days.
    if (!pIndex || pIndex->SearchMonthInDate(month, nValue, pdwDayMask) != 0)
        if (pdwDayMask)
            *pdwDayMask = 0;
    return 0;
}

int CPlayThreadBackupDrive::CatchUpKeyFrame(int nCamera)
{
    // Copied, because the current frame is freed below while its key id and own id are still
    // needed for the two reads.
    const CSIBoxIndex target = *m_pCurrentFrame->GetIndex();
    const BYTE byCodec = QCanonicalCodec(target.GetCodec());
    if (byCodec == QCODEC_H264)
        return CQThreadPlay::CatchUpKeyFrame(nCamera);
    if (byCodec != QCODEC_MJPEG)
        return 0;
    // A JPEG picture needs no other: its key frame is decoded once, then the frame itself.
    FreeCurrentFrame();
    int r = ReadFrame(READ_KEY_OF, CQTime(), int(QFrameIdCamera(target.keyId)), &target.keyId,
                      &m_pCurrentFrame);
    // An unreadable key frame is passed over and the target is still read; only a negative decode
    // result ends the catch-up.
    if (r == 0)
    {
        r = int(DecodeCurrentFrame(nCamera));
        FreeCurrentFrame();
        if (r < 0)
            return r;
    }
    else
        FreeCurrentFrame();
    r = ReadFrame(READ_AT_ID, CQTime(), nCamera, &target.id, &m_pCurrentFrame);
    if (r != 0)
        FreeCurrentFrame();
    return r;
}
