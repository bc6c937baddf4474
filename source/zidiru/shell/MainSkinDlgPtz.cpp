// The PTZ face of the console's control panel: the camera's specification decides which motion
// groups, auxiliary buttons, presets and special-camera controls it shows. User-interface thread.
#include "shell/MainSkinDlg.h"
#include "shell/OemProfile.h"

#include "live/PtzSpec.h"
#include "live/PtzSpecHolder.h"
#include "session/CommM.h"
#include "session/LanMode.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "shell/MainApp.h"
#include "live/SkinButton.h"
#include "shell/SkinCells.h"

#include <cstdlib>

namespace
{
constexpr COLORREF kCaptionColour = RGB(255, 255, 255);
constexpr const char* kCaptionFace = "Arial";
constexpr int kCaptionHeight = 12;
constexpr int kCaptionWidth = 6;
constexpr int kNameCaptionStyle = 6;
constexpr int kIconCaptionStyle = 1;
// Limits a name caption to the left 59 by 17 pixels of the button.
const CRect kNameTextRect(0, 0, 59, 17);
constexpr int kHoldInterval = 100;
// The ZUP list sits left of "PTZ Util".
constexpr int kZupLeftOfUtil = 83;
constexpr int kZupAboveUtil = 2;
constexpr int kZupWidth = 70;
constexpr int kZupItems = 3;
constexpr int kZupDropHeight = 100; // its dropped list
const char* const kZupNames[kZupItems] = {"ZUP 1", "ZUP 2", "ZUP 3"};
// While the modem link is a direct line, Connect is left as it stands.
constexpr int kDirectLine = 2;
} // namespace

BOOL CMainSkinDlg::IsDirectLine()
{
    // With no g_pCommM the answer is FALSE, so LayoutPtzFixedPart goes on to place Connect.
    return g_pCommM && g_pCommM->GetDialMode() == kDirectLine;
}

extern CMainApp theApp;

// Makes C1 to C5 and "PTZ Util" with their cells and press types but places none of them; that is
// left to the layout methods. The ZUP list is not made here either: LayoutPtzPanel creates it on
// first need, so its window handle can be null.
void CMainSkinDlg::CreatePtzControls()
{
    CDibEx* skin = m_pButtonSkin.get();
    for (int n = 0; n < PTZ_AUX_BUTTONS; ++n)
    {
        const skincells::Cell cell = skincells::AuxCell(n);
        CSkinButton& button = MakeButton(IDC_PTZ_AUX_FIRST + UINT(n));
        button.SetSkin(skin, cell.x, cell.y, cell.cx, cell.cy);
        // C5 only sends the outputs again.
        button.SetButtonType(n == PTZ_AUX_BUTTONS - 1 ? CSkinButton::TYPE_PUSH
                                                      : CSkinButton::TYPE_CLICK_TOGGLE,
                             kHoldInterval);
    }
    CSkinButton& util = MakeButton(IDC_PTZ_UTIL);
    util.SetSkin(skin, skincells::kPtzUtil.x, skincells::kPtzUtil.y, skincells::kPtzUtil.cx,
                 skincells::kPtzUtil.cy);
    util.SetButtonType(CSkinButton::TYPE_PUSH, kHoldInterval);
}

