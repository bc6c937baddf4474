/*
 * Opens a local data set through CReadController2, with a zero GUID when there is no site
 * information.
 */
#include "qdb/RCZidiruLocalSearch2.h"

int CRCZidiruLocalSearch2::Create(LPCSTR pszFolder, const CQIFManager* pSiteInfo)
{
    const GUID suid = pSiteInfo ? pSiteInfo->GetSiteInformation()->siteSUID : GUID{};
    return CReadController2::Create(pszFolder, suid, pSiteInfo);
}
