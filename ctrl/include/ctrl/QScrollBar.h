// CQScrollBar: a scroll bar that moves itself on its scroll events, keeps its page equal to its
// length and tells the parent each move with 0x13A8 (wParam = scroll code, lParam = own window).
#pragma once

#include "afx/AfxWin.h"
#include "afx/CommCtrl.h"

class CQScrollBar : public CScrollBar
{
public:
    CQScrollBar() = default;
    ~CQScrollBar() override = default;

    // Style (SBS_HORZ or SBS_VERT) plus WS_CHILD | WS_VISIBLE, empty rectangle, range 0..maximum.
    BOOL Create(long nStyle, long nMax, CWnd* pParent, long nID);
    BOOL SetPageSize(int nPage);

    void OnScroll(UINT nSBCode, UINT nPos);
    void HScroll(UINT nSBCode, UINT nPos);
    void VScroll(UINT nSBCode, UINT nPos);
    void OnSize(UINT nType, int cx, int cy);

protected:
    DECLARE_MESSAGE_MAP()
};
