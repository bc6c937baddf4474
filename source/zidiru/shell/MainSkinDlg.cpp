#include "shell/MainSkinDlg.h"

#include "afx/CommCtrl.h"
#include "ctrl/CtrlMessages.h"
#include "afx/Resource.h"
#include "afx/Time.h"
#include "afx/WinUser.h"
#include "image/DibEx.h"
#include "live/DisplayManager.h"
#include "live/VideoViewDlg.h"
#include "RegistryEx/RegistryEx.h"
#include "session/CommM.h"
#include "session/LinkReceiveThread.h"
#include "session/LanMode.h"
#include "session/RasDialer.h"
#include "session/ServiceManager.h"
#include "session/SessionMessages.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "session/SiteInfo.h"
#include "session/SiteModelCameras.h"
#include "lang/LangManager.h"
#include "shell/CachedFontText.h"
#include "shell/ConsoleGamePad.h"
#include "live/PosShowNotifier.h"
#include "session/LanguageFile.h"
#include "shell/MainApp.h"
#include "shell/OemProfile.h"
#include "shell/Resource.h"
#include "shell/OffscreenPaintDC.h"
#include "shell/ResString.h"
#include "shell/SiteListFiles.h"
#include "live/SkinButton.h"
#include "shell/SplashWindow.h"
#include "shell/SkinCells.h"
#include "win/File.h"
#include "win/Path.h"
#include "win/Process.h"
#include "win/Registry.h"
#include "win/Sync.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include <unistd.h>

namespace
{
// The clock's digit pictures: the usual green ones, and red ones for the profile that asks.
constexpr UINT IDB_CLOCK_DIGITS = 138;
constexpr UINT IDB_CLOCK_DIGITS_RED = 156;
const AFX_BITMAP_REGISTRAR g_digits(IDB_CLOCK_DIGITS, "bitmaps/Clock138.bmp");
const AFX_BITMAP_REGISTRAR g_digitsRed(IDB_CLOCK_DIGITS_RED, "bitmaps/Clock156.bmp");

// The skin pictures of ".\image" keep the files' own pages where their rows allow it: the
// installer replaces those files by rename, never rewriting one in place.
constexpr CDib::PixelSource kSkinPixels = CDib::PixelSource::MapFile;

// Template 102: the console fills the screen; its controls are made by the skin loading.
const AFX_DLGTEMPLATE g_consoleTemplate{CMainDlg::IDD,
                                        "Norvale",
                                        CMainDlg::CONSOLE_WIDTH,
                                        CMainDlg::CONSOLE_HEIGHT,
                                        WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX,
                                        0,
                                        nullptr,
                                        0,
                                        {}};
const AFX_DLGTEMPLATE_REGISTRAR g_template(g_consoleTemplate);

constexpr UINT SWP_SHOW = SWP_SHOWWINDOW | SWP_NOREDRAW; // 72
constexpr UINT SWP_HIDE = SWP_HIDEWINDOW | SWP_NOREDRAW; // 136
// How far left of the console the maximise button is kept, at least.
constexpr int kMaximizeOutOfSight = 10;

constexpr const char* kRedClockCompany = "Brevani";
// Outlined texts: black outline; the progress caption's and the site title's colours.
constexpr COLORREF kTextOutline = 0x000000;
constexpr COLORREF kProgressCaptionColour = 0xC8FFFF;
constexpr COLORREF kSiteTitleColour = 0x96C8C8;
// The status line: the search face's top bar, left of its mode label.
constexpr RECT kStatusLine = {24, 6, 390, 24};
constexpr int kStatusHeight = 13;
// The site title's lines inside its panel, and the narrow font (height 11, width 5) that an
// address longer than 11 characters asks for.
constexpr int kSiteTitleIndent = 20;
constexpr int kSiteTitleLine1 = 10;
constexpr int kSiteTitleLine2 = 27;
constexpr int kSiteTitleWideAddress = 11;
constexpr SIZE kSiteTitleNarrow{5, 11};
// The skin's logo well, which the logo clips' own background turns into.
constexpr COLORREF kLogoGround = RGB(0x11, 0x16, 0x1A);
// The date's text height; the red clock writes it this far under the digits.
constexpr int kDateHeight = 15;
constexpr int kRedClockDateBelow = 20;
// The PTZ panel's camera number: bold white in the panel's "CAMERA" box.
constexpr int kPtzCameraHeight = 16;
constexpr COLORREF kPtzCameraColour = RGB(255, 255, 255);
// The strip of the site rows the site layout repaints.
const CRect kSiteStrip{350, 697, 920, 760};

// The profile the console reads: the application's, or one of its own for tools and tests
// that open the console alone.
COemProfile& Profile()
{
    if (g_pOemProfile)
        return *g_pOemProfile;
    static COemProfile own;
    return own;
}

tagSKINELEMENT FromArea(const tagSKINAREA& at, const tagSKINPOINT& cell)
{
    return {at.a, at.b, at.c, at.d, cell.x, cell.y};
}

tagSKINELEMENT FromPoints(const tagSKINPOINT& at, const tagSKINPOINT& size,
                          const tagSKINPOINT& cell)
{
    return {at.x, at.y, size.x, size.y, cell.x, cell.y};
}

tagSKINELEMENT FromCaption(const tagCAPTIONBUTTON& c)
{
    return {c.x, c.y, c.cellRight - c.cellLeft, c.cellBottom - c.cellTop, c.cellLeft, c.cellTop};
}

// The profile's entry of a console control: its place, size and first cell. A control the
// profile has no entry for reads as zero, as every unset entry does.
tagSKINELEMENT ElementOf(UINT id)
{
    const COemProfile& p = Profile();
    const auto in = [id](UINT first, int count) { return id >= first && id < first + UINT(count); };
    if (in(IDC_DIVISION4, 3))
        return p.m_aDivision[id - IDC_DIVISION4];
    if (in(IDC_LIVE_CAMERA_FIRST, COemProfile::CAMERA_BUTTONS))
        return p.m_aCamera[id - IDC_LIVE_CAMERA_FIRST];
    if (in(IDC_SEARCH_CAMERA_FIRST, COemProfile::CAMERA_BUTTONS))
    {
        // Four columns of four rows; cameras 17 to 32 share the places of 1 to 16.
        const int k = int(id - IDC_SEARCH_CAMERA_FIRST) % 16;
        const tagSKINELEMENT& camera = p.m_aCamera[id - IDC_SEARCH_CAMERA_FIRST];
        return {p.m_ptSearchGrid.x + (k % 4) * p.m_rcSearchGridPitch.a,
                p.m_ptSearchGrid.y + (k / 4) * p.m_rcSearchGridPitch.b,
                camera.cx,
                camera.cy,
                camera.cellX,
                camera.cellY};
    }
    if (in(IDC_RELAY_FIRST, COemProfile::ROW_BUTTONS))
        return p.m_aRelay[id - IDC_RELAY_FIRST];
    if (in(IDC_SENSOR_FIRST, COemProfile::ROW_BUTTONS))
        return p.m_aSensor[id - IDC_SENSOR_FIRST];
    if (in(IDC_PRESET_FIRST, COemProfile::PRESET_BUTTONS))
    {
        // Presets show the camera digits 1 to 10.
        const tagSKINELEMENT& camera = p.m_aCamera[id - IDC_PRESET_FIRST];
        return FromPoints(p.m_aPreset[id - IDC_PRESET_FIRST], p.m_szPresetButton,
                          {camera.cellX, camera.cellY});
    }
    // Date and time spinners, then speed and delay: up and down in turn.
    constexpr int kDateSpinners = 10;
    if (in(IDC_SPIN_FIRST, kDateSpinners) || in(IDC_SPEED_UP, COemProfile::SPINNERS - 10))
    {
        const int n = in(IDC_SPIN_FIRST, kDateSpinners) ? int(id - IDC_SPIN_FIRST)
                                                        : kDateSpinners + int(id - IDC_SPEED_UP);
        return FromPoints(p.m_aSpinner[n], p.m_szSpin,
                          n % 2 ? p.m_ptSpinDownCell : p.m_ptSpinUpCell);
    }
    if (in(IDC_BACK_PLAY, COemProfile::PLAY_BUTTONS))
        return FromPoints(p.m_aPlay[id - IDC_BACK_PLAY], p.m_szPlay,
                          p.m_aPlayCell[id - IDC_BACK_PLAY]);
    if (in(CMainDlg::IDC_PTZ_AUX_FIRST, CMainDlg::PTZ_AUX_BUTTONS))
        return p.m_aPtzAux[id - CMainDlg::IDC_PTZ_AUX_FIRST];
    if (id == CMainDlg::IDC_PTZ_UTIL)
        return p.m_ptzUtil;
    if (in(IDC_PTZ_UP, 4))
        return p.m_aPtzDirection[id - IDC_PTZ_UP];
    if (in(IDC_PTZ_UP + 4, 4))
        return p.m_aPtzLens[id - (IDC_PTZ_UP + 4)];
    switch (id)
    {
        case IDC_DIVISION36:
            return p.m_aDivision[3];
        case IDC_FULL_SCREEN:
            return p.m_fullScreen;
        case IDC_CURRENT_SCREEN:
            return FromArea(p.m_rcCurrentScreen, p.m_ptCurrentScreenOffCell);
        case IDC_SEARCH:
            return p.m_search;
        case IDC_SETUP:
            return p.m_setup;
        case IDC_CONNECT:
            return FromArea(p.m_rcConnect, p.m_ptConnectIdleCell);
        case IDC_DISCONNECT:
            return p.m_disconnect;
        case IDC_CLOSE_BUTTON:
            return p.m_closeLive;
        case IDC_SITE_UP:
            return p.m_siteUp;
        case IDC_SITE_DOWN:
            return p.m_siteDown;
        case IDC_CAMERA_TOGGLE:
            return p.m_cameraToggle;
        case IDC_SELECT_DATE:
            return FromArea(p.m_rcSelectDate, p.m_ptSelectDateCell);
        case IDC_BRIGHTNESS_RESET:
        case IDC_ORIGINAL_SIZE:
            return FromPoints(p.m_aPictureButton[id - IDC_BRIGHTNESS_RESET], p.m_szResetButtons,
                              p.m_aPictureButtonCell[id - IDC_BRIGHTNESS_RESET]);
        case IDC_SAVE:
        case IDC_PRINT:
            return FromPoints(p.m_aPictureButton[id - IDC_BRIGHTNESS_RESET], p.m_szSaveButtons,
                              p.m_aPictureButtonCell[id - IDC_BRIGHTNESS_RESET]);
        case IDC_CARET:
            return p.m_caret;
        case IDC_SEARCH_CLOSE:
            return FromCaption(p.m_aCaption[0]);
        case IDC_MAXIMIZE:
            return FromCaption(p.m_aCaption[1]);
        case IDC_MINIMIZE:
            return FromCaption(p.m_aCaption[2]);
        case IDC_HELP_BUTTON:
            return FromCaption(p.m_aCaption[3]);
        case IDC_TWO_WAY_AUDIO:
            return FromCaption(p.m_aCaption[4]);
        case IDC_EMAP_SETUP:
            return FromCaption(p.m_emap);
        case IDC_AUDIO_PLAY_SET:
            return p.m_audioPlaySet;
        case IDC_PRESET_TOGGLE:
            return p.m_presetToggle;
        case IDC_IRIS_OPEN:
        case IDC_IRIS_CLOSE:
            return p.m_aPtzLens[4 + (id - IDC_IRIS_OPEN)];
        default:
            return {};
    }
}

// The controls skinned from their profile entry when the skin is loaded, first id and count.
struct IdRun
{
    UINT first;
    int count;
};
const IdRun kSkinnedControls[] = {
    {IDC_DIVISION4, 3},
    {IDC_DIVISION36, 1},
    {IDC_SETUP, 1},
    {IDC_SEARCH, 1},
    {IDC_FULL_SCREEN, 1},
    {IDC_CONNECT, 1},
    {IDC_CURRENT_SCREEN, 1},
    {IDC_SITE_UP, 1},
    {IDC_SITE_DOWN, 1},
    {IDC_DISCONNECT, 1},
    {IDC_CAMERA_TOGGLE, 1},
    {IDC_SELECT_DATE, 1},
    {IDC_BRIGHTNESS_RESET, 4},
    {IDC_CARET, 1},
    {IDC_SEARCH_CLOSE, 1},
    {IDC_MAXIMIZE, 1},
    {IDC_MINIMIZE, 1},
    {IDC_HELP_BUTTON, 1},
    {IDC_TWO_WAY_AUDIO, 1},
    {IDC_EMAP_SETUP, 1},
    {IDC_AUDIO_PLAY_SET, 1},
    {IDC_PRESET_TOGGLE, 1},
    {IDC_PTZ_UP, 8},
    {IDC_IRIS_OPEN, 2},
    {IDC_LIVE_CAMERA_FIRST, COemProfile::CAMERA_BUTTONS},
    {IDC_SEARCH_CAMERA_FIRST, COemProfile::CAMERA_BUTTONS},
    {IDC_RELAY_FIRST, COemProfile::ROW_BUTTONS},
    {IDC_SENSOR_FIRST, COemProfile::ROW_BUTTONS},
    {IDC_PRESET_FIRST, COemProfile::PRESET_BUTTONS},
    {IDC_SPIN_FIRST, 10},
    {IDC_SPEED_UP, COemProfile::SPINNERS - 10},
    {IDC_BACK_PLAY, COemProfile::PLAY_BUTTONS},
};

void DrawPiece(CDibEx* skin, CDC* pDC, const tagSKINELEMENT& e)
{
    if (skin)
        skin->DrawArea(pDC, CPoint(e.x, e.y), CPoint(e.cellX, e.cellY), CSize(e.cx, e.cy), SRCCOPY);
}

} // namespace

