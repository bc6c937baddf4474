/*
 * Opens the data set once m_source is constructed, and on destruction ends the thread before
 * closing the source under it.
 */
#include "playthreads/PlayThreadBoxUnit.h"

CPlayThreadBoxUnit::CPlayThreadBoxUnit(CPlaybackConsole* pConsole, LPCSTR pszFolder,
                                       const GUID& suid, const CQIFManager* pSiteInfo)
    : CPlayThreadLocal(pConsole, m_source, pszFolder, suid, pSiteInfo, SOURCE_KIND)
{
    SetCreated(m_source.Create(pszFolder, suid, &m_siteInfo));
}

CPlayThreadBoxUnit::~CPlayThreadBoxUnit()
{
    EndThread();
    m_source.Close();
}
