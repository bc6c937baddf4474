#include "sites/SiteConnector.h"

#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "session/AutoReconnectManager.h"
#include "session/SessionConsole.h"

#include <cstring>

int CSiteConnector::Reconnect(tagSITEINFO* pSite)
{
    if (!pSite)
        return CONNECT_FAILED;
    return ConnectCurrentSlot(*pSite, DEFAULT_VIDEO_PORT);
}

int CSiteConnector::ConnectCurrentSlot(const tagSITEINFO& site, int nVideoPort)
{
    CServiceManager* pSession = g_pServiceManager;
    if (!pSession)
        return CONNECT_FAILED;
    std::string address(site.szAddress, strnlen(site.szAddress, sizeof site.szAddress));
    std::string code(site.szSiteCode, strnlen(site.szSiteCode, sizeof site.szSiteCode));
    if (g_pSiteContext && g_pSiteContext->m_pSiteInfo)
        *g_pSiteContext->m_pSiteInfo = site;
    int controlPort = site.wControlPort ? site.wControlPort : DEFAULT_CONTROL_PORT;
    // While connecting, a failing link is the connect's to report, not a lost site.
    pSession->SetConnecting();
    int result = 0;
    if (pSession->Connect(address.c_str(), nVideoPort, controlPort, code.c_str(), nullptr) != 0)
        result = CONNECT_FAILED;
    else if (pSession->Login(code.c_str(), std::to_string(site.wPassword).c_str()) != 1)
    {
        pSession->Disconnect();
        result = CONNECT_FAILED;
    }
    pSession->ClearConnecting();
    // A connected site is listed for automatic reconnection, with no failure counted.
    CSessionConsole* pConsole = g_pMainDlgLink;
    if (result == 0 && pConsole && pConsole->GetAutoReconnect().IsEnabled())
    {
        tagRECONNECTSITE entry{};
        entry.site = site;
        if (g_pSiteContext)
            entry.dwLiveCameraMask = g_pSiteContext->m_dwShownCameras;
        pConsole->GetAutoReconnect().AddSite(&entry, 0);
    }
    return result;
}
