// The search window: creation, layout, painting and the loading of a day and a month.
#include "search/SearchDlg.h"

#include "ctrl/CtrlMessages.h"
#include "lang/LangManager.h"
#include "live/PopupButtonMenu.h"
#include "playthreads/PlayThreadZidiruRemote.h"
#include "qdb/QIFManager.h"
#include "search/SearchConsole.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "session/SiteModelCameras.h"
#include "session/UserManagementClient.h"
#include "win/System.h"

#include <cstdio>
#include <cstring>

namespace
{
// Builds the dialog's template in code. Each id in kSpins needs an item here, because
// DoDataExchange attaches a spinner object to the child window of that id; a spinner added to the
// table alone would have no window to attach to.
const AFX_DLGTEMPLATE MakeTemplate()
{
    AFX_DLGTEMPLATE t{CSearchDlg::IDD, "", 683, 512, WS_CHILD, 0, nullptr, 0, {}};
    // Placeholders of the spinners (the layout moves them).
    for (UINT id : {1673u, 1674u, 1675u, 1680u, 1681u, 1682u, 1683u, 1684u, 1686u, 1691u})
        t.items.push_back({"STATIC", "", id, 0, 0, 10, 10, SS_LEFT});
    return t;
}
// Must stand before the registrar: objects of one source file are constructed in the order they
// are defined, and the registrar is built from this template.
const AFX_DLGTEMPLATE kTemplate = MakeTemplate();
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);

constexpr int kCameras = 32;
constexpr int kJapaneseCodePage = 932;
// Label font of the sliders.
constexpr int kLabelHeight = 12;
constexpr int kLabelWeight = 600;
constexpr COLORREF kLabelColour = RGB(255, 255, 255);
// The play position's digits: as large as the console's own date and time fields.
constexpr int kPlayPositionHeight = 17;

// One skinned button. The control selects its picture cell and default place in the layout, and
// dwShow is the bit that IsControlShown tests before the button is made. A tooltip key shorter
// than two characters, such as the hide button's empty one, means no tooltip.
struct ButtonSpec
{
    CSearchDlg::Button button;
    COemSiteNSPos::Control control;
    int nKind;
    DWORD dwShow;
    POINT place; // {-1, -1}: the layout's
    const char* pszToolTip;
};

// Only the negative x is tested, in LayoutButtons, so a button's own place in these tables needs
// an x of 0 or more.
constexpr POINT kLayoutPlace{-1, -1};
// In the order the layout makes them.
constexpr ButtonSpec kDivideButtons[] = {
    {CSearchDlg::BTN_DIVIDE4, COemSiteNSPos::NSP_DIVIDE4, CSearchDlg::KIND_PUSH, 0x4, kLayoutPlace,
     "_IDS_NORVALE_DIALOG_C_BTN_CAMERA_DIVIDE4"},
    {CSearchDlg::BTN_DIVIDE9, COemSiteNSPos::NSP_DIVIDE9, CSearchDlg::KIND_PUSH, 0x4, kLayoutPlace,
     "_IDS_NORVALE_DIALOG_C_BTN_CAMERA_DIVIDE9"},
    {CSearchDlg::BTN_DIVIDE16, COemSiteNSPos::NSP_DIVIDE16, CSearchDlg::KIND_PUSH, 0x4,
     kLayoutPlace, "_IDS_NORVALE_DIALOG_C_BTN_CAMERA_DIVIDE16"},
};
constexpr ButtonSpec kPlayButtons[] = {
    {CSearchDlg::BTN_STOP,
     COemSiteNSPos::NSP_STOP,
     CSearchDlg::KIND_PUSH,
     0x10,
     {816, 733},
     "_IDS_NORVALE_DIALOG_C_BTN_STOP"},
    {CSearchDlg::BTN_PREVIOUS,
     COemSiteNSPos::NSP_PREVIOUS,
     CSearchDlg::KIND_PUSH,
     0x10,
     {762, 733},
     "_IDS_NORVALE_DIALOG_C_BTN_PREVIOUS"},
    {CSearchDlg::BTN_PLAY,
     COemSiteNSPos::NSP_PLAY,
     CSearchDlg::KIND_TOGGLE,
     0x10,
     {843, 733},
     "_IDS_NORVALE_DIALOG_C_BTN_PLAY"},
    {CSearchDlg::BTN_NEXT,
     COemSiteNSPos::NSP_NEXT,
     CSearchDlg::KIND_PUSH,
     0x10,
     {870, 733},
     "_IDS_NORVALE_DIALOG_C_BTN_NEXT"},
    {CSearchDlg::BTN_LAST,
     COemSiteNSPos::NSP_LAST,
     CSearchDlg::KIND_PUSH,
     0x10,
     {897, 733},
     "_IDS_NORVALE_DIALOG_C_BTN_LAST"},
    {CSearchDlg::BTN_FIRST,
     COemSiteNSPos::NSP_FIRST,
     CSearchDlg::KIND_PUSH,
     0x10,
     {731, 733},
     "_IDS_NORVALE_DIALOG_C_BTN_FIRST"},
    {CSearchDlg::BTN_BPLAY,
     COemSiteNSPos::NSP_BPLAY,
     CSearchDlg::KIND_TOGGLE,
     0x10,
     {789, 733},
     "_IDS_NORVALE_DIALOG_C_BTN_BPLAY"},
};
constexpr ButtonSpec kToolButtons[] = {
    {CSearchDlg::BTN_AUDIO,
     COemSiteNSPos::NSP_AUDIO,
     CSearchDlg::KIND_PUSH,
     0x200,
     {980, 580},
     "_IDS_I_SEARCH_TOOLTIP_AUDIOSETUP"},
    {CSearchDlg::BTN_HIDE, COemSiteNSPos::NSP_HIDE, CSearchDlg::KIND_PUSH, 0x1, {980, 500}, ""},
    {CSearchDlg::BTN_BACKUP,
     COemSiteNSPos::NSP_BACKUP,
     CSearchDlg::KIND_PUSH,
     0x800,
     {916, 580},
     "_IDS_I_SEARCH_TOOLTIP_BACKUP"},
    {CSearchDlg::BTN_PRINT,
     COemSiteNSPos::NSP_PRINT,
     CSearchDlg::KIND_PUSH,
     0x1000,
     {948, 565},
     "_IDS_I_SEARCH_TOOLTIP_PRINT"},
    {CSearchDlg::BTN_PANORAMA,
     COemSiteNSPos::NSP_PANORAMA,
     CSearchDlg::KIND_TOGGLE,
     0x80000,
     {932, 473},
     "_IDS_I_SEARCH_TOOLTIP_PANORAMA"},
    {CSearchDlg::BTN_BOOKMARK,
     COemSiteNSPos::NSP_BOOKMARK,
     CSearchDlg::KIND_PUSH,
     0x10000,
     {948, 595},
     "_IDS_I_SEARCH_TOOLTIP_BOOKMARK"},
    {CSearchDlg::BTN_REFRESH,
     COemSiteNSPos::NSP_REFRESH,
     CSearchDlg::KIND_PUSH,
     0x20000,
     {964, 508},
     "_IDS_I_SEARCH_TOOLTIP_REFRESH"},
    {CSearchDlg::BTN_EXIT,
     COemSiteNSPos::NSP_EXIT,
     CSearchDlg::KIND_PUSH,
     0x2000,
     {990, 731},
     "_IDS_MSG_TIP_BTNEXIT"},
};
constexpr const char* kZoomModeTips[3] = {"_IDS_I_SEARCH_TOOLTIP_ZOOMIN",
                                          "_IDS_I_SEARCH_TOOLTIP_ZOOMOUT",
                                          "_IDS_I_SEARCH_TOOLTIP_ZOOMDRAG"};

