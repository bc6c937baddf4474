/*
 * Runs the holiday dialog on a private copy of the manager's list. OnInitDialog takes the copy,
 * fills the controls and creates the calendar; OnAdd and OnDelete change the copy and rebuild the
 * rows from it; OnOK writes it back. Each row carries its holiday's kind and index packed into the
 * item data, which is how a row is traced back to the copy. Those indexes hold only until the next
 * insertion or removal, so FillList must follow each change.
 */
#include "remotesetup/HolidaySettingDlg.h"

#include "afx/CommCtrl.h"
#include "lang/LangManager.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
using D = CHolidaySettingDlg;

constexpr int kWidth = 560;
constexpr int kHeight = 330;
constexpr int kButtonWidth = 76;
constexpr int kButtonHeight = 26;
constexpr int kMargin = 12;
// The calendar's frame around its seven columns and eight rows (title, weekdays, six weeks).
constexpr int kCalendarFrame = 2;
constexpr int kCalendarColumns = 7;
constexpr int kCalendarRows = 8;
// Equals the cell height that CreateCalendar works out for a place 202 high. It is not derived
// from the place, so resizing the place calls for adjusting it too.
constexpr WORD kTitleHeight = 25;
constexpr WORD kDayFontHeight = 14;
constexpr WORD kTitleFontHeight = 18;
constexpr int kDateColumnWidth = 150;
constexpr int kRotationColumnWidth = 100;
// A row's item data: the holiday's index within its kind above the kind.
constexpr int kIndexShift = 16;
// The kind sits in the low 16 bits and the index above it: index 3 of kind 1 is stored as 0x30001.
constexpr DWORD_PTR kKindMask = 0xFFFF;
// The kinds the operator may add; every-week holidays come only from the site.
constexpr int kOfferedKinds = 3;

// The buttons at the bottom are placed from the right and lower edges: OK starts at 560 - 2 * (76
// + 12) = 384, Cancel at 472, both at 330 - 26 - 12 = 292. The rotation box has no CBS_SORT,
// because its positions serve as the kinds.
const AFX_DLGTEMPLATE kTemplate = {
    D::IDD,
    "Holiday Setting",
    kWidth,
    kHeight,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    0,
    nullptr,
    0,
    {{"STATIC", "Calendar", D::IDC_CALENDAR_LABEL, 12, 10, 240, 18, SS_LEFT},
     {"STATIC", "", D::IDC_CALENDAR_PLACE, 12, 30, 240, 202, SS_LEFT},
     {"STATIC", "Rotation", D::IDC_ROTATION_LABEL, 12, 243, 80, 18, SS_LEFT},
     {"COMBOBOX", "", D::IDC_ROTATION, 96, 240, 156, 120,
      CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
     {"BUTTON", "Add", D::IDC_ADD, 12, 272, 116, kButtonHeight, BS_PUSHBUTTON | WS_TABSTOP},
     {"BUTTON", "Delete", D::IDC_DELETE, 136, 272, 116, kButtonHeight, BS_PUSHBUTTON | WS_TABSTOP},
     {"STATIC", "Holiday list", D::IDC_LIST_LABEL, 268, 10, 280, 18, SS_LEFT},
     {WC_LISTVIEW, "", D::IDC_LIST, 268, 30, 280, 236,
      LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP},
     {"BUTTON", "OK", IDOK, kWidth - 2 * (kButtonWidth + kMargin),
      kHeight - kButtonHeight - kMargin, kButtonWidth, kButtonHeight,
      BS_DEFPUSHBUTTON | WS_TABSTOP},
     {"BUTTON", "Cancel", IDCANCEL, kWidth - kButtonWidth - kMargin,
      kHeight - kButtonHeight - kMargin, kButtonWidth, kButtonHeight, BS_PUSHBUTTON | WS_TABSTOP}}};
// Must stay below kTemplate: objects in one source file are initialized in the order of their
// definitions.
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);

