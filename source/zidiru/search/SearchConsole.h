// What the search window asks of the console, which implements it: the play position, the
// cameras and their masks, the play speed and delay, the month's recorded days, the current
// play thread and site, the console's own buttons and indicators. The search window reaches
// the console only through this. User-interface thread unless said otherwise.
#pragma once

#include "tools/QTime.h"
#include "win/WinTypes.h"

#include <string>

class CQThreadPlay;
class CWnd;
class CQIFManager;
class CDisplayManager;

class CSearchConsole
{
public:
    virtual ~CSearchConsole() = default;

    // The play position (any thread; read and written whole).
    virtual CQTime GetSearchPlayTime() = 0;
    virtual void SetSearchPlayTime(const CQTime& time) = 0;
    // The cameras chosen for playback (bit n - 1 for camera n) and the panorama's cameras.
    virtual DWORD GetSearchCameraMask() = 0;
    virtual void SetSearchCameraMask(DWORD dwMask) = 0;
    virtual DWORD GetPanoramaCameraMask() = 0;
    virtual void SetPanoramaCameraMask(DWORD dwMask) = 0;
    // Cameras the operator may not choose (secure channels of the site).
    virtual DWORD GetExcludedCameraMask() = 0;
    // The frame skip count (0..30) and the delay step (0..50) with the delay it stands for.
    virtual int GetSkipCount() = 0;
    virtual void SetSkipCount(int nCount) = 0;
    virtual int GetDelayPosition() = 0;
    virtual void SetDelayPosition(int nPosition, int nDelay) = 0;
    // The recorded days of the play position's month, as the console last asked them.
    virtual DWORD GetSearchMonthDayMask() = 0;
    // The current play thread and the played site's information (null when none).
    virtual CQThreadPlay* GetCurrentPlayThread() = 0;
    virtual const CQIFManager* GetSearchSiteInfo() = 0;
    virtual CDisplayManager* GetSearchDisplay() = 0;
    // Presses one of the console's own buttons (down, then up), as the operator would.
    virtual void PressConsoleButton(UINT nID) = 0;
    // The console's play start from a site-local date and time (not the play thread's
    // GotoPlayTime, which reads the source at the play start time).
    virtual void GoToPlayTime(const SYSTEMTIME& time) = 0;
    virtual void EnableSearchControls(BOOL bEnable) = 0;
    // Passes the chosen cameras to the play thread and the display; TRUE when any is chosen.
    virtual BOOL ApplyPlayCameras() = 0;
    virtual void RefreshBrightnessIndicator() = 0;
    virtual void RefreshZoomIndicator() = 0;
    // The zoom spinner's level (0..7) placed on the console's zoom indicator; the enlarged
    // picture's rectangle so far is repainted.
    virtual void MoveZoomIndicator(int nLevel) = 0;
    // The check of the console's search camera button of a camera (0..31).
    virtual void SetSearchCameraButton(int nCamera, BOOL bChecked) = 0;
    // The selected video tile (0-based, -1 none).
    virtual int GetSelectedTile() = 0;
    virtual void SetSelectedTile(int nTile) = 0;
    virtual BOOL SupportsAllCameras() = 0;
    virtual BOOL IsConsoleFullScreen() = 0;
    virtual std::string GetSearchWorkingFolder() = 0;
    // The "Remote search data save" option.
    virtual BOOL GetRemoteSearchSave() = 0;
    virtual void SetRemoteSearchSave(BOOL bSave) = 0;
    // The console's one wait popup over the window while the site prepares an answer, playing
    // the animation file; FALSE (nothing shown) while a popup is shown already. Hide ends it.
    virtual BOOL ShowSearchWaitPopup(CWnd* pParent, LPCTSTR lpszCaption,
                                     LPCTSTR lpszAnimationFile) = 0;
    virtual void HideSearchWaitPopup() = 0;
    // The window was shown (TRUE) or hidden: a hidden window is brought back by the console.
    virtual void OnSearchWindowShown(BOOL /*bShown*/) {}
    // Areas of the console's profile, in its client coordinates: the window's play date and
    // play time displays, the search video area and the zoom indicator.
    enum ProfileArea
    {
        AREA_PLAY_DATE,
        AREA_PLAY_TIME,
        AREA_VIDEO,
        AREA_ZOOM_INDICATOR
    };
    virtual RECT GetProfileArea(ProfileArea area) = 0;
    // The enlarged picture's rectangle (left, top, width, height).
    virtual RECT GetZoomRect() = 0;
    virtual void SetZoomRect(const RECT& rc) = 0;
};
