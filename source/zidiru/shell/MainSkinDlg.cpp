#include "shell/MainSkinDlg.h"

#include "afx/CommCtrl.h"
#include "afx/Resource.h"
#include "afx/Time.h"
#include "image/DibEx.h"
#include "live/VideoViewDlg.h"
#include "session/LanMode.h"
#include "session/ServiceManager.h"
#include "session/SessionMessages.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "lang/LangManager.h"
#include "shell/MainApp.h"
#include "shell/OemProfile.h"
#include "shell/Resource.h"
#include "shell/OffscreenPaintDC.h"
#include "shell/SkinButton.h"
#include "shell/SkinCells.h"
#include "win/Path.h"

#include <cstdio>

#include <unistd.h>

namespace
{
using skincells::Cell;

// The clock's digit pictures: the usual green ones, and red ones for the profile that asks.
constexpr UINT IDB_CLOCK_DIGITS = 138;
constexpr UINT IDB_CLOCK_DIGITS_RED = 156;
const AFX_BITMAP_REGISTRAR g_digits(IDB_CLOCK_DIGITS, "bitmaps/Clock138.bmp");
const AFX_BITMAP_REGISTRAR g_digitsRed(IDB_CLOCK_DIGITS_RED, "bitmaps/Clock156.bmp");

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

// Where the console's pieces sit (1024 x 768 client pixels). These are the OEM profile's
// console entries; the profile's own table replaces this one when it is built.
struct Place
{
    int x, y;
};
constexpr Place kMarkLive{8, 5};
constexpr Place kMarkSearch{70, 51};
constexpr Place kModeLabel{405, 9};
constexpr Place kSearchPanel{901, 259};
constexpr Place kDatePanel{562, 700};
constexpr Place kSiteTitle{164, 715};
constexpr Place kCameraRowLabel{470, 713};
constexpr Place kSensorRowLabel{470, 730};
constexpr Place kRelayRowLabel{470, 747};
constexpr Place kProgressCaption{918, 621};
const CRect kProgressBar{910, 636, 1000, 652};
constexpr Place kClock{916, 99};
constexpr Place kDate{916, 80};
constexpr const char* kRedClockCompany = "Brevani";
constexpr int kRedClockDateY = 99 + 20;
const CSize kDateArea{100, 15};
constexpr Place kFullScreenSearch{248, 715};
constexpr Place kCameraRow{540, 713};
constexpr Place kSensorRow{540, 729};
constexpr Place kRelayRow{540, 745};
constexpr int kRowPitch = 24;
constexpr Place kSearchGrid{914, 431};
constexpr int kSearchGridStep = 22 + 3;
constexpr int kSearchGridRowPitch = 21;
// The strip of the site rows the site layout repaints.
const CRect kSiteStrip{350, 697, 920, 760};

struct Element
{
    UINT id;
    Place at;
    Cell cell;
};

// Buttons placed and skinned by one entry each.
const Element kElements[] = {
    {IDC_DIVISION4, {980, 135}, skincells::kDivision[0]},
    {IDC_DIVISION9, {980, 162}, skincells::kDivision[1]},
    {IDC_DIVISION16, {980, 189}, skincells::kDivision[2]},
    {IDC_DIVISION36, {980, 216}, skincells::kDivision[3]},
    {IDC_FULL_SCREEN, {980, 243}, skincells::kFullScreen},
    {1007, {915, 135}, skincells::kCurrentScreenOff},
    {IDC_SEARCH, {915, 195}, skincells::kSearch},
    {IDC_SETUP, {915, 255}, skincells::kSetup},
    {IDC_CONNECT, {915, 315}, skincells::kConnectIdle},
    {1010, {915, 375}, skincells::kDisconnect},
    {IDC_SITE_UP, {396, 717}, skincells::kSiteUp},
    {IDC_SITE_DOWN, {396, 739}, skincells::kSiteDown},
    {IDC_CAMERA_TOGGLE, {924, 713}, skincells::kCameraToggle},
    {IDC_SELECT_DATE, {945, 267}, skincells::kSelectDate},
    {IDC_BRIGHTNESS_RESET, {700, 715}, skincells::kBrightnessReset},
    {IDC_ORIGINAL_SIZE, {750, 715}, skincells::kOriginalSize},
    {IDC_SAVE, {866, 712}, skincells::kSave},
    {IDC_PRINT, {912, 712}, skincells::kPrint},
    {IDC_CARET, {989, 413}, skincells::kCaret},
    {IDC_SEARCH_CLOSE, {877, 3}, skincells::CaptionCell(0)},
    {IDC_MAXIMIZE, {856, 3}, skincells::CaptionCell(1)},
    {IDC_MINIMIZE, {837, 3}, skincells::CaptionCell(2)},
    {IDC_HELP_BUTTON, {820, 3}, skincells::CaptionCell(3)},
    {IDC_TWO_WAY_AUDIO, {800, 3}, skincells::CaptionCell(4)},
    {IDC_EMAP_SETUP, {779, 4}, skincells::kEMap},
    {IDC_AUDIO_PLAY_SET, {200, 715}, skincells::kAudioPlaySet},
    {IDC_PRESET_TOGGLE, {900, 657}, skincells::kPresetToggle},
    {IDC_PTZ_UP, {943, 282}, skincells::kPtzUp},
    {IDC_PTZ_UP + 1, {943, 342}, skincells::kPtzDown},
    {IDC_PTZ_UP + 2, {913, 312}, skincells::kPtzLeft},
    {IDC_PTZ_UP + 3, {973, 312}, skincells::kPtzRight},
    {IDC_PTZ_UP + 4, {988, 443}, skincells::kZoomIn},
    {IDC_PTZ_UP + 5, {957, 443}, skincells::kZoomOut},
    {IDC_PTZ_UP + 6, {988, 468}, skincells::kFocusIn},
    {IDC_PTZ_UP + 7, {957, 468}, skincells::kFocusOut},
    {IDC_IRIS_OPEN, {988, 493}, skincells::kIrisOpen},
    {IDC_IRIS_CLOSE, {957, 493}, skincells::kIrisClose},
};
constexpr Place kCloseLive{915, 483};
constexpr Place kCloseSearch{322, 719};
// Date and time spinners (up, down per field), speed and delay spinners.
constexpr Place kSpinners[10] = {{977, 292},  {977, 300}, {951, 329}, {951, 337},  {1002, 329},
                                 {1002, 337}, {951, 379}, {951, 387}, {1002, 379}, {1002, 387}};
constexpr Place kSpeedDelaySpinners[4] = {{941, 627}, {941, 635}, {992, 627}, {992, 635}};
// Play buttons BPlay, STOP, Play on the first row, First, -1, +1, Last on the second.
constexpr Place kPlayPlaces[7] = {{925, 549}, {951, 549}, {977, 549}, {914, 570},
                                  {940, 570}, {966, 570}, {992, 570}};

const Element* ElementOf(UINT id)
{
    for (const Element& e : kElements)
        if (e.id == id)
            return &e;
    return nullptr;
}

void DrawPiece(CDibEx* skin, CDC* pDC, Place at, const Cell& cell)
{
    if (skin)
        skin->DrawArea(pDC, CPoint(at.x, at.y), CPoint(cell.x, cell.y), CSize(cell.cx, cell.cy),
                       SRCCOPY);
}

void DrawText(CDC* pDC, int x, int y, const CString& text, int height, int weight, COLORREF colour,
              LPCSTR face)
{
    CFont font;
    font.CreateFont(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
    CFont* old = pDC->SelectObject(&font);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(colour);
    pDC->SetTextAlign(TA_LEFT | TA_TOP);
    pDC->TextOut(x, y, text);
    pDC->SelectObject(old);
}
} // namespace

BEGIN_MESSAGE_MAP(CMainSkinDlg, CDialog)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_TIMER()
ON_MESSAGE(WM_SITE_SESSION_CLOSED, OnSiteSessionClosed)
ON_MESSAGE(WM_SELECT_CAMERA_TILE, OnLiveStreamNoticeMessage)
ON_MESSAGE(WM_SITE_CLOCK_SET_RESULT, OnClockSetResultMessage)
ON_MESSAGE(WM_SITE_PORT_CHANGED, OnPortChangedMessage)
ON_MESSAGE(WM_SITE_RELAY_STATUS, OnRelayStatusMessage)
ON_MESSAGE(WM_SITE_SENSOR_ALARM, OnSensorAlarmMessage)
ON_MESSAGE(WM_SITE_PTZ_AUX_STATUS, OnPtzAuxStatusMessage)
ON_MESSAGE(WM_APP + 0x2520, OnOlderSiteMessage)
ON_MESSAGE(WM_DISCONNECT_REQUEST, OnDisconnectRequest)
END_MESSAGE_MAP()

CMainSkinDlg::CMainSkinDlg() = default;

CMainSkinDlg::~CMainSkinDlg()
{
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
    for (HBITMAP picture : {m_hDigits, m_hDigitsRed})
        if (picture)
            ::DeleteObject(picture);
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
    SetWindowPos(nullptr, 0, 0, CONSOLE_WIDTH, CONSOLE_HEIGHT, SWP_NOMOVE | SWP_NOZORDER);
    g_pMainDlgUi = this;
    UpdateTitle("");
    m_progress.Create(WS_CHILD | WS_VISIBLE, kProgressBar, this, IDC_PROGRESS);
    m_progress.SetRange(0, 1);
    m_progress.SetPos(0);
    LoadSkin();
    SetTimer(TIMER_CLOCK, CLOCK_PERIOD_MS, nullptr);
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
    m_progress.SetRange(0, 100);
    // Web start: the Connect command follows five seconds later, from a timer, so the window
    // keeps painting and answering meanwhile.
    if (theApp.m_bWebStart)
        SetTimer(TIMER_WEB_START_CONNECT, WEB_START_CONNECT_DELAY_MS, nullptr);
    LayoutPtzPanel(FALSE);
    if (theApp.m_bWebStart)
        for (UINT id : {UINT(IDC_CONNECT), 1010u, UINT(IDC_SITE_UP), UINT(IDC_SITE_DOWN)})
            if (CSkinButton* b = GetButton(id))
                b->ShowWindow(SW_HIDE);
    CloseOnTerminateSignal();
    g_pOlderSiteConsole = this;
    return TRUE;
}

void CMainSkinDlg::LoadSkin()
{
    const CString folder = ".\\image";
    auto read = [&](std::unique_ptr<CDibEx>& picture, LPCSTR name)
    {
        if (!picture)
            picture = std::make_unique<CDibEx>();
        return picture->ReadDib(folder + name);
    };
    read(m_pLiveBackground, "\\QD5Main.Bmp");
    read(m_pSearchBackground, "\\QD5Search.Bmp");
    if (!read(m_pMark, "\\QD5MarkOem.Bmp"))
        read(m_pMark, "\\QD5Mark.Bmp");
    read(m_pButtonSkin, "\\QD5Btns.Bmp");
    CDibEx* skin = m_pButtonSkin.get();
    m_hDigits = ::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(IDB_CLOCK_DIGITS));
    m_hDigitsRed = ::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(IDB_CLOCK_DIGITS_RED));

    for (const Element& e : kElements)
    {
        CSkinButton& b = MakeButton(e.id);
        b.SetSkin(skin, e.cell.x, e.cell.y, e.cell.cx, e.cell.cy);
    }
    MakeButton(IDC_CLOSE_BUTTON);
    // One button: its cell (at the given size) and type.
    const auto skinned = [&](UINT id, const Cell& c, int type, int interval)
    {
        CSkinButton& b = MakeButton(id);
        b.SetSkin(skin, c.x, c.y, c.cx, c.cy);
        if (type != CSkinButton::TYPE_PUSH)
            b.SetButtonType(type, interval);
    };
    for (int n = 0; n < skincells::kCameraButtons; ++n)
        for (UINT first : {UINT(IDC_LIVE_CAMERA_FIRST), UINT(IDC_SEARCH_CAMERA_FIRST)})
            skinned(first + n, skincells::CameraCell(n), CSkinButton::TYPE_CLICK_TOGGLE, 100);
    for (int n = 0; n < skincells::kRelayButtons; ++n)
    {
        for (UINT first : {UINT(IDC_RELAY_FIRST), UINT(IDC_SENSOR_FIRST)})
            skinned(first + n, skincells::RelayCell(n), CSkinButton::TYPE_CLICK_TOGGLE, 100);
        MakeButton(IDC_SENSOR_FIRST + n).EnableWindow(FALSE);
    }
    // Presets show the camera digits 1 to 10.
    for (int n = 0; n < 10; ++n)
        skinned(IDC_PRESET_FIRST + n, skincells::CameraCell(n), CSkinButton::TYPE_REPEAT, 100);
    // Date, time, speed and delay spinners: up and down in turn.
    for (int n = 0; n < 10 + 4; ++n)
        skinned(n < 10 ? IDC_SPIN_FIRST + n : IDC_SPEED_UP + (n - 10),
                n % 2 ? skincells::kSpinDown : skincells::kSpinUp, CSkinButton::TYPE_REPEAT, 1000);
    // BPlay and Play latch; the others are pushes.
    for (int n = 0; n < skincells::kPlayButtons; ++n)
        skinned(IDC_PLAY_FIRST + n, skincells::kPlay[n],
                n == 0 || n == 2 ? CSkinButton::TYPE_CLICK_TOGGLE : CSkinButton::TYPE_PUSH, 100);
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
    // The console's own title-bar buttons; the maximise button is kept out of sight.
    const Element* max = ElementOf(IDC_MAXIMIZE);
    Place(IDC_MAXIMIZE, -10, max->at.y, max->cell.cx, max->cell.cy, FALSE);

    LayoutControls(FALSE);
    LayoutPtzPanel(FALSE);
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

