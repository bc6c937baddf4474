/*
 * Routes decoded pictures to the video view and works out which rectangle of the display area a
 * shown camera tile gets. Live and played pictures meet in DisplayFrame, which drops or draws them
 * depending on the display mode, the connection and the current-screen flag. Camera changes go
 * through SetCameraSet, which stores the shown set, recomputes the rectangles from it and then
 * tells an active view. The shown set, the two areas and the rectangles share m_csLayout, while
 * the published live tile set has a mutex of its own. CreateView has to run before a picture can
 * be drawn.
 */
#include "live/DisplayManager.h"

#include "afx/SingleLock.h"
#include "live/VideoViewDlg.h"
#include "qdb/QFrame2.h"
#include "session/ServiceManager.h"
#include "session/SessionConsole.h"
#include "session/SessionPool.h"

#include <mutex>

namespace
{
constexpr int kMaxSide = 6;
// Returned by GridSide for counts above 36, so its result is positive for every count.
constexpr int kTooMany = 7;
// One shown tile is a 320 x 240 picture in the middle of the area.
constexpr int kSingleHalfWidth = 160;
constexpr int kSingleHalfHeight = 120;
// Title font height of the grid.
constexpr int kGridTitleFont = 12;

std::mutex g_publishedTileLock;
CBitSet g_publishedTileSet(CDisplayManager::TILES, 0);
} // namespace

CBitSet GetLiveTileSet()
{
    // Returned by value under the lock, so a caller does not hold the mutex while it works with
    // the set.
    std::lock_guard<std::mutex> guard(g_publishedTileLock);
    return g_publishedTileSet;
}

void SetLiveTileSet(const CBitSet& set)
{
    std::lock_guard<std::mutex> guard(g_publishedTileLock);
    g_publishedTileSet = set;
}

CDisplayManager::CDisplayManager(CSessionConsole* pConsole)
    : m_pConsole(pConsole),
      m_nDisplayMode(pConsole ? pConsole->GetDisplayMode() : CSessionConsole::DISPLAY_DIRECTX),
      m_shown(TILES, 0)
{
}

CDisplayManager::~CDisplayManager()
{
    DestroyView();
}

bool CDisplayManager::DirectX() const
{
    return m_nDisplayMode == CSessionConsole::DISPLAY_DIRECTX;
}

bool CDisplayManager::CurrentSessionConnected()
{
    // The null test and the call share one hold of the pool lock.
    CSessionPoolLock pool;
    return g_pServiceManager && g_pServiceManager->IsConnected();
}

RECT CDisplayManager::CurrentArea() const
{
    // Takes no lock itself: LayoutTiles calls it with m_csLayout held, and a new caller must do
    // the same, because SetDisplayAreas writes both rectangles under that lock.
    return g_bSearchLayout ? m_rcSearch : m_rcLive;
}

void CDisplayManager::OnFrameReceived(CSessionConsole* pOwner, const BYTE* pPicture,
                                      CQFrame2* pFrame, const std::string& strSite,
                                      const WORD* pTileCode, const CTime& time, int nParam1,
                                      int nParam2)
{
    // Copies, so the view may keep them beyond the caller's buffers.
    const std::string site = strSite;
    const CTime frameTime = time;
    DisplayFrame(pOwner, pPicture, pFrame, site, pTileCode, frameTime, nParam1, nParam2);
}

void CDisplayManager::ShowPlayedPicture(const BYTE* pPicture, CQFrame2* pFrame, WORD wTileCode,
                                        const CTime& time)
{
    // Played pictures have no owner and no site text.
    DisplayFrame(nullptr, pPicture, pFrame, std::string(), &wTileCode, time, 1, 0);
}

void CDisplayManager::ClearPlayedPictures(DWORD dwTiles)
{
    if (DirectX())
        if (CVideoViewDlg* view = m_pView.get())
            view->ClearPlayedTiles(dwTiles);
}

void CDisplayManager::CreateView(CWnd* pParent, CDibEx* pEMapSkin)
{
    // A second call while a view exists changes nothing; DestroyView has to come first.
    if (!DirectX() || m_pView)
        return;
    m_pView = std::make_unique<CVideoViewDlg>(pEMapSkin, m_pConsole, pParent);
    RECT live, search;
    {
        CSingleLock lock(&m_csLayout, TRUE);
        live = m_rcLive;
        search = m_rcSearch;
    }
    // The layout lock is a leaf: the view's own lock is taken after it is left.
    m_pView->SetAreas(live, search);
}

