// CEditListCtrl: a report list whose cells (all but the first column's) can be edited in place;
// the list keeps the edited text and its parent sees each edit as LVN_ENDLABELEDIT.
#pragma once

#include "afx/AfxWin.h"
#include "afx/CommCtrl.h"

class CListInPlaceEdit;

class CEditListCtrl : public CListCtrl
{
public:
    // Lays an editor over the cell; null when the row cannot be shown or the column is too
    // narrow. The editor lives until it loses the focus.
    CListInPlaceEdit* EditSubItem(int nItem, int nCol);
    // The row under the point (client coordinates) or -1; *pCol gets the column (0 if none).
    int HitTestCell(CPoint point, int* pCol = nullptr) const;

protected:
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    int ColumnCount() const;
};
