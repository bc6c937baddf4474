// CUserManagementPage: the remote setup page of the users of a user-managed site (template 5150):
// the users with their permitted functions and cameras, adding, editing and deleting them, the
// default user and the automatic logout, all on the site's user-management server. Its Setup
// button sends the logout and the default user; the sheet never applies the page.
// User-interface thread.
#pragma once

#include "afx/PropertySheet.h"
#include "devicesetup/RemoteSetupPage.h"
#include "devicesetup/SetupPageSkin.h"
#include "remotesetup/UserListOwner.h"
#include "remotesetup/UserManagementModel.h"

#include <vector>

class CUserManagementClient;

class CUserManagementPage : public CRemoteSetupPage<CPropertyPage>, public CUserListOwner
{
public:
    enum
    {
        IDD = 5150,
        IDC_SETUP = 1003,
        IDC_HELP_BUTTON = 1005,
        IDC_ADD_USER = 1632,
        IDC_DEFAULT_USER = 1717,
        IDC_MINUTES = 2125,
        IDC_ATTRIBUTES_FRAME = 3224,
        IDC_DELETE_USER = 3225,
        IDC_EDIT_USER = 3226,
        IDC_USER_LIST = 3243,
        IDC_ATTRIBUTES = 3246,
        IDC_LOGOUT_CAPTION = 3254,
        IDC_NO_LOGOUT = 3256,
        IDC_DEFAULT_CAPTION = 3257,
    };
    // The client of the site's slot (not owned; null: every request fails).
    explicit CUserManagementPage(CUserManagementClient* pClient = nullptr, UINT nIDTemplate = IDD);

    BOOL OnInitDialog() override;
    // The Setup button: the logout time and the default user.
    void OnSetup();
    void OnDeleteUser();
    void OnAddUser();
    void OnEditUser();
    void OnUserSelected();
    void OnNoLogoutClicked();

    // What the Add/Edit user dialog asks of the page.
    CString GetFunctionName(int nFunction) const override;
    CString GetUserListEntry(int nIndex) const override;
    void AddUserToLists(const CString& strName) override;
    void UpdateUserInLists(const CString& strName, int nIndex) override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void SetTexts();
    void FillLists();
    void ShowLogout();
    void RunUserDialog(int nIndex);
    void Message(const CString& strText, UINT nType = MB_OK);

    CUserManagementModel m_model;
    std::vector<CString> m_functionNames;
    // Send (or Setup), Close and Help in the skin's looks.
    CSkinButton m_aPageButtons[CSkinLayout::PAGE_BUTTONS];
};
