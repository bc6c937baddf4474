// CRemoteHardwareSetup: the remote setup page of the hardware of sites older than "4.120 Alpha4"
// (template 1006): no pan/tilt models, presets or VOUT2; each sensor row of the oldest sites
// carries an automatic on and off time. User-interface thread.
#pragma once

#include "devicesetup/HardwareSetupPage.h"

class CRemoteHardwareSetup : public CHardwareSetupPage
{
public:
    enum
    {
        IDD = 1006
    };
    explicit CRemoteHardwareSetup(UINT nIDTemplate = IDD);
    // The next Send runs whenever it comes (a new sheet's page).
    static void ForgetLastSend() { s_dwLastSend = 0; }
    // Sites up to this version text keep the sensors' on and off times; later ones the alarm
    // radios.
    static constexpr const char* LAST_SENSOR_TIMES_VERSION =
        CHardwareSetupModel::LAST_SENSOR_TIMES_VERSION;

protected:
    BOOL OnInitDialog() override;
    DWORD& LastSendTick() override { return s_dwLastSend; }
    void ShowSensorTimes() override;
    void ReadSensorTimes() override;
    void HideSensorRowExtras(int nRow) override;

private:
    static DWORD s_dwLastSend;
};
