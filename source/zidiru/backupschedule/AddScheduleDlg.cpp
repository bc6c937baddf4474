/*
 * Runs a modal dialog that builds one BACKUP_SCHEDULE3 record. The media slots of m_record change
 * at once as media are added, removed or moved, while the title, times, rotation and options stay
 * in their controls until OnOK reads them. Typing in the title, selecting a medium or leaving a
 * picker leads to UpdateControls, which corrects the title and the period and then enables the
 * buttons. The caller sets the zone and the site before DoModal and takes the record after IDOK.
 */
#include "backupschedule/AddScheduleDlg.h"

#include "afx/AfxWin.h"
#include "afx/CommCtrl.h"
#include "afx/Controls.h"
#include "afx/Time.h"
#include "backupschedule/AddMediaDlg.h"
#include "lang/LangManager.h"
#include "setup/BackupSchedule.h"
#include "tools/QTime.h"
#include "win/TextField.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace
{
// The pickers' range: from a second after 1970 began to the last moments a 32-bit time keeps
// clear of its end (the end picker a little further, so an end after the latest start fits).
constexpr time_t kFirstMoment = 1;
constexpr time_t kLastStart = 0x7F000000;
// 0x100000 seconds past kLastStart, about 12 days, so even the longest period (MAX_PERIOD, one
// day) fits after the latest start.
constexpr time_t kLastEnd = 0x7F100000;
// The longest delay offered between the end of the period and the backup, in hours.
constexpr int kBackupHours = 4;
// Times are counted in hundredths of a second: 3600 s * 100.
constexpr LONGLONG kCSecPerHour = 360000;
constexpr UINT kPickers[] = {CAddScheduleDlg::IDC_START_DATE, CAddScheduleDlg::IDC_START_TIME,
                             CAddScheduleDlg::IDC_END_DATE, CAddScheduleDlg::IDC_END_TIME};

// Named controls take their ids from the class. The plain numbers are labels and frames, and
// SetTexts uses the same numbers, so change both together.
AFX_DLGTEMPLATE MakeTemplate()
{
    AFX_DLGTEMPLATE t{CAddScheduleDlg::IDD,
                      "Add Schedule",
                      460,
                      470,
                      WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                      0,
                      nullptr,
                      0,
                      {}};
    auto add = [&t](const char* cls, const char* text, UINT id, int x, int y, int cx, int cy,
                    DWORD style) {
        t.items.push_back({cls, text, id, x, y, cx, cy, style});
    };
    using D = CAddScheduleDlg;
    add("STATIC", "Title", 1149, 12, 14, 90, 20, SS_LEFT);
    add("EDIT", "", D::IDC_TITLE, 110, 12, 338, 22, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    add("BUTTON", "Date/Time", 1150, 8, 44, 444, 130, BS_GROUPBOX);
    add("STATIC", "Start", 1703, 20, 68, 80, 20, SS_LEFT);
    add(DATETIMEPICK_CLASS, "", D::IDC_START_DATE, 110, 66, 230, 22,
        DTS_LONGDATEFORMAT | WS_TABSTOP);
    add(DATETIMEPICK_CLASS, "", D::IDC_START_TIME, 346, 66, 96, 22, DTS_TIMEFORMAT | WS_TABSTOP);
    add("STATIC", "End", 1704, 20, 96, 80, 20, SS_LEFT);
    add(DATETIMEPICK_CLASS, "", D::IDC_END_DATE, 110, 94, 230, 22, DTS_LONGDATEFORMAT | WS_TABSTOP);
    add(DATETIMEPICK_CLASS, "", D::IDC_END_TIME, 346, 94, 96, 22, DTS_TIMEFORMAT | WS_TABSTOP);
    add("STATIC", "Rotation", 1154, 20, 126, 80, 20, SS_LEFT);
    // The height of 160 counts the dropped list as well as the closed box, which is why it reaches
    // over the controls below.
    add("COMBOBOX", "", D::IDC_ROTATION, 110, 124, 110, 160, CBS_DROPDOWNLIST | WS_TABSTOP);
    add("STATIC", "Backup start", 1155, 226, 126, 90, 20, SS_LEFT);
    add("COMBOBOX", "", D::IDC_BACKUP_MODE, 316, 124, 126, 160, CBS_DROPDOWNLIST | WS_TABSTOP);
    add("BUTTON", "Media", 1156, 8, 180, 444, 180, BS_GROUPBOX);
    add("STATIC", "Backup order", 1157, 20, 200, 200, 20, SS_LEFT);
    add("LISTBOX", "", D::IDC_MEDIA, 20, 222, 320, 126, WS_BORDER | WS_TABSTOP | LBS_NOTIFY);
    add("BUTTON", "Up", D::IDC_MEDIA_UP, 348, 222, 94, 24, BS_PUSHBUTTON | WS_TABSTOP);
    add("BUTTON", "Down", D::IDC_MEDIA_DOWN, 348, 252, 94, 24, BS_PUSHBUTTON | WS_TABSTOP);
    add("BUTTON", "Remove", D::IDC_MEDIA_REMOVE, 348, 282, 94, 24, BS_PUSHBUTTON | WS_TABSTOP);
    add("BUTTON", "Add Media", D::IDC_MEDIA_ADD, 348, 324, 94, 24, BS_PUSHBUTTON | WS_TABSTOP);
    add("BUTTON", "Options", 1163, 8, 366, 444, 60, BS_GROUPBOX);
    add("BUTTON", "Overwrite", D::IDC_OVERWRITE, 20, 390, 220, 20, BS_AUTOCHECKBOX | WS_TABSTOP);
    add("STATIC", "Priority", 1164, 250, 392, 70, 20, SS_LEFT);
    add("COMBOBOX", "", D::IDC_PRIORITY, 330, 388, 112, 120, CBS_DROPDOWNLIST | WS_TABSTOP);
    add("BUTTON", "Add", IDOK, 276, 436, 84, 26, BS_DEFPUSHBUTTON | WS_TABSTOP);
    add("BUTTON", "Close", IDCANCEL, 368, 436, 84, 26, BS_PUSHBUTTON | WS_TABSTOP);
    return t;
}
// Must stay above kRegistrar: objects of one source file are constructed in the order they are
// written, and the registrar needs a finished template.
const AFX_DLGTEMPLATE kTemplate = MakeTemplate();
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);

// Goes through CTime, so the fields come out in this computer's local calendar, not the site's.
SYSTEMTIME LocalSystemTime(time_t t)
{
    SYSTEMTIME st{};
    CTime(t).GetAsSystemTime(st);
    return st;
}

std::string Text(const char* key)
{
    return std::string(CLangManager::LoadString(key));
}

// The cast is unchecked: id has to belong to one of the four date and time pickers.
CDateTimeCtrl* Picker(CWnd* dlg, UINT id)
{
    return static_cast<CDateTimeCtrl*>(dlg->GetDlgItem(id));
}

SYSTEMTIME PickerTime(CWnd* dlg, UINT id)
{
    SYSTEMTIME st{};
    Picker(dlg, id)->GetTime(&st);
    return st;
}

// A date picker's day at a time picker's hour and minute, in the local calendar; the seconds
// of the pickers are never used.
time_t JoinedTime(CWnd* dlg, UINT dateId, UINT timeId)
{
    // The date picker gives the base and loses its own clock: 5 March from one and 14:37:20 from
    // the other join to 5 March 14:37:00.
    SYSTEMTIME st = PickerTime(dlg, dateId);
    const SYSTEMTIME time = PickerTime(dlg, timeId);
    st.wHour = time.wHour;
    st.wMinute = time.wMinute;
    // Whole minutes on both sides let a start and an end that show the same minute compare as
    // equal in UpdateControls.
    st.wSecond = st.wMilliseconds = 0;
    return CTime(st).GetTime();
}

// Both pickers of a pair get the full moment, so the day hidden in the time picker follows the
// date picker.
void SetPickers(CWnd* dlg, UINT dateId, UINT timeId, time_t t)
{
    const SYSTEMTIME st = LocalSystemTime(t);
    Picker(dlg, dateId)->SetTime(&st);
    Picker(dlg, timeId)->SetTime(&st);
}

// Ties the stored value to the row AddString returns, so StoreSchedule can read the value without
// knowing the row order.
void AddChoice(CComboBox* box, const std::string& text, DWORD_PTR data)
{
    box->SetItemData(box->AddString(text.c_str()), data);
}

// Two media are the same when type, drive and address agree; a different name or nNumber does not
// make them two.
bool SameMedium(const tagBACKUP_MEDIA& a, const tagBACKUP_MEDIA& b)
{
    return a.nType == b.nType &&
           win::GetTextField(a.szDrive, sizeof a.szDrive) ==
               win::GetTextField(b.szDrive, sizeof b.szDrive) &&
           win::GetTextField(a.szAddress, sizeof a.szAddress) ==
               win::GetTextField(b.szAddress, sizeof b.szAddress);
}
} // namespace

