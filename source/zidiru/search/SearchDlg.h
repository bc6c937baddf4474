// CSearchDlg: the search and playback window over the lower and right part of the console. It
// hosts the time-line panel (one day of the site's recordings, camera by camera), the playback
// buttons, the play-time spinners, the SKIP and DELAY sliders, the screen-division buttons, the
// image-adjust spinners and a few tool buttons. It never plays anything itself: it drives the
// console's play thread and presses the console's own buttons. The day's minute marks and the
// month's recorded days are asked of the site off this thread (CSearchDayLoader); their answers
// come back as messages, so the window never waits for the site.
// User-interface thread, except SetPlayButtonState and NotifyPlaySearch (any thread).
#pragma once

#include "afx/Dialog.h"
#include "afx/GdiObject.h"
#include "ctrl/ExtButton.h"
#include "ctrl/Image.h"
#include "ctrl/ImageSlider.h"
#include "ctrl/NiceSearchCtrl.h"
#include "ctrl/QSpinCtrl.h"
#include "layout/OemSiteNSPos.h"
#include "search/SearchDayLoader.h"
#include "tools/QTime.h"

#include <atomic>
#include <memory>
#include <string>

class CSearchConsole;
class CPopupButtonMenu;
class CTotalIndexManager2;
class CQThreadPlay;
class CVideoViewDlg;

class CSearchDlg : public CDialog
{
public:
    enum
    {
        IDD = 122,
        IDC_SEARCH_PANEL = 1670,
        // The spinners' placeholders in the template.
        IDC_SPIN_HOUR = 1673,
        IDC_SPIN_MINUTE = 1674,
        IDC_SPIN_ZOOM = 1675,
        IDC_SPIN_BRIGHTNESS = 1680,
        IDC_SPIN_CONTRAST = 1681,
        IDC_SPIN_NOISE = 1682,
        IDC_SPIN_DESKEW = 1683,
        IDC_SPIN_GAMMA = 1684,
        IDC_SPIN_SHARPNESS = 1686,
        IDC_SPIN_ROTATION = 1691,
        IDC_SLIDER_SKIP = 1692,
        IDC_SLIDER_DELAY = 1693,
    };
    // The buttons, by role; each window gets IDC_BUTTON_FIRST + its role as control id.
    enum Button
    {
        BTN_STOP,
        BTN_PREVIOUS,
        BTN_PLAY,
        BTN_NEXT,
        BTN_LAST,
        BTN_FIRST,
        BTN_BPLAY,
        BTN_PRINT,
        BTN_BACKUP,
        BTN_SCALE,
        BTN_SAVE_REMOTE,
        BTN_AUDIO,
        BTN_DIVIDE16,
        BTN_DIVIDE9,
        BTN_DIVIDE4,
        BTN_DIVIDE_MENU,
        BTN_BOOKMARK,
        BTN_EXIT,
        BTN_ZOOM_MODE,
        BTN_PANORAMA,
        BTN_REFRESH,
        BTN_HIDE,
        BTN_IMAGE_UNDO,
        BTN_CREATED, // the buttons below are never made: check holders only
        BTN_INDEX_MODE = BTN_CREATED,
        BTN_OPTION_PANEL,
        BTN_SPARE1,
        BTN_SPARE2,
        BUTTON_COUNT
    };
    static constexpr UINT IDC_BUTTON_FIRST = 1700;
    enum Spin
    {
        SPIN_HOUR,
        SPIN_MINUTE,
        SPIN_ZOOM,
        SPIN_BRIGHTNESS,
        SPIN_CONTRAST,
        SPIN_NOISE,
        SPIN_DESKEW,
        SPIN_GAMMA,
        SPIN_SHARPNESS,
        SPIN_ROTATION,
        SPIN_COUNT
    };
    // Show bits of the layout (and the control groups enabled together).
    enum : DWORD
    {
        SHOW_HIDE = 0x1,
        SHOW_DIVIDE = 0x4,
        SHOW_DIVIDE_MENU = 0x8,
        SHOW_PLAY = 0x10,
        SHOW_DELAY = 0x20,
        SHOW_SKIP = 0x40,
        SHOW_ZOOM_SPIN = 0x100,
        SHOW_AUDIO = 0x200,
        SHOW_SAVE_REMOTE = 0x400,
        SHOW_BACKUP = 0x800,
        SHOW_PRINT = 0x1000,
        SHOW_EXIT = 0x2000,
        SHOW_SCALE = 0x4000,
        SHOW_IMAGE = 0x8000,
        SHOW_BOOKMARK = 0x10000,
        SHOW_REFRESH = 0x20000,
        SHOW_ZOOM_MODE = 0x40000,
        SHOW_PANORAMA = 0x80000,
        SHOW_TIME = 0x100000,
    };
    // Button kinds: a push button and a toggle.
    static constexpr int KIND_PUSH = 1002;
    static constexpr int KIND_TOGGLE = 1003;
    // The console's buttons the window presses.
    enum : UINT
    {
        CONSOLE_BPLAY = 1213,
        CONSOLE_STOP = 1214,
        CONSOLE_PLAY = 1215,
        CONSOLE_FIRST = 1216,
        CONSOLE_STEP_BACK = 1217,
        CONSOLE_STEP = 1218,
        CONSOLE_LAST = 1219,
        CONSOLE_SAVE = 1228,
        CONSOLE_PRINT = 1229,
        CONSOLE_AUDIO_SET = 1405,
        CONSOLE_CLOSE = 3,
    };
    // The day's and the month's answers of the site (posted by the loader).
    static constexpr UINT WM_SEARCH_LOADED = WM_APP + 0x3101;
    static constexpr LONGLONG MINUTE_CSEC = 6000;
    static constexpr LONGLONG HOUR_CSEC = 360000;

