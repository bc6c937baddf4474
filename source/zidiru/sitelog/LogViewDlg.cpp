/*
 * Runs the dialog that searches a site's event log and shows the result in pages to filter, sort,
 * print and save. Search empties the store, then QueryLog asks for records: newer sites answer
 * later by a WM_LOG_RECORDS message, older ones have a day file downloaded and read within the
 * call. Both ways fill m_store and end in RefreshView, which rebuilds filters, list and controls.
 * List rows hold pointers into m_store, so the rows must go or be refilled when its records are
 * replaced. The site must be set before the window is created, as OnInitDialog picks the protocol
 * from it.
 */
#include "sitelog/LogViewDlg.h"

#include "afx/FileDialog.h"
#include "ctrl/PrintInDlg.h"
#include "lang/LangManager.h"
#include "devicesetup/SetupSite.h"
#include "session/LogBatch.h"
#include "session/SessionMessages.h"
#include "sitelog/LogOptionsPage.h"
#include "sitelog/LogViewConsole.h"
#include "win/AtomicFileWriter.h"
#include "win/CodePage.h"
#include "win/Path.h"
#include "win/Time.h"

#include <cstring>
#include <ctime>
#include <filesystem>

// -1 means nothing has been sorted yet. Both sort values are static because the list's compare
// callback has no object to ask, so they also outlive a window and carry over to the next one.
int CLogViewDlg::s_nSortColumn = -1;
int CLogViewDlg::s_nSortDirection = 1;

