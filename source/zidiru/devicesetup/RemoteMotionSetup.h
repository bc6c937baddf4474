// CRemoteMotionSetup: the remote setup page of motion detection, its recording and control output
// (template 112). User-interface thread.
#pragma once

#include "ctrl/RestorePropertyPage.h"
#include "devicesetup/RemoteSetupPage.h"

class CRemoteMotionSetup : public CRemoteSetupPage<CRestorePropertyPage>
{
public:
    enum
    {
        IDD = 112
    };
    explicit CRemoteMotionSetup(UINT nIDTemplate = IDD);
};
