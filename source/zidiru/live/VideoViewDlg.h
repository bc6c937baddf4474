// The video view: the one window that shows pictures, live pictures of up to 36 cameras and the
// played-back pictures of a search. It keeps one picture buffer per tile, lays the tiles out in
// a grid of 4, 9, 16 or 36 cells, hands every picture to the renderer and presents, and paints
// each tile's title and time.
//
// Threads: pictures arrive on the threads that deliver them (the live tiles' decode threads,
// several at once, or a playback thread) through ShowFrame; everything else runs on the
// user-interface thread. The tile state is guarded by m_csTiles (lock order: docs/locks.md). The
// delivering thread never calls the window: repaints and the first showing are posted to the
// user-interface thread.
#pragma once

#include "afx/CriticalSection.h"
#include "afx/Dialog.h"
#include "afx/Time.h"
#include "image/Dib.h"
#include "image/ImageClean.h"
#include "live/EMapListener.h"
#include "qdb/DecodedPicture.h"
#include "session/BitSet.h"
#include "win/Sync.h"

#include <array>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CDibEx;
class CEMapViewWnd;
class CPlayControl;
class CQFrame2;
class CSessionConsole;
class EMapSetting;
class CSiteContext;

// 0 at start, 1 while the live current screen is on, 2 from entering a search.
extern std::atomic<int> g_nVideoViewMode;
// The main console is in its search-mode layout.
extern std::atomic<BYTE> g_bSearchLayout;
// Returns the previous mode.
int SetVideoViewMode(int nMode);

// The dialog template of the view.
constexpr UINT IDD_VIDEO_VIEW = 141;
// Posted to the view by the delivering thread and the renderer.
constexpr UINT WM_VIEW_SHOW = 0x0400 + 0x2D3;       // place and show the view (first picture)
constexpr UINT WM_VIEW_EMAP_STATE = 0x0400 + 0x2D4; // E-map states queued by another thread
// Posted to the view when its pass is wanted (a picture held within its tile's interval, a part
// of the screen presented), once until the pass is made or its timer set: the view's pass
// draws the held pictures that are due, makes the present owed and repaints what changed.
// wParam VIEW_PASS_NOW: a held picture has come due, the pass is made at once.
constexpr UINT WM_VIEW_PASS = 0x0400 + 0x2D2;
constexpr WPARAM VIEW_PASS_NOW = 1;
// Posted to the view by the play thread: its play status changed (wParam: the status now).
constexpr UINT WM_VIEW_PLAY_STATUS = 0x0400 + 0x2D5;
// Posted to the console when a tile is enlarged, left or picked with the right button: low word
// the tile code, high word the kind (TILE_ENLARGED, TILE_RIGHT_SELECTED).
constexpr UINT WM_TILE_SELECTED = 0x24D0;

class CVideoViewDlg : public CDialog, public EMapListener
{
public:
    static constexpr int TILES = 36;
    static constexpr int CELL_WIDTH = 320;
    static constexpr int CELL_HEIGHT = 240;
    // The longest camera title kept, in bytes of the site's code page.
    static constexpr int MAX_TITLE = 19;
    // At most one draw per tile this often (ms).
    static constexpr DWORD DRAW_INTERVAL_MS = 30;
    // Off-screen texts are redrawn at most this often (ms).
    static constexpr DWORD TEXT_INTERVAL_MS = 1000;
    // The view's pass (held pictures, owed present, repaint) is made at most this often (ms): a
    // 60 Hz screen shows nothing more often, and pictures from every tile wake the window once.
    static constexpr DWORD PASS_INTERVAL_MS = 16;

    // User-interface thread. The view is created hidden; pOwner may be null (no console).
    // pEMapSkin: the picture the E-map icons are cut from (not owned; may be null).
    CVideoViewDlg(CDibEx* pEMapSkin, CSessionConsole* pOwner, CWnd* pParent);
    ~CVideoViewDlg() override;