// The pickers report when they lose the focus, not at each change, so a date is not corrected
// while it is still being typed. Title and list selection act at once through OnChange.
BEGIN_MESSAGE_MAP(CAddScheduleDlg, CDialog)
ON_EN_CHANGE(CAddScheduleDlg::IDC_TITLE, OnChange)
ON_LBN_SELCHANGE(CAddScheduleDlg::IDC_MEDIA, OnChange)
ON_BN_CLICKED(CAddScheduleDlg::IDC_MEDIA_ADD, OnAddMedia)
ON_BN_CLICKED(CAddScheduleDlg::IDC_MEDIA_REMOVE, OnRemoveMedia)
ON_BN_CLICKED(CAddScheduleDlg::IDC_MEDIA_UP, OnMediaUp)
ON_BN_CLICKED(CAddScheduleDlg::IDC_MEDIA_DOWN, OnMediaDown)
ON_NOTIFY(NM_KILLFOCUS, CAddScheduleDlg::IDC_START_DATE, OnPickerLeft)
ON_NOTIFY(NM_KILLFOCUS, CAddScheduleDlg::IDC_START_TIME, OnPickerLeft)
ON_NOTIFY(NM_KILLFOCUS, CAddScheduleDlg::IDC_END_DATE, OnPickerLeft)
ON_NOTIFY(NM_KILLFOCUS, CAddScheduleDlg::IDC_END_TIME, OnPickerLeft)
END_MESSAGE_MAP()

