// CRemoteModemSetup: the remote setup page of emergency call-out and the live stream bandwidth
// (template 1021). User-interface thread.
#pragma once

#include "ctrl/RestorePropertyPage.h"
#include "devicesetup/RemoteSetupPage.h"

class CRemoteModemSetup : public CRemoteSetupPage<CRestorePropertyPage>
{
public:
    enum
    {
        IDD = 1021
    };
    explicit CRemoteModemSetup(UINT nIDTemplate = IDD);
};
