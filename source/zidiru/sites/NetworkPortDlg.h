// "Network Port Setting": the station's port numbers in the registry and the user-management port
// file, shown with defaults filled in. OK saves the user-management port on its own, then the
// rows once they are checked (all present, all different, all 1..65535). Run modally from the
// Etc. page of the local setup. UI thread.
#pragma once

#include "afx/AfxWin.h"
#include "afx/Dialog.h"

#include <array>
#include <string>

class CNetworkPortDlg : public CDialog
{
public:
    enum
    {
        IDD = 292,
        ROWS = 9,
        UPGRADE_ROW = 2,
        IDC_USER_MGMT_PORT = 2134,
    };
    // The edit of each row, top to bottom.
    static constexpr std::array<UINT, ROWS> ROW_EDITS = {2125, 2126, 2127, 2128, 2129,
                                                         2130, 2131, 2133, 2132};

    explicit CNetworkPortDlg(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL IsValid() const { return m_bValid; }
    static int UserMgmtPortFromText(const std::string& text);

private:
    int m_bValid = 0;
    std::array<CString, ROWS> m_strEntered;
    std::array<CString, ROWS> m_strShown;
};
