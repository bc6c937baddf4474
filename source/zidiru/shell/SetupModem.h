// The Modem page of the local setup sheet: the line type (telephone line or LAN), the installed
// modem shown for information, and the DDNS client program. UI thread.
#pragma once

#include "afx/AfxWin.h"
#include "afx/PropertySheet.h"
#include "session/ModemConfig.h"
#include "session/ModemEnumerator.h"

class CRasDialer;
class CSetupSheet;

class CSetupModem : public CPropertyPage
{
    DECLARE_DYNAMIC(CSetupModem)
public:
    enum
    {
        IDD = 1002,
        IDC_MODEM_NAME = 1011,
        IDC_TYPE_BOX = 1136,
        IDC_INIT_STRING = 1179,
        IDC_MODEM_PORT = 1180,
        IDC_NAME_LABEL = 1184,
        IDC_LINE_PSTN = 2062,
        IDC_LINE_ISDN = 2064,
        IDC_LINE_LEASED = 2066,
        IDC_LINE_LAN = 2068,
        IDC_DDNS = 3116,
        IDC_INIT_LABEL = 64614,
        IDC_PORT_LABEL = 64615,
    };
    static constexpr const char* DDNS_TITLE = "DDNS Client";
    static constexpr const char* DDNS_PROGRAM = "DDNSClient.exe";

    CSetupModem();

    void SetSheet(CSetupSheet* pSheet) { m_pSetupSheet = pSheet; }
    // The connection controller's dialer, whose phonebook entry names the modem in use.
    void SetRasDialer(CRasDialer* pDialer) { m_pRasDialer = pDialer; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnTelephoneLine();
    void OnLanLine();
    void OnDdns();

    int m_nLineType = -1;
    BYTE m_bChanged = 0;
    BYTE m_bLan = 0;

private:
    void EnableModemFields(BOOL bEnable);
    void ChooseLine(int nLineType);

    CModemConfig m_modemConfig;
    CModemEnumerator m_modems;
    CSetupSheet* m_pSetupSheet = nullptr;
    CRasDialer* m_pRasDialer = nullptr;

protected:
    DECLARE_MESSAGE_MAP()
};
