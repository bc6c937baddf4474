/*
 * Runs the immediate backup dialog, which turns the operator's choice of kind, period, drive and
 * options into a backup schedule. RunModal stores the allowed kinds, OnInitDialog fills the
 * controls, and UpdateControls then corrects the period and decides which controls are shown or
 * enabled after a change. The chosen kind and the first medium of the schedule are the state most
 * of these steps share. OnOK writes the remaining schedule fields before the dialog closes. Size
 * requests go to the session, and started CD tools are handed to the console.
 */
#include "backup/BackupDlg.h"

#include "afx/Controls.h"
#include "afx/Resource.h"
#include "afx/WinApp.h"
#include "backup/BackupConsole.h"
#include "backup/CdWriteTool.h"
#include "backup/ClientInfoFile.h"
#include "lang/LangManager.h"
#include "protocol/SiteVersion.h"
#include "qdb/QUtil.h"
#include "session/LanguageFile.h"
#include "session/ServiceManager.h"
#include "tools/QTime.h"
#include "win/File.h"
#include "win/Path.h"
#include "win/TextField.h"
#include "win/Time.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace
{
constexpr int kImageSide = 16;
constexpr int kImageGrowth = 4;
constexpr COLORREF kImageMask = RGB(0xFF, 0x00, 0xFF);
// Drive list pictures: fixed, CD-ROM, removable, network, floppy.
constexpr int kImageFixed = 0;
constexpr int kImageCdRom = 1;
constexpr int kImageRemovable = 2;
constexpr int kImageRemote = 3;
constexpr int kImageFloppy = 4;
constexpr int kMaxDrives = 32;
// The pickers' ranges in seconds of the time scale: the end may lie a little further out.
constexpr LONGLONG kStartRangeMax = 0x7F000000;
// The extra 0x100000 seconds are about 12 days, so a start at its own limit still leaves room for
// a later end. Both limits lie in 2037 and below 2^31, so such times still fit the 32-bit seconds
// OnCalculateSize sends.
constexpr LONGLONG kEndRangeMax = 0x7F100000;
// A period that is not longer than zero becomes one minute long.
constexpr int kMinPeriodSeconds = 60;
// The site version from which the full layout (cameras, AVI) is offered, and the one that can
// count a backup's size.
constexpr char kFullLayoutVersion[] = "4.050";
constexpr char kBackupSizeVersion[] = "4.130 Patch5 Alpha1";

const AFX_BITMAP_REGISTRAR kDriveBitmap(CBackupDlg::IDB_DRIVES, "bitmaps/Drives144.bmp");

// The standard file divisions, longest first.
struct StandardDivision
{
    int minutes;
    const char* key;
};
// DivisionEntries walks this table from top to bottom, so the order here is the order in the combo
// box. A new length also needs a language key.
constexpr StandardDivision kDivisions[] = {
    {1440, "_IDS_BACKUPFILE_DIV_24H"}, {720, "_IDS_BACKUPFILE_DIV_12H"},
    {60, "_IDS_BACKUPFILE_DIV_60M"},   {30, "_IDS_BACKUPFILE_DIV_30M"},
    {10, "_IDS_BACKUPFILE_DIV_10M"},   {5, "_IDS_BACKUPFILE_DIV_5M"},
};

// The compressor and caption buttons are wide enough for a compressor's name and the longest
// caption ("[Camera number] [Camera name] [Date] [Time]"); the dialog is as wide as they need.
constexpr int kChoiceWidth = 316;
constexpr int kDialogWidth = 760;

// Holds the controls of both layouts at once. SetLayout later hides what a layout does not use and
// cuts the window's height, so the compact layout must keep all its controls above its marker.
AFX_DLGTEMPLATE MakeTemplate()
{
    using D = CBackupDlg;
    AFX_DLGTEMPLATE t{D::IDD,
                      "Backup",
                      kDialogWidth,
                      430,
                      WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                      0,
                      nullptr,
                      0,
                      {}};
    auto add = [&t](const char* cls, const char* text, UINT id, int x, int y, int cx, int cy,
                    DWORD style) {
        t.items.push_back({cls, text, id, x, y, cx, cy, style});
    };
    const DWORD tab = WS_TABSTOP;
    add("BUTTON", " Type ", D::IDC_TYPE_GROUP, 8, 6, 170, 96, BS_GROUPBOX);
    add("BUTTON", "Floppy", D::IDC_FLOPPY, 20, 26, 150, 20, BS_AUTORADIOBUTTON | WS_GROUP | tab);
    add("BUTTON", "Time", D::IDC_TIME, 20, 50, 150, 20, BS_AUTORADIOBUTTON | tab);
    add("BUTTON", "AVI", D::IDC_AVI, 20, 74, 150, 20, BS_AUTORADIOBUTTON | tab);
    add("BUTTON", " Date/Time ", D::IDC_DATETIME_GROUP, 186, 6, 566, 96, BS_GROUPBOX | WS_GROUP);
    add("STATIC", "Start", D::IDC_START_LABEL, 198, 32, 50, 20, SS_LEFT);
    add(DATETIMEPICK_CLASS, "", D::IDC_START_DATE, 252, 28, 300, 24, DTS_LONGDATEFORMAT | tab);
    add(DATETIMEPICK_CLASS, "", D::IDC_START_TIME, 560, 28, 180, 24, DTS_TIMEFORMAT | tab);
    add("STATIC", "End", D::IDC_END_LABEL, 198, 66, 50, 20, SS_LEFT);
    add(DATETIMEPICK_CLASS, "", D::IDC_END_DATE, 252, 62, 300, 24, DTS_LONGDATEFORMAT | tab);
    add(DATETIMEPICK_CLASS, "", D::IDC_END_TIME, 560, 62, 180, 24, DTS_TIMEFORMAT | tab);
    add("BUTTON", "BackupMedia", D::IDC_MEDIA_GROUP, 8, 108, 292, 100, BS_GROUPBOX);
    // The drive list and the path field with its button share one place in the media group.
    // UpdateControls shows either the list or the other two, never both.
    add(WC_COMBOBOXEX, "", D::IDC_DRIVES, 20, 130, 268, 200, CBS_DROPDOWNLIST | tab);
    add("EDIT", "Path : ", D::IDC_PATH, 20, 130, 176, 24,
        WS_BORDER | ES_READONLY | ES_AUTOHSCROLL | tab);
    add("BUTTON", "Select Media", D::IDC_SELECT_MEDIA, 200, 130, 88, 24, BS_PUSHBUTTON | tab);
    add("BUTTON", "Format CDR/CDRW", D::IDC_FORMAT_CD, 20, 168, 132, 26, BS_PUSHBUTTON | tab);
    add("BUTTON", "Incd Eject", D::IDC_INCD_EJECT, 156, 168, 132, 26, BS_PUSHBUTTON | tab);
    add("BUTTON", " Option ", D::IDC_OPTION_GROUP, 308, 108, 444, 100, BS_GROUPBOX);
    add("BUTTON", "Overwrite", D::IDC_OVERWRITE, 320, 126, 420, 20, BS_AUTOCHECKBOX | tab);
    add("STATIC", "Priority", D::IDC_PRIORITY_LABEL, 320, 154, 90, 20, SS_LEFT);
    add("COMBOBOX", "", D::IDC_PRIORITY, 414, 150, 326, 120, CBS_DROPDOWNLIST | tab);
    add("STATIC", "File division", D::IDC_DIVISION_LABEL, 320, 180, 90, 20, SS_LEFT);
    add("COMBOBOX", "", D::IDC_DIVISION, 414, 176, 326, 160, CBS_DROPDOWNLIST | tab);
    add("BUTTON", "Calculate Size", D::IDC_CALC_SIZE, 8, 216, 130, 26, BS_PUSHBUTTON | tab);
    // The compact layout needs its own OK and Cancel higher up, because the cut removes the row
    // that holds IDOK and IDCANCEL.
    add("BUTTON", "OK", D::IDC_OK_COMPACT, 576, 216, 84, 26, BS_PUSHBUTTON | tab);
    add("BUTTON", "Cancel", D::IDC_CANCEL_COMPACT, 668, 216, 84, 26, BS_PUSHBUTTON | tab);
    // A one-pixel marker: CutHeightAt ends the window at its bottom edge. Moving it changes the
    // height of the compact layout.
    add("STATIC", "", D::IDC_MARK_COMPACT, 0, 248, 1, 1, 0);
    add("BUTTON", "Camera", D::IDC_CAMERA_GROUP, 8, 250, 420, 134, BS_GROUPBOX);
    // Four check boxes to a row: i = 5 lands in column 1 of row 1, at x = 20 + 96 = 116 and y =
    // 270 + 26 = 296. The ids must stay consecutive, because the message map handles them as one
    // range.
    for (int i = 0; i < D::CAMERAS_PER_PAGE; ++i)
        add("BUTTON", "", D::IDC_CAMERA_FIRST + i, 20 + (i % 4) * 96, 270 + (i / 4) * 26, 92, 20,
            BS_AUTOCHECKBOX | tab);
    add("SCROLLBAR", "", D::IDC_CAMERA_PAGE, 404, 268, 16, 104, SBS_VERT);
    add("STATIC", "Compressor", D::IDC_COMPRESSOR_LABEL, 436, 256, kChoiceWidth, 20, SS_LEFT);
    add("BUTTON", "No compressor", D::IDC_COMPRESSOR, 436, 278, kChoiceWidth, 24,
        BS_PUSHBUTTON | tab);
    add("STATIC", "Caption", D::IDC_CAPTION_LABEL, 436, 310, kChoiceWidth, 20, SS_LEFT);
    add("BUTTON", "", D::IDC_CAPTION_FORMAT, 436, 330, kChoiceWidth, 24, BS_PUSHBUTTON | tab);
    add("BUTTON", "", D::IDC_CAPTION_PLACE, 436, 358, kChoiceWidth, 24, BS_PUSHBUTTON | tab);
    add("BUTTON", "OK", IDOK, 576, 394, 84, 26, BS_DEFPUSHBUTTON | tab);
    add("BUTTON", "Cancel", IDCANCEL, 668, 394, 84, 26, BS_PUSHBUTTON | tab);
    add("STATIC", "", D::IDC_MARK_FULL, 0, 426, 1, 1, 0);
    return t;
}
const AFX_DLGTEMPLATE kTemplate = MakeTemplate();
// Objects at file level are set up from top to bottom, so kTemplate is complete before the
// registrar takes it. Keep this order.
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);

