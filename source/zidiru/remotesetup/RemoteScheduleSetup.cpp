#include "remotesetup/RemoteScheduleSetup.h"

#include "afx/Menu.h"
#include "afx/WaitCursor.h"
#include "ctrl/CtrlMessages.h"
#include "devicesetup/RemoteSetupConsole.h"
#include "devicesetup/SetupPageSkin.h"
#include "devicesetup/SetupPageUi.h"
#include "lang/LangManager.h"
#include "remotesetup/EtcSetupModel.h"
#include "remotesetup/HolidaySettingDlg.h"
#include "win/HtmlHelp.h"

#include <cstring>

namespace
{
using P = CRemoteScheduleSetup;

constexpr int kCameras = SCHEDULE_CAMERAS;
constexpr int kColumnCameras = 16;
// The grid's placeholder: four columns of 80 and 25 rows of 20 pixels.
constexpr int kGridX = 8, kGridY = 8, kGridWidth = 320, kGridHeight = 500;
constexpr int kGridColumns = 4, kGridRows = 25;
constexpr int kPanelX = 500, kPanelWidth = 272;
constexpr int kToggleWidth = 48, kToggleHeight = 16, kToggleGap = 1;
constexpr int kCameraGroupY = 8, kFirstToggleY = 28;
constexpr int kFontSize = 12;
constexpr char kHelpTopic[] = "\\Manual\\help.chm::/Overview_2_15.htm";

// The flag boxes and the bit each stands for.
struct tagFLAGBOX
{
    UINT nID;
    DWORD dwBit;
};
constexpr tagFLAGBOX kFlagBoxes[] = {{P::IDC_CONTINUOUS, SCHEDULE_CONTINUOUS},
                                     {P::IDC_MOTION, SCHEDULE_MOTION},
                                     {P::IDC_SENSOR, SCHEDULE_SENSOR},
                                     {P::IDC_PRE_ALARM, SCHEDULE_PRE_ALARM}};
// A flag box's state among the selected cells: not yet known, or differing.
constexpr int kStateUnknown = -1;

AFX_DLGTEMPLATE MakeTemplate()
{
    AFX_DLGTEMPLATE t = MakeSetupPageTemplate(P::IDD, "Schedule");
    auto add = [&t](const char* cls, const char* text, UINT id, int x, int y, int cx, int cy,
                    DWORD style) {
        t.items.push_back({cls, text, id, x, y, cx, cy, style});
    };
    add("STATIC", "", P::IDC_GRID_PLACE, kGridX, kGridY, kGridWidth, kGridHeight, SS_LEFT);
    const int groupCentre = kPanelX + kPanelWidth / 2;
    const int groupHeight =
        kFirstToggleY - kCameraGroupY + kColumnCameras * (kToggleHeight + kToggleGap) + 8;
    add("BUTTON", "Camera", P::IDC_CAMERA_GROUP, kPanelX, kCameraGroupY, kPanelWidth, groupHeight,
        BS_GROUPBOX);
    for (int camera = 0; camera < kCameras; ++camera)
    {
        static char names[kCameras][4];
        std::snprintf(names[camera], sizeof names[camera], "%d", camera + 1);
        const int column = camera / kColumnCameras, row = camera % kColumnCameras;
        add("BUTTON", names[camera], P::IDC_CAMERA_FIRST + camera,
            groupCentre - 3 * kToggleWidth / 2 + column * 2 * kToggleWidth,
            kFirstToggleY + row * (kToggleHeight + kToggleGap), kToggleWidth, kToggleHeight,
            BS_CHECKBOX | BS_PUSHLIKE | WS_TABSTOP);
    }
    const int y = kCameraGroupY + groupHeight + 8;
    add("BUTTON", "Copy To", P::IDC_COPY_TO, kPanelX, y, 132, 26, BS_PUSHBUTTON | WS_TABSTOP);
    add("BUTTON", "Restore From", P::IDC_RESTORE_FROM, kPanelX + 140, y, 132, 26,
        BS_PUSHBUTTON | WS_TABSTOP);
    add("BUTTON", "Simple", P::IDC_DISPLAY_MODE, kPanelX, y + 34, kPanelWidth, 26,
        BS_PUSHBUTTON | WS_TABSTOP);
    add("BUTTON", "Recording mode", P::IDC_MODE_GROUP, kPanelX, y + 68, kPanelWidth, 112,
        BS_GROUPBOX);
    int boxY = y + 88;
    for (const tagFLAGBOX& box : kFlagBoxes)
    {
        add("BUTTON", "", box.nID, kPanelX + 12, boxY, kPanelWidth - 24, 20,
            BS_3STATE | WS_TABSTOP | WS_DISABLED);
        boxY += 22;
    }
    add("BUTTON", "Holiday Setting", P::IDC_HOLIDAY, kPanelX, y + 188, kPanelWidth, 26,
        BS_PUSHBUTTON | WS_TABSTOP);
    AddSetupPageFooter(t, P::IDC_SETUP, "Setup");
    return t;
}
const AFX_DLGTEMPLATE kTemplate = MakeTemplate();
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);