namespace
{
// Sites from this version on answer log queries; older ones keep one text file per day.
constexpr char kQuerySiteVersion[] = "4.130 Patch4 Alpha1";
constexpr int kDayFileSizeClass = 0x3000;
// Sits at index 0 of each filter box; FilterText turns that index into an empty text, which
// FillList takes as no filter.
constexpr const char* kAllItems = "All Items";
// The order is that of the request box, whose selection is used directly as an index here.
constexpr int kRequestCounts[] = {50, 100, 200, 300, 500};
constexpr int kDefaultRequestIndex = 1;
// Indexed by the range box's selection, so the order must match the strings OnInitDialog adds. The
// fourth entry, kUserDefinedRange, has no day count and leaves the pickers as they are.
constexpr int kRangeDays[] = {1, 7, 30};
constexpr int kUserDefinedRange = 3;
constexpr time_t kSecondsPerDay = 86400;
// The columns from the user's on show the site's texts, kept in its code page.
constexpr int kFirstSiteTextColumn = 2;
// In the field order of CRecordStore::DistinctTexts (0 user, 1 access, 2 category); m_filters and
// m_filterChoices use the same index.
constexpr UINT kFilterIds[3] = {CLogViewDlg::IDC_USER, CLogViewDlg::IDC_ACCESS,
                                CLogViewDlg::IDC_CATEGORY};

// A list column: the language key of its heading and its width in pixels.
struct Column
{
    const char* key;
    int width;
};
// The order must be that of logview::RowTexts, because FillList writes text c into column c and
// filters on the texts 2, 3 and 5 (user, access, category).
constexpr Column kColumns[logview::COLUMNS] = {
    {"_IDS_LOG_LIST_NO", 40},      {"_IDS_LOG_LIST_DATE_TIME", 130}, {"_IDS_LOG_LIST_USER", 80},
    {"_IDS_LOG_LIST_ACCESS", 70},  {"_IDS_LOG_LIST_IP", 100},        {"_IDS_LOG_LIST_CATEGORY", 60},
    {"_IDS_LOG_LIST_CONTENT", 150}};

// Controls of the view page (hidden on the Setup tab).
constexpr UINT kViewIds[] = {3177, 3165, 1717, 3166, 3162, 3163, 3167, 3126, 3164,
                             2052, 3178, 3171, 3168, 3172, 3169, 3173, 3170, 3179,
                             1718, 3161, 3174, 2125, 3175, 3176, 1229, 3183, 1026};
// Controls a running query disables; the first four stay disabled for older sites.
constexpr UINT kOlderSiteFixed[] = {1717, 3163, 3126, 3164};
constexpr UINT kEnabledIds[] = {1717, 3162, 3163, 3126, 3164, 2052, 3168, 3169, 3170,
                                1718, 3161, 3174, 2125, 3175, 3176, 1229, 3183};

// Builds the dialog's layout in code. The labels and group boxes have bare numbers as ids, and the
// same numbers appear in kViewIds, SetTexts and OnInitDialog, so a changed id must be changed
// there too. The height of 200 given to the combo boxes includes their dropped-down list, not just
// the visible field.
AFX_DLGTEMPLATE MakeTemplate()
{
    AFX_DLGTEMPLATE t{CLogViewDlg::IDD, "LOG View", 700, 520, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0,
                      nullptr,          0,          {}};
    auto add = [&t](const char* cls, const char* text, UINT id, int x, int y, int cx, int cy,
                    DWORD style) {
        t.items.push_back({cls, text, id, x, y, cx, cy, style});
    };
    add(WC_TABCONTROL, "", CLogViewDlg::IDC_TAB, 6, 6, 688, 24, WS_TABSTOP);
    add("BUTTON", "Date/Time Filter", 3177, 10, 36, 330, 110, BS_GROUPBOX);
    add("STATIC", "Range", 3165, 20, 58, 60, 20, SS_LEFT);
    add("COMBOBOX", "", CLogViewDlg::IDC_RANGE, 90, 56, 160, 200, CBS_DROPDOWNLIST | WS_TABSTOP);
    add("STATIC", "Start", 3166, 20, 86, 60, 20, SS_LEFT);
    add(DATETIMEPICK_CLASS, "", CLogViewDlg::IDC_START_DATE, 90, 84, 110, 22,
        DTS_SHORTDATEFORMAT | WS_TABSTOP);
    add(DATETIMEPICK_CLASS, "", CLogViewDlg::IDC_START_TIME, 206, 84, 90, 22,
        DTS_TIMEFORMAT | WS_TABSTOP);
    add("STATIC", "End", 3167, 20, 114, 60, 20, SS_LEFT);
    add(DATETIMEPICK_CLASS, "", CLogViewDlg::IDC_END_DATE, 90, 112, 110, 22,
        DTS_SHORTDATEFORMAT | WS_TABSTOP);
    add(DATETIMEPICK_CLASS, "", CLogViewDlg::IDC_END_TIME, 206, 112, 90, 22,
        DTS_TIMEFORMAT | WS_TABSTOP);
    add("BUTTON", "Search", CLogViewDlg::IDC_SEARCH, 260, 56, 70, 24, BS_PUSHBUTTON | WS_TABSTOP);
    add("BUTTON", "Category Filter", 3178, 350, 36, 344, 110, BS_GROUPBOX);
    add("STATIC", "User", 3171, 360, 58, 80, 20, SS_LEFT);
    add("COMBOBOX", "", CLogViewDlg::IDC_USER, 450, 56, 230, 200, CBS_DROPDOWNLIST | WS_TABSTOP);
    add("STATIC", "Access", 3172, 360, 86, 80, 20, SS_LEFT);
    add("COMBOBOX", "", CLogViewDlg::IDC_ACCESS, 450, 84, 230, 200, CBS_DROPDOWNLIST | WS_TABSTOP);
    add("STATIC", "Category", 3173, 360, 114, 80, 20, SS_LEFT);
    add("COMBOBOX", "", CLogViewDlg::IDC_CATEGORY, 450, 112, 230, 200,
        CBS_DROPDOWNLIST | WS_TABSTOP);
    add("STATIC", "Request", 3179, 10, 156, 60, 20, SS_LEFT);
    add("COMBOBOX", "", CLogViewDlg::IDC_REQUEST, 74, 154, 70, 200, CBS_DROPDOWNLIST | WS_TABSTOP);
    add("BUTTON", "|<", CLogViewDlg::IDC_FIRST, 380, 154, 34, 24, BS_PUSHBUTTON | WS_TABSTOP);
    add("BUTTON", "<", CLogViewDlg::IDC_PREV, 418, 154, 34, 24, BS_PUSHBUTTON | WS_TABSTOP);
    add("EDIT", "", CLogViewDlg::IDC_PAGE, 456, 154, 80, 24, WS_BORDER | WS_TABSTOP | ES_CENTER);
    add("BUTTON", ">", CLogViewDlg::IDC_NEXT, 540, 154, 34, 24, BS_PUSHBUTTON | WS_TABSTOP);
    add("BUTTON", ">|", CLogViewDlg::IDC_LAST, 578, 154, 34, 24, BS_PUSHBUTTON | WS_TABSTOP);
    add(WC_LISTVIEW, "", CLogViewDlg::IDC_LIST, 10, 186, 680, 290,
        WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS);
    add("BUTTON", "Print", CLogViewDlg::IDC_PRINT, 10, 486, 84, 26, BS_PUSHBUTTON | WS_TABSTOP);
    add("BUTTON", "Save As", CLogViewDlg::IDC_SAVEAS, 100, 486, 84, 26, BS_PUSHBUTTON | WS_TABSTOP);
    add("BUTTON", "Use Default", CLogViewDlg::IDC_DEFAULT, 420, 486, 84, 26,
        BS_PUSHBUTTON | WS_TABSTOP);
    add("BUTTON", "Save", CLogViewDlg::IDC_SAVE, 510, 486, 84, 26, BS_PUSHBUTTON | WS_TABSTOP);
    add("BUTTON", "Close", IDCANCEL, 606, 486, 84, 26, BS_PUSHBUTTON | WS_TABSTOP);
    return t;
}

const AFX_DLGTEMPLATE kTemplate = MakeTemplate();
// Must stay below kTemplate: objects of one source file are constructed in the order of their
// definition, and this one takes the finished template.
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);

// A picker's date with another picker's time of day.
SYSTEMTIME Joined(const SYSTEMTIME& date, const SYSTEMTIME& time)
{
    // The fields not overwritten below, such as the milliseconds, stay those of the date picker.
    SYSTEMTIME st = date;
    st.wHour = time.wHour;
    st.wMinute = time.wMinute;
    st.wSecond = time.wSecond;
    return st;
}

// The print job of the window's list: the four steps go to the list printer.
class CLogPrintDlg : public CPrintInDlg
{
public:
    explicit CLogPrintDlg(CListCtrlPrint& print) : m_print(print) {}
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override { return m_print.OnPreparePrinting(pInfo); }
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override
    {
        m_print.OnBeginPrinting(pDC, pInfo);
    }
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override { m_print.OnPrint(pDC, pInfo); }
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override { m_print.OnEndPrinting(pDC, pInfo); }

private:
    // Borrowed from the window, so the printer must outlive the job; OnPrint creates the job as a
    // temporary that ends with its statement.
    CListCtrlPrint& m_print;
};
} // namespace

