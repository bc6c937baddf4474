#include "live/VideoViewDlg.h"

#include "afx/AfxWin.h"
#include "afx/SingleLock.h"
#include "ddraw/DDraw.h"
#include "lang/LangManager.h"
#include "live/DDrawRenderer.h"
#include "live/EMapViewWnd.h"
#include "live/PlayControl.h"
#include "qdb/QFrame2.h"
#include "session/SessionConsole.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "win/CodePage.h"
#include "win/Thread.h"
#include "win/Time.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

std::atomic<int> g_nVideoViewMode{0};
std::atomic<BYTE> g_bSearchLayout{0};

namespace
{
// The renderer's surfaces are opened at most once per run, by the first view that opens.
std::atomic<bool> g_bSurfacesOpened{false};

// Black in YUY2 video range, one word per pixel pair (bytes 10 80 10 80).
constexpr DWORD kBufferBlack = 0x80108010u;
// Frames wider than this have half their height shown twice (interlaced fields).
constexpr int kFieldWidth = 384;
// Picture-size codes of the index record's byte 53 and the sizes they show at.
constexpr SIZE kDisplaySizes[] = {{160, 120}, {192, 144}, {320, 240}, {384, 288}, {640, 480},
                                  {720, 480}, {768, 576}, {640, 240}, {720, 240}, {768, 288}};
constexpr int kSizeCodeByte = 53;
// The site's sequence value (byte 51), shown after the tile's time.
constexpr int kIndexValueByte = offsetof(tagBOX_INDEX2, bySequence);
// A camera byte with both nibbles set has a pan/tilt head.
constexpr BYTE kLowNibble = 0x0F;
constexpr BYTE kHighNibble = 0xF0;
constexpr int kCameras = 32;
// The text strip of a tile that a picture repaints is the tile less this border.
constexpr int kTextInset = 2;

const BYTE* IndexBytes(const CQFrame2* pFrame)
{
    return pFrame ? reinterpret_cast<const BYTE*>(pFrame->GetIndex()) : nullptr;
}

int CameraOf(const CQFrame2* pFrame)
{
    const CSIBoxIndex* p = pFrame ? pFrame->GetIndex() : nullptr;
    return p ? int(p->GetCamera()) : 0;
}

} // namespace

int SetVideoViewMode(int nMode)
{
    const int old = g_nVideoViewMode;
    // Brings the renderer back from its large surface, as a mode starts with a fresh layout.
    if (nMode != old)
        DDrawSetViewport(0, 0, 1, 1, 1, 1, 1, 1, TRUE, FALSE);
    g_nVideoViewMode = nMode;
    return old;
}

BEGIN_MESSAGE_MAP(CVideoViewDlg, CDialog)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_CLOSE()
ON_MESSAGE(WM_VIEW_PASS, OnViewPass)
ON_MESSAGE(WM_VIEW_SHOW, OnViewShow)
ON_MESSAGE(WM_VIEW_EMAP_STATE, OnEMapState)
ON_MESSAGE(WM_DDRAW_SWS_ERROR, OnSwsError)
ON_MESSAGE(WM_DDRAW_PRESENT_OWED, OnPresentOwed)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_SETCURSOR()
ON_MESSAGE(WM_VIEW_PLAY_STATUS, OnPlayStatus)
ON_WM_TIMER()
END_MESSAGE_MAP()

CVideoViewDlg::CVideoViewDlg(CDibEx* pEMapSkin, CSessionConsole* pOwner, CWnd* pParent)
    : CDialog(IDD_VIDEO_VIEW, pParent), m_pOwner(pOwner), m_shown(TILES, 0), m_pictured(TILES, 0),
      m_pEMapSkin(pEMapSkin)
{
    // A child of the console, placed in its client pixels: the pictures stay in the console's
    // grid wherever the console sits and whatever the screen's size. Without a console (tests)
    // it is a window of its own.
    const DWORD style = (pParent ? WS_CHILD : WS_POPUP) | WS_VISIBLE | DS_SETFONT;
    const AFX_DLGTEMPLATE tmpl{IDD_VIDEO_VIEW, "", 0, 0, style, 0, nullptr, 0, {}};
    CreateIndirect(tmpl, pParent);
    g_nScreenDivision = 1;
    m_dwLastTextPass = 0;
    m_rcView = m_rcLiveArea;
    DDrawSetNoticeWindow(m_hWnd);
    // A present changes the screen under the view: its repaint is queued, never waited for.
    DDrawSetPrimaryPresenter([this](const RECT& changed) { QueueRepaint(changed); });
}

CVideoViewDlg::~CVideoViewDlg()
{
    // The E-map windows are children of this window: they go first.
    DestroyEMapWindows();
    DDrawSetPrimaryPresenter(nullptr);
    DDrawSetNoticeWindow(nullptr);
    DDrawCloseSurfaces();
    g_bSurfacesOpened = false;
    DestroyWindow();
}

BOOL CVideoViewDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    MoveWindow(0, 0, 0, 0);
    return TRUE;
}

bool CVideoViewDlg::OnUiThread() const
{
    return m_hWnd && GetWindowThreadProcessId(m_hWnd, nullptr) == GetCurrentThreadId();
}

