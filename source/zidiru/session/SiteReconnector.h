// What the automatic reconnection asks of the connection controller: connect the current
// session slot to a LAN site again and log in. The controller implements it; the session layer
// reaches it through the console's GetSiteConnector.
#pragma once

#include "session/SiteInfo.h"

class CSiteReconnector
{
public:
    virtual ~CSiteReconnector() = default;

    // User-interface thread: connects the current slot's session to the site and logs in. 0 when
    // connected, negative otherwise.
    virtual int Reconnect(tagSITEINFO* pSite) = 0;
};
