// The main console: the queue of closed sessions, the per-slot alive times and live camera masks,
// the packet event, the connect-done flag, the automatic reconnection and the console operations
// the sessions and the reconnection call (CSessionConsole). The console's windows, commands and
// painting are built on top of this class and override the operations whose base form here only
// keeps the console's state. It builds without a window, for tools and tests.
#pragma once

#include "afx/AfxWin.h"
#include "afx/CriticalSection.h"
#include "devicesetup/RemoteSetupConsole.h"
#include "live/DisplayManager.h"
#include "live/LiveStreamController.h"
#include "live/PtzSpecHolder.h"
#include "live/WaveOutConsole.h"
#include "playthreads/PlayThreadLocalFactory.h"
#include "playthreads/PlaybackConsole.h"
#include "playthreads/PlayNotices.h"
#include "playthreads/PlayPosition.h"
#include "search/SearchSourceConsole.h"
#include "search/SearchConsole.h"
#include "backup/SaveBackupLink.h"
#include "remotesetup/RemoteSetupLauncher.h"
#include "session/AudioPlayConfig.h"
#include "session/LivePlayThread.h"
#include "session/AutoReconnectManager.h"
#include "session/ConnectGate.h"
#include "session/OlderSiteConsole.h"
#include "session/SecureChannelInfo.h"
#include "session/SessionConsole.h"
#include "session/SiteInfo.h"
#include "shell/MainLogViewConsole.h"
#include "shell/PostedRequest.h"
#include "shell/ResString.h"
#include "shell/SiteNoticeBoxes.h"
#include "shell/WaitPopupDlg.h"
#include "sites/ClientConfig.h"
#include "sites/ConnectConsole.h"
#include "sites/FavoritesFile.h"
#include "sites/SiteConnector.h"
#include "tools/QTime.h"
#include "win/Win32.h"

#include <atomic>
#include <ctime>
#include <functional>
#include <memory>

// Message of a second start of the program to the running console: wParam 1 "/L", 2 "/S",
// 3 "/C", 4 "/R".
constexpr UINT WM_CONNECT_REQUEST = 0x6BC;
// Posted to the console when the system asks the program to end (SIGTERM).
constexpr UINT WM_TERMINATE_REQUEST = WM_APP + 0x3110;

// Set while the dialog choosing the station's own data to search is open (user-interface
// thread): no search is entered under it.
extern std::atomic<BYTE> g_bSearchSourceDialogOpen;

class CDibEx;
class CEMapSetupDlg;
class CPlayPictureSink;
class CPlayThreadControl;
class CQIFManager;
class CSearchDlg;
class CServiceManager;
class CProcessManager;
class CQAnimateCtrl;
class CSkinButton;
class CVideoViewDlg;
class CWaveOut;