    // Any thread (the display manager's first picture): opens the renderer once per run. The
    // live tiles' decode threads may each bring a first picture: one opens the view, and the
    // others, finding it being opened, answer FALSE at once (their pictures are not drawn).
    BOOL OpenView();
    // User-interface thread.
    BOOL CloseView();
    // User-interface thread: SW_HIDE hides the view until the next picture (ShowAgainIfHidden);
    // a show asked for before (a picture's, posted from its delivering thread and not yet
    // carried out) no longer shows it. Other commands show it as ShowWindow does.
    void ShowView(int nCmdShow);
    // Any thread (a picture's delivering thread): a view ShowView hid is shown again.
    void ShowAgainIfHidden();
    // Any thread: the window's thread places and shows the view, unless it is hidden again
    // before it gets there.
    void PostShow();
    void SetCameraSet(CBitSet set);
    // Any thread (the delivering thread re-lays out through it).
    BOOL ApplyCameraSet(CBitSet set);
    BOOL SetDivisionByCount();
    // The division a grid of nCount cameras gets: 4, 9, 16 or 36 cells.
    static int DivisionForCount(int nCount);
    // The live and playback picture areas, screen pixels (left, top, right, bottom).
    void SetAreas(const RECT& live, const RECT& playback);
    RECT GetLiveArea();
    RECT GetPlaybackArea();
    // User-interface thread (VideoViewZoom.cpp): moves the view to *pRect, which becomes the
    // playback area in the search layout and the live area otherwise, lays the tiles out and
    // presents; FALSE for a null pointer.
    BOOL SetViewRect(const RECT* pRect);
    // Zoom step ids of StepZoomRect.
    static constexpr int ZOOM_IN = 1000;
    static constexpr int ZOOM_OUT = 1001;
    static constexpr int ZOOM_DRAG = 1002;
    // One zoom step of the enlarged picture (pixels pw x ph) shown in the view rectangle: *pZoom
    // (picture pixels) narrows about, widens from or is dragged to the client point; for a drag
    // *pLastDrag is where the drag stood. TRUE when *pZoom changed.
    static BOOL StepZoomRect(const RECT& rcView, SIZE picture, RECT* pZoom, POINT pt,
                             POINT lastDrag, int nStepId);
    // A right click on the enlarged live picture (pixels pw x ph) in the live area: the view
    // grows by 80 x 60 up to the whole area, then returns to the picture's own size. Gives the
    // new view rectangle and title font height.
    static void StepEnlargedLiveRect(const RECT& rcLiveArea, SIZE picture, RECT* pView,
                                     int* pnTitleFont);
    // Where a tile enlarged by a click shows: in playback (view mode 2) at the picture's own
    // size (field pictures at double height) centred in the playback area, in the other modes
    // over the whole live area; in full screen where the view is now.
    static RECT EnlargedViewRect(int nViewMode, BOOL bFullScreen, const RECT& rcLive,
                                 const RECT& rcPlayback, const RECT& rcNow, SIZE picture);
    // Kinds of WM_TILE_SELECTED.
    static constexpr int TILE_ENLARGED = 2;
    static constexpr int TILE_RIGHT_SELECTED = 3;
    // Sent to the console when a right click ends its full screen in the search layout (the
    // "OrgSize" button: the played picture at its own size).
    static constexpr UINT ID_ORIGINAL_SIZE = 1227;
    // The image-enhancement operation that gives the enlarged tile its own picture back.
    static constexpr int ENHANCE_RESTORE = 1010;
    // User-interface thread (VideoViewClicks.cpp): enlarge tile n (from 1) over the view, show
    // tile nTile (from 0) enlarged in the given rectangle, or toggle between a tile and the grid;
    // FALSE when nothing changed.
    BOOL EnterSingleCamera(int n);
    BOOL ShowSingleCamera(int nTile, int nLeft, int nTop, int nRight, int nBottom);
    BOOL ToggleSingleCameraAt(UINT nFlags, CPoint pt);
    BOOL ToggleSingleCamera(int n);
    // User-interface thread (VideoViewPlayClick.cpp): the play thread of the search shown (not
    // owned; null outside playback). A click then toggles the enlarged tile only once the play
    // thread stands paused, or is abandoned when it is not within the pause time limit.
    void SetPlayControl(CPlayControl* pPlay);
    // User-interface thread: the site data of the site whose recordings are played (null for a
    // search of the station's own data, whose pictures take the current site's titles). The
    // delivering thread finds it in the pool for each picture's texts, since the console may
    // switch the current site meanwhile; once it has left the pool its pictures have none.
    void SetPlaySite(const CSiteContext* pSite) { m_pPlaySite = pSite; }
    static constexpr UINT PAUSE_TIMEOUT_MS = 10000;
    void SetPauseTimeout(UINT nMilliseconds) { m_nPauseTimeoutMs = nMilliseconds; }
    // User-interface thread: no tile is enlarged any more; the single viewport stays (and the
    // delivering thread draws nothing) until the grid is laid out again.
    void ClearEnlargedTile();
    // The tile was enlarged by the operator's own click (the console follows it).
    std::atomic<int> m_bEnlargedForConsole{0};
    // The enlarged tile's zoom mode (10 after leaving, 18 over the full screen).
    std::atomic<int> m_nZoomMode{0};

