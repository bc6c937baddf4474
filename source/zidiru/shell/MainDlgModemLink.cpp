// The older links' notices to the console (message 0x23A4): the picture a calling site sends
// over the modem line, the calling site in the title, the no-site look when the call ends, and
// the transfer progress bar. User-interface thread.
#include "shell/MainDlg.h"

#include "live/VideoViewDlg.h"
#include "session/CommDrv.h"
#include "session/CommM.h"
#include "session/OlderSiteConsole.h"
#include "session/SessionConsole.h"
#include "session/SessionPool.h"
#include "win/Path.h"

#include <strings.h>

#include <cstring>
#include <ctime>
#include <string>

namespace
{
// The video view's mode that copies each picture; the only one a file receive leaves alone.
constexpr int kCopyingViewMode = 1;
const char kPictureExtension[] = ".JPG";

// Today's folder name, "%Y%m%d".
std::string TodayFolderName()
{
    char szDay[16] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(szDay, sizeof(szDay), "%Y%m%d", &local);
    return szDay;
}

bool IsPictureName(const char* pszName)
{
    const size_t length = std::strlen(pszName);
    const size_t extension = sizeof(kPictureExtension) - 1;
    return length >= extension && strcasecmp(pszName + length - extension, kPictureExtension) == 0;
}

// Receives the file the calling site sends into its data folder's "<today>\Image". A picture
// that arrived whole is the station's to keep: its name is taken from the driver, whose cancel
// would otherwise delete it. Nothing is received without a data folder (no site code, or the
// disk is full), as the file would land at the drive's root.
void ReceiveIntoTodaysImageFolder()
{
    const std::string data = g_pCommM->GetSiteDataFolder();
    if (data.empty())
        return;
    const std::string folder = data + "\\" + TodayFolderName() + "\\Image";
    win::MakeFolders(win::NativePath(folder));
    if (!g_pCommDrv->ReceiveFile((folder + "\\*.*").c_str(), TRUE))
        return;
    char szName[CCommDrv::NAME_SIZE] = {};
    g_pCommDrv->GetReceiveFileName(szName);
    if (IsPictureName(szName))
        g_pCommDrv->SetReceiveFileName("");
}
} // namespace

LRESULT CMainDlg::OnModemLinkEvent(WPARAM, LPARAM lParam)
{
    switch (lParam)
    {
        case SITE_CONNECTING_FILE:
            ReceiveCallerImage();
            break;
        case SITE_CONNECTING_EMERGENCY:
        {
            const std::string code = g_pCommM ? g_pCommM->GetSiteCode() : std::string();
            UpdateTitle(CString(("Connecting from " + code + "...").c_str()));
            break;
        }
        case SITE_CONNECTING_DROPPED:
            ResetForModemIdle();
            break;
        case MODEM_PROGRESS_SHOW:
        case MODEM_PROGRESS_HIDE:
            if (HWND bar = m_hWnd ? ::GetDlgItem(m_hWnd, IDC_TRANSFER_PROGRESS) : nullptr)
                ::ShowWindow(bar, lParam == MODEM_PROGRESS_SHOW ? SW_SHOW : SW_HIDE);
            break;
        default: // SITE_CONNECTING_ANSWERED among them: nothing to show
            break;
    }
    return 0;
}

void CMainDlg::ReceiveCallerImage()
{
    const bool bSwitchView = m_clientConfig.GetDisplayMode() == CSessionConsole::DISPLAY_DIRECTX;
    const int nPreviousMode = bSwitchView ? SetVideoViewMode(kCopyingViewMode) : 0;
    if (!g_bLanMode && g_pCommM && g_pCommDrv)
    {
        g_pCommM->PauseReceive(TRUE);
        ReceiveIntoTodaysImageFolder();
        g_pCommM->PauseReceive(FALSE);
    }
    if (bSwitchView)
        SetVideoViewMode(nPreviousMode);
}
