// The search window's display, image and tool controls: the tool buttons, the screen division
// and its popup, panorama, zoom, the image-adjust spinners and the enabling of control groups.
#include "search/SearchDlg.h"

#include "lang/LangManager.h"
#include "live/DDrawRenderer.h"
#include "live/DisplayManager.h"
#include "live/PopupButtonMenu.h"
#include "live/VideoViewDlg.h"
#include "playengine/QThreadPlay.h"
#include "search/BookmarkDlg.h"
#include "search/BookmarkHost.h"
#include "search/SearchConsole.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"

#include <algorithm>
#include <functional>

namespace
{
using Button = CSearchDlg::Button;
using Spin = CSearchDlg::Spin;

// The controls of one group; a group is named by its show bit. The lists end at the first
// BUTTON_COUNT or SPIN_COUNT.
constexpr int kMaxGroupControls = 8;
// Both lists need their end mark: entries left out are zero, which is an ordinary enumerator and
// not the end. The play buttons and the image spinners fill eight places with their mark, so a
// further control there needs a larger kMaxGroupControls.
struct ControlGroup
{
    DWORD dwBit;
    Button aButtons[kMaxGroupControls];
    Spin aSpins[kMaxGroupControls];
};
constexpr Button B_END = CSearchDlg::BUTTON_COUNT;
constexpr Spin S_END = CSearchDlg::SPIN_COUNT;
// BTN_DIVIDE_MENU stands in two groups, so it can be switched alone or with the fixed division
// buttons. The SKIP and DELAY sliders have no row; EnableControlGroups handles them by themselves.
constexpr ControlGroup kGroups[] = {
    {CSearchDlg::SHOW_DIVIDE,
     {CSearchDlg::BTN_DIVIDE16, CSearchDlg::BTN_DIVIDE9, CSearchDlg::BTN_DIVIDE4,
      CSearchDlg::BTN_DIVIDE_MENU, B_END},
     {S_END}},
    {CSearchDlg::SHOW_DIVIDE_MENU, {CSearchDlg::BTN_DIVIDE_MENU, B_END}, {S_END}},
    {CSearchDlg::SHOW_PLAY,
     {CSearchDlg::BTN_STOP, CSearchDlg::BTN_PREVIOUS, CSearchDlg::BTN_PLAY, CSearchDlg::BTN_NEXT,
      CSearchDlg::BTN_LAST, CSearchDlg::BTN_FIRST, CSearchDlg::BTN_BPLAY, B_END},
     {S_END}},
    {CSearchDlg::SHOW_ZOOM_SPIN, {B_END}, {CSearchDlg::SPIN_ZOOM, S_END}},
    {CSearchDlg::SHOW_AUDIO, {CSearchDlg::BTN_AUDIO, B_END}, {S_END}},
    {CSearchDlg::SHOW_SAVE_REMOTE, {CSearchDlg::BTN_SAVE_REMOTE, B_END}, {S_END}},
    {CSearchDlg::SHOW_BACKUP, {CSearchDlg::BTN_BACKUP, B_END}, {S_END}},
    {CSearchDlg::SHOW_PRINT, {CSearchDlg::BTN_PRINT, B_END}, {S_END}},
    {CSearchDlg::SHOW_EXIT, {CSearchDlg::BTN_EXIT, B_END}, {S_END}},
    {CSearchDlg::SHOW_SCALE, {CSearchDlg::BTN_SCALE, B_END}, {S_END}},
    {CSearchDlg::SHOW_IMAGE,
     {CSearchDlg::BTN_IMAGE_UNDO, B_END},
     {CSearchDlg::SPIN_BRIGHTNESS, CSearchDlg::SPIN_CONTRAST, CSearchDlg::SPIN_NOISE,
      CSearchDlg::SPIN_DESKEW, CSearchDlg::SPIN_GAMMA, CSearchDlg::SPIN_SHARPNESS,
      CSearchDlg::SPIN_ROTATION, S_END}},
    {CSearchDlg::SHOW_BOOKMARK, {CSearchDlg::BTN_BOOKMARK, B_END}, {S_END}},
    {CSearchDlg::SHOW_REFRESH, {CSearchDlg::BTN_REFRESH, B_END}, {S_END}},
    {CSearchDlg::SHOW_ZOOM_MODE, {CSearchDlg::BTN_ZOOM_MODE, B_END}, {S_END}},
    {CSearchDlg::SHOW_PANORAMA, {CSearchDlg::BTN_PANORAMA, B_END}, {S_END}},
    {CSearchDlg::SHOW_TIME, {B_END}, {CSearchDlg::SPIN_HOUR, CSearchDlg::SPIN_MINUTE, S_END}},
};

// The video view's image commands of the spinners' arrows (0: the arrow does nothing).
struct ImageCommand
{
    int nSpinID;
    int nUp;
    int nDown;
};
// OnImageSpin picks a row by the spinner's ID. The 0 in the rotation row means that its down arrow
// sends the view no command.
constexpr ImageCommand kImageCommands[] = {
    {CSearchDlg::IDC_SPIN_BRIGHTNESS, 1011, 1012}, {CSearchDlg::IDC_SPIN_CONTRAST, 1014, 1015},
    {CSearchDlg::IDC_SPIN_NOISE, 1017, 1018},      {CSearchDlg::IDC_SPIN_DESKEW, 1029, 1030},
    {CSearchDlg::IDC_SPIN_GAMMA, 1026, 1027},      {CSearchDlg::IDC_SPIN_SHARPNESS, 1023, 1020},
    {CSearchDlg::IDC_SPIN_ROTATION, 1032, 0},
};
constexpr int kArrowUp = 1;
// Back to the unenhanced picture.
constexpr int kImageUndo = CVideoViewDlg::ENHANCE_RESTORE;
// The order in which the image spinners go back to their defaults.
constexpr Spin kImageResetOrder[] = {CSearchDlg::SPIN_GAMMA,      CSearchDlg::SPIN_DESKEW,
                                     CSearchDlg::SPIN_NOISE,      CSearchDlg::SPIN_CONTRAST,
                                     CSearchDlg::SPIN_BRIGHTNESS, CSearchDlg::SPIN_SHARPNESS,
                                     CSearchDlg::SPIN_ROTATION};

// The divisions the popup offers and the cameras each shows.
struct Division
{
    int n;
    DWORD dwCameras;
};
// Each mask has the low n bits set, so 9 gives 0x1FF. Division 36 has more tiles than a DWORD has
// bits and takes all 32 cameras. CreateDivideMenu's list of offered divisions follows this order.
constexpr Division kDivisions[] = {{4, 0xF}, {9, 0x1FF}, {16, 0xFFFF}, {36, 0xFFFFFFFF}};
constexpr int kDivideMenuCapacity = 6;
// The renderer must fit this many tiles of this size for a division.
constexpr int kTileWidth = 320;
constexpr int kTileHeight = 240;
// The divisions that have a cell of their own on the divide button.
constexpr int kDivideCells[] = {4, 6, 9, 10, 13, 16, 36};

// The zoom mode is the index into this list, so its order and its length must agree with the modes
// and with kZoomModes.
const char* const kZoomModeTips[] = {"_IDS_I_SEARCH_TOOLTIP_ZOOMIN",
                                     "_IDS_I_SEARCH_TOOLTIP_ZOOMOUT",
                                     "_IDS_I_SEARCH_TOOLTIP_ZOOMDRAG"};
constexpr int kZoomModes = 3;
// The buttons whose cell follows a state are placed here.
constexpr POINT kZoomModePlace{932, 508};
constexpr POINT kSaveRemotePlace{980, 560};

constexpr int kCameras = 32;
constexpr DWORD kAllCameras = 0xFFFFFFFF;

tagBTNSKININFO CellInfo(const CQRect& cell)
{
    // The skin takes width and height first and the corner after them, not the four edges of the
    // rectangle.
    return tagBTNSKININFO{cell.Width(), cell.Height(), cell.left, cell.top};
}

DWORD DivisionCameras(int n)
{
    for (const Division& d : kDivisions)
        if (d.n == n)
            return d.dwCameras;
    // 0 marks a division that is not in the table; OnDivideMenuItem and SetDivideMode both refuse
    // such a number.
    return 0;
}

// The current site's model code (0 when there is none).
int CurrentSiteModel()
{
    // The lock object lives to the end of the function, so the slot, the pointer and the model are
    // read under it and nothing but a plain number leaves.
    CSessionPoolLock pool;
    const int slot = g_nCurrentSite;
    // The slot is checked against both ends of the array before it is used, so a negative slot
    // gives no site and the model 0.
    const CSiteContext* site = slot >= 0 && slot < MAX_SITE_SLOTS ? g_apSiteContext[slot] : nullptr;
    return site ? site->m_nSiteModel : 0;
}

// The folder the played site's bookmarks are kept in: the connected site's own folder; without
// a site (a local data set played) the remote folder itself, shared by all local data sets.
std::string BookmarkFolderOfCurrentSite(const std::string& strWorkingFolder)
{
    CSessionPoolLock pool;
    // All three conditions are needed: a connection whose site code is empty is treated like no
    // site and gets the shared folder.
    if (g_pServiceManager && g_pServiceManager->IsConnected() &&
        !g_pServiceManager->GetSiteCode().empty())
        return g_pServiceManager->GetRemoteFolder();
    return strWorkingFolder + "\\remote\\";
}

// The bookmark dialog's view of the search window: the console's play position in the played
// site's zone, and a move of playback to a bookmark.
class CSearchBookmarkHost : public CBookmarkHost
{
public:
    // The console is held by reference and must outlive the host, while the zone and the folder
    // are copies fixed at the moment the dialog opens.
    CSearchBookmarkHost(CSearchConsole& console, const TIME_ZONE_INFORMATION& zone,
                        std::string folder, std::function<void(const CQTime&)> goTo)
        : m_console(console), m_zone(zone), m_folder(std::move(folder)), m_goTo(std::move(goTo))
    {
    }
    CQTime GetPlayTime() override { return m_console.GetSearchPlayTime(); }
    void GetPlaySiteTimeZone(TIME_ZONE_INFORMATION* pZone) override { *pZone = m_zone; }
    std::string GetBookmarkFolder() override { return m_folder; }
    // The function passed to the constructor must not be empty, as calling an empty std::function
    // throws.
    void GoToBookmark(const CQTime& time) override { m_goTo(time); }

private:
    CSearchConsole& m_console;
    TIME_ZONE_INFORMATION m_zone;
    std::string m_folder;
    std::function<void(const CQTime&)> m_goTo;
};
} // namespace