BEGIN_MESSAGE_MAP(CMainSkinDlg, CDialog)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_ERASEBKGND()
ON_WM_DESTROY()
ON_WM_CTLCOLOR()
ON_MESSAGE(CMainSkinDlg::WM_DATA_PROGRESS, OnDataProgress)
ON_WM_TIMER()
ON_MESSAGE(WM_SITE_SESSION_CLOSED, OnSiteSessionClosed)
ON_MESSAGE(WM_SELECT_CAMERA_TILE, OnLiveStreamNoticeMessage)
ON_MESSAGE(WM_TILE_SELECTED, OnTileSelect)
ON_MESSAGE(WM_SITE_CLOCK_SET_RESULT, OnClockSetResultMessage)
ON_MESSAGE(WM_SITE_PORT_CHANGED, OnPortChangedMessage)
ON_MESSAGE(WM_SITE_RELAY_STATUS, OnRelayStatusMessage)
ON_MESSAGE(WM_SITE_SENSOR_ALARM, OnSensorAlarmMessage)
ON_MESSAGE(WM_SITE_PTZ_AUX_STATUS, OnPtzAuxStatusMessage)
ON_MESSAGE(WM_SITE_NOTICES, OnSiteNoticesMessage)
ON_MESSAGE(WM_DISCONNECT_REQUEST, OnDisconnectRequest)
ON_MESSAGE(WM_SITE_ALIVE, OnSiteAlive)
ON_MESSAGE(WM_TRANSFER_RATE, OnTransferRate)
ON_MESSAGE(CPosShowNotifier::WM_POS_SHOW_REQUEST, OnPosShowRequest)
ON_MESSAGE(WM_PTZ_REMOTE_MOTION, OnPtzRemoteMotion)
ON_MESSAGE(WM_PTZ_REMOTE_AUX, OnPtzRemoteAux)
ON_MESSAGE(WM_PTZ_REMOTE_AUX_AGAIN, OnPtzRemoteAux)
ON_MESSAGE(WM_PTZ_REMOTE_HOLD_C3, OnPtzRemoteHoldC3)
ON_MESSAGE(WM_PTZ_REMOTE_HOLD_C4, OnPtzRemoteHoldC4)
ON_MESSAGE(WM_PTZ_REMOTE_SET_PRESET, OnPtzRemoteSetPreset)
ON_MESSAGE(WM_PTZ_REMOTE_GO_PRESET, OnPtzRemoteGoPreset)
ON_MESSAGE(WM_PTZ_REMOTE_NOTHING, OnPtzRemoteNothing)
ON_MESSAGE(WM_CONNECT_REQUEST, OnConnectRequestMessage)
ON_MESSAGE(WM_TERMINATE_REQUEST, OnTerminateRequestMessage)
ON_MESSAGE(CConsoleGamePad::WM_GAMEPAD_SELECT_CAMERA, OnGamePadSelectCamera)
ON_MESSAGE(CMainDlg::WM_PLAY_NOTICE, OnPlayNotice)
ON_MESSAGE(CMainDlg::WM_RESET_IMAGE_CONTROLS, OnResetImageControls)
ON_MESSAGE(CMainDlg::WM_MONTH_DAYS_ANSWER, OnMonthDaysAnswer)
ON_MESSAGE(CMainDlg::WM_CAMERA_CHECK_ANSWER, OnCameraCheckAnswer)
ON_MESSAGE(CMainDlg::WM_BACKUP_ANIMATION, OnBackupAnimation)
ON_MESSAGE(WM_SITE_CONNECTING, OnModemLinkEvent)
ON_MESSAGE(WM_CTRL_ISEARCH, OnCtrlNotify)
ON_WM_SIZE()
ON_WM_CLOSE()
ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

CMainSkinDlg::CMainSkinDlg() : m_pGamePad(std::make_unique<CConsoleGamePad>(*this)) {}

