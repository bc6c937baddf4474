// CMainSkinDlg: the console's one concrete class. It reads the skin pictures, gives every skinned
// button its cells and type, places the controls for the live and the search layout and for the
// connected site, and paints the skin, the buttons and the clock into one memory picture per
// paint. User-interface thread only, except the window-less use of CMainDlg.
#pragma once

#include "session/SessionMessages.h"
#include "shell/MainDlg.h"
#include "shell/SearchControlIds.h"

#include <atomic>
#include <map>
#include <memory>
#include <thread>

class CDibEx;
class COemProfile;
struct tagSLIDERTRACK;
class CConsoleGamePad;
class CDisplayManager;
class CSkinButton;

// Console ids of template 102 used here.
enum : UINT
{
    IDC_CLOSE_BUTTON = 3,
    IDC_DIVISION4 = 1000,
    IDC_DIVISION9 = 1001,
    IDC_DIVISION16 = 1002,
    IDC_SETUP = 1003,
    IDC_SEARCH = 1004,
    IDC_FULL_SCREEN = 1005,
    IDC_CONNECT = 1006,
    IDC_SITE_UP = 1008,
    IDC_SITE_DOWN = 1009,
    IDC_FAVORITES = 1011,
    IDC_DIVISION36 = 1012,
    IDC_SENSOR_FIRST = 1068,
    IDC_PTZ_UP = 1084,
    IDC_CAMERA_TOGGLE = 1171,
    IDC_MINIMIZE = 1191,
    IDC_MAXIMIZE = 1192,
    IDC_TWO_WAY_AUDIO = 1193,
    IDC_PANEL_DOWN = 1211,
    IDC_PANEL_UP = 1212,
    IDC_SAVE = 1228,
    IDC_PRINT = 1229,
    IDC_SAVE_CD = 1230,
    IDC_BACKUP = 1231,
    IDC_PRESET_TOGGLE = 1237,
    IDC_IRIS_OPEN = 1381,
    IDC_IRIS_CLOSE = 1382,
    IDC_AUDIO_PLAY_SET = 1405,
    IDC_PROGRESS = 2088,
    IDC_SEARCH_CLOSE = 3000,
    IDC_RELAY_FIRST = 3081,
    IDC_EMAP_SETUP = 3130,
    IDC_HELP_BUTTON = 3240,
    IDC_CARET = 3260,
    IDC_LIVE_CAMERA_FIRST = 4301,
    IDC_PRESET_FIRST = 4401,
};

class CMainSkinDlg : public CMainDlg
{
public:
    // The clock's timer and period.
    static constexpr UINT_PTR TIMER_CLOCK = 100;
    static constexpr UINT CLOCK_PERIOD_MS = 1000;
    // Web start: the Connect command after this delay.
    static constexpr UINT_PTR TIMER_WEB_START_CONNECT = 302;
    static constexpr UINT WEB_START_CONNECT_DELAY_MS = 5000;
    // Outside programs met at the start: the file transfer server, started minimised from the
    // program folder, and the backup server's window, told by message 10024 that the console
    // is up.
    static constexpr const char* kFileTransferServer = "QFileTransServer.exe";
    static constexpr const char* kBackupServerTitle = "Q-Remote Backup Server";
    static constexpr UINT WM_BACKUP_SERVER_CONSOLE_UP = 10024;
    // Message 0x246C and its requests: disconnect, and the line type in the title again.
    static constexpr UINT WM_DISCONNECT_REQUEST = WM_SITE_RESTARTED;
    static constexpr LPARAM DISCONNECT_REQUEST_DISCONNECT = SITE_RESTARTED_DISCONNECT;
    static constexpr LPARAM DISCONNECT_REQUEST_RETITLE = SITE_RESTARTED_RETITLE;

    CMainSkinDlg();
    ~CMainSkinDlg() override;

    BOOL Supports32Cameras() override { return TRUE; }
    void PaintSkin(CDC* pDC) override;
    void LoadSkin() override;
    void LayoutControls(BOOL bSearch) override;
    void LayoutPtzPanel(BYTE bPtzFace) override;
    void LayoutSiteControls(BOOL bShow, DWORD dwPresentCameras, UINT nSensors,
                            UINT nRelays) override;
    BOOL IsAltLayout() override { return FALSE; }
    BOOL HasConnectionPanel() override { return TRUE; }
    BOOL IsPtzPanelShown() const override { return m_bPtzPanelShown; }
    void StopLogoAnimations() override;

    // Posted by the data-progress thread to the console: wParam the bar's new position.
    static constexpr UINT WM_DATA_PROGRESS = WM_APP + 0x2088;