// The controls that edit the schedule; disabled while there is none to edit.
const std::initializer_list<UINT> kEditControls = {
    P::IDC_SETUP,      P::IDC_HOLIDAY, P::IDC_COPY_TO, P::IDC_RESTORE_FROM, P::IDC_DISPLAY_MODE,
    P::IDC_CONTINUOUS, P::IDC_MOTION,  P::IDC_SENSOR,  P::IDC_PRE_ALARM};

void CopyText(char (&field)[64], const CString& text)
{
    std::snprintf(field, sizeof field, "%s", static_cast<LPCSTR>(text));
}

CString CameraText(int nCamera)
{
    CString text;
    text.Format("%s %d", static_cast<LPCSTR>(CLangManager::LoadString("_IDS_SETUP_SC_CAMERA")),
                nCamera + 1);
    return text;
}

} // namespace

BEGIN_MESSAGE_MAP(CRemoteScheduleSetup, CPropertyPage)
ON_MESSAGE(WM_CTRL_GRIDSCHEDULE, OnGridNotify)
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CRemoteScheduleSetup::CRemoteScheduleSetup(UINT nIDTemplate)
    : CRemoteSetupPage(nIDTemplate), m_pGrid(std::make_unique<CQGridSchedule>())
{
}

void CRemoteScheduleSetup::EnableSheet(BOOL bEnable)
{
    if (g_pRemoteSetupSheet && g_pRemoteSetupSheet->GetSheetWnd())
        g_pRemoteSetupSheet->GetSheetWnd()->EnableWindow(bEnable);
}

BOOL CRemoteScheduleSetup::OnInitDialog()
{
    CRemoteSetupPage::OnInitDialog();
    CSetupSite* const site = GetSetupSite();
    if (!site)
        return TRUE;
    EnableSheet(FALSE);
    SetTexts();
    m_nCamera = 0;
    m_pModel = std::make_unique<CScheduleSetupModel>(site);
    if (!m_pModel->Load())
    {
        // Without the site's files there is nothing to edit: no grid, and no control acts.
        EnableEditing(FALSE);
        EnableSheet(TRUE);
        ReportSetupLoadFailed(*this);
        return TRUE;
    }
    CreateGrid();
    SkinSetupPageButtons(*this, m_aPageButtons, IDC_SETUP);
    CheckDlgButton(IDC_CAMERA_FIRST, BST_CHECKED);
    Refresh();
    EnableSheet(TRUE);
    return TRUE;
}

