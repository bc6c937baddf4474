// CRemoteEtcSetup: the remote setup page of restart and the screen-divide mode (template 129).
// User-interface thread.
#pragma once

#include "afx/PropertySheet.h"
#include "devicesetup/RemoteSetupPage.h"
#include "remotesetup/EtcSetupModel.h"

#include <vector>

class CRemoteEtcSetup : public CRemoteSetupPage<CPropertyPage>
{
public:
    enum
    {
        IDD = 129,
        IDC_RESTART_SITE = 1001,
        IDC_DIVISION_LABEL = 1191,
        IDC_DIVISION = 1192,
        IDC_LOCAL_SETUP = 1009,
    };
    explicit CRemoteEtcSetup(UINT nIDTemplate = IDD);

protected:
    BOOL OnInitDialog() override;
    void OnRestartSite();
    void OnDivisionChange();
    // The station's own setup sheet, modal, through the console.
    void OnLocalSetup();
    DECLARE_MESSAGE_MAP()

private:
    std::vector<CEtcSetupModel::tagDIVISION> m_divisions;
};
