/*
 * Turns a click on an already selected row into an editor laid over the clicked cell, and stores
 * the finished text. A press is resolved to row and column by HitTestCell; EditSubItem then brings
 * the cell into view and creates the editor as a child of the list. When the editor loses the
 * focus it notifies the list's parent, and the notice is reflected back to OnEndLabelEdit, which
 * writes the cell.
 */
#include "search/EditListCtrl.h"

#include "search/ListInPlaceEdit.h"

namespace
{
// Columns narrower than this are not worth an editor.
constexpr int kMinEditableWidth = 5;
// The editor starts a little inside the cell, as the list draws its text.
constexpr int kCellTextIndent = 4;
constexpr int kCellRightTrim = 3;
} // namespace

BEGIN_MESSAGE_MAP(CEditListCtrl, CListCtrl)
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_LBUTTONDOWN()
ON_NOTIFY_REFLECT(LVN_ENDLABELEDIT, OnEndLabelEdit)
END_MESSAGE_MAP()

int CEditListCtrl::ColumnCount() const
{
    int n = 0;
    LVCOLUMN col{};
    col.mask = LVCF_WIDTH;
    while (GetColumn(n, &col))
        ++n;
    return n;
}

CListInPlaceEdit* CEditListCtrl::EditSubItem(int nItem, int nCol)
{
    if (!EnsureVisible(nItem, TRUE))
        return nullptr;
    if (nCol < 0 || nCol >= ColumnCount() || GetColumnWidth(nCol) < kMinEditableWidth)
        return nullptr;

    // LVIR_BOUNDS covers the whole row, so a cell starts at the row's left plus the widths before
    // it: with widths 40, 60 and 60, column 2 starts at 100, or at 70 once the list is scrolled by
    // 30.
    int offset = 0;
    for (int i = 0; i < nCol; ++i)
        offset += GetColumnWidth(i);
    CRect rect, client;
    if (!GetItemRect(nItem, &rect, LVIR_BOUNDS))
        return nullptr;
    GetClientRect(&client);
    if (offset + rect.left < 0 || offset + rect.left > client.right)
    {
        const CSize size(offset + rect.left, 0);
        Scroll(size);
        // The list stops at its last column, so take the row where it really went.
        if (!GetItemRect(nItem, &rect, LVIR_BOUNDS))
            return nullptr;
    }

    LVCOLUMN col{};
    col.mask = LVCF_FMT;
    GetColumn(nCol, &col);
    DWORD align = ES_LEFT;
    if ((col.fmt & LVCFMT_RIGHT) != 0)
        align = ES_RIGHT;
    else if ((col.fmt & LVCFMT_CENTER) != 0)
        align = ES_CENTER;

    rect.left += offset + kCellTextIndent;
    rect.right = rect.left + GetColumnWidth(nCol) - kCellRightTrim;
    if (rect.right > client.right)
        rect.right = client.right;

    const DWORD style = WS_BORDER | WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | align;
    auto* edit = new CListInPlaceEdit(nItem, nCol, GetItemText(nItem, nCol));
    if (!edit->Create(style, rect, this, CListInPlaceEdit::kControlId))
    {
        delete edit;
        return nullptr;
    }
    return edit;
}

int CEditListCtrl::HitTestCell(CPoint point, int* pCol) const
{
    if (pCol)
        *pCol = 0;
    int row = HitTest(point);
    if ((GetStyle() & LVS_TYPEMASK) != LVS_REPORT)
        return row;

    row = GetTopIndex();
    // The page count leaves out a partly visible last row, which the sum takes in: top row 10 and
    // 8 per page scan rows 10 to 18. An empty list gives -1 here, so the loop never starts.
    const int bottom = std::min(row + GetCountPerPage(), GetItemCount() - 1);
    const int columns = ColumnCount();
    for (; row <= bottom; ++row)
    {
        CRect rect;
        GetItemRect(row, &rect, LVIR_BOUNDS);
        if (!rect.PtInRect(point))
            continue;
        for (int col = 0; col < columns; ++col)
        {
            const int width = GetColumnWidth(col);
            // Both edges count, so a point on a shared border belongs to the left column: with
            // widths 40 and 60, x = 40 is column 0.
            if (point.x >= rect.left && point.x <= rect.left + width)
            {
                if (pCol)
                    *pCol = col;
                return row;
            }
            rect.left += width;
        }
    }
    return -1;
}

void CEditListCtrl::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // Taking the focus ends any edit before the cells move.
    if (GetFocus() != this)
        SetFocus();
    CListCtrl::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CEditListCtrl::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    if (GetFocus() != this)
        SetFocus();
    CListCtrl::OnVScroll(nSBCode, nPos, pScrollBar);
}

void CEditListCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    // Only a second click on a selected row edits: the first one just selects it.
    int col = 0;
    // Read before the base class handles the press, which changes the selection.
    const int before = HitTestCell(point, &col);
    const bool wasSelected =
        before != -1 && (GetItemState(before, LVIS_SELECTED) & LVIS_SELECTED) != 0;
    CListCtrl::OnLButtonDown(nFlags, point);
    const int row = HitTestCell(point, &col);
    if (row == -1)
        return;
    if (wasSelected && row == before && col != 0)
        EditSubItem(row, col);
    else
        SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CEditListCtrl::OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* info = reinterpret_cast<const LV_DISPINFO*>(pNMHDR);
    // The text is null after Escape, and the cell then keeps what it had.
    if (info->item.pszText)
        SetItemText(info->item.iItem, info->item.iSubItem, info->item.pszText);
    *pResult = 0;
}
