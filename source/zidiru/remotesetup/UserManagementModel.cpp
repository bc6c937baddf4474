/*
 * Holds what the user-management page knows of a server's users and turns its edits into requests.
 * Load fills the names, the default user and the automatic logout time, with a flag for each of
 * the latter two; Apply sends back just the values whose flag is set. Indexes are the server's own
 * user indexes, and m_names is kept in step with them. The requests go through m_pClient, and
 * without a client they end in a failure or an empty result. CheckDelete and DeleteUser are
 * separate steps, and the caller has to ask the first before the second.
 */
#include "remotesetup/UserManagementModel.h"

#include "session/UserAttributes.h"
#include "session/UserManagementClient.h"

#include <cerrno>
#include <cstdlib>

namespace
{
const char kLoadError[] = "Error Loading User!";
const char kIndent[] = "     ";
const char kLine[] = "\r\n";
// More users than this is no answer of a server.
constexpr int kMaxUsers = 4096;
} // namespace

// Leading blanks stay. Testing end before reading end - 1 covers empty text, and text of blanks
// alone comes out empty.
CString TrimUserText(const std::string& strText)
{
    size_t end = strText.size();
    while (end > 0 && (strText[end - 1] == ' ' || strText[end - 1] == '\r' ||
                       strText[end - 1] == '\n' || strText[end - 1] == '\t'))
        --end;
    return CString(strText.substr(0, end).c_str());
}

void CUserManagementModel::Load()
{
    // Everything is cleared before the client is tested, so a load without one leaves no users or
    // times from before.
    m_names.clear();
    m_nDefaultUser = 0;
    m_nLogoutMs = 0;
    m_bDefaultUserLoaded = FALSE;
    m_bLogoutLoaded = FALSE;
    if (!m_pClient)
        return;
    const int count = m_pClient->GetUserCount();
    for (int i = 0; i < count && i < kMaxUsers; ++i)
        m_names.push_back(TrimUserText(m_pClient->GetUserName(i)));
    m_bDefaultUserLoaded = m_pClient->ReadDefaultUser(&m_nDefaultUser);
    // A negative time counts as not loaded, and Apply then leaves the server's time alone.
    m_bLogoutLoaded = m_pClient->ReadLogoutTime(&m_nLogoutMs) && m_nLogoutMs >= 0;
    if (!m_bLogoutLoaded)
        m_nLogoutMs = 0;
}

// Whole minutes; the remainder is dropped, so one and a half minutes reads "1". Apply allows for
// this loss.
CString CUserManagementModel::MinutesText(int nMs)
{
    CString text;
    text.Format("%d", nMs / MS_PER_MINUTE);
    return text;
}

CUserManagementModel::LogoutCheck
CUserManagementModel::CheckLogoutMinutes(const CString& strMinutes, int* pnMs)
{
    // strtoll stops at the first character that is no digit, so "15x" reads as 15, and it takes a
    // sign, so "-5" ends as too small. errno is cleared because strtoll sets it on a range error
    // but does not reset it on success.
    const char* text = strMinutes.GetString();
    char* end = nullptr;
    errno = 0;
    const long long minutes = std::strtoll(text, &end, 10);
    if (end == text)
        return LOGOUT_TOO_SMALL; // no number reads as 0
    // Out of range of long long is far out of range of the logout.
    if (errno == ERANGE)
        return minutes > 0 ? LOGOUT_TOO_LARGE : LOGOUT_TOO_SMALL;
    const long long ms = minutes * MS_PER_MINUTE;
    if (minutes > MAX_LOGOUT_MS / MS_PER_MINUTE || ms > MAX_LOGOUT_MS)
        return LOGOUT_TOO_LARGE;
    if (ms < MIN_LOGOUT_MS)
        return LOGOUT_TOO_SMALL;
    *pnMs = int(ms);
    return LOGOUT_OK;
}

