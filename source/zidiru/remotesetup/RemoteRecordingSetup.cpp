/*
 * Builds a dialog of per-camera recording settings in code and keeps its controls in step with a
 * model that holds the values and works out the frame rates. OnInitDialog creates and loads the
 * model, then runs SetUpFrameControls, FillLists and RefreshRows; OnSetActive repeats those three
 * without loading again. A slider move goes to the model at once and the granted rates come back
 * to the rows, whereas quality choices of the shown rows wait in their lists until ReadRows stores
 * them. ReadRows therefore runs before the page is left, before the other half of the cameras is
 * shown and before a Send. Handlers return early while there is no model.
 */
#include "remotesetup/RemoteRecordingSetup.h"

#include "afx/CommCtrl.h"
#include "afx/WaitCursor.h"
#include "devicesetup/RemoteSetupConsole.h"
#include "devicesetup/SetupPageUi.h"
#include "lang/LangManager.h"
#include "remotesetup/SiteCameras.h"

#include <string>
#include <vector>

namespace
{
using P = CRemoteRecordingSetup;
using Model = CRecordingSetupModel;

// Places of the rows.
constexpr int kMargin = 12;
// The page's topic in the help file.
constexpr int kHelpTopic = 14;
constexpr int kRowTop = 40;
// The rows and the "All" row with its button below them stay above the separator line.
constexpr int kRowStep = 27;
// Three units less than kRowStep, which leaves the gap that a group line of height 2 is drawn in.
constexpr int kRowHeight = 24;
constexpr int kLabelX = kMargin;
constexpr int kRecordX = 44;
// The columns are packed by these widths: the record slider spans 44 to 194 and its number 198 to
// 228, just short of the emergency slider at 232, whose number ends at 416 before the lists at
// 420. Widening one means moving those to its right.
constexpr int kSliderWidth = 150;
constexpr int kTextWidth = 30;
constexpr int kEmergencyX = 232;
constexpr int kResolutionX = 420;
constexpr int kQualityX = 528;
constexpr int kTransferX = 636;
constexpr int kListWidth = 100;
constexpr int kScrollX = 744;
constexpr int kAllTop = kRowTop + P::ROWS * kRowStep + 8;
// The camera table's frames: the outer one holds the headings, the inner one the rows; both
// end below the last row, left of the scroll bar.
constexpr int kTableLeft = 4;
constexpr int kTableTop = 4;
constexpr int kTableRight = kScrollX - 4;
constexpr int kTableBottom = kRowTop + P::ROWS * kRowStep;
constexpr int kFrameInset = 2;
// The inner frame starts at 34, just under the headings, which are 18 high from 14 and so end at
// 32.
constexpr int kRowsTop = kRowTop - 6;
// A group line lies in the gap above its row, clear of the rows either side.
constexpr int kLineAboveRow = 3;
constexpr int kLineHeight = 2;
// Cameras a group line closes (the first line stands above camera 5).
constexpr int kCamerasPerGroup = Model::CAMERAS_PER_GROUP;

// Control ids are a column's first id plus the row number. The handlers and loops below work out
// the row by subtracting that first id, so each column needs ROWS consecutive ids.
AFX_DLGTEMPLATE MakeTemplate()
{
    AFX_DLGTEMPLATE t = MakeSetupPageTemplate(P::IDD, "Recording");
    auto add = [&t](const char* cls, const char* text, UINT id, int x, int y, int cx, int cy,
                    DWORD style) {
        t.items.push_back({cls, text, id, x, y, cx, cy, style});
    };
    constexpr DWORD kSlider = TBS_HORZ | WS_TABSTOP;
    // CBS_SORT is left out on purpose of position: the page hands list positions to the model, so
    // entries have to stay in the order in which they were added.
    constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    add("BUTTON", "", P::IDC_TABLE_FRAME, kTableLeft, kTableTop, kTableRight - kTableLeft,
        kTableBottom - kTableTop, BS_GROUPBOX);
    add("BUTTON", "", P::IDC_ROWS_FRAME, kTableLeft + kFrameInset, kRowsTop,
        kTableRight - kTableLeft - 2 * kFrameInset, kTableBottom - kFrameInset - kRowsTop,
        BS_GROUPBOX);
    for (int line = 0; line < P::GROUP_LINES; ++line)
        add("STATIC", "", P::IDC_GROUP_LINE_FIRST + UINT(line), kTableLeft + 2 * kFrameInset,
            kRowTop + (line + 1) * kCamerasPerGroup * kRowStep - kLineAboveRow,
            kTableRight - kTableLeft - 4 * kFrameInset, kLineHeight, SS_ETCHEDHORZ);
    // LoadTexts finds the headings by these same literal ids, so a number changed here has to
    // change there too. The English words remain on a page that opens without a site, because
    // OnInitDialog then returns before LoadTexts.
    add("STATIC", "Camera", 1970, kLabelX, 14, 54, 18, SS_LEFT);
    add("STATIC", "Frames", 1931, kRecordX + 24, 14, 126, 18, SS_LEFT);
    add("STATIC", "Emergency", 1932, kEmergencyX, 14, 150, 18, SS_LEFT);
    add("STATIC", "Resolution", 1933, kResolutionX, 14, kListWidth, 18, SS_LEFT);
    add("STATIC", "Recording Quality", 1934, kQualityX, 14, kListWidth, 18, SS_LEFT);
    add("STATIC", "Transfer Quality", 1935, kTransferX, 14, kListWidth, 18, SS_LEFT);
    for (int row = 0; row < P::ROWS; ++row)
    {
        const int y = kRowTop + row * kRowStep;
        const UINT r = UINT(row);
        add("STATIC", "", P::IDC_CAMERA_LABEL_FIRST + r, kLabelX, y + 3, 30, 18, SS_LEFT);
        add(TRACKBAR_CLASS, "", P::IDC_RECORD_FIRST + r, kRecordX, y, kSliderWidth, kRowHeight,
            kSlider);
        add("STATIC", "0", P::IDC_RECORD_TEXT_FIRST + r, kRecordX + kSliderWidth + 4, y + 3,
            kTextWidth, 18, SS_LEFT);
        add(TRACKBAR_CLASS, "", P::IDC_EMERGENCY_FIRST + r, kEmergencyX, y, kSliderWidth,
            kRowHeight, kSlider);
        add("STATIC", "0", P::IDC_EMERGENCY_TEXT_FIRST + r, kEmergencyX + kSliderWidth + 4, y + 3,
            kTextWidth, 18, SS_LEFT);
        // For a drop-down list the height of 200 includes the opened list; the closed box takes
        // its height from the font.
        add("COMBOBOX", "", P::IDC_RESOLUTION_FIRST + r, kResolutionX, y, kListWidth, 200, kList);
        add("COMBOBOX", "", P::IDC_RECORD_QUALITY_FIRST + r, kQualityX, y, kListWidth, 200, kList);
        add("COMBOBOX", "", P::IDC_TRANSFER_QUALITY_FIRST + r, kTransferX, y, kListWidth, 200,
            kList);
    }
    add("SCROLLBAR", "", P::IDC_SCROLL, kScrollX, kRowTop, 16, P::ROWS * kRowStep, SBS_VERT);
    add("STATIC", "All", 1971, kLabelX, kAllTop + 3, 30, 18, SS_LEFT);
    add(TRACKBAR_CLASS, "", P::IDC_ALL_RECORD, kRecordX, kAllTop, kSliderWidth, kRowHeight,
        kSlider);
    add("STATIC", "0", P::IDC_ALL_RECORD_TEXT, kRecordX + kSliderWidth + 4, kAllTop + 3, kTextWidth,
        18, SS_LEFT);
    add(TRACKBAR_CLASS, "", P::IDC_ALL_EMERGENCY, kEmergencyX, kAllTop, kSliderWidth, kRowHeight,
        kSlider);
    add("STATIC", "0", P::IDC_ALL_EMERGENCY_TEXT, kEmergencyX + kSliderWidth + 4, kAllTop + 3,
        kTextWidth, 18, SS_LEFT);
    add("COMBOBOX", "", P::IDC_ALL_RESOLUTION, kResolutionX, kAllTop, kListWidth, 200, kList);
    add("COMBOBOX", "", P::IDC_ALL_RECORD_QUALITY, kQualityX, kAllTop, kListWidth, 200, kList);
    add("COMBOBOX", "", P::IDC_ALL_TRANSFER_QUALITY, kTransferX, kAllTop, kListWidth, 200, kList);
    add("BUTTON", "Save as Default", P::IDC_DEFAULT_FRAMES, kRecordX, kAllTop + 30, 150, 26,
        BS_PUSHBUTTON | WS_TABSTOP);
    AddSetupPageFooter(t, P::IDC_SEND, "Send");
    return t;
}
// The order of these two definitions matters: objects in one source file are initialised from top
// to bottom, so the registrar is given a finished template.
const AFX_DLGTEMPLATE kTemplate = MakeTemplate();
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);

