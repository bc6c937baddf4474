// The video view's E-map windows: one per grid cell that the E-map setting gives an E-map for
// the present division, while the live view is on. Site states go to every window; a camera
// icon enlarges its camera's tile and a click on the map enlarges or restores the E-map.
#include "live/VideoViewDlg.h"

#include "afx/SingleLock.h"
#include "emap/EMap.h"
#include "emap/EMapSetting.h"
#include "live/EMapViewWnd.h"
#include "session/ServiceManager.h"
#include "session/SessionConsole.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"

namespace
{
// Where a click on a camera icon presses in the camera's tile (as the operator's own click).
constexpr int kTileClickX = 10;
constexpr int kTileClickY = 1;

// The site code a slot's session reports (empty without a session).
std::string SiteCodeOfSlot(int nSlot)
{
    if (nSlot < 0 || nSlot >= MAX_SITE_SLOTS || !g_apServiceManager[nSlot])
        return std::string();
    return g_apServiceManager[nSlot]->GetSiteCode();
}

void PlaceOnTop(CWnd& wnd, const CRect& rc)
{
    ::SetWindowPos(wnd.m_hWnd, HWND_TOP, rc.left, rc.top, rc.Width(), rc.Height(), SWP_SHOWWINDOW);
}
} // namespace

EMapSetting* CVideoViewDlg::HostedEMapSetting() const
{
    return g_bSearchLayout ? nullptr : m_pEMapSetting.load();
}

bool CVideoViewDlg::EMapWindowsActive() const
{
    return g_bCurrentScreenOn && !g_bSearchLayout;
}

int CVideoViewDlg::CellOfPosition(int nPosition) const
{
    const EMapSetting* pSetting = HostedEMapSetting();
    if (!pSetting)
        return nPosition;
    const int d = m_nDivision;
    int k = 0;
    for (int p = 0;; ++p, ++k)
    {
        while (pSetting->HasEMap(d, k))
            ++k;
        if (p >= nPosition)
            return k;
    }
}

CEMapViewWnd* CVideoViewDlg::GetEMapWindow(int nPosition) const
{
    const auto it = m_emapWindows.find(nPosition);
    return it == m_emapWindows.end() ? nullptr : it->second.get();
}

void CVideoViewDlg::SetEMapSetting(EMapSetting* pSetting)
{
    if (pSetting == m_pEMapSetting)
        return;
    // The windows show the old setting's maps, which may be going: they are made anew.
    DestroyEMapWindows();
    m_pEMapSetting = pSetting;
    m_pSuspendedEMapSetting = nullptr;
    if (m_hWnd)
        Invalidate(TRUE);
}

void CVideoViewDlg::CreateEMapWindows()
{
    EMapSetting* pSetting = m_pEMapSetting;
    if (m_bEMapWindowsCreated || !g_bCurrentScreenOn || !pSetting)
        return;
    m_bEMapEnlarged = false;
    const int d = m_nDivision;
    const int n = GetGridSide();
    for (int p = 0; p < d; ++p)
    {
        if (!pSetting->HasEMap(d, p))
            continue;
        EMap* pMap = pSetting->GetEMap(d, p);
        const CRect rc = GetGridCellRect(p, n);
        std::unique_ptr<CEMapViewWnd>& pWnd = m_emapWindows[p];
        if (!pWnd)
            pWnd = std::make_unique<CEMapViewWnd>(m_pEMapSkin, pMap, rc, FALSE, this);
        else
            pWnd->SetEMap(pMap);
        pWnd->SetListener(this, p);
        PlaceOnTop(*pWnd, rc);
        Invalidate(TRUE);
        // The control outputs that are on already.
        for (int slot = 0; slot <= g_nLastSite && slot < MAX_SITE_SLOTS; ++slot)
        {
            const CSiteContext* pContext = g_apSiteContext[slot];
            if (!g_apServiceManager[slot] || !pContext)
                continue;
            const std::string code = SiteCodeOfSlot(slot);
            for (int i = 0; i < pContext->GetCameraCount() && i < 32; ++i)
                pWnd->SetControlState(code, i, (pContext->m_dwRelayStates >> i) & 1);
        }
    }
    m_nEMapDivision = d;
    m_bEMapWindowsCreated = true;
}

void CVideoViewDlg::DestroyEMapWindows()
{
    if (!m_bEMapWindowsCreated && m_emapWindows.empty())
        return;
    m_emapWindows.clear();
    m_bEMapWindowsCreated = false;
    m_bEMapEnlarged = false;
}

void CVideoViewDlg::ShowEMapWindows()
{
    m_bEMapEnlarged = false;
    if (!EMapWindowsActive())
        return;
    for (auto& [p, pWnd] : m_emapWindows)
        pWnd->ShowWindow(SW_SHOW);
}

void CVideoViewDlg::HideEMapWindows()
{
    if (!EMapWindowsActive())
        return;
    for (auto& [p, pWnd] : m_emapWindows)
        pWnd->ShowWindow(SW_HIDE);
}