// Text longer than 127 characters is cut, and the field is terminated in either case. Passing the
// text as an argument to "%s" keeps a percent sign in a translation from being read as a format.
void CopyText(char (&field)[128], const CString& text)
{
    std::snprintf(field, sizeof field, "%s", static_cast<LPCSTR>(text));
}
} // namespace

// OK needs no entry here, since OnOK overrides the base class's handler.
BEGIN_MESSAGE_MAP(CHolidaySettingDlg, CDialog)
ON_BN_CLICKED(CHolidaySettingDlg::IDC_ADD, OnAdd)
ON_BN_CLICKED(CHolidaySettingDlg::IDC_DELETE, OnDelete)
END_MESSAGE_MAP()

CHolidaySettingDlg::CHolidaySettingDlg(CHolidayManager* pManager, CWnd* pParent)
    : CDialog(IDD, pParent), m_pManager(pManager), m_pCalendar(std::make_unique<CCalender>())
{
}

CHolidaySettingDlg::~CHolidaySettingDlg() = default;

BOOL CHolidaySettingDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Copied when the dialog opens, not when it is constructed, so changes made to the manager in
    // between are included. Without a manager the dialog works on its own list, and OnOK has
    // nowhere to put it.
    if (m_pManager)
        m_edited = *m_pManager;
    SetTexts();
    auto* rotation = static_cast<CComboBox*>(GetDlgItem(IDC_ROTATION));
    // Strings are added in kind order, so the box's position is the kind that OnAdd reads back.
    // Kind 0 has no text in RotationText, which leaves its cell in the list blank, so it gets a
    // text of its own here.
    for (int kind = 0; kind < kOfferedKinds; ++kind)
        rotation->AddString(RotationText(kind).IsEmpty()
                                ? CLangManager::LoadString("_IDS_SETUP_HD_ROTATE_NONE")
                                : RotationText(kind));
    rotation->SetCurSel(0);
    PrepareList();
    FillList();
    // The calendar must be created before SetDate below gives it today's date.
    CreateCalendar();
    SYSTEMTIME today{};
    GetLocalTime(&today);
    m_pCalendar->SetDate(today.wYear, today.wMonth, today.wDay, TRUE);
    // TRUE leaves it to the system to set the focus to the first control that takes it.
    return TRUE;
}

void CHolidaySettingDlg::SetTexts()
{
    // Replaces the English texts of the template with those of the current language.
    static const std::pair<UINT, const char*> kTexts[] = {
        {IDC_CALENDAR_LABEL, "_IDS_SETUP_HD_TEXT_CALENDER"},
        {IDC_LIST_LABEL, "_IDS_SETUP_HD_TEXT_HOLIDAYLIST"},
        {IDC_ROTATION_LABEL, "_IDS_SETUP_HD_TEXT_ROTATE"},
        {IDC_ADD, "_IDS_SETUP_HD_BTN_ADD"},
        {IDC_DELETE, "_IDS_SETUP_HD_BTN_DEL"},
        {IDOK, "_IDS_SETUPPASSWORD_S_OK"},
        {IDCANCEL, "_IDS_SETUPPASSWORD_S_CANCEL"}};
    SetWindowText(CLangManager::LoadString("_IDS_SETUP_HD_CAPTION"));
    for (const auto& text : kTexts)
        SetDlgItemText(text.first, CLangManager::LoadString(text.second));
}

CString CHolidaySettingDlg::RotationText(int nKind)
{
    // Kind 0 has a null key, which the test below keeps from LoadString. A further kind needs its
    // key here too, since a missing entry would also be null.
    static const char* const kKeys[HOLIDAY_KINDS] = {nullptr, "_IDS_SETUP_HD_ROTATE_YEAR",
                                                     "_IDS_SETUP_HD_ROTATE_MONTH",
                                                     "_IDS_SETUP_HD_ROTATE_WEEK"};
    return nKind > 0 && nKind < HOLIDAY_KINDS ? CLangManager::LoadString(kKeys[nKind]) : CString();
}