// Seconds of a picker's fields read as a plain calendar (no zone), for comparing and stepping;
// counted from 1970 like the pickers' ranges.
constexpr LONGLONG kFileTimeUnitsPerSecond = 10000000;
constexpr LONGLONG kSecondsFrom1601To1970 = 11644473600LL;

// FILETIME counts units of 100 ns from 1601. Dividing by ten million gives seconds, and the offset
// moves the origin to 1970, so 1970-01-01 00:01:00 gives 60. Fractions of a second are dropped.
LONGLONG FieldSeconds(const SYSTEMTIME& st)
{
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    const ULONGLONG units = (ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return LONGLONG(units / kFileTimeUnitsPerSecond) - kSecondsFrom1601To1970;
}

// The reverse of FieldSeconds, used to step a picker time across minute, day and month ends.
// FieldsOf(1) is 1970-01-01 00:00:01, the lower limit of the date pickers.
SYSTEMTIME FieldsOf(LONGLONG seconds)
{
    const ULONGLONG units = ULONGLONG(seconds + kSecondsFrom1601To1970) * kFileTimeUnitsPerSecond;
    // FILETIME keeps the 64-bit count in two halves, low half first.
    const FILETIME ft{DWORD(units), DWORD(units >> 32)};
    SYSTEMTIME st{};
    FileTimeToSystemTime(&ft, &st);
    return st;
}

SYSTEMTIME PickerTime(const CWnd* dlg, UINT id)
{
    SYSTEMTIME st{};
    static_cast<const CDateTimeCtrl*>(dlg->GetDlgItem(id))->GetTime(&st);
    return st;
}

void SetPicker(CWnd* dlg, UINT id, const SYSTEMTIME& st)
{
    static_cast<CDateTimeCtrl*>(dlg->GetDlgItem(id))->SetTime(&st);
}

// The date of one picker with the time of the other.
SYSTEMTIME Combine(const SYSTEMTIME& date, const SYSTEMTIME& time, BOOL bSeconds)
{
    // The weekday is copied with the date, so it matches the day of the result. Each picker holds
    // a full date and time, but only its own half counts here.
    SYSTEMTIME st = date;
    st.wHour = time.wHour;
    st.wMinute = time.wMinute;
    st.wSecond = bSeconds ? time.wSecond : 0;
    st.wMilliseconds = 0;
    return st;
}

// Reads the picker's fields as local time in the given zone, to the whole minute: seconds are
// passed as 0.
CQTime SiteTimeOf(const SYSTEMTIME& st, const TIME_ZONE_INFORMATION* zone)
{
    CQTime t;
    t.SetLocalTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, 0, 0, zone, 1);
    return t;
}