// Frees the batches still waiting in the window's queue. A posted message carries the sole pointer
// this window gets to its batch, so a message dropped unread would leak it.
void DrainLogBatches(HWND hWnd)
{
    MSG msg;
    // The null test matters: PeekMessage with a null window would take messages of the thread's
    // other windows. The message range is one wide, so the rest of the queue stays untouched.
    while (hWnd && PeekMessage(&msg, hWnd, WM_LOG_RECORDS, WM_LOG_RECORDS, PM_REMOVE))
        FreeLogBatch(reinterpret_cast<tagLOGBATCH*>(msg.wParam));
}

BEGIN_MESSAGE_MAP(CLogViewDlg, CDialog)
ON_MESSAGE(WM_LOG_RECORDS, OnLogRecords)
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_BN_CLICKED(CLogViewDlg::IDC_SEARCH, OnSearch)
ON_CBN_SELCHANGE(CLogViewDlg::IDC_RANGE, OnRangeChange)
ON_CBN_SELCHANGE(CLogViewDlg::IDC_USER, OnFilterChange)
ON_CBN_SELCHANGE(CLogViewDlg::IDC_ACCESS, OnFilterChange)
ON_CBN_SELCHANGE(CLogViewDlg::IDC_CATEGORY, OnFilterChange)
ON_CBN_SELCHANGE(CLogViewDlg::IDC_REQUEST, OnRequestCountChange)
ON_BN_CLICKED(CLogViewDlg::IDC_FIRST, OnFirst)
ON_BN_CLICKED(CLogViewDlg::IDC_PREV, OnPrev)
ON_BN_CLICKED(CLogViewDlg::IDC_NEXT, OnNext)
ON_BN_CLICKED(CLogViewDlg::IDC_LAST, OnLast)
ON_BN_CLICKED(CLogViewDlg::IDC_PRINT, OnPrint)
ON_BN_CLICKED(CLogViewDlg::IDC_SAVEAS, OnSaveAs)
ON_BN_CLICKED(CLogViewDlg::IDC_SAVE, OnSaveOptions)
ON_BN_CLICKED(CLogViewDlg::IDC_DEFAULT, OnDefaultOptions)
ON_NOTIFY(LVN_COLUMNCLICK, CLogViewDlg::IDC_LIST, OnColumnClick)
ON_NOTIFY(TCN_SELCHANGE, CLogViewDlg::IDC_TAB, OnTabChange)
END_MESSAGE_MAP()

CLogViewDlg::CLogViewDlg(CWnd* pParent) : CDialog(IDD, pParent), m_pParentWnd(pParent) {}

// The window is destroyed here and not left to the base class, since OnDestroy uses members that
// are gone once this destructor has finished. m_hOwnWnd is a copy of the handle, as GetSafeHwnd
// has nothing to give after that.
CLogViewDlg::~CLogViewDlg()
{
    if (GetSafeHwnd())
        DestroyWindow();
    // Batches posted between the drain of OnDestroy and the window's end.
    DrainLogBatches(m_hOwnWnd);
}

// Opens the window modeless. The parent is kept because OnCancel enables it again on closing.
BOOL CLogViewDlg::Create(CWnd* pParent)
{
    m_pParentWnd = pParent;
    return CDialog::Create(IDD, pParent);
}

BOOL CLogViewDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_hOwnWnd = GetSafeHwnd();
    // Without a site the window behaves as for an older one: no Setup tab, and QueryLog goes to
    // FetchDayFile.
    m_bQueryProtocol = m_pSite && m_pSite->IsSiteVersionAtLeast(kQuerySiteVersion);
    m_tab.Attach(GetDlgItem(IDC_TAB)->GetSafeHwnd());
    m_list.Attach(GetDlgItem(IDC_LIST)->GetSafeHwnd());
    m_tab.InsertItem(0, CLangManager::LoadString("_IDS_LOG_TAB_VIEW"));
    if (m_bQueryProtocol)
    {
        m_tab.InsertItem(1, CLangManager::LoadString("_IDS_LOG_TAB_SETUP"));
        m_pOptions = std::make_unique<CLogOptionsPage>(this);
        m_pOptions->SetSite(m_pSite);
        if (m_pOptions->Create(this))
        {
            // Puts the options page where the date group box begins, in its own size.
            // GetWindowRect gives screen coordinates while a child is placed in client ones, hence
            // the conversion of the group's rectangle.
            CRect group, page;
            GetDlgItem(3177)->GetWindowRect(&group);
            ScreenToClient(&group);
            m_pOptions->GetWindowRect(&page);
            m_pOptions->SetWindowPos(nullptr, group.left, group.top, page.Width(), page.Height(),
                                     SWP_NOZORDER);
            m_pOptions->ShowWindow(SW_HIDE);
        }
    }
    // These two buttons belong to the Setup tab; ShowTab shows them there.
    GetDlgItem(IDC_DEFAULT)->ShowWindow(SW_HIDE);
    GetDlgItem(IDC_SAVE)->ShowWindow(SW_HIDE);
    SetTexts();

    auto* range = static_cast<CComboBox*>(GetDlgItem(IDC_RANGE));
    for (const char* key : {"_IDS_LOG_RANGE_1DAY", "_IDS_LOG_RANGE_1WEEK", "_IDS_LOG_RANGE_1MONTH",
                            "_IDS_LOG_RANGE_USER_DEFINED"})
        range->AddString(CLangManager::LoadString(key));
    // SetCurSel sends no CBN_SELCHANGE, so OnRangeChange does not run and SetRange has to be
    // called by hand.
    range->SetCurSel(0);
    // An older site keeps one file a day, chosen by the start date alone: it starts on today.
    if (m_bQueryProtocol)
        SetRange();
    auto* request = static_cast<CComboBox*>(GetDlgItem(IDC_REQUEST));
    for (int n : kRequestCounts)
        request->AddString(std::to_string(n).c_str());
    // No change message comes from this selection either, so the page size is set beside it: index
    // 1 gives 100 records a page.
    request->SetCurSel(kDefaultRequestIndex);
    m_nPageSize = kRequestCounts[kDefaultRequestIndex];
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    for (int c = 0; c < logview::COLUMNS; ++c)
        m_list.InsertColumn(c, CLangManager::LoadString(kColumns[c].key), LVCFMT_LEFT,
                            kColumns[c].width);
    // The search of an older site reads the start date alone, so the range, the times and the end
    // date have no effect and are greyed out.
    if (!m_bQueryProtocol)
        for (UINT id : {3165u, 1717u, 3163u, 3167u, 3126u, 3164u})
            GetDlgItem(id)->EnableWindow(FALSE);
    // The store is still empty here, so each box gets just its "All Items" entry, selected.
    FillFilters();
    ShowPageNumber();
    // Comes last, so that the list, the boxes and the page size that OnLogRecords relies on are in
    // place before the site learns where to send records.
    if (m_pSite)
        m_pSite->SetLogWindow(GetSafeHwnd());
    return TRUE;
}

