// "New Site insert": adds a site to a directory list, or edits one, in the group the operator
// picks; keeps the station's auto-connect site and the auto-login file. The caller (the site
// tree) owns the list, rebuilds its tree and saves the file when IsListChanged. UI thread.
#pragma once

#include "afx/AfxWin.h"
#include "afx/Dialog.h"
#include "sites/ExpandableDlg.h"
#include "session/SiteInfo.h"

#include <functional>
#include <string>
#include <vector>

class CSiteEditDlg : public CExpandableDlg
{
public:
    enum
    {
        IDD = 150
    };
    // Asks the operator for the user name and password of the automatic login (the login dialog
    // in its save mode); false when cancelled.
    using LoginQuestion = std::function<bool(std::string& user, std::string& password)>;

    explicit CSiteEditDlg(CWnd* pParent = nullptr);

    void SetSiteList(std::vector<tagSITECINFO>* pList) { m_pList = pList; }
    void SetEditMode(int nMode) { m_nMode = nMode; }
    void SetPhoneMode(int nPhone) { m_nPhoneMode = nPhone; }
    void SetEditedSite(int nIndex, int nGroupIndex)
    {
        m_nEditedIndex = nIndex;
        m_nGroupIndex = nGroupIndex;
    }
    void SetLoginQuestion(LoginQuestion question) { m_askLogin = std::move(question); }

    BOOL IsListChanged() const { return m_bChanged; }
    const CString& GetCode() const { return m_strCode; }
    const CString& GetName() const { return m_strName; }
    CString GetAddress() const { return m_strStoredAddress; }
    const CString& GetPassword() const { return m_strConfirm; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnAddGroup();
    void OnEditPorts();

    enum
    {
        IDC_NAME = 1242,
        IDC_CODE = 1023,
        IDC_CONFIRM = 1015,
        IDC_PASSWORD = 1014,
        IDC_ADDRESS = 1241,
        IDC_GROUP = 1239,
        IDC_ADD_GROUP = 1240,
        IDC_AUTO_CONNECT = 3185,
        IDC_EDIT_PORTS = 3246,
        IDC_FOLD_MARKER = 3262,
        IDC_LEGACY_TOGGLE = 3,
    };

protected:
    DECLARE_MESSAGE_MAP()

private:
    // A refused field: the message, the focus there, the dialog stays open.
    void Refuse(const char* key, UINT nFocus);
    int SelectedGroupIndex() const;

    std::vector<tagSITECINFO>* m_pList = nullptr;
    int m_nMode = 0;
    int m_nPhoneMode = 0;
    int m_nEditedIndex = -1;
    int m_nGroupIndex = -1;
    BOOL m_bChanged = FALSE;
    BOOL m_bAutoConnect = FALSE;
    BOOL m_bWasAutoConnect = FALSE;
    tagSITECINFO m_autoConnect{};
    CString m_strControlPort, m_strVideoPort, m_strUserMgmtPort;
    CString m_strName, m_strAddress, m_strCode, m_strConfirm, m_strPassword;
    CString m_strStoredAddress;
    LoginQuestion m_askLogin;
};
