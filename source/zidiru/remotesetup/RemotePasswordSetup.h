// CRemotePasswordSetup: the remote setup page of the setup levels' rights and passwords
// (template 224). The sheet does not add it. User-interface thread.
#pragma once

#include "afx/PropertySheet.h"
#include "devicesetup/RemoteSetupPage.h"

class CRemotePasswordSetup : public CRemoteSetupPage<CPropertyPage>
{
public:
    enum
    {
        IDD = 224
    };
    explicit CRemotePasswordSetup(UINT nIDTemplate = IDD);
};