void CLogViewDlg::SetTexts()
{
    // Pairs of control id and language key; these texts replace the English ones of the template.
    static const std::pair<UINT, const char*> kTexts[] = {{3177, "_IDS_LOG_DATE_TIME_FILTER"},
                                                          {3165, "_IDS_LOG_RANGE_LABEL"},
                                                          {3166, "_IDS_LOG_START_LABEL"},
                                                          {3167, "_IDS_LOG_END_LABEL"},
                                                          {2052, "_IDS_LOG_SEARCH"},
                                                          {3178, "_IDS_LOG_CATEGORY_FILTER"},
                                                          {3171, "_IDS_LOG_USER_LABEL"},
                                                          {3172, "_IDS_LOG_ACCESS_LABEL"},
                                                          {3173, "_IDS_LOG_CATEGORY_LABEL"},
                                                          {3179, "_IDS_LOG_REQUEST_LABEL"},
                                                          {1229, "_IDS_LOG_PRINT"},
                                                          {3183, "_IDS_LOG_SAVEAS"},
                                                          {IDCANCEL, "_IDS_LOG_CLOSE"}};
    SetWindowText(CLangManager::LoadString("_IDS_LOG_TAB_VIEW"));
    for (const auto& [id, key] : kTexts)
        SetDlgItemText(id, CLangManager::LoadString(key));
}

// Sets the pickers to the period that ends now. Range 1 goes back 7 * 86400 = 604800 seconds, so
// the start is the same clock time a week ago, save for a clock change between. No selection (-1)
// and the user-defined entry change nothing.
void CLogViewDlg::SetRange()
{
    const int range = static_cast<CComboBox*>(GetDlgItem(IDC_RANGE))->GetCurSel();
    if (range >= 0 && range < kUserDefinedRange)
    {
        const time_t now = time(nullptr);
        const SYSTEMTIME start =
            win::LocalSystemTimeOf(now - time_t(kRangeDays[range]) * kSecondsPerDay);
        const SYSTEMTIME end = win::LocalSystemTimeOf(now);
        // Both pickers of a pair get the full date and time; Joined later takes the date from one
        // and the time of day from the other.
        for (UINT id : {IDC_START_DATE, IDC_START_TIME})
            static_cast<CDateTimeCtrl*>(GetDlgItem(id))->SetTime(&start);
        for (UINT id : {IDC_END_DATE, IDC_END_TIME})
            static_cast<CDateTimeCtrl*>(GetDlgItem(id))->SetTime(&end);
    }
}

void CLogViewDlg::OnRangeChange()
{
    SetRange();
}

// Starts a new search from record 0. The rows are deleted before the store is cleared because
// their item data points at its records. The remembered filters go too, so the new result is first
// shown whole, and the notice about left-out records may appear once more.
void CLogViewDlg::Search()
{
    m_list.SendMessage(WM_SETREDRAW, FALSE);
    m_list.DeleteAllItems();
    m_list.SendMessage(WM_SETREDRAW, TRUE);
    m_store.Clear();
    m_bLeftOutTold = FALSE;
    for (auto& filter : m_filters)
        filter.clear();
    QueryLog(0);
}