// The id must belong to a combo box that exists on the page, since the result is dereferenced
// without a check. Show and Enable below are the ones that accept an id without a control.
CComboBox& Combo(CWnd& page, UINT nID)
{
    return *static_cast<CComboBox*>(page.GetDlgItem(int(nID)));
}
void Show(CWnd& page, UINT nID, BOOL bShow)
{
    if (CWnd* control = page.GetDlgItem(int(nID)))
        control->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}
// Ids that have no control are passed over, which lets DisableForBoardError walk whole ranges of
// numbers.
void Enable(CWnd& page, UINT nID, BOOL bEnable)
{
    if (CWnd* control = page.GetDlgItem(int(nID)))
        control->EnableWindow(bEnable);
}
// An index outside the list clears the selection: with four entries, 0 to 3 select and both -1 and
// 4 leave the box blank. Callers use -1 for "no common value". Selecting from code sends no
// CBN_SELCHANGE, so the handlers can call this without being entered again.
void Select(CWnd& page, UINT nID, int nIndex)
{
    CComboBox& list = Combo(page, nID);
    list.SetCurSel(nIndex >= 0 && nIndex < list.GetCount() ? nIndex : -1);
}
} // namespace

// Sliders have no entries of their own: horizontal trackbars report to their parent through
// WM_HSCROLL and the vertical scroll bar through WM_VSCROLL. The last id of a control range is
// included, hence the "- 1" after ROWS.
BEGIN_MESSAGE_MAP(CRemoteRecordingSetup, CRestorePropertyPage)
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_CBN_SELCHANGE(CRemoteRecordingSetup::IDC_ALL_RESOLUTION, OnSelChangeAllResolution)
ON_CBN_SELCHANGE(CRemoteRecordingSetup::IDC_ALL_RECORD_QUALITY, OnSelChangeAllRecordQuality)
ON_CBN_SELCHANGE(CRemoteRecordingSetup::IDC_ALL_TRANSFER_QUALITY, OnSelChangeAllTransferQuality)
ON_CONTROL_RANGE(CBN_SELCHANGE, CRemoteRecordingSetup::IDC_RESOLUTION_FIRST,
                 CRemoteRecordingSetup::IDC_RESOLUTION_FIRST + CRemoteRecordingSetup::ROWS - 1,
                 OnSelChangeResolution)
ON_CONTROL_RANGE(CBN_SELCHANGE, CRemoteRecordingSetup::IDC_RECORD_QUALITY_FIRST,
                 CRemoteRecordingSetup::IDC_RECORD_QUALITY_FIRST + CRemoteRecordingSetup::ROWS - 1,
                 OnSelChangeRecordQuality)
