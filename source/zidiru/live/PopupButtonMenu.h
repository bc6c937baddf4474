// CPopupButtonMenu: a borderless popup of image buttons stacked top to bottom; the chosen one is
// reported to the owner with WM_POPUP_MENU_ITEM.
#pragma once

#include "afx/AfxWin.h"
#include "afx/Dialog.h"

#include <memory>

class CExtButton;
class CImage;

// wParam: the menu's notification value, lParam: the chosen item's id (sent).
constexpr UINT WM_POPUP_MENU_ITEM = 0x1BAD;

// The popup's dialog template.
#ifndef IDD_POPUP_BUTTON_MENU
#define IDD_POPUP_BUTTON_MENU 123
#endif

class CPopupButtonMenu : public CDialog
{
public:
    // Flag: the popup hides once an item is chosen.
    static constexpr int kHideAfterChoice = 1;

    explicit CPopupButtonMenu(CWnd* pOwner);
    ~CPopupButtonMenu() override;

    // Drops any earlier buttons and creates the popup window (UI thread).
    BOOL Create(int nCapacity, int nItemWidth, int nItemHeight, CWnd* pOwner, int nNotifyValue,
                int nFlags);
    // 0 when added, 1 before Create, 2 when full.
    int AddItem(CImage* pSkin, const RECT& cell, int nUnused, int nItemId);
    // Unless bKeepPosition, the bottom-left corner goes to (x, y); then the popup shows.
    void ShowAbove(int x, int y, BOOL bKeepPosition);
    int GetItemCount() const { return m_nCount; }

protected:
    void OnKillFocus(CWnd* pNewWnd);
    void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    LRESULT OnButtonNotify(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    struct Item;
    std::unique_ptr<Item[]> m_pItems;
    int m_nCapacity = 0;
    int m_nCount = 0;
    int m_nItemWidth = 0;
    int m_nItemHeight = 0;
    int m_nNotifyValue = 0;
    CWnd* m_pOwner;
    int m_nFlags = 0;
};