// ---- Buttons ----------------------------------------------------------------------------------

void CSearchDlg::OnToolButton(Button b)
{
    // The divide popup opens above its button; any other button closes it.
    if (b == BTN_DIVIDE_MENU)
        ShowDivideMenu();
    else if (m_pDivideMenu && m_pDivideMenu->GetSafeHwnd())
        m_pDivideMenu->ShowWindow(SW_HIDE);
    switch (b)
    {
        case BTN_HIDE:
            ShowWindow(SW_HIDE);
            ShowOptionPanel(FALSE);
            break;
        case BTN_DIVIDE4:
        case BTN_DIVIDE9:
        case BTN_DIVIDE16:
            // SetDivideMode may refuse the division or have cameras dropped. The call after it
            // therefore sets the panel to what the console really holds.
            SetDivideMode(b == BTN_DIVIDE4 ? 4 : b == BTN_DIVIDE9 ? 9 : 16);
            SelectConsoleCameras();
            break;
        case BTN_SAVE_REMOTE:
            UpdateSaveRemoteSearchButton(TRUE);
            break;
        case BTN_BOOKMARK:
            OpenBookmarks();
            break;
        case BTN_SCALE:
            ToggleScale();
            break;
        case BTN_EXIT:
            OnExit();
            break;
        case BTN_ZOOM_MODE:
            UpdateZoomModeButton(TRUE);
            break;
        case BTN_REFRESH:
            if (m_pConsole)
                SetSearchDay(m_pConsole->GetSearchPlayTime());
            break;
        case BTN_PANORAMA:
            TogglePanorama();
            break;
        case BTN_IMAGE_UNDO:
            RunImageCommand(kImageUndo);
            break;
        default: // the play buttons press the console's (OnButtonNotify)
            break;
    }
}

