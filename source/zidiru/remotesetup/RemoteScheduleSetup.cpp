/*
 * Connects the schedule page's controls to a CScheduleSetupModel that holds the schedule being
 * edited. A click or a grid notification goes to the model first, and what the model then holds is
 * drawn back into the grid, the recording mode boxes and the camera toggles. The page's template
 * is built in code while statics are initialised, and registered there. OnInitDialog must load the
 * model before it creates and fills the grid, and the handlers use IsReady to do nothing until
 * both exist. Send asks the model to store the result at the site and reports a failure.
 */
#include "remotesetup/RemoteScheduleSetup.h"

#include "afx/Menu.h"
#include "afx/WaitCursor.h"
#include "ctrl/CtrlMessages.h"
#include "devicesetup/RemoteSetupConsole.h"
#include "devicesetup/SetupPageSkin.h"
#include "devicesetup/SetupPageUi.h"
#include "lang/LangManager.h"
#include "remotesetup/HolidaySettingDlg.h"
#include "win/HtmlHelp.h"

#include <cstring>

namespace
{
using P = CRemoteScheduleSetup;

// Also the bound of the toggle, copy and restore id ranges in OnCommand, so those ranges must stay
// free of other ids for this many numbers.
constexpr int kCameras = SCHEDULE_CAMERAS;
constexpr int kColumnCameras = 16;
// The grid's placeholder: four columns of 80 and 25 rows of 20 pixels.
constexpr int kGridX = 8, kGridY = 8, kGridWidth = 320, kGridHeight = 500;
// One column more than the three kinds of day and one row more than the 24 hours. CreateGrid
// divides the placeholder's real size by these numbers to get the cell size.
constexpr int kGridColumns = 4, kGridRows = 25;
// The camera group stands between the grid and the panel of the other controls.
constexpr int kCameraGroupX = 340, kCameraGroupWidth = 150;
// The camera group ends at 340 + 150 = 490, which leaves 10 pixels before this panel.
constexpr int kPanelX = 500, kPanelY = 8, kPanelWidth = 272;
constexpr int kToggleWidth = 48, kToggleHeight = 16, kToggleGap = 1;
constexpr int kCameraGroupY = 8, kFirstToggleY = 28;
// The skinned toggles' column: the group's bottom this far above the grid's, and the room left
// below the last toggle of a column when the gaps between them are shared out.
constexpr int kGroupAboveGrid = 16, kColumnRoom = 10;
constexpr int kFontSize = 12;
constexpr char kHelpTopic[] = "\\Manual\\help.chm::/Overview_2_15.htm";

using Model = CScheduleSetupModel;
// The recording mode boxes, in the model's order.
constexpr UINT kFlagBoxes[Model::FLAG_BOXES] = {P::IDC_CONTINUOUS, P::IDC_MOTION, P::IDC_SENSOR,
                                                P::IDC_PRE_ALARM};
// ShowBoxes and OnFlagBox pass box states between the model and the buttons by a plain cast, so
// the two sets of values must stay equal.
static_assert(Model::BOX_UNCHECKED == BST_UNCHECKED && Model::BOX_CHECKED == BST_CHECKED &&
              Model::BOX_INDETERMINATE == BST_INDETERMINATE);

// Lays the page out from the constants above. Captions given here are placeholders where SetTexts
// or ShowDisplayMode later loads the text in the station's language.
AFX_DLGTEMPLATE MakeTemplate()
{
    AFX_DLGTEMPLATE t = MakeSetupPageTemplate(P::IDD, "Schedule");
    auto add = [&t](const char* cls, const char* text, UINT id, int x, int y, int cx, int cy,
                    DWORD style) {
        t.items.push_back({cls, text, id, x, y, cx, cy, style});
    };
    add("STATIC", "", P::IDC_GRID_PLACE, kGridX, kGridY, kGridWidth, kGridHeight, SS_LEFT);
    // With the present constants the centre is 340 + 75 = 415 and the height 20 + 16 * 17 + 8 =
    // 300, so the group holds one full column of 16 toggles.
    const int groupCentre = kCameraGroupX + kCameraGroupWidth / 2;
    const int groupHeight =
        kFirstToggleY - kCameraGroupY + kColumnCameras * (kToggleHeight + kToggleGap) + 8;
    add("BUTTON", "Camera", P::IDC_CAMERA_GROUP, kCameraGroupX, kCameraGroupY, kCameraGroupWidth,
        groupHeight, BS_GROUPBOX);
    for (int camera = 0; camera < kCameras; ++camera)
    {
        // Static, so the texts stay valid after this function returns. Four bytes hold a camera
        // number of up to three digits and the terminator.
        static char names[kCameras][4];
        std::snprintf(names[camera], sizeof names[camera], "%d", camera + 1);
        const int column = camera / kColumnCameras, row = camera % kColumnCameras;
        // Two columns with one toggle's width between them: the left one starts at 415 - 72 = 343,
        // the right one at 343 + 96 = 439 and ends at 487, inside the group's right edge of 490.
        add("BUTTON", names[camera], P::IDC_CAMERA_FIRST + camera,
            groupCentre - 3 * kToggleWidth / 2 + column * 2 * kToggleWidth,
            kFirstToggleY + row * (kToggleHeight + kToggleGap), kToggleWidth, kToggleHeight,
            BS_CHECKBOX | BS_PUSHLIKE | WS_TABSTOP);
    }
    const int y = kPanelY;
    add("BUTTON", "Copy To", P::IDC_COPY_TO, kPanelX, y, 132, 26, BS_PUSHBUTTON | WS_TABSTOP);
    add("BUTTON", "Restore From", P::IDC_RESTORE_FROM, kPanelX + 140, y, 132, 26,
        BS_PUSHBUTTON | WS_TABSTOP);
    add("BUTTON", "Simple", P::IDC_DISPLAY_MODE, kPanelX, y + 34, kPanelWidth, 26,
        BS_PUSHBUTTON | WS_TABSTOP);
    add("BUTTON", "Recording mode", P::IDC_MODE_GROUP, kPanelX, y + 68, kPanelWidth, 112,
        BS_GROUPBOX);
    int boxY = y + 88;
    // The boxes start out disabled; UpdateSelection enables them when the model says that the
    // selected cells can be edited. With the panel at 8 they stand at 96, 118, 140 and 162, within
    // the group frame that runs from 76 to 188.
    for (UINT box : kFlagBoxes)
    {
        add("BUTTON", "", box, kPanelX + 12, boxY, kPanelWidth - 24, 20,
            BS_3STATE | WS_TABSTOP | WS_DISABLED);
        boxY += 22;
    }
    add("BUTTON", "Holiday Setting", P::IDC_HOLIDAY, kPanelX, y + 188, kPanelWidth, 26,
        BS_PUSHBUTTON | WS_TABSTOP);
    AddSetupPageFooter(t, P::IDC_SETUP, "Setup");
    return t;
}
// Must stand before the registrar, which takes it by name: statics of one source file are
// initialised in the order of their definitions.
const AFX_DLGTEMPLATE kTemplate = MakeTemplate();
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);

