// CRemoteCurrentScreen: the remote setup page of the current screen options (template 131).
// User-interface thread.
#pragma once

#include "afx/PropertySheet.h"
#include "devicesetup/RemoteSetupPage.h"

class CRemoteCurrentScreen : public CRemoteSetupPage<CPropertyPage>
{
public:
    enum
    {
        IDD = 131
    };
    explicit CRemoteCurrentScreen(UINT nIDTemplate = IDD);
};
