// The video view's mouse: a click or double click enlarges a tile over the view and another
// returns to the grid; a right click picks a tile of the live grid or grows the enlarged picture.
#include "live/VideoViewDlg.h"

#include "afx/SingleLock.h"
#include "afx/WinApp.h"
#include "live/DDrawRenderer.h"
#include "live/PlayControl.h"
#include "session/SessionConsole.h"

namespace
{
constexpr int kTitleFontGrid = 10;
constexpr int kTitleFontWhole = 18;
} // namespace

CRect CVideoViewDlg::EnlargeLocked(int nTile, const CRect& rcView, const BYTE* pPicture)
{
    m_rcView = rcView;
    m_area = m_tiles[nTile].size;
    if (m_area.cx > 0 && m_area.cy > 0 &&
        DDrawSetViewport(m_rcView.left, m_rcView.top, m_rcView.right, m_rcView.bottom, m_area.cx,
                         m_area.cy, m_area.cx, m_area.cy, TRUE, TRUE))
    {
        DDrawSetTileOrigin(nTile, 0, 0);
        m_bPresented = false;
        m_nViewportTile = nTile + 1;
        m_bTextsWiped = true;
    }
    m_nEnlargedTile = nTile + 1;
    // The surface still holds the grid, and the tile's last picture may fall within the interval
    // of its grid drawing: it is drawn whole and presented now, so the new viewport never shows
    // the grid's first cell scaled up until the camera's next picture.
    if (m_nViewportTile == nTile + 1)
    {
        DDrawShowTileAlone(pPicture, nTile, m_area.cx, m_area.cy);
        m_bPresented = true;
    }
    else if (pPicture)
        DDrawDrawTile(pPicture, nTile, m_area.cx, m_area.cy, TRUE);
    return m_rcView;
}

const BYTE* CVideoViewDlg::EnlargedPictureLocked(Tile& t)
{
    // A played picture enlarged keeps the console's brightness level; a live one takes it only
    // from the console's next step.
    return g_nVideoViewMode == 2 ? BrightenedLocked(t, m_nBrightness) : PackedLocked(t);
}

BOOL CVideoViewDlg::EnterSingleCamera(int n)
{
    if (n < 1 || n > TILES)
        return FALSE;
    HideEMapWindows();
    const BOOL bFullScreen = m_pOwner && m_pOwner->IsFullScreen();
    CRect view;
    {
        CSingleLock lock(&m_csTiles, TRUE);
        m_nTitleFontHeight = kTitleFontWhole;
        Tile& tile = m_tiles[n - 1];
        const RECT rc = EnlargedViewRect(g_nVideoViewMode, bFullScreen, m_rcLiveArea,
                                         m_rcPlaybackArea, m_rcView, tile.size);
        // A played picture is enlarged whole; zooming starts from there.
        if (g_nVideoViewMode == 2 && !bFullScreen)
            m_rcZoom = CRect(0, 0, tile.size.cx, tile.size.cy);
        view = EnlargeLocked(n - 1, rc, EnlargedPictureLocked(tile));
    }
    if (m_hWnd)
        MoveWindow(view);
    return TRUE;
}

BOOL CVideoViewDlg::ShowSingleCamera(int nTile, int nLeft, int nTop, int nRight, int nBottom)
{
    if (nTile < 0 || nTile >= TILES || m_nEnlargedTile == 0)
        return FALSE;
    // In full screen the view keeps covering the screen: the console passes its live area.
    const BOOL bFullScreen = m_pOwner && m_pOwner->IsFullScreen();
    CRect view;
    {
        CSingleLock lock(&m_csTiles, TRUE);
        Tile& tile = m_tiles[nTile];
        const BYTE* picture =
            m_nBrightness != 0 && tile.adjusted ? tile.adjusted.get() : PackedLocked(tile);
        const CRect rc = bFullScreen ? m_rcView : CRect(nLeft, nTop, nRight, nBottom);
        view = EnlargeLocked(nTile, rc, picture);
    }
    if (m_hWnd)
    {
        MoveWindow(view);
        Invalidate(FALSE);
    }
    return TRUE;
}

void CVideoViewDlg::ClearEnlargedTile()
{
    CSingleLock lock(&m_csTiles, TRUE);
    m_nEnlargedTile = 0;
}

BOOL CVideoViewDlg::ToggleSingleCameraAt(UINT, CPoint pt)
{
    return ToggleTile(TileFromPoint(pt.x, pt.y));
}

