#include "sites/UserManagementLogin.h"

#include "afx/AfxWin.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/UserManagementClient.h"
#include "sites/AutoLoginFile.h"
#include "sites/SiteFiles.h"
#include "sites/UserLoginDlg.h"
#include "win/Path.h"

#include <filesystem>
#include <memory>

namespace
{
// Sites from this version on check their operators against a user-management server.
constexpr int kFirstUserManagedVersion = 5;
// Digits beyond these cannot change the answer (any such version is user-managed) and could
// overflow.
constexpr int kMaxVersionDigits = 6;

// Puts a new client (or none) in the slot; the slot's old client goes once it is out of the
// table, outside the pool lock (closing its connection may take a moment).
void ReplaceClient(int nSlot, std::unique_ptr<CUserManagementClient> client)
{
    std::unique_ptr<CUserManagementClient> old;
    {
        CSessionPoolLock lock;
        old.reset(g_apUserMgmtClient[nSlot]);
        g_apUserMgmtClient[nSlot] = client.release();
    }
}

void Box(CWnd* pOwner, const std::string& text, const char* caption)
{
    ::MessageBox(pOwner ? pOwner->GetSafeHwnd() : nullptr, text.c_str(), caption, MB_OK);
}
} // namespace

int LeadingVersionNumber(const std::string& version)
{
    int number = 0;
    for (size_t i = 0; i < version.size() && i < kMaxVersionDigits; ++i)
    {
        if (version[i] < '0' || version[i] > '9')
            break;
        number = number * 10 + (version[i] - '0');
    }
    return number;
}

int LogInToUserManagement(CWnd* pConsole, const std::string& address, int nPort, int nResult,
                          const std::function<void()>& hideSiteOutputs)
{
    // Only a site that is connected has an operator to log in.
    const int slot = g_nCurrentSite;
    if (nResult != CONNECT_RESULT_DONE || slot < 0 || slot >= MAX_SITE_SLOTS || !g_pServiceManager)
        return nResult;
    const auto refuse = [&]
    {
        if (hideSiteOutputs)
            hideSiteOutputs();
        return CONNECT_RESULT_NO_LOGIN;
    };

    if (LeadingVersionNumber(g_pServiceManager->GetSiteVersion()) >= kFirstUserManagedVersion)
    {
        g_abUserMgmtSite[slot] = TRUE;
        ReplaceClient(slot, nullptr);
        ReplaceClient(slot, std::make_unique<CUserManagementClient>(address, nPort));
        if (!g_apUserMgmtClient[slot]->IsConnected())
        {
            nResult = refuse();
            Box(pConsole, "Could not connect to user management on the server!",
                "Connection Error!");
            return nResult;
        }
    }
    else
    {
        // A client left in the slot belongs to the site connected there before: this site's
        // operator must not be logged in, or checked, against that site's server.
        ReplaceClient(slot, nullptr);
        g_abUserMgmtSite[slot] = FALSE;
        return nResult;
    }

    CUserManagementClient* pClient = g_apUserMgmtClient[slot];
    bool showDialog = false;
    std::string user, password;
    if (!std::filesystem::exists(win::NativePath(sitefiles::AUTO_LOGIN)) ||
        !ReadAutoLoginFile(sitefiles::AUTO_LOGIN, user, password))
        showDialog = true;
    else
    {
        const BOOL bLoggedIn = pClient->Login(user, password);
        password.assign(password.size(), '\0');
        if (!bLoggedIn)
        {
            Box(pConsole,
                "Auto login user name and password is incorrect\n" + pClient->ErrorReason(),
                "Login Failed");
            showDialog = true;
        }
    }
    if (showDialog)
    {
        CUserLoginDlg dlg;
        dlg.DoModal();
        // Cancelled, or the dialog could not even open: either way nobody is logged in.
        if (!dlg.IsLoggedIn())
        {
            nResult = refuse();
            Box(pConsole, "Login Failed", "What should you do now?");
        }
    }
    return nResult;
}