// The size text: the language's text with the site's figure for its first "%d". The text is
// not used as a format itself, so a stray "%s" in a translation prints as it stands.
std::string FormatBackupSize(const char* pszText, int size)
{
    // A null text gives an empty string. Only the first "%d" is replaced, so "Total %d MB" with
    // 700 becomes "Total 700 MB"; a text without "%d" is returned unchanged.
    std::string text = pszText ? pszText : "";
    const size_t at = text.find("%d");
    if (at != std::string::npos)
        text.replace(at, 2, std::to_string(size));
    return text;
}

// The letter alone is not enough: a drive A or B that is not removable does not count as a floppy,
// and neither does a removable drive E.
BOOL IsFloppyDrive(char letter)
{
    const char root[] = {letter, ':', '\\', '\0'};
    const char upper = char(std::toupper(static_cast<unsigned char>(letter)));
    return GetDriveType(root) == DRIVE_REMOVABLE && (upper == 'A' || upper == 'B');
}

int DriveImage(char letter)
{
    const char root[] = {letter, ':', '\\', '\0'};
    switch (GetDriveType(root))
    {
        case DRIVE_REMOVABLE:
            return IsFloppyDrive(letter) ? kImageFloppy : kImageRemovable;
        case DRIVE_REMOTE:
            return kImageRemote;
        case DRIVE_CDROM:
            return kImageCdRom;
        // Every other drive type, unknown ones included, gets the fixed disk picture.
        default:
            return kImageFixed;
    }
}
} // namespace

// A control range includes its last id, hence the - 1 on the camera boxes. The two OK buttons have
// different ids, so the compact one needs its own entry here.
BEGIN_MESSAGE_MAP(CBackupDlg, CDialog)
ON_BN_CLICKED(CBackupDlg::IDC_FLOPPY, OnFloppyRadio)
ON_BN_CLICKED(CBackupDlg::IDC_TIME, OnTimeRadio)
ON_BN_CLICKED(CBackupDlg::IDC_AVI, OnAviRadio)
ON_NOTIFY(NM_KILLFOCUS, CBackupDlg::IDC_START_DATE, OnPickerKillFocus)
ON_NOTIFY(NM_KILLFOCUS, CBackupDlg::IDC_START_TIME, OnPickerKillFocus)
ON_NOTIFY(NM_KILLFOCUS, CBackupDlg::IDC_END_DATE, OnPickerKillFocus)
ON_NOTIFY(NM_KILLFOCUS, CBackupDlg::IDC_END_TIME, OnPickerKillFocus)
ON_CBN_SELCHANGE(CBackupDlg::IDC_DRIVES, OnDriveChange)
ON_CBN_SELCHANGE(CBackupDlg::IDC_DIVISION, OnDivisionChange)
ON_BN_CLICKED(CBackupDlg::IDC_CALC_SIZE, OnCalculateSize)
ON_BN_CLICKED(CBackupDlg::IDC_FORMAT_CD, OnFormatCd)
ON_BN_CLICKED(CBackupDlg::IDC_INCD_EJECT, OnIncdEject)
ON_BN_CLICKED(CBackupDlg::IDC_OK_COMPACT, OnCompactOk)
ON_BN_CLICKED(CBackupDlg::IDC_CANCEL_COMPACT, OnCompactCancel)
ON_WM_VSCROLL()
ON_CONTROL_RANGE(BN_CLICKED, CBackupDlg::IDC_CAMERA_FIRST,
                 CBackupDlg::IDC_CAMERA_FIRST + CBackupDlg::CAMERAS_PER_PAGE - 1, OnCameraCheck)