void CRemoteScheduleSetup::SetTexts()
{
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

void CRemoteScheduleSetup::EnableEditing(BOOL bEnable)
{
    EnableSetupControls(*this, kEditControls, bEnable);
    for (int camera = 0; camera < kCameras; ++camera)
        if (CWnd* toggle = GetDlgItem(IDC_CAMERA_FIRST + camera))
            toggle->EnableWindow(bEnable);
}

void CRemoteScheduleSetup::CreateGrid()
{
    CRect place;
    GetDlgItem(IDC_GRID_PLACE)->GetWindowRect(&place);
    ScreenToClient(&place);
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
    m_pGrid->SetWindowPos(nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

LRESULT CRemoteScheduleSetup::OnGridNotify(WPARAM wParam, LPARAM lParam)
{
    constexpr WPARAM kSelectionEnded = 1, kDragging = 3, kSplitChanged = 4;
    if (!IsReady())
        return 0;
    if (wParam >= kSelectionEnded && wParam <= kDragging)
        UpdateSelection();
    else if (wParam == kSplitChanged)
    {
        const int row = int(LOWORD(DWORD(lParam))), hour = int(HIWORD(DWORD(lParam)));
        const long minute = m_pGrid->GetTime(row, hour);
        if (minute >= 0)
            m_pModel->Schedule().SetTimeZone(m_nCamera, row, hour, int(minute));
    }
    return 0;
}

void CRemoteScheduleSetup::UpdateSelection()
{
    m_selection.clear();
    int row = 0, hour = 0;
    for (BOOL more = m_pGrid->GetFirstSelectedItem(row, hour);
         more && int(m_selection.size()) < MAX_SELECTION;
         more = m_pGrid->GetNextSelectedItem(row, hour))
        m_selection.emplace_back(row, hour);
    for (const tagFLAGBOX& box : kFlagBoxes)
    {
        int state = kStateUnknown;
        for (const auto& cell : m_selection)
        {
            const DWORD flags =
                m_pModel->Schedule().GetRecordFlag(m_nCamera, cell.first, cell.second);
            const int cellState = (flags & box.dwBit) ? BST_CHECKED : BST_UNCHECKED;
            state = state == kStateUnknown || state == cellState ? cellState : BST_INDETERMINATE;
        }
        GetDlgItem(box.nID)->EnableWindow(!m_selection.empty());
        CheckDlgButton(box.nID, state == kStateUnknown ? BST_UNCHECKED : UINT(state));
    }
}

void CRemoteScheduleSetup::OnFlagBox(UINT nID)
{
    // A click checks an unchecked box and unchecks a checked or indeterminate one.
    const BOOL checked = IsDlgButtonChecked(nID) == BST_UNCHECKED;
    CheckDlgButton(nID, checked ? BST_CHECKED : BST_UNCHECKED);
    if (nID != IDC_CONTINUOUS)
        CheckDlgButton(IDC_CONTINUOUS, BST_UNCHECKED);
    else if (checked)
        for (UINT other : {IDC_MOTION, IDC_SENSOR, IDC_PRE_ALARM})
            CheckDlgButton(other, BST_UNCHECKED);
    CSRecordSchedule& schedule = m_pModel->Schedule();
    for (const auto& cell : m_selection)
    {
        const DWORD before = schedule.GetRecordFlag(m_nCamera, cell.first, cell.second);
        DWORD clear = 0, set = 0;
        switch (nID)
        {
            case IDC_CONTINUOUS:
                clear = checked ? SCHEDULE_MOTION | SCHEDULE_SENSOR | SCHEDULE_PRE_ALARM
                                : SCHEDULE_CONTINUOUS;
                set = checked ? SCHEDULE_CONTINUOUS : 0;
                break;
            case IDC_MOTION:
            case IDC_SENSOR:
            {
                const DWORD bit = nID == IDC_MOTION ? SCHEDULE_MOTION : SCHEDULE_SENSOR;
                const DWORD other = nID == IDC_MOTION ? SCHEDULE_SENSOR : SCHEDULE_MOTION;
                clear = checked ? SCHEDULE_CONTINUOUS
                        : (!(before & other) && (before & SCHEDULE_PRE_ALARM))
                            ? bit | SCHEDULE_PRE_ALARM
                            : bit;
                set = checked ? bit : 0;
                break;
            }
            default: // pre-alarm needs motion or sensor
                clear = checked ? SCHEDULE_CONTINUOUS : SCHEDULE_PRE_ALARM;
                set = !checked ? 0
                      : (before & (SCHEDULE_MOTION | SCHEDULE_SENSOR))
                          ? SCHEDULE_PRE_ALARM
                          : SCHEDULE_PRE_ALARM | SCHEDULE_MOTION;
                break;
        }
        schedule.ModifyRecordFlag(m_nCamera, cell.first, cell.second, clear, set);
        ShowCell(cell.first, cell.second);
    }
    if (nID != IDC_CONTINUOUS)
        UpdateSelection();
}

CString CRemoteScheduleSetup::CellText(DWORD dwFlags) const
{
    if (dwFlags == 0)
        return CLangManager::LoadString("_IDS_SETUP_SC_RF_NONE");
    if (dwFlags & SCHEDULE_CONTINUOUS)
        return CLangManager::LoadString("_IDS_SETUP_SC_RF_NORMAL");
    static const std::pair<DWORD, const char*> kParts[] = {
        {SCHEDULE_MOTION, "_IDS_SETUP_SC_RF_MOTION"},
        {SCHEDULE_SENSOR, "_IDS_SETUP_SC_RF_SENSOR"},
        {SCHEDULE_PRE_ALARM, "_IDS_SETUP_SC_RF_PREALARM"}};
    CString text;
    for (const auto& part : kParts)
        if (dwFlags & part.first)
        {
            if (!text.IsEmpty())
                text += ":";
            text += CLangManager::LoadString(part.second);
        }
    return text;
}

void CRemoteScheduleSetup::ShowCell(int nRow, int nHour)
{
    m_pGrid->SetItemText(nRow, nHour,
                         CellText(m_pModel->Schedule().GetRecordFlag(m_nCamera, nRow, nHour)));
}

void CRemoteScheduleSetup::Refresh()
{
    m_pGrid->ClearSelect();
    for (const tagFLAGBOX& box : kFlagBoxes)
        CheckDlgButton(box.nID, BST_UNCHECKED);
    ShowDisplayMode(m_pModel->Schedule().GetDisplayMode(m_nCamera));
    for (int hour = 0; hour < SCHEDULE_HOURS; ++hour)
        for (int row = 0; row < SCHEDULE_DAY_KINDS; ++row)
        {
            ShowCell(row, hour);
            m_pGrid->SetTime(row, hour, m_pModel->Schedule().GetTimeZone(m_nCamera, row, hour));
        }
    CString title = CameraText(m_nCamera);
    m_pGrid->SetTitle(title);
    UpdateSelection();
}

void CRemoteScheduleSetup::ShowDisplayMode(int nMode)
{
    m_pGrid->Expand(nMode == 1 ? 1 : 0);
    SetDlgItemText(IDC_DISPLAY_MODE,
                   CLangManager::LoadString(nMode == 1 ? "_IDS_SETUP_SC_BTN_DISPLAYMODE_ADVANCED"
                                                       : "_IDS_SETUP_SC_BTN_DISPLAYMODE_SIMPLE"));
}

void CRemoteScheduleSetup::SelectCamera(int nCamera)
{
    if (nCamera == m_nCamera)
    {
        CheckDlgButton(IDC_CAMERA_FIRST + nCamera, BST_CHECKED);
        return;
    }
    m_nCamera = nCamera;
    for (int camera = 0; camera < kCameras; ++camera)
        CheckDlgButton(IDC_CAMERA_FIRST + camera, camera == nCamera ? BST_CHECKED : BST_UNCHECKED);
    Refresh();
}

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
    const int mode = m_pModel->Schedule().GetDisplayMode(m_nCamera);
    menu.AppendMenu(MF_STRING | (mode == 0 ? MF_CHECKED : 0), ID_MODE_SIMPLE,
                    CLangManager::LoadString("_IDS_SETUP_SC_BTN_DISPLAYMODE_SIMPLE"));
    menu.AppendMenu(MF_STRING | (mode == 1 ? MF_CHECKED : 0), ID_MODE_ADVANCED,
                    CLangManager::LoadString("_IDS_SETUP_SC_BTN_DISPLAYMODE_ADVANCED"));
    const CPoint at = MenuPoint(IDC_DISPLAY_MODE);
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, at.x, at.y, this);
}

void CRemoteScheduleSetup::OnCopyToMenu()
{
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, ID_COPY_ALL, CLangManager::LoadString("_IDS_SETUP_SC_ALLCAMERA"));
    menu.AppendMenu(MF_SEPARATOR, 0, nullptr);
    for (int camera = 0; camera < kCameras; ++camera)
    {
        CWnd* toggle = GetDlgItem(IDC_CAMERA_FIRST + camera);
        if (camera != m_nCamera && toggle && toggle->IsWindowVisible())
            menu.AppendMenu(MF_STRING, ID_COPY_FIRST + camera, CameraText(camera));
    }
    const CPoint at = MenuPoint(IDC_COPY_TO);
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, at.x, at.y, this);
}

