// The "LOG View" window of a connected site: queries the site's event log of a period page by
// page (or fetches the day file of an older site), filters, sorts, prints and saves the rows.
#pragma once

#include "afx/AfxWin.h"
#include "afx/CommCtrl.h"
#include "afx/Dialog.h"
#include "ctrl/ListCtrlPrint.h"
#include "sitelog/LogRecords.h"

#include <memory>
#include <string>
#include <vector>

class CSetupSite;
class CLogViewConsole;
class CLogOptionsPage;

class CLogViewDlg : public CDialog
{
public:
    enum
    {
        IDD = 1026,
        IDC_TAB = 3181,
        IDC_RANGE = 1717,
        IDC_START_DATE = 3162,
        IDC_START_TIME = 3163,
        IDC_END_DATE = 3126,
        IDC_END_TIME = 3164,
        IDC_SEARCH = 2052,
        IDC_USER = 3168,
        IDC_ACCESS = 3169,
        IDC_CATEGORY = 3170,
        IDC_REQUEST = 1718,
        IDC_FIRST = 3161,
        IDC_PREV = 3174,
        IDC_NEXT = 3175,
        IDC_LAST = 3176,
        IDC_PAGE = 2125,
        IDC_PRINT = 1229,
        IDC_SAVEAS = 3183,
        IDC_LIST = 1026,
        IDC_DEFAULT = 3198,
        IDC_SAVE = 1228,
    };

    // UI thread, all of them.
    explicit CLogViewDlg(CWnd* pParent);
    ~CLogViewDlg() override;
    // The site of the remote setup run that opens the window; it outlives the window.
    void SetSite(CSetupSite* pSite) { m_pSite = pSite; }
    void SetConsole(CLogViewConsole* pConsole) { m_pConsole = pConsole; }
    // Creates the modeless window over the parent.
    virtual BOOL Create(CWnd* pParent);

    // Search, page and save as the buttons do (tests call them directly).
    void Search();
    BOOL GoToPage(int nPage, BOOL bForce);
    // Writes the rows shown, the site's texts in its own bytes. FALSE, told to the operator, when
    // the file could not be written.
    BOOL SaveListAs(const std::string& path);
    void SortByColumn(int nColumn, BOOL bToggle);
    BOOL IsQueryProtocol() const { return m_bQueryProtocol; }
    int GetCurrentPage() const { return m_nCurrentPage; }
    int GetPageCount() const { return m_nPageCount; }
    const logview::CRecordStore& Store() const { return m_store; }
    CListCtrl& List() { return m_list; }
    CLogOptionsPage* OptionsPage() { return m_pOptions.get(); }
    // Process-wide sort state (kept between openings).
    static int s_nSortColumn;
    static int s_nSortDirection;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    LRESULT OnLogRecords(WPARAM wParam, LPARAM lParam);
    void OnDestroy();
    void OnClose();
    void OnSearch() { Search(); }
    void OnRangeChange();
    void OnFilterChange() { ShowPage(FALSE); }
    void OnRequestCountChange();
    void OnFirst() { GoToPage(1, FALSE); }
    void OnPrev() { GoToPage(m_nCurrentPage - 1, FALSE); }
    void OnNext() { GoToPage(m_nCurrentPage + 1, FALSE); }
    void OnLast() { GoToPage(m_nPageCount, FALSE); }
    void OnPrint();
    void OnSaveAs();
    void OnSaveOptions();
    void OnDefaultOptions();
    void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
    void OnTabChange(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void SetTexts();
    void SetRange();
    BOOL QueryLog(int nFirst);
    BOOL FetchDayFile();
    void RefreshView();
    void FillFilters();
    void ShowPage(BOOL bReset);
    void FillList();
    void ShowPageNumber();
    void EnableViewControls(BOOL bEnable);
    void ShowTab(int nTab);
    void SaveFilterTexts();
    // The site's bytes of the text chosen in a filter (0 user, 1 access, 2 category); empty for
    // all items.
    std::string FilterText(int nFilter) const;
    void CloseWaitPopup();
    // Tells the operator, once a search, that a result of nTotal records shows only the first
    // ones the store holds.
    void TellLeftOut(int nTotal);
    int DateFormat() const;
    static int CALLBACK CompareRows(LPARAM a, LPARAM b, LPARAM);

    CSetupSite* m_pSite = nullptr;
    CLogViewConsole* m_pConsole = nullptr;
    CWnd* m_pParentWnd = nullptr;
    HWND m_hOwnWnd = nullptr; // kept to drain what was posted to the window after it is gone
    BOOL m_bQueryProtocol = FALSE;
    logview::CRecordStore m_store;
    int m_nFirstIndex = 0;
    int m_nPageSize = 100;
    int m_nCurrentPage = 1;
    int m_nPageCount = 1;
    std::string m_filters[3];
    std::vector<std::string> m_filterChoices[3]; // each filter's texts below "All Items"
    BOOL m_bWaitPopup = FALSE;
    BOOL m_bQueryPending = FALSE; // a query sent, its records not come yet
    BOOL m_bLeftOutTold = FALSE;
    CListCtrl m_list;
    CTabCtrl m_tab;
    std::unique_ptr<CLogOptionsPage> m_pOptions;
    CListCtrlPrint m_print;
};

// Frees every log batch still queued for a window (posted before it went away).
void DrainLogBatches(HWND hWnd);
