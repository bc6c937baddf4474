// Menus: popup menus built in code and shown with TrackPopupMenu (over a Qt menu). A test hook
// chooses the item instead of the user.
#pragma once

#include "afx/Wnd.h"

#include <functional>

// The zero-valued flags have no bit of their own: they name the default, which holds when the
// opposing bit is absent. MF_STRING | MF_GRAYED is just 1, so test for an enabled item by checking
// that MF_GRAYED and MF_DISABLED are clear, not by masking with MF_ENABLED.
#define MF_STRING 0x00000000L
#define MF_ENABLED 0x00000000L
#define MF_UNCHECKED 0x00000000L
#define MF_BYCOMMAND 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_CHECKED 0x00000008L
#define MF_POPUP 0x00000010L
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L
#define MF_DEFAULT 0x00001000L

#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_NONOTIFY 0x0080L
#define TPM_RETURNCMD 0x0100L

HMENU CreatePopupMenu();
HMENU CreateMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
// This macro also renames the CMenu member of the same name, so code that defines or calls such a
// member must see this header first.
#define AppendMenu AppendMenuA
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
#define InsertMenu InsertMenuA
BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
#define ModifyMenu ModifyMenuA
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuStringA(HMENU menu, UINT item, LPSTR text, int max, UINT flags);
#define GetMenuString GetMenuStringA
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);
// Shows the menu at (x, y) in screen coordinates; with TPM_RETURNCMD returns the chosen id,
// otherwise posts it to the owner as WM_COMMAND and returns TRUE when one was chosen.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                    const RECT* rect);

// Chooses for the user: given the menu and the point, the id to choose (0: dismiss).
void AfxSetPopupMenuHook(std::function<UINT(HMENU, POINT)> hook);

// Owns at most one menu handle, which the destructor destroys. CObject deletes copying, so two
// objects cannot end up destroying one handle through a copy. The item methods pass m_hMenu on
// unchecked, even when it is null.
class CMenu : public CObject
{
public:
    CMenu() = default;
    // Call Detach first if the menu has to outlive this object.
    ~CMenu() override { DestroyMenu(); }
    HMENU m_hMenu = nullptr;

    operator HMENU() const { return m_hMenu; }
    HMENU GetSafeHmenu() const { return m_hMenu; }
    // The :: is needed because the plain name would find this member. If creation gives null,
    // Attach turns that into FALSE. Call it only while no menu is held.
    BOOL CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
    BOOL CreateMenu() { return Attach(::CreateMenu()); }
    BOOL DestroyMenu()
    {
        if (!m_hMenu)
            return FALSE;
        // Detach clears m_hMenu before the handle is destroyed, so a later call, or the
        // destructor, finds null and does not destroy it twice.
        return ::DestroyMenu(Detach());
    }
    BOOL Attach(HMENU h)
    {
        // A held menu is never replaced. On FALSE nothing was taken over, and the handle passed in
        // is still the caller's.
        if (!h || m_hMenu)
            return FALSE;
        m_hMenu = h;
        return TRUE;
    }
    // Gives the handle up without destroying it, so the caller must do that; null when no menu was
    // held.
    HMENU Detach()
    {
        HMENU h = m_hMenu;
        m_hMenu = nullptr;
        return h;
    }
    static CMenu* FromHandle(HMENU h);
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr)
    {
        return ::AppendMenuA(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
    }
    BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0,
                    LPCTSTR lpszNewItem = nullptr)
    {
        return ::InsertMenuA(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
    }
    BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0,
                    LPCTSTR lpszNewItem = nullptr)
    {
        return ::ModifyMenuA(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
    }
    BOOL DeleteMenu(UINT nPosition, UINT nFlags)
    {
        return ::DeleteMenu(m_hMenu, nPosition, nFlags);
    }
    BOOL RemoveMenu(UINT nPosition, UINT nFlags)
    {
        return ::RemoveMenu(m_hMenu, nPosition, nFlags);
    }
    // The int is converted without a check: a result of -1 would come out as 4294967295, not as a
    // negative count.
    UINT GetMenuItemCount() const { return UINT(::GetMenuItemCount(m_hMenu)); }
    UINT GetMenuItemID(int nPos) const { return ::GetMenuItemID(m_hMenu, nPos); }
    CMenu* GetSubMenu(int nPos) const { return FromHandle(::GetSubMenu(m_hMenu, nPos)); }
    int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
    UINT GetMenuState(UINT nID, UINT nFlags) const { return ::GetMenuState(m_hMenu, nID, nFlags); }
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck)
    {
        return UINT(::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck));
    }
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable)
    {
        return UINT(::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable));
    }
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr)
    {
        // With TPM_RETURNCMD the BOOL carries the chosen id, so do not compare it with TRUE.
        // Without that flag the choice is posted to the owner, so pWnd should then be given.
        return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd ? pWnd->m_hWnd : nullptr, lpRect);
    }
};