// One spinner. kSpins is indexed by the Spin value, so its rows must keep the order of that
// enumeration. The place given here replaces the layout's own, while the arrow, number and
// background cells still come from the layout.
struct SpinSpec
{
    UINT nID;
    COemSiteNSPos::Spin layout;
    int nMin, nMax, nDefault, nStep, nFontHeight, nMode;
    int nRepeatDelay;
    DWORD dwShow;
    CQRect place;
    const char* pszUpTip;
    const char* pszDownTip;
};
// In the order the layout initialises them is given by kSpinOrder.
constexpr SpinSpec kSpins[CSearchDlg::SPIN_COUNT] = {
    {1673,
     COemSiteNSPos::NSP_SPIN_HOUR,
     0,
     23,
     0,
     1,
     18,
     1,
     200,
     0x100000,
     {916, 247, 1007, 283},
     "",
     ""},
    {1674,
     COemSiteNSPos::NSP_SPIN_MINUTE,
     0,
     59,
     0,
     1,
     18,
     1,
     200,
     0x100000,
     {916, 287, 1007, 323},
     "",
     ""},
    {1675,
     COemSiteNSPos::NSP_SPIN_ZOOM,
     0,
     7,
     0,
     1,
     18,
     1,
     400,
     0,
     {964, 473, 991, 500},
     "_IDS_I_SEARCH_TOOLTIP_SCREENRESIZE",
     "_IDS_I_SEARCH_TOOLTIP_SCREENRESIZE"},
    {1680,
     COemSiteNSPos::NSP_SPIN_BRIGHTNESS,
     -200,
     200,
     0,
     2,
     0,
     2,
     200,
     0x8000,
     {917, 360, 958, 379},
     "_IDS_I_SEARCH_TOOLTIP_ZOVIZE_BRIGHTNESS",
     "_IDS_I_SEARCH_TOOLTIP_ZOVIZE_BRIGHTNESS"},
    {1681,
     COemSiteNSPos::NSP_SPIN_CONTRAST,
     -200,
     200,
     0,
     2,
     0,
     2,
     200,
     0x8000,
     {965, 360, 1006, 379},
     "_IDS_I_SEARCH_TOOLTIP_ZOVIZE_CONTRAST",
     "_IDS_I_SEARCH_TOOLTIP_ZOVIZE_CONTRAST"},
    {1682,
     COemSiteNSPos::NSP_SPIN_NOISE,
     0,
     4,
     0,
     1,
     0,
     2,
     500,
     0x8000,
     {965, 385, 1006, 404},
     "_IDS_I_SEARCH_TOOLTIP_ZOVIZE_NOISEREDUCTION",
     "_IDS_I_SEARCH_TOOLTIP_ZOVIZE_NOISEREDUCTION"},
    {1683,
     COemSiteNSPos::NSP_SPIN_DESKEW,
     -450,
     450,
     0,
     10,
     0,
     2,
     200,
     0x8000,
     {917, 410, 958, 429},
     "_IDS_I_SEARCH_TOOLTIP_ZOVIZE_DESKEW",
     "_IDS_I_SEARCH_TOOLTIP_ZOVIZE_DESKEW"},
    {1684,
     COemSiteNSPos::NSP_SPIN_GAMMA,
     -80,
     80,
     0,
     1,
     0,
     2,
     200,
     0x8000,
     {965, 410, 1006, 429},
     "_IDS_I_SEARCH_TOOLTIP_ZOVIZE_GAMMACORRECTING",
     "_IDS_I_SEARCH_TOOLTIP_ZOVIZE_GAMMACORRECTING"},
    {1686,
     COemSiteNSPos::NSP_SPIN_SHARPNESS,
     -6,
     6,
     0,
     1,
     0,
     2,
     500,
     0x8000,
     {917, 385, 958, 404},
     "_IDS_I_SEARCH_TOOLTIP_ZOVIZE_SHARPNESS",
     "_IDS_I_SEARCH_TOOLTIP_ZOVIZE_SMOOTH"},
    {1691,
     COemSiteNSPos::NSP_SPIN_ROTATION,
     0,
     7,
     0,
     1,
     0,
     2,
     500,
     0x8000,
     {917, 435, 958, 454},
     "_IDS_I_SEARCH_TOOLTIP_ZOVIZE_ROTATION",
     "_IDS_I_SEARCH_TOOLTIP_ZOVIZE_ROTATION"},
};
// Every spinner must be listed here, or its placeholder is never given a skin. The order differs
// from kSpins in one point: sharpness comes before noise.
constexpr CSearchDlg::Spin kSpinOrder[] = {CSearchDlg::SPIN_HOUR,     CSearchDlg::SPIN_MINUTE,
                                           CSearchDlg::SPIN_ZOOM,     CSearchDlg::SPIN_BRIGHTNESS,
                                           CSearchDlg::SPIN_CONTRAST, CSearchDlg::SPIN_SHARPNESS,
                                           CSearchDlg::SPIN_NOISE,    CSearchDlg::SPIN_DESKEW,
                                           CSearchDlg::SPIN_GAMMA,    CSearchDlg::SPIN_ROTATION};

// Gives a cell in the skin's order, size first and then the top left corner in the picture,
// whereas the rectangle itself holds its edges.
tagBTNSKININFO SkinInfo(const CQRect& cell)
{
    return tagBTNSKININFO{cell.Width(), cell.Height(), cell.left, cell.top};
}

// A null or empty key gives an empty string without a look-up.
CString Text(const char* key)
{
    return key && *key ? CLangManager::LoadString(key) : CString();
}

// The panel's record colours, in record order.
constexpr COLORREF kPanelColours[13] = {0xC8FFFF, 0xC8CDFF, 0x7C7C7C, 0x737373, 0xFFFFFF,
                                        0xFFFAE6, 0xCFCFCF, 0xDC14C8, 0x82B432, 0x1482F0,
                                        0xC86432, 0xC89600, 0xFAB4B4};

// Cuts a text that is too long and still ends it with a zero: a field of 8 bytes takes at most 7
// characters. A null text gives an empty one.
void CopyText(char* pDest, size_t nSize, const char* pszText)
{
    std::snprintf(pDest, nSize, "%s", pszText ? pszText : "");
}
} // namespace

// WM_SEARCH_LOADED is the number OnInitDialog gives to the loader, so the answers of its thread
// arrive here as ordinary messages on the window's own thread.
BEGIN_MESSAGE_MAP(CSearchDlg, CDialog)
ON_WM_SHOWWINDOW()
ON_WM_PAINT()
ON_MESSAGE(WM_CTRL_NICESEARCH, OnPanelNotify)
ON_MESSAGE(WM_CTRL_EXTBUTTON, OnButtonNotify)
ON_MESSAGE(WM_CTRL_IMAGESLIDER, OnSliderNotify)
ON_MESSAGE(WM_CTRL_SPIN, OnSpinNotify)
ON_MESSAGE(WM_POPUP_MENU_ITEM, OnDivideMenuItem)
ON_MESSAGE(CSearchDlg::WM_SEARCH_LOADED, OnLoaded)
END_MESSAGE_MAP()

