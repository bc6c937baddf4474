// The connection controller as the session pool and the automatic reconnection use it: connect
// the current session slot to a LAN site and log in.
#pragma once

#include "session/SiteReconnector.h"

#include <string>

class CSiteConnector : public CSiteReconnector
{
public:
    // Ports a site record leaves unset.
    static constexpr int DEFAULT_CONTROL_PORT = 8080;
    static constexpr int DEFAULT_VIDEO_PORT = 8081;
    // Result of a failed connect or login.
    static constexpr int CONNECT_FAILED = -2;

    // Connects the current slot's session to the site and logs in; the slot's site data takes
    // the record, and with automatic reconnection on the site is listed for it. 0 when
    // connected, negative otherwise.
    int Reconnect(tagSITEINFO* pSite) override;

protected:
    int ConnectCurrentSlot(const tagSITEINFO& site, int nVideoPort);
};
