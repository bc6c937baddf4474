// CRemoteHardwareSetupEx: the remote setup page of the cameras, sensors, control outputs, pan/tilt
// receivers and external monitor of sites from "4.120 Alpha4" on (template 1019). User-interface
// thread.
#pragma once

#include "devicesetup/HardwareSetupPage.h"

class CRemoteHardwareSetupEx : public CHardwareSetupPage
{
public:
    enum
    {
        IDD = 1019
    };
    explicit CRemoteHardwareSetupEx(UINT nIDTemplate = IDD);
    // The next Send runs whenever it comes (a new sheet's page).
    static void ForgetLastSend() { s_dwLastSend = 0; }

protected:
    DWORD& LastSendTick() override { return s_dwLastSend; }

private:
    static DWORD s_dwLastSend;
};