// Asks for one page of records from result index nFirst. For a newer site TRUE means that the
// query went out, and the records may still be on their way; for an older site it means that the
// day's records are shown.
BOOL CLogViewDlg::QueryLog(int nFirst)
{
    auto picked = [this](UINT id)
    {
        SYSTEMTIME st{};
        static_cast<CDateTimeCtrl*>(GetDlgItem(id))->GetTime(&st);
        return st;
    };
    // OnLogRecords stores the arriving batch at this index and RefreshView derives the page number
    // from it, so it must be set before the query is sent.
    m_nFirstIndex = nFirst;
    if (!m_bQueryProtocol)
        return FetchDayFile();
    tagLOGQUERY query{};
    query.nLength = int32_t(sizeof query - 8);
    query.nFirst = nFirst;
    query.nCount = m_nPageSize;
    const std::string text =
        logview::BuildQueryText(Joined(picked(IDC_START_DATE), picked(IDC_START_TIME)),
                                Joined(picked(IDC_END_DATE), picked(IDC_END_TIME)));
    // The query was zero-filled and the copy stops one short of the buffer, so the text stays
    // terminated even when it is cut.
    strncpy(query.szQuery, text.c_str(), sizeof query.szQuery - 1);
    if (!m_pSite)
        return FALSE;
    // The window pumps while the query goes out: its records may come before the send returns.
    m_bQueryPending = TRUE;
    BOOL sent = FALSE;
    {
        CSetupInputScope input(*m_pSite, this);
        sent = m_pSite->SendLogQuery(query);
    }
    // m_bQueryPending already FALSE after a successful send means that OnLogRecords has run: the
    // page is shown and the controls are enabled, so disabling them now or opening a popup would
    // leave the window waiting for an answer it already has.
    if (!sent || !m_bQueryPending)
    {
        m_bQueryPending = FALSE;
        return sent;
    }
    EnableViewControls(FALSE);
    if (m_pConsole)
        m_bWaitPopup = m_pConsole->ShowWaitPopup(
            this, "Receiving Log Data",
            (m_pConsole->GetWorkingFolder() + "\\Data\\findcomp.avi").c_str());
    // The popup's opening handles window messages: the records may have come meanwhile.
    if (!m_bQueryPending)
        CloseWaitPopup();
    return TRUE;
}

// Downloads the file of the start date, reads it into the store and shows it before returning,
// with no WM_LOG_RECORDS involved. QueryLog has set m_nFirstIndex by then, which RefreshView
// needs.
BOOL CLogViewDlg::FetchDayFile()
{
    SYSTEMTIME date{};
    static_cast<CDateTimeCtrl*>(GetDlgItem(IDC_START_DATE))->GetTime(&date);
    char name[32];
    // Month and day are padded to two digits: month 3 and day 5 end the name in 0305.txt.
    snprintf(name, sizeof name, "%04d%02d%02d.txt", date.wYear, date.wMonth, date.wDay);
    // Kept in a local, not in m_bWaitPopup, as this popup is opened and hidden within the one
    // call. It is FALSE when another popup is already up, and that one is then left alone.
    const BOOL bPopup =
        m_pConsole && m_pConsole->ShowWaitPopup(
                          this, "Receiving Log Data",
                          (m_pConsole->GetWorkingFolder() + "\\Data\\findcomp.avi").c_str());
    BOOL bResult = FALSE;
    int nLeftOut = 0;
    BOOL downloaded = FALSE;
    if (m_pSite)
    {
        CSetupInputScope input(*m_pSite, this);
        downloaded = m_pSite->DownloadLogFile(name, kDayFileSizeClass);
    }
    if (downloaded)
    {
        const std::string path = win::NativePath(m_pSite->GetRemoteFolder() + "log\\" + name);
        std::vector<tagSITELOG> records;
        // With an error code passed, exists reports a failure as "not there" and does not throw.
        std::error_code ec;
        // A missing file, an unreadable one and one without a single usable record give the same
        // message; for the last, AddDayRecords returns false on an empty vector.
        if (!std::filesystem::exists(path, ec))
            AfxMessageBox(CLangManager::LoadString("_IDS_LOG_NOT_FOUND"), MB_OK);
        else if (!logview::ReadDayFile(path, records, &nLeftOut) ||
                 !m_store.AddDayRecords(records.data(), int(records.size())))
            AfxMessageBox(CLangManager::LoadString("_IDS_LOG_NOT_FOUND"), MB_OK);
        else
        {
            RefreshView();
            bResult = TRUE;
        }
    }
    if (bPopup)
        m_pConsole->HideWaitPopup();
    // Told after the popup is gone, so the message box does not compete with it. ReadDayFile has
    // already cut the records, hence the total is the stored count plus those it left out.
    if (bResult && nLeftOut > 0)
        TellLeftOut(m_store.Size() + nLeftOut);
    return bResult;
}

// Tells the operator that the result was cut. With 120000 records found and 100000 stored, the
// text gets those two numbers in that order; a result that fits says nothing.
void CLogViewDlg::TellLeftOut(int nTotal)
{
    // Once a search: the later pages of the same result leave out the same records.
    if (m_bLeftOutTold || nTotal <= m_store.Size())
        return;
    m_bLeftOutTold = TRUE;
    CString text;
    text.Format(CLangManager::LoadString("_IDS_LOG_TOO_MANY"), nTotal, m_store.Size());
    MessageBox(text, m_pConsole ? m_pConsole->GetModelName().c_str() : "",
               MB_OK | MB_ICONINFORMATION);
}

// Receives the answer to a newer site's query. The view is refreshed even when the store refuses
// the page, because RefreshView also enables the controls that QueryLog disabled.
LRESULT CLogViewDlg::OnLogRecords(WPARAM wParam, LPARAM)
{
    // The batch is ours from here on, whatever it holds.
    std::unique_ptr<tagLOGBATCH, void (*)(tagLOGBATCH*)> batch(
        reinterpret_cast<tagLOGBATCH*>(wParam), FreeLogBatch);
    if (!batch || !GetSafeHwnd())
        return 0;
    if (!m_store.AddQueryPage(m_nFirstIndex, batch->nTotal, batch->pRecords, batch->nCount))
        TRACE("log page refused: %d records at %d of %d\n", batch->nCount, m_nFirstIndex,
              batch->nTotal);
    RefreshView();
    // Cleared before the message box of TellLeftOut, which handles messages while open; QueryLog
    // may also be waiting further up the call stack to read this flag.
    m_bQueryPending = FALSE;
    CloseWaitPopup();
    TellLeftOut(m_store.ResultSize());
    return 0;
}