void CSearchDlg::ShowDivideMenu()
{
    // The popup object can exist without a window when its creation failed, so the window is
    // tested as well as the pointer.
    if (!m_pDivideMenu || !m_pDivideMenu->GetSafeHwnd() || !m_pLayout)
        return;
    POINT at = m_pLayout->GetDivideMenuPoint();
    // The layout gives the point in this window's client coordinates, while the popup is placed on
    // the screen.
    ClientToScreen(&at);
    m_pDivideMenu->ShowAbove(at.x, at.y, FALSE);
}

void CSearchDlg::SelectConsoleCameras()
{
    if (m_pConsole)
        m_searchPanel.SetSelectedCamera(m_pConsole->GetSearchCameraMask(), TRUE);
}

void CSearchDlg::OpenBookmarks()
{
    if (!m_pConsole)
        return;
    // The host is a local object the dialog points to. That holds because DoModal below returns
    // only after the dialog has closed.
    CSearchBookmarkHost host(*m_pConsole, SiteZone(),
                             BookmarkFolderOfCurrentSite(m_pConsole->GetSearchWorkingFolder()),
                             [this](const CQTime& time)
                             {
                                 // The day is set before the time, so the time line already
                                 // belongs to the bookmark's day when the position is placed on
                                 // it; the jump then moves the play thread, cut to the full
                                 // minute.
                                 SetSearchDay(time);
                                 SetCurrentTime(time, FALSE);
                                 JumpToTime(time, TRUE);
                             });
    // The video view takes no clicks while the dialog is open.
    CVideoViewDlg* view = VideoView();
    // The state is remembered so that a view which was already disabled is not enabled when the
    // dialog closes.
    const BOOL viewEnabled = view && view->GetSafeHwnd() ? view->IsWindowEnabled() : FALSE;
    if (viewEnabled)
        view->EnableWindow(FALSE);
    CBookmarkDlg dlg(&host, this);
    dlg.DoModal();
    // The dialog ran its own message loop, so the view's window is tested again before it is
    // enabled.
    if (viewEnabled && view->GetSafeHwnd())
        view->EnableWindow(TRUE);
}