// Dresses one auxiliary button for the current camera, then places it and sets its press type from
// nKind. With nEnabled 0 it returns before changing anything, so cells, caption and type stay as
// they were.
void CMainSkinDlg::PlacePtzAuxButton(UINT nID, int nEnabled, int nPicture, const char* pszName,
                                     int nKind, BOOL bShow)
{
    CSkinButton* button = GetButton(nID);
    if (!button || !nEnabled)
        return;
    // Picture 0 means the specification gives only a name: the button takes the blank cell and the
    // name is written on it. Any other value selects the button's own drawn cell; the number
    // itself is not used further.
    if (nPicture == 0)
    {
        const skincells::Cell blank = skincells::kAuxBlank;
        button->SetSkin(m_pButtonSkin.get(), blank.x, blank.y, blank.cx, blank.cy);
        button->SetTextColor(kCaptionColour);
        CString name(pszName);
        button->SetCaption(name.Left(tagPTZSPEC::NAME_SIZE), kCaptionHeight, kCaptionWidth,
                           kNameCaptionStyle, kCaptionFace, &kNameTextRect);
    }
    else
    {
        // The offset from IDC_PTZ_AUX_FIRST is the same index CreatePtzControls used, so C3
        // (offset 2) gets AuxCell(2) again after a camera that had it blank.
        const skincells::Cell own = skincells::AuxCell(int(nID - IDC_PTZ_AUX_FIRST));
        button->SetSkin(m_pButtonSkin.get(), own.x, own.y, own.cx, own.cy);
        const CRect none(0, 0, 0, 0);
        // The caption must be cleared, because the previous camera may have left its name on this
        // button.
        button->SetCaption("", kCaptionHeight, kCaptionWidth, kIconCaptionStyle, kCaptionFace,
                           &none);
    }
    PlaceOwn(nID, bShow);
    button->SetButtonTypeHold(nKind, kHoldInterval);
}

void CMainSkinDlg::PlacePtzFullScreen(BOOL bPtzFace)
{
    // The normal face only moves it: the site's controls show it there.
    if (theApp.m_bWebStart || !IsSiteConnected())
        PlaceOwn(IDC_FULL_SCREEN, FALSE);
    else if (bPtzFace)
        PlaceOwn(IDC_FULL_SCREEN, TRUE);
    else
        MoveOwn(IDC_FULL_SCREEN);
}

// Runs before any camera specification is read, so the panel changes face even when LayoutPtzPanel
// stops early for want of a camera number. On the PTZ face it shows the motion and auxiliary
// buttons broadly; LayoutPtzPanel then narrows them to what the camera offers.
void CMainSkinDlg::LayoutPtzFixedPart(BOOL bPtzFace)
{
    const BOOL normal = !bPtzFace;
    const BOOL webStart = theApp.m_bWebStart;
    // The search layout keeps its own commands where the normal face's would stand.
    if (bPtzFace || !m_bSearchMode)
    {
        PlaceProgressBar(normal);
        for (UINT id : {UINT(IDC_CURRENT_SCREEN), UINT(IDC_SEARCH), UINT(IDC_SETUP)})
            PlaceOwn(id, normal);
        // The site buttons need all three: the normal face, the g_bLanMode setting and
        // IsLanMode().
        const BOOL lan = normal && g_bLanMode && IsLanMode();
        for (UINT id : {UINT(IDC_DISCONNECT), UINT(IDC_SITE_UP), UINT(IDC_SITE_DOWN)})
            PlaceOwn(id, lan);
        PlacePtzFullScreen(bPtzFace);
        if (!IsDirectLine())
            PlaceOwn(IDC_CONNECT, normal);
        // Has to follow the placings above, since it overrides them: a web start shows neither
        // Connect nor Disconnect, even on the normal face or over a direct line.
        if (webStart)
            for (UINT id : {UINT(IDC_CONNECT), UINT(IDC_DISCONNECT)})
                PlaceOwn(id, FALSE);
    }
    for (UINT id :
         {UINT(IDC_DIVISION4), UINT(IDC_DIVISION9), UINT(IDC_DIVISION16), UINT(IDC_DIVISION36)})
        PlaceOwn(id, FALSE);
    // Relies on the ids from IDC_PTZ_UP to IDC_PTZ_FOCUS_OUT being consecutive; an id added inside
    // that range would be placed here too.
    for (UINT id = IDC_PTZ_UP; id <= IDC_PTZ_FOCUS_OUT; ++id)
        PlaceOwn(id, bPtzFace);
    // Includes C5, which LayoutPtzPanel does not touch again.
    for (int n = 0; n < PTZ_AUX_BUTTONS; ++n)
        PlaceOwn(IDC_PTZ_AUX_FIRST + UINT(n), bPtzFace);
    PlaceCloseButton(bPtzFace);
    if (normal)
    {
        // Only the hiding is done here. Whether the PTZ face shows these two depends on the
        // specification, so LayoutPtzPanel decides it.
        PlaceOwn(IDC_PTZ_UTIL, FALSE);
        if (m_zupList.m_hWnd)
            m_zupList.ShowWindow(SW_HIDE);
    }
}