// Hides the popup just when this window opened it, so a popup shown by someone else stays. A
// second call does nothing.
void CLogViewDlg::CloseWaitPopup()
{
    if (m_bWaitPopup && m_pConsole)
        m_pConsole->HideWaitPopup();
    m_bWaitPopup = FALSE;
}

// Shows the page that starts at m_nFirstIndex. The order counts: FillFilters must come before
// ShowPage, since FillList reads the filters from the boxes.
void CLogViewDlg::RefreshView()
{
    // Index 200 with 100 records a page gives 200 / 100 + 1 = page 3.
    m_nCurrentPage = m_nFirstIndex / m_nPageSize + 1;
    // The first page of a search fixes the store's size, so the page count is worked out there;
    // later pages keep it, and OnRequestCountChange sets it for a new page size.
    if (m_nFirstIndex == 0)
        m_nPageCount = logview::PageCount(m_store.Size(), m_nPageSize);
    ShowPageNumber();
    FillFilters();
    ShowPage(m_nFirstIndex == 0);
    EnableViewControls(TRUE);
}

void CLogViewDlg::ShowPageNumber()
{
    char text[32];
    snprintf(text, sizeof text, "%d / %d", m_nCurrentPage, m_nPageCount);
    SetDlgItemText(IDC_PAGE, text);
}

// Rebuilds the three filter boxes from the records that have arrived so far, so the choices can
// grow as pages come in. A text remembered in m_filters is selected again when it is still among
// them, ignoring case; otherwise the box falls back to "All Items".
void CLogViewDlg::FillFilters()
{
    for (int f = 0; f < 3; ++f)
    {
        auto* box = static_cast<CComboBox*>(GetDlgItem(kFilterIds[f]));
        box->ResetContent();
        box->AddString(kAllItems);
        int select = 0;
        m_filterChoices[f] = m_store.DistinctTexts(f);
        // Box entry n is choice n - 1, which FilterText depends on. The boxes must therefore stay
        // unsorted (no CBS_SORT); DistinctTexts already delivers the texts in order.
        for (const std::string& text : m_filterChoices[f])
        {
            const int at = box->AddString(win::AnsiToUtf8(text).c_str());
            if (!m_filters[f].empty() && logview::SameText(m_filters[f], text.c_str()))
                select = at;
        }
        box->SetCurSel(select);
    }
}

// Returns the chosen text as the records hold it, in the site's code page, not the converted text
// in the box, because FillList compares it with record texts. "All Items" and no selection give an
// empty text.
std::string CLogViewDlg::FilterText(int nFilter) const
{
    auto* box = static_cast<CComboBox*>(GetDlgItem(kFilterIds[nFilter]));
    const std::vector<std::string>& choices = m_filterChoices[nFilter];
    const int sel = box->GetCurSel();
    return sel > 0 && size_t(sel) <= choices.size() ? choices[size_t(sel - 1)] : std::string();
}

// Fills the list, then sorts it. The start of a result goes back to column 0 ascending; other
// pages keep the operator's column and direction.
void CLogViewDlg::ShowPage(BOOL bReset)
{
    FillList();
    if (bReset)
        s_nSortDirection = 1;
    SortByColumn(bReset || s_nSortColumn < 0 ? 0 : s_nSortColumn, FALSE);
}

// Fills the list with the current page's records that have arrived and pass the filters. Filters
// work within the page, so a filtered page can show fewer rows than its size, or none.
void CLogViewDlg::FillList()
{
    const std::string filters[3] = {FilterText(0), FilterText(1), FilterText(2)};
    m_list.SendMessage(WM_SETREDRAW, FALSE);
    m_list.DeleteAllItems();
    const int first = (m_nCurrentPage - 1) * m_nPageSize;
    // The last page may be short: page 3 of 250 records at 100 a page runs from 200 to min(300,
    // 250) - 1 = 249. An empty store gives -1 and the loop does not run.
    const int last = std::min(m_nCurrentPage * m_nPageSize, m_store.Size()) - 1;
    const int dateFormat = DateFormat();
    for (int i = std::max(first, 0); i <= last; ++i)
    {
        const tagSITELOG& r = m_store.At(i);
        if (!m_store.Arrived(i))
            continue;
        const logview::RowTexts texts = logview::RowOf(r, dateFormat);
        if ((!filters[0].empty() && !logview::SameText(filters[0], texts[2].c_str())) ||
            (!filters[1].empty() && !logview::SameText(filters[1], texts[3].c_str())) ||
            (!filters[2].empty() && !logview::SameText(filters[2], texts[5].c_str())))
            continue;
        const int row = m_list.InsertItem(m_list.GetItemCount(), texts[0].c_str());
        for (int c = 1; c < logview::COLUMNS; ++c)
            m_list.SetItemText(row, c,
                               c < kFirstSiteTextColumn
                                   ? texts[size_t(c)].c_str()
                                   : win::AnsiToUtf8(texts[size_t(c)]).c_str());
        // The row points at the record inside m_store. CompareRows and SaveListAs follow this
        // pointer, so a row must not be used after the store was cleared or resized.
        m_list.SetItemData(row, reinterpret_cast<DWORD_PTR>(&r));
    }
    m_list.SendMessage(WM_SETREDRAW, TRUE);
}

