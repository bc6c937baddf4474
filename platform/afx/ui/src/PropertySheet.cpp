/*
 * Runs a set of dialog pages behind one row of tabs, modal or modeless. CreateSheet sizes the
 * window from the page templates, adds tabs and buttons and shows the start page, while ShowPage
 * creates each page's window when it is first needed. A page without a window is therefore passed
 * over by Apply and Cancel. Position in m_pages, tab index and m_nActive all use the same
 * numbering and have to change together. EndDialog only records the result, hides the sheet and
 * stops the loop; DoModal destroys the windows afterwards.
 */
#include "afx/AfxWin.h"
#include "afx/PropertySheet.h"

#include "WindowInternal.h"

#include "afx/AfxQt.h"

#include <QEventLoop>

#include <algorithm>

namespace
{
constexpr int kTabHeight = 24;
constexpr UINT kTabControlId = 0x3020;

// The page's caption as its tab shows it.
const char* CaptionOf(const CPropertyPage* page)
{
    const AFX_DLGTEMPLATE* t = AfxFindDialogTemplate(page->m_nIDTemplate);
    return t && t->lpszCaption ? t->lpszCaption : "";
}
constexpr int kMargin = 7;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
constexpr int kMaxCaption = 256;
} // namespace

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

CPropertyPage::CPropertyPage() = default;

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT) : CDialog(nIDTemplate) {}

// Later activations reload the controls from the page's members, so changes made to those members
// while another page was showing become visible.
BOOL CPropertyPage::OnSetActive()
{
    if (m_bFirstSetActive)
        m_bFirstSetActive = false; // OnInitDialog has just filled the controls
    else
        UpdateData(FALSE);
    return TRUE;
}

// Moves the controls into the members; a failed validation returns FALSE, which keeps the user on
// this page.
BOOL CPropertyPage::OnKillActive()
{
    return UpdateData(TRUE);
}

// This version never refuses. An override that returns FALSE stops PressButton and brings its page
// to the front.
BOOL CPropertyPage::OnApply()
{
    OnOK();
    return TRUE;
}

void CPropertyPage::OnReset()
{
    OnCancel();
}

// Does nothing, so OK does not end the page as a dialog of its own: closing is the sheet's
// business.
void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel() {}

BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr && hdr->code == PSN_KILLACTIVE)
    {
        // The notification's answer is inverted: TRUE means the page refuses to be left.
        if (pResult)
            *pResult = OnKillActive() ? FALSE : TRUE;
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

// Has no effect until the sheet has its window, or when PSH_NOAPPLYNOW left the Apply button out.
void CPropertyPage::SetModified(BOOL bChanged)
{
    if (m_pSheet && m_pSheet->m_hWnd)
        if (CWnd* apply = m_pSheet->GetDlgItem(ID_APPLY_NOW))
            apply->EnableWindow(bChanged);
}

void CPropertyPage::CancelToClose()
{
    if (m_pSheet && m_pSheet->m_hWnd)
        if (CWnd* cancel = m_pSheet->GetDlgItem(IDCANCEL))
            cancel->EnableWindow(FALSE);
}

CPropertySheet::CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_pParentWnd(pParentWnd), m_strCaption(pszCaption), m_nStartPage(iSelectPage)
{
}

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_pParentWnd(pParentWnd), m_nStartPage(iSelectPage)
{
    // Zeroed first, so a string that cannot be loaded leaves an empty caption.
    char text[kMaxCaption] = {};
    ::LoadString(AfxGetResourceHandle(), nIDCaption, text, int(sizeof text));
    m_strCaption = text;
}

BOOL CPropertySheet::OnInitDialog()
{
    return TRUE;
}

CPropertySheet::~CPropertySheet()
{
    if (m_hWnd)
        DestroyWindow();
}

// Stores the pointer without taking ownership, so the page object has to outlive its place in the
// sheet. The page's window is not created here, even when the sheet is already open.
void CPropertySheet::AddPage(CPropertyPage* pPage)
{
    if (!pPage)
        return;
    pPage->m_pSheet = this;
    m_pages.push_back(pPage);
    if (m_hTabs)
    {
        TCITEM item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(CaptionOf(pPage));
        ::SendMessage(m_hTabs, TCM_INSERTITEM, WPARAM(m_pages.size() - 1),
                      reinterpret_cast<LPARAM>(&item));
    }
}

// Takes the page out of the list and the tab row at the same index, then repairs m_nActive.
// Removing page 1 while page 3 is active makes the active index 2. Removing the active last page
// of three shows min(2, 1), page 1.
void CPropertySheet::RemovePage(CPropertyPage* pPage)
{
    const int i = GetPageIndex(pPage);
    if (i < 0)
        return;
    if (pPage->m_hWnd)
        pPage->DestroyWindow();
    m_pages.erase(m_pages.begin() + i);
    if (m_hTabs)
        ::SendMessage(m_hTabs, TCM_DELETEITEM, WPARAM(i), 0);
    if (m_nActive == i)
    {
        // Cleared first, otherwise ShowPage could take the neighbour that moved into this index
        // for the page already showing and return early.
        m_nActive = -1;
        if (!m_pages.empty())
            ShowPage(std::min(i, GetPageCount() - 1));
    }
    else if (m_nActive > i)
        --m_nActive;
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const
{
    return nPage >= 0 && nPage < GetPageCount() ? m_pages[size_t(nPage)] : nullptr;
}

int CPropertySheet::GetPageIndex(CPropertyPage* pPage) const
{
    auto it = std::find(m_pages.begin(), m_pages.end(), pPage);
    return it == m_pages.end() ? -1 : int(it - m_pages.begin());
}

void CPropertySheet::SetTitle(LPCTSTR lpszText)
{
    m_strCaption = lpszText;
    if (m_hWnd)
        SetWindowText(lpszText);
}

// Before the window exists this only notes the start page and returns TRUE, even for an index past
// the end; CreateSheet brings that down to the last page.
BOOL CPropertySheet::SetActivePage(int nPage)
{
    if (!m_hWnd)
    {
        m_nStartPage = UINT(std::max(nPage, 0));
        return TRUE;
    }
    return ShowPage(nPage);
}

void CPropertySheet::SelectTab(int nPage)
{
    if (m_hTabs && nPage >= 0 && int(::SendMessage(m_hTabs, TCM_GETCURSEL, 0, 0)) != nPage)
        ::SendMessage(m_hTabs, TCM_SETCURSEL, WPARAM(nPage), 0);
}

// Switches pages in a fixed order: ask the old page, hide it, create the new one if needed, then
// activate and show it. With askLeave false the old page is not asked, for callers that have
// already done so.
BOOL CPropertySheet::ShowPage(int nPage, bool askLeave)
{
    CPropertyPage* next = GetPage(nPage);
    if (!next)
        return FALSE;
    if (nPage == m_nActive)
        return TRUE;
    if (CPropertyPage* cur = GetActivePage())
    {
        if (askLeave && !cur->OnKillActive())
        {
            // The tab row may already have moved to the new tab, so it is set back to the page
            // that stays.
            SelectTab(m_nActive);
            return FALSE;
        }
        cur->ShowWindow(SW_HIDE);
    }
    if (!next->m_hWnd)
    {
        const AFX_DLGTEMPLATE* t = AfxFindDialogTemplate(next->m_nIDTemplate);
        if (!t)
            return FALSE;
        AFX_DLGTEMPLATE child = *t;
        // The template is written for a free-standing dialog. The copy loses its popup frame and
        // caption and becomes a child of the sheet; without WS_VISIBLE it stays hidden until it
        // has been placed and activated.
        child.dwStyle = (t->dwStyle & ~(WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME)) |
                        WS_CHILD | DS_CONTROL;
        if (!next->CreateIndirect(child, this))
            return FALSE;
        next->SetWindowPos(nullptr, kMargin, kTabHeight + kMargin, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Set before the calls below, so that code they run already finds the new page active.
    // OnSetActive comes before ShowWindow, so the controls are filled before they appear.
    m_nActive = nPage;
    SelectTab(nPage);
    next->OnSetActive();
    next->ShowWindow(SW_SHOW);
    return TRUE;
}

// A style of -1 selects an ordinary visible popup. A WS_CHILD sheet, embedded in another window,
// gets no button row.
BOOL CPropertySheet::Create(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle)
{
    if (dwStyle == DWORD(-1))
        dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    return CreateSheet(pParentWnd ? pParentWnd : m_pParentWnd, dwStyle, dwExStyle,
                       !(dwStyle & WS_CHILD));
}

BOOL CPropertySheet::CreateSheet(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle, bool withButtons)
{
    AfxEnsureApplication();
    afxwin::RegisterStandardClasses();
    // Smallest page area, which also serves a sheet with no pages or no templates found.
    int w = 200, h = 100;
    for (CPropertyPage* p : m_pages)
        if (const AFX_DLGTEMPLATE* t = AfxFindDialogTemplate(p->m_nIDTemplate))
        {
            w = std::max(w, t->cx);
            h = std::max(h, t->cy);
        }
    // For a largest page of 250 by 180 the width is 250 + 14 = 264, and the height with buttons 24
    // + 180 + 14 + 30 = 248.
    const int width = w + 2 * kMargin;
    const int height = kTabHeight + h + 2 * kMargin + (withButtons ? kButtonHeight + kMargin : 0);
    // Created hidden whatever dwStyle says, so that it appears only once its tabs, buttons and
    // first page are in place.
    if (!CWnd::CreateEx(dwExStyle,
                        AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW),
                                            reinterpret_cast<HBRUSH>(COLOR_3DFACE + 1)),
                        m_strCaption, dwStyle & ~WS_VISIBLE, 0, 0, width, height,
                        pParentWnd ? pParentWnd->m_hWnd : nullptr, nullptr))
        return FALSE;
    // The tab control lies under the pages, its row of tabs above them.
    m_hTabs = ::CreateWindowEx(0, WC_TABCONTROL, nullptr,
                               WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS, kMargin - 4, 2,
                               width - 2 * kMargin + 8, kTabHeight + h + kMargin, m_hWnd,
                               reinterpret_cast<HMENU>(UINT_PTR(kTabControlId)), nullptr, nullptr);
    if (!m_hTabs)
    {
        DestroyWindow();
        return FALSE;
    }
    for (size_t i = 0; i < m_pages.size(); ++i)
    {
        TCITEM item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(CaptionOf(m_pages[i]));
        ::SendMessage(m_hTabs, TCM_INSERTITEM, WPARAM(i), reinterpret_cast<LPARAM>(&item));
    }
    if (withButtons)
    {
        // Right-aligned in the usual order: OK, Cancel, Apply, Help.
        const bool apply = !(m_psh.dwFlags & PSH_NOAPPLYNOW);
        const bool help = (m_psh.dwFlags & PSH_HASHELP) != 0;
        const int buttons = 2 + (apply ? 1 : 0) + (help ? 1 : 0);
        const int y = height - kMargin - kButtonHeight;
        // With OK, Cancel and Apply in a width of 264, x starts at 264 - 7 - 225 - 12 = 20, and
        // the third button ends at 257, one margin from the edge.
        int x = width - kMargin - buttons * kButtonWidth - (buttons - 1) * kButtonGap;
        // Each call moves x on by one button and gap, so the order of the calls is the order on
        // screen.
        auto place = [&](CButton& button, LPCTSTR text, DWORD style, UINT id)
        {
            button.Create(text, style | WS_VISIBLE | WS_TABSTOP,
                          CRect(x, y, x + kButtonWidth, y + kButtonHeight), this, id);
            x += kButtonWidth + kButtonGap;
        };
        place(m_ok, "OK", BS_DEFPUSHBUTTON, IDOK);
        place(m_cancel, "Cancel", BS_PUSHBUTTON, IDCANCEL);
        if (apply)
            place(m_apply, "&Apply", BS_PUSHBUTTON | WS_DISABLED, ID_APPLY_NOW);
        if (help)
            place(m_help, "&Help", BS_PUSHBUTTON, IDHELP);
    }
    m_nActive = -1;
    // A start page of 5 in a sheet of three becomes 2. With no pages the index is -1, ShowPage
    // declines and the sheet opens empty.
    ShowPage(std::min(int(m_nStartPage), GetPageCount() - 1));
    // Called once the buttons and the start page exist, so an override can reach them; its return
    // value is not used.
    OnInitDialog();
    if (!(dwStyle & WS_CHILD))
        CenterWindow(pParentWnd);
    if (dwStyle & WS_VISIBLE)
        ShowWindow(SW_SHOW);
    return TRUE;
}

// OK and Apply first validate the active page, then call OnApply on each page that has a window.
// Pages ahead of one that refuses have already been applied by then. Cancel asks no page for
// permission, so invalid input cannot hold the sheet open.
BOOL CPropertySheet::PressButton(int nButton)
{
    switch (nButton)
    {
        case PSBTN_OK:
        case PSBTN_APPLYNOW:
        {
            CPropertyPage* cur = GetActivePage();
            if (cur && !cur->OnKillActive())
                return FALSE;
            for (CPropertyPage* p : m_pages)
                if (p->m_hWnd && !p->OnApply())
                {
                    SetActivePage(p);
                    return FALSE;
                }
            if (nButton == PSBTN_OK)
                EndDialog(IDOK);
            else if (CWnd* apply = GetDlgItem(ID_APPLY_NOW))
                apply->EnableWindow(FALSE);
            return TRUE;
        }
        case PSBTN_CANCEL:
            for (CPropertyPage* p : m_pages)
                if (p->m_hWnd)
                    p->OnReset();
            EndDialog(IDCANCEL);
            return TRUE;
        default:
            return FALSE;
    }
}

// Safe to call before the loop runs: m_pLoop may still be null, and m_bEnded then tells DoModal to
// skip the loop. The window is hidden, not destroyed, because DoModal still has to clean up its
// pages.
void CPropertySheet::EndDialog(int nEndID)
{
    m_nResult = nEndID;
    m_bEnded = true;
    if (m_hWnd)
        ShowWindow(SW_HIDE);
    if (auto* loop = static_cast<QEventLoop*>(m_pLoop))
        loop->exit(nEndID);
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Escape and the window's close come without a button: they are the Cancel button's.
    if (LOWORD(wParam) == IDCANCEL && HIWORD(wParam) == BN_CLICKED)
    {
        PressButton(PSBTN_CANCEL);
        return TRUE;
    }
    // lParam is the handle of the control that was clicked; an IDOK or ID_APPLY_NOW without one
    // goes on to CWnd.
    if (lParam && HIWORD(wParam) == BN_CLICKED)
    {
        switch (LOWORD(wParam))
        {
            case IDOK:
                PressButton(PSBTN_OK);
                return TRUE;
            case IDCANCEL:
                PressButton(PSBTN_CANCEL);
                return TRUE;
            case ID_APPLY_NOW:
                PressButton(PSBTN_APPLYNOW);
                return TRUE;
            default:
                break;
        }
    }
    return CWnd::OnCommand(wParam, lParam);
}

LRESULT CPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == PSM_GETTABCONTROL)
        return reinterpret_cast<LRESULT>(m_hTabs);
    // Closed from its title bar or by the window manager's key: as Cancel, so that a modal
    // sheet's loop ends (destroying the window under it would leave DoModal waiting for good).
    if (message == WM_CLOSE)
    {
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CPropertySheet::PreTranslateMessage(MSG* pMsg)
{
    // Escape on the sheet's own controls (its tab row); a page's dialog hands it here itself.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE && m_hWnd &&
        (pMsg->hwnd == m_hWnd || ::GetParent(pMsg->hwnd) == m_hWnd))
    {
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return TRUE;
    }
    return CWnd::PreTranslateMessage(pMsg);
}

BOOL CPropertySheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // An object that took over the tab control answers first (reflection).
    if (CWnd::OnNotify(wParam, lParam, pResult))
        return TRUE;
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (!m_hTabs || hdr->hwndFrom != m_hTabs)
        return FALSE;
    // Sent before the selection moves, so the active page is still the one being left. TRUE in
    // pResult stops the change.
    if (hdr->code == TCN_SELCHANGING)
    {
        CPropertyPage* cur = GetActivePage();
        if (pResult)
            *pResult = cur && !cur->OnKillActive() ? TRUE : FALSE;
        return TRUE;
    }
    if (hdr->code == TCN_SELCHANGE)
    {
        // The page was asked when the change began.
        ShowPage(int(::SendMessage(m_hTabs, TCM_GETCURSEL, 0, 0)), false);
        return TRUE;
    }
    return FALSE;
}