int CMainSkinDlg::SiteModel() const
{
    return g_pSiteContext ? g_pSiteContext->m_nSiteModel : 0;
}

BOOL CMainSkinDlg::IsSiteConnected() const
{
    return g_pServiceManager && g_pServiceManager->IsConnected();
}

DWORD CMainSkinDlg::PresentCameraMask() const
{
    DWORD mask = 0;
    if (g_pSiteContext)
        for (int i = 0; i < 32; ++i)
            if (g_pSiteContext->m_hardwareSetup.byCamera[i] & 0x0F)
                mask |= 1u << i;
    return mask;
}

void CMainSkinDlg::LayoutControls(BOOL bSearch)
{
    m_bSearchMode = bSearch ? 1 : 0;
    g_bSearchLayout = bSearch ? 1 : 0;
    if (!bSearch)
        LayoutSiteControls(TRUE, PresentCameraMask(), 0, 0);
    const BOOL live = !bSearch;
    PlaceAt(IDC_PROGRESS, kProgressBar, live);
    for (UINT id : {1007u, UINT(IDC_SEARCH), UINT(IDC_SETUP)})
    {
        const Element* e = ElementOf(id);
        Place(id, e->at.x, e->at.y, e->cell.cx, e->cell.cy, live);
    }
    const BOOL webStart = theApp.m_bWebStart;
    {
        const Element* e = ElementOf(IDC_CONNECT);
        Place(IDC_CONNECT, e->at.x, e->at.y, e->cell.cx, e->cell.cy, live && !webStart);
    }
    const BOOL lanButtons = live && g_bLanMode && IsLanMode() && !webStart;
    for (UINT id : {1010u, UINT(IDC_SITE_UP), UINT(IDC_SITE_DOWN)})
    {
        const Element* e = ElementOf(id);
        Place(id, e->at.x, e->at.y, e->cell.cx, e->cell.cy, lanButtons);
    }
    // Search-layout controls.
    for (int n = 0; n < 10; ++n)
    {
        const Cell c = skincells::kSpinUp;
        Place(IDC_SPIN_FIRST + n, kSpinners[n].x, kSpinners[n].y, c.cx, c.cy, bSearch);
    }
    for (int n = 0; n < 4; ++n)
        Place(IDC_SPEED_UP + n, kSpeedDelaySpinners[n].x, kSpeedDelaySpinners[n].y,
              skincells::kSpinUp.cx, skincells::kSpinUp.cy, bSearch);
    for (int n = 0; n < skincells::kPlayButtons; ++n)
        Place(IDC_PLAY_FIRST + n, kPlayPlaces[n].x, kPlayPlaces[n].y, skincells::kPlay[n].cx,
              skincells::kPlay[n].cy, bSearch);
    for (UINT id : {UINT(IDC_SELECT_DATE), UINT(IDC_SAVE), UINT(IDC_PRINT)})
    {
        const Element* e = ElementOf(id);
        Place(id, e->at.x, e->at.y, e->cell.cx, e->cell.cy, bSearch);
    }
    for (UINT id : {UINT(IDC_BRIGHTNESS_RESET), UINT(IDC_ORIGINAL_SIZE), UINT(IDC_DIVISION4),
                    UINT(IDC_DIVISION9), UINT(IDC_DIVISION16), UINT(IDC_DIVISION36)})
    {
        const Element* e = ElementOf(id);
        Place(id, e->at.x, e->at.y, e->cell.cx, e->cell.cy, FALSE);
    }
    const int model = SiteModel();
    const bool four = model == 1004 || model == 4000;
    const bool eight = model == 1008;
    {
        const Element* e = ElementOf(IDC_CARET);
        Place(IDC_CARET, e->at.x, e->at.y, e->cell.cx, e->cell.cy, bSearch && !four && !eight);
    }
    // Close: the face's own cell and place.
    {
        const Cell c = bSearch ? skincells::kCloseSearch : skincells::kCloseLive;
        const ::Place at = bSearch ? kCloseSearch : kCloseLive;
        CSkinButton* close = GetButton(IDC_CLOSE_BUTTON);
        if (close)
            close->SetSkin(m_pButtonSkin.get(), c.x, c.y, c.cx, c.cy);
        Place(IDC_CLOSE_BUTTON, at.x, at.y, c.cx, c.cy, TRUE);
    }
    if (bSearch)
        if (CSkinButton* audio = GetButton(IDC_AUDIO_PLAY_SET))
            audio->SetSkin(m_pButtonSkin.get(), 288, 970, 38, 38);
    {
        const Element* e = ElementOf(IDC_AUDIO_PLAY_SET);
        Place(IDC_AUDIO_PLAY_SET, e->at.x, e->at.y, 38, 38, bSearch);
    }
    // Full screen: live place with a connected site and a search window, the search place in
    // the search layout, hidden otherwise.
    {
        const Element* e = ElementOf(IDC_FULL_SCREEN);
        const BOOL searchWindowOpen = FALSE;
        if (webStart)
            Place(IDC_FULL_SCREEN, e->at.x, e->at.y, e->cell.cx, e->cell.cy, FALSE);
        else if (IsSiteConnected() && searchWindowOpen)
            Place(IDC_FULL_SCREEN, e->at.x, e->at.y, e->cell.cx, e->cell.cy, TRUE);
        else if (bSearch)
            Place(IDC_FULL_SCREEN, kFullScreenSearch.x, kFullScreenSearch.y, e->cell.cx, e->cell.cy,
                  TRUE);
        else
            Place(IDC_FULL_SCREEN, e->at.x, e->at.y, e->cell.cx, e->cell.cy, FALSE);
    }
    // The search camera grid: four rows of four; rows 1 to 3 only for sites with the cameras.
    for (int n = 0; n < 32; ++n)
    {
        const int k = n % 16;
        const int col = k % 4, row = k / 4;
        BOOL show = bSearch && n < 16;
        if (row == 1 && four)
            show = FALSE;
        if (row >= 2 && (four || eight))
            show = FALSE;
        Place(IDC_SEARCH_CAMERA_FIRST + n, kSearchGrid.x + col * kSearchGridStep,
              kSearchGrid.y + row * kSearchGridRowPitch, 16, 16, show);
    }
    // Title-bar buttons stay in both layouts.
    for (UINT id : {UINT(IDC_SEARCH_CLOSE), UINT(IDC_MINIMIZE), UINT(IDC_HELP_BUTTON),
                    UINT(IDC_TWO_WAY_AUDIO)})
    {
        const Element* e = ElementOf(id);
        Place(id, e->at.x, e->at.y, e->cell.cx, e->cell.cy, TRUE);
    }
    {
        const Element* e = ElementOf(IDC_EMAP_SETUP);
        Place(IDC_EMAP_SETUP, e->at.x, e->at.y, e->cell.cx, e->cell.cy, !bSearch);
    }
    if (m_hWnd)
        Invalidate(FALSE);
}