ON_CONTROL_RANGE(CBN_SELCHANGE, CRemoteRecordingSetup::IDC_TRANSFER_QUALITY_FIRST,
                 CRemoteRecordingSetup::IDC_TRANSFER_QUALITY_FIRST + CRemoteRecordingSetup::ROWS -
                     1,
                 OnSelChangeTransferQuality)
ON_BN_CLICKED(CRemoteRecordingSetup::IDC_SEND, OnSendData)
ON_BN_CLICKED(CRemoteRecordingSetup::IDC_HELP_BUTTON, OnHelp)
ON_BN_CLICKED(CRemoteRecordingSetup::IDC_DEFAULT_FRAMES, OnDefaultFrames)
END_MESSAGE_MAP()

CRemoteRecordingSetup::CRemoteRecordingSetup(UINT nIDTemplate) : CRemoteSetupPage(nIDTemplate)
{
    std::vector<int> lists;
    for (int row = 0; row < ROWS; ++row)
        lists.push_back(IDC_RESOLUTION_FIRST + row);
    // Runs through 2 * ROWS consecutive ids, so it takes in both quality columns only while the
    // transfer ids follow the record ids without a gap.
    for (int row = 0; row < 2 * ROWS; ++row)
        lists.push_back(IDC_RECORD_QUALITY_FIRST + row);
    SetComboBoxID(lists.data(), int(lists.size()));
}

// Keeps the user from operating the sheet while the page loads. A call with FALSE has to be
// followed by one with TRUE, so OnInitDialog makes its early return before the first call.
void CRemoteRecordingSetup::EnableSheet(BOOL bEnable)
{
    if (g_pRemoteSetupSheet && g_pRemoteSetupSheet->GetSheetWnd())
        g_pRemoteSetupSheet->GetSheetWnd()->EnableWindow(bEnable);
}

BOOL CRemoteRecordingSetup::IsPresent(int nCamera) const
{
    return m_pModel && m_pModel->IsPresent(nCamera);
}

// Zero before the model exists, which turns the loops over the shown rows into no-ops.
int CRemoteRecordingSetup::ShownRows() const
{
    return m_pModel ? m_pModel->ShownRows() : 0;
}

// A trackbar holds its position within its range, so SetUpFrameControls has to set the ranges
// before RefreshRows sets positions. Setting a position from code sends no scroll message, so
// OnSliderMoved can correct a slider without starting another move.
void CRemoteRecordingSetup::SetSlider(UINT nID, int nValue)
{
    static_cast<CSliderCtrl*>(GetDlgItem(int(nID)))->SetPos(nValue);
}

int CRemoteRecordingSetup::GetSlider(UINT nID)
{
    return static_cast<CSliderCtrl*>(GetDlgItem(int(nID)))->GetPos();
}

void CRemoteRecordingSetup::SetNumber(UINT nID, int nValue)
{
    SetDlgItemText(nID, std::to_string(nValue).c_str());
}

BOOL CRemoteRecordingSetup::OnInitDialog()
{
    CRemoteSetupPage::OnInitDialog();
    CSetupSite* const site = GetSetupSite();
    // Without a site m_pModel stays null, and the other entry points test for that.
    if (!site)
        return TRUE;
    EnableSheet(FALSE);
    // The camera count and the set of present cameras have to be known first, because the model is
    // constructed with them.
    m_nCameras = SetupPageCameraCount(CurrentSiteModel(), ConsoleSupports32Cameras());
    tagHWSETUP hardware{};
    GetSiteHardware(site, &hardware);
    m_dwPresent = Model::PresentCameras(hardware);
    m_pModel = std::make_unique<CRecordingSetupModel>(site, m_nCameras, m_dwPresent);
    // Remembers whether the popup really came up, so that it is hidden below only in that case.
    const BOOL popup =
        g_pRemoteSetupConsole &&
        g_pRemoteSetupConsole->ShowWaitPopup(
            this, CLangManager::LoadString("_IDS_MSG_C_SYS_MOTION"), 0, SetupWaitAnimation());
    LoadTexts();
    SkinSetupPageButtons(*this, m_aPageButtons, IDC_SEND);
    LoadRecords();
    // Ranges and list entries come before RefreshRows, which sets slider positions and list
    // selections and would otherwise have nothing valid to set them in.
    SetUpFrameControls();
    FillLists();
    RefreshRows();
    if (popup)
        g_pRemoteSetupConsole->HideWaitPopup();
    // Both of these calls switch controls off, so they come after the three steps above, which
    // enable controls according to the cameras and would undo them.
    CheckBoard();
    DisableWhatDidNotLoad();
    EnableSheet(TRUE);
    if (!m_pModel->IsEverythingLoaded())
        ReportSetupLoadFailed(*this); // once; the controls stay off at every activation
    return TRUE;
}

void CRemoteRecordingSetup::LoadTexts()
{
    static const std::pair<UINT, const char*> kTexts[] = {
        {1931, "_IDS_AR_STATIC_FRAME"},
        {1932, "_IDS_AR_STATIC_EMERGENCY"},
        {1933, "_IDS_AR_STATIC_RESOLUTION"},
        {1934, "_IDS_AR_STATIC_RECORD_QUALITY"},
        {1935, "_IDS_AR_STATIC_TRANS_QUALITY"},
        {1970, "_IDS_SETUP_SC_FRAME_CAMERA"},
        {1971, "_IDS_AR_STATIC_ALL"},
        {IDC_DEFAULT_FRAMES, "_IDS_MOSET_SAVE_FRAME_DEFUALT"},
    };
    for (const auto& text : kTexts)
        SetDlgItemText(text.first, CLangManager::LoadString(text.second));
}

// Called at initialisation and not at activation: reading the site again there would replace the
// edits the model already holds.
void CRemoteRecordingSetup::LoadRecords()
{
    m_pModel->Load();
    m_pModel->ResetShownResolutions();
}

