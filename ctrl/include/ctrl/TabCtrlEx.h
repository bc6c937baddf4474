// CTabCtrlEx: a tab control whose tabs can be disabled. A disabled tab is drawn greyed, cannot be
// clicked, and is skipped by the arrow keys and by selection requests. On a property sheet it
// asks the active page (PSN_KILLACTIVE) before a change of tab.
#pragma once

#include "afx/AfxWin.h"
#include "afx/CommCtrl.h"

class CPropertySheet;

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
    // Gives a tab a picture from the tab control's image list: a bitmap resource with its mask
    // (-1: the bitmap is its own mask, white being transparent), or an icon. The image's index,
    // or -1 for a tab out of range, no image list, a bitmap that cannot be loaded or a failed add.
    int SetItemImage(int index, int bitmapId, int maskId = -1);
    int SetItemImage(int index, HICON hIcon);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    void OnSelchanging(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDestroy() { Default(); }
    // Subclasses the tab control window unless it is this object's already.
    BOOL InstallOn(HWND hwndTabs);
    // Sets the tab's image once it is in the list.
    int SetImageOf(int index, int image);
    DECLARE_MESSAGE_MAP()

private:
    CDWordArray m_arrDisabled; // indexes of the disabled tabs, in the order they were disabled
    NMHDR m_nmhdr{};
    CPoint m_ptPress{-1, -1}; // where the last press fell, for the change it causes
};