void CMainSkinDlg::LayoutSiteControls(BOOL bShow, DWORD dwPresentCameras, UINT nSensors,
                                      UINT nRelays)
{
    const BOOL connected = IsSiteConnected();
    const int model = SiteModel();
    CSkinButton* toggle = GetButton(IDC_CAMERA_TOGGLE);
    const Element* te = ElementOf(IDC_CAMERA_TOGGLE);
    if (model == 1032 && connected)
        Place(IDC_CAMERA_TOGGLE, te->at.x, te->at.y, te->cell.cx, te->cell.cy, bShow);
    else
    {
        Place(IDC_CAMERA_TOGGLE, te->at.x, te->at.y, te->cell.cx, te->cell.cy, FALSE);
        if (toggle)
            toggle->SetCheck(FALSE);
    }
    const BOOL upperHalf = toggle && toggle->GetCheck();
    const int count = (model == 1004 || model == 4000) ? 4
                      : model == 1008                  ? 8
                      : model == 1032                  ? 32
                                                       : 16;
    for (int i = 0; i < 32; ++i)
    {
        const BOOL inHalf = (i >= 16) == (upperHalf != FALSE);
        const BOOL show = bShow && i < count && (dwPresentCameras & (1u << i)) && inHalf;
        Place(IDC_LIVE_CAMERA_FIRST + i, kCameraRow.x + (i % 16) * kRowPitch, kCameraRow.y, 16, 16,
              show);
    }
    // Sensor and relay rows: only with the status bar on and the link up.
    const BOOL statusBar = FALSE;
    const BOOL rows = bShow && statusBar && connected;
    for (UINT i = 0; i < 16; ++i)
    {
        Place(IDC_RELAY_FIRST + i, kRelayRow.x + int(i) * kRowPitch, kRelayRow.y, 16, 16,
              rows && i < nRelays);
        Place(IDC_SENSOR_FIRST + i, kSensorRow.x + int(i) * kRowPitch, kSensorRow.y, 16, 16,
              rows && i < nSensors);
    }
    const BOOL webStart = theApp.m_bWebStart;
    for (UINT id : {UINT(IDC_FULL_SCREEN), UINT(IDC_DIVISION4), UINT(IDC_DIVISION9),
                    UINT(IDC_DIVISION16), UINT(IDC_DIVISION36)})
    {
        const Element* e = ElementOf(id);
        Place(id, e->at.x, e->at.y, e->cell.cx, e->cell.cy, !webStart && connected && bShow);
    }
    if (bShow && m_hWnd)
        InvalidateRect(&kSiteStrip, TRUE);
}