ON_BN_CLICKED(CBackupDlg::IDC_COMPRESSOR, OnCompressorButton)
ON_BN_CLICKED(CBackupDlg::IDC_CAPTION_FORMAT, OnCaptionFormatButton)
ON_BN_CLICKED(CBackupDlg::IDC_CAPTION_PLACE, OnCaptionPlaceButton)
ON_BN_CLICKED(CBackupDlg::IDC_SELECT_MEDIA, OnSelectMedia)
ON_COMMAND_RANGE(CBackupDlg::ID_COMPRESSOR_FIRST, CBackupDlg::ID_COMPRESSOR_LAST, OnCompressorMenu)
ON_COMMAND_RANGE(CBackupDlg::ID_CAPTION_NONE, CBackupDlg::ID_CAPTION_LAST, OnCaptionFormatMenu)
ON_COMMAND_RANGE(CBackupDlg::ID_PLACE_BASE, CBackupDlg::ID_PLACE_LAST, OnCaptionPlaceMenu)
END_MESSAGE_MAP()

std::vector<CBackupDlg::DivisionEntry> CBackupDlg::DivisionEntries(int minutes, bool bKorean)
{
    // The first entry always covers the whole period, as a standard length or as a text made here.
    // 90 minutes gives "1H 30M" and then 60, 30, 10 and 5 minutes; 60 minutes needs no extra text
    // and starts with the standard 60. A period of 0 gives just "0M".
    std::vector<DivisionEntry> entries;
    bool standard = false;
    for (const StandardDivision& d : kDivisions)
        standard = standard || minutes == d.minutes;
    if (!standard)
    {
        char text[64];
        if (minutes >= 60)
            std::snprintf(text, sizeof text, bKorean ? "%d시간 %d분" : "%dH %dM", minutes / 60,
                          minutes % 60);
        else
            std::snprintf(text, sizeof text, bKorean ? "%d분" : "%dM", minutes);
        entries.push_back({text, minutes});
    }
    for (const StandardDivision& d : kDivisions)
        if (minutes >= d.minutes)
            entries.push_back({std::string(CLangManager::LoadString(d.key)), d.minutes});
    return entries;
}

// The two numbers are ignored. The zone is kept as a pointer and used until OK is handled, so it
// must outlive the dialog; the initial time is copied.
CBackupDlg::CBackupDlg(int, int, const TIME_ZONE_INFORMATION* pSiteZone,
                       const SYSTEMTIME* pInitialTime, CWnd* pParent)
    : CDialog(IDD, pParent), m_pSiteZone(pSiteZone)
{
    if (pInitialTime)
        m_initialTime = *pInitialTime;
}

CBackupDlg::~CBackupDlg() = default;

// An empty or null list is refused and leaves the earlier titles in place. A null title inside the
// list becomes an empty one, so the later titles keep their positions.
BOOL CBackupDlg::SetCameraTitles(const char* const* ppTitles, int nCount)
{
    if (!ppTitles || nCount <= 0)
        return FALSE;
    m_cameraTitles.clear();
    for (int i = 0; i < nCount; ++i)
        m_cameraTitles.emplace_back(ppTitles[i] ? ppTitles[i] : "");
    return TRUE;
}

INT_PTR CBackupDlg::RunModal(int nAllowed)
{
    // Must be set before DoModal, because OnInitDialog reads it through ApplyAllowedKinds.
    m_nAllowed = nAllowed;
    return DoModal();
}

// Does nothing while the dialog has no window, so it may be called before the dialog opens or
// after it has closed.
void CBackupDlg::CancelDialog()
{
    if (m_hWnd)
        EndDialog(IDCANCEL);
}

// Cameras are numbered from 1 and the flags from 0: camera 1 is m_cameraFlags[0]. A number out of
// range counts as not chosen.
BOOL CBackupDlg::IsCameraChosen(int nCamera) const
{
    return nCamera >= 1 && nCamera <= CAMERAS && m_cameraFlags[nCamera - 1] != 0;
}

BOOL CBackupDlg::IsKorean() const
{
    return g_strLanguageFile == "Korean.txt";
}

CString CBackupDlg::ModelName() const
{
    return m_pConsole ? CString(m_pConsole->GetModelName().c_str()) : CString();
}

// The order matters. The combo box must be attached before it is filled, the schedule cleared
// before FillDriveList stores the first medium in it, and the kind settled before the drive list,
// which leaves out floppy drives for other kinds. UpdateControls comes after all of these because
// it reads their results.
BOOL CBackupDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetTexts();
    m_images.Create(kImageSide, kImageSide, ILC_COLOR24 | ILC_MASK, 0, kImageGrowth);
    CBitmap drives;
    if (drives.LoadBitmap(IDB_DRIVES))
        m_images.Add(&drives, kImageMask);
    m_drives.SubclassDlgItem(IDC_DRIVES, this);
    m_cameraPageBar.SubclassDlgItem(IDC_CAMERA_PAGE, this);
    m_schedule = BACKUP_SCHEDULE3{};
    InitOptions();
    ApplyAllowedKinds();
    FillDriveList();
    // The kind serves as the index, so the buttons must stand in the order of the kind numbers.
    static const UINT kRadios[] = {IDC_FLOPPY, IDC_TIME, IDC_AVI};
    for (int kind = KIND_FLOPPY; kind <= KIND_AVI; ++kind)
        CheckDlgButton(kRadios[kind], kind == m_nKind ? BST_CHECKED : BST_UNCHECKED);
    SetBackupKind(m_nKind);
    UpdateControls();
    SetLayout();
    BuildCaptionMenus();
    InitCameraPageBar();
    ShowCameraPage();
    GetDlgItem(IDC_CALC_SIZE)->EnableWindow(m_pSession && m_pSession->IsConnected());
    return TRUE;
}

