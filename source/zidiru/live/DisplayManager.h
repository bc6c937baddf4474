// The live display manager: the one road by which decoded pictures reach the video view. It
// owns the view, keeps the set of shown tiles and one rectangle per tile inside the console's
// display area, and hands every picture to the view with the tile it belongs to.
//
// Threads: OnFrameReceived, DisplayFrame and the played pictures' calls run on the delivering
// threads (the live tiles' decode threads, several at once, or a playback thread); everything
// else on the user-interface thread. The shown set and the rectangles are guarded by m_csLayout, a
// leaf lock: nothing else is taken while it is held (docs/locks.md).
#pragma once

#include "afx/CriticalSection.h"
#include "afx/Time.h"
#include "session/BitSet.h"
#include "live/PlayPictureSink.h"
#include "session/LiveDisplay.h"
#include "win/Sync.h"
#include "win/WinTypes.h"

#include <atomic>
#include <memory>
#include <string>

class CSessionConsole;
class CQFrame2;
class CDibEx;
class CVideoViewDlg;
class CWnd;

// The delivering thread's copy of g_liveTileSet (the current-screen tiles a camera of some site
// occupies; 36 bits, empty at start), under a lock of its own: the user-interface thread hands
// it over after every change (PublishLiveTileSet), every live picture reads it.
CBitSet GetLiveTileSet();
void SetLiveTileSet(const CBitSet& set);

class CDisplayManager : public CLiveDisplay, public CPlayPictureSink
{
public:
    static constexpr int TILES = 36;

    // pConsole: the main console (null: none; the display mode is then DirectX). User-interface
    // thread: the display mode is the console's as it stands now; the console tells later
    // changes (SetDisplayMode).
    explicit CDisplayManager(CSessionConsole* pConsole = nullptr);
    CDisplayManager(const CDisplayManager&) = delete;
    CDisplayManager& operator=(const CDisplayManager&) = delete;
    ~CDisplayManager() override;

    // Delivering thread: a decoded picture (packed YUY2 of the decoder's size, or null when the
    // frame carries it in its decoder's planes) for the tile code
    // (tile << 8 | site slot) at the site's local time. The picture and the frame are the
    // caller's and valid for the call only.
    void OnFrameReceived(CSessionConsole* pOwner, const BYTE* pPicture, CQFrame2* pFrame,
                         const std::string& strSite, const WORD* pTileCode, const CTime& time,
                         int nParam1, int nParam2) override;

    // Play thread: the played pictures, straight to the view's tiles.
    void ShowPlayedPicture(const BYTE* pPicture, CQFrame2* pFrame, WORD wTileCode,
                           const CTime& time) override;
    void ClearPlayedPictures(DWORD dwTiles) override;

    // User-interface thread.
    // pEMapSkin: the picture the view's E-map windows cut their icons from (not owned).
    void CreateView(CWnd* pParent = nullptr, CDibEx* pEMapSkin = nullptr);
    void DestroyView();
    void SetDisplayAreas(int nLiveLeft, int nLiveTop, int nLiveRight, int nLiveBottom,
                         int nSearchLeft, int nSearchTop, int nSearchRight, int nSearchBottom);
    // A view hidden here shows again with the next played picture (the search hides the grid
    // until its first picture; the first picture of an inactive view opens and shows it).
    void ShowView(int nCmdShow);
    // The station opens no snapshot viewer windows: there are none to lay out.
    void ArrangeSnapshotWindows() {}
    // Paints every tile of the video view again.
    void RedrawView() override;
    static int GridSide(int nCount);
    int CountShown();
    void SetShownSet(CBitSet set);
    void LayoutTiles();
    void SetCameraSet(CBitSet set);
    void AddCamera(int nIndex);
    void RemoveCamera(int nIndex);
    void ShowSingleCamera(int nIndex, RECT rc);
    void SetDivision(int nDivision);

    // User-interface thread: the client options' display mode (CSessionConsole::DISPLAY_DIRECTX
    // or DISPLAY_RGB). Read with every picture, so the delivering threads never ask the console.
    void SetDisplayMode(int nMode) { m_nDisplayMode = nMode; }

    // Any thread.
    CVideoViewDlg* GetView() const { return m_pView.get(); }
    RECT GetTileRect(int nTile);
    // The live layout's video area (screen pixels).
    RECT GetLiveArea() const;
    CBitSet GetShownSet();

protected:
    virtual void DisplayFrame(CSessionConsole* pOwner, const BYTE* pPicture, CQFrame2* pFrame,
                              const std::string& strSite, const WORD* pTileCode, const CTime& time,
                              int nParam1, int nParam2);

private:
    bool DirectX() const;
    // Any thread: the current session is connected (read under the pool lock).
    static bool CurrentSessionConnected();
    RECT CurrentArea() const;
    // The live division follows the number of cameras shown (4, 9, 16 or 36 cells).
    void FollowCameraCount(int nCount);

    CSessionConsole* m_pConsole;
    std::atomic<int> m_nDisplayMode;
    mutable CCriticalSection m_csLayout;
    CBitSet m_shown;
    RECT m_rcLive{0, 0, 800, 600};
    RECT m_rcSearch{0, 0, 640, 480};
    RECT m_aTileRects[TILES]{};
    std::unique_ptr<CVideoViewDlg> m_pView;
};