void CSearchDlg::OnExit()
{
    // Panorama is left before the window goes, so the view and the console do not keep its mode.
    // The check is cleared first because TogglePanorama acts on it.
    if (m_aButton[BTN_PANORAMA].GetCheck())
    {
        m_aButton[BTN_PANORAMA].SetCheck(0);
        TogglePanorama();
    }
    ShowWindow(SW_HIDE);
    // The flag is set before the console is told to close, so code run by that press already finds
    // it set.
    m_bExit = TRUE;
    if (m_pConsole)
        m_pConsole->PressConsoleButton(CONSOLE_CLOSE);
}

// ---- Division and panorama --------------------------------------------------------------------

void CSearchDlg::CreateDivideMenu()
{
    if (!m_pLayout)
        return;
    m_pDivideMenu = std::make_unique<CPopupButtonMenu>(this);
    const CQRect& cell = m_pLayout->GetInitialDivideCell();
    // If this fails, the popup object remains without a window; its users test for the window
    // before they show or hide it.
    if (!m_pDivideMenu->Create(kDivideMenuCapacity, cell.Width(), cell.Height(), this, 0,
                               CPopupButtonMenu::kHideAfterChoice))
        return;
    const int model = CurrentSiteModel();
    const bool all = m_pConsole && m_pConsole->SupportsAllCameras();
    // The entries match kDivisions by position. Without a site the model is 0 and just 4 is
    // offered; 1008 adds 9, 1016 adds 16, and 1032 adds 36 as well if the console supports all
    // cameras.
    const bool offered[] = {true, model == 1008 || model == 1016 || model == 1032,
                            model == 1016 || model == 1032, model == 1032 && all};
    for (size_t i = 0; i < std::size(kDivisions); ++i)
        if (offered[i])
            m_pDivideMenu->AddItem(&m_imgButton, m_pLayout->GetDivideCell(kDivisions[i].n), 1,
                                   kDivisions[i].n);
}

LRESULT CSearchDlg::OnDivideMenuItem(WPARAM, LPARAM lParam)
{
    const int n = int(lParam);
    // The number is the one AddItem was given for the item, and an unknown one is dropped before
    // anything changes.
    if (DivisionCameras(n) == 0)
        return 0;
    SetDivideMode(n);
    SelectConsoleCameras();
    ShowDivideOnButton(n);
    return 0;
}