CAddScheduleDlg::CAddScheduleDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

CAddScheduleDlg::~CAddScheduleDlg() = default;

// Keeps a copy. Null gives a zeroed zone, that is, no bias and no daylight rule. Call it before
// DoModal, since StoreTime converts with it.
void CAddScheduleDlg::SetTimeZone(const TIME_ZONE_INFORMATION* pZone)
{
    m_zone = pZone ? *pZone : TIME_ZONE_INFORMATION{};
}

// UpdateControls comes last because it reads the pickers and lists set up before it. With start
// and end at the same minute it moves the end one minute on, and OK stays off while title and
// media are empty.
BOOL CAddScheduleDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetTexts();
    InitChoices();
    UpdateControls();
    return TRUE;
}

void CAddScheduleDlg::SetTexts()
{
    SetWindowText(CLangManager::LoadString("_IDS_BS_ADD_CAPTION"));
    static const std::pair<UINT, const char*> kTexts[] = {
        {1149, "_IDS_BS_ADD_TEXT_TITLE"},
        {1150, "_IDS_BS_ADD_FRAME_DATETIME"},
        {1703, "_IDS_BS_ADD_TEXT_START"},
        {1704, "_IDS_BS_ADD_TEXT_END"},
        {1154, "_IDS_BS_ADD_TEXT_ROTATEOPT"},
        {1155, "_IDS_BS_ADD_TEXT_BACKUPSTART"},
        {1156, "_IDS_BS_ADD_FRAME_MEDIA"},
        {1157, "_IDS_BS_ADD_TEXT_LIST"},
        {IDC_MEDIA_UP, "_IDS_BS_ADD_BTN_MEDIAUP"},
        {IDC_MEDIA_DOWN, "_IDS_BS_ADD_BTN_MEDIADOWN"},
        {IDC_MEDIA_REMOVE, "_IDS_BS_ADD_BTN_MEDIAREMOVE"},
        {IDC_MEDIA_ADD, "_IDS_BS_ADD_BTN_MEDIAADD"},
        {1163, "_IDS_BS_ADD_FRAME_OPTION"},
        {IDC_OVERWRITE, "_IDS_BS_ADD_CHECK_OVERWRITE"},
        {1164, "_IDS_BS_ADD_TEXT_PRIORITY"},
        {IDCANCEL, "_IDS_CANCEL"}};
    // The English texts of the template are replaced here by those of the chosen language.
    for (const auto& [id, key] : kTexts)
        SetDlgItemText(id, CLangManager::LoadString(key));
}

