// CRemoteCopyright: the remote setup page of the product information (template 1023).
// User-interface thread.
#pragma once

#include "afx/PropertySheet.h"
#include "devicesetup/RemoteSetupPage.h"

class CRemoteCopyright : public CRemoteSetupPage<CPropertyPage>
{
public:
    enum
    {
        IDD = 1023
    };
    explicit CRemoteCopyright(UINT nIDTemplate = IDD);
};