void CHolidaySettingDlg::PrepareList()
{
    auto* list = static_cast<CListCtrl*>(GetDlgItem(IDC_LIST));
    list->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    list->InsertColumn(0, CLangManager::LoadString("_IDS_SETUP_HD_LIST_DATE"), LVCFMT_LEFT,
                       kDateColumnWidth);
    list->InsertColumn(1, CLangManager::LoadString("_IDS_SETUP_HD_LIST_ROTATE"), LVCFMT_LEFT,
                       kRotationColumnWidth);
}

// Rows are rebuilt after every change, so each stays bound to its holiday: the manager's order
// reversed, the last holiday of the last kind first.
void CHolidaySettingDlg::FillList()
{
    auto* list = static_cast<CListCtrl*>(GetDlgItem(IDC_LIST));
    // Emptied first, because the loops below insert the whole list again.
    list->DeleteAllItems();
    for (int kind = 0; kind < HOLIDAY_KINDS; ++kind)
        for (int index = 0; index < m_edited.GetItemCount(kind); ++index)
        {
            tagHOLIDAY holiday{};
            // A holiday that cannot be read gets no row, yet its index is still counted, so the
            // rows after it keep the manager's numbering.
            if (!m_edited.GetItem(kind, index, &holiday))
                continue;
            CString date;
            date.Format("%04d-%02d-%02d", int(holiday.wYear), int(holiday.byMonth),
                        int(holiday.byDay));
            // Inserting at the top pushes the earlier rows down: A and B of kind 0 followed by C
            // of kind 1 end up as C, B, A.
            const int row = list->InsertItem(0, date);
            list->SetItemText(row, 1, RotationText(kind));
            // OnAdd searches for this value and OnDelete unpacks it, so the packing must stay the
            // same in the three places.
            list->SetItemData(row, (DWORD_PTR(index) << kIndexShift) | DWORD_PTR(kind));
        }
}