void CSearchDlg::SetDivideMode(int nDivision)
{
    const DWORD cameras = DivisionCameras(nDivision);
    // The renderer is asked before any state changes, so a division it cannot fit leaves the view
    // and the console as they were.
    if (cameras == 0 || !DDrawCanFitTiles(nDivision, kTileWidth, kTileHeight))
        return;
    CQThreadPlay* thread = PlayThread();
    if (thread && !thread->IsPossibleTimeChange())
        return;
    CVideoViewDlg* view = VideoView();
    if (view)
    {
        // The view receives the division together with the mark that it changed, before
        // ApplyCameraSelection at the end has the display redrawn.
        view->m_nDivision = nDivision;
        view->m_bDivisionChanged = 1;
    }
    if (!m_pConsole)
        return;
    // In panorama a division changes how many tiles are shown, not which camera is played, so just
    // the panorama mask follows.
    if (view && view->m_nPanoramaMode)
        m_pConsole->SetPanoramaCameraMask(cameras);
    else
    {
        // Cameras that may not be chosen drop out: the panel's choice is the console's.
        m_searchPanel.SetSelectedCamera(cameras, TRUE);
        const DWORD chosen = m_searchPanel.GetSelectedCamera();
        // Both masks get the same filtered choice, so the panorama mask holds no camera that the
        // panel refused.
        m_pConsole->SetSearchCameraMask(chosen);
        m_pConsole->SetPanoramaCameraMask(chosen);
        m_pConsole->ApplyPlayCameras();
        SetZoomedViewMode(FALSE);
    }
    ApplyCameraSelection();
}

void CSearchDlg::ShowDivideOnButton(int nDivision)
{
    // A division without a cell of its own leaves the button's picture as it is.
    if (!m_pLayout || std::find(std::begin(kDivideCells), std::end(kDivideCells), nDivision) ==
                          std::end(kDivideCells))
        return;
    // The cell is stored even if the button has no window yet; the skin changes when there is one.
    m_rcDivideCell = m_pLayout->GetDivideCell(nDivision);
    if (m_aButton[BTN_DIVIDE_MENU].GetSafeHwnd())
    {
        tagBTNSKININFO info = CellInfo(m_rcDivideCell);
        m_aButton[BTN_DIVIDE_MENU].ChangeSkin(&info);
    }
}

void CSearchDlg::TogglePanorama()
{
    // The button's check is the input and not the result: code that wants a given state sets the
    // check first and then calls this method.
    const BOOL on = m_aButton[BTN_PANORAMA].GetCheck() != 0;
    CVideoViewDlg* view = VideoView();
    if (view)
        view->m_nPanoramaMode = on ? 1 : 0;
    if (!m_pConsole)
        return;
    if (on)
    {
        const DWORD excluded = m_pConsole->GetExcludedCameraMask();
        int first = 0;
        // This finds the lowest camera that is not excluded: a mask of 0x3 gives camera 2. The
        // bound is tested first, so there is never a shift by 32.
        while (first < kCameras && (excluded >> first) & 1u)
            ++first;
        if (first == kCameras)
        {
            // Every camera is excluded: no panorama.
            m_aButton[BTN_PANORAMA].SetCheck(0);
            if (view)
                view->m_nPanoramaMode = 0;
            return;
        }
        SetZoomedViewMode(FALSE);
        if (view)
            view->ClearPlaybackTiles(TRUE);
        // Panorama plays one camera, so camera 2 gives the mask 0x4. The mask must be stored
        // before the two calls below, which both read it from the console.
        m_pConsole->SetSearchCameraMask(1u << first);
        ApplyCameraSelection();
        SelectConsoleCameras();
        return;
    }
    if (view)
        view->ClearPlaybackTiles(FALSE);
    // Leaving panorama empties the selection before ApplyPlayCameras runs, so the single panorama
    // camera is not carried over, and the divide button goes back to its cell for 4.
    m_pConsole->SetSearchCameraMask(0);
    m_pConsole->ApplyPlayCameras();
    ShowDivideOnButton(4);
}