CSearchDlg::CSearchDlg(CTotalIndexManager2* pIndexManager, CWnd* pParent, CSearchConsole* pConsole)
    : CDialog(IDD, pParent), m_pIndexManager(pIndexManager), m_pParentWnd(pParent),
      m_pConsole(pConsole)
{
    // No language file of the station asks for other slider labels.
    m_strSkipLabel = "SKIP";
    m_strDelayLabel = "DELAY";
    // Creating the dialog runs OnInitDialog before this call returns, so the members it reads,
    // m_pConsole above all, have to be set by now.
    CDialog::Create(IDD, pParent);
}

CSearchDlg::~CSearchDlg()
{
    // The loader's thread ends before the controls its answers would reach.
    m_pLoader.reset();
    // An answer still under way will not be delivered any more, so a popup shown for it has to be
    // taken down here.
    HideDayWaitPopup();
    if (m_pDivideMenu && m_pDivideMenu->GetSafeHwnd())
        m_pDivideMenu->DestroyWindow();
    if (GetSafeHwnd())
        DestroyWindow();
}

void CSearchDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    for (int s = 0; s < SPIN_COUNT; ++s)
        DDX_Control(pDX, int(kSpins[s].nID), m_aSpin[s]);
}

BOOL CSearchDlg::OnInitDialog()
{
    // The base class runs DoDataExchange, which attaches the spinners to their placeholders; the
    // layout further down skips a spinner without a window.
    CDialog::OnInitDialog();
    m_pLoader = std::make_unique<CSearchDayLoader>(m_hWnd, WM_SEARCH_LOADED);
    // The order matters from here on: the panel takes its cells and its place from the layout and
    // draws with both pictures, so all three must exist before CreateSearchPanel.
    CreateLayout();
    const std::string folder = m_pConsole ? m_pConsole->GetSearchWorkingFolder() : std::string(".");
    m_imgBackground.Open((folder + "\\image\\NscMain.bmp").c_str());
    m_imgButton.Open((folder + "\\image\\NscBtn.bmp").c_str());
    CreateSearchPanel();
    CreateDivideMenu();
    m_bInitialised = TRUE;
    // Serves as the first layout too: it switches the scale and, through LayoutControls, makes the
    // buttons, spinners and sliders. The window therefore opens in the scale opposite to the
    // starting value of m_nScale.
    ToggleScale();
    RestoreFromConsole();
    const CQTime playTime = m_pConsole ? m_pConsole->GetSearchPlayTime() : CQTime();
    // Asks the loader for the day only. The day lies in the play position's month, so
    // UpdateMonthMarks sends no month request, and the marks are set below from the mask the
    // console already has.
    SetSearchDay(playTime);
    // The console asked the month's recorded days as it entered search mode; an answer that
    // comes after this window opened is marked then (SetMonthDays).
    SYSTEMTIME local{};
    const TIME_ZONE_INFORMATION zone = SiteZone();
    if (playTime.GetLocalSystemTime(&zone, &local, nullptr))
    {
        MarkMonth(local.wYear, local.wMonth, m_pConsole ? m_pConsole->GetSearchMonthDayMask() : 0);
        // Year and month as one running number, so that months compare with a single test: March
        // 2024 is 2024 * 12 + 3 - 1 = 24290, and December 2023 (24287) is directly followed by
        // January 2024 (24288).
        m_nMarkedMonth = local.wYear * 12 + local.wMonth - 1;
    }
    m_aButton[BTN_PANORAMA].SetCheck(0);
    TogglePanorama();
    EnableSearchControls(TRUE);
    SetZoomedViewMode(FALSE);
    if (CDatePicker* picker = m_searchPanel.GetDatePicker())
    {
        picker->ShowCalender(FALSE);
        picker->ShowCalender(TRUE);
    }
    return TRUE;
}

// ---- Layout ---------------------------------------------------------------------------------

BOOL CSearchDlg::IsControlShown(DWORD dwBit) const
{
    // Without a layout only a control that has no bit counts as shown, as with the zoom spinner's
    // 0.
    return m_pLayout ? m_pLayout->IsCtrlShow(dwBit) : dwBit == 0;
}

void CSearchDlg::CreateLayout()
{
    m_pLayout = std::make_unique<COemSiteNSPosOLDGUI>();
    // The remote-search-save button is never shown: the option lives in the console's setup.
    m_pLayout->SetShowFlag(m_pLayout->GetShowFlag() & ~DWORD(SHOW_SAVE_REMOTE));
    // The cell the divide menu button is drawn with; LayoutButtons makes that button again from
    // this member each time.
    m_rcDivideCell = m_pLayout->GetInitialDivideCell();
}