void CBackupDlg::SetTexts()
{
    SetWindowText(CLangManager::LoadString("_IDS_DIALOG_IMMEBACK"));
    static const std::pair<UINT, const char*> kTexts[] = {
        {IDC_TYPE_GROUP, "_IDS_IMMEBACK_FRAME_TYPE"},
        {IDC_FLOPPY, "_IDS_IMMEBACK_RADIO_FLOPPY_BACKUP"},
        {IDC_TIME, "_IDS_IMMEBACK_RADIO_TIME_BACKUP"},
        {IDC_AVI, "_IDS_IMMEBACK_RADIO_AVI_BACKUP"},
        {IDC_DATETIME_GROUP, "_IDS_IMMEBACK_FRAME_DATETIME"},
        {IDC_START_LABEL, "_IDS_IMMEBACK_TEXT_START"},
        {IDC_END_LABEL, "_IDS_IMMEBACK_TEXT_END"},
        {IDC_MEDIA_GROUP, "_IDS_IMMEBACK_FRAME_MEDIA"},
        {IDC_FORMAT_CD, "_IDS_IBKUP_FORMAT_CD"},
        {IDC_INCD_EJECT, "_IDS_IBKUP_INCDEJECT"},
        {IDC_OPTION_GROUP, "_IDS_IMMEBACK_FRAME_OPTION"},
        {IDC_OVERWRITE, "_IDS_IMMEBACK_CHECK_OVERWRITE"},
        {IDC_PRIORITY_LABEL, "_IDS_IMMEBACK_TEXT_PRIORITY"},
        {IDC_DIVISION_LABEL, "_IDS_IMMEBACK_BACKUPFILE_DIV"},
        {IDC_CALC_SIZE, "_IDS_CALCULATE_SIZE"},
        {IDC_CAMERA_GROUP, "_IDS_IMMEBACK_FRAME_CAMERA"},
        {IDC_COMPRESSOR_LABEL, "_IDS_IMMEBACK_SELECT_COMP"},
        {IDC_COMPRESSOR, "_IDS_IMMEBACK_HAS_NO_COMP"},
        {IDC_CAPTION_LABEL, "_IDS_IMMEBACK_CAPTION_AVI"},
        {IDOK, "_IDS_IMMEBACK_IDOK"},
        {IDCANCEL, "_IDS_IMMEBACK_IDCANCEL"},
        {IDC_OK_COMPACT, "_IDS_IMMEBACK_IDOK"},
        {IDC_CANCEL_COMPACT, "_IDS_IMMEBACK_IDCANCEL"}};
    for (const auto& [id, key] : kTexts)
        SetDlgItemText(id, CLangManager::LoadString(key));
    // The markers serve for measuring only. A hidden window keeps its position, so CutHeightAt can
    // still use them.
    for (UINT id : {UINT(IDC_MARK_COMPACT), UINT(IDC_MARK_FULL)})
        GetDlgItem(id)->ShowWindow(SW_HIDE);
}

void CBackupDlg::InitOptions()
{
    auto* priority = static_cast<CComboBox*>(GetDlgItem(IDC_PRIORITY));
    // The value travels as item data, attached to the index AddString returns. StoreCommonFields
    // reads that data and not the index, so the entries can be reordered without changing what is
    // stored. Note that the first entry carries 1.
    priority->SetItemData(
        priority->AddString(CLangManager::LoadString("_IDS_WAIT_FOR_ALL_BACKUP_PROCESS")), 1);
    priority->SetItemData(
        priority->AddString(CLangManager::LoadString("_IDS_WAIT_FOR_CURR_BACKUP_PROCESS")), 0);
    priority->SetCurSel(0);
    // The range message takes the minimum and maximum as a pair. It goes to the date pickers
    // alone; the time pickers get no limits.
    const SYSTEMTIME startRange[2] = {FieldsOf(1), FieldsOf(kStartRangeMax)};
    const SYSTEMTIME endRange[2] = {FieldsOf(1), FieldsOf(kEndRangeMax)};
    SendDlgItemMessage(IDC_START_DATE, DTM_SETRANGE, GDTR_MIN | GDTR_MAX,
                       reinterpret_cast<LPARAM>(startRange));
    SendDlgItemMessage(IDC_END_DATE, DTM_SETRANGE, GDTR_MIN | GDTR_MAX,
                       reinterpret_cast<LPARAM>(endRange));
    // All four pickers start from the same moment. For a time or AVI backup the first
    // UpdateControls then moves the end one minute later.
    for (UINT id :
         {UINT(IDC_START_DATE), UINT(IDC_START_TIME), UINT(IDC_END_DATE), UINT(IDC_END_TIME)})
        SetPicker(this, id, m_initialTime);
}

// Picks the first allowed kind in the order floppy, time, AVI. Switching the date group off is
// provisional: if AVI is allowed and time is not, SetBackupKind turns the group on again once AVI
// becomes the kind.
void CBackupDlg::ApplyAllowedKinds()
{
    m_nKind = KIND_NONE;
    if (m_nAllowed & ALLOW_FLOPPY)
        m_nKind = KIND_FLOPPY;
    else
        GetDlgItem(IDC_FLOPPY)->EnableWindow(FALSE);
    if (m_nAllowed & ALLOW_TIME)
    {
        if (m_nKind == KIND_NONE)
            m_nKind = KIND_TIME;
    }
    else
    {
        GetDlgItem(IDC_TIME)->EnableWindow(FALSE);
        EnableDateTimeGroup(FALSE);
    }
    if (m_nAllowed & ALLOW_AVI)
    {
        if (m_nKind == KIND_NONE)
            m_nKind = KIND_AVI;
    }
    else
    {
        GetDlgItem(IDC_AVI)->EnableWindow(FALSE);
        EnableAviGroup(FALSE);
    }
}

