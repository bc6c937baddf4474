// CUserManagementPage: the remote setup page of the users of a user-managed site (template 5150).
// User-interface thread.
#pragma once

#include "afx/PropertySheet.h"
#include "devicesetup/RemoteSetupPage.h"

class CUserManagementPage : public CRemoteSetupPage<CPropertyPage>
{
public:
    enum
    {
        IDD = 5150
    };
    explicit CUserManagementPage(UINT nIDTemplate = IDD);
};