    // E-map windows (VideoViewEMap.cpp): while the live view is on, the cells that the E-map
    // setting gives an E-map for the present division show it instead of a camera; the camera
    // tiles flow around them. User-interface thread unless said otherwise.
    // The setting (not owned; null: no E-maps). Give null before the setting may be deleted.
    void SetEMapSetting(EMapSetting* pSetting);
    EMapSetting* GetEMapSetting() const { return m_pEMapSetting; }
    // Called by painting: creates the windows (or re-targets them) once per layout.
    void CreateEMapWindows();
    void DestroyEMapWindows();
    void ShowEMapWindows();
    void HideEMapWindows();
    // Each window to its cell, or in full screen the enlarged tile's one over the view.
    void PlaceEMapWindows();
    // TRUE takes the setting away (kept aside) and hides the windows; FALSE gives it back.
    void SuspendEMap(BOOL bSuspend);
    // Any thread: a site's sensor alarm or control-output state for every E-map window (an
    // empty site code is the current site's). States from another thread are applied on the
    // user-interface thread in the order they came.
    void SetEMapSensorState(int nSensor, BOOL bOn, const std::string& strSite);
    void SetEMapControlState(int nOutput, BOOL bOn, const std::string& strSite);
    // The tile of the site's camera (from 0), or -1.
    int FindTileBySiteCamera(const std::string& strSite, int nCamera);
    // EMapListener: a camera icon enlarges its tile; the map enlarges or restores itself.
    void OnObjectClicked(const EMapObject& object, int cookie) override;
    void OnMapClicked(CPoint point, int cookie) override;
    // The window of a grid cell, or null; whether one fills the view.
    CEMapViewWnd* GetEMapWindow(int nPosition) const;
    BOOL IsEMapEnlarged() const { return m_bEMapEnlarged; }

    // A picture's camera title, PTZ byte and index text from its site's records, looked up with
    // the session pool's lock before m_csTiles is taken (the pool's lock comes first).
    struct CameraTexts
    {
        std::string title; // UTF-8, as shown
        std::string index;
        BYTE ptz = 0;
        bool loaded = false;  // the site's hardware setup was there
        bool indexed = false; // index holds the played picture's index text
    };
    // Delivering thread; the draws look the texts up themselves when not given them. pPicture is
    // packed YUY2 of the tile's size; when it is null, a frame that carries its decoded picture
    // (CQFrame2::GetPicture) gives the picture in the decoder's planes, which the tile keeps by
    // reference and converts once, straight onto the surface.
    BOOL ShowFrame(const BYTE* pPicture, CQFrame2* pFrame, int nTile, const std::string& strSite,
                   CBitSet shown, CTime time);
    BOOL DrawFrameThrottled(const BYTE* pPicture, CQFrame2* pFrame, int nTile,
                            const std::string& strSite, CTime time,
                            const CameraTexts* pTexts = nullptr);
    // bHold: the picture is kept in its tile, drawn by the view's pass once the interval is over.
    BOOL DrawFrame(const BYTE* pPicture, CQFrame2* pFrame, int nTile, CTime time,
                   const CameraTexts* pTexts = nullptr, bool bHold = false);
    // User-interface thread: the pictures held whose tile's interval is over drawn, and the
    // present owed made now, without waiting as the pass does for the renderer's notice to be an
    // interval old.
    void DrawHeldTiles();
    // User-interface thread: the view's pass (VideoViewPass.cpp): the held pictures that are due
    // drawn, the present owed made once the renderer's notice is an interval old, and one
    // repaint of every part presented since; the next pass set for what is still to come (the
    // next held picture's or owed present's time, or the next interval while presents come),
    // no sooner than PASS_INTERVAL_MS after this one.
    void RunPass();
    void ClearPlaybackTiles(BOOL bAll);
    void ClearAllTiles();
    // Any thread: every tile's picture size becomes 0 x 0, and with it goes the tile's picture;
    // the next picture of each tile lays the view out anew.
    void ClearPictureSizes();
    // Any thread: whether painting draws the tiles' texts (the next picture allows them again).
    void AllowTexts(BOOL bAllow);
    // Delivering thread (the play thread, in the order of its pictures): the tiles (bit n for
    // tile n) show no picture and no texts until their next picture; what they showed is
    // blanked on the screen at once, and a picture held for them is dropped.
    void ClearPlayedTiles(DWORD dwTiles);
    void BlankTile(int nTile);