    BOOL OnInitDialog() override;
    // The console's sessions and its video view: the working folders, the first site slot,
    // the local connection options, the display manager with its view over the skin's video
    // areas. FALSE when a step fails (the console opens anyway).
    BOOL InitSessionsAndViews();
    // The program folder's icon on the window's title (replacing an earlier one).
    void SetWindowIcon();
    // Gives the console's buttons their tool-tip texts from the language file.
    void SetupTooltips();
    // Deletes every file (not the folders) of the RAM data folder.
    void ClearRamDataFolder();
    // The progress bar's position for a received count of a packet size: 0 when either is 0
    // or the packet is complete.
    static int DataProgressPosition(int nReceived, int nSize);
    // The display manager the console owns (null before initialisation).
    CDisplayManager* GetOwnDisplayManager() const { return m_pOwnDisplayManager.get(); }
    CDibEx* GetSetupSkin() const override { return m_pSetupBackground.get(); }
    // The game pad's side of the console (ConsoleGamePad.h).
    CConsoleGamePad& GetGamePad() { return *m_pGamePad; }
    LRESULT OnGamePadSelectCamera(WPARAM wParam, LPARAM lParam);
    // The button of a control id of the console, null when there is none.
    CSkinButton* GetButton(UINT nID) const;
    // The whole console as the paint handler draws it, into a device context of its size.
    void PaintConsole(CDC* pDC);
    // Draws the clock and the date for a time into the context.
    void DrawClock(CDC* pDC, const CTime& now);
    // The date format index (0 y/m/d, 1 m/d/y, 2 d/m/y) and its setter that repaints the date.
    int GetDateFormat() const { return m_nDateFormat; }
    int GetShownDateOrder() const override { return m_nDateFormat; }
    void SetDateFormat(int nIndex);
    // The current site's address and name in the site title panel (LAN, connected).
    void DrawSiteTitle(CDC* pDC);
    // The PTZ panel's camera number, then the groups and presets its camera's specification
    // offers; FALSE when there is no specification.
    BOOL DrawPtzPanel(CDC* pDC);
    // Search face: the play position's date and time fields, the speed and the delay step.
    void DrawPlayPosition(CDC* pDC);
    // Search face: the month calendar of the play date (shell/MainSkinDlgCalendar.cpp); the cell
    // under a point, -1 for none.
    void DrawCalendar(CDC* pDC);
    static CRect CalendarRect();
    static CRect CalendarCellRect(int nCell);
    static int CalendarCellAt(CPoint pt);
    void InvalidatePlayFields() override;
    // A click on a calendar day chooses it; one on a slider's track moves it.
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void PlaceBrightnessThumb() override;
    void ReskinFrameButtons() override;
    void SetConnectButtonCells(BOOL bConnected) override;
    void ShowFrameButtons(BOOL bShow) override;
    void PlaceSearchButton(BOOL bShow) override;
    // Where the Search button shows in the search face while the search window is hidden.
    static constexpr POINT SEARCH_FACE_SEARCH_BUTTON{470, 712};
    void ResetSizeSlider() override;
    void PlaceSizeThumb(int nLevel) override;
    void DropSizeThumb() override;
    // The size thumb was grabbed (the mouse is captured until the button is released).
    BYTE m_bSizeThumbDrag = 0;
    // The site title's font: width and height (11 x 8 at start, 5 x 11 for good once narrowed).
    CSize m_szSiteTitleFont{8, 11};
    // Where the date is drawn (client pixels).
    CRect DateArea() const;
    // The date text of a time in the current format.
    CString FormatDate(const CTime& time) const;