void CMainSkinDlg::LayoutPtzPanel(BYTE bPtzFace)
{
    // The normal face: the motion, lens and auxiliary controls are hidden until a PTZ camera
    // is selected.
    m_bPtzPanelShown = bPtzFace;
    for (UINT id = IDC_PTZ_UP; id <= IDC_PTZ_UP + 7; ++id)
    {
        const Element* e = ElementOf(id);
        Place(id, e->at.x, e->at.y, e->cell.cx, e->cell.cy, bPtzFace);
    }
    for (UINT id : {UINT(IDC_IRIS_OPEN), UINT(IDC_IRIS_CLOSE), UINT(IDC_PRESET_TOGGLE)})
    {
        const Element* e = ElementOf(id);
        Place(id, e->at.x, e->at.y, e->cell.cx, e->cell.cy, bPtzFace);
    }
    for (int n = 0; n < 10; ++n)
        Place(IDC_PRESET_FIRST + n, 931 + 17 * (n % 5), n < 5 ? 649 : 667, 16, 16, bPtzFace);
}

void CMainSkinDlg::PaintSkin(CDC* pDC)
{
    CDibEx* skin = m_pButtonSkin.get();
    if (!m_bSearchMode)
    {
        if (m_pLiveBackground)
            m_pLiveBackground->Draw(pDC, CPoint(0, 0), CSize(CONSOLE_WIDTH, CONSOLE_HEIGHT));
        if (m_pMark)
            m_pMark->Draw(pDC, CPoint(kMarkLive.x, kMarkLive.y), m_pMark->GetDimensions());
    }
    else
    {
        if (m_pSearchBackground)
            m_pSearchBackground->Draw(pDC, CPoint(0, 0), CSize(CONSOLE_WIDTH, CONSOLE_HEIGHT));
        if (m_pMark)
            m_pMark->Draw(pDC, CPoint(kMarkSearch.x, kMarkSearch.y), m_pMark->GetDimensions());
    }
    if (skin)
    {
        if (m_bSearchMode)
        {
            DrawPiece(skin, pDC, {406, 9}, skincells::kModeSearch);
            // The profile leaves the right-hand panel's cell unset: it comes from (0, 0).
            DrawPiece(skin, pDC, kSearchPanel, skincells::kSearchPanel);
            DrawPiece(skin, pDC, kDatePanel, skincells::kDatePanel);
            DrawPiece(skin, pDC, {m_ptBrightnessThumb.x, m_ptBrightnessThumb.y},
                      skincells::kSliderThumb);
            DrawPiece(skin, pDC, {m_ptSizeThumb.x, m_ptSizeThumb.y}, skincells::kSliderThumb);
        }
        else if (m_bPtzPanelShown)
        {
            DrawPiece(skin, pDC, kModeLabel, skincells::kModePtz);
            DrawPiece(skin, pDC, {891, 245}, skincells::kPtzPanel);
        }
        else
            DrawPiece(skin, pDC, kModeLabel, skincells::kModeLive);
        if (!m_bSearchMode && !m_bPtzPanelShown && IsSiteConnected())
            DrawPiece(skin, pDC, kCameraRowLabel, skincells::kRowCamera);
        if (g_bLanMode && !m_bSearchMode)
            DrawPiece(skin, pDC, kSiteTitle, skincells::kSiteTitlePanel);
    }
    if (!m_bPtzPanelShown && !m_bSearchMode)
        DrawText(pDC, kProgressCaption.x, kProgressCaption.y,
                 CLangManager::LoadString("_IDS_MSG_C_PROGRESS_BAR"), 12, FW_NORMAL,
                 RGB(0xC8, 0xFF, 0xFF), g_pOemProfile ? g_pOemProfile->m_szFontFace : "Arial");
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
        const CRect area(kDate.x, kDate.y, kDate.x + kDateArea.cx, kDate.y + kDateArea.cy);
        InvalidateRect(&area, FALSE);
        m_bDateRepaint = 0;
    }
}

