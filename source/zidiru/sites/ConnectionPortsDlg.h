// "Connection Ports Edit": the control, video and user-management port of a site entry as texts.
// The site edit dialog runs it modally. UI thread.
#pragma once

#include "afx/AfxWin.h"
#include "afx/Dialog.h"

class CConnectionPortsDlg : public CDialog
{
public:
    enum
    {
        IDD = 184
    };
    explicit CConnectionPortsDlg(CWnd* pParent = nullptr);

    void SetControlPort(const CString& text) { m_strControlPort = text; }
    void SetVideoPort(const CString& text) { m_strVideoPort = text; }
    void SetUserMgmtPort(const CString& text) { m_strUserMgmtPort = text; }
    const CString& GetControlPort() const { return m_strControlPort; }
    const CString& GetVideoPort() const { return m_strVideoPort; }
    const CString& GetUserMgmtPort() const { return m_strUserMgmtPort; }

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    DECLARE_MESSAGE_MAP()

private:
    CString m_strControlPort, m_strVideoPort, m_strUserMgmtPort;
};