void CVideoViewDlg::SetAreas(const RECT& live, const RECT& playback)
{
    CSingleLock lock(&m_csTiles, TRUE);
    m_rcLiveArea = live;
    m_rcPlaybackArea = playback;
}

RECT CVideoViewDlg::GetLiveArea()
{
    CSingleLock lock(&m_csTiles, TRUE);
    return m_rcLiveArea;
}

RECT CVideoViewDlg::GetPlaybackArea()
{
    CSingleLock lock(&m_csTiles, TRUE);
    return m_rcPlaybackArea;
}

CRect CVideoViewDlg::CurrentViewRect() const
{
    return CRect(g_nVideoViewMode == 2 ? m_rcPlaybackArea : m_rcLiveArea);
}

CRect CVideoViewDlg::GetViewRect()
{
    CSingleLock lock(&m_csTiles, TRUE);
    return m_rcView;
}

SIZE CVideoViewDlg::GetAreaSize()
{
    CSingleLock lock(&m_csTiles, TRUE);
    return m_area;
}

void CVideoViewDlg::SetSizeSource(SizeSource source)
{
    CSingleLock lock(&m_csTiles, TRUE);
    m_sizeSource = std::move(source);
}

WORD CVideoViewDlg::GetTileTag(int nTile)
{
    if (nTile < 0 || nTile >= TILES)
        return 0xFFFF;
    CSingleLock lock(&m_csTiles, TRUE);
    return m_tiles[nTile].tag;
}

void CVideoViewDlg::SetTileTag(int nTile, WORD wTag)
{
    if (nTile < 0 || nTile >= TILES)
        return;
    CSingleLock lock(&m_csTiles, TRUE);
    m_tiles[nTile].tag = wTag;
}

std::vector<BYTE> CVideoViewDlg::GetTilePicture(int nTile, SIZE* pSize)
{
    CSingleLock lock(&m_csTiles, TRUE);
    if (nTile < 0 || nTile >= TILES || !m_tiles[nTile].picture)
        return {};
    Tile& t = m_tiles[nTile];
    if (pSize)
        *pSize = t.size;
    const BYTE* p = PackedLocked(t);
    return std::vector<BYTE>(p, p + t.bytes);
}

BOOL CVideoViewDlg::OpenView()
{
    if (m_bOpening.exchange(true))
        return FALSE;
    struct OpeningEnds
    {
        std::atomic<bool>& opening;
        ~OpeningEnds() { opening = false; }
    } opening{m_bOpening};
    {
        CSingleLock lock(&m_csTiles, TRUE);
        for (int i = 0; i < TILES; ++i)
        {
            Tile& t = m_tiles[i];
            t.lastDraw = 0;
            t.held = false; // its picture goes below
            t.hasPicture = false;
            t.planes.Release();
            t.picture.reset();
            t.adjusted.reset();
            t.zoom.reset();
            t.size = SIZE{0, 0};
            t.bytes = 0;
            m_keys[i].panTilt.clear();
            m_keys[i].title.clear();
            m_keys[i].index.clear();
        }
        m_dwHeldDue = 0;
        m_bTextAllowed = false;
        m_bLogoAllowed = false;
    }
    if (!g_bSurfacesOpened.exchange(true) && !DDrawOpenSurfaces())
    {
        const CString text = CLangManager::LoadString("_IDS_MSG_DIRECT_OVERLAY_ERROR");
        // The first picture arrives on the decode thread: the box is shown by the window.
        if (OnUiThread())
            AfxMessageBox(text, MB_OK);
        else
            PostMessage(WM_DDRAW_SWS_ERROR, 1, 0);
        return FALSE;
    }
    {
        CSingleLock lock(&m_csTiles, TRUE);
        m_bFirstLayout = true;
        m_rcView = CurrentViewRect();
    }
    if (m_nEnlargedTile >= 1 && m_nEnlargedTile <= TILES)
    {
        CBitSet shown;
        {
            CSingleLock lock(&m_csTiles, TRUE);
            m_nEnlargedTile = 0;
            shown = m_shown;
        }
        if (OnUiThread())
            SetCameraSet(shown);
        else
            ApplyCameraSet(shown);
        m_nTitleFontHeight = 10;
    }
    DDrawClearAll();
    m_bActive = 1;
    m_bHiddenUntilPicture = false; // shown now
    if (OnUiThread())
        OnViewShow(m_nHides, 0);
    else
        PostShow();
    // The view opens on the grid, whose cameras are not heard.
    if (CPlayControl* play = m_pPlay)
        play->EnableAudio(false);
    return TRUE;
}

void CVideoViewDlg::ShowView(int nCmdShow)
{
    const bool bHide = nCmdShow == SW_HIDE;
    if (bHide)
        ++m_nHides;
    m_bHiddenUntilPicture = bHide;
    ShowWindow(nCmdShow);
}

void CVideoViewDlg::ShowAgainIfHidden()
{
    if (m_bHiddenUntilPicture.exchange(false))
        PostShow(); // the window's thread places and shows it
}

