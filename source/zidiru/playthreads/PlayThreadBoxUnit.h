// Plays a backup data set ("<drive>\Qdb\BACKUP\<site id>") through CRCBoxUnitSearch2.
#pragma once

#include "playthreads/PlayThreadLocal.h"
#include "qdb/RCBoxUnitSearch2.h"

class CPlayThreadBoxUnit : public CPlayThreadLocal
{
public:
    static constexpr int SOURCE_KIND = 1003;

    // The site information is copied; the folder is the data set's.
    CPlayThreadBoxUnit(CPlaybackConsole* pConsole, LPCSTR pszFolder, const GUID& suid,
                       const CQIFManager* pSiteInfo);
    ~CPlayThreadBoxUnit() override;

private:
    CRCBoxUnitSearch2 m_source;
};
