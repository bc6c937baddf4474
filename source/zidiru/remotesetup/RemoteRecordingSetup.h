// CRemoteRecordingSetup: the remote setup page of frame rates, resolutions and qualities per camera
// (template 1024). User-interface thread.
#pragma once

#include "ctrl/RestorePropertyPage.h"
#include "devicesetup/RemoteSetupPage.h"

class CRemoteRecordingSetup : public CRemoteSetupPage<CRestorePropertyPage>
{
public:
    enum
    {
        IDD = 1024
    };
    explicit CRemoteRecordingSetup(UINT nIDTemplate = IDD);
};
