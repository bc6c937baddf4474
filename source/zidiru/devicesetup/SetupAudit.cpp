#include "devicesetup/SetupAudit.h"

#include "devicesetup/RemoteSetupConsole.h"
#include "session/ServiceManager.h"

BOOL WriteSetupAudit(CServiceManager* pSession, LPCSTR pszMessage)
{
    if (!pSession || pSession->m_LogOptions.nRemoteSetup == 0 || !pSession->SupportsRemoteLog())
        return FALSE;
    const CString level =
        g_pRemoteSetupConsole ? g_pRemoteSetupConsole->GetUserLevelName() : CString("Unknown");
    return pSession->WriteSiteLog(level, "Zididi", CServiceManager::GetLocalAddress().c_str(),
                                  "Setup", pszMessage);
}