BOOL CVideoViewDlg::ToggleSingleCamera(int n)
{
    return ToggleTile(n - 1);
}

BOOL CVideoViewDlg::ToggleTile(int t)
{
    // Nothing changes while a site connection is being set up.
    if ((m_pOwner && m_pOwner->IsConnecting()) || g_bConnectDialogIdle == 0)
        return FALSE;
    const int enlarged = m_nEnlargedTile;
    if (enlarged == 0)
    {
        if (t < 0 || t >= TILES)
            return FALSE;
        bool pictured = false;
        {
            CSingleLock lock(&m_csTiles, TRUE);
            pictured = m_tiles[t].hasPicture && m_tiles[t].picture;
            m_bLogoAllowed = true;
            m_bTextAllowed = true;
        }
        if (!pictured)
            return FALSE;
        m_nSelectedTile = t + 1;
        CPlayControl* play = m_pPlay;
        if (play && g_nVideoViewMode == 2)
        {
            // The enlarged camera plays alone, with its sound when the station's audio play
            // options have it on.
            m_dwGridPlayCameras = play->GetSelectedCameras();
            play->SelectCameras(1u << t);
            play->EnableAudio(true);
            play->SetAudioPlayback(m_pOwner ? m_pOwner->GetAudioPlayEnabled() : 0, t);
        }
        EnterSingleCamera(t + 1);
        m_bEnlargedForConsole = 1;
    }
    else
    {
        CBitSet shown;
        {
            CSingleLock lock(&m_csTiles, TRUE);
            m_bLogoAllowed = false;
            m_bTextAllowed = false;
            shown = m_shown;
            // Until the grid is laid out again the single viewport stays: the delivering thread
            // keeps the pictures and draws none of them meanwhile.
            m_nEnlargedTile = 0;
        }
        m_bEnlargedForConsole = 0;
        CPlayControl* play = m_pPlay;
        if (g_nVideoViewMode == 2)
            RestoreLeftTile(enlarged - 1);
        if (play && g_nVideoViewMode == 2)
        {
            // The grid's cameras again, each from its next key frame, without sound.
            play->SelectCameras(m_dwGridPlayCameras);
            play->SetCamerasFirst(m_dwGridPlayCameras);
            SwitchPlayAudioOff(*play);
        }
        // Live, the console answers the notice with its own camera set; the grid is laid out
        // here all the same, so the view never waits on the console to show pictures again.
        SetCameraSet(shown);
        m_nTitleFontHeight = kTitleFontGrid;
        ShowEMapWindows();
    }
    NotifyCameraSelected(0, TILE_ENLARGED);
    return TRUE;
}

void CVideoViewDlg::NotifyCameraSelected(WPARAM wParam, int nKind)
{
    const int selected = m_nSelectedTile;
    int code = selected - 1;
    if (g_bCurrentScreenOn && selected >= 1 && selected <= TILES)
    {
        const WORD tag = GetTileTag(selected - 1);
        code = (tag & 0xFF) << 8 | tag >> 8;
    }
    if (short(code) < 0 || !m_pOwner || !m_pOwner->GetSafeHwnd())
        return;
    ::PostMessage(m_pOwner->GetSafeHwnd(), WM_TILE_SELECTED, wParam,
                  MAKELPARAM(WORD(code), WORD(nKind)));
}

void CVideoViewDlg::OnLButtonDown(UINT nFlags, CPoint pt)
{
    if (m_pOwner && m_pOwner->IsRotateMode())
        return;
    OnLButtonDblClk(nFlags, pt);
}

void CVideoViewDlg::OnLButtonDblClk(UINT nFlags, CPoint pt)
{
    if ((m_pOwner && m_pOwner->IsRotateMode()) || m_nPanoramaMode)
        return;
    // During playback the toggle waits for the play thread's pause.
    if (m_pPlay)
        BeginPausedClick(nFlags, pt);
    else
        ToggleSingleCameraAt(nFlags, pt);
}