// The controls that edit the schedule; disabled while there is none to edit.
const std::initializer_list<UINT> kEditControls = {
    P::IDC_SETUP,      P::IDC_HOLIDAY, P::IDC_COPY_TO, P::IDC_RESTORE_FROM, P::IDC_DISPLAY_MODE,
    P::IDC_CONTINUOUS, P::IDC_MOTION,  P::IDC_SENSOR,  P::IDC_PRE_ALARM};

// Cuts the text to 63 characters and always terminates it. The cast is needed because a variadic
// call does not convert a CString to a pointer by itself.
void CopyText(char (&field)[64], const CString& text)
{
    std::snprintf(field, sizeof field, "%s", static_cast<LPCSTR>(text));
}

} // namespace

// Button and menu commands have no entries here; the OnCommand override sorts them out by id.
BEGIN_MESSAGE_MAP(CRemoteScheduleSetup, CPropertyPage)
ON_MESSAGE(WM_CTRL_GRIDSCHEDULE, OnGridNotify)
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CRemoteScheduleSetup::CRemoteScheduleSetup(UINT nIDTemplate)
    : CRemoteSetupPage(nIDTemplate), m_pGrid(std::make_unique<CQGridSchedule>())
{
}

// Switches the whole sheet, not just this page, so that no tab or button can be used while the
// page loads. Does nothing when the page runs without a sheet window.
void CRemoteScheduleSetup::EnableSheet(BOOL bEnable)
{
    if (g_pRemoteSetupSheet && g_pRemoteSetupSheet->GetSheetWnd())
        g_pRemoteSetupSheet->GetSheetWnd()->EnableWindow(bEnable);
}

