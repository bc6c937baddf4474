// CTabCtrlEx: a tab control whose tabs can be disabled. A disabled tab is drawn greyed, cannot be
// clicked, and is skipped by the arrow keys and by selection requests. On a property sheet it
// asks the active page (PSN_KILLACTIVE) before a change of tab.
#pragma once

#include "afx/AfxWin.h"
#include "afx/CommCtrl.h"

class CPropertySheet;

#ifndef PSM_GETTABCONTROL
#define PSM_GETTABCONTROL (WM_USER + 116)
#endif
#ifndef PSN_KILLACTIVE
#define PSN_KILLACTIVE (0U - 200U - 1U)
#endif

class CTabCtrlEx : public CTabCtrl
{
public:
    CTabCtrlEx();
    ~CTabCtrlEx() override;

    // Takes over an existing tab control (or a property sheet's) and makes its tabs owner-drawn.
    BOOL Install(CTabCtrl* pTabCtrl);
    BOOL Install(CPropertySheet* pSheet);
    BOOL EnableItem(int index, BOOL enable);
    // FALSE outside the tabs; FALSE for a disabled tab, whose place in the disabled list is
    // stored when asked for.
    BOOL IsItemEnabled(int index, int* position = nullptr) const;
    // The first enabled tab from start on, wrapping round; -1 when none.
    int FindNextEnabled(int start, BOOL forward) const;
    void SetCurrentTab(int index);
    // TRUE when the page (the active one for -1) may be left; TRUE outside a property sheet.
    BOOL SendKillActive(int page);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    void OnSelchanging(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDestroy() { Default(); }
    DECLARE_MESSAGE_MAP()

private:
    CDWordArray m_arrDisabled; // indexes of the disabled tabs, in the order they were disabled
    NMHDR m_nmhdr{};
    CPoint m_ptPress{-1, -1}; // where the last press fell, for the change it causes
};
