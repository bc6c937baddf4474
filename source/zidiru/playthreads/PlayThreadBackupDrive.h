// Plays a recorder's removable disk ("<drive>\Qdb\<site id>") or the live pictures the station
// stored ("<drive>\Qdb\NOWSCREEN\<site id>") through CRCBackupDriveSearch2.
#pragma once

#include "playthreads/PlayThreadLocal.h"
#include "qdb/RCBackupDriveSearch2.h"

class CPlayThreadBackupDrive : public CPlayThreadLocal
{
public:
    static constexpr int SOURCE_KIND_REMOVABLE = 1004;
    static constexpr int SOURCE_KIND_NOWSCREEN = 1002;

    // bNowScreen 1: the station's stored live pictures (the console then asks the decoders for
    // ChangeDecompressType (121, 202)), 0: a removable disk.
    CPlayThreadBackupDrive(CPlaybackConsole* pConsole, LPCSTR pszFolder, const GUID& suid,
                           const CQIFManager* pSiteInfo, int bNowScreen);
    ~CPlayThreadBackupDrive() override;

    // The days of the month from the data set's index; no index: none, and success.
    int GetMonthInDay(const CQTime& month, int nValue, DWORD* pdwDayMask) override;

protected:
    // A camera's first picture after a jump: H.264 is decoded up from its key frame, a JPEG
    // camera shows its key frame's picture first, other codecs show the frame as it is.
    int CatchUpKeyFrame(int nCamera) override;

private:
    CRCBackupDriveSearch2 m_source;
};
