#include "shell/PageNumberEdit.h"

#include <cstdio>

namespace
{
// What an unreadable entry counts as.
constexpr int kNoNumber = 1;
} // namespace

BEGIN_MESSAGE_MAP(CPageNumberEdit, CEdit)
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

void CPageNumberEdit::SetPageCount(int nCount)
{
    m_nPageCount = nCount;
    Refresh();
}

void CPageNumberEdit::SetCurrentPage(int nPage)
{
    m_nCurrentPage = nPage;
    Refresh();
}

void CPageNumberEdit::PreSubclassWindow()
{
    CEdit::PreSubclassWindow();
    ModifyStyle(0, ES_CENTER);
    Refresh();
}

void CPageNumberEdit::Refresh()
{
    // While the operator types, the field is left alone.
    if (!m_hWnd || ::GetFocus() == m_hWnd)
        return;
    CString text;
    text.Format("%d / %d", m_nCurrentPage, m_nPageCount);
    SetWindowText(text);
}

int CPageNumberEdit::TypedNumber() const
{
    CString text;
    GetWindowText(text);
    int n = 0;
    return std::sscanf(text, "%d", &n) == 1 ? n : kNoNumber;
}

void CPageNumberEdit::OnSetFocus(CWnd* pOldWnd)
{
    CEdit::OnSetFocus(pOldWnd);
    CString text;
    text.Format("%d", m_nCurrentPage);
    SetWindowText(text);
}

void CPageNumberEdit::OnKillFocus(CWnd* pNewWnd)
{
    CEdit::OnKillFocus(pNewWnd);
    // The typed number only shows; Enter is what turns the page.
    int shown = TypedNumber();
    if (shown > m_nPageCount)
        shown = m_nCurrentPage;
    CString text;
    text.Format("%d / %d", shown, m_nPageCount);
    SetWindowText(text);
}

BOOL CPageNumberEdit::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN)
    {
        const int page = TypedNumber();
        if (page > m_nPageCount)
        {
            CString text;
            text.Format("%d", m_nCurrentPage);
            SetWindowText(text);
            return TRUE;
        }
        // The owner checks the lower bound; Enter goes on to the dialog's default button.
        m_nCurrentPage = page;
    }
    return CEdit::PreTranslateMessage(pMsg);
}
