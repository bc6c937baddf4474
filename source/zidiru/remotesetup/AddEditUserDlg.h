// The Add/Edit user dialog of a user-managed site: creates a user, or changes a user's password,
// permitted functions and cameras, on the site's user-management server (the current slot's
// client). Opened by the user-management page, which it tells of the change. UI thread.
//
// An edited user is found once, by its index in the page's list, when the dialog opens: the
// user's id and attributes are read then, and the save writes to that id, so a list that changed
// on the server meanwhile cannot turn the save onto another user.
#pragma once

#include "afx/AfxWin.h"
#include "afx/Dialog.h"
#include "session/UserAttributes.h"

class CUserListOwner;
class CUserManagementClient;

class CAddEditUserDlg : public CDialog
{
public:
    enum
    {
        IDD = 186,
        IDC_USER_NAME = 2125,
        IDC_PASSWORD = 2126,
        IDC_CONFIRM = 2127,
        IDC_USER_LABEL = 3235,
        IDC_PASSWORD_LABEL = 3236,
        IDC_CONFIRM_LABEL = 3237,
        IDC_CHANGE_PASSWORD = 3248,
        IDC_FUNCTIONS = 3233,
        IDC_CAMERAS = 3234,
        IDC_ALL_FUNCTIONS = 3239,
        IDC_ALL_CAMERAS = 3238,
        IDC_SAVE = 1228,
        IDC_CANCEL = 3247,
        IDC_RESTORE = 1632,
        IDC_IDENTIFICATION_BOX = 3229,
        IDC_FUNCTIONS_BOX = 3230,
        IDC_CAMERAS_BOX = 3231,
    };

    explicit CAddEditUserDlg(CWnd* pParent = nullptr);

    // -1 adds a new user; otherwise the index of the user in the page's list.
    void SetUserIndex(int nIndex) { m_nUserIndex = nIndex; }
    void SetUserList(CUserListOwner* pUserList) { m_pUserList = pUserList; }

    BOOL OnInitDialog() override;
    void OnSave();
    void OnRestore();
    void OnCheckAllFunctions();
    void OnCheckAllCameras();
    void OnChangePassword();
    void OnCancelButton();

    CCheckListBox m_functions;
    CCheckListBox m_cameras;

protected:
    DECLARE_MESSAGE_MAP()

private:
    BOOL IsAdding() const { return m_nUserIndex < 0; }
    void SetTexts();
    void ApplyAttributes();
    // Shows the server's reason for a refused request; FALSE when the request was refused.
    BOOL Accepted(BOOL bResult);
    // The server's count of function or camera names, as far as the list has items.
    int ListCount(int nServerCount, const CCheckListBox& list) const;
    int FunctionCount() const;
    int CameraCount() const;
    static void SetChecks(CCheckListBox& list, int nCount, UINT nCheck);

    int m_nUserIndex = -1;
    // The edited user's id, read with its attributes when the dialog opens.
    int m_nUserId = -1;
    CUserManagementClient* m_pClient = nullptr;
    CUserListOwner* m_pUserList = nullptr;
    CUserAttributes m_loaded;
    CString m_strUserName;
    int m_nCameraCount = 0;
};