// Without a site the model is never created, so IsReady stays false and the editing commands do
// nothing.
BOOL CRemoteScheduleSetup::OnInitDialog()
{
    CRemoteSetupPage::OnInitDialog();
    CSetupSite* const site = GetSetupSite();
    if (!site)
        return TRUE;
    // From here on, each way out must enable the sheet again, or the operator is left with a dead
    // window.
    EnableSheet(FALSE);
    SetTexts();
    m_pModel = std::make_unique<CScheduleSetupModel>(site);
    if (!m_pModel->Load())
    {
        // Without the site's files there is nothing to edit: no grid, and no control acts.
        EnableEditing(FALSE);
        // Enabled before the failure is reported, so that the sheet is usable again by the time
        // the report is done.
        EnableSheet(TRUE);
        ReportSetupLoadFailed(*this);
        return TRUE;
    }
    // The grid's window has to exist before Refresh writes texts, times and the title into it.
    CreateGrid();
    SkinSetupPageButtons(*this, m_aPageButtons, IDC_SETUP);
    SkinCameraToggles();
    // Only the toggle is set; the model is not told to select a camera. The two agree as long as a
    // freshly loaded model stands on its first camera.
    CheckDlgButton(IDC_CAMERA_FIRST, BST_CHECKED);
    Refresh();
    EnableSheet(TRUE);
    return TRUE;
}

void CRemoteScheduleSetup::SetTexts()
{
    // The display mode button is left out because its text changes with the mode: ShowDisplayMode
    // sets it.
    static const std::pair<UINT, const char*> kTexts[] = {
        {IDC_CAMERA_GROUP, "_IDS_SETUP_SC_FRAME_CAMERA"},
        {IDC_COPY_TO, "_IDS_SETUP_SC_COPYTO_CAMERA"},
        {IDC_RESTORE_FROM, "_IDS_SETUP_SC_BTN_RESTOREFROM_CAMERA"},
        {IDC_HOLIDAY, "_IDS_SETUP_SC_BTN_HOLIDAYSETTING"},
        {IDC_CONTINUOUS, "_IDS_SETUP_SC_CHECK_R_CONTINUE"},
        {IDC_MOTION, "_IDS_SETUP_SC_CHECK_R_MOTION"},
        {IDC_SENSOR, "_IDS_SETUP_SC_CHECK_R_SENSOR"},
        {IDC_PRE_ALARM, "_IDS_SETUP_SC_CHECK_R_PREALARM"},
        {IDC_MODE_GROUP, "_IDS_SETUP_SC_FRAME_RECORDINGMODE"},
    };
    SetWindowText(CLangManager::LoadString("_IDS_SETUP_SC_CAPTION"));
    for (const auto& text : kTexts)
        SetDlgItemText(text.first, CLangManager::LoadString(text.second));
}

// The camera toggles are handled by their run of ids, as kEditControls lists only the other
// controls.
void CRemoteScheduleSetup::EnableEditing(BOOL bEnable)
{
    EnableSetupControls(*this, kEditControls, bEnable);
    for (int camera = 0; camera < kCameras; ++camera)
        if (CWnd* toggle = GetDlgItem(IDC_CAMERA_FIRST + camera))
            toggle->EnableWindow(bEnable);
}

