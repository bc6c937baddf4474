// CRemoteHardwareSetup: the remote setup page of the hardware of sites older than "4.120 Alpha4"
// (template 1006). User-interface thread.
#pragma once

#include "ctrl/RestorePropertyPage.h"
#include "devicesetup/RemoteSetupPage.h"

class CRemoteHardwareSetup : public CRemoteSetupPage<CRestorePropertyPage>
{
public:
    enum
    {
        IDD = 1006
    };
    explicit CRemoteHardwareSetup(UINT nIDTemplate = IDD);
};