// ---- Zoom -------------------------------------------------------------------------------------

void CSearchDlg::UpdateZoomModeButton(BOOL bAdvance)
{
    // The mode runs 0, 1, 2 and back to 0. It advances even without a layout, in which case just
    // the button's picture is left alone.
    if (bAdvance)
        m_wZoomMode = WORD((m_wZoomMode + 1) % kZoomModes);
    if (!m_pLayout)
        return;
    const CQRect& cell = m_pLayout->GetZoomModeCell(m_wZoomMode);
    const char* tip = kZoomModeTips[m_wZoomMode % kZoomModes];
    CExtButton& button = m_aButton[BTN_ZOOM_MODE];
    // The first call makes the button and later ones change its skin and tip, so this method
    // serves both to create it and to step it.
    if (!button.GetSafeHwnd())
    {
        CreateSkinButton(BTN_ZOOM_MODE, cell, kZoomModePlace, KIND_PUSH, tip, SHOW_ZOOM_MODE);
        return;
    }
    tagBTNSKININFO info = CellInfo(cell);
    button.ChangeSkin(&info);
    button.SetToolTip(CLangManager::LoadString(tip));
}

void CSearchDlg::OnZoomSpin(int nValue)
{
    ApplyZoomLevel(nValue);
}

CRect CSearchDlg::ZoomRect(int nLevel, int nPictureWidth, const RECT& rcVideo)
{
    // Small pictures grow in larger steps, large ones in smaller.
    int step = 10;
    // A width up to 192 takes 15 and one from 640 takes 4; those between, such as 352, keep 10.
    if (nPictureWidth <= 192)
        step = 15;
    else if (nPictureWidth >= 640)
        step = 4;
    SIZE base{320, 240};
    // The base goes by exact widths: 352 matches none of them and keeps 320 by 240.
    if (nPictureWidth == 160 || nPictureWidth == 192)
        base = SIZE{160, 120};
    else if (nPictureWidth == 640 || nPictureWidth == 768)
        base = SIZE{640, 480};
    // The factors 8 and 6 keep the 4:3 shape. Width 352 at level 2 gives 320 + 160 = 480 by 240 +
    // 120 = 360; level 0 gives the base size and a negative level a smaller one.
    const SIZE size{base.cx + 8 * step * nLevel, base.cy + 6 * step * nLevel};
    const LONG cx = rcVideo.left + (rcVideo.right - rcVideo.left) / 2;
    const LONG cy = rcVideo.top + (rcVideo.bottom - rcVideo.top) / 2;
    // The rectangle is centred on the video area and may reach beyond it. In an area of 640 by 480
    // from the origin, 480 by 360 lies from (80, 60) to (560, 420).
    return CRect(CPoint(cx - size.cx / 2, cy - size.cy / 2), CSize(size.cx, size.cy));
}

void CSearchDlg::ApplyZoomLevel(int nLevel)
{
    if (!m_pConsole)
        return;
    // The indicator is brought up to date before the checks below, so it follows the spinner even
    // when no tile is selected.
    m_pConsole->RefreshZoomIndicator();
    m_pConsole->MoveZoomIndicator(nLevel);
    if (m_pLayout)
    {
        const CQRect& strip = m_pLayout->GetZoomStrip();
        const CRect rc(strip.left, strip.top, strip.right, strip.bottom);
        InvalidateRect(&rc, FALSE);
    }
    const int tile = m_pConsole->GetSelectedTile();
    CDisplayManager* display = m_pConsole->GetSearchDisplay();
    CVideoViewDlg* view = VideoView();
    if (tile < 0 || tile >= CVideoViewDlg::TILES || !display || !view)
        return;
    // The size starts at zero, so if the view fills in nothing, ZoomRect works with width 0: step
    // 15 and the base of 320 by 240.
    SIZE picture{0, 0};
    view->GetTilePicture(tile, &picture);
    const RECT video = m_pConsole->GetProfileArea(CSearchConsole::AREA_VIDEO);
    const CRect zoom = ZoomRect(nLevel, int(picture.cx), video);
    // The last two members carry the width and the height here, not the right and bottom edges:
    // (80, 60) to (560, 420) is passed as 80, 60, 480, 360.
    m_pConsole->SetZoomRect(RECT{zoom.left, zoom.top, zoom.Width(), zoom.Height()});
    CRect shown;
    // The console keeps the full rectangle, while the display gets the part inside the video area.
    // If they do not overlap, nothing is shown anew.
    if (!shown.IntersectRect(&zoom, &video))
        return;
    display->ShowSingleCamera(tile, shown);
}

