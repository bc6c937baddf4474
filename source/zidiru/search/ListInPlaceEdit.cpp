/*
 * Shows a cell's text for editing and reports the result once the focus leaves. Enter and Escape
 * only hand the focus to the list; the OnKillFocus that follows sends the notice and destroys the
 * window, after which PostNcDestroy frees the object. Escape sets m_bEsc before the focus moves,
 * so the notice carries a null text.
 */
#include "search/ListInPlaceEdit.h"

namespace
{
// Room left after the text so the caret does not touch the border.
constexpr int kTextMargin = 5;
constexpr UINT kEnter = 13;
constexpr UINT kEscape = 27;
} // namespace

BEGIN_MESSAGE_MAP(CListInPlaceEdit, CEdit)
ON_WM_KILLFOCUS()
ON_WM_NCDESTROY()
ON_WM_CHAR()
ON_WM_CREATE()
END_MESSAGE_MAP()

CListInPlaceEdit::CListInPlaceEdit(int nItem, int nSubItem, const CString& strInitText)
    : m_nItem(nItem), m_nSubItem(nSubItem), m_strInitText(strInitText)
{
}

BOOL CListInPlaceEdit::PreTranslateMessage(MSG* pMsg)
{
    // Keys the dialog around the list would act on go straight to the editor.
    if (pMsg->message == WM_KEYDOWN &&
        (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_DELETE || pMsg->wParam == VK_ESCAPE ||
         ::GetKeyState(VK_CONTROL) != 0))
    {
        ::TranslateMessage(pMsg);
        ::DispatchMessage(pMsg);
        // The key is already dispatched; TRUE keeps it from being handled a second time.
        return TRUE;
    }
    return CEdit::PreTranslateMessage(pMsg);
}

int CListInPlaceEdit::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CEdit::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (CWnd* list = GetParent())
        SetFont(list->GetFont());
    SetWindowText(m_strInitText);
    SetFocus();
    // Everything is selected, so the first typed key replaces the old text.
    SetSel(0, -1);
    return 0;
}

void CListInPlaceEdit::OnKillFocus(CWnd* pNewWnd)
{
    CEdit::OnKillFocus(pNewWnd);

    CString text;
    GetWindowText(text);
    CWnd* list = GetParent();
    LV_DISPINFO info{};
    info.hdr.hwndFrom = list ? list->GetSafeHwnd() : nullptr;
    info.hdr.idFrom = GetDlgCtrlID();
    info.hdr.code = LVN_ENDLABELEDIT;
    info.item.mask = LVIF_TEXT;
    info.item.iItem = m_nItem;
    info.item.iSubItem = m_nSubItem;
    // Points into the local text, which outlives the notice because SendMessage returns only after
    // it is handled.
    info.item.pszText = m_bEsc ? nullptr : text.GetBuffer();
    info.item.cchTextMax = m_bEsc ? 0 : text.GetLength();
    if (list)
        if (CWnd* owner = list->GetParent())
            owner->SendMessage(WM_NOTIFY, WPARAM(list->GetDlgCtrlID()),
                               reinterpret_cast<LPARAM>(&info));
    DestroyWindow();
}

void CListInPlaceEdit::OnNcDestroy()
{
    CEdit::OnNcDestroy();
}

void CListInPlaceEdit::PostNcDestroy()
{
    // Created on the heap by the list; gone with its window.
    delete this;
}

void CListInPlaceEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == kEscape || nChar == kEnter)
    {
        if (nChar == kEscape)
            m_bEsc = TRUE;
        // The focus change destroys this object before EndEdit returns, so no member may be
        // touched afterwards.
        EndEdit();
        return;
    }
    CEdit::OnChar(nChar, nRepCnt, nFlags);

    // Widen to the text, never past the list's right edge.
    CString text;
    GetWindowText(text);
    CWnd* list = GetParent();
    if (!list)
        return;
    CClientDC dc(this);
    CFont* old = dc.SelectObject(list->GetFont());
    CSize size = dc.GetTextExtent(text);
    dc.SelectObject(old);
    size.cx += kTextMargin;

    CRect rect, parentRect;
    GetClientRect(&rect);
    list->GetClientRect(&parentRect);
    ClientToScreen(&rect);
    list->ScreenToClient(&rect);
    // Only ever widens: text of 90 pixels plus the margin needs 95, so a narrower field starting
    // at 104 in a list 180 wide is cut at 180, not 199.
    if (size.cx > rect.Width())
    {
        rect.right = std::min<LONG>(rect.left + size.cx, parentRect.right);
        MoveWindow(&rect);
    }
}

void CListInPlaceEdit::EndEdit()
{
    if (CWnd* list = GetParent())
        list->SetFocus();
}
