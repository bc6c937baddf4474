// CRemoteSystem: the remote setup page of shutdown and restart schedules, video loss, watermark and
// display type (template 155). User-interface thread.
#pragma once

#include "ctrl/RestorePropertyPage.h"
#include "devicesetup/RemoteSetupPage.h"

class CRemoteSystem : public CRemoteSetupPage<CRestorePropertyPage>
{
public:
    enum
    {
        IDD = 155
    };
    explicit CRemoteSystem(UINT nIDTemplate = IDD);
};
