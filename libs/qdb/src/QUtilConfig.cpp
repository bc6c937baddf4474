#include "qdb/QUtilConfig.h"

#include "qdb/QIFManager.h"
#include "win/TextField.h"

#include <string>

BOOL CQUtilConfig::WriteQDBSiteInfo(LPCSTR pszFolder, const GUID& suid, LPCSTR pszSiteCode,
                                    LPCSTR pszSiteVersion, LPCSTR pszProgramVersion,
                                    const void* /*pReserved1*/, const void* /*pReserved2*/,
                                    int /*nReserved*/)
{
    if (!pszFolder)
        return FALSE;
    tagQDBSITEINFORMATION_3 info = CQIFManager::NewSiteInformation();
    info.siteSUID = suid;
    win::SetTextField(info.szSiteCode, sizeof(info.szSiteCode), pszSiteCode);
    win::SetTextField(info.szSiteVersion, sizeof(info.szSiteVersion), pszSiteVersion);
    win::SetTextField(info.szProgramVersion, sizeof(info.szProgramVersion), pszProgramVersion);
    CQIFManager manager;
    return manager.WriteQIF((std::string(pszFolder) + "\\qsInfo.qif").c_str(), &info);
}
