// "Reenter password": the operator types a network drive's password a second time; OK only
// when both are the same. User-interface thread.
#pragma once

#include "afx/Dialog.h"

#include <string>

class CReenterPasswordDlg : public CDialog
{
public:
    enum
    {
        IDD = 145,
        IDC_PASSWORD = 2084,
        MAX_PASSWORD = 8, // the site keeps at most 8 characters
    };

    explicit CReenterPasswordDlg(CWnd* pParent);
    ~CReenterPasswordDlg() override;
    // The password the second typing must match.
    void SetExpected(const std::string& password) { m_strExpected = password; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    std::string m_strExpected;
};