// Creates the grid where the template's placeholder stands, with cells sized to fill it: 320 / 4 =
// 80 by 500 / 25 = 20 for the template's own size.
void CRemoteScheduleSetup::CreateGrid()
{
    CRect place;
    GetDlgItem(IDC_GRID_PLACE)->GetWindowRect(&place);
    ScreenToClient(&place);
    // Zeroed first, so that the fields not set below have a known value.
    tagQGSCS record{};
    record.nCellWidth = place.Width() / kGridColumns;
    record.nCellHeight = place.Height() / kGridRows;
    CopyText(record.szTitle[0], CLangManager::LoadString("_IDS_SETUP_SC_GRID_NORMALDAY"));
    CopyText(record.szTitle[1], CLangManager::LoadString("_IDS_SETUP_SC_GRID_SATURDAY"));
    CopyText(record.szTitle[2], CLangManager::LoadString("_IDS_SETUP_SC_GRID_HOLIDAY"));
    CopyText(record.szFace[0], CLangManager::LoadString("_IDS_SETUP_SC_GRID_FONT"));
    CopyText(record.szFace[1], CLangManager::LoadString("_IDS_SETUP_SC_GRID_FONT"));
    record.size[0] = {0, kFontSize};
    record.size[1] = {0, kFontSize};
    if (!m_pGrid->Create(&record, this))
        return;
    // Only the position is set here; the size stays as Create made it.
    m_pGrid->SetWindowPos(nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// Places the toggles from the size of the skin's first toggle instead of the template's, in the
// same pattern of two columns. It runs after the grid is created but measures the placeholder,
// whose rectangle the grid was given.
void CRemoteScheduleSetup::SkinCameraToggles()
{
    if (!SetupPageButtonSkin() || !g_pSkinLayout)
        return; // the plain toggles stay
    // The group ends above the grid's placeholder; toggles 1 to 16 make its left column, 17 to
    // 32 the right one two toggles further, each column's gaps shared out over the group.
    const CRect grid = SetupControlRect(*this, IDC_GRID_PLACE);
    CRect group = SetupControlRect(*this, IDC_CAMERA_GROUP);
    group.bottom = grid.bottom - kGroupAboveGrid;
    GetDlgItem(IDC_CAMERA_GROUP)->MoveWindow(&group);
    const tagPAGEELEMENT& first = g_pSkinLayout->m_aCameraToggle[0];
    const int top = SetupControlRect(*this, IDC_CAMERA_FIRST).top;
    // Half of three toggle widths left of the centre: column, empty width, column.
    const int left = group.CenterPoint().x - 3 * first.cx / 2;
    // The height left after the 16 toggles and the bottom room, shared among the 15 gaps. For a
    // first toggle at 28, 16 high, and a group bottom of 508 - 16 = 492, this is (492 - 44 - 240 -
    // 10) / 15 = 13; the remainder of 3 adds to the room at the bottom.
    const int gap =
        (group.bottom - (top + first.cy) - (kColumnCameras - 1) * first.cy - kColumnRoom) /
        (kColumnCameras - 1);
    for (int camera = 0; camera < kCameras; ++camera)
    {
        const tagPAGEELEMENT& e = g_pSkinLayout->m_aCameraToggle[camera];
        // Evaluated from left to right, so the division gives the whole column number first: index
        // 20 gives 1 * 2 * cx, index 5 gives 0.
        const int x = left + camera / kColumnCameras * 2 * first.cx;
        const int y = top + camera % kColumnCameras * (first.cy + gap);
        ReskinSetupButton(*this, m_aCameraToggles[camera], IDC_CAMERA_FIRST + camera, e,
                          CRect(x, y, x + e.cx, y + e.cy), CSkinButton::TYPE_CLICK_TOGGLE);
    }
}

// The grid reports changes by the code in wParam. For a split change, lParam carries the row in
// its low word and the hour in its high word, so 0x00050001 means row 1, hour 5.
LRESULT CRemoteScheduleSetup::OnGridNotify(WPARAM wParam, LPARAM lParam)
{
    constexpr WPARAM kSelectionEnded = 1, kDragging = 3, kSplitChanged = 4;
    // The grid may notify before the page is set up, when there is no model to update.
    if (!IsReady())
        return 0;
    if (wParam >= kSelectionEnded && wParam <= kDragging)
        UpdateSelection();
    else if (wParam == kSplitChanged)
    {
        // The message tells only which cell changed; the minute itself is read back from the grid.
        const int row = int(LOWORD(DWORD(lParam))), hour = int(HIWORD(DWORD(lParam)));
        m_pModel->SetSplitMinute(row, hour, m_pGrid->GetTime(row, hour));
    }
    return 0;
}

// Reads the grid's selection afresh and makes it the model's, then lets the model decide how the
// mode boxes look and whether they can be clicked. Call it after anything that may alter the
// selection or the answer to either question.
void CRemoteScheduleSetup::UpdateSelection()
{
    std::vector<CScheduleSetupModel::tagCELL> cells;
    int row = 0, hour = 0;
    // The size check bounds the walk to one entry per grid cell, even if the grid went on
    // returning items.
    for (BOOL more = m_pGrid->GetFirstSelectedItem(row, hour);
         more && int(cells.size()) < Model::MAX_SELECTION;
         more = m_pGrid->GetNextSelectedItem(row, hour))
        cells.emplace_back(row, hour);
    m_pModel->SetSelection(std::move(cells));
    ShowBoxes(m_pModel->GetBoxStates());
    for (UINT box : kFlagBoxes)
        GetDlgItem(box)->EnableWindow(m_pModel->CanEditFlags());
}

void CRemoteScheduleSetup::ShowBoxes(const CScheduleSetupModel::tagBOXSTATES& states)
{
    for (int box = 0; box < Model::FLAG_BOXES; ++box)
        CheckDlgButton(kFlagBoxes[box], UINT(states[box]));
}

// Hands the click to the model together with the states of the four boxes, and shows whatever
// states it answers with. The model owns the rule for how one box affects the others.
void CRemoteScheduleSetup::OnFlagBox(UINT nID)
{
    Model::tagBOXSTATES shown{};
    int clicked = 0;
    for (int box = 0; box < Model::FLAG_BOXES; ++box)
    {
        // BS_3STATE boxes do not change by themselves when clicked, so this reads the states as
        // they were before the click.
        shown[box] = int(IsDlgButtonChecked(kFlagBoxes[box]));
        if (kFlagBoxes[box] == nID)
            clicked = box;
    }
    const Model::tagBOXCLICK click = m_pModel->ClickBox(clicked, shown);
    ShowBoxes(click.states);
    // The flags of every selected cell may have changed, so the text of each is drawn again.
    for (const auto& cell : m_pModel->GetSelection())
        ShowCell(cell.first, cell.second);
    if (click.bReselect)
        UpdateSelection();
}

void CRemoteScheduleSetup::ShowCell(int nRow, int nHour)
{
    m_pGrid->SetItemText(nRow, nHour, m_pModel->GetCellText(nRow, nHour));
}

// Redraws everything that depends on the current camera. The selection is cleared first, and the
// closing UpdateSelection passes that on to the model, so that a later box click cannot act on
// cells picked for the camera shown before.
void CRemoteScheduleSetup::Refresh()
{
    m_pGrid->ClearSelect();
    for (UINT box : kFlagBoxes)
        CheckDlgButton(box, BST_UNCHECKED);
    ShowDisplayMode(m_pModel->GetDisplayMode());
    for (int hour = 0; hour < SCHEDULE_HOURS; ++hour)
        for (int row = 0; row < SCHEDULE_DAY_KINDS; ++row)
        {
            ShowCell(row, hour);
            m_pGrid->SetTime(row, hour, m_pModel->GetSplitMinute(row, hour));
        }
    CString title = m_pModel->GetTitle();
    m_pGrid->SetTitle(title);
    UpdateSelection();
}

// Changes only what is shown; the mode must already be set in the model, since later redraws ask
// it there. The button carries the name of the mode now in force.
void CRemoteScheduleSetup::ShowDisplayMode(int nMode)
{
    m_pGrid->Expand(Model::IsExpanded(nMode) ? 1 : 0);
    SetDlgItemText(IDC_DISPLAY_MODE, CLangManager::LoadString(Model::DisplayModeKey(nMode)));
}

// Makes the toggles act like radio buttons: one is checked, the rest are cleared.
void CRemoteScheduleSetup::SelectCamera(int nCamera)
{
    if (!m_pModel->SelectCamera(nCamera))
    {
        // When the model declines, nothing is redrawn, but the toggle is set to checked whatever
        // the click made of it.
        CheckDlgButton(IDC_CAMERA_FIRST + nCamera, BST_CHECKED);
        return;
    }
    for (int camera = 0; camera < kCameras; ++camera)
        CheckDlgButton(IDC_CAMERA_FIRST + camera, camera == nCamera ? BST_CHECKED : BST_UNCHECKED);
    Refresh();
}

// The button's top right corner in screen coordinates, which is what TrackPopupMenu expects.
CPoint CRemoteScheduleSetup::MenuPoint(UINT nButton)
{
    CRect rect;
    GetDlgItem(nButton)->GetWindowRect(&rect);
    return CPoint(rect.right, rect.top);
}

void CRemoteScheduleSetup::OnDisplayModeMenu()
{
    CMenu menu;
    menu.CreatePopupMenu();
    const int mode = m_pModel->GetDisplayMode();
    for (int item : {Model::MODE_SIMPLE, Model::MODE_ADVANCED})
        menu.AppendMenu(MF_STRING | (mode == item ? MF_CHECKED : 0),
                        item == Model::MODE_ADVANCED ? ID_MODE_ADVANCED : ID_MODE_SIMPLE,
                        CLangManager::LoadString(Model::DisplayModeKey(item)));
    const CPoint at = MenuPoint(IDC_DISPLAY_MODE);
    // The choice is not returned here: it arrives at OnCommand as a menu command of this window.
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, at.x, at.y, this);
}

// Offers all cameras first, then the single ones that the model allows among the toggles now
// visible.
void CRemoteScheduleSetup::OnCopyToMenu()
{
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, ID_COPY_ALL, CLangManager::LoadString("_IDS_SETUP_SC_ALLCAMERA"));
    menu.AppendMenu(MF_SEPARATOR, 0, nullptr);
    // One bit per camera counted from 0, so cameras 1 and 3 give 1 + 4 = 5. Visibility is taken
    // from the toggles, so the menu follows what ShowCameraToggles decided.
    DWORD shown = 0;
    for (int camera = 0; camera < kCameras; ++camera)
    {
        CWnd* toggle = GetDlgItem(IDC_CAMERA_FIRST + camera);
        if (toggle && toggle->IsWindowVisible())
            shown |= DWORD(1) << camera;
    }
    // The item's id carries the camera: index 5 becomes 21025 + 5 = 21030, and OnCommand subtracts
    // the base again.
    for (int camera : m_pModel->CopyToChoices(shown))
        menu.AppendMenu(MF_STRING, ID_COPY_FIRST + camera, Model::CameraText(camera));
    const CPoint at = MenuPoint(IDC_COPY_TO);
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, at.x, at.y, this);
}