// Fills one large creation record with the camera names, permissions, picture cells, colours and
// fonts, then creates the panel from it. The session data is copied in under the pool's lock; the
// rest comes from the layout and from constants.
void CSearchDlg::CreateSearchPanel()
{
    const COemSiteNSPos::PanelCells& p = m_pLayout->GetPanelCells();
    auto info = std::make_unique<tagNSCCREATESTRUCT>();
    // Fields not set below reach the panel as zero, for example entries 2 and 3 of aVSlider.
    std::memset(info.get(), 0, sizeof *info);
    tagNSCCREATESTRUCT& r = *info;
    using F = tagNSCCREATESTRUCT;

    int nModel = 0;
    CUserManagementClient* users = nullptr;
    {
        // Holds the site's context in place while its model and names are read. The names are
        // copied into the record, so nothing in it points into the context once the lock is gone.
        CSessionPoolLock pool;
        const int slot = g_nCurrentSite;
        // The current site may be no valid slot. The model is then 0, every camera is named "Cam",
        // and with no user client all cameras are enabled.
        const bool bSlot = slot >= 0 && slot < MAX_SITE_SLOTS;
        CSiteContext* site = bSlot ? g_apSiteContext[slot] : nullptr;
        nModel = site ? site->m_nSiteModel : 0;
        users = bSlot && g_abUserMgmtSite[slot] ? g_apUserMgmtClient[slot] : nullptr;
        for (int c = 0; c < kCameras; ++c)
        {
            // The site's bytes whole, a name filling its field too: the list shows them in the
            // station's code page.
            static_assert(sizeof r.aszCameraName[c] ==
                          sizeof site->m_HardwareSetup.szCameraName[c]);
            const char* title = site ? site->m_HardwareSetup.szCameraName[c] : "";
            if (site && title[0] != '\0')
                std::memcpy(r.aszCameraName[c], title, sizeof r.aszCameraName[c]);
            else
                CopyText(r.aszCameraName[c], sizeof r.aszCameraName[c], "Cam");
        }
    }
    // The user-management server is asked outside the pool's lock: the slot's client stays
    // while this thread runs (slots are released on it).
    for (int c = 0; c < kCameras; ++c)
        r.abyCameraEnable[c] = users ? (users->IsCameraAllowed(c) ? 1 : 0) : 1;
    // Names and permissions are filled for all 32 cameras whatever the model; this count tells the
    // panel how many there are, and it also sets the number of cells in each option row below.
    r.nCameraCount = SearchPanelCameraCount(nModel);
    r.cameraCell = SkinInfo(p.cameraCell);
    r.aFrame[F::TOP_LEFT] = SkinInfo(p.topLeft);
    r.aFrame[F::RULER] = SkinInfo(p.ruler);
    r.aFrame[F::TOP_RIGHT] = SkinInfo(p.topRight);
    r.aFrame[F::TOP_RIGHT_INDEX] = SkinInfo(p.topRight);
    r.aFrame[F::LEFT] = SkinInfo(p.left);
    r.aFrame[F::RIGHT] = SkinInfo(p.right);
    r.aFrame[F::BOTTOM] = SkinInfo(p.bottom);
    r.aFrame[F::SEPARATOR_TOP] = SkinInfo(p.separatorTop);
    r.aFrame[F::SEPARATOR] = SkinInfo(p.separator);
    r.aFrame[F::SEPARATOR_BOTTOM] = SkinInfo(p.separatorBottom);
    CopyText(r.rulerFont.szFaceName, sizeof r.rulerFont.szFaceName, "Arial");
    r.rulerFont.nHeight = 12;
    r.clrRulerStandard = kPanelColours[0];
    r.clrRulerDaylight = kPanelColours[1];
    r.clrRulerTick = kPanelColours[2];
    CopyText(r.cameraFont.szFaceName, sizeof r.cameraFont.szFaceName, "MS Sans Serif");
    r.cameraFont.nHeight = 11;
    r.clrCamera = kPanelColours[3];
    r.clrCamera2 = kPanelColours[4];
    r.cameraTile = SkinInfo(p.cameraTile);
    r.clrViewBack = kPanelColours[5];
    r.clrViewSelected = kPanelColours[6];
    r.clrViewGrid = kPanelColours[2];
    // Colours 7 to 12 become kinds 0 to 5. The cursor shares colour 7 with kind 0.
    for (int k = 0; k < 6; ++k)
        r.aclrKind[k] = kPanelColours[7 + k];
    r.clrCursor = kPanelColours[7];
    r.aHSlider[0] = SkinInfo(p.hTrack);
    r.aHSlider[1] = SkinInfo(p.hThumb);
    r.aHSlider[2] = SkinInfo(p.hMin);
    r.aHSlider[3] = SkinInfo(p.hMax);
    r.aVSlider[0] = SkinInfo(p.vTrack);
    r.aVSlider[1] = SkinInfo(p.vThumb);
    r.aVSlider[4] = SkinInfo(p.vUp);
    r.aVSlider[5] = SkinInfo(p.vDown);
    r.dwPickerStyle = CDatePicker::DPS_YMD;
    r.pickerButtonCell = SkinInfo(p.pickerButton);
    r.pickerSkin = SkinInfo(p.pickerSkin);
    r.nPickerX = 2;
    r.nPickerY = 2;
    r.dwPickerColour = RGB(0, 0, 0);
    CopyText(r.pickerFont.szFaceName, sizeof r.pickerFont.szFaceName, "MS Sans Serif");
    r.pickerFont.nHeight = 12;
    CopyText(r.szWeekDay, sizeof r.szWeekDay, Text("_IDS_SETUP_HD_CAL_WEEKDAY"));
    CopyText(r.szToday, sizeof r.szToday, Text("_IDS_SETUP_HD_CAL_TODAY"));

    tagISCREATESTRUCT& is = r.isearch;
    is.nWidth = 300;
    is.nHeaderHeight = p.listHeader.Height();
    is.nFooterHeight = p.listFooter.Height();
    is.anHeaderTile[0] = p.listHeader.left;
    is.anHeaderTile[1] = p.listHeader.top;
    is.anHeaderTile[2] = p.listHeader.Width();
    is.anFooterTile[0] = p.listFooter.left;
    is.anFooterTile[1] = p.listFooter.top;
    is.anFooterTile[2] = p.listFooter.Width();
    is.clrTitle = kPanelColours[4];
    is.clrListBack = kPanelColours[3];
    is.clrListText = kPanelColours[4];
    // Widths and titles are matched by index and must keep the same length. The five columns take
    // 40 + 60 + 60 + 30 + 100 = 290 of the list's 300 pixels.
    const int widths[] = {40, 60, 60, 30, 100};
    const char* titles[] = {"No", "Sensor", "Motion", "Cam", "Time"};
    for (int i = 0; i < 5; ++i)
    {
        is.anColumnWidth[i] = widths[i];
        CopyText(is.aszColumnTitle[i], sizeof is.aszColumnTitle[i], titles[i]);
    }
    CopyText(is.szListFace, sizeof is.szListFace, "Ms Sans Serif");
    is.nListFontHeight = 11;
    tagISCTIMESKIN& ts = is.time;
    ts.rcPlace = {0, 150, 300, 172};
    ts.dp.dwStyle = CDatePicker::DPS_YMD;
    // Copies the picker font, so it has to come after the lines above that fill that font.
    ts.dp.font = r.pickerFont;
    ts.calendarButton = SkinInfo(p.pickerButton);
    ts.background = SkinInfo(p.timeBackground);
    ts.nDatePickerWidth = 90;
    ts.nHourWidth = 24;
    ts.nMinuteWidth = 24;
    ts.upButton = SkinInfo(p.timeUp);
    ts.downButton = SkinInfo(p.timeDown);
    ts.nGap1 = 4;
    ts.nGap2 = 4;

    tagISCONTROLSKIN& o = r.options;
    CopyText(o.szTitle, sizeof o.szTitle, "Search Option");
    CopyText(o.szTitleFace, sizeof o.szTitleFace, "Ms Sans Serif");
    o.nTitleHeight = 12;
    o.clrTitle = kPanelColours[4];
    o.nRowCount = 4;
    o.nRowHeight = 20;
    const char* labels[] = {"All", "Prealarm", "Sensor", "Motion"};
    for (int i = 0; i < 4; ++i)
    {
        CopyText(o.aszLabel[i], sizeof o.aszLabel[i], labels[i]);
        o.anCells[i] = r.nCameraCount;
        o.aCell[i] = SkinInfo(p.optionCell);
        o.aSelectAll[i] = SkinInfo(p.selectAll);
        o.aClear[i] = SkinInfo(p.clear);
        // Rows 0 to 3 take colours 8 to 11, the same ones as kinds 1 to 4 of the time line; the
        // selected colour 12 is that of kind 5. Changing one of these table entries changes both
        // places.
        o.aclrRow[i] = kPanelColours[8 + i];
        o.aclrSelected[i] = kPanelColours[12];
    }
    CopyText(o.szButtonFace, sizeof o.szButtonFace, "Ms Sans Serif");
    CopyText(o.szSelectAll, sizeof o.szSelectAll, "A");
    CopyText(o.szClear, sizeof o.szClear, "N");
    o.nButtonFontHeight = 10;
    o.further = SkinInfo(p.further);
    for (auto& piece : o.aFrame)
        piece = SkinInfo(p.optionFrame);

    const TIME_ZONE_INFORMATION zone = SiteZone();
    const CQRect& rc = m_pLayout->GetPanelRect();
    m_searchPanel.Create(CRect(rc.left, rc.top, rc.right, rc.bottom), info.get(), &m_imgBackground,
                         &m_imgButton, CQTime::GetTickCount(&zone), &zone, this);
    // If the panel has no window, the dialog goes on without it; later steps that move or repaint
    // the panel test its handle again.
    if (m_searchPanel.GetSafeHwnd())
    {
        m_searchPanel.SetDlgCtrlID(IDC_SEARCH_PANEL);
        m_searchPanel.EnableSelectedCamera(m_pConsole ? m_pConsole->GetExcludedCameraMask() : 0,
                                           FALSE);
        m_searchPanel.EnableWindow(TRUE);
    }
}