void CPropertySheet::PostNcDestroy()
{
    m_hTabs = nullptr; // went with the window
    m_nActive = -1;
}

// Returns the code given to EndDialog, or -1 when the sheet could not be created. The page objects
// survive with their data, so the caller can read them afterwards.
INT_PTR CPropertySheet::DoModal()
{
    m_bModal = true;
    // Reset before CreateSheet, because an EndDialog called from OnInitDialog or OnSetActive has
    // to count.
    m_bEnded = false;
    CWnd* owner = m_pParentWnd ? m_pParentWnd->GetTopLevelParent() : nullptr;
    if (!CreateSheet(owner, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, true))
        return -1;
    // Only an owner disabled here is enabled again; one that an outer modal dialog had already
    // disabled stays that way.
    const bool disableOwner = owner && owner->m_hWnd && owner->IsWindowEnabled();
    if (disableOwner)
        owner->EnableWindow(FALSE);
    ShowWindow(SW_SHOW);
    INT_PTR hooked = 0;
    if (afxwin::RunModalHook(*this, hooked) && !m_bEnded)
        EndDialog(int(hooked));
    if (!m_bEnded)
    {
        int code = 0;
        afxwin::RunModalLoop(m_pLoop, code);
        // The loop can also end without EndDialog, and then its own exit code is the result.
        if (!m_bEnded)
            m_nResult = code;
    }
    // Comes before the sheet's window is destroyed, so that activation can return to the owner.
    // Its handle is checked again since it may have been destroyed while the loop ran.
    if (disableOwner && owner->m_hWnd)
        owner->EnableWindow(TRUE);
    for (CPropertyPage* p : m_pages)
        if (p->m_hWnd)
            p->DestroyWindow();
    DestroyWindow();
    m_hTabs = nullptr;
    m_nActive = -1;
    m_bModal = false;
    return m_nResult;
}