void CRemoteRecordingSetup::CheckBoard()
{
    if (m_pModel->IsKnownBoard())
        return;
    // Remembered because OnSetActive enables controls again and then has to repeat
    // DisableForBoardError.
    m_bBoardError = TRUE;
    const CString caption = g_pRemoteSetupConsole ? g_pRemoteSetupConsole->GetModelName() : "";
    MessageBox(CLangManager::LoadString("_IDS_MSG_SITE_BOARD_ERROR"), caption, MB_OK);
    DisableForBoardError();
}

// Send is hidden, while the editing controls stay visible but disabled.
void CRemoteRecordingSetup::DisableForBoardError()
{
    Show(*this, IDC_SEND, FALSE);
    // The walk goes by number and skips 1733 to 1773; the "All" resolution list is disabled by its
    // own id below. A new control given an id inside one of the walked ranges would be disabled
    // along with the rest.
    for (UINT id = IDC_RESOLUTION_FIRST; id <= IDC_ALL_RECORD_QUALITY + 1; ++id)
        if (id < 1733 || id > 1773) // the lists 1717-1733 and 1774-1807
            Enable(*this, id, FALSE);
    for (UINT id = IDC_RECORD_FIRST; id <= IDC_ALL_EMERGENCY; ++id)
        Enable(*this, id, FALSE);
    for (UINT id : {UINT(IDC_ALL_RESOLUTION), UINT(IDC_SCROLL), UINT(IDC_DEFAULT_FRAMES)})
        Enable(*this, id, FALSE);
}

// Only ever disables, so it has to follow the code that enables. The two flags are independent:
// record frames cover the record sliders and the default button, camera values cover emergency
// frames, resolution and both qualities. If only the frames failed to load, the lists remain
// usable.
void CRemoteRecordingSetup::DisableWhatDidNotLoad()
{
    const BOOL frames = m_pModel->CanEditRecordFrames();
    const BOOL cameras = m_pModel->CanEditCameraValues();
    if (frames && cameras)
        return;
    // What did not come is not shown as if it had: its controls are disabled, and Send stores
    // only what loaded.
    for (int row = 0; row < ROWS; ++row)
    {
        const UINT r = UINT(row);
        if (!frames)
            Enable(*this, IDC_RECORD_FIRST + r, FALSE);
        if (!cameras)
        {
            Enable(*this, IDC_EMERGENCY_FIRST + r, FALSE);
            Enable(*this, IDC_RESOLUTION_FIRST + r, FALSE);
            Enable(*this, IDC_RECORD_QUALITY_FIRST + r, FALSE);
            Enable(*this, IDC_TRANSFER_QUALITY_FIRST + r, FALSE);
        }
    }
    if (!frames)
        EnableSetupControls(*this, {IDC_ALL_RECORD, IDC_DEFAULT_FRAMES}, FALSE);
    if (!cameras)
        EnableSetupControls(*this,
                            {IDC_ALL_EMERGENCY, IDC_ALL_RESOLUTION, IDC_ALL_RECORD_QUALITY,
                             IDC_ALL_TRANSFER_QUALITY},
                            FALSE);
}

BOOL CRemoteRecordingSetup::OnSetActive()
{
    CRemoteSetupPage::OnSetActive();
    if (!m_pModel)
        return TRUE;
    // Same order as in OnInitDialog. Enabled states are worked out afresh here, so the
    // restrictions have to be applied again afterwards.
    SetUpFrameControls();
    FillLists();
    RefreshRows();
    DisableWhatDidNotLoad();
    // Nothing can be sent from a site whose boards the page does not know: nothing to edit.
    if (m_bBoardError)
        DisableForBoardError();
    return TRUE;
}

BOOL CRemoteRecordingSetup::OnKillActive()
{
    // RefreshRows selects the model's values at the next activation, so quality choices not stored
    // now would be lost when the user comes back.
    if (m_pModel)
        ReadRows();
    return CRemoteSetupPage::OnKillActive();
}

void CRemoteRecordingSetup::SetUpFrameControls()
{
    Model& model = *m_pModel;
    // The coordinators are created, configured and given the stored frames before the page asks
    // for HasCoordinator, since that answer decides how the sliders are set up.
    model.CreateCoordinators();
    model.ConfigureCoordinators();
    model.CoordinateStoredFrames();
    const BOOL coordinator = model.HasCoordinator();
    if (model.HasOneDecoder())
        EnableSetupControls(*this, {IDC_ALL_RECORD, IDC_ALL_EMERGENCY, IDC_DEFAULT_FRAMES}, FALSE);
    auto* scroll = static_cast<CScrollBar*>(GetDlgItem(IDC_SCROLL));
    scroll->SetScrollRange(Model::SCROLL_TOP, Model::SCROLL_BOTTOM);
    scroll->SetScrollPos(Model::SCROLL_TOP);
    m_nScrollPos = Model::SCROLL_TOP;
    const int limit = model.GetFrameLimit();
    auto setUp = [&](UINT id, BOOL enable)
    {
        auto* slider = static_cast<CSliderCtrl*>(GetDlgItem(int(id)));
        slider->SetRange(0, limit);
        // A click beside the thumb moves the slider by one frame instead of the control's larger
        // default step.
        slider->SetPageSize(1);
        slider->EnableWindow(enable);
    };
    setUp(IDC_ALL_RECORD, coordinator);
    // Set up without the lambda because that would also call EnableWindow; this way the disabling
    // for a one-decoder site above stays in force.
    static_cast<CSliderCtrl*>(GetDlgItem(IDC_ALL_EMERGENCY))->SetRange(0, limit);
    static_cast<CSliderCtrl*>(GetDlgItem(IDC_ALL_EMERGENCY))->SetPageSize(1);
    for (int row = 0; row < ROWS; ++row)
    {
        const UINT r = UINT(row);
        const BOOL shown = row < ShownRows();
        // The row test comes first, so the model is asked only about cameras that have a row.
        const BOOL enable = shown && model.IsRowSliderEnabled(CameraOfRow(row));
        setUp(IDC_RECORD_FIRST + r, enable);
        setUp(IDC_EMERGENCY_FIRST + r, enable);
        for (UINT id : {IDC_RECORD_FIRST + r, IDC_RECORD_TEXT_FIRST + r, IDC_EMERGENCY_FIRST + r,
                        IDC_EMERGENCY_TEXT_FIRST + r, IDC_CAMERA_LABEL_FIRST + r})
            Show(*this, id, shown);
        // Cameras count from zero in the code and from one on the page: camera 4 is labelled 5.
        if (shown)
            SetNumber(IDC_CAMERA_LABEL_FIRST + r, CameraOfRow(row) + 1);
    }
    Show(*this, IDC_SCROLL, model.HasTwoHalves());
    ShowGroupFrames();
}