// The console is the dialog of template 102 that fills the 1024 x 768 screen. It is abstract:
// its one concrete class CMainSkinDlg loads, paints and lays out the skin. Built without a
// window it still serves the sessions (tools, benchmarks, tests); Create makes the window.
class CPosSiteLink;
struct tagSITEINFO;
class CMainDlg : public CDialog,
                 public CSessionConsole,
                 public COlderSiteConsole,
                 public CConnectConsole,
                 public CRemoteSetupConsole,
                 public CPlaybackConsole,
                 public CSearchSourceConsole,
                 public CSearchConsole,
                 public CWaveOutConsole
{
public:
    static constexpr UINT IDD = 102;
    static constexpr int CONSOLE_WIDTH = 1024;
    static constexpr int CONSOLE_HEIGHT = 768;
    using CSessionConsole::MAX_SITES;
    using CSessionConsole::NOW_SCREEN_PATH_SIZE;
    using CSessionConsole::NOW_SCREEN_PICTURES;

    CMainDlg();
    CMainDlg(const CMainDlg&) = delete;
    CMainDlg& operator=(const CMainDlg&) = delete;
    ~CMainDlg() override;

    HWND GetSafeHwnd() const override { return m_hWnd; }

    // Enter and Escape, the dialog's keys, do nothing: the console closes only by its Close
    // command.
    void OnOK() override;
    void OnCancel() override;

    // The skin operations; the concrete console answers them.
    virtual BOOL EraseBackground(CDC*) { return FALSE; }
    BOOL Supports32Cameras() override { return FALSE; }
    virtual void PaintSkin(CDC* pDC) = 0;
    virtual void LoadSkin() = 0;
    virtual void LayoutControls(BOOL bSearch) = 0;
    virtual void LayoutPtzPanel(BYTE bPtzFace) = 0;
    virtual void LayoutSiteControls(BOOL bShow, DWORD dwPresentCameras, UINT nSensors,
                                    UINT nRelays) = 0;
    virtual BOOL IsAltLayout() = 0;
    virtual BOOL HasConnectionPanel() { return FALSE; }
    // Shows or hides the Connect button (a ShowWindow command); the local setup's line type
    // decides it.
    void ShowConnectButton(int nCmdShow);
    // Repaints, without erasing, the skin areas below the video, the right-hand panel and the
    // bottom row.
    void InvalidateSkinAreas();

    // A console without its window: a message window on the calling thread, which becomes the
    // user-interface thread (tools and tests that run sessions alone).
    BOOL CreateConsoleWindow();
    void DestroyConsoleWindow();

    // Session threads: adds the id to the closed-session queue; returns the count before.
    int QueueClosedSession(int nConnectionId) override;
    // User-interface thread: takes the first queued id; returns the count before (0: none).
    int TakeClosedSession(int* pnConnectionId);

    // Message 0x2502: releases the slots of the closed sessions and hands them to the automatic
    // reconnection when it runs.
    LRESULT OnSiteDisconnected(WPARAM wParam, LPARAM lParam);
    // Message 0x2729: the site of the slot in wParam is alive now.
    LRESULT OnSiteAlive(WPARAM wParam, LPARAM lParam);
    // Message 0x8B0: the receive threads' transfer rate, handed to ShowTransferRate while the
    // live view alone holds the screen.
    LRESULT OnTransferRate(WPARAM wParam, LPARAM lParam);
    // The "/S" and "/R" requests' action: ".\\rcam.dat" is used up, and the lowest camera it
    // names plays from its start time once the site has been asked for that time.
    void PlayRequestedCamera();
    // "ZidiruDConnect.dat": the site record, its texts ended inside their fields; FALSE when
    // short.
    static BOOL ParseConnectRequest(const void* pData, size_t nBytes, tagSITEINFO& site);
    // ".\\rcam.dat" in its 8- or 16-byte form: the start time (seconds since 1970) and the
    // camera mask; FALSE for any other length.
    static BOOL ParseCameraRequest(const void* pData, size_t nBytes, int32_t* pnStart,
                                   DWORD* pdwMask);
    // Message 0x34D4: the point-of-sale server asks for a camera's recording at a time; the
    // request is always answered.
    LRESULT OnPosShowRequest(WPARAM wParam, LPARAM lParam);
    // A show request's answer, run once on the user-interface thread: TRUE when playback was
    // started at the time asked for.
    using ShowAnswer = std::function<void(BOOL bShown)>;
    // User-interface thread: plays camera 1..32 of the current site back from the time (search
    // mode is entered when needed). Whether the site has a picture then is asked between the
    // play thread's steps while this thread goes on; the answer runs when the site has answered,
    // at once when nothing can be shown, and with FALSE when a later request or the end of the
    // search comes first.
    void ShowRecordedCamera(int nCamera, const CTime& time, ShowAnswer answer);
    // User-interface thread: whether a show request's answer is still owed.
    BOOL IsCameraCheckWaiting() const { return m_cameraCheckAnswer != nullptr; }
    // The point-of-sale server's road to the current site's text requests.
    static CPosSiteLink& GetPosSiteLink();
    // Shows the average transfer rate (bytes per second); the console shows none.
    virtual void ShowTransferRate(float) {}
    // The PTZ panel replaces the site's controls.
    virtual BOOL IsPtzPanelShown() const { return FALSE; }
    // Ends the live decode thread when the live view loses its last site.
    virtual void StopLiveDecode();
    // The clock of the alive times (whole seconds); null: the system's. Tests run the silent
    // sites' 2000 s on their own clock.
    using PFN_ALIVE_CLOCK = time_t (*)();
    void SetAliveClock(PFN_ALIVE_CLOCK pfnNow);
    // A site silent longer than this is closed by the alive check.
    static constexpr time_t SITE_SILENT_SECONDS = 2000;
    // Message 0x2342: with lParam 2 selects the tile of the picture's camera (wParam = camera x
    // 100 + site slot); other notices change nothing.
    LRESULT OnLiveStreamNotice(WPARAM wParam, LPARAM lParam);
    // User-interface thread (MainDlgLive.cpp): the video view's tile notice
    // (WM_TILE_SELECTED): a right click makes the tile's site the current one; entering or
    // leaving the enlarged tile streams that one camera or the grid again.
    LRESULT OnTileSelect(WPARAM wParam, LPARAM lParam);

    // Messages through which another program of the operator steers camera wParam (1 to 32)
    // of the current site (MainDlgPtzMessages.cpp).
    static constexpr UINT WM_PTZ_REMOTE_MOTION = 0x464;     // lParam: motion start/stop code
    static constexpr UINT WM_PTZ_REMOTE_AUX = 0x465;        // lParam: auxiliary output mask
    static constexpr UINT WM_PTZ_REMOTE_AUX_AGAIN = 0x466;  // the same
    static constexpr UINT WM_PTZ_REMOTE_HOLD_C3 = 0x467;    // hold output bit 4
    static constexpr UINT WM_PTZ_REMOTE_HOLD_C4 = 0x468;    // hold output bit 8
    static constexpr UINT WM_PTZ_REMOTE_SET_PRESET = 0x469; // lParam: preset number
    static constexpr UINT WM_PTZ_REMOTE_GO_PRESET = 0x46A;  // lParam: preset number
    static constexpr UINT WM_PTZ_REMOTE_NOTHING = 0x46B;
    LRESULT OnPtzRemoteMotion(WPARAM wParam, LPARAM lParam);
    LRESULT OnPtzRemoteAux(WPARAM wParam, LPARAM lParam);
    LRESULT OnPtzRemoteHoldC3(WPARAM wParam, LPARAM lParam);
    LRESULT OnPtzRemoteHoldC4(WPARAM wParam, LPARAM lParam);
    LRESULT OnPtzRemoteSetPreset(WPARAM wParam, LPARAM lParam);
    LRESULT OnPtzRemoteGoPreset(WPARAM wParam, LPARAM lParam);
    LRESULT OnPtzRemoteNothing(WPARAM, LPARAM) { return 0; }
    // One camera control code to the current site through the live stream controller; returns
    // once the site has answered. User-interface thread.
    virtual void SendPtzCode(int nCamera, int nCode, int nValue);
    // The same for another program's message: nothing for a camera outside 1 to 32.
    void SendMessagePtzCode(WPARAM wParam, int nCode, int nValue);
    // The motion a message 0x464 started, as the bit (code - 20) / 2; 0: none.
    WORD m_wPtzMessageMotion = 0;
    // The PTZ panel (shell/MainDlgPtz.cpp). User-interface thread.
    static constexpr UINT IDC_PTZ_UP = 1084;
    static constexpr UINT IDC_PTZ_DOWN = 1085;
    static constexpr UINT IDC_PTZ_LEFT = 1086;
    static constexpr UINT IDC_PTZ_RIGHT = 1087;
    static constexpr UINT IDC_PTZ_ZOOM_IN = 1088;
    static constexpr UINT IDC_PTZ_ZOOM_OUT = 1089;
    static constexpr UINT IDC_PTZ_FOCUS_IN = 1090;
    static constexpr UINT IDC_PTZ_FOCUS_OUT = 1091;
    static constexpr UINT IDC_PTZ_AUX_FIRST = 1092; // C1 to C5
    static constexpr int PTZ_AUX_BUTTONS = 5;
    static constexpr UINT IDC_PTZ_PRESET_TOGGLE = 1237;
    static constexpr UINT IDC_PTZ_IRIS_OPEN = 1381;
    static constexpr UINT IDC_PTZ_IRIS_CLOSE = 1382;
    static constexpr UINT IDC_PTZ_PRESET_FIRST = 4401;
    static constexpr int PTZ_PRESETS = 10;
    static constexpr UINT IDC_PTZ_UTIL = 5150;
    static constexpr UINT IDC_PTZ_ZUP = 5157;
    // A panel button's command; FALSE for any other control.
    BOOL OnPtzCommand(UINT nID);
    void OnPtzButton(UINT nID);
    void OnAuxButton(UINT nID);
    void OnPresetButton(UINT nID);
    void OnPresetToggle();
    void OnPtzUtil();
    void OnZupSelect();
    BOOL IsPtzMotionHeld() const;
    // The tile-selected handler's PTZ steps (user-interface thread): the site is told that the
    // panel's camera is released; the panel opens for camera nCamera (from 0) of the current
    // site when it is a PTZ camera the operator may steer, and closes otherwise. bEnlarged: the
    // enlarged tile's path, which also refuses relayed cameras and users without the PTZ right.
    // TRUE when the panel opened or closed.
    void ReleasePtzPanelCamera();
    BOOL UpdatePtzPanelForCamera(int nCamera, BOOL bEnlarged);
    // The live tile (from 1) of camera nCamera (1 to 32) of the current site; 0 when none.
    int GetLiveTileOfCamera(int nCamera);
    // Fills the game pad's tile of every camera of the current site from the live view.
    void RefreshGamePadTiles();
    // C1 to C5's checked states as the output mask, sent with 17 while "Presset" is checked,
    // else 9.
    void SendAuxOutputs();
    int GetAuxOutputMask();
    // The panel's camera 1 to 32; 0 when its text holds no such number.
    int GetPtzCameraNumber() const;
    // A site's auxiliary output status for the panel's camera checks C1 to C4.
    void ShowPtzAuxStatus(int nCamera, BYTE byStatus);
    // Writes the panel's camera text, two digits or as the game pad writes it ("%d"), and the
    // copy of its number that the game pad's poll thread reads.
    void SetPtzCamera(int nNumber, BOOL bTwoDigits = TRUE);
    // Any thread: the number in the panel's camera text as last set, 0 for none.
    int GetPtzCameraForPad() const { return m_nPtzCameraForPad; }
    // The panel's camera as two digits ("%.2d" of camera + 1).
    char m_szPtzCamera[3] = {};
    std::atomic<int> m_nPtzCameraForPad{0};
    // Motion held per button: Right, Left, Up, Down, Zoom out, Zoom in, Focus out, Focus in,
    // Iris open, Iris close.
    BYTE m_abPtzHeld[10] = {};
    int m_nPresetCommand = 11;
    BOOL m_bPtzAuxStatusKnown = FALSE;
    std::unique_ptr<CPtzSpecHolder> m_pPtzSpecHolder = std::make_unique<CPtzSpecHolder>();
    // The panel camera's specification; null until the first PTZ layout.
    CPtzSpec* m_pPtzSpec = nullptr;

    // Search mode (shell/MainDlgSearch.cpp): the connected site's recordings played in the
    // console's grid. User-interface thread unless said otherwise.
    // Enters search mode for the cameras of the mask from the start time (the station's wall
    // clock read as the site's local time); FALSE when it could not.
    BOOL EnterSearchMode(DWORD dwCameras, const CTime& start);
    // With no site connected: plays a data set on a drive of the station, of a search source
    // type (0 backup data, 1 a removable disk, 2 stored live pictures, 3 kept remote-search
    // data), from its folder with its site's id and information. FALSE when it cannot be played.
    BOOL EnterLocalSearchMode(int nSourceType, LPCSTR pszFolder, const GUID& suid,
                              const CQIFManager& siteInfo, DWORD dwCameras, const CTime& start);
    // With no site connected (shell/MainDlgLocalSearch.cpp): the Search Mode Select dialog, then
    // the chosen data set played from its first recording.
    void OnLocalSearch();
    // The data set of the folder (named by its site's id in text form, holding its site
    // information) played from the start time; FALSE when it names no site or cannot be played.
    BOOL EnterLocalDataSet(int nSourceType, const std::string& folder, const CTime& start);
    // The source chosen last in the Search Mode Select dialog (a SearchSourceType).
    void SetSearchSourceType(int nSourceType) override { m_nSearchSource = nSourceType; }
    int m_nSearchSource = 0;
    // The search layout's commands (play buttons, steps, date fields, cameras, calendar days);
    // FALSE for any other id.
    BOOL OnSearchCommand(UINT nID);
    void OnBackPlay();
    void OnStop();
    void OnPlay();
    // First, one step back, one step forward, last: the play thread's status for it.
    void OnPlayStep(UINT nID, int nStatus);
    void OnFirstFrame();
    void OnStepBack();
    void OnStepForward();
    void OnLastFrame();
    void OnSpeedStep(BOOL bUp);
    void OnDelayStep(BOOL bUp);
    void OnSpeedUp();
    void OnSpeedDown();
    void OnDelayUp();
    void OnDelayDown();
    void OnBrightnessReset();
    // Original size: the size thumb back to its track's start and the enlarged picture at its
    // camera's own size, centred in the search video area.
    void OnOriginalSize();
    // A tile of the search grid enlarged by the video view (the first click) or back in the grid
    // (the second): the enlarged picture centred at its size, or the sliders and cameras reset.
    void OnSearchTileSelect(int nTile);
    // The size thumb back to the start of its track (the skin draws the thumbs).
    virtual void ResetSizeSlider() {}
    // The size thumb at a zoom level's place on its track.
    virtual void PlaceSizeThumb(int /*nLevel*/) {}
    // A grab of the size thumb ends without resizing anything (user-interface thread).
    virtual void DropSizeThumb() {}
    // Shows or hides the Search button in the search layout (it brings a hidden search window
    // back).
    virtual void PlaceSearchButton(BOOL) {}
    // The size a camera's picture is shown at from its width, and the size slider's steps.
    static SIZE NativePictureSize(int nWidth, int* pnSteps = nullptr);
    // The search video area (client pixels) and a picture of the size centred in it.
    static CRect SearchVideoArea();
    static CRect CentredInSearchArea(SIZE size);
    // m_rcEnlarged's origin centred in the search video area for its size, where each played
    // picture is to leave it; called whenever the console changes the size.
    void CentreEnlarged();
    // The width and height of the enlarged tile's picture (0 x 0: none).
    SIZE SelectedTilePictureSize();
    void OnSearchCamera(UINT nID);
    void OnDateStep(UINT nID);
    // The date spinners, each one step of OnDateStep.
    void OnYearUp();
    void OnYearDown();
    void OnMonthUp();
    void OnMonthDown();
    void OnDayUp();
    void OnDayDown();
    void OnHourUp();
    void OnHourDown();
    void OnMinuteUp();
    void OnMinuteDown();
    // The date button (SDATE): the month's recorded days listed, the chosen one played from the
    // current hour and minute.
    void OnDateList();
    void OnCalendarDay(UINT nID);
    BOOL ApplyPlayCameras() override;
    // The search window's video view shows all cameras (its panorama). UI thread.
    BOOL SearchViewShowsAllCameras() const;
    BOOL SetSearchCameras(DWORD dwMask);
    BOOL SyncSearchCameraButtons();
    void EnableSearchControls(BOOL bEnable) override;
    // Rebuilds the month calendar from the play date and the recorded days, and repaints it.
    void UpdatePlayDateFields();
    // The in-month cells whose day has recordings, and among them the play date (play's day).
    void MarkRecordedDays(const SYSTEMTIME& play);
    // The play position and the play thread's speed and delay steps; the search face shows
    // them. The position is read and written whole under its lock (any thread).
    CQTime GetPlayTime() const;
    void SetPlayTime(const CQTime& time);
    // The time zone of the played site, in which the play position is shown; the station's own
    // while no play thread runs. Any thread.
    virtual void GetPlaySiteTimeZone(TIME_ZONE_INFORMATION* pZone) const;
    BOOL IsSearchControlsEnabled() const { return m_bSearchControlsEnabled; }
    CPlayThreadControl* GetPlayThread() const { return m_pPlayThread.get(); }
    // The backup animation and the window commands (shell/MainDlgWindowCommands.cpp).
    // User-interface thread. Message 0x2215 from the backup thread: a source (wParam 101 or
    // 102) starts (lParam 1011) or stops (1012) a backup; the animation runs from the first
    // start to the last stop.
    static constexpr UINT WM_BACKUP_ANIMATION = 0x2215;
    static constexpr WPARAM BACKUP_SOURCE_A = 101;
    static constexpr WPARAM BACKUP_SOURCE_B = 102;
    static constexpr LPARAM BACKUP_STARTS = 1011;
    static constexpr LPARAM BACKUP_STOPS = 1012;
    // The animation's control id (the logo animations' too).
    static constexpr UINT IDC_BACKUP_ANIMATION = 10980;
    LRESULT OnBackupAnimation(WPARAM wParam, LPARAM lParam);
    void ShowBackupAnimation();
    // Also runs the CD writing tool the Backup dialog chose.
    void HideBackupAnimation();
    BOOL IsBackupAnimationShown() const;
    // Message 0x13AC of the controls: a double click on the animation shows the progress window
    // of a running backup of recorded data.
    LRESULT OnCtrlNotify(WPARAM wParam, LPARAM lParam);
    // Two-way audio (command 1193): the program "p2p.exe" of the program folder for the current
    // site's address, an earlier one ended first; the operator is told when it cannot start.
    void OnTwoWayAudio();
    // Minimise (1191): not while the video view shows; maximise (1192): back at (0, 0) in the
    // console's size, on top.
    void OnMinimize();
    void OnMaximize();
    // BackUp (1231) and SaveCD (1230): the buttons have no action.
    void OnBackUpButton() {}
    void OnSaveCdButton() {}
    // WM_SIZE: a minimised or maximise-shown console is shown.
    void OnSize(UINT nType, int cx, int cy);
    std::unique_ptr<CQAnimateCtrl> m_pBackupAnimation;
    int m_bBackupAnimation101 = 0;
    int m_bBackupAnimation102 = 0;
    // The kind of the last backup the station started from the Backup dialog: 1 (a time
    // backup) runs the CD writing tool when the animation ends.
    int m_nCdToolOption = 0;
    // The child-program manager, made with the console; the destructor ends its program.
    std::unique_ptr<CProcessManager> m_pProcessManager;
    // Whether the program the console started (two-way audio) still runs. The manager's watcher
    // sees the program end, so one that quit by itself does not count as running.
    BOOL IsChildProgramRunning() const;
    // Ends the console's running child program without asking: it talks to the current site,
    // which a disconnect or a site switch leaves.
    void StopChildProgram();

    // Save and Print of search mode (shell/MainDlgSave.cpp). User-interface thread.
    // Save (command 1228): the enlarged picture to a medium, or a span of the played data
    // backed up, as the Backup dialog chooses.
    void OnSave();
    // Print (command 1229): the enlarged picture printed with its site, time and camera.
    void OnPrint();
    // The kinds (CSaveBackupLink::ALLOW_*) the Backup dialog offers for the played data type
    // (0: Save does nothing), with or without a tile selected, for the site's version text.
    static int SaveAllowedKinds(BOOL bTileSelected, int nDataType, const std::string& strVersion);
    // The version text is above the reference, comparing numbers, patch and alpha levels; FALSE
    // for a text that is no version.
    static BOOL IsVersionAbove(const std::string& strVersion, const char* pszReference);
    // "<%Y%m%d><tile + 1, two digits>-<%H%M%S>.jpg" of the picture's time (station's local time).
    static CString SavedPictureName(const CTime& time, int nTile);
    // The target, or the first free name with "_NN" before its last four characters (NN from a
    // counter that only grows while the program runs).
    static CString FreeSaveTarget(const CString& strTarget);
    // The drive can take the file (it is there and has room); otherwise the operator is told why.
    BOOL CanCopyToDrive(char chDrive, const CString& strFile);
    // The watermark checker from the program folder into the folder (an existing copy stays).
    void CopyWatermarkChecker(const CString& strFolder);
    // Appends the picture's mark to the file, replacing it in one step; TRUE when the file
    // carries the mark now.
    static BOOL WatermarkFile(const CString& strPath);
    // The Backup dialog and the backup thread (none: Save does nothing).
    std::unique_ptr<CSaveBackupLink> m_pBackupLink;
    // User-interface thread, at start: the station's backups (dialog, thread, progress window)
    // become the link; without its window the station offers none.
    void CreateBackupLink();
    // Before the program ends: a running backup is stopped when the operator agrees; FALSE
    // when they want it to go on.
    BOOL AskToStopBackup();
    // Set while Save shows the Backup dialog: a lost site cancels it.
    BOOL m_bBackupDialogOpen = FALSE;

    // The wave output of search mode (null outside it).
    CWaveOut* GetWaveOut() const { return m_pWaveOut.get(); }

    // The search window (shell/MainDlgSearchWindow.cpp): opened on entering search mode with a
    // site whose version offers it, destroyed when the play thread ends. What it asks of the
    // console (CSearchConsole), on the user-interface thread.
    CSearchDlg* GetSearchDlg() const { return m_pSearchDlg.get(); }
    // The search window's zoom mode, which the video view's clicks on an enlarged picture follow.
    int GetSearchZoomMode() const override;
    // Whether a site of this version text gets the search window (the version order, not the
    // text order).
    static BOOL SiteOffersSearchWindow(const char* pszVersion);
    static constexpr const char* SEARCH_WINDOW_MIN_VERSION = "4.030-Patch4-Alpha15";
    CQTime GetSearchPlayTime() override { return GetPlayTime(); }
    void SetSearchPlayTime(const CQTime& time) override;
    DWORD GetSearchCameraMask() override { return m_dwPlayCameras; }
    void SetSearchCameraMask(DWORD dwMask) override { m_dwPlayCameras = dwMask; }
    // The cameras shown together while the video view shows all cameras (m_dwPageCameras).
    DWORD GetPanoramaCameraMask() override { return m_dwPageCameras; }
    void SetPanoramaCameraMask(DWORD dwMask) override { m_dwPageCameras = dwMask; }
    DWORD GetExcludedCameraMask() override { return m_dwSecureCameras; }
    int GetSkipCount() override { return m_playNotices.GetSpeedStep(); }
    void SetSkipCount(int nCount) override { m_playNotices.SetSpeedStep(nCount); }
    int GetDelayPosition() override { return m_nDelayStep; }
    void SetDelayPosition(int nPosition, int nDelay) override;
    DWORD GetSearchMonthDayMask() override { return m_dwMonthDayMask; }
    CQThreadPlay* GetCurrentPlayThread() override;
    const CQIFManager* GetSearchSiteInfo() override;
    CDisplayManager* GetSearchDisplay() override { return m_pDisplayManager; }
    void PressConsoleButton(UINT nID) override;
    void RefreshBrightnessIndicator() override;
    void RefreshZoomIndicator() override;
    void MoveZoomIndicator(int nLevel) override;
    // Any thread: the search window's image spinners are reset on this thread
    // (WM_RESET_IMAGE_CONTROLS); one notice stands for the pictures drawn before it is handled.
    void OnEnlargedPictureShown() override;
    LRESULT OnResetImageControls(WPARAM, LPARAM);
    static constexpr UINT WM_RESET_IMAGE_CONTROLS = WM_APP + 0x3118;
    std::atomic<bool> m_bImageResetPosted{false};
    void SetSearchCameraButton(int nCamera, BOOL bChecked) override;
    int GetSelectedTile() override;
    void SetSelectedTile(int nTile) override;
    BOOL SupportsAllCameras() override { return Supports32Cameras(); }
    BOOL IsConsoleFullScreen() override { return m_bFullScreen; }
    std::string GetSearchWorkingFolder() override { return GetWorkingFolder(); }
    BOOL GetRemoteSearchSave() override;
    void SetRemoteSearchSave(BOOL bSave) override;
    RECT GetProfileArea(ProfileArea area) override;
    // The search window covers the console's own date and time fields: it shows the play date
    // and time itself, in the free room of its lower strip between the time line and the divide
    // buttons (client pixels).
    static constexpr RECT SEARCH_WINDOW_PLAY_DATE{731, 570, 911, 596};
    static constexpr RECT SEARCH_WINDOW_PLAY_TIME{731, 600, 911, 632};
    void OnSearchWindowShown(BOOL bShown) override;
    BOOL ShowSearchWaitPopup(CWnd* pParent, LPCTSTR lpszCaption,
                             LPCTSTR lpszAnimationFile) override;
    void HideSearchWaitPopup() override;
    // Search mode with the search window hidden: shows it again (TRUE), else FALSE.
    BOOL ShowHiddenSearchWindow();
    RECT GetZoomRect() override { return m_rcEnlarged; }
    void SetZoomRect(const RECT& rc) override
    {
        m_rcEnlarged = rc;
        CentreEnlarged();
    }

    // What the play thread asks of the console (CPlaybackConsole). What it tells the console
    // (the play position, the play buttons, the search controls, the speed step) goes through
    // the position and the notices the console gives it (CPlayPosition, CPlayNotices), which
    // post the console a notice (message WM_PLAY_NOTICE), so it never waits for it.
    // The day rule on the play position, for the user-interface thread: the play thread keeps
    // it itself on the position it was given (CPlayThreadControl::SetPlayTimeSameDay).
    // nMode 0: a shown frame's time; 1 and 2: the day boundary (the fields pass through 23:59
    // or 00:00 on the way to the time). FALSE for a time of another day.
    BOOL SetPlayTimeSameDay(const CQTime& time, int nMode);
    // The play position's hour (0..23) or minute (0..59, seconds cleared), the rest kept; other
    // values and the current one change nothing. Any thread.
    void SetPlayHour(int nHour);
    void SetPlayMinute(int nMinute);
    // The search window's chosen time (the site's local time): the play position moves there
    // unless the play thread cannot move now.
    void GoToPlayTime(const SYSTEMTIME& time) override;
    // Play thread: nothing to do per picture. The play thread hands its pictures straight to
    // the display manager (its picture sink, given when the search starts), and the enlarged
    // picture stays centred without it: every change of its size centres it (CentreEnlarged).
    BOOL ShowPlayFrame(const BYTE* pPicture, int nWidth, int nHeight, int nCamera,
                       const CQTime& time) override;
    // The play thread's reports as the console's own: they go to its notices as the play
    // thread's do (m_playNotices) and come back through the notice. Any thread.
    virtual void SetPlayButtonState(int nForward, int nChecked);
    virtual void NotifyPlaySearch(BOOL bDone, int nKind);
    virtual void NotifySearchControls(BOOL bEnable);
    virtual void ResetPlaySpeed();
    // What the play threads tell the console, and the speed step (any thread).
    CPlayNotices& GetPlayNotices() { return m_playNotices; }
    // User-interface thread: the play options as the console holds them; the play thread is
    // given them when it is made and at each change (CPlayThreadControl::SetPlayDelay and
    // SetSaveRemoteSearch).
    int GetPlayDelay() { return m_nDelay; }
    char GetSaveDrive() override { return m_clientConfig.GetSaveDrive(); }
    BOOL GetSaveRemoteSearch() override { return m_clientConfig.GetSaveRemoteSearch(); }
    void WaitForPlayThread(HANDLE hDone) override;
    // The play thread's notices on the user-interface thread (WM_PLAY_NOTICE).
    LRESULT OnPlayNotice(WPARAM wParam, LPARAM lParam);
    static constexpr UINT WM_PLAY_NOTICE = WM_APP + 0x3113;
    // The site's answer asked for at the entry into search (wParam = the request's number):
    // the month's recorded days.
    LRESULT OnMonthDaysAnswer(WPARAM wParam, LPARAM lParam);
    static constexpr UINT WM_MONTH_DAYS_ANSWER = WM_APP + 0x3115;
    // The site's answer to a show request's check (wParam = the request's number).
    LRESULT OnCameraCheckAnswer(WPARAM wParam, LPARAM lParam);
    static constexpr UINT WM_CAMERA_CHECK_ANSWER = WM_APP + 0x3116;
    // Whether the month's recorded days are still being asked of the source (the calendar
    // shows the wait). User-interface thread.
    BOOL IsMonthDaysWaiting() const { return m_pMonthDays && m_pMonthDays->IsWaiting(); }
    enum : WPARAM
    {
        PLAY_NOTICE_TIME = 1, // the play position moved: repaint the date and time fields
        PLAY_NOTICE_BUTTON = CPlayNotices::NOTICE_BUTTONS,    // a play button's latest check
        PLAY_NOTICE_CONTROLS = CPlayNotices::NOTICE_CONTROLS, // the search controls' latest state
    };
    // The speed's largest step with and without a site connected; the delay's largest step.
    static constexpr int SPEED_STEPS_CONNECTED = 1;
    static constexpr int SPEED_STEPS_LOCAL = 3;
    static constexpr int DELAY_STEPS = 50;
    static constexpr int BRIGHTNESS_NEUTRAL = 100;
    static constexpr int CALENDAR_CELLS = 42;
    struct tagCALENDARDAY
    {
        BYTE bRecorded;
        BYTE bInMonth;
        BYTE bToday;
        BYTE bSelected;
        int nDay;
    };
    const tagCALENDARDAY* GetCalendarDays() const { return m_aCalendarDays; }
    DWORD GetMonthDayMask() const { return m_dwMonthDayMask; }
    DWORD GetPlayCameras() const { return m_dwPlayCameras; }

    int m_nDelayStep = 0;
    std::atomic<int> m_nDelay{0};
    // Cameras chosen for playback (bit n-1 for camera n), and those shown together while the
    // search window's video view shows all cameras (cameras 1-4, or the division's page).
    DWORD m_dwPlayCameras = 0;
    DWORD m_dwPageCameras = 15;
    DWORD m_dwMonthDayMask = 0;
    DWORD m_dwSecureCameras = 0;
    BOOL m_bSecureCamerasAllowed = FALSE;
    BOOL m_bRemoteSearch = FALSE;
    int m_nBrightness = BRIGHTNESS_NEUTRAL;
    RECT m_rcEnlarged{0, 0, 320, 240}; // left, top, width, height
    int m_nSelectedDay = 0;
    int m_nTodayCell = -1;
    tagCALENDARDAY m_aCalendarDays[CALENDAR_CELLS]{};

protected:
    // Leaves search mode: the play thread ended (its request aborted, the loop ended, its end
    // waited for with messages pumped) and deleted.
    void EndPlayThread();
    // The search layout over the play thread just started: play position, cameras, view.
    void ShowSearchLayout(DWORD dwCameras, const CTime& start);
    // Leaving search: the played sound off.
    void ClosePlayAudio();
    // Moves the play thread to the play position (after a date or time change).
    void MovePlayThread(const CQTime& time);
    // The days of the play position's month that hold recordings, asked of the source on the
    // play thread; the calendar shows the wait until the answer comes (m_pMonthDays).
    void QueryMonthDays();
    // The answers' requests, made at the entry into search; the month's is stopped with the
    // play thread whose job it runs.
    void StartSearchRequests();
    std::unique_ptr<CPostedRequest> m_pMonthDays;
    // A show request's check of the site at the time asked for (ShowRecordedCamera), run on the
    // play thread like the month's; the answer it owes meanwhile.
    std::unique_ptr<CPostedRequest> m_pCameraCheck;
    ShowAnswer m_cameraCheckAnswer;
    // The check's outcome: the found picture is shown by one step, or the view is cleared.
    void TakeCameraCheck(BOOL bFound);
    // Runs the answer owed, if any, once.
    void AnswerCameraCheck(BOOL bShown);
    CSkinButton* SearchButton(UINT nID) { return ConsoleButton(nID); }
    void SetButtonCheck(UINT nID, BOOL bCheck);
    BOOL IsButtonChecked(UINT nID);
    // Backward (FALSE) or forward play, as its button asks.
    void StartPlay(BOOL bForward);
    void EnableCloseButton(BOOL bEnable);
    // Repaints the date fields (the skin's painting draws them).
    virtual void InvalidatePlayFields();
    // The brightness thumb to the middle of its track, repainted (the skin draws the thumbs).
    virtual void PlaceBrightnessThumb() {}
    // The title-bar buttons: their skin cells given again (the search layout's Close,
    // minimise, help and two-way audio), and the search face's hiding of Close, minimise, help
    // and maximise where its logo stands (shown again on leaving).
    virtual void ReskinFrameButtons() {}
    virtual void ShowFrameButtons(BOOL) {}
    // The play position's local hour or minute (-1: the other one) replaced, the play thread
    // moved there and the fields repainted; nothing for a value out of range or the current one.
    void SetPlayField(int nHour, int nMinute);

    std::unique_ptr<CPlayThreadControl> m_pPlayThread;
    // Opens the search window over the search layout when the site offers it.
    void OpenSearchWindow(CServiceManager* pSession);
    // The search window goes after its play thread has ended (its day requests return then).
    std::unique_ptr<CSearchDlg> m_pSearchDlg;
    // The site information the search window opened with, kept while the window shows.
    std::shared_ptr<const CQIFManager> m_pSearchSiteInfo;
    // Save's steps.
    void RunSave();
    void RequestSiteBackup(CServiceManager* pSession, CSaveBackupLink::tagCHOICE& choice);
    void StartStationBackup(CSaveBackupLink::tagCHOICE& choice);

public:
    // The console's status line: a short word of the station's own where nothing else tells
    // the operator that a request went through; it goes after a while. User-interface thread.
    void ShowStatusText(const CString& strText);
    const CString& GetStatusText() const { return m_strStatusText; }
    static constexpr UINT_PTR TIMER_STATUS_TEXT = 303;
    static constexpr UINT STATUS_TEXT_SHOWN_MS = 15000;

protected:
    // The status line's text changed: repainted by the console that draws it.
    virtual void OnStatusTextChanged() {}
    CString m_strStatusText;
    void SavePicture(const BACKUP_SCHEDULE3& request);
    // The selected tile when it shows a picture, else -1; the video view (may be null).
    int SelectedPictureTile(CVideoViewDlg** ppView);
    // " " + the first 7 characters of the printed site's code (the connected site's, else the
    // played data's); the played data's camera title of the tile.
    CString PrintSiteText(CString* pCameraTitle, int nTile);

    // Playback sound (user-interface thread): each entry into search mode makes a new wave
    // output, once the play thread fed by the one before has ended, and it lives to the search's
    // end; "Audio Play Set" shows its volume window.
    void ReplaceWaveOut();
    void DestroyWaveOut();
    void OnAudioPlaySet();
    int GetPlaybackEnlargedTile() override;
    int GetAudioPlayingCamera() override;
    void SetAudioPlayback(int nEnabled, int nCamera) override;
    CPoint GetMixerPosition() override;
    std::unique_ptr<CWaveOut> m_pWaveOut;
    // Before the play thread starts: its pictures go to the view's tiles of the site slot.
    void GivePlayPictures(CPlayThreadControl& thread, int nSiteSlot);
    // Where a search's pictures go: the video view's display manager. User-interface thread.
    virtual CPlayPictureSink* PlayedPictureSink();
    BOOL m_bSearchControlsEnabled = TRUE;

private:
    // The play position the date and time fields show (m_tPlayTime), moved by the play thread
    // with each frame it shows and by the operator's steps; its notice is PLAY_NOTICE_TIME.
    CPlayPosition m_playPosition;
    // What the play thread tells besides (the play buttons, the search controls) and the speed
    // step; its notices are PLAY_NOTICE_BUTTON and PLAY_NOTICE_CONTROLS.
    CPlayNotices m_playNotices;

public:
    // The console's state as the sessions read it.
    BOOL IsConnecting() const override { return m_bConnecting; }
    BOOL IsSearchMode() const override { return m_bSearchMode; }
    // The window's thread's view of the connect gate; the sessions wait on the gate itself.
    BOOL IsConnectDone() const override { return m_bConnectDone; }
    const CConnectGate* GetConnectGate() const override { return &m_bConnectDone; }
    DWORD GetLiveCameras(int nSlot) const override;
    void SetSiteAlive(int nSlot) override;
    void SignalPacket() override;
    BOOL TakeNoStartupSite() override;
    BOOL IsLiveViewPaused() const override { return m_liveStreamController.IsStopped(); }
    void PauseLiveView() override;
    void ResumeLiveView() override { m_liveStreamController.Resume(); }
    CDisplayManager* GetDisplayManager() const override { return m_pDisplayManager; }
    char GetSaveDrive() const override { return m_clientConfig.GetSaveDrive(); }
    BOOL GetSaveNowScreen() const override { return m_clientConfig.GetSaveNowScreen(); }
    int GetDisplayMode() const override { return m_clientConfig.GetDisplayMode(); }
    BOOL StoreNowScreenPicture(int nSlot, int nIndex, const std::string& strPath) override;
    void SetEmergencyTimer(BOOL bOn) override { m_bEmergencyTimer = bOn ? 1 : 0; }
    CAutoReconnectManager& GetAutoReconnect() override { return m_autoReconnect; }

    // Operations of the console's commands; the base keeps only the state named.
    BOOL IsRotateMode() override { return FALSE; }
    void StopRotate() override {}
    // Current screen: turns the live view on or off (g_bCurrentScreenOn).
    void OnCurrentScreen() override;
    // Disconnect (command 1010): closes the current site session, after asking.
    virtual void OnDisconnect();
    // Close (command 3): leaves search mode, or closes the PTZ panel, or, once the operator
    // confirms, stops everything and ends the process (exit code 0). Does nothing while the live
    // view runs without the PTZ panel. While a packet is half received it runs once the packet
    // is complete, and not at all when that takes over 3 s; the console does not wait for it.
    virtual void OnCloseButton();
    // WM_CLOSE and the search layout's Close button (command 3000) lead to the Close command.
    void OnClose();
    void OnExitButton();
    // WM_GETMINMAXINFO: tracking between 400 x 300 and 1024 x 768.
    void OnGetMinMaxInfo(MINMAXINFO* pInfo);
    // User-interface thread: the system asked the program to end (SIGTERM): the stops of the
    // Close command without its question and whatever the console shows.
    void OnTerminateRequest();
    // The stops of the console's end, in order: backup thread, logo animations, live view, live
    // decode thread, reconnect queue, every connected site, the last slot, the video view;
    // then EndProgram.
    void ExitSequence();
    // Steps of the console's end that other parts of the console fill in.
    // Stops a running backup and waits for the backup thread's end.
    virtual void ExitBackupThread();
    virtual void StopLogoAnimations() {}
    virtual void EndProgram() { ExitProgram(); }
    // Close in search mode and with the PTZ panel shown.
    virtual void LeaveSearchMode();
    virtual void ClosePtzPanel();
    // The older links' reports (COlderSiteConsole), from their threads: each goes to the
    // console's window as the sessions' notices do and is handled there.
    std::string GetWorkingFolder() override;
    void OnControlOutputStatus(DWORD dwMask, const char* pszText) override;
    void OnPtzAuxStatus(DWORD dwMask, const char* pszCamera) override;
    void SetSiteVersion(int nVersion) override { m_nOlderSiteVersion = nVersion; }
    void OnSiteDisconnected(const char* pszMessage) override;
    void PlaySoundAsync(const char* pszPath) override;
    // The modem link's file transfer, on the progress bar in KB: a transfer's start (done 0)
    // sets the range, the next calls the position; total and done 0 clear it (MainDlgHelp.cpp).
    void UpdateTransferProgress(long lTotal, long lDone) override;
    void ShowMessage(const char* pszText) override;

    // User-interface thread: a site report (messages 0x2520 to 0x2524, wParam the site's slot)
    // handed on with the site's code instead of the slot.
    LRESULT OnSiteReport(UINT message, WPARAM wParam, LPARAM lParam);
    // Relay states reported by a site (empty code: the current site).
    virtual void OnRelayStatus(DWORD dwMask, const CString& strSiteCode);
    // A sensor alarm (sensor 0 to 15) reported by a site.
    virtual void OnSiteSensorAlarm(int nSensor, const CString& strSiteCode);
    // The auxiliary outputs of a PTZ camera (1 to 32) of a site.
    virtual void OnSitePtzAux(int nCamera, BYTE byMask, const CString& strSiteCode);
    // The site took or refused the clock (a warning box says which); the site's ports changed
    // (a box captioned with the model name says so).
    virtual void OnSiteClockSetResult(BOOL bTaken, const CString& strSiteCode);
    virtual void OnSitePortChanged(const CString& strSiteCode);
    // The sites' notices told in boxes (SiteNoticeBoxes.h): the wake-up posted when one comes
    // from another thread, and the showing of those that wait, on the user-interface thread
    // (also on the clock's tick, for those kept while a connect ran).
    static constexpr UINT WM_SITE_NOTICES = WM_APP + 0x2520;
    void ShowSiteNotices();
    CSiteNoticeBoxes m_siteNotices;
    // The box of one notice.
    virtual void ShowSiteNoticeBox(const CSiteNoticeBoxes::Notice& notice);
    // The relay buttons (relay n: button 3080 + n) and the sensor indicators (sensor n: 1068 +
    // n) of the current site.
    static constexpr UINT IDC_RELAY_BUTTON_FIRST = 3081;
    static constexpr UINT IDC_SENSOR_INDICATOR_FIRST = 1068;
    static constexpr int RELAYS = 16;
    // Relay button pressed (ids 3081 to 3096): switches the relay at the site.
    void OnRelayButton(UINT nID);
    // SW_SHOW or SW_HIDE for the relay and sensor rows; showing needs the status bar option
    // and a connected current site.
    void ShowRelayAndSensorButtons(int nCmdShow) override;
    // The current site's link is up: its session in LAN mode, else the serial line.
    static BOOL IsSiteLinkUp();
    // The timers of the site reports: 400 lays the relay buttons out from the current site's
    // mask, 217 + n ends the alarm light of sensor n.
    static constexpr UINT_PTR TIMER_RELAY_STATUS = 400;
    static constexpr UINT_PTR TIMER_SENSOR_FIRST = 217;
    static constexpr int SENSORS = 16;
    static constexpr UINT SENSOR_LIGHT_MS = 1000;
    // Handles the two report timers; FALSE for any other timer.
    BOOL OnReportTimer(UINT_PTR nIDEvent);
    // E-maps of the live view (shell/MainDlgEMapLive.cpp): loads the configuration and hands
    // the current setting to the video view (start-up); passes a site's sensor alarm or relay
    // state to the E-map windows (empty code: the current site).
    void LoadEMapConfiguration();
    void ReportEMapSensor(int nSensor, BOOL bOn, const CString& strSiteCode);
    void ReportEMapControl(int nOutput, BOOL bOn, const CString& strSiteCode);
    CVideoViewDlg* EMapView() const;
    std::atomic<int> m_nOlderSiteVersion{0};

    // Ends the process with exit code 0: the console's deletion is the program's end.
    [[noreturn]] static void ExitProgram();
    // User-interface thread: a SIGTERM from now on reaches the console as the Close command.
    void CloseOnTerminateSignal();
    // Shows the live tile of a camera of a slot.
    virtual void SelectCameraTile(int nSlot, int nCamera) {}
    // The live view (MainDlgLive.cpp). Leaves the one-camera view for the grid; TRUE when it
    // did so with the live view on.
    BOOL LeaveSingleCameraView() override;
    // Asks each site for the live streams of the cameras the first nCount taken tiles show
    // (1: the enlarged camera alone), after stopping those asked for before.
    void StartLiveStreams(int nCount) override;
    void StoreSiteCameraMasks() override;
    // Pool lock held: the cameras each site streams for the first nCount tiles.
    void DivisionStreamMasks(int nCount, DWORD (&masks)[MAX_SITES]) const;
    // StartLiveStreams; with bKeepSame a site already streaming the cameras asked keeps its
    // stream (no stop and new start).
    void StreamLiveDivision(int nCount, BOOL bKeepSame);
    // Pool lock held: the slot's site streams dwMask (0: nothing) from now on, its stream
    // stopped and started again (with bKeepSame only when it streams other cameras).
    void RestartLiveStream(int nSlot, DWORD dwMask, BOOL bKeepSame);
    // Live camera button nID (4301 to 4332) clicked: the camera joins or leaves the view.
    void OnLiveCameraButton(UINT nID);
    // The core of the camera buttons and SelectLiveCamera; bCheckRights: the user's camera
    // rights are checked (the buttons); the video memory must hold every chosen camera.
    void ApplyLiveCamera(BOOL bCheck, int nCamera, BOOL bCheckRights);
    // The current site's shown cameras that are not in the present mask leave the view with
    // their tiles.
    void DropAbsentLiveCameras(DWORD dwPresent);
    // The reconnect list keeps the current site's shown cameras, so that a site connected again
    // shows them again (while automatic reconnection runs).
    void KeepReconnectCameras();
    // Division commands 1000, 1001, 1002 and 1012: 4, 9, 16 and 36 tiles.
    void OnDivisionCommand(UINT nID);
    void SetDivision(int nCount);
    // Live view off: the first nCount existing cameras, or none when the same division is asked
    // again; 0 (nothing done) while the live view is on.
    int SelectCamerasForDivision(int nCount);
    // The first nCount cameras that exist (a nonzero hardware byte) of the nCameras given.
    static DWORD FirstCameras(const BYTE* present, int nCameras, int nCount);
    // Full Screen command; the view covers the console's screen until SetFullScreen(FALSE).
    void OnFullScreenCommand();
    // User-interface thread. On: the console covers the whole screen it is on and its video view
    // covers the console; off: both go back to where they were.
    BOOL SetFullScreen(BOOL bOn) override;
    BOOL IsFullScreen() const override { return m_bFullScreen; }
    // The OEM profile's live video area follows the video view (full screen and back).
    void SetLiveVideoArea(const RECT& rc) override;
    // Camera_Toggle: a 32-camera site's buttons show cameras 17 to 32 or 1 to 16.
    void OnCameraToggle();
    // The live view's tiles saved while one camera is enlarged.
    CBitSet m_savedLiveCameras{CLiveStreamController::TILES, 0};
    int m_nLastDivisionCount = 0;
    BOOL m_bDivisionSelectAll = FALSE;
    BYTE m_bFullScreen = 0;
    RECT m_rcViewLive{}, m_rcViewSearch{};
    // The console's window rectangle before full screen (desktop pixels).
    RECT m_rcConsoleNormal{};
    // The console covering the screen it is on, and the view's rectangle then covering it;
    // FALSE when it has no window or no screen.
    BOOL CoverConsoleScreen(RECT* pViewRect);
    void PlaceConsoleWindow(const RECT& rc);
    // A press of the Current screen button is taken unless it comes within 800 ms of the last
    // one taken (a bounce); the console's own switching is not limited.
    BOOL AcceptCurrentScreenPress();
    // The tick of the last accepted Current screen press; the clock is injectable for tests.
    DWORD m_dwCurrentScreenTick = 0;
    DWORD (*m_pfnSwitchTicks)() = +[]() -> DWORD { return GetTickCount(); };
    // The live decode thread of the current-screen view.
    CLivePlayThread m_livePlayer;
    // Lays the per-site controls out for the current session.
    void RefreshSiteControls() override;
    // Checks or unchecks a live camera of the current site (its requested and shown masks).
    void SelectLiveCamera(BOOL bCheck, int nCamera) override;
    // Emergency connects (shell/MainDlgEmergency.cpp), user-interface thread. A checked message
    // from strSender: connects the site (or selects the slot that has it), shows the 0-based
    // camera alone and, with a display time, ends the display after that many seconds.
    virtual void OnEmergencyMessage(const CString& strSender, int nCamera, int nDisplaySeconds);
    // The console at its normal size, shown on top of the others at (0, 0), its size kept.
    void RestoreMainWindow();
    const tagEMERGENCYMSG* GetEmergencyMessage() override;
    // Timer 300: the display time is over.
    void OnEmergencyDisplayTimer();
    static constexpr UINT_PTR TIMER_EMERGENCY_DISPLAY = 300;
    // Milliseconds of one second of a display time and of the pauses between the steps of an
    // emergency connect (tests shorten them).
    UINT m_nEmergencySecondMs = 1000;
    UINT m_nEmergencyPauseMs = 1000;
    // Set while a connect started by an emergency message runs: a second message is ignored.
    BYTE m_bEmergencyBusy = 0;
    // Set once an emergency connect is shown.
    BYTE m_bEmergencyActive = 0;
    // The connection whose display timer 300 ends.
    int m_nEmergencyConnectionId = 0;
    // Shows the current slot's camera alone in the live view.
    void ShowEmergencyCamera(int nCamera);
    // The live camera button of the camera is checked.
    BOOL IsLiveCameraChecked(int nCamera);
    // The title: the OEM profile's model name, then " - " and the text when there is one; also
    // written to ".\\data\\PID.dat", by which a second start of the program finds the console.
    void UpdateTitle(LPCTSTR lpszText) override;
    // User-interface thread (the reconnect worker asks through its window): closes the
    // sessions of sites silent for more than 2000 seconds.
    void CheckSitesAlive() override;
    CSiteConnector* GetSiteConnector() const override { return m_pSiteConnector; }
    // User-interface thread (MainDlgWaitPopup.cpp): the console's one wait popup over a window
    // while the operator waits for a site, playing the file when one is named, else the
    // resource clip; FALSE (nothing changed) while it is shown already. Hide destroys it.
    BOOL ShowWaitPopup(CWnd* pParent, LPCTSTR lpszCaption, UINT nAnimationId,
                       LPCTSTR lpszAnimationFile) override;
    void HideWaitPopup() override;

    // The connection commands (shell/MainDlgConnect.cpp). User-interface thread.
    // Connect (command 1006).
    void OnConnect();
    // Connects a site: picked in the site tree, or with bPreset the connection controller's
    // target site. TRUE when a new session is up (LAN) or the telephone line was hung up.
    virtual BOOL ConnectToSite(BOOL bPreset);
    // After a LAN connect (CSiteConnector's answer): the session's controls on success, a
    // connection the site refused hung up again, the earlier site (nPrevious) current again on
    // failure. TRUE when the site stays connected.
    BOOL FinishLanConnect(int nConnected, int nPrevious);
    // Closes the current site session, asking first unless bSilent; nothing while live.
    virtual void RequestDisconnect(BOOL bSilent);
    // Closes the current site's session and puts the console back to its unconnected state.
    virtual void DisconnectSite();
    // With no session connected and no direct modem line up: the console's no-site look (line
    // type title, no site controls, no camera chosen, the view hidden, Live and Connect
    // released). TRUE.
    BOOL ResetForModemIdle();
    // Message 0x23A4 from the older links (lParam a SITE_CONNECTING code, or MODEM_PROGRESS_SHOW
    // and MODEM_PROGRESS_HIDE for the transfer bar): a caller's picture is taken in, a calling
    // site is named in the title, an ended call brings the no-site look back. 0.
    LRESULT OnModemLinkEvent(WPARAM wParam, LPARAM lParam);
    static constexpr LPARAM MODEM_PROGRESS_SHOW = 5;
    static constexpr LPARAM MODEM_PROGRESS_HIDE = 6;
    // The modem line's file transfer progress bar.
    static constexpr UINT IDC_TRANSFER_PROGRESS = 2088;
    // The file a calling site starts sending over the modem line, received into its data
    // folder's "<today>\Image"; nothing over LAN. The video view works in its copying mode
    // meanwhile.
    void ReceiveCallerImage();
    // The title "(LAN)" or "(PSTN)" by the line type; TRUE.
    BOOL ShowLineTypeTitle();
    // The Connect button's skin cells: connected (a telephone line is up; Connect hangs it up)
    // or idle. The skin draws them.
    virtual void SetConnectButtonCells(BOOL) {}
    // The title names the current site while its session is connected; otherwise it is left.
    void ShowCurrentSiteTitle();
    // Connects the site of the auto-connect file of the current mode (once, at initialisation,
    // unless started with "/D"): every connected site goes first, the site's present cameras are
    // chosen and the live view starts when it has cameras.
    void ConnectAutoConnectSite();
    // Shows the session buttons and applies the logged-in user's function rights.
    void UpdateSessionButtons();
    // Enables the relay buttons of the outputs in use.
    void EnableRelayButtons() override;
    // Setup (command 1003): the connected site's remote setup, else the local setup sheet; the
    // per-site controls are laid out again afterwards.
    void OnSetup();
    // Favorites (command 1011): the favourites dialog, while the live view is off.
    void OnFavorites();
    // Help (command 3240, shell/MainDlgHelp.cpp): the help file below the current directory;
    // nothing without one.
    void OnHelp();
    // Search (command 1004): the connected site's recordings, else the station's own (the
    // Search Mode Select dialog).
    void OnSearch();
    // The help of the language chosen at start-up, at a topic of the English file.
    virtual void ShowHelp(LPCTSTR lpszTopic);
    // Panel down and up (commands 1211 and 1212): only in the other console layout.
    void OnPanelDown();
    void OnPanelUp();
    // E-map setup (command 3130, shell/MainDlgEMap.cpp): while the current site is connected
    // and the live view is off, the one E-map setup dialog runs modally; the setting it ends
    // with goes to the video view. CloseEMapSetup cancels an open one the same way.
    void OnEMapSetup();
    void CloseEMapSetup();
    // The setup skin picture the E-map windows and the E-map setup are cut from (null: none).
    virtual CDibEx* GetSetupSkin() const { return nullptr; }
    // Connects a favourite's sites (each through the controller's preset connect) with their
    // cameras; TRUE when a site was connected.
    BOOL ConnectFavorite(const tagFAVORITE& favorite, BOOL bDisplayAfterConnect);
    // Fills a favourite's sites from the connected slots; FALSE when none is connected.
    BOOL FillFavorite(tagFAVORITE& favorite);
    // Site up and down (commands 1008 and 1009): the next or previous slot, wrapping.
    void OnSiteUp();
    void OnSiteDown();
    // Message 0x6BC: a second start's request (wParam 1 "/L", 2 "/S", 3 "/C", 4 "/R").
    LRESULT OnConnectRequest(WPARAM wParam, LPARAM lParam);
    // Shows the requested cameras of the current site live; always 0.
    int ShowRequestedLiveCameras(DWORD dwMask);
    void SetUserLevel(int nLevel) override;
    CString GetUserLevelName() const override;
    // What the remote setup asks of the console (CRemoteSetupConsole); the variants of this
    // console have none of the four.
    CWnd* GetSetupParent() override { return this; }
    void AllowSecureSearch(BOOL bAllow) override { m_bSecureSearchAllowed = bAllow ? 1 : 0; }
    BOOL UsesNetworkSetupCaption() override { return FALSE; }
    BOOL IsJapaneseVariant() override { return FALSE; }
    BOOL HasProductInfoPage() override { return FALSE; }
    BOOL IsBrandVariant() override { return FALSE; }
    BOOL GetSetupPasswordSkin(tagSETUPPASSWORDSKIN* pSkin) override;
    void OpenLocalSetup() override { m_siteConnector.OpenLocalSetup(); }
    CString LoadResString(UINT nID) override { return ::LoadResString(nID); }
    // Ends an open remote setup sheet (the site went away, or another one takes over).
    void CloseRemoteSetup();
    // What the connection controller asks of the console (CConnectConsole).
    CSiteConnector& GetConnector() override { return m_siteConnector; }
    CWnd* GetConsoleWnd() override { return this; }
    void SetSiteCaption(const CString& strCaption) override { m_strSiteCaption = strCaption; }
    void SetConnectDone() override { m_bConnectDone = 1; }
    void ClearConnecting() override { m_bConnecting = 0; }
    CString GetModelName() override;
    CClientConfig& GetClientOptions() override { return m_clientConfig; }
    // User-interface thread: the client options replaced (the local setup's General page); the
    // display manager and the play thread are told what they keep of them.
    void SetClientOptions(const CClientConfig& options);
    CAudioPlayConfig& GetAudioOptions() override { return m_audioPlayConfig; }
    int GetAudioPlayEnabled() const override
    {
        return m_audioPlayConfig.GetRecord()->nAudioEnabled;
    }
    CSecureChannelInfo* GetSecureChannels(int nSlot) override;
    BOOL IsWebStart() override;
    CString GetWebArgument(int nIndex) override;
    BOOL RunLocalSetupSheet(CRasDialer* pDialer, int* pnAutoConnectSeconds,
                            BOOL* pbStatusBar) override;
    CRect GetLiveVideoArea() override;

    // The favourites dialog runs.
    BOOL m_bFavoritesOpen = FALSE;
    // Made at the first E-map setup command and kept until the console goes.
    std::unique_ptr<CEMapSetupDlg> m_pEMapSetupDlg;
    // "SITE : <code>(<name>)" of the connected current site; empty when none.
    CString m_strSiteCaption;
    // "LAN" or "PSTN" once the title showed the line type; empty after a disconnect.
    CString m_strLineType;
    // The setup user level (0, 1, 2) of the setup password dialog.
    int m_nUserLevel = 0;
    // The next Search may include the secure channels (set by the setup password).
    BYTE m_bSecureSearchAllowed = 0;
    // Runs the remote setup of the connected site.
    CRemoteSetupLauncher m_remoteSetup;
    // Per slot: the site's secure channels.
    CSecureChannelInfo m_aSecureChannels[MAX_SITES];

    // The pool's release moves the per-slot tables down with the slots.
    void MoveSlotDown(int nFromSlot) override;
    void ClearSlot(int nSlot) override;

    // Makes the play thread of a data set on a drive of the station (tests swap it for one that
    // notes what it is told). User-interface thread.
    std::function<std::unique_ptr<CPlayThreadLocal>(int, CPlaybackConsole*, LPCSTR, const GUID&,
                                                    const CQIFManager*)>
        m_makeLocalPlayThread = CreatePlayThreadLocal;
    // The connection controller, and the one the automatic reconnection uses (tests swap it).
    CSiteConnector m_siteConnector{this};
    CSiteConnector* m_pSiteConnector = &m_siteConnector;
    std::atomic<BYTE> m_bConnecting{0};
    std::atomic<BYTE> m_bSearchMode{0};
    // Per slot: the cameras requested in the live view (bit n: camera n).
    std::atomic<DWORD> m_adwStreamMask[MAX_SITES] = {};
    CAutoReconnectManager m_autoReconnect;
    // The live streams of all sites, paused and resumed as the live frame queue fills.
    CLiveStreamController m_liveStreamController;
    CClientConfig m_clientConfig;
    // Audio play options; loaded at start-up by the connection controller.
    CAudioPlayConfig m_audioPlayConfig;
    // Where the live decode thread hands its pictures; null: nowhere.
    std::atomic<CDisplayManager*> m_pDisplayManager{nullptr};
    // Set to 1 at the end of every connect procedure; the session threads hand over video-link
    // packets only once it is set.
    CConnectGate m_bConnectDone;
    // The tick until which a Close command waits for a half-received packet; 0: none waits.
    // Written by Close, taken by the receive threads as the packet completes.
    std::atomic<DWORD> m_dwCloseWaitEnd{0};
    // User-interface thread: the end question is on the screen; a terminal's show request is
    // refused meanwhile rather than change the console under the question.
    BOOL m_bAskingToEnd = FALSE;
    // Per slot: the time (whole seconds) data last came from the site.
    std::atomic<time_t> m_aLastAlive[MAX_SITES] = {};
    std::atomic<PFN_ALIVE_CLOCK> m_pfnAliveClock{+[]() -> time_t { return time(nullptr); }};
    // Current-screen pictures of the older LAN sites, as stored files: row 0 holds the latest
    // of any site, row slot + 1 those of one slot; column = picture index. User-interface
    // thread only.
    char m_aszNowScreenPaths[MAX_SITES + 1][NOW_SCREEN_PICTURES][NOW_SCREEN_PATH_SIZE] = {};
    // Set around the Disconnect command that ends an emergency display, and around the one an
    // older LAN link runs for a site that dropped its connection.
    std::atomic<BYTE> m_bEmergencyTimer{0};
    CWaitPopupDlg m_waitPopup;
    // What the log windows ask of the console (g_pLogViewConsole).
    CMainLogViewConsole m_logViewConsole{*this};

protected:
    // The live view's message boxes and buttons (MainDlgLive.cpp).
    void ShowVideoMemoryMessage(int nCount);
    void SetCurrentScreenButton(BOOL bOn);
    int CountCheckedCameras();
    virtual void SetCameraToggleTip(const CString&) {}
    // An empty code stands for the current site.
    static BOOL IsCurrentSiteCode(const CString& strCode);
    // The skinned button of a control id, null without one.
    CSkinButton* ConsoleButton(UINT nID);

private:
    // Guards the current site's relay mask against timer 400.
    CCriticalSection m_csRelayStatus;
    // The text of a closed current site, over the video view while the live view is on.
    void ShowSiteDisconnectedBox(const CString& strText, BOOL bLiveView);

    void SwitchSite(int nStep);
    CCriticalSection m_csClosedSessions;
    // Held for the whole handling of 0x2502.
    CCriticalSection m_csSiteClosed;
    int m_anClosedSessions[MAX_SITES];
    int m_nClosedSessions = 0;
};

// The console the application made (deleting it ends the process), and the same object for the
// painting code; null while there is none.
extern CMainDlg* g_pMainDlg;
extern CMainDlg* g_pMainDlgUi;
// The tile of the camera enlarged over the live view; -1 while the grid shows.
extern std::atomic<int> g_nZoomedLiveTile;
// Whether the renderer's largest surface holds nCount tiles of 320 x 240 (the live division
// and the search cameras). User-interface thread.
BOOL ConsoleCanFitTiles(int nCount);

// The console behind g_pMainDlgLink, for the shell's own code (null when none is set).
inline CMainDlg* GetMainDlg()
{
    return dynamic_cast<CMainDlg*>(g_pMainDlgLink);
}
