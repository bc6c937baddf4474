// The start-up connect: the site of the auto-connect file of the current mode is connected when
// the console opens, its present cameras selected and the live view started.
#include "shell/MainDlg.h"

#include "session/LanMode.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "sites/SiteConnector.h"
#include "sites/SiteFiles.h"

namespace
{
// A camera is fitted when the low nibble of its hardware byte is set.
constexpr BYTE CAMERA_PRESENT_BITS = 0x0F;
constexpr int CAMERAS = 32;
} // namespace

void CMainDlg::ConnectAutoConnectSite()
{
    if (g_bCurrentScreenOn)
        OnCurrentScreen();
    // Every connected site goes, without a question, the highest slot first.
    for (int round = 0; round < MAX_SITES && g_nLastSite >= 0; ++round)
    {
        CServiceManager* pLast = g_apServiceManager[g_nLastSite];
        if (!pLast || !pLast->IsConnected())
            break;
        SelectSiteSession(g_nLastSite);
        RequestDisconnect(TRUE);
    }
    tagSITECINFO entry{};
    if (!LoadAutoConnectSite(&entry, IsLanMode()))
        return;
    tagSITEINFO site{};
    SetField(site.szName, FieldText(entry.site.szName).c_str());
    SetField(site.szAddress, FieldText(entry.site.szAddress).c_str());
    SetField(site.szSiteCode, FieldText(entry.site.szSiteCode).c_str());
    site.wPassword = entry.site.wPassword;
    site.wControlPort = entry.site.wControlPort;
    m_siteConnector.SetTargetSite(site);
    const BOOL connected = ConnectToSite(TRUE);
    const DWORD present =
        connected && g_pSiteContext ? g_pSiteContext->GetCameraMask(CAMERA_PRESENT_BITS) : 0;
    for (int camera = 0; camera < CAMERAS; ++camera)
        if ((present >> camera) & 1)
            SelectLiveCamera(TRUE, camera);
    SelectSiteSession(g_nCurrentSite);
    if (connected && m_liveStreamController.GetCameraSet().CountSet() > 0)
        OnCurrentScreen();
}