// Fills the three boxes and limits the date pickers. Rotation and priority carry their stored
// value as item data; the backup start box carries none, and its row number is the value.
void CAddScheduleDlg::InitChoices()
{
    auto* rotation = static_cast<CComboBox*>(GetDlgItem(IDC_ROTATION));
    AddChoice(rotation, Text("_IDS_PPBSCHEDULE_ROTATE_NONE"), ROTATE_NONE);
    AddChoice(rotation, Text("_IDS_PPBSCHEDULE_ROTATE_YEAR"), ROTATE_YEAR);
    AddChoice(rotation, Text("_IDS_PPBSCHEDULE_ROTATE_MONTH"), ROTATE_MONTH);
    AddChoice(rotation, Text("_IDS_PPBSCHEDULE_ROTATE_WEEK"), ROTATE_WEEK);
    rotation->SetCurSel(0);
    auto* mode = static_cast<CComboBox*>(GetDlgItem(IDC_BACKUP_MODE));
    // Row 0 means no delay and rows 1 to 4 mean as many hours. StoreSchedule multiplies the row
    // number, so nothing may be put between them and the box must stay unsorted.
    mode->AddString(CLangManager::LoadString("_IDS_BSADD_BMODE_IMM"));
    // The language string is itself the format, so it needs exactly one int conversion such as %d;
    // a result over 127 bytes is cut.
    const std::string hourFormat = Text("_IDS_BSADD_BMODE_HOUR");
    for (int hours = 1; hours <= kBackupHours; ++hours)
    {
        char text[128];
        std::snprintf(text, sizeof text, hourFormat.c_str(), hours);
        mode->AddString(text);
    }
    mode->SetCurSel(0);
    auto* priority = static_cast<CComboBox*>(GetDlgItem(IDC_PRIORITY));
    // The rows run against the values: row 0 stores 1 and row 1 stores 0. The default choice
    // therefore stores 1.
    AddChoice(priority, Text("_IDS_PPBSCHEDULE_PRIORITY_LAST"), 1);
    AddChoice(priority, Text("_IDS_PPBSCHEDULE_PRIORITY_FIRST"), 0);
    priority->SetCurSel(0);

    // DTM_SETRANGE takes a pair, earliest then latest. The time pickers get no range, as they lend
    // just an hour and a minute.
    const SYSTEMTIME first = LocalSystemTime(kFirstMoment);
    const SYSTEMTIME startRange[2] = {first, LocalSystemTime(kLastStart)};
    const SYSTEMTIME endRange[2] = {first, LocalSystemTime(kLastEnd)};
    for (UINT id : {UINT(IDC_START_DATE), UINT(IDC_END_DATE)})
        SendDlgItemMessage(id, DTM_SETRANGE, GDTR_MIN | GDTR_MAX,
                           reinterpret_cast<LPARAM>(id == IDC_START_DATE ? startRange : endRange));
}