int CLogViewDlg::DateFormat() const
{
    return m_pConsole ? m_pConsole->GetDateFormat() : 0;
}

// Sorts the page's rows by a column and marks its heading with " <" for ascending or " >" for
// descending. The mark is part of the heading's text, so it is taken off the old column before the
// new one gets it, which also covers sorting the same column twice.
void CLogViewDlg::SortByColumn(int nColumn, BOOL bToggle)
{
    if (nColumn < 0 || nColumn >= logview::COLUMNS)
        return;
    char text[256];
    LVCOLUMN col{};
    col.mask = LVCF_TEXT;
    col.pszText = text;
    col.cchTextMax = sizeof text;
    if (s_nSortColumn >= 0 && s_nSortColumn < logview::COLUMNS &&
        m_list.GetColumn(s_nSortColumn, &col))
    {
        const size_t n = strlen(text);
        // Checked and not assumed: the static column may stem from an earlier window, and this
        // list's heading then has no mark to remove.
        if (n >= 2 && (strcmp(text + n - 2, " <") == 0 || strcmp(text + n - 2, " >") == 0))
            text[n - 2] = '\0';
        m_list.SetColumn(s_nSortColumn, &col);
    }
    // Another column starts ascending; the same column flips between 1 and 0. This compares with
    // the old column, so it must run before s_nSortColumn is set.
    if (bToggle)
        s_nSortDirection = nColumn != s_nSortColumn ? 1 : (s_nSortDirection == 1 ? 0 : 1);
    s_nSortColumn = nColumn;
    col.cchTextMax = sizeof text;
    if (m_list.GetColumn(nColumn, &col))
    {
        strncat(text, s_nSortDirection == 1 ? " <" : " >", sizeof text - strlen(text) - 1);
        m_list.SetColumn(nColumn, &col);
    }
    // The statics must be final by now, as CompareRows reads column and direction from them.
    m_list.SortItems(CompareRows, 0);
}

// SortItems passes the two rows' item data, which are the record pointers FillList stored.
int CALLBACK CLogViewDlg::CompareRows(LPARAM a, LPARAM b, LPARAM)
{
    return logview::Compare(*reinterpret_cast<const tagSITELOG*>(a),
                            *reinterpret_cast<const tagSITELOG*>(b), s_nSortColumn,
                            s_nSortDirection);
}

void CLogViewDlg::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    SortByColumn(reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iSubItem, TRUE);
    *pResult = 0;
}

void CLogViewDlg::SaveFilterTexts()
{
    for (int f = 0; f < 3; ++f)
        m_filters[f] = FilterText(f);
}

// Shows a page from the store when its records are there, otherwise queries the site, and the page
// changes once the answer arrives. bForce shows the current page anew instead of returning at
// once. FALSE means a page outside 1 to m_nPageCount or a failed query.
BOOL CLogViewDlg::GoToPage(int nPage, BOOL bForce)
{
    if (!bForce && nPage == m_nCurrentPage)
        return TRUE;
    if (nPage < 1 || nPage > m_nPageCount)
        return FALSE;
    const int first = (nPage - 1) * m_nPageSize;
    const int last = std::min(first + m_nPageSize - 1, m_store.Size() - 1);
    // Must come before both ways out, since RefreshView rebuilds the filter boxes and selects
    // again what was saved here.
    SaveFilterTexts();
    if (!m_store.RangeArrived(first, last))
        return QueryLog(first);
    m_nFirstIndex = first;
    RefreshView();
    return TRUE;
}

// Changes the page size while keeping the operator's place: the first record shown is on the new
// page too.
void CLogViewDlg::OnRequestCountChange()
{
    const int sel = static_cast<CComboBox*>(GetDlgItem(IDC_REQUEST))->GetCurSel();
    if (sel < 0 || sel >= int(std::size(kRequestCounts)))
        return;
    const int newSize = kRequestCounts[sel];
    if (!m_store.Empty())
    {
        // On page 4 at 100 a page the first index is 300; at 200 a page this gives 300 / 200 + 1 =
        // page 2, which holds 200 to 399.
        const int page = m_nPageSize * (m_nCurrentPage - 1) / newSize + 1;
        m_nPageCount = logview::PageCount(m_store.Size(), newSize);
        // Page 0 does not exist, so GoToPage cannot take the target for the page already shown and
        // skip the refresh. The new size must also be set before the call, which uses it for the
        // range and the query.
        m_nCurrentPage = 0;
        m_nPageSize = newSize;
        GoToPage(page, FALSE);
    }
    m_nPageSize = newSize;
}

// Called with FALSE while a query runs and with TRUE from RefreshView. For an older site the
// controls in kOlderSiteFixed are passed over, or the refresh would enable what OnInitDialog
// switched off.
void CLogViewDlg::EnableViewControls(BOOL bEnable)
{
    for (UINT id : kEnabledIds)
    {
        if (!m_bQueryProtocol && std::find(std::begin(kOlderSiteFixed), std::end(kOlderSiteFixed),
                                           id) != std::end(kOlderSiteFixed))
            continue;
        GetDlgItem(id)->EnableWindow(bEnable);
    }
}

void CLogViewDlg::OnTabChange(NMHDR*, LRESULT* pResult)
{
    ShowTab(m_tab.GetCurSel());
    *pResult = 0;
}