void CDisplayManager::DestroyView()
{
    if (!DirectX() || !m_pView)
        return;
    // An active view is closed while its object is still whole, and only then released.
    if (m_pView->m_bActive)
        m_pView->CloseView();
    m_pView.reset();
}

void CDisplayManager::SetDisplayAreas(int ll, int lt, int lr, int lb, int sl, int st, int sr,
                                      int sb)
{
    const RECT live{ll, lt, lr, lb};
    const RECT search{sl, st, sr, sb};
    {
        // Both areas change under one hold of the lock, so LayoutTiles cannot see a half-written
        // rectangle. The tile rectangles are not recomputed here; they follow the new areas at the
        // next LayoutTiles.
        CSingleLock lock(&m_csLayout, TRUE);
        m_rcLive = live;
        m_rcSearch = search;
    }
    if (m_pView)
        m_pView->SetAreas(live, search);
}

void CDisplayManager::ShowView(int nCmdShow)
{
    if (DirectX() && m_pView && m_pView->m_bActive && m_pView->GetSafeHwnd())
        m_pView->ShowView(nCmdShow);
}

void CDisplayManager::RedrawView()
{
    if (DirectX() && m_pView && m_pView->m_bActive)
        m_pView->Invalidate(FALSE);
}

int CDisplayManager::GridSide(int nCount)
{
    // Smallest side whose square holds the count: 5 cameras give 3, since 2 x 2 is too small. A
    // count of 0 gives 1, which keeps the divisions in LayoutTiles valid for an empty set.
    for (int n = 1; n <= kMaxSide; ++n)
        if (n * n >= nCount)
            return n;
    return kTooMany;
}

int CDisplayManager::CountShown()
{
    CSingleLock lock(&m_csLayout, TRUE);
    return m_shown.CountSet();
}

CBitSet CDisplayManager::GetShownSet()
{
    CSingleLock lock(&m_csLayout, TRUE);
    return m_shown;
}

RECT CDisplayManager::GetTileRect(int nTile)
{
    CSingleLock lock(&m_csLayout, TRUE);
    return nTile >= 0 && nTile < TILES ? m_aTileRects[nTile] : RECT{};
}

void CDisplayManager::SetShownSet(CBitSet set)
{
    CSingleLock lock(&m_csLayout, TRUE);
    m_shown = set;
}

void CDisplayManager::LayoutTiles()
{
    CSingleLock lock(&m_csLayout, TRUE);
    const int count = m_shown.CountSet();
    const int n = GridSide(count);
    const RECT A = CurrentArea();
    // Whole-pixel cells: an area 800 wide with 3 columns gives 266, and the last 2 pixels on the
    // right stay uncovered.
    const int cw = (A.right - A.left) / n, ch = (A.bottom - A.top) / n;
    int k = 0;
    int only = -1;
    for (int i = 0; i < TILES; ++i)
    {
        // A hidden tile keeps the rectangle of its last layout, so GetTileRect says nothing about
        // whether a tile is shown.
        if (!m_shown.IsSet(i))
            continue;
        // Cells are filled by k, the rank among the shown tiles, not by tile number. With tiles 2,
        // 5 and 7 shown in an 800 x 600 area at the origin, n is 2 and the cells are 400 x 300;
        // tile 7 has k = 2 and lands at (0, 300).
        const int left = A.left + (k % n) * cw, top = A.top + (k / n) * ch;
        m_aTileRects[i] = RECT{left, top, left + cw, top + ch};
        only = i;
        ++k;
    }
    // Replaces the full-area cell from the loop. In an 800 x 600 area at the origin the tile
    // becomes (240, 180) to (560, 420).
    if (count == 1)
    {
        const int left = A.left + (A.right - A.left) / 2 - kSingleHalfWidth;
        const int top = A.top + (A.bottom - A.top) / 2 - kSingleHalfHeight;
        m_aTileRects[only] =
            RECT{left, top, left + 2 * kSingleHalfWidth, top + 2 * kSingleHalfHeight};
    }
}

RECT CDisplayManager::GetLiveArea() const
{
    CSingleLock lock(&m_csLayout, TRUE);
    return m_rcLive;
}

void CDisplayManager::SetCameraSet(CBitSet set)
{
    // The set must be stored first, because LayoutTiles reads m_shown rather than taking a
    // parameter.
    SetShownSet(set);
    LayoutTiles();
    if (!DirectX() || !m_pView)
        return;
    if (m_pView->m_nEnlargedTile != 0)
    {
        m_pView->ClearEnlargedTile();
        m_pView->m_nTitleFontHeight = kGridTitleFont;
    }
    // An inactive view is not told; the set stays in m_shown, where GetShownSet finds it.
    if (m_pView->m_bActive)
        m_pView->SetCameraSet(GetShownSet());
}

