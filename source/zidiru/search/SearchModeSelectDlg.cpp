/*
 * Builds and runs the dialog that picks a playback source and one site's recordings on a local
 * drive. A radio button or drive change goes through SelectSource, which empties the list, tells
 * the console the source type, works out the source folder, scans it into m_dataSets and refills
 * the list. A click on a row goes through SelectRow, which keeps m_nSelectedRow and the OK button
 * in step. OnOK then copies the chosen set's folder name and start time into the members that the
 * caller reads after RunModal.
 */
#include "search/SearchModeSelectDlg.h"

#include "afx/DataExchange.h"
#include "afx/WinApp.h"
#include "lang/LangManager.h"
#include "qdb/QUtil.h"
#include "search/SearchSourceConsole.h"

#include <cstdio>
#include <iterator>

namespace
{
// The list's columns: site title, period, folder name (the site's id as text).
constexpr int kTitleWidth = 70;
constexpr int kPeriodWidth = 210;
constexpr int kNameWidth = 240;
constexpr int kColumnWidths[] = {kTitleWidth, kPeriodWidth, kNameWidth};
// The list shows a row whole (a title, a period and a site's id as text) without scrolling.
constexpr int kListWidth = 640;
// The extra 20 leave a margin of 10 on either side of the list. The buttons are placed from this
// width: Cancel runs from 556 to 650, flush with the list's right edge.
constexpr int kDialogWidth = kListWidth + 20;
// GetLocalDrives fills a zeroed buffer of this size with the drive letters.
constexpr int kDriveBuffer = 32;

const AFX_DLGTEMPLATE kTemplate = {
    CSearchModeSelectDlg::IDD,
    "Search Mode Select",
    kDialogWidth,
    400,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    0,
    nullptr,
    0,
    {{"COMBOBOX", "", CSearchModeSelectDlg::IDC_DRIVE, 10, 10, 120, 160,
      CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP},
     // The radio group begins at 1167; the buttons stand in the order of the source types.
     {"BUTTON", "Site NowScreen", CSearchModeSelectDlg::IDC_SITE_NOWSCREEN, 304, 44, 120, 22,
      BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
     {"BUTTON", "Site Search Data", CSearchModeSelectDlg::IDC_SITE_SEARCH_DATA, 430, 44, 120, 22,
      BS_AUTORADIOBUTTON},
     {"BUTTON", "Backup Data", CSearchModeSelectDlg::IDC_BACKUP_DATA, 10, 44, 110, 22,
      BS_AUTORADIOBUTTON},
     {"BUTTON", "Removal HDD Drive Data", CSearchModeSelectDlg::IDC_REMOVABLE_HDD, 126, 44, 172, 22,
      BS_AUTORADIOBUTTON},
     {"STATIC", "", CSearchModeSelectDlg::IDC_SITE_CODE_LIST_LABEL, 10, 76, kListWidth, 18,
      SS_LEFT},
     {WC_LISTVIEW, "", CSearchModeSelectDlg::IDC_DATA_SET_LIST, 10, 96, kListWidth, 250,
      WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL},
     {"BUTTON", "&Ok", IDOK, kDialogWidth - 206, 360, 94, 28, BS_DEFPUSHBUTTON | WS_TABSTOP},
     {"BUTTON", "Cancel", IDCANCEL, kDialogWidth - 104, 360, 94, 28, BS_PUSHBUTTON | WS_TABSTOP}}};
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);

// The radio button of each source type.
constexpr UINT kSourceRadio[SST_COUNT] = {
    CSearchModeSelectDlg::IDC_BACKUP_DATA, CSearchModeSelectDlg::IDC_REMOVABLE_HDD,
    CSearchModeSelectDlg::IDC_SITE_NOWSCREEN, CSearchModeSelectDlg::IDC_SITE_SEARCH_DATA};
} // namespace

// Setting a radio button or the combo's selection from code raises neither BN_CLICKED nor
// CBN_SELCHANGE, so these entries answer the operator only and OnInitDialog has to start the first
// scan itself.
BEGIN_MESSAGE_MAP(CSearchModeSelectDlg, CDialog)
ON_BN_CLICKED(CSearchModeSelectDlg::IDC_BACKUP_DATA, OnSelectBackupData)
ON_BN_CLICKED(CSearchModeSelectDlg::IDC_REMOVABLE_HDD, OnSelectRemovableHdd)
ON_BN_CLICKED(CSearchModeSelectDlg::IDC_SITE_NOWSCREEN, OnSelectSiteNowScreen)
ON_BN_CLICKED(CSearchModeSelectDlg::IDC_SITE_SEARCH_DATA, OnSelectSiteSearchData)
ON_CBN_SELCHANGE(CSearchModeSelectDlg::IDC_DRIVE, OnDriveChange)
ON_NOTIFY(NM_CLICK, CSearchModeSelectDlg::IDC_DATA_SET_LIST, OnListClick)
ON_NOTIFY(NM_DBLCLK, CSearchModeSelectDlg::IDC_DATA_SET_LIST, OnListDblClick)
END_MESSAGE_MAP()