void CHolidaySettingDlg::CreateCalendar()
{
    CRect place;
    GetDlgItem(IDC_CALENDAR_PLACE)->GetWindowRect(&place);
    // A child window is positioned in its parent's client coordinates, while GetWindowRect gives
    // screen ones.
    ScreenToClient(&place);
    tagCALENDERINFO info{};
    info.dwSize = CCalender::INFO_SIZE;
    CopyText(info.szWeekDay, CLangManager::LoadString("_IDS_SETUP_HD_CAL_WEEKDAY"));
    CopyText(info.szToday, CLangManager::LoadString("_IDS_SETUP_HD_CAL_TODAY"));
    // The division rounds down, so the grid never exceeds the place. A place of 240 by 202 gives
    // cells of 238 / 7 = 34 and 200 / 8 = 25, which fill it exactly.
    info.wCellWidth = WORD((place.Width() - kCalendarFrame) / kCalendarColumns);
    info.wCellHeight = WORD((place.Height() - kCalendarFrame) / kCalendarRows);
    info.wTitleHeight = kTitleHeight;
    info.wWeekHeight = info.wCellHeight;
    info.wMarginX = info.wMarginY = 1;
    info.wWeekFontHeight = info.wDayFontHeight = kDayFontHeight;
    info.wTitleFontHeight = kTitleFontHeight;
    CopyText(info.szFaceName, CLangManager::LoadString("_IDS_SETUP_HD_CAL_FONT"));
    info.nTitleFormat = 0;
    info.clrDay = RGB(30, 30, 30);
    info.clrSunday = RGB(200, 30, 30);
    info.clrSaturday = RGB(30, 30, 200);
    info.clrToday = RGB(100, 0, 100);
    info.clrSelected = RGB(0, 200, 50);
    info.clrStrongDay = RGB(0, 0, 0);
    info.clrStrongSunday = RGB(250, 0, 0);
    info.clrStrongSaturday = RGB(0, 0, 250);
    info.clrTitle = RGB(10, 100, 50);
    info.clrDayShadow = RGB(127, 127, 127);
    info.clrSundayShadow = RGB(150, 100, 100);
    info.clrSaturdayShadow = RGB(120, 120, 140);
    info.clrTodayShadow = RGB(150, 100, 150);
    info.clrSelectedShadow = RGB(100, 150, 100);
    info.clrTitleShadow = RGB(105, 175, 150);
    info.clrBackground = GetSysColor(COLOR_WINDOW);
    // SWP_NOSIZE ignores the two zeros, so the calendar keeps the size it was created with and is
    // only moved onto the placeholder. When creation fails the dialog still opens, and OnAdd does
    // nothing because it tests the window handle.
    if (m_pCalendar->Create(WS_CHILD | WS_VISIBLE | WS_BORDER, 0, &info, nullptr, this, this))
        m_pCalendar->SetWindowPos(nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void CHolidaySettingDlg::OnAdd()
{
    UINT year = 0, month = 0, day = 0;
    if (!m_pCalendar->m_hWnd || !m_pCalendar->GetDate(year, month, day))
        return;
    // GetCurSel gives -1 when nothing is selected; that becomes a negative index below, and
    // nothing is inserted.
    const int kind = static_cast<CComboBox*>(GetDlgItem(IDC_ROTATION))->GetCurSel();
    tagHOLIDAY holiday{};
    holiday.wYear = WORD(year);
    holiday.byMonth = BYTE(month);
    holiday.byDay = BYTE(day);
    const int index = kind < 0 ? -1 : m_edited.Insert(&holiday, kind);
    // A negative index means the manager took no holiday, so the rows still match the copy and
    // need no rebuilding.
    if (index < 0)
        return;
    FillList();
    // The holiday just added stands first, where the operator looks for it.
    auto* list = static_cast<CListCtrl*>(GetDlgItem(IDC_LIST));
    // The rebuilt rows carry the indexes as they stand after the insertion, so the new index
    // packed with its kind identifies the new row.
    const DWORD_PTR added = (DWORD_PTR(index) << kIndexShift) | DWORD_PTR(kind);
    for (int row = 0; row < list->GetItemCount(); ++row)
        if (list->GetItemData(row) == added)
        {
            // Both texts are read before the row is deleted, as they go with it. The row moves
            // only on screen; the manager's order is unchanged, and the next FillList puts the row
            // back in that order.
            const CString date = list->GetItemText(row, 0), rotation = list->GetItemText(row, 1);
            list->DeleteItem(row);
            list->InsertItem(0, date);
            list->SetItemText(0, 1, rotation);
            list->SetItemData(0, added);
            break;
        }
}

void CHolidaySettingDlg::OnDelete()
{
    auto* list = static_cast<CListCtrl*>(GetDlgItem(IDC_LIST));
    std::vector<std::pair<int, int>> chosen; // (kind, index)
    // Starting from -1 includes the first row, and the search ends when GetNextItem returns -1.
    // The selection is collected before anything is removed, since the rows' indexes apply to the
    // copy as it is now.
    for (int row = list->GetNextItem(-1, LVNI_SELECTED); row >= 0;
         row = list->GetNextItem(row, LVNI_SELECTED))
    {
        const DWORD_PTR data = list->GetItemData(row);
        chosen.emplace_back(int(data & kKindMask), int(data >> kIndexShift));
    }
    if (chosen.empty())
        return;
    // The highest index of a kind first, so that no removal moves a holiday still to go.
    std::sort(chosen.begin(), chosen.end(),
              [](const auto& a, const auto& b)
              { return a.first != b.first ? a.first < b.first : a.second > b.second; });
    // Selected rows (1,0), (0,2) and (0,5) are removed as (0,5), (0,2), (1,0). Taking index 2
    // first would move the holiday at 5 down to 4, and the wrong one would go.
    for (const auto& holiday : chosen)
        m_edited.Remove(holiday.first, holiday.second);
    // The remaining rows may hold indexes that the removals have shifted, so they are rebuilt
    // before the operator can use them again.
    FillList();
}

void CHolidaySettingDlg::OnOK()
{
    // The whole list is replaced at once, before the base class closes the dialog, so the caller
    // finds it updated when the dialog returns.
    if (m_pManager)
        *m_pManager = m_edited;
    CDialog::OnOK();
}
