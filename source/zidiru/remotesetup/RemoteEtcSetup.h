// CRemoteEtcSetup: the remote setup page of restart and the screen-divide mode (template 129).
// User-interface thread.
#pragma once

#include "afx/PropertySheet.h"
#include "devicesetup/RemoteSetupPage.h"

class CRemoteEtcSetup : public CRemoteSetupPage<CPropertyPage>
{
public:
    enum
    {
        IDD = 129
    };
    explicit CRemoteEtcSetup(UINT nIDTemplate = IDD);
};
