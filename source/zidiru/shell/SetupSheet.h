// The local setup sheet: the station's own settings (About, General, Modem and Etc. pages),
// opened by the connection controller for the console's Setup command while no site is
// connected. No Apply and no Help button. UI thread.
#pragma once

#include "afx/AfxWin.h"
#include "afx/PropertySheet.h"
#include "shell/SetupAbout.h"
#include "shell/SetupGeneral.h"
#include "shell/SetupModem.h"
#include "shell/SetupOthers.h"

class CSetupSheet : public CPropertySheet
{
    DECLARE_DYNAMIC(CSetupSheet)
public:
    static constexpr const char* DEFAULT_CAPTION = "Setup";

    CSetupSheet(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    CSetupSheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CSetupSheet(CWnd* pParentWnd);

    // TRUE keeps the General page's automated-reconnection controls disabled.
    void SetReconnectLock(BOOL bLock);

    BOOL OnInitDialog() override;

    CSetupAbout m_about;
    CSetupGeneral m_general;
    CSetupModem m_modem;
    CSetupOthers m_others;

private:
    void AddPages();
};