    // Makes the window as a child of the parent (the console). The index manager may be null.
    CSearchDlg(CTotalIndexManager2* pIndexManager, CWnd* pParent, CSearchConsole* pConsole);
    ~CSearchDlg() override;

    // ---- Day loading -----------------------------------------------------------------------
    // Loads the site-local day that holds the time: the time line is cleared and moved to the
    // day at once; its minute marks follow when the site answers.
    void SetSearchDay(CQTime time);
    // The recorded days of the time's month, asked of the site when the month changed or when
    // forced; the marks follow when it answers.
    void UpdateMonthMarks(CQTime time, BOOL bForce);
    // The console's answer of a month's recorded days (bit d - 1 for day d): marked when that
    // month is the one shown. User-interface thread.
    void SetMonthDays(const CQTime& month, DWORD dwDays);
    // One minute of the day's summary: always 1.
    int OnDayMark(int nKind, int nCamera, const CQTime* pMinute, int nValue);
    // How many day answers were shown (tests and the bench wait on it).
    int GetDayLoadCount() const { return m_nDayLoads; }
    int GetMonthLoadCount() const { return m_nMonthLoads; }
    // The month whose recorded days are marked (site-local year * 12 + month - 1; -1 none).
    int GetMarkedMonth() const { return m_nMarkedMonth; }
    // The result of the last day answer (0, or the play thread's error).
    int GetLastDayResult() const { return m_nLastDayResult; }
    // The minute marks of the last day answer.
    size_t GetLastDayMarkCount() const { return m_nLastDayMarks; }

    // ---- Time line and playback (the panel, the spinners, the sliders) ---------------------
    void SetCurrentTime(CQTime time, BOOL bClickView);
    void JumpToTime(CQTime time, BOOL bClearSecond);
    BOOL PlayFromTime(CQTime time);
    int GoToRecordTime(DWORD dwCameras, CQTime time, int nViewMode);
    // Any thread.
    void SetPlayButtonState(BOOL bPlay, BOOL bChecked);
    void SelectSearchCamera(int nMode, const DWORD* pdwMask);
    // Any thread: the play thread's search steps begin (phase 0) and end (phase 1).
    void NotifyPlaySearch(int nPhase, int nKind, const BOOL* p1, const LONG* p2, const DWORD* p3);
    int GetViewMode() const;
    void RestoreFromConsole();
    void ApplyCameraSelection();
    void SetIndexMode(BOOL bOn);
    void ShowOptionPanel(BOOL bShow);
    void StepPlayMinute(BOOL bUp);
    void StepPlayHour(BOOL bUp);

    // ---- Display, image and tool controls ---------------------------------------------------
    void EnableControlGroups(DWORD dwGroups, BOOL bEnable);
    void EnableSearchControls(BOOL bEnable);
    void SetZoomedViewMode(BOOL bZoomed);
    void ResetImageControls();
    // The enlarged tile shows a new picture, unenhanced: the image spinners go back to their
    // defaults with it, also when the picture is a step's (the play thread still moving).
    void OnEnlargedPictureShown();
    void SetDivideMode(int nDivision);
    void ShowDivideOnButton(int nDivision);
    void CreateDivideMenu();
    void TogglePanorama();
    void UpdateZoomModeButton(BOOL bAdvance);
    void ApplyZoomLevel(int nLevel);
    void RunImageCommand(int nCommand);
    void UpdateSaveRemoteSearchButton(BOOL bToggle);
    WORD GetZoomMode() const { return m_wZoomMode; }
    BOOL IsExitRequested() const { return m_bExit; }
    // Where a picture nPictureWidth wide shows at a zoom level (0..7), centred in the video
    // area (before clipping to it).
    static CRect ZoomRect(int nLevel, int nPictureWidth, const RECT& rcVideo);