    // Size of the last decoded picture of a tile (the live decoders or the play thread's);
    // without a source the frame's own index record gives it.
    using SizeSource = std::function<BOOL(int nTile, int* pnWidth, int* pnHeight)>;
    void SetSizeSource(SizeSource source);

    // Layout (any thread; read the tile state under m_csTiles).
    CTime GetTileTime(int nKey);
    BOOL IsTileVisible(int nTile);
    int GetGridSide() const;
    // User-interface thread: the view above the other windows, topmost ones included (TRUE), or
    // back among them; it keeps its place and size.
    void SetTopMost(bool bTopMost);
    void ComputeTileRects();
    CRect GetTileRect(int nPosition);
    CRect GetGridCellRect(int nCell, int nSide) const;
    CRect GetSurfaceTileRect(int nPosition);
    CRect GetSurfaceCellRect(int nCell, int nSide) const;
    void PlaceRendererTiles(int nSide);
    int TileFromPoint(int x, int y);

    // Painting and texts (user-interface thread).
    CString FormatTileTitle(int nKey, BOOL bShort);
    CString FormatTileTime(int nKey, BOOL bShort);
    CString GetPanTiltMark(int nKey);

    // Image enhancement and brightness (user-interface thread).
    BOOL EnhanceImage(BYTE* pPicture, int nOperation, SIZE size);
    BOOL ApplyImageEnhancement(int nOperation, int nValue);
    BOOL CommitImageEnhancement();
    void SetBrightness(int nValue);
    BYTE* GetZoomedPicture(int nTile, SIZE* pZoom, SIZE* pScale, BOOL bApply);

