// Connects the current session slot to simulated sites: a site record's code picks the
// simulator, whose ports replace the record's.
#pragma once

#include "SiteSimProcess.h"

#include "sites/SiteConnector.h"

#include <atomic>
#include <map>
#include <string>

class SimConnector : public CSiteConnector
{
public:
    std::map<std::string, SiteSimProcess*> sites;
    std::atomic<int> attempts{0};

    int Reconnect(tagSITEINFO* pSite) override
    {
        ++attempts;
        auto it = sites.find(pSite->szSiteCode);
        if (it == sites.end())
            return CONNECT_FAILED;
        tagSITEINFO site = *pSite;
        site.wControlPort = static_cast<WORD>(it->second->ControlPort());
        return ConnectCurrentSlot(site, it->second->VideoPort());
    }
};
