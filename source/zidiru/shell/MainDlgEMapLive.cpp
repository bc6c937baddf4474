// The console's side of the live view's E-maps: the configuration loaded at start-up and the
// current setting handed to the video view, and the sites' relay and sensor reports passed on
// to the E-map windows.
#include "shell/MainDlg.h"

#include "devicesetup/SkinLayout.h"
#include "emap/EMapConfigManager.h"
#include "live/DisplayManager.h"
#include "live/EMapViewWnd.h"
#include "live/VideoViewDlg.h"

#include <iterator>

namespace
{
// Below the working folder.
constexpr char kEMapFolder[] = "\\Data\\EMap";
} // namespace

CVideoViewDlg* CMainDlg::EMapView() const
{
    CDisplayManager* pManager = m_pDisplayManager;
    return pManager ? pManager->GetView() : nullptr;
}

void CMainDlg::LoadEMapConfiguration()
{
    if (g_pSkinLayout)
    {
        CEMapViewWnd::IconColumn columns[CEMapViewWnd::ICON_KINDS];
        for (int k = 0; k < CEMapViewWnd::ICON_KINDS && k < CSkinLayout::EMAP_ICONS; ++k)
        {
            const tagCELLAREA& c = g_pSkinLayout->m_aEMapIcon[k];
            columns[k] = {c.x, c.y, c.cx, c.cy};
        }
        CEMapViewWnd::SetIconColumns(columns);
    }
    EMapConfigManager* pManager = EMapConfigManager::GetInstance();
    pManager->SetBaseDirectory(GetWorkingFolder() + kEMapFolder);
    pManager->LoadAll();
    if (CVideoViewDlg* pView = EMapView())
        pView->SetEMapSetting(pManager->GetCurrentSetting());
}

void CMainDlg::ReportEMapSensor(int nSensor, BOOL bOn, const CString& strSiteCode)
{
    if (CVideoViewDlg* pView = EMapView())
        pView->SetEMapSensorState(nSensor, bOn, LPCSTR(strSiteCode));
}

void CMainDlg::ReportEMapControl(int nOutput, BOOL bOn, const CString& strSiteCode)
{
    if (CVideoViewDlg* pView = EMapView())
        pView->SetEMapControlState(nOutput, bOn, LPCSTR(strSiteCode));
}