// The group takes in the overwrite and priority options as well as the pickers, so they are all
// unavailable for a floppy backup.
void CBackupDlg::EnableDateTimeGroup(BOOL bOn)
{
    for (UINT id : {UINT(IDC_DATETIME_GROUP), UINT(IDC_START_LABEL), UINT(IDC_START_DATE),
                    UINT(IDC_START_TIME), UINT(IDC_END_LABEL), UINT(IDC_END_DATE),
                    UINT(IDC_END_TIME), UINT(IDC_OPTION_GROUP), UINT(IDC_OVERWRITE),
                    UINT(IDC_PRIORITY_LABEL), UINT(IDC_PRIORITY)})
        GetDlgItem(id)->EnableWindow(bOn);
}

// Number outside the known kinds are ignored and leave both the kind and the controls as they
// were.
void CBackupDlg::SetBackupKind(int nKind)
{
    if (nKind < KIND_FLOPPY || nKind > KIND_AVI)
        return;
    m_nKind = nKind;
    EnableDateTimeGroup(nKind == KIND_TIME || nKind == KIND_AVI);
    EnableAviGroup(nKind == KIND_AVI);
}

void CBackupDlg::KindRadio(int nKind)
{
    SetBackupKind(nKind);
    UpdateControls();
    // The list depends on the kind, as floppy drives appear for a floppy backup only. Refilling it
    // puts the selection back on the first drive.
    FillDriveList();
}

void CBackupDlg::OnFloppyRadio()
{
    KindRadio(KIND_FLOPPY);
}

void CBackupDlg::OnTimeRadio()
{
    KindRadio(KIND_TIME);
    if (m_pSession && m_pSession->IsConnected())
        GetDlgItem(IDC_CALC_SIZE)->EnableWindow(TRUE);
}

void CBackupDlg::OnAviRadio()
{
    KindRadio(KIND_AVI);
}

// The two checks together mean strictly newer: "4.050" itself passes the first and fails the
// second, so it gets the compact layout.
BOOL CBackupDlg::IsFullLayoutVersion(const std::string& version)
{
    // Newer by number, not by text: "10.000" is newer than "4.050" although it sorts before it.
    return IsVersionAtLeast(version.c_str(), kFullLayoutVersion) &&
           !IsVersionAtLeast(kFullLayoutVersion, version.c_str());
}

// A local recorder gets the full layout whatever its version. A remote one without a session is
// judged by an empty version text.
BOOL CBackupDlg::IsFullLayoutSite() const
{
    if (!m_bRemote)
        return TRUE;
    return IsFullLayoutVersion(m_pSession ? m_pSession->GetSiteVersion() : std::string());
}

// Exactly one pair of OK and Cancel stays visible. The compressors are listed for the full layout
// only, since the compact one hides their button.
void CBackupDlg::SetLayout()
{
    const BOOL bFull = IsFullLayoutSite();
    m_bFullLayout = bFull;
    const int showFull = bFull ? SW_SHOW : SW_HIDE;
    const int showCompact = bFull ? SW_HIDE : SW_SHOW;
    GetDlgItem(IDOK)->ShowWindow(showFull);
    GetDlgItem(IDCANCEL)->ShowWindow(showFull);
    GetDlgItem(IDC_OK_COMPACT)->ShowWindow(showCompact);
    GetDlgItem(IDC_CANCEL_COMPACT)->ShowWindow(showCompact);
    for (UINT id :
         {UINT(IDC_CAMERA_GROUP), UINT(IDC_AVI), UINT(IDC_COMPRESSOR_LABEL), UINT(IDC_COMPRESSOR)})
        GetDlgItem(id)->ShowWindow(showFull);
    CutHeightAt(bFull ? IDC_MARK_FULL : IDC_MARK_COMPACT);
    if (bFull)
        ListCompressors();
}