void CVideoViewDlg::PostShow()
{
    PostMessage(WM_VIEW_SHOW, WPARAM(m_nHides.load()), 0);
}

LRESULT CVideoViewDlg::OnViewShow(WPARAM wHides, LPARAM)
{
    if (unsigned(wHides) != m_nHides)
        return 0; // hidden since it was asked for
    const CRect rc = GetViewRect();
    MoveWindow(rc);
    ShowWindow(SW_SHOW);
    return 0;
}

BOOL CVideoViewDlg::CloseView()
{
    MoveWindow(0, 0, 0, 0);
    m_bActive = 0;
    DestroyEMapWindows();
    return TRUE;
}

void CVideoViewDlg::SetCameraSet(CBitSet set)
{
    {
        CSingleLock lock(&m_csTiles, TRUE);
        m_rcView = CurrentViewRect();
        ApplyCameraSetLocked(set);
        m_bLogoAllowed = true;
        m_bTextAllowed = true;
    }
    MoveWindow(GetViewRect());
}

BOOL CVideoViewDlg::ApplyCameraSet(CBitSet set)
{
    CSingleLock lock(&m_csTiles, TRUE);
    return ApplyCameraSetLocked(set);
}

BOOL CVideoViewDlg::ApplyCameraSetLocked(CBitSet set)
{
    m_shown = set;
    // A layout starts the pictured tiles again from the tiles shown: a tile that left the view
    // (its site gone, its camera no longer chosen) would otherwise keep its texts in the cell
    // that another tile now has.
    for (int i = 0; i < TILES; ++i)
        if (!m_shown.IsSet(i))
            m_pictured.SetBit(i, FALSE);
    if (g_nVideoViewMode == 2)
    {
        m_nDivision = DivisionForCount(m_shown.CountSet());
        // The sound belongs to an enlarged tile: the grid's cameras are played without it.
        if (CPlayControl* play = m_pPlay)
            SwitchPlayAudioOff(*play);
    }
    else
        m_nDivision = g_nScreenDivision.load();
    m_bDivisionChanged = 0;
    ComputeTileRects();
    // The logo for the grid is read by the next paint, on the user-interface thread.
    m_nLogoSide = GetGridSide();
    DWORD total = 0, free = 0;
    if (!DDrawGetVideoMemory(&total, &free))
        return FALSE;
    const int n = GetGridSide();
    m_area = SIZE{CELL_WIDTH * n, CELL_HEIGHT * n};
    if (DDrawSetViewport(m_rcView.left, m_rcView.top, m_rcView.right, m_rcView.bottom, m_area.cx,
                         m_area.cy, CELL_WIDTH, CELL_HEIGHT, TRUE, FALSE))
    {
        PlaceRendererTiles(n);
        m_bPresented = false;
        m_nViewportTile = 0;
        m_bTextsWiped = true;
    }
    const bool single = m_nViewportTile != 0;
    int count = 0;
    for (int i = 0; i < TILES; ++i)
    {
        if (!m_shown.IsSet(i))
            continue;
        if (++count > m_nDivision && g_nVideoViewMode == 1)
            break;
        Tile& t = m_tiles[i];
        // Redrawn whatever the channel's interval: the picture that follows is not held back.
        if (t.picture)
            DrawTileLocked(i, t, single);
        else
            DDrawClearTile(i, CELL_WIDTH, CELL_HEIGHT);
    }
    if (!m_bPresented)
    {
        DDrawPresent(m_rcView.left, m_rcView.top, m_rcView.right, m_rcView.bottom, m_area.cx,
                     m_area.cy);
        m_bPresented = true;
    }
    QueueRepaint(m_rcView);
    return TRUE;
}

int CVideoViewDlg::DivisionForCount(int nCount)
{
    return nCount <= 4 ? 4 : nCount <= 9 ? 9 : nCount <= 16 ? 16 : 36;
}

BOOL CVideoViewDlg::SetDivisionByCount()
{
    CSingleLock lock(&m_csTiles, TRUE);
    g_nScreenDivision = DivisionForCount(m_shown.CountSet());
    m_bDivisionChanged = 1;
    return TRUE;
}

