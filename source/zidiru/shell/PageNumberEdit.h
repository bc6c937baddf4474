// CPageNumberEdit: an edit field showing "current / total" pages; with the focus it holds the
// current page alone so the operator can type a page number over it.
#pragma once

#include "afx/AfxWin.h"

class CPageNumberEdit : public CEdit
{
public:
    CPageNumberEdit() = default;

    void SetPageCount(int nCount);
    void SetCurrentPage(int nPage);
    int GetPageCount() const { return m_nPageCount; }
    int GetCurrentPage() const { return m_nCurrentPage; }

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void PreSubclassWindow() override;
    void OnSetFocus(CWnd* pOldWnd);
    void OnKillFocus(CWnd* pNewWnd);
    DECLARE_MESSAGE_MAP()

private:
    void Refresh();
    // The number typed in the field, 1 when none can be read.
    int TypedNumber() const;

    int m_nPageCount = 0;
    int m_nCurrentPage = 0;
};
