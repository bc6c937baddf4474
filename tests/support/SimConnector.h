// Connects the current session slot to simulated sites without the connecting dialog: a site
// record's code picks the simulator, whose ports replace the record's; then logs in and lists the
// site for automatic reconnection as a connect does.
#pragma once

#include "SiteSimProcess.h"

#include "session/AutoReconnectManager.h"
#include "session/ServiceManager.h"
#include "session/SessionConsole.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "setup/SetupRecords.h"
#include "sites/SiteConnector.h"

#include <atomic>
#include <cstring>
#include <map>
#include <string>

class SimConnector : public CSiteConnector
{
public:
    static constexpr int CONNECT_FAILED = -2;
    std::map<std::string, SiteSimProcess*> sites;
    std::atomic<int> attempts{0};
    // Where the sessions put their live pictures (null: each keeps its own, as no live view runs).
    CFrameQueue* frameQueue = nullptr;

    int Reconnect(tagSITEINFO* pSite) override
    {
        ++attempts;
        auto it = sites.find(pSite->szSiteCode);
        if (it == sites.end())
            return CONNECT_FAILED;
        return ConnectCurrentSlot(*pSite, it->second->ControlPort(), it->second->VideoPort(),
                                  frameQueue);
    }

private:
    static int ConnectCurrentSlot(const tagSITEINFO& site, int nControlPort, int nVideoPort,
                                  CFrameQueue* pFrameQueue)
    {
        CServiceManager* pSession = g_pServiceManager;
        if (!pSession)
            return CONNECT_FAILED;
        std::string address(site.szAddress, strnlen(site.szAddress, sizeof site.szAddress));
        std::string code(site.szSiteCode, strnlen(site.szSiteCode, sizeof site.szSiteCode));
        if (g_pSiteContext && g_pSiteContext->m_pSiteInfo)
            *g_pSiteContext->m_pSiteInfo = site;
        pSession->SetConnecting();
        int result = 0;
        if (pSession->Connect(address.c_str(), nVideoPort, nControlPort, code.c_str(),
                              pFrameQueue) != 0)
            result = CONNECT_FAILED;
        else if (pSession->Login(code.c_str(), std::to_string(site.wPassword).c_str()) != 1)
        {
            pSession->Disconnect();
            result = CONNECT_FAILED;
        }
        // As the connection controller does: the session's copy of the log options.
        if (result == 0 && (!pSession->SupportsRemoteLog() ||
                            !pSession->LoadSetupFromSite(&pSession->m_LogOptions, ST_cfgLogOption)))
            pSession->m_LogOptions = tagLOGOPTION{};
        pSession->ClearConnecting();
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
};
