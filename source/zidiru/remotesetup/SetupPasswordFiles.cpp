/*
 * Brings single files of the site into the session's remote folder and reads them back as a level
 * name or a rights array. FetchRightsFile builds on FetchSiteFile, which removes the local copy
 * both before a download and after a failed one. ReadSetupLevel downloads nothing itself, so a
 * fetch has to come first for its answer to be current. RunPasswordWork stands apart and moves
 * slow work off the calling thread.
 */
#include "remotesetup/SetupPasswordFiles.h"

#include "afx/PumpingWait.h"
#include "devicesetup/RemoteSetupConsole.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "tools/QProfile.h"
#include "win/Path.h"

#include <cstdio>
#include <cstring>

const char* const SETUP_LEVEL1_TEXT = "User3";
const char* const SETUP_LEVEL2_TEXT = "User1";
const char* const SETUP_LEVEL3_TEXT = "User2";

namespace
{
// The download size class of the site's small files.
constexpr int kSmallFileClass = 4096;
const char kRightsWaitCaption[] = "Password Setup download!!";
const char kWaitAnimation[] = "\\Data\\findcomp.avi";
} // namespace

std::string SitePasswordFilePath()
{
    return g_pServiceManager ? g_pServiceManager->GetRemoteFolder() + SITE_PASSWORD_FILE
                             : std::string();
}

CString ReadSetupLevel()
{
    const std::string path = SitePasswordFilePath();
    if (path.empty())
        return SETUP_LEVEL1_TEXT;
    CQProfile profile(CQProfile::SITE_PASSWORD_FILE);
    profile.SetProfileName(path.c_str());
    return profile.GetProfileStringA("init", "User", SETUP_LEVEL1_TEXT);
}

BOOL FetchSiteFile(CSetupSite& site, CWnd* pWaitOver, LPCSTR pszName, LPCSTR pszWaitCaption)
{
    const std::string folder = site.GetRemoteFolder();
    if (folder.empty())
        return FALSE;
    const std::string local = folder + pszName;
    std::remove(win::NativePath(local).c_str());
    // Remembered so that the popup is hidden below only when this call brought it up; without a
    // console the download runs with no popup.
    const BOOL shown = g_pRemoteSetupConsole &&
                       g_pRemoteSetupConsole->ShowWaitPopup(
                           pWaitOver, pszWaitCaption, 0, win::NativePath(kWaitAnimation).c_str());
    const BOOL fetched = site.DownloadFile(pszName, kSmallFileClass);
    if (shown)
        g_pRemoteSetupConsole->HideWaitPopup();
    if (!fetched)
        std::remove(win::NativePath(local).c_str()); // a partial copy is no copy
    return fetched;
}

BOOL FetchRightsFile(CSetupSite& site, CWnd* pWaitOver, LPCSTR pszName,
                     BYTE (&abRights)[RIGHTS_SIZE])
{
    // Zeroed before the first return, so a failed download leaves no rights from an earlier level
    // in the array.
    std::memset(abRights, 0, sizeof abRights);
    if (!FetchSiteFile(site, pWaitOver, pszName, kRightsWaitCaption))
        return FALSE;
    return ReadRightsFile(site.GetRemoteFolder() + pszName, abRights);
}

void RunPasswordWork(CWnd* pInputWnd, const std::function<void()>& work)
{
    // A window still enabled would take a second OK under the first one's check.
    const bool disable = pInputWnd && pInputWnd->m_hWnd && pInputWnd->IsWindowEnabled();
    if (disable)
        pInputWnd->EnableWindow(FALSE);
    AfxRunWhilePumping(work);
    // Messages ran during the work, so the window may be gone by now and its handle is tested
    // again. A window that was already disabled on entry stays disabled.
    if (disable && pInputWnd->m_hWnd)
        pInputWnd->EnableWindow(TRUE);
}