// Switches the panel to the PTZ face (nonzero) or back. The fixed part comes first, then the
// specification is loaded for the PTZ face only, and each group is shown when the specification
// offers it and the PTZ face is up. Site controls are laid out last, as they affect Full Screen.
void CMainSkinDlg::LayoutPtzPanel(BYTE bPtzFace)
{
    const BOOL ptz = bPtzFace ? TRUE : FALSE;
    m_bPtzPanelShown = bPtzFace;
    LayoutPtzFixedPart(ptz);

    // The camera text counts from 1: "5" gives index 4. Text without a leading number gives -1,
    // and the method ends with only the fixed part laid out.
    const int cameraIndex = std::atoi(m_szPtzCamera) - 1;
    if (cameraIndex < 0)
        return;
    m_pPtzSpec = nullptr;
    if (ptz)
    {
        BOOL loaded = FALSE;
        {
            // Held over the null checks, the file load and the copy, so that the site context and
            // its table are used under one lock; it is released at the end of this block.
            CSessionPoolLock lock;
            if (g_pServiceManager && g_pSiteContext)
            {
                // The two strings are joined without a separator, so one of them has to bring it.
                const std::string path =
                    g_pServiceManager->GetRemoteFolder() + g_pServiceManager->GetPtzSpecFileName();
                loaded = g_pSiteContext->LoadPtzSpecFile(path);
                if (loaded)
                {
                    tagPTZSPEC table[PTZ_SPEC_CAMERAS];
                    // Copies the whole table of PTZ_SPEC_CAMERAS entries; the holder then picks
                    // the entry of cameraIndex.
                    memcpy(table, g_pSiteContext->GetPtzSpecTable(), sizeof table);
                    m_pPtzSpecHolder->LoadSpecs(cameraIndex, table);
                }
            }
        }
        // Reached when there is no manager or site context, or the file did not load. Without the
        // reset the panel would offer the groups of the camera chosen before.
        if (!loaded)
            m_pPtzSpecHolder->ResetCurrentSpec();
    }
    // On the normal face nothing was loaded, so this is whatever the holder had last; it does no
    // harm to the groups below, as each is also tied to ptz.
    m_pPtzSpec = m_pPtzSpecHolder->GetCurrentSpec();
    CPtzSpec& spec = *m_pPtzSpec;

    for (UINT id : {IDC_PTZ_UP, IDC_PTZ_DOWN, IDC_PTZ_LEFT, IDC_PTZ_RIGHT})
        PlaceOwn(id, spec.GetField4() && ptz);
    for (UINT id : {IDC_PTZ_ZOOM_IN, IDC_PTZ_ZOOM_OUT})
        PlaceOwn(id, spec.GetOptionA() && ptz);
    for (UINT id : {IDC_PTZ_FOCUS_IN, IDC_PTZ_FOCUS_OUT})
        PlaceOwn(id, spec.GetOptionB() && ptz);
    for (UINT id : {IDC_PTZ_IRIS_OPEN, IDC_PTZ_IRIS_CLOSE})
        PlaceOwn(id, spec.GetFlag32() && ptz);

    // The loop stops one short of PTZ_AUX_BUTTONS so that C5 keeps the state the fixed part gave
    // it.
    if (!spec.HasAuxButtons() || !ptz)
        for (int n = 0; n < PTZ_AUX_BUTTONS - 1; ++n)
            PlaceOwn(IDC_PTZ_AUX_FIRST + UINT(n), FALSE);
    else
    {
        // C1 to C3 take entries 2 to 4, C4 entry 1.
        int picture = 0;
        // Each call returns the enabled flag and writes the picture number into the shared
        // variable, so it must stay directly before the placing that uses both.
        int enabled = spec.GetAuxButton2(&picture);
        PlacePtzAuxButton(IDC_PTZ_AUX_FIRST, enabled, picture, spec.GetAuxButtonName2(),
                          spec.GetCode2(), ptz);
        enabled = spec.GetAuxButton3(&picture);
        PlacePtzAuxButton(IDC_PTZ_AUX_FIRST + 1, enabled, picture, spec.GetAuxButtonName3(),
                          spec.GetCode3(), ptz);
        enabled = spec.GetAuxButton4(&picture);
        PlacePtzAuxButton(IDC_PTZ_AUX_FIRST + 2, enabled, picture, spec.GetAuxButtonName4(),
                          spec.GetCode4(), ptz);
        enabled = spec.GetAuxButton1(&picture);
        PlacePtzAuxButton(IDC_PTZ_AUX_FIRST + 3, enabled, picture, spec.GetAuxButtonName1(),
                          spec.GetCode1(), ptz);
    }

    int stepValue = 0;
    // Only the return value matters here; stepValue is filled but not used. The toggle and all
    // preset buttons appear or vanish together.
    const BOOL presets = spec.GetStepSetting(&stepValue) && ptz;
    PlaceOwn(IDC_PTZ_PRESET_TOGGLE, presets);
    for (int n = 0; n < PTZ_PRESETS; ++n)
        PlaceOwn(IDC_PTZ_PRESET_FIRST + UINT(n), presets);

    if (spec.IsSpecialDevice())
    {
        PlaceOwn(IDC_PTZ_UTIL, ptz);
        // Made when a camera first needs it (few do), not with the console.
        if (!m_zupList.m_hWnd)
            m_zupList.Create(WS_CHILD | WS_VSCROLL | CBS_DROPDOWNLIST,
                             CRect(0, 0, kZupWidth, kZupDropHeight), this, IDC_PTZ_ZUP);
        CRect util;
        // Read after PlaceOwn has moved the button, otherwise the list would follow the old place.
        // With the button at client (950, 600) the list goes to (867, 598); being 70 wide, it ends
        // 13 pixels left of the button.
        GetButton(IDC_PTZ_UTIL)->GetWindowRect(&util);
        ScreenToClient(&util);
        ::SetWindowPos(m_zupList.m_hWnd, HWND_BOTTOM, util.left - kZupLeftOfUtil,
                       util.top - kZupAboveUtil, kZupWidth, util.Height(),
                       ptz ? SWP_SHOWWINDOW | SWP_NOREDRAW : SWP_HIDEWINDOW | SWP_NOREDRAW);
        // Filled once only, so that later layouts keep the user's choice.
        if (m_zupList.GetCount() < kZupItems)
        {
            m_zupList.ResetContent();
            // The list was created without CBS_SORT, so the names keep the order of the array.
            for (const char* name : kZupNames)
                m_zupList.AddString(name);
            m_zupList.SetCurSel(0);
            // SetCurSel sends no selection notice, so the handler is called directly to take up
            // the first entry.
            OnZupSelect();
        }
    }
    else
    {
        PlaceOwn(IDC_PTZ_UTIL, FALSE);
        if (m_zupList.m_hWnd)
            m_zupList.ShowWindow(SW_HIDE);
    }

    LayoutSiteControls(!ptz, PresentCameraMask(), 0, 0);
    // The site's controls, laid out for the normal face's absence, hide Full Screen with the
    // divisions; the PTZ face keeps it on its panel.
    if (ptz)
        PlacePtzFullScreen(TRUE);
    // The list was moved with SWP_NOREDRAW, so the repaint is asked for here, once for the whole
    // face.
    Invalidate(FALSE);
}