void CVideoViewDlg::PlaceEMapWindows()
{
    EMapSetting* pSetting = m_pEMapSetting;
    if (!pSetting || !EMapWindowsActive())
        return;
    const int d = m_nDivision;
    if (!m_pOwner || !m_pOwner->IsFullScreen())
    {
        for (auto& [p, pWnd] : m_emapWindows)
            if (p < d && pSetting->HasEMap(d, p))
                PlaceOnTop(*pWnd, GetGridCellRect(p, GetGridSide()));
        return;
    }
    // Full screen: the enlarged cell's E-map covers the view.
    const int e = m_nEnlargedTile - 1;
    if (CEMapViewWnd* pWnd = GetEMapWindow(e); pWnd && pSetting->HasEMap(d, e))
        PlaceOnTop(*pWnd, CRect(0, 0, m_rcView.Width(), m_rcView.Height()));
}

void CVideoViewDlg::SuspendEMap(BOOL bSuspend)
{
    if (bSuspend)
    {
        // A second suspension keeps the setting put aside by the first.
        if (m_pEMapSetting)
            m_pSuspendedEMapSetting = m_pEMapSetting;
        m_pEMapSetting = nullptr;
        HideEMapWindows();
        return;
    }
    if (m_pSuspendedEMapSetting)
        m_pEMapSetting = m_pSuspendedEMapSetting;
    m_pSuspendedEMapSetting = nullptr;
    ShowEMapWindows();
}

void CVideoViewDlg::SetEMapSensorState(int nSensor, BOOL bOn, const std::string& strSite)
{
    QueueEMapState({true, nSensor, bOn, strSite});
}

void CVideoViewDlg::SetEMapControlState(int nOutput, BOOL bOn, const std::string& strSite)
{
    QueueEMapState({false, nOutput, bOn, strSite});
}

void CVideoViewDlg::QueueEMapState(EMapState state)
{
    {
        std::lock_guard<std::mutex> lock(m_emapStateMutex);
        m_emapStates.push_back(std::move(state));
    }
    // On the user-interface thread the queue is emptied at once (earlier states first).
    if (OnUiThread())
        ApplyEMapStates();
    else if (m_hWnd)
        PostMessage(WM_VIEW_EMAP_STATE, 0, 0);
}

LRESULT CVideoViewDlg::OnEMapState(WPARAM, LPARAM)
{
    ApplyEMapStates();
    return 0;
}

void CVideoViewDlg::ApplyEMapStates()
{
    for (;;)
    {
        EMapState state;
        {
            std::lock_guard<std::mutex> lock(m_emapStateMutex);
            if (m_emapStates.empty())
                return;
            state = std::move(m_emapStates.front());
            m_emapStates.pop_front();
        }
        ApplyEMapState(state);
    }
}

void CVideoViewDlg::ApplyEMapState(const EMapState& state)
{
    if (!EMapWindowsActive())
        return;
    const std::string site = state.site.empty() ? SiteCodeOfSlot(g_nCurrentSite) : state.site;
    // One alarm, one sound: the first window plays it, the others only blink.
    bool bSound = true;
    for (auto& [p, pWnd] : m_emapWindows)
    {
        if (state.sensor)
            pWnd->SetSensorState(site, state.number, state.on, bSound);
        else
            pWnd->SetControlState(site, state.number, state.on);
        bSound = false;
    }
}

int CVideoViewDlg::FindTileBySiteCamera(const std::string& strSite, int nCamera)
{
    int slot = -1;
    for (int s = 0; s <= g_nLastSite && s < MAX_SITE_SLOTS; ++s)
    {
        if (g_apServiceManager[s] && SiteCodeOfSlot(s) == strSite)
        {
            slot = s;
            break;
        }
    }
    if (slot < 0)
        return -1;
    for (int t = 0; t < TILES; ++t)
        if (GetTileTag(t) == WORD(nCamera << 8 | slot))
            return t;
    return -1;
}

void CVideoViewDlg::OnObjectClicked(const EMapObject& object, int cookie)
{
    if (object.GetKind() != EMapObject::KIND_CAMERA)
        return;
    const int t = FindTileBySiteCamera(object.GetSite(), object.GetNumber());
    if (t < 0)
        return;
    CRect rcTile;
    {
        CSingleLock lock(&m_csTiles, TRUE);
        rcTile = m_tiles[t].rect;
    }
    // A camera of the site that is not shown in the grid has no tile to enlarge.
    if (rcTile.IsRectEmpty())
        return;
    m_bEMapEnlarged = false;
    if (CEMapViewWnd* pWnd = GetEMapWindow(cookie))
        PlaceOnTop(*pWnd, GetGridCellRect(cookie, GetGridSide()));
    ToggleSingleCameraAt(0, CPoint(rcTile.left + kTileClickX, rcTile.top + kTileClickY));
}

void CVideoViewDlg::OnMapClicked(CPoint, int cookie)
{
    CEMapViewWnd* pWnd = GetEMapWindow(cookie);
    if (!pWnd)
        return;
    if (!m_bEMapEnlarged)
    {
        HideEMapWindows();
        PlaceOnTop(*pWnd, CRect(0, 0, m_rcView.Width(), m_rcView.Height()));
        m_bEMapEnlarged = true;
        return;
    }
    PlaceOnTop(*pWnd, GetGridCellRect(cookie, GetGridSide()));
    m_bEMapEnlarged = false;
    ShowEMapWindows();
}