CMainSkinDlg::~CMainSkinDlg()
{
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
    StopDataProgressThread();
    for (HBITMAP picture : {m_hDigits, m_hDigitsRed})
        if (picture)
            ::DeleteObject(picture);
    if (m_hWindowIcon)
        ::DestroyIcon(m_hWindowIcon);
}

CSkinButton& CMainSkinDlg::MakeButton(UINT nID)
{
    auto& slot = m_buttons[nID];
    if (!slot)
    {
        slot = std::make_unique<CSkinButton>();
        slot->Create("", 0, CRect(0, 0, 0, 0), this, nID);
    }
    return *slot;
}

CSkinButton* CMainSkinDlg::GetButton(UINT nID) const
{
    auto it = m_buttons.find(nID);
    return it == m_buttons.end() ? nullptr : it->second.get();
}

BOOL CMainSkinDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The process id goes to the registry first; without that key the console does not open
    // at all, rather than half set up.
    HKEY key = nullptr;
    const DWORD pid = DWORD(::getpid());
    if (::RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\ziv5", 0, nullptr, 0, KEY_WRITE, nullptr,
                         &key, nullptr) != ERROR_SUCCESS)
    {
        DestroyWindow();
        return FALSE;
    }
    ::RegSetValueEx(key, "PID", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&pid), sizeof pid);
    ::RegCloseKey(key);
    SetWindowIcon();
    // The logo shows while the rest of the console comes up.
    CSplashWindow::ShowSplash(this);
    SetWindowPos(nullptr, 0, 0, CONSOLE_WIDTH, CONSOLE_HEIGHT, SWP_NOMOVE | SWP_NOZORDER);
    g_pMainDlgUi = this;
    g_pRemoteSetupConsole = this;
    g_pLogViewConsole = &m_logViewConsole;
    UpdateTitle("");
    const tagSKINAREA& bar = Profile().m_rcProgress;
    m_progress.Create(WS_CHILD | WS_VISIBLE, CRect(bar.a, bar.b, bar.c, bar.d), this, IDC_PROGRESS);
    m_progress.SetRange(0, 1);
    m_progress.SetPos(0);
    // The setup pages' background: the skin's own picture, else the plain one.
    m_pSetupBackground = std::make_unique<CDibEx>();
    if (!m_pSetupBackground->ReadDib(g_strImageFolder + "\\QD5Setup.Bmp", kSkinPixels) &&
        !m_pSetupBackground->ReadDib(g_strImageFolder + "\\Setup.Bmp", kSkinPixels))
        m_pSetupBackground.reset();
    if (!InitSessionsAndViews())
        MessageBox(CLangManager::LoadString("_IDS_MSG_INIT_ERROR"), Profile().GetModelName(),
                   MB_OK);
    LoadSkin();
    CreateBackupLink();
    SetupTooltips();
    SetTimer(TIMER_CLOCK, CLOCK_PERIOD_MS, nullptr);
    ShowRelayAndSensorButtons(SW_HIDE);
    // Without the listener (port taken, no network) the console still opens.
    theApp.OpenEmergencyListener();
    m_bEmergencyTimer = 0;
    // The date format: 4 bytes, little-endian; a missing file means year/month/day.
    m_nDateFormat = 0;
    const std::string path = win::NativePath(win::StationRoot() + "/DATA/Clockformat.dat");
    if (FILE* f = std::fopen(path.c_str(), "rb"))
    {
        int32_t index = 0;
        if (std::fread(&index, sizeof index, 1, f) == 1 && index >= 0 && index <= 2)
            m_nDateFormat = index;
        std::fclose(f);
    }
    m_bDateRepaint = 0;
    ClearRamDataFolder();
    m_progress.SetRange(0, 100);
    m_hStopDataProgress = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
    m_dataProgressThread = std::thread([this] { DataProgressThreadProc(); });
    // Web start: the Connect command follows five seconds later, from a timer, so the window
    // keeps painting and answering meanwhile.
    if (theApp.m_bWebStart)
        SetTimer(TIMER_WEB_START_CONNECT, WEB_START_CONNECT_DELAY_MS, nullptr);
    else
        ::WinExec(kFileTransferServer, SW_MINIMIZE); // an outside program; absent, nothing runs
    LayoutPtzPanel(FALSE);
    if (theApp.m_bWebStart)
        for (UINT id : {UINT(IDC_CONNECT), 1010u, UINT(IDC_SITE_UP), UINT(IDC_SITE_DOWN)})
            if (CSkinButton* b = GetButton(id))
                b->ShowWindow(SW_HIDE);
    const std::string root = win::StationRoot();
    ::CreateDirectory((root + "/Data").c_str(), nullptr);
    // The older site lists become the directory files once.
    if (ReadSiteListFlag() == 0 && ConvertLanSiteList() < 0)
        AfxMessageBox(CLangManager::LoadString("_IDS_MSG_CONLIST_ERROR"), MB_OK);
    // Automatic reconnection: the options and the list of the last run; without them it stays
    // off but its worker runs, ready for the sites connected later.
    m_autoReconnect.LoadOptions(win::NativePath(root + "/data/AutomatedConnect.Dat"),
                                win::NativePath(root + "/data/AutomatedConnectList.Dat"));
    m_autoReconnect.Start();
    // The outside backup server, when it runs, learns that the console is up.
    if (HWND backupServer = ::FindWindow(nullptr, kBackupServerTitle))
        ::PostMessage(backupServer, WM_BACKUP_SERVER_CONSOLE_UP, 0, 0);
    // The E-map setting reaches the video view before the start-up site connects, so its
    // first live view already knows its maps.
    LoadEMapConfiguration();
    // The start-up site, unless the start said "/D".
    if (!theApp.m_bNoStartupSite)
        ConnectAutoConnectSite();
    // The launcher finds the console by these: the caption and the program.
    HKEY settings = nullptr;
    if (::RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\ZIV5", 0, nullptr, 0, KEY_WRITE, nullptr,
                         &settings, nullptr) == ERROR_SUCCESS)
    {
        const CString caption = Profile().GetModelName();
        // The program's own file, which the launcher starts (not the station root, which stands
        // for the program folder); kept to 79 characters.
        constexpr size_t kProgramPathSize = 80;
        char program[kProgramPathSize] = {};
        std::strncpy(program, win::ExecutablePath().c_str(), kProgramPathSize - 1);
        ::RegSetValueEx(settings, "DVRCaption", 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(LPCSTR(caption)),
                        DWORD(caption.GetLength() + 1));
        ::RegSetValueEx(settings, "DVRPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(program),
                        DWORD(std::strlen(program) + 1));
        ::RegCloseKey(settings);
    }
    CloseOnTerminateSignal();
    g_pOlderSiteConsole = this;
    return TRUE;
}

void CMainSkinDlg::SetWindowIcon()
{
    // The program folder's icon file, as both the small and the big icon; a missing file leaves
    // the window without one.
    constexpr int kIconSize = 32;
    const CString file = win::StationRoot().c_str() + CString("\\") + LoadResString(IDS_ICON_FILE);
    auto icon = static_cast<HICON>(
        ::LoadImage(nullptr, file, IMAGE_ICON, kIconSize, kIconSize, LR_LOADFROMFILE));
    if (m_hWindowIcon)
        ::DestroyIcon(m_hWindowIcon);
    m_hWindowIcon = icon;
    SetIcon(icon, FALSE);
    SetIcon(icon, TRUE);
}

BOOL CMainSkinDlg::InitSessionsAndViews()
{
    InitWorkingFolders();
    ::CreateDirectory((win::StationRoot() + "/Remote").c_str(), nullptr);
    // The first site slot and its session; the serial driver's transfers report to the console.
    if (g_nCurrentSite == -1)
        AllocateSiteSession(this);
    InstallCommCallbacks();
    // A dial-up error and a failed registry listing are told to the operator in a box.
    g_pfnRasMessageBox = ::MessageBoxA;
    g_pfnRegistryMessageBox = ::MessageBoxA;
    if (!m_siteConnector.LoadLocalOptions())
        return FALSE;
    // The video view: a child of the console over the skin's video areas, in client pixels.
    if (!m_pOwnDisplayManager)
    {
        m_pOwnDisplayManager = std::make_unique<CDisplayManager>(this);
        m_pOwnDisplayManager->CreateView(this, m_pSetupBackground.get());
    }
    const COemProfile& p = Profile();
    CRect live(CPoint(p.m_rcLiveVideo.a, p.m_rcLiveVideo.b),
               CSize(p.m_rcLiveVideo.c, p.m_rcLiveVideo.d));
    CRect search(CPoint(p.m_rcSearchVideo.a, p.m_rcSearchVideo.b),
                 CSize(p.m_rcSearchVideo.c, p.m_rcSearchVideo.d));
    m_pOwnDisplayManager->SetDisplayAreas(live.left, live.top, live.right, live.bottom, search.left,
                                          search.top, search.right, search.bottom);
    m_pDisplayManager = m_pOwnDisplayManager.get();
    return TRUE;
}