// Cuts the window to a shape whose right part stands higher than the rest. With a width of 300, a
// height of 200, a top line at 40 and a step of 100 by 30, the left part begins at y = 40 and the
// part from x = 200 on at y = 10. What lies outside the region is neither drawn nor clickable.
void CSearchDlg::UpdateWindowRegion()
{
    const CQRect& rc = m_pLayout->GetWindowRect();
    const COemSiteNSPos::Outline& o = m_pLayout->GetOutline();
    const LONG w = rc.Width(), h = rc.Height();
    const POINT corners[7] = {{0, o.nTopLine},
                              {w - o.nStepWidth, o.nTopLine},
                              {w - o.nStepWidth, o.nTopLine - o.nStepHeight},
                              {w, o.nTopLine - o.nStepHeight},
                              {w, h},
                              {0, h},
                              {0, o.nTopLine}};
    CRgn region;
    region.CreatePolygonRgn(corners, 7, WINDING);
    // The window owns the region once it is set.
    SetWindowRgn(HRGN(region.Detach()), TRUE);
}

// Makes a button on the first call and only moves it on later ones. A button whose bit is not
// shown is not created at all, so its entry in m_aButton has no window and users of the array must
// expect that.
void CSearchDlg::CreateSkinButton(Button b, const CQRect& cell, POINT place, int nKind,
                                  const char* pszToolTip, DWORD dwShowBit)
{
    if (!IsControlShown(dwShowBit))
        return;
    CExtButton& button = m_aButton[b];
    if (button.GetSafeHwnd())
    {
        // The cell and the kind are ignored for a button that exists. A button whose picture
        // changes must therefore be destroyed first, as the divide menu is, or given a new skin,
        // as the scale button is.
        button.SetWindowPos(nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        if (pszToolTip && std::strlen(pszToolTip) >= 2)
            button.SetToolTip(Text(pszToolTip));
        return;
    }
    tagBTNSKININFO info = SkinInfo(cell);
    const long style = nKind == KIND_TOGGLE ? 2 : 1;
    if (!button.CreateImageButton(WS_CHILD | WS_VISIBLE, style, &m_imgButton, &info, "Hide",
                                  nullptr, 0, 0, nullptr, this, this))
        return;
    // Control ids follow the Button enumeration, so moving an entry in it changes the ids of the
    // ones behind it.
    button.SetDlgCtrlID(int(IDC_BUTTON_FIRST + b));
    button.SetWindowPos(nullptr, place.x, place.y, cell.Width(), cell.Height(), SWP_NOZORDER);
    if (pszToolTip && std::strlen(pszToolTip) >= 2)
        button.SetToolTip(Text(pszToolTip));
}

// Makes or moves the buttons from the three tables. It runs again at each scale change, when the
// existing buttons are only placed anew and the divide menu button is replaced.
void CSearchDlg::LayoutButtons()
{
    auto make = [this](const ButtonSpec& s)
    {
        const CQRect& laid = m_pLayout->GetPlace(s.control);
        // A table place wins over the layout: the stop button goes to (816, 733) in either scale,
        // while the divide buttons follow the layout's corner.
        const POINT at = s.place.x < 0 ? POINT{laid.left, laid.top} : s.place;
        CreateSkinButton(s.button, m_pLayout->GetCell(s.control), at, s.nKind, s.pszToolTip,
                         s.dwShow);
    };
    for (const ButtonSpec& s : kDivideButtons)
        make(s);
    // The divide button takes the current division's cell: made again at every layout.
    if (m_aButton[BTN_DIVIDE_MENU].GetSafeHwnd())
        m_aButton[BTN_DIVIDE_MENU].DestroyWindow();
    const CQRect& menu = m_pLayout->GetPlace(COemSiteNSPos::NSP_DIVIDE_MENU);
    CreateSkinButton(BTN_DIVIDE_MENU, m_rcDivideCell, POINT{menu.left, menu.top}, KIND_PUSH,
                     "_IDS_DIVIDE_SET_CAPTION", SHOW_DIVIDE_MENU);
    for (const ButtonSpec& s : kPlayButtons)
        make(s);
    UpdateSaveRemoteSearchButton(FALSE);
    UpdateZoomModeButton(FALSE);
    for (const ButtonSpec& s : kToolButtons)
        make(s);
}

void CSearchDlg::CreateSkinSpin(Spin s)
{
    CQSpinCtrl& spin = m_aSpin[s];
    const SpinSpec& spec = kSpins[s];
    // A spinner is set up once. Later layouts leave it alone, which keeps its value, and its place
    // is the same in both scales because it comes from kSpins.
    if (spin.IsInitialized() || !spin.GetSafeHwnd())
        return;
    if (!IsControlShown(spec.dwShow))
    {
        // The placeholder is a real child window and would otherwise stay visible. It remains
        // uninitialised, so a later layout tries it again.
        spin.ShowWindow(SW_HIDE);
        return;
    }
    const COemSiteNSPos::SpinPos& pos = m_pLayout->GetSpin(spec.layout);
    // The values go by position, so the order must match the structure's. Background and number
    // cells are passed as their four edges, unlike SkinInfo, which passes width and height first.
    tagSPINSTYLE style{
        spec.nMin,           spec.nMax,          spec.nDefault,        spec.nStep,
        pos.background.left, pos.background.top, pos.background.right, pos.background.bottom,
        pos.number.left,     pos.number.top,     pos.number.right,     pos.number.bottom,
        spec.nFontHeight,    spec.nMode};
    spin.SetInitialData(&m_imgButton, style);
    constexpr long kArrowFlags = 0x41; // acts on press, repeats while held
    CRect upCell(pos.upCell), upPlace(pos.upPlace), downCell(pos.downCell),
        downPlace(pos.downPlace);
    // Each arrow names what it does: the smooth/sharp spinner's up arrow sharpens.
    CString upTip = Text(spec.pszUpTip), downTip = Text(spec.pszDownTip);
    // Both arrows share the flags and the repeat delay and differ in the TRUE or FALSE before the
    // tooltip, which tells the up arrow from the down arrow.
    spin.SetExtImgBtn(&m_imgButton, upCell, upPlace, kArrowFlags, spec.nRepeatDelay, TRUE, upTip);
    spin.SetExtImgBtn(&m_imgButton, downCell, downPlace, kArrowFlags, spec.nRepeatDelay, FALSE,
                      downTip);
    spin.SetWindowPos(nullptr, pos.place.left, pos.place.top, pos.place.Width(), pos.place.Height(),
                      SWP_NOZORDER);
    spin.ShowWindow(SW_SHOW);
}

void CSearchDlg::CreateSkinSlider(CImageSlider& slider, COemSiteNSPos::Slider which, long nMax,
                                  UINT nID, DWORD dwShowBit)
{
    // Created once like the spinners: a later layout neither moves the slider nor resets its
    // position.
    if (slider.GetSafeHwnd() || !IsControlShown(dwShowBit))
        return;
    const COemSiteNSPos::SliderPos& pos = m_pLayout->GetSlider(which);
    tagBTNSKININFO track = SkinInfo(pos.cells[COemSiteNSPos::NSP_TRACK]);
    tagBTNSKININFO start = SkinInfo(pos.cells[COemSiteNSPos::NSP_START_CAP]);
    tagBTNSKININFO end = SkinInfo(pos.cells[COemSiteNSPos::NSP_END_CAP]);
    tagBTNSKININFO thumb = SkinInfo(pos.cells[COemSiteNSPos::NSP_THUMB]);
    constexpr long kSliderStyle = 6;
    // When creation fails the slider stays without a window, and the next layout tries again
    // because of the handle test above.
    if (!slider.Create(kSliderStyle, &m_imgButton, &track, &start, &end, &thumb, nullptr, nullptr,
                       this))
        return;
    slider.SetDlgCtrlID(int(nID));
    slider.SetRange(0, nMax);
    slider.SetWindowPos(nullptr, pos.place.left, pos.place.top, pos.place.Width(),
                        pos.place.Height(), SWP_NOZORDER);
    constexpr DWORD kSliderRepeatDelay = 1000;
    slider.SetKeepDownDelay(kSliderRepeatDelay);
}

// Applies the current layout to the whole window: its size, the panel, the outline, then buttons,
// spinners and sliders. The layout must already be switched to the wanted scale, which ToggleScale
// does before calling this.
void CSearchDlg::LayoutControls()
{
    const CQRect& rc = m_pLayout->GetWindowRect();
    MoveWindow(rc.left, rc.top, rc.Width(), rc.Height());
    if (m_searchPanel.GetSafeHwnd())
    {
        const CQRect& panel = m_pLayout->GetPanelRect();
        m_searchPanel.MoveWindow(panel.left, panel.top, panel.Width(), panel.Height());
    }
    UpdateWindowRegion();
    LayoutButtons();
    // Has to run before the spinners are made, because CreateSkinSpin reads the place back from
    // the layout.
    for (int s = 0; s < SPIN_COUNT; ++s)
        m_pLayout->GetSpin(kSpins[s].layout).place = kSpins[s].place;
    for (Spin s : kSpinOrder)
        CreateSkinSpin(s);
    CreateSkinButton(BTN_IMAGE_UNDO, m_pLayout->GetCell(COemSiteNSPos::NSP_IMAGE_UNDO),
                     POINT{965, 435}, KIND_PUSH, "_IDS_I_SEARCH_TOOLTIP_ZOVIZE_UNDO", SHOW_IMAGE);
    // The ranges are those of the console's values: 0 to 30 for the skip count and 0 to 50 for the
    // delay step.
    CreateSkinSlider(m_sliderSkip, COemSiteNSPos::NSP_SLIDER_SKIP, 30, IDC_SLIDER_SKIP, SHOW_SKIP);
    CreateSkinSlider(m_sliderDelay, COemSiteNSPos::NSP_SLIDER_DELAY, 50, IDC_SLIDER_DELAY,
                     SHOW_DELAY);
    SetZoomedViewMode(TRUE);
    SetZoomedViewMode(FALSE);
}

// Switches between scale 0 and scale 1. The layout changes first, since the cells and places read
// afterwards depend on it.
void CSearchDlg::ToggleScale()
{
    if (m_nScale == 1)
    {
        m_pLayout->ScaleChange(0);
        m_nScale = 0;
    }
    else
    {
        m_pLayout->ScaleChange(1);
        m_nScale = 1;
    }
    // An existing button needs ChangeSkin, as CreateSkinButton would only move it and leave the
    // picture of the former scale.
    if (m_aButton[BTN_SCALE].GetSafeHwnd())
    {
        tagBTNSKININFO cell = SkinInfo(m_pLayout->GetScaleCell(m_nScale == 1 ? 1 : 0));
        m_aButton[BTN_SCALE].ChangeSkin(&cell);
    }
    else
    {
        const CQRect& place = m_pLayout->GetPlace(COemSiteNSPos::NSP_SCALE);
        CreateSkinButton(BTN_SCALE, m_pLayout->GetScaleCell(m_nScale == 1 ? 1 : 0),
                         POINT{place.left, place.top}, KIND_PUSH, "", SHOW_SCALE);
    }
    LayoutControls();
    CQThreadPlay* thread = PlayThread();
    // Comes after LayoutControls, which has just destroyed and remade the divide menu button;
    // disabling it earlier would be lost with the old button.
    if (m_searchPanel.IsIndexMode() || (thread && !thread->IsPossibleTimeChange()))
        EnableControlGroups(SHOW_DIVIDE_MENU, FALSE);
    const CRect buttons(710, 555, 910, 725);
    InvalidateRect(&buttons, FALSE);
    if (m_searchPanel.GetSafeHwnd())
        m_searchPanel.Invalidate(TRUE);
}

// ---- Painting ---------------------------------------------------------------------------------

void CSearchDlg::OnPaint()
{
    // Constructed even when there is no layout to draw: it validates the dirty area, and without
    // that Windows would keep sending paint messages.
    CPaintDC dc(this);
    if (!m_pLayout)
        return;
    const COemSiteNSPos::Background& b = m_pLayout->GetBackground();
    auto piece = [&](const CQRect& cell, LONG x, LONG y)
    { m_imgBackground.Draw(x, y, cell.left, cell.top, cell.Width(), cell.Height(), &dc); };
    piece(b.base, b.baseAt.x, b.baseAt.y);
    // Repeats one strip downwards: with a height of 10, a start at y = 100 and a count of 3, it is
    // drawn at 100, 110 and 120. The loop after it does the same to the right.
    for (int i = 0; i < b.nFillDown; ++i)
        piece(b.fillDown, b.fillDownAt.x, b.fillDownAt.y + i * b.fillDown.Height());
    for (int i = 0; i < b.nFillAcross; ++i)
        piece(b.fillAcross, b.fillAcrossAt.x + i * b.fillAcross.Width(), b.fillAcrossAt.y);

    const BYTE charset = ::GetACP() == kJapaneseCodePage ? SHIFTJIS_CHARSET : ANSI_CHARSET;
    CFont font;
    font.CreateFont(kLabelHeight, 0, 0, 0, kLabelWeight, FALSE, FALSE, FALSE, charset,
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                    "Arial");
    CFont* old = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kLabelColour);
    const POINT skip = m_pLayout->GetSlider(COemSiteNSPos::NSP_SLIDER_SKIP).label;
    const POINT delay = m_pLayout->GetSlider(COemSiteNSPos::NSP_SLIDER_DELAY).label;
    if (IsControlShown(SHOW_SKIP))
        dc.TextOut(skip.x, skip.y, m_strSkipLabel);
    if (IsControlShown(SHOW_DELAY))
        dc.TextOut(delay.x, delay.y, m_strDelayLabel);
    // The old font goes back before the local one is destroyed, as a font must not be deleted
    // while it is selected in a device context.
    dc.SelectObject(old);
    PaintPlayPosition(dc);
}