void CDisplayManager::AddCamera(int nIndex)
{
    if (nIndex < 0 || nIndex >= TILES)
        return;
    CBitSet shown = GetShownSet();
    const bool changed = !shown.IsSet(nIndex);
    shown.SetBit(nIndex, TRUE);
    // The division is refreshed even when the camera was already shown; the layout and the view
    // are touched only on a real change.
    FollowCameraCount(shown.CountSet());
    if (changed)
        SetCameraSet(shown);
}

void CDisplayManager::RemoveCamera(int nIndex)
{
    if (nIndex < 0 || nIndex >= TILES)
        return;
    CBitSet shown = GetShownSet();
    const bool changed = shown.IsSet(nIndex) != FALSE;
    shown.SetBit(nIndex, FALSE);
    FollowCameraCount(shown.CountSet());
    if (changed)
        SetCameraSet(shown);
}

void CDisplayManager::FollowCameraCount(int nCount)
{
    // Counted here, not by the view: the view learns the shown cameras only while it shows
    // them, and the division chosen while the live view is off must hold when it starts.
    g_nScreenDivision = CVideoViewDlg::DivisionForCount(nCount);
    if (m_pView)
        m_pView->m_bDivisionChanged = 1;
}

void CDisplayManager::ShowSingleCamera(int nIndex, RECT rc)
{
    // The view switches its enlarged picture to the tile (nothing while it shows the grid).
    if (DirectX() && m_pView && nIndex >= 0 && nIndex < TILES)
        m_pView->ShowSingleCamera(nIndex, rc.left, rc.top, rc.right, rc.bottom);
}

void CDisplayManager::SetDivision(int nDivision)
{
    // Holds until the next AddCamera or RemoveCamera with a valid index, which derives the
    // division from the camera count again.
    g_nScreenDivision = nDivision;
    if (m_pView)
        m_pView->m_bDivisionChanged = 1;
}

void CDisplayManager::DisplayFrame(CSessionConsole* pOwner, const BYTE* pPicture, CQFrame2* pFrame,
                                   const std::string& strSite, const WORD* pTileCode,
                                   const CTime& time, int, int)
{
    if (!DirectX() || !m_pView || !pTileCode)
        return;
    // A site on the modem line holds the screen while it is connected. Over the network no
    // session is looked at, so the pictures take no pool lock here.
    if (!g_bLanMode && CurrentSessionConnected())
        return;
    CVideoViewDlg& view = *m_pView;
    // The tile is in the high byte and the site slot in the low one: 0x0503 is tile 5, slot 3.
    const int t = *pTileCode >> 8;
    const int s = *pTileCode & 0xFF;
    const CSIBoxIndex* pIndex = pFrame ? pFrame->GetIndex() : nullptr;
    const int c = pIndex ? int(pIndex->GetCamera()) : 0;
    // The high byte can reach 255, so codes of tile 36 and above are dropped before they index
    // anything in the view.
    if (t < 0 || t >= TILES)
        return;
    if (g_bCurrentScreenOn)
    {
        if (!view.m_bActive)
        {
            view.OpenView();
            view.m_nLastSite = s;
            view.m_nLastTile = t;
            // The tag has the layout of the tile code but carries the camera in the high byte:
            // camera 7 of slot 3 gives 0x0703.
            view.SetTileTag(t, WORD(c << 8 | s));
            return; // the next picture is drawn
        }
        WORD tag = view.GetTileTag(t);
        if (view.m_nPlaybackKeyTile != -1)
        {
            view.m_nPlaybackKeyTile = -1;
            tag = WORD((tag & 0xFF) | c << 8);
        }
        view.m_nLastSite = s;
        view.m_nLastTile = t;
        view.SetTileTag(t, WORD(c << 8 | s));
        // This branch draws against the published live tiles, the one below against the manager's
        // own shown set.
        view.ShowFrame(pPicture, pFrame, t, strSite, GetLiveTileSet(), time);
        return;
    }
    // Remembers the played tile until the current-screen branch puts the value back to -1. Unlike
    // that branch, this one draws the picture that opened the view.
    view.m_nPlaybackKeyTile = t;
    if (!view.m_bActive)
        view.OpenView();
    else
        view.ShowAgainIfHidden();
    view.ShowFrame(pPicture, pFrame, t, strSite, GetShownSet(), time);
    (void)pOwner;
}
