// Property sheets: a row of tabs over pages made from dialog templates, with OK, Cancel and
// Apply. A page is created the first time it is shown; leaving it asks OnKillActive first.
#pragma once

#include "afx/Dialog.h"

#include <vector>

class CPropertySheet;

#define PSBTN_OK 1
#define PSBTN_CANCEL 2
#define PSBTN_APPLYNOW 3
#define ID_APPLY_NOW 0x3021
#define PSM_CHANGED (WM_USER + 104)
// The sheet's tab control (a "SysTabControl32" window with no object of its own).
#define PSM_GETTABCONTROL (WM_USER + 116)
#define PSN_FIRST (0U - 200U)
// Sent to the active page before another is shown: the answer is nonzero to stay.
#define PSN_KILLACTIVE (PSN_FIRST - 1)
// Header flags of a sheet: no Apply button; a Help button (id IDHELP).
#define PSH_NOAPPLYNOW 0x00000080
#define PSH_HASHELP 0x00000200

// The part of a sheet's header the sheet reads when its window is made.
typedef struct _PROPSHEETHEADER
{
    DWORD dwSize;
    DWORD dwFlags;
} PROPSHEETHEADER;

class CPropertyPage : public CDialog
{
    DECLARE_DYNAMIC(CPropertyPage)
public:
    CPropertyPage();
    explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);

    // Called when the page becomes the sheet's current page (after it is created).
    virtual BOOL OnSetActive();
    // Called before another page is shown or the sheet ends with OK; FALSE keeps the page.
    virtual BOOL OnKillActive();
    virtual BOOL OnApply();
    virtual void OnReset();
    void OnOK() override;
    void OnCancel() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void SetModified(BOOL bChanged = TRUE);
    void CancelToClose();

    CPropertySheet* m_pSheet = nullptr;
    CString m_strCaption;

private:
    bool m_bFirstSetActive = true;
    friend class CPropertySheet;
};

class CPropertySheet : public CWnd
{
    DECLARE_DYNAMIC(CPropertySheet)
public:
    explicit CPropertySheet(LPCTSTR pszCaption = nullptr, CWnd* pParentWnd = nullptr,
                            UINT iSelectPage = 0);
    // The caption is the string resource nIDCaption.
    explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* pPage);
    void RemovePage(CPropertyPage* pPage);
    int GetPageCount() const { return int(m_pages.size()); }
    CPropertyPage* GetPage(int nPage) const;
    int GetPageIndex(CPropertyPage* pPage) const;
    CPropertyPage* GetActivePage() const { return GetPage(m_nActive); }
    int GetActiveIndex() const { return m_nActive; }
    BOOL SetActivePage(int nPage);
    BOOL SetActivePage(CPropertyPage* pPage) { return SetActivePage(GetPageIndex(pPage)); }
    void SetTitle(LPCTSTR lpszText);

    // Modeless: a window of its own, or a child of pParentWnd with WS_CHILD.
    BOOL Create(CWnd* pParentWnd = nullptr, DWORD dwStyle = (DWORD)-1, DWORD dwExStyle = 0);
    // Runs until OK or Cancel (also Escape and the window's close, which go through IDCANCEL):
    // IDOK after every created page agreed and applied, else IDCANCEL.
    INT_PTR DoModal();
    // OK: every created page leaves and applies; Cancel: every page resets.
    BOOL PressButton(int nButton);
    void EndDialog(int nEndID);

    // Called once the window, its buttons and the first page exist, before it is shown.
    virtual BOOL OnInitDialog();

    CWnd* m_pParentWnd = nullptr;
    // Read when the window is made: PSH_NOAPPLYNOW, PSH_HASHELP.
    PROPSHEETHEADER m_psh{sizeof(PROPSHEETHEADER), 0};

    // WM_CLOSE (the title bar, the window manager's close key) is the Cancel button.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Escape on the sheet's tab row is the Cancel button too.
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The tab control's changes: the active page may refuse to be left, then the page follows.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void PostNcDestroy() override;

private:
    BOOL CreateSheet(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle, bool withButtons);
    // Shows the page, asking the active one first when askLeave is set.
    BOOL ShowPage(int nPage, bool askLeave = true);
    void SelectTab(int nPage);
    CString m_strCaption;
    std::vector<CPropertyPage*> m_pages;
    int m_nActive = -1;
    UINT m_nStartPage = 0;
    bool m_bModal = false;
    bool m_bEnded = false;
    int m_nResult = IDCANCEL;
    void* m_pLoop = nullptr;
    HWND m_hTabs = nullptr; // the tab row
    CButton m_ok, m_cancel, m_apply, m_help;
};