void CVideoViewDlg::OnRButtonDown(UINT, CPoint pt)
{
    // In full screen the right button's release takes the view back: the press does nothing.
    if (m_pOwner && m_pOwner->IsFullScreen())
        return;
    if (g_nVideoViewMode != 1)
    {
        ZoomPlayedPicture(pt);
        return;
    }
    const int enlarged = m_nEnlargedTile;
    if (enlarged == 0)
    {
        const int t = TileFromPoint(pt.x, pt.y);
        if (t < 0)
            return;
        m_nSelectedTile = t + 1;
        NotifyCameraSelected(0, TILE_RIGHT_SELECTED);
        return;
    }
    RECT view;
    RECT area;
    SIZE picture;
    int font = m_nTitleFontHeight;
    {
        CSingleLock lock(&m_csTiles, TRUE);
        view = m_rcView;
        area = m_rcLiveArea;
        picture = m_tiles[enlarged - 1].size;
    }
    StepEnlargedLiveRect(area, picture, &view, &font);
    m_nTitleFontHeight = font;
    ShowSingleCamera(enlarged - 1, view.left, view.top, view.right, view.bottom);
}

int CVideoViewDlg::SearchZoomMode() const
{
    return m_pOwner ? m_pOwner->GetSearchZoomMode() : CSessionConsole::NO_SEARCH_WINDOW;
}

void CVideoViewDlg::PresentZoomLocked()
{
    DDrawPresentRect(m_rcView.left, m_rcView.top, m_rcView.right, m_rcView.bottom, m_area.cx,
                     m_area.cy, m_rcZoom.left, m_rcZoom.top, m_rcZoom.right, m_rcZoom.bottom);
    m_bPresented = true;
}

void CVideoViewDlg::ZoomPlayedPicture(CPoint pt)
{
    const int enlarged = m_nEnlargedTile;
    if (enlarged < 1 || enlarged > TILES)
        return;
    const int mode = SearchZoomMode();
    if (mode == CSessionConsole::ZOOM_MODE_DRAG)
    {
        // The drag lasts until the button is released: the mouse stays with the view.
        if (HCURSOR cursor = ::LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDC_DRAG)))
            ::SetCursor(cursor);
        m_bDragging = true;
        m_ptLastDrag = pt;
        if (m_hWnd)
            SetCapture();
        return;
    }
    {
        CSingleLock lock(&m_csTiles, TRUE);
        if (mode == CSessionConsole::ZOOM_MODE_IN || mode == CSessionConsole::ZOOM_MODE_OUT)
            StepZoomRect(m_rcView, m_tiles[enlarged - 1].size, &m_rcZoom, pt, m_ptLastDrag,
                         mode == CSessionConsole::ZOOM_MODE_IN ? ZOOM_IN : ZOOM_OUT);
        PresentZoomLocked();
    }
    if (m_hWnd)
        Invalidate(FALSE);
}

void CVideoViewDlg::OnMouseMove(UINT, CPoint pt)
{
    if (!m_bDragging || SearchZoomMode() != CSessionConsole::ZOOM_MODE_DRAG)
        return;
    const int enlarged = m_nEnlargedTile;
    if (enlarged < 1 || enlarged > TILES)
        return;
    {
        CSingleLock lock(&m_csTiles, TRUE);
        if (!StepZoomRect(m_rcView, m_tiles[enlarged - 1].size, &m_rcZoom, pt, m_ptLastDrag,
                          ZOOM_DRAG))
            return;
        m_ptLastDrag = pt;
        PresentZoomLocked();
    }
    if (m_hWnd)
        Invalidate(FALSE);
}

BOOL CVideoViewDlg::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    const int mode = SearchZoomMode();
    if (m_nEnlargedTile != 0 &&
        (mode == CSessionConsole::ZOOM_MODE_IN || mode == CSessionConsole::ZOOM_MODE_OUT))
    {
        const UINT id = mode == CSessionConsole::ZOOM_MODE_IN ? IDC_ZOOM_IN : IDC_ZOOM_OUT;
        if (HCURSOR cursor = ::LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(id)))
        {
            ::SetCursor(cursor);
            return TRUE;
        }
    }
    return CDialog::OnSetCursor(pWnd, nHitTest, message);
}

void CVideoViewDlg::OnRButtonUp(UINT, CPoint)
{
    m_bDragging = false;
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    if (!m_pOwner)
        return;
    const BOOL bWasFullScreen = m_pOwner->IsFullScreen();
    m_pOwner->SetFullScreen(FALSE);
    if (!bWasFullScreen)
        return;
    PlaceEMapWindows();
    if (g_bSearchLayout)
    {
        ApplyImageEnhancement(ENHANCE_RESTORE, 0);
        if (HWND hConsole = m_pOwner->GetSafeHwnd())
            ::SendMessage(hConsole, WM_COMMAND, ID_ORIGINAL_SIZE, 0);
    }
}