// Brings title, period and buttons into a valid state. It may be called at any time after
// InitChoices and keeps the start as chosen, so it is the end that gives way.
void CAddScheduleDlg::UpdateControls()
{
    // SetDlgItemText below raises EN_CHANGE, which comes back here through OnChange; the flag
    // stops that second round.
    if (m_bUpdating)
        return;
    m_bUpdating = TRUE;
    CString title;
    GetDlgItemText(IDC_TITLE, title);
    std::string text(title);
    if (text.size() >= size_t(MAX_TITLE))
    {
        // Cut on a character boundary: half a character would be no text at all.
        text.resize(win::FitUtf8(text, MAX_TITLE));
        SetDlgItemText(IDC_TITLE, text.c_str());
    }
    const time_t start = JoinedTime(this, IDC_START_DATE, IDC_START_TIME);
    time_t end = JoinedTime(this, IDC_END_DATE, IDC_END_TIME);
    // An end at or before the start becomes one minute after it: 10:00 to 09:00 turns into 10:00
    // to 10:01.
    if (start >= end)
        end = start + MIN_PERIOD;
    // A longer period is cut to 24 hours: Monday 10:00 to Wednesday 10:00 ends on Tuesday 10:00.
    if (end - start > MAX_PERIOD)
        end = start + MAX_PERIOD;
    // Written back even when nothing was corrected, which also clears the seconds in the pickers.
    SetPickers(this, IDC_START_DATE, IDC_START_TIME, start);
    SetPickers(this, IDC_END_DATE, IDC_END_TIME, end);

    const auto* media = static_cast<CListBox*>(GetDlgItem(IDC_MEDIA));
    const int count = media->GetCount();
    // Negative when no row is selected; the tests below rely on that.
    const int sel = media->GetCurSel();
    GetDlgItem(IDOK)->EnableWindow(!text.empty() && count > 0);
    GetDlgItem(IDC_MEDIA_ADD)->EnableWindow(count < m_nMaxMedia);
    GetDlgItem(IDC_MEDIA_REMOVE)->EnableWindow(sel >= 0);
    // With three rows, Up works for rows 1 and 2, Down for rows 0 and 1.
    GetDlgItem(IDC_MEDIA_UP)->EnableWindow(sel > 0);
    GetDlgItem(IDC_MEDIA_DOWN)->EnableWindow(sel >= 0 && sel < count - 1);
    // A return added between setting and clearing the flag would block later updates for good.
    m_bUpdating = FALSE;
}

void CAddScheduleDlg::OnPickerLeft(NMHDR*, LRESULT* pResult)
{
    UpdateControls();
    *pResult = 0;
}

// Counts up to the first unused slot, so used slots must lie together from slot 0. Adding,
// removing and moving keep it so, and for that reason a list row is also a slot number.
int CAddScheduleDlg::UsedSlots() const
{
    int used = 0;
    while (used < m_nMaxMedia && m_record.media[used].nType != MEDIA_UNUSED)
        ++used;
    return used;
}

// Rebuilds the list in slot order, which is the backup order. ResetContent drops the selection, so
// callers that want one set it again.
void CAddScheduleDlg::FillMediaList()
{
    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_MEDIA));
    list->ResetContent();
    for (int slot = 0; slot < m_nMaxMedia; ++slot)
        if (m_record.media[slot].nType != MEDIA_UNUSED)
            list->AddString(CBackupSchedule::GetMediaPlace(m_record.media[slot]).c_str());
}

// -1 clears the selection. A selection set by code sends no LBN_SELCHANGE, so UpdateControls has
// to be called afterwards.
void CAddScheduleDlg::SelectMedia(int nIndex)
{
    static_cast<CListBox*>(GetDlgItem(IDC_MEDIA))->SetCurSel(nIndex);
}

void CAddScheduleDlg::OnAddMedia()
{
    CAddMediaDlg dlg(this);
    dlg.SetSite(m_pSite);
    if (dlg.DoModal() != IDOK)
        return;
    const tagBACKUP_MEDIA& media = dlg.GetMedia();
    // Serves both as the end of the duplicate search and as the slot the new medium goes into.
    const int used = UsedSlots();
    for (int slot = 0; slot < used; ++slot)
        if (SameMedium(m_record.media[slot], media))
        {
            AfxMessageBox(Text("_IDS_PPBSCHEDULE_SADD_BEING").c_str(), MB_OK);
            return;
        }
    // Slot numbers end at m_nMaxMedia - 1; with a full record nothing is stored.
    if (used < m_nMaxMedia)
        m_record.media[used] = media;
    FillMediaList();
    UpdateControls();
}

