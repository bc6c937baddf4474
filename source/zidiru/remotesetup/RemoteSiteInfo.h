// CRemoteSiteInfo: the remote setup page of the site's description and clock (template 1011).
// User-interface thread.
#pragma once

#include "ctrl/RestorePropertyPage.h"
#include "devicesetup/RemoteSetupPage.h"

class CRemoteSiteInfo : public CRemoteSetupPage<CRestorePropertyPage>
{
public:
    enum
    {
        IDD = 1011
    };
    explicit CRemoteSiteInfo(UINT nIDTemplate = IDD);
};
