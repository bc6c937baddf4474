// The console's E-map setup command: one setup dialog, made at the first use and kept, opened
// modally while the current site is connected and the live view is off; the setting it ends
// with goes to the video view, also when a closing site cancels it.
#include "shell/MainDlg.h"

#include "live/VideoViewDlg.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "shell/EMapSetupDlg.h"

namespace
{
// The console's E-map button.
constexpr UINT kEMapSetupButton = 3130;
} // namespace

void CMainDlg::OnEMapSetup()
{
    if (!g_pServiceManager || !g_pServiceManager->IsConnected() || g_bCurrentScreenOn)
        return;
    if (!m_pEMapSetupDlg)
        m_pEMapSetupDlg = std::make_unique<CEMapSetupDlg>(GetSetupSkin(), this);
    CWnd* button = GetDlgItem(kEMapSetupButton);
    if (button)
        button->EnableWindow(FALSE);
    // The dialog reloads every setting: the view must not keep one of the old ones meanwhile.
    if (CVideoViewDlg* view = EMapView())
        view->SetEMapSetting(nullptr);
    m_pEMapSetupDlg->DoModal();
    if (CVideoViewDlg* view = EMapView())
        view->SetEMapSetting(m_pEMapSetupDlg->GetSelectedSetting());
    if (button && ::IsWindow(button->m_hWnd))
        button->EnableWindow(TRUE);
}

void CMainDlg::CloseEMapSetup()
{
    if (!m_pEMapSetupDlg || !m_pEMapSetupDlg->m_hWnd || !::IsWindow(m_pEMapSetupDlg->m_hWnd))
        return;
    m_pEMapSetupDlg->Close();
    if (CVideoViewDlg* view = EMapView())
        view->SetEMapSetting(m_pEMapSetupDlg->GetSelectedSetting());
}