    // ---- Layout ----------------------------------------------------------------------------
    BOOL IsControlShown(DWORD dwBit) const;
    void ToggleScale();
    int GetScale() const { return m_nScale; }
    // The controls, for the console and tests.
    CNiceSearchCtrl& GetSearchPanel() { return m_searchPanel; }
    // Repaints the play date and time it shows from the console's play position, which moved.
    // UI thread.
    void InvalidatePlayPosition();
    CExtButton& GetButton(Button b) { return m_aButton[b]; }
    CQSpinCtrl& GetSpin(Spin s) { return m_aSpin[s]; }
    CImageSlider& GetSkipSlider() { return m_sliderSkip; }
    CImageSlider& GetDelaySlider() { return m_sliderDelay; }
    CPopupButtonMenu* GetDivideMenu() { return m_pDivideMenu.get(); }
    COemSiteNSPos* GetLayout() { return m_pLayout.get(); }
    const CQRect& GetDivideCell() const { return m_rcDivideCell; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override {}
    void OnCancel() override {}
    // The one own virtual operation of the window: answers 0.
    virtual int OnSearchHook(int) { return 0; }
    // The seven image spinners back to 0, in their reset order.
    void ResetImageSpinners();

    void OnPaint();
    // The play date and time, site-local with seconds, in the console's play date and time
    // areas; repainted at each new play position.
    void PaintPlayPosition(CDC& dc);
    void OnShowWindow(BOOL bShow, UINT nStatus);
    LRESULT OnPanelNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnButtonNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnSliderNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnSpinNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnDivideMenuItem(WPARAM wParam, LPARAM lParam);
    LRESULT OnLoaded(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    void LayoutControls();
    void CreateSkinButton(Button b, const CQRect& cell, POINT place, int nKind,
                          const char* pszToolTip, DWORD dwShowBit);
    void CreateSkinSlider(CImageSlider& slider, COemSiteNSPos::Slider which, long nMax, UINT nID,
                          DWORD dwShowBit);
    void CreateSkinSpin(Spin s);
    void CreateLayout();
    void CreateSearchPanel();
    void UpdateWindowRegion();
    void LayoutButtons();

    // The 6.102 steps of the panel's notices, the spinners and the sliders.
    void OnTimePick(int nMinute);
    void OnPanelDate();
    void OnPanelMonth(LPARAM lValue);
    void OnIndexStep(int nCode);
    // The 6.103 handlers (SearchDlgTools.cpp).
    void OnToolButton(Button b);
    void OnImageSpin(int nID, int nDirection, int nValue);
    void OnZoomSpin(int nValue);

    // The site's time zone (the station's when no site information is given).
    TIME_ZONE_INFORMATION SiteZone() const;
    CQThreadPlay* PlayThread() const;
    // A site-local date's marks in the date picker, from a day mask (bit d - 1 for day d).
    void MarkMonth(int nYear, int nMonth, DWORD dwDays);
    void OnDayLoaded(CSearchDayLoader::Result& result);
    // The wait popup while a site's day summary is asked for, and its end.
    void ShowDayWaitPopup();
    void HideDayWaitPopup();
    void OnMonthLoaded(const CSearchDayLoader::Result& result);
    Button ButtonOf(HWND hWnd) const;
    // The tool buttons' steps (SearchDlgTools.cpp).
    void ShowDivideMenu();
    void SelectConsoleCameras();
    void OpenBookmarks();
    void OnExit();
    CVideoViewDlg* VideoView() const;

    // Members in the window's own order.
    CImage m_imgButton;     // "\image\NscBtn.bmp"
    CImage m_imgBackground; // "\image\NscMain.bmp"
    CTotalIndexManager2* m_pIndexManager;
    CNiceSearchCtrl m_searchPanel;
    CExtButton m_aButton[BUTTON_COUNT];
    CImageSlider m_sliderSkip;
    CImageSlider m_sliderDelay;
    std::unique_ptr<CPopupButtonMenu> m_pDivideMenu;
    std::unique_ptr<COemSiteNSPos> m_pLayout;
    CQRect m_rcDivideCell;
    int m_nScale = 0;
    WORD m_wZoomMode = 0;
    BOOL m_bExit = FALSE;
    CQSpinCtrl m_aSpin[SPIN_COUNT];
    CRgn m_rgnWindow;
    CWnd* m_pParentWnd;
    CSearchConsole* m_pConsole;
    CString m_strSkipLabel;
    CString m_strDelayLabel;
    // The checks of the buttons that are never made.
    BOOL m_bIndexModeCheck = FALSE;
    BOOL m_bOptionPanelCheck = FALSE;
    // Set once OnInitDialog has made the controls.
    BOOL m_bInitialised = FALSE;

    // The site's answers: the latest request of each kind; older answers are dropped.
    std::unique_ptr<CSearchDayLoader> m_pLoader;
    ULONG m_nDaySequence = 0;
    ULONG m_nMonthSequence = 0;
    int m_nDayLoads = 0;
    int m_nMonthLoads = 0;
    int m_nLastDayResult = 0;
    size_t m_nLastDayMarks = 0;
    // Set while the wait popup this window opened for a site's day summary is shown.
    BOOL m_bDayWaitPopup = FALSE;
    // The month whose marks are shown (site-local year * 12 + month - 1; -1 none).
    int m_nMarkedMonth = -1;
    // Play-thread calls carried to this thread (any thread writes, the window reads).
    std::atomic<int> m_anPlayCheck[2] = {-1, -1};
};
