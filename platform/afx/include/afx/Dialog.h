// Dialogs from our own templates: each dialog's layout is written once, in one place, as an
// AFX_DLGTEMPLATE registered under its id (ids come from the program's one resource header).
// Sizes are pixels. CDialog runs them modal (a nested event loop) or modeless.
#pragma once

#include "afx/Controls.h"
#include "afx/DataExchange.h"

#include <functional>
#include <vector>

struct AFX_DLGITEM
{
    LPCSTR lpszClass; // "BUTTON", "EDIT", "STATIC", "COMBOBOX", "LISTBOX" or a registered class
    LPCSTR lpszText;
    UINT nID;
    int x, y, cx, cy;
    DWORD dwStyle; // WS_CHILD | WS_VISIBLE are added
    DWORD dwExStyle = 0;
};

struct AFX_DLGTEMPLATE
{
    UINT nID;
    LPCSTR lpszCaption;
    int cx, cy; // client size
    DWORD dwStyle;
    DWORD dwExStyle;
    LPCSTR lpszFace; // dialog font, null for "MS Sans Serif"
    int nPointSize;  // 0 for 8
    std::vector<AFX_DLGITEM> items;
};

// Makes a template known under its id (one static instance per dialog).
struct AFX_DLGTEMPLATE_REGISTRAR
{
    explicit AFX_DLGTEMPLATE_REGISTRAR(const AFX_DLGTEMPLATE& tmpl);
};
const AFX_DLGTEMPLATE* AfxFindDialogTemplate(UINT nID);

#define DS_MODALFRAME 0x80L
#define DS_SETFONT 0x40L
#define DS_CENTER 0x0800L
#define DS_CONTROL 0x0400L

// The dialog class of the window manager.
#define WC_DIALOG "#32770"
#define DM_GETDEFID (WM_USER + 0)
#define DC_HASDEFID 0x534B
#define DM_SETDEFID (WM_USER + 1)

class CDialog : public CWnd
{
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    UINT m_nIDHelp = 0;
    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;

    // Modeless: the dialog window, shown when its template says WS_VISIBLE.
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    BOOL CreateIndirect(const AFX_DLGTEMPLATE& tmpl, CWnd* pParentWnd = nullptr);
    // Modal: runs until EndDialog; the owner is disabled meanwhile. -1 when it cannot start.
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);
    BOOL IsModal() const { return m_bModal; }

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* pWndCtrl);
    void SetDefID(UINT nID) { SendMessage(DM_SETDEFID, nID); }
    DWORD GetDefID() const { return DWORD(SendMessage(DM_GETDEFID)); }
    void MapDialogRect(LPRECT) const {} // templates are in pixels already

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // The dialog's keys and mouse (IsDialogMessage) before the control sees them.
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    BOOL CreateFromTemplate(const AFX_DLGTEMPLATE& tmpl, CWnd* pParentWnd);
    void OnOKCommand() { OnOK(); }
    void OnCancelCommand() { OnCancel(); }
    DECLARE_MESSAGE_MAP()

private:
    bool m_bModal = false;
    bool m_bEnded = false;
    int m_nResult = 0;
    UINT m_nDefID = IDOK;
    HFONT m_hFont = nullptr;
    void* m_pLoop = nullptr; // the nested event loop of DoModal
};

// The test hook for modal dialogs and property sheets: called once the dialog is initialised and
// shown; its result ends the dialog (as EndDialog would). Null: dialogs run for the user.
void AfxSetModalHook(std::function<INT_PTR(CWnd&)> hook);