CSearchModeSelectDlg::CSearchModeSelectDlg(CWnd* pParent, CSearchSourceConsole* pConsole)
    : CDialog(IDD, pParent), m_pConsole(pConsole)
{
}

CSearchModeSelectDlg::~CSearchModeSelectDlg() = default;

// Only OnOK sets the name, so it is still empty after a cancel. The folder is filled again as soon
// as the dialog opens, and m_tStart is not reset here: an empty name means that no start time was
// taken in this run.
INT_PTR CSearchModeSelectDlg::RunModal()
{
    m_strSourceFolder.clear();
    m_strDataSetName.clear();
    return DoModal();
}

CTime CSearchModeSelectDlg::StartTimeOf(const SYSTEMTIME& first)
{
    // The fields are carried as they stand: whether daylight saving is in force on that day is
    // the clock's to say (taking it as never in force put summer starts an hour late).
    return CTime(first.wYear, first.wMonth, first.wDay, first.wHour, first.wMinute, first.wSecond,
                 -1);
}

void CSearchModeSelectDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DATA_SET_LIST, m_dataSetList);
    DDX_Control(pDX, IDC_DRIVE, m_driveCombo);
    // m_nRadio is the button's place in the group, counted from the button with WS_GROUP: backup
    // data gives 2. It is not a source type; the scans go by m_nSourceType.
    DDX_Radio(pDX, IDC_SITE_NOWSCREEN, m_nRadio);
}

BOOL CSearchModeSelectDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches m_dataSetList and m_driveCombo to their
    // windows. SetUpList and DriveText work through those members, so it comes first.
    CDialog::OnInitDialog();
    SetTexts();
    FillDrives();
    UpdateData(FALSE);
    SetUpList();
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(FALSE);
    m_nSourceType = SST_BACKUP_DATA;
    // Needs the drive picked by FillDrives and the columns made by SetUpList, as it scans and
    // fills the list at once.
    OnSelectBackupData();
    // Comes after UpdateData(FALSE), which with m_nRadio at -1 leaves the whole group unchecked.
    CheckRadioButton(IDC_SITE_NOWSCREEN, IDC_REMOVABLE_HDD, IDC_BACKUP_DATA);
    return TRUE;
}

void CSearchModeSelectDlg::SetTexts()
{
    SetWindowText(CLangManager::LoadString("_IDS_MSG_SEARCH_MODE_SELECT"));
    SetDlgItemText(IDC_SITE_CODE_LIST_LABEL, CLangManager::LoadString("_IDS_MSG_SITECODELIST"));
    SetDlgItemText(IDC_BACKUP_DATA, CLangManager::LoadString("_IDS_MSG_BACKUP_DATA"));
    SetDlgItemText(IDC_REMOVABLE_HDD, CLangManager::LoadString("_IDS_MSG_REMOVE_HDD"));
    SetDlgItemText(IDC_SITE_NOWSCREEN, CLangManager::LoadString("_IDS_MSG_SITE_NOWSCREEN"));
    SetDlgItemText(IDC_SITE_SEARCH_DATA, CLangManager::LoadString("_IDS_SITE_SEARCH_DATA"));
    SetDlgItemText(IDCANCEL, CLangManager::LoadString("_IDS_SETUPPASSWORD_S_CANCEL"));
}

void CSearchModeSelectDlg::FillDrives()
{
    CComboBox* drives = static_cast<CComboBox*>(GetDlgItem(IDC_DRIVE));
    if (!drives)
        return;
    char letters[kDriveBuffer] = {};
    CQUtil::GetLocalDrives(1, 1, 1, 1, 0, letters, kDriveBuffer);
    // The letters end at the first zero byte; a letter C becomes the entry "C:\".
    for (const char* p = letters; *p; ++p)
    {
        char text[8];
        std::snprintf(text, sizeof text, "%c:\\", *p);
        drives->AddString(text);
    }
    if (drives->GetCount() > 0)
        drives->SetCurSel(0);
}

void CSearchModeSelectDlg::SetUpList()
{
    // Keeps the chosen row visible when the focus moves on to another control, such as OK.
    m_dataSetList.ModifyStyle(0, LVS_SHOWSELALWAYS);
    m_dataSetList.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    m_dataSetList.InsertColumn(0, CLangManager::LoadString("_IDS_PRINT_SITE_TITLE"), LVCFMT_CENTER,
                               kTitleWidth);
    m_dataSetList.InsertColumn(1, CLangManager::LoadString("_IDS_BACKUP_PERIOD"), LVCFMT_CENTER,
                               kPeriodWidth);
    m_dataSetList.InsertColumn(2, CLangManager::LoadString("_IDS_SUID"), LVCFMT_CENTER, kNameWidth);
}