void CAddScheduleDlg::OnRemoveMedia()
{
    const int sel = static_cast<CListBox*>(GetDlgItem(IDC_MEDIA))->GetCurSel();
    const int used = UsedSlots();
    if (sel < 0 || sel >= used)
        return;
    // Closes the gap by moving the later slots down one: removing slot 1 of A, B, C leaves A, C.
    std::copy(m_record.media + sel + 1, m_record.media + BACKUP_MEDIA_SLOTS, m_record.media + sel);
    // The shift leaves the last slot doubled, so it is cleared. When the last slot itself is
    // removed, the copy moves nothing and this line does the work.
    m_record.media[BACKUP_MEDIA_SLOTS - 1] = tagBACKUP_MEDIA{};
    FillMediaList();
    // Selects the medium that moved up, or the new last row: removing row 2 of three selects row
    // 1. Removing the sole medium gives -1, no selection.
    SelectMedia(std::min(sel, used - 2));
    UpdateControls();
}

void CAddScheduleDlg::MoveMedia(int nStep)
{
    const int sel = static_cast<CListBox*>(GetDlgItem(IDC_MEDIA))->GetCurSel();
    const int to = sel + nStep;
    // Covers no selection, a step above the first row and a step below the last used slot.
    if (sel < 0 || to < 0 || to >= UsedSlots())
        return;
    std::swap(m_record.media[sel], m_record.media[to]);
    FillMediaList();
    // The selection follows the medium, so repeated clicks carry it further.
    SelectMedia(to);
    UpdateControls();
}

// Reads the pickers' figures as a time in the site's zone, unlike UpdateControls, which compares
// in the local calendar. On failure it returns FALSE and leaves both outputs untouched.
BOOL CAddScheduleDlg::StoreTime(UINT nDateID, UINT nTimeID, int32_t* pnDay, int32_t* pnCSec) const
{
    const SYSTEMTIME date = PickerTime(const_cast<CAddScheduleDlg*>(this), nDateID);
    const SYSTEMTIME time = PickerTime(const_cast<CAddScheduleDlg*>(this), nTimeID);
    CQTime t;
    if (!t.SetLocalTimeNDST(date.wYear, date.wMonth, date.wDay, time.wHour, time.wMinute, 0, 0,
                            &m_zone, 1))
        return FALSE;
    // GetTime writes LONGs and the record holds int32_t, hence the two steps.
    LONG day = 0, csec = 0;
    t.GetTime(&day, &csec);
    *pnDay = day;
    *pnCSec = csec;
    return TRUE;
}

// Copies the controls into the record; the media are already there. The end time must be stored
// before the backup time, which is counted from it.
void CAddScheduleDlg::StoreSchedule()
{
    CString title;
    GetDlgItemText(IDC_TITLE, title);
    win::SetTextField(m_record.szTitle, sizeof m_record.szTitle, title);
    StoreTime(IDC_START_DATE, IDC_START_TIME, &m_record.nStartDay, &m_record.nStartCSec);
    StoreTime(IDC_END_DATE, IDC_END_TIME, &m_record.nEndDay, &m_record.nEndCSec);
    const int hours = static_cast<CComboBox*>(GetDlgItem(IDC_BACKUP_MODE))->GetCurSel();
    CQTime backup(m_record.nEndDay, m_record.nEndCSec);
    // Row 2 adds 720000 hundredths, so a period ending at 23:00 is backed up at 01:00 the next
    // day. Row 0, or no selection, starts the backup at the end of the period.
    backup.OffsetCSecond(std::max(hours, 0) * kCSecPerHour);
    LONG day = 0, csec = 0;
    backup.GetTime(&day, &csec);
    m_record.nBackupDay = day;
    m_record.nBackupCSec = csec;
    const auto* rotation = static_cast<CComboBox*>(GetDlgItem(IDC_ROTATION));
    m_record.nRotation = static_cast<int32_t>(rotation->GetItemData(rotation->GetCurSel()));
    m_record.byOverwrite = IsDlgButtonChecked(IDC_OVERWRITE) == BST_CHECKED ? 1 : 0;
    const auto* priority = static_cast<CComboBox*>(GetDlgItem(IDC_PRIORITY));
    m_record.wPriority = static_cast<int16_t>(priority->GetItemData(priority->GetCurSel()));
}

void CAddScheduleDlg::OnOK()
{
    // Must come before the base call, which closes the dialog whose controls are read here.
    StoreSchedule();
    CDialog::OnOK();
}