void CRemoteScheduleSetup::OnRestoreFromMenu()
{
    CMenu menu;
    menu.CreatePopupMenu();
    for (int camera : m_pModel->RestoreFromChoices())
        menu.AppendMenu(MF_STRING, ID_RESTORE_FIRST + camera, Model::CameraText(camera));
    const CPoint at = MenuPoint(IDC_RESTORE_FROM);
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, at.x, at.y, this);
}

void CRemoteScheduleSetup::OnHoliday()
{
    CHolidaySettingDlg dialog(m_pModel->Schedule().GetHolidayManager());
    RunPageDialog(dialog);
}

// Hides the toggles beyond the site's camera count. OnCopyToMenu relies on this, as it offers no
// camera whose toggle is hidden.
void CRemoteScheduleSetup::ShowCameraToggles()
{
    const int visible = Model::ToggleCountOfSite(
        GetSetupSite(), g_pRemoteSetupConsole && g_pRemoteSetupConsole->Supports32Cameras());
    for (int camera = 0; camera < kCameras; ++camera)
        if (CWnd* toggle = GetDlgItem(IDC_CAMERA_FIRST + camera))
            toggle->ShowWindow(camera < visible ? SW_SHOW : SW_HIDE);
}

void CRemoteScheduleSetup::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CPropertyPage::OnShowWindow(bShow, nStatus);
    if (bShow)
        ShowCameraToggles();
}