// ---- Image adjustment -------------------------------------------------------------------------

void CSearchDlg::OnImageSpin(int nID, int nDirection, int nValue)
{
    const ImageCommand* command = nullptr;
    for (const ImageCommand& c : kImageCommands)
        if (c.nSpinID == nID)
            command = &c;
    if (!command)
        return;
    CVideoViewDlg* view = VideoView();
    // A new picture came since the last step: it becomes the unenhanced one.
    if (view && view->GetSafeHwnd() && view->m_nSearchFrameFlag)
    {
        // The flag is cleared so that further steps on the same picture do not commit again and
        // still start from its unenhanced state.
        view->m_nSearchFrameFlag = 0;
        view->CommitImageEnhancement();
    }
    const int op = nDirection == kArrowUp ? command->nUp : command->nDown;
    // A command of 0 is not sent. The commit above has been made by then, so an arrow without a
    // command can still trigger it.
    if (op != 0 && view && view->GetSafeHwnd())
        view->ApplyImageEnhancement(op, nValue);
}

void CSearchDlg::RunImageCommand(int nCommand)
{
    if (nCommand != kImageUndo)
        return;
    CVideoViewDlg* view = VideoView();
    // The picture is restored whenever the view has a window; the spinners below go back just when
    // ResetImageControls allows it.
    if (view && view->GetSafeHwnd())
        view->ApplyImageEnhancement(kImageUndo, 0);
    ResetImageControls();
}

void CSearchDlg::ResetImageControls()
{
    CQThreadPlay* thread = PlayThread();
    // This way of resetting needs a thread that allows a time change, so the spinners keep their
    // values while it does not. OnEnlargedPictureShown asks for no more than a thread.
    if (!thread || !thread->IsPossibleTimeChange())
        return;
    ResetImageSpinners();
}

void CSearchDlg::OnEnlargedPictureShown()
{
    if (PlayThread())
        ResetImageSpinners();
}

void CSearchDlg::ResetImageSpinners()
{
    for (Spin s : kImageResetOrder)
        if (m_aSpin[s].IsInitialized())
            m_aSpin[s].InitControl();
}

void CSearchDlg::UpdateSaveRemoteSearchButton(BOOL bToggle)
{
    if (!m_pConsole)
        return;
    // The setting lives in the console and is toggled before the cell is chosen below, so the
    // button shows the new state. This happens even without a layout.
    if (bToggle)
        m_pConsole->SetRemoteSearchSave(!m_pConsole->GetRemoteSearchSave());
    if (!m_pLayout)
        return;
    const CQRect& cell = m_pLayout->GetSaveRemoteCell(m_pConsole->GetRemoteSearchSave());
    CExtButton& button = m_aButton[BTN_SAVE_REMOTE];
    if (!button.GetSafeHwnd())
    {
        // Made only where the layout shows it (never in the classic layout).
        CreateSkinButton(BTN_SAVE_REMOTE, cell, kSaveRemotePlace, KIND_PUSH,
                         "_IDS_I_SEARCH_TOOLTIP_RECORDINGSETUP", SHOW_SAVE_REMOTE);
        return;
    }
    tagBTNSKININFO info = CellInfo(cell);
    button.ChangeSkin(&info);
}

// ---- Enabling ---------------------------------------------------------------------------------