CString CSearchModeSelectDlg::DriveText()
{
    CString text;
    const int selected = m_driveCombo.GetSafeHwnd() ? m_driveCombo.GetCurSel() : -1;
    // Reads the list entry, not the combo's own text: during CBN_SELCHANGE the edit field may
    // still hold the previous drive. With nothing selected the result is empty, which SelectSource
    // takes as no drive.
    if (selected >= 0)
        m_driveCombo.GetLBText(selected, text);
    return text;
}

CSearchSourceConsole* CSearchModeSelectDlg::Console() const
{
    if (m_pConsole)
        return m_pConsole;
    CWinApp* app = AfxGetApp();
    // The console interface is no CWnd, so this cross-cast finds out whether the main window
    // implements it as well; a missing main window also gives null.
    return app ? dynamic_cast<CSearchSourceConsole*>(app->m_pMainWnd) : nullptr;
}

void CSearchModeSelectDlg::TellConsole(int nSourceType)
{
    if (CSearchSourceConsole* console = Console())
        console->SetSearchSourceType(nSourceType);
}

void CSearchModeSelectDlg::SelectSource(int nSourceType)
{
    const CString drive = DriveText();
    ClearDataSets();
    m_nSourceType = nSourceType;
    TellConsole(nSourceType);
    m_strSourceFolder = CSearchDataSetScan::SourceFolder(drive, nSourceType);
    // No drive listed: nothing to scan (an empty drive text would name the station's folder).
    if (!drive.IsEmpty())
        CSearchDataSetScan::ScanSourceFolder(m_strSourceFolder.c_str(), nSourceType, m_dataSets);
    RefreshDataSetList();
}

void CSearchModeSelectDlg::ClearDataSets()
{
    // The selected row is an index into m_dataSets, so it is dropped together with the sets, and
    // OK stays disabled until a row is chosen again.
    m_dataSets.clear();
    m_nSelectedRow = -1;
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(FALSE);
    if (m_dataSetList.GetSafeHwnd())
        m_dataSetList.DeleteAllItems();
}

void CSearchModeSelectDlg::RefreshDataSetList()
{
    if (!m_dataSetList.GetSafeHwnd())
        return;
    m_dataSetList.DeleteAllItems();
    // The periods' dates read as the console shows its own.
    const CSearchSourceConsole* console = Console();
    const int order = console ? console->GetShownDateOrder() : CSearchDataSetScan::DATE_YMD;
    for (size_t i = 0; i < m_dataSets.size(); ++i)
    {
        const tagSEARCHDATASET& set = *m_dataSets[i];
        // Rows go in at their index in m_dataSets, and SelectRow and OnOK use the row number as
        // that index. Sorting the list would break this.
        const int row = m_dataSetList.InsertItem(int(i), set.szSiteTitle);
        m_dataSetList.SetItemText(
            row, 1, CSearchDataSetScan::FormatPeriod(set.stFirst, set.stLast, order).c_str());
        m_dataSetList.SetItemText(row, 2, set.szFolderName);
        m_dataSetList.SetItemData(row, DWORD_PTR(i));
    }
    FitColumns();
}

void CSearchModeSelectDlg::FitColumns()
{
    for (int column = 0; column < int(std::size(kColumnWidths)); ++column)
    {
        // Autosize fits the widest row text and may shrink a column, so the minimum is put back
        // afterwards: a title needing 45 ends at 70, one needing 95 keeps 95.
        m_dataSetList.SetColumnWidth(column, LVSCW_AUTOSIZE);
        if (m_dataSetList.GetColumnWidth(column) < kColumnWidths[column])
            m_dataSetList.SetColumnWidth(column, kColumnWidths[column]);
    }
}

void CSearchModeSelectDlg::OnDriveChange()
{
    UpdateData(TRUE);
    SelectSource(m_nSourceType);
}

BOOL CSearchModeSelectDlg::SelectRow(int nRow)
{
    // A click below the last row arrives as -1 and clears the choice. With three sets, rows 0 to 2
    // are valid; the sign is tested before the cast, which would turn -1 into a huge number.
    const BOOL valid = nRow >= 0 && size_t(nRow) < m_dataSets.size();
    m_nSelectedRow = valid ? nRow : -1;
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(valid);
    return valid;
}

void CSearchModeSelectDlg::OnListClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    SelectRow(reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iItem);
}

void CSearchModeSelectDlg::OnListDblClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    if (SelectRow(reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iItem))
        OnOK();
}

void CSearchModeSelectDlg::OnOK()
{
    // Without a valid row the dialog still ends with IDOK, but the name stays empty and the type
    // goes back to backup data.
    if (m_nSelectedRow >= 0 && size_t(m_nSelectedRow) < m_dataSets.size())
    {
        const tagSEARCHDATASET& set = *m_dataSets[size_t(m_nSelectedRow)];
        m_strDataSetName = set.szFolderName;
        m_tStart = StartTimeOf(set.stFirst);
    }
    else
        m_nSourceType = SST_BACKUP_DATA;
    EndDialog(IDOK);
}
