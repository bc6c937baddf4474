// CRemoteEtcSetup: the remote setup page of restart and the screen-divide mode (template 129).
// User-interface thread.
#pragma once

#include "afx/PropertySheet.h"
#include "devicesetup/RemoteSetupPage.h"
#include "devicesetup/SetupPageSkin.h"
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
        IDC_SEND = 1013,          // hidden: nothing to send on this page
        IDC_HELP_BUTTON = 1005,   // no topic of its own
        IDC_TRANSFER_FILE = 1000, // hidden: it only picks a file
    };
    explicit CRemoteEtcSetup(UINT nIDTemplate = IDD);

    // The file the transfer button last picked (empty: none).
    const CString& GetTransferPath() const { return m_strTransferPath; }

protected:
    BOOL OnInitDialog() override;
    void OnRestartSite();
    void OnDivisionChange();
    // The station's own setup sheet, modal, through the console.
    void OnLocalSetup();
    // Picks a file to transfer; nothing goes to the site.
    void OnTransferFile();
    DECLARE_MESSAGE_MAP()

private:
    std::vector<CEtcSetupModel::tagDIVISION> m_divisions;
    CString m_strTransferPath;
    // Send (or Setup), Close and Help in the skin's looks.
    CSkinButton m_aPageButtons[CSkinLayout::PAGE_BUTTONS];
};