    // State the console, the display manager and the search window read and write.
    std::atomic<int> m_bActive{0};
    // Counts the hides: a posted show carries the count it was asked under.
    std::atomic<unsigned> m_nHides{0};
    // ShowView hid the view: the next picture shows it again.
    std::atomic<bool> m_bHiddenUntilPicture{false};
    // Set while a thread opens the view.
    std::atomic<bool> m_bOpening{false};
    std::atomic<int> m_nBrightness{0};
    std::atomic<int> m_nPlaybackKeyTile{-1};
    std::atomic<int> m_nLastSite{-1};
    std::atomic<int> m_nLastTile{-1};
    std::atomic<int> m_nSelectedTile{0};
    // Written under m_csTiles by the view; others only mark it (the view draws by its viewport).
    std::atomic<int> m_nEnlargedTile{0};
    std::atomic<int> m_nTitleFontHeight{10};
    std::atomic<int> m_nDivision{4};
    std::atomic<int> m_nLastIndexValue{0};
    std::atomic<int> m_bDivisionChanged{0};
    std::atomic<int> m_nPanoramaMode{0};
    std::atomic<int> m_nSearchFrameFlag{1};
    CRect m_rcZoom;
    // Tile tags: low byte the site slot, high byte the camera (0xFFFF: none).
    WORD GetTileTag(int nTile);
    void SetTileTag(int nTile, WORD wTag);
    // The enhancement parameters in force (user-interface thread).
    struct Enhancement
    {
        int nBrightness = 0;
        int nContrast = 0;
        int nNoise = 0;
        int nSmooth = 0;
        int nSharp = 0;
        float fGamma = 1.0f;
        int nDeSkew = 0;
        int nRotation = 0;
    };
    const Enhancement& GetEnhancement() const { return m_enhance; }
    BOOL HasSavedCopy() const { return m_pSaved != nullptr; }
    CRect GetViewRect();
    SIZE GetAreaSize();
    // The picture buffer of a tile now (a copy, for tests and still images).
    std::vector<BYTE> GetTilePicture(int nTile, SIZE* pSize);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnPaint();
    BOOL OnEraseBkgnd(CDC*) { return FALSE; }
    void OnClose() {}
    LRESULT OnViewPass(WPARAM, LPARAM);
    LRESULT OnViewShow(WPARAM, LPARAM);
    LRESULT OnSwsError(WPARAM, LPARAM);
    LRESULT OnPresentOwed(WPARAM, LPARAM);
    // The held pictures whose tile's interval is over drawn; a present is owed for them. Returns
    // the ms until the next held tile's interval ends (0: none left held).
    DWORD DrawDueHeldTiles();
    // Delivering thread: once a held picture has come due, the window is told to make its pass
    // at once (once until it does). The delivering threads pass by every ms or so, the window's
    // timers are coarser: a held picture drawn late makes its tile's next picture late in turn,
    // until pictures are replaced before they are drawn.
    void WakeForDueHeldTiles();
    // Under m_csTiles: the held tiles whose interval is over into `due` (TILES at most), and
    // when the next of the others is due (m_dwHeldDue); the ms until then (0: none).
    DWORD HeldTilesLocked(DWORD now, int* due, int* pnDue);
    // The present the renderer told of made once its notice is an interval old; the ms until
    // then (0: none owed, or made now).
    DWORD PresentOwedWhenDue();
    // Every part presented since the last pass invalidated; false when there was none.
    bool RepaintDirty();
    // The next pass in `wait` ms, no sooner than the pass interval (0: none wanted).
    void SchedulePass(DWORD wait);
    // One held tile's picture drawn if its interval is over (else `nextWait` is brought down to
    // its wait); true when it was drawn.
    bool DrawHeldTile(int nTile, DWORD& nextWait);
    // Under m_csTiles: the tile's picture is drawn on the renderer's surface as laid out now.
    bool TileOnSurfaceLocked(int nTile) const;
    void OnLButtonDown(UINT nFlags, CPoint pt);
    void OnLButtonDblClk(UINT nFlags, CPoint pt);
    void OnRButtonDown(UINT nFlags, CPoint pt);
    void OnRButtonUp(UINT nFlags, CPoint pt);
    // While a right-button drag of an enlarged played picture lasts, the picture follows.
    void OnMouseMove(UINT nFlags, CPoint pt);
    // The zoom cursor over an enlarged played picture in the search window's zoom modes.
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    LRESULT OnPlayStatus(WPARAM wParam, LPARAM);
    void OnTimer(UINT_PTR nIDEvent);
    DECLARE_MESSAGE_MAP()

private:
    struct Tile
    {
        // The picture in YUY2, current while `planes` holds none; else made from them when a
        // reader needs it (PackedLocked).
        std::unique_ptr<BYTE[]> picture;
        CDecodedPicture planes;
        std::unique_ptr<BYTE[]> adjusted;
        std::unique_ptr<BYTE[]> zoom;
        SIZE size{0, 0};  // of the picture buffer
        size_t bytes = 0; // allocated in picture and adjusted
        bool hasPicture = false;
        WORD tag = 0xFFFF;
        CRect rect;
        DWORD lastDraw = 0;
        bool held = false;   // its picture came within the interval: drawn when it is over
        unsigned stored = 0; // pictures stored, so a newer one is told from an enhanced one
    };
    struct KeyTexts
    {
        std::string panTilt;
        std::string title;
        std::string index;
        CTime time;
        SIZE display{0, 0};
    };
    // Text of one tile as painting draws it, copied out under the lock.
    struct PaintTile
    {
        int tile;
        CRect rect;
        WORD tag;
        std::string title;
        std::string time;
        std::string panTilt;
        // The watermark verdict of the tile's camera (the play thread's; 2: none shown).
        int waterMark = 2;
    };

