/*
 * Keeps the code and flags of a calling site and acts on the messages it sends unasked.
 * DispatchSiteMessage has COlderSiteMessages pick the deciding keyword, then reports to the
 * console, plays a sound or calls a virtual hook of the link. An emergency message sets both flags
 * and stores the site code, from which the folder methods build their paths; ForgetSiteCall undoes
 * that. A critical section guards the code, while the flags are atomic.
 */
#include "session/OlderSiteLink.h"

#include "session/OlderSiteMessages.h"
#include "session/OlderSiteConsole.h"
#include "session/ServiceManager.h"

#include "afx/SingleLock.h"
#include "win/Path.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/statvfs.h>

namespace
{
// A site's files are not kept on a drive this close to full (in MB).
constexpr unsigned long long MIN_FREE_MB = 5;
constexpr unsigned long long BYTES_PER_MB = 1048576ull;
} // namespace

COlderSiteLink::COlderSiteLink() : m_bSiteCall(FALSE), m_bEmergency(FALSE) {}

std::string COlderSiteLink::GetSiteCode() const
{
    CSingleLock lock(&m_csSiteCode, TRUE);
    return m_strSiteCode;
}

void COlderSiteLink::SetSiteCode(const std::string& strCode)
{
    CSingleLock lock(&m_csSiteCode, TRUE);
    m_strSiteCode = strCode;
}

void COlderSiteLink::ForgetSiteCall()
{
    SetSiteCode("");
    m_bSiteCall = FALSE;
    m_bEmergency = FALSE;
}

std::string COlderSiteLink::GetSiteRemoteFolder() const
{
    return COlderSiteMessages::WorkingFolder() + "\\Remote\\" +
           CServiceManager::SiteFolderName(GetSiteCode());
}

std::string COlderSiteLink::GetSiteDataFolder() const
{
    return SiteDataFolderOf(GetSiteCode());
}

std::string COlderSiteLink::SiteDataFolderOf(const std::string& strSiteCode)
{
    std::string strWork = COlderSiteMessages::WorkingFolder();
    // A working folder of "C:\Work" gives drive "C:" and data folder "C:\Data"; without a drive
    // letter the data folder is "\Data".
    std::string strDrive = strWork.size() >= 2 && strWork[1] == ':' ? strWork.substr(0, 2) : "";
    std::string strData = strDrive + "\\Data";
    struct statvfs vfs
    {
    };
    std::string strRoot = win::NativePath(strDrive.empty() ? std::string("\\") : strDrive + "\\");
    if (::statvfs(strRoot.c_str(), &vfs) != 0)
        return std::string(); // unknown free space counts as full
    // Whole megabytes, rounded down, so 6 MB is the least that passes: with 4096-byte units, 1535
    // free ones give 5 and are refused, 1536 give 6.
    unsigned long long nFreeMb =
        static_cast<unsigned long long>(vfs.f_bavail) * vfs.f_frsize / BYTES_PER_MB;
    if (nFreeMb <= MIN_FREE_MB)
        return std::string();
    std::string strFolder;
    // The code becomes a folder name; one that JoinSafeName refuses gives the same empty result as
    // a full drive.
    if (!win::JoinSafeName(strData, strSiteCode.c_str(), strFolder))
        return std::string();
    win::MakeFolders(win::NativePath(strFolder));
    return strFolder;
}

std::string COlderSiteLink::LoginText(const char* pszPassword, const char* pszNumber)
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_mon counts from 0, hence the 1: number "100" in March gives 100 + 2 + 1 + 12345 = 12448.
    // A missing number counts as 0.
    const int nValue = (pszNumber && *pszNumber ? std::atoi(pszNumber) : 0) + local.tm_mon + 1 +
                       OLDER_LOGIN_ADDEND;
    char szValue[16];
    std::snprintf(szValue, sizeof(szValue), "%.5d", nValue);
    return std::string(pszPassword ? pszPassword : "") + szValue;
}

void COlderSiteLink::DispatchSiteMessage(const char* pszText)
{
    using Msg = COlderSiteMessages;
    const char* pszAt = nullptr;
    switch (Msg::Find(pszText, &pszAt))
    {
        case Msg::KEY_CONTI:
            OnContinueAsked();
            break;
        case Msg::KEY_BSANG:
        case Msg::KEY_DOORS:
        case Msg::KEY_POWER:
            HandleEmergency(pszAt);
            break;
        case Msg::KEY_ADATA:
            Msg::ReportOutputs(pszAt);
            // Find settles on ADATA before it looks for VERSION, so a version in the same text has
            // to be picked up here.
            if (const char* pszVersion = std::strstr(pszText, "VERSION"))
                OnSiteVersion(pszVersion);
            break;
        case Msg::KEY_PTCON:
            Msg::ReportPtzAux(pszAt);
            break;
        case Msg::KEY_SEN:
            // The link may claim the text as a file start first. Otherwise the two characters
            // after the keyword are the sound number, so "SEN03" asks for sound 3.
            if (!TakeFileStart())
                Msg::PlayMessageSound(Msg::DecimalOf(Msg::Field(pszAt, 3, 2)));
            break;
        case Msg::KEY_VERSION:
            OnSiteVersion(pszAt);
            break;
        default:
            break;
    }
}

void COlderSiteLink::HandleEmergency(const char* pszText)
{
    m_bSiteCall = TRUE;
    m_bEmergency = TRUE;
    AnswerEmergency();
    const std::string strCode = COlderSiteMessages::EmergencySiteCode(pszText);
    SetSiteCode(strCode);
    // The code and folder are in place before the window is notified, so its handler can use them.
    // An empty code makes no folder, yet the call is still reported.
    if (!strCode.empty())
        COlderSiteMessages::MakeDayFolder(GetSiteRemoteFolder());
    NotifyMainWindow(SITE_CONNECTING_EMERGENCY);
    COlderSiteMessages::PlayEmergencySound();
}