void CSearchDlg::PaintPlayPosition(CDC& dc)
{
    // The play position in the site's time, with its seconds: the pictures' own stamps may lie
    // under this window.
    if (!m_pConsole)
        return;
    const CQTime time = m_pConsole->GetSearchPlayTime();
    const TIME_ZONE_INFORMATION zone = SiteZone();
    SYSTEMTIME local{};
    // With no position yet, or one that cannot be put into local time, only the background shows.
    if (time.IsNull() || !time.GetLocalSystemTime(&zone, &local, nullptr))
        return;
    char date[32], clock[32];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", local.wYear, local.wMonth, local.wDay);
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", local.wHour, local.wMinute, local.wSecond);
    CFont font;
    font.CreateFont(kPlayPositionHeight, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET,
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                    "Arial");
    CFont* old = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kLabelColour);
    RECT rcDate = m_pConsole->GetProfileArea(CSearchConsole::AREA_PLAY_DATE);
    RECT rcTime = m_pConsole->GetProfileArea(CSearchConsole::AREA_PLAY_TIME);
    dc.DrawText(date, -1, &rcDate, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc.DrawText(clock, -1, &rcTime, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc.SelectObject(old);
}

void CSearchDlg::InvalidatePlayPosition()
{
    if (!m_pConsole || !GetSafeHwnd())
        return;
    // These must stay the same two areas PaintPlayPosition draws into, or old digits would remain
    // on the screen.
    const RECT date = m_pConsole->GetProfileArea(CSearchConsole::AREA_PLAY_DATE);
    const RECT time = m_pConsole->GetProfileArea(CSearchConsole::AREA_PLAY_TIME);
    // Erased: the digits are drawn over the background, not over the last ones.
    InvalidateRect(&date, TRUE);
    InvalidateRect(&time, TRUE);
}

void CSearchDlg::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CDialog::OnShowWindow(bShow, nStatus);
    // The message can arrive while the dialog is still being set up and its controls do not exist
    // yet; OnInitDialog restores the state itself once they do.
    if (m_bInitialised)
        RestoreFromConsole();
    if (m_pConsole)
        m_pConsole->OnSearchWindowShown(bShow);
}

