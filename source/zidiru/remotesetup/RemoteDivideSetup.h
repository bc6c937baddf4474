// CRemoteDivideSetup: the remote setup page of the site monitor's screen divisions (template 1020).
// User-interface thread.
#pragma once

#include "afx/PropertySheet.h"
#include "devicesetup/RemoteSetupPage.h"

class CRemoteDivideSetup : public CRemoteSetupPage<CPropertyPage>
{
public:
    enum
    {
        IDD = 1020
    };
    explicit CRemoteDivideSetup(UINT nIDTemplate = IDD);
};