void CMainSkinDlg::SetupTooltips()
{
    const auto tip = [this](UINT id, const CString& text)
    {
        if (CSkinButton* b = GetButton(id))
            b->SetToolTipText(text);
    };
    static const struct
    {
        UINT id;
        const char* key;
    } kTips[] = {
        {IDC_FAVORITES, "_IDS_FAVORITES_TOOLTIP"},
        {IDC_SETUP, "_IDS_MSG_TIP_BTNSETUP"},
        {IDC_SEARCH, "_IDS_MSG_TIP_BTNSEARCH"},
        {IDC_CONNECT, "_IDS_MSG_C_TIP_BTNCONNECT"},
        {IDC_DISCONNECT, "_IDS_MSG_C_SYS_DISCONNECT"},
        {IDC_CURRENT_SCREEN, "_IDS_MSG_C_TIP_BTNCURSCREEN"},
        {IDC_CLOSE_BUTTON, "_IDS_MSG_TIP_BTNEXIT"},
        {IDC_FULL_SCREEN, "_IDS_SEARCH_DIVIDEFULL_TOOLTIP"},
        {IDC_TWO_WAY_AUDIO, "_IDS_TWO_WAY_AUDIO"},
        {IDC_BACKUP, "_IDS_BACK_UP"},
        {IDC_SEARCH_CLOSE, "_IDS_NORVALE_DIALOG_C_BTN_EXIT"},
        {IDC_MINIMIZE, "_IDS_MINIMIZE"},
        {IDC_AUDIO_PLAY_SET, "_IDS_AUDCFG_STATIC_VOLUME_CTRL"},
        {IDC_SAVE, "_IDS_I_SEARCH_TOOLTIP_BACKUP"},
        {IDC_PRINT, "_IDS_I_SEARCH_TOOLTIP_PRINT"},
        {IDC_EMAP_SETUP, "_IDS_EMAP_SETUP"},
        {IDC_SITE_UP, "_IDS_NORVALE_DIALOG_C_BTN_SITEUP"},
        {IDC_SITE_DOWN, "_IDS_NORVALE_DIALOG_C_BTN_SITEDOWN"},
        {IDC_CAMERA_TOGGLE, "_IDS_NORVALE_DIALOG_C_BTN_CAM_TOGGLE_OFF"},
    };
    for (const auto& t : kTips)
        tip(t.id, CLangManager::LoadString(t.key));
    const CString division = CLangManager::LoadString("_IDS_DIVISION");
    const struct
    {
        UINT id;
        const char* count;
    } kDivisions[] = {{IDC_DIVISION4, "4 "},
                      {IDC_DIVISION9, "9 "},
                      {IDC_DIVISION16, "16 "},
                      {IDC_DIVISION36, "36 "}};
    for (const auto& d : kDivisions)
        tip(d.id, CString(d.count) + division);
    const CString control = CLangManager::LoadString("_IDS_CONTROL");
    const CString sensor = CLangManager::LoadString("_IDS_SENSOR");
    for (int n = 0; n < COemProfile::ROW_BUTTONS; ++n)
    {
        CString text;
        text.Format("%s %d", LPCSTR(control), n + 1);
        tip(IDC_RELAY_FIRST + UINT(n), text);
        text.Format("%s %d", LPCSTR(sensor), n + 1);
        tip(IDC_SENSOR_FIRST + UINT(n), text);
    }
}