// The logout time and the default user are handled independently: a time refused by the check is
// not sent, but the default user still is.
CUserManagementModel::tagAPPLYRESULT
CUserManagementModel::Apply(BOOL bLogoutDisabled, const CString& strMinutes, int nDefaultUser)
{
    tagAPPLYRESULT result;
    if (!m_pClient)
    {
        result.bFailed = TRUE;
        return result;
    }
    // A time that never came stays the server's: nothing stands in for it.
    int ms = 0;
    // The text is compared with what the stored time would show. If it is untouched, the exact
    // milliseconds go back, neither cut to whole minutes nor checked against the limits.
    const BOOL unchanged =
        !bLogoutDisabled && m_nLogoutMs > 0 && strMinutes == MinutesText(m_nLogoutMs);
    if (unchanged)
        ms = m_nLogoutMs;
    else if (!bLogoutDisabled && m_bLogoutLoaded)
        result.logout = CheckLogoutMinutes(strMinutes, &ms);
    // With logout disabled, ms is still 0 here, and that 0 is what the server gets.
    if (m_bLogoutLoaded && result.logout == LOGOUT_OK)
    {
        if (m_pClient->SetAutoLogoutTime(ms))
            m_nLogoutMs = ms;
        else
            result.bFailed = TRUE;
    }
    if (m_bDefaultUserLoaded && nDefaultUser >= 0)
    {
        if (m_pClient->SetDefaultUser(nDefaultUser))
            m_nDefaultUser = nDefaultUser;
        else
            result.bFailed = TRUE;
    }
    (void)m_pClient->WriteLog(); // older servers know no log: nothing to tell the operator
    return result;
}

// The first rule that matches decides the answer, so the logged-in user who is also the default is
// reported as logged in.
CUserManagementModel::DeleteCheck CUserManagementModel::CheckDelete(int nIndex)
{
    if (nIndex < 0 || !m_pClient)
        return DELETE_NO_SELECTION;
    // Both names without trailing blanks: a padded name is still the user logged in.
    const CString me = TrimUserText(m_pClient->LoggedInAs());
    const CString name = TrimUserText(m_pClient->GetUserName(nIndex));
    if (name == me)
        return DELETE_LOGGED_IN;
    // The user at index 0 is taken as the administrator. IDs are compared, not indexes.
    if (m_pClient->GetUserID(0) == m_pClient->GetUserID(nIndex))
        return DELETE_ADMIN;
    if (nIndex == m_pClient->GetDefaultUser())
        return DELETE_DEFAULT;
    return DELETE_OK;
}

// The server deletes by ID, so the index is translated first. The name goes once the server has
// agreed, and later names move down one: after deleting 2, the old 3 is 2.
BOOL CUserManagementModel::DeleteUser(int nIndex)
{
    if (!m_pClient || nIndex < 0 || !m_pClient->DeleteUser(m_pClient->GetUserID(nIndex)))
        return FALSE;
    if (nIndex < int(m_names.size()))
        m_names.erase(m_names.begin() + nIndex);
    return TRUE;
}

BOOL CUserManagementModel::SetDefaultUser(int nIndex)
{
    if (!m_pClient || nIndex < 0 || !m_pClient->SetDefaultUser(nIndex))
        return FALSE;
    // Set after the server accepted it, so a refusal leaves the earlier default in place.
    m_nDefaultUser = nIndex;
    return TRUE;
}

std::string CUserManagementModel::GetUserAttributes(int nIndex)
{
    return m_pClient && nIndex >= 0 ? m_pClient->GetUserAttributes(nIndex) : std::string();
}

CString CUserManagementModel::AttributesText(const std::string& strReply,
                                             const CString& strUserName,
                                             const std::vector<CString>& functionNames,
                                             const CString& strUserCaption,
                                             const CString& strFunctionsCaption,
                                             const CString& strCamerasCaption)
{
    CUserAttributes attributes;
    if (!attributes.Parse(strReply))
        return kLoadError;
    CString text = strUserCaption + strUserName + kLine + kLine + strFunctionsCaption + kLine;
    // An allowed function beyond the end of functionNames still gets its line, holding the indent
    // alone.
    for (int f = 0; f < FUNCTIONS; ++f)
        if (attributes.IsFunctionAllowed(f))
            text +=
                kIndent + (f < int(functionNames.size()) ? functionNames[f] : CString()) + kLine;
    text += CString(kLine) + strCamerasCaption + kLine;
    for (int c = 0; c < CAMERAS; ++c)
        if (attributes.IsCameraAllowed(c))
        {
            // Cameras count from 0 inside and from 1 in the text: camera 0 reads "Position 1".
            CString line;
            line.Format("Position %d", c + 1);
            text += kIndent + line + kLine;
        }
    return text;
}