    bool OnUiThread() const;
    // ShowFrame's picture taken into its tile, and drawn or held, under m_csTiles.
    BOOL TakeFrame(const BYTE* pPicture, CQFrame2* pFrame, int nTile, const std::string& strSite,
                   CBitSet shown, CTime time);
    // Under m_csTiles: a picture is held until the tick count `due`; m_dwHeldDue brought down to
    // it.
    void NoteHeldDueLocked(DWORD due);
    void ResizeTile(Tile& t, SIZE size);
    void FillBlack(Tile& t);
    // Under m_csTiles: ms until the tile may be drawn again (its interval over), 0 when it may.
    static DWORD DrawWaitLocked(const Tile& t, DWORD now);
    // Under m_csTiles: the tile's picture in YUY2, made from its planes if it is held in them
    // (null: the tile has no buffer).
    const BYTE* PackedLocked(Tile& t);
    // Under m_csTiles: the picture (pPicture in YUY2, else pDecoded's planes) becomes the tile's;
    // FALSE, the tile unchanged, when it has no buffer or the planes are smaller than the tile.
    bool StorePictureLocked(Tile& t, const BYTE* pPicture, const CDecodedPicture* pDecoded);
    // Under m_csTiles: the tile's picture drawn whatever the channel's interval, from its planes
    // when it holds them and the surface takes them.
    void DrawTileLocked(int nTile, Tile& t, bool bSingle);
    // Each tile's texts as one pass drew them (empty: none), told apart from the next pass's.
    using TileTexts = std::array<std::string, TILES>;
    // User-interface thread, after a pass of the off-screen texts: the tiles whose texts changed
    // (bit n for tile n) and those cleared since the last pass are drawn again, black or with
    // their picture (a held one is left to its draw). A present lays the texts onto the pictures,
    // so the texts a tile showed until this pass would stay there, under the new ones, until its
    // picture is drawn anew. TRUE when one was drawn (a present is owed).
    bool RedrawTilesUnderTexts(uint64_t qwRetitled);
    // Under m_csTiles: the surface presented into the view (the zoomed part of an enlarged
    // played picture in the search layout).
    void PresentLocked(bool bSingle);
    void BlankTileLocked(int nTile, SIZE size);
    // Any thread: the screen rectangle repainted by the next pass.
    void QueueRepaint(const CRect& rc);
    // Adds to the area the next repaint takes, without asking for one.
    void MarkDirty(const CRect& rc);
    // Any thread: a pass is wanted; the window is told unless a pass is already coming.
    void RequestPass();
    BOOL ApplyCameraSetLocked(CBitSet set);
    CRect CurrentViewRect() const;
    bool InRotateMode() const;
    BOOL ToggleTile(int nTile);
    // Under m_csTiles: tile nTile (from 0) enlarged over rcView with pPicture drawn and presented;
    // returns the view rectangle.
    CRect EnlargeLocked(int nTile, const CRect& rcView, const BYTE* pPicture);
    // Under m_csTiles: the picture a tile is enlarged with.
    const BYTE* EnlargedPictureLocked(Tile& t);
    void NotifyCameraSelected(WPARAM wParam, int nKind);
    // A right click on an enlarged played picture: a zoom step, or the start of a drag, by the
    // search window's zoom mode; the picture's zoom rectangle is presented.
    void ZoomPlayedPicture(CPoint pt);
    int SearchZoomMode() const;
    // Under m_csTiles: the zoom rectangle of the enlarged picture over the view.
    void PresentZoomLocked();
    // The program's cursors of the zoom modes.
    static constexpr UINT IDC_ZOOM_IN = 123;
    static constexpr UINT IDC_ZOOM_OUT = 124;
    static constexpr UINT IDC_DRAG = 269;
    // A right-button drag of the enlarged played picture (user-interface thread only).
    bool m_bDragging = false;
    CPoint m_ptLastDrag;
    // Not under m_csTiles.
    CameraTexts LookUpTexts(int nTile, CQFrame2* pFrame, CTime time);
    // Under the pool lock: the played site's data while it is in the pool, else none; the
    // current site's without a played site.
    // Under the pool lock: the site of the played pictures (pPlayed, the search's site, or the
    // current site when none is set), null when that site has gone.
    static CSiteContext* PlayedSiteContext(const CSiteContext* pPlayed);
    // Where a tile's camera title comes from: the kind of site (the played one, the current one,
    // or the slot of a live picture over the network) and the camera.
    struct TextSource
    {
        int kind = 0;
        int slot = 0;
        int camera = 0;
        const CSiteContext* played = nullptr;
        bool operator==(const TextSource&) const = default;
    };
    // The title, the camera's pan/tilt byte and the loaded flag of the source, from the tile's
    // cache while the site texts have not changed since (GetSiteTextsGeneration); else read
    // under the pool lock and kept. Delivering threads, with no lock of the view held.
    void LookUpTitle(int nTile, const TextSource& source, CameraTexts* pTexts);
    void ReadTitle(const TextSource& source, CameraTexts* pTexts);
    void StoreTexts(int nKey, const CameraTexts& texts, CTime time);
    void PaintPresented(CDC& dc, const RECT& rcUpdate);
    // Returns what it drew, so a pass that changed nothing is told apart; and each tile's part
    // of it.
    std::string PaintTexts(CDC& dc, bool bOverlay, const CRect& rcSource, TileTexts* pTileTexts);
    // Under m_csTiles: the grid cell the tile's picture is drawn in (as PlaceRendererTiles).
    int CellIndexLocked(int nTile) const;
    void DrawTileTexts(CDC& dc, const PaintTile& t, BOOL bSingle, int b, COLORREF colour,
                       int nWeight, bool bOverlay);
    // The tile's PAN/TILT mark at its top left: nHeight in the window (overlay), the titles'
    // surface font on the off-screen surface.
    void DrawPanTiltMark(CDC& dc, const PaintTile& t, int nHeight, bool bOverlay);
    // The tile whose camera's sound is heard, which shows the sound mark in the search layout
    // (-1 none): the enlarged tile, or a grid tile while the play goes forward.
    int HeardTile(bool bSingle) const;
    // The red sound mark "A" at the tile's bottom right.
    void DrawSoundMark(CDC& dc, const PaintTile& t, bool bSingle, bool bOverlay);
    // The watermark verdict of a played tile at its top right, green when its picture is the
    // one its recorder marked, red when not; nothing without a verdict.
    void DrawWaterMark(CDC& dc, const PaintTile& t, bool bSingle, bool bOverlay);
    // The verdict of each played camera, asked of the play thread (user-interface thread).
    int WaterMarkOf(int nCamera) const;
    // The character width (0: the face's own) with which the widest of the texts fits nRoom
    // pixels at the height: nWidth when it fits, else narrower.
    static int FitFontWidth(CDC& dc, const std::vector<std::string>& texts, int nHeight, int nWidth,
                            int nWeight, bool bProof, int nRoom);
    void DrawLogos(CDC& dc, bool bOverlay, int nShown);
    static void DrawOutlined(CDC& dc, int x, int y, const std::string& text, int nHeight,
                             int nWidth, int nWeight, COLORREF outline, COLORREF colour,
                             bool bProof);
    std::string FormatTitleLocked(int nKey, BOOL bShort) const;
    // E-maps (VideoViewEMap.cpp).
    struct EMapState
    {
        bool sensor;
        int number;
        BOOL on;
        std::string site;
    };
    // The setting while E-maps are hosted and the console is outside its search layout.
    EMapSetting* HostedEMapSetting() const;
    // Whether windows may be shown, hidden, placed or told states now.
    bool EMapWindowsActive() const;
    // The grid cell of the p-th shown camera: cells with an E-map are passed over.
    int CellOfPosition(int nPosition) const;
    void QueueEMapState(EMapState state);
    void ApplyEMapStates();
    LRESULT OnEMapState(WPARAM, LPARAM);
    void ApplyEMapState(const EMapState& state);
    std::string FormatTimeLocked(int nKey, BOOL bShort) const;