// ---- Day and month loading --------------------------------------------------------------------

TIME_ZONE_INFORMATION CSearchDlg::SiteZone() const
{
    // The played site's zone, or the station's own when no site information is at hand. It is
    // returned by value, so the callers' copies do not depend on the site staying open.
    TIME_ZONE_INFORMATION zone{};
    if (const CQIFManager* info = m_pConsole ? m_pConsole->GetSearchSiteInfo() : nullptr)
        zone = info->GetTimeZoneInfo();
    else
        ::GetTimeZoneInformation(&zone);
    return zone;
}

CQThreadPlay* CSearchDlg::PlayThread() const
{
    return m_pConsole ? m_pConsole->GetCurrentPlayThread() : nullptr;
}

// Shows a new day: empties the time line, sets the date, and leaves the records to the loader. The
// answer comes back through OnLoaded to OnDayLoaded, so the method returns before any mark is
// shown.
void CSearchDlg::SetSearchDay(CQTime time)
{
    // The time line stands empty until the site's answer for the day comes.
    m_searchPanel.ClearData();
    m_searchPanel.ComputeData();
    // Asks for the month's recorded days only when this time lies in another month than the
    // console's play position, so it matters whether the caller has already moved that position.
    UpdateMonthMarks(time, FALSE);
    const TIME_ZONE_INFORMATION zone = SiteZone();
    SYSTEMTIME local{};
    time.GetLocalSystemTime(&zone, &local, nullptr);
    m_searchPanel.SetDate(local.wYear, local.wMonth, local.wDay);
    CQTime dayStart, dayEnd;
    time.GetLocalDayZone(&zone, &dayStart, &dayEnd);
    auto* remote = dynamic_cast<CPlayThreadZidiruRemote*>(PlayThread());
    // Makes older requests out of date: if request 4 is still running when request 5 is made, the
    // answer numbered 4 no longer matches m_nDaySequence and OnLoaded drops it.
    const ULONG sequence = ++m_nDaySequence;
    if (!m_pLoader)
        return;
    // Only the site's play thread has a day summary: the others leave the time line bare.
    if (remote)
        ShowDayWaitPopup();
    // The job runs on the loader's thread, so it may touch the result and the play thread but no
    // control of this window. It is sent without a remote play thread too; the day then arrives as
    // a success with no marks and takes the same path.
    m_pLoader->Request(CSearchDayLoader::KIND_DAY, sequence, dayStart,
                       [remote](CSearchDayLoader::Result& r)
                       {
                           if (!remote)
                               return 0;
                           return remote->RunIntelliSearch(
                               r.time,
                               [&r](int kind, int camera, const CQTime& minute, int value)
                               {
                                   // Further records are dropped at 1500 * 32 = 48000, which
                                   // bounds the memory whatever the site sends.
                                   if (r.marks.size() < CSearchDayLoader::MAX_MARKS)
                                       r.marks.push_back({kind, camera, minute, value});
                               },
                               &r.bTimedOut);
                       });
}

void CSearchDlg::ShowDayWaitPopup()
{
    if (m_bDayWaitPopup || !m_pConsole)
        return;
    const std::string clip = m_pConsole->GetSearchWorkingFolder() + "\\Data\\findcomp.avi";
    // Remembers whether the popup is this window's. The console has only one and refuses when
    // another is up; the flag then stays FALSE and HideDayWaitPopup leaves the other popup alone.
    m_bDayWaitPopup =
        m_pConsole->ShowSearchWaitPopup(this, "Downloading search data...", clip.c_str());
}

void CSearchDlg::HideDayWaitPopup()
{
    if (!m_bDayWaitPopup)
        return;
    // Cleared before the console is called, so a further call, from a later answer or the
    // destructor, does nothing.
    m_bDayWaitPopup = FALSE;
    if (m_pConsole)
        m_pConsole->HideSearchWaitPopup();
}