void CBackupDlg::CutHeightAt(UINT nMarker)
{
    CRect dialog, marker;
    GetWindowRect(&dialog);
    GetDlgItem(nMarker)->GetWindowRect(&marker);
    // Both rectangles are in screen coordinates, so the difference is the window height including
    // its title bar. With the dialog's top at 100 and the marker's bottom at 349, the height
    // becomes 249.
    SetWindowPos(nullptr, 0, 0, dialog.Width(), marker.bottom - dialog.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

CBackupDlg::Period CBackupDlg::ReadPeriod(BOOL bSeconds) const
{
    return {Combine(PickerTime(this, IDC_START_DATE), PickerTime(this, IDC_START_TIME), bSeconds),
            Combine(PickerTime(this, IDC_END_DATE), PickerTime(this, IDC_END_TIME), bSeconds)};
}

void CBackupDlg::WritePeriod(const Period& period)
{
    SetPicker(this, IDC_START_DATE, period.start);
    SetPicker(this, IDC_START_TIME, period.start);
    SetPicker(this, IDC_END_DATE, period.end);
    SetPicker(this, IDC_END_TIME, period.end);
}

// Brings the dialog back to a consistent state after a change. The pickers are rewritten each
// time, which also sets their seconds to 0.
void CBackupDlg::UpdateControls()
{
    Period period = ReadPeriod(FALSE);
    // An end equal to or before the start is moved to one minute after the start: 23:59 to 23:59
    // becomes 23:59 to 00:00 of the next day.
    if ((m_nKind == KIND_TIME || m_nKind == KIND_AVI) &&
        FieldSeconds(period.start) >= FieldSeconds(period.end))
        period.end = FieldsOf(FieldSeconds(period.start) + kMinPeriodSeconds);
    WritePeriod(period);

    BOOL bOk = TRUE;
    BOOL bCd = TRUE;
    const char drive = SelectedDriveLetter();
    // Without a selected drive neither the OK buttons nor the CD buttons have anything to work on.
    if (!drive)
        bOk = bCd = FALSE;
    else
        bCd = IsCdDrive(drive);
    // Must follow the correction above, so that the divisions match the period now shown.
    FillDivisionList(int((FieldSeconds(period.end) - FieldSeconds(period.start)) / 60));
    if (m_nKind == KIND_AVI && !ReadCameraChecks())
        bOk = FALSE;
    const BOOL bAviPath = m_nKind == KIND_AVI && !m_byAviToDrive;
    if (bAviPath)
        UpdateAviPath(bOk, bCd);
    else if (m_schedule.media[0].szDrive[0] == '\0')
        bOk = FALSE;
    GetDlgItem(IDC_DRIVES)->ShowWindow(bAviPath ? SW_HIDE : SW_SHOW);
    GetDlgItem(IDC_PATH)->ShowWindow(bAviPath ? SW_SHOW : SW_HIDE);
    GetDlgItem(IDC_SELECT_MEDIA)->ShowWindow(bAviPath ? SW_SHOW : SW_HIDE);
    // Both OK buttons get the same state, so it does not matter here which layout is visible.
    GetDlgItem(IDOK)->EnableWindow(bOk);
    GetDlgItem(IDC_OK_COMPACT)->EnableWindow(bOk);
    GetDlgItem(IDC_FORMAT_CD)->EnableWindow(bCd);
    GetDlgItem(IDC_INCD_EJECT)->EnableWindow(bCd);
    // Only the connected site can tell the size.
    GetDlgItem(IDC_CALC_SIZE)
        ->EnableWindow(m_nKind == KIND_TIME && m_pSession && m_pSession->IsConnected());
    GetDlgItem(IDC_CALC_SIZE)->ShowWindow(m_nKind == KIND_TIME ? SW_SHOW : SW_HIDE);
}

void CBackupDlg::FillDivisionList(int minutes)
{
    auto* list = static_cast<CComboBox*>(GetDlgItem(IDC_DIVISION));
    // Emptying the list loses the selection, which is why it is restored below from the remembered
    // text.
    list->ResetContent();
    for (const DivisionEntry& e : DivisionEntries(minutes, IsKorean()))
        list->SetItemData(list->AddString(e.text.c_str()), DWORD_PTR(e.minutes));
    int selected = 0;
    // Index 0 means the whole period and is kept as such, whatever its length becomes. Another
    // choice is looked up by text: after "30 minutes", a period cut to 20 minutes no longer offers
    // it and the first entry is taken, but the text stays remembered for a longer period.
    if (m_nDivisionIndex > 0 && !m_strDivisionText.empty())
    {
        // The same choice again by its text: the list's first entry may have changed.
        const int found = list->FindString(1, m_strDivisionText.c_str());
        if (found >= 0)
            selected = found;
    }
    list->SetCurSel(list->GetCount() > 0 ? selected : -1);
}

// The letter comes from the item data FillDriveList stored, not from the shown text. 0 means that
// nothing is selected.
char CBackupDlg::SelectedDriveLetter() const
{
    const int sel = m_drives.GetCurSel();
    if (sel < 0)
        return 0;
    return char(m_drives.GetItemData(sel));
}

BOOL CBackupDlg::IsCdDrive(char letter) const
{
    const char root[] = {letter, ':', '\\', '\0'};
    return GetDriveType(root) == DRIVE_CDROM;
}

void CBackupDlg::StoreFirstMedium(char letter)
{
    tagBACKUP_MEDIA& medium = m_schedule.media[0];
    // Stored without the backslash, as "D:". UpdateControls takes an empty name here as no medium
    // chosen and then disables OK.
    std::snprintf(medium.szDrive, sizeof medium.szDrive, "%c:", letter);
    medium.nType = MEDIA_LOCAL;
}

void CBackupDlg::FillDriveList()
{
    m_drives.ResetContent();
    m_drives.SetImageList(&m_images);
    char found[kMaxDrives + 1] = {};
    const int total = CQUtil::GetLocalDrives(TRUE, TRUE, TRUE, TRUE, FALSE, found, sizeof found);
    // Floppy drives (removable A and B) only for a picture backup.
    char letters[kMaxDrives];
    int count = 0;
    for (int i = 0; i < total; ++i)
        if (m_nKind == KIND_FLOPPY || !IsFloppyDrive(found[i]))
            letters[count++] = found[i];
    for (int i = 0; i < count; ++i)
    {
        char text[8];
        std::snprintf(text, sizeof text, "%c:\\", letters[i]);
        COMBOBOXEXITEM item{};
        item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_LPARAM;
        // -1 appends the item, so the list keeps the order in which the drives were found.
        item.iItem = -1;
        item.pszText = text;
        item.iImage = item.iSelectedImage = DriveImage(letters[i]);
        item.lParam = letters[i];
        m_drives.InsertItem(&item);
    }
    if (count == 0)
        return;
    // Selecting by code sends no change notice, so OnDriveChange does not run and the first drive
    // has to be stored here.
    m_drives.SetCurSel(0);
    if (!(m_nKind == KIND_AVI && m_byAviToDrive))
        StoreFirstMedium(letters[0]);
}

void CBackupDlg::OnDriveChange()
{
    if (const char letter = SelectedDriveLetter())
        StoreFirstMedium(letter);
    UpdateControls();
}

// Remembers both index and text for FillDivisionList, which rebuilds the list on each update.
// Without a selection they become 0 and an empty text, which stands for the whole period.
void CBackupDlg::OnDivisionChange()
{
    const auto* list = static_cast<const CComboBox*>(GetDlgItem(IDC_DIVISION));
    const int sel = list->GetCurSel();
    m_nDivisionIndex = sel < 0 ? 0 : sel;
    CString text;
    if (sel >= 0)
        list->GetLBText(sel, text);
    m_strDivisionText = std::string(text);
}

void CBackupDlg::OnPickerKillFocus(NMHDR*, LRESULT* pResult)
{
    UpdateControls();
    *pResult = 0;
}

// Fills the fields that time and AVI backups share. The title carries this computer's local time,
// while the period is converted through the site's zone.
void CBackupDlg::StoreCommonFields()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    std::snprintf(m_schedule.szTitle, sizeof m_schedule.szTitle,
                  "Immediately backup %04d.%02d.%02d %02d:%02d:%02d", now.wYear, now.wMonth,
                  now.wDay, now.wHour, now.wMinute, now.wSecond);
    const Period period = ReadPeriod(FALSE);
    LONG day = 0, csec = 0;
    SiteTimeOf(period.start, m_pSiteZone).GetTime(&day, &csec);
    m_schedule.nStartDay = day;
    m_schedule.nStartCSec = csec;
    SiteTimeOf(period.end, m_pSiteZone).GetTime(&day, &csec);
    m_schedule.nEndDay = day;
    m_schedule.nEndCSec = csec;
    m_schedule.nRotation = ROTATE_NONE;
    // The backup moment is set to the end of the period.
    m_schedule.nBackupDay = m_schedule.nEndDay;
    m_schedule.nBackupCSec = m_schedule.nEndCSec;
    m_schedule.byOverwrite = IsDlgButtonChecked(IDC_OVERWRITE) == BST_CHECKED ? 1 : 0;
    const auto* priority = static_cast<const CComboBox*>(GetDlgItem(IDC_PRIORITY));
    const int sel = priority->GetCurSel();
    m_schedule.wPriority = int16_t(sel < 0 ? 0 : priority->GetItemData(sel));
}

void CBackupDlg::OnOK()
{
    UpdateData(TRUE);
    // A floppy backup closes the dialog without filling in the period or options and without
    // telling the console a kind.
    if (m_nKind == KIND_FLOPPY || m_nKind == KIND_NONE)
    {
        CDialog::OnOK();
        return;
    }
    // Everything must be stored before CDialog::OnOK, which ends the modal run and returns control
    // to the caller of RunModal.
    StoreCommonFields();
    if (m_pConsole)
        m_pConsole->SetLastBackupKind(m_nKind);
    if (m_nKind == KIND_AVI)
        StoreAviOptions();
    CDialog::OnOK();
}

void CBackupDlg::OnCancel()
{
    CDialog::OnCancel();
}

void CBackupDlg::OnCalculateSize()
{
    const CString caption = ModelName();
    const BOOL bConnected = m_pSession && m_pSession->IsConnected();
    // Only a connected site can be too old. Without a connection the code goes on to the general
    // failure message.
    if (bConnected && !m_pSession->IsSiteVersionAtLeast(kBackupSizeVersion))
    {
        MessageBox(CLangManager::LoadString("_IDS_MSG_BACKUP_SIZE_CALC_NOT_SUPPORTED"),
                   AfxGetAppName(), MB_OK);
        return;
    }
    const Period period = ReadPeriod(TRUE);
    // -1 stands for failure, whether no request was made or the session returned it. A size of 0
    // is a valid answer and is shown.
    int size = -1;
    if (bConnected)
    {
        const time_t start = SiteTimeOf(period.start, m_pSiteZone).GetGMTTimeT();
        const time_t end = SiteTimeOf(period.end, m_pSiteZone).GetGMTTimeT();
        size = m_pSession->RequestBackupSize(int32_t(start), int32_t(end));
    }
    if (size == -1)
    {
        MessageBox(CLangManager::LoadString("_IDS_MSG_CALC_FAIL"), caption, MB_OK | MB_SYSTEMMODAL);
        return;
    }
    MessageBox(
        FormatBackupSize(CLangManager::LoadString("_IDS_MSG_BACKUP_TOTALSIZE"), size).c_str(),
        caption, MB_OK | MB_SYSTEMMODAL);
}

void CBackupDlg::OnFormatCd()
{
    HandOverCdTool(RunCdFormatTool(this), CD_JOB_FORMAT);
}

void CBackupDlg::OnIncdEject()
{
    HandOverCdTool(RunCdEjectTool(), CD_JOB_EJECT);
}

void CBackupDlg::HandOverCdTool(const CdToolStart& start, int nJob)
{
    switch (start.result)
    {
        case CdToolStart::STARTED:
            // The process handle passes to the console, which must then look after it. Without a
            // console it is closed here; closing the handle does not stop the tool.
            if (m_pConsole)
                m_pConsole->WatchCdTool(start.hProcess, nJob);
            else
                CloseHandle(start.hProcess);
            break;
        // No process is running in these cases, so the operator is told at once instead of through
        // the console's watch.
        case CdToolStart::MISSING:
        case CdToolStart::FAILED:
            ReportCdJob(m_hWnd, std::string(ModelName()), nJob, 0,
                        start.result == CdToolStart::MISSING ? CdJobEnd::MISSING
                                                             : CdJobEnd::FAILED);
            break;
        case CdToolStart::PACKET_TOOL:
            break;
    }
}

// Reads the file anew on each call. The result points into the dialog itself: it ends with the
// dialog, and the next call overwrites its contents.
const BYTE* CBackupDlg::ReadClientInfo()
{
    ReadClientInfoFile(m_clientInfo);
    return m_clientInfo;
}

// The caller's buffer must hold BACKUP_CLIENT_INFO_SIZE bytes, as the whole record is copied
// whatever the file contained.
void CBackupDlg::ReadClientInfoFile(BYTE* pBytes)
{
    CClientInfoFile file;
    file.Read(); // a file that cannot be read leaves the record zero
    std::memcpy(pBytes, file.GetRecord(), BACKUP_CLIENT_INFO_SIZE);
}
