/*
 * Answers a setup page's questions about the current site's model, the console's camera capacity
 * and the hardware record, preferring what the site context already holds to a new load from the
 * site.
 */
#include "remotesetup/SiteCameras.h"

#include "devicesetup/RemoteSetupConsole.h"
#include "devicesetup/SetupSite.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"

int CurrentSiteModel()
{
    return g_pSiteContext ? g_pSiteContext->m_nSiteModel : 0;
}

BOOL ConsoleSupports32Cameras()
{
    return g_pRemoteSetupConsole && g_pRemoteSetupConsole->Supports32Cameras();
}

BOOL GetSiteHardware(CSetupSite* pSite, tagHWSETUP* pHardware)
{
    *pHardware = tagHWSETUP{};
    if (g_pSiteContext && g_pSiteContext->IsHardwareSetupLoaded())
    {
        *pHardware = g_pSiteContext->GetHardwareSetup();
        return TRUE;
    }
    // Whatever a failed load left in the record is zeroed again below.
    if (pSite && pSite->LoadSetup(ST_cfgHardware, pHardware))
        return TRUE;
    *pHardware = tagHWSETUP{};
    return FALSE;
}
