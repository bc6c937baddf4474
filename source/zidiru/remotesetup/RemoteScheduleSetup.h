// CRemoteScheduleSetup: the remote setup page of the weekly recording schedule and holidays
// (template 134). User-interface thread.
#pragma once

#include "afx/PropertySheet.h"
#include "devicesetup/RemoteSetupPage.h"

class CRemoteScheduleSetup : public CRemoteSetupPage<CPropertyPage>
{
public:
    enum
    {
        IDD = 134
    };
    explicit CRemoteScheduleSetup(UINT nIDTemplate = IDD);
};