// Returns FALSE without a message when there is nothing loaded to send; a failed store is reported
// to the operator.
BOOL CRemoteScheduleSetup::Send()
{
    if (!IsReady())
        return FALSE;
    CScheduleSetupModel::tagSENDRESULT result;
    {
        CWaitCursor wait; // until the result is told
        result = m_pModel->Send();
    }
    if (result.bFailed)
        MessageBox(CLangManager::LoadString(SETUP_SEND_FAILED_KEY),
                   g_pRemoteSetupConsole ? g_pRemoteSetupConsole->GetModelName() : CString(),
                   MB_OK);
    return !result.bFailed;
}

// Handles the page's own commands in one chain and leaves the rest to the base class. Help is
// answered before the readiness check, so it works even when the site's files did not load.
BOOL CRemoteScheduleSetup::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    // Windows passes the control's handle in lParam for a button and zero for a menu item; both
    // have a zero notification code, so this tells them apart.
    const bool menu = lParam == 0;
    if (code == BN_CLICKED && id == IDC_HELP_BUTTON)
    {
        ::HtmlHelp(m_hWnd, SetupWorkingFolder() + kHelpTopic, HH_DISPLAY_TOC, 0);
        return TRUE;
    }
    // A first filter on ids. The menu range also spans the unused numbers between its groups,
    // which then match no branch below and are simply swallowed.
    const bool editing =
        (code == BN_CLICKED && !menu &&
         (id == IDC_SETUP || id == IDC_HOLIDAY || id == IDC_COPY_TO || id == IDC_RESTORE_FROM ||
          id == IDC_DISPLAY_MODE || id == IDC_CONTINUOUS || id == IDC_MOTION || id == IDC_SENSOR ||
          id == IDC_PRE_ALARM ||
          (id >= IDC_CAMERA_FIRST && id < UINT(IDC_CAMERA_FIRST + kCameras)))) ||
        (menu && id >= ID_COPY_ALL && id <= ID_MODE_ADVANCED);
    if (!editing)
        return CRemoteSetupPage::OnCommand(wParam, lParam);
    if (!IsReady()) // the site's files never came: nothing to edit
        return TRUE;
    if (id == IDC_SETUP)
        Send();
    else if (id == IDC_HOLIDAY)
        OnHoliday();
    else if (id == IDC_COPY_TO)
        OnCopyToMenu();
    else if (id == IDC_RESTORE_FROM)
        OnRestoreFromMenu();
    else if (id == IDC_DISPLAY_MODE && !menu)
        OnDisplayModeMenu();
    else if (id == IDC_CONTINUOUS || id == IDC_MOTION || id == IDC_SENSOR || id == IDC_PRE_ALARM)
        OnFlagBox(id);
    else if (id >= IDC_CAMERA_FIRST && id < UINT(IDC_CAMERA_FIRST + kCameras))
        SelectCamera(int(id - IDC_CAMERA_FIRST));
    else if (id == ID_MODE_SIMPLE || id == ID_MODE_ADVANCED)
    {
        const int mode = id == ID_MODE_ADVANCED ? Model::MODE_ADVANCED : Model::MODE_SIMPLE;
        m_pModel->SetDisplayMode(mode);
        ShowDisplayMode(mode);
        // Expanding or folding the grid can change the selection, and the model's answers may
        // depend on the mode, so both are read again.
        UpdateSelection();
    }
    else if (id == ID_COPY_ALL)
        m_pModel->CopyToAll();
    else if (id >= ID_COPY_FIRST && id < UINT(ID_COPY_FIRST + kCameras))
        m_pModel->CopyTo(int(id - ID_COPY_FIRST));
    else if (id >= ID_RESTORE_FIRST && id < UINT(ID_RESTORE_FIRST + kCameras))
    {
        m_pModel->RestoreFrom(int(id - ID_RESTORE_FIRST));
        // A restore is followed by a full redraw, because it is the current camera that takes the
        // other one's schedule.
        Refresh();
    }
    return TRUE;
}
