#include "afx/AfxWin.h"
#include "afx/PropertySheet.h"

#include "WindowInternal.h"

#include "afx/AfxQt.h"

#include <QEventLoop>
#include <QSignalBlocker>
#include <QTabBar>

#include <algorithm>

namespace
{
constexpr int kTabHeight = 24;
constexpr int kMargin = 7;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
} // namespace

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

CPropertyPage::CPropertyPage() = default;

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT) : CDialog(nIDTemplate) {}

BOOL CPropertyPage::OnSetActive()
{
    if (m_bFirstSetActive)
        m_bFirstSetActive = false; // OnInitDialog has just filled the controls
    else
        UpdateData(FALSE);
    return TRUE;
}

BOOL CPropertyPage::OnKillActive()
{
    return UpdateData(TRUE);
}

BOOL CPropertyPage::OnApply()
{
    OnOK();
    return TRUE;
}

void CPropertyPage::OnReset()
{
    OnCancel();
}

void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel() {}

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

CPropertySheet::~CPropertySheet()
{
    if (m_hWnd)
        DestroyWindow();
}

void CPropertySheet::AddPage(CPropertyPage* pPage)
{
    if (!pPage)
        return;
    pPage->m_pSheet = this;
    m_pages.push_back(pPage);
    if (auto* tabs = static_cast<QTabBar*>(m_pTabs))
    {
        const AFX_DLGTEMPLATE* t = AfxFindDialogTemplate(pPage->m_nIDTemplate);
        tabs->addTab(QString::fromUtf8(t && t->lpszCaption ? t->lpszCaption : ""));
    }
}

void CPropertySheet::RemovePage(CPropertyPage* pPage)
{
    const int i = GetPageIndex(pPage);
    if (i < 0)
        return;
    if (pPage->m_hWnd)
        pPage->DestroyWindow();
    m_pages.erase(m_pages.begin() + i);
    if (auto* tabs = static_cast<QTabBar*>(m_pTabs))
        tabs->removeTab(i);
    if (m_nActive == i)
    {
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

BOOL CPropertySheet::SetActivePage(int nPage)
{
    if (!m_hWnd)
    {
        m_nStartPage = UINT(std::max(nPage, 0));
        return TRUE;
    }
    return ShowPage(nPage);
}

BOOL CPropertySheet::ShowPage(int nPage)
{
    CPropertyPage* next = GetPage(nPage);
    if (!next)
        return FALSE;
    if (nPage == m_nActive)
        return TRUE;
    if (CPropertyPage* cur = GetActivePage())
    {
        if (!cur->OnKillActive())
        {
            if (auto* tabs = static_cast<QTabBar*>(m_pTabs))
            {
                QSignalBlocker block(tabs);
                tabs->setCurrentIndex(m_nActive);
            }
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
        child.dwStyle = (t->dwStyle & ~(WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME)) |
                        WS_CHILD | DS_CONTROL;
        if (!next->CreateIndirect(child, this))
            return FALSE;
        next->SetWindowPos(nullptr, kMargin, kTabHeight + kMargin, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    m_nActive = nPage;
    if (auto* tabs = static_cast<QTabBar*>(m_pTabs))
    {
        QSignalBlocker block(tabs);
        tabs->setCurrentIndex(nPage);
    }
    next->OnSetActive();
    next->ShowWindow(SW_SHOW);
    return TRUE;
}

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
    afxwin::registerStandardClasses();
    int w = 200, h = 100;
    for (CPropertyPage* p : m_pages)
        if (const AFX_DLGTEMPLATE* t = AfxFindDialogTemplate(p->m_nIDTemplate))
        {
            w = std::max(w, t->cx);
            h = std::max(h, t->cy);
        }
    const int width = w + 2 * kMargin;
    const int height = kTabHeight + h + 2 * kMargin + (withButtons ? kButtonHeight + kMargin : 0);
    if (!CWnd::CreateEx(dwExStyle,
                        AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW),
                                            reinterpret_cast<HBRUSH>(COLOR_3DFACE + 1)),
                        m_strCaption, dwStyle & ~WS_VISIBLE, 0, 0, width, height,
                        pParentWnd ? pParentWnd->m_hWnd : nullptr, nullptr))
        return FALSE;
    auto* host = afxwin::widgetOf(m_hWnd);
    auto* tabs = new QTabBar(host);
    tabs->setDrawBase(true);
    tabs->setGeometry(kMargin, 2, width - 2 * kMargin, kTabHeight);
    for (CPropertyPage* p : m_pages)
    {
        const AFX_DLGTEMPLATE* t = AfxFindDialogTemplate(p->m_nIDTemplate);
        tabs->addTab(QString::fromUtf8(t && t->lpszCaption ? t->lpszCaption : ""));
    }
    tabs->show();
    m_pTabs = tabs;
    QObject::connect(tabs, &QTabBar::currentChanged, [this](int i) { ShowPage(i); });
    if (withButtons)
    {
        const int y = height - kMargin - kButtonHeight;
        int x = width - kMargin - 3 * kButtonWidth - 2 * 6;
        m_ok.Create("OK", BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP,
                    CRect(x, y, x + kButtonWidth, y + kButtonHeight), this, IDOK);
        x += kButtonWidth + 6;
        m_cancel.Create("Cancel", BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP,
                        CRect(x, y, x + kButtonWidth, y + kButtonHeight), this, IDCANCEL);
        x += kButtonWidth + 6;
        m_apply.Create("&Apply", BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP | WS_DISABLED,
                       CRect(x, y, x + kButtonWidth, y + kButtonHeight), this, ID_APPLY_NOW);
    }
    m_nActive = -1;
    ShowPage(std::min(int(m_nStartPage), GetPageCount() - 1));
    if (!(dwStyle & WS_CHILD))
        CenterWindow(pParentWnd);
    if (dwStyle & WS_VISIBLE)
        ShowWindow(SW_SHOW);
    return TRUE;
}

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

void CPropertySheet::PostNcDestroy()
{
    m_pTabs = nullptr; // went with the window
    m_nActive = -1;
}

INT_PTR CPropertySheet::DoModal()
{
    m_bModal = true;
    m_bEnded = false;
    CWnd* owner = m_pParentWnd ? m_pParentWnd->GetTopLevelParent() : nullptr;
    if (!CreateSheet(owner, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, true))
        return -1;
    const bool disableOwner = owner && owner->m_hWnd && owner->IsWindowEnabled();
    if (disableOwner)
        owner->EnableWindow(FALSE);
    ShowWindow(SW_SHOW);
    INT_PTR hooked = 0;
    if (afxwin::runModalHook(*this, hooked) && !m_bEnded)
        EndDialog(int(hooked));
    if (!m_bEnded)
    {
        int code = 0;
        afxwin::runModalLoop(m_pLoop, code);
        if (!m_bEnded)
            m_nResult = code;
    }
    if (disableOwner && owner->m_hWnd)
        owner->EnableWindow(TRUE);
    for (CPropertyPage* p : m_pages)
        if (p->m_hWnd)
            p->DestroyWindow();
    DestroyWindow();
    m_pTabs = nullptr;
    m_nActive = -1;
    m_bModal = false;
    return m_nResult;
}
