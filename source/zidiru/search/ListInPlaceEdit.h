// CListInPlaceEdit: the edit field laid over one cell of a CEditListCtrl. It reports the result
// to the list's parent as an end-of-label-edit notice and deletes itself with its window.
#pragma once

#include "afx/AfxWin.h"

class CListInPlaceEdit : public CEdit
{
public:
    // The editor's control id inside the list.
    static constexpr UINT kControlId = 7777;

    CListInPlaceEdit(int nItem, int nSubItem, const CString& strInitText);

    BOOL PreTranslateMessage(MSG* pMsg) override;

    int GetItem() const { return m_nItem; }
    int GetSubItem() const { return m_nSubItem; }

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnKillFocus(CWnd* pNewWnd);
    void OnNcDestroy();
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    // Gives the focus back to the list, which ends the edit.
    void EndEdit();

    int m_nItem;
    int m_nSubItem;
    CString m_strInitText;
    BOOL m_bEsc = FALSE;
};