void CSearchDlg::EnableControlGroups(DWORD dwGroups, BOOL bEnable)
{
    for (const ControlGroup& g : kGroups)
    {
        // Several groups can be joined in one call. A group the layout does not show is left out,
        // and so are controls without a window further down.
        if ((dwGroups & g.dwBit) == 0 || !IsControlShown(g.dwBit))
            continue;
        for (Button b : g.aButtons)
        {
            // The mark is tested before the array is indexed, since it names no button.
            if (b == B_END)
                break;
            if (m_aButton[b].GetSafeHwnd())
                m_aButton[b].EnableWindow(bEnable);
        }
        for (Spin s : g.aSpins)
        {
            if (s == S_END)
                break;
            if (m_aSpin[s].GetSafeHwnd())
                m_aSpin[s].EnableWindow(bEnable);
        }
    }
    // The two sliders are no buttons or spinners and so have no place in the table; they follow
    // the same conditions here.
    if ((dwGroups & SHOW_SKIP) && IsControlShown(SHOW_SKIP) && m_sliderSkip.GetSafeHwnd())
        m_sliderSkip.EnableWindow(bEnable);
    if ((dwGroups & SHOW_DELAY) && IsControlShown(SHOW_DELAY) && m_sliderDelay.GetSafeHwnd())
        m_sliderDelay.EnableWindow(bEnable);
}

void CSearchDlg::EnableSearchControls(BOOL bEnable)
{
    // The panel is asked for its mode only if it has a window; without one the window counts as
    // not in index mode.
    const BOOL indexMode = m_searchPanel.GetSafeHwnd() && m_searchPanel.IsIndexMode();
    if (m_searchPanel.GetSafeHwnd())
    {
        m_searchPanel.ViewLock(!bEnable);
        m_searchPanel.EnableIndexSearch(bEnable);
        m_searchPanel.EnablePannel(bEnable);
        // In index mode the camera buttons stay disabled even when the rest is enabled, as do
        // panorama and the divide menu below, which SetIndexMode has switched off.
        m_searchPanel.EnableCamera(indexMode ? FALSE : bEnable);
    }
    EnableControlGroups(
        SHOW_BACKUP | SHOW_PRINT | SHOW_EXIT | SHOW_BOOKMARK | SHOW_REFRESH | SHOW_TIME, bEnable);
    EnableControlGroups(SHOW_PANORAMA | SHOW_DIVIDE_MENU, indexMode ? FALSE : bEnable);
    const BOOL tileSelected = m_pConsole && m_pConsole->GetSelectedTile() != -1;
    // Image adjustment works on a selected tile, so without one its controls stay disabled
    // whatever bEnable says.
    EnableControlGroups(SHOW_IMAGE, bEnable && tileSelected);
    if (CDatePicker* picker = m_searchPanel.GetSafeHwnd() ? m_searchPanel.GetDatePicker() : nullptr)
        picker->EnableEdit(bEnable);
}

void CSearchDlg::SetZoomedViewMode(BOOL bZoomed)
{
    if (m_searchPanel.GetSafeHwnd() && m_searchPanel.IsIndexMode())
    {
        // In index mode an enlarged picture locks the panel and the playback controls; returning
        // from it releases them. The option panel is hidden in both directions.
        m_searchPanel.EnablePannel(!bZoomed);
        m_searchPanel.ViewLock(bZoomed);
        ShowOptionPanel(FALSE);
        m_searchPanel.EnableIndexSearch(!bZoomed);
        m_searchPanel.EnablePannel(!bZoomed);
        EnableControlGroups(SHOW_PLAY | SHOW_AUDIO | SHOW_BOOKMARK | SHOW_REFRESH | SHOW_TIME,
                            !bZoomed);
    }
    CQThreadPlay* thread = PlayThread();
    if (thread && thread->IsPossibleTimeChange())
    {
        // The image controls follow the enlarged state just while the thread allows a time change;
        // otherwise they keep the state they have.
        EnableControlGroups(SHOW_IMAGE, bZoomed);
        // An enlarged picture starts unenhanced, the spinners at their defaults.
        if (bZoomed)
            RunImageCommand(kImageUndo);
    }
    // The zoom controls make sense with an enlarged picture alone, so they follow bZoomed in any
    // mode and with or without a thread.
    EnableControlGroups(SHOW_ZOOM_MODE | SHOW_ZOOM_SPIN, bZoomed);
}

CVideoViewDlg* CSearchDlg::VideoView() const
{
    // The result is null when the console, its display or the view is absent, so callers must test
    // it, and its window as well before they send it anything.
    CDisplayManager* display = m_pConsole ? m_pConsole->GetSearchDisplay() : nullptr;
    return display ? display->GetView() : nullptr;
}