void CRemoteScheduleSetup::OnRestoreFromMenu()
{
    CMenu menu;
    menu.CreatePopupMenu();
    for (int camera = 0; camera < kCameras; ++camera)
        if (camera != m_nCamera)
            menu.AppendMenu(MF_STRING, ID_RESTORE_FIRST + camera, CameraText(camera));
    const CPoint at = MenuPoint(IDC_RESTORE_FROM);
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, at.x, at.y, this);
}

void CRemoteScheduleSetup::OnHoliday()
{
    CHolidaySettingDlg dialog(m_pModel->Schedule().GetHolidayManager());
    RunPageDialog(dialog);
}

int CRemoteScheduleSetup::VisibleCameras() const
{
    int model = 0;
    BOOL overlay = FALSE, unknown = TRUE;
    if (!CEtcSetupModel::GetSiteModel(GetSetupSite(), &model, &overlay, &unknown))
        return kColumnCameras;
    return CScheduleSetupModel::ToggleCountOfModel(
        model, g_pRemoteSetupConsole && g_pRemoteSetupConsole->Supports32Cameras());
}

void CRemoteScheduleSetup::ShowCameraToggles()
{
    const int visible = VisibleCameras();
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

BOOL CRemoteScheduleSetup::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    const bool menu = lParam == 0;
    if (code == BN_CLICKED && id == IDC_HELP_BUTTON)
    {
        ::HtmlHelp(m_hWnd, SetupWorkingFolder() + kHelpTopic, HH_DISPLAY_TOC, 0);
        return TRUE;
    }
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
        const int mode = id == ID_MODE_ADVANCED ? 1 : 0;
        m_pModel->Schedule().SetDisplayMode(m_nCamera, mode);
        ShowDisplayMode(mode);
        UpdateSelection();
    }
    else if (id == ID_COPY_ALL)
    {
        for (int camera = 0; camera < kCameras; ++camera)
            if (camera != m_nCamera)
                m_pModel->Schedule().CopyCamera(m_nCamera, camera);
    }
    else if (id >= ID_COPY_FIRST && id < UINT(ID_COPY_FIRST + kCameras))
        m_pModel->Schedule().CopyCamera(m_nCamera, int(id - ID_COPY_FIRST));
    else if (id >= ID_RESTORE_FIRST && id < UINT(ID_RESTORE_FIRST + kCameras))
    {
        m_pModel->Schedule().CopyCamera(int(id - ID_RESTORE_FIRST), m_nCamera);
        Refresh();
    }
    return TRUE;
}
