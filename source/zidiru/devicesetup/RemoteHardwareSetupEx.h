// CRemoteHardwareSetupEx: the remote setup page of the cameras, sensors, control outputs, pan/tilt
// receivers and external monitor of sites from "4.120 Alpha4" on (template 1019). User-interface
// thread.
#pragma once

#include "ctrl/RestorePropertyPage.h"
#include "devicesetup/RemoteSetupPage.h"

class CRemoteHardwareSetupEx : public CRemoteSetupPage<CRestorePropertyPage>
{
public:
    enum
    {
        IDD = 1019
    };
    explicit CRemoteHardwareSetupEx(UINT nIDTemplate = IDD);
};
