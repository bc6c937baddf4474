/*
 * Sends a setup action to the site's event log with the user level that made it, taking the level
 * from the console or "Unknown" without one.
 */
#include "devicesetup/SetupAudit.h"

#include "devicesetup/RemoteSetupConsole.h"
#include "session/ServiceManager.h"

CString SetupAuditLevel()
{
    return g_pRemoteSetupConsole ? g_pRemoteSetupConsole->GetUserLevelName() : CString("Unknown");
}

BOOL WriteSetupAudit(CServiceManager* pSession, const CString& strLevel, LPCSTR pszMessage)
{
    // The session is tested first because the other two tests read through it.
    if (!pSession || pSession->m_LogOptions.nRemoteSetup == 0 || !pSession->SupportsRemoteLog())
        return FALSE;
    return pSession->WriteSiteLog(strLevel, "Zididi", CServiceManager::GetLocalAddress().c_str(),
                                  "Setup", pszMessage);
}

BOOL WriteSetupAudit(CServiceManager* pSession, LPCSTR pszMessage)
{
    return WriteSetupAudit(pSession, SetupAuditLevel(), pszMessage);
}