    // Pictures of the skin (null until LoadSkin).
    std::unique_ptr<CDibEx> m_pLiveBackground;
    std::unique_ptr<CDibEx> m_pSearchBackground;
    std::unique_ptr<CDibEx> m_pMark;
    std::unique_ptr<CDibEx> m_pButtonSkin;
    // The logo animations of the live and the search layout, and the window-position flags with
    // which the layouts show them (shown only once their clip opened).
    static constexpr UINT IDC_LOGO_ANIMATION = 10980;
    CAnimateCtrl m_liveLogo;
    CAnimateCtrl m_searchLogo;
    CBrush m_logoGround;
    UINT m_nLiveLogoFlag = SWP_HIDEWINDOW | SWP_NOREDRAW;
    UINT m_nSearchLogoFlag = SWP_HIDEWINDOW | SWP_NOREDRAW;
    CPoint m_ptBrightnessThumb{644, 714};
    CPoint m_ptSizeThumb{644, 735};
    // The sliders (shell/MainSkinDlgSliders.cpp): a click in a track (TRUE: taken, the default
    // handling is not run), each track's click, and the enlarged picture at m_rcEnlarged.
    static const COemProfile& SliderProfile();
    BOOL OnSliderButtonDown(CPoint pt);
    void OnBrightnessTrack(const tagSLIDERTRACK& t, CPoint pt);
    void OnSizeTrack(const tagSLIDERTRACK& t, CPoint pt);
    void ShowEnlargedPicture();
    BYTE m_bPtzPanelShown = 0;

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnDestroy();
    // The logo animations take the skin's logo well as their background.
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    LRESULT OnDataProgress(WPARAM wParam, LPARAM lParam);
    void OnTimer(UINT_PTR nIDEvent);
    void OnStatusTextChanged() override;
    LRESULT OnSiteSessionClosed(WPARAM wParam, LPARAM lParam);
    LRESULT OnLiveStreamNoticeMessage(WPARAM wParam, LPARAM lParam);
    // Message 0x246C: lParam 1 disconnects the current site, 2 shows the line type in the title.
    LRESULT OnDisconnectRequest(WPARAM wParam, LPARAM lParam);
    LRESULT OnConnectRequestMessage(WPARAM w, LPARAM l) { return OnConnectRequest(w, l); }
    LRESULT OnClockSetResultMessage(WPARAM w, LPARAM l)
    {
        return OnSiteReport(WM_SITE_CLOCK_SET_RESULT, w, l);
    }
    LRESULT OnPortChangedMessage(WPARAM w, LPARAM l)
    {
        return OnSiteReport(WM_SITE_PORT_CHANGED, w, l);
    }
    LRESULT OnRelayStatusMessage(WPARAM w, LPARAM l)
    {
        return OnSiteReport(WM_SITE_RELAY_STATUS, w, l);
    }
    LRESULT OnSensorAlarmMessage(WPARAM w, LPARAM l)
    {
        return OnSiteReport(WM_SITE_SENSOR_ALARM, w, l);
    }
    LRESULT OnPtzAuxStatusMessage(WPARAM w, LPARAM l)
    {
        return OnSiteReport(WM_SITE_PTZ_AUX_STATUS, w, l);
    }
    LRESULT OnSiteNoticesMessage(WPARAM w, LPARAM l) { return OnSiteReport(WM_SITE_NOTICES, w, l); }
    LRESULT OnTerminateRequestMessage(WPARAM, LPARAM)
    {
        OnTerminateRequest();
        return 0;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    CSkinButton& MakeButton(UINT nID);
    // The PTZ face (MainSkinDlgPtz.cpp): C1 to C5, "PTZ Util" and the ZUP list; an auxiliary
    // button as its specification entry says; the normal face's commands; Close by face.
    void CreatePtzControls();
    void PlacePtzAuxButton(UINT nID, int nEnabled, int nPicture, const char* pszName, int nKind,
                           BOOL bShow);
    void PlaceNormalFaceButtons(BOOL bShow);
    void PlaceCloseButton(BOOL bPtzFace);
    // What both faces place the same way: the normal face's commands, Full Screen, Connect,
    // the divisions, the motion and auxiliary buttons and Close.
    void LayoutPtzFixedPart(BOOL bPtzFace);
    void PlacePtzFullScreen(BOOL bPtzFace);
    CComboBox m_zupList;
    // The game pad's poll thread and what it asks of the console.
    std::unique_ptr<CConsoleGamePad> m_pGamePad;
    // Creates the two logo animations and opens their clips (once).
    void LoadLogoAnimations(const CString& folder);
    // Shows (SWP_SHOWWINDOW) or hides a control at a place, at the bottom of the z-order.
    void Place(UINT nID, int x, int y, int cx, int cy, BOOL bShow);
    void PlaceAt(UINT nID, const CRect& rc, BOOL bShow);
    // Shows or hides a control at the place and size of its OEM profile entry.
    void PlaceOwn(UINT nID, BOOL bShow);
    // Moves a button to its profile entry and leaves it shown or hidden as it was.
    void MoveOwn(UINT nID);
    void PlaceProgressBar(BOOL bShow);
    DWORD PresentCameraMask() const;
    int SiteModel() const;
    BOOL IsSiteConnected() const;
    // The modem link's line type is 2, a direct line: Connect stays hidden.
    static BOOL IsDirectLine();
    // "^": which half of the search camera buttons the grid shows.
    void OnSearchCameraPage();

    // The data-progress thread: moves the progress bar as packets arrive until the window goes.
    void DataProgressThreadProc();
    void StopDataProgressThread();

    std::map<UINT, std::unique_ptr<CSkinButton>> m_buttons;
    std::unique_ptr<CDisplayManager> m_pOwnDisplayManager;
    // The setup pages' background picture (empty when the skin has none).
    std::unique_ptr<CDibEx> m_pSetupBackground;
    std::thread m_dataProgressThread;
    HANDLE m_hStopDataProgress = nullptr;
    CProgressCtrl m_progress;
    int m_nDateFormat = 0;
    BYTE m_bDateRepaint = 0;
    HBITMAP m_hDigits = nullptr;
    HBITMAP m_hDigitsRed = nullptr;
    // The window's icon (small and big), owned.
    HICON m_hWindowIcon = nullptr;
};