    CSessionConsole* m_pOwner;
    mutable CCriticalSection m_csTiles;
    Tile m_tiles[TILES];
    KeyTexts m_keys[TILES];
    CBitSet m_shown;
    CBitSet m_pictured;
    CRect m_rcView;
    RECT m_rcLiveArea{0, 0, 800, 600};
    RECT m_rcPlaybackArea{0, 0, 640, 480};
    SIZE m_area{0, 0};
    bool m_bPresented = false;
    // The tile (from 1) the renderer's viewport shows alone, 0 for the grid's viewport. Changed
    // only together with the viewport, under m_csTiles: the delivering thread draws by it, so a
    // picture is never drawn for the grid into a single tile's viewport or the other way round,
    // whatever the enlarged tile says while the user-interface thread changes it.
    int m_nViewportTile = 0;
    bool m_bFirstLayout = true;
    bool m_bLogoAllowed = false;
    bool m_bTextAllowed = false;
    int m_nNextPanoramaSlot = 0;
    SizeSource m_sizeSource;
    // A click waiting for the play thread's pause (user-interface thread only).
    static constexpr UINT_PTR TIMER_PLAY_PAUSE = 1;
    // The view's next pass, and the texts' pass held back by their interval (user-interface
    // thread only).
    static constexpr UINT_PTR TIMER_PASS = 2;
    static constexpr UINT_PTR TIMER_TEXT_PASS = 3;
    bool m_bTextPassSet = false;
    // The renderer was laid out again, which empties its text surface: the next paint draws the
    // texts whatever their interval (set by any thread, taken by the user-interface thread).
    std::atomic<bool> m_bTextsWiped{false};
    std::string m_strLastTexts;
    TileTexts m_lastTileTexts; // user-interface thread
    // Tiles cleared since the last pass of the texts (bit n for tile n), under m_csTiles.
    DWORD m_dwClearedTiles = 0;
    struct PendingClick
    {
        bool active = false;
        UINT flags = 0;
        CPoint pt;
        int resumeStatus = 0;
    };
    void BeginPausedClick(UINT nFlags, CPoint pt);
    void EndPausedClick(bool bPaused);
    // The play thread's sound off: no tile of the grid is heard. Any thread.
    static void SwitchPlayAudioOff(CPlayControl& play);
    // Set on the user-interface thread; read by the delivering thread as it lays the grid out.
    std::atomic<CPlayControl*> m_pPlay{nullptr};
    std::atomic<const CSiteContext*> m_pPlaySite{nullptr}; // compared, never read through
    // The camera texts each tile read last, with the site texts' count they were read at: a
    // tile's pictures take the pool lock only when its camera, its site or the texts change.
    // Under m_csTextCache, a leaf lock taken with no other held.
    struct CachedTitle
    {
        bool valid = false;
        unsigned generation = 0;
        TextSource source;
        std::string title;
        BYTE ptz = 0;
        bool loaded = false;
    };
    CCriticalSection m_csTextCache;
    std::array<CachedTitle, TILES> m_titleCache;
    DWORD m_dwGridPlayCameras = 0; // the cameras played before a tile was enlarged (UI thread)
    PendingClick m_pending;
    UINT m_nPauseTimeoutMs = PAUSE_TIMEOUT_MS;
    // Repaints the delivering thread and the renderer's presents asked for, collected until the
    // user-interface thread takes them. Under m_csDirty, a leaf lock: presents call in holding
    // g_csDirectDraw, so this must not be m_csTiles.
    // Kept as parts (a present reports each tile it changed), so a repaint copies those alone.
    CCriticalSection m_csDirty;
    std::vector<CRect> m_dirty;
    // A pass is coming: WM_VIEW_PASS is posted or the pass timer set. Set by whoever asks first
    // (any thread), cleared by the pass as it starts.
    std::atomic<bool> m_bPassWanted{false};
    // WM_VIEW_PASS with VIEW_PASS_NOW is posted and not answered yet.
    std::atomic<bool> m_bDueWakePosted{false};
    // The tick count at which the first held picture's interval is over (0: none held); written
    // under m_csTiles, read without it by the delivering threads and the pass.
    std::atomic<DWORD> m_dwHeldDue{0};
    // User-interface thread only: when the last pass was made, and the renderer's notice of an
    // owed present and when it came (GetTickCount: the pace is the screen's, not a test clock's).
    DWORD m_dwLastPass = 0;
    bool m_bOwedNotice = false;
    DWORD m_dwOwedNotice = 0;
    DWORD m_dwLastTextPass = 0;
    // The background logo of the empty cells: the grid side it is wanted for (set by a layout)
    // and, on the user-interface thread only, the picture read for it.
    std::atomic<int> m_nLogoSide{0};
    int m_nLogoRead = 0;
    std::unique_ptr<CDib> m_pLogo;
    // E-maps: the setting (and the one suspended), the windows by grid cell (owned) and the
    // division they were made for. Written on the user-interface thread; the setting is read by
    // the layout on the delivering thread too.
    CDibEx* m_pEMapSkin;
    std::atomic<EMapSetting*> m_pEMapSetting{nullptr};
    EMapSetting* m_pSuspendedEMapSetting = nullptr;
    bool m_bEMapWindowsCreated = false;
    std::atomic<bool> m_bEMapRecreate{false};
    std::atomic<bool> m_bEMapEnlarged{false};
    int m_nEMapDivision = 0;
    std::map<int, std::unique_ptr<CEMapViewWnd>> m_emapWindows;
    // States that came from another thread, in their order (m_emapStateMutex, a leaf lock).
    std::mutex m_emapStateMutex;
    std::deque<EMapState> m_emapStates;
    // Enhancement.
    CImageClean m_imageClean;
    // The unenhanced picture, its size and the tile it is of (-1: given to EnhanceImage only),
    // and the tile's count of stored pictures when it was its picture.
    std::unique_ptr<BYTE[]> m_pSaved;
    SIZE m_savedSize{0, 0};
    int m_nSavedTile = -1;
    unsigned m_nSavedStored = 0;
    Enhancement m_enhance;
    void DropSavedPicture();
    // Under m_csTiles: the tile's picture at the brightness level (its adjusted copy made anew),
    // or its picture itself at level 0; null when it has none.
    const BYTE* BrightenedLocked(Tile& t, int nLevel);
    // Under m_csTiles: the unenhanced copy dropped when it is not of the tile's picture now (of
    // another tile, or the tile got a newer picture since): it is never put back over it.
    void DropStaleSavedLocked(int nTile);
    // Leaving an enlarged played tile: its unenhanced picture back in the tile and drawn, unless
    // a newer picture has replaced the enhanced one meanwhile; no copy survives it.
    void RestoreLeftTile(int nTile);
};
