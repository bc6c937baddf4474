// CRemoteControlTerminal: the remote setup page of the modem terminal of a site reached by phone
// (template 905). User-interface thread.
#pragma once

#include "afx/PropertySheet.h"
#include "devicesetup/RemoteSetupPage.h"

class CRemoteControlTerminal : public CRemoteSetupPage<CPropertyPage>
{
public:
    enum
    {
        IDD = 905
    };
    explicit CRemoteControlTerminal(UINT nIDTemplate = IDD);
};