void CMainSkinDlg::ClearRamDataFolder()
{
    const std::string folder = GetRamDataFolder();
    WIN32_FIND_DATA found{};
    HANDLE find = ::FindFirstFile((folder + "\\*.*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do
        if (found.dwFileAttributes != FILE_ATTRIBUTE_DIRECTORY)
            ::DeleteFile((folder + "\\" + found.cFileName).c_str());
    while (::FindNextFile(find, &found));
    ::FindClose(find);
}

int CMainSkinDlg::DataProgressPosition(int nReceived, int nSize)
{
    if (nReceived <= 0 || nSize <= 0 || nReceived >= nSize)
        return 0;
    // Per cent, in 64 bits so a large packet cannot overflow.
    return int((int64_t(nReceived) * 100 + 10) / (int64_t(nSize) + 1));
}

void CMainSkinDlg::DataProgressThreadProc()
{
    const HANDLE events[2] = {m_hStopDataProgress, g_evBytesReceived};
    while (::WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1)
        // Posted, not sent: the bar moves on the window's thread, and the window's end never
        // waits for a thread that waits for it.
        ::PostMessage(m_hWnd, WM_DATA_PROGRESS,
                      WPARAM(DataProgressPosition(g_nBytesReceived, g_nPacketSize)), 0);
}

void CMainSkinDlg::StopDataProgressThread()
{
    if (m_hStopDataProgress)
        ::SetEvent(m_hStopDataProgress);
    if (m_dataProgressThread.joinable())
        m_dataProgressThread.join();
    if (m_hStopDataProgress)
        ::CloseHandle(m_hStopDataProgress);
    m_hStopDataProgress = nullptr;
}

LRESULT CMainSkinDlg::OnDataProgress(WPARAM wParam, LPARAM)
{
    if (m_progress.m_hWnd)
        m_progress.SetPos(int(wParam));
    return 0;
}

void CMainSkinDlg::OnDestroy()
{
    // The play thread calls into the console: it ends before the window and the console go.
    EndPlayThread();
    // The live decode thread reads the sessions and draws into the view: it ends before they go.
    m_livePlayer.Stop();
    for (CAnimateCtrl* logo : {&m_liveLogo, &m_searchLogo})
        if (logo->m_hWnd && logo->IsWindowVisible())
        {
            logo->Stop();
            logo->Close();
        }
    m_autoReconnect.Stop();
    m_pGamePad->Stop();
    StopDataProgressThread();
    theApp.CloseEmergencyListener();
    // The sessions the console made go with it.
    if (g_pMainDlgLink == this)
    {
        while (g_nCurrentSite >= 0)
            ReleaseSiteSession();
        g_pMainDlgLink = nullptr;
    }
    if (m_pOwnDisplayManager)
    {
        if (m_pDisplayManager == m_pOwnDisplayManager.get())
            m_pDisplayManager = nullptr;
        m_pOwnDisplayManager->DestroyView();
        m_pOwnDisplayManager.reset();
    }
    CDialog::OnDestroy();
}

void CMainSkinDlg::LoadSkin()
{
    const CString folder = ".\\image";
    auto read = [&](std::unique_ptr<CDibEx>& picture, LPCSTR name)
    {
        if (!picture)
            picture = std::make_unique<CDibEx>();
        return picture->ReadDib(folder + name, kSkinPixels);
    };
    read(m_pLiveBackground, "\\QD5Main.Bmp");
    // The search face's background is read when that face is first painted (PaintSkin).
    m_pSearchBackground.reset();
    if (!read(m_pMark, "\\QD5MarkOem.Bmp"))
        read(m_pMark, "\\QD5Mark.Bmp");
    read(m_pButtonSkin, "\\QD5Btns.Bmp");
    CDibEx* skin = m_pButtonSkin.get();
    LoadLogoAnimations(folder);

    for (const IdRun& run : kSkinnedControls)
        for (int n = 0; n < run.count; ++n)
        {
            const tagSKINELEMENT e = ElementOf(run.first + UINT(n));
            MakeButton(run.first + UINT(n)).SetSkin(skin, e.cellX, e.cellY, e.cx, e.cy);
        }
    MakeButton(IDC_CLOSE_BUTTON);
    const auto typed = [&](UINT first, int count, int type, int interval)
    {
        for (int n = 0; n < count; ++n)
            GetButton(first + UINT(n))->SetButtonType(type, interval);
    };
    typed(IDC_LIVE_CAMERA_FIRST, COemProfile::CAMERA_BUTTONS, CSkinButton::TYPE_CLICK_TOGGLE, 100);
    typed(IDC_SEARCH_CAMERA_FIRST, COemProfile::CAMERA_BUTTONS, CSkinButton::TYPE_CLICK_TOGGLE,
          100);
    typed(IDC_RELAY_FIRST, COemProfile::ROW_BUTTONS, CSkinButton::TYPE_CLICK_TOGGLE, 100);
    typed(IDC_SENSOR_FIRST, COemProfile::ROW_BUTTONS, CSkinButton::TYPE_CLICK_TOGGLE, 100);
    for (int n = 0; n < COemProfile::ROW_BUTTONS; ++n)
    {
        // Indicators, not buttons: disabled so clicks do nothing, drawn as their state is.
        GetButton(IDC_SENSOR_FIRST + UINT(n))->SetDrawFlags(CSkinButton::DRAW_SAME_DISABLED);
        GetButton(IDC_SENSOR_FIRST + UINT(n))->EnableWindow(FALSE);
    }
    typed(IDC_PRESET_FIRST, COemProfile::PRESET_BUTTONS, CSkinButton::TYPE_REPEAT, 100);
    typed(IDC_SPIN_FIRST, 10, CSkinButton::TYPE_REPEAT, 1000);
    typed(IDC_SPEED_UP, COemProfile::SPINNERS - 10, CSkinButton::TYPE_REPEAT, 1000);
    // BPlay and Play latch; the others are pushes.
    typed(IDC_BACK_PLAY, 1, CSkinButton::TYPE_CLICK_TOGGLE, 100);
    typed(IDC_BACK_PLAY + 2, 1, CSkinButton::TYPE_CLICK_TOGGLE, 100);
    for (UINT id = IDC_PTZ_UP; id <= IDC_PTZ_UP + 7; ++id)
        GetButton(id)->SetButtonType(CSkinButton::TYPE_PRESS_RELEASE, 100);
    GetButton(IDC_IRIS_OPEN)->SetButtonType(CSkinButton::TYPE_PRESS_RELEASE, 100);
    GetButton(IDC_IRIS_CLOSE)->SetButtonType(CSkinButton::TYPE_PRESS_RELEASE, 100);
    GetButton(IDC_PRESET_TOGGLE)->SetButtonType(CSkinButton::TYPE_CLICK_TOGGLE, 100);
    GetButton(IDC_SELECT_DATE)->SetButtonType(CSkinButton::TYPE_REPEAT, 1000);
    CSkinButton* toggle = GetButton(IDC_CAMERA_TOGGLE);
    toggle->SetDrawFlags(CSkinButton::DRAW_NO_HOVER);
    toggle->SetButtonType(CSkinButton::TYPE_CLICK_TOGGLE, 100);
    GetButton(IDC_CARET)->SetButtonType(CSkinButton::TYPE_CLICK_TOGGLE, 100);
    // The console's own title-bar buttons; the maximise button is kept out of sight, wholly
    // left of the console (shown with the others, no part of it may show).
    const tagSKINELEMENT max = ElementOf(IDC_MAXIMIZE);
    Place(IDC_MAXIMIZE, -std::max(kMaximizeOutOfSight, max.cx), max.y, max.cx, max.cy, FALSE);

    // On a direct line Connect has nothing to do; the layouts leave it hidden.
    if (IsDirectLine())
        PlaceOwn(IDC_CONNECT, FALSE);
    CreatePtzControls();
    LayoutControls(FALSE);
    LayoutPtzPanel(FALSE);
}

void CMainSkinDlg::ReskinFrameButtons()
{
    for (UINT id : {UINT(IDC_SEARCH_CLOSE), UINT(IDC_MINIMIZE), UINT(IDC_HELP_BUTTON),
                    UINT(IDC_TWO_WAY_AUDIO)})
        if (CSkinButton* button = GetButton(id))
        {
            const tagSKINELEMENT e = ElementOf(id);
            button->SetSkin(m_pButtonSkin.get(), e.cellX, e.cellY, e.cx, e.cy);
        }
}

void CMainSkinDlg::SetConnectButtonCells(BOOL bConnected)
{
    CSkinButton* button = GetButton(IDC_CONNECT);
    if (!button || !m_pButtonSkin)
        return;
    const COemProfile& p = Profile();
    const tagSKINELEMENT e =
        FromArea(p.m_rcConnect, bConnected ? p.m_ptConnectOnCell : p.m_ptConnectIdleCell);
    button->SetSkin(m_pButtonSkin.get(), e.cellX, e.cellY, e.cx, e.cy);
    if (button->m_hWnd)
        button->Invalidate(FALSE);
}

void CMainSkinDlg::ShowFrameButtons(BOOL bShow)
{
    for (UINT id :
         {UINT(IDC_SEARCH_CLOSE), UINT(IDC_MINIMIZE), UINT(IDC_HELP_BUTTON), UINT(IDC_MAXIMIZE)})
        if (CSkinButton* button = GetButton(id); button && button->m_hWnd)
            button->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

void CMainSkinDlg::LoadLogoAnimations(const CString& folder)
{
    if (m_liveLogo.m_hWnd)
        return;
    const COemProfile& p = Profile();
    constexpr DWORD kStyle = WS_CHILD | ACS_CENTER | ACS_TRANSPARENT | ACS_AUTOPLAY;
    const CSize size(p.m_rcLogoLive.c, p.m_rcLogoLive.d);
    m_liveLogo.Create(kStyle, CRect(CPoint(p.m_rcLogoLive.a, p.m_rcLogoLive.b), size), this,
                      IDC_LOGO_ANIMATION);
    // Without the clip the logo area keeps the background's picture.
    if (!m_liveLogo.Open(folder + "\\logo.avi"))
        return;
    m_liveLogo.SetWindowPos(nullptr, p.m_rcLogoLive.a, p.m_rcLogoLive.b, size.cx, size.cy,
                            SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    const CRect logo(CPoint(p.m_rcLogoLive.a, p.m_rcLogoLive.b), size);
    InvalidateRect(&logo, FALSE);
    m_searchLogo.Create(kStyle, CRect(CPoint(p.m_rcLogoSearch.a, p.m_rcLogoSearch.b), size), this,
                        IDC_LOGO_ANIMATION);
    m_nLiveLogoFlag = SWP_SHOW;
    if (m_searchLogo.Open(folder + "\\logoSe.avi"))
    {
        m_searchLogo.SetWindowPos(nullptr, p.m_rcLogoSearch.a, p.m_rcLogoSearch.b, size.cx, size.cy,
                                  SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
        m_nSearchLogoFlag = SWP_SHOW;
    }
}

HBRUSH CMainSkinDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    const HWND control = pWnd ? pWnd->m_hWnd : nullptr;
    if (!control || (control != m_liveLogo.m_hWnd && control != m_searchLogo.m_hWnd))
        return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    if (!m_logoGround.GetSafeHandle())
        m_logoGround.CreateSolidBrush(kLogoGround);
    pDC->SetBkColor(kLogoGround);
    return HBRUSH(m_logoGround.GetSafeHandle());
}

void CMainSkinDlg::Place(UINT nID, int x, int y, int cx, int cy, BOOL bShow)
{
    CWnd* w = nID == IDC_PROGRESS ? static_cast<CWnd*>(&m_progress) : GetButton(nID);
    if (w && w->m_hWnd)
        ::SetWindowPos(w->m_hWnd, HWND_BOTTOM, x, y, cx, cy, bShow ? SWP_SHOW : SWP_HIDE);
}

void CMainSkinDlg::PlaceAt(UINT nID, const CRect& rc, BOOL bShow)
{
    Place(nID, rc.left, rc.top, rc.Width(), rc.Height(), bShow);
}

void CMainSkinDlg::PlaceOwn(UINT nID, BOOL bShow)
{
    const tagSKINELEMENT e = ElementOf(nID);
    Place(nID, e.x, e.y, e.cx, e.cy, bShow);
}

int CMainSkinDlg::SiteModel() const
{
    CSessionPoolLock pool;
    return g_pSiteContext ? g_pSiteContext->m_nSiteModel : 0;
}

BOOL CMainSkinDlg::IsSiteConnected() const
{
    return g_pServiceManager && g_pServiceManager->IsConnected();
}

DWORD CMainSkinDlg::PresentCameraMask() const
{
    return g_pSiteContext ? g_pSiteContext->GetCameraMask(CSiteContext::CAMERA_ON_BITS) : 0;
}

void CMainSkinDlg::MoveOwn(UINT nID)
{
    const tagSKINELEMENT e = ElementOf(nID);
    CSkinButton* w = GetButton(nID);
    if (w && w->m_hWnd)
        ::SetWindowPos(w->m_hWnd, HWND_BOTTOM, e.x, e.y, e.cx, e.cy, SWP_NOREDRAW);
}

void CMainSkinDlg::PlaceProgressBar(BOOL bShow)
{
    const tagSKINAREA& bar = Profile().m_rcProgress;
    PlaceAt(IDC_PROGRESS, CRect(bar.a, bar.b, bar.c, bar.d), bShow);
}

void CMainSkinDlg::PlaceSearchButton(BOOL bShow)
{
    // In the search face the live place lies over the calendar: the button sits in the free
    // room of the lower strip.
    const tagSKINELEMENT e = ElementOf(IDC_SEARCH);
    Place(IDC_SEARCH, SEARCH_FACE_SEARCH_BUTTON.x, SEARCH_FACE_SEARCH_BUTTON.y, e.cx, e.cy, bShow);
}

void CMainSkinDlg::PlaceNormalFaceButtons(BOOL bShow)
{
    PlaceProgressBar(bShow);
    for (UINT id : {UINT(IDC_CURRENT_SCREEN), UINT(IDC_SEARCH), UINT(IDC_SETUP)})
        PlaceOwn(id, bShow);
    const BOOL webStart = theApp.m_bWebStart;
    // A direct line keeps Connect as it stands.
    if (!IsDirectLine())
        PlaceOwn(IDC_CONNECT, bShow);
    if (webStart)
        PlaceOwn(IDC_CONNECT, FALSE);
    const BOOL lanButtons = bShow && g_bLanMode && IsLanMode() && !webStart;
    for (UINT id : {UINT(IDC_DISCONNECT), UINT(IDC_SITE_UP), UINT(IDC_SITE_DOWN)})
        PlaceOwn(id, lanButtons);
}

void CMainSkinDlg::PlaceCloseButton(BOOL bPtzFace)
{
    // The search layout places its own Close.
    if (m_bSearchMode)
        return;
    const COemProfile& p = Profile();
    const tagSKINELEMENT& e = bPtzFace ? p.m_closePtz : p.m_closeLive;
    if (CSkinButton* close = GetButton(IDC_CLOSE_BUTTON))
        close->SetSkin(m_pButtonSkin.get(), e.cellX, e.cellY, e.cx, e.cy);
    Place(IDC_CLOSE_BUTTON, e.x, e.y, e.cx, e.cy, TRUE);
}

void CMainSkinDlg::LayoutControls(BOOL bSearch)
{
    const COemProfile& p = Profile();
    m_bSearchMode = bSearch ? 1 : 0;
    g_bSearchLayout = bSearch ? 1 : 0;
    if (!bSearch)
        LayoutSiteControls(TRUE, PresentCameraMask(), 0, 0);
    const BOOL live = !bSearch;
    PlaceNormalFaceButtons(live);
    const BOOL webStart = theApp.m_bWebStart;
    // Search-layout controls.
    for (int n = 0; n < 10; ++n)
        PlaceOwn(IDC_SPIN_FIRST + UINT(n), bSearch);
    for (int n = 0; n < COemProfile::SPINNERS - 10; ++n)
        PlaceOwn(IDC_SPEED_UP + UINT(n), bSearch);
    for (int n = 0; n < COemProfile::PLAY_BUTTONS; ++n)
        PlaceOwn(IDC_BACK_PLAY + UINT(n), bSearch);
    for (UINT id : {UINT(IDC_SELECT_DATE), UINT(IDC_SAVE), UINT(IDC_PRINT)})
        PlaceOwn(id, bSearch);
    for (UINT id : {UINT(IDC_BRIGHTNESS_RESET), UINT(IDC_ORIGINAL_SIZE), UINT(IDC_DIVISION4),
                    UINT(IDC_DIVISION9), UINT(IDC_DIVISION16), UINT(IDC_DIVISION36)})
        PlaceOwn(id, FALSE);
    const int model = SiteModel();
    const bool four = model == 1004 || model == 4000;
    const bool eight = model == 1008;
    PlaceOwn(IDC_CARET, bSearch && !four && !eight);
    // Close: the face's own cell and place.
    {
        const tagSKINELEMENT& e = bSearch ? p.m_closeSearch : p.m_closeLive;
        if (CSkinButton* close = GetButton(IDC_CLOSE_BUTTON))
            close->SetSkin(m_pButtonSkin.get(), e.cellX, e.cellY, e.cx, e.cy);
        Place(IDC_CLOSE_BUTTON, e.x, e.y, e.cx, e.cy, TRUE);
    }
    if (bSearch)
        if (CSkinButton* audio = GetButton(IDC_AUDIO_PLAY_SET))
            audio->SetSkin(m_pButtonSkin.get(), p.m_audioPlaySet.cellX, p.m_audioPlaySet.cellY,
                           p.m_audioPlaySet.cx, p.m_audioPlaySet.cy);
    PlaceOwn(IDC_AUDIO_PLAY_SET, bSearch);
    // Full screen: live place with a connected site and a search window, the search place in
    // the search layout, hidden otherwise.
    {
        const tagSKINELEMENT e = ElementOf(IDC_FULL_SCREEN);
        const BOOL searchWindowOpen = m_pSearchDlg != nullptr;
        if (webStart)
            PlaceOwn(IDC_FULL_SCREEN, FALSE);
        else if (IsSiteConnected() && searchWindowOpen)
            PlaceOwn(IDC_FULL_SCREEN, TRUE);
        else if (bSearch)
            Place(IDC_FULL_SCREEN, p.m_ptFullScreenSearch.x, p.m_ptFullScreenSearch.y, e.cx, e.cy,
                  TRUE);
        else
            PlaceOwn(IDC_FULL_SCREEN, FALSE);
    }
    // The search camera grid: four rows of four; rows 1 to 3 only for sites with the cameras.
    // Cameras 17 to 32 wait for "^", which starts each layout on the first page.
    if (CSkinButton* caret = GetButton(IDC_CARET))
        caret->SetCheck(FALSE);
    for (int n = 0; n < COemProfile::CAMERA_BUTTONS; ++n)
    {
        const int row = (n % 16) / 4;
        BOOL show = bSearch && n < 16;
        if (row == 1 && four)
            show = FALSE;
        if (row >= 2 && (four || eight))
            show = FALSE;
        PlaceOwn(IDC_SEARCH_CAMERA_FIRST + UINT(n), show);
    }
    // Title-bar buttons stay in both layouts.
    for (UINT id : {UINT(IDC_SEARCH_CLOSE), UINT(IDC_MINIMIZE), UINT(IDC_HELP_BUTTON)})
        PlaceOwn(id, TRUE);
    // A web start has no two-way audio.
    PlaceOwn(IDC_TWO_WAY_AUDIO, !webStart);
    PlaceOwn(IDC_EMAP_SETUP, !bSearch);
    // Each layout shows its own logo animation, when its clip opened.
    const auto showLogo = [](CAnimateCtrl& logo, BOOL bShow, UINT nFlag)
    {
        if (logo.m_hWnd)
            ::SetWindowPos(logo.m_hWnd, nullptr, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                               (bShow ? nFlag : SWP_HIDE));
    };
    showLogo(m_liveLogo, live, m_nLiveLogoFlag);
    showLogo(m_searchLogo, bSearch, m_nSearchLogoFlag);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CMainSkinDlg::OnSearchCameraPage()
{
    // Checked: the grid shows cameras 17 to 32 in the places of 1 to 16; unchecked: 1 to 16.
    CSkinButton* caret = GetButton(IDC_CARET);
    const BOOL upper = caret && caret->GetCheck();
    for (int n = 0; n < COemProfile::CAMERA_BUTTONS; ++n)
        PlaceOwn(IDC_SEARCH_CAMERA_FIRST + UINT(n), (n >= 16) == (upper != FALSE));
    if (m_hWnd)
        Invalidate(FALSE);
}

void CMainSkinDlg::LayoutSiteControls(BOOL bShow, DWORD dwPresentCameras, UINT nSensors,
                                      UINT nRelays)
{
    const BOOL connected = IsSiteConnected();
    const int model = SiteModel();
    CSkinButton* toggle = GetButton(IDC_CAMERA_TOGGLE);
    if (model == 1032 && connected)
        PlaceOwn(IDC_CAMERA_TOGGLE, bShow);
    else
    {
        PlaceOwn(IDC_CAMERA_TOGGLE, FALSE);
        if (toggle)
            toggle->SetCheck(FALSE);
    }
    const BOOL upperHalf = toggle && toggle->GetCheck();
    const int count = LiveButtonCameraCount(model);
    for (int i = 0; i < COemProfile::CAMERA_BUTTONS; ++i)
    {
        const BOOL inHalf = (i >= 16) == (upperHalf != FALSE);
        const BOOL show = bShow && i < count && (dwPresentCameras & (1u << i)) && inHalf;
        PlaceOwn(IDC_LIVE_CAMERA_FIRST + UINT(i), show);
    }
    // Sensor and relay rows: only with the status bar on and the link up.
    const BOOL statusBar = m_clientConfig.GetStatusBar();
    const BOOL rows = bShow && statusBar && IsSiteLinkUp();
    for (UINT i = 0; i < UINT(COemProfile::ROW_BUTTONS); ++i)
    {
        PlaceOwn(IDC_RELAY_FIRST + i, rows && i < nRelays);
        PlaceOwn(IDC_SENSOR_FIRST + i, rows && i < nSensors);
    }
    const BOOL webStart = theApp.m_bWebStart;
    for (UINT id : {UINT(IDC_FULL_SCREEN), UINT(IDC_DIVISION4), UINT(IDC_DIVISION9),
                    UINT(IDC_DIVISION16), UINT(IDC_DIVISION36)})
        PlaceOwn(id, !webStart && connected && bShow);
    if (bShow && m_hWnd)
        InvalidateRect(&kSiteStrip, TRUE);
}

void CMainSkinDlg::PaintSkin(CDC* pDC)
{
    const COemProfile& p = Profile();
    CDibEx* skin = m_pButtonSkin.get();
    if (m_bSearchMode && !m_pSearchBackground)
    {
        // Once: a missing file leaves an empty picture, as the live one is left.
        m_pSearchBackground = std::make_unique<CDibEx>();
        m_pSearchBackground->ReadDib(".\\image\\QD5Search.Bmp", kSkinPixels);
    }
    CDibEx* background = m_bSearchMode ? m_pSearchBackground.get() : m_pLiveBackground.get();
    if (background)
        background->Draw(pDC, CPoint(0, 0), CSize(CONSOLE_WIDTH, CONSOLE_HEIGHT));
    const tagSKINPOINT& mark = m_bSearchMode ? p.m_ptMarkSearch : p.m_ptMarkLive;
    if (m_pMark)
        m_pMark->Draw(pDC, CPoint(mark.x, mark.y), m_pMark->GetDimensions());
    if (skin)
    {
        if (m_bSearchMode)
        {
            DrawPiece(skin, pDC, p.m_modeSearch);
            // The profile leaves the right-hand panel's cell unset: it comes from (0, 0).
            DrawPiece(skin, pDC, p.m_searchPanel);
            DrawPiece(skin, pDC, p.m_datePanel);
            for (const CPoint& thumb : {m_ptBrightnessThumb, m_ptSizeThumb})
                DrawPiece(skin, pDC, FromPoints({thumb.x, thumb.y}, p.m_szThumb, p.m_ptThumbCell));
            DrawPlayPosition(pDC);
            DrawCalendar(pDC);
        }
        else if (m_bPtzPanelShown)
        {
            DrawPiece(skin, pDC, p.m_modePtz);
            DrawPiece(skin, pDC, p.m_ptzPanel);
            // Without a specification the panel shows nothing below its camera number.
            if (!DrawPtzPanel(pDC))
                return;
        }
        else
        {
            // The label is lit only while the live view is on.
            tagSKINELEMENT label = p.m_modeLive;
            if (!g_bCurrentScreenOn)
            {
                label.cellX = p.m_ptModeLiveIdleCell.x;
                label.cellY = p.m_ptModeLiveIdleCell.y;
            }
            DrawPiece(skin, pDC, label);
        }
        if (!m_bSearchMode && !m_bPtzPanelShown && IsSiteConnected())
        {
            DrawPiece(skin, pDC, p.m_rowCamera);
            if (m_clientConfig.GetStatusBar())
            {
                DrawPiece(skin, pDC, p.m_rowSensor);
                DrawPiece(skin, pDC, p.m_rowRelay);
            }
        }
        if (g_bLanMode && !m_bSearchMode)
        {
            DrawPiece(skin, pDC, p.m_siteTitle);
            if (IsSiteConnected())
                DrawSiteTitle(pDC);
        }
    }
    if (!m_bPtzPanelShown && !m_bSearchMode)
        DrawOutlinedText(pDC, p.m_ptProgressCaption.x, p.m_ptProgressCaption.y,
                         CLangManager::LoadString("_IDS_MSG_C_PROGRESS_BAR"), 12, 0, FW_NORMAL,
                         kTextOutline, kProgressCaptionColour, p.m_szFontFace, TRANSPARENT);
    // The status line tells of search mode's requests; the live face has its title there.
    if (m_bSearchMode && !m_strStatusText.IsEmpty())
        DrawOutlinedText(pDC, kStatusLine.left, kStatusLine.top, m_strStatusText, kStatusHeight, 0,
                         FW_NORMAL, kTextOutline, kProgressCaptionColour, p.m_szFontFace,
                         TRANSPARENT);
}

BOOL CMainSkinDlg::DrawPtzPanel(CDC* pDC)
{
    const COemProfile& p = Profile();
    DrawCachedFontText(pDC, p.m_ptPtzCamera.x, p.m_ptPtzCamera.y, m_szPtzCamera, kPtzCameraHeight,
                       0, FW_BOLD, kPtzCameraColour, "Arial", TRANSPARENT);
    // The panel follows its camera's specification as it stands now.
    m_pPtzSpec = m_pPtzSpecHolder->GetCurrentSpec();
    if (!m_pPtzSpec)
        return FALSE;
    CDibEx* skin = m_pButtonSkin.get();
    // Each group the camera offers: its label and its two buttons' pictures.
    const int groups[3] = {m_pPtzSpec->GetOptionA(), m_pPtzSpec->GetOptionB(),
                           m_pPtzSpec->GetFlag32()};
    for (int g = 0; g < 3; ++g)
        if (groups[g])
        {
            DrawPiece(skin, pDC, p.m_aPtzLabel[g]);
            DrawPiece(skin, pDC, p.m_aPtzLens[2 * g]);
            DrawPiece(skin, pDC, p.m_aPtzLens[2 * g + 1]);
        }
    int stepValue = 0;
    if (m_pPtzSpec->GetStepSetting(&stepValue))
    {
        DrawPiece(skin, pDC, p.m_presetToggle);
        for (int n = 0; n < COemProfile::PRESET_BUTTONS; ++n)
            DrawPiece(skin, pDC,
                      FromPoints(p.m_aPreset[n], p.m_szPresetButton,
                                 {p.m_aCamera[n].cellX, p.m_aCamera[n].cellY}));
    }
    return TRUE;
}

void CMainSkinDlg::OnStatusTextChanged()
{
    if (!m_hWnd)
        return;
    InvalidateRect(&kStatusLine, FALSE);
}

void CMainSkinDlg::DrawSiteTitle(CDC* pDC)
{
    const tagSITEINFO* site = g_pSiteContext ? g_pSiteContext->m_pSiteInfo : nullptr;
    if (!site)
        return;
    // The record's texts are bounded by their fields, terminated or not.
    const CString address(site->szAddress, int(strnlen(site->szAddress, sizeof site->szAddress)));
    const CString name(site->szName, int(strnlen(site->szName, sizeof site->szName)));
    // A long address, or the Japanese texts, switch the title to the narrow font for good.
    if (address.GetLength() > kSiteTitleWideAddress || g_strLanguageFile == "Japanese.txt")
        m_szSiteTitleFont = CSize(kSiteTitleNarrow.cx, kSiteTitleNarrow.cy);
    CString line1, line2;
    line1.Format("%s IP : %s", LPCSTR(CLangManager::LoadString("_IDS_PRINT_SITE_TITLE")),
                 LPCSTR(address));
    line2.Format("%s : %s",
                 LPCSTR(CLangManager::LoadString("_IDS_REMOTE_SITE_INFO_C_STATIC_SITELOC")),
                 LPCSTR(name));
    const CString face = CLangManager::LoadString("_IDS_MSG_FONT");
    const tagSKINELEMENT& panel = Profile().m_siteTitle;
    for (const auto& [text, dy] : {std::pair{line1, kSiteTitleLine1}, {line2, kSiteTitleLine2}})
        DrawOutlinedText(pDC, panel.x + kSiteTitleIndent, panel.y + dy, text, m_szSiteTitleFont.cy,
                         m_szSiteTitleFont.cx, FW_BOLD, kTextOutline, kSiteTitleColour, face,
                         TRANSPARENT);
}

CString CMainSkinDlg::FormatDate(const CTime& time) const
{
    static const char* const kFormats[3] = {"%Y/%m/%d-%a", "%m/%d/%Y-%a", "%d/%m/%Y-%a"};
    return time.Format(kFormats[m_nDateFormat >= 0 && m_nDateFormat <= 2 ? m_nDateFormat : 0]);
}

void CMainSkinDlg::SetDateFormat(int nIndex)
{
    if (nIndex != m_nDateFormat)
        m_bDateRepaint = 1;
    m_nDateFormat = nIndex;
    if (m_bDateRepaint && m_hWnd)
    {
        const CRect area = DateArea();
        InvalidateRect(&area, FALSE);
        m_bDateRepaint = 0;
    }
}

CRect CMainSkinDlg::DateArea() const
{
    const COemProfile& p = Profile();
    return CRect(p.m_ptDate.x, p.m_ptDate.y, p.m_ptDate.x + p.m_rcDateArea.a,
                 p.m_ptDate.y + p.m_rcDateArea.b);
}

void CMainSkinDlg::DrawClock(CDC* pDC, const CTime& now)
{
    // One company asks for a red clock with its date under the digits.
    const COemProfile& p = Profile();
    const bool red = g_pOemProfile && g_pOemProfile->GetCompanyName() == kRedClockCompany;
    if (red)
        DrawCachedFontText(pDC, p.m_ptClock.x + 3, p.m_ptClock.y + kRedClockDateBelow,
                           FormatDate(now), kDateHeight, 0, FW_NORMAL, RGB(250, 0, 0), "Arial",
                           TRANSPARENT);
    else
        DrawCachedFontText(pDC, p.m_ptDate.x, p.m_ptDate.y, FormatDate(now), kDateHeight, 0,
                           FW_NORMAL, RGB(0, 220, 0), "Arial", TRANSPARENT);
    // The digits are read when the clock is first drawn, in the one colour the station shows.
    HBITMAP& picture = red ? m_hDigitsRed : m_hDigits;
    if (!picture)
        picture = ::LoadBitmap(AfxGetResourceHandle(),
                               MAKEINTRESOURCE(red ? IDB_CLOCK_DIGITS_RED : IDB_CLOCK_DIGITS));
    if (!picture)
        return;
    CDC digits;
    digits.CreateCompatibleDC(pDC);
    HGDIOBJ old = ::SelectObject(digits.GetSafeHdc(), picture);
    const int values[6] = {now.GetHour() / 10,   now.GetHour() % 10,   now.GetMinute() / 10,
                           now.GetMinute() % 10, now.GetSecond() / 10, now.GetSecond() % 10};
    int x = p.m_ptClock.x;
    for (int k = 0; k < 6; ++k)
    {
        if (k == 2 || k == 4)
        {
            pDC->BitBlt(x, p.m_ptClock.y, skincells::kSeparatorWidth, skincells::kDigitHeight,
                        &digits, skincells::kSeparatorX, 0, SRCCOPY);
            x += skincells::kSeparatorWidth;
        }
        pDC->BitBlt(x, p.m_ptClock.y, skincells::kDigitWidth, skincells::kDigitHeight, &digits,
                    values[k] * skincells::kDigitWidth, 0, SRCCOPY);
        x += skincells::kDigitWidth;
    }
    ::SelectObject(digits.GetSafeHdc(), old);
}

void CMainSkinDlg::PaintConsole(CDC* pDC)
{
    PaintSkin(pDC);
    for (const auto& [id, button] : m_buttons)
        button->PaintInto(pDC, m_hWnd);
    DrawClock(pDC, CTime::GetCurrentTime());
}

void CMainSkinDlg::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    COffscreenPaintDC memory(&dc, &client);
    PaintConsole(&memory);
}

BOOL CMainSkinDlg::OnEraseBkgnd(CDC* pDC)
{
    return EraseBackground(pDC);
}

void CMainSkinDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (OnReportTimer(nIDEvent))
        ;
    else if (nIDEvent == TIMER_STARTUP_CONNECT)
    {
        // The start-up request of the command line, handed to the console as a second
        // instance would hand it.
        KillTimer(TIMER_STARTUP_CONNECT);
        const WPARAM mode = theApp.m_bStartLive     ? 1
                            : theApp.m_bStartSearch ? 2
                            : theApp.m_bStartSetup  ? 3
                            : theApp.m_bStartRemote ? 4
                                                    : 0;
        if (mode)
            SendMessage(WM_CONNECT_REQUEST, mode, 0);
    }
    else if (nIDEvent == TIMER_EMERGENCY_DISPLAY)
        OnEmergencyDisplayTimer();
    else if (nIDEvent == TIMER_STATUS_TEXT)
    {
        KillTimer(TIMER_STATUS_TEXT);
        m_strStatusText.Empty();
        OnStatusTextChanged();
    }
    else if (nIDEvent == TIMER_WEB_START_CONNECT)
    {
        KillTimer(TIMER_WEB_START_CONNECT);
        PostMessage(WM_COMMAND, MAKEWPARAM(IDC_CONNECT, BN_CLICKED), 0);
    }
    else if (nIDEvent == TIMER_CLOCK)
    {
        CClientDC dc(this);
        const CTime now = CTime::GetCurrentTime();
        if (m_bDateRepaint || (now.GetHour() == 0 && now.GetMinute() == 0 && now.GetSecond() == 0))
        {
            const CRect area = DateArea();
            InvalidateRect(&area, FALSE);
            m_bDateRepaint = 0;
        }
        DrawClock(&dc, now);
        m_pGamePad->OnClockTick();
    }
    // Notices kept while a connect ran, or whose wake-up the queue refused.
    if (nIDEvent == TIMER_CLOCK && m_siteNotices.HasWaiting())
        ShowSiteNotices();
    Default();
}

void CMainSkinDlg::StopLogoAnimations()
{
    for (CAnimateCtrl* logo : {&m_liveLogo, &m_searchLogo})
        if (logo->m_hWnd && ::IsWindow(logo->m_hWnd) && logo->IsWindowVisible())
        {
            logo->Stop();
            logo->Close();
        }
}

LRESULT CMainSkinDlg::OnDisconnectRequest(WPARAM, LPARAM lParam)
{
    // The request comes from a program, not from the operator: nothing is asked.
    if (lParam == DISCONNECT_REQUEST_DISCONNECT)
    {
        DisconnectSite();
        RefreshSiteControls();
        UpdateSessionButtons();
    }
    else if (lParam == DISCONNECT_REQUEST_RETITLE)
        ShowLineTypeTitle();
    return 0;
}

LRESULT CMainSkinDlg::OnSiteSessionClosed(WPARAM wParam, LPARAM lParam)
{
    return OnSiteDisconnected(wParam, lParam);
}

LRESULT CMainSkinDlg::OnLiveStreamNoticeMessage(WPARAM wParam, LPARAM lParam)
{
    return OnLiveStreamNotice(wParam, lParam);
}

BOOL CMainSkinDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam))
    {
        case IDC_DISCONNECT:
            OnDisconnect();
            return TRUE;
        case IDC_CURRENT_SCREEN:
            // The button's own clicks carry its window; the console's switching carries none.
            if (lParam == 0 || AcceptCurrentScreenPress())
                OnCurrentScreen();
            return TRUE;
        case IDC_CLOSE_BUTTON:
            OnCloseButton();
            return TRUE;
        case IDC_CONNECT:
            OnConnect();
            return TRUE;
        case IDC_SETUP:
            OnSetup();
            return TRUE;
        case IDC_SEARCH:
            OnSearch();
            if (CSkinButton* search = GetButton(IDC_SEARCH))
                search->ReleasePress();
            return TRUE;
        case IDC_FAVORITES:
            OnFavorites();
            return TRUE;
        case IDC_HELP_BUTTON:
            OnHelp();
            if (CSkinButton* help = GetButton(IDC_HELP_BUTTON))
                help->ReleasePress();
            return TRUE;
        case IDC_PANEL_DOWN:
            OnPanelDown();
            return TRUE;
        case IDC_PANEL_UP:
            OnPanelUp();
            return TRUE;
        case IDC_EMAP_SETUP:
            OnEMapSetup();
            return TRUE;
        case IDC_SITE_UP:
            OnSiteUp();
            return TRUE;
        case IDC_SITE_DOWN:
            OnSiteDown();
            return TRUE;
        case IDC_SEARCH_CLOSE:
            OnExitButton();
            return TRUE;
        case IDC_DIVISION4:
        case IDC_DIVISION9:
        case IDC_DIVISION16:
        case IDC_DIVISION36:
            OnDivisionCommand(LOWORD(wParam));
            return TRUE;
        case IDC_FULL_SCREEN:
            OnFullScreenCommand();
            return TRUE;
        case IDC_CAMERA_TOGGLE:
            OnCameraToggle();
            return TRUE;
        case IDC_CARET:
            OnSearchCameraPage();
            return TRUE;
        case IDC_AUDIO_PLAY_SET:
            OnAudioPlaySet();
            return TRUE;
        case IDC_SAVE:
            OnSave();
            return TRUE;
        case IDC_TWO_WAY_AUDIO:
            OnTwoWayAudio();
            return TRUE;
        case IDC_MINIMIZE:
            OnMinimize();
            return TRUE;
        case IDC_MAXIMIZE:
            OnMaximize();
            return TRUE;
        case IDC_BACKUP:
            OnBackUpButton();
            return TRUE;
        case IDC_SAVE_CD:
            OnSaveCdButton();
            return TRUE;
        case IDC_PRINT:
            OnPrint();
            return TRUE;
        case IDC_PTZ_ZUP:
            if (HIWORD(wParam) == CBN_SELENDOK)
                OnZupSelect();
            return TRUE;
        default:
            if (HIWORD(wParam) == BN_CLICKED && OnPtzCommand(LOWORD(wParam)))
                return TRUE;
            if (HIWORD(wParam) == BN_CLICKED && OnSearchCommand(LOWORD(wParam)))
                return TRUE;
            if (LOWORD(wParam) >= IDC_LIVE_CAMERA_FIRST &&
                LOWORD(wParam) < IDC_LIVE_CAMERA_FIRST + UINT(COemProfile::CAMERA_BUTTONS))
            {
                OnLiveCameraButton(LOWORD(wParam));
                return TRUE;
            }
            if (LOWORD(wParam) >= IDC_RELAY_BUTTON_FIRST &&
                LOWORD(wParam) < IDC_RELAY_BUTTON_FIRST + UINT(RELAYS) &&
                HIWORD(wParam) == BN_CLICKED)
            {
                OnRelayButton(LOWORD(wParam));
                return TRUE;
            }
            return CDialog::OnCommand(wParam, lParam);
    }
}