// A four- or eight-camera site's table closes under its last row: the frames end at the group
// line that would stand below it, and the lines below them go.
void CRemoteRecordingSetup::ShowGroupFrames()
{
    const int groups = m_pModel->GetGroupCount();
    for (int line = 0; line < GROUP_LINES; ++line)
        Show(*this, IDC_GROUP_LINE_FIRST + UINT(line), line + 1 < groups);
    // GROUP_LINES lines separate GROUP_LINES + 1 groups, so a larger count means the full table,
    // and the frames keep the size from the template.
    if (groups > GROUP_LINES)
        return;
    CWnd* const end = GetDlgItem(int(IDC_GROUP_LINE_FIRST) + groups - 1);
    CRect line;
    end->GetWindowRect(&line);
    ScreenToClient(&line);
    for (UINT id : {UINT(IDC_TABLE_FRAME), UINT(IDC_ROWS_FRAME)})
    {
        CWnd* const frame = GetDlgItem(int(id));
        CRect rect;
        frame->GetWindowRect(&rect);
        ScreenToClient(&rect);
        // Only the height changes, and it is measured from the frame's own top to the line. Both
        // frames thus end at the same place, and repeating this at each activation gives the same
        // result.
        frame->SetWindowPos(nullptr, 0, 0, rect.Width(), line.top - rect.top,
                            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CRemoteRecordingSetup::FillResolutionList(UINT nID)
{
    CComboBox& list = Combo(*this, nID);
    // ResetContent drops the selection, so it is saved first and put back by position; Select
    // clears it if the new list is too short.
    const int selected = list.GetCurSel();
    list.ResetContent();
    for (int code : m_pModel->ResolutionListCodes())
    {
        const int item = list.AddString(m_pModel->ResolutionText(code));
        list.SetItemData(item, DWORD_PTR(code));
    }
    Select(*this, nID, selected);
}

void CRemoteRecordingSetup::FillQualityList(UINT nID)
{
    CComboBox& list = Combo(*this, nID);
    const int selected = list.GetCurSel();
    list.ResetContent();
    // Inserting at the quality's own number makes list position and quality value the same thing.
    for (int quality = 0; quality < Model::QUALITIES; ++quality)
        list.InsertString(quality, CLangManager::LoadString(Model::QualityKey(quality)));
    Select(*this, nID, selected);
}

void CRemoteRecordingSetup::FillLists()
{
    FillResolutionList(IDC_ALL_RESOLUTION);
    FillQualityList(IDC_ALL_RECORD_QUALITY);
    FillQualityList(IDC_ALL_TRANSFER_QUALITY);
    for (int row = 0; row < ROWS; ++row)
    {
        const UINT r = UINT(row);
        const BOOL shown = row < ShownRows();
        const UINT lists[] = {IDC_RESOLUTION_FIRST + r, IDC_RECORD_QUALITY_FIRST + r,
                              IDC_TRANSFER_QUALITY_FIRST + r};
        // Rows without a camera are hidden, so their lists are not filled.
        if (shown)
        {
            FillResolutionList(lists[0]);
            FillQualityList(lists[1]);
            FillQualityList(lists[2]);
        }
        for (UINT id : lists)
        {
            Show(*this, id, shown);
            // A row can be shown for a camera that is not present; its lists are then visible but
            // disabled.
            Enable(*this, id, shown && IsPresent(CameraOfRow(row)));
        }
    }
}

void CRemoteRecordingSetup::RefreshRows()
{
    Model& model = *m_pModel;
    // With a coordinator the model first works out the shown rows, then the sliders take the
    // result, and the average is read from the sliders, so these steps cannot be swapped. Without
    // one, stored rates and their stored average are shown directly, as RefreshRecordFrames and
    // UpdateFrameAverage would do nothing.
    if (model.HasCoordinator())
    {
        model.CoordinateShownRows(m_nFirst);
        RefreshRecordFrames();
        UpdateFrameAverage(FALSE);
    }
    else
    {
        for (int row = 0; row < ShownRows(); ++row)
        {
            const int frames = model.GetStoredRecordFrames(CameraOfRow(row));
            SetSlider(IDC_RECORD_FIRST + UINT(row), frames);
            SetNumber(IDC_RECORD_TEXT_FIRST + UINT(row), frames);
        }
        const int average = model.GetStoredRowsAverage(m_nFirst);
        SetSlider(IDC_ALL_RECORD, average);
        SetNumber(IDC_ALL_RECORD_TEXT, average);
    }
    for (int row = 0; row < ShownRows(); ++row)
    {
        const int camera = CameraOfRow(row);
        const int frames = model.GetShownEmergencyFrames(camera);
        SetSlider(IDC_EMERGENCY_FIRST + UINT(row), frames);
        SetNumber(IDC_EMERGENCY_TEXT_FIRST + UINT(row), frames);
        if (!IsPresent(camera))
            Enable(*this, IDC_EMERGENCY_FIRST + UINT(row), FALSE);
    }
    if (model.HasShownEmergencyFrames(m_nFirst))
        UpdateFrameAverage(TRUE);
    else
    {
        SetSlider(IDC_ALL_EMERGENCY, 0);
        SetNumber(IDC_ALL_EMERGENCY_TEXT, 0);
    }
    // The rows come first because the common selections below are read from the rows' lists.
    for (int row = 0; row < ShownRows(); ++row)
        ShowRowLists(row);
    ShowCommonSelection(IDC_ALL_RESOLUTION, Model::KIND_RESOLUTION);
    ShowCommonSelection(IDC_ALL_RECORD_QUALITY, Model::KIND_RECORD_QUALITY);
    ShowCommonSelection(IDC_ALL_TRANSFER_QUALITY, Model::KIND_TRANSFER_QUALITY);
    int common = -1;
    // Kept so that OnSelChangeAllResolution can put the "All" list back when the user declines the
    // warning; -1 stands for a blank list.
    m_nAllResolution = GetCommonSelection(Model::KIND_RESOLUTION, &common) ? common : -1;
}

void CRemoteRecordingSetup::ShowRowLists(int nRow)
{
    const UINT r = UINT(nRow);
    const Model::tagROWLISTS lists = m_pModel->ShowRowLists(CameraOfRow(nRow));
    Select(*this, IDC_RESOLUTION_FIRST + r, lists.nResolution);
    Select(*this, IDC_RECORD_QUALITY_FIRST + r, lists.nRecordQuality);
    Select(*this, IDC_TRANSFER_QUALITY_FIRST + r, lists.nTransferQuality);
}

// Collects what the rows' lists show at this moment, including choices not yet stored, and lets
// the model decide whether they agree. The value in pnValue is used only when the result is TRUE.
// Entries beyond the shown rows stay 0.
BOOL CRemoteRecordingSetup::GetCommonSelection(Kind kind, int* pnValue)
{
    const UINT first = kind == Model::KIND_RESOLUTION       ? IDC_RESOLUTION_FIRST
                       : kind == Model::KIND_RECORD_QUALITY ? IDC_RECORD_QUALITY_FIRST
                                                            : IDC_TRANSFER_QUALITY_FIRST;
    int shown[ROWS] = {};
    for (int row = 0; row < ShownRows(); ++row)
        shown[row] = Combo(*this, first + UINT(row)).GetCurSel();
    return m_pModel->GetCommonSelection(kind, m_nFirst, shown, pnValue);
}

void CRemoteRecordingSetup::ShowCommonSelection(UINT nID, Kind kind)
{
    int value = -1;
    Select(*this, nID, GetCommonSelection(kind, &value) ? value : -1);
}

// Goes over all shown rows, even after a single slider moved, because the model hands out the
// rates and one change can affect other cameras.
void CRemoteRecordingSetup::RefreshRecordFrames()
{
    Model& model = *m_pModel;
    if (!model.HasCoordinator())
        return;
    // A camera no board serves (none at all without decoders) shows the rate it keeps.
    for (int row = 0; row < ShownRows(); ++row)
    {
        const int frames = model.GetShownFrames(CameraOfRow(row));
        SetSlider(IDC_RECORD_FIRST + UINT(row), frames);
        SetNumber(IDC_RECORD_TEXT_FIRST + UINT(row), frames);
    }
}

// The average is taken from the slider positions, so the rows have to be up to date before the
// call. Without a coordinator the "All" row is left as it is.
void CRemoteRecordingSetup::UpdateFrameAverage(BOOL bEmergency)
{
    if (!m_pModel->HasCoordinator() || !m_hWnd)
        return;
    const UINT first = bEmergency ? IDC_EMERGENCY_FIRST : IDC_RECORD_FIRST;
    int shown[ROWS] = {};
    for (int row = 0; row < ShownRows(); ++row)
        shown[row] = GetSlider(first + UINT(row));
    const int average = m_pModel->GetFrameAverage(bEmergency, m_nFirst, shown);
    SetSlider(bEmergency ? IDC_ALL_EMERGENCY : IDC_ALL_RECORD, average);
    SetNumber(bEmergency ? IDC_ALL_EMERGENCY_TEXT : IDC_ALL_RECORD_TEXT, average);
}

// A list without a selection is passed on as -1. Rows are turned into cameras by the half being
// shown, so this must run while the controls still belong to that half.
void CRemoteRecordingSetup::ReadRows()
{
    // The frame rates reached the records as the sliders moved.
    for (int row = 0; row < ShownRows(); ++row)
    {
        const UINT r = UINT(row);
        m_pModel->StoreRowLists(CameraOfRow(row),
                                Combo(*this, IDC_RESOLUTION_FIRST + r).GetCurSel(),
                                Combo(*this, IDC_RECORD_QUALITY_FIRST + r).GetCurSel(),
                                Combo(*this, IDC_TRANSFER_QUALITY_FIRST + r).GetCurSel());
    }
}

// Asks the user only when the model calls for it; otherwise the resolution is accepted silently.
// On FALSE the caller has to restore its list, which already shows the new choice.
BOOL CRemoteRecordingSetup::AcceptResolution(int nCode)
{
    if (!m_pModel->NeedsFrameRateWarning(nCode))
        return TRUE;
    const CString caption = g_pRemoteSetupConsole ? g_pRemoteSetupConsole->GetModelName() : "";
    return MessageBox(CLangManager::LoadString("_IDS_MSG_FRAME_RATE_ADJUST"), caption,
                      MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Changes the lists and leaves storing to others. The model turns the index into a selection for
// each camera, so a row need not end up with the index passed in.
void CRemoteRecordingSetup::ShowSharedSelection(UINT nFirstID, int nIndex)
{
    for (int row = 0; row < ShownRows(); ++row)
        Select(*this, nFirstID + UINT(row), m_pModel->SharedRowSelection(CameraOfRow(row), nIndex));
}

// Rates are granted again first, then shown, and the averages come last because they read the
// sliders. bBalance carries whether the chosen resolution called for the warning.
void CRemoteRecordingSetup::AfterResolutionChange(BOOL bBalance)
{
    m_pModel->RegrantFrames(bBalance);
    RefreshRecordFrames();
    UpdateFrameAverage(TRUE);
    UpdateFrameAverage(FALSE);
}

void CRemoteRecordingSetup::OnSelChangeResolution(UINT nID)
{
    if (!m_pModel)
        return;
    const int row = int(nID - IDC_RESOLUTION_FIRST);
    const int camera = CameraOfRow(row);
    const int index = Combo(*this, nID).GetCurSel();
    if (index < 0)
        return;
    const int code = m_pModel->ResolutionIndexToCode(index);
    // Taken before the choice changes the model, then handed to AfterResolutionChange as the
    // balance flag.
    const BOOL warned = m_pModel->NeedsFrameRateWarning(code);
    if (!AcceptResolution(code))
    {
        // The box already shows the declined entry, so the resolution the model still holds is
        // selected again.
        Select(*this, nID, m_pModel->GetShownResolution(camera));
        return;
    }
    m_pModel->ChooseRowResolution(m_nFirst, camera, index);
    // With values per camera, one row's change may make the rows agree or differ, so the "All"
    // list is worked out again: it shows the common entry or goes blank.
    if (m_pModel->HasPerCamera())
    {
        int common = -1;
        m_nAllResolution = GetCommonSelection(Model::KIND_RESOLUTION, &common) ? common : -1;
        Select(*this, IDC_ALL_RESOLUTION, m_nAllResolution);
    }
    else
    {
        // One resolution for every camera: the defaults hold it.
        Select(*this, IDC_ALL_RESOLUTION, index);
        ShowSharedSelection(IDC_RESOLUTION_FIRST, index);
    }
    AfterResolutionChange(warned);
}

void CRemoteRecordingSetup::OnSelChangeRecordQuality(UINT nID)
{
    if (!m_pModel)
        return;
    // Nothing is stored here: the row's list keeps the choice until ReadRows. Only the "All" list
    // has to follow. Where one quality serves all cameras, the choice is copied to the other rows
    // instead.
    if (m_pModel->HasPerCamera())
    {
        ShowCommonSelection(IDC_ALL_RECORD_QUALITY, Model::KIND_RECORD_QUALITY);
        return;
    }
    const int index = Combo(*this, nID).GetCurSel();
    ShowSharedSelection(IDC_RECORD_QUALITY_FIRST, index);
    Select(*this, IDC_ALL_RECORD_QUALITY, index);
}

void CRemoteRecordingSetup::OnSelChangeTransferQuality(UINT nID)
{
    if (!m_pModel)
        return;
    // Works like the record quality above, on the transfer lists.
    if (m_pModel->HasPerCamera())
    {
        ShowCommonSelection(IDC_ALL_TRANSFER_QUALITY, Model::KIND_TRANSFER_QUALITY);
        return;
    }
    const int index = Combo(*this, nID).GetCurSel();
    ShowSharedSelection(IDC_TRANSFER_QUALITY_FIRST, index);
    Select(*this, IDC_ALL_TRANSFER_QUALITY, index);
}

void CRemoteRecordingSetup::OnSelChangeAllResolution()
{
    if (!m_pModel)
        return;
    const int index = Combo(*this, IDC_ALL_RESOLUTION).GetCurSel();
    if (index < 0)
        return;
    const int code = m_pModel->ResolutionIndexToCode(index);
    const BOOL warned = m_pModel->NeedsFrameRateWarning(code);
    if (!AcceptResolution(code))
    {
        // Goes back to the remembered selection, which is blank if the rows differed before.
        Select(*this, IDC_ALL_RESOLUTION, m_nAllResolution);
        return;
    }
    m_nAllResolution = index;
    // Only the shown half has controls. Its rows are updated on the page and in the model, while
    // the cameras of the other half are reached through the model alone.
    ShowSharedSelection(IDC_RESOLUTION_FIRST, index);
    m_pModel->ChooseShownResolution(m_nFirst, index);
    m_pModel->ChooseOtherHalfResolution(m_nFirst, index);
    AfterResolutionChange(warned);
}

void CRemoteRecordingSetup::OnSelChangeAllQuality(UINT nID)
{
    if (!m_pModel)
        return;
    const BOOL record = nID == IDC_ALL_RECORD_QUALITY;
    const int index = Combo(*this, nID).GetCurSel();
    if (index < 0)
        return;
    // Lists of cameras that are not present keep what they show. The shown half is stored later by
    // ReadRows, but the other half has no lists to read from, so its quality goes to the model
    // right away.
    for (int row = 0; row < ShownRows(); ++row)
        if (IsPresent(CameraOfRow(row)))
            Select(*this,
                   (record ? IDC_RECORD_QUALITY_FIRST : IDC_TRANSFER_QUALITY_FIRST) + UINT(row),
                   index);
    m_pModel->ChooseOtherHalfQuality(
        record ? Model::KIND_RECORD_QUALITY : Model::KIND_TRANSFER_QUALITY, m_nFirst, index);
}

void CRemoteRecordingSetup::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // The end of a move repeats the position the move already gave.
    if (!m_pModel || !pScrollBar || nSBCode == TB_ENDTRACK)
        return;
    const UINT id = UINT(pScrollBar->GetDlgCtrlID());
    // A slider tells where it is going before it gets there: the page takes that place first.
    SetSlider(id, int(SHORT(nPos)));
    OnSliderMoved(id);
}

// The model may grant a different rate from the one asked for, so slider and number are set from
// its answer and not from the user's position.
void CRemoteRecordingSetup::OnSliderMoved(UINT nID)
{
    Model& model = *m_pModel;
    const int value = GetSlider(nID);
    if (nID >= IDC_RECORD_FIRST && nID < IDC_RECORD_FIRST + ROWS)
    {
        model.MoveRecordFrames(CameraOfRow(int(nID - IDC_RECORD_FIRST)), value);
        RefreshRecordFrames();
        UpdateFrameAverage(FALSE);
    }
    else if (nID == IDC_ALL_RECORD)
    {
        // The granted rate goes on the "All" slider itself, so no average is worked out in this
        // branch.
        const int frames = model.MoveAllRecordFrames(value);
        SetSlider(IDC_ALL_RECORD, frames);
        SetNumber(IDC_ALL_RECORD_TEXT, frames);
        RefreshRecordFrames();
    }
    else if (nID >= IDC_EMERGENCY_FIRST && nID < IDC_EMERGENCY_FIRST + ROWS)
    {
        const int row = int(nID - IDC_EMERGENCY_FIRST);
        const int frames = model.MoveEmergencyFrames(CameraOfRow(row), value);
        SetSlider(nID, frames);
        SetNumber(IDC_EMERGENCY_TEXT_FIRST + UINT(row), frames);
        UpdateFrameAverage(TRUE);
    }
    else if (nID == IDC_ALL_EMERGENCY)
    {
        const int frames = model.MoveAllEmergencyFrames(m_nFirst, value);
        SetSlider(IDC_ALL_EMERGENCY, frames);
        SetNumber(IDC_ALL_EMERGENCY_TEXT, frames);
        // The rows are reread before the average, which is computed from their sliders and, where
        // there is a coordinator, replaces the rate just shown in the "All" row.
        for (int row = 0; row < ShownRows(); ++row)
        {
            const int shown = model.GetShownEmergencyFrames(CameraOfRow(row));
            SetSlider(IDC_EMERGENCY_FIRST + UINT(row), shown);
            SetNumber(IDC_EMERGENCY_TEXT_FIRST + UINT(row), shown);
        }
        UpdateFrameAverage(TRUE);
    }
}

void CRemoteRecordingSetup::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    if (!m_pModel || !pScrollBar || pScrollBar->GetDlgCtrlID() != IDC_SCROLL ||
        nSBCode == SB_ENDSCROLL)
        return;
    // The bar switches between two halves and does not scroll row by row, so line, page and end
    // codes of one direction all mean the same.
    const BOOL down = nSBCode == SB_LINEDOWN || nSBCode == SB_PAGEDOWN || nSBCode == SB_BOTTOM;
    const BOOL up = nSBCode == SB_LINEUP || nSBCode == SB_PAGEUP || nSBCode == SB_TOP;
    // SwitchHalf works on copies, because the members have to describe the old half until its rows
    // are stored. When it reports no switch, the message goes to the base class and nothing has
    // changed.
    int position = m_nScrollPos;
    int first = m_nFirst;
    if (!Model::SwitchHalf(down, up, &position, &first))
    {
        CRemoteSetupPage::OnVScroll(nSBCode, nPos, pScrollBar);
        return;
    }
    // Must come before m_nFirst changes: otherwise the choices still on the page would be stored
    // under the cameras of the new half.
    ReadRows();
    m_nScrollPos = position;
    m_nFirst = first;
    pScrollBar->SetScrollPos(m_nScrollPos);
    ShowSwitchedHalf();
}

// The list entries are the same for both halves, so only selections are renewed. Enabling is
// redone because the same row now stands for another camera, which may be absent.
void CRemoteRecordingSetup::ShowSwitchedHalf()
{
    for (int row = 0; row < ShownRows(); ++row)
    {
        const UINT r = UINT(row);
        const int camera = CameraOfRow(row);
        const BOOL present = IsPresent(camera);
        SetNumber(IDC_CAMERA_LABEL_FIRST + r, camera + 1);
        const int emergency = m_pModel->GetShownEmergencyFrames(camera);
        SetSlider(IDC_EMERGENCY_FIRST + r, emergency);
        SetNumber(IDC_EMERGENCY_TEXT_FIRST + r, emergency);
        ShowRowLists(row);
        for (UINT id : {IDC_RECORD_FIRST + r, IDC_EMERGENCY_FIRST + r, IDC_RESOLUTION_FIRST + r,
                        IDC_RECORD_QUALITY_FIRST + r, IDC_TRANSFER_QUALITY_FIRST + r})
            Enable(*this, id, present);
    }
    // The record sliders are refreshed before the averages and the row lists before the common
    // selections, as each summary reads the controls.
    RefreshRecordFrames();
    UpdateFrameAverage(FALSE);
    UpdateFrameAverage(TRUE);
    ShowCommonSelection(IDC_ALL_RESOLUTION, Model::KIND_RESOLUTION);
    ShowCommonSelection(IDC_ALL_RECORD_QUALITY, Model::KIND_RECORD_QUALITY);
    ShowCommonSelection(IDC_ALL_TRANSFER_QUALITY, Model::KIND_TRANSFER_QUALITY);
    int common = -1;
    if (!GetCommonSelection(Model::KIND_RESOLUTION, &common))
        m_nAllResolution = -1;
}

void CRemoteRecordingSetup::OnDefaultFrames()
{
    // If the model reports FALSE, the rows are left untouched.
    if (!m_pModel || !m_pModel->TakeDefaultFrames())
        return;
    RefreshRecordFrames();
    UpdateFrameAverage(FALSE);
}

BOOL CRemoteRecordingSetup::Send()
{
    if (!m_pModel)
        return FALSE;
    CWaitCursor wait; // the whole Send
    // Brings the shown rows' list choices into the model first; without it Send would work with
    // the values from before the last edits.
    ReadRows();
    const CRecordingSetupModel::tagSENDRESULT result = m_pModel->Send();
    // A one-decoder site had its frames spread again before the send.
    RefreshRecordFrames();
    // The sliders are refreshed before the result is reported, so the page already shows the
    // model's current rates by then. The report's return value becomes the result of Send.
    return ReportSetupSendResult(result);
}

void CRemoteRecordingSetup::OnHelp()
{
    OpenSetupPageHelp(*this, kHelpTopic);
}