void CMainSkinDlg::DrawClock(CDC* pDC, const CTime& now)
{
    // One company asks for a red clock with its date under the digits.
    const bool red = g_pOemProfile && g_pOemProfile->GetCompanyName() == kRedClockCompany;
    if (red)
        DrawText(pDC, kClock.x + 3, kRedClockDateY, FormatDate(now), 15, FW_NORMAL, RGB(250, 0, 0),
                 "Arial");
    else
        DrawText(pDC, kDate.x, kDate.y, FormatDate(now), 15, FW_NORMAL, RGB(0, 220, 0), "Arial");
    HBITMAP picture = red ? m_hDigitsRed : m_hDigits;
    if (!picture)
        return;
    CDC digits;
    digits.CreateCompatibleDC(pDC);
    HGDIOBJ old = ::SelectObject(digits.GetSafeHdc(), picture);
    const int values[6] = {now.GetHour() / 10,   now.GetHour() % 10,   now.GetMinute() / 10,
                           now.GetMinute() % 10, now.GetSecond() / 10, now.GetSecond() % 10};
    int x = kClock.x;
    for (int k = 0; k < 6; ++k)
    {
        if (k == 2 || k == 4)
        {
            pDC->BitBlt(x, kClock.y, skincells::kSeparatorWidth, skincells::kDigitHeight, &digits,
                        skincells::kSeparatorX, 0, SRCCOPY);
            x += skincells::kSeparatorWidth;
        }
        pDC->BitBlt(x, kClock.y, skincells::kDigitWidth, skincells::kDigitHeight, &digits,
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
            const CRect area(kDate.x, kDate.y, kDate.x + kDateArea.cx, kDate.y + kDateArea.cy);
            InvalidateRect(&area, FALSE);
            m_bDateRepaint = 0;
        }
        DrawClock(&dc, now);
    }
    Default();
}

LRESULT CMainSkinDlg::OnDisconnectRequest(WPARAM, LPARAM lParam)
{
    if (lParam == DISCONNECT_REQUEST_DISCONNECT)
        OnDisconnect();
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
            OnCurrentScreen();
            return TRUE;
        case IDC_CLOSE_BUTTON:
            OnCloseButton();
            return TRUE;
        default:
            return CDialog::OnCommand(wParam, lParam);
    }
}
