// The console's side of the search window: opening it when search mode is entered with a site
// that offers it, and what the window asks of the console (CSearchConsole).
#include "shell/MainDlg.h"

#include "live/SkinButton.h"
#include "live/VideoViewDlg.h"
#include "playthreads/PlayThreadZidiruRemote.h"
#include "protocol/SiteVersion.h"
#include "search/SearchDlg.h"
#include "session/ServiceManager.h"
#include "shell/OemProfile.h"
#include "shell/SearchControlIds.h"

namespace
{
const COemProfile& Profile()
{
    // The application's profile, or the default one for a console opened alone (tools, tests).
    static const COemProfile own;
    return g_pOemProfile ? *g_pOemProfile : own;
}

} // namespace

BOOL CMainDlg::SiteOffersSearchWindow(const char* pszVersion)
{
    // In plain text order, as the sites have always been told apart for the search window: the
    // same version written with blanks for the hyphens sorts lower and opens none.
    return pszVersion && !IsVersionTextBelow(pszVersion, SEARCH_WINDOW_MIN_VERSION);
}

void CMainDlg::OpenSearchWindow(CServiceManager* pSession)
{
    m_pSearchDlg.reset();
    m_pSearchSiteInfo = nullptr;
    if (!m_hWnd || !pSession || !pSession->IsConnected())
        return;
    if (!SiteOffersSearchWindow(pSession->GetSiteVersion().c_str()))
        return;
    m_pSearchSiteInfo = pSession->GetIFManager();
    m_pSearchDlg = std::make_unique<CSearchDlg>(nullptr, this, this);
    if (!m_pSearchDlg->GetSafeHwnd())
    {
        m_pSearchDlg.reset();
        return;
    }
    m_pSearchDlg->ShowWindow(SW_SHOW);
}

void CMainDlg::OnSearchWindowShown(BOOL bShown)
{
    // A hidden window comes back by the Search button, shown in its place meanwhile.
    if (m_bSearchMode)
        PlaceSearchButton(!bShown);
}

BOOL CMainDlg::ShowHiddenSearchWindow()
{
    if (!m_bSearchMode || !m_pSearchDlg || !m_pSearchDlg->GetSafeHwnd() ||
        m_pSearchDlg->IsWindowVisible())
        return FALSE;
    m_pSearchDlg->ShowWindow(SW_SHOW);
    return TRUE;
}

void CMainDlg::SetSearchPlayTime(const CQTime& time)
{
    SetPlayTime(time);
    InvalidatePlayFields();
}

void CMainDlg::SetDelayPosition(int nPosition, int nDelay)
{
    m_nDelayStep = nPosition;
    m_nDelay = nDelay;
    if (m_pPlayThread)
        m_pPlayThread->SetPlayDelay(nDelay);
    InvalidatePlayFields();
}

CQThreadPlay* CMainDlg::GetCurrentPlayThread()
{
    return m_pPlayThread.get();
}

const CQIFManager* CMainDlg::GetSearchSiteInfo()
{
    if (m_pPlayThread)
        return m_pPlayThread->GetQSiteInformation();
    return m_pSearchSiteInfo.get();
}

void CMainDlg::PressConsoleButton(UINT nID)
{
    // A button the console shows disabled cannot be pressed.
    if (CSkinButton* button = ConsoleButton(nID))
        if (button->GetSafeHwnd() && !button->IsWindowEnabled())
            return;
    if (m_hWnd)
        SendMessage(WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), 0);
}

void CMainDlg::RefreshBrightnessIndicator()
{
    InvalidatePlayFields();
    if (g_nZoomedLiveTile != -1)
        if (CDisplayManager* display = m_pDisplayManager)
            if (CVideoViewDlg* view = display->GetView())
                if (view->m_bActive)
                    view->SetBrightness(m_nBrightness);
}

void CMainDlg::RefreshZoomIndicator()
{
    const RECT area = GetProfileArea(AREA_ZOOM_INDICATOR);
    if (m_hWnd)
        InvalidateRect(&area, FALSE);
}

BOOL CMainDlg::ShowSearchWaitPopup(CWnd* pParent, LPCTSTR lpszCaption, LPCTSTR lpszAnimationFile)
{
    // The file names the clip; no resource clip stands in for it.
    constexpr UINT kNoAnimationResource = 0;
    return ShowWaitPopup(pParent, lpszCaption, kNoAnimationResource, lpszAnimationFile);
}

void CMainDlg::HideSearchWaitPopup()
{
    HideWaitPopup();
}

void CMainDlg::MoveZoomIndicator(int nLevel)
{
    const RECT& r = m_rcEnlarged; // left, top, width, height
    const CRect previous(r.left, r.top, r.left + r.right, r.top + r.bottom);
    if (m_hWnd)
        InvalidateRect(previous, FALSE);
    PlaceSizeThumb(nLevel);
}

void CMainDlg::OnEnlargedPictureShown()
{
    if (m_hWnd && !m_bImageResetPosted.exchange(true))
        ::PostMessage(m_hWnd, WM_RESET_IMAGE_CONTROLS, 0, 0);
}

LRESULT CMainDlg::OnResetImageControls(WPARAM, LPARAM)
{
    m_bImageResetPosted = false;
    if (m_pSearchDlg && m_pSearchDlg->GetSafeHwnd())
        m_pSearchDlg->OnEnlargedPictureShown();
    return 0;
}

void CMainDlg::SetSearchCameraButton(int nCamera, BOOL bChecked)
{
    if (nCamera < 0 || nCamera >= 32)
        return;
    if (CSkinButton* button = SearchButton(IDC_SEARCH_CAMERA_FIRST + UINT(nCamera)))
        button->SetCheck(bChecked ? 1 : 0);
}

int CMainDlg::GetSelectedTile()
{
    return g_nZoomedLiveTile;
}

void CMainDlg::SetSelectedTile(int nTile)
{
    g_nZoomedLiveTile = nTile;
}

BOOL CMainDlg::GetRemoteSearchSave()
{
    return m_clientConfig.GetSaveRemoteSearch();
}

void CMainDlg::SetClientOptions(const CClientConfig& options)
{
    m_clientConfig = options;
    if (CDisplayManager* display = m_pDisplayManager)
        display->SetDisplayMode(options.GetDisplayMode());
    if (m_pPlayThread)
        m_pPlayThread->SetSaveRemoteSearch(options.GetSaveRemoteSearch());
}

void CMainDlg::SetRemoteSearchSave(BOOL bSave)
{
    m_clientConfig.SetSaveRemoteSearch(bSave);
    if (m_pPlayThread)
        m_pPlayThread->SetSaveRemoteSearch(bSave);
}

RECT CMainDlg::GetProfileArea(ProfileArea area)
{
    const COemProfile& p = Profile();
    switch (area)
    {
        case AREA_PLAY_DATE:
            return SEARCH_WINDOW_PLAY_DATE;
        case AREA_PLAY_TIME:
            return SEARCH_WINDOW_PLAY_TIME;
        case AREA_VIDEO:
            return SearchVideoArea();
        case AREA_ZOOM_INDICATOR:
            return RECT{p.m_ptSizeTrack.x, p.m_ptSizeTrack.y,
                        p.m_ptSizeTrack.x + p.m_rcTrackExtent.a,
                        p.m_ptSizeTrack.y + p.m_rcTrackExtent.b};
    }
    return RECT{};
}