void CSearchDlg::UpdateMonthMarks(CQTime time, BOOL bForce)
{
    const TIME_ZONE_INFORMATION zone = SiteZone();
    SYSTEMTIME wanted{}, shown{};
    time.GetLocalSystemTime(&zone, &wanted, nullptr);
    const CQTime playTime = m_pConsole ? m_pConsole->GetSearchPlayTime() : CQTime();
    playTime.GetLocalSystemTime(&zone, &shown, nullptr);
    // Without force nothing is asked for the month of the play position: moving from 5 to 20 March
    // sends no request, moving from 31 March to 1 April does.
    if (!bForce && wanted.wYear == shown.wYear && wanted.wMonth == shown.wMonth)
        return;
    CQTime month;
    // A time that cannot be turned back from the site's local fields sends no request, and the
    // marks stay as they are.
    if (!month.SetLocalTime(wanted.wYear, wanted.wMonth, wanted.wDay, wanted.wHour, wanted.wMinute,
                            wanted.wSecond, 0, &zone, 1))
        return;
    // Every play thread knows its source's recorded days: a site's or a data set's.
    auto* thread = dynamic_cast<CPlayThreadControl*>(PlayThread());
    if (!thread || !m_pLoader)
        return;
    m_pLoader->Request(CSearchDayLoader::KIND_MONTH, ++m_nMonthSequence, month,
                       [thread](CSearchDayLoader::Result& r)
                       {
                           DWORD days = 0;
                           // The query itself runs on the play thread while the loader's thread
                           // waits for it. The wait has no time limit because the inner function
                           // writes to days and reads r, both of which must still exist when it
                           // runs.
                           const int result = thread->RunOnPlayThread(
                               [&] { return thread->GetMonthInDay(r.time, 0, &days); },
                               [](HANDLE hDone) { WaitForSingleObject(hDone, INFINITE); });
                           r.dwDays = days;
                           return result;
                       });
}

// Takes a late answer to the console's own question. It counts only if its month is still the
// marked one; after the window has moved from March 2024 (24290) to April (24291), days for March
// are ignored.
void CSearchDlg::SetMonthDays(const CQTime& month, DWORD dwDays)
{
    const TIME_ZONE_INFORMATION zone = SiteZone();
    SYSTEMTIME local{};
    if (month.GetLocalSystemTime(&zone, &local, nullptr) &&
        m_nMarkedMonth == local.wYear * 12 + local.wMonth - 1)
        MarkMonth(local.wYear, local.wMonth, dwDays);
}

// Passes one record to the panel's list for its kind. A null minute or a camera outside 0 to 31 is
// skipped, and the answer is 1 in either case, so one bad record does not stop the rest.
int CSearchDlg::OnDayMark(int nKind, int nCamera, const CQTime* pMinute, int nValue)
{
    if (!pMinute || nCamera < 0 || nCamera >= kCameras)
        return 1;
    // For kinds 0 and 1 the value only says whether there is a record, and 0 adds nothing. Kinds 2
    // and 3 hand the value on, a zero included. Unknown kinds are ignored.
    switch (nKind)
    {
        case 0:
            if (nValue != 0)
                m_searchPanel.AddNormalData(nCamera, *pMinute);
            break;
        case 1:
            if (nValue != 0)
                m_searchPanel.AddPrealarmData(nCamera, *pMinute);
            break;
        case 2:
            m_searchPanel.AddSensorData(nCamera, *pMinute, DWORD(nValue));
            break;
        case 3:
            m_searchPanel.AddMotionData(nCamera, *pMinute, DWORD(nValue));
            break;
        default:
            break;
    }
    return 1;
}

void CSearchDlg::MarkMonth(int nYear, int nMonth, DWORD dwDays)
{
    // The marks are replaced, not added to, so a mask of 0 leaves the calendar bare. Bit d - 1
    // stands for day d: mask 0x5 marks days 1 and 3.
    m_searchPanel.ClearDateMark();
    for (int d = 1; d <= 31; ++d)
        if (dwDays & (1u << (d - 1)))
            m_searchPanel.AddDateMark(UINT(nYear), UINT(nMonth), UINT(d));
}

// Fetches the answer a posted message announced. The sequence number is read from the answer
// rather than from the message, because a newer answer may have replaced it in the slot meanwhile;
// the second message then finds nothing to take and ends here.
LRESULT CSearchDlg::OnLoaded(WPARAM wParam, LPARAM)
{
    if (!m_pLoader || wParam >= CSearchDayLoader::KINDS)
        return 0;
    CSearchDayLoader::Result result;
    const auto kind = CSearchDayLoader::Kind(wParam);
    if (!m_pLoader->Take(kind, &result))
        return 0;
    if (kind == CSearchDayLoader::KIND_DAY)
    {
        if (result.nSequence == m_nDaySequence) // an older day's answer is dropped
            OnDayLoaded(result);
    }
    else if (result.nSequence == m_nMonthSequence)
        OnMonthLoaded(result);
    return 0;
}

void CSearchDlg::OnDayLoaded(CSearchDayLoader::Result& result)
{
    // Taken down first, so that it is not still up behind the message box at the end.
    HideDayWaitPopup();
    m_nLastDayResult = result.nResult;
    m_nLastDayMarks = result.marks.size();
    // Records are added to what the panel holds, so it is emptied first, and ComputeData runs once
    // after the last of them.
    m_searchPanel.ClearData();
    for (const CSearchDayLoader::Mark& mark : result.marks)
        OnDayMark(mark.nKind, mark.nCamera, &mark.minute, mark.nValue);
    m_searchPanel.ComputeData();
    // In index mode the panel's own camera choice is passed to the console and applied now that
    // the day's records are in.
    if (m_searchPanel.IsIndexMode() && m_pConsole)
    {
        m_pConsole->SetSearchCameraMask(m_searchPanel.GetSelectedCamera());
        ApplyCameraSelection();
    }
    // Comes after ComputeData, so the play thread gets the minutes of the new day and not of the
    // one before.
    if (CQThreadPlay* thread = PlayThread())
        thread->ISearchSetActiveMinute(m_searchPanel.GetActiveMinutes());
    // Counted before the message box, which handles further messages while it is open. Keep the
    // box as the last step, as another answer may be processed during it.
    ++m_nDayLoads;
    // A site that could not answer is said, not left as an empty time line; a search ended
    // meanwhile (its play thread gone) has no one to tell.
    if (result.nResult != 0 && result.nResult != CQThreadPlay::RESULT_STOPPED)
        AfxMessageBox(CLangManager::LoadString(result.bTimedOut ? "_IDS_MSG_IDX_TIMEOUT"
                                                                : "_IDS_MSG_IDX_CHECK"),
                      MB_OK | MB_ICONEXCLAMATION);
}

void CSearchDlg::OnMonthLoaded(const CSearchDayLoader::Result& result)
{
    // Failed answers are counted as well, so the number tells how many answers came, not how many
    // months were marked.
    ++m_nMonthLoads;
    // A month the site could not answer keeps the marks shown.
    if (result.nResult != 0)
        return;
    const TIME_ZONE_INFORMATION zone = SiteZone();
    SYSTEMTIME local{};
    if (!result.time.GetLocalSystemTime(&zone, &local, nullptr))
        return;
    MarkMonth(local.wYear, local.wMonth, result.dwDays);
    // Keeps the marked month in step with the marks, so that SetMonthDays accepts answers for this
    // month from now on.
    m_nMarkedMonth = local.wYear * 12 + local.wMonth - 1;
}

// Finds which button a notification came from by its window. The handle test is needed because a
// button that was never created also has a null handle and would match a null argument;
// BUTTON_COUNT means none.
CSearchDlg::Button CSearchDlg::ButtonOf(HWND hWnd) const
{
    for (int b = 0; b < BTN_CREATED; ++b)
        if (hWnd && m_aButton[b].GetSafeHwnd() == hWnd)
            return Button(b);
    return BUTTON_COUNT;
}
