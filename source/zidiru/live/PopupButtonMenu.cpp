/*
 * Builds a popup of image buttons and passes their clicks on to an owner window. Create must come
 * first, then AddItem for each button, then ShowAbove, which sizes the window from the number of
 * buttons added. A button's notice is matched to its item by window handle and reaches the owner
 * as an item id. Losing focus or activation only hides the popup, so it can be shown again without
 * rebuilding.
 */
#include "live/PopupButtonMenu.h"

#include "ctrl/CtrlMessages.h"
#include "ctrl/ExtButton.h"
#include "ctrl/SkinInfo.h"

namespace
{
// 46 x 99 dialog units of the default dialog font.
const AFX_DLGTEMPLATE kMenuTemplate = {
    IDD_POPUP_BUTTON_MENU, "", 69, 161, WS_POPUP, 0, nullptr, 0, {}};
const AFX_DLGTEMPLATE_REGISTRAR kMenuRegistrar(kMenuTemplate);
// The notice of a click among the button's notices.
constexpr WPARAM kButtonClicked = 1;
} // namespace

struct CPopupButtonMenu::Item
{
    CExtButton button;
    int nId = 0;
};

BEGIN_MESSAGE_MAP(CPopupButtonMenu, CDialog)
ON_WM_KILLFOCUS()
ON_WM_ACTIVATE()
ON_MESSAGE(WM_CTRL_EXTBUTTON, OnButtonNotify)
END_MESSAGE_MAP()

CPopupButtonMenu::CPopupButtonMenu(CWnd* pOwner)
    : CDialog(IDD_POPUP_BUTTON_MENU, pOwner), m_pOwner(pOwner)
{
}

CPopupButtonMenu::~CPopupButtonMenu()
{
    // The buttons are released while their parent window still exists, since DestroyWindow also
    // destroys child windows.
    m_pItems.reset();
    if (m_hWnd)
        DestroyWindow();
}

BOOL CPopupButtonMenu::Create(int nCapacity, int nItemWidth, int nItemHeight, CWnd* pOwner,
                              int nNotifyValue, int nFlags)
{
    m_pItems.reset();
    m_nCount = 0;
    m_nCapacity = std::max(nCapacity, 0);
    m_pItems = std::make_unique<Item[]>(size_t(m_nCapacity));
    m_nItemWidth = nItemWidth;
    m_nItemHeight = nItemHeight;
    m_pOwner = pOwner;
    m_nNotifyValue = nNotifyValue;
    m_nFlags = nFlags;
    // A repeated Create keeps the existing window and replaces only the buttons and settings.
    if (m_hWnd)
        return TRUE;
    return CDialog::Create(IDD_POPUP_BUTTON_MENU, pOwner);
}

int CPopupButtonMenu::AddItem(CImage* pSkin, const RECT& cell, int, int nItemId)
{
    if (!m_pItems || !m_hWnd)
        return 1;
    if (m_nCount >= m_nCapacity)
        return 2;
    Item& item = m_pItems[size_t(m_nCount)];
    tagBTNSKININFO info{cell.right - cell.left, cell.bottom - cell.top, cell.left, cell.top};
    item.button.CreateImageButton(WS_CHILD | WS_VISIBLE, 1, pSkin, &info, "Hide", nullptr, 0, 0,
                                  nullptr, this, this);
    item.button.Resize();
    // The count before this item gives its row: with a height of 20, the third button lands at y =
    // 40.
    item.button.SetWindowPos(nullptr, 0, m_nCount * m_nItemHeight, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    item.nId = nItemId;
    ++m_nCount;
    return 0;
}

void CPopupButtonMenu::ShowAbove(int x, int y, BOOL bKeepPosition)
{
    if (!bKeepPosition)
    {
        const int height = m_nCount * m_nItemHeight;
        // Three items of height 20 shown at y = 300 put the top edge at 240. With bKeepPosition
        // the old size stays too, even if items were added since.
        SetWindowPos(nullptr, x, y - height, m_nItemWidth, height, SWP_NOZORDER);
    }
    ShowWindow(SW_SHOW);
}

LRESULT CPopupButtonMenu::OnButtonNotify(WPARAM wParam, LPARAM lParam)
{
    if (wParam != kButtonClicked)
        return 0;
    for (int i = 0; i < m_nCount; ++i)
    {
        if (reinterpret_cast<LPARAM>(m_pItems[size_t(i)].button.GetSafeHwnd()) != lParam)
            continue;
        // SendMessage returns only once the owner has handled the choice, so the popup is still up
        // during that handling unless something else hides it.
        if (m_pOwner)
            m_pOwner->SendMessage(WM_POPUP_MENU_ITEM, WPARAM(m_nNotifyValue),
                                  LPARAM(m_pItems[size_t(i)].nId));
        if (m_nFlags & kHideAfterChoice)
            ShowWindow(SW_HIDE);
        break;
    }
    return 0;
}

void CPopupButtonMenu::OnKillFocus(CWnd* pNewWnd)
{
    CDialog::OnKillFocus(pNewWnd);
    ShowWindow(SW_HIDE);
}

void CPopupButtonMenu::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
    CDialog::OnActivate(nState, pWndOther, bMinimized);
    if (nState == WA_INACTIVE)
        ShowWindow(SW_HIDE);
}
