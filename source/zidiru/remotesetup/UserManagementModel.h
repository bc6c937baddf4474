// CUserManagementModel: what the user management page asks of the site's user-management server
// and decides from its answers, apart from its window: the users, the default user and the
// automatic logout time, the checks before a user is deleted, and the text of a user's
// permissions. User-interface thread.
#pragma once

#include "afx/String.h"
#include "session/UserAttributes.h"

#include <string>
#include <vector>

class CUserManagementClient;

class CUserManagementModel
{
public:
    static constexpr int FUNCTIONS = CUserAttributes::FUNCTIONS;
    static constexpr int CAMERAS = CUserAttributes::CAMERAS;
    static constexpr int ATTRIBUTE_LENGTH = CUserAttributes::LENGTH;
    // The automatic logout lies between one minute and three hours.
    static constexpr int MS_PER_MINUTE = 60000;
    static constexpr int MIN_LOGOUT_MS = 6000;
    static constexpr int MAX_LOGOUT_MS = 180 * MS_PER_MINUTE;

    enum LogoutCheck
    {
        LOGOUT_OK,
        LOGOUT_TOO_LARGE, // more than 180 minutes
        LOGOUT_TOO_SMALL  // less than a minute, or no number
    };
    enum DeleteCheck
    {
        DELETE_OK,
        DELETE_NO_SELECTION,
        DELETE_LOGGED_IN, // the user who is logged in
        DELETE_ADMIN,     // the first user
        DELETE_DEFAULT    // the default user
    };
    // What the Setup button did.
    struct tagAPPLYRESULT
    {
        LogoutCheck logout = LOGOUT_OK;
        BOOL bFailed = FALSE; // the server refused or did not answer a change
    };

    explicit CUserManagementModel(CUserManagementClient* pClient) : m_pClient(pClient) {}

    // Reads the users (names without trailing blanks), the default user and the logout time.
    void Load();
    const std::vector<CString>& GetUserNames() const { return m_names; }
    int GetDefaultUser() const { return m_nDefaultUser; }
    int GetLogoutTime() const { return m_nLogoutMs; }
    // Whether the server's answer came: a setting that did not is never sent.
    BOOL IsDefaultUserLoaded() const { return m_bDefaultUserLoaded; }
    BOOL IsLogoutTimeLoaded() const { return m_bLogoutLoaded; }
    // The minutes box's text of a logout time.
    static CString MinutesText(int nMs);

    // The minutes of the box in milliseconds, without overflow (*pnMs untouched on a fault).
    static LogoutCheck CheckLogoutMinutes(const CString& strMinutes, int* pnMs);
    // The Setup button: the logout time (none when disabled), then in every case the default
    // user and the server's log; a setting that did not load is left as the server has it. Minutes
    // as loaded send the server's own time back, parts of a minute included.
    tagAPPLYRESULT Apply(BOOL bLogoutDisabled, const CString& strMinutes, int nDefaultUser);

    // Whether the user at the index may be deleted, by the names as the server gives them.
    DeleteCheck CheckDelete(int nIndex);
    // Deletes the user at the index on the server; the lists follow only on success.
    BOOL DeleteUser(int nIndex);
    // After a deletion: the default user as the page's combo box now shows it.
    BOOL SetDefaultUser(int nIndex);

    // The attributes box's text of a user: the reply of the server, its name and the function
    // names; "Error Loading User!" unless the reply holds exactly 52 characters.
    static CString AttributesText(const std::string& strReply, const CString& strUserName,
                                  const std::vector<CString>& functionNames,
                                  const CString& strUserCaption, const CString& strFunctionsCaption,
                                  const CString& strCamerasCaption);
    std::string GetUserAttributes(int nIndex);

private:
    CUserManagementClient* m_pClient;
    std::vector<CString> m_names;
    int m_nDefaultUser = 0;
    int m_nLogoutMs = 0;
    BOOL m_bDefaultUserLoaded = FALSE;
    BOOL m_bLogoutLoaded = FALSE;
};

// A text without its trailing blanks and line ends, as the server's replies are compared.
CString TrimUserText(const std::string& strText);
