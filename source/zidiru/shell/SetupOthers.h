// The Etc. page of the local setup sheet: the program password, the network port settings and
// the date display format of the main console. UI thread.
#pragma once

#include "afx/AfxWin.h"
#include "afx/PropertySheet.h"

class CSetupOthers : public CPropertyPage
{
    DECLARE_DYNAMIC(CSetupOthers)
public:
    enum
    {
        IDD = 130,
        IDC_MODEM_ATTENTION = 1003,
        IDC_PASSWORD = 1004,
        IDC_HELP_BUTTON = 1005,
        IDC_CLOCK_LABEL = 1141,
        IDC_DATE_FORMAT = 1220,
        IDC_NETWORK_PORTS = 1279,
    };
    // The date formats by index, as "\DATA\Clockformat.dat" keeps it.
    static constexpr const char* DATE_FORMATS[] = {"YYYY/MM/DD", "MM/DD/YYYY", "DD/MM/YYYY"};
    // Under the working folder; the console reads it when it starts.
    static constexpr const char* DATE_FORMAT_FILE = "/DATA/Clockformat.dat";

    CSetupOthers();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnPasswordChange();
    void OnNetworkPorts();

protected:
    DECLARE_MESSAGE_MAP()
};