void CVideoViewDlg::SetTopMost(bool bTopMost)
{
    if (m_hWnd)
        SetWindowPos(reinterpret_cast<const CWnd*>(bTopMost ? HWND_TOPMOST : HWND_NOTOPMOST), 0, 0,
                     0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

int CVideoViewDlg::GetGridSide() const
{
    switch (m_nDivision.load())
    {
        case 1:
            return 1;
        case 4:
            return 2;
        case 9:
            return 3;
        case 16:
            return 4;
        case 36:
            return 6;
        default:
            return 4;
    }
}

CRect CVideoViewDlg::GetGridCellRect(int k, int n) const
{
    const int W = m_rcView.Width(), H = m_rcView.Height();
    return CRect(W * (k % n) / n, (k / n) * H / n, (W * (k % n) + W) / n, (H * (k / n) + H) / n);
}

CRect CVideoViewDlg::GetSurfaceCellRect(int k, int n) const
{
    RECT src{};
    DDrawGetSourceRect(&src);
    const int W = src.right - src.left, H = src.bottom - src.top;
    return CRect(W * (k % n) / n, (k / n) * H / n, (W * (k % n) + W) / n, (H * (k / n) + H) / n);
}

CRect CVideoViewDlg::GetTileRect(int nPosition)
{
    return GetGridCellRect(CellOfPosition(nPosition), GetGridSide());
}

CRect CVideoViewDlg::GetSurfaceTileRect(int nPosition)
{
    return GetSurfaceCellRect(CellOfPosition(nPosition), GetGridSide());
}

void CVideoViewDlg::ComputeTileRects()
{
    const int d = m_nDivision;
    if (d != 4 && d != 9 && d != 16 && d != 36)
        return;
    int k = 0;
    for (int i = 0; i < TILES; ++i)
        m_tiles[i].rect = m_shown.IsSet(i) ? GetTileRect(k++) : CRect(0, 0, 0, 0);
}

void CVideoViewDlg::PlaceRendererTiles(int n)
{
    for (int i = 0; i < TILES; ++i)
        DDrawSetTileOrigin(i, 0, 0);
    const int d = m_nDivision;
    if (d != 4 && d != 9 && d != 16 && d != 36)
        return;
    // Cells with an E-map are passed over.
    int p = 0;
    for (int i = 0; i < TILES; ++i)
    {
        if (!m_shown.IsSet(i))
            continue;
        const int k = CellOfPosition(p++);
        DDrawSetTileOrigin(i, CELL_WIDTH * (k % n), CELL_HEIGHT * (k / n));
    }
    // The tiles not shown take the free cells, so a picture arriving for one lands in a cell.
    for (int i = 0; i < TILES; ++i)
    {
        if (m_shown.IsSet(i))
            continue;
        const int k = CellOfPosition(p++);
        if (k >= d)
            break;
        DDrawSetTileOrigin(i, CELL_WIDTH * (k % n), CELL_HEIGHT * (k / n));
    }
}

int CVideoViewDlg::TileFromPoint(int x, int y)
{
    CSingleLock lock(&m_csTiles, TRUE);
    for (int i = 0; i < TILES; ++i)
    {
        const CRect& r = m_tiles[i].rect;
        if (r.IsRectEmpty())
            continue;
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom)
            return i;
    }
    return -1;
}

BOOL CVideoViewDlg::IsTileVisible(int nTile)
{
    if (g_nVideoViewMode == 2)
        return TRUE;
    CSingleLock lock(&m_csTiles, TRUE);
    int below = 0;
    for (int i = 0; i < nTile && i < TILES; ++i)
        below += m_shown.IsSet(i) ? 1 : 0;
    return below < m_nDivision;
}

CTime CVideoViewDlg::GetTileTime(int nKey)
{
    if (nKey < 0 || nKey >= TILES)
        return CTime();
    CSingleLock lock(&m_csTiles, TRUE);
    return m_keys[nKey].time;
}

LRESULT CVideoViewDlg::OnSwsError(WPARAM wParam, LPARAM)
{
    if (wParam == 1)
        AfxMessageBox(CLangManager::LoadString("_IDS_MSG_DIRECT_OVERLAY_ERROR"), MB_OK);
    else
        MessageBox("Could not get a SwsContext.", "Sws Error", MB_OK);
    return 0;
}

void CVideoViewDlg::ResizeTile(Tile& t, SIZE size)
{
    t.planes.Release();
    t.picture.reset();
    t.adjusted.reset();
    t.size = size;
    t.bytes = size.cx > 0 && size.cy > 0 ? size_t(size.cx) * size.cy * 2 : 0;
    if (t.bytes > 0)
    {
        t.picture.reset(new BYTE[t.bytes]);
        t.adjusted.reset(new BYTE[t.bytes]);
    }
}

void CVideoViewDlg::FillBlack(Tile& t)
{
    t.planes.Release();
    if (!t.picture)
        return;
    for (size_t i = 0; i + 4 <= t.bytes; i += 4)
        std::memcpy(t.picture.get() + i, &kBufferBlack, 4);
}

const BYTE* CVideoViewDlg::PackedLocked(Tile& t)
{
    if (t.planes.IsValid())
    {
        // Planes that cannot give the whole tile leave it black rather than half the old picture.
        if (!t.picture || !t.planes.PackYUY2(t.picture.get(), t.size.cx, t.size.cy))
            FillBlack(t);
        t.planes.Release();
    }
    return t.picture.get();
}

bool CVideoViewDlg::StorePictureLocked(Tile& t, const BYTE* pPicture,
                                       const CDecodedPicture* pDecoded)
{
    if (!t.picture)
        return false;
    if (pPicture)
    {
        t.planes.Release();
        std::memcpy(t.picture.get(), pPicture, t.bytes);
        ++t.stored;
        return true;
    }
    // The tile's size came from the decoder or the frame's index: planes smaller than it are
    // never read beyond their rows.
    if (!pDecoded || pDecoded->GetWidth() < t.size.cx || pDecoded->GetHeight() < t.size.cy)
        return false;
    if (!t.planes.Reference(*pDecoded))
        return false;
    ++t.stored;
    return true;
}

void CVideoViewDlg::DrawTileLocked(int nTile, Tile& t, bool bSingle)
{
    QPICTUREPLANES planes;
    if (t.planes.GetPlanes(&planes) && !DDrawIsOverlay())
        DDrawDrawTilePlanesNow(planes, nTile, t.size.cx, t.size.cy, bSingle);
    else if (const BYTE* p = PackedLocked(t))
        DDrawDrawTileNow(p, nTile, t.size.cx, t.size.cy, bSingle);
}

BOOL CVideoViewDlg::ShowFrame(const BYTE* pPicture, CQFrame2* pFrame, int nTile,
                              const std::string& strSite, CBitSet shown, CTime time)
{
    const BOOL result = TakeFrame(pPicture, pFrame, nTile, strSite, std::move(shown), time);
    WakeForDueHeldTiles();
    return result;
}

BOOL CVideoViewDlg::TakeFrame(const BYTE* pPicture, CQFrame2* pFrame, int nTile,
                              const std::string& strSite, CBitSet shown, CTime time)
{
    if (nTile < 0 || nTile >= TILES)
        return DrawFrameThrottled(pPicture, pFrame, nTile, strSite, time);
    const CameraTexts texts = LookUpTexts(nTile, pFrame, time);
    CSingleLock lock(&m_csTiles, TRUE);
    int w = 0, h = 0;
    if (g_nVideoViewMode == 2)
        m_nPlaybackKeyTile = nTile;
    if (!m_sizeSource || !m_sizeSource(nTile, &w, &h))
    {
        const CSIBoxIndex* pIndex = pFrame ? pFrame->GetIndex() : nullptr;
        w = pIndex ? pIndex->wWidth : 0;
        h = pIndex ? pIndex->wHeight : 0;
    }
    // Whole pixel pairs only: the copies work on them.
    w &= ~1;
    Tile& tile = m_tiles[nTile];
    const bool changed = w != tile.size.cx || h != tile.size.cy;
    if (changed)
        m_rcZoom = CRect(0, 0, w, h);

    if ((m_bFirstLayout && m_nEnlargedTile == 0) || changed || m_bDivisionChanged)
    {
        m_bFirstLayout = false;
        m_shown = shown;
        m_pictured = CBitSet(TILES, 0);
        m_nNextPanoramaSlot = 0;
        for (int i = 0; i < TILES; ++i)
            if (m_shown.IsSet(i) && m_tiles[i].hasPicture)
                m_pictured.SetBit(i, TRUE);
        m_nDivision = DivisionForCount(m_shown.CountSet());
        if (m_bDivisionChanged)
            m_bEMapRecreate = true;
        if (changed)
        {
            if (!m_nPanoramaMode)
            {
                ResizeTile(tile, SIZE{w, h});
                tile.hasPicture = false;
                FillBlack(tile);
            }
            else
                for (Tile& t : m_tiles)
                {
                    ResizeTile(t, SIZE{w, h});
                    t.hasPicture = false;
                    FillBlack(t);
                }
        }
        // With a tile enlarged, it is entered again (a new picture size shows at that size);
        // the grid is laid out again otherwise.
        if (const int enlarged = m_nEnlargedTile; enlarged >= 1 && enlarged <= TILES)
            EnlargeLocked(enlarged - 1, m_rcView, nullptr);
        else
            ApplyCameraSetLocked(m_shown);
        m_bLogoAllowed = true;
    }
    m_bTextAllowed = true;
    return DrawFrameThrottled(pPicture, pFrame, nTile, strSite, time, &texts);
}

BOOL CVideoViewDlg::DrawFrameThrottled(const BYTE* pPicture, CQFrame2* pFrame, int nTile,
                                       const std::string&, CTime time, const CameraTexts* pTexts)
{
    if (nTile < 0 || nTile >= TILES)
        return TRUE;
    {
        CSingleLock lock(&m_csTiles, TRUE);
        const DWORD now = DDrawTickCount();
        Tile& t = m_tiles[nTile];
        if (DrawWaitLocked(t, now) != 0)
        {
            // Kept, drawn once the interval is over: the tile's last picture (a step's, the
            // one play stopped on) must not be lost to the one before it.
            if (!m_nPanoramaMode)
                DrawFrame(pPicture, pFrame, nTile, time, pTexts, true);
            return TRUE;
        }
        t.lastDraw = now;
    }
    DrawFrame(pPicture, pFrame, nTile, time, pTexts);
    return TRUE;
}

bool CVideoViewDlg::TileOnSurfaceLocked(int nTile) const
{
    const int enlarged = m_nEnlargedTile;
    if (enlarged != m_nViewportTile || (enlarged != 0 && nTile + 1 != enlarged))
        return false;
    int below = 0;
    for (int i = 0; i < nTile; ++i)
        below += m_shown.IsSet(i) ? 1 : 0;
    return g_nVideoViewMode == 2 || below < m_nDivision;
}

BOOL CVideoViewDlg::DrawFrame(const BYTE* pPicture, CQFrame2* pFrame, int nTile, CTime time,
                              const CameraTexts* pTexts, bool bHold)
{
    // An E-map fills the view: no picture is drawn under it.
    if (m_bEMapEnlarged && HostedEMapSetting())
        return FALSE;
    const CDecodedPicture* pDecoded = (pPicture || !pFrame) ? nullptr : pFrame->GetPicture();
    if (!pPicture && (!pDecoded || !pDecoded->IsValid()))
        return TRUE;
    if (nTile < 0 || nTile >= TILES)
        return FALSE;
    const int c = CameraOf(pFrame);
    const bool titled = c < kCameras && time.GetTime() > 0;
    std::optional<CameraTexts> looked; // when not given: the texts are not copied per picture
    const CameraTexts& texts = pTexts ? *pTexts : looked.emplace(LookUpTexts(nTile, pFrame, time));
    // The enlarged tile and the viewport are read together under the lock: the user-interface
    // thread changes both under it.
    CSingleLock lock(&m_csTiles, TRUE);
    const int enlarged = m_nEnlargedTile;
    if (enlarged != 0 && nTile + 1 != enlarged)
        return FALSE;
    // Left for the grid, but the grid not laid out yet: the picture is kept for the layout.
    const bool drawn = enlarged == m_nViewportTile;
    const int viewport = m_nViewportTile;
    const int key = g_nVideoViewMode == 2 ? c : nTile;
    m_pictured.SetBit(nTile, TRUE);
    Tile& tile = m_tiles[nTile];
    int slot = nTile;
    bool stored = false;
    if (!m_nPanoramaMode)
    {
        tile.hasPicture = true;
        stored = StorePictureLocked(tile, pPicture, pDecoded);
    }
    else
    {
        slot = m_nNextPanoramaSlot >= m_nDivision ? 0 : m_nNextPanoramaSlot;
        Tile& s = m_tiles[slot];
        if (!s.picture || s.size.cx != tile.size.cx || s.size.cy != tile.size.cy)
            ResizeTile(s, tile.size);
        s.hasPicture = true;
        stored = StorePictureLocked(s, pPicture, pDecoded);
    }

    // The size the picture is shown at.
    if (key >= 0 && key < TILES)
    {
        const BYTE* pIndex = IndexBytes(pFrame);
        const int code = pIndex ? pIndex[kSizeCodeByte] : 0;
        SIZE& d = m_keys[key].display;
        if (code >= 1 && code <= int(std::size(kDisplaySizes)))
            d = kDisplaySizes[code - 1];
        else
            d = SIZE{tile.size.cx, tile.size.cx == 640 && tile.size.cy == 240 ? 480 : tile.size.cy};
    }

    // Drawn from the tile's own buffer with the buffer's size, so a picture that disagrees with
    // what the decoder reported can never be read or written beyond its tile.
    const bool single = viewport != 0;
    if (drawn && bHold)
    {
        // The first picture held in the interval owes the present; the ones that replace it
        // find it owed, and take no renderer lock.
        if (!tile.held)
            DDrawOwePresent();
        tile.held = true;
        NoteHeldDueLocked(tile.lastDraw + DRAW_INTERVAL_MS + 1);
        // Drawn by the window's pass once the tile's interval is over, not a whole present
        // interval after the renderer's notice.
        RequestPass();
    }
    else if (drawn)
    {
        if (m_nPanoramaMode)
        {
            if (stored)
                DrawTileLocked(slot, m_tiles[slot], single);
            m_nNextPanoramaSlot = slot + 1;
        }
        else
        {
            int below = 0;
            for (int i = 0; i < nTile; ++i)
                below += m_shown.IsSet(i) ? 1 : 0;
            if (g_nVideoViewMode == 2 || below < m_nDivision)
            {
                tile.held = false;
                if (stored)
                    DrawTileLocked(nTile, tile, single);
            }
        }
        PresentLocked(single);
    }

    if (key >= 0 && key < TILES)
    {
        if (titled)
            StoreTexts(key, texts, time);
        else
            m_keys[key].panTilt.clear();
    }
    const BYTE* pIndex = IndexBytes(pFrame);
    m_nLastIndexValue = m_pOwner && pIndex ? pIndex[kIndexValueByte] : 0;

    CRect strip = single ? CRect(kTextInset, kTextInset, m_rcView.Width() - kTextInset,
                                 m_rcView.Height() - kTextInset)
                         : CRect(m_tiles[slot].rect);
    if (!single)
        strip.DeflateRect(kTextInset, kTextInset);
    strip.OffsetRect(m_rcView.left, m_rcView.top);
    // Off-screen, the strip's texts and picture reach the screen only with a present, which
    // reports what it changed: a repaint per picture would copy unchanged pixels.
    if (DDrawIsOverlay())
        QueueRepaint(strip);
    m_nSearchFrameFlag = 0;
    if (enlarged != 0 && m_pOwner)
        m_pOwner->OnEnlargedPictureShown();
    return TRUE;
}

CSiteContext* CVideoViewDlg::PlayedSiteContext(const CSiteContext* pPlayed)
{
    if (!pPlayed)
        return g_pSiteContext;
    for (int slot = 0; slot <= g_nLastSite && slot < MAX_SITE_SLOTS; ++slot)
        if (g_apSiteContext[slot] == pPlayed)
            return g_apSiteContext[slot];
    return nullptr;
}

namespace
{
// The sites a tile's title is read from.
constexpr int kTitleOfPlayedSite = 0;
constexpr int kTitleOfCurrentSite = 1;
constexpr int kTitleOfSlot = 2;
} // namespace

CVideoViewDlg::CameraTexts CVideoViewDlg::LookUpTexts(int nTile, CQFrame2* pFrame, CTime time)
{
    CameraTexts texts;
    const int nCamera = CameraOf(pFrame);
    if (nTile < 0 || nTile >= TILES || nCamera >= kCameras || time.GetTime() <= 0)
        return texts;
    // The tile's site slot picks the site of a live picture; a played one has the search's site,
    // so playback reads no tag (one lock less per picture).
    const bool played = g_nVideoViewMode == 2;
    const bool live = g_bLanMode && !played;
    TextSource source;
    source.kind = played ? kTitleOfPlayedSite : live ? kTitleOfSlot : kTitleOfCurrentSite;
    source.slot = live ? GetTileTag(nTile) & 0xFF : 0;
    source.camera = nCamera;
    source.played = played ? m_pPlaySite.load() : nullptr;
    LookUpTitle(nTile, source, &texts);
    if (!live)
    {
        const BYTE* pIndex = IndexBytes(pFrame);
        char text[16];
        snprintf(text, sizeof(text), "-%2d", pIndex ? pIndex[kIndexValueByte] : 0);
        texts.index = text;
        texts.indexed = true;
    }
    return texts;
}

void CVideoViewDlg::LookUpTitle(int nTile, const TextSource& source, CameraTexts* pTexts)
{
    const unsigned generation = GetSiteTextsGeneration();
    {
        CSingleLock cache(&m_csTextCache, TRUE);
        const CachedTitle& kept = m_titleCache[size_t(nTile)];
        if (kept.valid && kept.generation == generation && kept.source == source)
        {
            pTexts->title = kept.title;
            pTexts->ptz = kept.ptz;
            pTexts->loaded = kept.loaded;
            return;
        }
    }
    ReadTitle(source, pTexts);
    // Kept with the count seen before the read: a change during the read makes the next
    // picture read again.
    CSingleLock cache(&m_csTextCache, TRUE);
    CachedTitle& kept = m_titleCache[size_t(nTile)];
    kept.valid = true;
    kept.generation = generation;
    kept.source = source;
    kept.title = pTexts->title;
    kept.ptz = pTexts->ptz;
    kept.loaded = pTexts->loaded;
}

void CVideoViewDlg::ReadTitle(const TextSource& source, CameraTexts* pTexts)
{
    CSessionPoolLock pool;
    CSiteContext* pContext = nullptr;
    if (source.kind == kTitleOfPlayedSite)
        pContext = PlayedSiteContext(source.played);
    else if (source.kind == kTitleOfCurrentSite)
        pContext = g_pSiteContext;
    else
        pContext = source.slot < MAX_SITE_SLOTS ? g_apSiteContext[source.slot] : nullptr;
    if (!pContext || !pContext->m_bHardwareSetupLoaded)
        return;
    const tagHWSETUP& hw = pContext->m_HardwareSetup;
    // The site keeps its titles in the station's code page: cut there, shown as UTF-8.
    const char* name = hw.szCameraName[source.camera];
    const std::string_view bytes(name, strnlen(name, sizeof(hw.szCameraName[source.camera])));
    pTexts->title = win::AnsiToUtf8(bytes.substr(0, win::FitAnsi(bytes, size_t(MAX_TITLE))));
    pTexts->ptz = hw.byCamera[source.camera];
    pTexts->loaded = true;
}

void CVideoViewDlg::StoreTexts(int nKey, const CameraTexts& texts, CTime time)
{
    KeyTexts& k = m_keys[nKey];
    if (texts.indexed)
        k.index = texts.index;
    k.time = time;
    k.title = texts.loaded ? texts.title : std::string();
    k.panTilt = (texts.ptz & kLowNibble) && (texts.ptz & kHighNibble) ? "PAN/TILT" : "";
}

void CVideoViewDlg::BlankTileLocked(int nTile, SIZE size)
{
    Tile& t = m_tiles[nTile];
    if (!t.picture || t.size.cx != size.cx || t.size.cy != size.cy)
        ResizeTile(t, size);
    FillBlack(t);
    DDrawClearTile(nTile, CELL_WIDTH, CELL_HEIGHT);
    t.hasPicture = false;
    m_keys[nTile].index.clear();
    m_keys[nTile].title.clear();
    m_pictured.SetBit(nTile, FALSE);
}

void CVideoViewDlg::ClearPlaybackTiles(BOOL bAll)
{
    if (!m_bActive)
        return;
    CSingleLock lock(&m_csTiles, TRUE);
    const int key = m_nPlaybackKeyTile;
    if (!bAll)
    {
        const int last = m_nNextPanoramaSlot - 1;
        if (key >= 0 && key < TILES && last >= 0 && last != key && m_tiles[last].hasPicture)
        {
            Tile& k = m_tiles[key];
            Tile& s = m_tiles[last];
            if (!k.picture || k.size.cx != s.size.cx || k.size.cy != s.size.cy)
                ResizeTile(k, s.size);
            const BYTE* pLast = PackedLocked(s);
            k.planes.Release();
            if (k.picture && pLast)
                std::memcpy(k.picture.get(), pLast, k.bytes);
            k.hasPicture = true;
        }
        m_nNextPanoramaSlot = 0;
        const SIZE size = key >= 0 && key < TILES ? m_tiles[key].size : SIZE{0, 0};
        for (int i = 0; i < TILES; ++i)
            if (i != key)
                BlankTileLocked(i, size);
        return;
    }
    m_nNextPanoramaSlot = 0;
    m_nPlaybackKeyTile = 0;
    // Tile 0 keeps its picture when the first camera is being played.
    const bool keepFirst = m_tiles[0].hasPicture;
    if (keepFirst)
        m_nNextPanoramaSlot = 1;
    const SIZE size = m_tiles[0].size;
    for (int i = m_nNextPanoramaSlot; i < TILES; ++i)
        BlankTileLocked(i, size);
}

void CVideoViewDlg::PresentLocked(bool bSingle)
{
    if (g_bSearchLayout && bSingle)
        DDrawPresentRect(m_rcView.left, m_rcView.top, m_rcView.right, m_rcView.bottom, m_area.cx,
                         m_area.cy, m_rcZoom.left, m_rcZoom.top, m_rcZoom.right, m_rcZoom.bottom);
    else
        DDrawPresent(m_rcView.left, m_rcView.top, m_rcView.right, m_rcView.bottom, m_area.cx,
                     m_area.cy);
    m_bPresented = true;
}

void CVideoViewDlg::ClearPlayedTiles(DWORD dwTiles)
{
    if (!m_bActive || dwTiles == 0)
        return;
    CSingleLock lock(&m_csTiles, TRUE);
    const bool single = m_nViewportTile != 0;
    bool blanked = false;
    for (int i = 0; i < kCameras; ++i)
    {
        if (!((dwTiles >> i) & 1))
            continue;
        Tile& t = m_tiles[i];
        FillBlack(t);
        t.hasPicture = false;
        t.held = false; // a held picture of the old position is never drawn
        m_pictured.SetBit(i, FALSE);
        m_keys[i].time = CTime();
        m_keys[i].index.clear();
        m_keys[i].panTilt.clear();
        // The black buffer goes the pictures' own way, so it stands where they stood, and a
        // picture converted meanwhile outside the lock finds the tile drawn since.
        if (t.picture && TileOnSurfaceLocked(i))
        {
            DrawTileLocked(i, t, single);
            blanked = true;
        }
    }
    if (blanked)
        PresentLocked(single);
    // The texts of the cleared tiles go with the next pass of the texts, which draws the tiles
    // black once more after it.
    m_dwClearedTiles |= dwTiles;
    QueueRepaint(m_rcView);
}

bool CVideoViewDlg::RedrawTilesUnderTexts(uint64_t qwRetitled)
{
    CSingleLock lock(&m_csTiles, TRUE);
    const uint64_t tiles = qwRetitled | std::exchange(m_dwClearedTiles, 0);
    const bool single = m_nViewportTile != 0;
    bool drawn = false;
    for (int i = 0; i < TILES; ++i)
    {
        Tile& t = m_tiles[i];
        // A held picture is drawn once its interval is over, under the new texts then.
        if (((tiles >> i) & 1) && t.picture && !t.held && TileOnSurfaceLocked(i))
        {
            DrawTileLocked(i, t, single);
            drawn = true;
        }
    }
    return drawn;
}

void CVideoViewDlg::ClearAllTiles()
{
    if (!m_bActive)
        return;
    CSingleLock lock(&m_csTiles, TRUE);
    m_nNextPanoramaSlot = 0;
    m_nPlaybackKeyTile = 0;
    const SIZE size = m_tiles[0].size;
    for (int i = 0; i < kCameras; ++i)
        BlankTileLocked(i, size);
}

void CVideoViewDlg::ClearPictureSizes()
{
    CSingleLock lock(&m_csTiles, TRUE);
    for (Tile& t : m_tiles)
    {
        // A buffer is only ever read at its tile's size.
        ResizeTile(t, SIZE{0, 0});
        t.hasPicture = false;
        t.held = false;
    }
    m_dwHeldDue = 0;
}

void CVideoViewDlg::AllowTexts(BOOL bAllow)
{
    CSingleLock lock(&m_csTiles, TRUE);
    m_bTextAllowed = bAllow != FALSE;
}

void CVideoViewDlg::BlankTile(int nTile)
{
    if (nTile < 0 || nTile >= TILES)
        return;
    CSingleLock lock(&m_csTiles, TRUE);
    Tile& t = m_tiles[nTile];
    FillBlack(t);
    t.hasPicture = false;
    m_keys[nTile].index.clear();
    m_keys[nTile].title.clear();
}