// Switches between the view controls and the options page, which share the same area. Tab 1
// without an options page counts as the view tab.
void CLogViewDlg::ShowTab(int nTab)
{
    const BOOL bSetup = nTab == 1 && m_pOptions;
    if (m_pOptions)
        m_pOptions->ShowWindow(bSetup ? SW_SHOW : SW_HIDE);
    GetDlgItem(IDC_DEFAULT)->ShowWindow(bSetup ? SW_SHOW : SW_HIDE);
    GetDlgItem(IDC_SAVE)->ShowWindow(bSetup ? SW_SHOW : SW_HIDE);
    for (UINT id : kViewIds)
        GetDlgItem(id)->ShowWindow(bSetup ? SW_HIDE : SW_SHOW);
}

void CLogViewDlg::OnSaveOptions()
{
    if (m_pOptions)
        m_pOptions->SaveOptions();
}

void CLogViewDlg::OnDefaultOptions()
{
    if (m_pOptions)
        m_pOptions->SetDefaults();
}

// Prints the rows as listed. The title names the date texts of the first and last row in the
// present order, so a descending sort puts the later date first; an empty list leaves both blank.
void CLogViewDlg::OnPrint()
{
    const int rows = m_list.GetItemCount();
    const CString first = rows ? m_list.GetItemText(0, 1) : CString();
    const CString last = rows ? m_list.GetItemText(rows - 1, 1) : CString();
    char title[128];
    snprintf(title, sizeof title, "Log Search Result: %s ~ %s", LPCSTR(first), LPCSTR(last));
    m_print.SetListCtrl(&m_list);
    m_print.SetAppName(m_pConsole ? m_pConsole->GetModelName().c_str() : "");
    m_print.SetDocTitle(title);
    // Print runs on a temporary that calls back into m_print, so the list, name and title must be
    // set before this line.
    CLogPrintDlg(m_print).Print();
}

void CLogViewDlg::OnSaveAs()
{
    CFileDialog dlg(FALSE, "txt", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    "Text Files(*.txt)|*.txt|All Files(*.*)|*.*||", this);
    if (dlg.DoModal() == IDOK)
        SaveListAs(std::string(dlg.GetPathName()));
}

// Writes the rows of the page shown, filtered and in their sorted order, under the headings as the
// list has them, a sort mark included. The whole text is built first and written in one call.
BOOL CLogViewDlg::SaveListAs(const std::string& path)
{
    char text[256];
    LVCOLUMN col{};
    col.mask = LVCF_TEXT;
    col.pszText = text;
    logview::RowTexts header;
    for (int c = 0; c < logview::COLUMNS; ++c)
    {
        col.cchTextMax = sizeof text;
        // If GetColumn fails, the heading becomes empty instead of repeating the previous
        // column's.
        text[0] = '\0';
        m_list.GetColumn(c, &col);
        header[size_t(c)] = text;
    }
    std::string content = logview::SaveLine(header);
    // content holds just the header line at this point, which is what DashLine needs, so this has
    // to come before the rows.
    content += logview::DashLine(content);
    // The rows shown, with the site's texts as its records hold them.
    const int dateFormat = DateFormat();
    for (int row = 0; row < m_list.GetItemCount(); ++row)
        if (const auto* r = reinterpret_cast<const tagSITELOG*>(m_list.GetItemData(row)))
            content += logview::SaveLine(logview::RowOf(*r, dateFormat));
    if (win::SaveFileAtomic(win::NativePath(path), content))
        return TRUE;
    MessageBox(CLangManager::LoadString("_IDS_MSG_FILE_WRITE_ERROR") + "\n" + path.c_str(),
               m_pConsole ? m_pConsole->GetModelName().c_str() : "", MB_OK | MB_ICONWARNING);
    return FALSE;
}

// Catches Enter before the dialog can take it for its default button. In the page box it jumps to
// the typed page.
BOOL CLogViewDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN)
    {
        if (pMsg->hwnd == GetDlgItem(IDC_PAGE)->GetSafeHwnd())
        {
            CString typed;
            GetDlgItemText(IDC_PAGE, typed);
            // atoi reads the leading number, so the box's own "3 / 12" gives 3. Text without a
            // number gives 0, which is out of range, and the box is set back to the current page.
            const int page = atoi(typed);
            if (page >= 1 && page <= m_nPageCount)
                GoToPage(page, TRUE);
            else
                ShowPageNumber();
        }
        return TRUE; // Enter never closes the window
    }
    return CDialog::PreTranslateMessage(pMsg);
}

// The parent is enabled before this window goes, because Windows would otherwise activate some
// other window while the parent is still disabled. DestroyWindow replaces the base call, as a
// modeless dialog is not ended by EndDialog.
void CLogViewDlg::OnCancel()
{
    if (m_pParentWnd && IsWindow(m_pParentWnd->GetSafeHwnd()))
        m_pParentWnd->EnableWindow(TRUE);
    DestroyWindow();
}

void CLogViewDlg::OnClose()
{
    OnCancel();
}

// Takes the window down in order: the site is told first to forget the window, then the queued
// batches are freed; draining before that would leave room for new ones. The popup is hidden here
// in case a query was still waiting for its answer.
void CLogViewDlg::OnDestroy()
{
    if (m_pSite)
        m_pSite->SetLogWindow(nullptr);
    DrainLogBatches(GetSafeHwnd());
    CloseWaitPopup();
    m_store.Clear();
    // The options page's window is destroyed while its object still exists; the object is freed
    // after it.
    if (m_pOptions && m_pOptions->GetSafeHwnd())
        m_pOptions->DestroyWindow();
    m_pOptions.reset();
    CDialog::OnDestroy();
}
